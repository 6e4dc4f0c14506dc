/*
 * Tests qremote::Connection and the commands it creates, against a FakeServer that records every
 * request it sees. Most tests call echo(), which builds a TServerMethods1.EchoString command with
 * one string parameter and executes it on the connection. Cases cover calls on a closed
 * connection, refused ports, reuse of one TCP connection, close and reopen, user codes sent as
 * Basic credentials, server error replies, call timeouts, a server that stops and comes back,
 * command texts that must be rejected, context and method changes, and replies of many sizes.
 * Checks on server.seen() skip entry 0, which is the HEAD probe that open() sends.
 */
#include "fakeserver.h"

#include "platform/remote/connection.h"
#include "platform/remote/servermethodcommand.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

using qremote::Connection;
using qremote::Error;
using qremote::Value;

namespace {

class ConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conn.setHostName(QStringLiteral("127.0.0.1"));
        conn.setPort(server.port());
        conn.setConnectTimeoutMs(2000);
        conn.setCallTimeoutMs(5000);
    }

    bool echo(Value *result, Error *error)
    {
        // A fresh command for each call. execute() returns false and fills *error when the call
        // fails.
        auto cmd = conn.createCommand();
        cmd->setText(QStringLiteral("TServerMethods1.EchoString"));
        return cmd->execute({Value(QStringLiteral("connect again"))}, result, error);
    }

    FakeServer server;
    Connection conn;
};

} // namespace

TEST_F(ConnectionTest, CallOnClosedConnectionNamesTheNilConnection)
{
    Value v;
    Error e;
    EXPECT_FALSE(echo(&v, &e));
    EXPECT_EQ(e.kind, Error::Kind::NotConnected);
    // The text is compared exactly, including the two spaces after the first sentence.
    EXPECT_EQ(e.message, QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
    EXPECT_TRUE(server.seen().empty()) << "nothing may be sent on a closed connection";
}

TEST_F(ConnectionTest, OpenFailsAtOnceOnARefusedPort)
{
    conn.setPort(unusedPort());
    Error e;
    EXPECT_FALSE(conn.open(&e));
    EXPECT_FALSE(conn.isConnected());
    EXPECT_EQ(e.kind, Error::Kind::Transport);
    // A refused connect is expected as socketError 10061, with the message laid out as "Socket
    // Error # code", CRLF, then the text.
    EXPECT_EQ(e.socketError, 10061);
    EXPECT_EQ(e.message, QStringLiteral("Socket Error # 10061\r\nConnection refused."));
}

TEST_F(ConnectionTest, CallsPostTheMethodAndReuseOneTcpConnection)
{
    server.reply(200, "{\"result\":\"connect again\"}");
    ASSERT_TRUE(conn.open());
    for (int i = 0; i < 5; ++i) {
        Value v;
        Error e;
        ASSERT_TRUE(echo(&v, &e)) << e.message.toStdString();
        EXPECT_EQ(v.toString(), QStringLiteral("connect again"));
    }
    // Both counters at 1 show that the probe and all five calls shared one TCP connection.
    EXPECT_EQ(conn.connectsMade(), 1);
    EXPECT_EQ(server.connections(), 1);
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 6u); // the probe of open() and five calls
    EXPECT_EQ(seen[0].method, "HEAD");
    EXPECT_EQ(seen[0].path, "/datasnap/");
    EXPECT_EQ(seen[1].method, "POST");
    // The command's dotted text becomes a path under /datasnap/rest/, with the dot turned into a
    // slash.
    EXPECT_EQ(seen[1].path, "/datasnap/rest/TServerMethods1/EchoString");
    EXPECT_EQ(seen[1].body, "{\"params\":[\"connect again\"]}");
}

TEST_F(ConnectionTest, CloseDisconnectsAndOpenConnectsAgain)
{
    ASSERT_TRUE(conn.open());
    conn.close();
    EXPECT_FALSE(conn.isConnected());
    Value v;
    Error e;
    EXPECT_FALSE(echo(&v, &e));
    EXPECT_EQ(e.kind, Error::Kind::NotConnected);
    // setConnected(true) opens the connection again, which counts as a second connect.
    ASSERT_TRUE(conn.setConnected(true));
    EXPECT_TRUE(echo(&v, &e)) << e.message.toStdString();
    EXPECT_EQ(conn.connectsMade(), 2);
}

TEST_F(ConnectionTest, UserCodeTravelsAsBasicCredentials)
{
    ASSERT_TRUE(conn.open());
    Value v;
    Error e;
    ASSERT_TRUE(echo(&v, &e));
    conn.setUserCode(QStringLiteral("A1B2C3D4"));
    ASSERT_TRUE(echo(&v, &e));
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].authorization, "");
    // The user code goes as the user name with an empty password, so "A1B2C3D4:" is what gets
    // base64-encoded. The call made before setUserCode carries no header.
    EXPECT_EQ(seen[2].authorization, "Basic " + QByteArray("A1B2C3D4:").toBase64().toStdString());
}

TEST_F(ConnectionTest, ErrorReplyGivesTheServersText)
{
    server.reply(403, "{\"error\":\"statement not allowed\"}");
    ASSERT_TRUE(conn.open());
    Value v;
    Error e;
    EXPECT_FALSE(echo(&v, &e));
    EXPECT_EQ(e.kind, Error::Kind::Server);
    EXPECT_EQ(e.httpStatus, 403);
    EXPECT_EQ(e.message, QStringLiteral("statement not allowed"));
    // The connection stays usable after an error reply.
    server.reply(200, "{\"result\":\"ok\"}");
    EXPECT_TRUE(echo(&v, &e));
    // The error reply did not cost a reconnect.
    EXPECT_EQ(conn.connectsMade(), 1);
}

TEST_F(ConnectionTest, SlowReplyTimesOutWith10060)
{
    server.onPost([](const httplib::Request &, httplib::Response &res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        res.set_content("{\"result\":null}", "application/json");
    });
    ASSERT_TRUE(conn.open());
    // The timeout is lowered only after open() has succeeded.
    conn.setCallTimeoutMs(300);
    Value v;
    Error e;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(echo(&v, &e));
    // 1400 ms is below the handler's 1500 ms sleep, so this shows the client gave up before any
    // reply could arrive.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));
    EXPECT_EQ(e.kind, Error::Kind::Transport);
    EXPECT_EQ(e.socketError, 10060);
    EXPECT_TRUE(e.message.contains(QStringLiteral("10060")));
}

TEST_F(ConnectionTest, ServerGoneAfterOpenIsATransportFailure)
{
    ASSERT_TRUE(conn.open());
    server.stop();
    Value v;
    Error e;
    EXPECT_FALSE(echo(&v, &e));
    EXPECT_EQ(e.kind, Error::Kind::Transport);
    // Either code is accepted, refused (10061) or reset (10054).
    EXPECT_TRUE(e.socketError == 10061 || e.socketError == 10054) << e.socketError;
}

TEST_F(ConnectionTest, CallsGoOnWhenTheServerComesBack)
{
    ASSERT_TRUE(conn.open());
    Value v;
    Error e;
    ASSERT_TRUE(echo(&v, &e)) << e.message.toStdString();
    server.stop();
    EXPECT_FALSE(echo(&v, &e)) << "nothing listens while the server is away";
    EXPECT_EQ(e.kind, Error::Kind::Transport);

    // A new server on the same port. Calls resume without a new open(), so it sees only the three
    // calls and no probe.
    FakeServer again(server.port());
    ASSERT_EQ(again.port(), server.port());
    again.reply(200, "{\"result\":\"back\"}");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(echo(&v, &e)) << i << ": " << e.message.toStdString();
        EXPECT_EQ(v.toString(), QStringLiteral("back"));
    }
    EXPECT_EQ(again.seen().size(), 3u);
    EXPECT_EQ(again.connections(), 1) << "one new connection, kept for the calls after it";
    EXPECT_EQ(conn.connectsMade(), 2);
}

TEST_F(ConnectionTest, CredentialsFollowEveryChangeOfTheUserCode)
{
    ASSERT_TRUE(conn.open());
    // The list repeats a code, switches to another, clears it (an empty code must send no header)
    // and sets it again.
    const char *codes[] = {"A1B2C3D4", "A1B2C3D4", "Z9Y8X7W6", "", "A1B2C3D4"};
    for (const char *code : codes) {
        conn.setUserCode(QString::fromLatin1(code));
        Value v;
        Error e;
        ASSERT_TRUE(echo(&v, &e)) << code;
    }
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), std::size(codes) + 1);
    for (size_t i = 0; i < std::size(codes); ++i) {
        const std::string code = codes[i];
        // The expected header for each call: empty for an empty code, otherwise "Basic " and the
        // base64 of the code followed by a colon.
        const std::string expected = code.empty() ? "" : "Basic " + QByteArray::fromStdString(code + ":").toBase64().toStdString();
        EXPECT_EQ(seen[i + 1].authorization, expected) << i;
    }
}

TEST_F(ConnectionTest, CommandTextMustNameAMethod)
{
    ASSERT_TRUE(conn.open());
    // Texts with no class part, a space, path segments, or nothing at all. Each must fail
    // prepare() with a message and send nothing.
    for (const char *text : {"GetTable", "TServerMethods1.Get Table", "TServerMethods1.GetTable/../x", ""}) {
        auto cmd = conn.createCommand();
        cmd->setText(QString::fromLatin1(text));
        Error e;
        EXPECT_FALSE(cmd->prepare(&e)) << text;
        EXPECT_FALSE(e.message.isEmpty());
    }
    EXPECT_EQ(server.seen().size(), 1u); // only the probe of open()
}

// Each method's URL is parsed once per connection: calls that go from one
// method to another, and a context changed between calls, each reach their
// own path; a context curl cannot take fails that call alone.
TEST_F(ConnectionTest, EveryCallReachesItsOwnPathAsMethodsAndContextsChange)
{
    server.reply(200, "{\"result\":\"ok\"}");
    ASSERT_TRUE(conn.open());
    struct Step
    {
        const char *context;
        const char *method;
        const char *path; // what the server sees; null: the call fails unsent
    };
    // "other" and "/other/" both give /other/. "two words/" fails without sending anything, and
    // the calls after it still work on the same connection.
    const Step steps[] = {
        {"datasnap/", "EchoString", "/datasnap/rest/TServerMethods1/EchoString"},
        {"datasnap/", "GetTable", "/datasnap/rest/TServerMethods1/GetTable"},
        {"datasnap/", "EchoString", "/datasnap/rest/TServerMethods1/EchoString"},
        {"datasnap/", "GetTable", "/datasnap/rest/TServerMethods1/GetTable"},
        {"other", "GetTable", "/other/rest/TServerMethods1/GetTable"},
        {"/other/", "EchoString", "/other/rest/TServerMethods1/EchoString"},
        {"two words/", "EchoString", nullptr},
        {"datasnap/", "EchoString", "/datasnap/rest/TServerMethods1/EchoString"},
        {"two words/", "GetTable", nullptr},
        {"other/", "GetTable", "/other/rest/TServerMethods1/GetTable"},
        {"datasnap/", "GetTable", "/datasnap/rest/TServerMethods1/GetTable"},
    };
    std::vector<std::string> expected;
    for (const Step &s : steps) {
        conn.setContext(QString::fromLatin1(s.context));
        auto cmd = conn.createCommand();
        cmd->setText(QStringLiteral("TServerMethods1.") + QLatin1String(s.method));
        Value v;
        Error e;
        const bool sent = cmd->execute({Value(QStringLiteral("x"))}, &v, &e);
        EXPECT_EQ(sent, s.path != nullptr) << s.context << s.method << ": " << e.message.toStdString();
        if (s.path) {
            expected.push_back(s.path);
            EXPECT_EQ(v.toString(), QStringLiteral("ok"));
        } else {
            EXPECT_EQ(e.kind, Error::Kind::Transport);
        }
    }
    const auto seen = server.seen();
    ASSERT_EQ(seen.size(), expected.size() + 1); // and the probe of open()
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i + 1].path, expected[i]) << i;
        EXPECT_EQ(seen[i + 1].method, "POST") << i;
        EXPECT_EQ(seen[i + 1].body, "{\"params\":[\"x\"]}") << i;
    }
    EXPECT_EQ(conn.connectsMade(), 1);
}

// Replies shorter than, as long as and longer than one read of the client
// (up to several of them) come back whole, one after another on one
// connection, each with bytes of its own at every place.
TEST_F(ConnectionTest, RepliesOfEverySizeAroundOneReadComeBackWhole)
{
    ASSERT_TRUE(conn.open());
    // Sizes straddle one client read of 256 KiB and its multiples, up to 1.5 MiB.
    const size_t read = 256 * 1024;
    const size_t overhead = std::string("{\"result\":\"\"}").size();
    for (const size_t total : {size_t(40), read - 1, read, read + 1, 3 * read + 7, size_t(1536 * 1024)}) {
        // The JSON wrapper takes 13 bytes, so a total of 40 leaves 27 letters of text.
        std::string text(total - overhead, 'x');
        for (size_t i = 0; i < text.size(); ++i)
            text[i] = char('a' + (i * 7 + total) % 26);
        server.reply(200, "{\"result\":\"" + text + "\"}");
        Value v;
        Error e;
        ASSERT_TRUE(echo(&v, &e)) << total << ": " << e.message.toStdString();
        const QByteArray got = v.toString().toLatin1();
        ASSERT_EQ(size_t(got.size()), text.size()) << total;
        EXPECT_TRUE(std::string_view(got.constData(), size_t(got.size())) == text) << total;
        // replyBytes counts the whole reply body, wrapper included.
        EXPECT_EQ(conn.lastCallTimes().replyBytes, qint64(total)) << total;
    }
    EXPECT_EQ(conn.connectsMade(), 1);
}
