/*
 * Handles error messages for the whole program. A message that contains any of a few marks counts
 * as a lost connection: the disconnect dialog is offered, and the answer either ends the program
 * or closes and reopens the server connection. Any other message shows as a generic error. After
 * either case, an active wait box is closed. If the main window is not showing, the active window
 * is asked to close.
 */
#include "client/core/appexception.h"

#include "client/core/coretexts.h"
#include "client/core/disconnectfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/programexit.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/waitbox.h"

#include <QApplication>
#include <QMetaObject>
#include <QPointer>

bool isLostConnectionMessage(const QString &message)
{
    // This is a plain, case-sensitive substring search, so a mark anywhere in the text counts.
    static const char *const marks[] = {"10054", "11002", "10065", "nil", "10051"};
    for (const char *mark : marks) {
        if (message.contains(QLatin1String(mark)))
            return true;
    }
    return false;
}

QString genericErrorText(const QString &message)
{
    return CoreTexts::GenericErrorPrefix + message + QStringLiteral("\r\n");
}

namespace {

// Posts a close request, as the window would get from its close box.
void postClose(QWidget *window)
{
    if (!window)
        return;
    // QPointer lets the queued call skip a window that was destroyed before the event loop reaches
    // it.
    QPointer<QWidget> target(window);
    QMetaObject::invokeMethod(
        window, [target] { if (target) target->close(); }, Qt::QueuedConnection);
}

} // namespace

void AppException(const QString &message)
{
    if (isLostConnectionMessage(message)) {
        // A second failure while the dialog is up does nothing more.
        if (disconnectFrm && disconnectFrm->isVisible())
            return;
        // With no disconnect dialog, the answer counts as accepted and the connection is reopened.
        const int answer = disconnectFrm ? qui::showModal(disconnectFrm) : int(QDialog::Accepted);
        if (answer != QDialog::Accepted) {
            endProgram();
        } else if (DmServer) {
            DmServer->SQLConnection.close();
            DmServer->SQLConnection.open();
        }
    } else {
        qui::showMessage(genericErrorText(message));
    }

    if (qui::activeHandle())
        qui::closeActiveWaitBox();
    if (!mainFrm || !mainFrm->isVisible())
        postClose(QApplication::activeWindow());
}
