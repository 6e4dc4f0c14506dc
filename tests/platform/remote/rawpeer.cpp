/*
 * Runs a loopback TCP listener whose acceptor thread hands each accepted socket to a new thread,
 * which runs the test's script on a Link and then closes it. Scripts read requests through Link.
 * Link buffers the bytes it receives, splits off one head plus its Content-Length body at a time,
 * and appends each request to the peer's list under the shared mutex. That mutex also guards the
 * thread and descriptor lists, which are indexed by accept order so that a Link can mark its own
 * slot closed. Teardown stops the acceptor first, then shuts down the links still open so that
 * blocked scripts return before their threads are joined.
 */
#include "rawpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <strings.h>

RawPeer::RawPeer(Script script, bool ipv6) : m_script(std::move(script))
{
    const int fd = ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // m_listen stays -1, so listening() reports false and no acceptor thread exists for the
    // destructor to join.
    if (fd < 0)
        return;
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_storage addr{};
    socklen_t length = 0;
    if (ipv6) {
        auto *a = reinterpret_cast<sockaddr_in6 *>(&addr);
        a->sin6_family = AF_INET6;
        a->sin6_addr = in6addr_loopback;
        length = sizeof *a;
    } else {
        auto *a = reinterpret_cast<sockaddr_in *>(&addr);
        a->sin_family = AF_INET;
        a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        length = sizeof *a;
    }
    // The zeroed address has port 0, so the kernel picks a free port, and getsockname overwrites
    // addr with the bound address so that port can be read back.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&addr), length) != 0 || ::listen(fd, 16) != 0
        || ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &length) != 0) {
        ::close(fd);
        return;
    }
    m_port = ntohs(ipv6 ? reinterpret_cast<sockaddr_in6 *>(&addr)->sin6_port
                        : reinterpret_cast<sockaddr_in *>(&addr)->sin_port);
    m_listen = fd;
    m_acceptor = std::thread([this] { acceptLoop(); });
}

// The acceptor is joined before the link threads so that m_links no longer grows while it is
// walked.
RawPeer::~RawPeer()
{
    m_stopping = true;
    if (m_listen >= 0)
        ::shutdown(m_listen, SHUT_RDWR); // wakes accept()
    if (m_acceptor.joinable())
        m_acceptor.join();
    {
        // Scripts still waiting on a connection see its end.
        std::lock_guard<std::mutex> lock(m_mutex);
        // A slot of -1 marks a link already closed by Link::close, so a descriptor number that may
        // have been reused is never shut down.
        for (int fd : m_fds) {
            if (fd >= 0)
                ::shutdown(fd, SHUT_RDWR);
        }
    }
    for (std::thread &t : m_links)
        t.join();
    if (m_listen >= 0)
        ::close(m_listen);
}

void RawPeer::acceptLoop()
{
    for (;;) {
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // Shutting down the listener makes accept fail; EINTR and ECONNABORTED are retried,
            // and any other error ends the loop.
            if (m_stopping || (errno != EINTR && errno != ECONNABORTED))
                return;
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Only this thread pushes to m_fds, so the index taken here is also the slot in m_fds that
        // Link::close clears.
        const int index = m_accepted++;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_fds.push_back(fd);
        m_links.emplace_back([this, fd, index] {
            Link link(*this, fd, index);
            m_script(link);
            // This close does nothing more if the script already closed or reset the link, because
            // close checks m_fd.
            link.close();
        });
    }
}

std::vector<std::string> RawPeer::requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::string RawPeer::Link::readRequest()
{
    size_t bodyAt = std::string::npos;
    size_t length = 0;
    for (;;) {
        if (bodyAt == std::string::npos) {
            const size_t end = m_in.find("\r\n\r\n");
            if (end != std::string::npos) {
                bodyAt = end + 4;
                // Content-Length in any letter case.
                for (size_t at = m_in.find("\r\n"); at < end; at = m_in.find("\r\n", at + 2)) {
                    if (strncasecmp(m_in.c_str() + at + 2, "content-length:", 15) == 0)
                        length = std::strtoul(m_in.c_str() + at + 17, nullptr, 10);
                }
            }
        }
        // Example: a head ending at offset 40 with Content-Length: 16 gives bodyAt 44, so the
        // request is complete once 60 bytes are buffered, and any bytes beyond that stay in m_in
        // for the next call.
        if (bodyAt != std::string::npos && m_in.size() >= bodyAt + length) {
            std::string request = m_in.substr(0, bodyAt + length);
            m_in.erase(0, bodyAt + length);
            std::lock_guard<std::mutex> lock(m_peer.m_mutex);
            m_peer.m_requests.push_back(request);
            return request;
        }
        char buf[65536];
        const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
        // End of stream or a receive error returns empty, and any partial request stays buffered
        // and unrecorded.
        if (n <= 0)
            return {};
        m_in.append(buf, size_t(n));
    }
}

void RawPeer::Link::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL keeps a write to a closed connection from raising SIGPIPE; on an error the
        // rest of the bytes is dropped without notice.
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0)
            return;
        bytes.remove_prefix(size_t(n));
    }
}

void RawPeer::Link::sendPieces(const std::vector<std::string> &pieces)
{
    for (size_t i = 0; i < pieces.size(); ++i) {
        // The pause comes only between pieces, so n pieces take about 3·(n−1) ms.
        if (i > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        send(pieces[i]);
    }
}

void RawPeer::Link::waitForEnd()
{
    char buf[4096];
    while (::recv(m_fd, buf, sizeof buf, 0) > 0) {
    }
}

void RawPeer::Link::close()
{
    // Holding the peer mutex keeps the destructor from shutting this descriptor down while it is
    // being closed.
    std::lock_guard<std::mutex> lock(m_peer.m_mutex);
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_peer.m_fds[size_t(m_index)] = -1;
}

void RawPeer::Link::reset()
{
    // Lingering on with a zero time-out makes close() abort the connection with a reset instead of
    // an orderly close.
    const linger abortive{1, 0};
    ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close();
}

std::string plainReply(std::string_view body)
{
    // Content-Length counts bytes: resultJson("ok") is 15 bytes, so plainReply of it carries
    // Content-Length: 15.
    return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size())
           + "\r\n\r\n" + std::string(body);
}

std::string resultJson(std::string_view text)
{
    // The text is inserted as given, without escaping.
    return "{\"result\":\"" + std::string(text) + "\"}";
}
