#include "platform/ui/modal.h"

#include <QApplication>
#include <QDialog>
#include <QWindow>

namespace qui {

namespace {

// Every window has the main window as its parent, so the window manager
// would keep a modal window above the main window only; one opened from
// another window (the colour editor from a chart window) must stay above that
// window instead, or the manager may raise the parent's other windows over it.
void standAboveActiveWindow(QDialog *dialog)
{
    QWidget *owner = QApplication::activeWindow();
    if (!owner || owner == dialog || !dialog->isWindow())
        return;
    dialog->winId();
    QWindow *window = dialog->windowHandle();
    QWindow *ownerWindow = owner->windowHandle();
    if (window && ownerWindow && window->transientParent() != ownerWindow)
        window->setTransientParent(ownerWindow);
}

} // namespace

int showModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (dialog->isVisible())
        dialog->close();
    standAboveActiveWindow(dialog);
    return dialog->exec();
}

} // namespace qui
