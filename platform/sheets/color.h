#pragma once

#include <QtGlobal>

namespace qsheets {

// A colour of a font, fill or border in plain red, green and blue.
struct Rgb
{
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;

    // 0xRRGGBB, the order that .xlsx files and most libraries use.
    constexpr quint32 toRgb24() const { return (quint32(red) << 16) | (quint32(green) << 8) | blue; }
    static constexpr Rgb fromRgb24(quint32 rgb) { return {quint8(rgb >> 16), quint8(rgb >> 8), quint8(rgb)}; }

    friend constexpr bool operator==(const Rgb &, const Rgb &) = default;
};

// The callers' colours are Windows COLORREF values ($BBGGRR: red in the low byte,
// blue in the third), as the program's settings and forms store them. This is
// the one place that turns them into red, green and blue.
Rgb rgbFromColorRef(quint32 colorRef);

} // namespace qsheets
