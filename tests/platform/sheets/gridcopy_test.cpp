// Copies of the peer grid: the file name, and the grid read back by openpyxl.
#include "readback.h"

#include "platform/sheets/gridcopy.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QLocale>
#include <QTemporaryDir>

using namespace qsheets;

namespace {

// Converts to std::string so gtest can compare the Persian texts and print them readably when a
// check fails.
std::string str(const QString &s) { return s.toStdString(); }

// Builds a three-row grid: a title row whose cells carry only text, then two data rows where some
// cells carry a font colour and one cell holds an empty string; the widths are in pixels and are
// checked against the sheet widths at the end of the read-back test.
GridCopy peerGrid()
{
    GridCopy g;
    g.columnWidthsPx = {75, 144, 73, 76, 44};
    QList<GridCopyCell> titles;
    for (const QString &t : {QStringLiteral("نماد"), QStringLiteral("بازار"), QStringLiteral("وضعیت"), QStringLiteral("قیمت پایانی"), QStringLiteral("%")})
        titles.append({t});
    g.rows.append(titles);
    // C2 gets explicit black, so its read-back colour 000000 can be told apart from the automatic
    // colour that the uncoloured A2 reads back as.
    g.rows.append({{QStringLiteral("فولاد")}, {QStringLiteral("بورس")}, {QStringLiteral("مجاز"), Rgb{0, 0, 0}}, {QStringLiteral("5,120")},
                   {QStringLiteral("2.5"), Rgb{0, 128, 0}}});
    g.rows.append({{QStringLiteral("ذوب")}, {QStringLiteral("فرابورس")}, {QStringLiteral("ممنوع"), Rgb{255, 0, 0}}, {QString()},
                   {QStringLiteral("-1.2"), Rgb{255, 0, 0}}});
    return g;
}

// Switches the default locale to Persian (Iran), whose digits are not Latin, and checks that the
// name still has Latin digits in the shape year-month-day-hourminutesecond; the midnight case
// checks the zero padding.
TEST(GridCopy, FileNameIsTheLocalTimeInLatinDigits)
{
    // Copies the default before it is changed; EXPECT_EQ does not return early, so the restore at
    // the end always runs.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    const std::pair<QDateTime, const char *> cases[] = {
        {QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5)), "2024-05-17-143005.xlsx"},
        {QDateTime(QDate(2025, 1, 2), QTime(0, 0, 0)), "2025-01-02-000000.xlsx"},
        {QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)), "1999-12-31-235959.xlsx"},
    };
    for (const auto &[when, name] : cases)
        EXPECT_EQ(str(gridCopyFileName(when)), name);
    QLocale::setDefault(previous);
}

TEST(GridCopy, TextsColoursAndSizesReadBack)
{
    QTemporaryDir dir;
    const QDateTime when(QDate(2024, 5, 17), QTime(14, 30, 5));
    // Both saves use the same timestamp, so they map to the same file name.
    ASSERT_TRUE(saveGridCopy(peerGrid(), dir.path(), when).ok());
    // A second fill in the same second replaces the first copy.
    GridCopy again = peerGrid();
    // A changed A2 lets the read-back show which of the two saves is on disk; the check on A2
    // below expects the second text.
    again.rows[1][0].text = QStringLiteral("فملی");
    ASSERT_TRUE(saveGridCopy(again, dir.path(), when).ok());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("2024-05-17-143005.xlsx")});

    QString error;
    // The copy holds one sheet, and only the first sheet is read.
    const QJsonObject s = sheetstest::readBack(QStringLiteral("xlsx"), dir.filePath(QStringLiteral("2024-05-17-143005.xlsx")), &error)
                              .value(QLatin1String("sheets")).toArray().first().toObject();
    ASSERT_TRUE(error.isEmpty()) << str(error);
    const QJsonObject cells = s.value(QLatin1String("cells")).toObject();
    auto cell = [&](const char *name) { return cells.value(QLatin1String(name)).toObject(); };
    auto colour = [&](const char *name) {
        return cell(name).value(QLatin1String("fmt")).toObject().value(QLatin1String("font")).toObject().value(QLatin1String("colour")).toString();
    };

    const std::pair<const char *, QString> texts[] = {
        {"A1", QStringLiteral("نماد")}, {"D1", QStringLiteral("قیمت پایانی")}, {"A2", QStringLiteral("فملی")},
        {"C2", QStringLiteral("مجاز")}, {"D2", QStringLiteral("5,120")}, {"E2", QStringLiteral("2.5")},
        {"C3", QStringLiteral("ممنوع")}, {"E3", QStringLiteral("-1.2")},
    };
    for (const auto &[name, text] : texts) {
        EXPECT_EQ(cell(name).value(QLatin1String("t")).toString(), QLatin1String("s")) << name;
        EXPECT_EQ(str(cell(name).value(QLatin1String("v")).toString()), str(text)) << name;
    }
    EXPECT_EQ(colour("C2"), QLatin1String("000000"));
    EXPECT_EQ(colour("E2"), QLatin1String("008000"));
    EXPECT_EQ(colour("C3"), QLatin1String("FF0000"));
    EXPECT_EQ(colour("A2"), QLatin1String("auto"));
    // Title-row cells are centred and filled F0F0F0, while the data cell A2 has no fill and uses
    // Tahoma.
    EXPECT_EQ(cell("A1").value(QLatin1String("fmt")).toObject().value(QLatin1String("halign")).toString(), QLatin1String("center"));
    EXPECT_EQ(cell("A1").value(QLatin1String("fmt")).toObject().value(QLatin1String("fill")).toString(), QLatin1String("F0F0F0"));
    EXPECT_TRUE(cell("A2").value(QLatin1String("fmt")).toObject().value(QLatin1String("fill")).isNull());
    EXPECT_EQ(cell("A2").value(QLatin1String("fmt")).toObject().value(QLatin1String("font")).toObject().value(QLatin1String("name")).toString(),
              QLatin1String("Tahoma"));

    const QJsonObject widths = s.value(QLatin1String("widths")).toObject();
    const int px[] = {75, 144, 73, 76, 44};
    for (int c = 0; c < 5; ++c)
        EXPECT_NEAR(widths.value(QString::number(c)).toInt(), px[c] * 256.0 / 7.0, 256.0 / 7.0) << c;
    const QJsonObject heights = s.value(QLatin1String("heights")).toObject();
    // Each of the three rows gets a height; the key is the zero-based row, so "2" is the third
    // row, expected at 22 × 15 = 330.
    EXPECT_EQ(heights.size(), 3);
    EXPECT_EQ(heights.value(QLatin1String("2")).toInt(), 22 * 15);
    EXPECT_TRUE(s.value(QLatin1String("rtl")).toBool());
}

TEST(GridCopy, AFolderThatCannotBeWrittenIsReported)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("missing"));
    // The target folder does not exist inside the temporary directory; saving must fail with
    // CannotWrite, name the folder in its message and leave it uncreated.
    const SaveResult r = saveGridCopy(peerGrid(), missing, QDateTime(QDate(2024, 5, 17), QTime(14, 30, 5)));
    EXPECT_EQ(r.error, SaveError::CannotWrite);
    EXPECT_TRUE(r.message.contains(missing)) << str(r.message);
    EXPECT_FALSE(QDir(missing).exists());
}

} // namespace
