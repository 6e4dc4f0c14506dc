/*
 * Converts between date-times (days since 1899-12-30 held as doubles), Persian date texts and Unix
 * seconds. GerToPersian takes the Gregorian day of year from QDate and shifts it by fixed offsets
 * into Persian months, 31 days for the first six and 30 for the rest. PersiantoGer runs the
 * reverse by walking a Gregorian month table. On both sides, leap years come from an
 * every-fourth-year rule anchored at fixed years.
 */
#include "pdate.h"

#include "errors.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

// Gregorian month lengths used for the day-of-year count; Conm_mons holds the same values and is
// copied on each call so that February can be set.
constexpr std::array<int, 12> count_days = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::array<int, 12> Conm_mons = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const std::array<const char *, 12> monthes = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Days before each Persian month: six months of 31 days, then months of 30.
constexpr std::array<int, 12> monthOffsets = {0, 31, 62, 93, 124, 155, 186, 216, 246, 276, 306, 336};

const QDate kEpoch(1899, 12, 30);
// The date-times of 0001-01-01 and 9999-12-31.
constexpr double kFirstDay = -693593;
constexpr double kLastDay = 2958465;

bool isGregorianLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The leap tables of PersiantoGer: Persian years 1275 + 4i, Gregorian 1896 + 4i.
// The same rule is applied outside the tables' span of 1000 entries.
bool isTablePersianLeap(int y)
{
    // The added 4 and the second modulo keep the result in 0..3 for years below the anchor, where
    // C++ % would give a negative remainder.
    return ((y - 1275) % 4 + 4) % 4 == 0;
}

bool isTableGregorianLeap(int y)
{
    return ((y - 1896) % 4 + 4) % 4 == 0;
}

QString pad2(int v)
{
    return v < 10 && v >= 0 ? QStringLiteral("0") + QString::number(v) : QString::number(v);
}

// Reads a part of a date text as an integer, or reports failure.
bool readPart(const QString &text, int pos, int len, int &out)
{
    bool ok = false;
    out = text.mid(pos, len).toInt(&ok);
    return ok;
}

} // namespace

QString GerToPersian(double tt)
{
    // Only the date-times of the years 1 to 9999 are dates; anything else
    // (NaN and infinities too) is taken as date-time 0, 30/12/1899.
    if (!(tt > kFirstDay - 1 && tt < kLastDay + 1))
        tt = 0;
    const QDate date = kEpoch.addDays(static_cast<qint64>(std::trunc(tt)));
    const int Y = date.year();
    const int M = date.month();
    int N = date.day();
    // After this loop and the leap adjustment, N is the Gregorian day of the year, 1 to 366.
    for (int i = 0; i < M - 1; ++i)
        N += count_days[static_cast<size_t>(i)];
    if (isGregorianLeap(Y) && M > 2)
        N += 1;

    int year = 0;
    int month = 0;
    int day = 0;
    // Example: 2024-03-20 is day 80 of a leap year, so the year is 1403 and N is 1, giving
    // "1403/01/01". Date-time 0 is day 364, so N becomes 285; that is past the 186 days of the
    // 31-day months, which leaves 99: month 10, day 9.
    if (N >= 80) {
        year = Y - 621;
        N -= 79;
        if (N <= 186) {
            if (N % 31 == 0) {
                month = N / 31;
                day = 31;
            } else {
                month = N / 31 + 1;
                day = N % 31;
            }
        } else {
            N -= 186;
            if (N % 30 == 0) {
                month = N / 30 + 6;
                day = 30;
            } else {
                month = N / 30 + 7;
                day = N % 30;
            }
        }
    } else {
        // Before day 80 the date falls in months 10 to 12 of the previous Persian year; the shift
        // of 10 or 11 makes 2024-01-01 come out as "1402/10/11".
        N += ((Y - 1) % 4 == 0) ? 11 : 10;
        year = Y - 622;
        if (N % 30 == 0) {
            month = N / 30 + 9;
            day = 30;
        } else {
            month = N / 30 + 10;
            day = N % 30;
        }
    }
    return QString::number(year) + QLatin1Char('/') + pad2(month) + QLatin1Char('/') + pad2(day);
}

QString PersiantoGer(const QString &PersianD, int ResultKind)
{
    if (PersianD.size() <= 8)
        return QStringLiteral("1970/01/01");

    int dd = 0;
    int mm = 0;
    int yy = 0;
    // The parts are read at fixed places (year 0..3, month 5..6, day 8..9), so the separator
    // characters themselves are never checked.
    if (!readPart(PersianD, 8, 2, dd) || !readPart(PersianD, 5, 2, mm) || !readPart(PersianD, 0, 4, yy))
        throw EConvertError(QStringLiteral("'%1' is not a valid Persian date").arg(PersianD));

    const bool persianLeap = isTablePersianLeap(yy);
    int G = yy + 621;
    // From 10/11 on, or from 10/12 on in a table-leap Persian year, the date lies in the next
    // Gregorian year.
    if (mm > 10 || (mm == 10 && dd > 11) || (mm == 10 && dd == 11 && !persianLeap))
        G += 1;

    std::array<int, 12> months = Conm_mons;
    months[1] = isTableGregorianLeap(G) ? 29 : 28;

    const int P = mm <= 7 ? (mm - 1) * 31 + dd : (mm - 7) * 30 + 186 + dd;
    int Q = 0;
    // For dates in the next Gregorian year, Q counts from 1 January; otherwise P plus 79 is the
    // Gregorian day of year. Example: for "1403/01/01", P is 1 and Q is 80; subtracting 31 and 29
    // leaves 20 in March, so the result is "2024/03/20".
    if (G == yy + 622) {
        Q = P - 286;
        if (persianLeap)
            Q -= 1;
    } else {
        Q = P + 79;
    }

    size_t m = 0;
    while (m < months.size() && months[m] < Q) {
        Q -= months[m];
        ++m;
    }
    // Month or day parts far outside their ranges walk past December or
    // before January; such a text is not a date.
    if (m >= months.size() || Q < 1)
        throw EConvertError(QStringLiteral("'%1' is not a valid Persian date").arg(PersianD));

    const QString year = QStringLiteral("%1").arg(G, 4, 10, QLatin1Char('0'));
    const int month = static_cast<int>(m) + 1;
    if (ResultKind == 1)
        return year + QLatin1Char(' ') + QLatin1String(monthes[m]) + QLatin1Char(' ') + pad2(Q);
    return year + QLatin1Char('/') + pad2(month) + QLatin1Char('/') + pad2(Q);
}

qint64 PersianToInt(const QString &DateSTr)
{
    auto part = [&](int pos, int len) -> qint64 {
        bool ok = false;
        const qint64 v = DateSTr.mid(pos, len).toLongLong(&ok);
        return ok ? v : 0;
    };
    const qint64 y = part(0, 4);
    const qint64 m = part(5, 2);
    const qint64 d = part(8, 2);

    const qint64 x = y - 1278;
    const qint64 base = 365 * x;
    const qint64 leap = x / 4;
    // Months outside 1..12 are clamped to the nearest month.
    const qint64 month = std::clamp<qint64>(m, 1, 12);
    const qint64 rest = d + monthOffsets[static_cast<size_t>(month - 1)] + leap - 285;
    // Example: for "1403/01/01", x is 125, base is 45625, leap is 31 and rest is 1 + 0 + 31 - 285
    // = -253, giving 45372.
    return base > 0 ? base + rest : base - rest;
}

qint32 DateTimeToUnix(double dtDate)
{
    // Example: date-time 25570.5 gives 1.5 × 86400 = 129600 seconds. The clamps return the 32-bit
    // limits for values beyond them instead of casting out of range.
    const double seconds = std::nearbyint((dtDate - UnixStartDate) * 86400.0);
    if (std::isnan(seconds))
        return 0;
    if (seconds >= static_cast<double>(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (seconds <= static_cast<double>(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return static_cast<qint32>(seconds);
}

double UnixToDateTime(qint32 USec)
{
    return USec / 86400.0 + UnixStartDate;
}

double EncodeDate(int year, int month, int day)
{
    return static_cast<double>(kEpoch.daysTo(QDate(year, month, day)));
}

double DateTimeFromQDateTime(const QDateTime &dt)
{
    const double days = static_cast<double>(kEpoch.daysTo(dt.date()));
    return days + dt.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime QDateTimeFromDateTime(double tt)
{
    const double whole = std::trunc(tt);
    const QDate date = kEpoch.addDays(static_cast<qint64>(whole));
    // The fraction is taken as a positive time of day, so -1.25 gives 1899-12-29 06:00. The cap at
    // 86399999 keeps a value that rounds up to a full day from making QTime wrap back to midnight
    // on the same date.
    const auto msecs = static_cast<int>(std::llround(std::fabs(tt - whole) * 86400000.0));
    return QDateTime(date, QTime(0, 0).addMSecs(std::min(msecs, 86399999)));
}
