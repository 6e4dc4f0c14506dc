#pragma once

#include "platform/ui/charts/numberformat.h"

#include <QList>
#include <QString>

#include <functional>

namespace qchart {

// Which axis labels of a row of labels are drawn: walking from the smallest
// pixel position up, a label is kept when its box (centred on its position,
// `extents[i]` wide) keeps at least `gap` pixels from the last kept box; the
// others are dropped whole, never truncated. Positions must be ascending.
// Returns the indices of the kept labels.
QList<int> thinLabels(const QList<double> &positions, const QList<double> &extents, double gap);
// The same with each extent asked for only when its label may be kept (a
// label that starts too close to the last kept one is dropped unmeasured).
QList<int> thinLabels(const QList<double> &positions, const std::function<double(int)> &extent, double gap);

// A round step for about `targetTicks` intervals over [lo, hi]: 1, 2 or 5
// times a power of ten. Returns the step and widens lo and hi to multiples of it.
double niceStep(double &lo, double &hi, int targetTicks);

// The printf format of the value axis' labels: the decimals of `format`, or
// as many as a step below them needs (a ratio axis stepping by 0.1 shows
// 1.3, 1.4, ... and not 1, 1, 2, 2), at most six. General keeps "%g".
QString axisLabelFormat(NumberFormat format, double step);

} // namespace qchart
