#include "platform/remote/connection.h"

#include "platform/remote/replydecoder.h"
#include "platform/remote/servermethodcommand.h"
#include "platform/remote/socketerror.h"

#include <curl/curl.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <vector>

namespace qremote {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

constexpr long kReceiveBufferBytes = 256 * 1024;

size_t collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

} // namespace

// The easy handle runs its transfers on a multi handle of its own, driven
// through the socket interface: curl names the sockets to wait for and the
// time to wait, one poll() here waits, and curl is told what that poll saw.
// The connection cache lives in the multi handle, so the TCP connection stays
// between calls; and curl need not poll again for what this poll already knows
// (curl_easy_perform() makes three more readiness polls around every wait).
struct Connection::Impl
{
    CURL *curl = nullptr;
    CURLM *multi = nullptr;
    std::string reply;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ReplyDecoder decoder;

    struct Watch
    {
        curl_socket_t fd;
        int what; // CURL_POLL_IN, _OUT or _INOUT
    };
    std::vector<Watch> watches;
    std::vector<pollfd> fds;
    bool timerSet = false;
    std::chrono::steady_clock::time_point timerDue;

    // The request headers, built again only when the user's code changes.
    curl_slist *headers = nullptr;
    QString headersUserCode;

    // "http://host:port/context/" as bytes, and the values it was made from.
    QByteArray base;
    QString baseHost, baseContext;
    int basePort = -1;

    // Each method's URL parsed once, for the life of the handle: curl copies
    // the parts of a parsed URL for a transfer instead of parsing its text
    // and building it again. Made again when the base changes.
    struct ParsedUrl
    {
        QString path;
        QByteArray base;
        CURLU *url;
    };
    std::vector<ParsedUrl> urls;
    CURLU *urlInUse = nullptr;

    // The time-outs the handle holds, set again only when they change.
    int connectTimeoutMs = -1;
    int callTimeoutMs = -1;

    ~Impl() { reset(); }
    void reset()
    {
        if (curl)
            curl_easy_cleanup(curl);
        if (multi)
            curl_multi_cleanup(multi); // closes the connection it holds
        curl = nullptr;
        multi = nullptr;
        watches.clear();
        timerSet = false;
        curl_slist_free_all(headers);
        headers = nullptr;
        for (const ParsedUrl &u : urls)
            curl_url_cleanup(u.url);
        urls.clear();
        urlInUse = nullptr;
        connectTimeoutMs = callTimeoutMs = -1;
    }

    // The parsed URL of `path` under `base`, null when curl cannot parse it
    // (the text then goes to curl as it is, which reports the fault).
    CURLU *parsedUrl(const QByteArray &base, const QString &path)
    {
        for (const ParsedUrl &u : urls) {
            if (u.path == path && u.base == base)
                return u.url;
        }
        CURLU *url = curl_url();
        if (!url)
            return nullptr;
        const QByteArray text = base + "rest/" + path.toUtf8();
        if (curl_url_set(url, CURLUPART_URL, text.constData(), 0) != CURLUE_OK) {
            curl_url_cleanup(url);
            return nullptr;
        }
        urls.push_back({path, base, url});
        return url;
    }

    void setTimeouts(int connectMs, int callMs)
    {
        if (connectMs != connectTimeoutMs) {
            curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(connectMs));
            connectTimeoutMs = connectMs;
        }
        if (callMs != callTimeoutMs) {
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(callMs));
            callTimeoutMs = callMs;
        }
    }

    static int onSocket(CURL *, curl_socket_t fd, int what, void *user, void *)
    {
        auto &watches = static_cast<Impl *>(user)->watches;
        const auto it = std::find_if(watches.begin(), watches.end(), [fd](const Watch &w) { return w.fd == fd; });
        if (what == CURL_POLL_REMOVE) {
            if (it != watches.end())
                watches.erase(it);
        } else if (it != watches.end()) {
            it->what = what;
        } else {
            watches.push_back({fd, what});
        }
        return 0;
    }

    static int onTimer(CURLM *, long timeoutMs, void *user)
    {
        auto *self = static_cast<Impl *>(user);
        self->timerSet = timeoutMs >= 0;
        if (self->timerSet)
            self->timerDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        return 0;
    }

    bool create()
    {
        curl = curl_easy_init();
        multi = curl_multi_init();
        if (!curl || !multi)
            return false;
        curl_multi_setopt(multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocket);
        curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
        curl_multi_setopt(multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimer);
        curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
        curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, 1L);
        return true;
    }

    // curl's reading of what poll() saw on a socket it waits for.
    static int selectBits(const pollfd &p)
    {
        int bits = 0;
        if (p.events & POLLIN) {
            if (p.revents & (POLLIN | POLLRDNORM | POLLERR | POLLHUP))
                bits |= CURL_CSELECT_IN;
            if (p.revents & (POLLRDBAND | POLLPRI | POLLNVAL))
                bits |= CURL_CSELECT_ERR;
        }
        if (p.events & POLLOUT) {
            if (p.revents & (POLLOUT | POLLWRNORM))
                bits |= CURL_CSELECT_OUT;
            if (p.revents & (POLLERR | POLLHUP | POLLPRI | POLLNVAL))
                bits |= CURL_CSELECT_ERR;
        }
        return bits;
    }

    // Runs the easy handle's transfer to its end; its result. curl enforces
    // the connect and overall time-outs through its timer.
    CURLcode run()
    {
        using namespace std::chrono;
        if (curl_multi_add_handle(multi, curl) != CURLM_OK)
            return CURLE_FAILED_INIT;
        int running = 1;
        CURLcode result = CURLE_OK;
        bool done = false;
        while (!done) {
            // At most a second per wait, as curl_easy_perform() does.
            long waitMs = 1000;
            if (timerSet) {
                const auto left = duration_cast<milliseconds>(timerDue - steady_clock::now()).count();
                waitMs = std::clamp<long>(long(left), 0, waitMs);
            }
            fds.clear();
            for (const Watch &w : watches) {
                short events = 0;
                if (w.what & CURL_POLL_IN)
                    events |= POLLIN;
                if (w.what & CURL_POLL_OUT)
                    events |= POLLOUT;
                fds.push_back({w.fd, events, 0});
            }
            int ready = 0;
            if (waitMs > 0 || !fds.empty()) {
                ready = ::poll(fds.data(), nfds_t(fds.size()), int(waitMs));
                if (ready < 0 && errno == EINTR)
                    continue;
                if (ready < 0) {
                    result = CURLE_RECV_ERROR;
                    break;
                }
            }
            // A failure of the multi handle itself ends the call: no message
            // of a finished transfer would follow it.
            bool failed = false;
            if (ready > 0) {
                for (const pollfd &p : fds) {
                    if (p.revents)
                        failed |= curl_multi_socket_action(multi, p.fd, selectBits(p), &running) != CURLM_OK;
                }
            }
            if (timerSet && steady_clock::now() >= timerDue) {
                timerSet = false;
                failed |= curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running) != CURLM_OK;
            }
            if (failed) {
                result = CURLE_FAILED_INIT;
                break;
            }
            int queued = 0;
            while (CURLMsg *msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == curl) {
                    result = msg->data.result;
                    done = true;
                }
            }
        }
        curl_multi_remove_handle(multi, curl);
        return result;
    }
};

Connection::Connection() : d(std::make_unique<Impl>())
{
    globalInit();
}

Connection::~Connection() = default;

QString Connection::baseUrl() const
{
    QString host = m_host;
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']'); // an IPv6 address
    QString context = m_context;
    if (!context.startsWith(QLatin1Char('/')))
        context.prepend(QLatin1Char('/'));
    if (!context.endsWith(QLatin1Char('/')))
        context.append(QLatin1Char('/'));
    return QStringLiteral("http://%1:%2%3").arg(host).arg(m_port).arg(context);
}

const QByteArray &Connection::baseUrlBytes()
{
    if (d->basePort != m_port || d->baseHost != m_host || d->baseContext != m_context) {
        d->base = baseUrl().toUtf8();
        d->basePort = m_port;
        d->baseHost = m_host;
        d->baseContext = m_context;
    }
    return d->base;
}

bool Connection::perform(Error *error)
{
    d->reply.clear();
    d->errorBuffer[0] = 0;
    const CURLcode rc = d->run();
    long connects = 0;
    if (curl_easy_getinfo(d->curl, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK)
        m_connectsMade += connects;
    if (rc == CURLE_OK)
        return true;
    long osErrno = 0;
    curl_easy_getinfo(d->curl, CURLINFO_OS_ERRNO, &osErrno);
    const QString curlText = d->errorBuffer[0] ? QString::fromUtf8(d->errorBuffer)
                                               : QString::fromUtf8(curl_easy_strerror(rc));
    const SocketError se = socketErrorFor(rc, osErrno, curlText);
    if (error) {
        error->kind = Error::Kind::Transport;
        error->socketError = se.number;
        error->httpStatus = 0;
        error->message = se.text;
    }
    return false;
}

bool Connection::open(Error *error)
{
    if (m_connected)
        return true;
    d->reset();
    if (!d->create()) {
        d->reset();
        if (error) {
            error->kind = Error::Kind::Transport;
            error->message = QStringLiteral("The HTTP client cannot be created.");
        }
        return false;
    }
    CURL *c = d->curl;
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_TCP_NODELAY, 1L);
    curl_easy_setopt(c, CURLOPT_TCP_KEEPALIVE, 1L);
    // A dataset reply is read in a few large reads instead of one of 16 KB
    // (curl's default) and a readiness poll after each.
    curl_easy_setopt(c, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // the server is reached directly, never via a proxy
    curl_easy_setopt(c, CURLOPT_NOPROXY, "*"); // nor is the proxy environment read per call
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, d->errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &d->reply);
    d->setTimeouts(m_connectTimeoutMs, m_callTimeoutMs);

    // A HEAD of the context proves that an HTTP server listens there and leaves
    // the connection open for the first call. Any status will do.
    curl_easy_setopt(c, CURLOPT_URL, baseUrlBytes().constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (!perform(error)) {
        d->reset();
        return false;
    }
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
    curl_easy_setopt(c, CURLOPT_POST, 1L); // every call from here on is a POST
    m_connected = true;
    if (error)
        error->clear();
    return true;
}

void Connection::close()
{
    d->reset();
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
    if (!m_connected || !d->curl) {
        if (error) {
            error->kind = Error::Kind::NotConnected;
            error->socketError = 0;
            error->httpStatus = 0;
            error->message = notConnectedMessage();
        }
        return false;
    }
    CURL *c = d->curl;
    const QByteArray &base = baseUrlBytes();
    if (CURLU *url = d->parsedUrl(base, path)) {
        if (url != d->urlInUse) {
            // The URL text curl kept from the one before goes first, so that
            // curl takes this one's text for the transfer.
            curl_easy_setopt(c, CURLOPT_URL, nullptr);
            curl_easy_setopt(c, CURLOPT_CURLU, url);
            d->urlInUse = url;
        }
    } else {
        const QByteArray text = base + "rest/" + path.toUtf8();
        curl_easy_setopt(c, CURLOPT_CURLU, nullptr);
        curl_easy_setopt(c, CURLOPT_URL, text.constData());
        d->urlInUse = nullptr;
    }
    d->setTimeouts(m_connectTimeoutMs, m_callTimeoutMs);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));

    if (!d->headers || d->headersUserCode != m_userCode) {
        curl_slist_free_all(d->headers);
        curl_slist *headers = nullptr;
        headers = curl_slist_append(headers, "Content-Type: application/json; charset=utf-8");
        headers = curl_slist_append(headers, "Accept: application/json");
        headers = curl_slist_append(headers, "Expect:"); // no 100-continue round trip
        if (!m_userCode.isEmpty()) {
            const QByteArray auth = "Authorization: Basic " + (m_userCode.toUtf8() + ':').toBase64();
            headers = curl_slist_append(headers, auth.constData());
        }
        d->headers = headers;
        d->headersUserCode = m_userCode;
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, d->headers);
    const bool sent = perform(error);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
    if (!sent)
        return false;

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t pre = 0, start = 0, total = 0;
    curl_easy_getinfo(c, CURLINFO_PRETRANSFER_TIME_T, &pre);
    curl_easy_getinfo(c, CURLINFO_STARTTRANSFER_TIME_T, &start);
    curl_easy_getinfo(c, CURLINFO_TOTAL_TIME_T, &total);
    const auto decodeStart = std::chrono::steady_clock::now();
    const bool decoded = d->decoder.decode(d->reply, int(status), result, error);
    m_lastCallTimes.serverMs = double(start - pre) / 1000.0;
    m_lastCallTimes.transferMs = double(total - start) / 1000.0;
    m_lastCallTimes.decodeMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - decodeStart).count();
    m_lastCallTimes.replyBytes = qint64(d->reply.size());
    return decoded;
}

} // namespace qremote
