#pragma once

#include "platform/sheets/save.h"

#include <QByteArray>

namespace qsheets {

class Workbook;

// The workbook as the bytes of an .xlsx file, written through libxlsxwriter in a
// private temporary folder. The workbook must have passed checkWorkbook() with
// the .xlsx limits. Column widths come out whole pixels wide, as a spreadsheet
// program shows them.
SaveResult xlsxBytes(const Workbook &workbook, QByteArray &bytes);

} // namespace qsheets
