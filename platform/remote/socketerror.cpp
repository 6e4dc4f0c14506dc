/*
 * Maps a failed transport step and the errno of its system call to a Windows socket error number
 * and the text "Socket Error # n\r\n<description>". Resolve and TimedOut get fixed numbers;
 * Connect, Send and Receive translate errno and fall back to refused or reset when errno matches
 * none of the listed values. BadReply alone carries number 0 and a plain message.
 */
#include "platform/remote/socketerror.h"

#include <cerrno>

namespace qremote {

namespace {

// Windows socket error numbers.
constexpr int WsaTooManyFiles = 10024;
constexpr int WsaAddrNotAvail = 10049;
constexpr int WsaNetDown = 10050;
constexpr int WsaNetUnreach = 10051;
constexpr int WsaConnAborted = 10053;
constexpr int WsaConnReset = 10054;
constexpr int WsaNoBuffers = 10055;
constexpr int WsaTimedOut = 10060;
constexpr int WsaConnRefused = 10061;
constexpr int WsaHostDown = 10064;
constexpr int WsaHostUnreach = 10065;
constexpr int WsaHostNotFound = 11001;

QString description(int number)
{
    switch (number) {
    case WsaTooManyFiles: return QStringLiteral("Too many open files.");
    case WsaAddrNotAvail: return QStringLiteral("Cannot assign requested address.");
    case WsaNetDown: return QStringLiteral("Network is down.");
    case WsaNetUnreach: return QStringLiteral("Network is unreachable.");
    case WsaConnAborted: return QStringLiteral("Software caused connection abort.");
    case WsaConnReset: return QStringLiteral("Connection reset by peer.");
    case WsaNoBuffers: return QStringLiteral("No buffer space available.");
    case WsaTimedOut: return QStringLiteral("Connection timed out.");
    case WsaConnRefused: return QStringLiteral("Connection refused.");
    case WsaHostDown: return QStringLiteral("Host is down.");
    case WsaHostUnreach: return QStringLiteral("No route to host.");
    case WsaHostNotFound: return QStringLiteral("Host not found.");
    }
    // Any number not listed, 0 among them, still yields a description, so the message never ends
    // in an empty line.
    return QStringLiteral("Socket error.");
}

// The number of a failed socket call by its errno; `fallback` when errno says nothing.
int fromErrno(int osErrno, int fallback)
{
    switch (osErrno) {
    case ECONNREFUSED: return WsaConnRefused;
    case ETIMEDOUT: return WsaTimedOut;
    case EHOSTUNREACH: return WsaHostUnreach;
    case EHOSTDOWN: return WsaHostDown;
    case ENETUNREACH: return WsaNetUnreach;
    case ENETDOWN: return WsaNetDown;
    case ECONNRESET: return WsaConnReset;
    // A write to a peer that has closed counts as a reset, like ECONNRESET.
    case EPIPE: return WsaConnReset;
    case ECONNABORTED: return WsaConnAborted;
    case EMFILE:
    case ENFILE: return WsaTooManyFiles;
    // Lack of buffers and lack of memory both map to the one no-buffers number.
    case ENOBUFS:
    case ENOMEM: return WsaNoBuffers;
    case EADDRNOTAVAIL: return WsaAddrNotAvail;
    }
    return fallback;
}

} // namespace

QString socketErrorMessage(int number)
{
    // E.g. 10061 gives "Socket Error # 10061" and "Connection refused." joined by CR LF.
    return QStringLiteral("Socket Error # %1\r\n%2").arg(number).arg(description(number));
}

SocketError socketErrorFor(TransportFailure failure, int osErrno)
{
    int number = 0;
    switch (failure) {
    case TransportFailure::Resolve:
        number = WsaHostNotFound;
        break;
    case TransportFailure::Connect:
        // E.g. ECONNREFUSED or an errno matching none of the listed values gives 10061; ETIMEDOUT
        // gives 10060.
        number = fromErrno(osErrno, WsaConnRefused);
        break;
    case TransportFailure::Send:
    case TransportFailure::Receive:
        // A stream that ends inside a reply is the peer's reset, as far as
        // the caller is concerned: the call is lost with the connection.
        number = fromErrno(osErrno, WsaConnReset);
        break;
    case TransportFailure::TimedOut:
        number = WsaTimedOut;
        break;
    case TransportFailure::BadReply:
        // Returns at once so that its own text is kept rather than a socket error message; number
        // 0 marks it as having no socket error.
        return SocketError{0, QStringLiteral("The server's reply is not valid HTTP.")};
    }
    return SocketError{number, socketErrorMessage(number)};
}

} // namespace qremote
