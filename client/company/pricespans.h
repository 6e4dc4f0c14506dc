#pragma once

#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

namespace qdata {
class DataSet;
}

// The spans of the price chart window and the points one span draws, apart
// from the window's controls.
namespace pricespans {

struct Span
{
    const char *caption;
    int months;   // calendar months back from now; 0: 168 hours back
    int cap;      // rows looked at, at most
};

// The five tabs, week to year.
const std::array<Span, 5> &spans();

// The day number of `now` (days since 30/12/1899, time in the fraction)
// moved back by calendar months (the day of the month kept, or the month's
// last day where the earlier month is shorter) or by hours; the time of day is
// dropped.
qint64 monthsBack(double now, int months);
qint64 hoursBack(double now, int hours);
// The bound of a span: 168 hours for the week, else its months.
qint64 spanBound(double now, const Span &span);

enum class PriceKind { Unadjusted = 0, Adjusted = 1 };

struct Point
{
    int x;                    // 1 for the oldest row looked at
    std::optional<double> y;  // empty: the row has no price of this kind
    QString label;            // the row's date_per; empty for a row without price
};

// The points of one span from rows ordered newest first (the columns intDate,
// date_per, closing_price and tclose): the `cap` newest rows are looked at,
// oldest first, and a row strictly newer than `bound` gives a point at its
// position; one without the price leaves its position empty. Raises
// EConvertError for an adjusted price that is not a number.
std::vector<Point> spanPoints(const qdata::DataSet &rows, qint64 bound, int cap, PriceKind kind);

} // namespace pricespans
