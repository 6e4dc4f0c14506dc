#include "platform/ui/charts/axislabels.h"

#include <cmath>

namespace qchart {

QList<int> thinLabels(const QList<double> &positions, const QList<double> &extents, double gap)
{
    QList<int> kept;
    double lastEnd = 0;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        const double half = extents.value(i) / 2;
        const double start = positions[i] - half;
        if (!kept.isEmpty() && start < lastEnd + gap)
            continue;
        kept.append(int(i));
        lastEnd = positions[i] + half;
    }
    return kept;
}

double niceStep(double &lo, double &hi, int targetTicks)
{
    if (!(hi > lo)) {
        const double pad = lo == 0 ? 1 : std::abs(lo) * 0.1;
        lo -= pad;
        hi += pad;
    }
    const double raw = (hi - lo) / std::max(1, targetTicks);
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    const double fraction = raw / power;
    double step = 10 * power;
    if (fraction <= 1)
        step = power;
    else if (fraction <= 2)
        step = 2 * power;
    else if (fraction <= 5)
        step = 5 * power;
    lo = std::floor(lo / step + 1e-9) * step;
    hi = std::ceil(hi / step - 1e-9) * step;
    return step;
}

} // namespace qchart
