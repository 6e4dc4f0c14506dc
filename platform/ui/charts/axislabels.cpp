/*
 * Picks which axis labels fit side by side, a round step for the value axis, and the printf format
 * its labels need. The chart calls thinLabels with pixel positions and measured widths, and
 * niceStep then axisLabelFormat when fitting its value axis.
 */
#include "platform/ui/charts/axislabels.h"

#include <algorithm>
#include <cmath>

namespace qchart {

QList<int> thinLabels(const QList<double> &positions, const QList<double> &extents, double gap)
{
    // extents.value(i) gives 0 for an index past the list's end.
    return thinLabels(positions, [&extents](int i) { return extents.value(i); }, gap);
}

QList<int> thinLabels(const QList<double> &positions, const std::function<double(int)> &extent, double gap)
{
    QList<int> kept;
    // The right edge of the last kept box; unread until a label is kept, so the first label is
    // always kept.
    double lastEnd = 0;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        // A label's box starts at most at its position: one before the gap
        // ends is dropped whatever its width.
        if (!kept.isEmpty() && positions[i] < lastEnd + gap)
            continue;
        const double half = extent(int(i)) / 2;
        // With gap 4 and the last box ending at 100, a 16-wide label at 110 starts at 102, below
        // 104, so it is dropped.
        if (!kept.isEmpty() && positions[i] - half < lastEnd + gap)
            continue;
        kept.append(int(i));
        lastEnd = positions[i] + half;
    }
    return kept;
}

QString axisLabelFormat(NumberFormat format, double step)
{
    int decimals = 0;
    switch (format) {
    case NumberFormat::General:
        return QStringLiteral("%g");
    case NumberFormat::Thousands:
        decimals = 0;
        break;
    case NumberFormat::UpToTwoDecimals:
    case NumberFormat::ThousandsDecimals:
        decimals = 2;
        break;
    }
    // Step 0.05: log10 gives -1.30, floor -2, so two decimals are needed.
    if (step > 0 && std::isfinite(step)) {
        // Steps are 1, 2 or 5 times a power of ten: 0.5 and 0.1 need one
        // decimal, 0.05 two.
        const int needed = int(-std::floor(std::log10(step) + 1e-9));
        decimals = std::clamp(needed, decimals, 6);
    }
    return QStringLiteral("%.") + QString::number(decimals) + QLatin1Char('f');
}

double niceStep(double &lo, double &hi, int targetTicks)
{
    // An empty or reversed span is padded: lo = hi = 0 gives [-1, 1], lo = hi = 50 gives [45, 55].
    if (!(hi > lo)) {
        const double pad = lo == 0 ? 1 : std::abs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    const double raw = (hi - lo) / std::max(1, targetTicks);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / power;
    // Over [0, 37] with 5 ticks: raw 7.4, power 1, fraction 7.4, so the step is 10 and hi becomes
    // 40.
    double step = 10 * power;
    if (fraction <= 1)
        step = power;
    else if (fraction <= 2)
        step = 2 * power;
    else if (fraction <= 5)
        step = 5 * power;
    // The 1e-9 keeps an end already on a multiple from moving a whole step through rounding.
    lo = std::floor(lo / step + 1e-9) * step;
    hi = std::ceil(hi / step - 1e-9) * step;
    return step;
}

} // namespace qchart
