#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QtGlobal>

class TSqlServerMethod;

namespace qdata {
class DataSet;
}

// Runs one server query on a chain: closes the dataset, sets the SQL text and
// the given pairs (every other pair empty), and opens the dataset. Raises what
// the server or the connection raises.
void runChainQuery(TSqlServerMethod &method, qdata::DataSet &dataSet, const QString &sqlText,
                   const QList<QPair<QString, QString>> &pairs);

// Today's day number by the computer clock (the hub's today).
qint64 hubTodayDayNumber();
