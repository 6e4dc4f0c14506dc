#pragma once

#include "platform/data/resultset.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

// Conversions between stored values and the typed accessors of fields, after
// the classic dataset layer: numbers in text are read with Latin digits and "."
// (surrounding blanks allowed); a text that is not a number raises
// EConvertError; null reads as "", 0, 0.0 and false.
// Stored values are QString, qint64, double (Float and DateTime) and bool.
namespace qdata::conv {

QString toText(const QVariant &value, FieldType type);

// The text that toText gives a double in a field of any type but DateTime
// (printf's "%.15g"), as ASCII into `out` (kFloatTextMax characters at
// most); its length, or -1 for the few values whose text only toText lays out
// (infinities, NaN, and doubles whose shortest digits number more than 15).
constexpr int kFloatTextMax = 40;
int floatTextAscii(double d, char *out);
int toInt(const QVariant &value);
qint64 toLargeInt(const QVariant &value);
double toFloat(const QVariant &value);
bool toBool(const QVariant &value);
QDateTime toDateTime(const QVariant &value);

// The value of v when it holds a T, read without calling into QVariant;
// nullptr when it holds anything else or is null.
template <typename T>
const T *heldAs(const QVariant &v)
{
    const QVariant::Private &d = v.data_ptr();
    if (d.is_null || d.type() != QMetaType::fromType<T>())
        return nullptr;
    return static_cast<const T *>(v.constData());
}

// The stored form of value in a field of the given type; raises EConvertError
// when it does not convert. An empty text becomes null in every type but String.
QVariant toStored(const QVariant &value, FieldType type);

// True when value already has the stored form of the type (null counts).
bool isStored(const QVariant &value, FieldType type);

// Days since 1899-12-30 with the time in the fraction, and back.
double dateTimeToDays(const QDateTime &dt);
QDateTime daysToDateTime(double days);

// A text of the value that two equal keys share whatever their types
// (the integer 5, the float 5.0 and the text "5" give "5"); used to match
// lookup and master keys.
QString keyText(const QVariant &value);

} // namespace qdata::conv
