/*
 * Implements a clickable label whose hint is its tooltip and whose availability is held only in
 * its cursor shape. The forbidden cursor means unavailable, and isUnavailable reads the shape
 * back. A click is a left press followed by a left release inside the label, and clicked is then
 * emitted unless the hot spot tests its cursor and is unavailable.
 */
#include "platform/ui/hotspot.h"

#include <QMouseEvent>

namespace qui {

HotSpot::HotSpot(QWidget *parent) : QLabel(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void HotSpot::setHint(const QString &hint)
{
    setToolTip(hint);
}

QString HotSpot::hint() const
{
    return toolTip();
}

void HotSpot::setUnavailable(const QString &hint)
{
    setCursor(Qt::ForbiddenCursor);
    setToolTip(hint);
}

void HotSpot::setAvailable(const QString &hint)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(hint);
}

bool HotSpot::isUnavailable() const
{
    // Any other code that sets the forbidden cursor also makes the hot spot count as unavailable.
    return cursor().shape() == Qt::ForbiddenCursor;
}

void HotSpot::setTestsCursor(bool tests)
{
    m_testsCursor = tests;
}

bool HotSpot::testsCursor() const
{
    return m_testsCursor;
}

void HotSpot::mousePressEvent(QMouseEvent *event)
{
    // A press of any other button clears the flag, so a later left release is not taken as a
    // click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void HotSpot::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the label cancels the click, even though the press was accepted.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (!click || (m_testsCursor && isUnavailable()))
        return;
    Q_EMIT clicked();
}

} // namespace qui
