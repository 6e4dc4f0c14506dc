/*
 * Exercises qui::IniFile against real files in a fresh temporary folder for each test. The
 * fixture's write and read helpers put raw bytes on disk and take them back, so every case
 * compares exact bytes, including byte order marks and line ends. The cases cover detecting the
 * encoding on load and keeping it on save, and matching section, key and file names without regard
 * to case. They also cover first-wins duplicates, rewrites that keep untouched lines, refused
 * keys, text that does not decode, and saves that replace the file in one step.
 */
#include "platform/ui/inifile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

using qui::IniFile;

// Each test gets its own QTemporaryDir, which removes its contents when the fixture is destroyed,
// so no test sees another test's files.
class IniFileTest : public ::testing::Test {
protected:
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    // An ASSERT inside a void helper returns only from the helper, so a failed open leaves the
    // calling test running.
    void write(const char *name, const QByteArray &bytes) const
    {
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const char *name) const
    {
        QFile f(path(name));
        // A missing or unreadable file reads as the marker <missing>, which no expected content
        // equals, so a missing file fails the comparison instead of matching empty bytes.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, ReadsFilesWrittenElsewhereInFull)
{
    // The u"" literal stores its characters in the machine's byte order, which matches the FF FE
    // mark on little-endian hosts. sizeof minus 2 drops the terminating zero character.
    static const char16_t kUtf16[] = u"[myBasket]\r\nnamads=AB;CD;\r\n";
    struct Case { const char *name; QByteArray bytes; };
    // Every case must give AB;CD; for namads in myBasket. Section and key names match without
    // regard to case or surrounding spaces, lines starting with ; or # are skipped, the first of
    // two equal keys wins, and a later section with the same name is ignored.
    const Case cases[] = {
        {"lf", "[myBasket]\nnamads=AB;CD;\n"},
        {"crlf", "[myBasket]\r\nnamads=AB;CD;\r\n"},
        {"bom", "\xEF\xBB\xBF[myBasket]\nnamads=AB;CD;\n"},
        {"no final line end", "[myBasket]\nnamads=AB;CD;"},
        {"blanks and comments", "; written by hand\n\n# another\n[other]\nnamads=ZZ;\n\n  [ MyBasket ]  \n; namads=XX;\n  NAMADS =  AB;CD;  \n"},
        {"duplicate key: first wins", "[myBasket]\nnamads=AB;CD;\nnamads=EF;\n"},
        {"later section of the same name ignored", "[myBasket]\nnamads=AB;CD;\n[MYBASKET]\nnamads=EF;\n"},
        {"utf-16 with mark", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char *>(kUtf16), sizeof kUtf16 - 2)},
    };
    for (const Case &c : cases) {
        write("Basket.ini", c.bytes);
        const IniFile ini(path("Basket.ini"));
        EXPECT_TRUE(ini.exists()) << c.name;
        EXPECT_TRUE(ini.status().ok()) << c.name;
        EXPECT_EQ(ini.value(QStringLiteral("myBasket"), QStringLiteral("namads")), QStringLiteral("AB;CD;")) << c.name;
    }
}

TEST_F(IniFileTest, PersianValuesRoundTripAsUtf8)
{
    const QString symbols = QStringLiteral("فولاد;خودرو;شپنا;");
    // writeString creates the file with \n line ends and UTF-8 without a mark. readString then
    // finds the value under differently cased section and key names.
    ASSERT_TRUE(IniFile::writeString(path("Basket.ini"), QStringLiteral("myBasket"), QStringLiteral("namads"), symbols).ok());
    EXPECT_EQ(read("Basket.ini"), (QStringLiteral("[myBasket]\nnamads=") + symbols + QStringLiteral("\n")).toUtf8());
    EXPECT_EQ(IniFile::readString(path("Basket.ini"), QStringLiteral("MYBASKET"), QStringLiteral("Namads")), symbols);
}

// Encodes with Qt's encoder, a reader we did not write.
QByteArray encoded(QStringConverter::Encoding encoding, bool mark, const QString &text)
{
    // With WriteBom the encoder puts the byte order mark in front, so the expected bytes come from
    // Qt rather than from the code under test.
    QStringEncoder encoder(encoding, mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

// Each file is loaded, changed and saved, and the saved bytes must keep the same encoding, the
// same mark and CR LF line ends. The only exception is code page 1256, which moves to UTF-8
// because the new value cannot be encoded there.
TEST_F(IniFileTest, EachEncodingIsReadAndWrittenBackInItself)
{
    const QString before = QStringLiteral("[myBasket]\r\nnamads=فولاد;خودرو;\r\n");
    // The new value has the Persian yeh, which only the Unicode encodings hold.
    const QString value = QStringLiteral("شپنا;سایپا;");
    const QString after = QStringLiteral("[myBasket]\r\nnamads=") + value + QStringLiteral("\r\n");
    const struct
    {
        const char *name;
        // bytes is the file as found on disk, and written is what save must leave there.
        QByteArray bytes;
        IniFile::Encoding encoding;
        QByteArray written;
    } cases[] = {
        {"UTF-8", before.toUtf8(), IniFile::Encoding::Utf8, after.toUtf8()},
        {"UTF-8 with its mark", "\xEF\xBB\xBF" + before.toUtf8(), IniFile::Encoding::Utf8, "\xEF\xBB\xBF" + after.toUtf8()},
        {"UTF-16LE", encoded(QStringConverter::Utf16LE, true, before), IniFile::Encoding::Utf16LE,
         encoded(QStringConverter::Utf16LE, true, after)},
        {"UTF-16BE", encoded(QStringConverter::Utf16BE, true, before), IniFile::Encoding::Utf16BE,
         encoded(QStringConverter::Utf16BE, true, after)},
        // "فولاد;خودرو;" in windows-1256; the yeh does not fit there, so UTF-8.
        {"windows-1256", "[myBasket]\r\nnamads=\xDD\xE6\xE1\xC7\xCF;\xCE\xE6\xCF\xD1\xE6;\r\n",
         IniFile::Encoding::Windows1256, after.toUtf8()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write("a.ini", c.bytes);
        IniFile ini(path("a.ini"));
        // The status message is printed on failure so that a decoding problem names its cause.
        ASSERT_TRUE(ini.status().ok()) << ini.status().message.toStdString();
        EXPECT_EQ(ini.encoding(), c.encoding);
        EXPECT_EQ(ini.value(QStringLiteral("myBasket"), QStringLiteral("namads")), QStringLiteral("فولاد;خودرو;"));
        ASSERT_TRUE(ini.setValue(QStringLiteral("myBasket"), QStringLiteral("namads"), value).ok());
        // save must write the whole file in the detected encoding, not only the changed line.
        ASSERT_TRUE(ini.save().ok());
        EXPECT_EQ(read("a.ini"), c.written);
    }
}

// A code page 1256 file is saved in that code page for as long as every character of its new
// content can be encoded there, and its \n line ends are kept.
TEST_F(IniFileTest, ACodePage1256FileStaysInItWhileEveryCharacterFits)
{
    write("a.ini", "[s]\nk=\xDD\xE6\xE1\xC7\xCF\n"); // "فولاد"
    IniFile ini(path("a.ini"));
    ASSERT_EQ(ini.encoding(), IniFile::Encoding::Windows1256);
    // "كاوه" (Arabic kaf) and "پ" (0x81) are in the code page.
    ASSERT_TRUE(ini.setValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("\u0643\u0627\u0648\u0647;پ")).ok());
    ASSERT_TRUE(ini.save().ok());
    EXPECT_EQ(read("a.ini"), QByteArray("[s]\n" "k=\xDF\xC7\xE6\xE5;\x81\n"));
}

TEST_F(IniFileTest, ANewFileIsUtf8)
{
    // A file that does not exist yet reports UTF-8, and saving writes it without a mark and with
    // \n line ends.
    IniFile ini(path("new.ini"));
    EXPECT_EQ(ini.encoding(), IniFile::Encoding::Utf8);
    ASSERT_TRUE(ini.setValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("فولاد")).ok());
    ASSERT_TRUE(ini.save().ok());
    EXPECT_EQ(read("new.ini"), QByteArray("[s]\nk=") + QStringLiteral("فولاد").toUtf8() + "\n");
}

// A file that does not decode loads with NotText and a message naming the file. setValue still
// succeeds in memory, but save and writeString both refuse, and the bytes on disk stay exactly as
// they were.
TEST_F(IniFileTest, TextThatDoesNotDecodeIsNeverRewritten)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"a UTF-8 mark over bytes that are not UTF-8", "\xEF\xBB\xBF[s]\nk=\xC0\xAF\n"},
        {"NUL bytes", QByteArray("[s]\nk=1\0\n", 9)},
        {"a UTF-16 mark over a lone surrogate", QByteArray("\xFF\xFE[\0s\0]\0\n\0\x00\xDC\n\0", 14)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write("a.ini", c.bytes);
        IniFile ini(path("a.ini"));
        EXPECT_EQ(ini.status().code, IniFile::Status::NotText);
        EXPECT_TRUE(ini.status().message.contains(QLatin1String("a.ini")));
        ASSERT_TRUE(ini.setValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2")).ok());
        EXPECT_FALSE(ini.save().ok());
        EXPECT_FALSE(IniFile::writeString(path("a.ini"), QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("3")).ok());
        EXPECT_EQ(read("a.ini"), c.bytes);
    }
}

// An IniFile built from a path and bytes the caller already read must match one that reads the
// file itself. That includes the resolved path, the status and its message, the encoding, the
// values and the bytes a save writes.
TEST_F(IniFileTest, BytesReadByTheCallerGiveWhatReadingTheFileGives)
{
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *expected; // namads in [myBasket], as UTF-8; nullptr: not text
    } cases[] = {
        {"code page 1256 with CR LF", QByteArray("[myBasket]\r\nnamads=\xDD\xE6\xE1\xC7\xCF;\r\n"), "فولاد;"},
        {"UTF-8 with a mark", QByteArray("\xEF\xBB\xBF[myBasket]\nnamads=\xD8\xB4;\n"), "ش;"},
        {"UTF-16 LE with a mark", QByteArray("\xFF\xFE[\0m\0y\0B\0a\0s\0k\0e\0t\0]\0\n\0n\0a\0m\0a\0d\0s\0=\0A\0;\0", 42), "A;"},
        {"NUL bytes", QByteArray("[myBasket]\nnamads=A\0\n", 21), nullptr},
        {"empty", QByteArray(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written as Basket.INI but opened as basket.ini, so both objects must resolve
        // the name to the file that exists.
        write("Basket.INI", c.bytes);
        const IniFile fromFile(path("basket.ini"));
        const IniFile fromBytes(path("basket.ini"), c.bytes);
        EXPECT_EQ(fromBytes.path(), path("Basket.INI"));
        EXPECT_TRUE(fromBytes.exists());
        // Empty bytes are valid text, so the status is Ok and namads reads as empty.
        EXPECT_EQ(fromBytes.status().code, c.expected ? IniFile::Status::Ok : IniFile::Status::NotText);
        EXPECT_EQ(fromBytes.status().code, fromFile.status().code);
        EXPECT_EQ(fromBytes.status().message, fromFile.status().message);
        EXPECT_EQ(fromBytes.encoding(), fromFile.encoding());
        if (c.expected) {
            EXPECT_EQ(fromBytes.value(QStringLiteral("myBasket"), QStringLiteral("namads")),
                      QString::fromUtf8(c.expected));
        }
        // Saved with a change, both write the same bytes (none when not text).
        IniFile changed(path("basket.ini"), c.bytes);
        ASSERT_TRUE(changed.setValue(QStringLiteral("myBasket"), QStringLiteral("x"), QStringLiteral("1")).ok());
        EXPECT_EQ(changed.save().ok(), c.expected != nullptr);
        // The bytes saved from the first object are kept, and then the original bytes are restored
        // so the same change can be made by reading the file, giving two saves to compare byte for
        // byte.
        const QByteArray savedFromBytes = read("Basket.INI");
        write("Basket.INI", c.bytes);
        IniFile again(path("basket.ini"));
        ASSERT_TRUE(again.setValue(QStringLiteral("myBasket"), QStringLiteral("x"), QStringLiteral("1")).ok());
        // The result is not checked because a NotText file refuses to save. Its disk then still
        // holds the original bytes, which must equal what the refused save from bytes left there.
        again.save();
        EXPECT_EQ(savedFromBytes, read("Basket.INI"));
        QFile::remove(path("Basket.INI"));
    }
}

TEST_F(IniFileTest, FileNameMatchesRegardlessOfCase)
{
    write("basket.INI", "[myBasket]\nnamads=A;\n");
    // The lookup finds basket.INI even though the requested name differs in case, and path()
    // reports the name as it is on disk.
    IniFile ini(path("Basket.ini"));
    EXPECT_EQ(QFileInfo(ini.path()).fileName(), QStringLiteral("basket.INI"));
    EXPECT_EQ(ini.value(QStringLiteral("myBasket"), QStringLiteral("namads")), QStringLiteral("A;"));
    ASSERT_TRUE(ini.setValue(QStringLiteral("myBasket"), QStringLiteral("namads"), QStringLiteral("B;")).ok());
    ASSERT_TRUE(ini.save().ok());
    // Rewritten in place: no second file beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("basket.INI")});
    EXPECT_EQ(read("basket.INI"), QByteArray("[myBasket]\nnamads=B;\n"));

    // When no file matches, findFile returns the requested name joined to the folder.
    EXPECT_EQ(IniFile::findFile(dir.path(), QStringLiteral("absent.ini")), path("absent.ini"));
}

// Saving changes only the affected lines. An existing key keeps its stored spelling (Namads), a
// new key goes after the last key of its section and before the section's blank line, and a new
// section goes at the end after a blank line, all using the file's CR LF line ends.
TEST_F(IniFileTest, RewriteKeepsEverythingElseAndTheLineEnds)
{
    write("Basket.ini", "; list of the user\r\n[other]\r\nx=1\r\n\r\n[MyBasket]\r\nNamads=A;\r\nkept=yes\r\n\r\n[last]\r\ny=2\r\n");
    IniFile ini(path("Basket.ini"));
    ASSERT_TRUE(ini.setValue(QStringLiteral("myBasket"), QStringLiteral("namads"), QStringLiteral("A;B;")).ok());
    ASSERT_TRUE(ini.setValue(QStringLiteral("mybasket"), QStringLiteral("added"), QStringLiteral("v")).ok());
    ASSERT_TRUE(ini.setValue(QStringLiteral("new"), QStringLiteral("z"), QStringLiteral("3")).ok());
    ASSERT_TRUE(ini.save().ok());
    EXPECT_EQ(read("Basket.ini"),
              QByteArray("; list of the user\r\n[other]\r\nx=1\r\n\r\n[MyBasket]\r\nNamads=A;B;\r\nkept=yes\r\nadded=v\r\n\r\n"
                         "[last]\r\ny=2\r\n\r\n[new]\r\nz=3\r\n"));
    // sections() lists names in file order with their stored case, while keys() finds its section
    // without regard to case.
    EXPECT_EQ(ini.sections(), (QStringList{QStringLiteral("other"), QStringLiteral("MyBasket"), QStringLiteral("last"), QStringLiteral("new")}));
    EXPECT_EQ(ini.keys(QStringLiteral("MYBASKET")), (QStringList{QStringLiteral("Namads"), QStringLiteral("kept"), QStringLiteral("added")}));
}

TEST_F(IniFileTest, ByteOrderMarkIsKept)
{
    write("a.ini", "\xEF\xBB\xBF[s]\nk=1\n");
    IniFile ini(path("a.ini"));
    ASSERT_TRUE(ini.setValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("2")).ok());
    ASSERT_TRUE(ini.save().ok());
    // The UTF-8 mark read on load is written again on save.
    EXPECT_EQ(read("a.ini"), QByteArray("\xEF\xBB\xBF[s]\nk=2\n"));
}

TEST_F(IniFileTest, EmptyValuesMissingKeysAndMissingFiles)
{
    const IniFile none(path("none.ini"));
    EXPECT_FALSE(none.exists());
    EXPECT_TRUE(none.status().ok());
    // A missing file is not an error: exists is false, the status is ok, and value returns the
    // caller's default.
    EXPECT_EQ(none.value(QStringLiteral("myBasket"), QStringLiteral("namads"), QStringLiteral("dflt")), QStringLiteral("dflt"));

    ASSERT_TRUE(IniFile::writeString(path("empty.ini"), QStringLiteral("myBasket"), QStringLiteral("namads"), QString()).ok());
    EXPECT_EQ(read("empty.ini"), QByteArray("[myBasket]\nnamads=\n"));
    const IniFile empty(path("empty.ini"));
    EXPECT_TRUE(empty.contains(QStringLiteral("myBasket"), QStringLiteral("namads")));
    // A key that is present with an empty value returns an empty string, not the default.
    EXPECT_EQ(empty.value(QStringLiteral("myBasket"), QStringLiteral("namads"), QStringLiteral("dflt")), QString());
    EXPECT_FALSE(empty.contains(QStringLiteral("myBasket"), QStringLiteral("other")));
    EXPECT_FALSE(empty.contains(QStringLiteral("nosection"), QStringLiteral("namads")));
}

TEST_F(IniFileTest, RefusesKeysThatWouldBreakTheFileAndFlattensLineBreaks)
{
    IniFile ini(path("a.ini"));
    // The refused keys are an empty key, a key containing =, a key starting with [, ; or #, and a
    // key with a line break. Each of these would be read back as a different line.
    for (const char *key : {"", "a=b", "[x", ";c", "#c", "line\nbreak"})
        EXPECT_EQ(ini.setValue(QStringLiteral("s"), QString::fromUtf8(key), QStringLiteral("v")).code,
                  IniFile::Status::InvalidKey) << key;
    // A section name containing ] would end the header early, so it is refused too.
    EXPECT_EQ(ini.setValue(QStringLiteral("s]x"), QStringLiteral("k"), QStringLiteral("v")).code, IniFile::Status::InvalidKey);
    ASSERT_TRUE(ini.setValue(QStringLiteral("s"), QStringLiteral("k"), QStringLiteral("one\r\ntwo\nthree")).ok());
    ASSERT_TRUE(ini.save().ok());
    // Each line break in a value becomes one space, with \r\n counting as a single break, so the
    // value stays on one line.
    EXPECT_EQ(read("a.ini"), QByteArray("[s]\nk=one two three\n"));
}

TEST_F(IniFileTest, SaveReplacesTheFileInOneStep)
{
    write("Basket.ini", "[myBasket]\nnamads=OLD;\n");
    QFile reader(path("Basket.ini"));
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));

    IniFile ini(path("Basket.ini"));
    ASSERT_TRUE(ini.setValue(QStringLiteral("myBasket"), QStringLiteral("namads"), QStringLiteral("NEW;")).ok());
    ASSERT_TRUE(ini.save().ok());

    // A reader that had the old file open still sees it whole: the new content
    // went to another file that was renamed over it.
    EXPECT_EQ(reader.readAll(), QByteArray("[myBasket]\nnamads=OLD;\n"));
    EXPECT_EQ(read("Basket.ini"), QByteArray("[myBasket]\nnamads=NEW;\n"));
    // Hidden files are listed as well, so a leftover temporary file from the save would be caught.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Basket.ini")});
}

TEST_F(IniFileTest, FailedSaveReportsAndLeavesNoFile)
{
    const QString inMissingFolder = dir.filePath(QStringLiteral("no/such/folder/Basket.ini"));
    // Writing into a folder that does not exist fails with WriteFailed and a message, and no file,
    // not even a partial one, is left at that path.
    const IniFile::Status status = IniFile::writeString(inMissingFolder, QStringLiteral("myBasket"), QStringLiteral("namads"), QStringLiteral("A;"));
    EXPECT_EQ(status.code, IniFile::Status::WriteFailed);
    EXPECT_FALSE(status.message.isEmpty());
    EXPECT_FALSE(QFile::exists(inMissingFolder));
}

} // namespace
