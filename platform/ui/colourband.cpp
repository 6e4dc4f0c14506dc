/*
 * Builds a plain QFrame that shows a solid colour through the palette's Window role; a height of
 * zero or less leaves the height to the layout.
 */
#include "platform/ui/colourband.h"

#include <QColor>
#include <QFrame>
#include <QPalette>

namespace qui {

QFrame *colourBand(QWidget *parent, const QColor &colour, int height, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    if (height > 0)
        f->setFixedHeight(height);
    // Without auto-fill, the Window colour set below would not be painted.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, colour);
    f->setPalette(p);
    return f;
}

} // namespace qui
