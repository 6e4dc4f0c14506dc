// Workbooks written in both formats and read back by openpyxl and xlrd.
#include "readback.h"

#include "platform/sheets/save.h"
#include "platform/sheets/workbook.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>

using namespace qsheets;
using sheetstest::extension;
using sheetstest::formatName;

namespace {

// Every round-trip test except the palette and edge tests repeats its checks for these two
// formats.
constexpr FileFormat kFormats[] = {FileFormat::Xls, FileFormat::Xlsx};

std::string str(const QString &s) { return s.toStdString(); }

// Gives each test its own temporary directory; saveAndRead always writes book.xls or book.xlsx in
// it, so a later save of the same format replaces the earlier file.
class RoundTrip : public ::testing::Test
{
protected:
    // Saves in `format` and returns the sheets that the reader found.
    QJsonArray saveAndRead(const Workbook &book, FileFormat format)
    {
        const QString path = m_dir.filePath(QStringLiteral("book") + extension(format));
        const SaveResult saved = save(book, path);
        EXPECT_TRUE(saved.ok()) << str(saved.message);
        // A failed save returns no sheets rather than reading a file that an earlier save may have
        // left.
        if (!saved.ok())
            return {};
        QString error;
        const QJsonObject o = sheetstest::readBack(format == FileFormat::Xls ? QStringLiteral("xls")
                                                                             : QStringLiteral("xlsx"),
                                                   path, &error);
        EXPECT_TRUE(error.isEmpty()) << str(error);
        return o.value(QLatin1String("sheets")).toArray();
    }

    QJsonObject firstSheet(const Workbook &book, FileFormat format)
    {
        const QJsonArray sheets = saveAndRead(book, format);
        // An empty result gives an empty object, so later lookups yield empty values and fail
        // their checks instead of calling first() on an empty array.
        return sheets.isEmpty() ? QJsonObject() : sheets.first().toObject();
    }

    QTemporaryDir m_dir;
};

QJsonObject cellOf(const QJsonObject &sheet, const QString &name)
{
    return sheet.value(QLatin1String("cells")).toObject().value(name).toObject();
}

QJsonObject formatOf(const QJsonObject &sheet, const QString &name)
{
    return cellOf(sheet, name).value(QLatin1String("fmt")).toObject();
}

// Same A1 conversion as in the LibreOffice test: zero-based row 0, column 1 gives B1.
QString cellName(int row, int col)
{
    QString name;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name + QString::number(row + 1);
}

TEST_F(RoundTrip, TextsAndNumbersKeepTheirValues)
{
    struct Case { QVariant value; QVariant expected; };
    // 10922 repetitions of a three-letter word plus one letter make 32767 UTF-16 units, the
    // longest text an Excel cell can hold.
    const QString longPersian = QStringLiteral("سود").repeated(32766 / 3) + QStringLiteral("س");
    // Expected values equal the inputs except in the line-break case, where a bare \r and a \r\n
    // both read back as \n. The rest cover a zero-width non-joiner with Arabic and Persian letter
    // forms, Persian digits, a lone non-breaking space, edge spaces, a character outside the BMP,
    // XML-special characters beside _xHHHH_ sequences that must stay literal, a tab and Latin-1
    // letters.
    const Case cases[] = {
        {QStringLiteral("Tessavar"), QStringLiteral("Tessavar")},
        {QStringLiteral("تایید سودآوری"), QStringLiteral("تایید سودآوری")},
        {QStringLiteral("شرکت\u200Cهای ي ك ی ک"), QStringLiteral("شرکت\u200Cهای ي ك ی ک")},
        {QStringLiteral("۱۴۰۳/۰۲/۲۸ P/NAV %"), QStringLiteral("۱۴۰۳/۰۲/۲۸ P/NAV %")},
        {QStringLiteral("شرکتهای فوق:       \r (بورس) \r\nپایان"), QStringLiteral("شرکتهای فوق:       \n (بورس) \nپایان")},
        {QStringLiteral("\u00A0"), QStringLiteral("\u00A0")},
        {QStringLiteral("  padded  "), QStringLiteral("  padded  ")},
        {QStringLiteral("📈 رشد"), QStringLiteral("📈 رشد")},
        {QStringLiteral("_x0041_ & <tag> \"q\" _x00e9_ _X0041_"), QStringLiteral("_x0041_ & <tag> \"q\" _x00e9_ _X0041_")},
        {QStringLiteral("tab\tand tab"), QStringLiteral("tab\tand tab")},
        {QStringLiteral("caf\u00E9 \u00A9"), QStringLiteral("caf\u00E9 \u00A9")},
        {longPersian, longPersian},
        {1.0, 1.0},
        {-3.25, -3.25},
        {1e15, 1e15},
        {0.1, 0.1},
        {123456789.123, 123456789.123},
        {0.0, 0.0},
        {-1e-9, -1e-9},
    };
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("Values"));
    int row = 0;
    for (const Case &c : cases) {
        // Doubles become number cells and everything else a text cell, one per row in column B.
        if (c.value.typeId() == QMetaType::Double)
            sheet.setCell(row++, 1, c.value.toDouble());
        else
            sheet.setCell(row++, 1, c.value.toString());
    }
    // A bordered blank after the values checks that a cell with a format and no value is written
    // as a blank (b) with all four sides.
    const FormatId bordered = book.addFormat(CellFormat{.borders = Borders::allThin()});
    sheet.setBlank(row, 1, bordered);

    for (const FileFormat format : kFormats) {
        SCOPED_TRACE(formatName(format));
        const QJsonObject read = firstSheet(book, format);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const Case &c = cases[i];
            const QJsonObject cell = cellOf(read, cellName(i, 1));
            SCOPED_TRACE(str(cellName(i, 1)));
            if (c.expected.typeId() == QMetaType::Double) {
                EXPECT_EQ(cell.value(QLatin1String("t")).toString(), QLatin1String("n"));
                // Numbers must read back exactly, so the writer may not round values such as 0.1
                // or 123456789.123.
                EXPECT_EQ(cell.value(QLatin1String("v")).toDouble(), c.expected.toDouble());
            } else {
                EXPECT_EQ(cell.value(QLatin1String("t")).toString(), QLatin1String("s"));
                EXPECT_EQ(str(cell.value(QLatin1String("v")).toString()), str(c.expected.toString()));
            }
        }
        const QJsonObject blank = cellOf(read, cellName(row, 1));
        EXPECT_EQ(blank.value(QLatin1String("t")).toString(), QLatin1String("b"));
        EXPECT_EQ(blank.value(QLatin1String("fmt")).toObject().value(QLatin1String("borders")).toObject().size(), 4);
    }
}

TEST_F(RoundTrip, MergedRangesKeepTheTopLeftValueAndFormat)
{
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("Merges"));
    CellFormat yellow;
    // 13499135 is 0xCDFAFF, and the checks below expect it to read back as FFFACD.
    yellow.fill = rgbFromColorRef(13499135);
    yellow.hAlign = HAlign::Center;
    const FormatId title = book.addFormat(yellow);
    sheet.setCell(0, 0, QStringLiteral("Tessavar سهام در تاریخ: 1403/02/28"), title);
    // Row 0, columns 0 to 12, is A1:M1.
    sheet.merge(0, 0, 0, 12);
    sheet.merge(0, 0, 0, 12);                 // the same range twice is one range
    sheet.setCell(1, 0, 7.0, title);
    sheet.merge(1, 0, 1, 12);
    sheet.setCell(4, 1, QStringLiteral("corner"));
    // Rows 4 to 6 and columns 1 to 2 must read back as B5:C7 whichever corner comes first.
    sheet.merge(6, 2, 4, 1);                  // corners in the other order
    sheet.merge(9, 9, 9, 9);                  // a single cell is not a range
    sheet.merge(10, 0, 11, 3);                // nothing in the anchor

    for (const FileFormat format : kFormats) {
        SCOPED_TRACE(formatName(format));
        const QJsonObject read = firstSheet(book, format);
        QStringList merges;
        for (const QJsonValue &m : read.value(QLatin1String("merges")).toArray())
            merges.append(m.toString());
        // The expected list is in string order, which puts A11:D12 first because '1' sorts before
        // ':'; the duplicate appears once, the single-cell merge not at all, and the range with an
        // empty anchor is kept.
        EXPECT_EQ(merges, (QStringList{"A11:D12", "A1:M1", "A2:M2", "B5:C7"}));
        EXPECT_EQ(str(cellOf(read, "A1").value(QLatin1String("v")).toString()), str(QStringLiteral("Tessavar سهام در تاریخ: 1403/02/28")));
        // A merge anchor can also hold a number.
        EXPECT_EQ(cellOf(read, "A2").value(QLatin1String("v")).toDouble(), 7.0);
        EXPECT_EQ(cellOf(read, "B5").value(QLatin1String("v")).toString(), QLatin1String("corner"));
        EXPECT_EQ(formatOf(read, "A1").value(QLatin1String("fill")).toString(), QLatin1String("FFFACD"));
        // openpyxl drops the cells under a merge; xlrd shows the blanks that carry the fill.
        if (format == FileFormat::Xls) {
            EXPECT_EQ(cellOf(read, "M1").value(QLatin1String("t")).toString(), QLatin1String("b"));
            EXPECT_EQ(formatOf(read, "M1").value(QLatin1String("fill")).toString(), QLatin1String("FFFACD"));
        }
    }
}

TEST_F(RoundTrip, FontsKeepNameSizeBoldAndColour)
{
    struct Case { Font font; const char *colour; };
    // Colours are given as colour-reference values or as Rgb; 255 reads as FF0000 and 0x336699 as
    // 996633, so the low byte becomes red. A font without a colour reads as auto, and the
    // fractional size 8.5 must survive exactly.
    const Case cases[] = {
        {{QStringLiteral("Tahoma"), 13, rgbFromColorRef(255), false}, "FF0000"},
        {{QStringLiteral("Tahoma"), 11, rgbFromColorRef(255), false}, "FF0000"},
        {{QStringLiteral("Tahoma"), 9, Rgb{0, 0, 0}, false}, "000000"},
        {{QStringLiteral("Arial"), 10, std::nullopt, false}, "auto"},
        {{QStringLiteral("Times New Roman"), 12, rgbFromColorRef(13353215), true}, "FFC0CB"},
        {{QStringLiteral("Tahoma"), 8.5, rgbFromColorRef(0x336699), false}, "996633"},
        {{QStringLiteral("B Nazanin"), 14, Rgb{0, 128, 0}, true}, "008000"},
    };
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("Fonts"));
    for (int i = 0; i < int(std::size(cases)); ++i)
        sheet.setCell(i, 0, QStringLiteral("نمونه"), book.addFormat(CellFormat{.font = cases[i].font}));

    for (const FileFormat format : kFormats) {
        SCOPED_TRACE(formatName(format));
        const QJsonObject read = firstSheet(book, format);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject font = formatOf(read, cellName(i, 0)).value(QLatin1String("font")).toObject();
            EXPECT_EQ(str(font.value(QLatin1String("name")).toString()), str(cases[i].font.name));
            EXPECT_DOUBLE_EQ(font.value(QLatin1String("size")).toDouble(), cases[i].font.size);
            EXPECT_EQ(font.value(QLatin1String("bold")).toBool(), cases[i].font.bold);
            EXPECT_EQ(str(font.value(QLatin1String("colour")).toString()), cases[i].colour);
        }
    }
}

TEST_F(RoundTrip, FillsKeepTheirColour)
{
    struct Case { std::optional<Rgb> fill; QJsonValue expected; };
    // Rgb{12, 34, 56} shows each component as two upper-case hex digits, 0C2238, and a format
    // without a fill reads back as JSON null.
    const Case cases[] = {
        {rgbFromColorRef(13499135), QStringLiteral("FFFACD")},
        {rgbFromColorRef(13882323), QStringLiteral("D3D3D3")},
        {rgbFromColorRef(0xFFFFFF), QStringLiteral("FFFFFF")},
        {rgbFromColorRef(13353215), QStringLiteral("FFC0CB")},
        {Rgb{12, 34, 56}, QStringLiteral("0C2238")},
        {Rgb{0, 0, 0}, QStringLiteral("000000")},
        {std::nullopt, QJsonValue(QJsonValue::Null)},
    };
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("Fills"));
    for (int i = 0; i < int(std::size(cases)); ++i)
        sheet.setCell(i, 0, QStringLiteral("x"), book.addFormat(CellFormat{.fill = cases[i].fill}));

    for (const FileFormat format : kFormats) {
        SCOPED_TRACE(formatName(format));
        const QJsonObject read = firstSheet(book, format);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(formatOf(read, cellName(i, 0)).value(QLatin1String("fill")), cases[i].expected);
        }
    }
}

// An .xls palette has 56 entries: colours beyond them take the nearest entry.
TEST_F(RoundTrip, XlsPaletteTakesFiftySixOwnColoursThenTheNearest)
{
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("Palette"));
    QSet<QString> written;
    // 70 colours, more than the 56 a palette holds.
    const int count = 70;
    for (int i = 0; i < count; ++i) {
        // Red rises by 3 per row, so all 70 colours differ; row 0 is (7, 250, 100), written as
        // 07FA64.
        const Rgb c{quint8(7 + i * 3), quint8(250 - i * 2), quint8(100 + i)};
        written.insert(QStringLiteral("%1").arg(c.toRgb24(), 6, 16, QLatin1Char('0')).toUpper());
        sheet.setCell(i, 0, QStringLiteral("x"), book.addFormat(CellFormat{.fill = c}));
    }
    const QJsonObject read = firstSheet(book, FileFormat::Xls);
    int exact = 0;
    for (int i = 0; i < count; ++i) {
        const Rgb c{quint8(7 + i * 3), quint8(250 - i * 2), quint8(100 + i)};
        const QString got = formatOf(read, cellName(i, 0)).value(QLatin1String("fill")).toString();
        // Every fill read back must be one of the colours written, so a colour past the palette
        // limit maps onto another written colour and never onto anything else.
        EXPECT_TRUE(written.contains(got)) << str(got);
        if (got == QStringLiteral("%1").arg(c.toRgb24(), 6, 16, QLatin1Char('0')).toUpper())
            ++exact;
    }
    // Exactly 56 cells keep their own colour, and the other 14 take a neighbour's.
    EXPECT_EQ(exact, 56);
}

TEST_F(RoundTrip, BordersAndAlignmentAreKept)
{
    struct Case { Borders borders; HAlign h; VAlign v; bool wrap; QStringList sides; const char *hName; const char *vName; };
    // Each case lists its expected sides in alphabetical order to match the sorted keys; an empty
    // Borders gives no sides.
    const Case cases[] = {
        {Borders::allThin(), HAlign::Center, VAlign::Center, false, {"bottom", "left", "right", "top"}, "center", "center"},
        {{.left = true}, HAlign::Left, VAlign::Top, true, {"left"}, "left", "top"},
        {{}, HAlign::Right, VAlign::Bottom, false, {}, "right", "bottom"},
        {{.top = true, .bottom = true}, HAlign::General, VAlign::Center, true, {"bottom", "top"}, "general", "center"},
    };
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("Borders"));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case &c = cases[i];
        sheet.setCell(i, 0, QStringLiteral("x"),
                      book.addFormat(CellFormat{.borders = c.borders, .hAlign = c.h, .vAlign = c.v, .wrap = c.wrap}));
    }
    for (const FileFormat format : kFormats) {
        SCOPED_TRACE(formatName(format));
        const QJsonObject read = firstSheet(book, format);
        for (int i = 0; i < int(std::size(cases)); ++i) {
            SCOPED_TRACE(i);
            const QJsonObject f = formatOf(read, cellName(i, 0));
            const QJsonObject borders = f.value(QLatin1String("borders")).toObject();
            QStringList sides = borders.keys();
            sides.sort();
            EXPECT_EQ(sides, cases[i].sides);
            for (const QString &side : sides) {
                // Every drawn side is thin with the automatic colour in both formats.
                EXPECT_EQ(borders.value(side).toObject().value(QLatin1String("style")).toString(), QLatin1String("thin"));
                EXPECT_EQ(borders.value(side).toObject().value(QLatin1String("colour")).toString(), QLatin1String("auto"));
            }
            EXPECT_EQ(str(f.value(QLatin1String("halign")).toString()), cases[i].hName);
            EXPECT_EQ(str(f.value(QLatin1String("valign")).toString()), cases[i].vName);
            EXPECT_EQ(f.value(QLatin1String("wrap")).toBool(), cases[i].wrap);
        }
    }
}

TEST_F(RoundTrip, ColumnWidthsAndRowHeightsAreKept)
{
    // Widths are in 1/256 of a character: 256 is one character, 20480 is 80 and 65280 is 255.
    const QList<std::pair<int, int>> widths = {{0, 1280}, {1, 3328}, {6, 3328}, {7, 1820}, {8, 3380},
                                               {12, 20480}, {13, 30720}, {14, 256}, {20, 65280}};
    // Heights are in twips: 255 is 12.75 points and 8190 is 409.5 points.
    const QList<std::pair<int, int>> heights = {{0, 500}, {1, 300}, {2, 1800}, {5, 255}, {7, 8190}, {40, 600}};
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("Sizes"));
    // Columns 1 to 6 are set first as one range, and columns 1 and 6 are then set again singly, so
    // only columns 2 to 5 depend on the range.
    sheet.setColumnWidth(1, 6, 3328);
    for (const auto &[col, units] : widths)
        sheet.setColumnWidth(col, units);
    for (const auto &[row, twips] : heights)
        sheet.setRowHeight(row, twips);
    // The only cell is A1, so every row given a height except row 0 has no cells.
    sheet.setCell(0, 0, QStringLiteral("x"));

    for (const FileFormat format : kFormats) {
        SCOPED_TRACE(formatName(format));
        const QJsonObject read = firstSheet(book, format);
        const QJsonObject gotWidths = read.value(QLatin1String("widths")).toObject();
        for (const auto &[col, units] : widths) {
            SCOPED_TRACE(col);
            ASSERT_TRUE(gotWidths.contains(QString::number(col)));
            const int got = gotWidths.value(QString::number(col)).toInt();
            // .xls widths must match the units exactly.
            if (format == FileFormat::Xls)
                EXPECT_EQ(got, units);
            else   // .xlsx widths are whole pixels of a 7-pixel digit
                EXPECT_LE(std::abs(got - units), 256 / 7);
        }
        for (int col = 2; col <= 5; ++col)   // set as a range; 13 characters are whole pixels
            EXPECT_EQ(gotWidths.value(QString::number(col)).toInt(), 3328) << col;
        const QJsonObject gotHeights = read.value(QLatin1String("heights")).toObject();
        // Only the rows given a height have one, so the counts must match.
        EXPECT_EQ(gotHeights.size(), heights.size());
        for (const auto &[row, twips] : heights)
            EXPECT_EQ(gotHeights.value(QString::number(row)).toInt(), twips) << row;
    }
}

TEST_F(RoundTrip, SheetViewsAndNamesAreKept)
{
    struct Case { QString name; SheetView view; };
    // Each sheet has its own name and view: the first turns right-to-left on and every other
    // option off, Plain keeps the defaults, and the last three each change one option.
    const Case cases[] = {
        {QStringLiteral("مجامع"), {.rightToLeft = true, .showGridLines = false, .showHeadings = false, .showZeros = false}},
        {QStringLiteral("Plain"), {}},
        {QStringLiteral("Tessavar من"), {.rightToLeft = true}},
        {QStringLiteral("No grid"), {.showGridLines = false}},
        {QStringLiteral("No headings"), {.showHeadings = false}},
    };
    Workbook book;
    for (const Case &c : cases) {
        Sheet &s = book.addSheet(c.name);
        s.view() = c.view;
        s.setCell(0, 0, c.name);
    }
    for (const FileFormat format : kFormats) {
        SCOPED_TRACE(formatName(format));
        const QJsonArray sheets = saveAndRead(book, format);
        // Sheets come back in the order they were added, so index i matches case i.
        ASSERT_EQ(sheets.size(), qsizetype(std::size(cases)));
        for (int i = 0; i < int(std::size(cases)); ++i) {
            const QJsonObject s = sheets[i].toObject();
            const Case &c = cases[i];
            SCOPED_TRACE(str(c.name));
            EXPECT_EQ(str(s.value(QLatin1String("name")).toString()), str(c.name));
            EXPECT_EQ(str(cellOf(s, "A1").value(QLatin1String("v")).toString()), str(c.name));
            EXPECT_EQ(s.value(QLatin1String("rtl")).toBool(), c.view.rightToLeft);
            EXPECT_EQ(s.value(QLatin1String("gridlines")).toBool(), c.view.showGridLines);
            EXPECT_EQ(s.value(QLatin1String("headings")).toBool(), c.view.showHeadings);
            EXPECT_EQ(s.value(QLatin1String("zeros")).toBool(), c.view.showZeros);
        }
    }
}

// Thousands of strings, some longer than one record, make the .xls string table
// run on in CONTINUE records, with strings split across them.
TEST_F(RoundTrip, ManyAndLongStringsSurviveTheSharedStringTable)
{
    // 4000 numbered texts of 1 to 300 Latin or Persian characters, followed by three long ones,
    // give 4003 rows.
    QStringList texts;
    for (int i = 0; i < 4000; ++i) {
        const int length = (i * 37) % 300 + 1;
        const QString unit = i % 2 ? QStringLiteral("ب") : QStringLiteral("q");
        texts.append(QString::number(i) + QLatin1Char(' ') + unit.repeated(length));
    }
    texts.append(QStringLiteral("پ").repeated(20000));
    texts.append(QStringLiteral("L").repeated(9000));
    texts.append(QStringLiteral("مخلوط mixed ").repeated(1500));
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("Strings"));
    for (int i = 0; i < texts.size(); ++i) {
        sheet.setCell(i, 0, texts[i]);
        // Column B holds the list reversed, so every text appears in two cells and the string
        // table must serve it to both.
        sheet.setCell(i, 1, texts[texts.size() - 1 - i]);   // every string twice
    }
    for (const FileFormat format : kFormats) {
        SCOPED_TRACE(formatName(format));
        const QJsonObject read = firstSheet(book, format);
        const QJsonObject cells = read.value(QLatin1String("cells")).toObject();
        // There must be two cells per text and no others.
        EXPECT_EQ(cells.size(), texts.size() * 2);
        int wrong = 0;
        for (int i = 0; i < texts.size(); ++i) {
            // Mismatches are only counted, so thousands of bad cells do not each produce a
            // failure.
            if (cells.value(cellName(i, 0)).toObject().value(QLatin1String("v")).toString() != texts[i])
                ++wrong;
            if (cells.value(cellName(i, 1)).toObject().value(QLatin1String("v")).toString() != texts[texts.size() - 1 - i])
                ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(RoundTrip, CellsAtTheLastRowAndColumnOfEachFormat)
{
    struct Case { FileFormat format; int lastRow; int lastCol; const char *name; };
    // The last zero-based row and column of each format: 65535 and 255 for .xls give IV65536, and
    // 1048575 and 16383 for .xlsx give XFD1048576.
    const Case cases[] = {
        {FileFormat::Xls, 65535, 255, "IV65536"},
        {FileFormat::Xlsx, 1048575, 16383, "XFD1048576"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(formatName(c.format));
        // Each case saves only in its own format, because the two formats have different limits.
        Workbook book;
        Sheet &sheet = book.addSheet(QStringLiteral("Edge"));
        sheet.setCell(0, 0, QStringLiteral("first"));
        sheet.setCell(c.lastRow, c.lastCol, 42.0);
        // The last row also gets a height of 400 twips, which must read back under its zero-based
        // key.
        sheet.setRowHeight(c.lastRow, 400);
        const QJsonObject read = firstSheet(book, c.format);
        EXPECT_EQ(cellOf(read, "A1").value(QLatin1String("v")).toString(), QLatin1String("first"));
        EXPECT_EQ(cellOf(read, QString::fromLatin1(c.name)).value(QLatin1String("v")).toDouble(), 42.0);
        EXPECT_EQ(read.value(QLatin1String("heights")).toObject().value(QString::number(c.lastRow)).toInt(), 400);
    }
}

} // namespace
