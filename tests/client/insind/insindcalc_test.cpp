/*
 * Checks the trade-flow calculations: the correlation of paired values and the label built from it
 * with weak, medium and strong bands, linear rescaling with one-decimal rounding, and the per-day
 * buy and sell weights read from a DataSet. The weight tests fill a DataSet from an in-memory
 * ResultSet with a date column and four columns sharing the prefix passed to orderWeights. All
 * values go in as strings, so the conversion to numbers and the errors it can raise are covered as
 * well.
 */
#include "client/company/insindcalc.h"

#include "common/errors.h"
#include "platform/data/dataset.h"

#include <gtest/gtest.h>

#include <cmath>

using insind::correlation;
using insind::correlationText;

namespace {

// Pairs are taken up to the length of x, so y must be at least as long.
std::vector<std::pair<double, double>> pairsOf(const std::vector<double> &x, const std::vector<double> &y)
{
    std::vector<std::pair<double, double>> pairs;
    for (size_t i = 0; i < x.size(); ++i)
        pairs.emplace_back(x[i], y[i]);
    return pairs;
}

// A label is this prefix, then the number, then one of the three band texts.
const QString kPrefix = QStringLiteral("    ضریب همبستگی بین تغییرات حقیقی و قیمت سهام: ");
const QString kWeak = QStringLiteral(" (نشان دهنده همبستگی ضعیف)");
const QString kMedium = QStringLiteral(" (نشان دهنده همبستگی متوسط)");
const QString kStrong = QStringLiteral(" (نشان دهنده همبستگی قوی)");

} // namespace

// Expected values from python3's statistics.correlation on the same pairs.
TEST(TradeFlowCorrelation, MatchesAnIndependentComputation)
{
    struct Case
    {
        const char *name;
        std::vector<double> x, y;
        double r;
    };
    const Case cases[] = {
        {"perfect", {1, 2, 3, 4}, {2, 4, 6, 8}, 1.0},
        {"strong negative", {1, 2, 3, 4, 5}, {4, 8, 2, 1, 0}, -0.75},
        {"falling", {1, 2, 3, 4, 5}, {5, 4.5, 2, 2.5, 1}, -0.9325048082403138},
        {"medium", {10, 20, 30, 40, 50, 60}, {3, 1, 4, 1, 5, 9}, 0.6961696279091429},
        // Large values with small spread: a one-pass formula loses every digit here.
        {"offset", {1000000000, 1000000001, 1000000002, 1000000003}, {1, 3, 2, 4}, 0.8},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(correlation(pairsOf(c.x, c.y)), c.r, 1e-9) << c.name;
}

TEST(TradeFlowCorrelation, TooFewPairsOrNoVarianceGiveZero)
{
    // Fewer than three pairs, or no spread in x or in y, gives 0 instead of a division by zero;
    // values near the double's limit must not produce NaN.
    EXPECT_EQ(correlation({}), 0);
    EXPECT_EQ(correlation(pairsOf({1, 2}, {5, 9})), 0);
    EXPECT_EQ(correlation(pairsOf({3, 3, 3, 3}, {1, 2, 3, 4})), 0);
    EXPECT_EQ(correlation(pairsOf({1, 2, 3, 4}, {7, 7, 7, 7})), 0);
    EXPECT_FALSE(std::isnan(correlation(pairsOf({1, 2, 3}, {1e308, -1e308, 1e308}))));
}

TEST(TradeFlowCorrelation, LabelTextAndBands)
{
    struct Case
    {
        double r;
        const char *shown;
        QString band;
    };
    // The shown number is rounded to two decimals with trailing zeros dropped, but the band is
    // chosen on the unrounded magnitude: 0.296 shows as 0.3 yet stays weak, and -0.5 is medium.
    const Case cases[] = {
        {0, "0", kWeak},
        {0.29, "0.29", kWeak},
        {0.296, "0.3", kWeak},      // between the bands: the lower one
        {0.3, "0.3", kMedium},
        {-0.5, "-0.5", kMedium},
        {0.6902684899626333, "0.69", kMedium},
        {0.696, "0.7", kMedium},    // between the bands: the lower one
        {0.7, "0.7", kStrong},
        {-0.75, "-0.75", kStrong},
        {1, "1", kStrong},
    };
    for (const Case &c : cases)
        EXPECT_EQ(correlationText(c.r).toStdString(), (kPrefix + QLatin1String(c.shown) + c.band).toStdString()) << c.r;
}

TEST(TradeFlowScale, RescaleAndFlatRanges)
{
    // Maps v from [lo, hi] onto the target range: 5 in 0..10 becomes 150 in 100..200, and 1500 in
    // 1000..2000 becomes 10 in -40..60.
    EXPECT_EQ(insind::rescale(0, 10, 5, 100, 200), 150);
    EXPECT_EQ(insind::rescale(0, 10, 10, 100, 200), 200);
    EXPECT_EQ(insind::rescale(1000, 2000, 1500, -40, 60), 10);
    // A flat range draws at the middle of the target range instead of dividing by zero.
    EXPECT_EQ(insind::rescale(1500, 1500, 1500, -40, 60), 10);
    // The midpoint of 0..5 is 2.5, which rounds half to even to 2.
    EXPECT_EQ(insind::rescale(7, 7, 123, 0, 5), 2);   // 2.5 to even
}

TEST(TradeFlowScale, WeightsRoundToOneDecimalHalvesAway)
{
    // 9/4 = 2.25 rounds away from zero to 2.3.
    EXPECT_EQ(insind::roundToTenth(9.0 / 4), 2.3);
    EXPECT_EQ(insind::roundToTenth(10.0 / 4), 2.5);
    EXPECT_EQ(insind::roundToTenth(1.0 / 3), 0.3);
    EXPECT_EQ(insind::roundToTenth(2.0 / 3), 0.7);
    EXPECT_EQ(insind::roundToTenth(100), 100);
}

namespace {

qdata::ColumnInfo col(const char *name)
{
    // Every column is typed as a string 20 wide, so orderWeights has to convert each value to a
    // number.
    return {QString::fromLatin1(name), qdata::FieldType::String, 20};
}

// One trade row: date, individual bought volume, buyers, sold volume, sellers.
QList<QVariant> day(int n, QVariant kharid, QVariant kharidTedad, QVariant forush, QVariant forushTedad)
{
    // Day numbers are padded to two digits, so the dates sort as text in day order.
    return {QStringLiteral("1403/01/%1").arg(n, 2, 10, QLatin1Char('0')), kharid, kharidTedad, forush, forushTedad};
}

void openTrades(qdata::DataSet &ds, const QList<QList<QVariant>> &rows)
{
    qdata::ResultSet rs;
    rs.columns = {col("date_per"), col("haghighi_kharid"), col("haghighi_kharid_tedad"), col("haghighi_forush"),
                  col("haghighi_forush_tedad")};
    rs.rows = rows;
    ds.OpenWith(rs);
}

} // namespace

TEST(TradeFlowWeights, TheLastTwentyValidDaysInDateOrder)
{
    qdata::DataSet ds;
    QList<QList<QVariant>> rows;
    // On day i the bought volume is i*100 from 4 buyers and the sold volume i*10 from 3 sellers.
    for (int i = 1; i <= 25; ++i)
        rows << day(i, QString::number(i * 100), QStringLiteral("4"), QString::number(i * 10), QStringLiteral("3"));
    openTrades(ds, rows);
    const auto w = insind::orderWeights(ds, QStringLiteral("haghighi"));
    // Only the last 20 of the 25 days are kept: days 6 to 25, numbered 1 to 20.
    ASSERT_EQ(w.size(), 20u);
    EXPECT_EQ(w.front().position, 1);
    EXPECT_EQ(w.front().label, QStringLiteral("1403/01/06"));
    EXPECT_EQ(w.front().buy, 150);          // 600 / 4
    EXPECT_EQ(w.front().sell, 20);          // 60 / 3
    EXPECT_EQ(w.back().position, 20);
    EXPECT_EQ(w.back().label, QStringLiteral("1403/01/25"));
    // 250/3 = 83.33, which rounds to 83.3.
    EXPECT_EQ(w.back().sell, 83.3);         // 250 / 3
}

TEST(TradeFlowWeights, DaysWithoutBuyersSellersOrValuesGetNoBar)
{
    qdata::DataSet ds;
    // Day 2 has no buyers, day 3 no sellers, day 4 a null volume and day 5 an empty count; these
    // four are dropped, and the two days left are numbered 1 and 2.
    openTrades(ds, {day(1, QStringLiteral("9"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("2")),
                    day(2, QStringLiteral("9"), QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("2")),
                    day(3, QStringLiteral("9"), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("0")),
                    day(4, QVariant(), QStringLiteral("4"), QStringLiteral("5"), QStringLiteral("2")),
                    day(5, QStringLiteral("9"), QString(), QStringLiteral("5"), QStringLiteral("2")),
                    day(6, QStringLiteral("7"), QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("4"))});
    const auto w = insind::orderWeights(ds, QStringLiteral("haghighi"));
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].label, QStringLiteral("1403/01/01"));
    EXPECT_EQ(w[0].buy, 2.3);               // 9 / 4 = 2.25
    EXPECT_EQ(w[0].sell, 2.5);
    EXPECT_EQ(w[1].position, 2);
    EXPECT_EQ(w[1].label, QStringLiteral("1403/01/06"));
    EXPECT_EQ(w[1].buy, 3.5);
    EXPECT_EQ(w[1].sell, 0.3);              // 1 / 4 = 0.25
}

TEST(TradeFlowWeights, AValueThatIsNoNumberRaises)
{
    qdata::DataSet ds;
    openTrades(ds, {day(1, QStringLiteral("9"), QStringLiteral("x4"), QStringLiteral("5"), QStringLiteral("2"))});
    // "x4" cannot be converted, so EConvertError is thrown rather than the day being skipped.
    EXPECT_THROW(insind::orderWeights(ds, QStringLiteral("haghighi")), EConvertError);
    qdata::DataSet empty;
    openTrades(empty, {});
    // A DataSet with no rows gives an empty result, not an error.
    EXPECT_TRUE(insind::orderWeights(empty, QStringLiteral("haghighi")).empty());
}
