/*
 * Runs curl as a child process for one request and splits what it prints. The -w option makes curl
 * add one last line, holding the status code and the total time, after the body on standard
 * output. curl() cuts the output at that line. basicAuthorization builds a Basic header that signs
 * in with a code and an empty password.
 */
#include "curlpeer.h"

#include <QProcess>

CurlReply curl(const QStringList &args, const QByteArray &stdinData, int maxSeconds)
{
    QProcess p;
    QStringList all = {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("-"), QStringLiteral("-w"),
                       QStringLiteral("\n%{http_code} %{time_total}"), QStringLiteral("--max-time"),
                       QString::number(maxSeconds)};
    all += args;
    p.start(QStringLiteral("curl"), all);
    if (!stdinData.isEmpty())
        p.write(stdinData);
    p.closeWriteChannel();
    p.waitForFinished((maxSeconds + 10) * 1000);
    const QByteArray out = p.readAllStandardOutput();
    // The -w text begins with its own newline, so the last newline always marks the split. When
    // curl printed nothing, nl is -1 and the tail is empty, which gives status 0.
    const qsizetype nl = out.lastIndexOf('\n');
    const QList<QByteArray> tail = out.mid(nl + 1).trimmed().split(' ');
    CurlReply r;
    r.status = tail.value(0).toInt();
    r.seconds = tail.value(1).toDouble();
    r.body = out.left(nl);
    return r;
}

QString basicAuthorization(const QString &code)
{
    return QStringLiteral("Authorization: Basic ") + QString::fromLatin1((code.toUtf8() + ':').toBase64());
}
