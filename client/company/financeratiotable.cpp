/*
 * Holds the fixed table of the fifteen ratios, where ratio number r is row r - 1, and answers
 * lookups on it: groups in comparison order, help guide files, series colours, and the point and
 * cell counts for each step. periodCells walks the finance dataset to build the period grid's
 * cells, and the zoom helpers do the rounding the ratio window's grid uses. ratio throws
 * std::out_of_range for numbers outside 1..15, while the colour and count functions wrap their
 * argument into range instead.
 */
#include "client/company/financeratiotable.h"

#include "client/company/propratios.h"
#include "common/func1.h"
#include "platform/data/dataset.h"
#include "platform/ui/charts/colors.h"

#include <cmath>
#include <stdexcept>

namespace ratios {

namespace {

// Built once on first use; row order defines the ratio numbers, e.g. the fourteenth row is ratio
// 14. Each row gives the finance column, the name, the chart unit (empty for some), the group and
// the list hot spot's object name.
const std::vector<Ratio> &table()
{
    static const std::vector<Ratio> rows = {
        {"CR", QStringLiteral("نسبت جاری"), QString(), Group::Liquidity, "Label4"},
        {"QR", QStringLiteral("نسبت آنی"), QStringLiteral("مرتبه"), Group::Liquidity, "Label3"},
        {"ITR", QStringLiteral("نسبت گردش موجودی کالا"), QStringLiteral("روز"), Group::Activity, "Label9"},
        {"OTPR", QStringLiteral("نسبت دوره گردش عملیات"), QStringLiteral("روز"), Group::Activity, "Label10"},
        {"DPPR", QStringLiteral("نسبت دوره پرداخت بدهی ها"), QStringLiteral("روز"), Group::Activity, "Label8"},
        {"ATR", QStringLiteral("نسبت گردش دارایی"), QString(), Group::Activity, "Label11"},
        {"FATR", QStringLiteral("نسبت گردش دارایی ثابت"), QString(), Group::Activity, "Label12"},
        {"GPMR", QStringLiteral("نسبت حاشیه سود ناخالص"), QStringLiteral("درصد"), Group::Profitability, "Label14"},
        {"OPMR", QStringLiteral("نسبت حاشیه سود عملیاتی"), QStringLiteral("درصد"), Group::Profitability, "Label15"},
        {"NPMR", QStringLiteral("نسبت حاشیه سود خالص"), QStringLiteral("درصد"), Group::Profitability, "Label13"},
        {"ORR", QStringLiteral("نسبت مالکانه"), QStringLiteral("درصد"), Group::Leverage, "Label18"},
        {"DR", QStringLiteral("نسبت بدهی"), QStringLiteral("درصد"), Group::Leverage, "Label19"},
        {"CDSV", QStringLiteral("نسبت بدهی به ارزش ویژه"), QStringLiteral("درصد"), Group::Leverage, "Label20"},
        {"IRR", QStringLiteral("نسبت دوره وصول مطالبات"), QStringLiteral("روز"), Group::Activity, "Label7"},
        {"ROE", QStringLiteral("نسبت بازده حقوق صاحبان سهام"), QStringLiteral("درصد"), Group::Profitability, "Label16"},
    };
    return rows;
}

} // namespace

const Ratio &ratio(int r)
{
    // The size check keeps numbers outside 1..15 away from at() and reports them as
    // std::out_of_range.
    if (r < 1 || r > int(table().size()))
        throw std::out_of_range("ratio number");
    return table().at(size_t(r - 1));
}

const std::vector<int> &groupRatios(Group group)
{
    static const std::vector<int> liquidity = {1, 2};
    static const std::vector<int> activity = {14, 4, 5, 6, 7, 3};
    static const std::vector<int> profitability = {10, 8, 9, 15};
    static const std::vector<int> leverage = {11, 12, 13};
    // The lists are static so the returned references stay valid; a value outside the enum falls
    // through to the liquidity list.
    switch (group) {
    case Group::Liquidity:
        return liquidity;
    case Group::Activity:
        return activity;
    case Group::Profitability:
        return profitability;
    case Group::Leverage:
        return leverage;
    }
    return liquidity;
}

QString groupGuide(Group group)
{
    switch (group) {
    case Group::Liquidity:
        return QStringLiteral("MNaghdineghi.pdf");
    case Group::Activity:
        return QStringLiteral("MFaaliat.pdf");
    case Group::Profitability:
        return QStringLiteral("MSudavari.pdf");
    case Group::Leverage:
        return QStringLiteral("MAhromi.pdf");
    }
    // Empty for a value outside the enum.
    return {};
}

QColor trendColor(int s)
{
    static const quint32 colours[] = {0x8B0000, 0x0000FF, 0x228B22, 0xFF0000};
    // The values are in BGR order and converted by fromBgr; (s - 1) & 3 wraps any step into 0..3,
    // e.g. s = 5 takes the first colour and s = 0 the last.
    return qchart::fromBgr(colours[(s - 1) & 3]);
}

QColor comparisonColor(int q)
{
    static const quint32 colours[] = {0x8B0000, 0x228B22, 0x008CFF, 0x0B86B8, 0x000000, 0x800080};
    // The double modulo keeps the index in 0..5 for any q, e.g. q = 7 takes the first colour and q
    // = 0 the last.
    return qchart::fromBgr(colours[((q - 1) % 6 + 6) % 6]);
}

int trendPoints(int s)
{
    static const int points[] = {6, 6, 4, 3};
    // Same wrap as trendColor.
    return points[(s - 1) & 3];
}

int gridCells(int s)
{
    static const int cells[] = {9, 7, 5, 4};
    return cells[(s - 1) & 3];
}

int comparisonPoints(int basisItem)
{
    static const int points[] = {12, 6, 4, 3};
    // basisItem is the index itself, masked into 0..3.
    return points[basisItem & 3];
}

std::vector<PeriodCell> periodCells(qdata::DataSet &finance, const QString &column, int step)
{
    std::vector<PeriodCell> cells;
    // A dataset with no rows, or with no year or period field, gives an empty list; a missing
    // value column still gives labels, each with an empty value.
    if (!finance.Active() || finance.IsEmpty())
        return cells;
    const int fYear = finance.FieldIndex(u"year");
    const int fPeriod = finance.FieldIndex(u"period");
    const int fValue = finance.FieldIndex(column);
    if (fYear < 0 || fPeriod < 0)
        return cells;
    // The walk starts from the first row's year and period, taken as the newest.
    int year = finance.TextAt(0, fYear).toInt();
    int period = finance.TextAt(0, fPeriod).toInt();
    for (int m = 1; m <= gridCells(step); ++m) {
        PeriodCell cell{ratioPeriodLabel(year, period), QString()};
        const QString y = QString::number(year);
        const QString q = QString::number(period);
        // Every row is scanned for each cell, comparing year and period as text with their decimal
        // forms; the first matching row with a non-null value wins, and a matching row with a null
        // value gives way to a later match.
        for (int row = 0; row < finance.RecordCount(); ++row) {
            const QString ry = finance.TextAt(row, fYear);
            const QString rq = finance.TextAt(row, fPeriod);
            if (ry.isEmpty() || rq.isEmpty() || ry != y || rq != q)
                continue;
            if (fValue >= 0 && !finance.ValueAt(row, fValue).isNull()) {
                cell.value = finance.TextAt(row, fValue);
                break;
            }
        }
        cells.push_back(cell);
        // Moves year and period back one step for the next cell, so the cells run from newest to
        // oldest; e.g. step 4 gives four cells a year apart.
        stepBackPeriod(year, period, step);
    }
    return cells;
}

QString markText(double value)
{
    return FloatToStr(value);
}

int zoomed(int size, double factor)
{
    // nearbyint rounds in the current rounding mode, which by default goes to the nearest value
    // with halves to even; e.g. 22 times 1.1 gives 24.
    return int(std::nearbyint(size * factor));
}

int zoomFontSize(int firstRowHeight)
{
    // The font size is 0.4 of the row height, rounded; e.g. 22 gives 8.8 and so 9.
    return int(std::nearbyint(firstRowHeight * 0.4));
}

} // namespace ratios
