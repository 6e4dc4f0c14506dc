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

// The step of a call that failed.
enum class TransportFailure {
    Resolve,  // the host name does not resolve
    Connect,  // the TCP connect failed
    Send,     // sending the request failed
    Receive,  // receiving the reply failed, or the stream ended inside it
    TimedOut, // a connect or the whole call ran out of time
    BadReply, // the reply is not HTTP/1.x as it should be
};

// The socket error of a failed step and the errno of the failed system call
// (0 when there was none: a stream that ended, a reply that cannot be read).
SocketError socketErrorFor(TransportFailure failure, int osErrno);

// "Socket Error # <number>\r\n<description>" for a Windows socket error number.
QString socketErrorMessage(int number);

} // namespace qremote
