#pragma once

#include <optional>

#include <QChar>
#include <QString>
#include <QStringList>

// Number and text helpers shared by every window.

// The last `length` characters of `length` copies of `pad` followed by the
// shortest decimal text of `value` (2, '0': 5 -> "05", 123 -> "23").
QString setIntLength(float value, int length, QChar pad);

// Text to number with the program's decimal separator; failing that, with
// every "." replaced by the system locale's separator and converted again with
// the program's. Raises EConvertError when both fail.
double CorrectFloat(const QString &f);
// CorrectFloat of a text, or none for an empty text or one it refuses.
std::optional<double> CorrectFloatOrNone(const QString &f);

// An amount in millions, billions or thousands of billions with Persian unit words.
QString ConvertNumToPerfix(double f);

// "1234567" -> "1,234,567"; a leading minus stays in front.
QString InsertThousandSeprator(const QString &s);

// Maps d from a..b linearly onto AA..BB, rounded half to even. Raises EZeroDivide
// when a equals b.
double get_motanazer_point(double a, double b, double d, double AA, double BB);

// Index of the first element equal to Str (case-sensitive), -1 when none is.
int IndexOfStrInArray(const QString &Str, const QStringList &A);

// Random codes drawn uniformly from "123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ" and
// "1234567890", from a generator seeded once by the system.
QString generate_Unique_ID(int digitcount);
QString generate_Unique_Number(int digitcount);

// The decimal separator of the program's number format, "." unless set.
QChar programDecimalSeparator();
void setProgramDecimalSeparator(QChar sep);

// The decimal separator of the system's default locale; tests can override it.
QChar systemDecimalSeparator();
void setSystemDecimalSeparatorOverride(QChar sep); // QChar() removes the override

// Plain decimal text of a number: up to 15 significant digits, shortest form.
QString FloatToStr(double f);
