/*
 * Implements the application-server data path. The constructor sets up the remote connection from
 * the settings, and connect() attaches the stored user code and opens it. The price query and
 * today's store each build a TServerMethods1Client over that one connection for every call, so
 * both rely on connect() having opened it.
 */
#include "chartviewer/serverdatapath.h"

#include "chartviewer/todayrow.h"
#include "client/core/usercodestore.h"
#include "common/servermethods1client.h"
#include "common/settings.h"
#include "common/statements.h"
#include "platform/sys/specialfolders.h"

ServerDataPath::ServerDataPath(const QString &host)
{
    m_connection.setHostName(host);
    // A setting that is absent falls back to the default given here: the standard port, context
    // "datasnap/", 5 s to connect, and 60 s per call.
    m_connection.setPort(Settings::intValue(QStringLiteral("Server/Port"), qremote::Connection::DefaultPort));
    m_connection.setContext(Settings::value(QStringLiteral("Server/Context"), QStringLiteral("datasnap/")));
    m_connection.setConnectTimeoutMs(Settings::intValue(QStringLiteral("Server/ConnectTimeoutMs"), 5000));
    m_connection.setCallTimeoutMs(Settings::intValue(QStringLiteral("Server/CallTimeoutMs"), 60000));
}

void ServerDataPath::connect()
{
    // The user code is read again on every connect(), so a change to the stored code takes effect
    // at the next connect.
    m_connection.setUserCode(UserCodeStore::load(qsys::dataFolderPath()));
    qremote::Error error;
    // A blank host is refused before any attempt to open, as a NotConnected error rather than a
    // transport error.
    if (m_connection.hostName().trimmed().isEmpty())
        throw EServerMethodError(EServerMethodError::Kind::NotConnected, QStringLiteral("No server host was given."));
    if (!m_connection.open(&error))
        throw EServerMethodError(EServerMethodError::Kind::Transport, error.message);
}

qdata::ResultSet ServerDataPath::rows(const QString &symbol, qint64 sinceDay)
{
    TServerMethods1Client client(&m_connection);
    // The symbol and the start day go as named text parameters, the day number as decimal text.
    return client.GetTable(Statements::ChartViewerTrades,
                           {{QStringLiteral("namad"), symbol}, {QStringLiteral("intDate"), QString::number(sinceDay)}});
}

QList<ChartPoint> ServerDataPath::points(const QString &symbol, qint64 sinceDay, PriceKind kind)
{
    return ChartPoints::fromServerRows(rows(symbol, sinceDay), kind);
}

void ServerDataPath::storeToday(const TodayRow &row)
{
    TServerMethods1Client client(&m_connection);
    // The names and values come from TodayRow in the same order, so each value pairs with its
    // parameter name.
    client.ModifyTableWithArray(Statements::TradesStoreToday, TodayRow::names(), row.values());
}
