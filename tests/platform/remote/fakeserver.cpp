/*
 * A loopback HTTP server for the client tests, built on cpp-httplib. The constructor sets the
 * handlers, binds, starts listening on its own thread and returns only once the server runs. Each
 * GET and POST is recorded into m_seen under m_mutex. POSTs are answered by the current handler,
 * copied under the lock, so reply() or onPost() can swap it while requests are in flight.
 */
#include "fakeserver.h"

#include <httplib.h>

#include <chrono>
#include <set>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

FakeServer::FakeServer(int port) : m_server(std::make_unique<httplib::Server>())
{
    m_server->set_tcp_nodelay(true);
    m_server->set_keep_alive_max_count(1000);
    m_server->set_keep_alive_timeout(1);
    // Default answer, so a POST that comes before any reply() or onPost() still gets 200 with a
    // null result.
    reply(200, "{\"result\":null}");
    const auto record = [this](const httplib::Request &req) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back({req.method, req.path, req.body, req.get_header_value("Authorization"), req.remote_port});
    };
    m_server->Get(".*", [record](const httplib::Request &req, httplib::Response &res) {
        record(req);
        res.set_content("", "text/plain");
    });
    m_server->Post(".*", [this, record](const httplib::Request &req, httplib::Response &res) {
        record(req);
        Handler h;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Copied under the lock and called outside it, so a slow handler does not hold up the
            // recording of other requests, and a handler that calls onPost() does not deadlock on
            // the non-recursive mutex.
            h = m_handler;
        }
        h(req, res);
    });
    // A requested port yields -1 if it cannot be bound; port 0 takes any free one.
    if (port > 0)
        m_port = m_server->bind_to_port("127.0.0.1", port) ? port : -1;
    else
        m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // stop() reaches only a running server: wait until it runs.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeServer::~FakeServer()
{
    stop();
}

void FakeServer::stop()
{
    m_server->stop();
    // The joinable check lets the destructor call stop() again after an explicit stop.
    if (m_thread.joinable())
        m_thread.join();
}

void FakeServer::reply(int status, std::string body)
{
    onPost([status, body](const httplib::Request &, httplib::Response &res) {
        res.status = status;
        res.set_content(body, "application/json");
    });
}

void FakeServer::onPost(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_handler = std::move(handler);
}

int FakeServer::connections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Requests on one keep-alive connection share a client port. Three requests over one
    // connection count as 1.
    std::set<int> ports;
    for (const Seen &s : m_seen)
        ports.insert(s.remotePort);
    return int(ports.size());
}

std::vector<FakeServer::Seen> FakeServer::seen() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_seen;
}

int unusedPort()
{
    // Bind a socket to a free port, then close it: nothing listens there afterwards.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}
