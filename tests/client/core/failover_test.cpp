// The host fail-over of the server data module against real servers: two that
// answer true, one whose data is not current (answers false), and addresses
// where nothing listens, all at one port.
#include "clienttestenv.h"

#include "client/core/coretexts.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/statements.h"
#include "platform/ui/hotspot.h"

#include <gtest/gtest.h>

namespace {

const QString Up1 = QStringLiteral("localhost"); // 127.0.0.1
const QString Up2 = QStringLiteral("127.0.0.2");
const QString False3 = QStringLiteral("127.0.0.3");
const QString Down4 = QStringLiteral("127.0.0.4");
const QString Down5 = QStringLiteral("127.0.0.5");
const QString Down6 = QStringLiteral("127.0.0.6");

class FailOver : public ::testing::Test
{
protected:
    // One port that is free on all six addresses is chosen, so the five addresses without a
    // current server either answer false or refuse. Both servers are kept as raw pointers for the
    // whole suite and deleted in TearDownTestSuite.
    static void SetUpTestSuite()
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        const quint16 port = TestServer::freePort({QStringLiteral("127.0.0.1"), Up2, False3, Down4, Down5, Down6});
        ASSERT_NE(port, 0);
        QString error;
        TestServer::Options current;
        current.listen = {QStringLiteral("127.0.0.1"), Up2};
        current.port = port;
        s_current = TestServer::start(env.database().params(), current, env.tempDir() + QStringLiteral("/failover"),
                                      &error)
                        .release();
        ASSERT_TRUE(s_current) << error.toStdString();
        TestServer::Options stale;
        stale.listen = {False3};
        stale.port = port;
        // Data-current "0" makes this server answer false to the check, so the fail-over passes
        // over it.
        stale.dataCurrent = QStringLiteral("0");
        s_stale = TestServer::start(env.database().params(), stale, env.tempDir() + QStringLiteral("/failover"), &error)
                      .release();
        ASSERT_TRUE(s_stale) << error.toStdString();
        s_port = port;
    }
    static void TearDownTestSuite()
    {
        delete s_current;
        delete s_stale;
        s_current = s_stale = nullptr;
    }

    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        savedPanel = mainFrm->serverPanelText();
    }
    void TearDown() override
    {
        // Puts back the environment's own server port, which failOver replaced with the suite's
        // port.
        env->setSetting(QStringLiteral("Server/Port"), QString::number(env->server().port()));
        mainFrm->setServerPanelText(savedPanel);
        mainFrm->Label1->setAvailable(CoreTexts::HintAccount);
        mainFrm->Label5->setAvailable(CoreTexts::HintTicket);
    }

    // A data module on the four hosts (primary name and address, alternative
    // name and address), with the draw fixed.
    std::unique_ptr<TDmServer> failOver(const QStringList &hosts, int draw)
    {
        env->setSetting(QStringLiteral("Server/Port"), QString::number(s_port));
        env->setSetting(QStringLiteral("Server/PrimaryHostName"), hosts.at(0));
        env->setSetting(QStringLiteral("Server/PrimaryAddress"), hosts.at(1));
        env->setSetting(QStringLiteral("Server/AlternativeHostName"), hosts.at(2));
        env->setSetting(QStringLiteral("Server/AlternativeAddress"), hosts.at(3));
        auto dm = std::make_unique<TDmServer>();
        // Fixes the draw that chooses the host order: 1 tries the primary entries first, and 2
        // tries the alternative entries first.
        dm->drawHostList = [draw] { return draw; };
        // The host settings are read here, so they must be set before this call. They are put back
        // to the environment's hosts right after it.
        dm->DataModuleCreate();
        // The environment's own hosts, for the tests that follow.
        for (const char *key : {"PrimaryHostName", "AlternativeHostName"})
            env->setSetting(QStringLiteral("Server/") + QLatin1String(key), QStringLiteral("localhost"));
        for (const char *key : {"PrimaryAddress", "AlternativeAddress"})
            env->setSetting(QStringLiteral("Server/") + QLatin1String(key), QStringLiteral("127.0.0.1"));
        return dm;
    }

    static inline TestServer *s_current = nullptr;
    static inline TestServer *s_stale = nullptr;
    static inline quint16 s_port = 0;
    ClientTestEnv *env = nullptr;
    QString savedPanel;
};

const QString PanelPrefix = QStringLiteral("ارتباط با سرور: Internet ");

} // namespace

// Each case gives four hosts and a draw. The expected results are the winner, the server code in
// the panel, whether the write connection was tried, and whether direct writes are marked
// unavailable. A host that answers false counts as not answering.
TEST_F(FailOver, TheFirstHostThatAnswersTrueWins)
{
    const struct
    {
        const char *name;
        QStringList hosts; // primary name, primary address, alternative name, alternative address
        int draw;
        QString host;      // the winner, empty when none
        QString code;      // the server code in the panel
        bool writesTested; // SQLConnection1 was opened as a test
        bool writesUnavailable;
    } cases[] = {
        {"draw 1, the first host answers", {Up1, Up2, Down4, Down5}, 1, Up1, QStringLiteral("loc"), true, false},
        {"draw 2 starts with the alternative", {Down4, Down5, Up1, Up2}, 2, Up1, QStringLiteral("loc"), true, true},
        {"only the fourth host answers", {Down4, Down5, Down6, Up2}, 1, Up2, QString(), true, true},
        {"a host answering false is skipped", {False3, Down4, Up2, Down5}, 1, Up2, QStringLiteral("127"), true, true},
        {"the winner is the primary address", {Down4, Up2, False3, Down5}, 1, Up2, QStringLiteral("127"), false,
         false},
        {"no host answers", {Down4, Down5, Down6, False3}, 1, QString(), QString(), true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        mainFrm->Label1->setAvailable(CoreTexts::HintAccount);
        mainFrm->Label5->setAvailable(CoreTexts::HintTicket);
        std::unique_ptr<TDmServer> dm = failOver(c.hosts, c.draw);
        EXPECT_EQ(dm->host, c.host);
        EXPECT_EQ(mainFrm->serverPanelText(), PanelPrefix + c.code);
        if (!c.host.isEmpty()) {
            EXPECT_EQ(dm->SQLConnection.hostName(), c.host);
            EXPECT_TRUE(dm->SQLConnection.isConnected());
        } else {
            // The last entry of the drawn list stays on the connection.
            EXPECT_EQ(dm->SQLConnection.hostName(), c.hosts.at(c.draw == 1 ? 3 : 1));
        }
        // The two write connections always aim at the primary address, whichever host wins.
        EXPECT_EQ(dm->SQLConnection1.hostName(), c.hosts.at(1));
        EXPECT_EQ(dm->SQLConnection2.hostName(), c.hosts.at(1));
        // A test of a reachable primary address shows as a connection made.
        const bool primaryUp = c.hosts.at(1) == Up1 || c.hosts.at(1) == Up2;
        // The write connection counts a connect only when it was tried and the primary address can
        // be reached. It is never left open after the check.
        EXPECT_EQ(dm->SQLConnection1.connectsMade() > 0, c.writesTested && primaryUp);
        EXPECT_FALSE(dm->SQLConnection1.isConnected());
        EXPECT_EQ(mainFrm->directWritesUnavailable(), c.writesUnavailable);
        if (c.writesUnavailable) {
            EXPECT_EQ(mainFrm->Label1->hint(), CoreTexts::NetworkUnavailableHint);
        }
    }
}

TEST_F(FailOver, TheDataConnectionOfTheWinnerAnswersQueries)
{
    std::unique_ptr<TDmServer> dm = failOver({False3, Up2, Down4, Down5}, 1);
    ASSERT_EQ(dm->host, Up2);
    dm->companySqlServerMethod.SetSqlText(Statements::CompaniesList);
    dm->companyCTbl.Open();
    EXPECT_GT(dm->companyCTbl.RecordCount(), 0);
}
