/*
 * Computes the numbers behind the trading-flow window: a Pearson coefficient and its banded label,
 * a rescale of prices onto the holdings' range, rounding to one decimal, and per-day order weights
 * read from a trade dataset. Only orderWeights touches shared state: it moves the dataset's
 * cursor, first backwards to find where its window of valid days starts, then forwards to collect
 * them.
 */
#include "client/company/insindcalc.h"

#include "common/func1.h"
#include "platform/data/dataset.h"
#include "platform/ui/charts/numberformat.h"

#include <algorithm>
#include <cmath>

namespace insind {

double correlation(const std::vector<std::pair<double, double>> &pairs)
{
    const size_t n = pairs.size();
    // Fewer than three pairs give 0, so an empty vector never reaches the division by n.
    if (n <= 2)
        return 0;
    double meanX = 0;
    double meanY = 0;
    for (const auto &[x, y] : pairs) {
        meanX += x;
        meanY += y;
    }
    meanX /= double(n);
    meanY /= double(n);
    double sxy = 0;
    double sxx = 0;
    double syy = 0;
    for (const auto &[x, y] : pairs) {
        const double dx = x - meanX;
        const double dy = y - meanY;
        sxy += dx * dy;
        sxx += dx * dx;
        syy += dy * dy;
    }
    // A variable that never changes makes its sum zero. Example: (1,2), (2,4), (3,6) give sxy 4,
    // sxx 2 and syy 8, so r = 4 / √16 = 1.
    if (sxx <= 0 || syy <= 0)
        return 0;
    const double r = sxy / std::sqrt(sxx * syy);
    if (!std::isfinite(r))
        return 0;
    return std::clamp(r, -1.0, 1.0);
}

QString correlationText(double r)
{
    QString text = QStringLiteral("    ضریب همبستگی بین تغییرات حقیقی و قیمت سهام: ")
                   + qchart::formatNumber(r, qchart::NumberFormat::UpToTwoDecimals);
    const double a = std::abs(r);
    if (a < 0.3)
        text += QStringLiteral(" (نشان دهنده همبستگی ضعیف)");
    else if (a < 0.7)
        text += QStringLiteral(" (نشان دهنده همبستگی متوسط)");
    else
        text += QStringLiteral(" (نشان دهنده همبستگی قوی)");
    return text;
}

double rescale(double a, double b, double v, double AA, double BB)
{
    // Under the default rounding mode nearbyint sends halves to the even neighbour: AA -1 and BB 6
    // give 2.5, then 2.
    if (a == b)
        return std::nearbyint((AA + BB) / 2);
    return get_motanazer_point(a, b, v, AA, BB);
}

double roundToTenth(double v)
{
    return std::round(v * 10.0) / 10.0;
}

namespace {

bool hasText(const qdata::Field *f)
{
    // A column that FindField did not find is a null pointer and counts as no text, so a dataset
    // without the prefix's columns yields no weights.
    return f && !f->IsNull() && !f->AsString().isEmpty();
}

} // namespace

std::vector<OrderWeight> orderWeights(qdata::DataSet &trades, const QString &prefix, int days)
{
    std::vector<OrderWeight> weights;
    if (!trades.Active() || trades.IsEmpty())
        return weights;
    const qdata::Field *bought = trades.FindField(prefix + QStringLiteral("_kharid"));
    const qdata::Field *sold = trades.FindField(prefix + QStringLiteral("_forush"));
    const qdata::Field *buyers = trades.FindField(prefix + QStringLiteral("_kharid_tedad"));
    const qdata::Field *sellers = trades.FindField(prefix + QStringLiteral("_forush_tedad"));
    const qdata::Field *date = trades.FindField(u"date_per");
    auto valid = [&] {
        return hasText(bought) && hasText(sold) && hasText(buyers) && hasText(sellers)
               && buyers->AsString() != QLatin1String("0") && sellers->AsString() != QLatin1String("0");
    };
    // Back from the last row to the `days`-th valid row from the end (the
    // first row when there are fewer).
    int start = trades.RecordCount();
    // The break comes before the decrement, so start stays on the row where the count reached
    // days. Example: days 20, valid rows 5..40 only, gives start 21. With fewer valid rows start
    // runs down to 0, and the line below lifts it to 1.
    for (int counted = 0; start >= 1; --start) {
        trades.SetRecNo(start);
        if (valid() && ++counted == days)
            break;
    }
    trades.SetRecNo(std::max(start, 1));
    int k = 0;
    for (; !trades.Eof() && k < days; trades.Next()) {
        if (!valid())
            continue;
        ++k;
        weights.push_back({k, date ? date->AsString() : QString(),
                           roundToTenth(CorrectFloat(bought->AsString()) / CorrectFloat(buyers->AsString())),
                           roundToTenth(CorrectFloat(sold->AsString()) / CorrectFloat(sellers->AsString()))});
    }
    return weights;
}

} // namespace insind
