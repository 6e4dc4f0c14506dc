/*
 * Builds today's trades row from the page prices and the network time, and lays it out as the
 * parallel name and value lists that the store sends.
 */
#include "chartviewer/todayrow.h"

#include "common/errors.h"
#include "common/pdate.h"

TodayRow TodayRow::make(const QString &symbol, const TodayPrices &prices, double internetTime)
{
    // Only exactly 0 is refused; any other time is taken as today's date.
    if (internetTime == 0)
        throw QuarvelError(QStringLiteral("The network time server did not answer, so today's date is not "
                                          "known; today's prices are not stored."));
    TodayRow row;
    row.namad = symbol;
    row.prices = prices;
    row.datePer = GerToPersian(internetTime);
    row.intDate = PersianToInt(row.datePer);
    return row;
}

QStringList TodayRow::names()
{
    return {QStringLiteral("namad"),      QStringLiteral("max_price"),       QStringLiteral("min_price"),
            QStringLiteral("first_price"), QStringLiteral("last_deal_price"), QStringLiteral("date_per"),
            QStringLiteral("intdate")};
}

QStringList TodayRow::values() const
{
    // The max price comes before the first price, matching names(); this order differs from the
    // order of TodayPrices.
    return {namad, prices.max, prices.min, prices.first, prices.last, datePer, QString::number(intDate)};
}
