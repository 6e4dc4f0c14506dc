// The connection's HTTP transport against a raw-socket peer of the test's
// own, for what a regular server never sends: chunks of chosen sizes, bodies
// up to the close, interim replies, odd letter case, replies cut short or
// malformed, silence, idle connections closed or reset, and against failing
// connects.
#include "fakeserver.h"
#include "rawpeer.h"

#include "platform/remote/connection.h"
#include "platform/remote/servermethodcommand.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <map>
#include <optional>
#include <thread>

using qremote::Connection;
using qremote::Error;
using qremote::Value;
using Clock = std::chrono::steady_clock;

namespace {

// What open()'s HEAD gets: a Content-Length without a body, as a HEAD's reply has.
const std::string kProbeReply = "HTTP/1.1 200 OK\r\nContent-Length: 1234\r\n\r\n";

void configure(Connection &c, int port, const char *host = "127.0.0.1")
{
    c.setHostName(QString::fromLatin1(host));
    c.setPort(port);
    c.setConnectTimeoutMs(2000);
    c.setCallTimeoutMs(5000);
}

bool echo(Connection &c, Value *result, Error *error)
{
    auto cmd = c.createCommand();
    cmd->setText(QStringLiteral("TServerMethods1.EchoString"));
    return cmd->execute({Value(QStringLiteral("x"))}, result, error);
}

// Answers every request on the link with {"result":"next"} until the stream ends.
void serveRest(RawPeer::Link &link)
{
    while (!link.readRequest().empty())
        link.send(plainReply(resultJson("next")));
}

// A head and then `body` in the chunked coding, in chunks of the given sizes
// (the last size repeated to the end), each chunk a piece of its own.
std::vector<std::string> chunked(const std::string &head, const std::string &body, const std::vector<size_t> &sizes,
                                 const std::string &trailers = "\r\n")
{
    std::vector<std::string> pieces{head};
    size_t at = 0;
    for (size_t i = 0; at < body.size(); ++i) {
        const size_t n = std::min(sizes[std::min(i, sizes.size() - 1)], body.size() - at);
        char size[32];
        std::snprintf(size, sizeof size, i % 2 ? "%zX\r\n" : "%zx\r\n", n);
        pieces.push_back(size + body.substr(at, n) + "\r\n");
        at += n;
    }
    pieces.push_back("0\r\n" + trailers);
    return pieces;
}

std::string letters(size_t n)
{
    std::string s(n, 'a');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + (i * 7 + i / 26) % 26);
    return s;
}

// Waits up to a few seconds for `n` to reach `value`.
bool waitUntil(const std::atomic<int> &n, int value)
{
    const auto until = Clock::now() + std::chrono::seconds(5);
    while (n.load() < value && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return n.load() >= value;
}

} // namespace

// Each reply goes to the first call after open(); a second call then shows
// whether the connection was kept (the same TCP connection) or made again.
TEST(Transport, RepliesOfEveryShape)
{
    // Persian text: a chunk boundary at 12 bytes falls inside its first letter,
    // one at 3 inside the JSON's key.
    const std::string persian = "سلام بازار، فولاد مبارکه و ملی مس";
    const std::string persianJson = resultJson(persian);
    ASSERT_EQ(persianJson.substr(0, 11), "{\"result\":\"");
    ASSERT_EQ(static_cast<unsigned char>(persianJson[11]) & 0xE0, 0xC0) << "a two-byte letter at 11";
    const std::string big = letters(300 * 1024);
    const std::string bigJson = resultJson(big);
    const std::string okJson = resultJson("ok");
    const std::string chunkedHead = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string lengthHead = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(okJson.size()) + "\r\n";

    struct Case
    {
        const char *name;
        std::vector<std::string> pieces;
        bool peerCloses;                 // the peer closes the connection after the pieces
        std::optional<std::string> text; // the call's result; none: the call fails
        int socketError;                 // of the failure: 10054 cut short, 0 not HTTP
        bool kept;                       // the next call goes on the same connection
    };
    const Case cases[] = {
        {"chunked, boundaries inside a UTF-8 letter and inside the JSON",
         chunked(chunkedHead, persianJson, {3, 9, 1, 2, 5, 7, 64}), false, persian, 0, true},
        {"chunked, one byte a chunk", chunked(chunkedHead, persianJson, {1}), false, persian, 0, true},
        {"chunked, size lines apart from their data, extensions, trailers",
         {chunkedHead, "6;name=value\r\n", "{\"resu", "\r\n", "7 ; x\r\nlt\":\"ok", "\r\n2\r\n\"}\r\n0\r\n",
          "X-Checksum: 1\r\n", "X-Other: 2\r\n\r\n"},
         false, "ok", 0, true},
        {"chunked, chunks larger than a read, read in place",
         chunked(chunkedHead, bigJson, {100000, 70000, 3, 131072}), false, big, 0, true},
        {"chunked, the whole reply in one piece",
         {[&] { std::string all; for (const std::string &p : chunked(chunkedHead, persianJson, {10})) all += p; return all; }()},
         false, persian, 0, true},
        {"no Content-Length: the body runs to the close",
         {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n", persianJson.substr(0, 20), persianJson.substr(20)},
         true, persian, 0, false},
        {"HTTP/1.0 body to the close", {"HTTP/1.0 200 OK\r\n\r\n" + bigJson}, true, big, 0, false},
        {"Connection: close after a Content-Length body", {lengthHead + "Connection: close\r\n\r\n" + okJson},
         false, "ok", 0, false},
        {"an interim 100 Continue first", {"HTTP/1.1 100 Continue\r\n\r\n", lengthHead + "\r\n" + okJson},
         false, "ok", 0, true},
        {"interim replies with headers, in the same piece as the reply",
         {"HTTP/1.1 100 Continue\r\nX-A: 1\r\n\r\nHTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n" + lengthHead + "\r\n" + okJson},
         false, "ok", 0, true},
        {"headers in odd letter case",
         {"HTTP/1.1 200 OK\r\ncOnTeNt-TyPe: application/json\r\nCONTENT-length: " + std::to_string(okJson.size())
          + "\r\nconnection: KEEP-ALIVE\r\n\r\n" + okJson},
         false, "ok", 0, true},
        {"chunked and close in odd letter case",
         chunked("HTTP/1.1 200 OK\r\ntransfer-ENCODING: Chunked\r\nCONNECTION: Close\r\n\r\n", okJson, {4}),
         false, "ok", 0, false},
        {"bare LF line ends", {"HTTP/1.1 200 OK\nContent-Length: " + std::to_string(okJson.size()) + "\n\n" + okJson},
         false, "ok", 0, true},
        {"bytes after the reply", {lengthHead + "\r\n" + okJson + "HTTP/1.1 200 OK\r\n"}, false, "ok", 0, false},
        {"cut inside the head", {"HTTP/1.1 200 OK\r\nContent-Le"}, true, std::nullopt, 10054, false},
        {"cut inside a Content-Length body", {lengthHead + "\r\n", okJson.substr(0, 5)}, true, std::nullopt, 10054, false},
        {"cut inside a chunk", {chunkedHead, "20\r\n" + okJson.substr(0, 5)}, true, std::nullopt, 10054, false},
        {"cut before the last chunk", {chunkedHead, "5\r\n{\"res\r\n"}, true, std::nullopt, 10054, false},
        {"cut inside the trailers", chunked(chunkedHead, okJson, {64}, "X-Trailer: 1\r\n"), true, std::nullopt, 10054, false},
        {"a bad chunk size", {chunkedHead, "zz\r\n" + okJson + "\r\n0\r\n\r\n"}, false, std::nullopt, 0, false},
        {"a chunk size beyond 60 bits", {chunkedHead, "10000000000000000\r\n" + okJson}, false, std::nullopt, 0, false},
        {"no line end after a chunk", {chunkedHead, "3\r\nabcd\r\n0\r\n\r\n"}, false, std::nullopt, 0, false},
        {"a bad status line", {"HTTP/1.1 2O0 OK\r\nContent-Length: 2\r\n\r\n{}"}, false, std::nullopt, 0, false},
        {"not HTTP at all", {"SSH-2.0-OpenSSH_9.2\r\n"}, false, std::nullopt, 0, false},
        {"a head beyond the limit",
         {"HTTP/1.1 200 OK\r\nX-Padding: " + std::string(70 * 1024, 'p') + "\r\nContent-Length: 2\r\n\r\n{}"},
         false, std::nullopt, 0, false},
        {"two different lengths", {lengthHead + "Content-Length: 3\r\n\r\n" + okJson}, false, std::nullopt, 0, false},
        {"a protocol switch that was never asked for", {"HTTP/1.1 101 Switching Protocols\r\n\r\n"}, false, std::nullopt, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawPeer peer([&c](RawPeer::Link &link) {
            if (link.index() == 0) {
                link.readRequest();
                link.send(kProbeReply);
                link.readRequest();
                link.sendPieces(c.pieces);
                if (c.peerCloses)
                    return;
            }
            serveRest(link);
        });
        ASSERT_TRUE(peer.listening());
        Connection conn;
        configure(conn, peer.port());
        Error e;
        ASSERT_TRUE(conn.open(&e)) << e.message.toStdString();
        Value v;
        const auto started = Clock::now();
        const bool ok = echo(conn, &v, &e);
        EXPECT_LT(Clock::now() - started, std::chrono::seconds(2)) << "a reply's end is never waited for";
        if (c.text) {
            ASSERT_TRUE(ok) << e.message.toStdString();
            EXPECT_TRUE(v.toString() == QString::fromStdString(*c.text)) << v.toString().left(80).toStdString();
            EXPECT_EQ(conn.lastCallTimes().replyBytes, qint64(resultJson(*c.text).size()));
        } else {
            ASSERT_FALSE(ok);
            EXPECT_EQ(e.kind, Error::Kind::Transport);
            EXPECT_EQ(e.socketError, c.socketError) << e.message.toStdString();
            EXPECT_FALSE(e.message.isEmpty());
            if (c.socketError) {
                EXPECT_TRUE(e.message.startsWith(QStringLiteral("Socket Error # %1\r\n").arg(c.socketError)));
            }
        }
        ASSERT_TRUE(echo(conn, &v, &e)) << "the call after: " << e.message.toStdString();
        EXPECT_EQ(v.toString(), QStringLiteral("next"));
        EXPECT_EQ(conn.connectsMade(), c.kept ? 1 : 2);
        EXPECT_EQ(peer.accepted(), c.kept ? 1 : 2);
    }
}

// The request as bytes: the request line, the headers a call carries (the
// credentials only once a user code is set), the body whole, nothing else.
TEST(Transport, ARequestCarriesItsHeadersAndBody)
{
    RawPeer peer([](RawPeer::Link &link) {
        link.readRequest();
        link.send(kProbeReply);
        serveRest(link);
    });
    ASSERT_TRUE(peer.listening());
    Connection conn;
    configure(conn, peer.port());
    ASSERT_TRUE(conn.open());
    Value v;
    Error e;
    ASSERT_TRUE(echo(conn, &v, &e)) << e.message.toStdString();
    conn.setUserCode(QStringLiteral("A1B2C3D4"));
    ASSERT_TRUE(echo(conn, &v, &e)) << e.message.toStdString();
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0], "HEAD /datasnap/ HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n\r\n");
    const std::string body = "{\"params\":[\"x\"]}";
    for (size_t i = 1; i < 3; ++i) {
        const std::string &r = requests[i];
        const size_t end = r.find("\r\n\r\n");
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(r.substr(end + 4), body);
        // Header lines by their lower-case names.
        std::map<std::string, std::string> headers;
        size_t at = r.find("\r\n");
        EXPECT_EQ(r.substr(0, at), "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1");
        while (at < end) {
            const size_t next = r.find("\r\n", at + 2);
            const std::string line = r.substr(at + 2, next - at - 2);
            const size_t colon = line.find(": ");
            std::string name = line.substr(0, colon);
            for (char &ch : name)
                ch = char(std::tolower(static_cast<unsigned char>(ch)));
            EXPECT_EQ(headers.count(name), 0u) << name;
            headers[name] = line.substr(colon + 2);
            at = next;
        }
        std::map<std::string, std::string> expected = {
            {"host", "127.0.0.1:" + std::to_string(peer.port())},
            {"content-type", "application/json; charset=utf-8"},
            {"accept", "application/json"},
            {"content-length", std::to_string(body.size())},
        };
        if (i == 2)
            expected["authorization"] = "Basic " + QByteArray("A1B2C3D4:").toBase64().toStdString();
        EXPECT_EQ(headers, expected) << i;
    }
}

// A peer that takes the request and never answers: the call fails with 10060
// once its time-out has passed, and not much later.
TEST(Transport, ASilentPeerTimesOutWithinTheCallTimeOut)
{
    RawPeer peer([](RawPeer::Link &link) {
        link.readRequest();
        link.send(kProbeReply);
        link.waitForEnd();
    });
    ASSERT_TRUE(peer.listening());
    Connection conn;
    configure(conn, peer.port());
    ASSERT_TRUE(conn.open());
    conn.setCallTimeoutMs(300);
    Value v;
    Error e;
    const auto started = Clock::now();
    EXPECT_FALSE(echo(conn, &v, &e));
    const auto took = Clock::now() - started;
    EXPECT_GE(took, std::chrono::milliseconds(300));
    EXPECT_LT(took, std::chrono::milliseconds(900));
    EXPECT_EQ(e.kind, Error::Kind::Transport);
    EXPECT_EQ(e.socketError, 10060);
    EXPECT_EQ(e.message, QStringLiteral("Socket Error # 10060\r\nConnection timed out."));
    EXPECT_EQ(conn.connectsMade(), 1) << "a time-out is never sent again";
}

// The server closes (or resets) a kept connection while it is idle: the next
// call connects again once and succeeds, and its request reaches the server
// once.
TEST(Transport, AConnectionClosedWhileIdleIsMadeAgainForTheNextCall)
{
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        std::atomic<int> ended{0};
        RawPeer peer([&](RawPeer::Link &link) {
            link.readRequest();
            link.send(link.index() == 0 ? kProbeReply : plainReply(resultJson("call " + std::to_string(link.index()))));
            // Idle for a while, then the server gives the connection up.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (reset)
                link.reset();
            else
                link.close();
            ++ended;
        });
        ASSERT_TRUE(peer.listening());
        Connection conn;
        configure(conn, peer.port());
        ASSERT_TRUE(conn.open());
        for (int call = 1; call <= 3; ++call) {
            ASSERT_TRUE(waitUntil(ended, call));
            Value v;
            Error e;
            ASSERT_TRUE(echo(conn, &v, &e)) << call << ": " << e.message.toStdString();
            EXPECT_EQ(v.toString(), QStringLiteral("call %1").arg(call));
        }
        EXPECT_EQ(conn.connectsMade(), 4);
        EXPECT_EQ(peer.accepted(), 4);
        EXPECT_EQ(peer.requests().size(), 4u) << "every request sent once to a connection that answered it";
    }
}

// A peer that resets every fresh connection: the call that found its kept
// connection closed connects once more and fails; so does each call after it,
// on a connection of its own, without a second try.
TEST(Transport, APeerThatResetsEveryNewConnectionFailsTheCall)
{
    std::atomic<int> ended{0};
    RawPeer peer([&](RawPeer::Link &link) {
        link.readRequest();
        if (link.index() == 0) {
            link.send(kProbeReply);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            link.close();
        } else {
            link.reset();
        }
        ++ended;
    });
    ASSERT_TRUE(peer.listening());
    Connection conn;
    configure(conn, peer.port());
    ASSERT_TRUE(conn.open());
    ASSERT_TRUE(waitUntil(ended, 1));
    for (int call = 1; call <= 2; ++call) {
        Value v;
        Error e;
        EXPECT_FALSE(echo(conn, &v, &e)) << call;
        EXPECT_EQ(e.kind, Error::Kind::Transport);
        EXPECT_EQ(e.socketError, 10054) << e.message.toStdString();
        EXPECT_EQ(conn.connectsMade(), 1 + call);
    }
    EXPECT_EQ(peer.accepted(), 3);
    EXPECT_TRUE(conn.isConnected()) << "the connection stays open for the calls after";
}

// A connection whose host or port changes between calls takes the next call
// to the new address; a change of context or user code keeps the connection.
TEST(Transport, ACallAfterTheAddressChangedGoesToTheNewAddress)
{
    const auto answering = [](const char *text) {
        return [text](RawPeer::Link &link) {
            for (std::string r = link.readRequest(); !r.empty(); r = link.readRequest())
                link.send(r.rfind("HEAD ", 0) == 0 ? kProbeReply : plainReply(resultJson(text)));
        };
    };
    RawPeer first(answering("first"));
    RawPeer second(answering("second"));
    ASSERT_TRUE(first.listening() && second.listening());
    Connection conn;
    configure(conn, first.port());
    ASSERT_TRUE(conn.open());
    struct Step
    {
        const char *host;
        int port;
        const char *context;
        const char *code;
        const char *text;
        int connects; // made so far
    };
    const Step steps[] = {
        {"127.0.0.1", first.port(), "datasnap/", "", "first", 1},
        {"127.0.0.1", second.port(), "datasnap/", "", "second", 2},
        {"127.0.0.1", second.port(), "other/", "A1B2C3D4", "second", 2},
        {"localhost", second.port(), "other/", "A1B2C3D4", "second", 3},
        {"127.0.0.1", first.port(), "datasnap/", "", "first", 4},
    };
    for (const Step &s : steps) {
        conn.setHostName(QString::fromLatin1(s.host));
        conn.setPort(s.port);
        conn.setContext(QString::fromLatin1(s.context));
        conn.setUserCode(QString::fromLatin1(s.code));
        Value v;
        Error e;
        ASSERT_TRUE(echo(conn, &v, &e)) << s.host << ":" << s.port << ": " << e.message.toStdString();
        EXPECT_EQ(v.toString(), QLatin1String(s.text));
        EXPECT_EQ(conn.connectsMade(), s.connects) << s.host << ":" << s.port;
    }
    EXPECT_EQ(first.accepted() + second.accepted(), 4);
}

namespace {

// A listening socket whose accept queue is full, so that a further connect
// waits without an answer; -1 when this kernel answers it anyway.
struct FullBacklog
{
    int listener = -1;
    std::vector<int> queued;
    int port = 0;

    FullBacklog()
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(listener, reinterpret_cast<sockaddr *>(&addr), length) != 0 || ::listen(listener, 0) != 0
            || ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &length) != 0)
            return;
        port = ntohs(addr.sin_port);
        // Fill the queue until a connect no longer completes.
        for (int i = 0; i < 8; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            queued.push_back(fd);
            ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 100) == 0)
                return; // this one waits: the queue is full
        }
        port = 0;
    }
    ~FullBacklog()
    {
        for (int fd : queued)
            ::close(fd);
        if (listener >= 0)
            ::close(listener);
    }
};

} // namespace

TEST(Transport, FailedConnectsAtOpen)
{
    FullBacklog full;
    struct Case
    {
        const char *name;
        const char *host;
        int port;
        int connectMs, callMs;
        int socketError;
        const char *message;
        int withinMs; // the failure comes before this
    };
    const Case cases[] = {
        {"refused", "127.0.0.1", unusedPort(), 2000, 5000, 10061, "Connection refused.", 1000},
        {"a name that does not resolve", "no-such-host.invalid", 211, 2000, 5000, 11001, "Host not found.", 5000},
        {"no answer within the connect time-out", "127.0.0.1", full.port, 300, 5000, 10060, "Connection timed out.", 1000},
        {"no answer within the call time-out", "127.0.0.1", full.port, 5000, 300, 10060, "Connection timed out.", 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.port == 0) {
            std::printf("skipped (%s): this kernel answers connects beyond a full accept queue\n", c.name);
            continue;
        }
        Connection conn;
        configure(conn, c.port, c.host);
        conn.setConnectTimeoutMs(c.connectMs);
        conn.setCallTimeoutMs(c.callMs);
        Error e;
        const auto started = Clock::now();
        EXPECT_FALSE(conn.open(&e));
        const auto took = Clock::now() - started;
        EXPECT_LT(took, std::chrono::milliseconds(c.withinMs));
        if (c.socketError == 10060) {
            EXPECT_GE(took, std::chrono::milliseconds(300));
        }
        EXPECT_FALSE(conn.isConnected());
        EXPECT_EQ(e.kind, Error::Kind::Transport);
        EXPECT_EQ(e.socketError, c.socketError);
        EXPECT_EQ(e.message, QStringLiteral("Socket Error # %1\r\n%2").arg(c.socketError).arg(QLatin1String(c.message)));
        EXPECT_EQ(conn.connectsMade(), 0);
    }
}

TEST(Transport, IPv6Loopback)
{
    RawPeer peer(
        [](RawPeer::Link &link) {
            link.readRequest();
            link.send(kProbeReply);
            serveRest(link);
        },
        true);
    if (!peer.listening())
        GTEST_SKIP() << "no IPv6 loopback here";
    for (const char *host : {"::1", "[::1]"}) {
        Connection conn;
        configure(conn, peer.port(), host);
        Error e;
        ASSERT_TRUE(conn.open(&e)) << host << ": " << e.message.toStdString();
        Value v;
        ASSERT_TRUE(echo(conn, &v, &e)) << host << ": " << e.message.toStdString();
        EXPECT_EQ(v.toString(), QStringLiteral("next"));
    }
    const auto requests = peer.requests();
    ASSERT_EQ(requests.size(), 4u);
    for (const std::string &r : requests)
        EXPECT_NE(r.find("\r\nHost: [::1]:" + std::to_string(peer.port()) + "\r\n"), std::string::npos) << r;
}
