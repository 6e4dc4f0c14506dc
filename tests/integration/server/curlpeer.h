#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// curl as the server's peer: one request, its status, body and time.
struct CurlReply
{
    int status = 0;       // 0 when curl got no reply
    QByteArray body;
    double seconds = 0;   // curl's own measure of the whole transfer
};

// Runs curl with `args` (and `stdinData` on its standard input), at most
// `maxSeconds` for the transfer.
CurlReply curl(const QStringList &args, const QByteArray &stdinData = QByteArray(), int maxSeconds = 20);

// The header that signs in with `code`.
QString basicAuthorization(const QString &code);
