// Saving: formats from file names, limits of each format, unwritable paths, and
// the colour conversion that callers rely on.
#include "readback.h"

#include "platform/sheets/color.h"
#include "platform/sheets/save.h"
#include "platform/sheets/workbook.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <limits>
#include <unistd.h>

using namespace qsheets;
using sheetstest::formatName;

namespace {

// Tests saving workbooks to disk: how the file format is chosen from the path or the caller, which
// content each format refuses, how paths that cannot be written are reported, and the colour
// conversion. Every save goes through save() into a per-test temporary directory. The directory
// listing then shows that no partial or temporary files are left behind. readFile and writeFile
// let a case plant an earlier file at the target and check it afterwards. readBack parses a saved
// file back so a test can check what was really written.
std::string str(const QString &s) { return s.toStdString(); }

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// planted content.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The fatal assertion returns only from this helper, not from the calling test, so a failed open
// shows as a failure and the test then goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The smallest valid workbook: one sheet named Sheet1 with non-Latin text in A1, so every save
// also writes text that is not ASCII.
Workbook oneCellBook()
{
    Workbook book;
    book.addSheet(QStringLiteral("Sheet1")).setCell(0, 0, QStringLiteral("سلام"));
    return book;
}

TEST(ColorRef, RedIsTheLowByte)
{
    struct Case { quint32 ref; Rgb rgb; };
    // Red sits in the low byte: 13353215 is 0xCBC0FF, which gives red 0xFF (255), green 0xC0 (192)
    // and blue 0xCB (203). Bits above the low 24 are dropped, as 0x12345678 shows.
    const Case cases[] = {
        {13353215, {255, 192, 203}}, {255, {255, 0, 0}}, {13499135, {255, 250, 205}},
        {13882323, {211, 211, 211}}, {0xFFFFFF, {255, 255, 255}}, {0, {0, 0, 0}},
        {0xFF0000, {0, 0, 255}}, {0x00FF00, {0, 255, 0}}, {0x12345678, {0x78, 0x56, 0x34}},
    };
    for (const Case &c : cases) {
        const Rgb got = rgbFromColorRef(c.ref);
        EXPECT_EQ(got, c.rgb) << c.ref;
    }
    // toRgb24 packs the channels the other way round, with red in the high byte, so the same
    // colour comes out as 0xFFC0CB.
    EXPECT_EQ(rgbFromColorRef(13353215).toRgb24(), 0xFFC0CBu);
}

TEST(FormatFromPath, ExtensionsInAnyCase)
{
    // Only a final .xlsx or .xls counts, in any letter case. A directory part that looks like an
    // extension, a longer suffix after it, or no extension at all gives no format.
    const std::pair<const char *, std::optional<FileFormat>> cases[] = {
        {"book.xlsx", FileFormat::Xlsx}, {"/tmp/BOOK.XLSX", FileFormat::Xlsx}, {"b.XlSx", FileFormat::Xlsx},
        {"b.xls", FileFormat::Xls}, {"b.XLS", FileFormat::Xls}, {"dir.xlsx/b.Xls", FileFormat::Xls},
        {"b.xlsm", std::nullopt}, {"2024-05-17-143005", std::nullopt}, {"dir.xls/book", std::nullopt},
        {"b.xls.txt", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &[path, format] : cases)
        EXPECT_EQ(formatFromPath(QString::fromLatin1(path)), format) << path;
}

// Each test gets a fresh temporary directory. entries() includes hidden files, so a leftover
// temporary file beside a target would change its count.
class SaveTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList entries() const { return QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden); }
    QTemporaryDir m_dir;
};

TEST_F(SaveTest, FormatComesFromTheExtensionUnlessGiven)
{
    struct Case { const char *name; FileFormat format; QByteArray magic; };
    // FromExtension takes the format from the name. An explicit format wins, even over a name
    // without an extension or one whose extension names the other format, as the last case shows.
    const Case cases[] = {
        {"a.XLSX", FileFormat::FromExtension, "PK\x03\x04"},
        {"b.Xls", FileFormat::FromExtension, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"},
        {"2024-05-17-143005", FileFormat::Xlsx, "PK\x03\x04"},
        {"c.xlsx", FileFormat::Xls, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"},
    };
    for (const Case &c : cases) {
        const QString p = path(QString::fromLatin1(c.name));
        const SaveResult r = save(oneCellBook(), p, c.format);
        ASSERT_TRUE(r.ok()) << c.name << ": " << str(r.message);
        // The content is checked by its leading bytes, not by its extension.
        EXPECT_TRUE(readFile(p).startsWith(c.magic)) << c.name;
    }
    // With no explicit format, a name whose extension is neither xls nor xlsx is refused before
    // anything is written, and the message names the path.
    const SaveResult unknown = save(oneCellBook(), path(QStringLiteral("d.txt")));
    EXPECT_EQ(unknown.error, SaveError::UnknownFormat);
    EXPECT_TRUE(unknown.message.contains(path(QStringLiteral("d.txt")))) << str(unknown.message);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("d.txt"))));
}

// What no file of a format can hold is refused with the reason, and the file
// at the path, if any, stays as it was.
TEST_F(SaveTest, ContentBeyondAFormatIsRefusedAndTheTargetStaysUntouched)
{
    struct Case {
        const char *what;
        FileFormat format;
        // Breaks a valid one-sheet workbook in one way. It gets the workbook as well, for faults
        // that need added sheets or formats.
        std::function<void(Workbook &, Sheet &)> spoil;
        SaveError error;
        const char *message;
    };
    // 32768 characters is one more than the 32767 that AtTheLimitsIsAccepted saves.
    const QString tooLong = QStringLiteral("س").repeated(32768);
    // Row and column arguments are counted from 0, so row 65536 is the first row past a 65536-row
    // sheet. The expected text is a part of the message: for example, row 2 and column 1 are
    // reported as B3. merge takes the first row, first column, last row and last column, so
    // (0,0,0,5) is A1:F1 and (0,3,2,3) is D1:D3, and the two overlap at D1. Sheet names are
    // compared without regard to case, so SHEET1 clashes with Sheet1.
    const Case cases[] = {
        {"xls row", FileFormat::Xls, [](Workbook &, Sheet &s) { s.setCell(65536, 0, 1.0); }, SaveError::BeyondLimits, "65536 rows"},
        {"xls column", FileFormat::Xls, [](Workbook &, Sheet &s) { s.setCell(0, 256, 1.0); }, SaveError::BeyondLimits, "256 columns"},
        {"xlsx row", FileFormat::Xlsx, [](Workbook &, Sheet &s) { s.setCell(1048576, 0, 1.0); }, SaveError::BeyondLimits, "1048576 rows"},
        {"xlsx column", FileFormat::Xlsx, [](Workbook &, Sheet &s) { s.setCell(0, 16384, 1.0); }, SaveError::BeyondLimits, "16384 columns"},
        {"xls text", FileFormat::Xls, [&](Workbook &, Sheet &s) { s.setCell(2, 1, tooLong); }, SaveError::BeyondLimits, "B3"},
        {"xlsx text", FileFormat::Xlsx, [&](Workbook &, Sheet &s) { s.setCell(2, 1, tooLong); }, SaveError::BeyondLimits, "32767"},
        {"xls merge", FileFormat::Xls, [](Workbook &, Sheet &s) { s.merge(70000, 0, 70000, 3); }, SaveError::BeyondLimits, "65536 rows"},
        {"xls height row", FileFormat::Xls, [](Workbook &, Sheet &s) { s.setRowHeight(65536, 300); }, SaveError::BeyondLimits, "65536 rows"},
        {"xls width column", FileFormat::Xls, [](Workbook &, Sheet &s) { s.setColumnWidth(300, 1000); }, SaveError::BeyondLimits, "256 columns"},
        {"row height", FileFormat::Xlsx, [](Workbook &, Sheet &s) { s.setRowHeight(3, 9000); }, SaveError::BeyondLimits, "9000"},
        {"column width", FileFormat::Xls, [](Workbook &, Sheet &s) { s.setColumnWidth(3, 70000); }, SaveError::BeyondLimits, "70000"},
        {"negative row", FileFormat::Xlsx, [](Workbook &, Sheet &s) { s.setCell(-1, 0, 1.0); }, SaveError::InvalidContent, "counted from 0"},
        {"not finite", FileFormat::Xls, [](Workbook &, Sheet &s) { s.setCell(0, 1, std::numeric_limits<double>::quiet_NaN()); }, SaveError::InvalidContent, "not finite"},
        {"infinite", FileFormat::Xlsx, [](Workbook &, Sheet &s) { s.setCell(0, 1, std::numeric_limits<double>::infinity()); }, SaveError::InvalidContent, "not finite"},
        {"unknown format", FileFormat::Xls, [](Workbook &, Sheet &s) { s.setCell(0, 1, 1.0, 99); }, SaveError::InvalidContent, "format 99"},
        {"overlapping merges", FileFormat::Xlsx, [](Workbook &, Sheet &s) { s.merge(0, 0, 0, 5); s.merge(0, 3, 2, 3); }, SaveError::InvalidContent, "A1:F1 and D1:D3"},
        {"font size", FileFormat::Xls, [](Workbook &b, Sheet &s) { s.setCell(0, 1, 1.0, b.addFormat(CellFormat{.font = {.size = 0}})); }, SaveError::InvalidContent, "points"},
        {"empty name", FileFormat::Xls, [](Workbook &b, Sheet &) { b.addSheet(QString()); }, SaveError::InvalidContent, "empty name"},
        {"long name", FileFormat::Xlsx, [](Workbook &b, Sheet &) { b.addSheet(QStringLiteral("ن").repeated(32)); }, SaveError::InvalidContent, "31 characters"},
        {"slash in name", FileFormat::Xls, [](Workbook &b, Sheet &) { b.addSheet(QStringLiteral("1403/02")); }, SaveError::InvalidContent, "1403/02"},
        {"apostrophe", FileFormat::Xlsx, [](Workbook &b, Sheet &) { b.addSheet(QStringLiteral("'quoted'")); }, SaveError::InvalidContent, "apostrophe"},
        {"same name", FileFormat::Xls, [](Workbook &b, Sheet &) { b.addSheet(QStringLiteral("SHEET1")); }, SaveError::InvalidContent, "SHEET1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Workbook book;
        Sheet &sheet = book.addSheet(QStringLiteral("Sheet1"));
        sheet.setCell(0, 0, QStringLiteral("kept"));
        c.spoil(book, sheet);
        // The target's extension matches the case's format, because save() is called here without
        // a format.
        const QString target = path(QStringLiteral("old") + sheetstest::extension(c.format));
        writeFile(target, "previous content");
        const SaveResult r = save(book, target);
        EXPECT_EQ(r.error, c.error);
        EXPECT_TRUE(r.message.contains(QString::fromUtf8(c.message))) << str(r.message);
        // A refused save must not truncate or replace the planted file.
        EXPECT_EQ(readFile(target), QByteArray("previous content"));
        // Only the planted file may be in the directory, so no temporary file is left over from
        // the refused save.
        EXPECT_EQ(entries().size(), 1) << str(entries().join(u' '));
        QFile::remove(target);
    }
    // A workbook with no sheets is refused as invalid, and no file is created.
    Workbook empty;
    EXPECT_EQ(save(empty, path(QStringLiteral("none.xls"))).error, SaveError::InvalidContent);
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("none.xls"))));
}

TEST_F(SaveTest, AtTheLimitsIsAccepted)
{
    // Each value here is the largest the matching refusal case allows: 31-character name,
    // 32767-character text, height 8190 and width 65280.
    for (const FileFormat format : {FileFormat::Xls, FileFormat::Xlsx}) {
        SCOPED_TRACE(formatName(format));
        Workbook book;
        Sheet &sheet = book.addSheet(QStringLiteral("ن").repeated(31));
        sheet.setCell(0, 0, QStringLiteral("س").repeated(32767));
        sheet.setRowHeight(1, 8190);
        sheet.setColumnWidth(1, 65280);
        const SaveResult r = save(book, path(QStringLiteral("limit") + sheetstest::extension(format)));
        EXPECT_TRUE(r.ok()) << str(r.message);
    }
}

// Each kind of unwritable target must give CannotWrite with the path in the message, and must
// leave the directory as it was.
TEST_F(SaveTest, AnUnwritablePathIsNamedAndLeavesNothingBehind)
{
    // A directory whose name has an extension, so the format is known but the path cannot be
    // opened as a file.
    QDir(m_dir.path()).mkdir(QStringLiteral("folder.xlsx"));
    QDir(m_dir.path()).mkdir(QStringLiteral("locked"));
    // Owner read and execute only, so files cannot be created inside the directory.
    QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    writeFile(path(QStringLiteral("readonly.xls")), "previous content");
    QFile::setPermissions(path(QStringLiteral("readonly.xls")), QFileDevice::ReadOwner);
    const bool root = geteuid() == 0;   // permissions do not stop root

    // needsNonRoot marks cases that rely on permission bits, which root ignores.
    struct Case { QString target; bool needsNonRoot; };
    const Case cases[] = {
        {path(QStringLiteral("missing/book.xlsx")), false},
        {path(QStringLiteral("missing/book.xls")), false},
        {path(QStringLiteral("folder.xlsx")), false},
        {path(QStringLiteral("locked/book.xls")), true},
        {path(QStringLiteral("locked/book.xlsx")), true},
        {path(QStringLiteral("readonly.xls")), true},
    };
    for (const Case &c : cases) {
        if (c.needsNonRoot && root)
            continue;
        SCOPED_TRACE(str(c.target));
        const SaveResult r = save(oneCellBook(), c.target);
        EXPECT_EQ(r.error, SaveError::CannotWrite);
        EXPECT_TRUE(r.message.contains(c.target)) << str(r.message);
    }
    // Nothing may be created in the locked directory, not even a temporary file.
    EXPECT_EQ(QDir(path(QStringLiteral("locked"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 0);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.xlsx"))).isDir());
    if (!root) {
        EXPECT_EQ(readFile(path(QStringLiteral("readonly.xls"))), QByteArray("previous content"));
    }
    // Exactly folder.xlsx, locked and readonly.xls remain; the missing directory must not have
    // been created.
    EXPECT_EQ(entries().size(), 3) << str(entries().join(u' '));
    // Gives write permission back so that QTemporaryDir can delete the directory.
    QFile::setPermissions(path(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Saving a small workbook over a large one must leave only the small one's content in the file.
TEST_F(SaveTest, SavingAgainReplacesTheWholeFile)
{
    Workbook big;
    Sheet &sheet = big.addSheet(QStringLiteral("Big"));
    for (int r = 0; r < 2000; ++r)
        sheet.setCell(r, 0, QStringLiteral("row %1").arg(r));
    for (const FileFormat format : {FileFormat::Xls, FileFormat::Xlsx}) {
        SCOPED_TRACE(formatName(format));
        const QString target = path(QStringLiteral("again") + sheetstest::extension(format));
        ASSERT_TRUE(save(big, target).ok());
        const qint64 bigSize = QFileInfo(target).size();
        ASSERT_TRUE(save(oneCellBook(), target).ok());
        // A smaller size shows that the file was truncated, not just overwritten at its start.
        EXPECT_LT(QFileInfo(target).size(), bigSize);
        QString error;
        // Reading the file back shows that it parses and that the sheet name is the one from the
        // second save.
        const QJsonObject read = sheetstest::readBack(format == FileFormat::Xls ? QStringLiteral("xls") : QStringLiteral("xlsx"), target, &error);
        ASSERT_TRUE(error.isEmpty()) << str(error);
        EXPECT_EQ(read.value(QLatin1String("sheets")).toArray().first().toObject().value(QLatin1String("name")).toString(),
                  QLatin1String("Sheet1"));
    }
}

} // namespace
