#pragma once

#include <httplib.h>

#include <QtGlobal>

#include <array>
#include <chrono>
#include <string>
#include <string_view>

// One accepted connection as an httplib stream: buffered reads and writes (a
// reply leaves in one send where it fits), a read and a write time-out per
// wait, and a total deadline for the request being read, so
// that a client sending its headers or body a byte at a time is dropped once the
// deadline passes. Every wait is one of platform/fiber: in a fiber it yields
// to the thread's other fibers instead of blocking it (elsewhere it polls the
// connection). A server that stops ends the waits by shutting the reading side
// of the connection.
class DeadlineStream final : public httplib::Stream
{
public:
    DeadlineStream(int fd, std::string peer, int peerPort, int readTimeoutMs, int writeTimeoutMs);
    Q_DISABLE_COPY_MOVE(DeadlineStream)

    // Waits up to `timeoutMs` for the first byte of the next request; false on
    // time-out or a connection closed. (A server stopping shuts the reading
    // side of the connections it serves, which ends this wait as well.)
    bool waitForRequest(int timeoutMs);
    using Clock = std::chrono::steady_clock;

    // Starts the deadline for reading one request that began at `begun`: once it
    // has passed, a read that would have to wait for more bytes fails.
    void startRequest(Clock::time_point begun, int deadlineMs);
    // True when a read of the current request failed because its deadline passed.
    bool cutOff() const { return m_cutOff; }
    // True when some of a reply was written since startRequest().
    bool wroteSinceStart() const { return m_wrote; }

    // Sends what write() collected; false when the client does not take it
    // within the write time-out.
    bool flush();

    // The bytes received and not read yet; when there are none, first takes
    // what has arrived already, without waiting.
    std::string_view pending();
    // Drops the first `n` bytes of pending() (they were read).
    void consume(size_t n);
    // Sends `head` and then `body`, in one call where the socket takes them
    // (after what write() collected); false as flush().
    bool send(std::string_view head, std::string_view body);

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char *ptr, size_t size) override;
    ssize_t write(const char *ptr, size_t size) override;
    void get_remote_ip_and_port(std::string &ip, int &port) const override;
    void get_local_ip_and_port(std::string &ip, int &port) const override;
    socket_t socket() const override { return m_fd; }

private:
    static constexpr size_t kFlushAt = 64 * 1024;
    enum class Wait { Ready, TimedOut, Failed };
    ssize_t receive();
    // Waits for the connection to be ready for `events` up to `timeoutMs`
    // (-1: no limit).
    Wait waitFor(short events, int timeoutMs) const;

    int m_fd;
    std::string m_peer;
    int m_peerPort;
    int m_readTimeoutMs;
    int m_writeTimeoutMs;
    Clock::time_point m_deadline = Clock::time_point::max();
    std::array<char, 8192> m_buffer{};
    size_t m_begin = 0;
    size_t m_end = 0;
    std::string m_out;
    mutable std::string m_localIp;
    mutable int m_localPort = -1;
    // In a fiber: the connection was waited on in its scheduler (so it is in
    // the scheduler's epoll set), and the last receive since the last wait
    // found it drained (see qfiber::waitFdAfterDrain()).
    mutable bool m_waitedInFiber = false;
    mutable bool m_drained = false;
    mutable bool m_cutOff = false;
    bool m_wrote = false;
};
