/*
 * Tests the application object's handling of exceptions thrown from event handlers, and the font
 * set-up that runs on workers. A global environment makes the single qui::Application once for the
 * whole program, on the offscreen platform unless another is chosen. Each ApplicationTest installs
 * a handler that collects messages and removes it afterwards. The tests check that clicks and
 * timers that throw reach the handler while the event loop goes on. The font test checks that the
 * font files listed on a worker and the Persian font loaded later give the same family that
 * fontconfig reads from the file.
 */
#include "platform/ui/application.h"
#include "platform/ui/fontsetup.h"
#include "platform/ui/persianfont.h"
#include "platform/ui/waitbox.h"

#include <gtest/gtest.h>

#include <QDirIterator>
#include <QEventLoop>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fontconfig/fontconfig.h>

#include <stdexcept>

namespace {

// The test program's application object is ours, created once for all cases.
class ApplicationEnvironment final : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // Offscreen lets the widgets be shown and clicked without a display; a platform already
        // set in the environment is kept.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // Static, because the Qt application object keeps references to argc and argv for its
        // whole lifetime.
        static int argc = 1;
        static char name[] = "test_platform_ui_application";
        static char *argv[] = {name, nullptr};
        app = new qui::Application(argc, argv);
    }
    void TearDown() override { delete app; }

    qui::Application *app = nullptr;
};

const auto *const g_env = ::testing::AddGlobalTestEnvironment(new ApplicationEnvironment);

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each exception's message is recorded in order, so a test can compare the whole list.
        qui::Application::setExceptionHandler([this](const QString &message) { messages << message; });
    }
    void TearDown() override { qui::Application::setExceptionHandler({}); }

    QStringList messages;
};

TEST_F(ApplicationTest, ExceptionFromAClickReachesTheHandlerAndTheProgramGoesOn)
{
    QPushButton failing(QStringLiteral("fails"));
    failing.setObjectName(QStringLiteral("Button4"));
    QObject::connect(&failing, &QPushButton::clicked, [] { throw std::runtime_error("Socket Error # 10054"); });
    QPushButton working(QStringLiteral("works"));
    int worked = 0;
    QObject::connect(&working, &QPushButton::clicked, [&] { ++worked; });
    failing.show();
    working.show();

    QTest::mouseClick(&failing, Qt::LeftButton);
    // The handler gets the what() text of a standard exception.
    EXPECT_EQ(messages, QStringList{QStringLiteral("Socket Error # 10054")});

    // The failed button and the rest of the program still work.
    QTest::mouseClick(&failing, Qt::LeftButton);
    QTest::mouseClick(&working, Qt::LeftButton);
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(worked, 1);
}

TEST_F(ApplicationTest, EventLoopKeepsRunningAfterAFailingTimer)
{
    QEventLoop loop;
    bool reachedAfter = false;
    QTimer::singleShot(0, [] { throw std::logic_error("پیام خطا"); });
    // A thrown value that is not a standard exception is reported as "Unknown exception".
    QTimer::singleShot(0, [] { throw 42; });
    // Runs after both throwing timers; reaching it shows that the loop went on.
    QTimer::singleShot(20, [&] {
        reachedAfter = true;
        loop.quit();
    });
    // Guards against a hanging loop if the timer above never runs.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(reachedAfter);
    EXPECT_EQ(messages, (QStringList{QStringLiteral("پیام خطا"), QStringLiteral("Unknown exception")}));
}

TEST_F(ApplicationTest, WithoutAHandlerTheWaitBoxIsStillClosed)
{
    qui::Application::setExceptionHandler({});
    qui::WaitBox box;
    QPushButton failing;
    QObject::connect(&failing, &QPushButton::clicked, [] { throw std::runtime_error("x"); });
    failing.show();
    QTest::mouseClick(&failing, Qt::LeftButton);
    // With no handler installed, the failed click must still close the wait box and clear the
    // active handle.
    EXPECT_EQ(qui::activeHandle(), nullptr);
    EXPECT_FALSE(box.window()->isVisible());
}

TEST_F(ApplicationTest, AFailingHandlerDoesNotEndTheProgram)
{
    // A handler that throws again must not end the program: the second click is still delivered.
    qui::Application::setExceptionHandler([](const QString &) { throw std::runtime_error("again"); });
    QPushButton failing;
    int reached = 0;
    QObject::connect(&failing, &QPushButton::clicked, [&] {
        ++reached;
        throw std::runtime_error("first");
    });
    QTest::mouseClick(&failing, Qt::LeftButton);
    QTest::mouseClick(&failing, Qt::LeftButton);
    EXPECT_EQ(reached, 2);
}

} // namespace

namespace {

// The family name fontconfig itself reads from a font file.
QString familyInFile(const QString &path)
{
    // Queries face 0 of the file. Returns an empty name when the file cannot be read or has no
    // family, and the pattern is always destroyed before returning.
    int count = 0;
    FcPattern *pattern = FcFreeTypeQuery(reinterpret_cast<const FcChar8 *>(QFile::encodeName(path).constData()), 0,
                                         nullptr, &count);
    if (!pattern)
        return {};
    FcChar8 *family = nullptr;
    QString name;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) == FcResultMatch)
        name = QString::fromUtf8(reinterpret_cast<const char *>(family));
    FcPatternDestroy(pattern);
    return name;
}

} // namespace

// The font configuration loads on a worker beside the application's own
// set-up, and the font database is read again on a worker once the Persian
// font is added: the program's text gets the same fonts as without either.
TEST(FontSetup, TheProgramsTextGetsThePersianFontFromTheConfigurationLoadedBeside)
{
    // Waits for the font configuration started when the application was made.
    qui::awaitFontSetup();
    const QString sans = [] {
        for (const QString &dir : qui::fontSearchDirs()) {
            QDirIterator it(dir, {QStringLiteral("NotoSansArabic-Regular.ttf")}, QDir::Files,
                            QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
            if (it.hasNext())
                return it.next();
        }
        return QString();
    }();
    ASSERT_FALSE(sans.isEmpty()) << "the setup installs fonts-noto-core";
    const QString expected = familyInFile(sans);
    ASSERT_FALSE(expected.isEmpty());

    // The font files listed on a worker from the application's construction
    // are those a list made now finds, given once.
    const std::optional<QHash<QString, QString>> listed = qui::takeDefaultFontFiles();
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->value(QStringLiteral("NotoSansArabic-Regular.ttf")), sans);
    // The list made on the worker must equal one made now from the same directories.
    EXPECT_EQ(*listed, qui::fontFilesIn(qui::fontSearchDirs()));
    EXPECT_FALSE(qui::takeDefaultFontFiles().has_value());

    const QString family = qui::loadPersianFont();
    EXPECT_EQ(family, expected);
    // Asked while the worker may still be reading the database, and after.
    const QFontInfo early(QFont(family, 12));
    EXPECT_EQ(early.family(), expected);
    qui::awaitFontDatabaseRead();
    EXPECT_TRUE(QFontDatabase::families().contains(expected));
    // A bold request must keep the family and still come out bold.
    QFont bold(family, 12);
    bold.setBold(true);
    EXPECT_EQ(QFontInfo(bold).family(), expected);
    EXPECT_TRUE(QFontInfo(bold).bold());
}
