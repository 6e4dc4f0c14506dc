#include "platform/fiber/scheduler.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// A connected pair of stream sockets, both non-blocking: `a` is the side the
// fiber serves, `b` plays the peer. Over a unix socket pair, or loopback TCP.
struct SocketPair
{
    explicit SocketPair(bool tcp = false)
    {
        if (!tcp) {
            int fds[2];
            EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds), 0);
            a = fds[0];
            b = fds[1];
            return;
        }
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
        EXPECT_EQ(::listen(listener, 1), 0);
        EXPECT_EQ(::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len), 0);
        b = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        EXPECT_EQ(::connect(b, reinterpret_cast<sockaddr *>(&addr), sizeof(addr)), 0);
        a = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        EXPECT_GE(a, 0);
        ::close(listener);
    }
    ~SocketPair()
    {
        if (a >= 0)
            ::close(a);
        if (b >= 0)
            ::close(b);
    }
    int a = -1;
    int b = -1;
};

// Runs a scheduler on a thread of its own until stop() and its last fiber.
struct RunningScheduler
{
    explicit RunningScheduler(qfiber::Scheduler::Options o = {}) : sched(o), thread([this] { sched.run(); }) {}
    ~RunningScheduler() { finish(); }
    void finish()
    {
        sched.stop();
        if (thread.joinable())
            thread.join();
    }
    qfiber::Scheduler sched;
    std::thread thread;
};

// Reads one byte through waitFd() as a fiber would; -1 on failure, -2 on time-out.
int readByte(int fd, int timeoutMs)
{
    for (;;) {
        char c;
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n == 1)
            return static_cast<unsigned char>(c);
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            return -1;
        const int r = qfiber::waitFd(fd, POLLIN, timeoutMs);
        if (r == 0)
            return -2;
        if (r < 0)
            return -1;
    }
}

} // namespace

TEST(FiberScheduler, ManyFibersWaitOnSocketsAndTimersAtOnce)
{
    // 200 fibers on one thread: half wait for a byte on their own socket, half
    // sleep for different times. The bytes are sent in reverse order, so each
    // socket fiber must get exactly its own byte; every fiber must be waiting
    // at once for the whole to end well within the sum of the sleeps.
    constexpr int kSockets = 100;
    constexpr int kSleepers = 100;
    std::vector<SocketPair> pairs(kSockets);
    std::vector<int> got(kSockets, -3);
    std::vector<double> slept(kSleepers, -1);
    std::atomic<int> waiting{0};
    const auto started = Clock::now();
    {
        RunningScheduler rs;
        for (int i = 0; i < kSockets; ++i) {
            ASSERT_TRUE(rs.sched.spawn([&, i] {
                ++waiting;
                got[size_t(i)] = readByte(pairs[size_t(i)].a, 10000);
            }));
        }
        for (int i = 0; i < kSleepers; ++i) {
            ASSERT_TRUE(rs.sched.spawn([&, i] {
                const auto t = Clock::now();
                qfiber::sleepFor(std::chrono::milliseconds(100 + i));
                slept[size_t(i)] = msSince(t);
            }));
        }
        while (waiting.load() < kSockets)
            std::this_thread::sleep_for(1ms);
        for (int i = kSockets - 1; i >= 0; --i) {
            const char c = char('A' + i % 50);
            ASSERT_EQ(::send(pairs[size_t(i)].b, &c, 1, MSG_NOSIGNAL), 1);
        }
        rs.finish();
        EXPECT_EQ(rs.sched.fibers(), 0);
    }
    for (int i = 0; i < kSockets; ++i)
        EXPECT_EQ(got[size_t(i)], 'A' + i % 50) << "socket fiber " << i;
    for (int i = 0; i < kSleepers; ++i) {
        EXPECT_GE(slept[size_t(i)], 100.0 + i - 1) << "sleeper " << i << " woke early";
    }
    // Sleeping one after the other would take over 14 s.
    EXPECT_LT(msSince(started), 5000.0);
}

TEST(FiberScheduler, WaitsEndByTimeOutOrEvent)
{
    struct Case
    {
        const char *what;
        int timeoutMs;
        int sendAfterMs; // -1: nothing is sent
        int expected;    // readByte()'s answer
        double atLeastMs, atMostMs;
    };
    const Case cases[] = {
        {"nothing comes: the time-out fires", 150, -1, -2, 140, 3000},
        {"the byte comes first", 5000, 50, 'x', 40, 3000},
        {"no limit, the byte comes", -1, 50, 'x', 40, 3000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SocketPair p;
        int result = -3;
        double took = -1;
        std::atomic<bool> waiting{false};
        RunningScheduler rs;
        ASSERT_TRUE(rs.sched.spawn([&] {
            const auto t = Clock::now();
            waiting = true;
            result = readByte(p.a, c.timeoutMs);
            took = msSince(t);
        }));
        if (c.sendAfterMs >= 0) {
            // The delay counts from the fiber's start, which a busy machine can hold back.
            const auto spawned = Clock::now();
            while (!waiting && msSince(spawned) < 5000)
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(std::chrono::milliseconds(c.sendAfterMs));
            ASSERT_EQ(::send(p.b, "x", 1, MSG_NOSIGNAL), 1);
        }
        rs.finish();
        EXPECT_EQ(result, c.expected);
        EXPECT_GE(took, c.atLeastMs);
        EXPECT_LE(took, c.atMostMs);
    }
}

TEST(FiberScheduler, ATimedOutFiberDoesNotStealALaterWake)
{
    // A fiber's wait times out, then a second fiber waits on the same socket:
    // the byte that comes afterwards goes to the second one.
    SocketPair p;
    std::atomic<int> first{-3};
    int second = -3;
    RunningScheduler rs;
    ASSERT_TRUE(rs.sched.spawn([&] {
        first = readByte(p.a, 50);
        second = readByte(p.a, 5000);
    }));
    // The byte goes once the first wait is over, however late the fiber started.
    const auto spawned = Clock::now();
    while (first == -3 && msSince(spawned) < 5000)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(::send(p.b, "z", 1, MSG_NOSIGNAL), 1);
    rs.finish();
    EXPECT_EQ(first, -2);
    EXPECT_EQ(second, 'z');
}

TEST(FiberScheduler, TimersFireWhileOtherFibersKeepTheThreadBusy)
{
    // One fiber never waits (it only yields); a sleeper's and a socket
    // waiter's time-outs must still come, near their time.
    SocketPair p;
    std::atomic<bool> sleeperWoke{false}, waiterTimedOut{false};
    double sleptMs = -1, waitedMs = -1;
    RunningScheduler rs;
    ASSERT_TRUE(rs.sched.spawn([&] {
        const auto t = Clock::now();
        while (!(sleeperWoke && waiterTimedOut) && msSince(t) < 5000)
            qfiber::yield();
    }));
    ASSERT_TRUE(rs.sched.spawn([&] {
        const auto t = Clock::now();
        qfiber::sleepFor(50ms);
        sleptMs = msSince(t);
        sleeperWoke = true;
    }));
    ASSERT_TRUE(rs.sched.spawn([&] {
        const auto t = Clock::now();
        waiterTimedOut = readByte(p.a, 80) == -2;
        waitedMs = msSince(t);
    }));
    rs.finish();
    EXPECT_TRUE(sleeperWoke.load());
    EXPECT_TRUE(waiterTimedOut.load());
    EXPECT_GE(sleptMs, 49.0);
    EXPECT_LT(sleptMs, 2000.0);
    EXPECT_GE(waitedMs, 79.0);
    EXPECT_LT(waitedMs, 2000.0);
}

TEST(FiberScheduler, StoppingEndsOnceTheOwnerEndsTheWaits)
{
    // stop() does not interrupt: the fibers end when their sockets are shut,
    // as a server does when it stops; run() returns after the last one.
    std::vector<SocketPair> pairs(20);
    std::atomic<int> waiting{0}, ended{0};
    RunningScheduler rs;
    for (auto &p : pairs) {
        ASSERT_TRUE(rs.sched.spawn([&] {
            ++waiting;
            if (readByte(p.a, -1) == -1)
                ++ended;
        }));
    }
    while (waiting.load() < int(pairs.size()))
        std::this_thread::sleep_for(1ms);
    rs.sched.stop();
    EXPECT_FALSE(rs.sched.spawn([] {})) << "a stopped scheduler takes no new fiber";
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(ended.load(), 0) << "stop() alone ended a wait";
    EXPECT_EQ(rs.sched.fibers(), int(pairs.size()));
    const auto t = Clock::now();
    for (auto &p : pairs)
        ::shutdown(p.a, SHUT_RD);
    rs.finish();
    EXPECT_LT(msSince(t), 3000.0);
    EXPECT_EQ(ended.load(), int(pairs.size()));
    EXPECT_EQ(rs.sched.fibers(), 0);
}

TEST(FiberScheduler, AStuckFiberDoesNotStallTheOthers)
{
    // One fiber waits for a client that never sends; another breaks its socket;
    // the rest keep exchanging bytes meanwhile.
    SocketPair stuck, broken;
    std::vector<SocketPair> pairs(10);
    std::atomic<int> echoed{0};
    int brokenResult = -3;
    RunningScheduler rs;
    ASSERT_TRUE(rs.sched.spawn([&] { readByte(stuck.a, -1); }));
    ASSERT_TRUE(rs.sched.spawn([&] { brokenResult = readByte(broken.a, -1); }));
    for (auto &p : pairs) {
        ASSERT_TRUE(rs.sched.spawn([&] {
            for (int i = 0; i < 50; ++i) {
                const int c = readByte(p.a, 5000);
                if (c < 0)
                    return;
                const char out = char(c + 1);
                if (::send(p.a, &out, 1, MSG_NOSIGNAL) != 1)
                    return;
            }
            ++echoed;
        }));
    }
    ::close(broken.b);
    broken.b = -1;
    for (auto &p : pairs) {
        for (int i = 0; i < 50; ++i) {
            const char c = char('a' + i % 20);
            ASSERT_EQ(::send(p.b, &c, 1, MSG_NOSIGNAL), 1);
            pollfd pf{p.b, POLLIN, 0};
            ASSERT_EQ(::poll(&pf, 1, 5000), 1) << "no echo within 5 s";
            char back = 0;
            ASSERT_EQ(::recv(p.b, &back, 1, 0), 1);
            ASSERT_EQ(back, char(c + 1));
        }
    }
    ::shutdown(stuck.a, SHUT_RD);
    rs.finish();
    EXPECT_EQ(echoed.load(), int(pairs.size()));
    EXPECT_EQ(brokenResult, -1);
}

TEST(FiberScheduler, SpreadsOverSeveralThreadsFromAnyThread)
{
    // Fibers spawned from several threads onto several schedulers each see
    // their own scheduler as current and run on its thread only.
    constexpr int kSchedulers = 3;
    std::vector<std::unique_ptr<RunningScheduler>> all;
    for (int i = 0; i < kSchedulers; ++i)
        all.push_back(std::make_unique<RunningScheduler>());
    std::atomic<int> wrong{0}, done{0};
    std::vector<std::thread> spawners;
    for (int t = 0; t < 4; ++t) {
        spawners.emplace_back([&, t] {
            for (int i = 0; i < 50; ++i) {
                RunningScheduler &rs = *all[size_t((t + i) % kSchedulers)];
                rs.sched.spawn([&] {
                    const auto id = std::this_thread::get_id();
                    if (qfiber::Scheduler::current() != &rs.sched || !qfiber::inFiber())
                        ++wrong;
                    qfiber::sleepFor(1ms);
                    qfiber::yield();
                    if (std::this_thread::get_id() != id || id != rs.thread.get_id())
                        ++wrong;
                    ++done;
                });
            }
        });
    }
    for (auto &t : spawners)
        t.join();
    for (auto &rs : all)
        rs->finish();
    EXPECT_EQ(done.load(), 200);
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_FALSE(qfiber::inFiber());
    EXPECT_EQ(qfiber::Scheduler::current(), nullptr);
}

TEST(FiberScheduler, LocalsAndHeldThingsArePerFiber)
{
    // Two fibers on one thread set the same slot and switch back and forth:
    // each reads back its own value; what one holds is released when it says
    // so, or at its end, not by the other.
    static const char key = 0;
    std::vector<std::string> log;
    std::vector<int> seen;
    RunningScheduler rs;
    for (int f = 0; f < 2; ++f) {
        ASSERT_TRUE(rs.sched.spawn([&, f] {
            qfiber::localSlot(&key) = reinterpret_cast<void *>(intptr_t(100 + f));
            auto *name = new std::string("fiber " + std::to_string(f));
            qfiber::holdUntilRelease(
                [](void *arg) {
                    // Runs in the holding fiber, which reads its own slot.
                    auto *n = static_cast<std::string *>(arg);
                    delete n;
                },
                name);
            for (int i = 0; i < 3; ++i) {
                qfiber::yield();
                seen.push_back(int(reinterpret_cast<intptr_t>(qfiber::localSlot(&key))) - 100 == f ? 1 : 0);
            }
            if (f == 0) {
                qfiber::holdUntilRelease([](void *arg) { static_cast<std::vector<std::string> *>(arg)->push_back("released 0"); }, &log);
                qfiber::releaseHeld();
                log.push_back("after release 0");
            } else {
                qfiber::holdUntilRelease([](void *arg) { static_cast<std::vector<std::string> *>(arg)->push_back("ended 1"); }, &log);
            }
        }));
    }
    rs.finish();
    EXPECT_EQ(seen, std::vector<int>(6, 1));
    EXPECT_EQ(log, (std::vector<std::string>{"released 0", "after release 0", "ended 1"}));
    // Outside fibers the slot is the thread's own.
    EXPECT_EQ(qfiber::localSlot(&key), nullptr);
}

TEST(FiberScheduler, KeepsErrnoAndFloatingPointStatePerFiber)
{
    // errno and the rounding mode set before a switch are what the fiber reads
    // after it, whatever the other fibers set meanwhile; an exception handled
    // across a switch stays the fiber's own.
    constexpr int kFibers = 8;
    const int modes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST};
    std::vector<int> errnos(kFibers, 0), rounding(kFibers, -1);
    std::vector<double> quotient(kFibers, 0), negative(kFibers, 0);
    std::vector<std::string> caught(kFibers);
    RunningScheduler rs;
    for (int f = 0; f < kFibers; ++f) {
        ASSERT_TRUE(rs.sched.spawn([&, f] {
            try {
                throw std::runtime_error("fiber " + std::to_string(f));
            } catch (const std::runtime_error &) {
                qfiber::sleepFor(std::chrono::milliseconds(5 * (kFibers - f)));
                errno = 1000 + f;
                std::fesetround(modes[f % 4]);
                for (int i = 0; i < 3; ++i)
                    qfiber::yield();
                errnos[size_t(f)] = errno;
                rounding[size_t(f)] = std::fegetround();
                volatile double one = 1.0, three = 3.0;
                quotient[size_t(f)] = one / three;
                negative[size_t(f)] = -one / three;
                std::fesetround(FE_TONEAREST);
                try {
                    throw;
                } catch (const std::runtime_error &again) {
                    caught[size_t(f)] = again.what();
                }
            }
        }));
    }
    rs.finish();
    for (int f = 0; f < kFibers; ++f) {
        SCOPED_TRACE(f);
        EXPECT_EQ(errnos[size_t(f)], 1000 + f);
        EXPECT_EQ(rounding[size_t(f)], modes[f % 4]);
        // The double nearest to 1/3 lies below it: rounding up gives the next
        // one above, rounding down gives the next one below for -1/3.
        const double nearest = 1.0 / 3.0;
        EXPECT_EQ(quotient[size_t(f)] > nearest, modes[f % 4] == FE_UPWARD);
        EXPECT_EQ(negative[size_t(f)] < -nearest, modes[f % 4] == FE_DOWNWARD);
        EXPECT_EQ(caught[size_t(f)], "fiber " + std::to_string(f));
    }
}

TEST(FiberScheduler, DeepCallsFitTheStack)
{
    // A call chain using most of a small stack runs and returns its result
    // (the sum is checked against the closed form).
    qfiber::Scheduler::Options o;
    o.stackBytes = 256 * 1024;
    struct Deep
    {
        static long sum(int n, volatile char *prev)
        {
            volatile char frame[512];
            frame[0] = char(n);
            frame[511] = prev ? prev[0] : 0;
            if (n == 0)
                return 0;
            return n + sum(n - 1, frame);
        }
    };
    long result = -1;
    RunningScheduler rs(o);
    ASSERT_TRUE(rs.sched.spawn([&] { result = Deep::sum(300, nullptr); }));
    rs.finish();
    EXPECT_EQ(result, 300L * 301 / 2);
}

TEST(FiberScheduler, TheDefaultStackTakesARouteMatchOfTheLongestRequestLine)
{
    // httplib matches a request's path (up to 8192 bytes) against its routes
    // with std::regex, which recurses once per character: on a fiber's stack
    // this must end with the answer, not a fault on the guard page. The
    // stack given back between fibers must still work for the next one.
    const std::string path = "/datasnap/rest/TServerMethods1/" + std::string(8192 - 31, 'A');
    const std::regex route(R"(/datasnap/rest/TServerMethods1/([A-Za-z0-9_]+))");
    std::vector<int> matched;
    RunningScheduler rs;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rs.sched.spawn([&] {
            std::smatch m;
            const bool ok = std::regex_match(path, m, route);
            matched.push_back(ok ? int(m[1].length()) : -1);
        }));
    }
    rs.finish();
    EXPECT_EQ(matched, std::vector<int>(3, 8192 - 31));
}

TEST(FiberScheduler, OutsideAFiberWaitsBlockTheThread)
{
    SocketPair p;
    const auto t = Clock::now();
    EXPECT_EQ(qfiber::waitFd(p.a, POLLIN, 100), 0);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_GE(msSince(t), 95.0);
    ASSERT_EQ(::send(p.b, "q", 1, MSG_NOSIGNAL), 1);
    EXPECT_TRUE(qfiber::waitFd(p.a, POLLIN, 1000) & POLLIN);
    EXPECT_TRUE(qfiber::waitFd(p.a, POLLOUT, 0) & POLLOUT);
}

TEST(FiberScheduler, FlushesAtRoundEndOnceForAllWhoAskedThenResumesThem)
{
    // Four fibers ready in one round (spawned before the loop runs): three ask
    // for flush A, one for flush B. Each flush runs once, after every fiber of
    // the round ran, and the askers go on after it in the order they asked;
    // one asking again gets a second flush before the loop waits for its
    // descriptors, where a fifth fiber waits for a byte the first sends last.
    struct State
    {
        std::vector<std::string> *events;
        std::string name;
    };
    std::vector<std::string> events;
    State a{&events, "A"}, b{&events, "B"};
    const auto flush = [](void *arg) {
        auto *s = static_cast<State *>(arg);
        s->events->push_back("flush " + s->name);
    };
    SocketPair p;
    int got = -3;
    qfiber::Scheduler sched;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(sched.spawn([&, i] {
            events.push_back("ask " + std::to_string(i));
            qfiber::flushAtRoundEnd(flush, i == 3 ? &b : &a);
            events.push_back("back " + std::to_string(i));
            if (i == 0) {
                events.push_back("ask 0 again");
                qfiber::flushAtRoundEnd(flush, &a);
                events.push_back("back 0 again");
                ASSERT_EQ(::send(p.b, "z", 1, MSG_NOSIGNAL), 1);
            }
        }));
    }
    ASSERT_TRUE(sched.spawn([&] { got = readByte(p.a, 10000); }));
    sched.stop();
    const auto t = Clock::now();
    sched.run();
    EXPECT_EQ(events, (std::vector<std::string>{"ask 0", "ask 1", "ask 2", "ask 3", "flush A", "flush B", "back 0",
                                                "ask 0 again", "back 1", "back 2", "back 3", "flush A",
                                                "back 0 again"}));
    EXPECT_EQ(got, 'z');
    EXPECT_LT(msSince(t), 5000.0);

    // Outside a fiber the flush runs at once.
    events.clear();
    qfiber::flushAtRoundEnd(flush, &b);
    EXPECT_EQ(events, std::vector<std::string>{"flush B"});
}

namespace {

// Reads what is there until the socket would block; the bytes read.
std::string drain(int fd)
{
    std::string got;
    char buf[256];
    for (;;) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
        if (n <= 0)
            return got;
        got.append(buf, size_t(n));
    }
}

} // namespace

TEST(FiberScheduler, AWaitAfterADrainEndsOnWhatCameSinceAndOnlyOnThat)
{
    // A fiber waits once the plain way (the socket joins the epoll set), takes
    // what came, then waits after the drain while the test sends, or not, at
    // some point: before the wait (seen by the scheduler while the fiber
    // slept), during it, or never. A wait that ignored what was seen would
    // run to its time-out; one that counted what was drained would end early.
    enum class When { BeforeTheWait, DuringTheWait, Never };
    struct Case
    {
        const char *what;
        When when;
        int expected; // POLLIN, or 0 for a time-out
        double atLeastMs, atMostMs;
    };
    const Case cases[] = {
        {"a byte came while the fiber slept", When::BeforeTheWait, POLLIN, 0, 250},
        {"a byte comes during the wait", When::DuringTheWait, POLLIN, 40, 2500},
        {"nothing comes: the drained bytes do not count", When::Never, 0, 290, 2500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SocketPair p;
        ASSERT_EQ(::send(p.b, "ab", 2, MSG_NOSIGNAL), 2);
        std::atomic<int> stage{0};
        int result = -3;
        double took = -1;
        std::string first, second;
        RunningScheduler rs;
        ASSERT_TRUE(rs.sched.spawn([&] {
            if (!(qfiber::waitFd(p.a, POLLIN, 5000) & POLLIN))
                return;
            first = drain(p.a);
            stage = 1;
            // Sleeping, the scheduler waits in epoll_wait() and sees what comes.
            while (stage.load() < 2)
                qfiber::sleepFor(5ms);
            const auto t = Clock::now();
            stage = 3;
            result = qfiber::waitFdAfterDrain(p.a, POLLIN, 300);
            took = msSince(t);
            second = drain(p.a);
        }));
        const auto spawned = Clock::now();
        while (stage.load() < 1 && msSince(spawned) < 5000)
            std::this_thread::sleep_for(1ms);
        if (c.when == When::BeforeTheWait) {
            ASSERT_EQ(::send(p.b, "c", 1, MSG_NOSIGNAL), 1);
            std::this_thread::sleep_for(50ms); // the fiber's sleeps let the scheduler see it
        }
        stage = 2;
        if (c.when == When::DuringTheWait) {
            while (stage.load() < 3 && msSince(spawned) < 5000)
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(50ms);
            ASSERT_EQ(::send(p.b, "c", 1, MSG_NOSIGNAL), 1);
        }
        rs.finish();
        EXPECT_EQ(first, "ab");
        EXPECT_EQ(result & POLLIN, c.expected);
        EXPECT_EQ(second, c.expected ? "c" : "");
        EXPECT_GE(took, c.atLeastMs);
        EXPECT_LE(took, c.atMostMs);
    }
}

TEST(FiberScheduler, ADescriptorNumberUsedAgainIsWaitedOnAsANewOne)
{
    // A socket that was waited on and had a byte seen after its drain is
    // closed; a new socket gets its number. Its plain waits see its own state:
    // bytes there already end the wait at once, none lead to the time-out, and
    // a byte that comes later ends it (the closed socket left the epoll set,
    // so the new one has to join it again). Nor does the old one's end count
    // for the new one, in a wait after the drain either.
    struct Case
    {
        const char *what;
        bool oldEnds;    // the old socket's peer closes instead of sending a byte
        bool sentBefore; // a byte on the new socket before its first wait
        bool sentDuring; // a byte 50 ms into that wait
        int expected;    // POLLIN, or 0 for a time-out
        double atMostMs;
    };
    const Case cases[] = {
        {"a byte is there already", false, true, false, POLLIN, 250},
        {"nothing is there: what the old one saw does not count", false, false, false, 0, 2500},
        {"a byte comes during the wait", false, false, true, POLLIN, 2500},
        {"nothing is there: the old one's end does not count", true, false, false, 0, 2500},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto old = std::make_unique<SocketPair>();
        const int number = old->a;
        std::atomic<int> stage{0};
        int result = -3, afterDrain = -3;
        double took = -1, tookAfterDrain = -1;
        SocketPair fresh;
        RunningScheduler rs;
        ASSERT_TRUE(rs.sched.spawn([&] {
            ASSERT_EQ(qfiber::waitFd(number, POLLIN, 100), 0); // joins the set
            stage = 1;
            while (stage.load() < 2)
                qfiber::sleepFor(5ms); // sees the byte sent meanwhile, unread
            const auto t = Clock::now();
            stage = 3;
            result = qfiber::waitFd(number, POLLIN, 300);
            took = msSince(t);
            if (result == 0) {
                // Timed out, so drained: a wait after the drain still waits.
                const auto t2 = Clock::now();
                afterDrain = qfiber::waitFdAfterDrain(number, POLLIN, 200);
                tookAfterDrain = msSince(t2);
            }
        }));
        const auto spawned = Clock::now();
        while (stage.load() < 1 && msSince(spawned) < 5000)
            std::this_thread::sleep_for(1ms);
        if (c.oldEnds) {
            ::close(old->b);
            old->b = -1;
        } else {
            ASSERT_EQ(::send(old->b, "o", 1, MSG_NOSIGNAL), 1);
        }
        std::this_thread::sleep_for(50ms);
        // The new socket under the old number.
        ASSERT_EQ(::dup2(fresh.a, number), number);
        if (old->b >= 0)
            ::close(old->b);
        old->a = -1;
        old->b = -1;
        if (c.sentBefore) {
            ASSERT_EQ(::send(fresh.b, "n", 1, MSG_NOSIGNAL), 1);
        }
        stage = 2;
        if (c.sentDuring) {
            while (stage.load() < 3 && msSince(spawned) < 5000)
                std::this_thread::sleep_for(1ms);
            std::this_thread::sleep_for(50ms);
            ASSERT_EQ(::send(fresh.b, "n", 1, MSG_NOSIGNAL), 1);
        }
        rs.finish();
        ::close(number);
        EXPECT_EQ(result & POLLIN, c.expected);
        EXPECT_LE(took, c.atMostMs);
        if (c.expected == 0) {
            EXPECT_GE(took, 290.0);
            EXPECT_EQ(afterDrain, 0);
            EXPECT_GE(tookAfterDrain, 190.0);
        }
    }
}

TEST(FiberScheduler, AnEndThatCameWithTheLastBytesEndsTheWaitAfterTheirDrain)
{
    // The peer sends and ends its side before the fiber's first wait, so the
    // bytes and the end come in one edge. The fiber takes the bytes in one
    // short read (it asks for more than came), which leaves the socket
    // drained, and then waits after the drain: no new edge will come, so a
    // wait that forgot the end it was woken with runs to its time-out. The
    // end must stay visible: the next read returns 0 (or fails, on a reset).
    enum class End { PeerShutsItsWritingSide, PeerCloses, OwnReadingSideShut };
    struct Case
    {
        const char *what;
        bool tcp;
        End end;
    };
    const Case cases[] = {
        {"unix: the peer shuts its writing side", false, End::PeerShutsItsWritingSide},
        {"unix: the peer closes", false, End::PeerCloses},
        {"unix: the reading side is shut here", false, End::OwnReadingSideShut},
        {"tcp: the peer shuts its writing side", true, End::PeerShutsItsWritingSide},
        {"tcp: the peer closes", true, End::PeerCloses},
        {"tcp: the reading side is shut here", true, End::OwnReadingSideShut},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SocketPair p(c.tcp);
        ASSERT_EQ(::send(p.b, "request", 7, MSG_NOSIGNAL), 7);
        switch (c.end) {
        case End::PeerShutsItsWritingSide:
            ASSERT_EQ(::shutdown(p.b, SHUT_WR), 0);
            break;
        case End::PeerCloses:
            ::close(p.b);
            p.b = -1;
            break;
        case End::OwnReadingSideShut:
            ASSERT_EQ(::shutdown(p.a, SHUT_RD), 0);
            break;
        }
        if (c.tcp) {
            // The bytes and the end are both in the socket before the first wait.
            const auto since = Clock::now();
            for (pollfd pf{p.a, POLLRDHUP, 0}; !(pf.revents & (POLLRDHUP | POLLHUP)) && msSince(since) < 5000;)
                ::poll(&pf, 1, 100);
        }
        int first = -3, result = -3;
        ssize_t took = -3, after = -3;
        int afterErrno = 0;
        double ms = -1;
        char buf[256];
        RunningScheduler rs;
        ASSERT_TRUE(rs.sched.spawn([&] {
            first = qfiber::waitFd(p.a, POLLIN, 5000);
            took = ::recv(p.a, buf, sizeof buf, MSG_DONTWAIT);
            const auto t = Clock::now();
            result = qfiber::waitFdAfterDrain(p.a, POLLIN, 3000);
            ms = msSince(t);
            after = ::recv(p.a, buf, sizeof buf, MSG_DONTWAIT);
            afterErrno = after < 0 ? errno : 0;
        }));
        rs.finish();
        EXPECT_NE(first & POLLIN, 0);
        EXPECT_EQ(took, 7);
        EXPECT_NE(result & POLLIN, 0);
        EXPECT_LT(ms, 1000);
        EXPECT_LE(after, 0);
        EXPECT_NE(afterErrno, EAGAIN);
    }
}
