/*
 * Performs one HTTP(S) GET through a CurlSession, collecting the body and last status line in a
 * ReplyState that the two callbacks fill. Redirects are either left to libcurl or, when only
 * same-origin ones are allowed, followed here one hop at a time: the target is read, its origin
 * and scheme checked, and the same handle run again. A transport error wins over the status;
 * otherwise a 4xx or 5xx becomes an HttpStatus error carrying the status line.
 */
#include "platform/net/http.h"

#include "platform/net/curlsession.h"

#include <QUrl>

#include <curl/curl.h>

namespace qnet {

namespace {

struct ReplyState
{
    QByteArray body;
    QByteArray statusLine;   // status line of the last response, e.g. "HTTP/1.1 404 Not Found"
};

size_t onBody(char *data, size_t size, size_t count, void *user)
{
    static_cast<ReplyState *>(user)->body.append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

size_t onHeader(char *data, size_t size, size_t count, void *user)
{
    auto *state = static_cast<ReplyState *>(user);
    const QByteArray line = QByteArray(data, static_cast<qsizetype>(size * count)).trimmed();
    // libcurl passes header lines of every response, those of redirects it follows included, so
    // only the last status line and the body after it remain.
    if (line.startsWith("HTTP/")) {
        state->statusLine = line;
        state->body.clear(); // a redirect's own body is not the reply
    }
    return size * count;
}

// Scheme, host and port, with the scheme's default port filled in.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto port = [](const QUrl &u) { return u.port(u.scheme().toLower() == QLatin1String("https") ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
           && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

} // namespace

HttpReply httpGet(const QString &url, const QString &user, const QString &password, const HttpOptions &options)
{
    HttpReply reply;
    const QString scheme = url.section(QLatin1Char(':'), 0, 0).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        reply.error = {NetErrorKind::InvalidArgument, 0, QStringLiteral("not an HTTP address")};
        return reply;
    }

    CurlSession session;
    CURL *h = session.handle();
    if (!h) {
        reply.error = session.perform();
        return reply;
    }
    ReplyState state;
    const QByteArray urlBytes = url.toUtf8();
    const QByteArray userBytes = user.toUtf8();
    const QByteArray passwordBytes = password.toUtf8();
    const QByteArray caBytes = options.caFile.toLocal8Bit();

    session.setTimeouts(options.connectTimeoutMs, options.timeoutMs);
    curl_easy_setopt(h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    // An empty string makes libcurl offer every encoding it supports and decode the body, so body
    // holds decoded bytes.
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &state);

    // TLS: the highest version both sides speak, certificate and name checked.
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!options.caFile.isEmpty())
        curl_easy_setopt(h, CURLOPT_CAINFO, caBytes.constData());

    if (!user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, static_cast<long>(CURLAUTH_BASIC));
        curl_easy_setopt(h, CURLOPT_USERNAME, userBytes.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, passwordBytes.constData());
    }
    // Credentials go to the first host only.
    curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
    // libcurl follows redirects itself only when any target is allowed; with
    // sameOriginRedirectsOnly the loop below follows them so each target is checked before it is
    // requested.
    const bool followHere = options.followRedirects && !options.sameOriginRedirectsOnly;
    if (followHere) {
        curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(h, CURLOPT_MAXREDIRS, static_cast<long>(qMax(0, options.maxRedirects)));
        curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }

    struct curl_slist *headers = nullptr;
    for (const QByteArray &header : options.headers)
        headers = curl_slist_append(headers, header.constData());
    if (headers)
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    if (!options.userAgent.isEmpty())
        curl_easy_setopt(h, CURLOPT_USERAGENT, options.userAgent.constData());
    if (options.cookies)
        curl_easy_setopt(h, CURLOPT_COOKIEFILE, ""); // the cookie engine, in memory only

    // Same-origin redirects are followed one by one here, each target checked
    // before the request goes out; the handle keeps the credentials.
    const QUrl origin(url);
    QByteArray target = urlBytes;
    long status = 0;
    for (int hop = 0;; ++hop) {
        reply.error = session.perform();
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        // A single pass unless same-origin following is on and the status is 3xx; a 3xx otherwise
        // stays as the reply.
        if (!reply.error.ok() || !options.followRedirects || followHere || status < 300 || status > 399)
            break;
        const char *location = nullptr;
        curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &location);
        if (!location)
            break; // a 3xx without a place to go is the answer
        const QUrl next(QString::fromUtf8(location));
        const QString nextScheme = next.scheme().toLower();
        if (!sameOrigin(origin, next) || (nextScheme != QLatin1String("http") && nextScheme != QLatin1String("https"))) {
            reply.error = {NetErrorKind::Redirect, static_cast<int>(status),
                           QStringLiteral("the server redirected the request to another host; not followed")};
            break;
        }
        // Example: with maxRedirects 2, redirects at hops 0 and 1 are followed and a third, at hop
        // 2, ends with "too many redirects"; with 0 the first redirect is refused.
        if (hop >= options.maxRedirects) {
            reply.error = {NetErrorKind::Redirect, static_cast<int>(status), QStringLiteral("too many redirects")};
            break;
        }
        // The handle keeps its other options, credentials among them, so the request to the
        // checked target carries them too.
        target = location;
        curl_easy_setopt(h, CURLOPT_URL, target.constData());
    }
    // Freed only after the last perform, since the handle uses the list for every request.
    curl_slist_free_all(headers);
    reply.status = static_cast<int>(status);
    reply.body = std::move(state.body);
    if (reply.error.ok() && reply.status >= 400) {
        const QString line = QString::fromUtf8(state.statusLine);
        reply.error = {NetErrorKind::HttpStatus, reply.status,
                       line.isEmpty() ? QStringLiteral("HTTP error %1").arg(reply.status) : line};
    }
    return reply;
}

} // namespace qnet
