/*
 * Maps the period list and its command-line values to list indices, and works out where each
 * period starts in days since 1899-12-30. The week is found by subtracting hours; the other
 * periods walk whole calendar months back through QDate. dayNumber turns such a start into the
 * integer day number of its Persian date.
 */
#include "chartviewer/periods.h"

#include "common/pdate.h"

#include <QDate>

#include <cmath>

namespace Periods {

QStringList items()
{
    return {QStringLiteral("یک  هفته"), QStringLiteral("یک ماهه"), QStringLiteral("سه ماهه"),
            QStringLiteral("شش ماهه"), QStringLiteral("یک ساله")};
}

int indexFromArgument(const QString &days)
{
    // The order here matches items(), so indexOf gives the item directly: "7" gives 0, "360" gives
    // 4, and "365" gives -1.
    static const QStringList values = {QStringLiteral("7"), QStringLiteral("30"), QStringLiteral("90"),
                                       QStringLiteral("180"), QStringLiteral("360")};
    return int(values.indexOf(days));
}

double monthsBack(double now, int months)
{
    // QDate::addMonths keeps the day or takes the shorter month's last day;
    // the time of day stays as it is.
    static const QDate epoch(1899, 12, 30);
    // Only the whole-day part goes through QDate, and the fraction is added back afterwards, so a
    // `now` of 45000.75 taken one month back still ends in .75.
    const double whole = std::floor(now);
    const QDate back = epoch.addDays(qint64(whole)).addMonths(-months);
    return double(epoch.daysTo(back)) + (now - whole);
}

double start(double now, int index)
{
    switch (index) {
    case Week:
        return now - 168.0 / 24.0;
    case Month:
        return monthsBack(now, 1);
    case ThreeMonths:
        return monthsBack(now, 3);
    case SixMonths:
        return monthsBack(now, 6);
    default:
        return monthsBack(now, 12);
    }
}

qint64 dayNumber(double start)
{
    return PersianToInt(GerToPersian(start));
}

} // namespace Periods
