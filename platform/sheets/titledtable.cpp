/*
 * Lays a TitledTable out as a one-sheet workbook. It registers five formats and works out how many
 * columns the merged rows must span. It then writes, from row 0 down, the title and credit rows,
 * the header row, one row per record and the optional note. The row counter runs through all of
 * these, so the note lands just below the last record. Last, the view is set to right to left
 * without grid lines, headings or zeros.
 */
#include "platform/sheets/titledtable.h"

#include "platform/sheets/color.h"

#include <algorithm>

namespace qsheets {

namespace {

// A COLORREF keeps red in the low byte and blue in the high one, so 0x0000FF is red; every colour
// is passed through rgbFromColorRef.
constexpr quint32 kRedRef = 0x0000FF;          // COLORREF values
constexpr quint32 kBlackRef = 0x000000;
constexpr quint32 kPaleYellowRef = 0xCDFAFF;   // red 255, green 250, blue 205
constexpr quint32 kLightGreyRef = 0xD3D3D3;
constexpr quint32 kWhiteRef = 0xFFFFFF;

constexpr int kTitleTwips = 500;
constexpr int kRowTwips = 300;
constexpr int kNoteTwips = 1800;

const QString kMetMark = QString(QChar(0x00A0));

CellFormat titleFormat(double size)
{
    CellFormat f;
    f.font = Font{QStringLiteral("Tahoma"), size, rgbFromColorRef(kRedRef), false};
    f.fill = rgbFromColorRef(kPaleYellowRef);
    f.hAlign = HAlign::Center;
    f.vAlign = VAlign::Center;
    return f;
}

CellFormat tableFormat(quint32 fillRef)
{
    CellFormat f;
    f.font = Font{QStringLiteral("Tahoma"), 9, rgbFromColorRef(kBlackRef), false};
    f.fill = rgbFromColorRef(fillRef);
    f.borders = Borders::allThin();
    f.hAlign = HAlign::Center;
    f.vAlign = VAlign::Center;
    return f;
}

// Only numeric QVariant types count as numbers, so a string such as "12" stays text; a null or
// invalid variant falls to default and is written as text.
bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Long: case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

Workbook titledTableWorkbook(const TitledTable &table)
{
    Workbook book;
    Sheet &sheet = book.addSheet(table.sheetName);
    const FormatId title = book.addFormat(titleFormat(13));
    const FormatId credit = book.addFormat(titleFormat(11));
    const FormatId header = book.addFormat(tableFormat(kLightGreyRef));
    const FormatId data = book.addFormat(tableFormat(kWhiteRef));
    CellFormat noteFormat = titleFormat(8);
    noteFormat.hAlign = HAlign::Right;
    noteFormat.wrap = true;
    const FormatId note = book.addFormat(noteFormat);

    // The merged rows span the widest of headers, widths and records. For example, 4 headers and a
    // record of 6 values give lastCol 5. An empty table still gets lastCol 0, and merge() then
    // drops the single-cell range.
    int columns = int(std::max(table.headers.size(), table.columnWidths.size()));
    for (const QList<QVariant> &row : table.rows)
        columns = std::max(columns, int(row.size()));
    const int lastCol = std::max(columns, 1) - 1;

    auto mergedRow = [&](int row, const QString &text, FormatId format, int twips) {
        sheet.setCell(row, 0, text, format);
        sheet.merge(row, 0, row, lastCol);
        sheet.setRowHeight(row, twips);
    };
    mergedRow(0, table.title, title, kTitleTwips);
    mergedRow(1, table.credit, credit, kTitleTwips);

    for (int c = 0; c < table.headers.size(); ++c)
        sheet.setCell(2, c, table.headers[c], header);
    sheet.setRowHeight(2, kRowTwips);
    for (int c = 0; c < table.columnWidths.size(); ++c)
        sheet.setColumnWidth(c, table.columnWidths[c]);

    int row = 3;
    for (const QList<QVariant> &values : table.rows) {
        for (int c = 0; c < values.size(); ++c) {
            const QVariant &v = values[c];
            if (isNumber(v)) {
                sheet.setCell(row, c, v.toDouble(), data);
            } else {
                const QString text = v.toString();
                // toString() of a null variant is empty, and setCell turns an empty text into a
                // blank cell that keeps the data format.
                sheet.setCell(row, c, text == kMetMark ? QStringLiteral("*") : text, data);
            }
        }
        // Pads a short record only up to the header count, not up to the full column count.
        for (int c = int(values.size()); c < table.headers.size(); ++c)
            sheet.setBlank(row, c, data);
        sheet.setRowHeight(row, kRowTwips);
        ++row;
    }
    if (!table.note.isEmpty())
        mergedRow(row, table.note, note, kNoteTwips);

    SheetView &view = sheet.view();
    view.rightToLeft = true;
    view.showGridLines = false;
    view.showHeadings = false;
    view.showZeros = false;
    return book;
}

} // namespace qsheets
