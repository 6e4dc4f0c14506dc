#pragma once

#include <QString>
#include <QtGlobal>

// Persian (Solar Hijri) calendar helpers. A date-time is a double counting days
// since 1899-12-30 00:00, the time of day in the fraction. The conversions follow
// the system's fixed arithmetic rules, not an astronomical calendar; they agree
// with the official calendar from 1993-03-21 to 2029-03-19.

inline constexpr double UnixStartDate = 25569.0;

// Date-time to "yyyy/mm/dd" (year without leading zeros). Never fails: a value
// outside the years 1 to 9999 (NaN and infinities too) gives the text of
// date-time 0, "1278/10/09".
QString GerToPersian(double tt);

// Persian "yyyy/mm/dd" to Gregorian text: kind 0 "yyyy/mm/dd", kind 1 "yyyy Mon dd".
// A text of 8 characters or fewer gives "1970/01/01". Raises EConvertError when a
// longer text has a part that is not a number.
QString PersiantoGer(const QString &PersianD, int ResultKind);

// Persian date text to the system's day number. Never fails: a part that is not a
// number counts as 0.
qint64 PersianToInt(const QString &DateSTr);

// Date-time to Unix seconds, rounded half to even, clamped to the 32-bit range.
qint32 DateTimeToUnix(double dtDate);
double UnixToDateTime(qint32 USec);

// Helpers for the date-time representation itself.
double DateTimeFromQDateTime(const class QDateTime &dt);
class QDateTime QDateTimeFromDateTime(double tt);
double EncodeDate(int year, int month, int day);
