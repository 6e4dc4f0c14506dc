/*
 * Tests the system queries wrapped for the program: the monitor size, the system language name,
 * the special data folder, network connectivity and the shared-library checks. Most queries have a
 * set...Override function; each test that sets one sets it back to std::nullopt, so the real value
 * shows again. The connectivity tests check the rule that combines the network backend's
 * reachability with the interface state. They also check that the network plugins are loaded ahead
 * on a worker thread, while the QNetworkInformation object itself is made on the calling thread.
 */
#include "platform/sys/connectivity.h"
#include "platform/sys/display.h"
#include "platform/sys/sharedlibraries.h"
#include "platform/sys/specialfolders.h"
#include "platform/sys/syslanguage.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QThread>
#include <QLocale>
#include <QNetworkInformation>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

namespace {

TEST(MonitorSize, WholeScreenOfThePrimaryMonitorOrTheOverride)
{
    QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    int h = -1, w = -1;
    // Height comes first in the argument order, then width.
    qsys::getMonitoreResulution(h, w);
    EXPECT_EQ(h, screen->geometry().height());
    EXPECT_EQ(w, screen->geometry().width());

    QWindow window;
    window.resize(200, 100);
    window.show();
    window.requestActivate();
    qsys::getMonitoreResulution(h, w);
    // With a window shown, the size is that of the window's screen.
    EXPECT_EQ(QSize(w, h), window.screen()->geometry().size());

    qsys::setMonitorSizeOverride(QSize(1280, 720));
    qsys::getMonitoreResulution(h, w);
    EXPECT_EQ(h, 720);
    EXPECT_EQ(w, 1280);
    qsys::setMonitorSizeOverride(std::nullopt);
    qsys::getMonitoreResulution(h, w);
    EXPECT_EQ(h, screen->geometry().height());
}

TEST(SysLanguage, EnglishNameOfTheSystemLanguageNotTheProgramLocale)
{
    const QString system = QLocale::languageToString(QLocale::system().language());
    // The program's default locale is set to Persian here to show that the name comes from the
    // system locale, not from the default; the previous default is then put back.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    EXPECT_EQ(qsys::Get_SysLanguageName(), system);
    QLocale::setDefault(before);

    qsys::setSysLanguageNameOverride(QStringLiteral("English"));
    EXPECT_EQ(qsys::Get_SysLanguageName(), QStringLiteral("English"));
    qsys::setSysLanguageNameOverride(std::nullopt);
    EXPECT_EQ(qsys::Get_SysLanguageName(), system);

    // The names the start-up check looks for.
    EXPECT_EQ(QLocale::languageToString(QLocale(QStringLiteral("fa_IR")).language()).toUpper(), QStringLiteral("PERSIAN"));
}

TEST(SpecialFolders, DataFolderIsInTheGenericDataLocation)
{
    // Test mode points QStandardPaths at test locations, so the folder removed below is not the
    // user's real data folder.
    QStandardPaths::setTestModeEnabled(true);
    const QString appData = qsys::GetSpecialFolderPath(qsys::CSIDL_APPDATA, false);
    EXPECT_EQ(QDir::cleanPath(appData), QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    EXPECT_FALSE(appData.endsWith(QLatin1Char('/')));
    EXPECT_EQ(qsys::dataFolderPath(), appData + QStringLiteral("/Quarvel"));
    // An unknown folder id gives an empty path.
    EXPECT_EQ(qsys::GetSpecialFolderPath(0x7777), QString());

    QDir(appData).removeRecursively();
    EXPECT_FALSE(QDir(appData).exists());
    // The second argument asks for the folder to be created when it is missing.
    qsys::GetSpecialFolderPath(qsys::CSIDL_APPDATA, true);
    EXPECT_TRUE(QDir(appData).exists());
    QDir(appData).removeRecursively();
    QStandardPaths::setTestModeEnabled(false);
}

TEST(Connectivity, BackendDecidesWhenItKnowsElseTheInterfaces)
{
    using R = QNetworkInformation::Reachability;
    struct Case { int reachability; bool interfaceUp; bool connected; };
    // A known reachability decides alone: Online, Site and Local give connected even with no
    // interface up, and Disconnected gives not connected even with one up. Unknown, and -1 for no
    // backend, fall back to whether an interface is up.
    const Case cases[] = {
        {static_cast<int>(R::Online), false, true},
        {static_cast<int>(R::Site), false, true},
        {static_cast<int>(R::Local), false, true},
        {static_cast<int>(R::Disconnected), true, false},
        {static_cast<int>(R::Unknown), true, true},
        {static_cast<int>(R::Unknown), false, false},
        {-1, true, true},
        {-1, false, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(qsys::connectedFrom(c.reachability, c.interfaceUp), c.connected)
            << c.reachability << " " << c.interfaceUp;
}

TEST(Connectivity, OverrideWins)
{
    qsys::setConnectedOverride(false);
    EXPECT_FALSE(qsys::IsConnected());
    qsys::setConnectedOverride(true);
    EXPECT_TRUE(qsys::IsConnected());
    qsys::setConnectedOverride(std::nullopt);
}

TEST(Connectivity, PluginsLoadAheadOnAWorkerAndTheAnswerStaysTheGuiThreads)
{
    // The plugins Qt would open for the backends; no call here has opened one yet.
    const QDir folder(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/networkinformation"));
    // Only .so files are counted, and none may be loaded before prepareConnectivity runs.
    const QStringList plugins = folder.entryList({QStringLiteral("*.so")}, QDir::Files);
    for (const QString &plugin : plugins)
        ASSERT_EQ(qsys::loadedLibraryPath(plugin), QString()) << qPrintable(plugin);

    qsys::prepareConnectivity();
    // The second call must not fail or load anything twice.
    qsys::prepareConnectivity();
    // Without any IsConnected(), every plugin gets opened by the worker.
    QElapsedTimer waited;
    waited.start();
    const auto allLoaded = [&] {
        return std::all_of(plugins.begin(), plugins.end(),
                           [](const QString &p) { return !qsys::loadedLibraryPath(p).isEmpty(); });
    };
    // Polls every 5 ms for up to 20 seconds, because the worker loads the plugins in the
    // background.
    while (!allLoaded() && waited.elapsed() < 20000)
        QThread::msleep(5);
    EXPECT_TRUE(allLoaded());

    const bool connected = qsys::IsConnected();
    QNetworkInformation *info = QNetworkInformation::instance();
    // The expected answer follows the same rule as connectedFrom: interfaces first, then a
    // Disconnected or known reachability overrides them.
    bool expected = qsys::anyNetworkInterfaceUp();
    if (info) {
        // Made by IsConnected() in this thread, where its updates arrive.
        EXPECT_EQ(info->thread(), QThread::currentThread());
        EXPECT_TRUE(QNetworkInformation::availableBackends().contains(info->backendName()));
        const auto reachability = info->reachability();
        if (reachability == QNetworkInformation::Reachability::Disconnected)
            expected = false;
        else if (reachability != QNetworkInformation::Reachability::Unknown)
            expected = true;
    }
    EXPECT_EQ(connected, expected);
}

TEST(OpenSslCheck, NamesTheLibrariesOfThisBuildAndReportsOnlyMissingOnes)
{
    // Two libraries are required, libssl then libcrypto, both versioned .so names, and all of them
    // must load on the test machine.
    const QStringList required = qsys::requiredOpenSslLibraries();
    ASSERT_EQ(required.size(), 2);
    EXPECT_TRUE(required.at(0).startsWith(QStringLiteral("libssl.so.")));
    EXPECT_TRUE(required.at(1).startsWith(QStringLiteral("libcrypto.so.")));
    EXPECT_TRUE(qsys::missingOpenSslLibraries().isEmpty());

    const QStringList asked{QStringLiteral("libc.so.6"), QStringLiteral("libquarvel-absent.so.7"), required.at(0),
                            QStringLiteral("../libc.so.6")};
    // Only unloadable names are returned, in the order asked. A relative path counts as missing
    // even though libc.so.6 itself loads.
    EXPECT_EQ(qsys::missingSharedLibraries(asked),
              (QStringList{QStringLiteral("libquarvel-absent.so.7"), QStringLiteral("../libc.so.6")}));
    EXPECT_TRUE(qsys::loadedLibraryPath(QStringLiteral("libc.so.6")).endsWith(QStringLiteral("/libc.so.6")));
    EXPECT_EQ(qsys::loadedLibraryPath(QStringLiteral("libquarvel-absent.so.7")), QString());
}

} // namespace
