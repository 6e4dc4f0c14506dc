/*
 * Toggles a window's translucent background together with its system background and auto-fill,
 * then repaints.
 */
#include "platform/ui/transparency.h"

#include <QWidget>

namespace qui {

void SetTransparent(QWidget *form, bool value)
{
    // Null, or already in that state: nothing to do.
    if (!form || form->testAttribute(Qt::WA_TranslucentBackground) == value)
        return;
    form->setAttribute(Qt::WA_TranslucentBackground, value);
    form->setAttribute(Qt::WA_NoSystemBackground, value);
    form->setAutoFillBackground(!value);
    form->update();
}

} // namespace qui
