/*
 * Turns fields of the company-data reply into the window's texts and colours. Numbers are
 * formatted by N, titles are split at the first dash, a first fiscal month becomes the previous
 * year's closing date, and a final price and NAV become a P/NAV percentage with a colour band.
 * orderBook spreads a JSON array of arrays over the demand and supply grids. Every function works
 * only on its arguments and keeps no state.
 */
#include "client/company/companyinfofill.h"

#include "client/core/contactrules.h"
#include "common/errors.h"
#include "common/func1.h"
#include "platform/json/jsonvalue.h"

#include <cmath>

namespace glance {

QString N(const QString &x)
{
    // An empty text is returned before conversion, so cleared labels never throw.
    if (x.isEmpty())
        return x;
    return ConvertNumToPerfix(CorrectFloat(x));
}

TitleParts splitTitle(const QString &title)
{
    // Only the first dash splits: "A-B-C" gives "A" and "B-C".
    const qsizetype dash = title.indexOf(QLatin1Char('-'));
    if (dash < 0)
        return {QString(), title.trimmed()};
    return {title.left(dash).trimmed(), title.mid(dash + 1).trimmed()};
}

QString titleLine(const QString &title, const QString &industry)
{
    const TitleParts p = splitTitle(title);
    return p.before + QStringLiteral(" | ") + p.after + QStringLiteral(" | ") + QStringLiteral("صنعت: ") + industry;
}

QString fiscalYearLine(const QString &firstFinanceMonth)
{
    const QString f = firstFinanceMonth.trimmed();
    if (f.isEmpty())
        return QString();
    bool ok = false;
    const int month = f.toInt(&ok);
    if (!ok || month < 1 || month > 13)
        return QString();
    // The closing month is the one before the first: month 4 gives "03/31", month 9 gives "08/30",
    // and months 1 and 13 both give "12/29".
    const int k = month - 1;
    const QString prefix = QStringLiteral("سال مالی: ");
    const QString kk = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
    if (k == 0)
        return prefix + QStringLiteral("12/29");
    if (k <= 6)
        return prefix + kk + QStringLiteral("/31");
    if (k <= 11)
        return prefix + kk + QStringLiteral("/30");
    return prefix + kk + QStringLiteral("/29");
}

QColor statusColour(const QString &status)
{
    return status.contains(QStringLiteral("مجاز")) ? Green : Red;
}

QColor changeColour(const QString &percent)
{
    return percent.contains(QLatin1Char('-')) ? Red : Green;
}

QColor priceToNavColour(qint64 v)
{
    if (v <= 50)
        return Lime;
    if (v <= 85)
        return Green;
    if (v <= 100)
        return Orange;
    return Red;
}

PriceToNav priceToNav(const QString &finalPrice, const QString &nav)
{
    PriceToNav r;
    // Only the literal "0" counts as a zero NAV here; "0.0" goes on to the division.
    if (nav == QLatin1String("0") || finalPrice.isEmpty()) {
        r.text = QStringLiteral("P/NAV: -");
        return r;
    }
    const double price = CorrectFloat(finalPrice);
    const double value = CorrectFloat(nav);
    // nearbyint rounds in the default mode: to nearest, halves to even.
    const double ratio = std::nearbyint(price * 100 / value);
    // Covers a zero divisor, which gives an infinite or NaN quotient, for example "0.0" as NAV.
    if (!std::isfinite(ratio))
        throw EZeroDivide(QStringLiteral("Floating point division by zero"));
    r.hasValue = true;
    r.value = qint64(ratio);
    r.text = QStringLiteral("P/NAV: %") + QString::number(r.value);
    r.colour = priceToNavColour(r.value);
    return r;
}

QString freeFloatLabel(const QString &value)
{
    const QString cell = freeFloatCell(value);
    return QStringLiteral("سهام شناور: ") + (cell.isEmpty() ? QStringLiteral("-") : cell);
}

QString freeFloatCell(const QString &value)
{
    if (value.isEmpty() || value == QLatin1String("''"))
        return QString();
    return value + QLatin1Char('%');
}

QString priceToSales(const QString &value)
{
    return value == QLatin1String("inf") ? QString() : value;
}

OrderBook orderBook(const qjson::Value *book)
{
    OrderBook b;
    if (!book || !book->isArray())
        return b;
    const QList<qjson::Value> &rows = book->items();
    // At most three rows are read, and the first row that is not an array stops the loop.
    for (qsizetype n = 0; n < rows.size() && n < 3; ++n) {
        if (!rows[n].isArray())
            break;
        const QList<qjson::Value> &e = rows[n].items();
        const auto at = [&e](qsizetype i) { return i < e.size() ? e[i].text() : QString(); };
        auto &supply = b.supply[size_t(n)];
        auto &demand = b.demand[size_t(n)];
        // Element 0 is not read. Elements 1 to 6 go to supply count, demand count, demand price,
        // supply price, demand volume and supply volume; a short row leaves its missing cells
        // empty.
        supply[2] = at(1);
        demand[0] = at(2);
        demand[2] = at(3);
        supply[0] = at(4);
        demand[1] = at(5);
        supply[1] = at(6);
    }
    return b;
}

QString storedSymbol(const QString &symbol)
{
    return ContactRules::arabicLetters(symbol.trimmed());
}

} // namespace glance
