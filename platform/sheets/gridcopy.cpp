/*
 * Copies a displayed grid into a one-sheet workbook, converting pixel sizes to spreadsheet units,
 * and saves it as an .xlsx file named after a given time. The first fixedRows rows are header
 * rows: centred, and filled with the grid's fixed fill unless a cell has its own background. Every
 * cell is centred vertically and uses the grid's font name and size, with its own bold and, when
 * set, its own colour.
 */
#include "platform/sheets/gridcopy.h"

#include <QDir>

#include <cmath>

namespace qsheets {

namespace {

// A spreadsheet column of the default font is 7 pixels per character unit at
// 96 dpi; a point is 4/3 pixels and a pixel 15 twips.
int pixelsToWidthUnits(int px) { return int(std::lround(px * 256.0 / 7.0)); }
// 20 pixels give 300 twips.
int pixelsToTwips(int px) { return px * 15; }

} // namespace

Workbook gridCopyWorkbook(const GridCopy &grid)
{
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("Sheet1"));
    for (int c = 0; c < grid.columnWidthsPx.size(); ++c)
        sheet.setColumnWidth(c, pixelsToWidthUnits(grid.columnWidthsPx[c]));
    for (int r = 0; r < grid.rows.size(); ++r) {
        const bool fixed = r < grid.fixedRows;
        const QList<GridCopyCell> &cells = grid.rows[r];
        for (int c = 0; c < cells.size(); ++c) {
            const GridCopyCell &cell = cells[c];
            CellFormat f;
            // The cell's own font colour when set, otherwise the grid's.
            f.font = Font{grid.fontName, grid.fontSize, cell.fontColor ? cell.fontColor : grid.fontColor, cell.bold};
            f.fill = cell.background ? cell.background : (fixed ? grid.fixedFill : std::nullopt);
            f.hAlign = fixed ? HAlign::Center : cell.align;
            f.vAlign = VAlign::Center;
            sheet.setCell(r, c, cell.text, book.addFormat(f));
        }
        // Every row gets the same height, including rows without cells.
        sheet.setRowHeight(r, pixelsToTwips(grid.rowHeightPx));
    }
    sheet.setRightToLeft(grid.rightToLeft);
    return book;
}

QString gridCopyFileName(const QDateTime &when)
{
    return when.toString(QStringLiteral("yyyy-MM-dd-HHmmss")) + QStringLiteral(".xlsx");
}

SaveResult saveGridCopy(const GridCopy &grid, const QString &folder, const QDateTime &when)
{
    return save(gridCopyWorkbook(grid), QDir(folder).filePath(gridCopyFileName(when)), FileFormat::Xlsx);
}

} // namespace qsheets
