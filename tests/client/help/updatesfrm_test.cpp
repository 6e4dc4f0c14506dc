// The version window against the real server: its openers, the list newest
// first, and the start of the updater.
#include "clienttestenv.h"
#include "whilemodal.h"

#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/panelstatusbar.h"
#include "client/core/programfolder.h"
#include "client/core/updatesfrm.h"
#include "platform/sys/buildinfo.h"
#include "platform/ui/hotspot.h"

#include <QAbstractItemModel>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The exact question asked before a reinstall; counting it in the messages shows whether the
// question came up.
const QString kNoUpgradeQuestion
    = QStringLiteral("   نرم افزار شما نیاز به بروز رسانی ندارد، آیا فرآیند نصب مجدد را ادامه می دهید؟");

// Every test gets a fresh temporary program folder; the main window's server version and data
// folder are saved and restored, since tests write them on the shared window.
class VersionWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        env->messages().clear();
        ASSERT_TRUE(folder.isValid());
        setProgramFolder(folder.path());
        savedVer = mainFrm->serverVer;
        savedFolder = mainFrm->files_path;
    }
    void TearDown() override
    {
        setProgramFolder(QString());
        // Clears the build-version override so that later tests see the real build number.
        qsys::setBuildVersionOverride(std::nullopt);
        mainFrm->serverVer = savedVer;
        mainFrm->files_path = savedFolder;
        updatesFrm->hide();
    }

    // A stand-in updater that writes the arguments it got, one per line.
    void installRecordingUpdater()
    {
        // The updater is looked for under this name in the program folder.
        const QString script = folder.filePath(QStringLiteral("venmoran"));
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$0.args.tmp\"\n"
                "mv \"$0.args.tmp\" \"$0.args\"\n");
        f.close();
        // Owner read, write and execute; without the execute bit the program could not start it.
        ASSERT_TRUE(QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    QString argsFile() const { return folder.filePath(QStringLiteral("venmoran.args")); }
    // The arguments the stand-in got, or empty when it did not run within a while.
    QStringList startedWith(int waitMs)
    {
        // Polls until the arguments file appears or waitMs has passed; no file means no start.
        if (!QTest::qWaitFor([&] { return QFile::exists(argsFile()); }, waitMs))
            return {};
        QFile f(argsFile());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
        // The last echo ends with a newline, so split leaves one empty string at the end, which is
        // dropped here.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        f.close();
        // Removed so that a later case expecting no start cannot read this run's arguments.
        QFile::remove(argsFile());
        return lines;
    }

    ClientTestEnv *env = nullptr;
    QTemporaryDir folder;
    QString savedVer;
    QString savedFolder;
};

TEST_F(VersionWindow, OpensFromItsHotSpotAndFromTheVersionPanel)
{
    const struct
    {
        const char *name;
        std::function<void()> open;
    } openers[] = {
        {"hot spot", [] { QTest::mouseClick(mainFrm->Label8, Qt::LeftButton); }},
        {"version panel", [] {
             // The version panel's rectangle in status-bar coordinates; the click goes to its
             // centre.
             const QRect panel = mainFrm->StatusBar1->panelRect(TmainFrm::VersionPanel);
             QTest::mouseClick(mainFrm->StatusBar1, Qt::LeftButton, {}, panel.center());
         }},
    };
    for (const auto &o : openers) {
        SCOPED_TRACE(o.name);
        bool modal = false;
        // modal is read while the window is showing, before whileModal closes it.
        EXPECT_TRUE(whileModal(updatesFrm, o.open, [&] { modal = updatesFrm->isModal(); }));
        EXPECT_TRUE(modal);
    }
    // The other panels open nothing.
    for (int panel : {int(TmainFrm::DatePanel), int(TmainFrm::ServerPanel)}) {
        const QRect r = mainFrm->StatusBar1->panelRect(panel);
        // The date and server panels must not bring up the version window, so whileModal returns
        // false.
        EXPECT_FALSE(whileModal(updatesFrm, [&] { QTest::mouseClick(mainFrm->StatusBar1, Qt::LeftButton, {}, r.center()); },
                                [] {}));
    }
}

TEST_F(VersionWindow, ListsTheVersionsNewestFirstByTheirNumber)
{
    TestDatabase &db = env->database();
    // Beside the demo's 1 to 11, numbers whose order as text differs from
    // their order as numbers ("100" < "20" < "9").
    const struct
    {
        int num;
        const char *version;
    } added[] = {{100, "4.0.0.0"}, {20, "3.10.0.0"}, {1000, "4.1.0.0"}};
    for (const auto &a : added)
        ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO updates (NUM, date, version, published, description)"
                                           " VALUES (%1, '1403/01/01', '%2', 'منتشر شده', 'نسخه آزمون %1')")
                                .arg(a.num)
                                .arg(QLatin1String(a.version))));
    // What the table holds, ordered here by number.
    const qdata::ResultSet rows = db.query(QStringLiteral("SELECT NUM, version FROM updates"));
    QList<QPair<int, QString>> expected;
    for (const auto &row : rows.rows)
        expected.append({row.at(0).toInt(), row.at(1).toString()});
    std::sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    // More than the three added rows, so the demo rows are also in the comparison.
    ASSERT_GT(expected.size(), 4);

    // The installed version shown in Panel1 comes from this override, not from the real build.
    qsys::setBuildVersionOverride(qsys::BuildVersion{3, 10, 2, 7});
    QStringList shown;
    QString installed;
    QStringList titles;
    QList<int> widths;
    bool readOnly = false;
    bool wholeRows = false;
    EXPECT_TRUE(whileModal(updatesFrm, [] { QTest::mouseClick(mainFrm->Label8, Qt::LeftButton); }, [&] {
        QAbstractItemModel *model = updatesFrm->DBGrid1->model();
        ASSERT_NE(model, nullptr);
        for (int r = 0; r < model->rowCount(); ++r)
            shown << model->index(r, 1).data().toString();
        for (int c = 0; c < model->columnCount(); ++c) {
            titles << model->headerData(c, Qt::Horizontal).toString();
            widths << updatesFrm->DBGrid1->columnWidth(c);
        }
        installed = updatesFrm->Panel1->text();
        readOnly = updatesFrm->DBGrid1->editTriggers() == QAbstractItemView::NoEditTriggers;
        wholeRows = updatesFrm->DBGrid1->selectionBehavior() == QAbstractItemView::SelectRows;
    }));
    // The added rows are removed after the window has closed, so later tests see only the demo
    // data.
    for (const auto &a : added)
        db.exec(QStringLiteral("DELETE FROM updates WHERE NUM = %1").arg(a.num));

    QStringList expectedVersions;
    for (const auto &e : expected)
        expectedVersions << e.second;
    EXPECT_EQ(shown, expectedVersions);
    EXPECT_EQ(shown.mid(0, 3), (QStringList{QStringLiteral("4.1.0.0"), QStringLiteral("4.0.0.0"), QStringLiteral("3.10.0.0")}));
    EXPECT_EQ(installed, QStringLiteral("نسخه نرم افزار شما: 3.10.2.7"));
    EXPECT_EQ(titles, (QStringList{QStringLiteral("تاریخ بروز رسانی"), QStringLiteral("نسخه نرم افزار"),
                                   QStringLiteral("وضعیت"), QStringLiteral("توضیحات")}));
    // Column widths in pixels, in the same order as the titles.
    EXPECT_EQ(widths, (QList<int>{84, 94, 87, 593}));
    EXPECT_TRUE(readOnly);
    EXPECT_TRUE(wholeRows);
}

TEST_F(VersionWindow, InstallAsksOnlyWhenNoUpgradeIsNeededAndPassesTheFolderAsOneArgument)
{
    installRecordingUpdater();
    // A folder name with spaces checks that the path arrives as a single argument.
    mainFrm->files_path = folder.filePath(QStringLiteral("my data folder"));
    const struct
    {
        qsys::BuildVersion own;
        const char *server;
        bool asked;
        bool answer;  // to the question
        bool started;
    } cases[] = {
        {{3, 9, 0, 0}, "3.10.0.0", false, true, true},   // 3.9 is older than 3.10
        {{3, 10, 0, 0}, "3.9.0.0", true, false, false},  // newer: asked; No starts nothing
        {{3, 10, 0, 0}, "3.9.0.0", true, true, true},    // Yes installs again
        {{4, 0, 0, 0}, "3.10.0.0", true, false, false},
        {{3, 10, 0, 0}, "4.0.0.0", false, true, true},
        {{3, 4, 0, 0}, "3.4.1.0", true, true, true},     // the first two numbers decide
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.own.major) + "." + std::to_string(c.own.minor) + " against " + c.server);
        qsys::setBuildVersionOverride(c.own);
        mainFrm->serverVer = QString::fromLatin1(c.server);
        env->messages().clear();
        if (c.asked)
            env->messages().queueYesNo(c.answer);
        updatesFrm->Label4Click();
        EXPECT_EQ(env->messages().countContaining(kNoUpgradeQuestion), c.asked ? 1 : 0);
        // Waits up to 10 seconds when a start is expected, and only 300 ms to catch a start that
        // should not happen.
        const QStringList args = startedWith(c.started ? 10000 : 300);
        if (c.started) {
            // The count "2", then the data folder and the server version as separate arguments.
            EXPECT_EQ(args, (QStringList{QStringLiteral("2"), mainFrm->files_path, mainFrm->serverVer}));
        } else {
            EXPECT_TRUE(args.isEmpty());
        }
    }
}

TEST_F(VersionWindow, AMissingUpdaterShowsTheError)
{
    // 3.3 against 3.4 needs an upgrade, so no question comes before the start is tried.
    qsys::setBuildVersionOverride(qsys::BuildVersion{3, 3, 0, 0});
    mainFrm->serverVer = QStringLiteral("3.4.0.0");
    // Nothing beside the program, then a file that cannot be run.
    for (bool plainFile : {false, true}) {
        SCOPED_TRACE(plainFile ? "not executable" : "missing");
        if (plainFile) {
            QFile f(folder.filePath(QStringLiteral("venmoran")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Written with QFile's default permissions, so the file exists but cannot be executed;
            // it is closed when f goes out of scope.
            f.write("#!/bin/sh\n");
        }
        env->messages().clear();
        updatesFrm->Label4Click();
        ASSERT_EQ(env->messages().count(), 1);
        EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
        // The same error text for a missing file and for one that cannot be run.
        EXPECT_EQ(env->messages().last().text, QStringLiteral("فایل  بروز رسانی نرم افزار پیدا نشد.    "));
    }
}

} // namespace
