#pragma once

#include <QList>
#include <QString>

namespace qdata {
struct ResultSet;
}

// One trading day of the chart.
struct ChartPoint
{
    double open = 0;
    double high = 0;
    double low = 0;
    double close = 0;
    QString label;  // "yy/mm/dd": the date without its first two characters
};

// Item index of the price-kind list.
enum class PriceKind { Unadjusted = 0, Adjusted = 1 };

namespace ChartPoints {

// "1402/05/07" -> "02/05/07".
QString label(const QString &datePer);

// The points of the server's price rows (newest first, as the query sorts
// them), oldest first:
//   Unadjusted: rows whose closing_price is not null; first_price, max_price,
//               min_price, closing_price.
//   Adjusted:   rows whose tclose is neither null nor empty; topen, thigh,
//               tlow, tclose, read as text through CorrectFloat.
// Raises EConvertError for a value that is not a number, and QuarvelError
// when a column is missing.
QList<ChartPoint> fromServerRows(const qdata::ResultSet &rows, PriceKind kind);

// The points of the local database's rows (newest first), oldest first, every
// row: first_price, max_price, min_price, last_deal_price (one price kind
// only). Raises as fromServerRows.
QList<ChartPoint> fromLocalRows(const qdata::ResultSet &rows);

} // namespace ChartPoints
