#pragma once

#include "platform/mysql/types.h"

#include <QString>
#include <memory>

// A thread-safe pool of connections with the same parameters. acquire() hands out
// a free connection (opening one while fewer than maxSize exist, else waiting up to
// waitMs); a connection idle for longer than pingAfterIdleMs is pinged first and
// reopened when the server dropped it. The lease gives the connection back when it
// goes out of scope.
namespace qmysql {

class Connection;

class Pool
{
public:
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease &&other) noexcept;
        Lease &operator=(Lease &&other) noexcept;
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;

        bool isValid() const { return m_conn != nullptr; }
        explicit operator bool() const { return isValid(); }
        Connection *get() const { return m_conn; }
        Connection *operator->() const { return m_conn; }
        Connection &operator*() const { return *m_conn; }
        // Gives the connection back early; a broken one (isOpen() false) is dropped.
        void release();

    private:
        friend class Pool;
        Lease(Pool *pool, Connection *conn) : m_pool(pool), m_conn(conn) {}
        Pool *m_pool = nullptr;
        Connection *m_conn = nullptr;
    };

    explicit Pool(const ConnectParams &params, int maxSize = 8, int pingAfterIdleMs = 5000);
    ~Pool();
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;

    Lease acquire(Error *error = nullptr, int waitMs = 10000);

    int maxSize() const;
    int openCount() const;   // connections that exist (idle and leased)
    int idleCount() const;

private:
    void giveBack(Connection *conn);
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qmysql
