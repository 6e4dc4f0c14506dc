/*
 * Builds the export's save dialog on first request and returns that same dialog afterwards;
 * existing() only looks and never builds it.
 */
#include "client/core/excelsavedialog.h"

#include <QFileDialog>

ExcelSaveDialog::ExcelSaveDialog(QWidget *parent) : m_parent(parent) {}

QFileDialog *ExcelSaveDialog::existing() const
{
    // QPointer turns null once the dialog is deleted with its parent window.
    return m_dialog.data();
}

QString ExcelSaveDialog::xlsxFilter()
{
    return QStringLiteral("Excel 2007 or newer (*.xlsx)");
}

QString ExcelSaveDialog::xlsFilter()
{
    return QStringLiteral("Excel 97-2003 (*.xls)");
}

QFileDialog *ExcelSaveDialog::dialog()
{
    // If the dialog was destroyed, the guard is null and a new one is built below.
    if (m_dialog)
        return m_dialog;
    auto *dialog = new QFileDialog(m_parent, QStringLiteral("Save file to..."));
    dialog->setObjectName(QStringLiteral("SaveDialog"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("xlsx"));
    dialog->setNameFilters({xlsxFilter(), xlsFilter()});
    // Keeps the suffix in step with the filter: a bare name "report" saves as report.xls under the
    // 97-2003 filter and report.xlsx otherwise. The match needs the exact xlsFilter() text, and
    // the connection ends with the dialog.
    QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [dialog](const QString &filter) {
        dialog->setDefaultSuffix(filter == xlsFilter() ? QStringLiteral("xls") : QStringLiteral("xlsx"));
    });
    m_dialog = dialog;
    return dialog;
}
