/*
 * Produces .xlsx bytes through libxlsxwriter. xlsxBytes opens a library workbook in a temporary
 * folder, and XlsxBuilder adds each sheet in order and writes its widths, heights, merges, cells
 * and view flags. The library then closes and writes the file, and the bytes are read back. Sheets
 * that hide their headings are patched afterwards inside the zip archive. Formats become library
 * formats lazily, at most once per id, cached in a vector indexed by FormatId.
 */
#include "platform/sheets/xlsxexport.h"

#include "platform/sheets/workbook.h"
#include "platform/sheets/ziprewrite.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cmath>
#include <vector>

namespace qsheets {

namespace {

// libxlsxwriter takes 0 as "no colour"; black has its own value.
lxw_color_t lxwColor(const Rgb &c)
{
    const quint32 rgb = c.toRgb24();
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : lxw_color_t(rgb);
}

// Our widths count the cell padding (as .xls and the stored .xlsx width do);
// libxlsxwriter adds the padding of a 7-pixel digit itself and rounds to pixels.
double lxwColumnWidth(int units256)
{
    // For example, 2560 units (10 characters) give 70 pixels and a width of 65/7, about 9.29, with
    // the 5 padding pixels taken off. Below 12 pixels the width is instead the pixel count divided
    // by 12.
    const long pixels = std::lround(units256 / 256.0 * 7.0);
    return pixels >= 12 ? (pixels - 5) / 7.0 : pixels / 12.0;
}

// libxlsxwriter leaves a row of its default height (15 points) unmarked, and a
// spreadsheet program then sizes it to its content; the next double up is
// written as "15" and marked as set by hand.
double lxwRowHeight(int twips)
{
    const double points = twips / 20.0;
    // For example, 300 twips is exactly 15 points and becomes the next double above 15, while 500
    // twips (25 points) passes unchanged.
    return points == LXW_DEF_ROW_HEIGHT ? std::nextafter(points, 16.0) : points;
}

// Spreadsheet programs read "_xHHHH_" in .xlsx text as the character HHHH; a text
// that holds such a sequence itself gets its underscore escaped as "_x005F_".
QByteArray lxwText(const QString &text)
{
    // Without "_x" no escape-like sequence can occur, so the regular expression is skipped.
    if (!text.contains(QLatin1String("_x")))
        return text.toUtf8();
    static const QRegularExpression escapeLike(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString out = text;
    // Group 1 keeps the x, the four hex digits and the closing underscore, so "_x0041_" becomes
    // "_x005F_x0041_", which reads back as "_x0041_".
    out.replace(escapeLike, QStringLiteral("_x005F_\\1"));
    return out.toUtf8();
}

class XlsxBuilder
{
public:
    XlsxBuilder(const Workbook &workbook, lxw_workbook *book)
        : m_workbook(workbook), m_book(book), m_formats(size_t(workbook.formatCount()), nullptr)
    {
    }

    lxw_error build()
    {
        for (int i = 0; i < m_workbook.sheetCount(); ++i) {
            const Sheet &sheet = m_workbook.sheet(i);
            lxw_worksheet *ws = workbook_add_worksheet(m_book, sheet.name().toUtf8().constData());
            // A null worksheet is reported as a name already in use.
            if (!ws)
                return LXW_ERROR_SHEETNAME_ALREADY_USED;
            if (lxw_error e = writeSheet(sheet, ws); e != LXW_NO_ERROR)
                return e;
        }
        return LXW_NO_ERROR;
    }

private:
    lxw_format *format(FormatId id)
    {
        // A reference into the cache, so assigning f below stores the new format. The id must be
        // below formatCount, because the vector index is not checked.
        lxw_format *&f = m_formats[size_t(id)];
        if (f)
            return f;
        const CellFormat &cf = m_workbook.format(id);
        f = workbook_add_format(m_book);
        format_set_font_name(f, cf.font.name.toUtf8().constData());
        format_set_font_size(f, cf.font.size);
        if (cf.font.color)
            format_set_font_color(f, lxwColor(*cf.font.color));
        if (cf.font.bold)
            format_set_bold(f);
        if (cf.fill) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_bg_color(f, lxwColor(*cf.fill));
        }
        if (cf.borders.left)
            format_set_left(f, LXW_BORDER_THIN);
        if (cf.borders.right)
            format_set_right(f, LXW_BORDER_THIN);
        if (cf.borders.top)
            format_set_top(f, LXW_BORDER_THIN);
        if (cf.borders.bottom)
            format_set_bottom(f, LXW_BORDER_THIN);
        // General and Bottom set nothing and leave the library's defaults.
        switch (cf.hAlign) {
        case HAlign::General: break;
        case HAlign::Left: format_set_align(f, LXW_ALIGN_LEFT); break;
        case HAlign::Center: format_set_align(f, LXW_ALIGN_CENTER); break;
        case HAlign::Right: format_set_align(f, LXW_ALIGN_RIGHT); break;
        }
        switch (cf.vAlign) {
        case VAlign::Bottom: break;
        case VAlign::Center: format_set_align(f, LXW_ALIGN_VERTICAL_CENTER); break;
        case VAlign::Top: format_set_align(f, LXW_ALIGN_VERTICAL_TOP); break;
        }
        if (cf.wrap)
            format_set_text_wrap(f);
        return f;
    }

    lxw_error writeSheet(const Sheet &sheet, lxw_worksheet *ws)
    {
        for (auto it = sheet.columnWidths().cbegin(); it != sheet.columnWidths().cend(); ++it) {
            const lxw_col_t c = lxw_col_t(it.key());
            if (lxw_error e = worksheet_set_column(ws, c, c, lxwColumnWidth(it.value()), nullptr); e != LXW_NO_ERROR)
                return e;
        }
        for (auto it = sheet.rowHeights().cbegin(); it != sheet.rowHeights().cend(); ++it) {
            if (lxw_error e = worksheet_set_row(ws, lxw_row_t(it.key()), lxwRowHeight(it.value()), nullptr); e != LXW_NO_ERROR)
                return e;
        }
        // A merge writes blanks in the anchor's format over its range; the
        // anchor's own value follows with the cells.
        for (const CellRange &m : sheet.merges()) {
            // A merge whose anchor cell is missing uses the default format 0.
            const Cell *anchor = sheet.cell(m.firstRow, m.firstCol);
            lxw_error e = worksheet_merge_range(ws, lxw_row_t(m.firstRow), lxw_col_t(m.firstCol), lxw_row_t(m.lastRow),
                                                lxw_col_t(m.lastCol), "", format(anchor ? anchor->format : 0));
            if (e != LXW_NO_ERROR)
                return e;
        }
        for (const auto &[ref, cell] : sheet.cells()) {
            const lxw_row_t r = lxw_row_t(ref.row);
            const lxw_col_t c = lxw_col_t(ref.col);
            lxw_format *f = format(cell.format);
            lxw_error e = LXW_NO_ERROR;
            if (cell.isText())
                e = worksheet_write_string(ws, r, c, lxwText(std::get<QString>(cell.value)).constData(), f);
            else if (cell.isNumber())
                e = worksheet_write_number(ws, r, c, cell.number(), f);
            else
                e = worksheet_write_blank(ws, r, c, f);
            if (e != LXW_NO_ERROR)
                return e;
        }
        // showHeadings is not handled here; xlsxBytes patches it into the sheet XML afterwards.
        const SheetView &view = sheet.view();
        if (view.rightToLeft)
            worksheet_right_to_left(ws);
        if (!view.showGridLines)
            worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);
        if (!view.showZeros)
            worksheet_hide_zero(ws);
        return LXW_NO_ERROR;
    }

    const Workbook &m_workbook;
    lxw_workbook *m_book;
    std::vector<lxw_format *> m_formats;
};

} // namespace

SaveResult xlsxBytes(const Workbook &workbook, QByteArray &bytes)
{
    // The library writes to a file path, so the workbook is built in a temporary folder. That
    // folder is also the library's own temp dir, and QTemporaryDir removes it when dir goes out of
    // scope.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {SaveError::CannotWrite, QStringLiteral("no temporary folder: %1").arg(dir.errorString())};
    const QString path = dir.filePath(QStringLiteral("workbook.xlsx"));
    QByteArray tmp = QFile::encodeName(dir.path());
    lxw_workbook_options options{};
    options.constant_memory = LXW_FALSE;
    options.tmpdir = tmp.data();
    options.use_zip64 = LXW_FALSE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!book)
        return {SaveError::CannotWrite, QStringLiteral("libxlsxwriter could not start a workbook")};
    // workbook_close runs even when the build failed, so the library workbook is always closed; a
    // build error takes precedence over a close error.
    const lxw_error built = XlsxBuilder(workbook, book).build();
    const lxw_error closed = workbook_close(book);
    const lxw_error error = built != LXW_NO_ERROR ? built : closed;
    if (error != LXW_NO_ERROR)
        return {SaveError::CannotWrite, QString::fromUtf8(lxw_strerror(error))};

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {SaveError::CannotWrite, file.errorString()};
    bytes = file.readAll();
    file.close();

    // libxlsxwriter cannot hide the row and column headings; the sheets' XML
    // gets the attribute afterwards.
    QList<QByteArray> hideHeadings;
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        if (!workbook.sheet(i).view().showHeadings)
            hideHeadings.append("xl/worksheets/sheet" + QByteArray::number(i + 1) + ".xml");
    }
    if (hideHeadings.isEmpty())
        return {};
    QString zipError;
    const bool rewritten = rewriteZip(
        bytes,
        [&](const QByteArray &name, QByteArray &content) {
            if (!hideHeadings.contains(name))
                return false;
            // The attribute goes right after "<sheetView " (11 bytes), so it becomes the tag's
            // first attribute. A part without that tag is left unchanged.
            const qsizetype at = content.indexOf("<sheetView ");
            if (at < 0)
                return false;
            content.insert(at + 11, "showRowColHeaders=\"0\" ");
            return true;
        },
        &zipError);
    if (!rewritten)
        return {SaveError::CannotWrite, QStringLiteral("cannot rewrite the .xlsx archive: %1").arg(zipError)};
    return {};
}

} // namespace qsheets
