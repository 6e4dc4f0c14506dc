#pragma once

#include <QColor>
#include <QString>

#include <array>

namespace qjson {
class Value;
}

// The rules of the at-a-glance window and of the peer comparison that turn the
// company-data reply into texts and colours, apart from the windows.
namespace glance {

// N(x): an empty text stays empty; any other is read as a number and written
// in millions, billions or thousand billions with the Persian unit word.
// Raises EConvertError when it is not a number.
QString N(const QString &x);

// The parts of a title "name-market": the text before the first "-" and the
// text after it, trimmed; without "-", an empty first part and the whole title.
struct TitleParts
{
    QString before;
    QString after;
};
TitleParts splitTitle(const QString &title);

// Panel1's caption: before | after | صنعت: industry.
QString titleLine(const QString &title, const QString &industry);

// The last day before the fiscal year, from the first month of the fiscal
// year (1 to 12, "سال مالی: mm/dd"); empty when the month is empty or
// outside 1 to 13.
QString fiscalYearLine(const QString &firstFinanceMonth);

// Colours of the texts.
QColor statusColour(const QString &status);      // green with "مجاز" in it, else red
QColor changeColour(const QString &percent);     // green without "-", else red
inline const QColor Lime{0, 255, 0};
inline const QColor Green{0, 128, 0};
inline const QColor Orange{255, 165, 0};         // 42495
inline const QColor Red{255, 0, 0};
inline const QColor Black{0, 0, 0};

// P/NAV of a final price against the company's NAV: final x 100 / nav to the
// nearest integer, halves to the even one; "P/NAV: -" when nav is "0" or the
// final price is empty. Raises EConvertError when either is not a number.
struct PriceToNav
{
    QString text;
    QColor colour;      // by band; invalid for "-"
    bool hasValue = false;
    qint64 value = 0;
};
PriceToNav priceToNav(const QString &finalPrice, const QString &nav);
QColor priceToNavColour(qint64 value);

// "سهام شناور: " and the value with "%", or "-" when it is empty or "''".
QString freeFloatLabel(const QString &value);
// The free float of a grid cell: the value with "%", or empty.
QString freeFloatCell(const QString &value);
// P/S: "inf" becomes empty.
QString priceToSales(const QString &value);

// The order book of data.Supply_and_Demand: three rows of the demand grid
// (count, volume, price) and of the supply grid (price, volume, count).
// Elements after the third are not shown; an element that is not an array
// ends the book there.
struct OrderBook
{
    std::array<std::array<QString, 3>, 3> demand;
    std::array<std::array<QString, 3>, 3> supply;
};
OrderBook orderBook(const qjson::Value *book);

// A symbol in the letters the company list stores: trimmed, Persian yeh and
// keheh as their Arabic forms.
QString storedSymbol(const QString &symbol);

} // namespace glance
