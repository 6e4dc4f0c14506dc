/*
 * Runs a server table query early, on its own thread and connection, and hands the reply to a
 * later query that is identical. start() adds the call and its future to a list shared under a
 * mutex. take() removes the first matching entry and waits for its reply. drop() waits for every
 * entry that is left.
 */
#include "client/core/replyprefetch.h"

#include "client/core/sqlservermethod.h"
#include "common/servermethods1client.h"
#include "platform/remote/connection.h"

#include <future>
#include <mutex>
#include <vector>

namespace ReplyPrefetch {

namespace {

// Holds everything that decides the reply; two calls match only when every field is equal.
struct Call
{
    QString host;
    int port = 0;
    QString context;
    int connectTimeoutMs = 0;
    int callTimeoutMs = 0;
    QString userCode;
    QString method;
    int pairCount = 0;
    QString sqlText;
    QList<QPair<QString, QString>> pairs;

    bool operator==(const Call &) const = default;
};

Call callOf(const TSqlServerMethod &m)
{
    const qremote::Connection *c = m.SQLConnection();
    Call call{c->hostName(), c->port(), c->context(), c->connectTimeoutMs(), c->callTimeoutMs(), c->userCode(),
              m.ServerMethodName(), m.PairCount(), m.SqlText(), {}};
    // Pairs are numbered from 1 to PairCount().
    for (int n = 1; n <= m.PairCount(); ++n)
        call.pairs.append(m.Pair(n));
    return call;
}

// What TSqlServerMethod::Fetch() does, on a connection made for the call.
std::optional<qdata::ResultSet> fetch(const Call &call)
{
    // The connection is local to this call, so the worker never uses the caller's connection.
    qremote::Connection connection;
    connection.setHostName(call.host);
    connection.setPort(call.port);
    connection.setContext(call.context);
    connection.setConnectTimeoutMs(call.connectTimeoutMs);
    connection.setCallTimeoutMs(call.callTimeoutMs);
    connection.setUserCode(call.userCode);
    if (!connection.open())
        return std::nullopt;
    try {
        TServerMethods1Client client(&connection);
        return call.pairCount == 10 ? client.GetTableTessavar1(call.sqlText, call.pairs)
                                    : client.GetTable(call.sqlText, call.pairs);
    } catch (...) {
        // To take(), a failed fetch looks the same as no early query at all.
        return std::nullopt;
    }
}

struct Early
{
    Call call;
    std::future<std::optional<qdata::ResultSet>> reply;
};

std::mutex g_mutex;
std::vector<Early> g_calls;

} // namespace

void start(const TSqlServerMethod &like)
{
    Call call = callOf(like);
    // Each call gets its own thread at once.
    auto reply = std::async(std::launch::async, [call] { return fetch(call); });
    const std::lock_guard lock(g_mutex);
    g_calls.push_back({std::move(call), std::move(reply)});
}

std::optional<qdata::ResultSet> take(const TSqlServerMethod &call)
{
    std::future<std::optional<qdata::ResultSet>> reply;
    {
        const std::lock_guard lock(g_mutex);
        if (g_calls.empty())
            return std::nullopt;
        const Call wanted = callOf(call);
        for (auto it = g_calls.begin(); it != g_calls.end(); ++it) {
            // Only the first match is taken and removed, so each early reply serves one query; a
            // duplicate start() stays for the next query.
            if (it->call == wanted) {
                reply = std::move(it->reply);
                g_calls.erase(it);
                break;
            }
        }
    }
    // The wait happens outside the lock, so start() and take() on other threads are not held up
    // meanwhile. An empty future means nothing matched.
    return reply.valid() ? reply.get() : std::nullopt;
}

void drop()
{
    std::vector<Early> calls;
    {
        const std::lock_guard lock(g_mutex);
        // The list is emptied under the lock, and the waits happen outside it.
        calls.swap(g_calls);
    }
    for (Early &e : calls)
        e.reply.wait();
}

} // namespace ReplyPrefetch
