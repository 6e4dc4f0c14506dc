/*
 * Checks the chart helpers against tables of inputs and expected outputs: the text of numbers in
 * each NumberFormat, conversion between packed BGR integers, QColor and colour names, dropping of
 * overlapping axis labels, rounding of an axis range to a nice step, and the printf pattern picked
 * for axis labels. Each table row is run through the helper, and the row's input is streamed into
 * the assertion message so that a failing row can be named. The tests share no state; each one
 * builds its own inputs.
 */
#include "platform/ui/charts/axislabels.h"
#include "platform/ui/charts/colors.h"
#include "platform/ui/charts/numberformat.h"

#include <gtest/gtest.h>

using namespace qchart;

namespace {

// One table row: the value to format, the format to use, and the exact Latin-1 text expected back.
struct FormatCase
{
    double value;
    NumberFormat format;
    const char *expected;
};

TEST(ChartNumberFormat, LabelTexts)
{
    // The rows cover rounding across a digit boundary (999.5 becomes 1,000 under Thousands). They
    // cover negative values that round to zero and lose their minus sign (-0.2 and -0.001 both
    // give 0). They also cover UpToTwoDecimals dropping trailing zeros (18.5 stays 18.5, and 18
    // gives no decimal point).
    const FormatCase cases[] = {
        {1234567, NumberFormat::Thousands, "1,234,567"},
        {-1234567, NumberFormat::Thousands, "-1,234,567"},
        {999.5, NumberFormat::Thousands, "1,000"},
        {125, NumberFormat::Thousands, "125"},
        {-0.2, NumberFormat::Thousands, "0"},
        {18.456, NumberFormat::UpToTwoDecimals, "18.46"},
        {18.5, NumberFormat::UpToTwoDecimals, "18.5"},
        {18, NumberFormat::UpToTwoDecimals, "18"},
        {-33.333, NumberFormat::UpToTwoDecimals, "-33.33"},
        {-0.001, NumberFormat::UpToTwoDecimals, "0"},
        {1234.5, NumberFormat::ThousandsDecimals, "1,234.5"},
        {-1234567.891, NumberFormat::ThousandsDecimals, "-1,234,567.89"},
        {0.1, NumberFormat::General, "0.1"},
        {2.5e6, NumberFormat::General, "2500000"},
    };
    // Streaming c.value names the failing row, because an expectation inside a loop reports the
    // same source line for every row.
    for (const FormatCase &c : cases)
        EXPECT_EQ(formatNumber(c.value, c.format), QString::fromLatin1(c.expected)) << c.value;
}

TEST(ChartColors, BgrValuesBecomeColours)
{
    // 13353215 is red 255, green 192, blue 203.
    EXPECT_EQ(fromBgr(13353215), QColor(255, 192, 203));
    // The integer holds blue in its high byte and red in its low byte, so 0x2FFFAD splits into
    // blue 0x2F, green 0xFF and red 0xAD.
    EXPECT_EQ(fromBgr(0x2FFFAD), QColor(0xAD, 0xFF, 0x2F));
    EXPECT_EQ(fromBgr(0x8B0000), QColor(0, 0, 0x8B));
    // toBgr is checked as the inverse of fromBgr on the same two colours.
    EXPECT_EQ(toBgr(QColor(0, 0, 0x8B)), 0x8B0000u);
    EXPECT_EQ(toBgr(QColor(255, 192, 203)), 13353215u);
}

TEST(ChartColors, TextForm)
{
    // Each row pairs a BGR value with its expected text. Named colours appear as their cl name;
    // the others appear as a dollar sign followed by the BGR value zero-padded to eight hex
    // digits, so 0xCBC0FF becomes $00CBC0FF.
    const struct
    {
        quint32 bgr;
        const char *text;
    } cases[] = {
        {0x0000FF, "clRed"}, {0xFF0000, "clBlue"}, {0xF0CAA6, "clSkyBlue"}, {0x00FF00, "clLime"},
        {0xCBC0FF, "$00CBC0FF"}, {0x2FFFAD, "$002FFFAD"}, {0x91593C, "$0091593C"},
    };
    // Every row is run both ways: colour to text, then that text back to a colour whose BGR value
    // must equal the one the row started from.
    for (const auto &c : cases) {
        EXPECT_EQ(colorToText(fromBgr(c.bgr)), QString::fromLatin1(c.text));
        const auto back = textToColor(QString::fromLatin1(c.text));
        // ASSERT stops this row before an empty optional would be dereferenced on the next line.
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(toBgr(*back), c.bgr) << c.text;
    }
    // Plain decimal digits are read as a BGR value, and colour names match in any letter case.
    EXPECT_EQ(textToColor(QStringLiteral("13353215")), QColor(255, 192, 203));
    EXPECT_EQ(textToColor(QStringLiteral("clfuchsia")), QColor(255, 0, 255));
    // The rejected inputs are empty text, an unknown name, a non-hex digit, dollar values beyond
    // the accepted ones, a negative number, and the names clNone and clDefault.
    for (const char *bad : {"", "clNoSuch", "$GG0000", "$1FFFFFFF", "-5", "clNone", "clDefault", "$20000000",
                            "$FF000019"})
        EXPECT_FALSE(textToColor(QString::fromLatin1(bad)).has_value()) << bad;
    // System colours as files written on the desktop hold them, by name and by value.
    const struct
    {
        const char *text;
        QColor color;
    } system[] = {{"clBtnFace", QColor(240, 240, 240)}, {"$FF00000F", QColor(240, 240, 240)},
                  {"clWindow", QColor(255, 255, 255)},  {"clHighlight", QColor(0, 120, 215)},
                  {"$FF00000D", QColor(0, 120, 215)},   {"clinfobk", QColor(255, 255, 225)}};
    // System colours are expected as fixed RGB values, and the name and the $FF0000xx form of each
    // give the same colour.
    for (const auto &c : system)
        EXPECT_EQ(textToColor(QString::fromLatin1(c.text)), std::optional<QColor>(c.color)) << c.text;
}

// Label positions are centres. A label is kept only when its box starts at least the gap after the
// end of the last kept box, so each label is measured against the last kept one rather than
// against its neighbour.
TEST(ChartAxisLabels, ThinningKeepsLabelsThatDoNotOverlap)
{
    // Ten labels 30 pixels wide, at a spacing that depends on the chart's width.
    const struct
    {
        double spacing;
        QList<int> kept;
    } cases[] = {
        {40, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},   // 10 px between boxes
        {34, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},   // exactly the 4 px gap
        {33, {0, 2, 4, 6, 8}},                  // 3 px: every second one
        {20, {0, 2, 4, 6, 8}},                  // next-but-one is 40 px away
        {12, {0, 3, 6, 9}},                     // 36 px, the next at 24 px overlaps
    };
    // Every label is 30 px wide, so the space between the boxes of labels i and j is (j - i) *
    // spacing - 30.
    const QList<double> widths(10, 30);
    for (const auto &c : cases) {
        QList<double> positions;
        for (int i = 0; i < 10; ++i)
            positions.append(100 + i * c.spacing);
        // The gap is 4 px. At spacing 33, label 1 leaves 3 px and is dropped, while label 2 leaves
        // 66 - 30 = 36 px and is kept; label 4 is then measured from label 2.
        EXPECT_EQ(thinLabels(positions, widths, 4), c.kept) << c.spacing;
    }
    // All ten crowded into 27 pixels: only the first.
    QList<double> crowded;
    for (int i = 0; i < 10; ++i)
        crowded.append(100 + i * 3);
    // At 3 px spacing, label 9 is only 27 px from label 0, less than the 30 px the two half-widths
    // take, so no label after the first fits.
    EXPECT_EQ(thinLabels(crowded, widths, 4), QList<int>{0});
    // Labels of different widths: a wide one pushes the next away.
    EXPECT_EQ(thinLabels({0, 30, 60, 90}, {80, 10, 10, 10}, 4), (QList<int>{0, 2, 3}));
    // An empty position list gives an empty result rather than a kept first label.
    EXPECT_TRUE(thinLabels(QList<double>{}, QList<double>{}, 4).isEmpty());
}

// niceStep picks a step of 1, 2 or 5 times a power of ten for about five intervals, and widens lo
// and hi outwards to multiples of it. For example, 0..97 gets step 20 and becomes 0..100, and
// 3.2..3.9 gets 0.2 and becomes 3.2..4.0.
TEST(ChartAxisLabels, NiceSteps)
{
    const struct
    {
        double lo, hi;
        double step, niceLo, niceHi;
    } cases[] = {
        {0, 97, 20, 0, 100},
        {-1234567, 2500000, 1000000, -2000000, 3000000},
        {3.2, 3.9, 0.2, 3.2, 4.0},
        {0, 0, 0.5, -1, 1},
    };
    for (const auto &c : cases) {
        // Copies are needed because niceStep rewrites lo and hi through its reference arguments.
        double lo = c.lo, hi = c.hi;
        EXPECT_DOUBLE_EQ(niceStep(lo, hi, 5), c.step) << c.lo << ".." << c.hi;
        // EXPECT_NEAR is used because multiples of 0.2 such as 4.0 are not exact in binary
        // floating point.
        EXPECT_NEAR(lo, c.niceLo, 1e-9);
        EXPECT_NEAR(hi, c.niceHi, 1e-9);
    }
}

// The decimals follow the digits the step needs: 0.5 and 0.1 need one, 0.05 needs two, 0.002 needs
// three, and six is the most. A zero step gives %.0f. UpToTwoDecimals keeps %.2f when that already
// covers the step, and General always gives %g.
TEST(ChartAxisLabels, LabelDecimalsFollowTheStep)
{
    const struct
    {
        NumberFormat format;
        double step;
        const char *expected;
    } cases[] = {
        {NumberFormat::Thousands, 1000000, "%.0f"},
        {NumberFormat::Thousands, 1, "%.0f"},
        {NumberFormat::Thousands, 0.5, "%.1f"},
        {NumberFormat::Thousands, 0.1, "%.1f"},
        {NumberFormat::Thousands, 0.05, "%.2f"},
        {NumberFormat::Thousands, 0.002, "%.3f"},
        {NumberFormat::Thousands, 1e-12, "%.6f"},      // at most six
        {NumberFormat::Thousands, 0, "%.0f"},          // no range yet
        {NumberFormat::UpToTwoDecimals, 0.5, "%.2f"},  // the format has enough
        {NumberFormat::ThousandsDecimals, 0.001, "%.3f"},
        {NumberFormat::General, 0.001, "%g"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(axisLabelFormat(c.format, c.step), QLatin1String(c.expected)) << c.step;
}

} // namespace
