/*
 * Tests the number and text helpers: padding an integer to a width, parsing floats under either
 * decimal separator, scaling large numbers by powers of a thousand, grouping digits by three, a
 * linear map between ranges, list lookup and random codes. CorrectFloatTest restores both global
 * separators after each test, because its cases change them and later tests would otherwise
 * inherit those settings.
 */
#include "common/errors.h"
#include "common/func1.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

TEST(SetIntLength, PadsAndKeepsTheLastCharacters)
{
    // setIntLength keeps only the last width characters, so 123 at width 2 gives "23" and 100
    // gives "00", while 5 is padded on the left to "05". Width 0 yields an empty string.
    const std::pair<float, const char *> cases[] = {{5, "05"}, {7, "07"}, {12, "12"}, {123, "23"}, {100, "00"}, {0, "00"}};
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(setIntLength(value, 2, QLatin1Char('0')).toStdString(), expected) << value;
    EXPECT_EQ(setIntLength(5, 0, QLatin1Char('0')), QString());
}

class CorrectFloatTest : public ::testing::Test {
protected:
    // Runs even after a failed expectation: the program separator goes back to "." and a null
    // QChar clears the system override.
    void TearDown() override
    {
        setProgramDecimalSeparator(QLatin1Char('.'));
        setSystemDecimalSeparatorOverride(QChar());
    }
};

TEST_F(CorrectFloatTest, AcceptsEitherSeparator)
{
    struct Case { QChar program; QChar system; const char *text; double value; };
    // Each case sets both separators before parsing. "12.5" still parses when both are ",", and
    // surrounding blanks, a leading plus sign and exponent form are accepted.
    const Case cases[] = {
        {u'.', u'.', "12.5", 12.5}, {u',', u',', "12.5", 12.5}, {u',', u',', "12,5", 12.5},
        {u'.', u'.', " -3.25 ", -3.25}, {u'.', u'.', "+7", 7},
        {u'.', u'.', "1e3", 1000}, {u'.', u'.', "0", 0},
    };
    for (const auto &c : cases) {
        setProgramDecimalSeparator(c.program);
        setSystemDecimalSeparatorOverride(c.system);
        EXPECT_DOUBLE_EQ(CorrectFloat(QString::fromLatin1(c.text)), c.value) << c.text;
    }
}

TEST_F(CorrectFloatTest, RaisesForAnythingElse)
{
    // Empty or blank text, a second separator, mixed thousands and decimal marks, nan, inf,
    // trailing letters and a doubled sign must all raise EConvertError rather than yield a value.
    for (const char *text : {"abc", "", "  ", "12.5.1", "1,234.5", "nan", "inf", "12a", "--1"})
        EXPECT_THROW(CorrectFloat(QString::fromLatin1(text)), EConvertError) << text;
}

TEST_F(CorrectFloatTest, ATextInTheSystemsOwnSeparatorIsNotANumberOfTheProgram)
{
    // The second attempt only turns "." into the system's separator: with the
    // program on "." and the system on ",", a comma never becomes a point.
    struct Case { QChar program; QChar system; const char *text; };
    const Case cases[] = {{u'.', u',', "1,234"}, {u'.', u',', "12,5"}, {u'.', u'/', "3/5"}};
    for (const auto &c : cases) {
        setProgramDecimalSeparator(c.program);
        setSystemDecimalSeparatorOverride(c.system);
        EXPECT_THROW(CorrectFloat(QString::fromLatin1(c.text)), EConvertError) << c.text;
    }
}

TEST(ConvertNumToPerfix, UnitsByPowerOfThousand)
{
    // Values below a million print as they are. 2500000 becomes 2.5 with a unit word, 1234567890
    // is shown to three decimals, and 1e15 falls back to exponent form. Negative values keep their
    // sign.
    const std::pair<double, const char *> cases[] = {
        {1500, "1500"}, {999999, "999999"}, {2500000, "2.5 میلیون"},
        {1234567890, "1.235 میلیارد"}, {3e12, "3 هزار میلیارد"}, {1e15, "1E15"},
        {0, "0"}, {-2500000, "-2.5 میلیون"}, {-12, "-12"}, {0.5, "0.5"},
    };
    for (const auto &[value, expected] : cases)
        EXPECT_EQ(ConvertNumToPerfix(value).toStdString(), expected) << value;
}

TEST(InsertThousandSeprator, GroupsOfThree)
{
    // Groups are counted from the right, and the minus is not a digit, so "-123456" gives
    // "-123,456" with no comma after the sign.
    const std::pair<const char *, const char *> cases[] = {
        {"", ""}, {"123", "123"}, {"1000", "1,000"}, {"1234567", "1,234,567"},
        {"-12345", "-12,345"}, {"-123456", "-123,456"}, {"-", "-"},
    };
    for (const auto &[in, out] : cases)
        EXPECT_EQ(InsertThousandSeprator(QString::fromLatin1(in)).toStdString(), out) << in;
}

TEST(GetMotanazerPoint, LinearMapRoundedHalfToEven)
{
    // The value's place in the source range is scaled into the target range: 5 in 0..10 maps to
    // 150 in 100..200. Ties round to even, so 0.5 becomes 0 and 1.5 becomes 2. An empty source
    // range raises EZeroDivide.
    EXPECT_EQ(get_motanazer_point(0, 10, 5, 100, 200), 150);
    EXPECT_EQ(get_motanazer_point(0, 10, 10, 100, 200), 200);
    EXPECT_EQ(get_motanazer_point(0, 4, 1, 0, 2), 0);  // 0.5 -> 0
    EXPECT_EQ(get_motanazer_point(0, 4, 3, 0, 2), 2);  // 1.5 -> 2
    EXPECT_THROW(get_motanazer_point(3, 3, 1, 0, 1), EZeroDivide);
}

TEST(IndexOfStrInArray, FirstExactMatch)
{
    const QStringList list = {QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("a")};
    // Matching is case-sensitive and returns the first index, so "a" gives 0 and "b" does not find
    // "B".
    EXPECT_EQ(IndexOfStrInArray(QStringLiteral("a"), list), 0);
    EXPECT_EQ(IndexOfStrInArray(QStringLiteral("b"), list), -1);
    EXPECT_EQ(IndexOfStrInArray(QStringLiteral("a"), {}), -1);
}

TEST(UniqueCodes, DrawFromTheirAlphabetsOnly)
{
    // The ID alphabet has no digit 0: it holds the nine digits 1 to 9 and the 26 capital letters,
    // 35 characters in all.
    const QString idAlphabet = QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    QSet<QChar> seenId;
    QSet<QChar> seenDigit;
    QSet<QString> ids;
    for (int i = 0; i < 2000; ++i) {
        const QString id = generate_Unique_ID(8);
        ASSERT_EQ(id.size(), 8);
        for (const QChar c : id) {
            ASSERT_TRUE(idAlphabet.contains(c)) << id.toStdString();
            seenId.insert(c);
        }
        ids.insert(id);
        const QString number = generate_Unique_Number(6);
        ASSERT_EQ(number.size(), 6);
        for (const QChar c : number) {
            ASSERT_TRUE(c.isDigit());
            seenDigit.insert(c);
        }
    }
    // Every character of both alphabets turns up, and calls in quick
    // succession do not repeat each other.
    EXPECT_EQ(seenId.size(), 35);
    EXPECT_EQ(seenDigit.size(), 10);
    // Allowing up to ten repeats among 2000 random 8-character IDs keeps a chance collision from
    // failing the test.
    EXPECT_GT(ids.size(), 1990);
}

} // namespace
