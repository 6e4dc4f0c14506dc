#include "platform/remote/httpclient.h"

#include "platform/remote/httpreply.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

namespace qremote::http {

namespace {

// The head and the framing of a reply go through a buffer of this size
// (a head must fit in it). The first read of a reply takes at most
// kFirstRead bytes, so that the body bytes copied from there into the body are
// few; the body's own reads, up to kMaxRead each, land in the body in place.
constexpr size_t kRawBytes = kMaxHeadBytes;
constexpr size_t kFirstRead = 16 * 1024;
constexpr size_t kMaxRead = 256 * 1024;
// A chunk with at least this much still to come is read straight into the
// body; a smaller rest is read with the framing after it into the buffer.
constexpr size_t kDirectChunkRead = 16 * 1024;
// The decoder's JSON parser reads up to 64 bytes past a body's end and grows
// a body's capacity by as much when it lacks it: reserved here, that takes no
// copy of the body.
constexpr size_t kParserPadding = 64;
// A Content-Length is taken on trust for the reservation up to this size; a
// larger body grows as it arrives.
constexpr std::uint64_t kMaxReservation = 64 * 1024 * 1024;
// Kept connections are probed after a minute without traffic, every minute.
constexpr int kKeepAliveSeconds = 60;

// Milliseconds left before `deadline`, rounded up, for poll(); -1 for none.
int msLeft(Clock::time_point deadline)
{
    if (deadline == Clock::time_point::max())
        return -1;
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero())
        return 0;
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    return int(std::min<decltype(ms)>(ms, INT_MAX));
}

// Waits until `fd` is ready for `events`: 1 when it is, 0 when the deadline
// passed first, -1 when poll() failed (errno says why).
int waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        const int ms = msLeft(deadline);
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, ms);
        if (ready > 0)
            return 1;
        if (ready == 0) {
            if (ms == 0 || Clock::now() >= deadline)
                return 0;
            continue; // woken before the deadline
        }
        if (errno != EINTR)
            return -1;
    }
}

void setOption(int fd, int level, int name, int value)
{
    ::setsockopt(fd, level, name, &value, sizeof value);
}

// The body as it is read: `used` bytes of it hold the reply, the string's own
// size may be larger (from an earlier reply) so that growing it again fills
// no bytes that a read is about to overwrite.
struct BodyBuffer
{
    std::string &s;
    size_t used = 0;

    char *room(size_t n)
    {
        if (s.size() < used + n)
            s.resize(used + n);
        return s.data() + used;
    }
    void append(const char *from, size_t n)
    {
        std::memcpy(room(n), from, n);
        used += n;
    }
    void finish() { s.resize(used); }
};

bool failWith(Failure *failure, TransportFailure what, int osErrno, bool beforeReply)
{
    *failure = Failure{what, osErrno, beforeReply};
    return false;
}

bool badReply(Failure *failure)
{
    return failWith(failure, TransportFailure::BadReply, 0, false);
}

} // namespace

Client::Client() = default;

Client::~Client()
{
    close();
}

void Client::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool Client::connect(const std::string &host, int port, int connectTimeoutMs, Clock::time_point deadline,
                     Failure *failure)
{
    close();
    std::string name = host;
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']')
        name = name.substr(1, name.size() - 2); // an IPv6 address as a URL writes it
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const int resolved = ::getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &found);
    if (resolved != 0 || !found) {
        if (found)
            ::freeaddrinfo(found);
        return failWith(failure, TransportFailure::Resolve, resolved == EAI_SYSTEM ? errno : 0, false);
    }
    const Clock::time_point connectDeadline =
        connectTimeoutMs > 0 ? std::min(deadline, Clock::now() + std::chrono::milliseconds(connectTimeoutMs)) : deadline;
    Failure last{TransportFailure::Connect, ECONNREFUSED, false};
    for (const addrinfo *a = found; a; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            last = Failure{TransportFailure::Connect, errno, false};
            continue;
        }
        setOption(fd, IPPROTO_TCP, TCP_NODELAY, 1); // small calls never wait for delayed acknowledgements
        setOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
        setOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveSeconds);
        setOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveSeconds);
        int err = 0;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
            err = errno;
            if (err == EINPROGRESS || err == EINTR) {
                const int ready = waitFor(fd, POLLOUT, connectDeadline);
                if (ready == 0) {
                    ::close(fd);
                    last = Failure{TransportFailure::TimedOut, 0, false};
                    break; // no time is left for the other addresses
                }
                err = errno;
                socklen_t length = sizeof err;
                if (ready > 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &length) != 0)
                    err = errno;
            }
        }
        if (err == 0) {
            m_fd = fd;
            ::freeaddrinfo(found);
            return true;
        }
        ::close(fd);
        last = Failure{TransportFailure::Connect, err, false};
    }
    ::freeaddrinfo(found);
    *failure = last;
    return false;
}

bool Client::exchange(const iovec *parts, int count, bool headRequest, Clock::time_point deadline, std::string *body,
                      Reply *reply, Failure *failure)
{
    return send(parts, count, deadline, failure) && receive(headRequest, deadline, body, reply, failure);
}

bool Client::send(const iovec *parts, int count, Clock::time_point deadline, Failure *failure)
{
    if (m_fd < 0)
        return failWith(failure, TransportFailure::Send, ENOTCONN, false);
    if (!m_raw)
        m_raw = std::make_unique_for_overwrite<char[]>(kRawBytes);
    m_gotByte = false;
    m_rawPos = m_rawEnd = 0;
    if (!sendAll(parts, count, deadline, failure)) {
        close();
        return false;
    }
    m_sent = Clock::now();
    m_pollFirst = true; // the server has the request only now
    return true;
}

bool Client::receive(bool headRequest, Clock::time_point deadline, std::string *body, Reply *reply,
                     Failure *failure)
{
    if (m_fd < 0)
        return failWith(failure, TransportFailure::Receive, ENOTCONN, false);
    bool close = false;
    const bool ok = run(headRequest, deadline, body, reply, &close, failure);
    if (!ok || close)
        this->close();
    return ok;
}

bool Client::run(bool headRequest, Clock::time_point deadline, std::string *body, Reply *reply, bool *close,
                 Failure *failure)
{
    reply->sent = m_sent;

    // The head, after any interim (1xx) heads.
    ReplyHead head;
    for (;;) {
        size_t headBytes = 0;
        const HeadResult r =
            parseReplyHead({m_raw.get() + m_rawPos, m_rawEnd - m_rawPos}, headRequest, &head, &headBytes);
        if (r == HeadResult::Malformed)
            return badReply(failure);
        if (r == HeadResult::Done) {
            m_rawPos += headBytes;
            if (head.status >= 200)
                break;
            if (head.status == 101)
                return badReply(failure); // no protocol switch was asked for
            continue;
        }
        if (!fill(deadline, failure))
            return false;
    }

    bool read = true;
    switch (head.framing) {
    case BodyFraming::None:
        body->clear();
        break;
    case BodyFraming::Length:
        read = readLength(head.contentLength, deadline, body, failure);
        break;
    case BodyFraming::Chunked:
        read = readChunked(deadline, body, failure);
        break;
    case BodyFraming::ToClose:
        read = readToClose(deadline, body, failure);
        break;
    }
    if (!read)
        return false;
    reply->status = head.status;
    reply->firstByte = m_firstByte;
    reply->done = Clock::now();
    // Bytes after the reply answer no request of ours: the connection cannot
    // be trusted for the next one.
    *close = head.close || m_rawPos != m_rawEnd;
    return true;
}

bool Client::sendAll(const iovec *parts, int count, Clock::time_point deadline, Failure *failure)
{
    constexpr int kMaxParts = 8;
    iovec iov[kMaxParts];
    count = std::min(count, kMaxParts);
    std::copy(parts, parts + count, iov);
    msghdr msg{};
    msg.msg_iov = iov;
    msg.msg_iovlen = size_t(count);
    for (;;) {
        const ssize_t sent = ::sendmsg(m_fd, &msg, MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return failWith(failure, TransportFailure::Send, errno, true);
            const int ready = waitFor(m_fd, POLLOUT, deadline);
            if (ready == 0)
                return failWith(failure, TransportFailure::TimedOut, 0, false);
            if (ready < 0)
                return failWith(failure, TransportFailure::Send, errno, false);
            continue;
        }
        // Past the parts sent whole, and into the one sent in part.
        size_t n = size_t(sent);
        while (msg.msg_iovlen > 0 && n >= msg.msg_iov->iov_len) {
            n -= msg.msg_iov->iov_len;
            ++msg.msg_iov;
            --msg.msg_iovlen;
        }
        if (msg.msg_iovlen == 0)
            return true;
        msg.msg_iov->iov_base = static_cast<char *>(msg.msg_iov->iov_base) + n;
        msg.msg_iov->iov_len -= n;
    }
}

// Reads up to `room` bytes: their count, 0 at the end of the stream, -1 on a
// failure. The socket is polled first only when the read before drained it.
long Client::readSome(char *to, size_t room, Clock::time_point deadline, Failure *failure)
{
    for (;;) {
        if (m_pollFirst) {
            const int ready = waitFor(m_fd, POLLIN, deadline);
            if (ready == 0)
                return failWith(failure, TransportFailure::TimedOut, 0, false), -1;
            if (ready < 0)
                return failWith(failure, TransportFailure::Receive, errno, false), -1;
        }
        const ssize_t n = ::recv(m_fd, to, room, 0);
        if (n > 0) {
            if (!m_gotByte) {
                m_gotByte = true;
                m_firstByte = Clock::now();
            }
            m_pollFirst = size_t(n) < room;
            return long(n);
        }
        if (n == 0)
            return 0;
        if (errno == EINTR) {
            m_pollFirst = false;
            continue;
        }
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            m_pollFirst = true;
            continue;
        }
        return failWith(failure, TransportFailure::Receive, errno, !m_gotByte), -1;
    }
}

// Reads more of the reply into the buffer, after what it holds.
bool Client::fill(Clock::time_point deadline, Failure *failure)
{
    if (m_rawPos > 0) {
        std::memmove(m_raw.get(), m_raw.get() + m_rawPos, m_rawEnd - m_rawPos);
        m_rawEnd -= m_rawPos;
        m_rawPos = 0;
    }
    if (m_rawEnd == kRawBytes)
        return badReply(failure);
    const size_t room = m_gotByte ? kRawBytes - m_rawEnd : std::min(kFirstRead, kRawBytes - m_rawEnd);
    const long n = readSome(m_raw.get() + m_rawEnd, room, deadline, failure);
    if (n < 0)
        return false;
    if (n == 0)
        return failWith(failure, TransportFailure::Receive, 0, !m_gotByte); // the reply ends early
    m_rawEnd += size_t(n);
    return true;
}

bool Client::readLength(std::uint64_t length, Clock::time_point deadline, std::string *body, Failure *failure)
{
    if (length <= kMaxReservation)
        body->reserve(size_t(length) + kParserPadding);
    BodyBuffer out{*body};
    const size_t buffered = size_t(std::min<std::uint64_t>(length, m_rawEnd - m_rawPos));
    out.append(m_raw.get() + m_rawPos, buffered);
    m_rawPos += buffered;
    while (out.used < length) {
        const size_t room = size_t(std::min<std::uint64_t>(length - out.used, kMaxRead));
        const long n = readSome(out.room(room), room, deadline, failure);
        if (n < 0)
            return false;
        if (n == 0)
            return failWith(failure, TransportFailure::Receive, 0, false);
        out.used += size_t(n);
    }
    out.finish();
    return true;
}

bool Client::readChunked(Clock::time_point deadline, std::string *body, Failure *failure)
{
    ChunkDecoder chunks;
    BodyBuffer out{*body};
    for (;;) {
        const size_t buffered = m_rawEnd - m_rawPos;
        switch (chunks.state()) {
        case ChunkDecoder::State::Done:
            out.finish();
            return true;
        case ChunkDecoder::State::Malformed:
            return badReply(failure);
        case ChunkDecoder::State::Data: {
            if (buffered > 0) {
                const size_t take = size_t(std::min<std::uint64_t>(chunks.dataLeft(), buffered));
                out.append(m_raw.get() + m_rawPos, take);
                m_rawPos += take;
                chunks.tookData(take);
            } else if (chunks.dataLeft() >= kDirectChunkRead) {
                const size_t room = size_t(std::min<std::uint64_t>(chunks.dataLeft(), kMaxRead));
                const long n = readSome(out.room(room), room, deadline, failure);
                if (n < 0)
                    return false;
                if (n == 0)
                    return failWith(failure, TransportFailure::Receive, 0, false);
                out.used += size_t(n);
                chunks.tookData(std::uint64_t(n));
            } else if (!fill(deadline, failure)) {
                return false;
            }
            break;
        }
        case ChunkDecoder::State::Size:
        case ChunkDecoder::State::DataEnd:
        case ChunkDecoder::State::Trailers:
            m_rawPos += chunks.readFraming({m_raw.get() + m_rawPos, buffered});
            if (chunks.state() != ChunkDecoder::State::Data && chunks.state() != ChunkDecoder::State::Done
                && chunks.state() != ChunkDecoder::State::Malformed && !fill(deadline, failure))
                return false;
            break;
        }
    }
}

bool Client::readToClose(Clock::time_point deadline, std::string *body, Failure *failure)
{
    BodyBuffer out{*body};
    out.append(m_raw.get() + m_rawPos, m_rawEnd - m_rawPos);
    m_rawPos = m_rawEnd;
    for (;;) {
        const size_t room = std::clamp(out.used, kFirstRead, kMaxRead);
        const long n = readSome(out.room(room), room, deadline, failure);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        out.used += size_t(n);
    }
    out.finish();
    return true;
}

} // namespace qremote::http
