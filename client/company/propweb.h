#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The public web pages the hub opens in the user's browser. The scheme and
// host of each site are settings:
//   Web/MarketDataSite   the market-data site (company page, chart page);
//                        Web/ExchangeSite when it is not set
//   Web/DisclosureSite   the disclosure site (report list)
// e.g. "https://example.org". Only http and https sites with a host are used;
// anything else gives an empty address and nothing is opened. Parts taken from
// the current company are percent-encoded, and an instrument code must be
// digits only.

// "Loader.aspx?ParTree=151311&i=" + instrument code
QUrl marketDataCompanyPage(const QString &site, const QString &insCode);
// "Loader.aspx?ParTree=151323&i=" + instrument code
QUrl marketDataChartPage(const QString &site, const QString &insCode);
// "ReportList.aspx?search&Symbol=" + symbol + the fixed search options
QUrl disclosureReportList(const QString &site, const QString &symbol);

QString marketDataSite();   // the setting
QString disclosureSite();   // the setting

// Opens an address in the browser; an empty one does nothing. Returns whether
// an address was handed to the desktop.
bool openWebPage(const QUrl &url);

// Tests replace the desktop call; an empty function restores it.
void setWebPageOpener(std::function<bool(const QUrl &)> opener);
