#pragma once

#include <QString>
#include <QtGlobal>

// Persian date texts of the date-choice windows (report arrivals, the two-date
// comparison): building them from the spin edits, ordering them, the year
// limits of the spin edits and the Unix bounds of a range of days.
namespace daterange {

// year + "/" + month as two digits + "/" + day as two digits.
QString dateText(int year, int month, int day);

// Orders two "yyyy/mm/dd" texts by year, then month, then day: negative when
// `a` is earlier, 0 when they name the same day, positive when `a` is later.
// The day numbers of the calendar helpers cannot order every pair (the last
// day of a leap year and the next new year's day share one), so the windows
// compare the dates themselves.
int compareDates(const QString &a, const QString &b);

// The year, month and day of a "yyyy/mm/dd" text (characters 1-4, 6-7, 9-10);
// a part that is not a number reads 0.
int yearOf(const QString &date);
int monthOf(const QString &date);
int dayOf(const QString &date);

// The highest year a year spin edit offers: its design limit, or today's year
// when the program runs past it (so that today can always be chosen).
int yearUpperLimit(int designLimit, const QString &today);

// The Unix time (local clock, whole seconds) of 00:00:00 and of 23:59:59 of a
// Persian date. Raises EConvertError when the date cannot be read.
qint64 unixStartOfDay(const QString &persianDate);
qint64 unixEndOfDay(const QString &persianDate);

// The arrival text of a Unix time: its Persian date, a blank and the time of
// day as "hh:mm:ss", without any time-zone shift.
QString arrivalText(qint64 unixTime);

} // namespace daterange
