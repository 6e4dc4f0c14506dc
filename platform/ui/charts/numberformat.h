#pragma once

#include <QString>

namespace qchart {

// The number formats of value labels and axis labels.
enum class NumberFormat {
    Thousands,          // "#,##0": 1234567 -> "1,234,567", rounded to a whole number
    UpToTwoDecimals,    // "0.##": 18.456 -> "18.46", 18.5 -> "18.5", 18 -> "18"
    ThousandsDecimals,  // "#,##0.##": 1234.5 -> "1,234.5"
    General,            // up to 15 significant digits, shortest form
};

// The text of `value` in `format`. Decimal separators follow the program's
// number format; a value that rounds to zero never shows a minus sign.
QString formatNumber(double value, NumberFormat format);

} // namespace qchart
