/*
 * Holds a server method's name, its SQL text and a fixed number of name/value pairs: 10 when the
 * name ends with GetTableTessavar1, 6 otherwise. That count decides which pairs ParamByName and
 * SetPair reach and which client call Fetch and StartFetch make. Bad names or pair numbers raise
 * QuarvelError, and a failed call raises EServerMethodError.
 */
#include "client/core/sqlservermethod.h"

#include "common/errors.h"
#include "common/servermethods1client.h"
#include "platform/remote/connection.h"

TSqlServerMethod::TSqlServerMethod(qremote::Connection *connection, const QString &serverMethodName)
    : m_connection(connection)
    , m_method(serverMethodName)
    , m_pairCount(serverMethodName.endsWith(QLatin1String("GetTableTessavar1")) ? 10 : 6)
    , m_pairs(m_pairCount)
{
}

QString &TSqlServerMethod::ParamByName(const QString &name)
{
    if (name.compare(QLatin1String("sqlText"), Qt::CaseInsensitive) == 0)
        return m_sqlText;
    const QString lower = name.toLower();
    bool ok = false;
    // "paramval" is tested before "param" because every paramValN name also starts with "param":
    // "ParamVal3" gives the value of pair 3, "param3" its name, and "param11" with 10 pairs
    // throws.
    if (lower.startsWith(QLatin1String("paramval"))) {
        const int n = lower.mid(8).toInt(&ok);
        if (ok && n >= 1 && n <= m_pairCount)
            return m_pairs[n - 1].second;
    } else if (lower.startsWith(QLatin1String("param"))) {
        const int n = lower.mid(5).toInt(&ok);
        if (ok && n >= 1 && n <= m_pairCount)
            return m_pairs[n - 1].first;
    }
    throw QuarvelError(QStringLiteral("Parameter '%1' not found").arg(name));
}

QString TSqlServerMethod::ParamValue(const QString &name) const
{
    // Returns a copy from ParamByName's lookup, so an unknown name throws here too.
    return const_cast<TSqlServerMethod *>(this)->ParamByName(name);
}

void TSqlServerMethod::SetPair(int n, const QString &name, const QString &value)
{
    if (n < 1 || n > m_pairCount)
        throw QuarvelError(QStringLiteral("Parameter pair %1 not found").arg(n));
    m_pairs[n - 1] = {name, value};
}

QPair<QString, QString> TSqlServerMethod::Pair(int n) const
{
    // Out of range gives an empty pair here, whereas SetPair throws.
    if (n < 1 || n > m_pairCount)
        return {};
    return m_pairs.at(n - 1);
}

void TSqlServerMethod::ClearPairs()
{
    for (auto &p : m_pairs)
        p = {};
}

qdata::ResultSet TSqlServerMethod::Fetch()
{
    // A closed connection is opened again; when that fails its error (with the
    // socket error number) is what the caller gets.
    if (!m_connection->isConnected()) {
        qremote::Error error;
        if (!m_connection->open(&error))
            throw EServerMethodError(EServerMethodError::Kind::Transport, error.message, error.socketError);
    }
    TServerMethods1Client client(m_connection);
    // A 10-pair method is the GetTableTessavar1 one.
    if (m_pairCount == 10)
        return client.GetTableTessavar1(m_sqlText, m_pairs);
    return client.GetTable(m_sqlText, m_pairs);
}

qremote::CallAhead TSqlServerMethod::StartFetch(const QString &sqlText, const QList<QPair<QString, QString>> &pairs)
{
    // A closed connection is not opened here; the later Fetch opens it and makes the call itself.
    if (!m_connection->isConnected())
        return {};
    try {
        TServerMethods1Client client(m_connection);
        const bool started = m_pairCount == 10 ? client.startGetTableTessavar1(sqlText, pairs)
                                               : client.startGetTable(sqlText, pairs);
        // The guard is bound to the connection only when the call was actually sent.
        return started ? qremote::CallAhead(m_connection) : qremote::CallAhead();
    } catch (const EServerMethodError &) {
        return {}; // Fetch() meets the same fault and raises it
    }
}
