#include "platform/mysql/threadconnections.h"

#include "platform/fiber/scheduler.h"
#include "platform/mysql/connection.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace qmysql {

namespace {

std::atomic<quint64> g_nextId{1};

struct Entry
{
    std::unique_ptr<Connection> conn;
    bool opened = false; // opened once: later failures reconnect with its parameters
    quint64 owner = 0;   // the id of the ThreadConnections that made it
};

// The connections of this thread, by the id of the object that made them:
// the thread's own, and those its fibers borrow one at a time.
struct ThreadShelf
{
    Entry own;
    std::vector<std::unique_ptr<Entry>> idle;
};
thread_local std::unordered_map<quint64, ThreadShelf> t_connections;

// A fiber gives its connection back to its thread's shelf once its task is
// done; the shelf of an object already gone is not made again.
void giveBack(void *arg)
{
    std::unique_ptr<Entry> e(static_cast<Entry *>(arg));
    const auto it = t_connections.find(e->owner);
    if (it != t_connections.end())
        it->second.idle.push_back(std::move(e));
}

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
    ThreadShelf &shelf = t_connections[m_id];
    Entry *e = &shelf.own;
    if (qfiber::inFiber()) {
        // A fiber keeps the connection it took until its task is done, so that
        // no two fibers of the thread use one at the same time.
        void *&mine = qfiber::localSlot(this);
        if (!mine) {
            std::unique_ptr<Entry> taken;
            if (!shelf.idle.empty()) {
                taken = std::move(shelf.idle.back());
                shelf.idle.pop_back();
            } else {
                taken = std::make_unique<Entry>();
                taken->owner = m_id;
            }
            mine = taken.get();
            qfiber::holdUntilRelease(&giveBack, taken.release());
            // The slot is cleared with the hold.
            qfiber::holdUntilRelease([](void *slot) { *static_cast<void **>(slot) = nullptr; }, &mine);
        }
        e = static_cast<Entry *>(mine);
    }
    if (!e->conn)
        e->conn = std::make_unique<Connection>();
    if (!e->conn->isOpen()) {
        // Never opened, or its link was lost: open it (again).
        const bool ok = e->opened ? e->conn->reconnect(error) : e->conn->open(m_params, error);
        if (!ok)
            return nullptr;
        e->opened = true;
        ++m_opened;
    } else if (error) {
        *error = Error();
    }
    return e->conn.get();
}

} // namespace qmysql
