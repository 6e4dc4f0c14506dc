#pragma once

#include "chartviewer/pricepage.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Today's row of `trades` as the viewer stores it: the symbol, the four
// prices as read from the page, and the date of the network time.
struct TodayRow
{
    QString namad;
    TodayPrices prices;
    QString datePer;   // GerToPersian(internetTime)
    qint64 intDate = 0; // PersianToInt(datePer)

    // Raises QuarvelError when `internetTime` is 0: the time server did not
    // answer, and a row needs the real date.
    static TodayRow make(const QString &symbol, const TodayPrices &prices, double internetTime);

    // The parameter names of the store, in the order it sends them:
    // namad, max_price, min_price, first_price, last_deal_price, date_per, intdate.
    static QStringList names();
    // The values in the same order (the day number as decimal text).
    QStringList values() const;
};
