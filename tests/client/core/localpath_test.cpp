// The local data path: the local data module on the test database's
// "vuduvavu" (the demo market and one company, "محلي", that the server does
// not have), the F2 switch of the start window and the connections that
// follow the path.
#include "clienttestenv.h"

#include "client/core/appexception.h"
#include "client/core/coretexts.h"
#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/startfrm.h"
#include "common/errors.h"
#include "common/settings.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString LocalOnly = QStringLiteral("محلي");

class LocalPath : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        env->messages().clear();
        mainFrm->Server_type = QStringLiteral("Internet");
        mainFrm->followDataPath();
    }

    void TearDown() override
    {
        mainFrm->Server_type = QStringLiteral("Internet");
        for (qdata::DataSet *ds : Dm->tablesAndQueries())
            ds->Close();
        mainFrm->followDataPath();
        env->messages().clear();
    }

    // The symbols of a dataset's view, in order.
    static QStringList symbols(qdata::DataSet &ds)
    {
        QStringList out;
        const int field = ds.FieldIndex(QStringLiteral("namad"));
        for (int row = 0; row < ds.RecordCount(); ++row)
            out << ds.TextAt(row, field);
        return out;
    }

    ClientTestEnv *env = nullptr;
};

TEST_F(LocalPath, TheModuleStartsClosedOnTheServerPath)
{
    EXPECT_FALSE(Dm->Connected());
    for (qdata::DataSet *ds : Dm->tablesAndQueries())
        EXPECT_FALSE(ds->Active()) << ds->objectName().toStdString();
}

TEST_F(LocalPath, F2TwiceShowsTwoBoxesAndTheConnectionsFollow)
{
    QTest::keyClick(startFrm, Qt::Key_F2);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
    EXPECT_TRUE(Dm->Connected());
    EXPECT_FALSE(DmServer->SQLConnection.isConnected());
    // Every table and query is open, and they read the local database.
    for (qdata::DataSet *ds : Dm->tablesAndQueries())
        EXPECT_TRUE(ds->Active()) << ds->objectName().toStdString();
    Dm->companyTbl.SetMasterSource(nullptr);
    EXPECT_TRUE(symbols(Dm->companyTbl).contains(LocalOnly));
    Dm->companyTbl.SetMasterSource(&Dm->industryTbl);
    EXPECT_TRUE(symbols(Dm->tessavarQry).contains(LocalOnly));
    EXPECT_TRUE(symbols(Dm->seasonQry).contains(LocalOnly));
    EXPECT_TRUE(symbols(Dm->tradeQry).contains(LocalOnly));

    QTest::keyClick(startFrm->Edit1, Qt::Key_F2);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Internet"));
    EXPECT_FALSE(Dm->Connected());
    EXPECT_TRUE(DmServer->SQLConnection.isConnected());

    ASSERT_EQ(env->messages().count(), 2);
    EXPECT_EQ(env->messages().at(0).kind, qui::MessageKind::Information);
    EXPECT_EQ(env->messages().at(0).text, QStringLiteral("نوع ارتباط با سرور: Local"));
    EXPECT_EQ(env->messages().at(1).kind, qui::MessageKind::Information);
    EXPECT_EQ(env->messages().at(1).text, QStringLiteral("نوع ارتباط با سرور: Internet"));
}

TEST_F(LocalPath, AnOrdinaryKeyInTheMainWindowReopensTheLocalConnection)
{
    mainFrm->Server_type = QStringLiteral("Local");
    Dm->CloseConnection();
    ASSERT_TRUE(DmServer->SQLConnection.isConnected());

    // F2 does nothing in the main window.
    QTest::keyClick(mainFrm, Qt::Key_F2);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
    EXPECT_FALSE(Dm->Connected());
    EXPECT_TRUE(DmServer->SQLConnection.isConnected());

    QTest::keyClick(mainFrm, Qt::Key_A);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
    EXPECT_TRUE(Dm->Connected());
    EXPECT_FALSE(DmServer->SQLConnection.isConnected());
    // The main window's keys only set the connections; the start window opens the data.
    EXPECT_FALSE(Dm->companyTbl.Active());
    EXPECT_EQ(env->messages().count(), 0);
}

TEST_F(LocalPath, AServerScreenStillReadsTheServerOnTheLocalPath)
{
    QTest::keyClick(startFrm, Qt::Key_F2);
    ASSERT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
    ASSERT_FALSE(DmServer->SQLConnection.isConnected());

    env->reloadCompanies();
    EXPECT_TRUE(DmServer->SQLConnection.isConnected());
    DmServer->companyCTbl.SetFiltered(false);
    const QStringList server = symbols(DmServer->companyCTbl);
    EXPECT_FALSE(server.isEmpty());
    EXPECT_FALSE(server.contains(LocalOnly));
}

TEST_F(LocalPath, TheKeepAliveIsSkippedOnlyOnTheLocalPath)
{
    DmServer->SQLConnection.close();
    mainFrm->Server_type = QStringLiteral("Local");
    EXPECT_NO_THROW(mainFrm->Timer1Timer());
    EXPECT_FALSE(DmServer->SQLConnection.isConnected());

    // On the server path the tick does call the server, and a closed data
    // connection fails it.
    mainFrm->Server_type = QStringLiteral("Internet");
    EXPECT_ANY_THROW(mainFrm->Timer1Timer());
    mainFrm->followDataPath();
    EXPECT_NO_THROW(mainFrm->Timer1Timer());
}

TEST_F(LocalPath, AnUnusableLocalDatabaseGivesTheGenericMessageAndThePathStaysLocal)
{
    const QString passwordFile = Settings::value(QStringLiteral("Local/PasswordFile"));
    const QString port = Settings::value(QStringLiteral("Local/Port"));
    const QString socket = Settings::value(QStringLiteral("Local/Socket"));
    const QString sharedCopy = env->tempDir() + QStringLiteral("/shared.password");
    QFile::remove(sharedCopy);
    ASSERT_TRUE(QFile::copy(passwordFile, sharedCopy));
    QFile::setPermissions(sharedCopy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther);

    const struct
    {
        const char *what;
        QString key;
        QString value;
        QString original;
        const char *messagePart;
    } cases[] = {
        {"stopped", QStringLiteral("Local/Port"), QString::number(TestServer::freePort({QStringLiteral("127.0.0.1")})),
         port, "127.0.0.1"},
        {"readable password file", QStringLiteral("Local/PasswordFile"), sharedCopy, passwordFile,
         "readable by its owner only"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        env->messages().clear();
        env->setSetting(QStringLiteral("Local/Socket"), QString());
        env->setSetting(c.key, c.value);
        QString raised;
        try {
            startFrm->FormKeyDown(Qt::Key_F2);
        } catch (const std::exception &e) {
            raised = QString::fromUtf8(e.what());
        }
        env->setSetting(c.key, c.original);
        env->setSetting(QStringLiteral("Local/Socket"), socket);
        ASSERT_FALSE(raised.isEmpty());
        EXPECT_TRUE(raised.contains(QLatin1String(c.messagePart))) << raised.toStdString();
        EXPECT_FALSE(isLostConnectionMessage(raised)) << raised.toStdString();
        EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
        EXPECT_FALSE(Dm->Connected());
        // The server connection was not touched by the failed switch.
        EXPECT_TRUE(DmServer->SQLConnection.isConnected());

        AppException(raised);
        ASSERT_EQ(env->messages().count(), 2);
        EXPECT_EQ(env->messages().at(0).text, QStringLiteral("نوع ارتباط با سرور: Local"));
        EXPECT_EQ(env->messages().at(1).text, genericErrorText(raised));
        EXPECT_TRUE(env->messages().at(1).text.startsWith(CoreTexts::GenericErrorPrefix));

        // Back to the server path.
        mainFrm->Server_type = QStringLiteral("Internet");
        mainFrm->followDataPath();
    }
}

} // namespace
