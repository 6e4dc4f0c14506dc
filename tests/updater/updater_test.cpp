// The updater's window against a loopback FTP server: arguments, folder and
// free-space checks, progress, the download with resume and cancel, the
// signature check and the opening of the package.
#include "updatertestenv.h"

#include "platform/sys/buildinfo.h"
#include "platform/ui/hotspot.h"
#include "updater/freespace.h"
#include "updater/mainfrm.h"
#include "updater/packageopener.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>

#include <algorithm>
#include <cerrno>
#include <limits>

// Readable failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The hint that download, signature and folder error messages end with; its trailing spaces are
// part of the compared text.
const QString kHint = QStringLiteral("لطفا فایل بروز رسانی را از سایت Tessavar سهام https://tessavar.example دریافت فرمایید.  ");
// The information box shown after a download that passed its signature check, compared whole,
// including its CRLF line breaks.
const QString kDoneNotice = QStringLiteral("دانلود فایل بروز رسان به اتمام رسید. \r\n\r\nتذکر مهم:\r\nلطفا برای شروع نصب از تمامی نرم افزارهای مربوط به Tessavar خارج شوید.\r\n");
// Every download error box starts with this line, ahead of the error's own text.
const QString kDownloadFailed = QStringLiteral("بروز خطا در دانلود فایل.    \r\n");
// Fifty gibibytes, reported by the default free-space probe, so the space check passes unless a
// test replaces the probe.
constexpr quint64 kPlenty = quint64(50) * 1024 * 1024 * 1024;

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so a test can place a file in docs before the updater has made
// that folder. Returns false on a failed open or a short write.
bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

class Updater : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = &UpdaterTestEnv::instance();
        ASSERT_TRUE(dir.isValid());
        dataFolder = dir.filePath(QStringLiteral("data folder"));
        settingsPath = dir.filePath(QStringLiteral("venmoran.ini"));
        qputenv("VENMORAN_SETTINGS", QFile::encodeName(settingsPath));
        UpdaterTestEnv::writeSettings(settingsPath);
        qsys::setBuildVersionOverride(qsys::BuildVersion{3, 4, 0, 0});
        setFreeSpaceProbe([](const QString &) { return FreeSpace{true, 0, QStringLiteral("/"), kPlenty}; });
        setPackageOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        // Otherwise REST commands recorded during an earlier test would show up in this test's
        // restCommands().
        env->clearRestCommands();
    }
    void TearDown() override
    {
        // Undoes each hook that SetUp installed, so the next test starts from the defaults. The
        // opener captures this fixture and must not outlive it.
        setPackageOpener({});
        setFreeSpaceProbe({});
        qsys::setBuildVersionOverride(std::nullopt);
        qunsetenv("VENMORAN_SETTINGS");
    }

    std::unique_ptr<venmoran::TmainFrm> window(const QStringList &args)
    {
        auto w = std::make_unique<venmoran::TmainFrm>(args);
        // A handler that does nothing, so the window can reach its end while the test keeps
        // running and checks programEnded().
        w->endProgramHandler = [] {};
        return w;
    }
    std::unique_ptr<venmoran::TmainFrm> window() { return window({dataFolder, QStringLiteral("3.5.0.0")}); }

    // The show handler and the timer's run, then the end of the program.
    void runToEnd(venmoran::TmainFrm &w, int timeoutMs = 30000)
    {
        // FormShow must arm Timer1. The test then calls the timer's slot directly instead of
        // waiting for it to fire. The work finishes asynchronously, hence the polling wait.
        w.FormShow();
        ASSERT_TRUE(w.Timer1->isActive());
        w.Timer1Timer();
        QTRY_VERIFY_WITH_TIMEOUT(w.programEnded(), timeoutMs);
        EXPECT_FALSE(w.isDownloading());
    }
    QString docs(const QString &name) const { return QDir(dataFolder).filePath(QStringLiteral("docs/") + name); }
    // Hidden files are listed too, so a leftover partial file or signature file cannot slip past
    // the emptiness checks.
    QStringList leftInDocs() const
    {
        return QDir(QDir(dataFolder).filePath(QStringLiteral("docs"))).entryList(QDir::Files | QDir::Hidden);
    }

    UpdaterTestEnv *env = nullptr;
    QTemporaryDir dir;
    QString dataFolder;
    QString settingsPath;
    QStringList opened;
    // Collects the message boxes the updater shows, and supplies the answers the tests set for
    // information and yes/no boxes.
    UpdaterMessages messages;
};

TEST_F(Updater, WithoutBothArgumentsItEndsAtOnceWithoutAMessage)
{
    // Missing and empty arguments alike end the program during show, before the timer starts and
    // without creating the data folder, which is checked after the loop.
    const QList<QStringList> cases = {{}, {dataFolder}, {QString(), QStringLiteral("3.5.0.0")}, {dataFolder, QString()}};
    for (const QStringList &args : cases) {
        SCOPED_TRACE(args.join(QLatin1Char('|')).toStdString());
        auto w = window(args);
        w->show();
        EXPECT_TRUE(w->programEnded());
        EXPECT_FALSE(w->Timer1->isActive());
        EXPECT_TRUE(messages.boxes.isEmpty());
    }
    EXPECT_FALSE(QDir(dataFolder).exists());
}

TEST_F(Updater, AnOlderVersionThanThisBuildIsRefused)
{
    const struct
    {
        const char *version;
        const char *refusal; // empty: the work goes on
    } cases[] = {
        {"3.3.9.9", "نسخه 3.3.9.9 از نسخه نصب شده 3.4.0.0 قدیمی تر است و نصب نمی شود."},
        {"2.15.0.0", "نسخه 2.15.0.0 از نسخه نصب شده 3.4.0.0 قدیمی تر است و نصب نمی شود."},
        {"3.3.10.0", "نسخه 3.3.10.0 از نسخه نصب شده 3.4.0.0 قدیمی تر است و نصب نمی شود."},
        {"3.4", ""},        // the same version again
        {"3.4.0.0", ""},
        {"3.4.0.1", ""},
        {"3.10.0.0", ""},   // newer than 3.4, not 3.1
        {"4.0.0.0", ""},
        {"3.x", "شماره نسخه «3.x» معتبر نیست و نصب نمی شود."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        messages.boxes.clear();
        auto w = window({dataFolder, QString::fromLatin1(c.version)});
        w->FormShow();
        const QString refusal = QString::fromUtf8(c.refusal);
        if (refusal.isEmpty()) {
            EXPECT_FALSE(w->programEnded());
            EXPECT_TRUE(w->Timer1->isActive());
            EXPECT_FALSE(w->closeForm);
            EXPECT_TRUE(messages.boxes.isEmpty());
        } else {
            EXPECT_TRUE(w->programEnded());
            EXPECT_FALSE(w->Timer1->isActive());
            ASSERT_EQ(messages.boxes.size(), 1);
            EXPECT_EQ(messages.boxes.first().kind, qui::MessageKind::Error);
            EXPECT_EQ(messages.boxes.first().text, refusal);
        }
    }
}

TEST_F(Updater, FreeSpaceMessagesNameTheMountPoint)
{
    // Free space below 150 MB is refused with the mount point and the amount in MB: 126353408 /
    // 1048576 = 120.5, and 156762112 gives 149.5. Exactly 157286400 bytes, which is 150 MB,
    // passes. Zero bytes gets a separate not-writable message instead.
    const struct
    {
        quint64 freeBytes;
        QString message; // empty: enough space
    } cases[] = {
        {126353408, QStringLiteral("برای دانلود فایل به حداقل 150 مگابایت روی درایو زیر نیاز است:       /media/data\r\n"
                                   "فضای خالی موجود: 120.5 مگابایت\r\n")},
        {156762112, QStringLiteral("برای دانلود فایل به حداقل 150 مگابایت روی درایو زیر نیاز است:       /media/data\r\n"
                                   "فضای خالی موجود: 149.5 مگابایت\r\n")},
        {0, QStringLiteral("درایو زیر قابل نوشتن نیست:       \r\n/media/data\r\n0")},
        {157286400, QString()}, // 150 MB exactly
        {quint64(3) * 1024 * 1024 * 1024, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.freeBytes);
        messages.boxes.clear();
        QString asked;
        setFreeSpaceProbe([&](const QString &folder) {
            asked = folder;
            return FreeSpace{true, 0, QStringLiteral("/media/data"), c.freeBytes};
        });
        auto w = window();
        w->FormShow();
        // The steps up to the space check are called one by one, so checkFreeSpace runs alone with
        // the probe under test.
        ASSERT_TRUE(w->loadSettings(settingsPath));
        ASSERT_TRUE(w->makeDocsFolder());
        EXPECT_EQ(w->checkFreeSpace(), c.message.isEmpty());
        // The probe is asked about the docs folder under the data folder, which makeDocsFolder has
        // just created.
        EXPECT_EQ(asked, QDir(dataFolder).filePath(QStringLiteral("docs")));
        if (c.message.isEmpty()) {
            EXPECT_TRUE(messages.boxes.isEmpty());
            EXPECT_FALSE(w->programEnded());
        } else {
            ASSERT_EQ(messages.boxes.size(), 1);
            EXPECT_EQ(messages.boxes.first().kind, qui::MessageKind::Error);
            EXPECT_EQ(messages.boxes.first().text, c.message);
            EXPECT_TRUE(w->programEnded());
        }
    }
}

TEST_F(Updater, TheSystemsFreeSpaceAndMountPointAgreeWithPython)
{
    // Restores the real probe so that freeSpaceOf reads the actual file system.
    setFreeSpaceProbe({});
    ASSERT_TRUE(QDir().mkpath(dataFolder));
    // Python reports free space as f_bavail * f_frsize from statvfs on the resolved path. It finds
    // the mount point by climbing to parent folders until os.path.ismount holds. A return of -1
    // marks a timeout.
    const auto python = [&](QString *mountPoint) {
        QProcess p;
        p.start(UpdaterTestEnv::python(),
                {QStringLiteral("-c"),
                 QStringLiteral("import os,sys\np=os.path.realpath(sys.argv[1])\ns=os.statvfs(p)\n"
                                "m=p\nwhile not os.path.ismount(m): m=os.path.dirname(m)\n"
                                "print(s.f_bavail*s.f_frsize)\nprint(m)"),
                 dataFolder});
        if (!p.waitForFinished(10000))
            return -1.0;
        const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
        if (mountPoint)
            *mountPoint = lines.value(1);
        return lines.value(0).toDouble();
    };
    // Other programs write meanwhile: ours lies between two readings of
    // python's, give or take 64 MB.
    QString mountPoint;
    const double before = python(&mountPoint);
    const FreeSpace ours = freeSpaceOf(dataFolder);
    const double after = python(nullptr);
    ASSERT_TRUE(ours.ok);
    ASSERT_GT(before, 0);
    ASSERT_GT(after, 0);
    const double slack = 64.0 * 1024 * 1024;
    EXPECT_GE(double(ours.freeBytes), std::min(before, after) - slack);
    EXPECT_LE(double(ours.freeBytes), std::max(before, after) + slack);
    // Both mount points are canonicalised, so a symbolic link in either path does not cause a
    // mismatch.
    EXPECT_EQ(QFileInfo(ours.mountPoint).canonicalFilePath(), QFileInfo(mountPoint).canonicalFilePath());

    // Megabytes are bytes / 1048576, printed without a trailing .0: 157286400 gives 150, and 2 TiB
    // gives 2097152.
    EXPECT_EQ(formatMegabytes(126353408), QStringLiteral("120.5"));
    EXPECT_EQ(formatMegabytes(157286400), QStringLiteral("150"));
    EXPECT_EQ(formatMegabytes(0), QStringLiteral("0"));
    EXPECT_EQ(formatMegabytes(quint64(2048) * 1024 * 1024 * 1024), QStringLiteral("2097152"));
}

TEST(UpdaterProgress, PercentIsClampedAndComputedIn64Bits)
{
    constexpr qint64 max = std::numeric_limits<qint64>::max();
    // The percentage rounds down and is clamped to 0..100. So 9999999 of 10000000 gives 99, not
    // 100. Counts past 32 bits, and even qint64's maximum, must not overflow. A size of zero or
    // below gives -1.
    const struct
    {
        qint64 transferred;
        qint64 workMax;
        int percent;
    } cases[] = {
        {2500000, 10000000, 25},
        {0, 10000000, 0},
        {9999999, 10000000, 99},
        {10000000, 10000000, 100},
        {12000000, 10000000, 100},  // more than announced
        {-5, 10000000, 0},
        {6000000000LL, 8000000000LL, 75},  // past 32 bits
        {500000000000000000LL, 1000000000000000000LL, 50},
        {max, max, 100},
        {2500000, 0, -1},           // no size: no percentage
        {2500000, -1, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(venmoran::TmainFrm::progressPercent(c.transferred, c.workMax), c.percent)
            << c.transferred << " of " << c.workMax;
}

TEST_F(Updater, TheBarAndThePercentFollowTheAnnouncedSize)
{
    auto w = window();
    // workBegin takes the size the server announced, and work takes the byte count so far.
    w->workBegin(10000000);
    EXPECT_EQ(w->WorkMax, 10000000);
    w->work(2500000);
    EXPECT_EQ(w->ProgressBar1->value(), 25);
    EXPECT_EQ(w->Label7->text(), QStringLiteral("25%"));
    w->work(10000000);
    EXPECT_EQ(w->ProgressBar1->value(), 100);
    EXPECT_EQ(w->Label7->text(), QStringLiteral("100%"));

    // Without a size from the server only the window repaints.
    auto unknown = window();
    // With a size of 0 there is no percentage, so the bar stays at 0 and the label stays empty.
    unknown->workBegin(0);
    unknown->work(2500000);
    EXPECT_EQ(unknown->ProgressBar1->value(), 0);
    EXPECT_TRUE(unknown->Label7->text().isEmpty());
}

TEST_F(Updater, AnOlderPackageIsDeletedBeforeTheDownload)
{
    ASSERT_TRUE(writeFile(docs(QStringLiteral("Tessavar.msi")), QByteArray("the package of an older version")));
    auto w = window();
    w->FormShow();
    // Stopping the timer keeps its slot from running the whole sequence while the steps are called
    // here one at a time.
    w->Timer1->stop(); // its steps one by one here
    ASSERT_TRUE(w->loadSettings(settingsPath));
    ASSERT_TRUE(w->makeDocsFolder());
    ASSERT_TRUE(w->checkFreeSpace());
    w->deleteOlderPackage();
    EXPECT_FALSE(QFile::exists(docs(QStringLiteral("Tessavar.msi"))));
    w.reset();

    auto run = window();
    // The stale file is written again after the new window exists, and the full run must replace
    // it with the served bytes.
    ASSERT_TRUE(writeFile(docs(QStringLiteral("Tessavar.msi")), QByteArray("the package of an older version")));
    runToEnd(*run);
    EXPECT_EQ(readFile(docs(QStringLiteral("Tessavar.msi"))), env->served(QStringLiteral("Tessavar.msi")));
}

TEST_F(Updater, AVerifiedPackageIsOpenedOnceTheUserConfirms)
{
    const struct
    {
        const char *package;
        const char *key;
    } cases[] = {{"Tessavar.msi", "ec"}, {"rsa.msi", "rsa"}, {"ed.msi", "ed25519"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.package);
        const QString package = QString::fromLatin1(c.package);
        // Each case points the settings at a package signed with one key type, gives the matching
        // public key, and starts from an empty docs folder.
        UpdaterTestEnv::writeSettings(settingsPath, {{QStringLiteral("Ftp/Package"), package},
                                                     {QStringLiteral("Publisher/PublicKey"),
                                                      env->publicKeySetting(QString::fromLatin1(c.key))}});
        messages.boxes.clear();
        opened.clear();
        QDir(docs(QString())).removeRecursively();
        auto w = window();
        w->show();
        ASSERT_FALSE(w->closeForm);
        w->Timer1Timer();
        QTRY_VERIFY_WITH_TIMEOUT(w->programEnded(), 30000);

        EXPECT_EQ(opened, QStringList{docs(package)});
        EXPECT_EQ(readFile(docs(package)), env->served(package));
        EXPECT_EQ(leftInDocs(), QStringList{package}); // no partial file, no signature left
        ASSERT_EQ(messages.boxes.size(), 1);
        EXPECT_EQ(messages.boxes.first().kind, qui::MessageKind::Information);
        EXPECT_EQ(messages.boxes.first().text, kDoneNotice);
        EXPECT_EQ(w->Label1->text(), QStringLiteral("دانلود فایل بروز رسان به اتمام رسید. "));
        EXPECT_EQ(w->Label7->text(), QStringLiteral("100%"));
        EXPECT_EQ(w->ProgressBar1->value(), 100);
        EXPECT_EQ(w->FSize, env->served(package).size());
        EXPECT_TRUE(w->closeForm);
        EXPECT_FALSE(w->isVisible());
    }
}

TEST_F(Updater, WhileItDownloadsTheLabelNamesTheVersion)
{
    auto w = window();
    QString during;
    // The label is read at the moment the box appears, because the window may change it
    // afterwards.
    messages.onBox = [&](const UpdaterMessages::Box &) { during = w->Label1->text(); };
    w->FormShow();
    w->Timer1Timer();
    // Right after the slot returns, the label already names the target version, while the download
    // goes on afterwards.
    EXPECT_EQ(w->Label1->text(), QStringLiteral("در حال دریافت فایل نصب بروز رسانی  نسخه 3.5.0.0..."));
    QTRY_VERIFY_WITH_TIMEOUT(w->programEnded(), 30000);
    EXPECT_EQ(during, QStringLiteral("دانلود فایل بروز رسان به اتمام رسید. "));
}

TEST_F(Updater, APackageWithoutTheSignatureOfThePublisherIsDeletedAndNeverOpened)
{
    // Whatever the cause, a failed check removes the downloaded file and any signature. It shows
    // one error ending with the hint, and never hands the package to the opener.
    const struct
    {
        const char *package;
        const char *key;
    } cases[] = {
        {"intruder.msi", "ec"},   // signed by somebody else
        {"tampered.msi", "ec"},   // changed after signing
        {"unsigned.msi", "ec"},   // no signature on the server
        {"garbage.msi", "ec"},    // a signature that is none
        {"Tessavar.msi", "rsa"},  // the settings name another publisher key
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.package);
        const QString package = QString::fromLatin1(c.package);
        UpdaterTestEnv::writeSettings(settingsPath, {{QStringLiteral("Ftp/Package"), package},
                                                     {QStringLiteral("Publisher/PublicKey"),
                                                      env->publicKeySetting(QString::fromLatin1(c.key))}});
        messages.boxes.clear();
        opened.clear();
        auto w = window();
        runToEnd(*w);
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(leftInDocs().isEmpty()) << leftInDocs().join(QLatin1Char(' ')).toStdString();
        ASSERT_EQ(messages.boxes.size(), 1);
        const UpdaterMessages::Box box = messages.boxes.first();
        EXPECT_EQ(box.kind, qui::MessageKind::Error);
        EXPECT_TRUE(box.text.startsWith(
            QStringLiteral("فایل نصب دریافت شده تایید نشد و حذف گردید؛ امضای معتبر Tessavar Software روی آن نیست")))
            << box.text.toStdString();
        EXPECT_TRUE(box.text.endsWith(kHint));
        EXPECT_TRUE(w->closeForm);
    }
}

TEST_F(Updater, ClosingTheInformationBoxWithoutOkLeavesThePackageUnopened)
{
    // Any answer other than OK to the information box leaves the window open with the package
    // unopened.
    messages.information = QMessageBox::Cancel;
    auto w = window();
    w->show();
    w->Timer1Timer();
    QTRY_VERIFY_WITH_TIMEOUT(messages.texts().contains(kDoneNotice), 30000);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(w->programEnded());
    EXPECT_TRUE(w->isVisible());
    // The window keeps refusing to close after the download; only the cancel label, answered Yes,
    // ends the program.
    EXPECT_FALSE(w->close()); // still refuses to close
    // The user cancels to leave.
    messages.yesNo = {true};
    // Label12 serves as the cancel control, and messages.yesNo supplies the answer to the
    // confirmation that the click asks for.
    QTest::mouseClick(w->Label12, Qt::LeftButton);
    EXPECT_TRUE(w->programEnded());
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Updater, CancelStopsATransferInTheMiddleAndTheWindowRefusesToCloseMeanwhile)
{
    // The settings point at the server on slowPort() with big.msi, so the transfer is still
    // running while the test clicks.
    UpdaterTestEnv::writeSettings(settingsPath, {{QStringLiteral("Ftp/Port"), QString::number(env->slowPort())},
                                                 {QStringLiteral("Ftp/Package"), QStringLiteral("big.msi")}});
    auto w = window();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // Closing (the close box, Alt+F4) is refused before the work starts and while it runs.
    EXPECT_FALSE(w->close());
    w->Timer1Timer();
    // Waiting for at least 3 percent makes sure bytes are flowing before cancel is tried.
    QTRY_VERIFY_WITH_TIMEOUT(w->ProgressBar1->value() >= 3, 20000);
    EXPECT_TRUE(w->isDownloading());
    EXPECT_FALSE(w->close());
    EXPECT_TRUE(w->isVisible());

    // "No" goes on.
    messages.yesNo = {false};
    const int before = w->ProgressBar1->value();
    QTest::mouseClick(w->Label12, Qt::LeftButton);
    EXPECT_FALSE(w->programEnded());
    // Answering No must leave the transfer going: the bar moves on but stays below 90, so the next
    // cancel still lands mid-transfer.
    QTRY_VERIFY_WITH_TIMEOUT(w->ProgressBar1->value() > before, 10000);
    EXPECT_LT(w->ProgressBar1->value(), 90);

    // "Yes" stops the transfer at once.
    messages.yesNo = {true};
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(w->Label12, Qt::LeftButton);
    // Yes must end the program within two seconds rather than wait for the transfer, and must
    // leave neither the package nor its partial file.
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(w->programEnded());
    EXPECT_FALSE(w->isDownloading());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(leftInDocs().isEmpty()) << leftInDocs().join(QLatin1Char(' ')).toStdString();
    const QString texts = messages.texts().join(QLatin1Char('|'));
    EXPECT_EQ(messages.boxes.size(), 2) << texts.toStdString();
}

TEST_F(Updater, APartialPackageLeftByAnEarlierRunIsResumed)
{
    const QByteArray payload = env->served(QStringLiteral("Tessavar.msi"));
    // The REST offset equals the partial file's length: 1000000 bytes resumes with REST 1000000,
    // and size - 1 bytes resumes with REST at that count.
    const struct
    {
        const char *name;
        QByteArray partial;
        QString rest; // the REST the server must see; empty: none at all
    } cases[] = {
        {"first megabyte", payload.left(1000000), QStringLiteral("REST 1000000")},
        {"all but one byte", payload.left(payload.size() - 1), QStringLiteral("REST %1").arg(payload.size() - 1)},
        // Longer than the package (its SIZE says so): not the same file, so
        // it starts afresh from the first byte.
        {"longer than the package", payload + QByteArray(100, 'x'), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        env->clearRestCommands();
        opened.clear();
        ASSERT_TRUE(writeFile(docs(QStringLiteral("Tessavar.msi.part")), c.partial));
        auto w = window();
        runToEnd(*w);
        EXPECT_EQ(opened, QStringList{docs(QStringLiteral("Tessavar.msi"))});
        EXPECT_EQ(readFile(docs(QStringLiteral("Tessavar.msi"))), payload);
        // In every case the .part file is gone after success, and the final file holds exactly the
        // served bytes.
        EXPECT_FALSE(QFile::exists(docs(QStringLiteral("Tessavar.msi.part"))));
        EXPECT_EQ(env->restCommands(), c.rest.isEmpty() ? QStringList() : QStringList{c.rest});
    }
}

TEST_F(Updater, WithoutASizeAnswerNoPercentageIsShown)
{
    // The test server gives this user no size answer, so WorkMax stays 0 and no percentage
    // appears, yet the download still completes and the package opens.
    UpdaterTestEnv::writeSettings(settingsPath, {{QStringLiteral("Ftp/User"), QStringLiteral("nosize")}});
    auto w = window();
    QString percent = QStringLiteral("unset");
    int position = -1;
    // The label and the bar are sampled when the done box appears, before anything later can reset
    // them.
    messages.onBox = [&](const UpdaterMessages::Box &) {
        percent = w->Label7->text();
        position = w->ProgressBar1->value();
    };
    runToEnd(*w);
    EXPECT_EQ(messages.texts(), QStringList{kDoneNotice});
    EXPECT_TRUE(percent.isEmpty()) << percent.toStdString();
    EXPECT_EQ(position, 0);
    EXPECT_EQ(w->WorkMax, 0);
    EXPECT_EQ(opened, QStringList{docs(QStringLiteral("Tessavar.msi"))});
    EXPECT_EQ(readFile(docs(QStringLiteral("Tessavar.msi"))), env->served(QStringLiteral("Tessavar.msi")));
}

TEST_F(Updater, DownloadFailuresShowTheErrorWithTheSiteHint)
{
    // A wrong login, a missing file and a port with nothing listening each fail the download. The
    // error box puts the error's own text between the first line and a blank line plus the hint,
    // and never contains the FTP password.
    const struct
    {
        const char *name;
        QMap<QString, QString> settings;
    } cases[] = {
        {"wrong password", {{QStringLiteral("Ftp/Password"), QStringLiteral("not-the-password")}}},
        {"no such package", {{QStringLiteral("Ftp/Package"), QStringLiteral("absent.msi")}}},
        {"no server", {{QStringLiteral("Ftp/Port"), QStringLiteral("1")}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UpdaterTestEnv::writeSettings(settingsPath, c.settings);
        messages.boxes.clear();
        auto w = window();
        runToEnd(*w);
        ASSERT_EQ(messages.boxes.size(), 1);
        const QString text = messages.boxes.first().text;
        EXPECT_EQ(messages.boxes.first().kind, qui::MessageKind::Error);
        EXPECT_TRUE(text.startsWith(kDownloadFailed)) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n\r\n") + kHint)) << text.toStdString();
        // The text must be longer than the fixed parts plus the four CRLF characters, so the
        // error's own text is not empty.
        EXPECT_GT(text.size(), kDownloadFailed.size() + 4 + kHint.size()); // the error's own text
        EXPECT_FALSE(text.contains(UpdaterTestEnv::password()));
        EXPECT_TRUE(opened.isEmpty());
        EXPECT_TRUE(w->closeForm);
        EXPECT_FALSE(QFile::exists(docs(QStringLiteral("Tessavar.msi"))));
    }
}

TEST_F(Updater, AFolderThatCannotBeMadeGivesTheSystemErrorNumber)
{
    // A regular file where a folder is needed makes folder creation fail with ENOTDIR, and that
    // number appears in the message.
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("a file")), QByteArray("not a folder")));
    auto w = window({dir.filePath(QStringLiteral("a file/data")), QStringLiteral("3.5.0.0")});
    runToEnd(*w);
    ASSERT_EQ(messages.boxes.size(), 1);
    EXPECT_EQ(messages.boxes.first().text,
              QStringLiteral(" خطا در ساخت فایلها با شماره:  ") + QString::number(ENOTDIR) + QStringLiteral("\r\n") + kHint);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(Updater, SettingsThatOthersMayReadOrThatLackTheKeyAreRefused)
{
    // Each of these stops the run with one box that leaves out the password, before the docs
    // folder is made: settings readable by group or others, an empty publisher key, an empty host,
    // or a package name that climbs into another folder.
    const struct
    {
        const char *name;
        QMap<QString, QString> settings;
        bool readableByOthers;
    } cases[] = {
        {"readable by others", {}, true},
        {"no publisher key", {{QStringLiteral("Publisher/PublicKey"), QString()}}, false},
        {"no host", {{QStringLiteral("Ftp/Host"), QString()}}, false},
        {"package in another folder", {{QStringLiteral("Ftp/Package"), QStringLiteral("../Tessavar.msi")}}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UpdaterTestEnv::writeSettings(settingsPath, c.settings);
        // Owner read-write plus group and other read, so that only the permission rule can refuse
        // this case.
        if (c.readableByOthers)
            QFile::setPermissions(settingsPath, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        messages.boxes.clear();
        auto w = window();
        runToEnd(*w);
        ASSERT_EQ(messages.boxes.size(), 1);
        EXPECT_TRUE(messages.boxes.first().text.startsWith(QStringLiteral("تنظیمات بروز رسان قابل استفاده نیست:\r\n")));
        EXPECT_FALSE(messages.boxes.first().text.contains(UpdaterTestEnv::password()));
        EXPECT_FALSE(QDir(QDir(dataFolder).filePath(QStringLiteral("docs"))).exists());
        EXPECT_TRUE(opened.isEmpty());
    }
}

} // namespace
