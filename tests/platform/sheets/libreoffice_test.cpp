// LibreOffice as a second reader: it opens our .xls and our .xlsx and saves them
// in the other format, which xlrd and openpyxl then read. Skipped where
// LibreOffice is not installed.
#include "readback.h"

#include "platform/sheets/save.h"
#include "platform/sheets/titledtable.h"
#include "platform/sheets/workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

using namespace qsheets;

namespace {

std::string str(const QString &s) { return s.toStdString(); }

// Turns a zero-based row and column into an A1 reference in bijective base 26: column 27 gives c =
// 28, prepending B and then A, so row 0 gives AB1.
QString cellName(int row, int col)
{
    QString name;
    for (int c = col + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name + QString::number(row + 1);
}

// Builds a 700-row table through titledTableWorkbook with a title, a credit line, 13 headers with
// widths and a closing note; besides the row index, the columns mix numeric strings, empty strings
// and cells holding a lone non-breaking space, chosen by i modulo 2, 3 and 5.
Workbook screeningLike()
{
    TitledTable t;
    t.title = QStringLiteral("Tessavar سهام در تاریخ: 1403/02/28");
    t.credit = QStringLiteral("Quarvel - www.example.com");
    t.headers = {QStringLiteral("ردیف"), QStringLiteral("نماد"), QStringLiteral("تایید سودآوری"),
                 QStringLiteral("برتری سودآوری"), QStringLiteral("تایید کانسلیم"), QStringLiteral("برتری کانسلیم"),
                 QStringLiteral("تایید توان تعدیل"), QStringLiteral("%"), QStringLiteral("برتری نرخ فروش"),
                 QStringLiteral("برتری مقدار فروش"), QStringLiteral("%"), QStringLiteral("NAV"), QStringLiteral("P/NAV %")};
    t.columnWidths = {1280, 3328, 3328, 3328, 3328, 3328, 3328, 1820, 3380, 3380, 1820, 3380, 3380};
    const QString met(QChar(0x00A0));
    for (int i = 1; i <= 700; ++i) {
        t.rows.append({i, QStringLiteral("نماد%1").arg(i), i % 2 ? met : QString(), i % 3 ? met : QString(),
                       i % 5 ? QStringLiteral("ندارد") : met, QString(), met, QString::number(i % 40 - 20),
                       met, QString(), QStringLiteral("%1.5").arg(i % 9), QString::number(1000 + i), QStringLiteral("%1").arg(i % 300)});
    }
    // The note uses bare carriage returns as line breaks and keeps runs of spaces.
    t.note = QStringLiteral("شرکتهای فوق بر اساس برقراری شروط زیر انتخاب شده اند:       \r (تایید سودآوری) \rنوع بازار:   \r (بورس) ");
    return titledTableWorkbook(t);
}

// One sheet of 3000 text cells in column A, alternating Latin and Persian runs whose length (i ×
// 37) % 300 + 1 goes from 1 to 300 (i = 1 gives 38), plus two long texts of 20000 and 9000
// characters in column B.
Workbook manyStrings()
{
    Workbook book;
    Sheet &sheet = book.addSheet(QStringLiteral("رشته ها"));
    for (int i = 0; i < 3000; ++i)
        sheet.setCell(i, 0, QString::number(i) + (i % 2 ? QStringLiteral("ب") : QStringLiteral("q")).repeated((i * 37) % 300 + 1));
    sheet.setCell(0, 1, QStringLiteral("پ").repeated(20000));
    sheet.setCell(1, 1, QStringLiteral("L").repeated(9000));
    return book;
}

// Converts every file to `format` with LibreOffice into `outDir`.
bool convert(const QStringList &files, const QString &format, const QString &outDir, const QString &profile, QString *error)
{
    // Passing the profile as a file URL for the user installation makes LibreOffice run on its own
    // profile inside the temporary directory instead of the user's; all files of one format go in
    // a single call.
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  QStringList{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
                              QStringLiteral("--headless"), QStringLiteral("--convert-to"), format,
                              QStringLiteral("--outdir"), outDir} + files);
    // Waits up to four minutes; a timeout or a nonzero exit code returns false with whatever
    // LibreOffice wrote to standard error.
    if (!soffice.waitForFinished(240000) || soffice.exitCode() != 0) {
        *error = QString::fromLocal8Bit(soffice.readAllStandardError());
        return false;
    }
    return true;
}

// Checks every written cell against the reader's JSON: text must come back as type s with the same
// string, numbers as n with an exactly equal value, and other cells may be absent, blank (b) or
// have an empty value. Only the first five mismatches are reported one by one, but the final count
// covers all of them.
void expectSameCells(const Sheet &written, const QJsonObject &read)
{
    const QJsonObject cells = read.value(QLatin1String("cells")).toObject();
    int wrong = 0;
    for (const auto &[ref, cell] : written.cells()) {
        const QJsonObject got = cells.value(cellName(ref.row, ref.col)).toObject();
        const QString kind = got.value(QLatin1String("t")).toString();
        bool same = true;
        if (cell.isText())
            same = kind == QLatin1String("s") && got.value(QLatin1String("v")).toString() == cell.text();
        else if (cell.isNumber())
            same = kind == QLatin1String("n") && got.value(QLatin1String("v")).toDouble() == cell.number();
        else
            same = kind.isEmpty() || kind == QLatin1String("b") || got.value(QLatin1String("v")).toString().isEmpty();
        if (!same && ++wrong <= 5)
            ADD_FAILURE() << str(cellName(ref.row, ref.col)) << " came back as " << str(kind) << " "
                          << str(got.value(QLatin1String("v")).toVariant().toString());
    }
    EXPECT_EQ(wrong, 0);
}

TEST(LibreOffice, OpensBothFormats)
{
    // Skips when no soffice is found on the search path.
    if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed";
    QTemporaryDir dir;
    // Each workbook is saved as both .xls and .xlsx under its own name, and the paths are gathered
    // by format so that each format converts in one LibreOffice call.
    const std::pair<QString, Workbook> books[] = {{QStringLiteral("screening"), screeningLike()},
                                                  {QStringLiteral("strings"), manyStrings()}};
    QStringList xls, xlsx;
    for (const auto &[name, book] : books) {
        for (const FileFormat format : {FileFormat::Xls, FileFormat::Xlsx}) {
            const QString path = dir.filePath(name + sheetstest::extension(format));
            ASSERT_TRUE(save(book, path).ok());
            (format == FileFormat::Xls ? xls : xlsx).append(path);
        }
    }
    // The profile lies inside the temporary directory, so it is removed with it.
    const QString profile = dir.filePath(QStringLiteral("profile"));
    // LibreOffice keeps the base name and changes only the extension, so separate output folders
    // keep the two conversions apart; the paths read below depend on that naming.
    QDir(dir.path()).mkdir(QStringLiteral("fromxls"));
    QDir(dir.path()).mkdir(QStringLiteral("fromxlsx"));
    QString error;
    ASSERT_TRUE(convert(xls, QStringLiteral("xlsx"), dir.filePath(QStringLiteral("fromxls")), profile, &error)) << str(error);
    // The filter name after the colon chooses the Excel 97 export for the .xls output.
    ASSERT_TRUE(convert(xlsx, QStringLiteral("xls:MS Excel 97"), dir.filePath(QStringLiteral("fromxlsx")), profile, &error)) << str(error);

    for (const auto &[name, book] : books) {
        // Files converted from our .xls are now .xlsx and are read in xlsx mode; those from our
        // .xlsx are now .xls and are read in xls mode.
        const struct { const char *via; QString mode; QString path; } reads[] = {
            {"our .xls", QStringLiteral("xlsx"), dir.filePath(QStringLiteral("fromxls/") + name + QStringLiteral(".xlsx"))},
            {"our .xlsx", QStringLiteral("xls"), dir.filePath(QStringLiteral("fromxlsx/") + name + QStringLiteral(".xls"))},
        };
        for (const auto &r : reads) {
            SCOPED_TRACE(str(name) + " from " + r.via);
            const QJsonObject s = sheetstest::readBack(r.mode, r.path, &error).value(QLatin1String("sheets")).toArray().first().toObject();
            ASSERT_TRUE(error.isEmpty()) << str(error);
            const Sheet &written = book.sheet(0);
            EXPECT_EQ(str(s.value(QLatin1String("name")).toString()), str(written.name()));
            expectSameCells(written, s);
            QStringList merges;
            for (const QJsonValue &m : s.value(QLatin1String("merges")).toArray())
                merges.append(m.toString());
            // Only the number of merged ranges is compared, not their addresses.
            EXPECT_EQ(merges.size(), written.merges().size());
            EXPECT_EQ(s.value(QLatin1String("rtl")).toBool(), written.view().rightToLeft);
            EXPECT_EQ(s.value(QLatin1String("headings")).toBool(), written.view().showHeadings);
            // LibreOffice's own .xls export shows grid lines of any .xlsx it converts
            // (files of openpyxl too), so only the other way tells.
            if (r.mode == QLatin1String("xlsx")) {
                EXPECT_EQ(s.value(QLatin1String("gridlines")).toBool(), written.view().showGridLines);
            }
            // The screening title must keep its FFFACD fill, red font and 13-point size, and row
            // key 703 must still read 1800.
            if (name == QLatin1String("screening")) {
                const QJsonObject title = s.value(QLatin1String("cells")).toObject().value(QLatin1String("A1")).toObject()
                                              .value(QLatin1String("fmt")).toObject();
                EXPECT_EQ(title.value(QLatin1String("fill")).toString(), QLatin1String("FFFACD"));
                EXPECT_EQ(title.value(QLatin1String("font")).toObject().value(QLatin1String("colour")).toString(), QLatin1String("FF0000"));
                EXPECT_EQ(title.value(QLatin1String("font")).toObject().value(QLatin1String("size")).toDouble(), 13.0);
                EXPECT_EQ(s.value(QLatin1String("heights")).toObject().value(QLatin1String("703")).toInt(), 1800);
            }
        }
    }
}

} // namespace
