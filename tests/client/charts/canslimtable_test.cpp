// The figures of the quarterly-growth window from rows in hand.
#include "client/company/canslimtable.h"
#include "platform/ui/charts/colors.h"

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

using Row = CanslimTable::Row;

// Builds a Row. nullopt for net or canslim gives a null field, as a database null would. value is
// the annual profit text and is empty by default.
Row row(const char *year, const char *period, std::optional<const char *> net, std::optional<const char *> canslim,
        const char *value = "")
{
    return {QString::fromLatin1(year), QString::fromLatin1(period),
            net ? std::optional<QString>(QString::fromLatin1(*net)) : std::nullopt,
            canslim ? std::optional<QString>(QString::fromLatin1(*canslim)) : std::nullopt, QString::fromLatin1(value)};
}

TEST(CanslimTable, MoreThanTenYearsKeepsTheNewestTen)
{
    QList<Row> rows;
    // Twelve years, 1396 to 1407. Only the newest ten, 1398 to 1407, should survive, each in the
    // column of its position starting at 1.
    for (int y = 1396; y <= 1407; ++y)
        rows.append(row(QByteArray::number(y).constData(), "1", "100", "5"));
    const CanslimTable t = CanslimTable::build(rows, true);
    ASSERT_EQ(t.yearCount(), 10);
    EXPECT_EQ(t.cell(1, 1).text, QStringLiteral("1398"));
    EXPECT_EQ(t.cell(9, 1).text, QStringLiteral("1406"));
    EXPECT_EQ(t.cell(10, 1).text, QStringLiteral("1407"));   // charts only
    const auto bars = t.bars(1);
    ASSERT_EQ(bars.size(), 10);
    EXPECT_EQ(bars.last().label, QStringLiteral("1407"));
    // The tenth bar takes the last position colour, black.
    EXPECT_EQ(bars.last().color, QColor(Qt::black));   // the tenth colour, 0
}

TEST(CanslimTable, RowsWithABadPeriodAreSkipped)
{
    // Only periods 1 to 4 count, so the rows with 5, 0, "x" and 9 are dropped. 1401 had only
    // period 9 and disappears, leaving 1400 and 1402 as columns 1 and 2.
    const CanslimTable t = CanslimTable::build(
        {row("1400", "1", "100", "5"), row("1400", "5", "999", "5"), row("1400", "0", "999", "5"),
         row("1400", "x", "999", "5"), row("1401", "9", "999", "5"), row("1402", "2", "300", "-5")},
        true);
    ASSERT_EQ(t.yearCount(), 2);   // 1401 has no usable row
    EXPECT_EQ(t.cell(1, 1).text, QStringLiteral("1400"));
    EXPECT_EQ(t.cell(2, 1).text, QStringLiteral("1402"));
    EXPECT_EQ(t.cell(1, 2).text, QStringLiteral("100"));
    // 1400 has only its first quarter, so every row from the second quarter down stays empty.
    for (int r = 4; r < CanslimTable::RowCount; ++r)
        EXPECT_TRUE(t.cell(1, r).text.isEmpty()) << r;
    EXPECT_EQ(t.cell(2, 4).text, QStringLiteral("300"));
    // Row 4 is the second quarter's profit. Its growth of -5 turns the cell pink.
    EXPECT_EQ(t.cell(2, 4).background, CanslimTable::Pink);
}

TEST(CanslimTable, GrowthThatIsNotANumberIsUncolouredAndUnmarked)
{
    const struct
    {
        std::optional<const char *> canslim;
        QColor cell;
        const char *growthCell;
        const char *mark;
    } cases[] = {
        {"12", CanslimTable::Green, "%12", "1,250\r\nرشد:%12"},
        {"-3", CanslimTable::Pink, "%-3", "1,250\r\nرشد:%-3"},
        {"0", Qt::white, "%0", "1,250\r\nرشد:%0"},
        {"abc", Qt::white, "", "1,250\r\nرشد:_"},
        {"", Qt::white, "", "1,250\r\nرشد:_"},
        {std::nullopt, Qt::white, "", "1,250\r\nرشد:_"},
    };
    for (const auto &c : cases) {
        const CanslimTable t = CanslimTable::build({row("1400", "1", "1250", c.canslim)}, true);
        EXPECT_EQ(t.cell(1, 2).text, QStringLiteral("1,250"));
        EXPECT_EQ(t.cell(1, 2).background, c.cell) << c.canslim.value_or("null");
        EXPECT_EQ(t.cell(1, 3).text, QString::fromUtf8(c.growthCell));
        EXPECT_EQ(t.bars(1).at(0).mark, QString::fromUtf8(c.mark));
    }
}

// Rows 10 and 11 hold the annual profit, taken from each year's fourth-period value, and its
// growth. For example, (4,500,000,000 - 3,000,000,000) / 3,000,000,000 gives %50, which needs
// 64-bit arithmetic.
TEST(CanslimTable, AnnualProfitsInSixtyFourBits)
{
    // Beyond 32 bits: 3,000,000,000 to 4,500,000,000 is 50% growth.
    const CanslimTable t = CanslimTable::build(
        {row("1400", "4", "1", "1", "3000000000"), row("1401", "4", "1", "1", "4500000000"),
         row("1402", "4", "1", "1", ""), row("1403", "4", "1", "1", "100")},
        true);
    EXPECT_EQ(t.cell(1, 10).text, QStringLiteral("3,000,000,000"));
    EXPECT_TRUE(t.cell(1, 11).text.isEmpty());
    EXPECT_EQ(t.cell(2, 11).text, QStringLiteral("%50"));
    EXPECT_EQ(t.cell(2, 11).background, CanslimTable::Green);
    // A year without its profit: no growth for it, none for the next.
    EXPECT_TRUE(t.cell(3, 10).text.isEmpty());
    EXPECT_TRUE(t.cell(3, 11).text.isEmpty());
    EXPECT_TRUE(t.cell(4, 11).text.isEmpty());
    // bars(5) is the annual chart; its second bar is 1401's profit.
    EXPECT_DOUBLE_EQ(t.bars(5).at(1).value, 4500000000.0);
    // The local path has no annual rows.
    const CanslimTable local = CanslimTable::build({row("1400", "4", "1", "1", "3000000000")}, false);
    EXPECT_TRUE(local.cell(1, 10).text.isEmpty());
}

TEST(CanslimTable, MarkRules)
{
    const struct
    {
        const char *mark;
        bool hidden;
        QColor background;
    } cases[] = {
        {"\r\nرشد:_", true, QColor()},
        {"1,250\r\nرشد:_", false, QColor()},
        {"1,250\r\nرشد:%18", false, CanslimTable::Green},
        {"-1,234,567\r\nرشد:%-40", false, CanslimTable::Pink},
        {"1,250\r\nرشد:%-2", false, CanslimTable::Pink},
        {"-5\r\nرشد:%3", false, CanslimTable::Pink},
    };
    for (const auto &c : cases) {
        const QString mark = QString::fromUtf8(c.mark);
        EXPECT_EQ(CanslimTable::markHidden(mark), c.hidden) << c.mark;
        EXPECT_EQ(CanslimTable::markBackground(mark), c.background) << c.mark;
    }
    // The two colours must equal these exact BGR values.
    EXPECT_EQ(qchart::toBgr(CanslimTable::Green), 0x2FFFADu);
    EXPECT_EQ(qchart::toBgr(CanslimTable::Pink), 0xCBC0FFu);
}

} // namespace
