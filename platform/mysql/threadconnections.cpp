#include "platform/mysql/threadconnections.h"

#include "platform/mysql/connection.h"

#include <memory>
#include <unordered_map>

namespace qmysql {

namespace {

std::atomic<quint64> g_nextId{1};

struct Entry
{
    std::unique_ptr<Connection> conn;
    bool opened = false; // opened once: later failures reconnect with its parameters
};

// The connections of this thread, by the id of the object that made them.
thread_local std::unordered_map<quint64, Entry> t_connections;

} // namespace

ThreadConnections::ThreadConnections(const ConnectParams &params) : m_params(params), m_id(g_nextId++) {}

ThreadConnections::~ThreadConnections()
{
    // Other threads' connections close when they end; the id is never reused,
    // so none of them is handed out again.
    t_connections.erase(m_id);
}

Connection *ThreadConnections::current(Error *error)
{
    Entry &e = t_connections[m_id];
    if (!e.conn)
        e.conn = std::make_unique<Connection>();
    if (!e.conn->isOpen()) {
        // Never opened, or its link was lost: open it (again).
        const bool ok = e.opened ? e.conn->reconnect(error) : e.conn->open(m_params, error);
        if (!ok)
            return nullptr;
        e.opened = true;
        ++m_opened;
    } else if (error) {
        *error = Error();
    }
    return e.conn.get();
}

} // namespace qmysql
