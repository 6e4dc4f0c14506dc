/*
 * Turns result sets of price rows into chart points, oldest first. Each needed column is found by
 * case-insensitive name before any row is read, so a missing column raises before any point is
 * made. Rows are walked from last to first, which reverses the newest-first order the queries
 * give. The server form picks its columns and its skip rule by price kind; the local form has one
 * set of columns and keeps every row.
 */
#include "chartviewer/chartpoints.h"

#include "common/errors.h"
#include "common/func1.h"
#include "platform/data/resultset.h"

#include <QVariant>

namespace ChartPoints {

namespace {

// A linear scan of the column names where the first case-insensitive match wins. No match raises
// QuarvelError naming the column, which stops the whole conversion.
int column(const qdata::ResultSet &rows, const char *name)
{
    for (qsizetype i = 0; i < rows.columns.size(); ++i) {
        if (rows.columns.at(i).name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    throw QuarvelError(QStringLiteral("The price rows have no column %1.").arg(QLatin1String(name)));
}

// A number column as a number; a value that travels as text is converted.
double number(const QVariant &v)
{
    // A null cell becomes 0 rather than dropping the row, so a null open, high or low in a kept
    // row draws as zero.
    if (v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QString)
        return CorrectFloat(v.toString());
    return v.toDouble();
}

} // namespace

QString label(const QString &datePer)
{
    // Drops the first two characters, whatever they are; a string shorter than two characters
    // gives an empty label.
    return datePer.mid(2);
}

QList<ChartPoint> fromServerRows(const qdata::ResultSet &rows, PriceKind kind)
{
    const int date = column(rows, "date_per");
    QList<ChartPoint> points;
    points.reserve(rows.rows.size());
    if (kind == PriceKind::Unadjusted) {
        const int open = column(rows, "first_price");
        const int high = column(rows, "max_price");
        const int low = column(rows, "min_price");
        const int close = column(rows, "closing_price");
        // qsizetype is signed, so r reaching -1 ends the loop, and an empty result set appends
        // nothing.
        for (qsizetype r = rows.rows.size() - 1; r >= 0; --r) {
            const qdata::Rows::Row row = rows.rows.at(r);
            // Only a null close skips the row; a null open, high or low still makes a point
            // through number().
            if (row.at(close).isNull())
                continue;
            points.append({number(row.at(open)), number(row.at(high)), number(row.at(low)),
                           number(row.at(close)), label(row.at(date).toString())});
        }
    } else {
        const int open = column(rows, "topen");
        const int high = column(rows, "thigh");
        const int low = column(rows, "tlow");
        const int close = column(rows, "tclose");
        for (qsizetype r = rows.rows.size() - 1; r >= 0; --r) {
            const qdata::Rows::Row row = rows.rows.at(r);
            const QVariant &c = row.at(close);
            // Adjusted rows are also skipped for an empty close, and every field is read as text
            // through CorrectFloat instead of number().
            if (c.isNull() || c.toString().isEmpty())
                continue;
            points.append({CorrectFloat(row.at(open).toString()), CorrectFloat(row.at(high).toString()),
                           CorrectFloat(row.at(low).toString()), CorrectFloat(c.toString()),
                           label(row.at(date).toString())});
        }
    }
    return points;
}

QList<ChartPoint> fromLocalRows(const qdata::ResultSet &rows)
{
    const int date = column(rows, "date_per");
    const int open = column(rows, "first_price");
    const int high = column(rows, "max_price");
    const int low = column(rows, "min_price");
    const int close = column(rows, "last_deal_price");
    QList<ChartPoint> points;
    points.reserve(rows.rows.size());
    // No row is skipped here: a null last_deal_price becomes a close of 0 through number().
    for (qsizetype r = rows.rows.size() - 1; r >= 0; --r) {
        const qdata::Rows::Row row = rows.rows.at(r);
        points.append({number(row.at(open)), number(row.at(high)), number(row.at(low)), number(row.at(close)),
                       label(row.at(date).toString())});
    }
    return points;
}

} // namespace ChartPoints
