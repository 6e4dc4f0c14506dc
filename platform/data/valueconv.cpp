/*
 * Converts field values between their stored QVariant forms (QString, qint64, double, bool) and
 * the typed reads, raising EConvertError through fail() when a value does not convert. toStored()
 * checks isStored() first and otherwise routes through the to* readers. The readers parse text
 * with asciiTrimmed(), skipPlus() and std::from_chars. Doubles become text through
 * floatTextAscii(), falling back to QString::number when the fast layout cannot vouch for the
 * result. DateTime values travel as day counts from kEpoch, and keyText() gives equal keys of
 * different types one shared text.
 */
#include "valueconv.h"

#include "common/errors.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace qdata::conv {

namespace {

// Day zero of the stored DateTime form: dateTimeToDays() and daysToDateTime() both count from it,
// so changing it shifts every stored date.
const QDate kEpoch(1899, 12, 30);

// The text as ASCII without surrounding blanks, in a buffer on the stack;
// false when a character is not ASCII or the text is too long to be a number.
struct AsciiNumber
{
    // Not NUL-terminated, since parsing uses begin()/end(); a trimmed text longer than the buffer
    // is refused rather than truncated.
    char buf[72];
    qsizetype size = 0;
    const char *begin() const { return buf; }
    const char *end() const { return buf + size; }
};

// Empty or blank text returns false, so "" and "   " never parse as a number here.
bool asciiTrimmed(const QString &text, AsciiNumber *out)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.isEmpty() || t.size() > qsizetype(sizeof(out->buf)))
        return false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char16_t c = t[i].unicode();
        if (c > 0x7f)
            return false;
        out->buf[i] = char(c);
    }
    out->size = t.size();
    return true;
}

// A leading "+" is allowed, but only before the number itself ("+-1" is no number).
bool skipPlus(const char **b, const char *e)
{
    // std::from_chars rejects a leading '+', so it is stepped over here; "+" alone or "+-1"
    // returns false because no digit or '.' follows.
    if (**b != '+')
        return true;
    ++*b;
    return *b != e && (std::isdigit(static_cast<unsigned char>(**b)) || **b == '.');
}

bool parseInt64(const QString &text, qint64 *value)
{
    AsciiNumber a;
    if (!asciiTrimmed(text, &a))
        return false;
    const char *b = a.begin();
    const char *e = a.end();
    if (!skipPlus(&b, e))
        return false;
    // Overflow gives result_out_of_range, and a trailing character ("12a") leaves r.ptr short of
    // e, so both fail.
    const auto r = std::from_chars(b, e, *value);
    return r.ec == std::errc() && r.ptr == e;
}

bool parseDouble(const QString &text, double *value)
{
    AsciiNumber a;
    if (!asciiTrimmed(text, &a))
        return false;
    const char *b = a.begin();
    const char *e = a.end();
    if (!skipPlus(&b, e))
        return false;
    // from_chars accepts "inf" and "nan", so isfinite() is what turns them away; an out-of-range
    // exponent fails through ec.
    const auto r = std::from_chars(b, e, *value, std::chars_format::general);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(*value);
}

[[noreturn]] void fail(const QString &text, const char *what)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(text, QLatin1String(what)));
}

qint64 roundToInt64(double d, const QString &text)
{
    const double r = std::nearbyint(d); // banker's rounding, as the classic layer rounds
    // 2^63 is exact as a double, so the strict upper bound excludes it; NaN fails both comparisons
    // and raises too.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        fail(text, "integer");
    return qint64(r);
}

int narrow(qint64 v)
{
    // For example 2147483648 raises with the text "2147483648".
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        fail(QString::number(v), "integer");
    return int(v);
}

} // namespace

int floatTextAscii(double d, char *out)
{
    if (d == 0) {
        out[0] = '0';
        return 1;
    }
    // The text of QString::number(d, 'g', 15), printf's "%.15g", laid out here
    // from the shortest exact digits of d that std::to_chars gives, without
    // Qt's slow arbitrary-precision path. Only for a normal d whose shortest
    // digits number 15 or fewer: any 15 digits come back from a normal double
    // unchanged, so they are then the 15-digit rounding itself with its
    // trailing zeros gone, and no tie can meet the two roundings (half up,
    // half even). A subnormal, with fewer bits, goes the general way below.
    if (std::fpclassify(d) == FP_NORMAL) {
        char sci[32];
        // Shortest round-trip digits in scientific form, e.g. 1234.5 gives "1.2345e+03".
        const auto s = std::to_chars(sci, sci + sizeof(sci), d, std::chars_format::scientific);
        if (s.ec == std::errc()) {
            // sci: [-]d[.ddd]e(+|-)xx
            const char *p = sci;
            const bool negative = *p == '-';
            if (negative)
                ++p;
            char digits[24];
            int n = 0;
            const char *e = p;
            // Collects the mantissa digits and skips the '.', stopping at 'e'; more than 15 digits
            // later fails the n <= 15 test and takes the general path.
            for (; e < s.ptr && *e != 'e'; ++e) {
                if (*e >= '0' && *e <= '9') {
                    if (n == int(sizeof(digits)))
                        break;
                    digits[n++] = *e;
                }
            }
            int exponent = 0;
            // from_chars does not take '+', so it is skipped: "e+03" reads 3, "e-05" reads -5.
            const bool parsed = e < s.ptr && std::from_chars(e + (e[1] == '+' ? 2 : 1), s.ptr, exponent).ec == std::errc();
            if (parsed && n >= 1 && n <= 15) {
                int k = 0;
                if (negative)
                    out[k++] = '-';
                // printf's %g rule at precision 15: scientific when the exponent is below -4 or at
                // least 15, with at least two exponent digits, e.g. 1e15 gives "1e+15".
                if (exponent < -4 || exponent >= 15) {
                    out[k++] = digits[0];
                    if (n > 1) {
                        out[k++] = '.';
                        for (int i = 1; i < n; ++i)
                            out[k++] = digits[i];
                    }
                    out[k++] = 'e';
                    out[k++] = exponent < 0 ? '-' : '+';
                    const int a = exponent < 0 ? -exponent : exponent;
                    if (a >= 100)
                        out[k++] = char('0' + a / 100);
                    out[k++] = char('0' + a / 10 % 10);
                    out[k++] = char('0' + a % 10);
                } else if (exponent >= 0) {
                    // Digits "12345" with exponent 3 give "1234.5"; digits "5" with exponent 2 pad
                    // to "500".
                    for (int i = 0; i <= exponent; ++i)
                        out[k++] = i < n ? digits[i] : '0';
                    if (n > exponent + 1) {
                        out[k++] = '.';
                        for (int i = exponent + 1; i < n; ++i)
                            out[k++] = digits[i];
                    }
                } else {
                    // Digits "123" with exponent -3 give "0." plus two zeros plus "123", that is
                    // "0.00123".
                    out[k++] = '0';
                    out[k++] = '.';
                    for (int i = -1; i > exponent; --i)
                        out[k++] = '0';
                    for (int i = 0; i < n; ++i)
                        out[k++] = digits[i];
                }
                return k;
            }
        }
    }
    // Reached for subnormals or a failed layout; to_chars general with precision 15 matches %.15g
    // only when the shortest digits fit in 15, otherwise -1 sends the value to the slow path.
    if (std::isfinite(d)) {
        char shortest[32];
        const auto s = std::to_chars(shortest, shortest + sizeof(shortest), d, std::chars_format::scientific);
        int digits = 0;
        for (const char *p = shortest; s.ec == std::errc() && p < s.ptr && *p != 'e'; ++p)
            digits += (*p >= '0' && *p <= '9');
        const auto r = std::to_chars(out, out + kFloatTextMax, d, std::chars_format::general, 15);
        if (s.ec == std::errc() && digits <= 15 && r.ec == std::errc())
            return int(r.ptr - out);
    }
    return -1;
}

static QString floatTextSlow(double d)
{
    return QString::number(d, 'g', 15);
}

static QString floatText(double d)
{
    char out[kFloatTextMax];
    const int n = floatTextAscii(d, out);
    // The fast text is pure ASCII, so Latin-1 decoding is exact.
    return n >= 0 ? QString::fromLatin1(out, n) : floatTextSlow(d);
}


double dateTimeToDays(const QDateTime &dt)
{
    // Dates before kEpoch give a negative day count.
    const qint64 days = kEpoch.daysTo(dt.date());
    const double frac = dt.time().msecsSinceStartOfDay() / 86400000.0;
    // Negative day numbers carry the time as a positive fraction away from zero.
    return days >= 0 ? days + frac : days - frac;
}

QDateTime daysToDateTime(double days)
{
    // Truncating toward zero and taking the absolute fraction undoes the sign rule of
    // dateTimeToDays(): -1.25 gives day -1 at 06:00.
    const double whole = std::trunc(days);
    const double frac = std::fabs(days - whole);
    qint64 ms = qint64(std::llround(frac * 86400000.0));
    qint64 d = qint64(whole);
    // Rounding can reach a full day, e.g. a fraction of 0.9999999999 rounds to 86400000 ms; that
    // carries one day away from zero and resets the time to 00:00.
    if (ms >= 86400000) {
        ms -= 86400000;
        d += days >= 0 ? 1 : -1;
    }
    return QDateTime(kEpoch.addDays(d), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString toText(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // A DateTime field stores a day count; a value at exactly midnight prints as a date alone.
        if (type == FieldType::DateTime) {
            const QDateTime dt = daysToDateTime(value.toDouble());
            return dt.time().msecsSinceStartOfDay() == 0 ? dt.toString(QStringLiteral("yyyy/MM/dd"))
                                                        : dt.toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
        }
        return floatText(value.toDouble());
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
        return QString::number(value.toLongLong());
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"));
    default:
        return value.toString();
    }
}

qint64 toLargeInt(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString s = value.toString();
        qint64 v = 0;
        if (!parseInt64(s, &v))
            fail(s, "integer");
        return v;
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::Double:
    case QMetaType::Float:
        // The failure message shows the double in the same text toText would give it.
        return roundToInt64(value.toDouble(), floatText(value.toDouble()));
    default:
        return value.toLongLong();
    }
}

int toInt(const QVariant &value)
{
    // Raises for text that is not an integer, for a double outside qint64, or for a result outside
    // int.
    return narrow(toLargeInt(value));
}

double toFloat(const QVariant &value)
{
    if (value.isNull())
        return 0;
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QString s = value.toString();
        double d = 0;
        if (!parseDouble(s, &d))
            fail(s, "floating point");
        return d;
    }
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
        return dateTimeToDays(value.toDateTime());
    default:
        return value.toDouble();
    }
}

bool toBool(const QVariant &value)
{
    if (value.isNull())
        return false;
    switch (value.typeId()) {
    case QMetaType::QString: {
        // "true" and "false" in any case come first; otherwise any number decides, so "0.0" reads
        // false and "2" reads true, while "yes" raises with the untrimmed original text.
        const QString s = value.toString().trimmed();
        if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return false;
        double d = 0;
        if (!parseDouble(s, &d))
            fail(value.toString(), "boolean");
        return d != 0;
    }
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() != 0;
    default:
        return value.toLongLong() != 0;
    }
}

QDateTime toDateTime(const QVariant &value)
{
    if (value.isNull())
        return QDateTime();
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime();
    case QMetaType::QString: {
        const QString s = value.toString().trimmed();
        // The first format that yields a valid QDateTime wins, in this order.
        for (const auto *format : {"yyyy/MM/dd hh:mm:ss", "yyyy/MM/dd", "yyyy-MM-dd hh:mm:ss", "yyyy-MM-dd",
                                   "yyyy-MM-ddThh:mm:ss"}) {
            const QDateTime dt = QDateTime::fromString(s, QLatin1String(format));
            if (dt.isValid())
                return dt;
        }
        // fail() does not return, so control never falls into the default branch.
        fail(value.toString(), "date and time");
    }
    default:
        // Numbers read as day counts, e.g. 1.5 gives 1899-12-31 12:00.
        return daysToDateTime(toFloat(value));
    }
}

bool isStored(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return true;
    const int id = value.typeId();
    switch (type) {
    case FieldType::String: return id == QMetaType::QString;
    case FieldType::Integer:
    // Integer and LargeInt share the qint64 stored form; toStored() keeps Integer within int
    // range.
    case FieldType::LargeInt: return id == QMetaType::LongLong;
    case FieldType::Float:
    case FieldType::DateTime: return id == QMetaType::Double;
    case FieldType::Boolean: return id == QMetaType::Bool;
    }
    return false;
}

QVariant toStored(const QVariant &value, FieldType type)
{
    if (value.isNull())
        return QVariant();
    // Tested before the blank check, so a String field keeps an empty text as it is.
    if (isStored(value, type))
        return value;
    if (type == FieldType::String)
        return QVariant(toText(value, type));
    // Blank text becomes null in every non-String type instead of raising in the readers.
    if (value.typeId() == QMetaType::QString && value.toString().trimmed().isEmpty())
        return QVariant();
    switch (type) {
    case FieldType::Integer:
        // toInt() enforces the int range, and the result is widened again to match isStored().
        return QVariant(qint64(toInt(value)));
    case FieldType::LargeInt:
        return QVariant(toLargeInt(value));
    case FieldType::Float:
        return QVariant(toFloat(value));
    case FieldType::DateTime:
        // Text and QDateTime go through toDateTime() to a day count, while numbers and bools are
        // already read as day counts.
        return value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QDateTime
                   ? QVariant(dateTimeToDays(toDateTime(value)))
                   : QVariant(toFloat(value));
    case FieldType::Boolean:
        return QVariant(toBool(value));
    case FieldType::String:
        break;
    }
    return value;
}

QString keyText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // Whole doubles below 9e15 print as integers, so 5.0 matches the integer 5 and the text
        // "5"; other doubles use 17 significant digits.
        if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    case QMetaType::Bool:
        // "1" and "0" match what the integers 1 and 0 give through toText.
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return toText(value, FieldType::String);
    }
}

} // namespace qdata::conv
