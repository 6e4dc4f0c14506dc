/*
 * Tests TServerMethods1Client against a local FakeServer. The fixture opens a qremote::Connection
 * to the server's port before each test, canned replies are set with server.reply, and posts()
 * reads back what the client actually sent. The tests cover NotConnected errors for a null or
 * closed connection, the padding of parameter pairs to a fixed count, the refusal of bad input
 * before any request goes out, and how replies map to results or to the kinds of
 * EServerMethodError.
 */
#include "fakeserver.h"

#include "common/servermethods1client.h"
#include "platform/remote/connection.h"

#include <gtest/gtest.h>
#include <httplib.h>

namespace {

// The exact message expected whenever the client has no open connection.
const QString kNil = QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened.");

class ServerMethodsClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        conn.setHostName(QStringLiteral("127.0.0.1"));
        conn.setPort(server.port());
        // ASSERT in SetUp ends the test before its body if the fake server cannot be reached.
        ASSERT_TRUE(conn.open());
    }

    // Bodies of the POSTs the server received.
    std::vector<std::string> posts() const
    {
        std::vector<std::string> out;
        // Only POSTs count. Each is rendered as its path, a space and its body, so a test can
        // compare a whole request as one string.
        for (const auto &s : server.seen()) {
            if (s.method == "POST")
                out.push_back(s.path + " " + s.body);
        }
        return out;
    }

    FakeServer server;
    qremote::Connection conn;
};

} // namespace

TEST(ServerMethodsClientNoServer, RefusesANullOrClosedConnection)
{
    qremote::Connection closed;
    // Both a null pointer and a connection that was never opened must make the constructor throw.
    // If construction succeeds, the FAIL inside the try is reached.
    for (qremote::Connection *c : {static_cast<qremote::Connection *>(nullptr), &closed}) {
        try {
            TServerMethods1Client client(c);
            FAIL() << "a client on a closed connection must not be created";
        } catch (const EServerMethodError &e) {
            EXPECT_EQ(e.message(), kNil);
            EXPECT_EQ(e.kind(), EServerMethodError::Kind::NotConnected);
        }
    }
}

TEST_F(ServerMethodsClientTest, CallOnAConnectionClosedAfterCreationRaisesNil)
{
    TServerMethods1Client client(&conn);
    // Closing the connection after construction shows that the check is repeated on each call.
    conn.close();
    try {
        client.EchoString(QStringLiteral("connect again"));
        FAIL();
    } catch (const EServerMethodError &e) {
        EXPECT_EQ(e.message(), kNil);
    }
}

TEST_F(ServerMethodsClientTest, GetTablePadsTheUnusedPairs)
{
    server.reply(200, "{\"result\":{\"fields\":[{\"name\":\"server_url\",\"type\":\"string\",\"size\":255}],"
                      "\"rows\":[[\"ntp.example\"]]}}");
    TServerMethods1Client client(&conn);
    const qdata::ResultSet rs = client.GetTable(QStringLiteral("select * from TimeServer\r\norder by NUM"),
                                                {{QStringLiteral("enabled"), QStringLiteral("1")}});
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("ntp.example"));
    const auto p = posts();
    ASSERT_EQ(p.size(), 1u);
    // After the statement come twelve pair slots. The one pair given fills the first two, and the
    // other ten are empty strings. The CR LF in the statement appears escaped in the JSON.
    EXPECT_EQ(p[0], "/datasnap/rest/TServerMethods1/GetTable "
                    "{\"params\":[\"select * from TimeServer\\r\\norder by NUM\",\"enabled\",\"1\","
                    "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]}");
}

TEST_F(ServerMethodsClientTest, GetTableTessavar1SendsTenPairs)
{
    server.reply(200, "{\"result\":{\"fields\":[],\"rows\":[]}}");
    TServerMethods1Client client(&conn);
    client.GetTableTessavar1(QStringLiteral("select * from tessavar"), QString(), QString(), QString(), QString(),
                             QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                             QString(), QString(), QString(), QString(), QString(), QString(), QString(),
                             QStringLiteral("pnav"), QStringLiteral("50"));
    const auto p = posts();
    ASSERT_EQ(p.size(), 1u);
    EXPECT_NE(p[0].find("/GetTableTessavar1 "), std::string::npos);
    // The last two arguments land in the last two params, right after the empty ones.
    EXPECT_NE(p[0].find("\"\",\"\",\"pnav\",\"50\"]}"), std::string::npos) << p[0];
}

TEST_F(ServerMethodsClientTest, TooManyPairsAreRefusedBeforeSending)
{
    TServerMethods1Client client(&conn);
    // Seven pairs exceed the six that GetTable's twelve slots hold, so the call throws and nothing
    // is posted.
    QList<TServerMethods1Client::ParamPair> seven(7, {QStringLiteral("a"), QStringLiteral("1")});
    EXPECT_THROW(client.GetTable(QStringLiteral("select 1"), seven), EServerMethodError);
    EXPECT_TRUE(posts().empty());
}

TEST_F(ServerMethodsClientTest, CaretInAValueIsRefusedBeforeSending)
{
    TServerMethods1Client client(&conn);
    try {
        // Values are joined with carets, so a caret inside a value would read as a separator. The
        // list form names the offending field and shows the caret in its message.
        client.ModifyTableWithArray(QStringLiteral("insert ..."),
                                    QStringList{QStringLiteral("name"), QStringLiteral("message")},
                                    QStringList{QStringLiteral("Ali"), QStringLiteral("up^down")});
        FAIL();
    } catch (const EServerMethodError &e) {
        EXPECT_EQ(e.kind(), EServerMethodError::Kind::Refused);
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"message\""))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("^")));
    }
    // The joined form cannot tell a separator from a caret in a value: the counts disagree.
    EXPECT_THROW(client.ModifyTableWithArray(QStringLiteral("update ..."), QStringLiteral("vie^from_name"),
                                             QStringLiteral("1^Quar^vel")),
                 EServerMethodError);
    EXPECT_TRUE(posts().empty());
}

TEST_F(ServerMethodsClientTest, ModifyTableWithArrayJoinsWithCarets)
{
    TServerMethods1Client client(&conn);
    // Lists are joined with carets in order, and an empty last value still leaves its separator,
    // giving "1^Quarvel^". A single name with an empty value is sent with no caret at all.
    client.ModifyTableWithArray(QStringLiteral("update chat"),
                                QStringList{QStringLiteral("vie"), QStringLiteral("from_name"), QStringLiteral("order_id2")},
                                QStringList{QStringLiteral("1"), QStringLiteral("Quarvel"), QString()});
    client.ModifyTableWithArray(QStringLiteral("update chat"), QStringLiteral("vie"), QString());
    const auto p = posts();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(p[0], "/datasnap/rest/TServerMethods1/ModifyTableWithArray "
                    "{\"params\":[\"update chat\",\"vie^from_name^order_id2\",\"1^Quarvel^\"]}");
    EXPECT_EQ(p[1], "/datasnap/rest/TServerMethods1/ModifyTableWithArray {\"params\":[\"update chat\",\"vie\",\"\"]}");
}

TEST_F(ServerMethodsClientTest, ScalarResultsAndTheirTypes)
{
    TServerMethods1Client client(&conn);
    // Each reply is set just before the call that reads it, and boolean, number and string results
    // come from their own JSON types.
    server.reply(200, "{\"result\":true}");
    EXPECT_TRUE(client.isServerUpdated());
    server.reply(200, "{\"result\":45292.5}");
    EXPECT_DOUBLE_EQ(client.GetServerTime(), 45292.5);
    server.reply(200, "{\"result\":\"sent\"}");
    EXPECT_EQ(client.send_SMS(QStringLiteral("verify_tel"), QStringLiteral("09121234567"), QStringLiteral("123456"),
                              QString(), QString()),
              QStringLiteral("sent"));
    // A result of the wrong type is a protocol failure, not a silent false.
    server.reply(200, "{\"result\":\"true\"}");
    try {
        client.isServerUpdated();
        FAIL();
    } catch (const EServerMethodError &e) {
        EXPECT_EQ(e.kind(), EServerMethodError::Kind::Protocol);
    }
}

TEST_F(ServerMethodsClientTest, ErrorReplyRaisesItsText)
{
    // An error status with an "error" field raises a Server-kind error that carries the server's
    // text and the HTTP status.
    server.reply(403, "{\"error\":\"statement not allowed\"}");
    TServerMethods1Client client(&conn);
    try {
        client.GetTable(QStringLiteral("select * from secrets"));
        FAIL();
    } catch (const EServerMethodError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("statement not allowed"));
        EXPECT_EQ(e.httpStatus(), 403);
        EXPECT_EQ(e.kind(), EServerMethodError::Kind::Server);
    }
}

TEST_F(ServerMethodsClientTest, SendEmailAttachmentsAreNullOrAList)
{
    TServerMethods1Client client(&conn);
    // Without a file list the attachments parameter is JSON null. With a pointer to a list it is a
    // JSON array of file names.
    client.send_email(QStringLiteral("Quarvel"), QStringLiteral("support@example.org"), QStringLiteral("a@example.org"),
                      QString(), QString(), QStringLiteral("subject"), QStringLiteral("<p>body</p>"), true);
    const QStringList files = {QStringLiteral("report.pdf")};
    client.send_email(QStringLiteral("Quarvel"), QStringLiteral("support@example.org"), QStringLiteral("a@example.org"),
                      QString(), QString(), QStringLiteral("subject"), QStringLiteral("text"), false, &files);
    const auto p = posts();
    ASSERT_EQ(p.size(), 2u);
    EXPECT_NE(p[0].find("\"<p>body</p>\",true,null]}"), std::string::npos) << p[0];
    EXPECT_NE(p[1].find("\"text\",false,[\"report.pdf\"]]}"), std::string::npos) << p[1];
}
