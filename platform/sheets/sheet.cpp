/*
 * Keeps a sheet's cells in a map ordered by row and then column, with merged ranges, row heights,
 * column widths and view settings kept beside them. The setters only record values. No position,
 * size or format id is checked here, so checkWorkbook has to run before a writer reads the sheet.
 */
#include "platform/sheets/sheet.h"

#include <algorithm>

namespace qsheets {

namespace {

QString withLineFeeds(const QString &text)
{
    // Text without a CR is returned unchanged. Otherwise CR LF pairs are folded first, so "a\r\nb"
    // becomes "a\nb" and not "a\n\nb"; lone CRs are turned into LF afterwards.
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

} // namespace

Sheet::Sheet(const QString &name) : m_name(name) {}

void Sheet::setCell(int row, int col, const QString &text, FormatId format)
{
    // operator[] creates a missing cell, so setting an existing cell replaces both its value and
    // its format.
    Cell &c = m_cells[{row, col}];
    if (text.isEmpty())
        c.value = std::monostate();
    else
        c.value = withLineFeeds(text);
    c.format = format;
}

void Sheet::setCell(int row, int col, double value, FormatId format)
{
    Cell &c = m_cells[{row, col}];
    c.value = value;
    c.format = format;
}

void Sheet::setBlank(int row, int col, FormatId format)
{
    Cell &c = m_cells[{row, col}];
    c.value = std::monostate();
    c.format = format;
}

void Sheet::setFormat(int row, int col, FormatId format)
{
    m_cells[{row, col}].format = format;
}

void Sheet::clearCell(int row, int col)
{
    m_cells.erase({row, col});
}

const Cell *Sheet::cell(int row, int col) const
{
    const auto it = m_cells.find({row, col});
    return it == m_cells.end() ? nullptr : &it->second;
}

void Sheet::merge(int row1, int col1, int row2, int col2)
{
    const CellRange r{std::min(row1, row2), std::min(col1, col2), std::max(row1, row2), std::max(col1, col2)};
    if (r.firstRow == r.lastRow && r.firstCol == r.lastCol)
        return;
    if (!m_merges.contains(r))
        m_merges.append(r);
}

void Sheet::setRowHeight(int row, int twips)
{
    m_rowHeights[row] = twips;
}

void Sheet::setColumnWidth(int col, int units256)
{
    m_columnWidths[col] = units256;
}

void Sheet::setColumnWidth(int firstCol, int lastCol, int units256)
{
    // One column past the largest sheet is enough for save() to report the range.
    constexpr int kBeyondAnySheet = 16384;
    // Clamping the end keeps a range such as 0 to INT_MAX from filling the map, and it still
    // leaves one column beyond every format for the check to report.
    const int last = std::min(std::max(firstCol, lastCol), kBeyondAnySheet);
    for (int c = std::min(firstCol, lastCol); c <= last; ++c)
        m_columnWidths[c] = units256;
}

} // namespace qsheets
