/*
 * Integration tests, run against the private test database, for qmysql::Pool, which hands out a
 * bounded number of connections as Lease objects, and qmysql::ThreadConnections, which keeps one
 * connection for each calling thread. SetUp fails each test at once when the private database is
 * unavailable. The server's connection_id() is what tells links apart. A separate root connection
 * runs kill to make the server drop a link, so the tests can check that the next call gets a
 * working link.
 */
#include "platform/mysql/connection.h"
#include "platform/mysql/pool.h"
#include "platform/mysql/threadconnections.h"
#include "tests/integration/support/privatedb.h"

#include <gtest/gtest.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace {

class PoolTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qit::PrivateDb::instance().ok()) << qit::PrivateDb::instance().error().toStdString();
    }
    static qmysql::ConnectParams params() { return qit::PrivateDb::instance().server(); }
};

TEST_F(PoolTest, ReusesReleasedConnections)
{
    qmysql::Pool pool(params(), 4);
    qint64 first = 0;
    // Each lease goes out of scope at the end of its iteration; one open and one idle connection
    // after five rounds show that every acquire took back the same released link.
    for (int i = 0; i < 5; ++i) {
        qmysql::Pool::Lease lease = pool.acquire();
        ASSERT_TRUE(lease);
        qdata::ResultSet rs;
        ASSERT_TRUE(lease->query(QStringLiteral("select connection_id()"), {}, &rs));
        const qint64 id = rs.rows[0][0].toLongLong();
        if (i == 0)
            first = id;
        EXPECT_EQ(id, first);
    }
    EXPECT_EQ(pool.openCount(), 1);
    EXPECT_EQ(pool.idleCount(), 1);
}

TEST_F(PoolTest, NeverOpensMoreThanItsSizeUnderLoad)
{
    qmysql::Pool pool(params(), 2);
    std::atomic<int> inUse{0}, maxInUse{0}, failures{0};
    std::vector<std::thread> threads;
    // Six threads make ten acquires each against a pool of two, so most acquires have to wait for
    // a lease held by another thread.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                qmysql::Pool::Lease lease = pool.acquire(nullptr, 20000);
                if (!lease) {
                    ++failures;
                    continue;
                }
                const int now = ++inUse;
                // compare_exchange_weak reloads seen when it fails, so the loop ends once maxInUse
                // is at least now, which leaves the highest count of holders at the same time.
                int seen = maxInUse.load();
                while (now > seen && !maxInUse.compare_exchange_weak(seen, now)) {
                }
                qdata::ResultSet rs;
                if (!lease->query(QStringLiteral("select count(*) from companies where namad <> :n"),
                                  {{"n", QStringLiteral("x")}}, &rs))
                    ++failures;
                // The count drops before the lease is destroyed, so it never exceeds the number of
                // leases actually held.
                --inUse;
            }
        });
    }
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_LE(maxInUse.load(), 2);
    EXPECT_LE(pool.openCount(), 2);
}

TEST_F(PoolTest, WaitsThenGivesUpWhenAllAreLeased)
{
    qmysql::Pool pool(params(), 1);
    qmysql::Pool::Lease held = pool.acquire();
    ASSERT_TRUE(held);
    qmysql::Error e;
    // With the single connection held, the second argument is the wait limit; it runs out and the
    // error code is ErrPoolExhausted.
    qmysql::Pool::Lease none = pool.acquire(&e, 50);
    EXPECT_FALSE(none);
    EXPECT_EQ(e.code, qmysql::ErrPoolExhausted);

    // A lease given back wakes a waiter.
    std::thread giver([&] {
        QThread::msleep(50);
        held.release();
    });
    // The giver releases after 50 ms, well inside this wait limit, so the waiting acquire must get
    // the connection.
    qmysql::Pool::Lease later = pool.acquire(&e, 5000);
    giver.join();
    EXPECT_TRUE(later);
}

TEST_F(PoolTest, ReplacesAConnectionTheServerDropped)
{
    qmysql::Pool pool(params(), 2, 0);   // ping every idle connection before handing it out
    qint64 id = 0;
    {
        qmysql::Pool::Lease lease = pool.acquire();
        ASSERT_TRUE(lease);
        qdata::ResultSet rs;
        ASSERT_TRUE(lease->query(QStringLiteral("select connection_id()"), {}, &rs));
        id = rs.rows[0][0].toLongLong();
    }
    qmysql::Connection root;
    ASSERT_TRUE(root.open(qit::PrivateDb::instance().root()));
    ASSERT_TRUE(root.execute(QStringLiteral("kill :id"), {{"id", id}}));

    // The only idle link is dead; the lease must still work and carry a different server id.
    qmysql::Pool::Lease lease = pool.acquire();
    ASSERT_TRUE(lease);
    qdata::ResultSet rs;
    ASSERT_TRUE(lease->query(QStringLiteral("select connection_id()"), {}, &rs));
    EXPECT_NE(rs.rows[0][0].toLongLong(), id);
}

TEST_F(PoolTest, ReportsConnectFailures)
{
    qmysql::ConnectParams wrong = params();
    wrong.password = QStringLiteral("wrong");
    qmysql::Pool pool(wrong, 2);
    qmysql::Error e;
    EXPECT_FALSE(pool.acquire(&e, 100));
    // 1045 is the server's access-denied error, and a failed connect is not counted as open.
    EXPECT_EQ(e.code, 1045);
    EXPECT_EQ(pool.openCount(), 0);
}

// QList::value returns a default for a missing row or cell, so a failed query yields 0 here
// instead of reading past the end.
qint64 connectionId(qmysql::Connection *c)
{
    qdata::ResultSet rs;
    EXPECT_TRUE(c && c->query(QStringLiteral("select connection_id()"), {}, &rs));
    return rs.rows.value(0).value(0).toLongLong();
}

TEST_F(PoolTest, EachThreadKeepsItsOwnConnection)
{
    qmysql::ThreadConnections connections(params());
    qmysql::Connection *mine = connections.current();
    const qint64 id = connectionId(mine);
    EXPECT_EQ(connections.current(), mine);
    EXPECT_EQ(connectionId(connections.current()), id) << "the same link on the same thread";

    std::vector<qint64> others(4);
    std::vector<std::thread> threads;
    // Each thread calls current() twice and stores -1 when the two ids differ.
    for (size_t t = 0; t < others.size(); ++t) {
        threads.emplace_back([&, t] {
            const qint64 first = connectionId(connections.current());
            others[t] = connectionId(connections.current()) == first ? first : -1;
        });
    }
    for (std::thread &t : threads)
        t.join();
    std::vector<qint64> all = others;
    all.push_back(id);
    // After sorting, adjacent_find finds any id that occurs twice, which would mean two threads
    // shared a link; five opened is the main thread plus four others.
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a link shared by two threads";
    EXPECT_EQ(std::count(others.begin(), others.end(), -1), 0) << "a thread's link changed between two calls";
    EXPECT_EQ(connections.opened(), 5);

    // A link the server dropped is opened again at the next call.
    qmysql::Connection root;
    ASSERT_TRUE(root.open(qit::PrivateDb::instance().root()));
    ASSERT_TRUE(root.execute(QStringLiteral("kill :id"), {{"id", id}}));
    // The dead link fails its ping, yet current() on the same thread must return a link that
    // answers, with a new id.
    EXPECT_FALSE(mine->ping());
    qmysql::Connection *again = connections.current();
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->ping());
    EXPECT_NE(connectionId(again), id);
}

TEST_F(PoolTest, ThreadConnectionsReportOpenFailures)
{
    qmysql::ConnectParams wrong = params();
    wrong.password = QStringLiteral("wrong");
    qmysql::ThreadConnections connections(wrong);
    qmysql::Error e;
    // current() returns null when the open fails, fills the error, and counts nothing as opened.
    EXPECT_EQ(connections.current(&e), nullptr);
    EXPECT_EQ(e.code, 1045);
    EXPECT_EQ(connections.opened(), 0);
}

} // namespace
