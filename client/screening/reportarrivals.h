#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace qdata {
class DataSet;
}

// The report arrivals as plain functions over the companies dataset: which
// companies' latest monthly report or interim statements arrived within a
// range of Unix times, and the watch list's share of them.
namespace reports {

enum class Kind {
    Monthly,  // last_month_upd, last_month_rep: "گزارش عملکرد ماهانه"
    Interim,  // last_season_upd, last_season_rep: "صورتهای مالی میاندوره ای"
};

// The type texts of the grids.
QString monthlyTypeText();             // "گزارش عملکرد ماهانه"
QString interimTypeText();             // "گزارش صورتهای مالی میاندوره ای" (all companies)
QString interimTypeTextOfList();       // "صورتهای مالی میاندوره ای" (the watch list)

struct Arrival
{
    QString namad;
    QString reportDate;   // the report's date as stored
    QString arrivalText;  // daterange::arrivalText of the arrival time
};

// The rows of the dataset's view, in its order, whose arrival time of that
// kind is not null and lies in [from, to] (as 64-bit integers).
QList<Arrival> arrivals(const qdata::DataSet &companies, Kind kind, qint64 from, qint64 to);

// The watch list's reports: for each symbol of the list in its order and for
// each company row in the view's order with that symbol, its monthly report
// and its interim statements when they arrived in the range.
struct ListReports
{
    QList<Arrival> monthly;
    QList<Arrival> interim;
    int count() const { return int(monthly.size() + interim.size()); }
};
ListReports listReports(const QStringList &symbols, const qdata::DataSet &companies, qint64 from, qint64 to);

// The watch-list window's bottom line for a number of reports.
QString listReportsLine(int count);

} // namespace reports
