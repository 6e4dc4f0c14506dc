/*
 * Holds the comparison chart's calculations that do not depend on its controls. They cover
 * rescaling a value range onto the price range through insind::rescale, reading the whole part of
 * an index value, picking the market's overall index name, and testing a field for text.
 */
#include "client/company/ttmpricecalc.h"

#include "client/company/insindcalc.h"
#include "common/errors.h"
#include "platform/data/field.h"

namespace ttmprice {

double onPriceScale(const Range &range, double v, double minP, double maxP)
{
    return insind::rescale(range.min, range.max, v, minP, maxP);
}

qint64 indexWholePart(const QString &value)
{
    // Only the first dot counts: "12.5.7" is read as "12". Text without a dot is read whole, so ""
    // fails.
    const qsizetype dot = value.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? value : value.left(dot);
    bool ok = false;
    const qint64 n = whole.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(whole));
    return n;
}

QString marketIndexName(const QString &market2)
{
    return market2.contains(QStringLiteral("فرابورس")) ? QStringLiteral("فرابورس") : QStringLiteral("بورس");
}

bool hasText(const qdata::Field *field)
{
    return field && !field->IsNull() && !field->AsString().isEmpty();
}

} // namespace ttmprice
