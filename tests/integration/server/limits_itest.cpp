// The server's connection limits, seen from outside: a cap on the connections of
// one client address, a total deadline for a request, and a listen backlog that
// holds a burst of connections. The server runs without a database: EchoString
// needs none.

#include "curlpeer.h"
#include "serverprocess.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr int kThreads = 8;
constexpr int kCap = 4;
constexpr int kDeadlineMs = 1500;

ServerProcess *g_server = nullptr;

const char kEcho[] = "{\"params\":[\"served\"]}";

// A TCP connection to the server from `source` (a loopback address); -1 on failure.
int connectFrom(const char *source, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0
        || ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// True once the server has closed `fd` (end of stream or reset), reading and
// dropping whatever it replied before.
bool closedByServer(int fd, int waitMs)
{
    pollfd p{fd, POLLIN, 0};
    char sink[4096];
    for (;;) {
        if (::poll(&p, 1, waitMs) <= 0)
            return false;
        const ssize_t n = ::recv(fd, sink, sizeof sink, MSG_DONTWAIT);
        if (n <= 0)
            return true;
    }
}

class ServerLimits : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ServerProcess::Options o = ServerProcess::withoutDatabase();
        o.threads = kThreads;
        o.maxConnectionsPerAddress = kCap;
        o.requestDeadlineMs = kDeadlineMs;
        g_server = new ServerProcess(o);
        QString error;
        ASSERT_TRUE(g_server->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite()
    {
        delete g_server;
        g_server = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(g_server && g_server->isRunning()); }

    static CurlReply echoFrom(const char *source, int maxSeconds = 10)
    {
        return curl({QStringLiteral("--interface"), QLatin1String(source), QStringLiteral("-X"), QStringLiteral("POST"),
                     QStringLiteral("--data-binary"), QLatin1String(kEcho),
                     QStringLiteral("http://127.0.0.1:%1/datasnap/rest/TServerMethods1/EchoString").arg(g_server->port())},
                    QByteArray(), maxSeconds);
    }
};

} // namespace

TEST_F(ServerLimits, OneAddressHoldsAtMostItsCapAndOthersAreServed)
{
    // Twice as many idle connections from one address as there are workers: only
    // the cap's worth is kept, the rest is refused at once.
    std::vector<int> held;
    for (int i = 0; i < 2 * kThreads; ++i) {
        const int fd = connectFrom("127.0.0.9", g_server->port());
        ASSERT_GE(fd, 0) << i;
        held.push_back(fd);
    }
    int refused = 0;
    for (int fd : held)
        refused += closedByServer(fd, 300) ? 1 : 0;
    EXPECT_EQ(refused, 2 * kThreads - kCap);

    const CurlReply same = echoFrom("127.0.0.9");
    EXPECT_EQ(same.status, 503) << same.body.toStdString();
    EXPECT_TRUE(same.body.contains("Too many connections from this address")) << same.body.toStdString();
    const CurlReply other = echoFrom("127.0.0.1", 3);
    EXPECT_EQ(other.status, 200) << other.body.toStdString();
    EXPECT_TRUE(other.body.contains("served"));
    EXPECT_LT(other.seconds, 1.0) << "another address waited for a worker";

    for (int fd : held)
        ::close(fd);
    // Once they are gone the address is served again.
    CurlReply again;
    QElapsedTimer t;
    t.start();
    do {
        again = echoFrom("127.0.0.9");
    } while (again.status != 200 && t.elapsed() < 5000);
    EXPECT_EQ(again.status, 200);
    EXPECT_TRUE(g_server->log().contains(QStringLiteral("127.0.0.9 connect - rows=- ")));
}

TEST_F(ServerLimits, SlowRequestsAreDroppedAtTheDeadline)
{
    // More slow clients than workers, from several addresses (each within its
    // cap), sending a byte every 200 ms: some their headers, some their body.
    struct Slow { const char *source; bool slowBody; };
    const Slow slow[] = {
        {"127.0.0.11", false}, {"127.0.0.11", true}, {"127.0.0.11", false}, {"127.0.0.11", true},
        {"127.0.0.12", false}, {"127.0.0.12", true}, {"127.0.0.12", false}, {"127.0.0.12", true},
        {"127.0.0.13", false}, {"127.0.0.13", true}, {"127.0.0.13", false}, {"127.0.0.13", true},
    };
    const std::string body(200, 'x');
    const std::string head = "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nHost: x\r\n"
                             "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    std::vector<std::thread> threads;
    std::vector<double> closedAfterMs(std::size(slow), -1);
    const auto started = std::chrono::steady_clock::now();
    for (size_t i = 0; i < std::size(slow); ++i) {
        threads.emplace_back([&, i] {
            const int fd = connectFrom(slow[i].source, g_server->port());
            if (fd < 0)
                return;
            std::string bytes = head + body;
            size_t sent = 0;
            if (slow[i].slowBody) {
                ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
                sent = head.size();
            }
            // At most 8 s of trickling; the deadline is 1.5 s.
            for (int step = 0; step < 40 && sent < bytes.size(); ++step) {
                if (::send(fd, bytes.data() + sent, 1, MSG_NOSIGNAL) != 1 || closedByServer(fd, 200)) {
                    closedAfterMs[i] = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
                    break;
                }
                ++sent;
            }
            ::close(fd);
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the slow clients are in
    const CurlReply served = echoFrom("127.0.0.1", 8);
    for (std::thread &t : threads)
        t.join();
    EXPECT_EQ(served.status, 200);
    EXPECT_LT(served.seconds, kDeadlineMs / 1000.0 + 1.5) << "a normal request waited behind the slow ones";
    for (size_t i = 0; i < std::size(slow); ++i) {
        EXPECT_GE(closedAfterMs[i], kDeadlineMs - 100) << i << (slow[i].slowBody ? " body" : " headers");
        EXPECT_LT(closedAfterMs[i], kDeadlineMs + 2 * kDeadlineMs) << i << (slow[i].slowBody ? " body" : " headers");
    }
    // Each cut-off request is logged once, as 408.
    EXPECT_EQ(g_server->log().count(QStringLiteral(" status=408")), qsizetype(std::size(slow))) << g_server->log().toStdString();
    // A request that is complete in time is answered as always.
    EXPECT_EQ(echoFrom("127.0.0.11").status, 200);
}

TEST_F(ServerLimits, TheBacklogHoldsABurstOfConnections)
{
    // While the server takes no connection at all, the kernel completes the
    // handshakes of as many as the listen backlog allows.
    constexpr int kBurst = 100;
    ASSERT_EQ(::kill(g_server->pid(), SIGSTOP), 0);
    std::vector<int> fds;
    for (int i = 0; i < kBurst; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(g_server->port()));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
        fds.push_back(fd);
    }
    int connected = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
    for (int fd : fds) {
        pollfd p{fd, POLLOUT, 0};
        const int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count());
        int err = -1;
        socklen_t len = sizeof err;
        if (::poll(&p, 1, std::max(left, 0)) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            ++connected;
    }
    ::kill(g_server->pid(), SIGCONT);
    for (int fd : fds)
        ::close(fd);
    EXPECT_EQ(connected, kBurst);
    EXPECT_EQ(echoFrom("127.0.0.20").status, 200) << "serving goes on";
}

TEST_F(ServerLimits, AtMostItsThreadsSettingOfConnectionsAreServedAtOnce)
{
    // `threads` connections that send nothing hold every place; the next one
    // is answered only once one of them closes.
    std::vector<int> idle;
    for (int i = 0; i < kThreads; ++i) {
        const int fd = connectFrom(i % 2 ? "127.0.0.31" : "127.0.0.30", g_server->port());
        ASSERT_GE(fd, 0);
        // Not inherited by curl, so that closing it here ends the connection.
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        idle.push_back(fd);
    }
    // Each idle connection is taken up by the server before the call is sent
    // (a connection waiting to be served would be answered first otherwise).
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::atomic<int> status{-1};
    std::atomic<double> curlSeconds{-1};
    std::thread caller([&] {
        const CurlReply r = echoFrom("127.0.0.32", 20);
        curlSeconds = r.seconds;
        status = r.status;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    const int whileFull = status.load();
    ::close(idle.back());
    idle.pop_back();
    caller.join();
    for (int fd : idle)
        ::close(fd);
    EXPECT_EQ(whileFull, -1) << "answered while every place was taken";
    EXPECT_EQ(status.load(), 200);
    EXPECT_LT(curlSeconds.load(), 3.0) << "not served when a place came free";
}

TEST_F(ServerLimits, TheLongestRequestLineIsAnsweredAndServingGoesOn)
{
    // A method name filling the request line (an extra header sends it through
    // httplib's routing, whose regular expression recurses per character).
    const QString name(8100, QLatin1Char('A'));
    const CurlReply reply = curl({QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-H"), QStringLiteral("X-Extra: 1"),
                                  QStringLiteral("--data-binary"), QLatin1String(kEcho),
                                  QStringLiteral("http://127.0.0.1:%1/datasnap/rest/TServerMethods1/%2").arg(g_server->port()).arg(name)},
                                 QByteArray(), 10);
    EXPECT_GE(reply.status, 400);
    EXPECT_LT(reply.status, 500);
    ASSERT_TRUE(g_server->isRunning()) << g_server->log().toStdString();
    EXPECT_EQ(echoFrom("127.0.0.40").status, 200);
}
