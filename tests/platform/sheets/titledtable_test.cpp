// The shared layout of the list exports, read back in both formats.
#include "readback.h"

#include "platform/sheets/save.h"
#include "platform/sheets/titledtable.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTemporaryDir>

using namespace qsheets;
using sheetstest::formatName;

namespace {

// Builds a titled table shaped like a list export and checks what titledTableWorkbook lays out. A
// merged title and credit come first, then a header row, then data rows, then a merged note. Each
// layout is saved in both formats and parsed back through readBack's JSON, so values, cell kinds,
// formats, merges, row heights and sheet view flags are checked in the written file itself. A
// second test builds the table without rows or note and checks the Workbook directly.
std::string str(const QString &s) { return s.toStdString(); }

// Eleven headers with eleven column widths. The met mark is a single non-breaking space (U+00A0).
// The first row mixes numbers, text, empty QString, null QVariant and met marks. The second row
// has only four values, so it covers padding to the header count.
TitledTable watchListLike()
{
    TitledTable t;
    t.title = QStringLiteral("Tessavar من در تاریخ: 1403/02/28");
    t.credit = QStringLiteral("Quarvel - www.example.com");
    t.headers = {QStringLiteral("ردیف"), QStringLiteral("نماد"), QStringLiteral("تایید سودآوری"), QStringLiteral("برتری سودآوری"),
                 QStringLiteral("تایید کانسلیم"), QStringLiteral("برتری کانسلیم"), QStringLiteral("تایید توان تعدیل"),
                 QStringLiteral("%"), QStringLiteral("برتری نرخ فروش"), QStringLiteral("برتری مقدار فروش"), QStringLiteral("%")};
    t.columnWidths = {1280, 3328, 3328, 3328, 3328, 3328, 3328, 1820, 3380, 3380, 1820};
    const QString met = QString(QChar(0x00A0));
    t.rows = {
        {1, QStringLiteral("فولاد"), met, QString(), met, QVariant(), QStringLiteral("ندارد"), QStringLiteral("12.5"), met, met, QStringLiteral("-3")},
        {2, QStringLiteral("خودرو"), QString(), met},                      // shorter than the headers
    };
    // The note breaks lines with carriage returns; the read-back test expects them as newlines.
    t.note = QStringLiteral("شرکتهای فوق بر اساس برقراری شروط زیر انتخاب شده اند:       \r (تایید سودآوری) \rنوع بازار:   \r (بورس) ");
    return t;
}

TEST(TitledTable, LayoutFormatsAndMarksReadBack)
{
    const Workbook book = titledTableWorkbook(watchListLike());
    QTemporaryDir dir;
    for (const FileFormat format : {FileFormat::Xls, FileFormat::Xlsx}) {
        SCOPED_TRACE(formatName(format));
        const QString path = dir.filePath(QStringLiteral("list") + sheetstest::extension(format));
        ASSERT_TRUE(save(book, path).ok());
        QString error;
        const QJsonObject s = sheetstest::readBack(format == FileFormat::Xls ? QStringLiteral("xls") : QStringLiteral("xlsx"),
                                                   path, &error)
                                  .value(QLatin1String("sheets")).toArray().first().toObject();
        ASSERT_TRUE(error.isEmpty()) << str(error);
        const QJsonObject cells = s.value(QLatin1String("cells")).toObject();
        // Cell lookups by address in the read-back JSON: v is the value, t the kind (n number, s
        // string, b blank), fmt the format object.
        auto value = [&](const char *name) { return cells.value(QLatin1String(name)).toObject().value(QLatin1String("v")); };
        auto kind = [&](const char *name) { return cells.value(QLatin1String(name)).toObject().value(QLatin1String("t")).toString(); };
        auto fmt = [&](const char *name) { return cells.value(QLatin1String(name)).toObject().value(QLatin1String("fmt")).toObject(); };

        QStringList merges;
        for (const QJsonValue &m : s.value(QLatin1String("merges")).toArray())
            merges.append(m.toString());
        // Three merges across all eleven columns: title in row 1, credit in row 2, note in row 6.
        // Headers sit in row 3 and the two data rows in rows 4 and 5.
        EXPECT_EQ(merges, (QStringList{"A1:K1", "A2:K2", "A6:K6"}));

        // Title, credit and header rows.
        EXPECT_EQ(str(value("A1").toString()), str(QStringLiteral("Tessavar من در تاریخ: 1403/02/28")));
        EXPECT_EQ(value("A2").toString(), QLatin1String("Quarvel - www.example.com"));
        EXPECT_EQ(str(value("C3").toString()), str(QStringLiteral("تایید سودآوری")));
        const QJsonObject titleFont = fmt("A1").value(QLatin1String("font")).toObject();
        EXPECT_EQ(titleFont.value(QLatin1String("name")).toString(), QLatin1String("Tahoma"));
        EXPECT_EQ(titleFont.value(QLatin1String("size")).toDouble(), 13.0);
        EXPECT_EQ(titleFont.value(QLatin1String("colour")).toString(), QLatin1String("FF0000"));
        EXPECT_EQ(fmt("A1").value(QLatin1String("fill")).toString(), QLatin1String("FFFACD"));
        EXPECT_EQ(fmt("A1").value(QLatin1String("valign")).toString(), QLatin1String("center"));
        EXPECT_EQ(fmt("A2").value(QLatin1String("font")).toObject().value(QLatin1String("size")).toDouble(), 11.0);
        EXPECT_EQ(fmt("C3").value(QLatin1String("fill")).toString(), QLatin1String("D3D3D3"));
        EXPECT_EQ(fmt("C3").value(QLatin1String("borders")).toObject().size(), 4);
        EXPECT_EQ(fmt("C3").value(QLatin1String("font")).toObject().value(QLatin1String("size")).toDouble(), 9.0);

        // Data rows: numbers stay numbers, the met mark becomes "*", empty stays empty.
        EXPECT_EQ(kind("A4"), QLatin1String("n"));
        EXPECT_EQ(value("A4").toDouble(), 1.0);
        EXPECT_EQ(value("C4").toString(), QLatin1String("*"));
        // Both an empty QString (D4) and a null QVariant (F4) become blank cells, not empty
        // strings.
        EXPECT_EQ(kind("D4"), QLatin1String("b"));
        EXPECT_EQ(kind("F4"), QLatin1String("b"));
        EXPECT_EQ(str(value("G4").toString()), str(QStringLiteral("ندارد")));
        EXPECT_EQ(kind("H4"), QLatin1String("s"));
        EXPECT_EQ(value("H4").toString(), QLatin1String("12.5"));
        EXPECT_EQ(value("D5").toString(), QLatin1String("*"));
        // The short second row is padded: K5 exists as a blank cell with all four borders, like
        // the filled cells.
        EXPECT_EQ(kind("K5"), QLatin1String("b"));
        EXPECT_EQ(fmt("K5").value(QLatin1String("borders")).toObject().size(), 4);
        EXPECT_EQ(fmt("D4").value(QLatin1String("fill")).toString(), QLatin1String("FFFFFF"));

        // The note row.
        EXPECT_EQ(str(value("A6").toString()),
                  str(QStringLiteral("شرکتهای فوق بر اساس برقراری شروط زیر انتخاب شده اند:       \n (تایید سودآوری) \nنوع بازار:   \n (بورس) ")));
        EXPECT_EQ(fmt("A6").value(QLatin1String("halign")).toString(), QLatin1String("right"));
        EXPECT_TRUE(fmt("A6").value(QLatin1String("wrap")).toBool());
        EXPECT_EQ(fmt("A6").value(QLatin1String("font")).toObject().value(QLatin1String("size")).toDouble(), 8.0);

        const QJsonObject heights = s.value(QLatin1String("heights")).toObject();
        // Keys are row indices counted from 0: title and credit are 500, header and data rows 300,
        // and the note 1800. Only these six rows carry a height.
        const std::pair<const char *, int> expectedHeights[] = {{"0", 500}, {"1", 500}, {"2", 300}, {"3", 300}, {"4", 300}, {"5", 1800}};
        EXPECT_EQ(heights.size(), qsizetype(std::size(expectedHeights)));
        for (const auto &[row, twips] : expectedHeights)
            EXPECT_EQ(heights.value(QLatin1String(row)).toInt(), twips) << row;
        EXPECT_EQ(s.value(QLatin1String("widths")).toObject().value(QLatin1String("0")).toInt(), 1280);

        // The sheet is laid out right to left, with gridlines, headings and zero values hidden.
        EXPECT_TRUE(s.value(QLatin1String("rtl")).toBool());
        EXPECT_FALSE(s.value(QLatin1String("gridlines")).toBool());
        EXPECT_FALSE(s.value(QLatin1String("headings")).toBool());
        EXPECT_FALSE(s.value(QLatin1String("zeros")).toBool());
    }
}

// Without data rows or a note, the layout stops at the header row (index 2): only the title and
// credit merges remain, and only three rows get heights.
TEST(TitledTable, WithoutNoteOrRowsTheTableEndsAtTheHeaders)
{
    TitledTable t = watchListLike();
    t.rows.clear();
    t.note.clear();
    const Workbook book = titledTableWorkbook(t);
    const Sheet &sheet = book.sheet(0);
    EXPECT_EQ(sheet.merges().size(), 2);
    EXPECT_EQ(sheet.cells().rbegin()->first.row, 2);
    EXPECT_EQ(sheet.rowHeights().size(), 3);
}

} // namespace
