#include "server/deadlinestream.h"

#include "platform/fiber/scheduler.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <atomic>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A connected pair: the stream reads `server`, the test plays the client.
struct Pair
{
    Pair()
    {
        int fds[2];
        EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        server = fds[0];
        client = fds[1];
    }
    ~Pair()
    {
        ::close(server);
        if (client >= 0)
            ::close(client);
    }
    void send(const std::string &bytes) const
    {
        ASSERT_EQ(::send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
    }
    int server = -1;
    int client = -1;
};

} // namespace

TEST(DeadlineStream, WaitingForTheNextRequest)
{
    // What the client does while the stream waits, and what the wait says and
    // how long it takes (the bounds leave room for a loaded machine; a wait
    // that missed the event would run to its time-out).
    const struct
    {
        const char *what;
        std::function<void(Pair &)> client; // run on another thread 50 ms into the wait
        int timeoutMs;
        bool expected;
        double atLeastMs, atMostMs;
    } cases[] = {
        {"bytes arrive", [](Pair &p) { p.send("POST"); }, 5000, true, 40, 2500},
        {"nothing comes", [](Pair &) {}, 300, false, 290, 2500},
        {"the client closes", [](Pair &p) { ::close(p.client); p.client = -1; }, 5000, false, 40, 2500},
        // A server stopping shuts the reading side of what it serves.
        {"the server stops", [](Pair &p) { ::shutdown(p.server, SHUT_RD); }, 5000, false, 40, 2500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Pair p;
        DeadlineStream stream(p.server, "127.0.0.1", 1, 1000, 1000);
        std::thread client([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            c.client(p);
        });
        const auto started = Clock::now();
        EXPECT_EQ(stream.waitForRequest(c.timeoutMs), c.expected);
        const double ms = msSince(started);
        client.join();
        EXPECT_GE(ms, c.atLeastMs);
        EXPECT_LT(ms, c.atMostMs);
        if (c.expected) {
            EXPECT_EQ(stream.pending(), "POST");
        }
    }
}

TEST(DeadlineStream, ReadsAfterAnIdleWaitStillDoNotBlock)
{
    Pair p;
    DeadlineStream stream(p.server, "127.0.0.1", 1, 200, 1000);
    // Two requests in one send: the second is taken from the buffer at once.
    p.send("first\nsecond");
    ASSERT_TRUE(stream.waitForRequest(5000));
    EXPECT_EQ(stream.pending(), "first\nsecond");
    stream.consume(6);
    auto started = Clock::now();
    EXPECT_TRUE(stream.waitForRequest(5000));
    EXPECT_LT(msSince(started), 1000);
    stream.consume(6);

    // Nothing buffered, nothing sent: pending() looks without waiting, and a
    // read waits its read time-out (200 ms), not the idle one set before.
    started = Clock::now();
    EXPECT_TRUE(stream.pending().empty());
    EXPECT_LT(msSince(started), 1000);
    char buf[8];
    started = Clock::now();
    EXPECT_LT(stream.read(buf, sizeof buf), 0);
    EXPECT_GE(msSince(started), 150);
    EXPECT_LT(msSince(started), 4000);

    // A later idle wait with another time-out uses that one.
    started = Clock::now();
    EXPECT_FALSE(stream.waitForRequest(100));
    EXPECT_GE(msSince(started), 90);
    EXPECT_LT(msSince(started), 4000);
}

TEST(DeadlineStream, InAFiberTheNextRequestsWaitEndsOnWhatComesOrIsThere)
{
    // In a fiber, after a first request was taken, the wait for the next:
    // what the client did before it (sent more than one receive takes, or
    // closed after its request, which a read saw or not) and during it (50 ms
    // in).
    // A wait that counted bytes left in the socket, or the end of the stream
    // already seen, as gone would run to its time-out.
    const std::string big(8192, 'a'); // one receive's worth exactly
    const struct
    {
        const char *what;
        std::string first;                  // sent before the fiber starts
        std::function<void(Pair &)> before; // after `first`, before the fiber starts
        bool readToTheEnd;                  // the fiber reads once more after taking `first`
        std::function<void(Pair &)> during;
        int timeoutMs;
        bool expected;
        std::string next; // pending() after a wait that said yes
        double atLeastMs, atMostMs;
    } cases[] = {
        {"the next request comes", "one", {}, false, [](Pair &p) { p.send("two"); }, 5000, true, "two", 40, 2500},
        {"more than one receive takes came at once", big, [](Pair &p) { p.send("two"); }, false, {}, 3000, true,
         "two", 0, 1000},
        {"the client closes", "one", {}, false, [](Pair &p) { ::close(p.client); p.client = -1; }, 5000, false, "",
         40, 2500},
        {"the stream ended before the wait", "one", [](Pair &p) { ::close(p.client); p.client = -1; }, true, {},
         3000, false, "", 0, 1000},
        // The end came with the request's bytes, which one short receive took:
        // no read saw it and no new edge comes.
        {"closed before the wait, no read saw it", "one", [](Pair &p) { ::close(p.client); p.client = -1; }, false,
         {}, 3000, false, "", 0, 1000},
        {"the client shut its writing side after its request", "one",
         [](Pair &p) { ::shutdown(p.client, SHUT_WR); }, false, {}, 3000, false, "", 0, 1000},
        {"the server stopped as the request came", "one", [](Pair &p) { ::shutdown(p.server, SHUT_RD); }, false, {},
         3000, false, "", 0, 1000},
        {"the server stops", "one", {}, false, [](Pair &p) { ::shutdown(p.server, SHUT_RD); }, 5000, false, "", 40,
         2500},
        {"nothing comes", "one", {}, false, {}, 300, false, "", 290, 2500},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Pair p;
        p.send(c.first);
        if (c.before)
            c.before(p);
        std::atomic<bool> waiting{false};
        bool firstOk = false, result = !c.expected;
        std::string taken, next;
        double ms = -1;
        qfiber::Scheduler sched;
        std::thread runner([&] { sched.run(); });
        ASSERT_TRUE(sched.spawn([&] {
            DeadlineStream stream(p.server, "127.0.0.1", 1, 1000, 1000);
            firstOk = stream.waitForRequest(5000);
            taken = std::string(stream.pending());
            stream.consume(taken.size());
            if (c.readToTheEnd) {
                char byte;
                EXPECT_EQ(stream.read(&byte, 1), 0);
            }
            waiting = true;
            const auto started = Clock::now();
            result = stream.waitForRequest(c.timeoutMs);
            ms = msSince(started);
            if (result)
                next = std::string(stream.pending());
        }));
        const auto spawned = Clock::now();
        while (!waiting && msSince(spawned) < 5000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (c.during)
            c.during(p);
        sched.stop();
        runner.join();
        EXPECT_TRUE(firstOk);
        EXPECT_EQ(taken, c.first);
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(next, c.next);
        EXPECT_GE(ms, c.atLeastMs);
        EXPECT_LT(ms, c.atMostMs);
    }
}
