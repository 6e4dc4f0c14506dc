#pragma once

#include <QPixmap>
#include <QStyle>

class QWidget;

// The style's standard picture `which` at `side` by `side` pixels, as
// widget->style()->standardIcon(which).pixmap(side, side) gives it. Qt's
// style makes a new icon at every call and decodes its picture files again;
// the windows made at start ask for the same few pictures many times, so the
// application style's ones are kept (in Qt's pixmap cache) after the first.
QPixmap standardPicture(const QWidget *widget, QStyle::StandardPixmap which, int side);

// The same picture of the Fusion style read from its one file of the size used,
// where it has one (no icon theme, one device pixel per pixel); null otherwise.
QPixmap commonStylePicture(QStyle::StandardPixmap which, int side);
