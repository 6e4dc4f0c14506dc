#pragma once

class QColor;
class QFrame;
class QWidget;

namespace qui {

// A frame filled with `colour`, `height` pixels high (0: as the layout
// gives), named `name`: the coloured title, tool and date bands of the windows.
QFrame *colourBand(QWidget *parent, const QColor &colour, int height, const char *name);

} // namespace qui
