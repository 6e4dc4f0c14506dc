#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <compare>
#include <map>
#include <variant>

namespace qsheets {

// Index of a format in its workbook (Workbook::addFormat); 0 is the default format.
using FormatId = int;

// Rows and columns are counted from 0 (A1 is row 0, column 0).
struct CellRef
{
    int row = 0;
    int col = 0;

    friend auto operator<=>(const CellRef &, const CellRef &) = default;
};

struct CellRange
{
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = 0;
    int lastCol = 0;

    bool contains(int row, int col) const
    {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
    bool intersects(const CellRange &o) const
    {
        return firstRow <= o.lastRow && o.firstRow <= lastRow && firstCol <= o.lastCol && o.firstCol <= lastCol;
    }
    friend bool operator==(const CellRange &, const CellRange &) = default;
};

// A cell holds text, a number, or nothing (a blank cell that only carries a format).
struct Cell
{
    std::variant<std::monostate, QString, double> value;
    FormatId format = 0;

    bool isBlank() const { return std::holds_alternative<std::monostate>(value); }
    bool isText() const { return std::holds_alternative<QString>(value); }
    bool isNumber() const { return std::holds_alternative<double>(value); }
    QString text() const { return isText() ? std::get<QString>(value) : QString(); }
    double number() const { return isNumber() ? std::get<double>(value) : 0.0; }
};

// How the sheet is shown. The defaults are a spreadsheet program's defaults.
struct SheetView
{
    bool rightToLeft = false;
    bool showGridLines = true;
    bool showHeadings = true;          // row numbers and column letters
    bool showZeros = true;

    friend bool operator==(const SheetView &, const SheetView &) = default;
};

class Sheet
{
public:
    explicit Sheet(const QString &name);

    QString name() const { return m_name; }

    // Line breaks in text may be written as CR LF, CR or LF; they are kept as LF,
    // the line break that spreadsheet programs show inside a cell. An empty text
    // gives a blank cell that keeps the format.
    void setCell(int row, int col, const QString &text, FormatId format = 0);
    void setCell(int row, int col, double value, FormatId format = 0);
    void setBlank(int row, int col, FormatId format = 0);
    // Changes the format of a cell and keeps its value (a missing cell becomes blank).
    void setFormat(int row, int col, FormatId format);
    void clearCell(int row, int col);
    const Cell *cell(int row, int col) const;
    const std::map<CellRef, Cell> &cells() const { return m_cells; }

    // Merges the range (corners in any order); the value and format of the top-left
    // cell show over the whole range. A single cell is not a range and is ignored.
    void merge(int row1, int col1, int row2, int col2);
    const QList<CellRange> &merges() const { return m_merges; }

    // Row height in twentieths of a point (twips); column width in 1/256 of the
    // width of the digit zero of the default font, the unit of the .xls format.
    void setRowHeight(int row, int twips);
    void setColumnWidth(int col, int units256);
    void setColumnWidth(int firstCol, int lastCol, int units256);
    const QMap<int, int> &rowHeights() const { return m_rowHeights; }
    const QMap<int, int> &columnWidths() const { return m_columnWidths; }

    SheetView &view() { return m_view; }
    const SheetView &view() const { return m_view; }
    void setRightToLeft(bool on) { m_view.rightToLeft = on; }

private:
    QString m_name;
    std::map<CellRef, Cell> m_cells;
    QList<CellRange> m_merges;
    QMap<int, int> m_rowHeights;
    QMap<int, int> m_columnWidths;
    SheetView m_view;
};

} // namespace qsheets
