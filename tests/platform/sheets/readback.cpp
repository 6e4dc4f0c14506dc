/*
 * Runs the readback script under /usr/bin/python3 with a mode and a path, waits up to two minutes
 * and parses its standard output as one JSON object. A timeout (after which the process is
 * killed), a crash, a nonzero exit or output that is not an object fills `error` and returns an
 * empty object.
 */
#include "readback.h"

#include <QJsonDocument>
#include <QProcess>

namespace sheetstest {

QJsonObject readBack(const QString &mode, const QString &path, QString *error)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUARVEL_SHEETS_READBACK), mode, path});
    if (!python.waitForFinished(120000)) {
        *error = QStringLiteral("python3 did not finish: ") + python.errorString();
        python.kill();
        return {};
    }
    // The exit status is checked first, since the exit code says nothing after a crash.
    if (python.exitStatus() != QProcess::NormalExit || python.exitCode() != 0) {
        *error = QStringLiteral("readback.py failed: ") + QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    QJsonParseError parse;
    const QJsonDocument doc = QJsonDocument::fromJson(python.readAllStandardOutput(), &parse);
    if (!doc.isObject()) {
        *error = QStringLiteral("readback.py gave no JSON object: ") + parse.errorString();
        return {};
    }
    return doc.object();
}

const char *formatName(qsheets::FileFormat format)
{
    // Any format other than Xls gives .xlsx.
    return format == qsheets::FileFormat::Xls ? ".xls" : ".xlsx";
}

QString extension(qsheets::FileFormat format)
{
    return QString::fromLatin1(formatName(format));
}

} // namespace sheetstest
