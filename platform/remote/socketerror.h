#pragma once

#include <QString>

// Transport failures carry the Windows socket error number of the failure in
// their text ("Socket Error # 10061\r\nConnection refused."), because the
// program-wide handler decides by those numbers whether the link to the server
// is lost.
namespace qremote {

struct SocketError
{
    int number = 0; // 0 when the failure has no socket error number
    QString text;   // the message shown to the user
};

// The socket error for a libcurl result code (CURLcode) and the system errno of
// the failed socket call (CURLINFO_OS_ERRNO; 0 when unknown). `curlText` is
// libcurl's own description, used for failures without a number.
SocketError socketErrorFor(int curlCode, long osErrno, const QString &curlText);

// "Socket Error # <number>\r\n<description>" for a Windows socket error number.
QString socketErrorMessage(int number);

} // namespace qremote
