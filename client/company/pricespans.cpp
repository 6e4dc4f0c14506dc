/*
 * Computes the date bounds of the price chart's five spans and turns a newest-first price table
 * into chart points for one span. Dates travel as day numbers: a day count since 30/12/1899 goes
 * through the shared Persian date helpers to an integer, so bounds compare directly with the rows'
 * intDate column. spanPoints reads only the newest cap rows and keeps those past the bound.
 */
#include "client/company/pricespans.h"

#include "common/func1.h"
#include "common/pdate.h"
#include "platform/data/dataset.h"

#include <QDate>

#include <algorithm>
#include <cmath>

namespace pricespans {

namespace {

const QDate kDayZero(1899, 12, 30);

qint64 dayNumberOf(const QDate &date)
{
    return PersianToInt(GerToPersian(double(kDayZero.daysTo(date))));
}

QDate dateOf(double when)
{
    return kDayZero.addDays(qint64(std::floor(when)));
}

} // namespace

const std::array<Span, 5> &spans()
{
    static const std::array<Span, 5> list = {{
        {"هفتگی", 0, 7},
        {"ماهانه", 1, 50},
        {"سه ماهه", 3, 130},
        {"شش ماهه", 6, 250},
        {"سالانه", 12, 500},
    }};
    return list;
}

qint64 monthsBack(double now, int months)
{
    return dayNumberOf(dateOf(now).addMonths(-months));
}

qint64 hoursBack(double now, int hours)
{
    // Hours become fractional days: 168 hours is exactly 7.0 days, so the week's bound is the date
    // seven days before now.
    return dayNumberOf(dateOf(now - hours / 24.0));
}

qint64 spanBound(double now, const Span &span)
{
    return span.months == 0 ? hoursBack(now, 168) : monthsBack(now, span.months);
}

std::vector<Point> spanPoints(const qdata::DataSet &rows, qint64 bound, int cap, PriceKind kind)
{
    std::vector<Point> points;
    if (!rows.Active())
        return points;
    const int fDate = rows.FieldIndex(u"intDate");
    const int fLabel = rows.FieldIndex(u"date_per");
    const int fPrice = rows.FieldIndex(kind == PriceKind::Unadjusted ? u"closing_price" : u"tclose");
    if (fDate < 0 || fLabel < 0 || fPrice < 0)
        return points;
    // A table shorter than cap is read whole: with 30 rows and a cap of 50, k runs from 1 to 30,
    // and row 29, the oldest, gets x = 1.
    const int n = std::min(rows.RecordCount(), cap);
    points.reserve(size_t(n));
    // Row n - 1 is the n-th newest: the walk goes from there towards today.
    for (int k = 1; k <= n; ++k) {
        const int row = n - k;
        if (rows.ValueAt(row, fDate).toLongLong() <= bound)
            continue;
        const QVariant price = rows.ValueAt(row, fPrice);
        if (kind == PriceKind::Unadjusted) {
            if (price.isNull())
                points.push_back({k, std::nullopt, QString()});
            else
                points.push_back({k, price.toDouble(), rows.TextAt(row, fLabel)});
        } else {
            const QString text = price.isNull() ? QString() : price.toString();
            if (text.isEmpty())
                points.push_back({k, std::nullopt, QString()});
            else
                points.push_back({k, CorrectFloat(text), rows.TextAt(row, fLabel)});
        }
    }
    return points;
}

} // namespace pricespans
