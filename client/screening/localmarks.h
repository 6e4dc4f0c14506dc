#pragma once

#include "client/screening/tessavarmarks.h"

#include <QList>
#include <QString>

#include <optional>

// The screening marks of the local data path, as plain functions over one
// row's values. A met criterion holds "*" (shown as text), an unmet one the
// empty text; the local path computes six marks only.
namespace tessavar::local {

// "*": the criterion is met.
QString mark();

// The local text of a tadil code ("1" gives "*"); an unknown code gives the
// empty text.
QString tadilText(const QString &code);

// The first five marks of a row: TTM_tick_calc, TTM_plus_calc,
// Canslim_tick_calc, Canslim_plus_calc and tadil_tick_calc.
struct Marks
{
    QString TTM_tick_calc;
    QString TTM_plus_calc;
    QString Canslim_tick_calc;
    QString Canslim_plus_calc;
    QString tadil_tick_calc;
};
Marks computeMarks(const RowReader &row, int canslimThreshold);

// Whether the row is a service company: its `namad_type` is "خدماتي" when the
// row carries that column; the local screening table has none, so its
// `type_khadamati` flag decides then, as on the server path.
bool isServiceCompany(const RowReader &row);

// One row of the local monthly sales query, newest month first and, within a
// month, the largest product share first.
struct SalesRow
{
    QString year;
    QString month;
    std::optional<double> share;        // prd_percent; nullopt: null
    std::optional<double> priceGrowth;  // nerkh_roshd_mah; nullopt: null
};

// The price-growth mark (tadil_plus_calc) from the sales rows of the
// company: a service company or the one-period choice looks at the first row
// only; the several-period choice walks the latest month's products until
// their shares exceed `multiPrdPercent` and needs every one of them to have
// grown.
QString priceGrowthMark(const QList<SalesRow> &rows, bool service, bool onePrd, double multiPrdPercent);

} // namespace tessavar::local
