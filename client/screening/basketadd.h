#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Adding symbols to the watch list from another window (the screening window's
// add action): the list table is opened when closed, the membership string of
// the watch-list window rebuilt, every symbol not yet listed appended with its
// page address and saved, and the string extended.
namespace Basket {

struct AddOutcome
{
    QStringList added;
    QStringList duplicates;
};

// Entries are (symbol, page address) in the order they are to be added. A save
// that fails raises QuarvelError with the file's error.
AddOutcome addSymbolsToWatchList(const QList<QPair<QString, QString>> &entries);

// "نماد (های) انتخاب شده زیر به Tessavar من افزوده شد: ..." and the duplicates
// part; empty when both lists are.
QString addMessage(const AddOutcome &outcome);

} // namespace Basket
