// The server reads plain calls without httplib's request parsing. Seen from
// outside nothing may differ: every reply of a plain call is byte for byte the
// reply httplib gives the same call when a header it does not skip makes it go
// the long way. The server runs without a database (its calls then answer 503).

#include "serverprocess.h"

#include "common/statements.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kMaxRequests = 3; // per connection

ServerProcess *g_server = nullptr;

int connectToServer()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(g_server->port()));
    ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool sendAll(int fd, const std::string &bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Bytes until the server closes or `waitMs` passes without more.
std::string readUntilQuiet(int fd, int waitMs, bool *closed)
{
    std::string out;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    *closed = false;
    while (::poll(&p, 1, waitMs) > 0) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            *closed = true;
            break;
        }
        out.append(buf, size_t(n));
    }
    return out;
}

// One whole reply (headers and a Content-Length body) from `fd`; empty on a
// close or time-out before it is complete.
std::string readReply(int fd, std::string *pending)
{
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const size_t headEnd = pending->find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const std::string head = pending->substr(0, headEnd);
            const size_t at = head.find("Content-Length: ");
            const size_t length = at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
            if (pending->size() >= headEnd + 4 + length) {
                const std::string reply = pending->substr(0, headEnd + 4 + length);
                pending->erase(0, reply.size());
                return reply;
            }
        }
        if (::poll(&p, 1, 5000) <= 0)
            return std::string();
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0)
            return std::string();
        pending->append(buf, size_t(n));
    }
}

std::string body(const QJsonArray &params)
{
    return QJsonDocument(QJsonArray{params}).toJson(QJsonDocument::Compact).replace("[[", "{\"params\":[").replace("]]", "]}").toStdString();
}

// A call as the client sends it; `extra` header lines go before Content-Length.
std::string call(const std::string &method, const std::string &json, const std::string &extra = std::string())
{
    return "POST /datasnap/rest/TServerMethods1/" + method + " HTTP/1.1\r\nHost: 127.0.0.1\r\n"
           "Content-Type: application/json; charset=utf-8\r\nAccept: application/json\r\n" + extra
           + "Content-Length: " + std::to_string(json.size()) + "\r\n\r\n" + json;
}

// A header httplib reads and ignores, but the quick reading leaves to httplib.
const std::string kLongWay = "X-Long-Way: 1\r\n";

struct Exchange
{
    std::vector<std::string> replies;
    bool closed = false; // the server closed the connection after them
};

// Whether the server ends a connection that stayed quiet after its replies,
// however late the end comes on a busy machine: a probe call is answered on an
// open connection and meets the end (or a reset) on one the server closes.
// Replies that come before the probe's are added to `*pending`.
bool endsOnAProbe(int fd, std::string *pending)
{
    const std::string probe = "probe of a quiet connection";
    if (!sendAll(fd, call("EchoString", "{\"params\":[\"" + probe + "\"]}")))
        return true;
    std::string got;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    for (;;) {
        const size_t at = got.find(probe);
        const size_t start = at == std::string::npos ? std::string::npos : got.rfind("HTTP/1.1 ", at);
        if (start != std::string::npos) {
            pending->append(got, 0, start);
            return false;
        }
        if (::poll(&p, 1, 10000) <= 0) {
            ADD_FAILURE() << "neither an answer to the probe nor the connection's end in 10 s";
            pending->append(got);
            return false;
        }
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) {
            pending->append(got);
            return true;
        }
        got.append(buf, size_t(n));
    }
}

// Sends each request on one connection, in turn, and reads its reply.
Exchange exchange(const std::vector<std::string> &requests)
{
    Exchange e;
    const int fd = connectToServer();
    if (fd < 0)
        return e;
    std::string pending;
    for (const std::string &r : requests) {
        if (!sendAll(fd, r))
            break;
        e.replies.push_back(readReply(fd, &pending));
    }
    bool closed = false;
    pending += readUntilQuiet(fd, 100, &closed);
    if (!closed)
        closed = endsOnAProbe(fd, &pending);
    e.closed = closed;
    if (!pending.empty())
        e.replies.push_back("left over: " + pending);
    ::close(fd);
    return e;
}

class QuickPath : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ServerProcess::Options o = ServerProcess::withoutDatabase();
        o.maxRequestBytes = 4096;
        o.extraIni = QStringLiteral("[server]\nkeep_alive_max_requests=%1\n").arg(kMaxRequests);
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
};

} // namespace

TEST_F(QuickPath, EveryReplyIsTheOneHttplibGives)
{
    const std::string signedIn = "Authorization: Basic QUJDRDEyMzQ6\r\n";
    const struct
    {
        const char *what;
        std::string method;
        std::string json;
        std::string headers;
        int status;
    } cases[] = {
        {"echo", "EchoString", R"({"params":["served"]})", "", 200},
        {"echo of Persian and escapes", "EchoString", body({QStringLiteral("ورود \"به\" \\ نرم\r\n\tافزار €😀")}), "", 200},
        {"echo with a \\u escape", "EchoString", R"({"params":["\u0041\ud83d\ude00"]})", "", 200},
        {"no database to ask", "isServerUpdated", R"({"params":[]})", "", 200},
        {"unknown method", "NoSuchMethod", R"({"params":[]})", "", 404},
        {"not JSON", "EchoString", "{", "", 400},
        {"empty body", "EchoString", "", "", 400},
        {"wrong count", "EchoString", R"({"params":[]})", "", 400},
        {"wrong type", "EchoString", R"({"params":[true]})", "", 400},
        {"statement outside the catalog", "GetTable",
         body({QStringLiteral("select * from accounts"), "", "", "", "", "", "", "", "", "", "", "", ""}), "", 403},
        {"open statement, no database", "GetTable",
         body({Statements::InformationStartNotices, QStringLiteral("enabled"), QStringLiteral("1"), "", "", "", "", "",
               "", "", "", "", ""}),
         "", 503},
        {"owner statement, not signed in", "GetTable",
         body({Statements::AccountsByCode, QStringLiteral("order_id"), QStringLiteral("ABCD1234"), "", "", "", "", "",
               "", "", "", "", ""}),
         "", 401},
        {"owner statement, signed in, no database", "GetTable",
         body({Statements::AccountsByCode, QStringLiteral("order_id"), QStringLiteral("ABCD1234"), "", "", "", "", "",
               "", "", "", "", ""}),
         signedIn, 503},
        {"write with missing values", "ModifyTableWithArray", body({Statements::ChatInsert, "", ""}), "", 400},
        {"write with wrong names", "ModifyTableWithArray",
         body({Statements::TradesStoreToday, QStringLiteral("a^b"), QStringLiteral("1^2")}), "", 400},
        {"closing", "EchoString", R"({"params":["bye"]})", "Connection: close\r\n", 200},
        {"keep-alive said", "EchoString", R"({"params":["stay"]})", "Connection: keep-alive\r\n", 200},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Exchange quick = exchange({call(c.method, c.json, c.headers)});
        const Exchange slow = exchange({call(c.method, c.json, c.headers + kLongWay)});
        ASSERT_EQ(quick.replies.size(), 1u);
        ASSERT_FALSE(quick.replies[0].empty());
        EXPECT_EQ(quick.replies[0].substr(0, 12), "HTTP/1.1 " + std::to_string(c.status)) << quick.replies[0];
        EXPECT_EQ(quick.replies, slow.replies);
        EXPECT_EQ(quick.closed, slow.closed);
    }
}

TEST_F(QuickPath, KeepAliveAndItsLimitAsBefore)
{
    // Up to the limit of requests per connection; the last reply says it closes.
    std::vector<std::string> quick, slow;
    for (int i = 0; i < kMaxRequests + 1; ++i) {
        const std::string json = "{\"params\":[\"call " + std::to_string(i) + "\"]}";
        quick.push_back(call("EchoString", json));
        slow.push_back(call("EchoString", json, kLongWay));
    }
    const Exchange q = exchange(quick);
    const Exchange s = exchange(slow);
    ASSERT_EQ(q.replies.size(), size_t(kMaxRequests + 1));
    for (int i = 0; i < kMaxRequests; ++i)
        EXPECT_NE(q.replies[size_t(i)].find("call " + std::to_string(i)), std::string::npos) << q.replies[size_t(i)];
    EXPECT_NE(q.replies[kMaxRequests - 1].find("Connection: close\r\n"), std::string::npos);
    EXPECT_TRUE(q.replies[kMaxRequests].empty()); // no reply after the close
    EXPECT_TRUE(q.closed);
    EXPECT_EQ(q.replies, s.replies);

    // Mixed on one connection: each in its turn.
    const Exchange mixed = exchange({quick[0], slow[1], quick[2]});
    ASSERT_EQ(mixed.replies.size(), 3u);
    EXPECT_EQ(mixed.replies, std::vector<std::string>(q.replies.begin(), q.replies.begin() + 3));
}

TEST_F(QuickPath, PipelinedAndSplitRequests)
{
    const std::string first = call("EchoString", R"({"params":["first"]})");
    const std::string second = call("EchoString", R"({"params":["second"]})");
    const Exchange one = exchange({first});
    const Exchange two = exchange({second});
    ASSERT_EQ(one.replies.size(), 1u);
    ASSERT_EQ(two.replies.size(), 1u);

    // Two requests in one send: two replies, in order.
    int fd = connectToServer();
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(sendAll(fd, first + second));
    std::string pending;
    EXPECT_EQ(readReply(fd, &pending), one.replies[0]);
    EXPECT_EQ(readReply(fd, &pending), two.replies[0]);
    ::close(fd);

    // A request whose body comes later: the same reply.
    fd = connectToServer();
    ASSERT_GE(fd, 0);
    pending.clear();
    const size_t headEnd = first.find("\r\n\r\n") + 4;
    ASSERT_TRUE(sendAll(fd, first.substr(0, headEnd)));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // the headers arrive alone
    ASSERT_TRUE(sendAll(fd, first.substr(headEnd)));
    EXPECT_EQ(readReply(fd, &pending), one.replies[0]);
    ::close(fd);

    // Over the body limit: httplib's 413, as before.
    const Exchange big = exchange({call("EchoString", "{\"params\":[\"" + std::string(5000, 'x') + "\"]}")});
    ASSERT_FALSE(big.replies.empty());
    EXPECT_EQ(big.replies[0].substr(0, 12), "HTTP/1.1 413");
}

TEST_F(QuickPath, StoppingEndsIdleAndHalfSentConnectionsAtOnce)
{
    // Last in this program: it stops the server. One connection idle after a
    // call, one that never sent anything, one in the middle of its headers.
    const int afterCall = connectToServer();
    const int silent = connectToServer();
    const int halfway = connectToServer();
    ASSERT_GE(afterCall, 0);
    ASSERT_GE(silent, 0);
    ASSERT_GE(halfway, 0);
    std::string pending;
    ASSERT_TRUE(sendAll(afterCall, call("EchoString", R"({"params":["x"]})")));
    ASSERT_FALSE(readReply(afterCall, &pending).empty());
    ASSERT_TRUE(sendAll(halfway, "POST /datasnap/rest/TServerMethods1/EchoString HTTP/1.1\r\nHost: x\r\n"));
    std::this_thread::sleep_for(std::chrono::milliseconds(100)); // all three are being served

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(g_server->stop(), 0); // well within the 15 s an idle connection could wait
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    for (int fd : {afterCall, silent, halfway}) {
        bool closed = false;
        readUntilQuiet(fd, 2000, &closed);
        EXPECT_TRUE(closed);
        ::close(fd);
    }
}
