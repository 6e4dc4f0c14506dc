#pragma once

#include <functional>

namespace qchart {
class Chart;
}

// The chart windows' "تنظیمات نمودارها" button: makes the chart the colour
// editor's active chart and shows the editor modally. The editor registers
// itself; until it does, the button does nothing.
using ChartColorEditor = std::function<void(qchart::Chart *activeChart)>;
void setChartColorEditor(ChartColorEditor editor);
void openChartColorEditor(qchart::Chart *activeChart);
