#include "platform/fiber/scheduler.h"
#include "platform/mysql/connection.h"
#include "platform/mysql/threadconnections.h"
#include "tests/integration/support/privatedb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

class FiberDbTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(qit::PrivateDb::instance().ok()) << qit::PrivateDb::instance().error().toStdString();
    }
    static qmysql::ConnectParams params() { return qit::PrivateDb::instance().server(); }
};

struct Answer
{
    bool ok = false;
    qint64 echoed = -1;
    qint64 connection = -1;
    int errorCode = 0;
};

// Runs `fibers` fibers on one scheduler thread, each calling `body(i)`, and
// returns how long they took together.
double runFibers(int fibers, const std::function<void(int)> &body)
{
    qfiber::Scheduler sched;
    for (int i = 0; i < fibers; ++i)
        sched.spawn([&body, i] { body(i); });
    const auto started = Clock::now();
    std::thread t([&] { sched.run(); });
    sched.stop();
    t.join();
    return msSince(started);
}

} // namespace

TEST_F(FiberDbTest, CallsOfFibersOnOneThreadOverlapAndEachGetsItsOwnAnswer)
{
    // Each fiber waits 300 ms in MariaDB, over a prepared statement (a
    // parameter) and over the text protocol (none): one after the other they
    // would take 12 × 300 ms; the waits must overlap, and every fiber must read
    // back its own number on a connection no other fiber used meanwhile.
    constexpr int kFibers = 12;
    qmysql::ThreadConnections connections(params());
    std::vector<Answer> answers(kFibers);
    const double took = runFibers(kFibers, [&](int i) {
        qmysql::Error e;
        qmysql::Connection *db = connections.current(&e);
        if (!db) {
            answers[size_t(i)].errorCode = e.code;
            return;
        }
        qdata::ResultSet rs;
        const bool prepared = i % 2 == 0;
        const bool ok = prepared
                            ? db->query(QStringLiteral("select :n + 0 as n, connection_id() as c, sleep(0.3)"),
                                        {{QStringLiteral("n"), i * 7}}, &rs, &e)
                            : db->query(QStringLiteral("select %1 as n, connection_id() as c, sleep(0.3)").arg(i * 7), {},
                                        &rs, &e);
        Answer &a = answers[size_t(i)];
        a.ok = ok && rs.rows.size() == 1;
        a.errorCode = e.code;
        if (a.ok) {
            a.echoed = rs.rows[0][0].toLongLong();
            a.connection = rs.rows[0][1].toLongLong();
        }
        // Still the same connection after the wait.
        if (connections.current() != db)
            a.ok = false;
    });
    std::set<qint64> links;
    for (int i = 0; i < kFibers; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(answers[size_t(i)].ok) << "error " << answers[size_t(i)].errorCode;
        EXPECT_EQ(answers[size_t(i)].echoed, i * 7);
        links.insert(answers[size_t(i)].connection);
    }
    EXPECT_EQ(links.size(), size_t(kFibers)) << "two fibers shared a connection";
    EXPECT_LT(took, 0.5 * kFibers * 300.0) << "the calls did not overlap";
    EXPECT_EQ(connections.opened(), kFibers);
}

TEST_F(FiberDbTest, ConnectionsGoBackToTheThreadAfterEachTask)
{
    // Three rounds of fibers on one thread, each holding its connection for one
    // call and giving it back: the later rounds open none.
    qmysql::ThreadConnections connections(params());
    qfiber::Scheduler sched;
    std::atomic<int> ok{0};
    std::set<qint64> links;
    constexpr int kConcurrent = 4;
    for (int i = 0; i < kConcurrent; ++i) {
        sched.spawn([&] {
            for (int round = 0; round < 3; ++round) {
                qmysql::Connection *db = connections.current();
                qdata::ResultSet rs;
                if (db && db->query(QStringLiteral("select connection_id(), sleep(:s)"), {{QStringLiteral("s"), 0.05}}, &rs)) {
                    ++ok;
                    links.insert(rs.rows[0][0].toLongLong());
                }
                qfiber::releaseHeld();
                // Let the others take theirs before the next round.
                qfiber::sleepFor(std::chrono::milliseconds(20));
            }
        });
    }
    std::thread t([&] { sched.run(); });
    sched.stop();
    t.join();
    EXPECT_EQ(ok.load(), 3 * kConcurrent);
    EXPECT_EQ(connections.opened(), kConcurrent);
    EXPECT_EQ(links.size(), size_t(kConcurrent));
}

TEST_F(FiberDbTest, ALostConnectionFailsOnlyItsOwnFiber)
{
    // One fiber's link is killed while every fiber waits in MariaDB: that one
    // gets the lost-connection error, the others their answers, and the next
    // call of that fiber opens a new link.
    qmysql::ThreadConnections connections(params());
    constexpr int kFibers = 5;
    std::vector<Answer> answers(kFibers);
    std::atomic<qint64> victim{-1};
    std::atomic<bool> killed{false};
    Answer again;
    std::thread killer([&] {
        const auto until = Clock::now() + std::chrono::seconds(20);
        while (victim.load() < 0 && Clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        qmysql::Connection root;
        killed = victim.load() >= 0 && root.open(qit::PrivateDb::instance().root())
                 && root.execute(QStringLiteral("kill :id"), {{QStringLiteral("id"), victim.load()}});
    });
    runFibers(kFibers, [&](int i) {
        qmysql::Error e;
        qmysql::Connection *db = connections.current(&e);
        if (!db)
            return;
        qdata::ResultSet rs;
        if (i == 0 && db->query(QStringLiteral("select connection_id()"), {}, &rs))
            victim = rs.rows[0][0].toLongLong();
        Answer &a = answers[size_t(i)];
        rs = qdata::ResultSet();
        a.ok = db->query(QStringLiteral("select :n + 0, sleep(2)"), {{QStringLiteral("n"), i}}, &rs, &e);
        a.errorCode = e.code;
        if (a.ok && rs.rows.size() == 1)
            a.echoed = rs.rows[0][0].toLongLong();
        if (i == 0) {
            qfiber::releaseHeld();
            qmysql::Connection *fresh = connections.current(&e);
            qdata::ResultSet rs2;
            again.ok = fresh && fresh->query(QStringLiteral("select connection_id()"), {}, &rs2, &e);
            if (again.ok)
                again.connection = rs2.rows[0][0].toLongLong();
        }
    });
    killer.join();
    ASSERT_TRUE(killed.load());
    EXPECT_FALSE(answers[0].ok);
    EXPECT_NE(answers[0].errorCode, 0);
    for (int i = 1; i < kFibers; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(answers[size_t(i)].ok) << "error " << answers[size_t(i)].errorCode;
        EXPECT_EQ(answers[size_t(i)].echoed, i);
    }
    EXPECT_TRUE(again.ok);
    EXPECT_NE(again.connection, victim.load());
    EXPECT_GT(again.connection, 0);
}
