#pragma once

#include "platform/data/resultset.h"
#include "platform/ui/messagebox.h"

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// A small screening table without a server: seven symbols whose markets,
// industries, adjustment codes and values cover the filter's cases.
//
// With the window's defaults (stock exchange and over-the-counter market,
// adjustment box on, non-judgeable companies left out) the shown rows are
// A, B, F and G; C is on the base market, D has code "-1", E has code "0".
namespace screeningtest {

// Symbols, in the table's order.
QStringList fixtureSymbols();
qdata::ResultSet fixtureResult();

// The symbol of row F, stored with the Arabic kaf, and its search text with
// the Persian keheh.
QString symbolWithKaf();

// What the fixture's source saw at each fetch.
struct Fetch
{
    QString sql;
    QList<QPair<QString, QString>> pairs;
};

// Records every message box and answers it.
class Messages
{
public:
    Messages();
    ~Messages();
    Q_DISABLE_COPY_MOVE(Messages)

    struct Box
    {
        qui::MessageKind kind;
        QString text;
    };
    QList<Box> boxes;
};

// Runs the read-back script on a workbook; empty with the reason in `error` on failure.
QJsonObject readSheet(const QString &path, QString *error);

} // namespace screeningtest
