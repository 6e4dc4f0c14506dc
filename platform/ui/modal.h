#pragma once

class QDialog;

namespace qui {

// Opens a window the way every opener does: closes it first when it is
// visible, then shows it modally and waits; returns the dialog's result.
int showModal(QDialog *dialog);

} // namespace qui
