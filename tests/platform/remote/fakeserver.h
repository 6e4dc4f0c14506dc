#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// An HTTP server on a free loopback port for the client tests: it records every
// request and answers POSTs with the reply the test sets.
class FakeServer
{
public:
    struct Seen
    {
        std::string method;
        std::string path;
        std::string body;
        std::string authorization;
        int remotePort = 0;
    };
    using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

    // On a free loopback port, or on `port` (a server started again there).
    explicit FakeServer(int port = 0);
    ~FakeServer();
    FakeServer(const FakeServer &) = delete;
    FakeServer &operator=(const FakeServer &) = delete;

    int port() const { return m_port; }
    void stop();

    // The answer to POSTs: status and body (JSON).
    void reply(int status, std::string body);
    // Or a handler of its own.
    void onPost(Handler handler);

    std::vector<Seen> seen() const;
    // TCP connections that carried requests (distinct client ports).
    int connections() const;

private:
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Seen> m_seen;
    Handler m_handler;
};

// A loopback port that nothing listens on.
int unusedPort();
