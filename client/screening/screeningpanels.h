#pragma once

#include "platform/ui/colourband.h"

class QSpinBox;
class QWidget;

// The coloured bands and the date spin edits of the screening windows.
namespace screeningpanels {

using qui::colourBand;

// A centred spin edit from `min` to `max` showing `value`, `width` pixels wide.
QSpinBox *spinEdit(QWidget *parent, const char *name, int min, int max, int value, int width);

} // namespace screeningpanels
