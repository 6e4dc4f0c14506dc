/*
 * Builds the screening windows' centred, fixed-width date spin edits, each with its object name,
 * range and start value.
 */
#include "client/screening/screeningpanels.h"

#include <QColor>
#include <QFrame>
#include <QPalette>
#include <QSpinBox>

namespace screeningpanels {

QSpinBox *spinEdit(QWidget *parent, const char *name, int min, int max, int value, int width)
{
    auto *s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // The range is set before the value. Otherwise a start value such as 1398 would be clamped to
    // the default maximum of 99.
    s->setRange(min, max);
    s->setValue(value);
    s->setAlignment(Qt::AlignCenter);
    s->setFixedWidth(width);
    return s;
}

} // namespace screeningpanels
