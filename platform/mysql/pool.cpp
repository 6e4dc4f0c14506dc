/*
 * Hands out connections that share one set of parameters to several threads, with at most maxSize
 * of them existing at once. acquire() reuses the most recently returned idle connection, opens a
 * new one while the count allows, or waits on a condition variable. giveBack(), reached through
 * Lease::release(), either files the connection as idle or deletes it, then wakes one waiter. The
 * mutex guards the idle list and the open count. It is dropped around opening, pinging and
 * deleting, so that work happens outside it.
 */
#include "pool.h"

#include "connection.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace qmysql {

struct Pool::Impl
{
    struct Idle
    {
        Connection *conn;
        QElapsedTimer since;
    };

    ConnectParams params;
    int maxSize;
    int pingAfterIdleMs;
    mutable std::mutex mutex;
    std::condition_variable freed;
    std::vector<Idle> idle;
    // Counts the connections that exist, idle and leased. It is raised before a connection is
    // opened, which reserves the slot while the lock is dropped. It is lowered whenever a
    // connection is deleted.
    int open = 0;
};

Pool::Pool(const ConnectParams &params, int maxSize, int pingAfterIdleMs) : d(std::make_unique<Impl>())
{
    d->params = params;
    // A maxSize of zero or below becomes 1; for example, Pool(p, 0) allows one connection.
    d->maxSize = maxSize > 0 ? maxSize : 1;
    d->pingAfterIdleMs = pingAfterIdleMs;
}

Pool::~Pool()
{
    std::lock_guard lock(d->mutex);
    for (Impl::Idle &i : d->idle)
        delete i.conn;
    d->idle.clear();
}

Pool::Lease Pool::acquire(Error *error, int waitMs)
{
    // Started once, so repeated waits share one deadline; a negative waitMs makes it wait forever.
    const QDeadlineTimer deadline(waitMs);
    std::unique_lock lock(d->mutex);
    for (;;) {
        if (!d->idle.empty()) {
            // Takes the most recently returned connection, so the one used last is reused first.
            Impl::Idle item = d->idle.back();
            d->idle.pop_back();
            lock.unlock();
            Connection *conn = item.conn;
            // A negative pingAfterIdleMs turns the check off. With 5000, a connection idle for 6 s
            // is pinged, and it is dropped only when both the ping and the reconnect fail.
            if (d->pingAfterIdleMs >= 0 && item.since.elapsed() >= d->pingAfterIdleMs
                && !conn->ping() && !conn->reconnect(error)) {
                delete conn;
                std::lock_guard relock(d->mutex);
                // Frees the reserved slot and wakes one waiter, so that waiter can open a
                // replacement.
                --d->open;
                d->freed.notify_one();
                return Lease();
            }
            // A successful acquire reports an empty Error.
            if (error)
                *error = Error();
            return Lease(this, conn);
        }
        if (d->open < d->maxSize) {
            ++d->open;
            lock.unlock();
            auto *conn = new Connection;
            if (!conn->open(d->params, error)) {
                delete conn;
                std::lock_guard relock(d->mutex);
                --d->open;
                d->freed.notify_one();
                return Lease();
            }
            return Lease(this, conn);
        }
        if (deadline.isForever()) {
            d->freed.wait(lock);
            continue;
        }
        // A wakeup, spurious or not, loops back to try again. A timeout ends the wait only when
        // nothing became idle and no slot was freed meanwhile; otherwise the loop takes what
        // appeared.
        if (d->freed.wait_for(lock, std::chrono::milliseconds(std::max<qint64>(deadline.remainingTime(), 0)))
                == std::cv_status::timeout
            && d->idle.empty() && d->open >= d->maxSize) {
            if (error) {
                error->code = ErrPoolExhausted;
                error->sqlState.clear();
                error->message = QStringLiteral("no database connection became free within %1 ms").arg(waitMs);
            }
            return Lease();
        }
    }
}

void Pool::giveBack(Connection *conn)
{
    std::lock_guard lock(d->mutex);
    // A connection that closed while leased is deleted and its slot freed, instead of being kept
    // idle.
    if (conn->isOpen()) {
        Impl::Idle item{conn, QElapsedTimer()};
        // The idle clock starts here; acquire() compares it with pingAfterIdleMs.
        item.since.start();
        d->idle.push_back(item);
    } else {
        delete conn;
        --d->open;
    }
    d->freed.notify_one();
}

int Pool::maxSize() const
{
    return d->maxSize;
}

int Pool::openCount() const
{
    std::lock_guard lock(d->mutex);
    return d->open;
}

int Pool::idleCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->idle.size());
}

Pool::Lease::Lease(Lease &&other) noexcept : m_pool(other.m_pool), m_conn(other.m_conn)
{
    other.m_pool = nullptr;
    other.m_conn = nullptr;
}

Pool::Lease &Pool::Lease::operator=(Lease &&other) noexcept
{
    if (this != &other) {
        // Any connection this lease still holds is given back before it takes the other's.
        release();
        m_pool = other.m_pool;
        m_conn = other.m_conn;
        other.m_pool = nullptr;
        other.m_conn = nullptr;
    }
    return *this;
}

Pool::Lease::~Lease()
{
    release();
}

void Pool::Lease::release()
{
    // A default or already released lease holds nothing, so a second call gives nothing back.
    if (m_pool && m_conn)
        m_pool->giveBack(m_conn);
    m_pool = nullptr;
    m_conn = nullptr;
}

} // namespace qmysql
