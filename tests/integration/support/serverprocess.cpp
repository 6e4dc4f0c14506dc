/*
 * Runs the server program as a child process for integration tests. start() fills in a free port
 * for any port left at zero, writes an owner-only INI built from the Options into the object's
 * temporary folder, then forks and execs the program with --config. It then polls until every
 * listen address, and the REST port when a certificate is set, accepts a TCP connection. The
 * child's stdout and stderr go to server.log in the same folder, which log() reads back into error
 * messages. m_pid is -1 whenever no child is tracked, and start(), isRunning() and stop() all
 * branch on it.
 */
#include "serverprocess.h"

#include "tests/support/freeport.h"

#include <QDir>
#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// Makes one blocking TCP connect to address:port and closes the socket either way; start()'s poll
// loop uses the result as its readiness probe.
bool canConnect(const QString &address, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    ::inet_pton(AF_INET, address.toLatin1().constData(), &a.sin_addr);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

} // namespace

// The port was free a moment ago and nothing is started on it, so database connects fail; the user
// and database names only have to fill the INI.
ServerProcess::Options ServerProcess::withoutDatabase()
{
    Options o;
    o.database.host = QStringLiteral("127.0.0.1");
    o.database.port = freePort();
    o.database.user = QStringLiteral("nobody");
    o.database.database = QStringLiteral("none");
    return o;
}

ServerProcess::ServerProcess(const Options &options) : m_options(options) {}

ServerProcess::~ServerProcess()
{
    // Gives a child that is still running five seconds to exit on SIGTERM before it is killed;
    // with no child, stop() returns at once.
    stop(5000);
}

QString ServerProcess::program()
{
    // The environment variable wins over the compiled-in path; an empty result makes start() fail
    // before forking.
    const QString env = qEnvironmentVariable("QUARVEL_SERVER");
    if (!env.isEmpty())
        return env;
#ifdef QUARVEL_SERVER_BIN
    return QStringLiteral(QUARVEL_SERVER_BIN);
#else
    return QString();
#endif
}

int ServerProcess::freePort()
{
    return testsupport::freeLoopbackPort();
}

QString ServerProcess::settingsFile() const
{
    return m_dir.filePath(QStringLiteral("quarvel-server.ini"));
}

QString ServerProcess::log() const
{
    QFile f(m_dir.filePath(QStringLiteral("server.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool ServerProcess::isRunning() const
{
    // waitpid with WNOHANG returns 0 only while the child is alive and unreaped; if the child has
    // ended, this call reaps it.
    return m_pid > 0 && ::waitpid(m_pid, nullptr, WNOHANG) == 0;
}

bool ServerProcess::start(QString *error)
{
    // Ports are chosen here and written back into m_options, so port() and restPort() report what
    // the server was told.
    if (m_options.port == 0)
        m_options.port = freePort();
    // The REST section is written, and its port probed, only when a certificate file is given.
    const bool rest = !m_options.restCertFile.isEmpty();
    if (rest && m_options.restPort == 0)
        m_options.restPort = freePort();

    const qmysql::ConnectParams &db = m_options.database;
    QString ini;
    ini += QStringLiteral("[server]\nlisten=%1\nport=%2\nthreads=%3\nmax_request_bytes=%4\nread_timeout_ms=5000\n"
                          "write_timeout_ms=5000\nkeep_alive_timeout_s=5\n")
               .arg(m_options.listen.join(QLatin1Char(',')))
               .arg(m_options.port)
               .arg(m_options.threads)
               .arg(m_options.maxRequestBytes);
    // Zero leaves the key out, so the server's own default applies.
    if (m_options.maxConnectionsPerAddress > 0)
        ini += QStringLiteral("max_connections_per_address=%1\n").arg(m_options.maxConnectionsPerAddress);
    if (m_options.requestDeadlineMs > 0)
        ini += QStringLiteral("request_deadline_ms=%1\n").arg(m_options.requestDeadlineMs);
    // Both the TCP address and the socket path are written; a ConnectParams field that is unset
    // becomes an empty value.
    ini += QStringLiteral("[database]\nhost=%1\nport=%2\nsocket=%3\nuser=%4\npassword=%5\nname=%6\npool_size=%7\n"
                          "connect_timeout_s=2\n")
               .arg(db.host)
               .arg(db.port)
               .arg(db.socket, db.user, db.password, db.database)
               .arg(m_options.poolSize);
    ini += QStringLiteral("[data]\ncurrent=%1\n").arg(m_options.dataCurrent);
    ini += QStringLiteral("[mail]\nsupport_recipients=%1\n").arg(m_options.supportRecipients.join(QLatin1Char(',')));
    if (rest)
        ini += QStringLiteral("[rest]\nenabled=1\nlisten=127.0.0.1\nport=%1\ncert_file=%2\nkey_file=%3\nuser=%4\npassword=%5\n")
                   .arg(m_options.restPort)
                   .arg(m_options.restCertFile, m_options.restKeyFile, m_options.restUser, m_options.restPassword);
    // Appended last and verbatim, so these lines belong to the last section written unless they
    // open their own [section] header.
    ini += m_options.extraIni;

    QFile f(settingsFile());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *error = QStringLiteral("cannot write %1").arg(settingsFile());
        return false;
    }
    // The permissions are narrowed while the file is still empty, before the passwords are written
    // into it.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    f.write(ini.toUtf8());
    f.close();

    // The paths are encoded before fork, so the child only uses byte buffers that are already
    // built between fork and exec.
    const QByteArray prog = QFile::encodeName(program());
    const QByteArray config = QFile::encodeName(settingsFile());
    const QByteArray logPath = QFile::encodeName(m_dir.filePath(QStringLiteral("server.log")));
    if (prog.isEmpty()) {
        *error = QStringLiteral("the path of quarvel-server is unknown (QUARVEL_SERVER)");
        return false;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        // In the child, stdout and stderr are appended to server.log, so several starts in one
        // folder add to the same log. The signal mask inherited from the test is cleared so that
        // stop()'s SIGTERM is delivered. A failed exec exits with 127 through _exit, which runs no
        // atexit handlers or destructors.
        const int out = ::open(logPath.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        ::dup2(out, 1);
        ::dup2(out, 2);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execl(prog.constData(), prog.constData(), "--config", config.constData(), static_cast<char *>(nullptr));
        ::_exit(127);
    }
    // After a failed fork m_pid stays negative, and isRunning() and stop() treat that as no child.
    if (m_pid < 0) {
        *error = QStringLiteral("fork failed");
        return false;
    }
    // Polls every 20 ms for up to 20 s. Each round first checks that the child is alive, so a
    // server that quits on bad settings fails at once with its log.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!isRunning()) {
            m_pid = -1;
            *error = QStringLiteral("quarvel-server ended at start: %1").arg(log());
            return false;
        }
        // Every listen address must answer, and the REST port too when it is enabled; one that
        // does not keeps the loop polling.
        bool all = true;
        for (const QString &a : m_options.listen)
            all = all && canConnect(a, m_options.port);
        if (rest)
            all = all && canConnect(QStringLiteral("127.0.0.1"), m_options.restPort);
        if (all)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *error = QStringLiteral("quarvel-server did not listen within 20 s: %1").arg(log());
    // A child that is alive but not listening is stopped here, so it does not outlive the failed
    // start.
    stop(1000);
    return false;
}

int ServerProcess::stop(int waitMs)
{
    // Nothing is tracked when start() was never called, the fork failed or the child was already
    // reaped; this is reported as exit code 0.
    if (m_pid <= 0)
        return 0;
    ::kill(m_pid, SIGTERM);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        // WNOHANG keeps the loop in charge of the deadline, checking in 10 ms steps.
        const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
        if (r == m_pid) {
            m_pid = -1;
            // A child ended by a signal, including the SIGTERM itself when it has no handler,
            // gives -1, the same as one that had to be killed.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
    return -1;
}
