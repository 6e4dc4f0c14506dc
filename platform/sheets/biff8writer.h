#pragma once

#include <QByteArray>

namespace qsheets {

class Workbook;

// The "Workbook" stream of an Excel 97-2003 file (BIFF8): the globals (fonts, cell
// formats, palette, sheet list, shared strings) followed by one substream per
// sheet. The workbook must have passed checkWorkbook() with the .xls limits.
QByteArray biff8WorkbookStream(const Workbook &workbook);

} // namespace qsheets
