#include "client/screening/screeningpanels.h"

#include <QColor>
#include <QFrame>
#include <QPalette>
#include <QSpinBox>

namespace screeningpanels {

QFrame *band(QWidget *parent, const QColor &colour, int height, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    if (height > 0)
        f->setFixedHeight(height);
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, colour);
    f->setPalette(p);
    return f;
}

QSpinBox *spinEdit(QWidget *parent, const char *name, int min, int max, int value, int width)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(min, max);
    s->setValue(value);
    s->setAlignment(Qt::AlignCenter);
    s->setFixedWidth(width);
    return s;
}

} // namespace screeningpanels
