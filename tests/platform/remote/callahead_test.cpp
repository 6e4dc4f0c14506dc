/*
 * Tests CallAhead, a guard for a call started early through Connection::start, against a
 * FakeServer whose handler answers each POST with its word and a running request number. That
 * number shows which request a post's answer came from, while posted() lists the words the server
 * actually received. Each case therefore checks both what post() returned and what went over the
 * wire. The rules covered: a started request is sent at once; only a post with the same path and
 * body takes its reply, and only once, while the guard lives; close drops it. A last test uses
 * RawPeer to drop an idle kept connection and checks the started call is sent again on a new one.
 */
#include "fakeserver.h"
#include "rawpeer.h"

#include "platform/remote/callahead.h"
#include "platform/remote/connection.h"
#include "platform/remote/wire.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <thread>

using qremote::CallAhead;
using qremote::Connection;
using qremote::Error;
using qremote::Value;

namespace {

// The method path is relative to the connection's context; the server sees it under
// /datasnap/rest/.
const QString kPath = QStringLiteral("TServerMethods1/EchoString");

// Encodes a single string parameter. The server handler and posted() find it again by searching
// the body for [" and the next quote.
QByteArray body(const char *word)
{
    return qremote::wire::encodeCall({Value(QString::fromLatin1(word))});
}

// The server answers each call with its word and the request's number, so a
// reply tells which request it answers.
class CallAheadTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        server.onPost([this](const httplib::Request &req, httplib::Response &res) {
            // Numbers follow the order in which requests reach the handler, counted across all
            // posts of a case.
            const int n = ++requests;
            // For a body of {"params":["early"]}, at points just past [", and the word runs up to
            // the next quote, giving "early".
            const size_t at = req.body.find("[\"") + 2;
            const std::string word = req.body.substr(at, req.body.find('"', at) - at);
            // The word "fails" draws a 500 reply with an error text, which lets a case follow a
            // server error to the post that takes it.
            if (word == "fails") {
                res.status = 500;
                res.set_content("{\"error\":\"the call failed\"}", "application/json");
                return;
            }
            res.set_content("{\"result\":\"" + word + "#" + std::to_string(n) + "\"}", "application/json");
        });
        conn.setHostName(QStringLiteral("127.0.0.1"));
        conn.setPort(server.port());
        conn.setConnectTimeoutMs(2000);
        conn.setCallTimeoutMs(5000);
        ASSERT_TRUE(conn.open());
    }

    // A call started now, held while the guard lives.
    CallAhead ahead(const char *word) { return CallAhead(conn.start(kPath, body(word)) ? &conn : nullptr); }

    QString call(const char *word)
    {
        Value v;
        Error e;
        // A failure is turned into a string, so answers compare as one list of strings.
        if (!conn.post(kPath, body(word), &v, &e))
            return QStringLiteral("error: ") + e.message;
        return v.toString();
    }

    // The words of the POSTs the server saw, in order.
    std::vector<std::string> posted() const
    {
        std::vector<std::string> words;
        for (const FakeServer::Seen &s : server.seen()) {
            // Skips the HEAD probe that open() sends.
            if (s.method != "POST")
                continue;
            const size_t at = s.body.find("[\"") + 2;
            words.push_back(s.body.substr(at, s.body.find('"', at) - at));
        }
        return words;
    }

    // Atomic because the handler runs on the server's thread while the test thread resets it.
    std::atomic<int> requests{0};
    FakeServer server;
    Connection conn;
};

} // namespace

TEST_F(CallAheadTest, TheRequestGoesOutAtOnce)
{
    const CallAhead early = ahead("early");
    ASSERT_TRUE(early.isStarted());
    // The server sees it without any further call of ours.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The started request is sent without waiting for a reply, so the loop polls for up to 5 s
    // until the server has seen it.
    while (posted().empty() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(posted(), std::vector<std::string>{"early"});
    // #1 shows the post took the reply of the started request rather than sending a new one.
    EXPECT_EQ(call("early"), QStringLiteral("early#1"));
    EXPECT_EQ(posted().size(), 1u) << "the post took the started reply and asked nothing more";
}

// Steps run in order on one connection; each post's answer and the server's
// requests afterwards are what a plain post after post would give, with the
// started call counted once, where it was sent.
TEST_F(CallAheadTest, APostTakesOnlyTheReplyOfTheSameRequestWhileTheGuardLives)
{
    struct Case
    {
        const char *name;
        std::function<void(CallAheadTest &, QStringList &)> steps;
        QStringList answers;
        std::vector<std::string> requests;
    };
    // Expected answers are traced from the request numbers. For example, in the first case "ahead"
    // is request #1 and "other" #2, and the later post of "ahead" takes the held #1.
    const Case cases[] = {
        {"another call first keeps the started reply for its own post",
         [](CallAheadTest &t, QStringList &out) {
             const CallAhead ahead = t.ahead("ahead");
             out << t.call("other") << t.call("ahead");
         },
         {"other#2", "ahead#1"},
         {"ahead", "other"}},
        {"a post of other parameters asks afresh",
         [](CallAheadTest &t, QStringList &out) {
             const CallAhead ahead = t.ahead("ahead");
             out << t.call("changed");
         },
         {"changed#2"},
         {"ahead", "changed"}},
        {"after the guard the same post asks again",
         [](CallAheadTest &t, QStringList &out) {
             { const CallAhead ahead = t.ahead("ahead"); }
             out << t.call("ahead");
         },
         {"ahead#2"},
         {"ahead", "ahead"}},
        {"a reply is taken once",
         [](CallAheadTest &t, QStringList &out) {
             const CallAhead ahead = t.ahead("ahead");
             out << t.call("ahead") << t.call("ahead");
         },
         {"ahead#1", "ahead#2"},
         {"ahead", "ahead"}},
        {"a second start drops the first",
         [](CallAheadTest &t, QStringList &out) {
             const CallAhead first = t.ahead("first");
             const CallAhead second = t.ahead("second");
             // Starting "second" drops "first", whose reply #1 is never used. "second" is #2, so
             // the post of "first" must ask again and gets #3.
             out << t.call("first") << t.call("second");
         },
         {"first#3", "second#2"},
         {"first", "second", "first"}},
        {"a server error comes to the post that takes it",
         [](CallAheadTest &t, QStringList &out) {
             const CallAhead ahead = t.ahead("fails");
             // The 500 is held for the post of "fails". "after#2" shows nothing was sent again
             // between the two posts.
             out << t.call("fails") << t.call("after");
         },
         {"error: the call failed", "after#2"},
         {"fails", "after"}},
        {"closing drops the started call",
         [](CallAheadTest &t, QStringList &out) {
             const CallAhead ahead = t.ahead("ahead");
             // The reopen's HEAD probe goes to the GET/HEAD path and does not move the POST
             // counter, so the fresh post is #2.
             t.conn.close();
             if (t.conn.open())
                 out << t.call("ahead");
         },
         {"ahead#2"},
         {"ahead", "ahead"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server and its seen() list are shared across cases. The counter is reset and earlier
        // words are cut off, so each case is checked alone.
        requests = 0;
        const size_t before = posted().size();
        QStringList answers;
        c.steps(*this, answers);
        EXPECT_EQ(answers, c.answers);
        std::vector<std::string> words = posted();
        words.erase(words.begin(), words.begin() + std::ptrdiff_t(before));
        EXPECT_EQ(words, c.requests);
    }
}

TEST_F(CallAheadTest, NothingStartsOnAClosedConnection)
{
    conn.close();
    // start() refuses on a closed connection, and the server sees no POST.
    EXPECT_FALSE(conn.start(kPath, body("ahead")));
    EXPECT_TRUE(posted().empty());
}

// A started call on a kept connection that the server gave up while it was
// idle goes again once on a new connection, as a plain call does, and its
// post() gets the answer of the request that was answered.
TEST(CallAheadOnAClosedConnection, IsSentAgainOnceOnANewConnection)
{
    // Covers both ways of losing the link: an orderly close and a reset.
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "closed");
        std::atomic<int> ended{0};
        RawPeer peer([&](RawPeer::Link &link) {
            link.readRequest();
            // The first link answers open()'s probe with an empty 200 and then ends. Any later
            // link answers the call with its own index, so the reply shows which connection
            // carried it.
            link.send(link.index() == 0 ? "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"
                                        : plainReply(resultJson("answered on " + std::to_string(link.index()))));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (reset)
                link.reset();
            else
                link.close();
            ++ended;
        });
        ASSERT_TRUE(peer.listening());
        Connection conn;
        conn.setHostName(QStringLiteral("127.0.0.1"));
        conn.setPort(peer.port());
        conn.setCallTimeoutMs(5000);
        ASSERT_TRUE(conn.open());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Waits until the first link has ended, so the kept connection is already dead when
        // start() sends on it.
        while (ended < 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        ASSERT_EQ(ended, 1);

        const QByteArray request = body("again");
        const CallAhead ahead(conn.start(kPath, request) ? &conn : nullptr);
        Value v;
        Error e;
        ASSERT_TRUE(conn.post(kPath, request, &v, &e)) << e.message.toStdString();
        EXPECT_EQ(v.toString(), QStringLiteral("answered on 1"));
        // One connect for open() and one for the resend after the dead link.
        EXPECT_EQ(conn.connectsMade(), 2);
        EXPECT_EQ(peer.requests().size(), 2u) << "the probe and the call, each answered once";
    }
}
