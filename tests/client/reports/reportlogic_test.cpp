// The date texts and ranges of the report and comparison windows, and the
// report arrivals picked from a companies dataset, without a server.
#include "client/screening/daterange.h"
#include "client/screening/quarvelhistory.h"
#include "client/screening/reportarrivals.h"
#include "common/errors.h"
#include "platform/data/dataset.h"
#include "platform/data/resultset.h"

#include <gtest/gtest.h>

#include <QDateTime>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The Unix time of a Gregorian day and time read on the local clock as if it
// were UTC, computed by Qt, not by the calendar helpers.
qint64 unixOf(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    // Building the time as UTC applies no local offset. For example, unixOf(2024, 1, 1) is
    // 1704067200 and unixOf(2024, 1, 1, 23, 59, 59) is 1704153599.
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC).toSecsSinceEpoch();
}

struct CompareCase
{
    const char *a;
    const char *b;
    // The expected sign of the comparison: -1, 0 or 1.
    int expected;
};

class CompareDates : public ::testing::TestWithParam<CompareCase>
{
};

TEST_P(CompareDates, OrdersByYearMonthDay)
{
    const CompareCase &c = GetParam();
    const int got = daterange::compareDates(QString::fromLatin1(c.a), QString::fromLatin1(c.b));
    // compareDates may return any magnitude; (got > 0) - (got < 0) reduces it to -1, 0 or 1.
    EXPECT_EQ((got > 0) - (got < 0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompareDates,
    ::testing::Values(
        // The two days share one day number; as dates they differ.
        CompareCase{"1403/12/30", "1404/01/01", -1}, CompareCase{"1404/01/01", "1403/12/30", 1},
        CompareCase{"1402/05/09", "1402/05/09", 0}, CompareCase{"1402/12/01", "1403/01/01", -1},
        CompareCase{"1402/02/31", "1402/03/01", -1}, CompareCase{"1402/03/02", "1402/03/10", -1},
        CompareCase{"1405/01/01", "1399/12/29", 1}));

TEST(DateRange, DateTextPadsMonthAndDay)
{
    // Month and day are padded to two digits: 1398, 4, 9 gives "1398/04/09".
    EXPECT_EQ(daterange::dateText(1398, 4, 9), QStringLiteral("1398/04/09"));
    EXPECT_EQ(daterange::dateText(1402, 12, 30), QStringLiteral("1402/12/30"));
    EXPECT_EQ(daterange::dateText(1405, 1, 1), QStringLiteral("1405/01/01"));
}

TEST(DateRange, PartsOfATextAndNonNumbers)
{
    EXPECT_EQ(daterange::yearOf(QStringLiteral("1403/07/21")), 1403);
    EXPECT_EQ(daterange::monthOf(QStringLiteral("1403/07/21")), 7);
    EXPECT_EQ(daterange::dayOf(QStringLiteral("1403/07/21")), 21);
    // A year part that is not a number gives 0 rather than an exception.
    EXPECT_EQ(daterange::yearOf(QStringLiteral("abcd/07/21")), 0);
}

TEST(DateRange, YearLimitFollowsTodayPastTheDesignLimit)
{
    // The result is the design limit unless today's year is past it. "1406/01/01" lifts the result
    // to 1406, while "1405/12/29" keeps it at 1405.
    EXPECT_EQ(daterange::yearUpperLimit(1405, QStringLiteral("1403/05/01")), 1405);
    EXPECT_EQ(daterange::yearUpperLimit(1405, QStringLiteral("1405/12/29")), 1405);
    EXPECT_EQ(daterange::yearUpperLimit(1405, QStringLiteral("1406/01/01")), 1406);
    EXPECT_EQ(daterange::yearUpperLimit(1405, QStringLiteral("1411/03/15")), 1411);
}

struct BoundCase
{
    // A Persian date and the Gregorian day it should fall on.
    const char *persian;
    int y, m, d;
};

class DayBounds : public ::testing::TestWithParam<BoundCase>
{
};

TEST_P(DayBounds, FromMidnightToTheLastSecond)
{
    const BoundCase &c = GetParam();
    const QString date = QString::fromLatin1(c.persian);
    EXPECT_EQ(daterange::unixStartOfDay(date), unixOf(c.y, c.m, c.d));
    // The end is start + 86399, the day's last second.
    EXPECT_EQ(daterange::unixEndOfDay(date), unixOf(c.y, c.m, c.d, 23, 59, 59));
}

// "1403/12/30" and "1404/01/01" fall on consecutive Gregorian days, 2025-03-20 and 2025-03-21.
INSTANTIATE_TEST_SUITE_P(Cases, DayBounds,
                         ::testing::Values(BoundCase{"1402/10/11", 2024, 1, 1}, BoundCase{"1388/05/10", 2009, 8, 1},
                                           BoundCase{"1403/12/30", 2025, 3, 20}, BoundCase{"1404/01/01", 2025, 3, 21},
                                           BoundCase{"1398/04/09", 2019, 6, 30}));

TEST(DateRange, UnreadableDateRaises)
{
    // A date with non-digit characters raises EConvertError rather than returning a time.
    EXPECT_THROW(daterange::unixStartOfDay(QStringLiteral("14xx/01/01")), EConvertError);
}

TEST(DateRange, ArrivalTextKeepsTheLocalClock)
{
    // Converts Unix seconds to the Persian date and time of day without a zone shift: 2024-01-01
    // 13:05:09 gives "1402/10/11 13:05:09".
    EXPECT_EQ(daterange::arrivalText(unixOf(2024, 1, 1)), QStringLiteral("1402/10/11 00:00:00"));
    EXPECT_EQ(daterange::arrivalText(unixOf(2024, 1, 1, 13, 5, 9)), QStringLiteral("1402/10/11 13:05:09"));
    EXPECT_EQ(daterange::arrivalText(unixOf(2025, 3, 20, 23, 59, 59)), QStringLiteral("1403/12/30 23:59:59"));
}

// ---------------------------------------------------------------- arrivals

qdata::ResultSet companyRows(const QList<QVariantList> &rows)
{
    qdata::ResultSet rs;
    // The five columns arrivals reads. The _upd columns hold Unix seconds as LargeInt, and the
    // _rep columns hold report dates.
    rs.columns = {{QStringLiteral("namad"), qdata::FieldType::String, 0},
                  {QStringLiteral("last_month_rep"), qdata::FieldType::String, 0},
                  {QStringLiteral("last_month_upd"), qdata::FieldType::LargeInt, 0},
                  {QStringLiteral("last_season_rep"), qdata::FieldType::String, 0},
                  {QStringLiteral("last_season_upd"), qdata::FieldType::LargeInt, 0}};
    rs.rows = rows;
    return rs;
}

QStringList symbolsOf(const QList<reports::Arrival> &list)
{
    QStringList out;
    for (const reports::Arrival &a : list)
        out << a.namad;
    return out;
}

class Arrivals : public ::testing::Test
{
protected:
    // Five companies whose arrival times sit just inside or just outside [from, to], with a few
    // null values.
    void SetUp() override
    {
        // A null QVariant, which the dataset stores as a null field.
        const QVariant none;
        // Worked through for from..to: AAA's monthly time is from - 1 (out) and its interim time
        // is from (in). BBB has from (in) and to + 1 (out). CCC has to (in) and null. DDD has null
        // and to (in). EEE is out on both.
        companies.OpenWith(companyRows({
            {"AAA", "1402/09/30", from - 1, "1402/06/31", from},
            {"BBB", "1402/09/30", from, "1402/06/31", to + 1},
            {"CCC", "1402/08/30", to, "1402/06/31", none},
            {"DDD", none, none, "1402/03/31", to},
            {"EEE", "1402/09/30", to + 1, "1402/06/31", from - 1},
        }));
    }

    // One whole day from midnight to 23:59:59; both bounds count as inside.
    const qint64 from = unixOf(2024, 1, 1);
    const qint64 to = unixOf(2024, 1, 1, 23, 59, 59);
    qdata::DataSet companies;
};

TEST_F(Arrivals, BoundsAreInsideAndNullsAreLeftOut)
{
    EXPECT_EQ(symbolsOf(reports::arrivals(companies, reports::Kind::Monthly, from, to)),
              (QStringList{"BBB", "CCC"}));
    // The interim pick uses the last_season columns; AAA and DDD fall inside while BBB and EEE do
    // not.
    EXPECT_EQ(symbolsOf(reports::arrivals(companies, reports::Kind::Interim, from, to)),
              (QStringList{"AAA", "DDD"}));
}

TEST_F(Arrivals, RowsCarryTheirOwnDateAndArrival)
{
    const QList<reports::Arrival> monthly = reports::arrivals(companies, reports::Kind::Monthly, from, to);
    ASSERT_EQ(monthly.size(), 2);
    EXPECT_EQ(monthly[0].reportDate, QStringLiteral("1402/09/30"));
    EXPECT_EQ(monthly[0].arrivalText, QStringLiteral("1402/10/11 00:00:00"));
    EXPECT_EQ(monthly[1].reportDate, QStringLiteral("1402/08/30"));
    // CCC's arrival is exactly `to`, shown as the day's last second.
    EXPECT_EQ(monthly[1].arrivalText, QStringLiteral("1402/10/11 23:59:59"));
}

TEST_F(Arrivals, WatchListInListOrderBothKinds)
{
    // Results follow the list's order, not the dataset's. ZZZ is not in the dataset and is
    // skipped, and count() is monthly plus interim: 2 + 2 = 4.
    const reports::ListReports found =
        reports::listReports({"DDD", "ZZZ", "CCC", "BBB", "AAA"}, companies, from, to);
    EXPECT_EQ(symbolsOf(found.monthly), (QStringList{"CCC", "BBB"}));
    EXPECT_EQ(symbolsOf(found.interim), (QStringList{"DDD", "AAA"}));
    EXPECT_EQ(found.count(), 4);
}

TEST_F(Arrivals, EmptyListAndClosedDatasetFindNothing)
{
    EXPECT_EQ(reports::listReports({}, companies, from, to).count(), 0);
    qdata::DataSet closed;
    // A dataset never opened gives an empty list.
    EXPECT_TRUE(reports::arrivals(closed, reports::Kind::Monthly, from, to).isEmpty());
}

TEST(ReportLine, CountsWithItsTexts)
{
    // The number is placed into the line as given, followed by its closing word.
    EXPECT_EQ(reports::listReportsLine(3),
              QStringLiteral("بروزرسانی ها در اطلاعات گزارش عملکرد ماهانه و صورتهای مالی میاندوره ای Tessavar من: 3 مورد"));
}

// ---------------------------------------------------------------- two-date comparison

TEST(ComparisonPattern, OneCharacterPerBox)
{
    // One character per box in order: '1' for a checked box and '_' for an unchecked one.
    EXPECT_EQ(quarvelhistory::criteriaPattern({true, true, true, true, true, true, true}), QStringLiteral("1111111"));
    EXPECT_EQ(quarvelhistory::criteriaPattern({false, false, false, false, false, false, false}),
              QStringLiteral("_______"));
    EXPECT_EQ(quarvelhistory::criteriaPattern({true, false, false, false, false, false, false}),
              QStringLiteral("1______"));
    EXPECT_EQ(quarvelhistory::criteriaPattern({false, false, false, false, true, false, true}),
              QStringLiteral("____1_1"));
}

TEST(ComparisonRows, ColoursByMembershipInTheOtherDate)
{
    const QColor pink(255, 192, 203);
    const QColor yellowGreen(173, 255, 47);
    const QColor white(255, 255, 255);
    // Row 0 holds the two dates, row 1 the counts, and each following row one symbol of each
    // date's list.
    const auto rows = quarvelhistory::comparisonRows(QStringLiteral("1400/03/10"), QStringLiteral("1400/05/20"),
                                                     {"A", "B", "c"}, {"B", "C", "D", "E"});
    // 4 symbols in the longer list plus 2 header rows gives 6 rows.
    ASSERT_EQ(rows.size(), 6); // the longer list + 2
    EXPECT_EQ(rows[0][0].text, QStringLiteral("1400/03/10"));
    EXPECT_EQ(rows[0][1].text, QStringLiteral("1400/05/20"));
    EXPECT_TRUE(rows[0][0].centred);
    EXPECT_EQ(rows[1][0].text, QStringLiteral("تعداد: 3"));
    EXPECT_EQ(rows[1][1].text, QStringLiteral("تعداد: 4"));
    EXPECT_TRUE(rows[1][1].bold);
    // The count cells are bold on a yellow background.
    EXPECT_EQ(rows[1][1].colour, QColor(255, 255, 0));
    struct Expect
    {
        int row, column;
        const char *text;
        QColor colour;
    };
    // Pink marks a first-date symbol missing from the second list, yellow-green a second-date
    // symbol missing from the first, and white a symbol found in both or a blank filler cell.
    const Expect cells[] = {
        {2, 0, "A", pink},        {3, 0, "B", white},       {4, 0, "c", pink}, // case-sensitive: "c" is not "C"
        {5, 0, "", white},        {2, 1, "B", white},       {3, 1, "C", yellowGreen},
        {4, 1, "D", yellowGreen}, {5, 1, "E", yellowGreen},
    };
    for (const Expect &e : cells) {
        const quarvelhistory::Cell &cell = rows[e.row][size_t(e.column)];
        EXPECT_EQ(cell.text, QString::fromLatin1(e.text)) << e.row << "," << e.column;
        EXPECT_EQ(cell.colour, e.colour) << e.row << "," << e.column;
        EXPECT_FALSE(cell.bold);
    }
}

TEST(ComparisonRows, EmptyDatesShowOnlyTheirCounts)
{
    // With both lists empty, only the date row and the count row remain.
    const auto rows = quarvelhistory::comparisonRows(QStringLiteral("1400/03/10"), QStringLiteral("1400/05/20"), {}, {});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1][0].text, QStringLiteral("تعداد: 0"));
    EXPECT_EQ(rows[1][1].text, QStringLiteral("تعداد: 0"));
}

} // namespace
