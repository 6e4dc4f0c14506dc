#pragma once

#include <QString>
#include <QtGlobal>

namespace qdata {
class Field;
}

// The computations of the comparison chart window, apart from its controls.
namespace ttmprice {

// The highest and lowest value of one scan; a fresh pair holds -10^10 and
// 10^10, so a scan without values leaves it empty.
struct Range
{
    double max = -1e10;
    double min = 1e10;

    void widen(double v)
    {
        if (v > max)
            max = v;
        if (v < min)
            min = v;
    }
    bool isEmpty() const { return max < min; }
};

// A value of `range` on the price scale minP..maxP, as a whole number. A
// range without width (one value, or all equal) puts its values at the middle
// of the price scale.
double onPriceScale(const Range &range, double v, double minP, double maxP);

// The whole part of an index value: the text before its first "." (all of it
// without one) as an integer. Raises EConvertError when that is no integer.
qint64 indexWholePart(const QString &value);

// The overall index of the company's market: "فرابورس" when the market text
// names it, else "بورس".
QString marketIndexName(const QString &market2);

// A value that is neither null nor the empty text.
bool hasText(const qdata::Field *field);

} // namespace ttmprice
