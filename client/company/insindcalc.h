#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace qdata {
class DataSet;
}

// The computations of the trading-flow window, apart from its controls.
namespace insind {

// Pearson's correlation coefficient of the pairs, in two passes (the means,
// then the sums of deviations), clamped to [-1, 1]. 0 when there are two pairs
// or fewer, or when either variable does not vary.
double correlation(const std::vector<std::pair<double, double>> &pairs);

// The correlation label: the coefficient in "0.##" and its band by |r|
// (below 0.3 weak, below 0.7 medium, else strong).
QString correlationText(double r);

// Maps v from a..b onto AA..BB as the price axis needs it (a whole number); a
// range without width maps every value to the middle of AA..BB.
double rescale(double a, double b, double v, double AA, double BB);

// One decimal, halves away from zero (9 / 4 = 2.25 gives 2.3).
double roundToTenth(double v);

// Order weights of one kind of holder over the last 20 valid days.
struct OrderWeight
{
    int position;        // 1, 2, ... in date order
    QString label;       // the day's date_per
    double buy;          // bought volume per buyer
    double sell;         // sold volume per seller
};

// Reads the rows of `trades` (prefix "haghighi" or "hoghughi"): a day counts
// when its four columns <prefix>_kharid, _forush, _kharid_tedad and
// _forush_tedad have values and neither count is "0". Raises EConvertError
// when a value that counts is not a number. Leaves the cursor on the last row.
std::vector<OrderWeight> orderWeights(qdata::DataSet &trades, const QString &prefix, int days = 20);

} // namespace insind
