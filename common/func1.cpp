/*
 * Converts between numbers and text, and draws random codes. Text is parsed only by tryConvert,
 * which accepts a plain signed decimal with a given separator. CorrectFloat tries it with the
 * program's separator first, and CorrectFloatOrNone turns a failure into no value. FloatToStr and
 * ConvertNumToPerfix write with the same program separator, which is kept in a file-level
 * variable, so setProgramDecimalSeparator changes later parsing and formatting alike. The system
 * separator comes from the locale unless an override is set.
 */
#include "func1.h"

#include "errors.h"

#include <QLocale>
#include <QRandomGenerator>

#include <charconv>
#include <cmath>
#include <string>

namespace {

QChar g_programSeparator = QLatin1Char('.');
// A null QChar here means no override is set, so systemDecimalSeparator falls back to the locale.
QChar g_systemSeparatorOverride;

// Strict conversion of a text with the given decimal separator: an optional sign,
// digits with at most one separator, an optional exponent; blanks around it are
// allowed. Anything else fails.
bool tryConvert(const QString &text, QChar sep, double &out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    std::string s;
    s.reserve(static_cast<size_t>(t.size()));
    for (const QChar c : t) {
        // The chosen separator becomes "." because std::from_chars reads only that form; any other
        // character, such as a thousands comma or an inner blank, fails the whole text.
        if (c == sep)
            s.push_back('.');
        else if (c.unicode() < 128 && (std::isdigit(c.unicode()) || c == u'+' || c == u'-' || c == u'e' || c == u'E'))
            s.push_back(static_cast<char>(c.unicode()));
        else
            return false;
    }
    const char *begin = s.data();
    const char *end = s.data() + s.size();
    if (*begin == '+')
        ++begin;
    if (begin == end || !(std::isdigit(static_cast<unsigned char>(*begin)) || *begin == '.' || *begin == '-'))
        return false;
    double value = 0;
    const auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // The whole text must be consumed and the value finite: with "12e" the parse stops before the
    // "e", and "1e999" is reported out of range, so both fail.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

QString drawCode(const QString &alphabet, int digitcount)
{
    QString code;
    code.reserve(std::max(digitcount, 0));
    auto *gen = QRandomGenerator::system();
    // A digitcount of zero or less gives an empty code; each character is drawn on its own, so
    // repeats are possible.
    while (code.size() < digitcount)
        code.append(alphabet.at(static_cast<int>(gen->bounded(static_cast<quint32>(alphabet.size())))));
    return code;
}

} // namespace

QChar programDecimalSeparator()
{
    return g_programSeparator;
}

void setProgramDecimalSeparator(QChar sep)
{
    g_programSeparator = sep;
}

QChar systemDecimalSeparator()
{
    if (!g_systemSeparatorOverride.isNull())
        return g_systemSeparatorOverride;
    const QString dp = QLocale::system().decimalPoint();
    return dp.isEmpty() ? QLatin1Char('.') : dp.at(0);
}

void setSystemDecimalSeparatorOverride(QChar sep)
{
    g_systemSeparatorOverride = sep;
}

QString setIntLength(float value, int length, QChar pad)
{
    if (length <= 0)
        return QString();
    char buf[64];
    // std::to_chars of a float gives its shortest round-trip text, so 1.5f gives "1.5" and the
    // padded result can hold a point.
    const auto res = std::to_chars(buf, buf + sizeof buf, value);
    const QString digits = QString::fromLatin1(buf, static_cast<int>(res.ptr - buf));
    const QString padded = QString(length, pad) + digits;
    return padded.right(length);
}

double CorrectFloat(const QString &f)
{
    double value = 0;
    const QChar programSep = programDecimalSeparator();
    if (tryConvert(f, programSep, value))
        return value;
    const QChar systemSep = systemDecimalSeparator();
    QString replaced = f;
    replaced.replace(QLatin1Char('.'), systemSep);
    if (tryConvert(replaced, programSep, value))
        return value;
    throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(f));
}

std::optional<double> CorrectFloatOrNone(const QString &f)
{
    if (f.isEmpty())
        return std::nullopt;
    try {
        return CorrectFloat(f);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QString FloatToStr(double f)
{
    if (!std::isfinite(f))
        return std::isnan(f) ? QStringLiteral("NAN") : (f > 0 ? QStringLiteral("INF") : QStringLiteral("-INF"));
    // Fifteen significant digits in 'g' form, with trailing zeros dropped: 0.1 gives "0.1" and
    // 2.50 gives "2.5"; large or tiny values come out in e-notation, which is rewritten below.
    QString text = QString::number(f, 'g', 15);
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // 1e+20 -> 1E20, 1.5e-07 -> 1.5E-7
        const QString mantissa = text.left(e);
        const int exponent = text.mid(e + 1).toInt();
        text = mantissa + QLatin1Char('E') + QString::number(exponent);
    }
    if (programDecimalSeparator() != QLatin1Char('.'))
        text.replace(QLatin1Char('.'), programDecimalSeparator());
    return text;
}

QString ConvertNumToPerfix(double f)
{
    if (f == 0 || !std::isfinite(f))
        return FloatToStr(f);
    if (f < 0)
        return QLatin1Char('-') + ConvertNumToPerfix(-f);

    // n counts whole groups of three digits. For 2,500,000, log10 is about 6.4, so n is 2 and the
    // result is 2.5 with the million word. Below a million, below 1, and from 1e15 up, n falls
    // outside 2 to 4, so FloatToStr is used.
    const int n = static_cast<int>(std::trunc(std::log10(f) / std::log10(1000.0)));
    auto scaled = [](double v, const QString &unit) -> QString {
        QString t = QString::number(v, 'f', 3);
        // The value is written with three decimals, then trailing zeros and a bare point are
        // removed: 2.500 becomes "2.5" and 3.000 becomes "3".
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
        if (programDecimalSeparator() != QLatin1Char('.'))
            t.replace(QLatin1Char('.'), programDecimalSeparator());
        return t + unit;
    };
    switch (n) {
    case 2:
        return scaled(f / 1e6, QStringLiteral(" میلیون"));
    case 3:
        return scaled(f / 1e9, QStringLiteral(" میلیارد"));
    case 4:
        return scaled(f / 1e12, QStringLiteral(" هزار میلیارد"));
    default:
        return FloatToStr(f);
    }
}

QString InsertThousandSeprator(const QString &s)
{
    QString sign;
    QString digits = s;
    if (digits.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        digits.remove(0, 1);
    }
    QString out;
    out.reserve(digits.size() + digits.size() / 3);
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes before each digit whose count of digits left, itself included, is a
        // multiple of three: for "1234567" that is before "2" and before "5".
        if (i > 0 && (n - i) % 3 == 0)
            out.append(QLatin1Char(','));
        out.append(digits.at(i));
    }
    return sign + out;
}

double get_motanazer_point(double a, double b, double d, double AA, double BB)
{
    if (a == b)
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    // Example: d=5 on 0..10 mapped onto 0..100 gives 50; nearbyint rounds in the current rounding
    // mode, which is half to even by default.
    return std::nearbyint(AA + (BB - AA) / (b - a) * (d - a));
}

int IndexOfStrInArray(const QString &Str, const QStringList &A)
{
    return static_cast<int>(A.indexOf(Str));
}

QString generate_Unique_ID(int digitcount)
{
    static const QString alphabet = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    return drawCode(alphabet, digitcount);
}

QString generate_Unique_Number(int digitcount)
{
    static const QString alphabet = QStringLiteral("1234567890");
    return drawCode(alphabet, digitcount);
}
