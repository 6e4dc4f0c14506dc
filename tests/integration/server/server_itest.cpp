// quarvel-server against a private MariaDB: every method through the client
// class, the refusals, identity, the database going away, and curl as a peer.

#include "serverprocess.h"
#include "testdatabase.h"

#include "common/servermethods1client.h"
#include "common/statements.h"
#include "common/tessavarsql.h"
#include "platform/mysql/connection.h"
#include "platform/remote/connection.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <memory>

namespace {

const QString kUser = QStringLiteral("ABCD1234");
const QString kOtherUser = QStringLiteral("WXYZ5678");
const QString kUserTel = QStringLiteral("09121234567");

using Pairs = QList<TServerMethods1Client::ParamPair>;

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

// One server and one database for the whole test program: each test runs in a
// process of its own under CTest.
struct Stack
{
    TestDatabase db;
    std::unique_ptr<ServerProcess> server;
};
Stack *g_stack = nullptr;

QString curlProgram()
{
    return QStringLiteral("curl");
}

struct CurlReply
{
    int status = 0;
    QByteArray body;
};

CurlReply curl(const QStringList &args, const QByteArray &stdinData = QByteArray())
{
    QProcess p;
    QStringList all = {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-w"),
                       QStringLiteral("\n%{http_code}"), QStringLiteral("--max-time"), QStringLiteral("20")};
    all += args;
    p.start(curlProgram(), all);
    if (!stdinData.isEmpty())
        p.write(stdinData);
    p.closeWriteChannel();
    p.waitForFinished(30000);
    const QByteArray out = p.readAllStandardOutput();
    const qsizetype nl = out.lastIndexOf('\n');
    CurlReply r;
    r.status = out.mid(nl + 1).trimmed().toInt();
    r.body = out.left(nl);
    return r;
}

QString basic(const QString &code)
{
    return QStringLiteral("Authorization: Basic ") + QString::fromLatin1((code.toUtf8() + ':').toBase64());
}

class ServerIntegration : public ::testing::Test
{
protected:
    // Starts the database and the server at the first test of the program;
    // a failure fails that test (not a silent skip of all).
    static void ensureStack()
    {
        if (g_stack)
            return;
        g_stack = new Stack;
        QString error;
        ASSERT_TRUE(g_stack->db.start(&error)) << error.toStdString();
        qmysql::Connection root;
        qmysql::Error e;
        ASSERT_TRUE(root.open(g_stack->db.root(), &e)) << e.text().toStdString();
        ASSERT_TRUE(root.executeScript(QByteArray(kSeed), &e)) << e.text().toStdString();
        startServer();
    }

    static void TearDownTestSuite()
    {
        delete g_stack;
        g_stack = nullptr;
    }

    static void startServer(ServerProcess::Options options = {})
    {
        options.database = g_stack->db.serverAccount();
        options.listen = {QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")};
        options.maxRequestBytes = 64 * 1024;
        options.extraIni = QStringLiteral("[sms]\nverify_per_hour=3\n[identity]\nmax_failures=3\nblock_s=60\n");
        g_stack->server = std::make_unique<ServerProcess>(options);
        QString error;
        ASSERT_TRUE(g_stack->server->start(&error)) << error.toStdString();
    }

    void SetUp() override
    {
        ensureStack();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(g_stack->server && g_stack->server->isRunning());
        conn.setHostName(QStringLiteral("127.0.0.1"));
        conn.setPort(port());
        conn.setConnectTimeoutMs(3000);
        conn.setCallTimeoutMs(20000);
        qremote::Error e;
        ASSERT_TRUE(conn.open(&e)) << e.message.toStdString();
    }

    static int port() { return g_stack->server->port(); }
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
        qmysql::Connection root;
        qmysql::Error e;
        qdata::ResultSet rs;
        EXPECT_TRUE(root.open(g_stack->db.root(), &e)) << e.text().toStdString();
        EXPECT_TRUE(root.query(sql, params, &rs, &e)) << e.text().toStdString();
        return rs;
    }
    static qint64 count(const QString &sql) { return direct(sql).rows.value(0).value(0).toLongLong(); }
    static void rootExec(const QByteArray &sql)
    {
        qmysql::Connection root;
        qmysql::Error e;
        ASSERT_TRUE(root.open(g_stack->db.root(), &e));
        ASSERT_TRUE(root.executeScript(sql, &e)) << e.text().toStdString();
    }

    // The message of the failure of `f`, or empty when it did not fail.
    template <typename F>
    static QString failureOf(F f)
    {
        try {
            f();
        } catch (const EServerMethodError &e) {
            return e.message();
        }
        return QString();
    }

    static int column(const qdata::ResultSet &rs, const char *name)
    {
        for (qsizetype i = 0; i < rs.columns.size(); ++i) {
            if (rs.columns[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return int(i);
        }
        ADD_FAILURE() << "no column " << name;
        return 0;
    }
    static QStringList values(const qdata::ResultSet &rs, const char *name)
    {
        QStringList out;
        const int c = column(rs, name);
        for (const auto &row : rs.rows)
            out.append(row.value(c).toString());
        return out;
    }

    qremote::Connection conn;
};

} // namespace

TEST_F(ServerIntegration, EveryMethodsMainPath)
{
    TServerMethods1Client client(&conn);
    EXPECT_TRUE(client.isServerUpdated());
    EXPECT_EQ(client.EchoString(QStringLiteral("connect again")), QStringLiteral("connect again"));

    const QDateTime now = QDateTime::currentDateTime();
    const double expected = QDate(1899, 12, 30).daysTo(now.date()) + now.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(client.GetServerTime(), expected, 60.0 / 86400) << "server time in days since 1899-12-30, local";

    const qdata::ResultSet version = client.GetTable(
        Statements::InformationByType, {{QStringLiteral("enabled"), QStringLiteral("1")},
                                        {QStringLiteral("message_type"), QStringLiteral("آپديت جديد")}});
    EXPECT_EQ(values(version, "message"), QStringList{QStringLiteral("3.4.1.0")});

    TessavarCriteria none;
    const qdata::ResultSet screening = client.GetTableTessavar1(tessavarStatement(make_tessavar_sql(none)));
    EXPECT_EQ(screening.rows.size(), count(QStringLiteral("select count(*) from tessavar")));

    conn.setUserCode(kUser);
    const QStringList names = {QStringLiteral("order_id1"), QStringLiteral("from_name"), QStringLiteral("order_id2"),
                               QStringLiteral("to_name"), QStringLiteral("message"), QStringLiteral("date"),
                               QStringLiteral("time"), QStringLiteral("unix_time"), QStringLiteral("version"),
                               QStringLiteral("viewed")};
    const QStringList vals = {kUser, QStringLiteral("علي رضايي"), QStringLiteral("00000000"), QStringLiteral("Quarvel"),
                              QStringLiteral("سلام، پیام تازه"), QStringLiteral("1402/01/05"), QStringLiteral("12:00:00"),
                              QStringLiteral("1680300000"), QStringLiteral("3.4.0.0"), QStringLiteral("0")};
    client.ModifyTableWithArray(Statements::ChatInsert, names, vals);
    const qdata::ResultSet chat = client.GetTable(Statements::ChatConversation, {{QStringLiteral("order_id"), kUser}});
    EXPECT_EQ(values(chat, "message"),
              QStringList({QStringLiteral("question"), QStringLiteral("answer"), QStringLiteral("سلام، پیام تازه")}));

    EXPECT_FALSE(client.send_SMS(QStringLiteral("verify_tel"), QStringLiteral("09351112233"), QStringLiteral("123456"),
                                 QString(), QString())
                     .isEmpty());
    client.send_email(QStringLiteral("Quarvel"), QStringLiteral("noreply@example.org"),
                      QStringLiteral("support@example.org"), QString(), QString(), QStringLiteral("درخواست پشتیبانی X"),
                      QStringLiteral("<p>متن</p>"), true);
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
    EXPECT_EQ(values(start, "message"), QStringList{QStringLiteral("start notice")});
}

TEST_F(ServerIntegration, RepeatedNamesAndLetterCases)
{
    conn.setUserCode(kUser);
    TServerMethods1Client client(&conn);
    // :order_id stands twice in the text; one pair binds both.
    const qdata::ResultSet chat = client.GetTable(Statements::ChatConversation, {{QStringLiteral("order_id"), kUser}});
    EXPECT_EQ(values(chat, "message"), QStringList({QStringLiteral("question"), QStringLiteral("answer")}));
    // :emp twice, table written NAMAD and SEASON in upper case elsewhere.
    const qdata::ResultSet ratios = client.GetTable(
        Statements::FinanceRatios, {{QStringLiteral("namad"), QStringLiteral("فولاد")}, {QStringLiteral("emp"), QString()}});
    EXPECT_EQ(values(ratios, "period"), QStringList({QStringLiteral("2"), QStringLiteral("1")}));
    const qdata::ResultSet ttm = client.GetTable(
        Statements::SeasonTtm, {{QStringLiteral("NAMAD"), QStringLiteral("فولاد")}, {QStringLiteral("ttm"), QString()}});
    EXPECT_EQ(values(ttm, "TTM"), QStringList({QStringLiteral("100"), QStringLiteral("120")}));
    // The meetings window sends the pair "intDate" for the placeholder ":intdate".
    const qdata::ResultSet meetings =
        client.GetTable(Statements::MajmaUpcoming, {{QStringLiteral("intDate"), QStringLiteral("500200")}});
    EXPECT_EQ(values(meetings, "dastur"), QStringList({QStringLiteral("soon"), QStringLiteral("later")}));
}

TEST_F(ServerIntegration, NumericThresholdIsComparedAsANumber)
{
    // Held as text (as the maker's tables hold many numbers), "5" >= "40" is true;
    // the server binds the screening thresholds as numbers, so 5 >= 40 is false.
    rootExec("ALTER TABLE tessavar MODIFY tadil_diff VARCHAR(20) DEFAULT NULL;"
             "INSERT INTO tessavar (namad, tadil_diff, tadil_tick) VALUES ('small','5','0'), ('large','50','0'),"
             " ('none',NULL,'0');");
    TessavarCriteria c;
    c.tadilTick = true;
    const QString condition = make_tessavar_sql(c);
    ASSERT_TRUE(condition.contains(QStringLiteral(":Tadil_diff")));
    QList<ParamPair> pairs;
    TessavarThresholds t;
    t.tadilDiff = 40;
    setTessavarPairs(pairs, condition, t);
    TServerMethods1Client client(&conn);
    const qdata::ResultSet rs = client.GetTableTessavar1(tessavarStatement(condition), pairs);
    EXPECT_EQ(values(rs, "namad"), QStringList{QStringLiteral("large")});
}

TEST_F(ServerIntegration, StatementOutsideTheCatalogIsNeverRun)
{
    conn.setUserCode(kUser);
    TServerMethods1Client client(&conn);
    const qint64 before = count(QStringLiteral("select count(*) from information"));
    const QString texts[] = {
        QStringLiteral("delete from information"),
        QStringLiteral("select * from accounts"),
        Statements::TessavarAll + QStringLiteral(";delete from information"),
    };
    for (const QString &sql : texts) {
        EXPECT_EQ(failureOf([&] { client.GetTable(sql); }), QStringLiteral("statement not allowed")) << sql.toStdString();
        EXPECT_EQ(failureOf([&] { client.ModifyTableWithArray(sql, QString(), QString()); }),
                  QStringLiteral("statement not allowed"));
    }
    // A catalog write through the read method, and a read through the write method.
    EXPECT_EQ(failureOf([&] { client.GetTable(Statements::ChatMarkRepliesViewed); }), QStringLiteral("statement not allowed"));
    EXPECT_EQ(failureOf([&] { client.ModifyTableWithArray(Statements::TessavarAll, QString(), QString()); }),
              QStringLiteral("statement not allowed"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from information")), before);
    // Logged by name only: the text itself never reaches the log.
    const QString log = g_stack->server->log();
    EXPECT_FALSE(log.contains(QStringLiteral("delete from"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("GetTable - rows=- ")));
}

TEST_F(ServerIntegration, UnequalNamesAndValuesWriteNothing)
{
    conn.setUserCode(kUser);
    TServerMethods1Client client(&conn);
    const qint64 before = count(QStringLiteral("select count(*) from chat where viewed='1'"));
    // The raw wire form (the client refuses this itself): three names, two values.
    const CurlReply r = curl({QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-H"), basic(kUser),
                              QStringLiteral("--data-binary"), QStringLiteral("@-"), url("ModifyTableWithArray")},
                             QJsonDocument(QJsonObject{{"params", QJsonArray{Statements::ChatMarkRepliesViewed,
                                                                             "vie^from_name^order_id2", "1^Quarvel"}}})
                                 .toJson());
    EXPECT_EQ(r.status, 400);
    EXPECT_TRUE(r.body.contains("3 parameter names but 2 values")) << r.body.toStdString();
    EXPECT_EQ(count(QStringLiteral("select count(*) from chat where viewed='1'")), before);
    // The same with the right counts marks the user's replies, and only those.
    client.ModifyTableWithArray(Statements::ChatMarkRepliesViewed, QStringLiteral("vie^from_name^order_id2"),
                                QStringLiteral("1^Quarvel^") + kUser);
    EXPECT_EQ(count(QStringLiteral("select count(*) from chat where viewed='1'")), before + 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from chat where viewed='1' and order_id2='WXYZ5678'")), 0);
}

TEST_F(ServerIntegration, BadRequestsGetAnErrorAndServingGoesOn)
{
    const auto post = [&](const char *method, const QByteArray &body) {
        return curl({QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("--data-binary"), QStringLiteral("@-"),
                     url(method)},
                    body);
    };
    const QByteArray missingValue =
        QJsonDocument(QJsonObject{{"params", QJsonArray{Statements::InformationByType, "enabled", "1", "", "", "", "",
                                                        "", "", "", "", "", ""}}})
            .toJson();
    struct Case { const char *method; QByteArray body; int status; const char *text; };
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
        EXPECT_EQ(client.EchoString(QStringLiteral("still here")), QStringLiteral("still here"));
    }
    EXPECT_TRUE(g_stack->server->isRunning());
}

TEST_F(ServerIntegration, IdentityIsChecked)
{
    TServerMethods1Client client(&conn);
    const Pairs own = {{QStringLiteral("order_id"), kUser}};
    // No code, an unknown code, another user's record.
    EXPECT_EQ(failureOf([&] { client.GetTable(Statements::AccountsByCode, own); }),
              QStringLiteral("This needs a signed-in user."));
    conn.setUserCode(QStringLiteral("NOPE0000"));
    EXPECT_EQ(failureOf([&] { client.GetTable(Statements::AccountsByCode, own); }),
              QStringLiteral("The user code is not known."));
    conn.setUserCode(kUser);
    EXPECT_TRUE(failureOf([&] { client.GetTable(Statements::AccountsByCode, {{QStringLiteral("order_id"), kOtherUser}}); })
                    .contains(QStringLiteral("own code")));
    const qdata::ResultSet account = client.GetTable(Statements::AccountsByCode, own);
    EXPECT_EQ(values(account, "tel"), QStringList{kUserTel});

    // Writes: the owner parameter must be the signed-in code.
    const QStringList names = {QStringLiteral("phone_verified"), QStringLiteral("tel"), QStringLiteral("order_id")};
    EXPECT_FALSE(failureOf([&] {
                     client.ModifyTableWithArray(Statements::AccountsVerifyPhone, names,
                                                 {QStringLiteral("1"), QStringLiteral("09350000000"), kOtherUser});
                 }).isEmpty());
    EXPECT_EQ(direct(QStringLiteral("select tel from accounts where order_id='WXYZ5678'")).rows[0][0].toString(),
              QStringLiteral("09359876543"));
    // A write without an owner parameter still needs a signed-in user.
    conn.setUserCode(QString());
    EXPECT_EQ(failureOf([&] {
                  client.ModifyTableWithArray(Statements::TradesStoreToday,
                                              QStringLiteral("namad^max_price^min_price^first_price^last_deal_price^date_per^intdate"),
                                              QStringLiteral("فولاد^1^1^1^1^1402/01/03^500003"));
              }),
              QStringLiteral("This needs a signed-in user."));
    conn.setUserCode(kUser);
    client.ModifyTableWithArray(Statements::TradesStoreToday,
                                QStringLiteral("namad^max_price^min_price^first_price^last_deal_price^date_per^intdate"),
                                QStringLiteral("فولاد^130^110^120^125^1402/01/03^500003"));
    EXPECT_EQ(count(QStringLiteral("select max_price from trades where intDate=500003")), 130);

    // SMS and e-mail recipients.
    EXPECT_FALSE(failureOf([&] { client.send_SMS(QStringLiteral("simple"), QStringLiteral("09351112233"), QStringLiteral("hi"), {}, {}); }).isEmpty());
    EXPECT_TRUE(failureOf([&] { client.send_SMS(QStringLiteral("simple"), kUserTel, QStringLiteral("hi"), {}, {}); }).isEmpty());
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
    EXPECT_TRUE(failureOf([&] { client.send_SMS(QStringLiteral("verify_tel"), QStringLiteral("09351112233"), QStringLiteral("1"), {}, {}); })
                    .contains(QStringLiteral("Too many")));
    EXPECT_EQ(count(QStringLiteral("select count(*) from outbox where kind='sms'")), 4);
}

TEST_F(ServerIntegration, FailedCodesAreSlowedDownPerAddress)
{
    // curl from its own loopback address, so that only that address is throttled.
    const QByteArray body = QJsonDocument(QJsonObject{{"params", QJsonArray{Statements::AccountsByCode, "order_id", kUser,
                                                                            "", "", "", "", "", "", "", "", "", ""}}})
                                .toJson();
    const auto from = [&](const char *address, const QString &code) {
        return curl({QStringLiteral("--interface"), QLatin1String(address), QStringLiteral("-X"), QStringLiteral("POST"),
                     QStringLiteral("-H"), basic(code), QStringLiteral("--data-binary"), QStringLiteral("@-"),
                     url("GetTable")},
                    body)
            .status;
    };
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(from("127.0.0.9", QStringLiteral("GUESS00%1").arg(i)), 401) << i;
    EXPECT_EQ(from("127.0.0.9", QStringLiteral("GUESS009")), 429);
    EXPECT_EQ(from("127.0.0.9", kUser), 429) << "even the right code waits";
    EXPECT_EQ(from("127.0.0.1", kUser), 200) << "other addresses are not affected";
}

TEST_F(ServerIntegration, DatabaseGoingAwayAndComingBack)
{
    TServerMethods1Client client(&conn);
    ASSERT_EQ(client.GetTable(Statements::UpdatesList).rows.size(), 0);
    QString error;
    ASSERT_TRUE(g_stack->db.stop(&error)) << error.toStdString();
    const QString failure = failureOf([&] { client.GetTable(Statements::UpdatesList); });
    EXPECT_EQ(failure, QStringLiteral("The database is not available; try again later."));
    EXPECT_FALSE(client.isServerUpdated());
    EXPECT_EQ(client.EchoString(QStringLiteral("x")), QStringLiteral("x"));
    ASSERT_TRUE(g_stack->db.restart(&error)) << error.toStdString();
    EXPECT_TRUE(failureOf([&] { client.GetTable(Statements::UpdatesList); }).isEmpty());
    EXPECT_TRUE(client.isServerUpdated());
}

TEST_F(ServerIntegration, ServesEveryListenAddress)
{
    for (const char *host : {"127.0.0.1", "127.0.0.2"}) {
        qremote::Connection c;
        c.setHostName(QLatin1String(host));
        c.setPort(port());
        ASSERT_TRUE(c.open()) << host;
        TServerMethods1Client client(&c);
        EXPECT_EQ(client.EchoString(QLatin1String(host)), QLatin1String(host));
    }
    // curl's view: the probe of the context and a call.
    EXPECT_EQ(curl({QStringLiteral("-I"), QStringLiteral("http://127.0.0.2:%1/datasnap/").arg(port())}).status, 200);
    const CurlReply r = curl({QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("--data-binary"),
                              QStringLiteral("{\"params\":[\"select * from TimeServer\\r\\norder by NUM\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]}"),
                              url("GetTable", "127.0.0.2")});
    ASSERT_EQ(r.status, 200) << r.body.toStdString();
    const QJsonObject result = QJsonDocument::fromJson(r.body).object().value(QStringLiteral("result")).toObject();
    const QJsonArray fields = result.value(QStringLiteral("fields")).toArray();
    ASSERT_EQ(fields.size(), 2);
    EXPECT_EQ(fields[0].toObject().value(QStringLiteral("name")).toString(), QStringLiteral("NUM"));
    EXPECT_EQ(fields[0].toObject().value(QStringLiteral("type")).toString(), QStringLiteral("integer"));
    EXPECT_EQ(result.value(QStringLiteral("rows")).toArray().at(0).toArray().at(0).toInt(), 1);
    EXPECT_EQ(result.value(QStringLiteral("rows")).toArray().at(0).toArray().at(1).toString(), QStringLiteral("first.example"));
}

TEST_F(ServerIntegration, DatasetValuesTravelIntact)
{
    TServerMethods1Client client(&conn);
    const qdata::ResultSet chart = client.GetTable(
        Statements::TradesPriceChart, {{QStringLiteral("namad"), QStringLiteral("فولاد")}, {QStringLiteral("intDate"), QStringLiteral("500000")}});
    ASSERT_EQ(chart.rows.size(), 2);
    // The price chart's query names date_per and intDate twice.
    int datePer = 0;
    for (const auto &c : chart.columns)
        datePer += c.name == QLatin1String("date_per");
    EXPECT_EQ(datePer, 2);
    EXPECT_EQ(chart.columns[column(chart, "closing_price")].type, qdata::FieldType::LargeInt);
    EXPECT_EQ(chart.rows[0][column(chart, "closing_price")].toLongLong(), 117) << "newest first";
    EXPECT_TRUE(chart.rows[0][column(chart, "topen")].isNull());

    const qdata::ResultSet ratios = client.GetTable(
        Statements::FinanceRatios, {{QStringLiteral("namad"), QStringLiteral("فولاد")}, {QStringLiteral("emp"), QString()}});
    EXPECT_EQ(values(ratios, "CR"), QStringList({QStringLiteral("1.25"), QStringLiteral("1.10")}));
    EXPECT_TRUE(ratios.rows[0][column(ratios, "ROE")].isNull());

    conn.setUserCode(kUser);
    const qdata::ResultSet account = client.GetTable(Statements::AccountsByCode, {{QStringLiteral("order_id"), kUser}});
    EXPECT_EQ(values(account, "name"), QStringList{QStringLiteral("علي")});
}

TEST_F(ServerIntegration, EveryCatalogStatementRunsOnTheSchema)
{
    conn.setUserCode(kUser);
    TServerMethods1Client client(&conn);
    static const QRegularExpression placeholder(QStringLiteral(":([A-Za-z0-9_]+)"));
    for (const Statements::Statement &s : Statements::allStatements()) {
        QStringList names;
        QStringList vals;
        for (const QRegularExpressionMatch &m : placeholder.globalMatch(s.text)) {
            const QString name = m.captured(1);
            if (names.contains(name, Qt::CaseInsensitive))
                continue;
            names.append(name);
            const bool numeric = s.numericParams.contains(name, Qt::CaseInsensitive);
            vals.append(name.compare(s.ownerParam, Qt::CaseInsensitive) == 0 ? kUser : numeric ? QStringLiteral("1") : QStringLiteral("0"));
        }
        const QString failure = failureOf([&] {
            if (s.write) {
                client.ModifyTableWithArray(s.text, names, vals);
            } else {
                Pairs pairs;
                for (qsizetype i = 0; i < names.size(); ++i)
                    pairs.append({names[i], vals[i]});
                if (pairs.size() <= 6)
                    client.GetTable(s.text, pairs);
                else
                    client.GetTableTessavar1(s.text, pairs);
            }
        });
        EXPECT_TRUE(failure.isEmpty()) << s.name.toStdString() << ": " << failure.toStdString();
    }
}

TEST_F(ServerIntegration, StopsOnSigtermAndTheClientSeesASocketError)
{
    TServerMethods1Client client(&conn);
    ASSERT_EQ(client.EchoString(QStringLiteral("a")), QStringLiteral("a"));
    EXPECT_EQ(g_stack->server->stop(), 0) << g_stack->server->log().toStdString();
    EXPECT_TRUE(g_stack->server->log().contains(QStringLiteral("stopped")));
    try {
        client.EchoString(QStringLiteral("b"));
        FAIL() << "a stopped server answered";
    } catch (const EServerMethodError &e) {
        EXPECT_EQ(e.kind(), EServerMethodError::Kind::Transport);
        EXPECT_TRUE(e.message().contains(QStringLiteral("10061")) || e.message().contains(QStringLiteral("10054")))
            << e.message().toStdString();
    }
}

TEST_F(ServerIntegration, CompanyDataServiceOverHttps)
{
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
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), key, QStringLiteral("-out"), cert,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    ASSERT_TRUE(openssl.waitForFinished(60000) && openssl.exitCode() == 0) << openssl.readAllStandardError().toStdString();

    ServerProcess::Options o;
    o.database = g_stack->db.serverAccount();
    o.restCertFile = cert;
    o.restKeyFile = key;
    o.restUser = QStringLiteral("glance");
    o.restPassword = QStringLiteral("s3cret-pass");
    ServerProcess rest(o);
    QString error;
    ASSERT_TRUE(rest.start(&error)) << error.toStdString();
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
    EXPECT_EQ(data.value(QStringLiteral("PS")).toString(), QStringLiteral("inf"));
    EXPECT_EQ(data.value(QStringLiteral("Supply_and_Demand")).toArray().at(0).toArray().at(3).toInt(), 1000);
    EXPECT_EQ(data.value(QStringLiteral("kharid")).toObject().value(QStringLiteral("haghighi")).toObject()
                  .value(QStringLiteral("volume")).toInt(), 900);
    EXPECT_FALSE(data.contains(QStringLiteral("related_companies")));

    // Group 0: the company and the others of its industry.
    const CurlReply peers = get(QStringLiteral("group_id=0&tse_code=111"), QStringLiteral("glance:s3cret-pass"));
    ASSERT_EQ(peers.status, 200);
    const QJsonObject root = QJsonDocument::fromJson(peers.body).object();
    EXPECT_NE(root.value(QStringLiteral("result")).toInt(), 0);
    EXPECT_FALSE(peers.body.contains("Error"));
    const QJsonArray related = root.value(QStringLiteral("data")).toObject().value(QStringLiteral("related_companies")).toArray();
    ASSERT_EQ(related.size(), 1);
    EXPECT_EQ(related[0].toObject().value(QStringLiteral("data")).toObject().value(QStringLiteral("symbol")).toString(),
              QStringLiteral("فملي"));

    EXPECT_EQ(get(QStringLiteral("group_id=1&tse_code=111"), QStringLiteral("glance:wrong")).status, 401);
    EXPECT_EQ(get(QStringLiteral("group_id=1&tse_code=999"), QStringLiteral("glance:s3cret-pass")).status, 404);
    EXPECT_EQ(get(QStringLiteral("group_id=2&tse_code=111"), QStringLiteral("glance:s3cret-pass")).status, 400);
    EXPECT_EQ(get(QStringLiteral("group_id=1&tse_code=1'1"), QStringLiteral("glance:s3cret-pass")).status, 400);
    // The password never reaches the log.
    EXPECT_FALSE(rest.log().contains(QStringLiteral("s3cret-pass")));
    EXPECT_EQ(rest.stop(), 0);
}

TEST(ServerClientMessages, ClosedAndRefusedConnections)
{
    qremote::Connection closed;
    try {
        TServerMethods1Client client(&closed);
        FAIL();
    } catch (const EServerMethodError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Connection cannot be nil.  Make sure the connection has been opened."));
    }
    qremote::Connection refused;
    refused.setHostName(QStringLiteral("127.0.0.1"));
    refused.setPort(ServerProcess::freePort());
    qremote::Error e;
    EXPECT_FALSE(refused.open(&e));
    EXPECT_EQ(e.message, QStringLiteral("Socket Error # 10061\r\nConnection refused."));
}
