#include "client/screening/tessavarwatchlist.h"

#include "client/core/dmserver.h"
#include "client/core/forms.h"

// The watch-list window joins the build with its header.
#if __has_include("client/screening/myquarvelfrm.h")
#include "client/screening/myquarvelfrm.h"
#define QUARVEL_HAS_WATCHLIST_WINDOW 1
#endif

namespace tessavar {

bool watchListShowing()
{
#ifdef QUARVEL_HAS_WATCHLIST_WINDOW
    return myQuarvelFrm != nullptr && myQuarvelFrm->isVisible();
#else
    return false;
#endif
}

QString watchListNamads()
{
#ifdef QUARVEL_HAS_WATCHLIST_WINDOW
    if (myQuarvelFrm)
        return myQuarvelFrm->namads;
#endif
    return QString();
}

void setWatchListNamads(const QString &namads)
{
#ifdef QUARVEL_HAS_WATCHLIST_WINDOW
    if (myQuarvelFrm)
        myQuarvelFrm->namads = namads;
#else
    Q_UNUSED(namads);
#endif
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
    return namads.contains(QLatin1Char(',') + namad + QLatin1Char(','));
}

} // namespace tessavar
