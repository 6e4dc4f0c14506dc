// The text of a float value against Qt's own "%.15g" formatting, which the
// stored text of a number in a text field has always been.
#include "platform/data/valueconv.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <cmath>
#include <cstring>
#include <limits>

using namespace qdata;

namespace {

QString qtText(double d)
{
    return d == 0 ? QStringLiteral("0") : QString::number(d, 'g', 15);
}

TEST(FloatText, MatchesQtOnAwkwardValues)
{
    const double values[] = {
        0.1, 0.2, 0.3, 1.0 / 3, 2.0 / 3, 29.56, -29.56, 12.5, 99.99, 100, 1e15, 1e15 + 1, 999999999999999.0,
        1e16, 123456789012345678.0, 1e21, 1e-4, 1e-5, 0.000123456789012345, 1.5e-300, 4.9e-324, 2.2250738585072014e-308,
        std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(), 0.30000000000000004, 9.995, 0.5,
        -0.5, 1e100, 123.456e-10, 5e-5, 7.0e22, 1234567.0, 0.1 + 0.7, -1e-320, 3.0000000000000004, 1e14 + 0.5,
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
        std::numeric_limits<double>::quiet_NaN()};
    for (double d : values)
        EXPECT_EQ(conv::toText(QVariant(d), FieldType::String), qtText(d)) << d;
    EXPECT_EQ(conv::toText(QVariant(-0.0), FieldType::String), QStringLiteral("0"));
}

TEST(FloatText, MatchesQtOnRandomBitsAndDecimals)
{
    QRandomGenerator rng(20261216);
    for (int i = 0; i < 200000; ++i) {
        double d = 0;
        if (i % 2) {
            const quint64 bits = rng.generate64();
            std::memcpy(&d, &bits, sizeof d);
        } else {
            // Money-like decimals with two places, as the screening columns hold.
            d = double(qint64(rng.bounded(2000000)) - 1000000) / 100;
        }
        ASSERT_EQ(conv::toText(QVariant(d), FieldType::String), qtText(d)) << d;
    }
}

TEST(FloatText, MatchesQtOnShortDecimalsOfEveryScale)
{
    // Up to 15 significant digits at every exponent around the switches
    // between fixed and exponent notation (below 1e-4 and from 1e15 on),
    // and at the ends of the normal range.
    QRandomGenerator rng(1216);
    for (int exponent = -40; exponent <= 40; ++exponent) {
        for (int digits = 1; digits <= 15; ++digits) {
            for (int i = 0; i < 40; ++i) {
                qint64 mantissa = qint64(rng.bounded(9)) + 1;
                for (int k = 1; k < digits; ++k)
                    mantissa = mantissa * 10 + qint64(rng.bounded(10));
                const QString text = QStringLiteral("%1%2e%3")
                                         .arg(i % 2 ? QStringLiteral("-") : QString())
                                         .arg(mantissa)
                                         .arg(exponent - digits + 1);
                const double d = text.toDouble();
                ASSERT_EQ(conv::toText(QVariant(d), FieldType::String), qtText(d)) << text.toStdString();
            }
        }
    }
    for (double d : {std::numeric_limits<double>::min(), 2.5e-308, 1.5e308, 1e-300, 1e300, 123456789012345e293})
        EXPECT_EQ(conv::toText(QVariant(d), FieldType::String), qtText(d)) << d;
}

} // namespace
