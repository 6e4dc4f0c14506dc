/*
 * Adds symbols to the watch list from outside its window and words the result. Each new symbol is
 * appended to the list table by appendSymbol, checked against the membership string, and the list
 * is saved after every single addition: by the watch-list window's Save_Basket when that window
 * exists, otherwise straight to the data folder.
 */
#include "client/screening/basketadd.h"

#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/screening/basketlist.h"
#include "client/screening/myquarvelfrm.h"
#include "common/errors.h"

namespace Basket {

namespace {

void save()
{
    if (myQuarvelFrm) {
        myQuarvelFrm->Save_Basket();
        return;
    }
    const FileResult r = saveList(DmServer->myBasketVirTbl, mainFrm ? mainFrm->files_path : QString());
    // A failed save becomes a QuarvelError; symbols added before it stay in the table.
    if (!r.ok)
        throw QuarvelError(r.message);
}

} // namespace

AddOutcome addSymbolsToWatchList(const QList<QPair<QString, QString>> &entries)
{
    AddOutcome outcome;
    if (!DmServer)
        return outcome;
    qdata::DataSet &basket = DmServer->myBasketVirTbl;
    if (!basket.Active())
        basket.Open();
    QString namads = membership(basket);
    // A symbol repeated in `entries` is added once and then listed as a duplicate, since namads
    // already holds it; a symbol of only blanks is trimmed to nothing by appendSymbol and is also
    // listed among duplicates.
    for (const auto &[symbol, url] : entries) {
        if (symbol.isEmpty())
            continue;
        if (appendSymbol(basket, namads, symbol, url)) {
            // The window's membership string is kept equal to the table before each save.
            if (myQuarvelFrm)
                myQuarvelFrm->namads = namads;
            save();
            outcome.added << symbol;
        } else {
            outcome.duplicates << symbol;
        }
    }
    if (myQuarvelFrm)
        myQuarvelFrm->namads = namads;
    return outcome;
}

QString addMessage(const AddOutcome &outcome)
{
    auto part = [](const QString &head, const QStringList &symbols) {
        QString text = head;
        for (const QString &s : symbols)
            text += QStringLiteral("\r\n") + s;
        return text;
    };
    QStringList parts;
    if (!outcome.added.isEmpty())
        parts << part(QStringLiteral("نماد (های) انتخاب شده زیر به Tessavar من افزوده شد:     \r\n"), outcome.added);
    if (!outcome.duplicates.isEmpty())
        parts << part(QStringLiteral("نماد (های) انتخاب شده زیر تکراری می باشد:     \r\n"), outcome.duplicates);
    return parts.join(QStringLiteral("\r\n\r\n"));
}

} // namespace Basket
