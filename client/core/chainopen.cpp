/*
 * Closes the dataset before its method's SQL and pairs change, then reopens it so that it reads
 * the new query.
 */
#include "client/core/chainopen.h"

#include "client/core/sqlservermethod.h"
#include "platform/data/dataset.h"

void openChain(qdata::DataSet &dataSet, TSqlServerMethod &method, const QString &sqlText,
               const QList<QPair<QString, QString>> &pairs)
{
    dataSet.Close();
    method.SetSqlText(sqlText);
    method.ClearPairs();
    for (int i = 0; i < pairs.size(); ++i)
        method.SetPair(i + 1, pairs.at(i).first, pairs.at(i).second);
    dataSet.Open();
}
