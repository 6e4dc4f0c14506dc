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

// Reads the common style's files of those pictures at the size the windows
// ask for at start on a worker of Qt's global pool; commonStylePicture()
// takes them (waiting for the worker) instead of reading the files again.
// The first picture read also loads the image format plugins, which the
// worker then does in place of the GUI thread. A second call does nothing
// until dropPreparedStandardPictures(), which lets go of them.
void prepareStandardPictures();
void dropPreparedStandardPictures();
