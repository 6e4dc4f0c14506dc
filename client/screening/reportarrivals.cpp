/*
 * Picks the companies whose latest monthly report or interim statements arrived within an
 * inclusive range of times, reading the company dataset by column name. Both arrivals and
 * listReports look up the columns once per call and test each row with arrivalOf. arrivalOf keeps
 * a row only when its arrival field reads as a whole number between from and to. An inactive
 * dataset gives empty results.
 */
#include "client/screening/reportarrivals.h"

#include "client/screening/daterange.h"
#include "platform/data/dataset.h"

#include <optional>

namespace reports {

namespace {

// A value of -1 means the column was not found. A missing symbol or report-date column gives empty
// texts, while a missing arrival column rejects every row.
struct Columns
{
    int namad = -1;
    int upd = -1;
    int rep = -1;
};

Columns columnsOf(const qdata::DataSet &ds, Kind kind)
{
    Columns c;
    c.namad = ds.FieldIndex(u"namad");
    c.upd = ds.FieldIndex(kind == Kind::Monthly ? u"last_month_upd" : u"last_season_upd");
    c.rep = ds.FieldIndex(kind == Kind::Monthly ? u"last_month_rep" : u"last_season_rep");
    return c;
}

// The arrival time of a row when it has one that reads as a whole number.
std::optional<qint64> arrivalTime(const qdata::DataSet &ds, int row, int field)
{
    if (field < 0)
        return std::nullopt;
    const QVariant v = ds.ValueAt(row, field);
    if (v.isNull())
        return std::nullopt;
    bool ok = false;
    // The text is trimmed, so padded numbers still parse. Empty or fractional text fails, and the
    // row is skipped.
    const qint64 t = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return t;
}

std::optional<Arrival> arrivalOf(const qdata::DataSet &ds, int row, const Columns &c, qint64 from, qint64 to)
{
    const std::optional<qint64> t = arrivalTime(ds, row, c.upd);
    // Both bounds are inclusive: with from 100 and to 200, times 100 and 200 are kept and 201 is
    // not.
    if (!t || *t < from || *t > to)
        return std::nullopt;
    Arrival a;
    a.namad = c.namad >= 0 ? ds.TextAt(row, c.namad) : QString();
    a.reportDate = c.rep >= 0 ? ds.TextAt(row, c.rep) : QString();
    a.arrivalText = daterange::arrivalText(*t);
    return a;
}

} // namespace

QString monthlyTypeText()
{
    return QStringLiteral("گزارش عملکرد ماهانه");
}

QString interimTypeText()
{
    return QStringLiteral("گزارش صورتهای مالی میاندوره ای");
}

QString interimTypeTextOfList()
{
    return QStringLiteral("صورتهای مالی میاندوره ای");
}

QList<Arrival> arrivals(const qdata::DataSet &companies, Kind kind, qint64 from, qint64 to)
{
    QList<Arrival> out;
    if (!companies.Active())
        return out;
    const Columns c = columnsOf(companies, kind);
    for (int row = 0; row < companies.RecordCount(); ++row) {
        if (const auto a = arrivalOf(companies, row, c, from, to))
            out << *a;
    }
    return out;
}

ListReports listReports(const QStringList &symbols, const qdata::DataSet &companies, qint64 from, qint64 to)
{
    ListReports out;
    if (!companies.Active())
        return out;
    const Columns monthly = columnsOf(companies, Kind::Monthly);
    const Columns interim = columnsOf(companies, Kind::Interim);
    // Without the symbol column no row can match, so the result is empty.
    if (monthly.namad < 0)
        return out;
    // The output follows the symbols' order. A symbol repeated in the list, or appearing on
    // several rows, gives repeated entries.
    for (const QString &symbol : symbols) {
        for (int row = 0; row < companies.RecordCount(); ++row) {
            if (companies.TextAt(row, monthly.namad) != symbol)
                continue;
            if (const auto a = arrivalOf(companies, row, monthly, from, to))
                out.monthly << *a;
            if (const auto a = arrivalOf(companies, row, interim, from, to))
                out.interim << *a;
        }
    }
    return out;
}

QString listReportsLine(int count)
{
    return QStringLiteral("بروزرسانی ها در اطلاعات گزارش عملکرد ماهانه و صورتهای مالی میاندوره ای Tessavar من: ")
           + QString::number(count) + QStringLiteral(" مورد");
}

} // namespace reports
