#pragma once

#include <QString>

// Today's figures of one symbol, as read from its public price page.
struct TodayPrices
{
    QString first;  // first price of the day ("PriceFirst")
    QString last;   // last price ("Price1Val")
    QString max;    // highest ("PriceMax")
    QString min;    // lowest ("PriceMin")
};

namespace PricePage {

// The four values cut out of a page with the markers "PriceFirst\"",
// "Price1Val\"", "PriceMax\"" and "PriceMin\"", each without blanks around it
// and without thousands separators. Raises QuarvelError naming the first value
// that is not a positive number (a page without the markers, or with other
// figures), so that nothing is shown or stored from it.
TodayPrices parse(const QString &html);

// GETs the page at `address` (http or https only; no credentials; the time-out
// of the setting "ChartViewer/PageTimeoutMs", 20000 ms by default) and returns
// its text. Raises QuarvelError with the reason on any failure.
QString fetch(const QString &address);

// The request headers the viewer sends.
QByteArray acceptHeader();
QByteArray userAgent();

} // namespace PricePage
