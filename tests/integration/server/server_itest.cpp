// quarvel-server against a private MariaDB: every method through the client
// class, the refusals, identity, the database going away, and curl as a peer.

#include "curlpeer.h"
#include "serverprocess.h"
#include "testdatabase.h"

#include "common/pdate.h"
#include "common/servermethods1client.h"
#include "common/statements.h"
#include "common/tessavarsql.h"
#include "platform/mysql/connection.h"
#include "platform/remote/connection.h"

#include <gtest/gtest.h>

#include <QCalendar>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

// The two account codes seeded by kSeed, and the stored, proven number of the first. The seed
// rows, the expected results and the identity checks below all depend on these exact values, so a
// change here needs the same change in kSeed.
const QString kUser = QStringLiteral("ABCD1234");
const QString kOtherUser = QStringLiteral("WXYZ5678");
const QString kUserTel = QStringLiteral("09121234567");

using Pairs = QList<TServerMethods1Client::ParamPair>;

// Run once as root, right after the database starts and before seed_copy is taken, so every test
// begins from exactly these rows. Several rows exist for one check each. TimeServer's NUM values
// 2, 1 and 10 show numeric ordering. One information row is disabled. Each user has a question and
// a staff reply in chat. One season row has an empty TTM and one finance row a NULL ROE. The majma
// dates lie on both sides of 500200.
const char kSeed[] = R"SQL(
INSERT INTO accounts (order_id,name,family,tel,email,email_verified,phone_verified) VALUES
 ('ABCD1234','علي','رضايي','09121234567','ali@example.org','1','1'),
 ('WXYZ5678','Sara','Ahmadi','09359876543','sara@example.org','0','0');
INSERT INTO information (enabled,show_type,message_type,message,other) VALUES
 ('1','ورود به نرم افزار','اطلاعیه','start notice',''),
 ('1','سایر','اطلاعیه','other notice',''),
 ('1','ورود به نرم افزار','آپديت جديد','3.4.1.0','https://example.org/download'),
 ('0','ورود به نرم افزار','اطلاعیه','disabled notice','');
INSERT INTO TimeServer (NUM, server_url) VALUES (2,'second.example'),(1,'first.example'),(10,'third.example');
INSERT INTO chat (order_id1,from_name,order_id2,to_name,message,date,time,unix_time,version,viewed) VALUES
 ('ABCD1234','Ali','00000000','Quarvel','question','1402/01/01','10:00:00',1679900000,'3.4.0.0','0'),
 ('00000000','Quarvel','ABCD1234','Ali','answer','1402/01/02','11:00:00',1679990000,'','0'),
 ('WXYZ5678','Sara','00000000','Quarvel','other user','1402/01/01','09:00:00',1679800000,'3.4.0.0','0'),
 ('00000000','Quarvel','WXYZ5678','Sara','reply to other','1402/01/03','09:00:00',1680000000,'','0');
INSERT INTO majma (namad,dastur,date,intDate,time) VALUES
 ('فولاد','past','1401/01/01',500100,'10:00'),
 ('فولاد','soon','1402/05/01',500300,'09:00'),
 ('خودرو','later','1402/06/01',500400,'08:00');
INSERT INTO season (namad,year,period,value,net_benefit,TTM,pub_date_per,end_to_date,end_to_dateInt) VALUES
 ('فولاد',1401,2,'10','5','','1401/06/10','1401/06/31',500000),
 ('فولاد',1401,1,'10','5','120','1401/03/10','1401/03/31',499900),
 ('فولاد',1400,4,'10','5','100','1401/01/10','1400/12/29',499800);
INSERT INTO trades (namad,intDate,date_per,first_price,max_price,min_price,last_deal_price,closing_price,haghighi_net) VALUES
 ('فولاد',500001,'1402/01/01',100,110,90,105,104,-5),
 ('فولاد',500002,'1402/01/02',104,120,100,118,117,7);
INSERT INTO finance (NAMAD,year,period,CR,ROE) VALUES ('فولاد',1401,2,'1.25',NULL),('فولاد',1401,1,'1.10','12.5');
INSERT INTO server_state (name,value) VALUES ('data_current','1');
)SQL";

// One database for the whole test program. Each test starts on the seeded rows
// and a fresh server (no throttling or identity state left by the test before):
// the tables are restored from copies taken right after seeding.
struct Stack
{
    // Members are destroyed in reverse order, so deleting a Stack destroys the ServerProcess
    // before the TestDatabase it uses. `tables` holds the name of every base table after seeding,
    // and both the copy and the restore are driven by it.
    TestDatabase db;
    std::unique_ptr<ServerProcess> server;
    QStringList tables;
};
// Created by the first fixture SetUp and deleted in TearDownTestSuite. The ServerClientMessages
// test at the end never touches it.
Stack *g_stack = nullptr;

// The Authorization header line in the form curl's -H takes. It signs in with the code and an
// empty password.
QString basic(const QString &code)
{
    return basicAuthorization(code);
}

// Through SetUp, each test gets the seeded rows, a newly started server, and conn opened to it
// with no user code. Tests sign in with conn.setUserCode, or reach the server raw through curl
// with post, modify, sms and email.
class ServerIntegration : public ::testing::Test
{
protected:
    // Starts the database and the server at the first test of the program;
    // a failure fails that test (not a silent skip of all).
    static void ensureStack()
    {
        // Every test after the first only restores the rows and restarts the server. The database
        // process and seed_copy live for the whole program.
        if (g_stack) {
            restoreSeed();
            return;
        }
        // g_stack is set before any assertion can return, so TearDownTestSuite frees it even when
        // starting the database fails.
        g_stack = new Stack;
        QString error;
        ASSERT_TRUE(g_stack->db.start(&error)) << error.toStdString();
        qmysql::Connection root;
        qmysql::Error e;
        ASSERT_TRUE(root.open(g_stack->db.root(), &e)) << e.text().toStdString();
        ASSERT_TRUE(root.executeScript(QByteArray(kSeed), &e)) << e.text().toStdString();
        // Only base tables are listed, so views are neither copied nor truncated later. An empty
        // list means no schema exists, and a restore would then put nothing back.
        for (const auto &row : direct(QStringLiteral("select table_name from information_schema.tables where "
                                                     "table_schema=database() and table_type='BASE TABLE'"))
                                   .rows)
            g_stack->tables.append(row.value(0).toString());
        ASSERT_FALSE(g_stack->tables.isEmpty());
        // seed_copy is a second database on the same server. CREATE TABLE ... LIKE keeps each
        // table's columns and keys, and INSERT ... SELECT copies its seeded rows. The copy must be
        // taken here, after kSeed and before the server starts, so that no test's writes end up in
        // it.
        QByteArray copy = "CREATE DATABASE seed_copy;";
        for (const QString &t : std::as_const(g_stack->tables))
            copy += QStringLiteral("CREATE TABLE seed_copy.`%1` LIKE `%1`; INSERT INTO seed_copy.`%1` SELECT * FROM `%1`;")
                        .arg(t)
                        .toUtf8();
        // An ASSERT inside rootExec or startServer returns only from that helper. SetUp notices
        // the failure through HasFatalFailure.
        rootExec(copy);
        startServer();
    }

    // Puts back the seeded rows (and the counters of auto-increment keys) and
    // starts a fresh server.
    static void restoreSeed()
    {
        // The old server is stopped before its tables are emptied, and the next test meets a newly
        // started process rather than the one the previous test used.
        if (g_stack->server)
            g_stack->server->stop();
        // Foreign key checks are off so the tables can be truncated and refilled in any order.
        // TRUNCATE also resets each auto-increment counter, and the copied rows keep their ids, so
        // every test sees the same keys and counters as the first.
        QByteArray restore = "SET FOREIGN_KEY_CHECKS=0;";
        for (const QString &t : std::as_const(g_stack->tables))
            restore += QStringLiteral("TRUNCATE TABLE `%1`; INSERT INTO `%1` SELECT * FROM seed_copy.`%1`;").arg(t).toUtf8();
        restore += "SET FOREIGN_KEY_CHECKS=1;";
        rootExec(restore);
        startServer();
    }

    static void TearDownTestSuite()
    {
        // Destroys the Stack's members in reverse order: the ServerProcess first, then the
        // TestDatabase.
        delete g_stack;
        g_stack = nullptr;
    }

    // The database account, listen addresses, body limit and ini text are always written over
    // here. A caller's own values for those options never reach the server.
    static void startServer(ServerProcess::Options options = {})
    {
        options.database = g_stack->db.serverAccount();
        // Two loopback addresses, so ServesEveryListenAddress can also reach the server on
        // 127.0.0.2. conn and the curl helpers use 127.0.0.1.
        options.listen = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
        // 64 KiB. The 70 KiB body in BadRequestsGetAnErrorAndServingGoesOn is over this limit and
        // gets 413; every other test's body is far below it.
        options.maxRequestBytes = 64 * 1024;
        // The tests count on these numbers. IdentityIsChecked expects three verification messages
        // per hour and then a refusal. The throttling tests expect three failed codes per address
        // and then 429. block_s of 60 outlasts any test, so a block never lifts in the middle of
        // one.
        options.extraIni = QStringLiteral("[sms]\nverify_per_hour=3\n[identity]\nmax_failures=3\nblock_s=60\n");
        g_stack->server = std::make_unique<ServerProcess>(options);
        QString error;
        ASSERT_TRUE(g_stack->server->start(&error)) << error.toStdString();
    }

    void SetUp() override
    {
        ensureStack();
        // The ASSERTs in ensureStack's helpers return only from those helpers. Without this check,
        // SetUp would carry on and each test would fail on a missing or stopped server instead of
        // at the real cause.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(g_stack->server && g_stack->server->isRunning());
        // conn connects to the first listen address with a 3 s connect timeout and a 20 s call
        // timeout. It carries no user code until a test sets one.
        conn.setHostName(QStringLiteral("127.0.0.1"));
        conn.setPort(port());
        conn.setConnectTimeoutMs(3000);
        conn.setCallTimeoutMs(20000);
        qremote::Error e;
        ASSERT_TRUE(conn.open(&e)) << e.message.toStdString();
    }

    static int port() { return g_stack->server->port(); }
    // `host` picks which listen address the URL names. Only ServesEveryListenAddress uses a host
    // other than 127.0.0.1.
    static QString url(const char *method, const char *host = "127.0.0.1")
    {
        return QStringLiteral("http://%1:%2/datasnap/rest/TServerMethods1/%3")
            .arg(QLatin1String(host))
            .arg(port())
            .arg(QLatin1String(method));
    }

    // Rows of a query run as root, past the server.
    static qdata::ResultSet direct(const QString &sql, const qmysql::Params &params = {})
    {
        // Opens a fresh root connection for each query, going past the server's catalog and
        // identity checks. EXPECT is used instead of ASSERT, so a failing query returns an empty
        // ResultSet and the test goes on. count then reads 0 through the defaults of value().
        qmysql::Connection root;
        qmysql::Error e;
        qdata::ResultSet rs;
        EXPECT_TRUE(root.open(g_stack->db.root(), &e)) << e.text().toStdString();
        EXPECT_TRUE(root.query(sql, params, &rs, &e)) << e.text().toStdString();
        return rs;
    }
    static qint64 count(const QString &sql) { return direct(sql).rows.value(0).value(0).toLongLong(); }
    // Any failure here ends only this helper call and marks the running test with a fatal failure.
    static void rootExec(const QByteArray &sql)
    {
        qmysql::Connection root;
        qmysql::Error e;
        ASSERT_TRUE(root.open(g_stack->db.root(), &e));
        ASSERT_TRUE(root.executeScript(sql, &e)) << e.text().toStdString();
    }

    // A call through curl, signed in as `code` (none when empty), from `from`.
    static CurlReply post(const char *method, const QString &code, const QJsonArray &params,
                          const char *from = "127.0.0.1")
    {
        // --interface makes curl connect from `from`, so per-address throttling can be tried from
        // different loopback addresses. --data-binary @- reads the body from standard input, which
        // curl() fills.
        QStringList args = {QStringLiteral("--interface"), QLatin1String(from), QStringLiteral("-X"), QStringLiteral("POST"),
                            QStringLiteral("--data-binary"), QStringLiteral("@-"), url(method)};
        if (!code.isEmpty())
            args += {QStringLiteral("-H"), basic(code)};
        // The body is {"params":[...]} as compact JSON. An empty code sends no Authorization
        // header at all.
        return curl(args, QJsonDocument(QJsonObject{{"params", params}}).toJson(QJsonDocument::Compact));
    }
    // Three parameters: the statement text, then the names and the values, each joined with ^.
    static CurlReply modify(const QString &code, const QString &sql, const QString &names, const QString &vals)
    {
        return post("ModifyTableWithArray", code, QJsonArray{sql, names, vals});
    }
    // Five parameters: template, number, a fixed text and two empty strings. Only the template and
    // the number change from test to test.
    static CurlReply sms(const QString &code, const char *templ, const QString &mobile)
    {
        return post("send_SMS", code, QJsonArray{QLatin1String(templ), mobile, "123456", "", ""});
    }
    // Eight parameters: a fixed sender, the given recipient and subject, a fixed HTML body, and
    // the HTML flag set to true.
    static CurlReply email(const QString &code, const QString &to, const QString &subject)
    {
        return post("send_email", code, QJsonArray{"Quarvel", "noreply@example.org", to, "", "", subject, "<p>x</p>", true});
    }
    // The "error" string of the JSON reply. It is empty when the body is not a JSON object or has
    // no such field.
    static QString errorOf(const CurlReply &r)
    {
        return QJsonDocument::fromJson(r.body).object().value(QStringLiteral("error")).toString();
    }
    // The stored contact fields of an account: tel, email, phone_verified, email_verified.
    static QStringList accountRow(const QString &code)
    {
        // Returns an empty list when the code has no account row, since value(0) then yields an
        // empty row.
        const qdata::ResultSet rs = direct(QStringLiteral("select tel, email, phone_verified, email_verified from accounts "
                                                          "where order_id=:c"),
                                           {{QStringLiteral("c"), code}});
        QStringList out;
        for (const QVariant &v : rs.rows.value(0))
            out.append(v.toString());
        return out;
    }

    // The message of the failure of `f`, or empty when it did not fail.
    template <typename F>
    static QString failureOf(F f)
    {
        // Only EServerMethodError is caught, so any other exception still ends the test. Whatever
        // f returns is discarded.
        try {
            f();
        } catch (const EServerMethodError &e) {
            return e.message();
        }
        return QString();
    }

    // Names are compared without regard to letter case. A missing column is reported as a test
    // failure and 0 is returned, so callers on a non-empty result still index an existing column.
    static int column(const qdata::ResultSet &rs, const char *name)
    {
        for (qsizetype i = 0; i < rs.columns.size(); ++i) {
            if (rs.columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        }
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
    // One column's values, as strings, in row order. A NULL becomes an empty string.
    static QStringList values(const qdata::ResultSet &rs, const char *name)
    {
        QStringList out;
        const int c = column(rs, name);
        for (const auto &row : rs.rows)
            out.append(row.value(c).toString());
        return out;
    }

    // gtest builds a new fixture object for each test, so each test has its own conn, which SetUp
    // opens.
    qremote::Connection conn;
};

} // namespace

TEST_F(ServerIntegration, EveryMethodsMainPath)
{
    TServerMethods1Client client(&conn);
    // isServerUpdated and EchoString need no sign-in; conn gets a user code only further down.
    EXPECT_TRUE(client.isServerUpdated());
    EXPECT_EQ(client.EchoString(QStringLiteral("connect again")), QStringLiteral("connect again"));

    const QDateTime now = QDateTime::currentDateTime();
    // Days since 1899-12-30 in local time, with the time of day as a fraction. For example, noon
    // on 1900-01-01 is 2 + 43200000 / 86400000 = 2.5. The tolerance 60.0 / 86400 is one minute.
    const double expected = QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(client.GetServerTime(), expected, 60.0 / 86400) << "server time in days since 1899-12-30, local";

    // Among the seeded information rows, only one is enabled and has the update message type, so
    // exactly its message comes back.
    const qdata::ResultSet version = client.GetTable(
        Statements::InformationByType, {{QStringLiteral("enabled"), QStringLiteral("1")},
                                        {QStringLiteral("message_type"), QStringLiteral("آپديت جديد")}});
    EXPECT_EQ(values(version, "message"), QStringList{QStringLiteral("3.4.1.0")});

    TessavarCriteria none;
    // A default TessavarCriteria sets no threshold here. The result is compared with the full
    // tessavar row count, read past the server.
    const qdata::ResultSet screening = client.GetTableTessavar1(tessavarStatement(make_tessavar_sql(none)));
    EXPECT_EQ(screening.rows.size(), count(QStringLiteral("select count(*) from tessavar")));

    // The chat insert is a write, and every write needs a signed-in user.
    conn.setUserCode(kUser);
    const QStringList names = {QStringLiteral("order_id1"), QStringLiteral("from_name"), QStringLiteral("order_id2"),
                               QStringLiteral("to_name"), QStringLiteral("message"), QStringLiteral("date"),
                               QStringLiteral("time"), QStringLiteral("unix_time"), QStringLiteral("version"),
                               QStringLiteral("viewed")};
    // order_id2 00000000 with the staff to_name is the addressing a user's chat row must have;
    // AUsersChatRowGoesOnlyToTheStaff tests the refusals.
    const QStringList vals = {kUser, QStringLiteral("علي رضايي"), QStringLiteral("00000000"), QStringLiteral("Quarvel"),
                              QStringLiteral("سلام، پیام تازه"), QStringLiteral("1402/01/05"), QStringLiteral("12:00:00"),
                              QStringLiteral("1680300000"), QStringLiteral("3.4.0.0"), QStringLiteral("0")};
    client.ModifyTableWithArray(Statements::ChatInsert, names, vals);
    // The user's two seeded rows come first and the new row last. The other user's rows never
    // appear in this conversation.
    const qdata::ResultSet chat = client.GetTable(Statements::ChatConversation, {{QStringLiteral("order_id"), kUser}});
    EXPECT_EQ(values(chat, "message"),
              QStringList({QStringLiteral("question"), QStringLiteral("answer"), QStringLiteral("سلام، پیام تازه")}));

    // The verify_tel message goes to a number that is not stored for this user at all. The test
    // only requires the call to return non-empty text.
    EXPECT_FALSE(client.send_SMS(QStringLiteral("verify_tel"), QStringLiteral("09351112233"), QStringLiteral("123456"),
                                 QString(), QString())
                     .isEmpty());
    client.send_email(QStringLiteral("Quarvel"), QStringLiteral("noreply@example.org"),
                      QStringLiteral("support@example.org"), QString(), QString(), QStringLiteral("درخواست پشتیبانی X"),
                      QStringLiteral("<p>متن</p>"), true);
    // Both messages are queued in outbox. Ordered by id, the SMS comes first. Column indexes
    // follow the select list: 0 kind, 1 order_id, 2 recipient, 3 template, 4 body, 5 is_html.
    const qdata::ResultSet outbox = direct(QStringLiteral("select kind, order_id, recipient, template, body, is_html "
                                                          "from outbox order by id"));
    ASSERT_EQ(outbox.rows.size(), 2);
    EXPECT_EQ(outbox.rows[0][0].toString(), QStringLiteral("sms"));
    EXPECT_EQ(outbox.rows[0][2].toString(), QStringLiteral("09351112233"));
    EXPECT_EQ(outbox.rows[0][3].toString(), QStringLiteral("verify_tel"));
    EXPECT_EQ(outbox.rows[0][4].toString(), QStringLiteral("123456"));
    EXPECT_EQ(outbox.rows[1][0].toString(), QStringLiteral("email"));
    EXPECT_EQ(outbox.rows[1][1].toString(), kUser);
    EXPECT_EQ(outbox.rows[1][2].toString(), QStringLiteral("support@example.org"));
    EXPECT_EQ(outbox.rows[1][5].toLongLong(), 1);
}

TEST_F(ServerIntegration, EmptyPairsAreIgnored)
{
    TServerMethods1Client client(&conn);
    // No pairs at all.
    const qdata::ResultSet hosts = client.GetTable(Statements::TimeServerList, QString(), QString(), QString(),
                                                   QString(), QString(), QString(), QString(), QString(), QString(),
                                                   QString(), QString(), QString());
    // The twelve empty strings above are six empty name-value pairs, the full parameter list
    // GetTable takes after the statement. Ordered as text, the numbers would come out 1, 10, 2.
    EXPECT_EQ(values(hosts, "server_url"),
              QStringList({QStringLiteral("first.example"), QStringLiteral("second.example"),
                           QStringLiteral("third.example")}))
        << "NUM orders as a number: 10 after 2";
    // Three pairs, then empty ones that still hold an old value (the windows
    // empty only the names).
    const qdata::ResultSet start = client.GetTable(
        Statements::InformationStartNotices, QStringLiteral("enabled"), QStringLiteral("1"),
        QStringLiteral("show_type"), QStringLiteral("ورود به نرم افزار"), QStringLiteral("message_type"),
        QStringLiteral("آپديت جديد"), QString(), QStringLiteral("stale"), QString(), QStringLiteral("1"), QString(),
        QString());
    // The pairs with empty names bind nothing even though their values are set, so "stale" and "1"
    // reach no placeholder.
    EXPECT_EQ(values(start, "message"), QStringList{QStringLiteral("start notice")});
}

TEST_F(ServerIntegration, RepeatedNamesAndLetterCases)
{
    conn.setUserCode(kUser);
    TServerMethods1Client client(&conn);
    // :order_id stands twice in the text; one pair binds both.
    const qdata::ResultSet chat = client.GetTable(Statements::ChatConversation, {{QStringLiteral("order_id"), kUser}});
    // Only this user's question and the staff answer match; the other user's two rows carry other
    // codes.
    EXPECT_EQ(values(chat, "message"), QStringList({QStringLiteral("question"), QStringLiteral("answer")}));
    // :emp twice, table written NAMAD and SEASON in upper case elsewhere.
    const qdata::ResultSet ratios = client.GetTable(
        Statements::FinanceRatios, {{QStringLiteral("namad"), QStringLiteral("فولاد")}, {QStringLiteral("emp"), QString()}});
    // The single emp pair, with an empty value, binds both occurrences of the placeholder.
    EXPECT_EQ(values(ratios, "period"), QStringList({QStringLiteral("2"), QStringLiteral("1")}));
    const qdata::ResultSet ttm = client.GetTable(
        Statements::SeasonTtm, {{QStringLiteral("NAMAD"), QStringLiteral("فولاد")}, {QStringLiteral("ttm"), QString()}});
    // The pair name NAMAD in capitals still binds its placeholder. The seeded season row with an
    // empty TTM is not among the two values returned.
    EXPECT_EQ(values(ttm, "TTM"), QStringList({QStringLiteral("100"), QStringLiteral("120")}));
    // The meetings window sends the pair "intDate" for the placeholder ":intdate".
    const qdata::ResultSet meetings =
        client.GetTable(Statements::MajmaUpcoming, {{QStringLiteral("intDate"), QStringLiteral("500200")}});
    // Of the meetings at 500100, 500300 and 500400, only the two after 500200 come back, the
    // sooner one first.
    EXPECT_EQ(values(meetings, "dastur"), QStringList({QStringLiteral("soon"), QStringLiteral("later")}));
}

TEST_F(ServerIntegration, NumericThresholdIsComparedAsANumber)
{
    // Held as text (as the maker's tables hold many numbers), "5" >= "40" is true;
    // the server binds the screening thresholds as numbers, so 5 >= 40 is false.
    rootExec("ALTER TABLE tessavar MODIFY tadil_diff VARCHAR(20) DEFAULT NULL;"
             "INSERT INTO tessavar (namad, tadil_diff, tadil_tick) VALUES ('small','5','0'), ('large','50','0'),"
             " ('none',NULL,'0');");
    // The column was just made text, which gives this test its point. Compared as strings, both
    // '5' and '50' are at least '40'; compared as numbers, only 50 is. The NULL row matches in
    // neither case.
    TessavarCriteria c;
    c.tadilTick = true;
    const QString condition = make_tessavar_sql(c);
    // Without the :Tadil_diff placeholder in the condition, the threshold would bind nothing and
    // the check below would prove nothing.
    ASSERT_TRUE(condition.contains(QStringLiteral(":Tadil_diff")));
    QList<ParamPair> pairs;
    TessavarThresholds t;
    t.tadilDiff = 40;
    // The pairs are built from the condition and the thresholds, which here set only tadilDiff =
    // 40.
    setTessavarPairs(pairs, condition, t);
    TServerMethods1Client client(&conn);
    const qdata::ResultSet rs = client.GetTableTessavar1(tessavarStatement(condition), pairs);
    // Only large passes, since 50 >= 40. small would also pass if compared as text ('5' >= '40').
    EXPECT_EQ(values(rs, "namad"), QStringList{QStringLiteral("large")});
}

TEST_F(ServerIntegration, StatementOutsideTheCatalogIsNeverRun)
{
    conn.setUserCode(kUser);
    TServerMethods1Client client(&conn);
    const qint64 before = count(QStringLiteral("select count(*) from information"));
    // A delete, a read of a table outside the catalog, and a catalog text with a second statement
    // appended. The third shows that a catalog entry must match the whole text.
    const QString texts[] = {
        QStringLiteral("delete from information"),
        QStringLiteral("select * from accounts"),
        Statements::TessavarAll + QStringLiteral(";delete from information"),
    };
    for (const QString &sql : texts) {
        // Each text is refused both as a read and as a write, with the same message.
        EXPECT_EQ(failureOf([&] { client.GetTable(sql); }), QStringLiteral("statement not allowed")) << sql.toStdString();
        EXPECT_EQ(failureOf([&] { client.ModifyTableWithArray(sql, QString(), QString()); }),
                  QStringLiteral("statement not allowed"));
    }
    // A catalog write through the read method, and a read through the write method.
    EXPECT_EQ(failureOf([&] { client.GetTable(Statements::ChatMarkRepliesViewed); }), QStringLiteral("statement not allowed"));
    // Like the write statement refused through the read method just above, a catalog read is
    // refused through the write method.
    EXPECT_EQ(failureOf([&] { client.ModifyTableWithArray(Statements::TessavarAll, QString(), QString()); }),
              QStringLiteral("statement not allowed"));
    // The row count is unchanged, so the delete texts never ran.
    EXPECT_EQ(count(QStringLiteral("select count(*) from information")), before);
    // Logged by name only: the text itself never reaches the log.
    const QString log = g_stack->server->log();
    // The refused texts themselves are absent from the log.
    EXPECT_FALSE(log.contains(QStringLiteral("delete from"))) << log.toStdString();
    // The refusal still leaves a log line with the method name and '-' for the row count.
    EXPECT_TRUE(log.contains(QStringLiteral("GetTable - rows=- ")));
}

TEST_F(ServerIntegration, UnequalNamesAndValuesWriteNothing)
{
    conn.setUserCode(kUser);
    TServerMethods1Client client(&conn);
    // No seeded chat row is viewed, so `before` is 0.
    const qint64 before = count(QStringLiteral("select count(*) from chat where viewed='1'"));
    // The raw wire form (the client refuses this itself): three names, two values.
    const CurlReply r = curl({QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-H"), basic(kUser),
                              QStringLiteral("--data-binary"), QStringLiteral("@-"), url("ModifyTableWithArray")},
                             QJsonDocument(QJsonObject{{"params", QJsonArray{Statements::ChatMarkRepliesViewed,
                                                                             "vie^from_name^order_id2", "1^Quarvel"}}})
                                 .toJson());
    // The reply names both counts, and no row changes.
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.body.contains("3 parameter names but 2 values")) << r.body.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from chat where viewed='1'")), before);
    // The same with the right counts marks the user's replies, and only those.
    client.ModifyTableWithArray(Statements::ChatMarkRepliesViewed, QStringLiteral("vie^from_name^order_id2"),
                                QStringLiteral("1^Quarvel^") + kUser);
    // The three values mark the staff's one seeded reply to this user, giving before + 1. The
    // other user's staff reply stays unread, because order_id2 limits the update.
    EXPECT_EQ(count(QStringLiteral("select count(*) from chat where viewed='1'")), before + 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from chat where viewed='1' and order_id2='WXYZ5678'")), 0);
}

TEST_F(ServerIntegration, BadRequestsGetAnErrorAndServingGoesOn)
{
    // Shadows the fixture's post. It signs in as nobody, uses no source address, and sends the
    // body as raw bytes, so malformed JSON can be sent.
    const auto post = [&](const char *method, const QByteArray &body) {
        return curl({QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("--data-binary"), QStringLiteral("@-"),
                     url(method)},
                    body);
    };
    // Only the enabled pair is filled. InformationByType also has a :message_type placeholder, so
    // the error names the missing one.
    const QByteArray missingValue =
        QJsonDocument(QJsonObject{{"params", QJsonArray{Statements::InformationByType, "enabled", "1", "", "", "", "",
                                                        "", "", "", "", "", ""}}})
            .toJson();
    struct Case { const char *method; QByteArray body; int status; const char *text; };
    // From the top: a missing value, a 70 KiB body over the 64 KiB limit, unterminated JSON, a
    // top-level array, an unknown method, and GetTable with its statement but none of its twelve
    // other parameters. Then a number where a string goes, and send_email with the flag given as a
    // string plus an extra null.
    const Case cases[] = {
        {"GetTable", missingValue, 400, "message_type"},
        {"EchoString", QByteArray(70 * 1024, 'x'), 413, "larger than"},
        {"EchoString", "{\"params\": [\"unterminated", 400, "params"},
        {"EchoString", "[1,2]", 400, "params"},
        {"NoSuchMethod", "{\"params\":[]}", 404, "unknown method"},
        {"GetTable", "{\"params\":[\"select * from updates\\r\\norder by NUM desc\"]}", 400, "13 parameters"},
        {"EchoString", "{\"params\":[42]}", 400, "wrong type"},
        {"send_email", "{\"params\":[\"a\",\"b\",\"support@example.org\",\"\",\"\",\"s\",\"b\",\"true\",null]}", 400, "wrong type"},
    };
    for (const Case &c : cases) {
        const CurlReply r = post(c.method, c.body);
        EXPECT_EQ(r.status, c.status) << c.method << " " << c.body.left(60).toStdString();
        const QJsonObject reply = QJsonDocument::fromJson(r.body).object();
        EXPECT_TRUE(reply.value(QStringLiteral("error")).toString().contains(QLatin1String(c.text)))
            << c.method << ": " << r.body.toStdString();
        // The server goes on serving.
        TServerMethods1Client client(&conn);
        // After each bad request, the same conn from SetUp still serves a normal call.
        EXPECT_EQ(client.EchoString(QStringLiteral("still here")), QStringLiteral("still here"));
    }
    EXPECT_TRUE(g_stack->server->isRunning());
}

TEST_F(ServerIntegration, IdentityIsChecked)
{
    TServerMethods1Client client(&conn);
    // The owner pair names the user's own code; each refusal below uses it under a different
    // sign-in.
    const Pairs own = {{QStringLiteral("order_id"), kUser}};
    // No code, an unknown code, another user's record.
    EXPECT_EQ(failureOf([&] { client.GetTable(Statements::AccountsByCode, own); }),
              QStringLiteral("This needs a signed-in user."));
    conn.setUserCode(QStringLiteral("NOPE0000"));
    EXPECT_EQ(failureOf([&] { client.GetTable(Statements::AccountsByCode, own); }),
              QStringLiteral("The user code is not known."));
    conn.setUserCode(kUser);
    // Signed in, but asking for the other user's row.
    EXPECT_TRUE(failureOf([&] { client.GetTable(Statements::AccountsByCode, {{QStringLiteral("order_id"), kOtherUser}}); })
                    .contains(QStringLiteral("own code")));
    const qdata::ResultSet account = client.GetTable(Statements::AccountsByCode, own);
    EXPECT_EQ(values(account, "tel"), QStringList{kUserTel});

    // Writes: the owner parameter must be the signed-in code.
    const QStringList names = {QStringLiteral("phone_verified"), QStringLiteral("tel"), QStringLiteral("order_id")};
    // A write whose owner value is another user's code is refused. The row check that follows
    // shows nothing was written.
    EXPECT_FALSE(failureOf([&] {
                     client.ModifyTableWithArray(Statements::AccountsVerifyPhone, names,
                                                 {QStringLiteral("1"), QStringLiteral("09350000000"), kOtherUser});
                 }).isEmpty());
    EXPECT_EQ(direct(QStringLiteral("select tel from accounts where order_id='WXYZ5678'")).rows[0][0].toString(),
              QStringLiteral("09359876543"));
    // A write without an owner parameter still needs a signed-in user.
    conn.setUserCode(QString());
    // These values would also fail as not today's. The expected message shows the missing sign-in
    // is reported instead.
    EXPECT_EQ(failureOf([&] {
                  client.ModifyTableWithArray(Statements::TradesStoreToday,
                                              QStringLiteral("namad^max_price^min_price^first_price^last_deal_price^date_per^intdate"),
                                              QStringLiteral("فولاد^1^1^1^1^1402/01/03^500003"));
              }),
              QStringLiteral("This needs a signed-in user."));
    conn.setUserCode(kUser);
    // Today's prices are stored for today only (Qt's own Jalali calendar gives the date).
    const QString today = QDate::currentDate().toString(u"yyyy/MM/dd", QCalendar(QCalendar::System::Jalali));
    const QString todayNumber = QString::number(PersianToInt(today));
    client.ModifyTableWithArray(Statements::TradesStoreToday,
                                QStringLiteral("namad^max_price^min_price^first_price^last_deal_price^date_per^intdate"),
                                QStringLiteral("فولاد^130^110^120^125^%1^%2").arg(today, todayNumber));
    // count reads the first column of the first row, here max_price.
    EXPECT_EQ(count(QStringLiteral("select max_price from trades where intDate=") + todayNumber), 130);

    // SMS and e-mail recipients.
    EXPECT_FALSE(failureOf([&] { client.send_SMS(QStringLiteral("simple"), QStringLiteral("09351112233"), QStringLiteral("hi"), {}, {}); }).isEmpty());
    // A simple message to the user's own proven number goes out, while the one above to an
    // unstored number was refused.
    EXPECT_TRUE(failureOf([&] { client.send_SMS(QStringLiteral("simple"), kUserTel, QStringLiteral("hi"), {}, {}); }).isEmpty());
    // The same rule for e-mail: an address not stored for the user is refused, and the user's own
    // proven address is accepted.
    EXPECT_FALSE(failureOf([&] {
                     client.send_email(QStringLiteral("Q"), QStringLiteral("q@example.org"), QStringLiteral("someone@example.net"),
                                       {}, {}, QStringLiteral("s"), QStringLiteral("b"), false);
                 }).isEmpty());
    EXPECT_TRUE(failureOf([&] {
                    client.send_email(QStringLiteral("Q"), QStringLiteral("q@example.org"), QStringLiteral("ali@example.org"),
                                      {}, {}, QStringLiteral("s"), QStringLiteral("b"), false);
                }).isEmpty());
    // A few verification messages an hour, then a refusal.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(failureOf([&] { client.send_SMS(QStringLiteral("verify_tel"), QStringLiteral("09351112233"), QStringLiteral("1"), {}, {}); }).isEmpty()) << i;
    // verify_per_hour=3 comes from startServer. The three verify_tel messages above passed, so
    // this fourth one is refused.
    EXPECT_TRUE(failureOf([&] { client.send_SMS(QStringLiteral("verify_tel"), QStringLiteral("09351112233"), QStringLiteral("1"), {}, {}); })
                    .contains(QStringLiteral("Too many")));
    // One simple message plus three verify_tel messages. Refused messages are not queued.
    EXPECT_EQ(count(QStringLiteral("select count(*) from outbox where kind='sms'")), 4);
}

TEST_F(ServerIntegration, AUsersChatRowGoesOnlyToTheStaff)
{
    // The ten ChatInsert names, joined with ^.
    const QString names = QStringLiteral("order_id1^from_name^order_id2^to_name^message^date^time^unix_time^version^viewed");
    // Builds a chat row sent by kUser in which only from_name, order_id2, to_name and the message
    // vary. from_name goes through fromUtf8 because it may hold Persian letters.
    const auto row = [&](const char *from, const char *to2, const char *toName, const char *text) {
        return QStringLiteral("%1^%2^%3^%4^%5^1402/01/05^12:00:00^1680300000^3.4.0.0^0")
            .arg(kUser, QString::fromUtf8(from), QLatin1String(to2), QLatin1String(toName), QLatin1String(text));
    };
    struct Case { QString values; int status; const char *error; };
    // Each forged row breaks one addressing rule, and the error names the field it broke. forged3
    // shows the staff name is matched regardless of letter case and a trailing space. Only the
    // last row, sent under the user's own name to the staff code and name, is stored.
    const Case cases[] = {
        // A forged staff reply to another user, with its red unread mark.
        {row("Quarvel", "WXYZ5678", "Sara", "forged1"), 403, "order_id2"},
        {row("Quarvel", "00000000", "Quarvel", "forged2"), 403, "from_name"},
        {row("QUARVEL ", "00000000", "Quarvel", "forged3"), 403, "from_name"},
        {row("علي رضايي", "WXYZ5678", "Quarvel", "forged4"), 403, "order_id2"},
        {row("علي رضايي", "00000000", "Sara", "forged5"), 403, "to_name"},
        {row("علي رضايي", "00000000", "Quarvel", "fine"), 200, nullptr},
    };
    for (const Case &c : cases) {
        const CurlReply r = modify(kUser, Statements::ChatInsert, names, c.values);
        EXPECT_EQ(r.status, c.status) << c.values.toStdString() << ": " << r.body.toStdString();
        if (c.error) {
            EXPECT_TRUE(errorOf(r).contains(QLatin1String(c.error))) << r.body.toStdString();
        }
    }
    // None of the forged rows reached the table.
    EXPECT_EQ(count(QStringLiteral("select count(*) from chat where message like 'forged%'")), 0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from chat where message='fine' and order_id2='00000000'")), 1);
    // Sara's unread replies are still the staff's one.
    EXPECT_EQ(count(QStringLiteral("select count(*) from chat where from_name='Quarvel' and viewed='0' and order_id2='WXYZ5678'")), 1);
}

TEST_F(ServerIntegration, WriteNamesAreExactlyThePlaceholders)
{
    // Taken before the bad saves, each of which must leave the row as it was.
    const QStringList before = accountRow(kUser);
    struct Case { const char *names; const char *values; const char *error; };
    // AccountsSave has seven placeholders, and each case breaks the one-name-per-placeholder rule
    // in a different way: an empty name, a missing name, a name given twice, and a name that is
    // not a placeholder. Part of each error text is checked.
    const Case cases[] = {
        // An empty name shifts every value into the next column.
        {"name^^family^tel^email^order_id^email_verified^phone_verified", "a^b^c^09121234567^ali@example.org^ABCD1234^1^1", "empty"},
        {"name^family^tel^email^order_id^email_verified", "a^b^09121234567^ali@example.org^ABCD1234^1", "no value for :phone_verified"},
        {"name^family^tel^email^order_id^email_verified^phone_verified^tel", "a^b^09121234567^ali@example.org^ABCD1234^1^1^09350000000", "twice"},
        {"name^family^tel^email^order_id^email_verified^phone_verified^x", "a^b^09121234567^ali@example.org^ABCD1234^1^1^y", ":x is not"},
    };
    for (const Case &c : cases) {
        const CurlReply r = modify(kUser, Statements::AccountsSave, QLatin1String(c.names), QLatin1String(c.values));
        EXPECT_EQ(r.status, 400) << c.names;
        EXPECT_TRUE(errorOf(r).contains(QLatin1String(c.error))) << c.names << ": " << r.body.toStdString();
    }
    // Neither this row nor any other account took the shifted values.
    EXPECT_EQ(accountRow(kUser), before);
    EXPECT_EQ(count(QStringLiteral("select count(*) from accounts where name in ('a','b','c')")), 0);
}

TEST_F(ServerIntegration, AccountSavesKeepOnlyProvenFlags)
{
    const QString names = QStringLiteral("name^family^tel^email^order_id^email_verified^phone_verified");
    const QString newTel = QStringLiteral("09351112233");
    // Each case starts from the seeded account (number and address proven) and
    // an empty outbox, runs `setup`, then saves.
    // `flags` are the asked-for "email_verified^phone_verified", `stored` what the
    // row holds afterwards in the same order.
    struct Case { const char *setup; QString tel; const char *email; const char *flags; int status; const char *stored; };
    // The outbox rows stand for a verify_tel message. One sent to the new number by this user 100
    // s ago proves the number. One 1000 s old, one sent by the other user, or one sent to another
    // number does not. The flags asked for can lower what the row proves but never raise it.
    const Case cases[] = {
        {"", kUserTel, "ali@example.org", "1^1", 200, "1 1"},                  // unchanged, proven
        {"", kUserTel, "ali@example.org", "0^0", 200, "0 0"},                  // the client may drop its flags
        {"", newTel, "ali@example.org", "1^1", 200, "1 0"},                    // a new number nobody proved
        {"INSERT INTO outbox (kind,order_id,recipient,template,body,created_unix) VALUES"
         " ('sms','ABCD1234','09351112233','verify_tel','1',UNIX_TIMESTAMP()-100)", newTel, "ali@example.org", "1^1", 200, "1 1"},
        {"INSERT INTO outbox (kind,order_id,recipient,template,body,created_unix) VALUES"
         " ('sms','ABCD1234','09351112233','verify_tel','1',UNIX_TIMESTAMP()-1000)", newTel, "ali@example.org", "1^1", 200, "1 0"},
        {"INSERT INTO outbox (kind,order_id,recipient,template,body,created_unix) VALUES"
         " ('sms','WXYZ5678','09351112233','verify_tel','1',UNIX_TIMESTAMP()-100)", newTel, "ali@example.org", "1^1", 200, "1 0"},
        {"INSERT INTO outbox (kind,order_id,recipient,template,body,created_unix) VALUES"
         " ('sms','ABCD1234','09359999999','verify_tel','1',UNIX_TIMESTAMP()-100)", newTel, "ali@example.org", "1^1", 200, "1 0"},
        {"", kUserTel, "bob@example.org", "1^1", 200, "0 1"},                  // a new address is not proven here
        {"UPDATE accounts SET email_verified='0' WHERE order_id='ABCD1234'", kUserTel, "ali@example.org", "1^1", 200, "0 1"},
        {"UPDATE accounts SET phone_verified='0' WHERE order_id='ABCD1234'", kUserTel, "ali@example.org", "1^1", 200, "1 0"},
        {"", QStringLiteral("0912123456"), "ali@example.org", "1^1", 400, nullptr},
        {"", QStringLiteral("09121234567\n"), "ali@example.org", "1^1", 400, nullptr},
        {"", kUserTel, "ali@example.org\r\nBcc: x@evil.net", "1^1", 400, nullptr},
        {"", kUserTel, "ali@example.org,x@evil.net", "1^1", 400, nullptr},
    };
    for (const Case &c : cases) {
        // Resets the account to both contact fields proven and empties outbox, so each case's
        // setup starts from the same state. restoreSeed runs only between tests.
        rootExec("DELETE FROM outbox; UPDATE accounts SET tel='09121234567', email='ali@example.org', "
                 "phone_verified='1', email_verified='1' WHERE order_id='ABCD1234';");
        // An empty setup string means the case has no setup.
        if (*c.setup)
            rootExec(c.setup);
        const QStringList before = accountRow(kUser);
        const QString vals = QStringLiteral("Ali^Rezaei^%1^%2^%3^%4").arg(c.tel, QString::fromUtf8(c.email), kUser, QLatin1String(c.flags));
        const CurlReply r = modify(kUser, Statements::AccountsSave, names, vals);
        // The setup text is cut to 70 characters to keep the failure message short; substr also
        // handles shorter text.
        const std::string label = std::string(c.setup).substr(0, 70) + " | " + vals.toStdString();
        ASSERT_EQ(r.status, c.status) << label << ": " << r.body.toStdString();
        const QStringList after = accountRow(kUser);
        // A refused save must leave the row untouched and name the field whose format failed.
        if (c.status != 200) {
            EXPECT_EQ(after, before) << label;
            EXPECT_TRUE(errorOf(r).contains(QStringLiteral("tel must be")) || errorOf(r).contains(QStringLiteral("email must be")))
                << r.body.toStdString();
            continue;
        }
        // accountRow gives tel, email, phone_verified, email_verified, so the next check reads
        // value(3) and then value(2) to match the email-then-phone order of `stored`.
        EXPECT_EQ(after.value(0), c.tel) << label;
        // The stored flags as "email_verified phone_verified".
        EXPECT_EQ(after.value(3) + QLatin1Char(' ') + after.value(2), QLatin1String(c.stored)) << label;
    }
}

TEST_F(ServerIntegration, OnlyAVerifiedNumberOrAddressGetsSimpleMessages)
{
    // A number never proven for this user.
    const QString victim = QStringLiteral("09350001122");
    const QString verifyNames = QStringLiteral("phone_verified^tel^order_id");
    // The attack: store someone else's number as proven, then message it.
    const CurlReply save = modify(kUser, Statements::AccountsSave,
                                  QStringLiteral("name^family^tel^email^order_id^email_verified^phone_verified"),
                                  QStringLiteral("A^B^%1^victim@example.net^%2^1^1").arg(victim, kUser));
    // Saving an unproven number and address with both flags set is accepted, but both flags are
    // stored as 0.
    ASSERT_EQ(save.status, 200) << save.body.toStdString();
    EXPECT_EQ(accountRow(kUser), QStringList({victim, QStringLiteral("victim@example.net"), QStringLiteral("0"), QStringLiteral("0")}));
    const CurlReply toVictim = sms(kUser, "simple", victim);
    // A simple SMS to the stored but unproven number is refused, and so is e-mail to the unproven
    // address.
    EXPECT_EQ(toVictim.status, 403);
    EXPECT_TRUE(errorOf(toVictim).contains(QStringLiteral("proven"))) << toVictim.body.toStdString();
    EXPECT_EQ(email(kUser, QStringLiteral("victim@example.net"), QStringLiteral("s")).status, 403);
    // The phone-only update is accepted but cannot set the flag: no verify_tel message went to
    // that number, so phone_verified stays 0.
    EXPECT_EQ(modify(kUser, Statements::AccountsVerifyPhone, verifyNames, QStringLiteral("1^%1^%2").arg(victim, kUser)).status, 200);
    EXPECT_EQ(accountRow(kUser).value(2), QStringLiteral("0")) << "no code was sent to that number";
    // The refused calls queued nothing.
    EXPECT_EQ(count(QStringLiteral("select count(*) from outbox where template='simple' or kind='email'")), 0);

    // The real way: a code goes to the new number, then the number is stored as proven.
    const QString mine = QStringLiteral("09127778899");
    // A verify_tel message to the new number is what lets the next update store phone_verified as
    // 1.
    ASSERT_EQ(sms(kUser, "verify_tel", mine).status, 200);
    EXPECT_EQ(modify(kUser, Statements::AccountsVerifyPhone, verifyNames, QStringLiteral("1^%1^%2").arg(mine, kUser)).status, 200);
    // Columns 0 and 2 of accountRow: the new number and its flag.
    EXPECT_EQ(accountRow(kUser).mid(0, 1) + accountRow(kUser).mid(2, 1), QStringList({mine, QStringLiteral("1")}));
    EXPECT_EQ(sms(kUser, "simple", mine).status, 200);
    // Only the proven number may receive simple messages; the earlier number is now refused.
    EXPECT_EQ(sms(kUser, "simple", victim).status, 403);
    // The other user's number was never proven: no simple SMS to it either.
    EXPECT_EQ(sms(kOtherUser, "simple", QStringLiteral("09359876543")).status, 403);
    // Bad numbers for the phone-only update.
    const CurlReply bad = modify(kUser, Statements::AccountsVerifyPhone, verifyNames, QStringLiteral("1^0912-777889^%1").arg(kUser));
    // A number containing a dash fails the format check, and the error says so.
    EXPECT_EQ(bad.status, 400);
    EXPECT_TRUE(errorOf(bad).contains(QStringLiteral("tel must be"))) << bad.body.toStdString();

    // E-mail: the support address always; the user's own only while proven.
    rootExec("UPDATE accounts SET email='ali@example.org', email_verified='1' WHERE order_id='ABCD1234';");
    // The address was made proven directly in the database, as this test verifies no e-mail.
    EXPECT_EQ(email(kUser, QStringLiteral("ali@example.org"), QStringLiteral("s")).status, 200);
    // The other user's address is seeded as unproven.
    EXPECT_EQ(email(kOtherUser, QStringLiteral("sara@example.org"), QStringLiteral("s")).status, 403);
    // The support address is accepted for any signed-in user.
    EXPECT_EQ(email(kOtherUser, QStringLiteral("support@example.org"), QStringLiteral("s")).status, 200);
    // A CR LF in the subject would add a header line, so it is refused with an error naming the
    // subject.
    const CurlReply header = email(kUser, QStringLiteral("support@example.org"), QStringLiteral("Hi\r\nBcc: x@evil.net"));
    EXPECT_EQ(header.status, 400);
    EXPECT_TRUE(errorOf(header).contains(QStringLiteral("subject"))) << header.body.toStdString();
    // Two e-mails were queued: one to the user's own address and one to support.
    EXPECT_EQ(count(QStringLiteral("select count(*) from outbox where kind='email'")), 2);
}

TEST_F(ServerIntegration, FailedCodesAreSlowedDownPerAddress)
{
    // curl from its own loopback address, so that only that address is throttled.
    const QByteArray body = QJsonDocument(QJsonObject{{"params", QJsonArray{Statements::AccountsByCode, "order_id", kUser,
                                                                            "", "", "", "", "", "", "", "", "", ""}}})
                                .toJson();
    // Returns only the HTTP status of a GetTable on the user's account, signed in with `code` and
    // sent from `address`.
    const auto from = [&](const char *address, const QString &code) {
        return curl({QStringLiteral("--interface"), QLatin1String(address), QStringLiteral("-X"), QStringLiteral("POST"),
                     QStringLiteral("-H"), basic(code), QStringLiteral("--data-binary"), QStringLiteral("@-"),
                     url("GetTable")},
                    body)
            .status;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(from("127.0.0.9", QStringLiteral("GUESS00%1").arg(i)), 401) << i;
    // The fourth request from that address gets 429, whatever its code, for the 60 s block set in
    // startServer.
    EXPECT_EQ(from("127.0.0.9", QStringLiteral("GUESS009")), 429);
    EXPECT_EQ(from("127.0.0.9", kUser), 429) << "even the right code waits";
    EXPECT_EQ(from("127.0.0.1", kUser), 200) << "other addresses are not affected";
}

TEST_F(ServerIntegration, ASuccessDoesNotForgiveEarlierFailures)
{
    // max_failures is 3: two guesses, a valid code, a third guess.
    const QJsonArray params{Statements::AccountsByCode, "order_id", kUser, "", "", "", "", "", "", "", "", "", ""};
    EXPECT_EQ(post("GetTable", QStringLiteral("GUESS001"), params, "127.0.0.10").status, 401);
    EXPECT_EQ(post("GetTable", QStringLiteral("GUESS002"), params, "127.0.0.10").status, 401);
    EXPECT_EQ(post("GetTable", kUser, params, "127.0.0.10").status, 200);
    // The third failure still gets 401, because the valid code in between did not reset the count.
    EXPECT_EQ(post("GetTable", QStringLiteral("GUESS003"), params, "127.0.0.10").status, 401);
    EXPECT_EQ(post("GetTable", kUser, params, "127.0.0.10").status, 429) << "three failures within the window";
}

TEST_F(ServerIntegration, DatabaseGoingAwayAndComingBack)
{
    TServerMethods1Client client(&conn);
    // UpdatesList has no seeded rows, so an empty result shows the call works before the database
    // stops.
    ASSERT_EQ(client.GetTable(Statements::UpdatesList).rows.size(), 0);
    QString error;
    // Stops the test database underneath the running server.
    ASSERT_TRUE(g_stack->db.stop(&error)) << error.toStdString();
    const QString failure = failureOf([&] { client.GetTable(Statements::UpdatesList); });
    EXPECT_EQ(failure, QStringLiteral("The database is not available; try again later."));
    // isServerUpdated turns false while the database is gone. EchoString needs no database and
    // keeps answering.
    EXPECT_FALSE(client.isServerUpdated());
    EXPECT_EQ(client.EchoString(QStringLiteral("x")), QStringLiteral("x"));
    // After the database restarts, the same server process answers database calls again.
    ASSERT_TRUE(g_stack->db.restart(&error)) << error.toStdString();
    EXPECT_TRUE(failureOf([&] { client.GetTable(Statements::UpdatesList); }).isEmpty());
    EXPECT_TRUE(client.isServerUpdated());
}

TEST_F(ServerIntegration, ServesEveryListenAddress)
{
    for (const char *host : {"127.0.0.1", "127.0.0.2"}) {
        // A separate connection for each listen address; conn from SetUp stays on 127.0.0.1.
        qremote::Connection c;
        c.setHostName(QLatin1String(host));
        c.setPort(port());
        ASSERT_TRUE(c.open()) << host;
        TServerMethods1Client client(&c);
        EXPECT_EQ(client.EchoString(QLatin1String(host)), QLatin1String(host));
    }
    // curl's view: the probe of the context and a call.
    EXPECT_EQ(curl({QStringLiteral("-I"), QStringLiteral("http://127.0.0.2:%1/datasnap/").arg(port())}).status, 200);
    // A raw GetTable to the second address, with the TimeServer statement and twelve empty strings
    // for the pairs.
    const CurlReply r = curl({QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("--data-binary"),
                              QStringLiteral("{\"params\":[\"select * from TimeServer\\r\\norder by NUM\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]}"),
                              url("GetTable", "127.0.0.2")});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    // The result is an object holding "fields", each with a name and a type, and "rows", each an
    // array of values in field order.
    const QJsonObject result = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("result")).toObject();
    const QJsonArray fields = result.value(QStringLiteral("fields")).toArray();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("NUM"));
    EXPECT_EQ(fields[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("integer"));
    // Ordered by NUM, the first row is NUM 1.
    EXPECT_EQ(result.value(QStringLiteral("rows")).toArray().at(0).toArray().at(0).toInt(), 1);
    EXPECT_EQ(result.value(QStringLiteral("rows")).toArray().at(0).toArray().at(1).toString(), QStringLiteral("first.example"));
}

TEST_F(ServerIntegration, DatasetValuesTravelIntact)
{
    TServerMethods1Client client(&conn);
    // From intDate 500000 on, both seeded trades rows of this symbol are in the chart.
    const qdata::ResultSet chart = client.GetTable(
        Statements::TradesPriceChart, {{QStringLiteral("namad"), QStringLiteral("فولاد")}, {QStringLiteral("intDate"), QStringLiteral("500000")}});
    ASSERT_EQ(chart.rows.size(), 2);
    // The price chart's query names date_per and intDate twice.
    int datePer = 0;
    // A bool adds as 0 or 1, so this counts the columns named date_per.
    for (const auto &c : chart.columns)
        datePer += c.name == QLatin1String("date_per");
    EXPECT_EQ(datePer, 2);
    // closing_price arrives as a LargeInt field. The newest row, at intDate 500002, closes at 117.
    EXPECT_EQ(chart.columns[column(chart, "closing_price")].type, qdata::FieldType::LargeInt);
    EXPECT_EQ(chart.rows[0][column(chart, "closing_price")].toLongLong(), 117) << "newest first";
    // topen was never seeded, and its NULL arrives as a null value.
    EXPECT_TRUE(chart.rows[0][column(chart, "topen")].isNull());

    const qdata::ResultSet ratios = client.GetTable(
        Statements::FinanceRatios, {{QStringLiteral("namad"), QStringLiteral("فولاد")}, {QStringLiteral("emp"), QString()}});
    // CR values keep their text, trailing zero included.
    EXPECT_EQ(values(ratios, "CR"), QStringList({QStringLiteral("1.25"), QStringLiteral("1.10")}));
    // The newer period comes first, and its NULL ROE stays null.
    EXPECT_TRUE(ratios.rows[0][column(ratios, "ROE")].isNull());

    conn.setUserCode(kUser);
    const qdata::ResultSet account = client.GetTable(Statements::AccountsByCode, {{QStringLiteral("order_id"), kUser}});
    // The Persian name comes back unchanged.
    EXPECT_EQ(values(account, "name"), QStringList{QStringLiteral("علي")});
}

TEST_F(ServerIntegration, EveryCatalogStatementRunsOnTheSchema)
{
    conn.setUserCode(kUser);
    TServerMethods1Client client(&conn);
    // Collects the placeholder names of each catalog text. A name already seen in another letter
    // case is skipped, since one pair binds every spelling.
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z0-9_]+)"));
    for (const Statements::Statement &s : Statements::allStatements()) {
        QStringList names;
        QStringList vals;
        for (const QRegularExpressionMatch &m : placeholder.globalMatch(s.text)) {
            const QString name = m.captured(1);
            if (names.contains(name, Qt::CaseInsensitive))
                continue;
            names.append(name);
            // numericParams lists the placeholders bound as numbers. Those get "1", and other
            // plain placeholders get "0".
            const bool numeric = s.numericParams.contains(name, Qt::CaseInsensitive);
            // Values that the write rules accept where they check one.
            static const QHash<QString, QString> ruled = {
                {QStringLiteral("order_id2"), QStringLiteral("00000000")}, {QStringLiteral("to_name"), QStringLiteral("Quarvel")},
                {QStringLiteral("tel"), kUserTel}, {QStringLiteral("email"), QStringLiteral("ali@example.org")}};
            // The owner placeholder must carry the signed-in code. Write placeholders that have a
            // content rule get values that rule accepts.
            if (name.compare(s.ownerParam, Qt::CaseInsensitive) == 0)
                vals.append(kUser);
            else if (s.write && ruled.contains(name.toLower()))
                vals.append(ruled.value(name.toLower()));
            else
                vals.append(numeric ? QStringLiteral("1") : QStringLiteral("0"));
        }
        // Today's prices are stored only as positive figures dated today.
        if (s.name == QLatin1String("TradesStoreToday")) {
            // TradesStoreToday accepts only positive prices dated today, so its values are rebuilt
            // in the placeholder order found above.
            const QString today = QDate::currentDate().toString(u"yyyy/MM/dd", QCalendar(QCalendar::System::Jalali));
            for (qsizetype i = 0; i < names.size(); ++i) {
                vals[i] = names[i] == QLatin1String("namad")      ? QStringLiteral("0")
                          : names[i] == QLatin1String("date_per") ? today
                          : names[i] == QLatin1String("intdate")  ? QString::number(PersianToInt(today))
                                                                  : QStringLiteral("1");
            }
        }
        const QString failure = failureOf([&] {
            if (s.write) {
                client.ModifyTableWithArray(s.text, names, vals);
            } else {
                Pairs pairs;
                for (qsizetype i = 0; i < names.size(); ++i)
                    pairs.append({names[i], vals[i]});
                // GetTable takes at most six pairs; longer reads go through GetTableTessavar1.
                if (pairs.size() <= 6)
                    client.GetTable(s.text, pairs);
                else
                    client.GetTableTessavar1(s.text, pairs);
            }
        });
        // Every catalog statement, read or write, must run on the real schema without error. The
        // statement's name shows which one failed.
        EXPECT_TRUE(failure.isEmpty()) << s.name.toStdString() << ": " << failure.toStdString();
    }
}

TEST_F(ServerIntegration, StopsOnSigtermAndTheClientSeesASocketError)
{
    TServerMethods1Client client(&conn);
    // A first call shows the connection works before the stop.
    ASSERT_EQ(client.EchoString(QStringLiteral("a")), QStringLiteral("a"));
    // stop returns the exit status, expected to be 0; the log is printed if it is not.
    EXPECT_EQ(g_stack->server->stop(), 0) << g_stack->server->log().toStdString();
    EXPECT_TRUE(g_stack->server->log().contains(QStringLiteral("stopped")));
    try {
        client.EchoString(QStringLiteral("b"));
        FAIL() << "a stopped server answered";
    } catch (const EServerMethodError &e) {
        // The next call fails as a transport error. Its message carries a socket error number:
        // 10061 for refused or 10054 for reset.
        EXPECT_EQ(e.kind(), EServerMethodError::Kind::Transport);
        EXPECT_TRUE(e.message().contains(QStringLiteral("10061")) || e.message().contains(QStringLiteral("10054")))
            << e.message().toStdString();
    }
}

TEST_F(ServerIntegration, CompanyDataServiceOverHttps)
{
    // Three companies, two of them in the same industry, so group 0 for the first has exactly one
    // peer. The first view row holds the nested figures checked below.
    rootExec("INSERT INTO companies (namad, name, industry, inscode) VALUES"
             " ('فولاد','فولاد مباركه','فلزات اساسي','111'), ('فملي','ملي مس','فلزات اساسي','222'),"
             " ('خودرو','ايران خودرو','خودرو','333');"
             "INSERT INTO company_view (namad, inscode, title, symbol_status, price_final, price_final_percent,"
             " price_close, eps, ps, supply_demand, kharid_haghighi_volume) VALUES"
             " ('فولاد','111','فولاد مباركه-بورس','مجاز',1050,-1.25,1040,'120','inf','[[1,2,3,1000,1010,500,600]]',900),"
             " ('فملي','222','ملي مس-بورس','مجاز',800,0.5,805,'90',NULL,NULL,NULL),"
             " ('خودرو','333','ايران خودرو-بورس','ممنوع',300,0,300,'-5',NULL,NULL,NULL);");
    QTemporaryDir certDir;
    const QString cert = certDir.filePath(QStringLiteral("cert.pem"));
    const QString key = certDir.filePath(QStringLiteral("key.pem"));
    // A self-signed certificate valid for one day, whose subjectAltName names the IP 127.0.0.1.
    // curl, given it with --cacert, then accepts the server at that address.
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // Key generation can be slow, hence the 60 s wait. openssl's error output is shown on failure.
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0) << openssl.readAllStandardError().toStdString();

    // A second server of its own, beside the stack's server and sharing its database, with HTTPS
    // and Basic credentials for the company service.
    ServerProcess::Options o;
    o.database = g_stack->db.serverAccount();
    o.restCertFile = cert;
    o.restKeyFile = key;
    o.restUser = QStringLiteral("glance");
    o.restPassword = QStringLiteral("s3cret-pass");
    ServerProcess rest(o);
    QString error;
    ASSERT_TRUE(rest.start(&error)) << error.toStdString();
    // curl -u sends user:password as Basic authorization. restPort is this second server's HTTPS
    // port.
    const auto get = [&](const QString &query, const QString &credentials) {
        return curl({QStringLiteral("--cacert"), cert, QStringLiteral("-u"), credentials,
                     QStringLiteral("https://127.0.0.1:%1/quarvel/rest/company/view?%2").arg(rest.restPort()).arg(query)});
    };

    const CurlReply one = get(QStringLiteral("group_id=1&tse_code=111"), QStringLiteral("glance:s3cret-pass"));
    ASSERT_EQ(one.status, 200) << one.body.toStdString();
    EXPECT_TRUE(one.body.contains("\"status\":200")) << "the client accepts a reply by this text";
    const QJsonObject data = QJsonDocument::fromJson(one.body).object().value(QStringLiteral("data")).toObject();
    EXPECT_EQ(data.value(QStringLiteral("title")).toString(), QStringLiteral("فولاد مباركه-بورس"));
    EXPECT_EQ(data.value(QStringLiteral("price")).toObject().value(QStringLiteral("final")).toInt(), 1050);
    EXPECT_DOUBLE_EQ(data.value(QStringLiteral("price")).toObject().value(QStringLiteral("final_percent")).toDouble(), -1.25);
    // PS keeps the text "inf" as a string.
    EXPECT_EQ(data.value(QStringLiteral("PS")).toString(), QStringLiteral("inf"));
    // The stored supply_demand JSON text arrives as a nested array: the fourth value of its first
    // entry is 1000.
    EXPECT_EQ(data.value(QStringLiteral("Supply_and_Demand")).toArray().at(0).toArray().at(3).toInt(), 1000);
    EXPECT_EQ(data.value(QStringLiteral("kharid")).toObject().value(QStringLiteral("haghighi")).toObject()
                  .value(QStringLiteral("volume")).toInt(), 900);
    // Group 1 returns the company alone, with no related companies.
    EXPECT_FALSE(data.contains(QStringLiteral("related_companies")));

    // Group 0: the company and the others of its industry.
    const CurlReply peers = get(QStringLiteral("group_id=0&tse_code=111"), QStringLiteral("glance:s3cret-pass"));
    ASSERT_EQ(peers.status, 200);
    const QJsonObject root = QJsonDocument::fromJson(peers.body).object();
    EXPECT_NE(root.value(QStringLiteral("result")).toInt(), 0);
    EXPECT_FALSE(peers.body.contains("Error"));
    const QJsonArray related = root.value(QStringLiteral("data")).toObject().value(QStringLiteral("related_companies")).toArray();
    // Only the other company of the same industry is related. The one from another industry is
    // left out, and so is the company itself.
    ASSERT_EQ(related.size(), 1);
    EXPECT_EQ(related[0].toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("symbol")).toString(),
              QStringLiteral("فملي"));

    // A wrong password, an unknown code, group 2, and a code containing a quote are each refused
    // with their own status.
    EXPECT_EQ(get(QStringLiteral("group_id=1&tse_code=111"), QStringLiteral("glance:wrong")).status, 401);
    EXPECT_EQ(get(QStringLiteral("group_id=1&tse_code=999"), QStringLiteral("glance:s3cret-pass")).status, 404);
    EXPECT_EQ(get(QStringLiteral("group_id=2&tse_code=111"), QStringLiteral("glance:s3cret-pass")).status, 400);
    EXPECT_EQ(get(QStringLiteral("group_id=1&tse_code=1'1"), QStringLiteral("glance:s3cret-pass")).status, 400);
    // The password never reaches the log.
    EXPECT_FALSE(rest.log().contains(QStringLiteral("s3cret-pass")));
    // stop returns 0 when this second server ends cleanly.
    EXPECT_EQ(rest.stop(), 0);
}

TEST(ServerClientMessages, ClosedAndRefusedConnections)
{
    // Runs without the stack: it uses a connection that was never opened and a port where nothing
    // listens.
    qremote::Connection closed;
    try {
        // Building a client on a connection that was never opened throws. FAIL is reached only if
        // it does not.
        TServerMethods1Client client(&closed);
        FAIL();
    } catch (const EServerMethodError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
    }
    qremote::Connection refused;
    refused.setHostName(QStringLiteral("127.0.0.1"));
    // freePort gives a port with nothing listening, so open fails as refused. The message carries
    // the socket error number and a CR LF.
    refused.setPort(ServerProcess::freePort());
    qremote::Error e;
    EXPECT_FALSE(refused.open(&e));
    EXPECT_EQ(e.message, QStringLiteral("Socket Error # 10061\r\nConnection refused."));
}
