#pragma once

#include "server/quickpost.h"

#include <httplib.h>

#include <QtGlobal>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace qfiber {
class Scheduler;
}

// One listening address of an httplib server, with the limits a public server
// keeps: a listen backlog of its own, a cap on the connections one client
// address holds, and a total deadline for each request's headers and body.
// Requests are parsed and routed by httplib (the handlers are set on this object
// as on any httplib::Server); accepting and serving are ours.
//
// Each connection is served in a fiber (platform/fiber) by code that reads as
// if it blocked; about one scheduler thread per core runs the fibers, so that a
// thread waiting for one client or for MariaDB's answer to one call serves the
// others meanwhile, without the kernel switching threads.
class HttpListener final : public httplib::Server
{
public:
    struct Limits
    {
        int threads = 8;                  // connections served at once; more wait for one to end
        int schedulerThreads = 0;         // threads running the fibers (0: one per core, at most `threads`)
        int backlog = 1024;               // connections the kernel keeps waiting for accept()
        int maxConnectionsPerAddress = 32;
        int requestDeadlineMs = 10000;    // from a request's first byte to its last
        int readTimeoutMs = 30000;        // one wait for more bytes
        int writeTimeoutMs = 30000;
        int keepAliveTimeoutMs = 15000;   // an idle connection is closed after this
        int keepAliveMaxRequests = 10000;
    };
    // A connection ended without a reply: 503 for one over the address's cap
    // (refused at once), 408 for a request whose deadline passed before any of
    // it could be answered.
    using DropObserver = std::function<void(const std::string &peer, int status)>;
    // A call read by parseQuickPost(), answered without httplib: the status and
    // the body of its reply. It must not throw.
    struct QuickReply
    {
        int status = 200;
        std::string body;
    };
    using QuickHandler = std::function<QuickReply(const QuickPost &call, const std::string &peer)>;

    explicit HttpListener(const Limits &limits);
    ~HttpListener() override;
    Q_DISABLE_COPY_MOVE(HttpListener)

    // The JSON of the 503 reply to a connection over the cap.
    void setRefusalBody(const std::string &json) { m_refusalBody = json; }
    void setDropObserver(DropObserver observer) { m_onDrop = std::move(observer); }
    // Serves the plain POSTs under `pathPrefix` (see QuickPost) with `handler`,
    // replying with `contentType`, as httplib would have answered them through a
    // Post() route that calls the same handler; set before start().
    void setQuickPost(std::string pathPrefix, std::string contentType, QuickHandler handler);

    // Binds and listens; false with the reason when the address cannot be used.
    bool bindAndListen(const std::string &host, int port, std::string *error);
    // Starts accepting and the scheduler threads.
    void start();
    // Stops accepting, ends idle connections, lets running requests finish,
    // closes every connection and joins every thread.
    void shutdown();

    // True inside an error handler when the request being answered was cut off
    // by its deadline (httplib then answers 400; the handler may say 408).
    static bool currentRequestCutOff();

    // Connections from `address` open now (tests and the log).
    int openFrom(const std::string &address) const;

private:
    struct Accepted
    {
        int fd;
        std::string peer;
        int port;
    };
    struct Lingering
    {
        int fd;
        std::chrono::steady_clock::time_point until;
    };

    void acceptLoop();
    // Serves `conn` in a fiber of the least busy scheduler, or queues it when
    // `threads` connections are being served.
    void dispatch(Accepted conn);
    // A fiber's loop: serves its connection, then the next queued one.
    void serveInFiber(Accepted conn);
    void serve(const Accepted &conn);
    void refuse(int fd);
    void drainLingering(const std::vector<int> &readable);
    bool admit(const std::string &peer);
    void release(const std::string &peer);

    Limits m_limits;
    std::string m_refusalBody;
    DropObserver m_onDrop;
    std::string m_quickPrefix;
    std::string m_quickContentType;
    QuickHandler m_quick;
    int m_listenFd = -1;
    int m_stopFd = -1;
    std::thread m_acceptThread;
    std::vector<std::unique_ptr<qfiber::Scheduler>> m_schedulers;
    std::vector<std::thread> m_workers; // one per scheduler

    std::mutex m_queueMutex;
    std::deque<Accepted> m_queue;
    int m_active = 0; // connections being served (fibers)
    bool m_stopping = false;
    // Connections being served; stopping shuts their reading side, which ends
    // a wait for the next request without a second descriptor in every wait.
    std::vector<int> m_serving;

    mutable std::mutex m_countMutex;
    std::unordered_map<std::string, int> m_open;
    std::vector<Lingering> m_lingering; // accept thread only
};
