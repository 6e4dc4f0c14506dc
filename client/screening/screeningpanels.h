#pragma once

class QColor;
class QFrame;
class QSpinBox;
class QWidget;

// The coloured bands and the date spin edits of the screening windows.
namespace screeningpanels {

// A frame filled with `colour`, `height` pixels high (0: as the layout gives).
QFrame *band(QWidget *parent, const QColor &colour, int height, const char *name);

// A centred spin edit from `min` to `max` showing `value`, `width` pixels wide.
QSpinBox *spinEdit(QWidget *parent, const char *name, int min, int max, int value, int width);

} // namespace screeningpanels
