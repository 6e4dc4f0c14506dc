#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// A TCP peer on a loopback port that runs a script of the test's own on each
// connection it accepts, each in a thread of its own: the replies that the
// cpp-httplib server cannot be made to send (chunks of chosen sizes, replies
// cut short, interim replies, resets, silence).
class RawPeer
{
public:
    // One accepted connection, as a script sees it.
    class Link
    {
    public:
        Link(RawPeer &peer, int fd, int index) : m_peer(peer), m_fd(fd), m_index(index) {}
        // 0 for the first connection accepted, 1 for the next...
        int index() const { return m_index; }
        // Reads one request (its head and a Content-Length body) and records
        // it; empty at the end of the stream.
        std::string readRequest();
        // Writes `bytes` whole.
        void send(std::string_view bytes);
        // Writes each piece in turn with a pause between, so that the reader
        // gets them in separate reads.
        void sendPieces(const std::vector<std::string> &pieces);
        // Waits for the end of the stream (the client closing).
        void waitForEnd();
        // Closes the connection (as the end of the script does).
        void close();
        // Ends the connection with a reset instead of a close.
        void reset();

    private:
        RawPeer &m_peer;
        int m_fd;
        int m_index;
        std::string m_in;
    };
    using Script = std::function<void(Link &)>;

    // Listens on 127.0.0.1, or on ::1 when `ipv6`; listening() says whether it could.
    explicit RawPeer(Script script, bool ipv6 = false);
    ~RawPeer();
    RawPeer(const RawPeer &) = delete;
    RawPeer &operator=(const RawPeer &) = delete;

    bool listening() const { return m_listen >= 0; }
    int port() const { return m_port; }
    int accepted() const { return m_accepted.load(); }
    std::vector<std::string> requests() const;

private:
    void acceptLoop();

    Script m_script;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_accepted{0};
    std::thread m_acceptor;
    mutable std::mutex m_mutex;
    std::vector<std::thread> m_links;
    std::vector<int> m_fds;
    std::vector<std::string> m_requests;
};

// "HTTP/1.1 200 OK" with a Content-Length body.
std::string plainReply(std::string_view body);
// The body of an ordinary reply of a method: {"result":"<text>"}.
std::string resultJson(std::string_view text);
