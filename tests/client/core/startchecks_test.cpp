// The start-up checks of the start window and the main window's steps after
// the sign-in, against the real server and database.
#include "clienttestenv.h"
#include "sntpresponder.h"

#include "client/core/coretexts.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/panelstatusbar.h"
#include "client/core/programexit.h"
#include "client/core/splashform.h"
#include "client/core/startfrm.h"
#include "client/core/usercodestore.h"
#include "client/screening/basketlist.h"
#include "client/screening/myquarvelfrm.h"
#include "common/pdate.h"
#include "common/sysfuncs.h"
#include "platform/sys/buildinfo.h"
#include "platform/sys/connectivity.h"
#include "platform/sys/display.h"
#include "platform/sys/syslanguage.h"
#include "platform/ui/modal.h"
#include "platform/ui/waitbox.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

// The show_type and message_type values as stored in the information table. They must match the
// database text exactly, since the start window picks rows by them.
const QString OnStart = QStringLiteral("ورود به نرم افزار");
const QString Update = QStringLiteral("آپديت جديد");
const QString Stop = QStringLiteral("توقف براي مدت محدود");
const QString MainPage = QStringLiteral("صفحه اصلی");

class StartChecks : public ::testing::Test
{
protected:
    // The information and TimeServer tables are saved once before the suite, because the tests
    // delete and rewrite both.
    static void SetUpTestSuite()
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        s_information = env.database().query(QStringLiteral("select enabled, show_type, message_type, message, other from information"));
        s_timeServers = env.database().query(QStringLiteral("select NUM, server_url from TimeServer"));
    }
    static void TearDownTestSuite()
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        env.database().exec(QStringLiteral("delete from information"));
        // The saved rows go back in the column order of the select, which is the order of
        // insertNotice's parameters.
        for (const auto &row : s_information.rows)
            insertNotice(row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                         row.value(3).toString(), row.value(4).toString());
        env.database().exec(QStringLiteral("delete from TimeServer"));
        for (const auto &row : s_timeServers.rows)
            env.database().exec(QStringLiteral("insert into TimeServer (NUM, server_url) values (:n, :u)"),
                                {{QStringLiteral("n"), row.value(0)}, {QStringLiteral("u"), row.value(1)}});
    }

    // A test observes the end of the program through the end counter, instead of the program
    // ending. The screen, language and connection are set so that each check passes unless a test
    // changes one.
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        env->messages().clear();
        ends = 0;
        setEndProgramHandler([this] { ++ends; });
        qsys::setMonitorSizeOverride(QSize(1920, 1080));
        qsys::setSysLanguageNameOverride(QStringLiteral("Persian"));
        qsys::setConnectedOverride(true);
        savedTime = startFrm->interntetTime;
        // Only the latest-version row, unless a test adds more.
        env->database().exec(QStringLiteral("delete from information"));
        // This enabled start row of the update type holds the latest version in message. Its other
        // column holds the download address that the mismatch dialog shows.
        insertNotice(QStringLiteral("1"), OnStart, Update, QStringLiteral("3.4.0.0"), QStringLiteral("https://quarvel.example/download"));
    }
    void TearDown() override
    {
        // nullopt puts back the real screen, language, connection and build values for the next
        // test.
        qsys::setMonitorSizeOverride(std::nullopt);
        qsys::setSysLanguageNameOverride(std::nullopt);
        qsys::setConnectedOverride(std::nullopt);
        qsys::setBuildVersionOverride(std::nullopt);
        setEndProgramHandler([] {});
        startFrm->interntetTime = savedTime;
        startFrm->showFontsWindow = {};
        mainFrm->need_upgrade = false;
        mainFrm->serverVer.clear();
        // SQLConnection's host is put back and reopened after breakDataConnection.
        // SQLConnection2's host is put back after the time-server tests pointed it elsewhere.
        DmServer->SQLConnection.setHostName(QStringLiteral("localhost"));
        DmServer->SQLConnection.open();
        DmServer->SQLConnection2.setHostName(QStringLiteral("127.0.0.1"));
    }

    static void insertNotice(const QString &enabled, const QString &showType, const QString &type,
                             const QString &message, const QString &other = QString())
    {
        ClientTestEnv::instance().database().exec(
            QStringLiteral("insert into information (enabled, show_type, message_type, message, other) "
                           "values (:e, :s, :t, :m, :o)"),
            {{QStringLiteral("e"), enabled}, {QStringLiteral("s"), showType}, {QStringLiteral("t"), type},
             {QStringLiteral("m"), message}, {QStringLiteral("o"), other}});
    }
    void setTimeServers(const QStringList &hosts)
    {
        env->database().exec(QStringLiteral("delete from TimeServer"));
        // Hosts are numbered from 1 in list order, which is the order the tests expect them to be
        // asked.
        for (int i = 0; i < hosts.size(); ++i)
            env->database().exec(QStringLiteral("insert into TimeServer (NUM, server_url) values (:n, :u)"),
                                 {{QStringLiteral("n"), i + 1}, {QStringLiteral("u"), hosts.at(i)}});
    }
    // The data connection to an address where nothing listens.
    void breakDataConnection()
    {
        // The connection is closed first, so the next query has to connect again and reaches the
        // new address.
        DmServer->SQLConnection.close();
        DmServer->SQLConnection.setHostName(QStringLiteral("127.0.0.9"));
    }

    static inline qdata::ResultSet s_information;
    static inline qdata::ResultSet s_timeServers;
    ClientTestEnv *env = nullptr;
    // The number of times the end-program handler was called during the test.
    int ends = 0;
    double savedTime = 0;
};

} // namespace

TEST_F(StartChecks, ScreensBelow1270By760GetTheResolutionMessage)
{
    const struct
    {
        int width, height;
        bool message;
    } cases[] = {{1280, 720, true}, {1270, 760, false}, {1269, 1024, true}, {1920, 759, true}, {1366, 768, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.width).arg(c.height).toStdString());
        env->messages().clear();
        qsys::setMonitorSizeOverride(QSize(c.width, c.height));
        startFrm->checkScreenSize();
        ASSERT_EQ(env->messages().count(), c.message ? 1 : 0);
        if (c.message) {
            EXPECT_EQ(env->messages().last().kind, qui::MessageKind::NoButtons);
            // The message gives the height first and the width second. It ends the program in no
            // case: ends stays 0.
            EXPECT_EQ(env->messages().last().text,
                      QStringLiteral("خطا: حداقل رزولوشن صفحه نمایش برای استفاده از نرم افزار باید 768*1280 پیکسل باشد.              \r\n"
                                     "ابعاد صفحه نمایش شما: %1 * %2").arg(c.height).arg(c.width));
        }
    }
    EXPECT_EQ(ends, 0);
}

TEST_F(StartChecks, ANonPersianSystemShowsTheFontsWindowWithTheLanguageInCapitals)
{
    const struct
    {
        const char *language;
        const char *shown; // nullptr: no fonts window
    } cases[] = {{"English", "ENGLISH"}, {"German", "GERMAN"}, {"Persian", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        QStringList shown;
        // The hook records the name instead of opening the fonts window. The name is the system
        // language upper-cased, and Persian shows nothing.
        startFrm->showFontsWindow = [&shown](const QString &name) { shown.append(name); };
        qsys::setSysLanguageNameOverride(QString::fromLatin1(c.language));
        startFrm->checkLanguage();
        EXPECT_EQ(shown, c.shown ? QStringList{QString::fromLatin1(c.shown)} : QStringList());
    }
}

TEST_F(StartChecks, NoInternetEndsTheProgramBeforeAnyServerQuery)
{
    qsys::setConnectedOverride(false);
    // The data set is closed beforehand. Its still being inactive afterwards shows the check ended
    // before any query was sent.
    DmServer->informClientDataSet.Close();
    EXPECT_EQ(startFrm->runChecks(), TstartFrm::Outcome::Ended);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
    EXPECT_EQ(env->messages().last().text, QStringLiteral("ارتباط اینترنتی برقرار نیست، بررسی بفرمایید."));
    EXPECT_FALSE(DmServer->informClientDataSet.Active());
}

TEST_F(StartChecks, StartNoticesAreShownOneByOne)
{
    // Only enabled rows shown at start count, and the update row is not shown as a notice. Of the
    // four added here, just the first two appear, in insertion order, each as a type line, a blank
    // line, then the message.
    insertNotice(QStringLiteral("1"), OnStart, QStringLiteral("اطلاعیه"), QStringLiteral("بازار فردا تعطیل است."));
    insertNotice(QStringLiteral("1"), OnStart, QStringLiteral("هشدار"), QStringLiteral("نماد فولاد متوقف شد."));
    insertNotice(QStringLiteral("0"), OnStart, QStringLiteral("اطلاعیه"), QStringLiteral("disabled"));
    insertNotice(QStringLiteral("1"), MainPage, QStringLiteral("اطلاعیه"), QStringLiteral("after sign-in"));
    EXPECT_EQ(startFrm->showStartNotices(), TstartFrm::Outcome::Passed);
    ASSERT_EQ(env->messages().count(), 2);
    EXPECT_EQ(env->messages().at(0).kind, qui::MessageKind::Notice);
    EXPECT_EQ(env->messages().at(0).text, QStringLiteral("نوع پیام: اطلاعیه\r\n\r\nبازار فردا تعطیل است."));
    EXPECT_EQ(env->messages().at(1).text, QStringLiteral("نوع پیام: هشدار\r\n\r\nنماد فولاد متوقف شد."));
    EXPECT_EQ(ends, 0);
}

TEST_F(StartChecks, AFailingNoticeOrVersionQueryEndsTheProgram)
{
    // Each check gets a freshly broken connection and a reset counter, since TearDown runs only
    // after the whole loop.
    for (auto check : {&TstartFrm::showStartNotices, &TstartFrm::checkVersion}) {
        env->messages().clear();
        ends = 0;
        breakDataConnection();
        EXPECT_EQ((startFrm->*check)(), TstartFrm::Outcome::Ended);
        EXPECT_EQ(ends, 1);
        ASSERT_EQ(env->messages().count(), 1);
        EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
        EXPECT_EQ(env->messages().last().text,
                  QStringLiteral("دریافت اطلاعات از سرور مقدور نیست، ارتباط اینترنتی خود را بررسی بفرمایید."));
    }
}

TEST_F(StartChecks, AMaintenanceStopEndsTheProgramAfterItsNotice)
{
    // Without a stop row the check passes silently.
    EXPECT_EQ(startFrm->checkMaintenanceStop(), TstartFrm::Outcome::Passed);
    EXPECT_EQ(env->messages().count(), 0);

    insertNotice(QStringLiteral("1"), OnStart, Stop, QStringLiteral("سرور تا ساعت ۱۴ در دسترس نیست."));
    insertNotice(QStringLiteral("1"), OnStart, Stop, QStringLiteral("second stop"));
    // With two stop rows, only the first one's notice is shown, the program ends once, and the
    // type line shown is a longer wording than the stored message_type.
    EXPECT_EQ(startFrm->checkMaintenanceStop(), TstartFrm::Outcome::Ended);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Notice);
    EXPECT_EQ(env->messages().last().text,
              QStringLiteral("نوع پیام: توقف نرم افزار براي مدت محدود\r\n\r\nسرور تا ساعت ۱۴ در دسترس نیست."));
}

TEST_F(StartChecks, TheServerClockGivesTheCurrentTime)
{
    // This responder would answer with the current time but must get no request. The server clock
    // answers first, so no time server is asked.
    SntpResponder never(QStringLiteral("127.0.0.7"), 0, QDateTime::currentMSecsSinceEpoch());
    ASSERT_TRUE(never.ok());
    SysFuncs::setTimeServerPort(never.port());
    setTimeServers({QStringLiteral("127.0.0.7")});
    startFrm->interntetTime = 0;
    const double before = DateTimeFromQDateTime(QDateTime::currentDateTime());
    EXPECT_EQ(startFrm->fixCurrentTime(), TstartFrm::Outcome::Passed);
    // The time must be within 10/86400 of the time taken just before the call, and SQLConnection2
    // is still not connected afterwards.
    EXPECT_NEAR(startFrm->interntetTime, before, 10.0 / 86400);
    EXPECT_EQ(never.requests(), 0);
    EXPECT_FALSE(DmServer->SQLConnection2.isConnected());
}

TEST_F(StartChecks, WithoutTheServerClockTheTimeServersAreAskedInOrder)
{
    const qint64 answer = QDateTime(QDate(2024, 3, 20), QTime(12, 30, 0), Qt::UTC).toMSecsSinceEpoch();
    SntpResponder answering(QStringLiteral("127.0.0.8"), 0, answer);
    ASSERT_TRUE(answering.ok());
    // The silent responder is on another loopback address with the same port. The single port
    // given to SysFuncs therefore reaches both, and it answers no request.
    SntpResponder silent(QStringLiteral("127.0.0.7"), answering.port(), 0);
    ASSERT_TRUE(silent.ok());
    SysFuncs::setTimeServerPort(answering.port());
    // The short timeout keeps each silent wait brief.
    SysFuncs::setTimeServerTimeoutMs(400);
    const double expected = DateTimeFromQDateTime(QDateTime::fromMSecsSinceEpoch(answer));

    const struct
    {
        const char *name;
        QStringList hosts;
        bool passes;
    } cases[] = {
        {"the first is silent, the second answers",
         {QStringLiteral("127.0.0.7"), QStringLiteral("127.0.0.8"), QStringLiteral("127.0.0.7")}, true},
        {"none answers", {QStringLiteral("127.0.0.7"), QStringLiteral("127.0.0.6")}, false},
        {"the list is empty", {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        env->messages().clear();
        ends = 0;
        setTimeServers(c.hosts);
        // SQLConnection2 is pointed where nothing listens, so the server clock fails and the
        // listed time servers are tried.
        DmServer->SQLConnection2.setHostName(QStringLiteral("127.0.0.9"));
        const int silentBefore = silent.requests();
        const TstartFrm::Outcome outcome = startFrm->fixCurrentTime();
        if (c.passes) {
            EXPECT_EQ(outcome, TstartFrm::Outcome::Passed);
            EXPECT_NEAR(startFrm->interntetTime, expected, 2.0 / 86400);
            // The third host is never asked.
            EXPECT_EQ(silent.requests() - silentBefore, 1);
            EXPECT_EQ(env->messages().count(), 0);
        } else {
            EXPECT_EQ(outcome, TstartFrm::Outcome::Ended);
            EXPECT_EQ(ends, 1);
            ASSERT_EQ(env->messages().count(), 1);
            EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
            // Both failing cases give the same fixed text. Its date part is whatever was received,
            // which is the same when nothing answered.
            EXPECT_EQ(env->messages().last().text,
                      QStringLiteral("تماس با سرور زمانی مقدور نیست، مجددا تلاش نمایید.\r\nتاریخ دریافتی: 30/12/1899"));
        }
    }
    // The timeout and port are put back for later tests.
    SysFuncs::setTimeServerTimeoutMs(5000);
    SysFuncs::setTimeServerPort(123);
}

TEST_F(StartChecks, AnOlderProgramThanTheLatestVersionShowsTheMismatchDialog)
{
    const struct
    {
        qsys::BuildVersion own;
        const char *latest;
        bool upgrade;
    } cases[] = {
        {{3, 3, 9, 9}, "3.4.1.0", true},
        {{3, 4, 0, 0}, "3.4.1.0", false},
        {{3, 5, 0, 0}, "3.4.1.0", false},
        {{2, 9, 0, 0}, "3.0.0.0", true},
        {{3, 3, 9, 9}, "3.4", false}, // cannot be compared: no conflict
    };
    for (const auto &c : cases) {
        const QString own = QStringLiteral("%1.%2.%3.%4").arg(c.own.major).arg(c.own.minor).arg(c.own.release).arg(c.own.build);
        SCOPED_TRACE(own.toStdString() + " against " + c.latest);
        env->messages().clear();
        qsys::setBuildVersionOverride(c.own);
        // The update row's message is replaced by the case's latest version.
        env->database().exec(QStringLiteral("update information set message=:m where message_type=:t"),
                             {{QStringLiteral("m"), QString::fromLatin1(c.latest)}, {QStringLiteral("t"), Update}});
        EXPECT_EQ(startFrm->checkVersion(), TstartFrm::Outcome::Passed);
        // serverVer takes the row's value in every case, even when it cannot be compared.
        EXPECT_EQ(mainFrm->serverVer, QString::fromLatin1(c.latest));
        EXPECT_EQ(mainFrm->need_upgrade, c.upgrade);
        ASSERT_EQ(env->messages().count(), c.upgrade ? 1 : 0);
        if (c.upgrade) {
            EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Notice);
            EXPECT_EQ(env->messages().last().text,
                      QStringLiteral("نوع پیام: عدم مطابقت نسخه نرم افزار\r\n\r\n"
                                     "نسخه نرم افزار شما با آخرین نسخه موجود مطابقت ندارد. \r\n"
                                     "برای استفاده از تمامی امکانات نرم افزار از نسخه بروز استفاده نمایید. \r\n"
                                     "نسخه فعلی: ")
                          + own + QStringLiteral("\r\nآخرین نسخه: ") + QString::fromLatin1(c.latest)
                          + QStringLiteral("\r\n\r\nآخرین نسخه را از سایت زیر دانلود فرمایید: \r\n"
                                           "https://quarvel.example/download\r\n\r\n"
                                           "یا از طریق منوی \"بروز رسانی ها\" نسخه جدید را نصب کنید. "));
        }
    }
    EXPECT_EQ(ends, 0);
}

TEST_F(StartChecks, WithoutAVersionRowNothingNeedsAnUpgrade)
{
    env->database().exec(QStringLiteral("delete from information"));
    qsys::setBuildVersionOverride(qsys::BuildVersion{1, 0, 0, 0});
    EXPECT_EQ(startFrm->checkVersion(), TstartFrm::Outcome::Passed);
    EXPECT_TRUE(mainFrm->serverVer.isEmpty());
    EXPECT_FALSE(mainFrm->need_upgrade);
    EXPECT_EQ(env->messages().count(), 0);
}

TEST_F(StartChecks, AllChecksPassAdvanceTheSplashAndLoadTheCompanies)
{
    TSplashForm splash;
    splash.showNow();
    // The splash lives on the stack, so SplashForm is cleared as soon as runChecks returns. Later
    // code must not reach a destroyed form.
    SplashForm = &splash;
    DmServer->companyCTbl.Close();
    const TstartFrm::Outcome outcome = startFrm->runChecks();
    SplashForm = nullptr;
    EXPECT_EQ(outcome, TstartFrm::Outcome::Passed);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(env->messages().count(), 0);
    // A full pass leaves the progress bar at 5 and the label at 44, hides the splash, and reopens
    // the company table that was closed beforehand with every company row.
    EXPECT_EQ(splash.ProgressBar1->value(), 5);
    EXPECT_EQ(splash.Label1->text(), QStringLiteral("44"));
    EXPECT_FALSE(splash.isVisible());
    ASSERT_TRUE(DmServer->companyCTbl.Active());
    EXPECT_EQ(DmServer->companyCTbl.FieldCount(), 19);
    const qdata::ResultSet count = env->database().query(QStringLiteral("select count(*) from companies"));
    EXPECT_EQ(DmServer->companyCTbl.RecordCount(), count.rows.value(0).value(0).toInt());
}

TEST_F(StartChecks, TheStartWindowRunsTheChecksAndClosesSignedIn)
{
    ASSERT_TRUE(UserCodeStore::save(env->dataFolder(), ClientTestEnv::demoUserCode()));
    mainFrm->u_order_id.clear();
    // The date panel is reset first, so its text afterwards comes from this run's internet time.
    mainFrm->writeDatePanel(0);
    // showModal runs the whole start window. The checks pass and the stored demo code signs in,
    // which accepts the dialog.
    EXPECT_EQ(qui::showModal(startFrm), QDialog::Accepted);
    EXPECT_EQ(mainFrm->u_order_id, ClientTestEnv::demoUserCode());
    EXPECT_EQ(mainFrm->StatusBar1->panelText(TmainFrm::DatePanel),
              QStringLiteral("تاریخ : ") + GerToPersian(startFrm->interntetTime));
    EXPECT_EQ(mainFrm->StatusBar1->panelText(TmainFrm::VersionPanel), mainFrm->versionPanelText());
}

TEST_F(StartChecks, AnEndingCheckClosesTheStartWindowWithoutSigningIn)
{
    qsys::setConnectedOverride(false);
    mainFrm->u_order_id.clear();
    EXPECT_EQ(qui::showModal(startFrm), QDialog::Rejected);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(mainFrm->u_order_id.isEmpty());
    // The start window ended without a user, so the demo user is signed in again for later tests.
    ASSERT_TRUE(env->signIn(ClientTestEnv::demoUserCode()));
}

TEST_F(StartChecks, F2SwitchesTheDataPathAndOtherKeysKeepIt)
{
    const QString before = mainFrm->Server_type;
    // F2 switches Server_type between Local and Internet. The data connection is closed for Local
    // and opened again for Internet.
    QTest::keyClick(startFrm, Qt::Key_F2);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Local"));
    EXPECT_FALSE(DmServer->SQLConnection.isConnected());
    // The key works from the code box too, not only on the window itself, while any other key
    // leaves the type unchanged.
    QTest::keyClick(startFrm->Edit1, Qt::Key_F2);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Internet"));
    EXPECT_TRUE(DmServer->SQLConnection.isConnected());
    QTest::keyClick(startFrm, Qt::Key_A);
    EXPECT_EQ(mainFrm->Server_type, QStringLiteral("Internet"));
    // Each switch shows one information message naming the new type. Only the Server_type string
    // is put back afterwards.
    ASSERT_EQ(env->messages().count(), 2);
    EXPECT_EQ(env->messages().at(0).kind, qui::MessageKind::Information);
    EXPECT_EQ(env->messages().at(0).text, QStringLiteral("نوع ارتباط با سرور: Local"));
    EXPECT_EQ(env->messages().at(1).text, QStringLiteral("نوع ارتباط با سرور: Internet"));
    mainFrm->Server_type = before;
}

TEST_F(StartChecks, OtherNoticesAreShownOverTheWaitBoxWhichIsGoneAfterwards)
{
    insertNotice(QStringLiteral("1"), MainPage, QStringLiteral("اطلاعیه"), QStringLiteral("اول"));
    insertNotice(QStringLiteral("1"), MainPage, QStringLiteral("اخبار"), QStringLiteral("دوم"));
    insertNotice(QStringLiteral("1"), OnStart, QStringLiteral("اطلاعیه"), QStringLiteral("start notice"));
    QList<bool> overWaitBox;
    // The handler records, for each message, whether a visible wait box was active at that moment.
    env->messages().setHandler([&overWaitBox](const RecordedMessage &) {
        overWaitBox.append(qui::activeHandle() && qui::activeHandle()->isVisible());
        return QMessageBox::NoButton;
    });
    bool restoreSawWaitBox = false;
    // std::exchange swaps in a hook that records whether the wait box was still up when the watch
    // list was restored. The old handler is put back right after.
    const std::function<void()> restore = std::exchange(
        mainFrm->restoreWatchListHandler, [&] { restoreSawWaitBox = qui::activeHandle() != nullptr; });
    mainFrm->afterSignIn();
    mainFrm->restoreWatchListHandler = restore;
    // Only the main-page rows are shown after sign-in, in insertion order, both over the wait box.
    // No wait box is left afterwards.
    ASSERT_EQ(env->messages().count(), 2);
    EXPECT_EQ(env->messages().at(0).text, QStringLiteral("نوع پیام: اطلاعیه\r\n\r\nاول"));
    EXPECT_EQ(env->messages().at(1).text, QStringLiteral("نوع پیام: اخبار\r\n\r\nدوم"));
    EXPECT_EQ(overWaitBox, (QList<bool>{true, true}));
    EXPECT_TRUE(restoreSawWaitBox);
    EXPECT_EQ(mainFrm->activeHandle(), nullptr);
}

TEST_F(StartChecks, TheReplyMarkShowsOnlyTheSignedInUsersUnreadReplies)
{
    const struct
    {
        const char *user;
        bool mark;
    } cases[] = {{"ZX4M8N2B", false}, {"K7PQ2RTA", true}, {"DEMXA1B2", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.user);
        ASSERT_TRUE(env->signIn(QString::fromLatin1(c.user)));
        mainFrm->readReplyMark();
        EXPECT_EQ(!mainFrm->Label14->isHidden(), c.mark);
    }
    // Once the demo user's replies are read, the mark goes.
    env->database().exec(QStringLiteral("update chat set viewed='1' where order_id2='DEMXA1B2'"));
    mainFrm->readReplyMark();
    EXPECT_TRUE(mainFrm->Label14->isHidden());
    // The latest reply is set back to unread through a nested derived table. MySQL does not allow
    // an update to read its own table directly in a subquery.
    env->database().exec(QStringLiteral("update chat set viewed='0' where order_id2='DEMXA1B2' and unix_time = "
                                        "(select m from (select max(unix_time) m from chat where order_id2='DEMXA1B2') t)"));
    mainFrm->refreshReplyMarkAfterChat();
    EXPECT_FALSE(mainFrm->Label14->isHidden());
}

namespace {

// A table of the test database under another name for the length of a scope.
class TableAway
{
public:
    // The rename is undone in the destructor, so leaving the scope in any way, a failed ASSERT
    // included, restores the table. Copy and move are disabled, so the rename back happens once.
    TableAway(TestDatabase &db, const QString &table) : m_db(db), m_table(table)
    {
        m_db.execAsRoot(QStringLiteral("rename table %1 to %1_away").arg(m_table));
    }
    ~TableAway() { m_db.execAsRoot(QStringLiteral("rename table %1_away to %1").arg(m_table)); }
    Q_DISABLE_COPY_MOVE(TableAway)

private:
    TestDatabase &m_db;
    QString m_table;
};

// Requests the server has logged so far.
int loggedRequests()
{
    // The server log is counted one line per request.
    return int(ClientTestEnv::instance().server().log().count(QLatin1Char('\n')));
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    // An unreadable or missing file gives an empty array, which never equals a non-empty list.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Truncate makes the new bytes replace longer content entirely.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

} // namespace

TEST_F(StartChecks, AFailingTimeServerListIsTreatedLikeASilentServerClock)
{
    // The list cannot be read, so no host is asked, and the time is unknown.
    startFrm->interntetTime = 0;
    // The outcome is kept outside the scope, so the table is back before the assertions run.
    TstartFrm::Outcome outcome = TstartFrm::Outcome::Passed;
    {
        const TableAway away(env->database(), QStringLiteral("TimeServer"));
        outcome = startFrm->fixCurrentTime();
    }
    EXPECT_EQ(outcome, TstartFrm::Outcome::Ended);
    EXPECT_EQ(ends, 1);
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
    // The same text as when no time server answers.
    EXPECT_EQ(env->messages().last().text,
              QStringLiteral("تماس با سرور زمانی مقدور نیست، مجددا تلاش نمایید.\r\nتاریخ دریافتی: 30/12/1899"));
}

TEST_F(StartChecks, ClosingTheStartWindowBeforeTheSignInEndsTheProgramAndKeepsTheList)
{
    const QString ini = QDir(env->dataFolder()).filePath(QStringLiteral("Basket.ini"));
    const QByteArray list("[myBasket]\r\nnamads=A;B;\r\n");
    ASSERT_NE(myQuarvelFrm, nullptr);
    const bool wasRestored = myQuarvelFrm->basketRestored;
    const struct
    {
        const char *name;
        std::function<void()> close;
    } ways[] = {
        {"close()", [] { startFrm->close(); }},
        // What the close box and Alt+F4 deliver.
        {"a close event of the window system", [] {
             QCloseEvent event;
             QApplication::sendEvent(startFrm, &event);
         }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        ends = 0;
        // Each way starts from the same state: the list file written, the basket marked as not
        // restored and emptied, and no user.
        writeBytes(ini, list);
        myQuarvelFrm->basketRestored = false;
        DmServer->myBasketVirTbl.EmptyDataSet();
        mainFrm->u_order_id.clear();
        // Without a stored code the window waits for one; it is closed then.
        QFile::remove(UserCodeStore::filePath(env->dataFolder()));
        QTimer closer;
        // The timer polls every 10 ms while FormShow blocks in the start window. Once the prompt
        // is on screen, it stops itself and closes the window exactly once.
        QObject::connect(&closer, &QTimer::timeout, [&closer, &way] {
            if (startFrm->isVisible() && !startFrm->codePanel->isHidden()) {
                closer.stop();
                way.close();
            }
        });
        closer.start(10);
        QSignalSpy finished(mainFrm, &TmainFrm::startupFinished);
        mainFrm->FormShow();
        EXPECT_EQ(ends, 1);
        EXPECT_FALSE(startFrm->isVisible());
        EXPECT_TRUE(mainFrm->u_order_id.isEmpty());
        // Closing before a sign-in ends the program once, and startupFinished is never emitted.
        EXPECT_EQ(finished.count(), 0) << "the start-up went on without a user";
        // Nothing writes the list that was never read.
        myQuarvelFrm->show();
        QCoreApplication::processEvents();
        myQuarvelFrm->close();
        EXPECT_EQ(fileBytes(ini), list);
    }
    myQuarvelFrm->basketRestored = wasRestored;
    ASSERT_TRUE(env->signIn(ClientTestEnv::demoUserCode()));
    ASSERT_TRUE(UserCodeStore::save(env->dataFolder(), ClientTestEnv::demoUserCode()));
}

TEST_F(StartChecks, AFailingNoticesQueryIsReportedAndTheWatchListIsStillRestored)
{
    const QString ini = QDir(env->dataFolder()).filePath(QStringLiteral("Basket.ini"));
    const QByteArray list("[myBasket]\r\nnamads=A;B;\r\n");
    writeBytes(ini, list);
    ASSERT_NE(myQuarvelFrm, nullptr);
    myQuarvelFrm->basketRestored = false;
    DmServer->myBasketVirTbl.EmptyDataSet();
    QSignalSpy finished(mainFrm, &TmainFrm::startupFinished);
    {
        const TableAway away(env->database(), QStringLiteral("information"));
        // With the information table away, the notices query fails inside afterSignIn.
        mainFrm->afterSignIn();
    }
    // The failure went to the program-wide handler ...
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_TRUE(env->messages().last().text.startsWith(CoreTexts::GenericErrorPrefix));
    // ... and the start-up went on: the list is the file's, and saves follow.
    EXPECT_TRUE(myQuarvelFrm->basketRestored);
    // The basket holds the file's symbols in file order, and startupFinished is emitted once.
    EXPECT_EQ(Basket::symbols(DmServer->myBasketVirTbl), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(mainFrm->activeHandle(), nullptr);
    EXPECT_EQ(ends, 0);
}

TEST_F(StartChecks, OneEnterInTheShownCodeBoxIsOneRequest)
{
    // The start window as the user has it: on screen, waiting for a code.
    QFile::remove(UserCodeStore::filePath(env->dataFolder()));
    mainFrm->u_order_id.clear();
    startFrm->Edit1->clear();
    startFrm->show();
    QDeadlineTimer deadline(20000);
    // The window is shown without blocking, so events are pumped for up to 20 s until the prompt
    // appears.
    while (startFrm->codePanel->isHidden() && !deadline.hasExpired())
        QTest::qWait(10);
    ASSERT_FALSE(startFrm->codePanel->isHidden()) << "the start window never asked for a code";
    // Button1 is the default button, so Return in the box presses it. The test checks that this
    // makes one request and not two.
    ASSERT_TRUE(startFrm->Button1->isDefault());
    const struct
    {
        const char *typed;
        bool signsIn;
    } cases[] = {{"zzzzzzzz", false}, {"k7pq2rta", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        startFrm->Edit1->clear();
        QTest::keyClicks(startFrm->Edit1, QString::fromLatin1(c.typed));
        const int before = loggedRequests();
        QTest::keyClick(startFrm->Edit1, Qt::Key_Return);
        // Queued work is let through before the log is counted. A second request would then show
        // up in the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(loggedRequests() - before, 1);
        // The refused code leaves the window open, and the right code closes it with the user
        // signed in.
        EXPECT_EQ(startFrm->isVisible(), !c.signsIn) << "a sign-in closes the window";
        EXPECT_EQ(mainFrm->u_order_id.isEmpty(), !c.signsIn);
    }
    startFrm->hide();
    EXPECT_EQ(ends, 0);
    // The demo user is signed in and stored again for later tests.
    ASSERT_TRUE(env->signIn(ClientTestEnv::demoUserCode()));
    ASSERT_TRUE(UserCodeStore::save(env->dataFolder(), ClientTestEnv::demoUserCode()));
}
