/*
 * Tests qnet::ftpDownload against a real pyftpdlib server, which the suite starts once as a Python
 * child process. The server shares a temporary folder with a single account on a loopback port,
 * and the port is read from the child's first output line. The static members (server process,
 * served folder, payload and port) live from SetUpTestSuite to TearDownTestSuite. Each test gets
 * its own empty target folder through the fixture member. Tests build requests with request(), run
 * the download, then check the result fields, the progress reports, the bytes on disk and, through
 * leftInTarget(), that no stray file remains.
 */
#include "platform/net/ftp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Passed to the server script as the account's name and password; the failure cases also check
// that no error message contains this password.
const QString kUser = QStringLiteral("updater");
const QString kPassword = QStringLiteral("pa55-word");

// pyftpdlib serving one folder to one account on a free loopback port.
const char kServerScript[] = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
auth = DummyAuthorizer()
auth.add_user(sys.argv[1], sys.argv[2], sys.argv[3], perm="elr")
FTPHandler.authorizer = auth
server = FTPServer(("127.0.0.1", 0), FTPHandler)
print(server.socket.getsockname()[1], flush=True)
server.serve_forever()
)";

// The generator has a fixed seed, so every run serves the same bytes. Each byte is drawn from the
// range 0 to 255, so any changed byte shows up in the comparisons.
QByteArray randomBytes(qsizetype n)
{
    QByteArray data(n, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (qsizetype i = 0; i < n; ++i)
        data[i] = static_cast<char>(gen.bounded(256));
    return data;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    // Parent folders are created first, so nested paths such as docs/... can be written. The
    // result is true only if the open succeeded and every byte was written.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file yields an empty array, which fails any comparison that expects
    // content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class FtpDownloadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        served = new QTemporaryDir;
        // 3 * 1024 * 1024 + 17 = 3145745 bytes. Cancelling at 1 MiB therefore lands mid-transfer,
        // and the size is not a whole number of mebibytes.
        payload = new QByteArray(randomBytes(3 * 1024 * 1024 + 17));
        ASSERT_TRUE(writeFile(served->filePath(QStringLiteral("Tessavar.msi")), *payload));
        // One remote name that has a folder, a blank and non-Latin letters, for the path test.
        ASSERT_TRUE(writeFile(served->filePath(QStringLiteral("docs/نسخه 2.txt")), QByteArray("second")));

        server = new QProcess;
        const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                 : QStringLiteral("python3");
        server->setProcessChannelMode(QProcess::SeparateChannels);
        // The script takes the user, password and served folder from its arguments. Keeping stdout
        // and stderr apart keeps the port line free of diagnostics.
        server->start(python, {QStringLiteral("-c"), QString::fromLatin1(kServerScript), kUser, kPassword, served->path()});
        ASSERT_TRUE(server->waitForStarted(5000));
        // Waits for a whole line. The loop also ends when waitForReadyRead fails or 10 seconds
        // pass without data; then readLine yields nothing, toInt gives 0 and the assertion below
        // prints the server's stderr.
        while (!server->canReadLine() && server->waitForReadyRead(10000)) {
        }
        port = server->readLine().trimmed().toInt();
        ASSERT_GT(port, 0) << "pyftpdlib did not start: " << server->readAllStandardError().toStdString();
    }
    static void TearDownTestSuite()
    {
        // serve_forever never returns, so the child is killed and reaped before the folder and
        // payload it used are freed.
        server->kill();
        server->waitForFinished(5000);
        delete server;
        delete served;
        delete payload;
    }

    void SetUp() override { ASSERT_TRUE(target.isValid()); }

    // Fills a request for the suite's server and account that always downloads into Tessavar.msi
    // in this test's target folder; tests then override single fields.
    qnet::FtpRequest request(const QString &remote) const
    {
        qnet::FtpRequest r;
        r.host = QStringLiteral("127.0.0.1");
        r.port = port;
        r.user = kUser;
        r.password = kPassword;
        r.remotePath = remote;
        r.localPath = target.filePath(QStringLiteral("Tessavar.msi"));
        r.connectTimeoutMs = 5000;
        r.timeoutMs = 30000;
        return r;
    }
    // Hidden files are listed too, so a dot-prefixed leftover would be caught. Folders are not
    // listed.
    QStringList leftInTarget() const { return QDir(target.path()).entryList(QDir::Files | QDir::Hidden); }

    static inline QProcess *server = nullptr;
    static inline QTemporaryDir *served = nullptr;
    static inline QByteArray *payload = nullptr;
    static inline int port = 0;
    QTemporaryDir target;
};

TEST_F(FtpDownloadTest, DownloadsTheFileAndReportsProgress)
{
    qnet::FtpRequest r = request(QStringLiteral("Tessavar.msi"));
    qint64 lastReceived = -1;
    qint64 announced = -1;
    bool monotonic = true;
    r.progress = [&](qint64 received, qint64 total) {
        monotonic = monotonic && received >= lastReceived;
        lastReceived = received;
        if (total > 0)
            announced = total;
        return true;
    };
    // A file already sits at the target, so the download must replace it rather than add to it.
    ASSERT_TRUE(writeFile(r.localPath, QByteArray("an older package")));

    const qnet::FtpResult result = qnet::ftpDownload(r);
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(result.remoteSize, payload->size());
    EXPECT_EQ(result.received, payload->size());
    EXPECT_EQ(announced, payload->size());
    EXPECT_EQ(lastReceived, payload->size());
    EXPECT_TRUE(monotonic);
    EXPECT_EQ(readFile(r.localPath), *payload);
    EXPECT_EQ(leftInTarget(), QStringList{QStringLiteral("Tessavar.msi")});
}

TEST_F(FtpDownloadTest, PathsWithFoldersBlanksAndPersianLetters)
{
    qnet::FtpRequest r = request(QStringLiteral("docs/نسخه 2.txt"));
    const qnet::FtpResult result = qnet::ftpDownload(r);
    ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
    EXPECT_EQ(readFile(r.localPath), QByteArray("second"));
}

TEST_F(FtpDownloadTest, FailuresLeaveNoPartialFileAndKeepTheOldOne)
{
    struct Case {
        const char *name;
        QString remote;
        QString password;
        qint64 cancelAfter; // -1: never
        qnet::NetErrorKind kind;
    };
    const Case cases[] = {
        {"missing file", QStringLiteral("absent.msi"), kPassword, -1, qnet::NetErrorKind::RemoteFile},
        {"wrong password", QStringLiteral("Tessavar.msi"), QStringLiteral("nope"), -1, qnet::NetErrorKind::Login},
        {"cancelled midway", QStringLiteral("Tessavar.msi"), kPassword, 1024 * 1024, qnet::NetErrorKind::Cancelled},
    };
    for (const Case &c : cases) {
        qnet::FtpRequest r = request(c.remote);
        r.password = c.password;
        // Returns false once received reaches 1048576, which ftpDownload reports as Cancelled. The
        // reference to c stays valid because the call finishes within the iteration.
        if (c.cancelAfter >= 0)
            r.progress = [&](qint64 received, qint64) { return received < c.cancelAfter; };
        ASSERT_TRUE(writeFile(r.localPath, QByteArray("an older package")));

        const qnet::FtpResult result = qnet::ftpDownload(r);
        EXPECT_EQ(result.error.kind, c.kind) << c.name << ": " << result.error.message.toStdString();
        EXPECT_FALSE(result.error.message.isEmpty()) << c.name;
        EXPECT_FALSE(result.error.message.contains(kPassword)) << c.name;
        // Login errors, missing-file errors and cancellation must all leave the old contents
        // intact. Only the final file name is present, so no partial file was kept.
        EXPECT_EQ(readFile(r.localPath), QByteArray("an older package")) << c.name;
        EXPECT_EQ(leftInTarget(), QStringList{QStringLiteral("Tessavar.msi")}) << c.name;
    }
}

TEST_F(FtpDownloadTest, APartialFileIsResumedKeptOnFailureAndRenamedWhenWhole)
{
    const QString partial = target.filePath(QStringLiteral("Tessavar.msi.part"));
    const struct
    {
        const char *name;
        QByteArray before;   // what the partial file holds
        qint64 resumedFrom;  // where the transfer starts
    } cases[] = {
        {"no partial file", QByteArray(), 0},
        {"first megabyte", payload->left(1024 * 1024), 1024 * 1024},
        {"all but the last byte", payload->left(payload->size() - 1), payload->size() - 1},
        {"the whole file", *payload, payload->size()},
        {"longer than the file", *payload + QByteArray("extra"), 0},
    };
    // In the "first megabyte" case, resumedFrom is 1048576 and received must be 3145745 - 1048576
    // = 2097169. For "the whole file", received is 0. A partial file longer than the remote one is
    // not resumed, and the transfer restarts from 0.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(partial);
        QFile::remove(target.filePath(QStringLiteral("Tessavar.msi")));
        // A null array marks the no-partial-file case. Prefixes of payload are never null, not
        // even the whole one.
        if (!c.before.isNull()) {
            ASSERT_TRUE(writeFile(partial, c.before));
        }
        qnet::FtpRequest r = request(QStringLiteral("Tessavar.msi"));
        r.partialPath = partial;
        qint64 lowest = -1;
        qint64 last = -1;
        qint64 announced = -1;
        r.progress = [&](qint64 received, qint64 total) {
            if (lowest < 0 || received < lowest)
                lowest = received;
            last = received;
            if (total > 0)
                announced = total;
            return true;
        };
        const qnet::FtpResult result = qnet::ftpDownload(r);
        ASSERT_TRUE(result.ok()) << result.error.message.toStdString();
        EXPECT_EQ(result.resumedFrom, c.resumedFrom);
        EXPECT_EQ(result.resumedFrom + result.received, payload->size());
        EXPECT_EQ(result.remoteSize, payload->size());
        // Progress counts what the partial file held, against the whole size.
        EXPECT_EQ(lowest, c.resumedFrom);
        EXPECT_EQ(last, payload->size());
        EXPECT_EQ(announced, payload->size());
        EXPECT_EQ(readFile(r.localPath), *payload);
        // After success only the final file is left, so the partial file was renamed or removed.
        EXPECT_EQ(leftInTarget(), QStringList{QStringLiteral("Tessavar.msi")});
    }
}

TEST_F(FtpDownloadTest, ACancelledResumableTransferKeepsWhatArrived)
{
    const QString partial = target.filePath(QStringLiteral("Tessavar.msi.part"));
    qnet::FtpRequest r = request(QStringLiteral("Tessavar.msi"));
    r.partialPath = partial;
    ASSERT_TRUE(writeFile(r.localPath, QByteArray("an older package")));
    r.progress = [](qint64 received, qint64) { return received < 1024 * 1024; };
    const qnet::FtpResult result = qnet::ftpDownload(r);
    EXPECT_EQ(result.error.kind, qnet::NetErrorKind::Cancelled);
    const QByteArray kept = readFile(partial);
    // The kept part holds at least the first mebibyte and less than the whole file, and it matches
    // the payload's start byte for byte, so a later resume from it would produce the right file.
    EXPECT_GE(kept.size(), 1024 * 1024);
    EXPECT_LT(kept.size(), payload->size());
    EXPECT_EQ(kept, payload->left(kept.size()));
    EXPECT_EQ(readFile(r.localPath), QByteArray("an older package"));
}

TEST_F(FtpDownloadTest, RefusesIncompleteRequestsAndUnwritableTargets)
{
    qnet::FtpRequest noHost = request(QStringLiteral("Tessavar.msi"));
    noHost.host.clear();
    qnet::FtpRequest noRemote = request(QString());
    // A remote path ending in a slash names no file, and it is refused like an empty host or an
    // empty remote path.
    qnet::FtpRequest folderOnly = request(QStringLiteral("docs/"));
    for (const qnet::FtpRequest &r : {noHost, noRemote, folderOnly})
        EXPECT_EQ(qnet::ftpDownload(r).error.kind, qnet::NetErrorKind::InvalidArgument);

    qnet::FtpRequest badTarget = request(QStringLiteral("Tessavar.msi"));
    // The missing folders are not created, so opening the local file fails and the error is
    // LocalFile.
    badTarget.localPath = target.filePath(QStringLiteral("no/such/folder/Tessavar.msi"));
    EXPECT_EQ(qnet::ftpDownload(badTarget).error.kind, qnet::NetErrorKind::LocalFile);
    EXPECT_TRUE(leftInTarget().isEmpty());
}

TEST_F(FtpDownloadTest, NoServerOnThePort)
{
    qnet::FtpRequest r = request(QStringLiteral("Tessavar.msi"));
    r.port = 1; // privileged and unused on loopback
    const qnet::FtpResult result = qnet::ftpDownload(r);
    EXPECT_EQ(result.error.kind, qnet::NetErrorKind::Connect) << result.error.message.toStdString();
    EXPECT_TRUE(leftInTarget().isEmpty());
}

} // namespace
