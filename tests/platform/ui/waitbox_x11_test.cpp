// The wait box on an X display, where a box's window may be kept hidden and
// shown again by the next box: each box must show, and be placed, as a box
// that makes its own window does. The program starts its own virtual X
// server (Xvfb, on a free display) and runs on Qt's xcb platform.

#include "platform/ui/waitbox.h"
#include "tests/platform/ui/waitboxes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <QWidget>

#include <csignal>
#include <functional>
#include <utility>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using qui::WaitBox;
using waitboxtest::visibleWaitBoxes;

pid_t g_server = -1;

// Starts Xvfb on display `number`; its name once it is ready, empty when it
// cannot (the display is taken, or there is no Xvfb).
std::string startServerOn(int number)
{
    // Every descriptor above the one the server writes its display to, and none inherited.
    const auto high = [](int fd) {
        const int moved = fd >= 0 ? fcntl(fd, F_DUPFD_CLOEXEC, 10) : -1;
        if (fd >= 0)
            close(fd);
        return moved;
    };
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const int readEnd = high(pipeFds[0]);
    const int writeEnd = high(pipeFds[1]);
    const int devnull = high(open("/dev/null", O_WRONLY));
    std::string display;
    if (readEnd >= 0 && writeEnd >= 0 && devnull >= 0) {
        std::string name = ":" + std::to_string(number);
        char *argv[] = {const_cast<char *>("Xvfb"), name.data(), const_cast<char *>("-displayfd"),
                        const_cast<char *>("3"), const_cast<char *>("-screen"), const_cast<char *>("0"),
                        const_cast<char *>("1280x900x24"), const_cast<char *>("-nolisten"),
                        const_cast<char *>("tcp"), nullptr};
        const pid_t parent = getpid();
        g_server = fork();
        if (g_server == 0) {
            // The server goes with this program however it ends (a crash, an
            // abort, a time-out's kill), not only through stopServer().
            if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
                _exit(127);
            if (dup2(writeEnd, 3) < 0 || dup2(devnull, 1) < 0 || dup2(devnull, 2) < 0)
                _exit(127);
            execvp("Xvfb", argv);
            _exit(127);
        }
        close(writeEnd);
        char c;
        while (g_server > 0 && read(readEnd, &c, 1) == 1 && c != '\n')
            display += c;
    } else if (writeEnd >= 0) {
        close(writeEnd);
    }
    for (int fd : {readEnd, devnull})
        if (fd >= 0)
            close(fd);
    if (display != std::to_string(number)) {
        if (g_server > 0) {
            kill(g_server, SIGTERM);
            waitpid(g_server, nullptr, 0);
        }
        g_server = -1;
        return {};
    }
    return ":" + display;
}

// A display far above those people use by hand, free of another server's lock.
std::string startServer()
{
    const int base = 400 + int(getpid() % 200);
    for (int attempt = 0; attempt < 12; ++attempt) {
        const int number = 400 + (base - 400 + attempt * 17) % 200;
        if (access(("/tmp/.X" + std::to_string(number) + "-lock").c_str(), F_OK) == 0)
            continue;
        const std::string display = startServerOn(number);
        if (!display.empty())
            return display;
    }
    return {};
}

// Qt's X platform is there to load: a build of Qt without it cannot run
// these tests, while a missing or broken X server (which the project's
// setup installs) is a fault of the machine the tests must not hide.
bool qtHasXcb()
{
    QStringList dirs = QCoreApplication::libraryPaths();
    for (QString &dir : dirs)
        dir += QStringLiteral("/platforms");
    dirs += qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString &dir : dirs)
        if (!QDir(dir).entryList({QStringLiteral("*qxcb*")}, QDir::Files).isEmpty())
            return true;
    return false;
}

void stopServer()
{
    if (g_server > 0) {
        kill(g_server, SIGTERM);
        waitpid(g_server, nullptr, 0);
        g_server = -1;
    }
}

// What a box shows, read back from the display server itself.
struct Shown
{
    QRect geometry;
    QString title;
    Qt::WindowFlags flags;
    Qt::WindowModality modality = Qt::NonModal;
    QString text;
    QFont font;
    bool visible = false;
    bool inSlot = false;
    QWidget *parent = nullptr;
    QImage drawn;   // the widget's own drawing
    QImage onScreen; // the display's pixels where the box is
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

Shown shownNow(QWidget *box)
{
    Shown s;
    settle();
    s.geometry = box->geometry();
    s.title = box->windowTitle();
    s.flags = box->windowFlags();
    s.modality = box->windowModality();
    if (auto *label = box->findChild<QLabel *>(QStringLiteral("textLabel"))) {
        s.text = label->text();
        s.font = label->font();
    }
    s.visible = box->isVisible();
    s.inSlot = qui::activeHandle() == box;
    s.parent = box->parentWidget();
    s.drawn = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    s.onScreen = box->screen()->grabWindow(0, s.geometry.x(), s.geometry.y(), s.geometry.width(), s.geometry.height())
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32);
    return s;
}

void expectSame(const Shown &a, const Shown &b)
{
    EXPECT_EQ(a.geometry, b.geometry);
    EXPECT_EQ(a.title, b.title);
    EXPECT_EQ(a.flags, b.flags);
    EXPECT_EQ(a.modality, b.modality);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.font, b.font);
    EXPECT_EQ(a.visible, b.visible);
    EXPECT_EQ(a.inSlot, b.inSlot);
    EXPECT_EQ(a.parent, b.parent);
    EXPECT_FALSE(a.drawn.isNull());
    EXPECT_EQ(a.drawn, b.drawn);
    EXPECT_FALSE(a.onScreen.isNull());
    EXPECT_EQ(a.onScreen, b.onScreen);
}

class WaitBoxOnX : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        xcb = qtHasXcb();
        if (!xcb)
            return;
        const std::string display = startServer();
        if (display.empty())
            return;
        qputenv("DISPLAY", QByteArray::fromStdString(display));
        qputenv("QT_QPA_PLATFORM", "xcb");
        static int argc = 1;
        static char name[] = "test_platform_ui_x11";
        static char *argv[] = {name, nullptr};
        app = new QApplication(argc, argv);
        owner = new QWidget;
        owner->setObjectName(QStringLiteral("owner"));
        owner->resize(700, 500);
        owner->move(60, 40);
        owner->show();
        owner->activateWindow();
        (void)QTest::qWaitForWindowActive(owner);
    }
    static void TearDownTestSuite()
    {
        delete owner;
        owner = nullptr;
        delete app;
        app = nullptr;
        stopServer();
    }
    void SetUp() override
    {
        if (!app && !xcb)
            GTEST_SKIP() << "this build of Qt has no xcb platform";
        ASSERT_NE(app, nullptr) << "no Xvfb could start (scripts/setup installs it)";
        owner->activateWindow();
        (void)QTest::qWaitForWindowActive(owner);
        ASSERT_EQ(QApplication::activeWindow(), owner);
        // No window kept from the test before.
        qui::dropKeptWaitBoxWindows();
        qui::setWaitBoxWindowsKept(true);
    }
    void TearDown() override
    {
        if (!app)
            return;
        EXPECT_EQ(qui::activeHandle(), nullptr);
        EXPECT_TRUE(visibleWaitBoxes().isEmpty());
        qui::setActiveHandle(nullptr);
        qui::setWaitBoxWindowsKept(true);
    }

    // The box made by `text` as it shows, with windows kept or each made afresh.
    static Shown showBox(const QString &text, bool kept, quint64 *reused = nullptr)
    {
        qui::setWaitBoxWindowsKept(kept);
        const quint64 before = qui::waitBoxWindowsReused();
        WaitBox box(text);
        Shown s = shownNow(qui::activeHandle());
        if (reused)
            *reused = qui::waitBoxWindowsReused() - before;
        return s;
    }

    static inline bool xcb = false;
    static inline QApplication *app = nullptr;
    static inline QWidget *owner = nullptr;
};

// Each step shows a box (after what the step changes first) with windows
// kept and then with each window made afresh: the two must show the same,
// and the kept window is shown again only where the step allows it.
TEST_F(WaitBoxOnX, AKeptWindowShowsAndIsPlacedAsANewOne)
{
    const QString other = QStringLiteral("لطفا اندکی صبر کنید...          ");
    QFont bigger = QApplication::font();
    bigger.setPointSizeF(bigger.pointSizeF() + 4);
    const QFont plain = QApplication::font();
    struct Step
    {
        const char *name;
        QString text;
        std::function<void()> before;
        bool reused;
    };
    const Step steps[] = {
        {"first box", WaitBox::defaultText(), nullptr, false},
        {"the same text again", WaitBox::defaultText(), nullptr, true},
        {"and again", WaitBox::defaultText(), nullptr, true},
        {"another text", other, nullptr, false},
        {"that text again", other, nullptr, true},
        {"the first text after the other", WaitBox::defaultText(), nullptr, true},
        {"the owner moved", WaitBox::defaultText(), [] { owner->move(180, 120); }, false},
        {"the owner stays", WaitBox::defaultText(), nullptr, true},
        {"the owner resized", WaitBox::defaultText(), [] { owner->resize(640, 420); }, false},
        {"the program's font changed", WaitBox::defaultText(), [&] { QApplication::setFont(bigger); }, false},
        // The window kept from before the change has the font it was made with again.
        {"the font back", WaitBox::defaultText(), [&] { QApplication::setFont(plain); }, true},
        {"after the font came back", WaitBox::defaultText(), nullptr, true},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        if (step.before) {
            step.before();
            settle();
        }
        // A window kept by the steps before, where the step allows it.
        quint64 reused = 0;
        const Shown kept = showBox(step.text, true, &reused);
        EXPECT_EQ(reused, step.reused ? 1u : 0u);
        // A box with a window of its own, which neither takes nor leaves one.
        const Shown fresh = showBox(step.text, false);
        expectSame(kept, fresh);
        EXPECT_TRUE(kept.visible);
        EXPECT_TRUE(kept.inSlot);
        EXPECT_EQ(kept.parent, owner);
    }
}

// Two boxes at once have two windows; both are kept and shown again, each
// as a new one would show.
TEST_F(WaitBoxOnX, NestedBoxesKeepAWindowEach)
{
    auto nested = [](bool kept) {
        qui::setWaitBoxWindowsKept(kept);
        WaitBox outer;
        QWidget *outerWindow = qui::activeHandle();
        const Shown a = shownNow(outerWindow);
        // The inner box comes over the window that is active then.
        WaitBox inner(QStringLiteral("لطفا اندکی صبر کنید...          "));
        QWidget *innerWindow = qui::activeHandle();
        EXPECT_NE(innerWindow, outerWindow);
        const Shown b = shownNow(innerWindow);
        return std::pair(a, b);
    };
    nested(true);
    // Without a window manager no box is given the focus, so both windows
    // were kept and are both shown again.
    const quint64 before = qui::waitBoxWindowsReused();
    const auto kept = nested(true);
    EXPECT_EQ(qui::waitBoxWindowsReused() - before, 2u);
    const auto fresh = nested(false);
    {
        SCOPED_TRACE("outer");
        expectSame(kept.first, fresh.first);
    }
    {
        SCOPED_TRACE("inner");
        expectSame(kept.second, fresh.second);
    }
}

// Boxes opened one inside the other and released in any order leave in the
// slot what boxes with windows of their own leave: a box's window that went
// with its box is gone from the slot, and from what each box still open
// gives the slot back when it goes, also while it is kept hidden.
TEST_F(WaitBoxOnX, NestedBoxesReleasedInAnyOrderLeaveTheSlotAsWindowsOfTheirOwn)
{
    const QString other = QStringLiteral("لطفا اندکی صبر کنید...          ");
    const QString third = QStringLiteral("در حال خواندن، صبر کنید...");
    for (const waitboxtest::NestedReleases &c : waitboxtest::nestedReleaseCases(WaitBox::defaultText(), other, third)) {
        std::string order;
        for (int i : c.order)
            order += std::to_string(i);
        SCOPED_TRACE(std::string(c.name) + ", released " + order);
        qui::setWaitBoxWindowsKept(false);
        const std::vector<std::string> fresh = waitboxtest::slotAfterReleases(c);
        qui::setWaitBoxWindowsKept(true);
        const quint64 before = qui::waitBoxWindowsReused();
        // Once with the windows kept by the case before, once with those it kept itself.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            const std::vector<std::string> kept = waitboxtest::slotAfterReleases(c);
            waitboxtest::expectSlotAsWithOwnWindows(kept, fresh);
        }
        // The kept windows were shown again.
        EXPECT_GE(qui::waitBoxWindowsReused() - before, c.texts.size());
        EXPECT_TRUE(visibleWaitBoxes().isEmpty());
    }
}

// A box's window goes from the screen and from the slot with its box, kept
// or not, also when the program-wide handler closed it first; a window
// handed out and changed is never shown again.
TEST_F(WaitBoxOnX, AWindowGoesWithItsBoxAndAChangedOneIsNotShownAgain)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        QPointer<QWidget> window;
        {
            WaitBox box;
            window = qui::activeHandle();
            ASSERT_NE(window, nullptr);
            EXPECT_TRUE(window->isVisible());
            if (round == 1) {
                qui::closeActiveWaitBox();
                EXPECT_FALSE(window->isVisible());
                EXPECT_EQ(qui::activeHandle(), nullptr);
            }
        }
        settle();
        EXPECT_TRUE(window.isNull() || !window->isVisible());
        EXPECT_EQ(qui::activeHandle(), nullptr);
        EXPECT_TRUE(visibleWaitBoxes().isEmpty());
    }

    // A caller that takes the window may change it (as the chart viewer's
    // wait window does): the next box is a new one with its own look.
    const Shown fresh = showBox(WaitBox::defaultText(), false);
    qui::setWaitBoxWindowsKept(true);
    QPointer<QWidget> changed;
    {
        WaitBox box;
        changed = box.window();
        changed->setObjectName(QStringLiteral("waitPopup"));
        changed->setParent(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint);
        QFont font = QApplication::font();
        font.setBold(true);
        changed->findChild<QLabel *>(QStringLiteral("textLabel"))->setFont(font);
        changed->show();
    }
    EXPECT_TRUE(changed.isNull());
    quint64 reused = 0;
    const Shown next = showBox(WaitBox::defaultText(), true, &reused);
    EXPECT_EQ(reused, 0u);
    expectSame(next, fresh);
}

// The window is given the focus just before its box goes, and the display
// server's focus events come once it is hidden: the program sees the same
// focus changes as when the box's window is destroyed with it (none for a
// hidden box).
TEST_F(WaitBoxOnX, AFocusThatComesAfterTheBoxWentIsAsForADroppedWindow)
{
    auto run = [](bool kept, quint64 *reused) {
        qui::setWaitBoxWindowsKept(kept);
        owner->activateWindow();
        (void)QTest::qWaitForWindowActive(owner);
        {
            WaitBox warm; // a window to keep
        }
        settle();
        QStringList seen;
        const auto connection = QObject::connect(qApp, &QGuiApplication::focusWindowChanged, [&seen](QWindow *w) {
            seen << (w ? w->objectName() + (w->isVisible() ? QString() : QStringLiteral(" hidden")) : QStringLiteral("none"));
        });
        const quint64 before = qui::waitBoxWindowsReused();
        {
            WaitBox box;
            QWidget *window = qui::activeHandle();
            // On the display, so that the focus is given at once.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            window->activateWindow();
        }
        *reused = qui::waitBoxWindowsReused() - before;
        // Past the platform's wait for a focus that follows a lost one.
        for (int i = 0; i < 8; ++i)
            QTest::qWait(100);
        QObject::disconnect(connection);
        return seen;
    };
    quint64 reused = 0;
    const QStringList fresh = run(false, &reused);
    EXPECT_EQ(reused, 0u);
    const QStringList kept = run(true, &reused);
    EXPECT_EQ(reused, 1u);
    EXPECT_EQ(kept, fresh);
    for (const QString &change : kept)
        EXPECT_FALSE(change.endsWith(QStringLiteral(" hidden"))) << change.toStdString();
}

} // namespace
