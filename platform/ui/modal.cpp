#include "platform/ui/modal.h"

#include <QDialog>

namespace qui {

int showModal(QDialog *dialog)
{
    if (!dialog)
        return QDialog::Rejected;
    if (dialog->isVisible())
        dialog->close();
    return dialog->exec();
}

} // namespace qui
