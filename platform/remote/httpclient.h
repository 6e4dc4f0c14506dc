#pragma once

#include "platform/remote/socketerror.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <sys/uio.h>

// One HTTP/1.1 client connection over a non-blocking TCP socket, kept between
// requests. A request on a kept connection costs one sendmsg, one poll for the
// reply and the receives it takes; nothing probes the connection before it.
// Every wait is a poll bounded by the time left before the caller's deadline.
//
// Not thread-safe: use a client from one thread.
namespace qremote::http {

using Clock = std::chrono::steady_clock;

// A failed step and the errno of the failed call (0 when none failed: the
// stream ended, the reply cannot be read).
struct Failure
{
    TransportFailure what = TransportFailure::Receive;
    int osErrno = 0;
    // The request went unanswered on a connection the server had given up:
    // the send failed, or the stream ended or was reset before any byte of
    // the reply. Never set for a time-out.
    bool beforeReply = false;
};

// A reply read whole.
struct Reply
{
    int status = 0;
    Clock::time_point sent;      // the request's last byte handed to the socket
    Clock::time_point firstByte; // the reply's first byte received
    Clock::time_point done;      // the reply's last byte received
};

class Client
{
public:
    Client();
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    bool isOpen() const { return m_fd >= 0; }

    // Resolves `host` (a name, an IPv4 or an IPv6 address) and connects to
    // the first of its addresses that takes the connection, all within
    // `connectTimeoutMs` (no bound of its own when 0 or less) and before
    // `deadline`. Closes any connection held.
    bool connect(const std::string &host, int port, int connectTimeoutMs, Clock::time_point deadline,
                 Failure *failure);
    void close();

    // Sends the request made of `count` parts (one system call while the
    // socket takes it all) and reads the reply: its status and times into
    // *reply, its body without the transfer framing into *body (whose
    // earlier size and capacity are reused). `headRequest`: the request was
    // a HEAD, whose reply has no body. The socket is closed after a reply
    // that ends the connection, and after any failure.
    bool exchange(const iovec *parts, int count, bool headRequest, Clock::time_point deadline, std::string *body,
                  Reply *reply, Failure *failure);
    // The two halves of exchange(): the request sent, then its reply read,
    // with other work between them while the server answers.
    bool send(const iovec *parts, int count, Clock::time_point deadline, Failure *failure);
    bool receive(bool headRequest, Clock::time_point deadline, std::string *body, Reply *reply, Failure *failure);

private:
    bool run(bool headRequest, Clock::time_point deadline, std::string *body, Reply *reply, bool *close,
             Failure *failure);
    bool sendAll(const iovec *parts, int count, Clock::time_point deadline, Failure *failure);
    long readSome(char *to, size_t room, Clock::time_point deadline, Failure *failure);
    bool fill(Clock::time_point deadline, Failure *failure);
    bool readLength(std::uint64_t length, Clock::time_point deadline, std::string *body, Failure *failure);
    bool readChunked(Clock::time_point deadline, std::string *body, Failure *failure);
    bool readToClose(Clock::time_point deadline, std::string *body, Failure *failure);

    int m_fd = -1;
    // The head, chunk framing and small reads land here first.
    std::unique_ptr<char[]> m_raw;
    size_t m_rawPos = 0;
    size_t m_rawEnd = 0;
    bool m_pollFirst = true; // the last read drained the socket
    bool m_gotByte = false;  // a byte of the current reply arrived
    Clock::time_point m_sent;
    Clock::time_point m_firstByte;
};

} // namespace qremote::http
