// Calls of the start asked for ahead of their turn: the early reply is the
// call's own, used once, only by the same call on the connection still open,
// and a failure still comes from the call itself.
#include "clienttestenv.h"

#include "client/core/coretexts.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/replyprefetch.h"
#include "client/core/sqlservermethod.h"
#include "common/servermethods1client.h"
#include "common/statements.h"
#include "platform/remote/connection.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

class ReplyPrefetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        ASSERT_TRUE(DmServer->SQLConnection.isConnected());
        const qdata::ResultSet first = env->database().query(
            QStringLiteral("select namad, name from companies order by namad asc limit 1"));
        ASSERT_EQ(first.rows.size(), 1);
        namad = first.rows.value(0, 0).toString();
        originalName = first.rows.value(0, 1).toString();
    }
    void TearDown() override
    {
        ReplyPrefetch::drop();
        rename(originalName);
    }

    void rename(const QString &name)
    {
        ASSERT_TRUE(env->database().exec(QStringLiteral("update companies set name=:name where namad=:namad"),
                                         {{QStringLiteral("name"), name}, {QStringLiteral("namad"), namad}}));
    }

    // The company list's call, as the start makes it.
    std::unique_ptr<TSqlServerMethod> companyList(const QString &sqlText = Statements::CompaniesList)
    {
        auto m = std::make_unique<TSqlServerMethod>(&DmServer->SQLConnection,
                                                    DmServer->companySqlServerMethod.ServerMethodName());
        m->SetSqlText(sqlText);
        m->ClearPairs();
        return m;
    }

    // The name the reply gives the test's company.
    QString nameIn(const qdata::ResultSet &reply) const
    {
        int namadColumn = -1, nameColumn = -1;
        for (int c = 0; c < reply.columns.size(); ++c) {
            if (reply.columns.at(c).name == QLatin1String("namad"))
                namadColumn = c;
            if (reply.columns.at(c).name == QLatin1String("name"))
                nameColumn = c;
        }
        for (qsizetype r = 0; r < reply.rows.size(); ++r) {
            if (reply.rows.value(r, namadColumn).toString() == namad)
                return reply.rows.value(r, nameColumn).toString();
        }
        return {};
    }

    ClientTestEnv *env = nullptr;
    QString namad;
    QString originalName;
    const QString changed = QStringLiteral("نام تازه");
};

TEST_F(ReplyPrefetchTest, TheEarlyReplyIsTheCallsOwnAndIsUsedOnce)
{
    auto call = companyList();
    auto small = companyList(Statements::TimeServerList);
    const qdata::ResultSet asked = call->Fetch();
    const qint64 listBytes = DmServer->SQLConnection.lastCallTimes().replyBytes;
    small->Fetch();
    const qint64 smallBytes = DmServer->SQLConnection.lastCallTimes().replyBytes;
    ASSERT_NE(smallBytes, listBytes);

    ReplyPrefetch::start(*call);
    const qdata::ResultSet early = call->Fetch();
    EXPECT_EQ(DmServer->SQLConnection.lastCallTimes().replyBytes, smallBytes) << "the call asked the server itself";
    ASSERT_EQ(early.columns.size(), asked.columns.size());
    for (int c = 0; c < asked.columns.size(); ++c) {
        EXPECT_EQ(early.columns.at(c).name, asked.columns.at(c).name);
        EXPECT_EQ(early.columns.at(c).type, asked.columns.at(c).type);
    }
    ASSERT_EQ(early.rows.size(), asked.rows.size());
    for (qsizetype r = 0; r < asked.rows.size(); ++r)
        EXPECT_EQ(early.rows.at(r), asked.rows.at(r)) << r;

    // Used once: the next call asks the server, and sees what changed.
    rename(changed);
    EXPECT_EQ(nameIn(call->Fetch()), changed);
}

TEST_F(ReplyPrefetchTest, ACallThatDiffersOrAClosedConnectionAsksTheServer)
{
    auto call = companyList();
    auto small = companyList(Statements::TimeServerList);
    const QString code = DmServer->SQLConnection.userCode();
    const struct
    {
        const char *name;
        std::function<void()> between;
        bool leftForLater; // the early reply stays for the call it was asked for
    } cases[] = {
        {"another statement", [] {}, true},
        {"another user", [] { DmServer->SQLConnection.setUserCode(QString()); }, true},
        {"a closed connection", [] { DmServer->SQLConnection.close(); }, false},
        {"a dropped reply", [] { ReplyPrefetch::drop(); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool otherStatement = QLatin1String(c.name) == QLatin1String("another statement");
        ReplyPrefetch::start(otherStatement ? *companyList(Statements::TimeServerList + QStringLiteral(" ")) : *call);
        small->Fetch();
        const qint64 smallBytes = DmServer->SQLConnection.lastCallTimes().replyBytes;
        c.between();
        call->Fetch();
        EXPECT_NE(DmServer->SQLConnection.lastCallTimes().replyBytes, smallBytes) << "served from the early call";
        DmServer->SQLConnection.setUserCode(code);
        if (!c.leftForLater) {
            // Nothing of the early call is left for a later one either.
            small->Fetch();
            call->Fetch();
            EXPECT_NE(DmServer->SQLConnection.lastCallTimes().replyBytes, smallBytes) << "a reply was left";
        }
        ReplyPrefetch::drop();
    }
    EXPECT_TRUE(DmServer->SQLConnection.isConnected());
}

TEST_F(ReplyPrefetchTest, CallsAskedForTogetherEachGetTheirOwnReply)
{
    auto list = companyList();
    auto times = companyList(Statements::TimeServerList);
    auto other = companyList(Statements::InformationByType);
    other->SetPair(1, QStringLiteral("enabled"), QStringLiteral("1"));
    other->SetPair(2, QStringLiteral("message_type"), CoreTexts::MessageTypeStop);
    const qdata::ResultSet listAsked = list->Fetch();
    const qdata::ResultSet timesAsked = times->Fetch();
    const qint64 timesBytes = DmServer->SQLConnection.lastCallTimes().replyBytes;
    other->Fetch();
    const qint64 otherBytes = DmServer->SQLConnection.lastCallTimes().replyBytes;
    ASSERT_NE(otherBytes, timesBytes);

    // Taken in the other order than asked for.
    ReplyPrefetch::start(std::vector<const TSqlServerMethod *>{list.get(), times.get()});
    const qdata::ResultSet timesEarly = times->Fetch();
    const qdata::ResultSet listEarly = list->Fetch();
    EXPECT_EQ(DmServer->SQLConnection.lastCallTimes().replyBytes, otherBytes) << "a call asked the server itself";
    ASSERT_EQ(timesEarly.rows.size(), timesAsked.rows.size());
    for (qsizetype r = 0; r < timesAsked.rows.size(); ++r)
        EXPECT_EQ(timesEarly.rows.at(r), timesAsked.rows.at(r)) << r;
    ASSERT_EQ(listEarly.rows.size(), listAsked.rows.size());
    for (qsizetype r = 0; r < listAsked.rows.size(); ++r)
        EXPECT_EQ(listEarly.rows.at(r), listAsked.rows.at(r)) << r;
    times->Fetch();
    EXPECT_EQ(DmServer->SQLConnection.lastCallTimes().replyBytes, timesBytes);
}

TEST_F(ReplyPrefetchTest, AServerThatCannotBeReachedFailsEveryEarlyCallAtOnce)
{
    const quint16 port = TestServer::freePort({QStringLiteral("127.0.0.1")});
    ASSERT_NE(port, 0);
    qremote::Connection nowhere;
    nowhere.setHostName(QStringLiteral("127.0.0.1"));
    nowhere.setPort(port);
    TSqlServerMethod a(&nowhere, DmServer->companySqlServerMethod.ServerMethodName());
    a.SetSqlText(Statements::CompaniesList);
    TSqlServerMethod b(&nowhere, DmServer->companySqlServerMethod.ServerMethodName());
    b.SetSqlText(Statements::TimeServerList);
    ReplyPrefetch::start(std::vector<const TSqlServerMethod *>{&a, &b});
    EXPECT_FALSE(ReplyPrefetch::take(a).has_value());
    EXPECT_FALSE(ReplyPrefetch::take(b).has_value());
    // The call itself fails as it does without the early one.
    EXPECT_THROW(a.Fetch(), EServerMethodError);
}

TEST_F(ReplyPrefetchTest, AFailureComesFromTheCallItselfWithItsOwnError)
{
    auto refused = companyList(QStringLiteral("select * from accounts where 1=0 or name=:x"));
    QString plainMessage;
    int plainStatus = 0;
    try {
        refused->Fetch();
        FAIL() << "the server ran a statement outside its list";
    } catch (const EServerMethodError &e) {
        plainMessage = e.message();
        plainStatus = e.httpStatus();
    }
    ReplyPrefetch::start(*refused);
    try {
        refused->Fetch();
        FAIL() << "the server ran a statement outside its list";
    } catch (const EServerMethodError &e) {
        EXPECT_EQ(e.message(), plainMessage);
        EXPECT_EQ(e.httpStatus(), plainStatus);
    }
}

} // namespace
