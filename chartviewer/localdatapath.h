#pragma once

#include "chartviewer/chartdatapath.h"
#include "platform/data/resultset.h"
#include "platform/mysql/connection.h"
#include "platform/mysql/types.h"

// The local database path (argument 6 "Local"): the MariaDB database
// "vuduvavu" on the user's machine, with the main program's settings
// (Local/Host, Port, Socket, User, Database, the password in the owner-only
// file Local/PasswordFile). The connection opens when first needed.
//
// Today's row is stored as on the server: an upsert of the seven columns
// (the day's other columns keep their values), and only when the four prices
// are positive figures and the row is dated today; otherwise nothing is
// written and the store raises.
class LocalDataPath final : public ChartDataPath
{
public:
    LocalDataPath() = default;
    Q_DISABLE_COPY_MOVE(LocalDataPath)

    void connect() override;
    QList<ChartPoint> points(const QString &symbol, qint64 sinceDay, PriceKind kind) override;
    void storeToday(const TodayRow &row) override;

    // The price query alone, newest first.
    qdata::ResultSet rows(const QString &symbol, qint64 sinceDay);

    // The upsert's parameters for a row, checked against today (days since
    // 1899-12-30). Raises QuarvelError when the row is refused.
    static qmysql::Params storeParams(const TodayRow &row, double today);
    static QString upsertText();

private:
    void ensureOpen();

    qmysql::Connection m_connection;
};
