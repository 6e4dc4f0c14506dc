/*
 * Renders chart values as text in one of four formats. Fixed text with two places, or with none,
 * is trimmed of trailing zeros. Depending on the format, the whole part is then grouped into
 * thousands and the point is replaced by the program's decimal separator. General passes the value
 * to FloatToStr, and values that are not finite give empty text.
 */
#include "platform/ui/charts/numberformat.h"

#include "common/func1.h"

#include <cmath>

namespace qchart {

namespace {

// Fixed text with `decimals` places, trailing zeros and a bare point removed.
QString trimmedFixed(double value, int decimals)
{
    QString t = QString::number(value, 'f', decimals);
    // The check keeps the zeros of whole numbers such as "100", which have no point to trim
    // towards.
    if (t.contains(QLatin1Char('.'))) {
        // Example: 18.456 at 2 places is "18.46" and stays so; "18.50" becomes "18.5"; "18.00"
        // becomes "18." and then "18".
        while (t.endsWith(QLatin1Char('0')))
            t.chop(1);
        if (t.endsWith(QLatin1Char('.')))
            t.chop(1);
    }
    // A small negative such as -0.001 becomes "-0.00" and then "-0", which is shown as "0".
    if (t == QLatin1String("-0"))
        t = QStringLiteral("0");
    return t;
}

QString withDecimalSeparator(QString t)
{
    if (programDecimalSeparator() != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), programDecimalSeparator());
    return t;
}

QString grouped(const QString &fixed)
{
    // Only the whole part is grouped, so the point and the decimals are left as they are.
    const qsizetype point = fixed.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? fixed : fixed.left(point);
    const QString rest = point < 0 ? QString() : fixed.mid(point);
    return InsertThousandSeprator(whole) + rest;
}

} // namespace

QString formatNumber(double value, NumberFormat format)
{
    if (!std::isfinite(value))
        return QString();
    switch (format) {
    case NumberFormat::Thousands:
        // Rounding first makes 1234.6 show as "1,235".
        return grouped(trimmedFixed(std::round(value), 0));
    case NumberFormat::UpToTwoDecimals:
        return withDecimalSeparator(trimmedFixed(value, 2));
    case NumberFormat::ThousandsDecimals:
        // Grouping must come before the separator is swapped, because grouped() looks for '.' to
        // find the whole part.
        return withDecimalSeparator(grouped(trimmedFixed(value, 2)));
    case NumberFormat::General:
        return FloatToStr(value);
    }
    return QString();
}

} // namespace qchart
