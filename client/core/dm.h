#pragma once

#include "platform/data/dataset.h"
#include "platform/mysql/types.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

namespace qmysql {
class Connection;
}

// The local data module: a direct connection to the MariaDB database
// "vuduvavu" on the user's own machine, with the company, industry and trade
// tables and the queries on the quarterly, sales, screening and trade data.
// The main window's `Server_type` "Local" selects it (isLocalDataPath()).
//
// A table reads its whole database table; a query runs its `...SQL` text with
// the parameters in `...Params` (":name" placeholders). Opening a table or a
// query on a closed connection opens the connection first, as the server
// datasets do. Every failure raises QuarvelError with MariaDB's text, which
// the program-wide handler shows in the generic error box.
//
// The connection's host, port or socket, user and database are the settings
// Local/Host, Local/Port, Local/Socket, Local/User and Local/Database; the
// password is the first line of the file named by Local/PasswordFile, which
// must be readable by its owner only.
// Whether the data path is "Local" (exactly that text).
bool isLocalDataPath();

class TDm final : public QObject
{
public:
    explicit TDm(QObject *parent = nullptr);
    ~TDm() override;
    Q_DISABLE_COPY_MOVE(TDm)

    // The creation handler: opens the connection when the data path is
    // "Local", closes it otherwise.
    void DataModuleCreate();

    // UniConnection1: open raises on failure and leaves it closed.
    void OpenConnection();
    void CloseConnection();
    bool Connected() const;
    // The parameters from the settings (the password read from its file);
    // raises when the password file is not private or cannot be read.
    static qmysql::ConnectParams connectParams();

    // Tables.
    qdata::DataSet industryTbl;   // industries
    qdata::DataSet companyTbl;    // companies, detail of industryTbl (industry = name)
    // Queries and their texts and parameters.
    qdata::DataSet seasonQry;
    QString seasonQrySQL;
    qmysql::Params seasonQryParams;
    qdata::DataSet prdQry;
    QString prdQrySQL;
    qmysql::Params prdQryParams;
    qdata::DataSet tessavarQry;
    QString tessavarQrySQL;
    qmysql::Params tessavarQryParams;
    qdata::DataSet tradeQry;
    QString tradeQrySQL;
    qmysql::Params tradeQryParams;
    qdata::DataSet UniQuery1;
    QString UniQuery1SQL;
    qmysql::Params UniQuery1Params;
    // In-memory tables of the company browser.
    qdata::DataSet industryVirTbl;
    qdata::DataSet companyVirTbl; // detail of industryTbl (industry = name)

    // Every table and query of the module, in declaration order.
    std::vector<qdata::DataSet *> tablesAndQueries();
    // Opens the connection and then every table and query; the first failure
    // raises and leaves the rest as they were.
    void OpenAll();

    // Runs `sql` on the connection (opening it first when closed); raises.
    qdata::ResultSet run(const QString &sql, const qmysql::Params &params);

    // Gives one of the queries a new text and parameters and opens it again;
    // raises (the query is then closed).
    void openQuery(qdata::DataSet &query, const QString &sql, const qmysql::Params &params);

    // Dataset events (defined beside the screens they serve).
    void seasonQryCalcFields(qdata::DataSet &ds);
    void tradeQryCalcFields(qdata::DataSet &ds);
    void tessavarQryCalcFields(qdata::DataSet &ds);
    bool tessavarQryFilterRecord(qdata::DataSet &ds);
    bool companyTblFilterRecord(qdata::DataSet &ds);

    // The running sums of the trade queries' calculated fields.
    double per_haghighi = 0;
    double per_hoghughi = 0;

private:
    void declareFields();
    void hookEvents();

    std::unique_ptr<qmysql::Connection> m_connection;
};
