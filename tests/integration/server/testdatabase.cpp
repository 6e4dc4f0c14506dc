/*
 * Runs the project's bash scripts on a temporary folder to start, load, stop and restart a
 * database instance, then reads the connection settings those scripts leave in that folder. Every
 * script call goes through run(), which blocks until bash ends. m_running records whether the
 * destructor still has to call db-stop. serverAccount() and root() are filled only by a start()
 * that gets through every step.
 */
#include "testdatabase.h"

#include <QDir>
#include <QProcess>
#include <QSettings>

namespace {

QString scripts()
{
    // The environment variable wins over the compile-time source tree, so the tests can use the
    // scripts of another checkout.
    QString source = qEnvironmentVariable("QUARVEL_SOURCE_DIR");
#ifdef QUARVEL_SOURCE_TREE
    if (source.isEmpty())
        source = QStringLiteral(QUARVEL_SOURCE_TREE);
#endif
    return QDir(source).filePath(QStringLiteral("scripts"));
}

} // namespace

TestDatabase::~TestDatabase()
{
    if (m_running)
        stop();
}

bool TestDatabase::run(const QStringList &args, QString *error)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("bash"), args);
    // Waits up to 120000 ms. A timeout, a crash or a non-zero exit all count as failure, and the
    // merged output goes into the message.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("%1 failed: %2").arg(args.join(QLatin1Char(' ')), QString::fromUtf8(p.readAll()));
        return false;
    }
    return true;
}

bool TestDatabase::start(QString *error, const QString &size)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QString dir = m_dir.path();
    if (!run({QDir(scripts()).filePath(QStringLiteral("db-start")), QStringLiteral("--dir"), dir}, error))
        return false;
    // Set before db-load, so a failed load still stops the server in the destructor.
    m_running = true;
    if (!run({QDir(scripts()).filePath(QStringLiteral("db-load")), QStringLiteral("--dir"), dir,
              QStringLiteral("--size"), size},
             error))
        return false;

    QSettings ini(QDir(dir).filePath(QStringLiteral("quarvel.ini")), QSettings::IniFormat);
    m_server.host = ini.value(QStringLiteral("database/host")).toString();
    m_server.port = ini.value(QStringLiteral("database/port")).toInt();
    m_server.socket = ini.value(QStringLiteral("database/socket")).toString();
    m_server.user = ini.value(QStringLiteral("database/user")).toString();
    m_server.password = ini.value(QStringLiteral("database/password")).toString();
    m_server.database = ini.value(QStringLiteral("database/name")).toString();

    QSettings rootCnf(QDir(dir).filePath(QStringLiteral("root.cnf")), QSettings::IniFormat);
    // Root keeps the port and database name but drops the host, so it connects through the socket
    // named in root.cnf.
    m_root = m_server;
    m_root.host.clear();
    m_root.user = rootCnf.value(QStringLiteral("client/user")).toString();
    m_root.password = rootCnf.value(QStringLiteral("client/password")).toString();
    m_root.socket = rootCnf.value(QStringLiteral("client/socket")).toString();
    return true;
}

bool TestDatabase::stop(QString *error)
{
    // Cleared first, so the destructor never calls db-stop again, even when this call fails.
    m_running = false;
    return run({QDir(scripts()).filePath(QStringLiteral("db-stop")), QStringLiteral("--dir"), m_dir.path()}, error);
}

bool TestDatabase::restart(QString *error)
{
    if (!run({QDir(scripts()).filePath(QStringLiteral("db-start")), QStringLiteral("--dir"), m_dir.path()}, error))
        return false;
    m_running = true;
    return true;
}
