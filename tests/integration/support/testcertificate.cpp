/*
 * Makes a test CA and server certificate by running scripts/rest-cert with bash from the source
 * tree named by the environment variable, else the compiled-in path. It then checks that ca.pem,
 * server.pem and server.key exist in dir.
 */
#include "tests/integration/support/testcertificate.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace qit {

bool makeTestCertificate(const QString &dir, TestCertificate *out, QString *error)
{
    const QString env = qEnvironmentVariable("QUARVEL_SOURCE_DIR");
    const QString source = env.isEmpty() ? QStringLiteral(QUARVEL_SOURCE_TREE) : env;
    QProcess make;
    make.setProcessChannelMode(QProcess::MergedChannels);
    make.start(QStringLiteral("bash"), {QDir(source).filePath(QStringLiteral("scripts/rest-cert")), dir, QStringLiteral("2")});
    // Waits up to two minutes; a timeout, a crash or a non-zero exit each fail, and the script's
    // merged stdout and stderr become the reason.
    if (!make.waitForFinished(120000) || make.exitStatus() != QProcess::NormalExit || make.exitCode() != 0) {
        *error = QStringLiteral("scripts/rest-cert failed: %1").arg(QString::fromLocal8Bit(make.readAll()));
        return false;
    }
    TestCertificate c{QDir(dir).filePath(QStringLiteral("ca.pem")), QDir(dir).filePath(QStringLiteral("server.pem")),
                      QDir(dir).filePath(QStringLiteral("server.key"))};
    // A zero exit is not enough: each file is checked, and *out is written only when all three
    // exist, so on failure the caller's struct is left unchanged.
    for (const QString &f : {c.caFile, c.certFile, c.keyFile}) {
        if (!QFileInfo(f).isFile()) {
            *error = QStringLiteral("scripts/rest-cert left no %1").arg(f);
            return false;
        }
    }
    *out = c;
    return true;
}

} // namespace qit
