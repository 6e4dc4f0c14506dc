#pragma once

#include "platform/sheets/save.h"

#include <QString>

namespace qsheets {

class Workbook;

// What one file format can hold.
struct FormatLimits
{
    QString formatName;      // ".xls", ".xlsx": named in error messages
    int maxRows = 0;
    int maxColumns = 0;
    int maxTextLength = 32767;   // UTF-16 code units per cell
    int maxFormats = 0;
    int maxFonts = 0;

    static FormatLimits xls();
    static FormatLimits xlsx();
};

// "A1" for row 0, column 0.
QString cellName(int row, int col);

// Checks everything a writer relies on: sheet names, cell positions, text
// lengths, finite numbers, format ids, merged ranges, row heights and widths.
SaveResult checkWorkbook(const Workbook &workbook, const FormatLimits &limits);

} // namespace qsheets
