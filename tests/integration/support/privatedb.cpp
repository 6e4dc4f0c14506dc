/*
 * Gives each test program its own throw-away MariaDB server, on a free loopback port and a short
 * socket path. A template data folder is built once per key and kept under the build tree behind a
 * lock file. It holds the accounts, both databases, the schema and demo data. The key is made from
 * the db sources, the date and the server options. Each process copies the template's data into a
 * fresh folder and starts mariadbd on the copy. instance() starts the server on first use and
 * registers stopAtExit, which kills the server and deletes the folder. server() and root() build
 * connection parameters from the port, socket and passwords that start() stores.
 */
#include "privatedb.h"

#include "db/demodata.h"
#include "platform/mysql/connection.h"
#include "tests/support/freeport.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <future>
#include <thread>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qit {

namespace {

// Each name here gets the schema, the demo data and grants for the server account when the
// template is built.
const char *const Databases[] = {"quarvel", "vuduvavu"};
// The local database of the client also holds the rows of db/localonly.sql.
constexpr char LocalDatabase[] = "vuduvavu";
// This account only ever receives SELECT, INSERT, UPDATE and DELETE on the databases above.
constexpr char ServerUser[] = "quarvel";

QString sourceTree()
{
    const QString env = qEnvironmentVariable("QUARVEL_SOURCE_DIR");
    // A non-empty environment variable overrides the path compiled in.
    return env.isEmpty() ? QStringLiteral(QUARVEL_SOURCE_TREE) : env;
}

QString buildTree()
{
    const QString env = qEnvironmentVariable("QUARVEL_BINARY_DIR");
    return env.isEmpty() ? QStringLiteral(QUARVEL_BUILD_TREE) : env;
}

QString findProgram(const QString &name)
{
    // PATH is searched first, then a few fixed system folders that PATH may not include.
    QString p = QStandardPaths::findExecutable(name);
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                                  QStringLiteral("/usr/bin")});
    return p;
}

QString userName()
{
    // Used as the user= option, so mariadbd runs as the current account. Without a passwd entry it
    // falls back to root.
    const passwd *pw = getpwuid(getuid());
    return pw ? QString::fromLocal8Bit(pw->pw_name) : QStringLiteral("root");
}

QString randomSecret()
{
    static const char chars[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString s;
    for (int i = 0; i < 24; ++i)
        s += QLatin1Char(chars[QRandomGenerator::system()->bounded(int(sizeof chars) - 1)]);
    return s;
}

bool writePrivateFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Owner-only permissions are set right after opening and before any content is written.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write counts as failure.
    return f.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A missing or unreadable file gives an empty array, which callers treat as not found.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The options of a test instance; the same server settings as scripts/db-start
// with smaller buffers.
QByteArray serverConfig(const QString &dir, const QString &socket, int port)
{
    // prepareTemplate() also calls this with empty paths and port 0 to feed the template key. That
    // way only a change of options, not of paths, makes a new template.
    return QStringLiteral("[mysqld]\n"
                          "user=%1\n"
                          "datadir=%2/data\n"
                          "socket=%3\n"
                          "port=%4\n"
                          "bind-address=127.0.0.1\n"
                          "pid-file=%2/mariadbd.pid\n"
                          "log-error=%2/mariadbd.err\n"
                          "lower_case_table_names=1\n"
                          "character-set-server=utf8mb4\n"
                          "collation-server=utf8mb4_general_ci\n"
                          "sql_mode=STRICT_TRANS_TABLES,ERROR_FOR_DIVISION_BY_ZERO,NO_AUTO_CREATE_USER,"
                          "NO_ENGINE_SUBSTITUTION\n"
                          "skip-name-resolve\n"
                          "skip-log-bin\n"
                          "local-infile=0\n"
                          "max_connections=100\n"
                          "innodb_buffer_pool_size=64M\n"
                          "innodb_log_file_size=8M\n"
                          // Small files: each test program copies them.
                          "innodb_autoextend_increment=1\n"
                          "innodb_flush_log_at_trx_commit=0\n"
                          "innodb_flush_method=fsync\n"
                          "innodb_doublewrite=0\n"
                          "innodb_buffer_pool_dump_at_shutdown=OFF\n"
                          "innodb_buffer_pool_load_at_startup=OFF\n"
                          "performance_schema=OFF\n")
        .arg(userName(), dir, socket)
        .arg(port)
        .toUtf8();
}

pid_t forkServer(const QByteArray &prog, const QByteArray &arg);

// Starts mariadbd as a child that receives SIGKILL when this process ends. The
// kernel sends it when the forking thread ends, so the fork runs on a thread of
// its own that lives as long as the process.
pid_t spawnServer(const QString &program, const QString &config)
{
    const QByteArray prog = program.toLocal8Bit();
    const QByteArray arg = QByteArray("--defaults-file=") + config.toLocal8Bit();
    std::promise<pid_t> started;
    std::future<pid_t> result = started.get_future();
    // The captured references stay valid because result.get() below blocks until set_value has
    // run. After that, the thread touches none of them.
    std::thread([&prog, &arg, &started] {
        const pid_t pid = forkServer(prog, arg);
        started.set_value(pid);
        // The thread must never end: PR_SET_PDEATHSIG fires when the thread that forked exits, and
        // that would kill the server.
        for (;;)
            pause();
    }).detach();
    return result.get();
}

pid_t forkServer(const QByteArray &prog, const QByteArray &arg)
{
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The parent is checked again after prctl. If it died between fork and prctl, the death
        // signal would never come, so the child quits instead.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            // Standard input, output and error all go to /dev/null; the server writes its own log
            // through the log-error option.
            dup2(devnull, 0);
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        execl(prog.constData(), prog.constData(), arg.constData(), static_cast<char *>(nullptr));
        // Reached only when execl fails; 127 is the usual code for a program that could not be
        // run.
        _exit(127);
    }
    return pid;
}

bool childRunning(pid_t pid)
{
    int status = 0;
    // waitpid returns 0 while the child runs. Once the child has ended, the call reaps it and
    // returns its pid; on error it returns -1. Both of those count as not running.
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Waits until root can connect through the socket, or the child ends.
bool waitForServer(pid_t pid, const qmysql::ConnectParams &root, int timeoutMs, QString *error)
{
    QElapsedTimer t;
    t.start();
    qmysql::Error e;
    while (t.elapsed() < timeoutMs) {
        if (!childRunning(pid)) {
            *error = QStringLiteral("mariadbd ended during start-up");
            return false;
        }
        // A connection is tried only once the socket file exists. e keeps the last failure for the
        // timeout message.
        if (QFileInfo::exists(root.socket)) {
            qmysql::Connection c;
            if (c.open(root, &e))
                return true;
        }
        // Polls every 20 ms, so a 60000 ms timeout allows about 3000 rounds.
        QThread::msleep(20);
    }
    *error = QStringLiteral("mariadbd did not answer within %1 ms: %2").arg(timeoutMs).arg(e.text());
    return false;
}

void stopServer(pid_t pid, int sig, int waitMs)
{
    if (pid <= 0)
        return;
    // Sends the given signal once, then polls every 10 ms. If the child is still there after
    // waitMs, SIGKILL and a blocking waitpid make sure it is reaped.
    kill(pid, sig);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        QThread::msleep(10);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

bool copyTree(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    // Hidden entries are included so the data folder is copied complete. Any failed mkpath or copy
    // returns false and leaves a partial copy behind.
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QString rel = QDir(from).relativeFilePath(it.filePath());
        const QString target = QDir(to).filePath(rel);
        if (it.fileInfo().isDir()) {
            if (!QDir().mkpath(target))
                return false;
        } else if (!QFile::copy(it.filePath(), target)) {
            return false;
        }
    }
    return true;
}

// Removes the folders of instances whose test program died without cleaning up:
// their server is gone (the kernel killed it with the program).
void removeStaleInstances()
{
    for (const char *base : {"/dev/shm", "/tmp"}) {
        const QDir dir(QString::fromLatin1(base));
        for (const QFileInfo &fi : dir.entryInfoList({QStringLiteral("qvdb-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            // Skips folders owned by other users, and folders changed within the last 60 s, which
            // may belong to a program that is still starting.
            if (fi.ownerId() != getuid() || fi.lastModified().secsTo(QDateTime::currentDateTime()) < 60)
                continue;
            const QByteArray pidText = readFile(QDir(fi.filePath()).filePath(QStringLiteral("mariadbd.pid"))).trimmed();
            // A missing pid file, or one that cannot be read, gives 0, and such a folder is
            // treated as having no live server.
            const pid_t pid = pid_t(pidText.toLong());
            // Signal 0 sends nothing; it only checks that the process exists.
            if (pid > 0 && kill(pid, 0) == 0)
                continue;
            QDir(fi.filePath()).removeRecursively();
        }
    }
}

PrivateDb *g_instance = nullptr;

} // namespace

const PrivateDb &PrivateDb::instance()
{
    // A function-local static is initialised once even with concurrent callers, so each process
    // starts at most one server.
    static PrivateDb *db = [] {
        auto *p = new PrivateDb;   // lives until the process ends
        g_instance = p;
        // stopAtExit is registered only after a successful start. A failed start leaves m_error
        // set and no process to kill.
        if (p->start())
            std::atexit(&PrivateDb::stopAtExit);
        return p;
    }();
    return *db;
}

PrivateDb::PrivateDb() = default;

void PrivateDb::stopAtExit()
{
    if (!g_instance)
        return;
    // A throw-away instance: no clean shutdown needed, and no need to wait for it.
    if (g_instance->m_pid > 0)
        kill(pid_t(g_instance->m_pid), SIGKILL);
    g_instance->m_pid = -1;
    if (!g_instance->m_dir.isEmpty())
        QDir(g_instance->m_dir).removeRecursively();
}

int PrivateDb::freePort()
{
    return testsupport::freeLoopbackPort();
}

qmysql::ConnectParams PrivateDb::server(const QString &database) const
{
    qmysql::ConnectParams p;
    p.host = QStringLiteral("127.0.0.1");
    p.port = m_port;
    p.user = QString::fromLatin1(ServerUser);
    p.password = m_serverPassword;
    p.database = database;
    return p;
}

qmysql::ConnectParams PrivateDb::root(const QString &database) const
{
    qmysql::ConnectParams p;
    // Root connects through the socket because the template deletes every root account whose host
    // is not localhost.
    p.socket = m_socket;
    p.port = m_port;
    p.user = QStringLiteral("root");
    p.password = m_rootPassword;
    p.database = database;
    return p;
}

bool PrivateDb::buildTemplate(const QString &dir)
{
    // Both programs are needed: install-db creates the system tables, and mariadbd serves them
    // while the template is loaded.
    const QString installDb = findProgram(QStringLiteral("mariadb-install-db"));
    const QString mariadbd = findProgram(QStringLiteral("mariadbd"));
    if (installDb.isEmpty() || mariadbd.isEmpty()) {
        m_error = QStringLiteral("mariadb-server is not installed (scripts/setup)");
        return false;
    }
    // The socket lives in its own short temporary folder, removed when run goes out of scope,
    // while datadir in the config points into dir.
    QTemporaryDir run(QDir::temp().filePath(QStringLiteral("qvtpl-XXXXXX")));
    if (!run.isValid()) {
        m_error = QStringLiteral("no temporary folder for the template");
        return false;
    }
    const QString socket = QDir(run.path()).filePath(QStringLiteral("s.sock"));
    const QString config = QDir(dir).filePath(QStringLiteral("my.cnf"));
    // The template server is reached only through the socket; the free port only keeps its TCP
    // listener from clashing with others.
    if (!writePrivateFile(config, serverConfig(dir, socket, freePort()))) {
        m_error = QStringLiteral("cannot write %1").arg(config);
        return false;
    }
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // The normal authentication method gives root a password login rather than socket
    // authentication, which the instances rely on with root.secret. skip-test-db leaves out the
    // test database.
    install.start(installDb, {QStringLiteral("--defaults-file=") + config,
                              QStringLiteral("--auth-root-authentication-method=normal"),
                              QStringLiteral("--skip-test-db")});
    if (!install.waitForFinished(120000) || install.exitCode() != 0) {
        m_error = QStringLiteral("mariadb-install-db failed: %1").arg(QString::fromLocal8Bit(install.readAll()));
        return false;
    }

    const pid_t pid = spawnServer(mariadbd, config);
    qmysql::ConnectParams root;
    // The first connection uses no password; the script built below sets one.
    root.socket = socket;
    root.user = QStringLiteral("root");
    if (!waitForServer(pid, root, 60000, &m_error)) {
        stopServer(pid, SIGKILL, 1000);
        return false;
    }

    const QString rootPassword = randomSecret();
    const QString serverPassword = randomSecret();
    // Anonymous users, and root for any host but localhost, are removed before root gets its
    // password.
    QByteArray sql = "DELETE FROM mysql.global_priv WHERE User='' OR (User='root' AND Host<>'localhost');\n"
                     "FLUSH PRIVILEGES;\n";
    sql += QStringLiteral("ALTER USER 'root'@'localhost' IDENTIFIED BY '%1';\n").arg(rootPassword).toUtf8();
    for (const char *host : {"localhost", "127.0.0.1"})
        sql += QStringLiteral("CREATE USER '%1'@'%2' IDENTIFIED BY '%3';\n")
                   .arg(QLatin1String(ServerUser), QLatin1String(host), serverPassword)
                   .toUtf8();
    for (const char *db : Databases) {
        sql += QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci;\n")
                   .arg(QLatin1String(db))
                   .toUtf8();
        for (const char *host : {"localhost", "127.0.0.1"})
            sql += QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON %1.* TO '%2'@'%3';\n")
                       .arg(QLatin1String(db), QLatin1String(ServerUser), QLatin1String(host))
                       .toUtf8();
    }

    bool ok = true;
    {
        qmysql::Connection c;
        qmysql::Error e;
        ok = c.open(root, &e) && c.executeScript(sql, &e);
        // From here on root needs the new password, which the script has just set.
        root.password = rootPassword;
        const QByteArray schema = readFile(QDir(sourceTree()).filePath(QStringLiteral("db/schema.sql")));
        if (ok && schema.isEmpty()) {
            e.message = QStringLiteral("db/schema.sql not found under %1").arg(sourceTree());
            ok = false;
        }
        for (const char *db : Databases) {
            if (!ok)
                break;
            root.database = QString::fromLatin1(db);
            qmysql::Connection load;
            ok = load.open(root, &e) && load.executeScript(schema, &e);
            demodata::DemoData data(demodata::Options{});
            // Demo data with default options is passed in chunks to the load connection; any error
            // ends up in e.
            ok = ok && data.write([&](const QByteArray &chunk) { return load.executeScript(chunk, &e); });
            // Only the local database gets db/localonly.sql. A missing file fails the build with
            // its own message.
            if (ok && qstrcmp(db, LocalDatabase) == 0) {
                const QByteArray local = readFile(QDir(sourceTree()).filePath(QStringLiteral("db/localonly.sql")));
                ok = !local.isEmpty() && load.executeScript(local, &e);
                if (local.isEmpty())
                    e.message = QStringLiteral("db/localonly.sql not found under %1").arg(sourceTree());
            }
        }
        if (!ok)
            m_error = QStringLiteral("loading the template failed: %1").arg(e.text());
    }
    // Sends SIGTERM and allows up to 30 s for a clean shutdown, so the data files are consistent
    // before instances copy them. This runs whether or not loading worked.
    stopServer(pid, SIGTERM, 30000);
    if (!ok)
        return false;
    // The config holds this folder's paths and is no longer needed, since each instance writes its
    // own.
    QFile::remove(config);
    return writePrivateFile(QDir(dir).filePath(QStringLiteral("root.secret")), rootPassword.toUtf8())
           && writePrivateFile(QDir(dir).filePath(QStringLiteral("server.secret")), serverPassword.toUtf8());
}

bool PrivateDb::prepareTemplate(const QString &base, QString *templateDir)
{
    // The template depends on the schema, the generator's sources, today's date
    // (the demo data runs up to it) and the server options.
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QDir dbDir(QDir(sourceTree()).filePath(QStringLiteral("db")));
    for (const QString &f : dbDir.entryList({QStringLiteral("*.sql"), QStringLiteral("*.h"), QStringLiteral("*.cpp")},
                                            QDir::Files, QDir::Name))
        hash.addData(readFile(dbDir.filePath(f)));
    hash.addData(QDate::currentDate().toString(Qt::ISODate).toLatin1());
    hash.addData(serverConfig(QString(), QString(), 0));
    // The first 16 hex characters of the SHA-1 name the template folder under base.
    const QString key = QString::fromLatin1(hash.result().toHex().left(16));
    const QString dir = QDir(base).filePath(key);

    if (!QDir().mkpath(base)) {
        m_error = QStringLiteral("cannot create %1").arg(base);
        return false;
    }
    // The lock keeps concurrent test programs from building or deleting templates at the same
    // time. tryLock waits up to 300000 ms.
    QLockFile lock(QDir(base).filePath(QStringLiteral("lock")));
    lock.setStaleLockTime(0);
    if (!lock.tryLock(300000)) {
        m_error = QStringLiteral("cannot lock %1").arg(base);
        return false;
    }
    // The empty ready file is written only after a complete build, so a folder left by a failed or
    // interrupted build is rebuilt.
    if (!QFileInfo::exists(QDir(dir).filePath(QStringLiteral("ready")))) {
        // Earlier templates are of no more use.
        for (const QString &old : QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(QDir(base).filePath(old)).removeRecursively();
        // A failed build removes its folder. Any message set by buildTemplate is kept in
        // preference to the generic one.
        if (!QDir().mkpath(dir) || !buildTemplate(dir)) {
            QDir(dir).removeRecursively();
            if (m_error.isEmpty())
                m_error = QStringLiteral("cannot build the template in %1").arg(dir);
            return false;
        }
        // The lock is released when lock goes out of scope on return.
        writePrivateFile(QDir(dir).filePath(QStringLiteral("ready")), QByteArray());
    }
    *templateDir = dir;
    return true;
}

bool PrivateDb::start()
{
    const QString mariadbd = findProgram(QStringLiteral("mariadbd"));
    if (mariadbd.isEmpty()) {
        m_error = QStringLiteral("mariadb-server is not installed (scripts/setup)");
        return false;
    }
    QString base = buildTree();
    // Falls back to the system temp folder when the build tree is empty or not writable.
    if (base.isEmpty() || !QFileInfo(base).isWritable())
        base = QDir::tempPath();
    base = QDir(base).filePath(QStringLiteral("it-db-template"));
    QString tpl;
    if (!prepareTemplate(base, &tpl))
        return false;
    // The passwords come from the template's secret files, since every copy shares the same
    // accounts.
    m_rootPassword = QString::fromUtf8(readFile(QDir(tpl).filePath(QStringLiteral("root.secret"))));
    m_serverPassword = QString::fromUtf8(readFile(QDir(tpl).filePath(QStringLiteral("server.secret"))));

    removeStaleInstances();
    // A short folder (socket paths are limited to about 107 bytes), in memory when
    // the system offers it: copying and removing the data is then quick.
    char shm[] = "/dev/shm/qvdb-XXXXXX";
    char tmp[] = "/tmp/qvdb-XXXXXX";
    // Tries /dev/shm first, then /tmp. mkdtemp replaces the X characters and creates the folder
    // with owner-only access.
    const char *made = mkdtemp(shm);
    if (!made)
        made = mkdtemp(tmp);
    if (!made) {
        m_error = QStringLiteral("cannot create a temporary folder");
        return false;
    }
    m_dir = QString::fromLocal8Bit(made);
    m_socket = QDir(m_dir).filePath(QStringLiteral("s.sock"));
    // Only the data folder is copied; the secret files stay in the template.
    if (!copyTree(QDir(tpl).filePath(QStringLiteral("data")), QDir(m_dir).filePath(QStringLiteral("data")))) {
        m_error = QStringLiteral("cannot copy the template data");
        return false;
    }
    // Another process may take the port between our test and the server's bind:
    // try a few ports.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt picks a new port, rewrites my.cnf and starts the server on the same copied
        // data.
        m_port = freePort();
        const QString config = QDir(m_dir).filePath(QStringLiteral("my.cnf"));
        writePrivateFile(config, serverConfig(m_dir, m_socket, m_port));
        const pid_t pid = spawnServer(mariadbd, config);
        // Set as soon as the server is spawned, and reset to -1 after a failed attempt.
        m_pid = pid;
        QString error;
        if (waitForServer(pid, root(), 60000, &error)) {
            m_error.clear();
            return true;
        }
        stopServer(pid, SIGKILL, 1000);
        m_pid = -1;
        // Appends the last 2000 bytes of the server log. After five failed attempts, only the last
        // attempt's message remains.
        m_error = error + QStringLiteral("; log: ")
                  + QString::fromUtf8(readFile(QDir(m_dir).filePath(QStringLiteral("mariadbd.err"))).right(2000));
    }
    return false;
}

} // namespace qit
