#include "server/deadlinestream.h"

#include "platform/fiber/scheduler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

DeadlineStream::DeadlineStream(int fd, std::string peer, int peerPort, int readTimeoutMs, int writeTimeoutMs)
    : m_fd(fd),
      m_peer(std::move(peer)),
      m_peerPort(peerPort),
      m_readTimeoutMs(readTimeoutMs),
      m_writeTimeoutMs(writeTimeoutMs)
{
}

DeadlineStream::Wait DeadlineStream::waitFor(short events, int timeoutMs) const
{
    // A fiber waits in its scheduler's epoll set, for its connection only: the
    // server ends these waits when it stops by shutting the reading side of
    // the connections it serves. Once the connection is in the set and a
    // receive found it drained, only new bytes or the stream's end (which may
    // have come with the last bytes taken) can end the wait, which the
    // scheduler learns without a system call.
    const bool inFiber = qfiber::inFiber();
    const bool afterDrain = inFiber && events == POLLIN && m_waitedInFiber && m_drained;
    const int r = afterDrain ? qfiber::waitFdAfterDrain(m_fd, events, timeoutMs)
                             : qfiber::waitFd(m_fd, events, timeoutMs);
    // The wait took what the scheduler had seen: drained again only once a
    // receive says so.
    m_drained = false;
    if (inFiber && r >= 0 && timeoutMs != 0)
        m_waitedInFiber = true;
    if (r == 0)
        return Wait::TimedOut;
    if (r < 0)
        return Wait::Failed;
    if (r & events)
        return Wait::Ready;
    // A hang-up is read as the end of the stream.
    if ((r & POLLHUP) && events == POLLIN)
        return Wait::Ready;
    return Wait::Failed;
}

bool DeadlineStream::waitForRequest(int timeoutMs)
{
    m_deadline = Clock::time_point::max();
    if (m_begin < m_end)
        return true;
    if (timeoutMs <= 0)
        return waitFor(POLLIN, timeoutMs) == Wait::Ready;
    // The wait first: the next request rarely follows a reply at once.
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    ssize_t n = -1;
    for (int waitMs = timeoutMs;;) {
        if (waitFor(POLLIN, waitMs) != Wait::Ready)
            return false;
        n = receive();
        if (n >= 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
            break;
        waitMs = int(std::max<long long>(
            0, std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count()));
        if (waitMs == 0)
            return false;
    }
    // Closed, failed, or the server stopping shut it.
    if (n <= 0)
        return false;
    m_begin = 0;
    m_end = size_t(n);
    return true;
}

void DeadlineStream::startRequest(Clock::time_point begun, int deadlineMs)
{
    m_deadline = begun + std::chrono::milliseconds(deadlineMs);
    m_cutOff = false;
    m_wrote = false;
}

bool DeadlineStream::is_readable() const
{
    if (m_begin < m_end)
        return true;
    int waitMs = m_readTimeoutMs;
    bool untilDeadline = false;
    if (m_deadline != Clock::time_point::max()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - Clock::now()).count();
        if (left <= waitMs) {
            waitMs = int(std::max<long long>(left, 0));
            untilDeadline = true;
        }
    }
    const Wait w = waitFor(POLLIN, waitMs);
    if (w == Wait::TimedOut && untilDeadline)
        m_cutOff = true;
    return w == Wait::Ready;
}

bool DeadlineStream::is_writable() const
{
    return waitFor(POLLOUT, m_writeTimeoutMs) == Wait::Ready;
}

ssize_t DeadlineStream::receive()
{
    ssize_t n;
    do {
        n = ::recv(m_fd, m_buffer.data(), m_buffer.size(), MSG_DONTWAIT);
    } while (n < 0 && errno == EINTR);
    // A stream socket's receive takes all there is up to the size asked for:
    // less than that, or nothing to take, leaves it drained. The end of the
    // stream or a failure is a state, not an arrival: a later wait must see it
    // as it is.
    m_drained = n > 0 ? size_t(n) < m_buffer.size() : (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
    return n;
}

ssize_t DeadlineStream::read(char *ptr, size_t size)
{
    if (m_begin == m_end) {
        // What was written so far goes first: the client may wait for it (an
        // interim "100 Continue") before it sends more.
        if (!flush())
            return -1;
        if (m_deadline != Clock::time_point::max() && Clock::now() >= m_deadline) {
            m_cutOff = true;
            return -1;
        }
        // Data that is there already is taken without a wait.
        ssize_t n = receive();
        while (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!is_readable())
                return -1;
            n = receive();
        }
        if (n <= 0)
            return n;
        m_begin = 0;
        m_end = size_t(n);
    }
    const size_t take = std::min(size, m_end - m_begin);
    std::memcpy(ptr, m_buffer.data() + m_begin, take);
    m_begin += take;
    return ssize_t(take);
}

ssize_t DeadlineStream::write(const char *ptr, size_t size)
{
    // A reply goes out in one piece where it can (headers and body together),
    // in pieces of kFlushAt when it is larger.
    m_out.append(ptr, size);
    m_wrote = true;
    if (m_out.size() >= kFlushAt && !flush())
        return -1;
    return ssize_t(size);
}

bool DeadlineStream::flush()
{
    size_t done = 0;
    while (done < m_out.size()) {
        const ssize_t n = ::send(m_fd, m_out.data() + done, m_out.size() - done, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n >= 0) {
            done += size_t(n);
            continue;
        }
        if (errno == EINTR)
            continue;
        if ((errno != EAGAIN && errno != EWOULDBLOCK) || !is_writable()) {
            m_out.clear();
            return false;
        }
    }
    m_out.clear();
    return true;
}

std::string_view DeadlineStream::pending()
{
    if (m_begin == m_end) {
        const ssize_t n = receive();
        if (n > 0) {
            m_begin = 0;
            m_end = size_t(n);
        }
    }
    return std::string_view(m_buffer.data() + m_begin, m_end - m_begin);
}

void DeadlineStream::consume(size_t n)
{
    m_begin += std::min(n, m_end - m_begin);
}

bool DeadlineStream::send(std::string_view head, std::string_view body)
{
    if (!m_out.empty() && !flush())
        return false;
    m_wrote = true;
    iovec parts[2] = {{const_cast<char *>(head.data()), head.size()}, {const_cast<char *>(body.data()), body.size()}};
    iovec *next = parts;
    int count = body.empty() ? 1 : 2;
    while (count > 0) {
        msghdr msg{};
        msg.msg_iov = next;
        msg.msg_iovlen = size_t(count);
        const ssize_t n = ::sendmsg(m_fd, &msg, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            if ((errno != EAGAIN && errno != EWOULDBLOCK) || !is_writable())
                return false;
            continue;
        }
        size_t sent = size_t(n);
        while (count > 0 && sent >= next->iov_len) {
            sent -= next->iov_len;
            ++next;
            --count;
        }
        if (count > 0) {
            next->iov_base = static_cast<char *>(next->iov_base) + sent;
            next->iov_len -= sent;
        }
    }
    return true;
}

void DeadlineStream::get_remote_ip_and_port(std::string &ip, int &port) const
{
    ip = m_peer;
    port = m_peerPort;
}

void DeadlineStream::get_local_ip_and_port(std::string &ip, int &port) const
{
    // Asked once per request; the answer is the same for the whole connection.
    if (m_localPort >= 0) {
        ip = m_localIp;
        port = m_localPort;
        return;
    }
    sockaddr_storage addr{};
    socklen_t len = sizeof(addr);
    ip.clear();
    port = 0;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
        return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
        const auto *a = reinterpret_cast<const sockaddr_in *>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof(text));
        port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto *a = reinterpret_cast<const sockaddr_in6 *>(&addr);
        ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof(text));
        port = ntohs(a->sin6_port);
    }
    ip = text;
    m_localIp = ip;
    m_localPort = port;
}
