/*
 * Splits a COLORREF-packed value into red, green and blue.
 */
#include "platform/sheets/color.h"

namespace qsheets {

Rgb rgbFromColorRef(quint32 colorRef)
{
    return {quint8(colorRef & 0xFF), quint8((colorRef >> 8) & 0xFF), quint8((colorRef >> 16) & 0xFF)};
}

} // namespace qsheets
