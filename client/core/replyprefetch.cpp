#include "client/core/replyprefetch.h"

#include "client/core/sqlservermethod.h"
#include "common/servermethods1client.h"
#include "platform/remote/connection.h"

#include <future>
#include <memory>
#include <thread>
#include <mutex>
#include <vector>

namespace ReplyPrefetch {

namespace {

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
    for (int n = 1; n <= m.PairCount(); ++n)
        call.pairs.append(m.Pair(n));
    return call;
}

bool sameServer(const Call &a, const Call &b)
{
    return a.host == b.host && a.port == b.port && a.context == b.context && a.connectTimeoutMs == b.connectTimeoutMs
           && a.callTimeoutMs == b.callTimeoutMs && a.userCode == b.userCode;
}

// What TSqlServerMethod::Fetch() does, on a connection made for the calls.
class Fetcher
{
public:
    std::optional<qdata::ResultSet> fetch(const Call &call)
    {
        if (!m_connection || !sameServer(m_server, call)) {
            m_unreachable = false;
            m_connection = std::make_unique<qremote::Connection>();
            m_connection->setHostName(call.host);
            m_connection->setPort(call.port);
            m_connection->setContext(call.context);
            m_connection->setConnectTimeoutMs(call.connectTimeoutMs);
            m_connection->setCallTimeoutMs(call.callTimeoutMs);
            m_connection->setUserCode(call.userCode);
            m_server = call;
        }
        // A server that could not be reached is not tried again for the
        // calls after it: each try could wait for the connect time-out.
        if (m_unreachable)
            return std::nullopt;
        if (!m_connection->isConnected() && !m_connection->open()) {
            m_unreachable = true;
            return std::nullopt;
        }
        try {
            TServerMethods1Client client(m_connection.get());
            return call.pairCount == 10 ? client.GetTableTessavar1(call.sqlText, call.pairs)
                                        : client.GetTable(call.sqlText, call.pairs);
        } catch (...) {
            return std::nullopt;
        }
    }

private:
    std::unique_ptr<qremote::Connection> m_connection;
    Call m_server;
    bool m_unreachable = false;
};

struct Early
{
    Call call;
    std::future<std::optional<qdata::ResultSet>> reply;
};

std::mutex g_mutex;
std::vector<Early> g_calls;
std::vector<std::thread> g_workers;

} // namespace

void start(const TSqlServerMethod &like)
{
    start(std::vector<const TSqlServerMethod *>{&like});
}

void start(const std::vector<const TSqlServerMethod *> &calls)
{
    using Reply = std::promise<std::optional<qdata::ResultSet>>;
    std::vector<Call> asked;
    std::vector<std::shared_ptr<Reply>> replies;
    std::vector<Early> early;
    for (const TSqlServerMethod *m : calls) {
        asked.push_back(callOf(*m));
        replies.push_back(std::make_shared<Reply>());
        early.push_back({asked.back(), replies.back()->get_future()});
    }
    const std::lock_guard lock(g_mutex);
    for (Early &e : early)
        g_calls.push_back(std::move(e));
    // A reply is given as soon as its call is done.
    g_workers.emplace_back([asked = std::move(asked), replies = std::move(replies)] {
        Fetcher fetcher;
        for (std::size_t i = 0; i < asked.size(); ++i) {
            try {
                replies[i]->set_value(fetcher.fetch(asked[i]));
            } catch (...) {
                replies[i]->set_value(std::nullopt);
            }
        }
    });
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
            if (it->call == wanted) {
                reply = std::move(it->reply);
                g_calls.erase(it);
                break;
            }
        }
    }
    return reply.valid() ? reply.get() : std::nullopt;
}

void drop()
{
    std::vector<Early> calls;
    std::vector<std::thread> workers;
    {
        const std::lock_guard lock(g_mutex);
        calls.swap(g_calls);
        workers.swap(g_workers);
    }
    for (std::thread &w : workers)
        w.join();
}

} // namespace ReplyPrefetch
