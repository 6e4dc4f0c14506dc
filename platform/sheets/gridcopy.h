#pragma once

#include "platform/sheets/cellformat.h"
#include "platform/sheets/save.h"
#include "platform/sheets/workbook.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace qsheets {

// One cell of a string grid as the grid shows it.
struct GridCopyCell
{
    QString text;
    std::optional<Rgb> fontColor;     // empty: the grid's font colour
    std::optional<Rgb> background;    // empty: no fill
    bool bold = false;
    HAlign align = HAlign::General;
};

// A string grid to be kept as a workbook: its texts (kept as text, exactly as
// shown), font, colours, column widths and row height, in one sheet.
struct GridCopy
{
    QString fontName = QStringLiteral("Tahoma");
    double fontSize = 8;
    std::optional<Rgb> fontColor;
    int fixedRows = 1;                // title rows at the top, centred on the grid's title fill
    std::optional<Rgb> fixedFill = Rgb{0xF0, 0xF0, 0xF0};
    QList<int> columnWidthsPx;
    int rowHeightPx = 22;
    bool rightToLeft = true;
    QList<QList<GridCopyCell>> rows;
};

Workbook gridCopyWorkbook(const GridCopy &grid);

// "yyyy-mm-dd-hhmmss.xlsx" of the given local time, the name of a grid copy.
QString gridCopyFileName(const QDateTime &when);

// Saves the grid as an .xlsx workbook named after `when` in `folder`; a copy of
// the same second replaces the earlier one.
SaveResult saveGridCopy(const GridCopy &grid, const QString &folder, const QDateTime &when);

} // namespace qsheets
