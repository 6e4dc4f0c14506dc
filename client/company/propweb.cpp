/*
 * Builds links to the market-data and disclosure sites from configured base addresses and opens
 * them. Each builder goes through sitePage, which accepts only an http or https address with a
 * host, and returns an empty QUrl on any bad input. openWebPage turns an empty URL into false;
 * otherwise it hands the URL to the injected opener, or to the desktop's browser when none is set.
 */
#include "client/company/propweb.h"

#include "common/settings.h"

#include <QDesktopServices>

namespace {

std::function<bool(const QUrl &)> &opener()
{
    static std::function<bool(const QUrl &)> fn;
    return fn;
}

// The site's address with a path; empty unless http(s) with a host.
QUrl sitePage(const QString &site, const QString &path)
{
    QUrl base(site.trimmed(), QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty())
        return {};
    const QString scheme = base.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return {};
    QString basePath = base.path();
    // Without the slash the new path would run into the last segment: a base path of /a must
    // become /a/Loader.aspx rather than /aLoader.aspx.
    if (!basePath.endsWith(QLatin1Char('/')))
        basePath += QLatin1Char('/');
    base.setPath(basePath + path);
    // Any query or fragment in the configured address is dropped, and callers set their own query.
    base.setQuery(QString());
    base.setFragment(QString());
    return base;
}

bool allDigits(const QString &s)
{
    if (s.isEmpty())
        return false;
    for (QChar c : s) {
        // Only ASCII digits pass, so the code can go into the query unescaped.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

QUrl marketDataPage(const QString &site, const QString &parTree, const QString &insCode)
{
    const QString code = insCode.trimmed();
    if (!allDigits(code))
        return {};
    QUrl url = sitePage(site, QStringLiteral("Loader.aspx"));
    if (url.isEmpty())
        return {};
    url.setQuery(QStringLiteral("ParTree=") + parTree + QStringLiteral("&i=") + code);
    return url;
}

} // namespace

QUrl marketDataCompanyPage(const QString &site, const QString &insCode)
{
    return marketDataPage(site, QStringLiteral("151311"), insCode);
}

QUrl marketDataChartPage(const QString &site, const QString &insCode)
{
    return marketDataPage(site, QStringLiteral("151323"), insCode);
}

QUrl disclosureReportList(const QString &site, const QString &symbol)
{
    const QString s = symbol.trimmed();
    if (s.isEmpty())
        return {};
    QUrl url = sitePage(site, QStringLiteral("ReportList.aspx"));
    if (url.isEmpty())
        return {};
    // Percent-encoding keeps characters such as & or spaces in the symbol from splitting the
    // query.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(s));
    url.setQuery(QStringLiteral("search&Symbol=") + encoded
                     + QStringLiteral("&Isic=272006&AuditorRef=-1&PageNumber=1&Audited&NotAudited&IsNotAudited=false"
                                      "&Childs=false&Mains&Publisher=false&CompanyState=-1&Category=-1"
                                      "&CompanyType=-1&Consolidatable&NotConsolidatable"),
                 QUrl::StrictMode);
    return url;
}

QString marketDataSite()
{
    // The exchange's own site serves the market data unless another is set.
    const QString site = Settings::value(QStringLiteral("Web/MarketDataSite"));
    // A blank market-data setting falls back to the exchange site; a set value is returned
    // untrimmed, and sitePage trims it.
    return site.trimmed().isEmpty() ? Settings::value(QStringLiteral("Web/ExchangeSite")) : site;
}

QString disclosureSite()
{
    return Settings::value(QStringLiteral("Web/DisclosureSite"));
}

bool openWebPage(const QUrl &url)
{
    if (url.isEmpty() || !url.isValid())
        return false;
    // An opener set through setWebPageOpener replaces the desktop call and supplies the result.
    if (opener())
        return opener()(url);
    return QDesktopServices::openUrl(url);
}

void setWebPageOpener(std::function<bool(const QUrl &)> fn)
{
    opener() = std::move(fn);
}
