#include "platform/remote/socketerror.h"

#include <curl/curl.h>

#include <cerrno>

namespace qremote {

namespace {

// Windows socket error numbers.
constexpr int WsaConnAborted = 10053;
constexpr int WsaConnReset = 10054;
constexpr int WsaTimedOut = 10060;
constexpr int WsaConnRefused = 10061;
constexpr int WsaHostDown = 10064;
constexpr int WsaHostUnreach = 10065;
constexpr int WsaNetUnreach = 10051;
constexpr int WsaNetDown = 10050;
constexpr int WsaHostNotFound = 11001;

QString description(int number)
{
    switch (number) {
    case WsaNetDown: return QStringLiteral("Network is down.");
    case WsaNetUnreach: return QStringLiteral("Network is unreachable.");
    case WsaConnAborted: return QStringLiteral("Software caused connection abort.");
    case WsaConnReset: return QStringLiteral("Connection reset by peer.");
    case WsaTimedOut: return QStringLiteral("Connection timed out.");
    case WsaConnRefused: return QStringLiteral("Connection refused.");
    case WsaHostDown: return QStringLiteral("Host is down.");
    case WsaHostUnreach: return QStringLiteral("No route to host.");
    case WsaHostNotFound: return QStringLiteral("Host not found.");
    }
    return QStringLiteral("Socket error.");
}

// The number of a failed socket call by its errno; `fallback` when errno says nothing.
int fromErrno(long osErrno, int fallback)
{
    switch (osErrno) {
    case ECONNREFUSED: return WsaConnRefused;
    case ETIMEDOUT: return WsaTimedOut;
    case EHOSTUNREACH: return WsaHostUnreach;
    case EHOSTDOWN: return WsaHostDown;
    case ENETUNREACH: return WsaNetUnreach;
    case ENETDOWN: return WsaNetDown;
    case ECONNRESET: return WsaConnReset;
    case EPIPE: return WsaConnReset;
    case ECONNABORTED: return WsaConnAborted;
    }
    return fallback;
}

} // namespace

QString socketErrorMessage(int number)
{
    return QStringLiteral("Socket Error # %1\r\n%2").arg(number).arg(description(number));
}

SocketError socketErrorFor(int curlCode, long osErrno, const QString &curlText)
{
    int number = 0;
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        number = WsaHostNotFound;
        break;
    case CURLE_OPERATION_TIMEDOUT:
        number = WsaTimedOut;
        break;
    case CURLE_COULDNT_CONNECT:
        number = fromErrno(osErrno, WsaConnRefused);
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        number = fromErrno(osErrno, WsaConnReset);
        break;
    default:
        break;
    }
    if (number == 0)
        return SocketError{0, curlText.isEmpty() ? QStringLiteral("Transport error %1.").arg(curlCode) : curlText};
    return SocketError{number, socketErrorMessage(number)};
}

} // namespace qremote
