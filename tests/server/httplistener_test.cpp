/*
 * Starts a real HttpListener on a loopback port with one slow route and talks to it over plain
 * sockets. Each test builds a Listener, opens client connections, reads replies until the server
 * closes them, and shuts the listener down. The route's 300 ms fiber sleep lets timing show
 * whether waiting requests overlap on a scheduler thread, and its entry counter tells the shutdown
 * test when handlers are in the middle of a request.
 */
#include "server/httplistener.h"

#include "platform/fiber/scheduler.h"

#include "tests/support/freeport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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

// Returns -1 when nothing accepts the connection, which the last check of the shutdown test uses
// to see the listener is gone.
int connectTo(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void sendAll(int fd, const std::string &bytes)
{
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
}

// Everything the server sends until it closes the connection, or what came
// within `waitMs` if it does not; `closed` tells which.
std::string readUntilClosed(int fd, int waitMs, bool *closed)
{
    std::string got;
    *closed = false;
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        // The remaining time is recomputed on each pass, so all polls together stay within waitMs.
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        // A time-out or a poll error returns what came so far with closed left false.
        if (left <= 0 || ::poll(&p, 1, left) <= 0)
            return got;
        char buf[4096];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        // recv returns 0 on an orderly close; an error is counted as closed too.
        if (n <= 0) {
            *closed = true;
            return got;
        }
        got.append(buf, size_t(n));
    }
}

// Connection: close makes the server end the connection after replying, which the tests check
// through closed.
const std::string kSlowRequest = "GET /slow HTTP/1.1\r\nHost: t\r\nConnection: close\r\n\r\n";

struct Listener
{
    explicit Listener(int threads, int schedulers)
    {
        HttpListener::Limits l;
        l.threads = threads;
        l.schedulerThreads = schedulers;
        // The per-address cap and the 30 s time-outs are set high so that only shutdown ends
        // connections in these tests.
        l.maxConnectionsPerAddress = 1000;
        l.keepAliveTimeoutMs = 30000;
        l.readTimeoutMs = 30000;
        listener = std::make_unique<HttpListener>(l);
        listener->Get("/slow", [this](const httplib::Request &, httplib::Response &res) {
            ++entered;
            // Waits as a call waits for MariaDB: the thread serves others meanwhile.
            qfiber::sleepFor(300ms);
            // The body tells whether the handler ran inside a fiber; the tests look for the fiber
            // text.
            res.set_content(qfiber::inFiber() ? "done in a fiber" : "done", "text/plain");
        });
        port = testsupport::freeLoopbackPort();
        std::string why;
        // EXPECT rather than ASSERT, since ASSERT cannot be used in a constructor.
        EXPECT_TRUE(listener->bindAndListen("127.0.0.1", port, &why)) << why;
        listener->start();
    }
    std::unique_ptr<HttpListener> listener;
    std::atomic<int> entered{0};
    int port = 0;
};

} // namespace

TEST(HttpListener, ManyConnectionsWaitAtOnceOnOneThread)
{
    // 40 requests whose handlers each wait 300 ms, on one scheduler thread:
    // one after the other they would take 12 s.
    Listener l(64, 1);
    constexpr int kClients = 40;
    std::vector<int> fds;
    const auto started = Clock::now();
    for (int i = 0; i < kClients; ++i) {
        fds.push_back(connectTo(l.port));
        ASSERT_GE(fds.back(), 0);
        sendAll(fds.back(), kSlowRequest);
    }
    int answered = 0;
    for (int fd : fds) {
        bool closed = false;
        const std::string reply = readUntilClosed(fd, 10000, &closed);
        if (reply.rfind("HTTP/1.1 200", 0) == 0 && reply.find("done in a fiber") != std::string::npos && closed)
            ++answered;
        ::close(fd);
    }
    EXPECT_EQ(answered, kClients);
    // Forty 300 ms handlers in sequence would take 12 s; under 4 s means they waited at once on
    // the single scheduler thread.
    EXPECT_LT(msSince(started), 4000.0);
    l.listener->shutdown();
}

TEST(HttpListener, ShutdownEndsEveryConnectionAndLetsRunningRequestsFinish)
{
    Listener l(64, 2);
    std::vector<int> idle, partial, running;
    for (int i = 0; i < 5; ++i)
        idle.push_back(connectTo(l.port));
    for (int i = 0; i < 2; ++i) {
        partial.push_back(connectTo(l.port));
        // No final blank line, so these requests stay incomplete and never reach the handler.
        sendAll(partial.back(), "GET /slow HTTP/1.1\r\nHost: t\r\n");
    }
    for (int i = 0; i < 3; ++i) {
        running.push_back(connectTo(l.port));
        sendAll(running.back(), kSlowRequest);
    }
    const auto until = Clock::now() + 5s;
    // Waiting until all three running handlers have entered makes shutdown reach them during their
    // sleep.
    while (l.entered.load() < 3 && Clock::now() < until)
        std::this_thread::sleep_for(1ms);
    ASSERT_EQ(l.entered.load(), 3);

    const auto stopping = Clock::now();
    l.listener->shutdown();
    const double stopMs = msSince(stopping);
    // The idle time-out and read time-out are 30 s: only the stop ends these.
    EXPECT_LT(stopMs, 5000.0);

    for (int fd : running) {
        bool closed = false;
        const std::string reply = readUntilClosed(fd, 2000, &closed);
        EXPECT_EQ(reply.rfind("HTTP/1.1 200", 0), 0u) << reply;
        EXPECT_NE(reply.find("done in a fiber"), std::string::npos);
        EXPECT_TRUE(closed);
        ::close(fd);
    }
    for (int fd : idle) {
        bool closed = false;
        readUntilClosed(fd, 2000, &closed);
        EXPECT_TRUE(closed) << "an idle connection stayed open";
        ::close(fd);
    }
    for (int fd : partial) {
        bool closed = false;
        const std::string reply = readUntilClosed(fd, 2000, &closed);
        EXPECT_TRUE(closed) << "a connection in the middle of its request stayed open";
        // An incomplete request must be cut off without a reply.
        EXPECT_EQ(reply.find("done"), std::string::npos) << "a cut-off request was answered";
        ::close(fd);
    }
    // Nothing listens any more.
    EXPECT_EQ(connectTo(l.port), -1);
}
