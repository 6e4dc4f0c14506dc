#include "client/core/standardpicture.h"

#include <QApplication>
#include <QIcon>
#include <QPixmapCache>
#include <QWidget>

QPixmap standardPicture(const QWidget *widget, QStyle::StandardPixmap which, int side)
{
    QStyle *style = widget ? widget->style() : QApplication::style();
    // A widget with a style of its own (a style sheet's) is asked each time.
    if (style != QApplication::style())
        return style->standardIcon(which).pixmap(side, side);
    const QString key = QStringLiteral("quarvel-standard-%1-%2-%3")
                            .arg(int(which))
                            .arg(side)
                            .arg(qApp->devicePixelRatio());
    QPixmap picture;
    if (QPixmapCache::find(key, &picture))
        return picture;
    picture = style->standardIcon(which).pixmap(side, side);
    QPixmapCache::insert(key, picture);
    return picture;
}
