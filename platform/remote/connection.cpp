#include "platform/remote/connection.h"

#include "platform/remote/replydecoder.h"
#include "platform/remote/servermethodcommand.h"
#include "platform/remote/socketerror.h"

#include <curl/curl.h>

#include <chrono>
#include <mutex>
#include <string>

namespace qremote {

namespace {

void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t collect(char *data, size_t size, size_t count, void *user)
{
    static_cast<std::string *>(user)->append(data, size * count);
    return size * count;
}

} // namespace

struct Connection::Impl
{
    CURL *curl = nullptr;
    std::string reply;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    ReplyDecoder decoder;

    ~Impl() { reset(); }
    void reset()
    {
        if (curl)
            curl_easy_cleanup(curl); // closes the connection it holds
        curl = nullptr;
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

bool Connection::perform(Error *error)
{
    d->reply.clear();
    d->errorBuffer[0] = 0;
    const CURLcode rc = curl_easy_perform(d->curl);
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
    d->curl = curl_easy_init();
    if (!d->curl) {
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
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROXY, ""); // the server is reached directly, never via a proxy
    curl_easy_setopt(c, CURLOPT_MAXCONNECTS, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, d->errorBuffer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &d->reply);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(m_callTimeoutMs));

    // A HEAD of the context proves that an HTTP server listens there and leaves
    // the connection open for the first call. Any status will do.
    const QByteArray url = baseUrl().toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_NOBODY, 1L);
    if (!perform(error)) {
        d->reset();
        return false;
    }
    curl_easy_setopt(c, CURLOPT_NOBODY, 0L);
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
    const QByteArray url = (baseUrl() + QStringLiteral("rest/") + path).toUtf8();
    curl_easy_setopt(c, CURLOPT_URL, url.constData());
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(m_connectTimeoutMs));
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(m_callTimeoutMs));
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));

    curl_slist *headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/json; charset=utf-8");
    headers = curl_slist_append(headers, "Accept: application/json");
    headers = curl_slist_append(headers, "Expect:"); // no 100-continue round trip
    QByteArray auth;
    if (!m_userCode.isEmpty()) {
        auth = "Authorization: Basic " + (m_userCode.toUtf8() + ':').toBase64();
        headers = curl_slist_append(headers, auth.constData());
    }
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
    const bool sent = perform(error);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, nullptr);
    curl_slist_free_all(headers);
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
