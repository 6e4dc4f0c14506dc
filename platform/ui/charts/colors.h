#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace qchart {

// Colours of the system are Windows colour values with red in the low byte
// ($BBGGRR). Every such value becomes a QColor here and nowhere else.
QColor fromBgr(quint32 bbggrr);
quint32 toBgr(const QColor &color);

// The colour-to-text form that stored colour lists use: the name of a standard
// colour constant when the colour has one ("clRed"), otherwise "$" followed by
// eight upper-case hexadecimal digits of the value ("$00C0CBFF").
QString colorToText(const QColor &color);
// Reads that form back, also a plain decimal value and the system colours
// (clBtnFace, $FF00000F) as the desktop's default colours; nullopt for
// anything else, clNone and clDefault among it.
std::optional<QColor> textToColor(const QString &text);

} // namespace qchart
