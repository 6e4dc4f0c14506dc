/*
 * Holds two hub helpers: one reruns a server query on a dataset, the other turns the local clock
 * into a day number.
 */
#include "client/company/propqueries.h"

#include "client/core/sqlservermethod.h"
#include "common/pdate.h"
#include "platform/data/dataset.h"

#include <QDateTime>

void runChainQuery(TSqlServerMethod &method, qdata::DataSet &dataSet, const QString &sqlText,
                   const QList<QPair<QString, QString>> &pairs)
{
    dataSet.Close();
    method.SetSqlText(sqlText);
    method.ClearPairs();
    // Pair slots are 1-based, and pairs past PairCount are dropped.
    for (int n = 0; n < pairs.size() && n < method.PairCount(); ++n)
        method.SetPair(n + 1, pairs.at(n).first, pairs.at(n).second);
    dataSet.Open();
}

qint64 hubTodayDayNumber()
{
    return PersianToInt(GerToPersian(DateTimeFromQDateTime(QDateTime::currentDateTime())));
}
