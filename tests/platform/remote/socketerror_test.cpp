/*
 * Checks that socketErrorFor turns a transport failure kind and an errno into a Windows socket
 * error number and a message made of a "Socket Error # N" line and a text. A table pairs each
 * failure and errno with the expected number and text, and a mismatch names the failure and errno
 * of its row. A BadReply failure is checked on its own: its number is 0, and its text is not empty
 * and has no socket-error line.
 */
#include "platform/remote/socketerror.h"

#include <gtest/gtest.h>

#include <cerrno>

using qremote::TransportFailure;

TEST(SocketError, FailuresMapToWindowsNumbers)
{
    struct Case { TransportFailure failure; int osErrno; int number; const char *text; };
    // Rows with errno 0 fix each kind's default: Connect falls back to 10061, and Receive to
    // 10054, as when the stream ends inside a reply. EPIPE and ECONNRESET on Send both give 10054.
    const Case cases[] = {
        {TransportFailure::Connect, ECONNREFUSED, 10061, "Connection refused."},
        {TransportFailure::Connect, EHOSTUNREACH, 10065, "No route to host."},
        {TransportFailure::Connect, ENETUNREACH, 10051, "Network is unreachable."},
        {TransportFailure::Connect, ETIMEDOUT, 10060, "Connection timed out."},
        {TransportFailure::Connect, EMFILE, 10024, "Too many open files."},
        {TransportFailure::Connect, EADDRNOTAVAIL, 10049, "Cannot assign requested address."},
        {TransportFailure::Connect, 0, 10061, "Connection refused."},
        {TransportFailure::TimedOut, 0, 10060, "Connection timed out."},
        {TransportFailure::Resolve, 0, 11001, "Host not found."},
        {TransportFailure::Receive, ECONNRESET, 10054, "Connection reset by peer."},
        {TransportFailure::Receive, 0, 10054, "Connection reset by peer."}, // the stream ended inside a reply
        {TransportFailure::Send, EPIPE, 10054, "Connection reset by peer."},
        {TransportFailure::Send, ECONNRESET, 10054, "Connection reset by peer."},
        {TransportFailure::Send, ENOBUFS, 10055, "No buffer space available."},
        {TransportFailure::Receive, ECONNABORTED, 10053, "Software caused connection abort."},
    };
    for (const Case &c : cases) {
        const qremote::SocketError e = qremote::socketErrorFor(c.failure, c.osErrno);
        EXPECT_EQ(e.number, c.number) << "failure " << int(c.failure) << " errno " << c.osErrno;
        // The whole message is compared, so the number line and the text must both match, joined
        // by CRLF.
        EXPECT_EQ(e.text, QStringLiteral("Socket Error # %1\r\n%2").arg(c.number).arg(QLatin1String(c.text)))
            << e.text.toStdString();
    }
}

TEST(SocketError, AnUnreadableReplyHasNoNumber)
{
    // errno 0 is passed because an unreadable reply comes with no system error.
    const qremote::SocketError e = qremote::socketErrorFor(TransportFailure::BadReply, 0);
    EXPECT_EQ(e.number, 0);
    EXPECT_FALSE(e.text.contains(QStringLiteral("Socket Error"))) << e.text.toStdString();
    EXPECT_FALSE(e.text.isEmpty());
}
