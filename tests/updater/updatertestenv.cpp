/*
 * Builds, once per test program, the shared fixture for the updater tests: instance() creates the
 * object on first use, runs setUp() and registers a gtest environment that deletes it after the
 * tests. setUp() makes four keys with the openssl command, writes packages of seeded random bytes
 * into the served folder with detached signatures, damages some on purpose, then starts a Python
 * FTP server on that folder and reads its two ports from the server's first output line. Tests
 * then read served bytes, the server's REST log and settings files made by writeSettings().
 * UpdaterMessages answers message boxes through the platform hook.
 */
#include "updatertestenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Null until instance() first runs, and null again after Teardown deletes it.
UpdaterTestEnv *g_env = nullptr;

// The same seed always yields the same bytes, so every package has the same content on every run;
// bounded(256) gives each byte a value from 0 to 255.
QByteArray randomBytes(qsizetype n, quint32 seed)
{
    QByteArray data(n, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    for (qsizetype i = 0; i < n; ++i)
        data[i] = static_cast<char>(gen.bounded(256));
    return data;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // Succeeds only if the file opens and every byte is written; a short write counts as failure.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    // An absent or unreadable file reads as empty, which callers cannot tell apart from an empty
    // file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class Teardown final : public ::testing::Environment
{
public:
    void TearDown() override
    {
        delete g_env;
        g_env = nullptr;
    }
};

} // namespace

// Builds the environment lazily. A failed setUp() prints the reason to stderr and ends the whole
// program with exit code 1, so no test runs against a half-built fixture. The Teardown environment
// goes to gtest, which deletes the fixture after the tests, and the destructor stops the server.
UpdaterTestEnv &UpdaterTestEnv::instance()
{
    if (!g_env) {
        g_env = new UpdaterTestEnv;
        QString error;
        if (!g_env->setUp(&error)) {
            std::fprintf(stderr, "updater test environment: %s\n", qPrintable(error));
            std::exit(1);
        }
        ::testing::AddGlobalTestEnvironment(new Teardown);
    }
    return *g_env;
}

UpdaterTestEnv::~UpdaterTestEnv()
{
    // The server is killed rather than asked to stop, and the wait is capped at five seconds;
    // m_server is null when setUp() failed before starting it.
    if (m_server) {
        m_server->kill();
        m_server->waitForFinished(5000);
    }
}

QString UpdaterTestEnv::python()
{
    // The system's interpreter, where the packaged pyftpdlib lives.
    const QString system = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    // Only /usr/bin is searched; when no python3 is there, the bare name is left for QProcess to
    // find on PATH.
    return system.isEmpty() ? QStringLiteral("python3") : system;
}

bool UpdaterTestEnv::openssl(const QStringList &args, QByteArray *output, QString *error)
{
    QProcess p;
    p.start(QStringLiteral("openssl"), args);
    // A run that takes longer than 30 s, a crash and a non-zero exit code all count as failure;
    // `error` then carries the command line and openssl's stderr.
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl %1: %2").arg(args.join(QLatin1Char(' ')),
                                                          QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    // `output` is filled only on success.
    if (output)
        *output = p.readAllStandardOutput();
    return true;
}

bool UpdaterTestEnv::makeKey(const QString &name, const QStringList &genArgs, QString *error)
{
    // Each key is stored as <name>.pem in keyDir(), the name by which sign() and
    // publicKeySetting() find it later.
    const QString key = QDir(keyDir()).filePath(name + QStringLiteral(".pem"));
    return openssl(QStringList{QStringLiteral("genpkey")} + genArgs + QStringList{QStringLiteral("-out"), key}, nullptr,
                   error);
}

QString UpdaterTestEnv::publicKeySetting(const QString &key) const
{
    QByteArray der;
    if (!openssl({QStringLiteral("pkey"), QStringLiteral("-in"), QDir(keyDir()).filePath(key + QStringLiteral(".pem")),
                  QStringLiteral("-pubout"), QStringLiteral("-outform"), QStringLiteral("DER")},
                 &der))
        return {};
    // An openssl failure returns a null QString, and writeSettings() skips null values rather than
    // writing them.
    return QString::fromLatin1(der.toBase64());
}

bool UpdaterTestEnv::sign(const QString &key, const QString &file, const QString &signature) const
{
    const QString pem = QDir(keyDir()).filePath(key + QStringLiteral(".pem"));
    // Key names starting with "ed" (here "ed25519") are signed over the raw file with pkeyutl,
    // since Ed25519 hashes internally; "ec", "rsa" and "intruder" go through dgst with SHA-256.
    if (key.startsWith(QLatin1String("ed")))
        return openssl({QStringLiteral("pkeyutl"), QStringLiteral("-sign"), QStringLiteral("-rawin"),
                        QStringLiteral("-inkey"), pem, QStringLiteral("-in"), file, QStringLiteral("-out"), signature});
    return openssl({QStringLiteral("dgst"), QStringLiteral("-sha256"), QStringLiteral("-sign"), pem,
                    QStringLiteral("-out"), signature, file});
}

bool UpdaterTestEnv::setUp(QString *error)
{
    // A temporary folder that could not be created is invalid, and nothing below can work without
    // all three.
    if (!m_served.isValid() || !m_keys.isValid() || !m_work.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    const QStringList ec = {QStringLiteral("-algorithm"), QStringLiteral("EC"), QStringLiteral("-pkeyopt"),
                            QStringLiteral("ec_paramgen_curve:P-256")};
    // The intruder key is an EC P-256 key like the publisher's, so a package signed with it
    // differs only in who signed it.
    if (!makeKey(QStringLiteral("ec"), ec, error) || !makeKey(QStringLiteral("intruder"), ec, error)
        || !makeKey(QStringLiteral("rsa"),
                    {QStringLiteral("-algorithm"), QStringLiteral("RSA"), QStringLiteral("-pkeyopt"),
                     QStringLiteral("rsa_keygen_bits:2048")},
                    error)
        || !makeKey(QStringLiteral("ed25519"), {QStringLiteral("-algorithm"), QStringLiteral("ED25519")}, error))
        return false;

    const QDir folder(servedDir());
    // Both helpers report through the shared error string. It starts empty, gets set on the first
    // failure, and the || chains below stop at the first false.
    const auto put = [&](const QString &name, const QByteArray &data) {
        if (!writeFile(folder.filePath(name), data))
            *error = QStringLiteral("cannot write %1").arg(name);
        return error->isEmpty();
    };
    const auto signServed = [&](const QString &key, const QString &name) {
        if (!sign(key, folder.filePath(name), folder.filePath(name + QStringLiteral(".sig"))))
            *error = QStringLiteral("cannot sign %1 with %2").arg(name, key);
        return error->isEmpty();
    };
    // Packages signed by the publisher's keys.
    if (!put(QStringLiteral("Tessavar.msi"), randomBytes(3 * 1024 * 1024 + 17, 1))
        || !signServed(QStringLiteral("ec"), QStringLiteral("Tessavar.msi"))
        || !put(QStringLiteral("rsa.msi"), randomBytes(700 * 1024, 2))
        || !signServed(QStringLiteral("rsa"), QStringLiteral("rsa.msi"))
        || !put(QStringLiteral("ed.msi"), randomBytes(500 * 1024 + 3, 3))
        || !signServed(QStringLiteral("ed25519"), QStringLiteral("ed.msi")))
        return false;
    // Packages that must not pass: signed by somebody else, changed after the
    // signature, without a signature, with a signature that is no signature.
    if (!put(QStringLiteral("intruder.msi"), randomBytes(400 * 1024, 4))
        || !signServed(QStringLiteral("intruder"), QStringLiteral("intruder.msi"))
        || !put(QStringLiteral("tampered.msi"), randomBytes(400 * 1024, 5))
        || !signServed(QStringLiteral("ec"), QStringLiteral("tampered.msi")))
        return false;
    // The file is signed first, then one bit of byte 1000 is flipped and the file written back, so
    // its .sig no longer matches; a byte 0x41, for example, becomes 0x40.
    QByteArray tampered = served(QStringLiteral("tampered.msi"));
    tampered[1000] = char(tampered.at(1000) ^ 0x01);
    // unsigned.msi gets no .sig at all, and garbage.msi gets random bytes in place of a signature.
    if (!put(QStringLiteral("tampered.msi"), tampered) || !put(QStringLiteral("unsigned.msi"), randomBytes(300 * 1024, 6))
        || !put(QStringLiteral("garbage.msi"), randomBytes(300 * 1024, 7))
        || !put(QStringLiteral("garbage.msi.sig"), randomBytes(72, 8)))
        return false;
    // A large package for the slow port.
    if (!put(QStringLiteral("big.msi"), randomBytes(8 * 1024 * 1024, 9))
        || !signServed(QStringLiteral("ec"), QStringLiteral("big.msi")))
        return false;

    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::SeparateChannels);
    // The script is found through the QUARVEL_SOURCE_DIR environment variable. Its arguments are
    // the served folder, the password and the log file that restCommands() reads.
    const QString script = QDir(qEnvironmentVariable("QUARVEL_SOURCE_DIR")).filePath(QStringLiteral("tests/updater/ftpserver.py"));
    m_server->start(python(), {script, servedDir(), password(), QDir(m_work.path()).filePath(QStringLiteral("commands.log"))});
    if (!m_server->waitForStarted(5000)) {
        *error = QStringLiteral("python3 did not start");
        return false;
    }
    // Waits, up to 15 s for each read, until a whole line is available or no more output comes;
    // the loop body is empty on purpose.
    while (!m_server->canReadLine() && m_server->waitForReadyRead(15000)) {
    }
    // The line is expected to hold two space-separated ports, the fast one and then the slow one,
    // e.g. "40211 40212". A missing field reads as an empty array and so as port 0, which the
    // check below reports along with the server's stderr.
    const QList<QByteArray> ports = m_server->readLine().trimmed().split(' ');
    m_port = ports.value(0).toInt();
    m_slowPort = ports.value(1).toInt();
    if (m_port <= 0 || m_slowPort <= 0) {
        *error = QStringLiteral("pyftpdlib did not start: %1").arg(QString::fromLocal8Bit(m_server->readAllStandardError()));
        return false;
    }
    return true;
}

QByteArray UpdaterTestEnv::served(const QString &name) const
{
    return readFile(QDir(servedDir()).filePath(name));
}

QStringList UpdaterTestEnv::restCommands() const
{
    // The log is the file passed to the server at start; a missing log gives an empty list.
    const QString log = QString::fromUtf8(readFile(QDir(m_work.path()).filePath(QStringLiteral("commands.log"))));
    QStringList rest = log.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // libcurl probes with "REST 0" while it asks for the size.
    rest.removeAll(QStringLiteral("REST 0"));
    return rest;
}

void UpdaterTestEnv::clearRestCommands()
{
    // Removing the log empties the list, so a test can count only the commands of its own
    // transfer.
    QFile::remove(QDir(m_work.path()).filePath(QStringLiteral("commands.log")));
}

void UpdaterTestEnv::writeSettings(const QString &path, const QMap<QString, QString> &values)
{
    UpdaterTestEnv &env = instance();
    // The defaults point at the fast port, the "updater" account and the public half of the "ec"
    // key.
    QMap<QString, QString> all = {
        {QStringLiteral("Ftp/Host"), QStringLiteral("127.0.0.1")},
        {QStringLiteral("Ftp/Port"), QString::number(env.port())},
        {QStringLiteral("Ftp/User"), QStringLiteral("updater")},
        {QStringLiteral("Ftp/Password"), password()},
        {QStringLiteral("Ftp/ConnectTimeoutMs"), QStringLiteral("5000")},
        {QStringLiteral("Product/WebSite"), QStringLiteral("https://tessavar.example")},
        {QStringLiteral("Publisher/Name"), QStringLiteral("Tessavar Software")},
        {QStringLiteral("Publisher/PublicKey"), env.publicKeySetting(QStringLiteral("ec"))},
    };
    // Caller values replace defaults key by key. A null QString() removes a default, because null
    // entries are skipped below, while an empty but non-null value is written.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        all[it.key()] = it.value();
    // Removing the file first keeps keys from an earlier file from surviving into this one.
    QFile::remove(path);
    {
        // The inner scope closes QSettings before the permissions change, so the file is complete
        // when it is set to owner read/write only (0600).
        QSettings ini(path, QSettings::IniFormat);
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            if (!it.value().isNull())
                ini.setValue(it.key(), it.value());
        }
        ini.sync();
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

UpdaterMessages::UpdaterMessages()
{
    // Every box is recorded and shown to onBox before it is answered. Yes/no boxes take the queued
    // answers in order and answer Yes once the queue is empty; information boxes answer with
    // `information`; every other kind answers Ok.
    qui::setMessageHook([this](qui::MessageKind kind, const QString &, const QString &text) {
        const Box box{kind, text};
        boxes.append(box);
        if (onBox)
            onBox(box);
        if (kind == qui::MessageKind::YesNo)
            return (yesNo.isEmpty() || yesNo.takeFirst()) ? QMessageBox::Yes : QMessageBox::No;
        if (kind == qui::MessageKind::Information)
            return information;
        return QMessageBox::Ok;
    });
}

UpdaterMessages::~UpdaterMessages()
{
    // Restores an empty hook so that later boxes no longer reach this destroyed object.
    qui::setMessageHook({});
}

QStringList UpdaterMessages::texts() const
{
    QStringList out;
    for (const Box &b : boxes)
        out << b.text;
    return out;
}
