/*
 * Reads and writes the watch-list window's state through the global myQuarvelFrm pointer, checking
 * it for null on every call. buildNamads makes the comma-enclosed membership string from the
 * server's basket table, and isWatched matches one symbol against such a string.
 */
#include "client/screening/tessavarwatchlist.h"

#include "client/core/dmserver.h"
#include "client/core/forms.h"

#include "client/screening/myquarvelfrm.h"

namespace tessavar {

bool watchListShowing()
{
    return myQuarvelFrm != nullptr && myQuarvelFrm->isVisible();
}

QString watchListNamads()
{
    return myQuarvelFrm ? myQuarvelFrm->namads : QString();
}

void setWatchListNamads(const QString &namads)
{
    if (myQuarvelFrm)
        myQuarvelFrm->namads = namads;
}

QString buildNamads()
{
    QString out = QStringLiteral(",");
    if (!DmServer)
        return out;
    qdata::DataSet &table = DmServer->myBasketVirTbl;
    if (!table.Active())
        return out;
    const int field = table.FieldIndex(u"namad");
    if (field < 0)
        return out;
    // Direct reads: the table's cursor and its views stay where they are.
    for (int row = 0; row < table.RecordCount(); ++row) {
        const QVariant namad = table.ValueAt(row, field);
        if (!namad.isNull())
            out += namad.toString() + QLatin1Char(',');
    }
    return out;
}

bool isWatched(const QString &namads, const QString &namad)
{
    if (namad.isEmpty())
        return false;
    // The commas on both sides keep a symbol from matching inside a longer one: "AB" is not found
    // in ",XAB," because ",AB," does not occur there.
    return namads.contains(QLatin1Char(',') + namad + QLatin1Char(','));
}

} // namespace tessavar
