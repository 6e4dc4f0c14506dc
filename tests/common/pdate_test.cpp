/*
 * Tests conversion between day numbers and Persian calendar text, in both directions, and
 * conversion to and from Unix time. Day numbers come from EncodeDate. The parameterised suites
 * cover year and month boundaries, and PrintTo overloads make gtest name a failing case by its
 * date text. A round trip over every day of a span, a sweep of PersianToInt that must never
 * decrease, and hand-worked odd inputs pin the rules down.
 */
#include "common/errors.h"
#include "common/pdate.h"

#include <gtest/gtest.h>

#include <QDate>

#include <limits>

namespace {

// Day number of a Gregorian date at midnight; any fraction added to it is the time of day.
double day(int y, int m, int d)
{
    return EncodeDate(y, m, d);
}

struct GregorianCase {
    int y, m, d;
    const char *persian;
};

void PrintTo(const GregorianCase &c, std::ostream *os)
{
    *os << c.y << '-' << c.m << '-' << c.d;
}

class GerToPersianTest : public ::testing::TestWithParam<GregorianCase> {};

TEST_P(GerToPersianTest, FixedRule)
{
    const auto &c = GetParam();
    // The cases straddle the Persian new year: 2023-03-20 is the last day of 1401 and 2023-03-21
    // the first of 1402. Month 12 has 30 days in 1403 and 1407 but 29 in 1401 and 1402.
    EXPECT_EQ(GerToPersian(day(c.y, c.m, c.d)).toStdString(), c.persian);
    // The time of day plays no part.
    EXPECT_EQ(GerToPersian(day(c.y, c.m, c.d) + 0.99).toStdString(), c.persian);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, GerToPersianTest, ::testing::Values(
    GregorianCase{2023, 3, 20, "1401/12/29"}, GregorianCase{2023, 3, 21, "1402/01/01"},
    GregorianCase{2024, 3, 19, "1402/12/29"}, GregorianCase{2024, 3, 20, "1403/01/01"},
    GregorianCase{2024, 1, 1, "1402/10/11"}, GregorianCase{2024, 9, 21, "1403/06/31"},
    GregorianCase{2024, 9, 22, "1403/07/01"}, GregorianCase{2024, 12, 31, "1403/10/11"},
    GregorianCase{2025, 1, 1, "1403/10/12"}, GregorianCase{2025, 3, 20, "1403/12/30"},
    GregorianCase{2025, 3, 21, "1404/01/01"}, GregorianCase{2029, 3, 20, "1407/12/30"}));

TEST(GerToPersian, ValuesThatAreNoDateGiveTheTextOfDateTimeZero)
{
    const struct
    {
        const char *name;
        double value;
        const char *persian;
    } cases[] = {
        {"zero itself", 0, "1278/10/09"},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), "1278/10/09"},
        {"plus infinity", std::numeric_limits<double>::infinity(), "1278/10/09"},
        {"minus infinity", -std::numeric_limits<double>::infinity(), "1278/10/09"},
        {"past every integer", 1e300, "1278/10/09"},
        {"below every integer", -1e300, "1278/10/09"},
        {"the day after 9999-12-31", day(9999, 12, 31) + 1, "1278/10/09"},
        {"the day before 0001-01-01", day(1, 1, 1) - 1, "1278/10/09"},
        // The last and first dates still follow the rule.
        {"9999-12-31", day(9999, 12, 31) + 0.5, "9378/10/10"},
        {"0001-01-01", day(1, 1, 1), "-621/10/12"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GerToPersian(c.value).toStdString(), c.persian) << c.name;
}

struct PersianCase {
    const char *persian;
    const char *gregorian;
};

void PrintTo(const PersianCase &c, std::ostream *os)
{
    *os << '"' << c.persian << '"';
}

class PersiantoGerTest : public ::testing::TestWithParam<PersianCase> {};

TEST_P(PersiantoGerTest, KindZero)
{
    // Kind 0 gives the Gregorian date as yyyy/MM/dd.
    EXPECT_EQ(PersiantoGer(QString::fromUtf8(GetParam().persian), 0).toStdString(), GetParam().gregorian);
}

INSTANTIATE_TEST_SUITE_P(Boundaries, PersiantoGerTest, ::testing::Values(
    PersianCase{"1402/01/01", "2023/03/21"}, PersianCase{"1402/10/10", "2023/12/31"},
    PersianCase{"1402/10/11", "2024/01/01"}, PersianCase{"1403/10/11", "2024/12/31"},
    PersianCase{"1403/10/12", "2025/01/01"}, PersianCase{"1403/12/30", "2025/03/20"},
    PersianCase{"1402", "1970/01/01"}, PersianCase{"", "1970/01/01"},
    PersianCase{"1402/01/1", "2023/03/21"}));

TEST(PersiantoGer, KindOneUsesMonthAbbreviation)
{
    EXPECT_EQ(PersiantoGer(QStringLiteral("1402/10/11"), 1), QStringLiteral("2024 Jan 01"));
}

TEST(PersiantoGer, NonNumericPartsRaise)
{
    // A non-numeric part, or month 99, raises EConvertError here, whereas PersianToInt below
    // counts unreadable parts as zero and clamps the month.
    for (const char *text : {"abcd/01/01", "1402/xx/01", "1402/01/yy", "1402/99/01"})
        EXPECT_THROW(PersiantoGer(QString::fromLatin1(text), 0), EConvertError) << text;
}

TEST(PersiantoGer, RoundTripsEveryDayOfTheAgreedSpan)
{
    const QDate first(1993, 3, 21);
    const QDate last(2029, 3, 19);
    // Each day goes to Persian text and back. ASSERT stops at the first day that does not return
    // to its own Gregorian date and prints its Persian text.
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const double dt = day(d.year(), d.month(), d.day());
        const QString back = PersiantoGer(GerToPersian(dt), 0);
        ASSERT_EQ(back, d.toString(QStringLiteral("yyyy/MM/dd"))) << GerToPersian(dt).toStdString();
    }
}

struct IntCase {
    const char *persian;
    qint64 number;
};

void PrintTo(const IntCase &c, std::ostream *os)
{
    *os << '"' << c.persian << '"';
}

class PersianToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(PersianToIntTest, FixedRule)
{
    // Leap day 1403/12/30 and 1404/01/01 both give 45737, so this mapping is not one-to-one near
    // some year ends.
    EXPECT_EQ(PersianToInt(QString::fromUtf8(GetParam().persian)), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(Examples, PersianToIntTest, ::testing::Values(
    IntCase{"1402/01/01", 45007}, IntCase{"1401/12/29", 45005}, IntCase{"1403/10/12", 45659},
    IntCase{"1403/12/30", 45737}, IntCase{"1404/01/01", 45737},
    // A part that is not a number counts as zero; the month clamps to 1..12.
    IntCase{"1402/xx/01", 45007}, IntCase{"1402/01/zz", 45006}));

TEST(PersianToInt, OddTextCountsItsUnreadablePartsAsZero)
{
    // Worked by hand from the rule: x = y - 1278, base = 365x, leap = x div 4
    // (toward zero), rest = d + month offset + leap - 285; base + rest when
    // base > 0, else base - rest. Months outside 1..12 take the nearest month.
    const std::pair<const char *, qint64> cases[] = {
        {"", -465866},           // y 0, m 0, d 0: -466470 - (0 + 0 - 319 - 285)
        {"abcdefghij", -465866}, // no part is a number
        {"////////////", -465866},
        {"14o2/01/01", -465867}, // the year is not a number: y 0, d 1
        {"1402/01", 45006},      // no day: 45260 + (0 + 0 + 31 - 285)
        {"1402/1x/05", 45011},   // no month: as month 1, 45260 + (5 + 0 + 31 - 285)
        {"1402/13/01", 45343},   // as month 12: 45260 + (1 + 336 + 31 - 285)
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(PersianToInt(QString::fromLatin1(text)), expected) << text;
}

TEST(PersianToInt, NeverDecreasesFromOneDayToTheNext)
{
    // The loop's own leap rule, (y - 1275) mod 4 == 0, gives month 12 thirty days. Only a
    // non-decreasing sequence is required, because adjacent days may share a number.
    qint64 previous = PersianToInt(QStringLiteral("1370/01/01"));
    for (int y = 1370; y <= 1420; ++y) {
        const bool leap = (y - 1275) % 4 == 0;
        for (int m = 1; m <= 12; ++m) {
            const int days = m <= 6 ? 31 : (m <= 11 ? 30 : (leap ? 30 : 29));
            for (int d = 1; d <= days; ++d) {
                const QString text = QStringLiteral("%1/%2/%3").arg(y).arg(m, 2, 10, QLatin1Char('0')).arg(d, 2, 10, QLatin1Char('0'));
                const qint64 n = PersianToInt(text);
                ASSERT_GE(n, previous) << text.toStdString();
                previous = n;
            }
        }
    }
}

TEST(UnixTime, KnownInstantAndRoundTrip)
{
    const double newYear = day(2024, 1, 1);
    // 2024-01-01 at midnight is 1704067200 seconds after the Unix epoch, and UnixStartDate itself
    // must map to 0.
    EXPECT_EQ(DateTimeToUnix(newYear), 1704067200);
    EXPECT_DOUBLE_EQ(UnixToDateTime(1704067200), newYear);
    EXPECT_EQ(DateTimeToUnix(UnixStartDate), 0);
}

TEST(UnixTime, HalfSecondsRoundToEven)
{
    // 1/256 and 3/256 of a day are exactly 337.5 and 1012.5 seconds.
    EXPECT_EQ(DateTimeToUnix(UnixStartDate + 1.0 / 256), 338);
    EXPECT_EQ(DateTimeToUnix(UnixStartDate + 3.0 / 256), 1012);
}

TEST(UnixTime, OutOfRangeClamps)
{
    // Results beyond the signed 32-bit range saturate at its limits.
    EXPECT_EQ(DateTimeToUnix(1e9), std::numeric_limits<qint32>::max());
    EXPECT_EQ(DateTimeToUnix(-1e9), std::numeric_limits<qint32>::min());
}

} // namespace
