#include "platform/remote/connection.h"

#include "platform/remote/callahead.h"
#include "platform/remote/httpclient.h"
#include "platform/remote/replydecoder.h"
#include "platform/remote/servermethodcommand.h"
#include "platform/remote/socketerror.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <string>
#include <vector>

namespace qremote {

namespace {

using Clock = http::Clock;

// Bytes a request line or a Host header carries as they are: visible ASCII,
// without '#' (which would end a URL's path). `hostPart` also refuses what
// would end a URL's host ('/', '?', '@').
bool isUrlText(const QByteArray &text, bool hostPart)
{
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f || c == '#')
            return false;
        if (hostPart && (c == '/' || c == '?' || c == '@'))
            return false;
    }
    return true;
}

bool transportError(Error *error, int number, const QString &text)
{
    if (error) {
        error->kind = Error::Kind::Transport;
        error->socketError = number;
        error->httpStatus = 0;
        error->message = text;
    }
    return false;
}

bool transportError(Error *error, const http::Failure &failure)
{
    const SocketError se = socketErrorFor(failure.what, failure.osErrno);
    return transportError(error, se.number, se.text);
}

} // namespace

// A request's head as bytes, made once per method, address and user code: a
// POST's ends in "Content-Length: ", whose value and blank line go out with
// the body in the same sendmsg.
struct Connection::Request
{
    QString path;     // the method's path ("TServerMethods1/EchoString"); empty for the probe
    QByteArray head;
    QString badUrl;   // the URL, when it cannot go on the wire: such a call fails unsent
};

// A request's bytes as the socket takes them: the head, the Content-Length
// value with the blank line, and the body.
struct Connection::RequestParts
{
    RequestParts(const Request &request, const QByteArray &body, bool headRequest)
    {
        char *end = std::to_chars(length, length + 24, body.size()).ptr;
        end = std::copy_n("\r\n\r\n", 4, end);
        parts[0] = {const_cast<char *>(request.head.constData()), size_t(request.head.size())};
        parts[1] = {length, size_t(end - length)};
        parts[2] = {const_cast<char *>(body.constData()), size_t(body.size())};
        count = headRequest ? 1 : body.isEmpty() ? 2 : 3;
    }
    Q_DISABLE_COPY_MOVE(RequestParts)

    char length[32];
    iovec parts[3];
    int count;
};

struct Connection::Impl
{
    http::Client client;
    ReplyDecoder decoder;
    std::string reply; // the last reply's body, its buffer kept for the next
    http::Reply lastReply;

    // A call sent by start(): in flight on the socket, or its reply (or
    // failure) read already because another call needed the socket.
    struct Started
    {
        enum class State { None, InFlight, Held };
        State state = State::None;
        bool claimable = false; // its post() may still take it
        bool fresh = false;     // sent on a connection made for it
        QString path;
        QByteArray body;
        Clock::time_point deadline;
        bool ok = false;
        std::string reply;
        http::Reply lastReply;
        Error error;
    } started;

    // What the requests are made from, and the requests made from it.
    bool made = false;
    QString host;
    int port = 0;
    QString context;
    QString userCode;
    std::string resolveHost;
    QByteArray target;  // "/datasnap/"
    QByteArray headers; // from "Host" to the "Content-Length: " of a POST
    QString base;       // "http://host:port/datasnap/", for messages
    bool baseOk = false;
    Request probe;      // the HEAD of open()
    std::vector<Request> requests;

    bool isFor(const Connection &c) const
    {
        return made && port == c.m_port && host == c.m_host && context == c.m_context && userCode == c.m_userCode;
    }

    void make(const Connection &c)
    {
        made = true;
        host = c.m_host;
        port = c.m_port;
        context = c.m_context;
        userCode = c.m_userCode;
        requests.clear();

        resolveHost = host.toStdString();
        QString urlHost = host;
        if (urlHost.contains(QLatin1Char(':')) && !urlHost.startsWith(QLatin1Char('[')))
            urlHost = QLatin1Char('[') + urlHost + QLatin1Char(']'); // an IPv6 address
        QString path = context;
        if (!path.startsWith(QLatin1Char('/')))
            path.prepend(QLatin1Char('/'));
        if (!path.endsWith(QLatin1Char('/')))
            path.append(QLatin1Char('/'));
        base = QStringLiteral("http://%1:%2%3").arg(urlHost).arg(port).arg(path);
        const QByteArray hostBytes = urlHost.toUtf8();
        target = path.toUtf8();
        baseOk = port > 0 && port <= 65535 && isUrlText(hostBytes, true) && isUrlText(target, false);

        const QByteArray hostLine = "Host: " + hostBytes + ':' + QByteArray::number(port) + "\r\n";
        headers = hostLine + "Content-Type: application/json; charset=utf-8\r\nAccept: application/json\r\n";
        if (!userCode.isEmpty())
            headers += "Authorization: Basic " + (userCode.toUtf8() + ':').toBase64() + "\r\n";
        headers += "Content-Length: ";

        probe.path.clear();
        probe.head = "HEAD " + target + " HTTP/1.1\r\n" + hostLine + "\r\n";
        probe.badUrl = baseOk ? QString() : base;
    }

    const Request &requestFor(const QString &path)
    {
        for (const Request &r : requests) {
            if (r.path == path)
                return r;
        }
        Request r;
        r.path = path;
        const QByteArray pathBytes = path.toUtf8();
        r.head = "POST " + target + "rest/" + pathBytes + " HTTP/1.1\r\n" + headers;
        if (!baseOk || !isUrlText(pathBytes, false))
            r.badUrl = base + QStringLiteral("rest/") + path;
        requests.push_back(std::move(r));
        return requests.back();
    }
};

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection() = default;

const Connection::Request &Connection::requestFor(const QString &path)
{
    if (!d->isFor(*this)) {
        if (d->made && (d->host != m_host || d->port != m_port))
            d->client.close(); // the kept connection goes to the address before
        d->make(*this);
    }
    return path.isEmpty() ? d->probe : d->requestFor(path);
}

bool Connection::connectSocket(Clock::time_point deadline, Error *error)
{
    http::Failure failure;
    if (!d->client.connect(d->resolveHost, m_port, m_connectTimeoutMs, deadline, &failure))
        return transportError(error, failure);
    ++m_connectsMade;
    return true;
}

bool Connection::perform(const Request &request, const QByteArray &body, bool headRequest, Error *error)
{
    if (!request.badUrl.isEmpty())
        return transportError(error, 0, QStringLiteral("Malformed URL: %1").arg(request.badUrl));
    const Clock::time_point deadline =
        m_callTimeoutMs > 0 ? Clock::now() + std::chrono::milliseconds(m_callTimeoutMs) : Clock::time_point::max();

    const RequestParts parts(request, body, headRequest);

    bool fresh = false;
    if (!d->client.isOpen()) {
        if (!connectSocket(deadline, error))
            return false;
        fresh = true;
    }
    http::Failure failure;
    while (!d->client.exchange(parts.parts, parts.count, headRequest, deadline, &d->reply, &d->lastReply,
                               &failure)) {
        // A kept connection that the server closed while it was idle fails
        // before any byte of a reply: the request goes again, once, on a new
        // connection. Never after a reply began, nor on a new connection.
        if (fresh || !failure.beforeReply)
            return transportError(error, failure);
        if (!connectSocket(deadline, error))
            return false;
        fresh = true;
    }
    return true;
}

Clock::time_point Connection::callDeadline() const
{
    return m_callTimeoutMs > 0 ? Clock::now() + std::chrono::milliseconds(m_callTimeoutMs) : Clock::time_point::max();
}

bool Connection::start(const QString &path, const QByteArray &body)
{
    if (!m_connected)
        return false;
    dropStarted(); // a call started before is not taken any more
    settleStarted(nullptr);
    const Request &request = requestFor(path);
    if (!request.badUrl.isEmpty())
        return false;
    const Clock::time_point deadline = callDeadline();
    RequestParts parts(request, body, false);
    bool fresh = false;
    if (!d->client.isOpen()) {
        if (!connectSocket(deadline, nullptr))
            return false;
        fresh = true;
    }
    http::Failure failure;
    while (!d->client.send(parts.parts, parts.count, deadline, &failure)) {
        // As in perform(): a kept connection that the server closed is made again, once.
        if (fresh || !failure.beforeReply || !connectSocket(deadline, nullptr))
            return false;
        fresh = true;
    }
    Impl::Started &s = d->started;
    s.state = Impl::Started::State::InFlight;
    s.claimable = true;
    s.fresh = fresh;
    s.path = path;
    s.body = body;
    s.deadline = deadline;
    return true;
}

void Connection::dropStarted()
{
    Impl::Started &s = d->started;
    s.claimable = false;
    if (s.state == Impl::Started::State::Held)
        s.state = Impl::Started::State::None;
}

bool Connection::receiveStarted(Error *error)
{
    Impl::Started &s = d->started;
    s.state = Impl::Started::State::None;
    http::Failure failure;
    if (d->client.receive(false, s.deadline, &d->reply, &d->lastReply, &failure))
        return true;
    // The kept connection was gone before the reply began: the call goes
    // again on a new connection, as perform() does, once.
    if (s.fresh || !failure.beforeReply)
        return transportError(error, failure);
    return perform(requestFor(s.path), s.body, false, error);
}

bool Connection::settleStarted(const QString *path, const QByteArray *body, Error *error, bool *taken)
{
    Impl::Started &s = d->started;
    using State = Impl::Started::State;
    if (taken)
        *taken = false;
    if (s.state == State::None)
        return true;
    // The started call answers this one when it asked exactly the same of the
    // same server with the same credentials.
    const bool same = s.claimable && path && *path == s.path && *body == s.body && d->isFor(*this);
    if (same) {
        *taken = true;
        if (s.state == State::InFlight)
            return receiveStarted(error);
        s.state = State::None;
        std::swap(d->reply, s.reply);
        d->lastReply = s.lastReply;
        if (!s.ok && error)
            *error = s.error;
        return s.ok;
    }
    if (s.state == State::InFlight) {
        // The socket is needed: the reply is read now, and kept while its own
        // post() may still come.
        Error e;
        const bool ok = receiveStarted(&e);
        if (s.claimable) {
            s.state = State::Held;
            s.ok = ok;
            s.error = e;
            std::swap(d->reply, s.reply);
            s.lastReply = d->lastReply;
        }
    } else if (!s.claimable) {
        s.state = State::None;
    }
    return true;
}

bool Connection::open(Error *error)
{
    if (m_connected)
        return true;
    d->started = Impl::Started();
    d->client.close();
    // A HEAD of the context proves that an HTTP server listens there and leaves
    // the connection open for the first call. Any status will do.
    if (!perform(requestFor(QString()), QByteArray(), true, error)) {
        d->client.close();
        return false;
    }
    m_connected = true;
    if (error)
        error->clear();
    return true;
}

void Connection::close()
{
    d->started = Impl::Started();
    d->client.close();
    m_connected = false;
}

bool Connection::setConnected(bool connected, Error *error)
{
    if (!connected) {
        close();
        return true;
    }
    return open(error);
}

std::unique_ptr<ServerMethodCommand> Connection::createCommand()
{
    return std::make_unique<ServerMethodCommand>(this);
}

bool Connection::post(const QString &path, const QByteArray &body, Value *result, Error *error)
{
    if (!m_connected) {
        if (error) {
            error->kind = Error::Kind::NotConnected;
            error->socketError = 0;
            error->httpStatus = 0;
            error->message = notConnectedMessage();
        }
        return false;
    }
    bool taken = false;
    if (!settleStarted(&path, &body, error, &taken))
        return false;
    if (!taken && !perform(requestFor(path), body, false, error))
        return false;

    const http::Reply &r = d->lastReply;
    const auto decodeStart = Clock::now();
    const bool decoded = d->decoder.decode(d->reply, r.status, result, error);
    const auto decodeEnd = Clock::now();
    using Ms = std::chrono::duration<double, std::milli>;
    m_lastCallTimes.serverMs = Ms(r.firstByte - r.sent).count();
    m_lastCallTimes.transferMs = Ms(r.done - r.firstByte).count();
    m_lastCallTimes.decodeMs = Ms(decodeEnd - decodeStart).count();
    m_lastCallTimes.replyBytes = qint64(d->reply.size());
    return decoded;
}

CallAhead::~CallAhead()
{
    if (m_connection)
        m_connection->dropStarted();
}

} // namespace qremote
