/*
 * Tests qnet::sntpRequest and qnet::sntpQuery against FakeTimeServer, a loopback UDP peer that
 * runs on its own thread. The peer hands each request of at least 48 bytes to a Responder and
 * sends back whatever packets it returns. makeReply builds a reply from a ReplyShape whose
 * defaults make a valid answer, so each case changes a single header field, the echoed originate
 * time, the size or the transmit time. The tests check that a good reply gives the right time and
 * stratum, that malformed replies are refused after one request, that a stray reply is skipped,
 * and how timeouts, refused ports and unresolvable or empty hosts end.
 */
#include "platform/net/sntp.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {

// 2024-03-20 12:34:56.250 UTC as an NTP timestamp.
constexpr quint64 kServerSeconds = 1710938096ULL + 2208988800ULL;
// The low 32 bits hold the fraction of a second. 0x40000000 is a quarter of 2^32, so it is 250 ms,
// which matches the last digits of kServerUnixMs.
constexpr quint64 kServerTime = (kServerSeconds << 32) | 0x40000000ULL;
constexpr qint64 kServerUnixMs = 1710938096250LL;

// Writes v big-endian, most significant byte first, as NTP carries its timestamps. For example, v
// = 0x0102 leaves p[6] = 0x01, p[7] = 0x02 and zeros before them.
void putTimestamp(unsigned char *p, quint64 v)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v & 0xff);
        v >>= 8;
    }
}

// Builds the replies to one request; an empty list means "stay silent".
using Packet = std::vector<unsigned char>;
using Replies = std::vector<Packet>;
using Responder = std::function<Replies(const unsigned char *request)>;

// A UDP peer on loopback that answers each request through `Responder`.
class FakeTimeServer
{
public:
    // Binding to port 0 on loopback lets the system pick a free port, and getsockname reads that
    // port back. The thread starts last, so run() only ever sees a bound socket.
    explicit FakeTimeServer(Responder responder) : m_responder(std::move(responder))
    {
        m_fd = socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { run(); });
    }
    // The stop flag is set before the join, and run() notices it within one 20 ms poll. The socket
    // is closed only after the join, so the thread never touches a closed descriptor.
    ~FakeTimeServer()
    {
        m_stop = true;
        m_thread.join();
        close(m_fd);
    }

    quint16 port() const { return m_port; }
    int requests() const { return m_requests; }

private:
    void run()
    {
        while (!m_stop) {
            pollfd pfd{m_fd, POLLIN, 0};
            // The short poll timeout makes the loop recheck m_stop even when no request arrives.
            if (poll(&pfd, 1, 20) <= 0)
                continue;
            unsigned char request[512];
            sockaddr_in from{};
            socklen_t len = sizeof from;
            const ssize_t n = recvfrom(m_fd, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&from), &len);
            // Anything shorter than an NTP header is ignored and not counted.
            if (n < 48)
                continue;
            // Counted before the responder runs, so a silent responder still shows one request.
            ++m_requests;
            for (const auto &reply : m_responder(request))
                sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr *>(&from), len);
        }
    }

    Responder m_responder;
    int m_fd = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};

// The defaults describe an acceptable server reply: no leap warning, version 4, mode 4 (server),
// stratum 2, originate echoed, 48 bytes. Cases list the fields positionally in this order.
struct ReplyShape
{
    const char *name;
    int leap = 0;
    int version = 4;
    int mode = 4;
    int stratum = 2;
    bool echoOriginate = true;
    size_t size = 48;
    quint64 transmit = kServerTime;
};

std::vector<unsigned char> makeReply(const unsigned char *request, const ReplyShape &s)
{
    // The buffer is made at least 48 bytes so the writes at offsets 24 to 47 stay in range. The
    // resize below then cuts it to s.size, so a size of 40 drops the transmit timestamp.
    std::vector<unsigned char> p(s.size < 48 ? 48 : s.size, 0);
    // Leap goes in the top two bits, version in the next three and mode in the low three. The
    // defaults give (0<<6)|(4<<3)|4 = 0x24.
    p[0] = static_cast<unsigned char>((s.leap << 6) | (s.version << 3) | s.mode);
    p[1] = static_cast<unsigned char>(s.stratum);
    // Bytes 24 to 31 are the originate field. Copying the request's transmit bytes (40 to 47)
    // there is what lets the client match the reply to its own request.
    if (s.echoOriginate)
        std::memcpy(p.data() + 24, request + 40, 8);
    else
        putTimestamp(p.data() + 24, 0x1234567890abcdefULL);
    // Receive and transmit times are equal, as though the server answered with no delay.
    putTimestamp(p.data() + 32, s.transmit);
    putTimestamp(p.data() + 40, s.transmit);
    p.resize(s.size);
    return p;
}

// Cases that are expected to fail wait only this long, which keeps the ten refusal cases quick.
constexpr int kShortTimeout = 300;

TEST(SntpQuery, ValidReplyGivesTheServersLocalTime)
{
    FakeTimeServer server([](const unsigned char *rq) { return Replies{makeReply(rq, {"good"})}; });
    const qnet::SntpResult r = qnet::sntpRequest(QStringLiteral("127.0.0.1"), server.port(), 2000);
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    EXPECT_NEAR(static_cast<double>(r.unixMs), static_cast<double>(kServerUnixMs), 50.0);
    EXPECT_EQ(r.stratum, 2);

    // Days since 30/12/1899 in local time, like every date-time of the program.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(kServerUnixMs);
    // A fractional day count: whole days since the base date, plus milliseconds of the day divided
    // by 86,400,000.
    const double expected = QDate(1899, 12, 30).daysTo(local.date()) + local.time().msecsSinceStartOfDay() / 86400000.0;
    EXPECT_NEAR(r.dateTime, expected, 50.0 / 86400000.0);
    EXPECT_NEAR(qnet::sntpQuery(QStringLiteral("127.0.0.1"), server.port(), 2000), expected, 50.0 / 86400000.0);
}

TEST(SntpQuery, RepliesThatAreNotAValidAnswerAreRefused)
{
    // Each case changes one thing from the good reply: mode 3 or 5, version 0 or 5, stratum 0 or
    // 16, leap 3, a foreign originate, a 40-byte packet, or a zero transmit time.
    const ReplyShape cases[] = {
        {"client mode", 0, 4, 3},
        {"broadcast mode", 0, 4, 5},
        {"version 0", 0, 0, 4},
        {"version 5", 0, 5, 4},
        {"kiss of death (stratum 0)", 0, 4, 4, 0},
        {"unsynchronised (stratum 16)", 0, 4, 4, 16},
        {"alarm leap indicator", 3, 4, 4, 2},
        {"originate not ours", 0, 4, 4, 2, false},
        {"short packet", 0, 4, 4, 2, true, 40},
        {"empty transmit time", 0, 4, 4, 2, true, 48, 0},
    };
    for (const ReplyShape &shape : cases) {
        // A new server for each case makes requests() count only that case's traffic. Expecting
        // exactly 1 shows a refused reply is not followed by a retry.
        FakeTimeServer server([&](const unsigned char *rq) { return Replies{makeReply(rq, shape)}; });
        const qnet::SntpResult r = qnet::sntpRequest(QStringLiteral("127.0.0.1"), server.port(), kShortTimeout);
        EXPECT_FALSE(r.ok()) << shape.name;
        EXPECT_EQ(r.dateTime, 0.0) << shape.name;
        EXPECT_EQ(server.requests(), 1) << shape.name;
    }
}

TEST(SntpQuery, AStrayReplyBeforeTheAnswerIsSkipped)
{
    FakeTimeServer server([](const unsigned char *rq) {
        ReplyShape stray{"stray"};
        stray.echoOriginate = false;
        // Adding 3600 in the seconds half puts the stray reply an hour later. Had the client taken
        // it, the result would fall far outside the 50 ms tolerance.
        stray.transmit = kServerTime + (3600ULL << 32);
        return Replies{makeReply(rq, stray), makeReply(rq, {"good"})};
    });
    const qnet::SntpResult r = qnet::sntpRequest(QStringLiteral("127.0.0.1"), server.port(), 2000);
    ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    EXPECT_NEAR(static_cast<double>(r.unixMs), static_cast<double>(kServerUnixMs), 50.0);
}

TEST(SntpQuery, SilentServerTimesOutAtTheGivenTime)
{
    FakeTimeServer server([](const unsigned char *) { return Replies{}; });
    QElapsedTimer timer;
    timer.start();
    const qnet::SntpResult r = qnet::sntpRequest(QStringLiteral("127.0.0.1"), server.port(), kShortTimeout);
    const qint64 elapsed = timer.elapsed();
    EXPECT_EQ(r.error.kind, qnet::NetErrorKind::Timeout);
    EXPECT_EQ(r.dateTime, 0.0);
    // The 10 ms of slack below the timeout allows for timer granularity.
    EXPECT_GE(elapsed, kShortTimeout - 10);
    EXPECT_LT(elapsed, kShortTimeout + 1000);
}

TEST(SntpQuery, UnreachableOrUnknownHostGivesZero)
{
    // A port with no listener: the refusal ends the wait early.
    quint16 closedPort = 0;
    {
        // The port was bound and then freed when this scope ended, so nothing listens on it
        // afterwards.
        FakeTimeServer gone([](const unsigned char *) { return Replies{}; });
        closedPort = gone.port();
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(qnet::sntpQuery(QStringLiteral("127.0.0.1"), closedPort, 3000), 0.0);
    EXPECT_LT(timer.elapsed(), 2500);

    // Names under .invalid are reserved and never resolve, so the result must be a Resolve error.
    const qnet::SntpResult unknown = qnet::sntpRequest(QStringLiteral("no-such-host.invalid"), 123, kShortTimeout);
    EXPECT_EQ(unknown.error.kind, qnet::NetErrorKind::Resolve);
    EXPECT_EQ(unknown.dateTime, 0.0);
    // An empty host is reported as InvalidArgument, not as a resolve failure.
    EXPECT_EQ(qnet::sntpRequest(QString(), 123, kShortTimeout).error.kind, qnet::NetErrorKind::InvalidArgument);
}

} // namespace
