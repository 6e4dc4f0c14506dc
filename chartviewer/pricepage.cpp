/*
 * Fetches a symbol's price page over HTTP and cuts today's four prices out of its HTML. fetch
 * checks the address and takes its time-outs from the settings before making a single GET. parse
 * looks up each value by its marker through tagValue and normalises it with PriceFigure. It raises
 * at the first value that comes out empty, so it never returns a partial TodayPrices.
 */
#include "chartviewer/pricepage.h"

#include "chartviewer/tagsearch.h"
#include "common/errors.h"
#include "common/pricefigure.h"
#include "common/settings.h"
#include "platform/net/http.h"

#include <QUrl>

namespace PricePage {

namespace {

QString figure(const QString &html, const char *marker, const char *what)
{
    // The marker is matched together with its closing quote, so "PriceMax" cannot hit a longer
    // attribute name that starts the same way.
    const QString raw = tagValue(html, QLatin1String(marker) + QLatin1Char('"'));
    const QString value = PriceFigure::normalise(raw);
    // An empty value after normalising is a refusal; the message quotes the raw text, trimmed and
    // cut to 40 characters.
    if (value.isEmpty())
        throw QuarvelError(QStringLiteral("The price page does not hold today's %1 (marker %2): \"%3\"; "
                                          "today's prices are not stored.")
                               .arg(QLatin1String(what), QLatin1String(marker), raw.trimmed().left(40)));
    return value;
}

} // namespace

TodayPrices parse(const QString &html)
{
    TodayPrices p;
    p.first = figure(html, "PriceFirst", "first price");
    p.last = figure(html, "Price1Val", "last price");
    p.max = figure(html, "PriceMax", "highest price");
    p.min = figure(html, "PriceMin", "lowest price");
    return p;
}

QByteArray acceptHeader()
{
    return QByteArrayLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
}

QByteArray userAgent()
{
    return QByteArrayLiteral("Mozilla/3.0 (compatible; Indy Library)");
}

QString fetch(const QString &address)
{
    // StrictMode makes a malformed address invalid instead of repairing it, and trimming drops
    // blanks around the argument.
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // Refused are invalid, non-http(s), host-less addresses and those with user info; the message
    // echoes at most 200 characters of the address, and only when it parsed and had no user info,
    // else "-".
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        || url.host().isEmpty() || !url.userInfo().isEmpty())
        // The address is not repeated: it may carry credentials.
        throw QuarvelError(QStringLiteral("The price page address is not an http or https address without "
                                          "credentials: %1")
                               .arg(url.isValid() && url.userInfo().isEmpty() ? address.left(200) : QStringLiteral("-")));
    qnet::HttpOptions options;
    // A time-out always applies: a setting of 0 or less takes the default.
    const auto positive = [](int v, int fallback) { return v > 0 ? v : fallback; };
    // A setting of 0 or -5 gives 10000 ms, while 3000 stays 3000; a missing setting also gives
    // 10000 ms.
    options.connectTimeoutMs = positive(Settings::intValue(QStringLiteral("ChartViewer/PageConnectTimeoutMs"), 10000), 10000);
    options.timeoutMs = positive(Settings::intValue(QStringLiteral("ChartViewer/PageTimeoutMs"), 20000), 20000);
    options.userAgent = userAgent();
    options.headers = {QByteArrayLiteral("Accept: ") + acceptHeader()};
    options.cookies = true;
    const qnet::HttpReply reply = qnet::httpGet(url.toString(QUrl::FullyEncoded), {}, {}, options);
    if (!reply.ok())
        throw QuarvelError(QStringLiteral("The price page could not be read: %1").arg(reply.error.message));
    // The body is decoded as UTF-8 whatever encoding the page declares.
    return QString::fromUtf8(reply.body);
}

} // namespace PricePage
