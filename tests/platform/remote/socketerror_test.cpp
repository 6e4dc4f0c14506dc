#include "platform/remote/socketerror.h"

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <cerrno>

TEST(SocketError, CurlFailuresMapToWindowsNumbers)
{
    struct Case { CURLcode code; long osErrno; int number; };
    const Case cases[] = {
        {CURLE_COULDNT_CONNECT, ECONNREFUSED, 10061},
        {CURLE_COULDNT_CONNECT, EHOSTUNREACH, 10065},
        {CURLE_COULDNT_CONNECT, ENETUNREACH, 10051},
        {CURLE_COULDNT_CONNECT, ETIMEDOUT, 10060},
        {CURLE_COULDNT_CONNECT, 0, 10061},
        {CURLE_OPERATION_TIMEDOUT, 0, 10060},
        {CURLE_COULDNT_RESOLVE_HOST, 0, 11001},
        {CURLE_RECV_ERROR, ECONNRESET, 10054},
        {CURLE_SEND_ERROR, EPIPE, 10054},
        {CURLE_GOT_NOTHING, 0, 10054},
        {CURLE_PARTIAL_FILE, 0, 10054},
    };
    for (const Case &c : cases) {
        const qremote::SocketError e = qremote::socketErrorFor(c.code, c.osErrno, QString());
        EXPECT_EQ(e.number, c.number) << "curl " << c.code << " errno " << c.osErrno;
        EXPECT_TRUE(e.text.startsWith(QStringLiteral("Socket Error # %1\r\n").arg(c.number)))
            << e.text.toStdString();
    }
}

TEST(SocketError, OtherFailuresKeepCurlsText)
{
    const qremote::SocketError e = qremote::socketErrorFor(CURLE_URL_MALFORMAT, 0, QStringLiteral("bad URL"));
    EXPECT_EQ(e.number, 0);
    EXPECT_EQ(e.text, QStringLiteral("bad URL"));
}
