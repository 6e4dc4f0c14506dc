/*
 * Runs a test NTP server on a UDP socket. The constructor binds the socket and starts a worker
 * thread, run() answers requests on that thread, and the destructor stops and joins the thread
 * before closing the socket. The stop flag and the request count are atomics shared between the
 * test thread and the worker.
 */
#include "sntpresponder.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

void putTimestamp(unsigned char *p, qint64 unixMs)
{
    // NTP seconds count from an era 2208988800 s before the Unix epoch and are cut to 32 bits. The
    // fraction is in units of 2^-32 s, so 500 ms gives 2^31.
    const quint64 seconds = quint64(unixMs / 1000 + 2208988800LL) & 0xffffffffULL;
    const quint64 fraction = (quint64(unixMs % 1000) << 32) / 1000;
    quint64 v = (seconds << 32) | fraction;
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<unsigned char>(v & 0xff);
        v >>= 8;
    }
}

} // namespace

SntpResponder::SntpResponder(const QString &address, quint16 port, qint64 answerUnixMs)
    : m_answerUnixMs(answerUnixMs)
{
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    ::inet_pton(AF_INET, address.toLatin1().constData(), &addr.sin_addr);
    // On failure the descriptor is -1 and no thread starts, so ok() reports false and the
    // destructor has nothing to join.
    if (m_fd < 0 || ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return;
    }
    socklen_t len = sizeof addr;
    ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len);
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

SntpResponder::~SntpResponder()
{
    // The flag is set before joining, and run() sees it within one 20 ms poll timeout, so the
    // destructor waits at most about that long.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_fd >= 0)
        ::close(m_fd);
}

void SntpResponder::run()
{
    while (!m_stop) {
        pollfd pfd{m_fd, POLLIN, 0};
        if (::poll(&pfd, 1, 20) <= 0)
            continue;
        unsigned char request[512];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(m_fd, request, sizeof request, 0, reinterpret_cast<sockaddr *>(&from), &len);
        if (n < 48)
            continue;
        ++m_requests;
        if (!m_answerUnixMs)
            continue;
        unsigned char reply[48] = {};
        reply[0] = (0 << 6) | (4 << 3) | 4; // server, version 4
        reply[1] = 1;                       // stratum 1
        std::memcpy(reply + 24, request + 40, 8); // originate: the client's transmit time
        putTimestamp(reply + 32, m_answerUnixMs);
        putTimestamp(reply + 40, m_answerUnixMs);
        ::sendto(m_fd, reply, sizeof reply, 0, reinterpret_cast<sockaddr *>(&from), len);
    }
}
