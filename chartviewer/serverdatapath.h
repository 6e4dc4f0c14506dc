#pragma once

#include "chartviewer/chartdatapath.h"
#include "platform/data/resultset.h"
#include "platform/remote/connection.h"

// The application-server path: the remote-method connection (port 211 and
// context "datasnap/" unless the settings say otherwise, TCP, host from the
// command line), GetTable for the price rows and ModifyTableWithArray for
// today's row. Writes need a signed-in user: the connection carries the code
// that the main program keeps in the user's data folder, when there is one.
class ServerDataPath final : public ChartDataPath
{
public:
    explicit ServerDataPath(const QString &host);
    Q_DISABLE_COPY_MOVE(ServerDataPath)

    void connect() override;
    QList<ChartPoint> points(const QString &symbol, qint64 sinceDay, PriceKind kind) override;
    void storeToday(const TodayRow &row) override;

    // The price query alone, newest first.
    qdata::ResultSet rows(const QString &symbol, qint64 sinceDay);

    qremote::Connection &SQLConnection() { return m_connection; }

private:
    qremote::Connection m_connection;
};
