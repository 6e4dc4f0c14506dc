#pragma once

#include "client/core/sqlservermethod.h"
#include "platform/data/dataset.h"
#include "platform/remote/connection.h"

#include <QObject>
#include <QStringList>

#include <functional>

// The server data module: the three server connections, one dataset chain per
// kind of server query, and the in-memory watch-list table.
//
// A chain is a server-method dataset (`...SqlServerMethod`, holding `sqlText`
// and the pairs) feeding a read-only client dataset (`...CTbl` or
// `...ClientDataSet`). A window borrows a chain: close the dataset, set the
// parameters by name, open the dataset, read it or bind a view to it.
class TDmServer final : public QObject
{
    Q_OBJECT

public:
    // Builds the connections from the settings and every chain. Does not
    // connect; the program block calls DataModuleCreate() right after.
    explicit TDmServer(QObject *parent = nullptr);
    ~TDmServer() override;
    Q_DISABLE_COPY_MOVE(TDmServer)

    // The creation handler: the host fail-over.
    void DataModuleCreate();

    // Connections: data (chosen by the fail-over), direct writes, server clock.
    qremote::Connection SQLConnection;
    qremote::Connection SQLConnection1;
    qremote::Connection SQLConnection2;

    // Chains.
    TSqlServerMethod companySqlServerMethod;
    qdata::DataSet companyCTbl;
    TSqlServerMethod industrySqlServerMethod;
    qdata::DataSet industryCTbl;
    TSqlServerMethod SeasonSqlServerMethod;
    qdata::DataSet SeasonClientDataSet;
    TSqlServerMethod prdSqlServerMethod;
    qdata::DataSet prdClientDataSet;
    TSqlServerMethod TradeServerMethod;
    qdata::DataSet TradeClientDataSet;
    TSqlServerMethod Trade2ServerMethod;
    qdata::DataSet Trade2ClientDataSet;
    TSqlServerMethod Trade3ServerMethod;
    qdata::DataSet Trade3ClientDataSet;
    TSqlServerMethod chartServerMethod;
    qdata::DataSet chartClientDataSet;
    TSqlServerMethod shakhesSqlServerMethod;
    qdata::DataSet shakhesClientDataSet;
    TSqlServerMethod majmaServerMethod;
    qdata::DataSet majmaClientDataSet;
    TSqlServerMethod financeServerMethod;
    qdata::DataSet financeClientDataSet;
    TSqlServerMethod comServerMethod;
    qdata::DataSet comClientDataSet;
    TSqlServerMethod TessavarSqlServerMethod;
    qdata::DataSet TessavarClientDataSet;
    TSqlServerMethod quarvelHisServerMethod;
    qdata::DataSet quarvelHisClientDataSet;
    TSqlServerMethod informSqlServerMethod;
    qdata::DataSet informClientDataSet;
    TSqlServerMethod TimeServerMethod;
    qdata::DataSet TimeClientDataSet;
    TSqlServerMethod updateServerMethod;
    qdata::DataSet updateClientDataSet;
    TSqlServerMethod SqlServerMethod2;
    qdata::DataSet ClientDataSet2;
    TSqlServerMethod SqlServerMethod3;
    qdata::DataSet ClientDataSet3;
    TSqlServerMethod accountSqlServerMethod;
    qdata::DataSet accountClientDataSet;

    // The watch list.
    qdata::DataSet myBasketVirTbl;

    // Running sums of the trade calculation (between two records).
    double per_haghighi = 0;
    double per_hoghughi = 0;

    // The host lists of the fail-over (from the settings) and the winner.
    QStringList HostName1;
    QStringList HostName2;
    QString host;
    // The draw of the fail-over: 1 or 2. Tests replace it.
    std::function<int()> drawHostList;

    // Dataset events; each lives with the part of the program it serves.
    bool companyCTblFilterRecord(qdata::DataSet &dataSet);
    void TessavarClientDataSetCalcFields(qdata::DataSet &dataSet);
    // The same marks as a record calculation: the window's settings are read
    // once, and the records may be calculated on several threads.
    qdata::RecordCalcFunction TessavarClientDataSetCalcRecord(qdata::DataSet &dataSet);
    bool TessavarClientDataSetFilterRecord(qdata::DataSet &dataSet);
    void SeasonClientDataSetCalcFields(qdata::DataSet &dataSet);
    void Trade2ClientDataSetCalcFields(qdata::DataSet &dataSet);
    bool majmaClientDataSetFilterRecord(qdata::DataSet &dataSet);

private:
    void setUpConnections();
    void declareFields();
    void hookEvents();
};
