/*
 * Tests PriceFigure::normalise and isValid together. A figure is a positive number of plain ASCII
 * digits with optional comma grouping and a fraction that has digits on both sides of the point,
 * up to 18 digits, inside optional whitespace. normalise drops commas and blanks. Anything else,
 * zero included, gives an empty string, which is exactly when isValid is false.
 */
#include "common/pricefigure.h"

#include <gtest/gtest.h>

TEST(PriceFigure, ReadsPositiveFiguresWithoutAnyThousandsSeparator)
{
    struct Case { const char *text; const char *figure; };
    const Case cases[] = {
        {"1,234,567", "1234567"},
        {"12,345", "12345"},
        {"  8,000 ", "8000"},
        {"\n 950\t", "950"},
        {"1,250.75", "1250.75"},
        {"0.5", "0.5"},
        {"007", "007"},
        {"999999999999999999", "999999999999999999"},
        // Not figures: nothing to show or store.
        {"", ""},
        {"   ", ""},
        {",", ""},
        {"0", ""},
        {"0,000", ""},
        {"0.00", ""},
        {"-1,000", ""},
        {"+5", ""},
        {"12.", ""},
        {".5", ""},
        {"1.2.3", ""},
        {"1 234", ""},
        {"۱۲۳", ""},
        {"12a", ""},
        {"<span>", ""},
        {"1e5", ""},
        {"1000000000000000000", ""}, // 19 digits do not fit the column
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(PriceFigure::normalise(text), QString::fromUtf8(c.figure)) << c.text;
        EXPECT_EQ(PriceFigure::isValid(text), *c.figure != '\0') << c.text;
    }
}
