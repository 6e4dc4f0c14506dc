/*
 * Asks an NTP server for the time with one SNTP client packet per resolved address, all sharing
 * one deadline, and corrects the server's transmit time by half the round trip. Each address gets
 * its own connected UDP socket; replies that check() refuses are skipped while time is left, and
 * the first accepted reply ends the search. The result carries Unix milliseconds, a local day
 * number and the server's stratum, or a Timeout error when no address answered. sntpQuery keeps
 * only the day number.
 */
#include "platform/net/sntp.h"

#include <QDateTime>
#include <QRandomGenerator>

#include <arpa/inet.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace qnet {

namespace {

constexpr int kPacketSize = 48;
// Seconds from 1900-01-01 (NTP era 0) to 1970-01-01.
constexpr qint64 kNtpToUnix = 2208988800LL;

using Clock = std::chrono::steady_clock;

// An NTP timestamp: 32 bits of seconds since 1900 and 32 bits of fraction.
quint64 readTimestamp(const unsigned char *p)
{
    quint64 v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

void writeTimestamp(unsigned char *p, quint64 v)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v & 0xff);
        v >>= 8;
    }
}

// Unix milliseconds of an NTP timestamp. Seconds below 2^31 belong to era 1,
// which starts in 2036.
double timestampToUnixMs(quint64 ts)
{
    // Example: 2208988800 seconds is at least 2^31, stays in era 0 and gives 0 ms; 0 seconds
    // counts as era 1 and gives 2085978496000 ms.
    qint64 seconds = static_cast<qint64>(ts >> 32);
    if (seconds < 0x80000000LL)
        seconds += 0x100000000LL;
    const double fraction = static_cast<double>(ts & 0xffffffffULL) / 4294967296.0;
    return (static_cast<double>(seconds - kNtpToUnix) + fraction) * 1000.0;
}

quint64 unixMsToTimestamp(qint64 ms)
{
    // Example: 1500 ms gives seconds 2208988801 and a fraction of 2^31, half a second; the mask
    // keeps the seconds in 32 bits.
    const quint64 seconds = static_cast<quint64>(ms / 1000 + kNtpToUnix) & 0xffffffffULL;
    const quint64 fraction = (static_cast<quint64>(ms % 1000) << 32) / 1000;
    return (seconds << 32) | fraction;
}

double toDayNumber(qint64 unixMs)
{
    // Days since 1899-12-30 in local time, the time of day as fraction: in a UTC zone, noon of
    // 1970-01-01 gives 25569.5.
    static const QDate epoch(1899, 12, 30);
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(unixMs);
    return static_cast<double>(epoch.daysTo(local.date())) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

enum class Verdict { Accept, Ignore };

Verdict check(const unsigned char *p, ssize_t n, quint64 sent)
{
    if (n < kPacketSize)
        return Verdict::Ignore;
    // Leap 3 marks an unsynchronised server clock; only mode 4, a server's answer, and stratum 1
    // to 15 are accepted.
    const int leap = p[0] >> 6;
    const int version = (p[0] >> 3) & 0x7;
    const int mode = p[0] & 0x7;
    const int stratum = p[1];
    if (mode != 4 || version < 1 || version > 4 || leap == 3 || stratum < 1 || stratum > 15)
        return Verdict::Ignore;
    if (readTimestamp(p + 24) != sent) // originate must echo our transmit time
        return Verdict::Ignore;
    if (readTimestamp(p + 40) == 0)
        return Verdict::Ignore;
    return Verdict::Accept;
}

} // namespace

SntpResult sntpRequest(const QString &host, quint16 port, int timeoutMs)
{
    SntpResult result;
    const QByteArray hostBytes = host.trimmed().toUtf8();
    if (hostBytes.isEmpty()) {
        result.error = {NetErrorKind::InvalidArgument, 0, QStringLiteral("no time server given")};
        return result;
    }
    // One budget for all addresses together; a negative timeout counts as 0.
    const auto deadline = Clock::now() + std::chrono::milliseconds(qMax(0, timeoutMs));

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo *list = nullptr;
    const QByteArray service = QByteArray::number(port);
    const int gai = getaddrinfo(hostBytes.constData(), service.constData(), &hints, &list);
    if (gai != 0) {
        result.error = {NetErrorKind::Resolve, gai, QString::fromUtf8(gai_strerror(gai))};
        return result;
    }

    // Preset so that no reply at all ends as Timeout; a send or receive failure replaces it, and
    // the last address tried decides.
    result.error = {NetErrorKind::Timeout, ETIMEDOUT, QStringLiteral("no answer from the time server")};
    for (addrinfo *ai = list; ai; ai = ai->ai_next) {
        const int fd = socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        // A connected socket only receives datagrams from that peer and learns
        // of an unreachable port at once.
        if (connect(fd, ai->ai_addr, ai->ai_addrlen) != 0) {
            close(fd);
            continue;
        }
        unsigned char packet[kPacketSize] = {};
        packet[0] = (0 << 6) | (4 << 3) | 3; // no leap warning, version 4, client
        // Our transmit time, with random low bits, must come back as the
        // originate time: a reply without it is not an answer to us.
        const quint64 sent = (unixMsToTimestamp(QDateTime::currentMSecsSinceEpoch()) & ~0xffffULL)
                             | (QRandomGenerator::global()->generate() & 0xffffU);
        writeTimestamp(packet + 40, sent);
        const qint64 t1 = QDateTime::currentMSecsSinceEpoch();
        if (send(fd, packet, sizeof packet, 0) != static_cast<ssize_t>(sizeof packet)) {
            result.error = {NetErrorKind::Connect, errno, QString::fromUtf8(std::strerror(errno))};
            close(fd);
            continue;
        }

        bool answered = false;
        bool refused = false;
        while (!answered && !refused) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            pollfd pfd{fd, POLLIN, 0};
            const int pr = poll(&pfd, 1, static_cast<int>(left));
            // An interrupted poll retries with the time then left; a poll time-out or other error
            // ends this address.
            if (pr < 0 && errno == EINTR)
                continue;
            if (pr <= 0)
                break;
            unsigned char reply[512];
            const ssize_t n = recv(fd, reply, sizeof reply, 0);
            if (n < 0) {
                if (errno == EINTR || errno == EAGAIN)
                    continue;
                // On a connected socket an unreachable port shows up as a receive error, so this
                // address is given up at once.
                refused = true;
                result.error = {NetErrorKind::Connect, errno, QString::fromUtf8(std::strerror(errno))};
                break;
            }
            const qint64 t4 = QDateTime::currentMSecsSinceEpoch();
            if (check(reply, n, sent) != Verdict::Accept)
                continue;
            // A zero receive time leaves the server's hold time unknown, so the full round trip
            // counts.
            const double t2 = readTimestamp(reply + 32) ? timestampToUnixMs(readTimestamp(reply + 32)) : 0;
            const double t3 = timestampToUnixMs(readTimestamp(reply + 40));
            // Server time at arrival: its transmit time plus half the round trip
            // (less the time the server held the request).
            double delay = static_cast<double>(t4 - t1);
            if (t2 > 0 && t3 >= t2)
                delay -= t3 - t2;
            // Example: t1 1000, t4 1100, server hold 20 ms: delay 80, so serverNow is t3 plus 40;
            // a negative delay counts as 0.
            const double serverNow = t3 + qMax(0.0, delay) / 2.0;
            result.unixMs = static_cast<qint64>(serverNow + 0.5);
            result.dateTime = toDayNumber(result.unixMs);
            result.stratum = reply[1];
            result.error = {};
            answered = true;
        }
        close(fd);
        // Checked again so no later address is tried once the budget is spent.
        if (answered || Clock::now() >= deadline)
            break;
    }
    freeaddrinfo(list);
    return result;
}

double sntpQuery(const QString &host, quint16 port, int timeoutMs)
{
    return sntpRequest(host, port, timeoutMs).dateTime;
}

} // namespace qnet
