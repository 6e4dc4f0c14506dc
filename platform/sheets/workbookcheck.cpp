/*
 * Validates a workbook against one format's limits before any writer runs. checkWorkbook first
 * rejects a workbook without sheets and checks the shared format table and fonts once. Then, for
 * each sheet in order, it checks the name, the cells and the layout: merges, row heights and
 * column widths. Each check returns at its first fault with a SaveResult that names the place, so
 * a call reports one problem at most. FormatLimits::xls and FormatLimits::xlsx supply the numbers,
 * and cellName gives the A1 names used in messages.
 */
#include "platform/sheets/workbookcheck.h"

#include "platform/sheets/workbook.h"

#include <QSet>

#include <cmath>

namespace qsheets {

namespace {

// Spreadsheet programs show at most 409.5 points per row and 255 characters per column.
constexpr int kMaxRowTwips = 8190;
// 255 characters of 256 units each, the unit that Sheet::setColumnWidth stores.
constexpr int kMaxColumnUnits = 255 * 256;
constexpr int kMaxSheetName = 31;

SaveResult fail(SaveError error, const QString &message)
{
    return {error, message};
}

QString columnName(int col)
{
    QString name;
    // Uses bijective base 26: c starts at col + 1 and each step prepends the letter for (c - 1) %
    // 26. For col 27, c = 28 gives 'B' and then c = 1 gives 'A', so the name is "AB". Col 25 gives
    // "Z". A negative col gives an empty name.
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

QString rangeName(const CellRange &r)
{
    return cellName(r.firstRow, r.firstCol) + QLatin1Char(':') + cellName(r.lastRow, r.lastCol);
}

SaveResult checkSheetName(const QString &name, QSet<QString> &seen)
{
    const QString quoted = QLatin1Char('"') + name + QLatin1Char('"');
    if (name.isEmpty())
        return fail(SaveError::InvalidContent, QStringLiteral("A sheet has an empty name."));
    if (name.size() > kMaxSheetName)
        return fail(SaveError::InvalidContent,
                    QStringLiteral("Sheet name %1 is longer than %2 characters.").arg(quoted).arg(kMaxSheetName));
    for (const QChar ch : name) {
        if (QStringLiteral("[]:*?/\\").contains(ch) || ch.unicode() < 0x20)
            return fail(SaveError::InvalidContent,
                        QStringLiteral("Sheet name %1 holds a character that sheet names cannot hold.").arg(quoted));
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        return fail(SaveError::InvalidContent,
                    QStringLiteral("Sheet name %1 begins or ends with an apostrophe.").arg(quoted));
    // Names are compared case-folded, so "Data" and "DATA" count as duplicates. seen is shared
    // across the whole sheet loop of checkWorkbook.
    const QString key = name.toCaseFolded();
    if (seen.contains(key))
        return fail(SaveError::InvalidContent, QStringLiteral("Two sheets are named %1.").arg(quoted));
    seen.insert(key);
    return {};
}

SaveResult checkPosition(const QString &where, int row, int col, const FormatLimits &limits)
{
    // Negative positions are InvalidContent rather than BeyondLimits. The upper bounds are
    // exclusive, so with 65536 rows, row index 65535 is the last one an .xls sheet takes.
    if (row < 0 || col < 0)
        return fail(SaveError::InvalidContent,
                    QStringLiteral("%1 has row %2, column %3; rows and columns are counted from 0.")
                        .arg(where).arg(row).arg(col));
    if (row >= limits.maxRows)
        return fail(SaveError::BeyondLimits, QStringLiteral("%1 is beyond the %2 rows of a %3 sheet.")
                                                 .arg(where).arg(limits.maxRows).arg(limits.formatName));
    if (col >= limits.maxColumns)
        return fail(SaveError::BeyondLimits, QStringLiteral("%1 is beyond the %2 columns of a %3 sheet.")
                                                 .arg(where).arg(limits.maxColumns).arg(limits.formatName));
    return {};
}

SaveResult checkCells(const Workbook &workbook, const Sheet &sheet, const FormatLimits &limits)
{
    const QString sheetName = QLatin1Char('"') + sheet.name() + QLatin1Char('"');
    for (const auto &[ref, cell] : sheet.cells()) {
        // A negative ref has no A1 name, so the message falls back to a general phrase;
        // checkPosition still rejects the ref on the next line.
        const QString where = (ref.row >= 0 && ref.col >= 0)
                                  ? QStringLiteral("Cell %1 of sheet %2").arg(cellName(ref.row, ref.col), sheetName)
                                  : QStringLiteral("A cell of sheet %1").arg(sheetName);
        if (SaveResult r = checkPosition(where, ref.row, ref.col, limits); !r)
            return r;
        if (!workbook.hasFormat(cell.format))
            return fail(SaveError::InvalidContent,
                        QStringLiteral("%1 refers to format %2, which the workbook does not have.")
                            .arg(where).arg(cell.format));
        // size() counts UTF-16 code units, the unit of maxTextLength, so a character outside the
        // Basic Multilingual Plane counts twice.
        if (cell.isText() && cell.text().size() > limits.maxTextLength)
            return fail(SaveError::BeyondLimits,
                        QStringLiteral("%1 holds %2 characters; a %3 cell holds at most %4.")
                            .arg(where).arg(cell.text().size()).arg(limits.formatName).arg(limits.maxTextLength));
        // isfinite rejects NaN and both infinities.
        if (cell.isNumber() && !std::isfinite(cell.number()))
            return fail(SaveError::InvalidContent, QStringLiteral("%1 holds a number that is not finite.").arg(where));
    }
    return {};
}

SaveResult checkLayout(const Sheet &sheet, const FormatLimits &limits)
{
    const QString sheetName = QLatin1Char('"') + sheet.name() + QLatin1Char('"');
    const QList<CellRange> &merges = sheet.merges();
    for (qsizetype i = 0; i < merges.size(); ++i) {
        const CellRange &m = merges[i];
        const QString where = QStringLiteral("A merged range of sheet %1").arg(sheetName);
        if (SaveResult r = checkPosition(where, m.firstRow, m.firstCol, limits); !r)
            return r;
        if (SaveResult r = checkPosition(where, m.lastRow, m.lastCol, limits); !r)
            return r;
        // Each range is compared with every earlier one, so n ranges take n(n-1)/2 tests, and the
        // message names the earlier range first.
        for (qsizetype j = 0; j < i; ++j) {
            if (m.intersects(merges[j]))
                return fail(SaveError::InvalidContent, QStringLiteral("Merged ranges %1 and %2 of sheet %3 overlap.")
                                                           .arg(rangeName(merges[j]), rangeName(m), sheetName));
        }
    }
    for (auto it = sheet.rowHeights().cbegin(); it != sheet.rowHeights().cend(); ++it) {
        // key + 1 gives the row number as a spreadsheet shows it, so key 0 reads "Row 1".
        const QString where = QStringLiteral("Row %1 of sheet %2").arg(it.key() + 1).arg(sheetName);
        // Rows reuse checkPosition with column 0, and columns below use row 0, so only the key's
        // own bound can fail.
        if (SaveResult r = checkPosition(where, it.key(), 0, limits); !r)
            return r;
        if (it.value() < 0 || it.value() > kMaxRowTwips)
            return fail(SaveError::BeyondLimits, QStringLiteral("%1 is %2 twips high; rows are 0 to %3 twips high.")
                                                     .arg(where).arg(it.value()).arg(kMaxRowTwips));
    }
    for (auto it = sheet.columnWidths().cbegin(); it != sheet.columnWidths().cend(); ++it) {
        const QString where = QStringLiteral("Column %1 of sheet %2")
                                  .arg(it.key() >= 0 ? columnName(it.key()) : QString::number(it.key()), sheetName);
        if (SaveResult r = checkPosition(where, 0, it.key(), limits); !r)
            return r;
        if (it.value() < 0 || it.value() > kMaxColumnUnits)
            return fail(SaveError::BeyondLimits, QStringLiteral("%1 is %2/256 characters wide; columns are 0 to 255 characters wide.")
                                                     .arg(where).arg(it.value()));
    }
    return {};
}

SaveResult checkFormats(const Workbook &workbook, const FormatLimits &limits)
{
    // maxFormats counts every format, including the default one at id 0 that the Workbook
    // constructor adds.
    if (workbook.formatCount() > limits.maxFormats)
        return fail(SaveError::BeyondLimits, QStringLiteral("The workbook has %1 cell formats; a %2 file holds at most %3.")
                                                 .arg(workbook.formatCount()).arg(limits.formatName).arg(limits.maxFormats));
    QList<Font> fonts;
    for (int i = 0; i < workbook.formatCount(); ++i) {
        const Font &font = workbook.format(i).font;
        // Written as a negated range test so that a NaN size, which fails both comparisons, is
        // rejected too.
        if (!(font.size >= 1 && font.size <= 409))
            return fail(SaveError::InvalidContent,
                        QStringLiteral("Format %1 has a font of %2 points; fonts are 1 to 409 points.").arg(i).arg(font.size));
        if (font.name.isEmpty() || font.name.size() > 31)
            return fail(SaveError::InvalidContent,
                        QStringLiteral("Format %1 has a font name of %2 characters; font names have 1 to 31.")
                            .arg(i).arg(font.name.size()));
        // Fonts are counted once per distinct value. Formats that differ only in fill or borders
        // share one font, so 10 such formats add a single font.
        if (!fonts.contains(font))
            fonts.append(font);
    }
    if (fonts.size() > limits.maxFonts)
        return fail(SaveError::BeyondLimits, QStringLiteral("The workbook uses %1 fonts; a %2 file holds at most %3.")
                                                 .arg(fonts.size()).arg(limits.formatName).arg(limits.maxFonts));
    return {};
}

} // namespace

FormatLimits FormatLimits::xls()
{
    // 4050 XF records less the 16 that every file carries; 512 fonts less the
    // four defaults and the index 4 that the format skips.
    return {QStringLiteral(".xls"), 65536, 256, 32767, 4034, 507};
}

FormatLimits FormatLimits::xlsx()
{
    return {QStringLiteral(".xlsx"), 1048576, 16384, 32767, 64000, 64000};
}

QString cellName(int row, int col)
{
    // Rows are shown from 1, so (0, 0) gives "A1" and (9, 27) gives "AB10".
    return columnName(col) + QString::number(row + 1);
}

SaveResult checkWorkbook(const Workbook &workbook, const FormatLimits &limits)
{
    if (workbook.sheetCount() == 0)
        return fail(SaveError::InvalidContent, QStringLiteral("The workbook has no sheet."));
    // Formats are checked once, before any sheet, because all sheets share the same format table.
    if (SaveResult r = checkFormats(workbook, limits); !r)
        return r;
    QSet<QString> names;
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        const Sheet &sheet = workbook.sheet(i);
        if (SaveResult r = checkSheetName(sheet.name(), names); !r)
            return r;
        if (SaveResult r = checkCells(workbook, sheet, limits); !r)
            return r;
        if (SaveResult r = checkLayout(sheet, limits); !r)
            return r;
    }
    return {};
}

} // namespace qsheets
