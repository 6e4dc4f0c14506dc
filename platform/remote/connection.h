#pragma once

#include "platform/remote/error.h"
#include "platform/remote/value.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <memory>

// A connection to the application server: host, port (211) and context
// ("datasnap/"), with one persistent HTTP/1.1 connection over a TCP socket
// through our own client (http::Client, httpclient.h). A call on the kept
// connection is one sendmsg of the request, one poll for the reply and its
// receives: 3 system calls where libcurl made 5, and about half its client
// CPU per call (bench_load, 64 clients: 27-38 us against 55-66 us).
// Opening connects and sends a HEAD of the context (a refused host fails at
// open); closing disconnects. A kept connection that the server closed while
// it was idle is connected again, once, by the call that finds it so. Every
// call has a connect time-out and an overall time-out. Once the user's code
// is set, requests carry it as HTTP Basic credentials (the code as the user
// name, an empty password).
//
// Not thread-safe: use a connection from one thread.
namespace qremote {

class ServerMethodCommand;

class Connection
{
public:
    static constexpr int DefaultPort = 211;
    static constexpr int DefaultConnectTimeoutMs = 10000;
    static constexpr int DefaultCallTimeoutMs = 60000;

    Connection();
    ~Connection();
    Q_DISABLE_COPY_MOVE(Connection)

    void setHostName(const QString &host) { m_host = host; }
    QString hostName() const { return m_host; }
    void setPort(int port) { m_port = port; }
    int port() const { return m_port; }
    // The path prefix of the methods, "datasnap/" by default.
    void setContext(const QString &context) { m_context = context; }
    QString context() const { return m_context; }
    void setConnectTimeoutMs(int ms) { m_connectTimeoutMs = ms; }
    int connectTimeoutMs() const { return m_connectTimeoutMs; }
    void setCallTimeoutMs(int ms) { m_callTimeoutMs = ms; }
    int callTimeoutMs() const { return m_callTimeoutMs; }
    // The signed-in user's code; empty sends no credentials.
    void setUserCode(const QString &code) { m_userCode = code; }
    QString userCode() const { return m_userCode; }

    // Connects to the server (an HTTP round trip without side effects). Does
    // nothing when already connected.
    bool open(Error *error = nullptr);
    void close();
    bool isConnected() const { return m_connected; }
    // The Connected property: true opens, false closes.
    bool setConnected(bool connected, Error *error = nullptr);

    // A new command on this connection. The connection must outlive it.
    std::unique_ptr<ServerMethodCommand> createCommand();

    // POSTs `body` to <context>rest/<path> and decodes the reply. Fails with
    // NotConnected while the connection is closed.
    bool post(const QString &path, const QByteArray &body, Value *result, Error *error);
    // Sends a call now whose reply the next post() of the same path and body
    // takes, while that post() is still to come: the server works on it
    // meanwhile. For calls without side effects, whose reply may go unused:
    // a post() of anything else reads it first and keeps it, dropStarted()
    // (a CallAhead's end) forgets it, another start() or close() drops it.
    // False when nothing was sent (closed, or the send failed): the post()
    // then calls as usual.
    bool start(const QString &path, const QByteArray &body);
    void dropStarted();

    // TCP connections made since the connection was created (persistence check).
    qint64 connectsMade() const { return m_connectsMade; }

    // Where the last successful post() spent its time: from the request sent to
    // the first byte of the reply (the server's work), the rest of the reply's
    // transfer, and its decoding; and the reply's size.
    struct CallTimes
    {
        double serverMs = 0;
        double transferMs = 0;
        double decodeMs = 0;
        qint64 replyBytes = 0;
    };
    const CallTimes &lastCallTimes() const { return m_lastCallTimes; }

private:
    struct Impl;
    struct Request;
    struct RequestParts;
    std::chrono::steady_clock::time_point callDeadline() const;
    // Settles a started call before the socket serves another: takes it for
    // the post() of `path` and `body` when it asked the same (*taken), else
    // reads and keeps (or drops) its reply. False with *error when the taken
    // call failed.
    bool settleStarted(const QString *path, const QByteArray *body = nullptr, Error *error = nullptr,
                       bool *taken = nullptr);
    bool receiveStarted(Error *error);
    const Request &requestFor(const QString &path);
    bool perform(const Request &request, const QByteArray &body, bool headRequest, Error *error);
    bool connectSocket(std::chrono::steady_clock::time_point deadline, Error *error);

    std::unique_ptr<Impl> d;
    QString m_host;
    int m_port = DefaultPort;
    QString m_context = QStringLiteral("datasnap/");
    int m_connectTimeoutMs = DefaultConnectTimeoutMs;
    int m_callTimeoutMs = DefaultCallTimeoutMs;
    QString m_userCode;
    bool m_connected = false;
    qint64 m_connectsMade = 0;
    CallTimes m_lastCallTimes;
};

} // namespace qremote
