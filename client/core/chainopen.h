#pragma once

#include <QList>
#include <QPair>
#include <QString>

class TSqlServerMethod;
namespace qdata {
class DataSet;
}

// Borrows a chain of the server data module: closes the dataset, sets the SQL
// text and the pairs it needs (the others empty) and opens it. A failure
// (rejected query, lost connection) leaves the dataset closed and raises.
void openChain(qdata::DataSet &dataSet, TSqlServerMethod &method, const QString &sqlText,
               const QList<QPair<QString, QString>> &pairs = {});
