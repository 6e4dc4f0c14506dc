#include "common/pricefigure.h"

namespace PriceFigure {

QString normalise(const QString &text)
{
    QString figure = text.trimmed();
    figure.remove(QLatin1Char(','));
    // Digits, then at most one "." followed by digits; at most 18 digits
    // before the point so that the whole part fits a 64-bit column.
    qsizetype point = -1;
    bool nonZero = false;
    for (qsizetype i = 0; i < figure.size(); ++i) {
        const QChar c = figure.at(i);
        if (c == QLatin1Char('.') && point < 0 && i > 0) {
            point = i;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {};
        if (c != QLatin1Char('0'))
            nonZero = true;
    }
    const qsizetype whole = point < 0 ? figure.size() : point;
    if (figure.isEmpty() || point == figure.size() - 1 || whole > 18 || !nonZero)
        return {};
    return figure;
}

} // namespace PriceFigure
