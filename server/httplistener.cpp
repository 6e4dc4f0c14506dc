/*
 * Accepts connections on one thread, lets each client address hold only a capped number of them,
 * and answers those over the cap with a 503 reply before briefly draining and closing them.
 * Admitted connections go to a fiber on the scheduler with the fewest fibers, or wait in a queue
 * while `threads` are being served; a fiber that finishes takes the next queued one. Each
 * connection is read through a DeadlineStream, one keep-alive request after another, through the
 * quick path when parseQuickPost accepts the buffered bytes and otherwise through httplib's
 * process_request. m_queueMutex guards m_queue, m_active, m_stopping and m_serving, and
 * m_countMutex guards m_open.
 */
#include "server/httplistener.h"

#include "server/deadlinestream.h"

#include "platform/fiber/scheduler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// A refused connection's reply is written at once; the socket then waits this
// long for the client to finish sending, so that closing it does not reset the
// reply away before the client has read it.
constexpr int kLingerMs = 2000;
// Caps the refused sockets held at once, so the poll set stays at most 2 + 256 entries; refuse()
// closes any further one at once.
constexpr size_t kMaxLingering = 256;

// The fiber's slot for the connection it is serving, for currentRequestCutOff().
constexpr char kServingKey = 0;

std::string addressText(const sockaddr_storage &addr, int *port)
{
    char text[INET6_ADDRSTRLEN] = {};
    *port = 0;
    if (addr.ss_family == AF_INET) {
        const auto *a = reinterpret_cast<const sockaddr_in *>(&addr);
        ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof(text));
        *port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
        const auto *a = reinterpret_cast<const sockaddr_in6 *>(&addr);
        if (IN6_IS_ADDR_V4MAPPED(&a->sin6_addr))
            ::inet_ntop(AF_INET, &a->sin6_addr.s6_addr[12], text, sizeof(text));
        else
            ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof(text));
        *port = ntohs(a->sin6_port);
    }
    return text;
}

void closeSocket(int fd)
{
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

} // namespace

HttpListener::HttpListener(const Limits &limits) : m_limits(limits)
{
    // The accept loop polls this counter; shutdown() writes to it to wake that poll, and a
    // non-blocking read drains it again.
    m_stopFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

HttpListener::~HttpListener()
{
    // shutdown() joins every thread first, so the eventfd is closed only after the accept thread
    // has stopped polling it.
    shutdown();
    if (m_stopFd >= 0)
        ::close(m_stopFd);
}

void HttpListener::setQuickPost(std::string pathPrefix, std::string contentType, QuickHandler handler)
{
    m_quickPrefix = std::move(pathPrefix);
    m_quickContentType = std::move(contentType);
    m_quick = std::move(handler);
}

bool HttpListener::bindAndListen(const std::string &host, int port, std::string *error)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // The service is always the decimal text of `port`, so no service lookup is needed.
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo *found = nullptr;
    const std::string service = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found); rc != 0) {
        *error = ::gai_strerror(rc);
        return false;
    }
    // Only a failed bind or listen replaces this, so a list whose socket() calls all fail also
    // reports "no address".
    std::string why = "no address";
    // The first address that both binds and listens is kept, and no later entry is tried.
    for (addrinfo *ai = found; ai; ai = ai->ai_next) {
        const int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0)
            continue;
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
        if (::bind(fd, ai->ai_addr, ai->ai_addrlen) == 0 && ::listen(fd, m_limits.backlog) == 0) {
            m_listenFd = fd;
            break;
        }
        why = std::strerror(errno);
        ::close(fd);
    }
    ::freeaddrinfo(found);
    if (m_listenFd < 0) {
        *error = why;
        return false;
    }
    return true;
}

void HttpListener::start()
{
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Reset so that a listener started again after shutdown() accepts and dispatches once
        // more.
        m_stopping = false;
    }
    // About one scheduler per processor, each kept on its own: measured on
    // 64 clients of one call each, a scheduler the kernel moves between
    // processors serves about a third fewer calls.
    const std::vector<int> cpus = qfiber::usableCpus();
    int count = m_limits.schedulerThreads > 0 ? m_limits.schedulerThreads : int(cpus.size());
    // With 16 usable CPUs, schedulerThreads 0 and threads 8: count 16 is clamped to 8 and pin is
    // true, so the workers sit on cpus[0..7]; with schedulerThreads 12 on 4 CPUs, pin is false and
    // no thread is pinned.
    count = std::clamp(count, 1, std::max(1, m_limits.threads));
    const bool pin = count <= int(cpus.size());
    for (int i = 0; i < count; ++i)
        m_schedulers.push_back(std::make_unique<qfiber::Scheduler>());
    for (int i = 0; i < count; ++i) {
        // The raw scheduler pointer stays valid because shutdown() joins the workers before
        // clearing m_schedulers.
        m_workers.emplace_back([sched = m_schedulers[size_t(i)].get(), cpu = pin ? cpus[size_t(i)] : -1] {
            if (cpu >= 0)
                qfiber::pinThisThread(cpu);
            sched->run();
        });
    }
    // Started last, because dispatch() on this thread reads m_schedulers.front().
    m_acceptThread = std::thread([this] { acceptLoop(); });
}

void HttpListener::shutdown()
{
    if (m_stopFd >= 0) {
        // Wakes the accept thread's poll, so it leaves its loop.
        const uint64_t one = 1;
        [[maybe_unused]] const ssize_t n = ::write(m_stopFd, &one, sizeof(one));
    }
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Set before the join, so a connection the accept thread dispatches meanwhile is closed
        // there, and fibers stop taking queued ones.
        m_stopping = true;
        // Ends every wait of a fiber for more of its client: idle connections
        // close, requests being read fail, requests being answered finish.
        for (int fd : m_serving)
            ::shutdown(fd, SHUT_RD);
    }
    // Joined before the schedulers stop, so no spawn reaches a stopped scheduler.
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // Nothing is dispatched any more: the schedulers end with their last fiber.
    for (auto &s : m_schedulers)
        s->stop();
    for (std::thread &t : m_workers) {
        if (t.joinable())
            t.join();
    }
    m_workers.clear();
    m_schedulers.clear();
    // Queued connections never got a fiber, so nothing else closes them.
    for (const Accepted &a : m_queue)
        closeSocket(a.fd);
    m_queue.clear();
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
    if (m_stopFd >= 0) {
        // Drained, so that a listener started again does not stop at once.
        uint64_t n = 0;
        // A read returns the eventfd's counter and resets it to zero.
        [[maybe_unused]] const ssize_t r = ::read(m_stopFd, &n, sizeof(n));
    }
}

bool HttpListener::currentRequestCutOff()
{
    // The slot is set only while serve() runs process_request, so this is false in the quick path
    // and between requests.
    const auto *serving = static_cast<const DeadlineStream *>(qfiber::localSlot(&kServingKey));
    return serving && serving->cutOff();
}

int HttpListener::openFrom(const std::string &address) const
{
    std::lock_guard<std::mutex> lock(m_countMutex);
    const auto it = m_open.find(address);
    return it == m_open.end() ? 0 : it->second;
}

bool HttpListener::admit(const std::string &peer)
{
    std::lock_guard<std::mutex> lock(m_countMutex);
    // operator[] starts a new peer at 0. With a cap of 32, a peer holding 32 is refused and one
    // holding 31 moves to 32.
    int &n = m_open[peer];
    if (n >= m_limits.maxConnectionsPerAddress) {
        // Only a fresh entry can be 0 here, since release() erases at zero; that happens when the
        // cap is 0 or less, and the entry is dropped so that refused peers leave nothing behind.
        if (n == 0)
            m_open.erase(peer);
        return false;
    }
    ++n;
    return true;
}

void HttpListener::release(const std::string &peer)
{
    std::lock_guard<std::mutex> lock(m_countMutex);
    const auto it = m_open.find(peer);
    // Erasing at zero keeps m_open limited to peers with open connections; an unknown peer is
    // ignored.
    if (it != m_open.end() && --it->second <= 0)
        m_open.erase(it);
}

void HttpListener::acceptLoop()
{
    std::vector<pollfd> fds;
    for (;;) {
        // Rebuilt each pass: the listener at index 0, the stop eventfd at 1, lingering sockets
        // from 2. With sockets lingering, poll wakes every 100 ms so expired ones close without
        // any event.
        fds.assign({{m_listenFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}});
        for (const Lingering &l : m_lingering)
            fds.push_back({l.fd, POLLIN, 0});
        const int n = ::poll(fds.data(), fds.size(), m_lingering.empty() ? -1 : 100);
        // On EINTR every revents is still zero from assign(), so the pass only closes expired
        // lingering sockets.
        if (n < 0 && errno != EINTR)
            break;
        // Any event on the stop eventfd, an error included, ends the loop.
        if (fds[1].revents != 0)
            break;
        std::vector<int> readable;
        for (size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents != 0)
                readable.push_back(fds[i].fd);
        }
        drainLingering(readable);
        if (!(fds[0].revents & POLLIN))
            continue;
        sockaddr_storage addr{};
        socklen_t len = sizeof(addr);
        // One accept per wake; poll is level-triggered, so further waiting connections wake it
        // again.
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr *>(&addr), &len, SOCK_CLOEXEC);
        if (fd < 0) {
            // Out of descriptors: the waiting connection stays in the backlog.
            if (errno == EMFILE || errno == ENFILE)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        int port = 0;
        std::string peer = addressText(addr, &port);
        // A refused connection was never counted, so it needs no release().
        if (!admit(peer)) {
            refuse(fd);
            if (m_onDrop)
                m_onDrop(peer, 503);
            continue;
        }
        dispatch({fd, std::move(peer), port});
    }
    for (const Lingering &l : m_lingering)
        ::close(l.fd);
    m_lingering.clear();
}

void HttpListener::refuse(int fd)
{
    std::string reply = "HTTP/1.1 503 Service Unavailable\r\nContent-Type: application/json; charset=utf-8\r\n"
                        "Connection: close\r\nContent-Length: "
                        + std::to_string(m_refusalBody.size()) + "\r\n\r\n" + m_refusalBody;
    // Non-blocking, so a full send buffer cannot stall the accept thread; the reply may then leave
    // only in part. MSG_NOSIGNAL keeps a closed client from raising SIGPIPE, and the write
    // shutdown then sends FIN after the reply.
    [[maybe_unused]] const ssize_t sent = ::send(fd, reply.data(), reply.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    if (m_lingering.size() >= kMaxLingering) {
        ::close(fd);
        return;
    }
    m_lingering.push_back({fd, Clock::now() + std::chrono::milliseconds(kLingerMs)});
}

void HttpListener::drainLingering(const std::vector<int> &readable)
{
    char sink[4096];
    const auto now = Clock::now();
    for (auto it = m_lingering.begin(); it != m_lingering.end();) {
        bool done = now >= it->until;
        if (!done && std::find(readable.begin(), readable.end(), it->fd) != readable.end()) {
            // At most 4096 bytes per pass are read and thrown away; a client sending 10 KB after
            // its refusal takes three readable passes.
            const ssize_t n = ::recv(it->fd, sink, sizeof(sink), MSG_DONTWAIT);
            // EAGAIN and EINTR keep the socket; end of stream or any other error closes it.
            done = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
        }
        if (done) {
            ::close(it->fd);
            it = m_lingering.erase(it);
        } else {
            ++it;
        }
    }
}

void HttpListener::dispatch(Accepted conn)
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    if (m_stopping) {
        lock.unlock();
        // The queue lock is released first, so closing and m_countMutex are not taken under it.
        closeSocket(conn.fd);
        release(conn.peer);
        return;
    }
    if (m_active >= m_limits.threads) {
        // The next fiber to finish a connection takes it in serveInFiber().
        m_queue.push_back(std::move(conn));
        return;
    }
    // Ties go to the earliest scheduler.
    qfiber::Scheduler *least = m_schedulers.front().get();
    for (const auto &s : m_schedulers) {
        if (s->fibers() < least->fibers())
            least = s.get();
    }
    // Copied before `conn` moves into the fiber, for the undo path below.
    const int fd = conn.fd;
    std::string peer = conn.peer;
    ++m_active;
    // Listed before spawning, so a shutdown() from here on shuts its reading side as well.
    m_serving.push_back(fd);
    if (!least->spawn([this, c = std::move(conn)]() mutable { serveInFiber(std::move(c)); })) {
        // A failed spawn undoes the count and the listing before the socket is closed and the
        // address released.
        --m_active;
        m_serving.erase(std::find(m_serving.begin(), m_serving.end(), fd));
        lock.unlock();
        closeSocket(fd);
        release(peer);
    }
}

void HttpListener::serveInFiber(Accepted conn)
{
    for (;;) {
        serve(conn);
        qfiber::releaseHeld();
        {
            std::lock_guard<std::mutex> lock(m_queueMutex);
            // Unlisted before the close, so shutdown() never shuts a descriptor number that a new
            // accept may already have reused.
            m_serving.erase(std::find(m_serving.begin(), m_serving.end(), conn.fd));
        }
        closeSocket(conn.fd);
        release(conn.peer);
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // The stop check, the queue pop and the m_active decrement share one lock, so dispatch()
        // sees a count that matches the queue; taking a queued connection leaves m_active
        // unchanged.
        if (m_stopping || m_queue.empty()) {
            --m_active;
            return;
        }
        conn = std::move(m_queue.front());
        m_queue.pop_front();
        // Listed under the same lock as the pop, so a later shutdown() reaches it.
        m_serving.push_back(conn.fd);
    }
}

void HttpListener::serve(const Accepted &conn)
{
    DeadlineStream stream(conn.fd, conn.peer, conn.port, m_limits.readTimeoutMs, m_limits.writeTimeoutMs);
    // A request's time runs from its first byte (a client may open its connection
    // long before its first call).
    for (int left = m_limits.keepAliveMaxRequests; left > 0; --left) {
        // What the last request borrowed (its database connection) goes back
        // before the connection idles.
        qfiber::releaseHeld();
        // Time-out, a closed connection or a stopping server ends the connection, which
        // serveInFiber() then closes.
        if (!stream.waitForRequest(m_limits.keepAliveTimeoutMs))
            return;
        stream.startRequest(Clock::now(), m_limits.requestDeadlineMs);
        QuickPost call;
        // The quick path looks only at bytes already buffered; when parseQuickPost declines,
        // nothing is consumed and httplib reads the same bytes from the stream.
        if (m_quick && parseQuickPost(stream.pending(), m_quickPrefix, payload_max_length_, &call)) {
            // left == 1 is the last request allowed on this connection, so its reply closes it.
            const bool close = call.close || left == 1;
            const QuickReply reply = m_quick(call, conn.peer);
            // The views of `call` are no longer needed once the handler is done.
            stream.consume(call.length);
            // The keep-alive values advertised here are httplib's own server settings, not
            // m_limits.
            const std::string head = quickReplyHead(reply.status, reply.body.size(), m_quickContentType, close,
                                                    long(keep_alive_timeout_sec_), keep_alive_max_count_);
            if (!stream.send(head, reply.body) || close)
                return;
            continue;
        }
        bool closed = false;
        // Set only around process_request, so an error handler it runs can call
        // currentRequestCutOff().
        void *&serving = qfiber::localSlot(&kServingKey);
        serving = &stream;
        bool ok = process_request(stream, left == 1, closed, nullptr);
        serving = nullptr;
        // write() only collects, so the reply leaves here; flush() runs even when processing
        // failed, and either failure ends the connection.
        ok = stream.flush() && ok;
        if (stream.cutOff()) {
            // Cut off before a reply: no handler saw it, so it is reported here.
            if (!stream.wroteSinceStart() && m_onDrop)
                m_onDrop(conn.peer, 408);
            return;
        }
        if (!ok || closed)
            return;
    }
}
