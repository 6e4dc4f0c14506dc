// Calls of the start asked for ahead of their turn: the early reply is the
// call's own, used once, only by the same call on the connection still open,
// and a failure still comes from the call itself.
#include "clienttestenv.h"

#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/replyprefetch.h"
#include "client/core/sqlservermethod.h"
#include "common/servermethods1client.h"
#include "common/statements.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Pins one company, the one with the smallest namad, so every test renames the same row. TearDown
// puts its name back even when a test fails partway through.
class ReplyPrefetchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        // ASSERT in SetUp skips the test body when the data connection is down, since every check
        // here asks the server through it.
        ASSERT_TRUE(DmServer->SQLConnection.isConnected());
        const qdata::ResultSet first = env->database().query(
            QStringLiteral("select namad, name from companies order by namad asc limit 1"));
        // The query has "limit 1", so anything other than one row means the companies table is
        // empty.
        ASSERT_EQ(first.rows.size(), 1);
        namad = first.rows.value(0, 0).toString();
        originalName = first.rows.value(0, 1).toString();
    }
    void TearDown() override
    {
        // An early reply left by a failed test is dropped so it cannot answer a call in the next
        // test.
        ReplyPrefetch::drop();
        rename(originalName);
    }

    void rename(const QString &name)
    {
        // A failed ASSERT here returns only from this helper, not from the calling test.
        ASSERT_TRUE(env->database().exec(QStringLiteral("update companies set name=:name where namad=:namad"),
                                         {{QStringLiteral("name"), name}, {QStringLiteral("namad"), namad}}));
    }

    // The company list's call, as the start makes it.
    std::unique_ptr<TSqlServerMethod> companyList(const QString &sqlText = Statements::CompaniesList)
    {
        // Each call is built fresh on the main connection under the company method's name.
        // ClearPairs leaves it with no parameters, so two calls with the same text ask for the
        // same thing.
        auto m = std::make_unique<TSqlServerMethod>(&DmServer->SQLConnection,
                                                    DmServer->companySqlServerMethod.ServerMethodName());
        m->SetSqlText(sqlText);
        m->ClearPairs();
        return m;
    }

    // The name the reply gives the test's company.
    QString nameIn(const qdata::ResultSet &reply) const
    {
        // Columns are found by name, so the helper does not depend on the order of the columns in
        // the reply.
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
        // An empty string results when no row carries the test's namad.
        return {};
    }

    ClientTestEnv *env = nullptr;
    QString namad;
    QString originalName;
    // A name the pinned company does not have at the start, so a Fetch that shows it must have
    // reached the database after rename.
    const QString changed = QStringLiteral("نام تازه");
};

// Both calls are made fresh, so nothing is left over from earlier tests. The reply size of the
// last call serves as a fingerprint of which statement last went to the server. The ASSERT_NE
// guards that use: if both statements gave the same size, the later checks could not tell the
// calls apart.
TEST_F(ReplyPrefetchTest, TheEarlyReplyIsTheCallsOwnAndIsUsedOnce)
{
    auto call = companyList();
    auto small = companyList(Statements::TimeServerList);
    const qdata::ResultSet asked = call->Fetch();
    const qint64 listBytes = DmServer->SQLConnection.lastCallTimes().replyBytes;
    small->Fetch();
    const qint64 smallBytes = DmServer->SQLConnection.lastCallTimes().replyBytes;
    // After start, the test expects lastCallTimes to still show the small statement's size once
    // the call has fetched. That means neither the early request nor the call served from it left
    // a new figure, so a changed figure means the call asked the server itself.
    ASSERT_NE(smallBytes, listBytes);

    ReplyPrefetch::start(*call);
    const qdata::ResultSet early = call->Fetch();
    EXPECT_EQ(DmServer->SQLConnection.lastCallTimes().replyBytes, smallBytes) << "the call asked the server itself";
    // The early reply must match the plain one column by column in name and type, and row by row
    // in value. So it is the call's own reply, not another statement's.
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
    // rename writes to the database directly, so only a real request can see the new name. Seeing
    // it proves the early reply was used up by the previous Fetch.
    EXPECT_EQ(nameIn(call->Fetch()), changed);
}

TEST_F(ReplyPrefetchTest, ACallThatDiffersOrAClosedConnectionAsksTheServer)
{
    auto call = companyList();
    auto small = companyList(Statements::TimeServerList);
    const QString code = DmServer->SQLConnection.userCode();
    // Each case asks ahead, fingerprints with the small statement, runs between, and then checks
    // that the call still reached the server. leftForLater marks the cases where the early reply
    // must still be there afterwards, so the second check is skipped for them.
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
        // The early request for the "another statement" case is the time-server statement with a
        // trailing space. It matches neither the call's text nor the small statement's, so the
        // small fetch cannot use it up, and the call must not take a reply whose text differs.
        const bool otherStatement = QLatin1String(c.name) == QLatin1String("another statement");
        ReplyPrefetch::start(otherStatement ? *companyList(Statements::TimeServerList + QStringLiteral(" ")) : *call);
        small->Fetch();
        const qint64 smallBytes = DmServer->SQLConnection.lastCallTimes().replyBytes;
        c.between();
        call->Fetch();
        EXPECT_NE(DmServer->SQLConnection.lastCallTimes().replyBytes, smallBytes) << "served from the early call";
        // The user code is put back after every case, not only the one that cleared it. This keeps
        // the next case and the later fetches on the signed-in user.
        DmServer->SQLConnection.setUserCode(code);
        // Only a closed connection or a drop must leave nothing. In the other two cases the reply
        // is still waiting for its own call and user, so a second fetch would be served from it.
        if (!c.leftForLater) {
            // Nothing of the early call is left for a later one either.
            small->Fetch();
            call->Fetch();
            EXPECT_NE(DmServer->SQLConnection.lastCallTimes().replyBytes, smallBytes) << "a reply was left";
        }
        // This clears what the left-for-later cases keep, so each case starts with no early reply.
        ReplyPrefetch::drop();
    }
    // Even after the closed-connection case, the connection must be open again once the loop ends.
    EXPECT_TRUE(DmServer->SQLConnection.isConnected());
}

TEST_F(ReplyPrefetchTest, AFailureComesFromTheCallItselfWithItsOwnError)
{
    // A statement the server does not run, so the call fails. The error of a plain fetch is
    // recorded to compare against.
    auto refused = companyList(QStringLiteral("select * from accounts where 1=0 or name=:x"));
    QString plainMessage;
    int plainStatus = 0;
    try {
        refused->Fetch();
        // FAIL() ends the test here, since the refusal is the premise of everything after.
        FAIL() << "the server ran a statement outside its list";
    } catch (const EServerMethodError &e) {
        plainMessage = e.message();
        plainStatus = e.httpStatus();
    }
    // With an early request made for the same failing call, Fetch must still throw
    // EServerMethodError, with the same message and HTTP status as without it. The failure is
    // neither swallowed nor replaced by another error.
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
