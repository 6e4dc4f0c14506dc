// The main window: its status bar, the hot spots that act today, the keys
// that reassert the data path.
#include "clienttestenv.h"

#include "client/core/coretexts.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/panelstatusbar.h"
#include "client/core/programblock.h"
#include "client/core/updatesfrm.h"
#include "common/servermethods1client.h"
#include "platform/sys/buildinfo.h"
#include "platform/ui/application.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"

#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QGuiApplication>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <climits>

namespace {

class MainWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        env->messages().clear();
    }
    void TearDown() override
    {
        mainFrm->need_upgrade = false;
        mainFrm->writeVersionPanel();
        mainFrm->Server_type = QStringLiteral("Internet");
        DmServer->SQLConnection.open();
        mainFrm->hide();
    }
    ClientTestEnv *env = nullptr;
};

} // namespace

TEST_F(MainWindow, VersionPanelIsRedWhenAnUpgradeIsNeededAndGreenOtherwise)
{
    qsys::setBuildVersionOverride(qsys::BuildVersion{3, 3, 9, 9});
    const struct
    {
        bool upgrade;
        QString text;
        QColor color;
    } cases[] = {
        {true, QStringLiteral(" نسخه نرم افزار: 3.3.9.9 - نیاز به بروز رسانی "), QColor(0xF0, 0x80, 0x80)},
        {false, QStringLiteral(" نسخه نرم افزار: 3.3.9.9 - نسخه بروز "), QColor(0x98, 0xFB, 0x98)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.upgrade ? "upgrade" : "current");
        mainFrm->need_upgrade = c.upgrade;
        mainFrm->writeVersionPanel();
        EXPECT_EQ(mainFrm->StatusBar1->panelText(TmainFrm::VersionPanel), c.text);
        // What is painted: the panel's far side from its text holds the fill.
        const QImage shot = mainFrm->StatusBar1->grab().toImage();
        const QRect panel = mainFrm->StatusBar1->panelRect(TmainFrm::VersionPanel);
        const qreal ratio = shot.devicePixelRatio();
        EXPECT_EQ(QColor(shot.pixel(int((panel.left() + 8) * ratio), int(panel.center().y() * ratio))), c.color);
        // The other panels are not filled.
        const QRect date = mainFrm->StatusBar1->panelRect(TmainFrm::DatePanel);
        EXPECT_NE(QColor(shot.pixel(int((date.left() + 8) * ratio), int(date.center().y() * ratio))), c.color);
    }
    qsys::setBuildVersionOverride(std::nullopt);
}

TEST_F(MainWindow, StatusBarPanelsStandFromTheRightWithTheirWidths)
{
    TPanelStatusBar *bar = mainFrm->StatusBar1;
    EXPECT_EQ(bar->height(), 21);
    QSignalSpy clicks(bar, &TPanelStatusBar::clicked);
    const struct
    {
        int x;
        int panel;
    } cases[] = {{1199, TmainFrm::DatePanel}, {1081, TmainFrm::DatePanel}, {1079, TmainFrm::VersionPanel},
                 {831, TmainFrm::VersionPanel}, {829, TmainFrm::ServerPanel}, {711, TmainFrm::ServerPanel},
                 // The last panel runs on to the far end of the bar.
                 {709, TmainFrm::ServerPanel}, {0, TmainFrm::ServerPanel}};
    // A click on the version panel opens the version window modally: it is
    // closed as soon as it shows.
    QTimer closer;
    closer.setInterval(5);
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (updatesFrm && updatesFrm->isVisible())
            updatesFrm->close();
    });
    closer.start();
    for (const auto &c : cases) {
        QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(c.x, 10));
        ASSERT_FALSE(clicks.isEmpty());
        EXPECT_EQ(clicks.takeLast().at(0).toInt(), c.panel) << "x " << c.x;
    }
}

TEST_F(MainWindow, TheServerPanelShowsTheWholeFailOverText)
{
    // The environment's hosts are all "localhost": the code is "loc".
    const QString text = QStringLiteral("ارتباط با سرور: Internet loc");
    EXPECT_EQ(mainFrm->StatusBar1->panelText(TmainFrm::ServerPanel), text);
    // Painted whole, at the bar's own font: the ink spans the text's width and
    // lies inside the panel.
    TPanelStatusBar *bar = mainFrm->StatusBar1;
    const QImage shot = bar->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QRect panel = bar->panelRect(TmainFrm::ServerPanel).adjusted(2, 3, -2, -2);
    int left = INT_MAX;
    int right = -1;
    for (int y = panel.top(); y <= panel.bottom(); ++y)
        for (int x = panel.left(); x <= panel.right(); ++x) {
            const QColor c = shot.pixelColor(int(x * ratio), int(y * ratio));
            if (c.red() < 90 && c.green() < 90 && c.blue() < 90) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
    ASSERT_GE(right, 0) << "no text in the panel";
    const int advance = QFontMetrics(bar->font()).horizontalAdvance(text);
    EXPECT_GE(right - left + 1, advance - 6) << "the text is cut or shrunk";
    EXPECT_LE(right - left + 1, advance + 6);
    EXPECT_LE(right, panel.right());
}

TEST_F(MainWindow, AccountAndSupportBecomeUnavailableWhenMarked)
{
    mainFrm->markDirectWritesUnavailable();
    for (qui::HotSpot *spot : {mainFrm->Label1, mainFrm->Label5}) {
        EXPECT_TRUE(spot->isUnavailable());
        EXPECT_EQ(spot->cursor().shape(), Qt::ForbiddenCursor);
        EXPECT_EQ(spot->hint(), QStringLiteral("بعلت بروز مشکل در شبکه موقتا این گزینه غیر فعال می باشد."));
        EXPECT_TRUE(spot->testsCursor());
    }
    // Every other hot spot always acts.
    EXPECT_FALSE(mainFrm->Label2->isUnavailable());
    EXPECT_FALSE(mainFrm->Label2->testsCursor());
    mainFrm->Label1->setAvailable(CoreTexts::HintAccount);
    mainFrm->Label5->setAvailable(CoreTexts::HintTicket);
    EXPECT_FALSE(mainFrm->directWritesUnavailable());
}

TEST_F(MainWindow, HelpWithoutItsFileNamesTheMissingFile)
{
    QTest::mouseClick(mainFrm->Label2, Qt::LeftButton);
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
    EXPECT_EQ(env->messages().last().text, QStringLiteral("فایل زیر پیدا نشد، کنترل بفرمایید:\r\n\r\nhelp.pdf\r\n"));
}

TEST_F(MainWindow, TheCloseHotSpotClosesTheWindow)
{
    mainFrm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(mainFrm));
    QTest::mouseClick(mainFrm->Label12, Qt::LeftButton);
    EXPECT_FALSE(mainFrm->isVisible());
}

TEST_F(MainWindow, KeysOtherThanF2ReassertTheDataPath)
{
    const struct
    {
        const char *path;
        int key;
        bool closedBefore;
        bool connectedAfter;
    } cases[] = {
        {"Internet", Qt::Key_A, true, true},
        {"Local", Qt::Key_A, false, false},
        {"Local", Qt::Key_F2, false, true}, // F2 does nothing here
        {"Internet", Qt::Key_F2, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + " key " + std::to_string(c.key));
        DmServer->SQLConnection.open();
        if (c.closedBefore)
            DmServer->SQLConnection.close();
        mainFrm->Server_type = QString::fromLatin1(c.path);
        QTest::keyClick(mainFrm, Qt::Key(c.key));
        EXPECT_EQ(DmServer->SQLConnection.isConnected(), c.connectedAfter);
        EXPECT_EQ(mainFrm->Server_type, QString::fromLatin1(c.path));
    }
}

TEST_F(MainWindow, TheCaptionIsExactlyItsTextAndTheTitleGoesToTheBoxes)
{
    setProgramTitle();
    EXPECT_EQ(mainFrm->windowTitle(), QStringLiteral("نرم افزار Tessavar سهام - نسخه کاربر"));
    // No display name of the application: X11 and Wayland would append it to
    // every caption. Unset, Qt answers with the application name.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("quarvel"));
    EXPECT_EQ(qui::Application::title(), QStringLiteral("نرم افزار Tessavar سهام"));
    EXPECT_EQ(qui::defaultCaption(qui::MessageKind::Plain), QStringLiteral("نرم افزار Tessavar سهام"));
}

TEST_F(MainWindow, WindowShapeAndKeepAlive)
{
    EXPECT_EQ(mainFrm->windowTitle(), QStringLiteral("نرم افزار Tessavar سهام - نسخه کاربر"));
    EXPECT_EQ(mainFrm->size(), QSize(1200, 696));
    EXPECT_FALSE(mainFrm->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(mainFrm->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(mainFrm->layoutDirection(), Qt::RightToLeft);
    // The keep-alive runs from the creation of the window (the test
    // environment stops the program's own).
    TmainFrm fresh;
    EXPECT_TRUE(fresh.Timer1->isActive());
    EXPECT_EQ(fresh.Timer1->interval(), 60000);
    // A tick reaches the server: one EchoString more in its log.
    auto echoes = [this] { return int(env->server().log().count(QLatin1String("EchoString"))); };
    const int before = echoes();
    EXPECT_NO_THROW(mainFrm->Timer1Timer());
    EXPECT_EQ(echoes(), before + 1);
    // And a tick whose call fails raises (to the program-wide handler).
    DmServer->SQLConnection.close();
    EXPECT_THROW(mainFrm->Timer1Timer(), EServerMethodError);
    EXPECT_EQ(echoes(), before + 1);
    EXPECT_EQ(mainFrm->Label14->text(), QStringLiteral("●"));
    EXPECT_EQ(mainFrm->Label14->font().pixelSize(), 27);
}

TEST_F(MainWindow, TheReplyMarkIsDrawnWholeOverTheSupportHotSpot)
{
    const QLabel *mark = mainFrm->Label14;
    const QRect place = mark->geometry();
    // Centred where the form puts it, at its height.
    EXPECT_EQ(place.top(), 510);
    EXPECT_EQ(place.height(), 33);
    EXPECT_LE(std::abs(place.left() + place.width() / 2 - 503), 1);
    // The label holds the whole dot the font draws: nothing is clipped.
    const QRect drawn = QFontMetrics(mark->font()).boundingRect(mark->text());
    EXPECT_GE(mark->contentsRect().width(), drawn.width());
    EXPECT_GE(mark->contentsRect().height(), drawn.height());
}


TEST_F(MainWindow, ADataFolderThatCannotBeMadeIsReportedWithItsErrorNumber)
{
    const QString saved = mainFrm->files_path;
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    // A plain file where a folder of the path should be.
    const QString blocker = env->tempDir() + QStringLiteral("/not-a-folder");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    qputenv("XDG_DATA_HOME", QFile::encodeName(blocker));
    EXPECT_FALSE(mainFrm->createDataFolder());
    qputenv("XDG_DATA_HOME", savedHome);
    EXPECT_EQ(mainFrm->files_path, blocker + QStringLiteral("/Quarvel"));
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Plain);
    EXPECT_EQ(env->messages().last().text, QStringLiteral(" خطا در ساخت فایلها با شماره:  %1").arg(ENOTDIR));

    // The folder that exists goes without a message.
    env->messages().clear();
    EXPECT_TRUE(mainFrm->createDataFolder());
    EXPECT_EQ(mainFrm->files_path, saved);
    EXPECT_EQ(env->messages().count(), 0);
}
