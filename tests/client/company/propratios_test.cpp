/*
 * Tests for loadRatioMatrices, which fills a value matrix and a label matrix indexed by ratio,
 * step and point from finance rows, and for the bounds of RatioMatrix itself. financeRows builds
 * rows in which every cell names its own ratio and period, so a loaded value shows exactly which
 * row it came from. The RatioLoader fixture loads a set and reads one step's labels or values
 * across all RatioPoints points; quartersBack feeds it consecutive quarters made with
 * stepBackPeriod. The walk cases show that step s takes every s-th quarter back from the newest
 * usable period, and labels keep counting back even where no row exists.
 */
#include "hubtestutil.h"

#include "client/company/propratios.h"

#include <gtest/gtest.h>

#include <ostream>

using hubtest::col;

namespace {

// Year and period are variants so that a case can pass a non-number or a null to test the skipping
// of unusable rows.
struct Period
{
    QVariant year;
    QVariant period;
};

// Finance rows, newest first as the ratio query orders them: CR holds
// "cr<year>-<period>", ROE holds "roe<year>-<period>" except where roeNull.
qdata::ResultSet financeRows(const QList<Period> &periods, const QList<int> &roeNull = {})
{
    qdata::ResultSet rs;
    rs.columns.append(col("NAMAD"));
    rs.columns.append(col("year"));
    rs.columns.append(col("period"));
    const RatioNames names = ratioColumnNames();
    // Ratio columns start at index 1, matching the matrix's one-based ratio index, so names[0]
    // gets no column here.
    for (int r = 1; r <= RatioCount; ++r)
        rs.columns.append(qdata::ColumnInfo{names[size_t(r)], qdata::FieldType::String, 0});
    for (int i = 0; i < periods.size(); ++i) {
        const QString tag = periods[i].year.toString() + QLatin1Char('-') + periods[i].period.toString();
        // A null year or period stays null instead of becoming an empty string, so the loader sees
        // a value that is truly missing.
        auto text = [](const QVariant &v) { return v.isNull() ? QVariant() : QVariant(v.toString()); };
        QVariantList row = {QStringLiteral("X"), text(periods[i].year), text(periods[i].period)};
        for (int r = 1; r <= RatioCount; ++r) {
            // Only the last ratio column, ROE, is nulled, and only in the row indexes listed in
            // roeNull.
            if (r == RatioCount && roeNull.contains(i))
                row.append(QVariant());
            else
                row.append(names[size_t(r)].toLower() + tag);
        }
        rs.rows.append(row);
    }
    return rs;
}

class RatioLoader : public ::testing::Test
{
protected:
    bool load(const qdata::ResultSet &rs)
    {
        finance.OpenWith(rs);
        // Each load refills the same two matrices, which lets a test check what a second load
        // leaves behind.
        return loadRatioMatrices(finance, ratioColumnNames(), ratio, ratio_date);
    }
    QStringList labels(int s) const
    {
        QStringList out;
        // Points run from 1 to RatioPoints inclusive because the matrix is one-based.
        for (int j = 1; j <= RatioPoints; ++j)
            out.append(ratio_date(1, s, j));
        return out;
    }
    QStringList values(int r, int s) const
    {
        QStringList out;
        for (int j = 1; j <= RatioPoints; ++j)
            out.append(ratio(r, s, j));
        return out;
    }

    qdata::DataSet finance;
    RatioMatrix ratio;
    RatioMatrix ratio_date;
};

QList<Period> quartersBack(int year, int period, int count)
{
    QList<Period> out;
    for (int i = 0; i < count; ++i) {
        out.append({year, period});
        // stepBackPeriod moves year and period back one quarter in place; the walk labels show
        // quarter 1 wrapping to quarter 4 of the year before.
        stepBackPeriod(year, period, 1);
    }
    return out;
}

QStringList split(const char *text)
{
    // Splits on single spaces, so an expected label string must not hold doubled spaces.
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

struct WalkCase
{
    int step;
    const char *labels;
};

void PrintTo(const WalkCase &c, std::ostream *os)
{
    *os << "step " << c.step;
}

class RatioWalks : public RatioLoader, public ::testing::WithParamInterface<WalkCase>
{
};

// The newest period in quarter 1.
TEST_P(RatioWalks, StepsBackFromTheNewestQuarter)
{
    // Sixty quarters reach far past the 45 that step 4 needs for its twelve points, so every
    // expected value has a row.
    ASSERT_TRUE(load(financeRows(quartersBack(1402, 1, 60))));
    const WalkCase &c = GetParam();
    EXPECT_EQ(labels(c.step), split(c.labels));
    QStringList expected;
    for (const QString &l : split(c.labels))
        expected.append(QStringLiteral("cr") + l);
    EXPECT_EQ(values(1, c.step), expected);
}

const WalkCase kWalks[] = {
    {1, "1402-1 1401-4 1401-3 1401-2 1401-1 1400-4 1400-3 1400-2 1400-1 1399-4 1399-3 1399-2"},
    {2, "1402-1 1401-3 1401-1 1400-3 1400-1 1399-3 1399-1 1398-3 1398-1 1397-3 1397-1 1396-3"},
    {3, "1402-1 1401-2 1400-3 1399-4 1399-1 1398-2 1397-3 1396-4 1396-1 1395-2 1394-3 1393-4"},
    {4, "1402-1 1401-1 1400-1 1399-1 1398-1 1397-1 1396-1 1395-1 1394-1 1393-1 1392-1 1391-1"},
};

INSTANTIATE_TEST_SUITE_P(Steps, RatioWalks, ::testing::ValuesIn(kWalks),
                         [](const auto &info) { return "Step" + std::to_string(info.param.step); });

TEST_F(RatioLoader, FewPeriodsLeaveEmptyValuesWithLabels)
{
    ASSERT_TRUE(load(financeRows({{1402, 3}, {1402, 2}, {1402, 1}})));
    // Labels keep stepping back past the last of the three rows, while the values beyond them stay
    // empty strings.
    EXPECT_EQ(labels(1), split("1402-3 1402-2 1402-1 1401-4 1401-3 1401-2 1401-1 1400-4 1400-3 1400-2 1400-1 1399-4"));
    QStringList expected = {"cr1402-3", "cr1402-2", "cr1402-1"};
    while (expected.size() < RatioPoints)
        expected.append(QString());
    EXPECT_EQ(values(1, 1), expected);
    // Step 4 finds only the newest period.
    EXPECT_EQ(ratio(2, 4, 1), QStringLiteral("qr1402-3"));
    EXPECT_EQ(ratio(2, 4, 2), QString());
    EXPECT_EQ(ratio_date(2, 4, 2), QStringLiteral("1401-3"));
}

TEST_F(RatioLoader, NullValueEmptiesOnlyItsCell)
{
    // Row 0 has a null ROE: only that cell is empty, while row 0's other ratios and row 1's ROE
    // still fill.
    ASSERT_TRUE(load(financeRows({{1402, 2}, {1402, 1}}, {0})));
    EXPECT_EQ(ratio(RatioCount, 1, 1), QString());
    EXPECT_EQ(ratio(1, 1, 1), QStringLiteral("cr1402-2"));
    EXPECT_EQ(ratio(RatioCount, 1, 2), QStringLiteral("roe1402-1"));
}

TEST_F(RatioLoader, FirstRowOfAPeriodWins)
{
    qdata::ResultSet rs = financeRows({{1402, 2}, {1402, 2}});
    // Column 3 is the first ratio column after NAMAD, year and period; changing it on the
    // duplicate row shows whether the later row overwrote the first.
    rs.rows[1][3] = QStringLiteral("second");
    ASSERT_TRUE(load(rs));
    EXPECT_EQ(ratio(1, 1, 1), QStringLiteral("cr1402-2"));
}

TEST_F(RatioLoader, UnusablePeriodsAreSkipped)
{
    // A row whose year is not a number cannot be the newest period.
    ASSERT_TRUE(load(financeRows({{"x", 4}, {1402, QVariant()}, {1401, 4}})));
    // The row with a null period is skipped as well, so the third row becomes the first point.
    EXPECT_EQ(ratio_date(1, 1, 1), QStringLiteral("1401-4"));
    EXPECT_EQ(ratio(1, 1, 1), QStringLiteral("cr1401-4"));
}

TEST_F(RatioLoader, NoRowsEmptiesValuesAndKeepsLabels)
{
    ASSERT_TRUE(load(financeRows({{1402, 2}})));
    // A second load with no rows returns false and clears every value, while the labels from the
    // earlier load stay as they were.
    ASSERT_FALSE(load(financeRows({})));
    EXPECT_TRUE(ratio.allEmpty());
    EXPECT_EQ(ratio_date(1, 1, 1), QStringLiteral("1402-2"));
}

TEST(RatioMatrix, RefusesIndexesOutsideItsBounds)
{
    RatioMatrix m;
    // Index 0 and any index past the last ratio, step or point throw std::out_of_range instead of
    // reaching outside the storage.
    EXPECT_THROW(m(0, 1, 1), std::out_of_range);
    EXPECT_THROW(m(16, 1, 1), std::out_of_range);
    EXPECT_THROW(m(1, 5, 1), std::out_of_range);
    EXPECT_THROW(m(1, 1, 13), std::out_of_range);
    // The largest valid triple can be written and read back, and the neighbouring cell still reads
    // as an empty QString.
    m(15, 4, 12) = QStringLiteral("v");
    EXPECT_EQ(m(15, 4, 12), QStringLiteral("v"));
    EXPECT_EQ(m(15, 4, 11), QString());
}

} // namespace
