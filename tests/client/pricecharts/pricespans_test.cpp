// The spans of the price chart: calendar months, the 168-hour week, and the
// walk over rows newest first, on an in-memory table.
#include "client/company/pricespans.h"
#include "common/errors.h"
#include "common/pdate.h"
#include "platform/data/dataset.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

using pricespans::PriceKind;

// The integer Persian date of a Gregorian day, the form that monthsBack and spanBound return.
qint64 dayOf(int y, int m, int d)
{
    return PersianToInt(GerToPersian(EncodeDate(y, m, d)));
}

// monthsBack keeps the day of the month when the target month has it, and otherwise takes that
// month's last day; the time of day never changes the result. For example, 31 May 2024 minus 3
// months lands in February, which has 29 days, giving 29 February 2024.
TEST(PriceSpans, MonthsKeepTheDayOrTakeTheShorterMonthsLast)
{
    const struct
    {
        int y, m, d;
        double hour;   // fraction of the day
        int months;
        int ey, em, ed;
    } cases[] = {
        {2024, 3, 31, 0.5, 1, 2024, 2, 29},    // leap February
        {2023, 3, 31, 0.1, 1, 2023, 2, 28},
        {2024, 5, 31, 0.9, 3, 2024, 2, 29},
        {2024, 10, 31, 0.0, 6, 2024, 4, 30},
        {2024, 8, 15, 0.99, 12, 2023, 8, 15},
        {2025, 2, 28, 0.3, 24, 2023, 2, 28},
        {2024, 1, 10, 0.4, 1, 2023, 12, 10},   // across the year
    };
    for (const auto &c : cases) {
        // EncodeDate gives the day as a number, and the fraction adds the time of day.
        const double now = EncodeDate(c.y, c.m, c.d) + c.hour;
        EXPECT_EQ(pricespans::monthsBack(now, c.months), dayOf(c.ey, c.em, c.ed))
            << c.y << "-" << c.m << "-" << c.d << " minus " << c.months;
    }
}

// Span 0 is the week: 3 March 2024 at any hour gives 25 February, seven days earlier and across
// the leap day.
TEST(PriceSpans, TheWeekIsSevenDaysWhateverTheTimeOfDay)
{
    for (double hour : {0.0, 0.0001, 0.5, 0.9999}) {
        const double now = EncodeDate(2024, 3, 3) + hour;
        EXPECT_EQ(pricespans::spanBound(now, pricespans::spans()[0]), dayOf(2024, 2, 25)) << hour;
    }
    // The table of the tabs.
    const int caps[] = {7, 50, 130, 250, 500};
    const int months[] = {0, 1, 3, 6, 12};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(pricespans::spans()[i].cap, caps[i]);
        EXPECT_EQ(pricespans::spans()[i].months, months[i]);
    }
    EXPECT_STREQ(pricespans::spans()[4].caption, "سالانه");
}

// closing and tclose are QVariant so a row can hold NULL or, for tclose, an empty string.
struct Row
{
    qint64 intDate;
    QVariant closing;
    QVariant tclose;
};

// Rows newest first, as the price query returns them.
void fill(qdata::DataSet &ds, const QList<Row> &rows)
{
    // The field order matches the order of the values AppendRecord gets below.
    ds.AddField(qdata::FieldDef::data(QStringLiteral("intDate"), qdata::FieldType::Integer));
    ds.AddField(qdata::FieldDef::string(QStringLiteral("date_per"), 10));
    ds.AddField(qdata::FieldDef::data(QStringLiteral("closing_price"), qdata::FieldType::LargeInt));
    ds.AddField(qdata::FieldDef::string(QStringLiteral("tclose"), 15));
    ds.CreateDataSet();
    for (const Row &r : rows)
        ds.AppendRecord({r.intDate, QStringLiteral("d%1").arg(r.intDate), r.closing, r.tclose});
}

// spanPoints takes the cap newest rows, numbers them from 1 oldest first, and then drops rows not
// strictly newer than bound; the kept rows keep their numbers. With cap 4 and bound 108 the window
// is 107..110, so 109 and 110 come out as x 3 and 4, and 109's NULL closing leaves its place
// empty.
TEST(PriceSpans, TheWalkLooksAtTheCapsNewestRowsOldestFirst)
{
    qdata::DataSet ds;
    fill(ds, {{110, 1100, QStringLiteral("1000")},
              {109, QVariant(), QStringLiteral("990.5")},
              {108, 1080, QString()},
              {107, 1070, QVariant()},
              {106, 1060, QStringLiteral("960")},
              {105, 1050, QStringLiteral("950")}});
    struct Expect
    {
        int x;
        double y;   // < 0: no price
        const char *label;
    };
    const struct
    {
        const char *what;
        qint64 bound;
        int cap;
        PriceKind kind;
        QList<Expect> points;
    } cases[] = {
        {"every row", 0, 500, PriceKind::Unadjusted,
         {{1, 1050, "d105"}, {2, 1060, "d106"}, {3, 1070, "d107"}, {4, 1080, "d108"}, {5, -1, ""}, {6, 1100, "d110"}}},
        {"strictly newer than the bound", 106, 500, PriceKind::Unadjusted,
         {{3, 1070, "d107"}, {4, 1080, "d108"}, {5, -1, ""}, {6, 1100, "d110"}}},
        {"the cap counts rows, newest first", 0, 3, PriceKind::Unadjusted,
         {{1, 1080, "d108"}, {2, -1, ""}, {3, 1100, "d110"}}},
        {"the tighter of the two", 108, 4, PriceKind::Unadjusted, {{3, -1, ""}, {4, 1100, "d110"}}},
        {"adjusted: null and empty leave the place empty", 0, 500, PriceKind::Adjusted,
         {{1, 950, "d105"}, {2, 960, "d106"}, {3, -1, ""}, {4, -1, ""}, {5, 990.5, "d109"}, {6, 1000, "d110"}}},
        {"nothing newer", 110, 500, PriceKind::Adjusted, {}},
    };
    for (const auto &c : cases) {
        const auto points = pricespans::spanPoints(ds, c.bound, c.cap, c.kind);
        // A count mismatch stops the case so the indexing below stays in range.
        ASSERT_EQ(points.size(), size_t(c.points.size())) << c.what;
        for (qsizetype i = 0; i < c.points.size(); ++i) {
            const Expect &e = c.points[i];
            EXPECT_EQ(points[size_t(i)].x, e.x) << c.what << " " << i;
            EXPECT_EQ(points[size_t(i)].label, QString::fromUtf8(e.label)) << c.what << " " << i;
            // A point without a price still takes its x, and its label is empty.
            if (e.y < 0)
                EXPECT_FALSE(points[size_t(i)].y.has_value()) << c.what << " " << i;
            else
                EXPECT_EQ(points[size_t(i)].y.value_or(-1), e.y) << c.what << " " << i;
        }
    }
}

// Parsing "12a" as an adjusted price raises EConvertError, while the unadjusted walk never reads
// tclose and returns the one row.
TEST(PriceSpans, AnAdjustedPriceThatIsNoNumberRaises)
{
    qdata::DataSet ds;
    fill(ds, {{10, 100, QStringLiteral("12a")}});
    EXPECT_THROW(pricespans::spanPoints(ds, 0, 7, PriceKind::Adjusted), EConvertError);
    EXPECT_EQ(pricespans::spanPoints(ds, 0, 7, PriceKind::Unadjusted).size(), 1u);
    // A dataset never created, with no fields, gives no points rather than an error.
    qdata::DataSet closed;
    EXPECT_TRUE(pricespans::spanPoints(closed, 0, 7, PriceKind::Unadjusted).empty());
}

} // namespace
