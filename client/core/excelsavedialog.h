#pragma once

#include <QPointer>
#include <QString>

class QFileDialog;
class QWidget;

// The "Save file to..." dialog of a window's spreadsheet export (xlsx or xls,
// the extension of a bare name following the chosen format), made when the
// first export asks for it. A file dialog builds a file-system model with its
// own watcher thread, the file-type database and icons: a window that never
// exports should not pay for them at start. It starts where Qt's file
// dialogs start (the folder last chosen in one of them).
class ExcelSaveDialog final
{
    Q_DISABLE_COPY_MOVE(ExcelSaveDialog)

public:
    explicit ExcelSaveDialog(QWidget *parent);

    // The dialog (object name "SaveDialog", a child of the window), made on
    // the first call; later calls give the same one, with its last folder and
    // format.
    QFileDialog *dialog();
    // The dialog, or nullptr while no export asked for it.
    QFileDialog *existing() const;

    static QString xlsxFilter();
    static QString xlsFilter();

private:
    QWidget *m_parent;
    QPointer<QFileDialog> m_dialog;
};
