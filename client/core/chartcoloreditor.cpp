/*
 * Keeps the one registered colour editor and passes charts to it.
 */
#include "client/core/chartcoloreditor.h"

namespace {

ChartColorEditor &editor()
{
    static ChartColorEditor e;
    return e;
}

} // namespace

void setChartColorEditor(ChartColorEditor e)
{
    editor() = std::move(e);
}

void openChartColorEditor(qchart::Chart *activeChart)
{
    // Nothing happens without an editor or a chart.
    if (editor() && activeChart)
        editor()(activeChart);
}
