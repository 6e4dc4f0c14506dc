/*
 * Reads Persian "yyyy/mm/dd" texts by fixed character positions, orders them as (year, month, day)
 * tuples and turns them into Unix bounds by going through the Gregorian calendar with
 * PersiantoGer, EncodeDate and DateTimeToUnix. arrivalText goes the other way: it splits a Unix
 * time into whole days from UnixStartDate and seconds of the day, then converts the day with
 * GerToPersian.
 */
#include "client/screening/daterange.h"

#include "common/errors.h"
#include "common/func1.h"
#include "common/pdate.h"

#include <QDate>

#include <tuple>

namespace daterange {

namespace {

// Reads `length` characters from `from`; a short, empty or non-digit piece gives 0. For example,
// monthOf("1402/7/5") reads "7/" and gives 0, so every part relies on two-digit months and days.
int part(const QString &date, int from, int length)
{
    bool ok = false;
    const int v = date.mid(from, length).toInt(&ok);
    return ok ? v : 0;
}

// The date-time of a Persian date at a number of seconds after midnight.
qint64 unixAt(const QString &persianDate, int seconds)
{
    // The Gregorian text is parsed again with "yyyy/MM/dd"; when it does not parse, EConvertError
    // names the Gregorian text.
    const QString gregorian = PersiantoGer(persianDate, 0);
    const QDate date = QDate::fromString(gregorian, QStringLiteral("yyyy/MM/dd"));
    if (!date.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(gregorian));
    const double day = EncodeDate(date.year(), date.month(), date.day());
    // The seconds become a fraction of a day added to the day number. For example, 86399 adds
    // about 0.99999, which is 23:59:59.
    return qint64(DateTimeToUnix(day + seconds / 86400.0));
}

// Pads 0 to 9 with a leading zero: 7 gives "07" and 12 gives "12".
QString two(int v)
{
    return v < 10 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
}

} // namespace

QString dateText(int year, int month, int day)
{
    return QString::number(year) + QLatin1Char('/') + setIntLength(float(month), 2, QLatin1Char('0'))
           + QLatin1Char('/') + setIntLength(float(day), 2, QLatin1Char('0'));
}

int yearOf(const QString &date)
{
    return part(date, 0, 4);
}

int monthOf(const QString &date)
{
    return part(date, 5, 2);
}

int dayOf(const QString &date)
{
    return part(date, 8, 2);
}

int compareDates(const QString &a, const QString &b)
{
    // std::tuple compares element by element, so the year decides first, then the month, then the
    // day.
    const auto ka = std::make_tuple(yearOf(a), monthOf(a), dayOf(a));
    const auto kb = std::make_tuple(yearOf(b), monthOf(b), dayOf(b));
    if (ka < kb)
        return -1;
    return ka == kb ? 0 : 1;
}

int yearUpperLimit(int designLimit, const QString &today)
{
    return qMax(designLimit, yearOf(today));
}

qint64 unixStartOfDay(const QString &persianDate)
{
    return unixAt(persianDate, 0);
}

qint64 unixEndOfDay(const QString &persianDate)
{
    return unixAt(persianDate, 86399);
}

QString arrivalText(qint64 unixTime)
{
    // Whole days and the seconds of the day, both towards the past, so that a
    // time before 1970 still gets its own day.
    qint64 days = unixTime / 86400;
    // C++ division truncates towards zero. For -1, days is 0 and seconds is -1, and the correction
    // makes them -1 and 86399, which is 23:59:59 of the day before UnixStartDate.
    qint64 seconds = unixTime % 86400;
    if (seconds < 0) {
        seconds += 86400;
        --days;
    }
    const QString date = GerToPersian(UnixStartDate + double(days));
    const int h = int(seconds / 3600);
    const int m = int(seconds % 3600 / 60);
    const int s = int(seconds % 60);
    return date + QLatin1Char(' ') + two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

} // namespace daterange
