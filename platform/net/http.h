#pragma once

#include "platform/net/neterror.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace qnet {

struct HttpOptions
{
    int connectTimeoutMs = 15000;
    int timeoutMs = 60000;        // whole request; 0 waits without limit
    // Extra trusted root certificates (PEM) beside the system's own; the
    // server's certificate and host name are always verified.
    QString caFile;
    bool followRedirects = true;
    int maxRedirects = 10;
    // The User-Agent header; empty sends none.
    QByteArray userAgent;
    // More request headers, each "Name: value".
    QList<QByteArray> headers;
    // Keeps the cookies that replies set for the redirects of this request.
    bool cookies = false;
    // Follows a redirect only to the same scheme, host and port; one that
    // leads elsewhere ends the request with a Redirect error, before anything
    // is sent there.
    bool sameOriginRedirectsOnly = false;
};

struct HttpReply
{
    int status = 0;              // last HTTP status received, 0 when none
    QByteArray body;             // the body as received, also for an error status
    NetError error;              // HttpStatus for 4xx/5xx, else transport errors

    bool ok() const { return error.ok(); }
};

// GET `url` with HTTP Basic credentials sent with the first request (an empty
// user sends none). Credentials never enter the URL and are dropped when a
// redirect leads to another host, port or scheme (or that redirect is refused,
// see sameOriginRedirectsOnly). Redirects stay on HTTP(S).
HttpReply httpGet(const QString &url, const QString &user = {}, const QString &password = {},
                  const HttpOptions &options = {});

} // namespace qnet
