#pragma once

#include "platform/sheets/titledtable.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace qdata {
class DataSet;
}

// The screening list's spreadsheet: one sheet with a dated title, the credit
// line, the headers, one row per shown record and a note that names the
// criteria and markets the list was built with.
namespace tessavar {

// The boxes whose captions the note lists, in the window's order.
struct ExportCriteria
{
    bool ttmTick = false;        // CheckBox1
    bool ttmPlus = false;        // CheckBox2
    bool canslimTick = false;    // CheckBox3
    bool canslimPlus = false;    // CheckBox4
    bool tadilTick = false;      // CheckBox5
    bool tadilPlus = false;      // CheckBox6
    bool rection = false;        // CheckBox11
    bool bourse = false;         // CheckBox7
    bool farabourse = false;     // CheckBox8
    bool paye = false;           // CheckBox9
};

// The note under the table.
QString exportNote(const ExportCriteria &criteria);

// The credit line of the second row: the setting "Export/CreditLine", with a
// default of our own.
QString exportCreditLine();
QString defaultExportCreditLine();

// The twelve exported values of every record of the dataset's view, in its
// current order, each row led by its ordinal. The dataset's position comes back
// and its views are held still while the walk runs.
QList<QList<QVariant>> exportRows(qdata::DataSet &dataSet);

// The workbook for a Persian date text ("yyyy/mm/dd"), the credit line, the
// rows of exportRows and the criteria.
qsheets::TitledTable exportTable(const QString &persianDate, const QString &creditLine,
                                 const QList<QList<QVariant>> &rows, const ExportCriteria &criteria);

} // namespace tessavar
