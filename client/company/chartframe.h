#pragma once

#include <Qt>

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QSplitter;
class QTableView;
class QColor;
class QFont;
class QImage;
class QFrame;
class QLabel;
class QVBoxLayout;
class QString;
class QWidget;

namespace qui {
class HotSpot;
}

// The parts that the company chart windows share: the window itself, the
// header with the symbol and the close hot spot, and the strip of tools
// beneath it.
namespace chartframe {

// Makes `window` a right-to-left top-level window with the system menu and
// the minimise, maximise and close boxes, and gives it the column, edge to
// edge, that the header, the strip and the body stack in.
QVBoxLayout *window(QWidget *window);
// The 73-pixel header: the symbol label (bold 16 point, light text, centred)
// and the close hot spot `Label5` at its left end.
QFrame *header(QWidget *parent, QLabel **symbol, qui::HotSpot **close);
// The strip of tools (purple, `height` pixels).
QFrame *strip(QWidget *parent, int height);
// The row that a strip's tools stand in (8 pixels at the ends, `margin`
// above and below).
QHBoxLayout *toolRow(QFrame *strip, int margin = 4);
// A check box for a coloured strip: white text, and bold with whiteBox.
QCheckBox *stripBox(QWidget *parent, const char *name, const QString &text, bool checked = false);
QCheckBox *whiteBox(QWidget *parent, const char *name, const QString &text, bool checked = false);
// A strip's button; it never takes Enter from the window.
QPushButton *stripButton(QWidget *parent, const char *name, const QString &text);
// A splitter whose panes cannot be collapsed away.
QSplitter *splitter(Qt::Orientation orientation, QWidget *parent, const char *name);
// The read-only data grid of a chart window: whole rows selected, the column
// order fixed, sorting by a click on a title, no row numbers.
QTableView *dataGrid(QWidget *parent, const char *name);
// A frame filled with a colour, white text.
QFrame *band(QWidget *parent, const QColor &colour, int height, const char *name);
// The product's mark (the rising bars and its name, in the program's font),
// faint, for the centre of a chart's plot area. Drawn once for the windows
// that show it: taken from prepareFaintLogo()'s worker, or painted now.
QImage faintLogo();
// Starts the mark on a worker in the program's font as it is now (the
// program's start, once its font is set); a later font paints it again.
void prepareFaintLogo();
// Waits for a mark under way and lets go of the one kept (the program's end).
void dropPreparedFaintLogo();
// The mark painted now in the calling thread, its name in `font`.
QImage paintFaintLogo(const QFont &font);

} // namespace chartframe
