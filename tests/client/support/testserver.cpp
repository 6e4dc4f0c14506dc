/*
 * Starts quarvel-server as a child process for tests. start() picks a port and writes an
 * owner-only settings file, with a log path, both named after that port. launch() then runs the
 * program and polls until every listen address accepts TCP connections. stop() terminates it,
 * restart() relaunches from the same settings file and port, and freePort() finds a port that
 * binds on all given addresses.
 */
#include "testserver.h"

#include "testpaths.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

std::unique_ptr<TestServer> TestServer::start(const qmysql::ConnectParams &database, const Options &options,
                                              const QString &workDir, QString *error)
{
    std::unique_ptr<TestServer> server(new TestServer);
    server->m_options = options;
    // The chosen port is also part of the file names, so several servers can share one workDir
    // without overwriting each other's files.
    server->m_port = options.port ? options.port : freePort(options.listen);
    if (!server->m_port) {
        *error = QStringLiteral("no free port");
        return nullptr;
    }
    QDir().mkpath(workDir);
    const QString stem = QStringLiteral("%1/quarvel-server-%2").arg(workDir).arg(server->m_port);
    server->m_config = stem + QStringLiteral(".ini");
    server->m_logFile = stem + QStringLiteral(".log");

    QFile ini(server->m_config);
    // The file is made owner-only because it carries the database password.
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || !ini.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        *error = QStringLiteral("cannot write %1").arg(server->m_config);
        return nullptr;
    }
    QString text;
    text += QStringLiteral("[server]\nlisten=%1\nport=%2\nthreads=4\nlog_file=%3\n")
                .arg(options.listen.join(QLatin1Char(',')))
                .arg(server->m_port)
                .arg(server->m_logFile);
    // The multi-argument arg() fills %3 to %6 in a single pass.
    text += QStringLiteral("[database]\nhost=%1\nport=%2\nsocket=%3\nuser=%4\npassword=%5\nname=%6\npool_size=4\n")
                .arg(database.host)
                .arg(database.port)
                .arg(database.socket, database.user, database.password, database.database);
    text += QStringLiteral("[data]\ncurrent=%1\n").arg(options.dataCurrent);
    // Tests try wrong codes on purpose; a block would spill into later cases.
    text += QStringLiteral("[identity]\nmax_failures=1000\n");
    text += QStringLiteral("[mail]\nsupport_recipients=support@quarvel.example\n");
    // The extra settings are appended last, after the fixed sections.
    text += options.extraIni;
    ini.write(text.toUtf8());
    ini.close();

    if (!server->launch(error))
        return nullptr;
    return server;
}

TestServer::~TestServer()
{
    stop();
}

QString TestServer::programPath()
{
    return TestPaths::binaryDir() + QStringLiteral("/server/quarvel-server");
}

bool TestServer::launch(QString *error)
{
    m_process = std::make_unique<QProcess>();
    // The server's stderr reaches the test output, and its stdout is dropped.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // The server goes with the test program, also when the test program crashes.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process->start(programPath(), {QStringLiteral("--config"), m_config});
    if (!m_process->waitForStarted(10000)) {
        *error = QStringLiteral("cannot start %1").arg(programPath());
        return false;
    }
    const QDeadlineTimer deadline(15000);
    // Each round probes every address with a 200 ms connect, then sleeps 30 ms. If the process
    // exits, the wait ends early and the error includes its log.
    while (!deadline.hasExpired()) {
        if (m_process->state() != QProcess::Running) {
            *error = QStringLiteral("quarvel-server stopped at start:\n%1").arg(log());
            return false;
        }
        bool all = true;
        for (const QString &address : m_options.listen) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress(address), m_port);
            // One unreachable address is enough to retry the whole round.
            if (!probe.waitForConnected(200)) {
                all = false;
                break;
            }
        }
        if (all && m_options.alsoWaitForPort) {
            QTcpSocket probe;
            // The extra port is probed on the first listen address only.
            probe.connectToHost(QHostAddress(m_options.listen.value(0)), m_options.alsoWaitForPort);
            all = probe.waitForConnected(200);
        }
        if (all)
            return true;
        QThread::msleep(30);
    }
    *error = QStringLiteral("quarvel-server does not answer on port %1:\n%2").arg(m_port).arg(log());
    return false;
}

bool TestServer::isRunning() const
{
    return m_process && m_process->state() == QProcess::Running;
}

void TestServer::stop()
{
    if (!m_process)
        return;
    // Sends SIGTERM first and SIGKILL after 5 s. Resetting the pointer makes isRunning() false and
    // turns a second stop() into a no-op.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    m_process.reset();
}

bool TestServer::restart(QString *error)
{
    stop();
    // The settings file is not rewritten, so the same port and options apply.
    return launch(error);
}

QString TestServer::log() const
{
    QFile f(m_logFile);
    // Returns an empty string when the log file is missing or unreadable.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

quint16 TestServer::freePort(const QStringList &addresses)
{
    // Binding port 0 lets the system pick a port, which is then tried on the other addresses; this
    // repeats up to 50 times, else 0 is returned. The listeners close at the end of each attempt,
    // releasing the port for the server.
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer first;
        if (!first.listen(QHostAddress(addresses.value(0, QStringLiteral("127.0.0.1"))), 0))
            continue;
        const quint16 port = first.serverPort();
        bool free = true;
        for (qsizetype i = 1; i < addresses.size() && free; ++i) {
            QTcpServer other;
            free = other.listen(QHostAddress(addresses.at(i)), port);
        }
        if (free)
            return port;
    }
    return 0;
}
