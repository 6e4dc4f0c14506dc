/*
 * Tests Basket's list-file helpers. It covers splitting and joining the semicolon-terminated
 * symbol string, and reading and writing that string under the namads key of the myBasket section
 * of an INI file. The BasketIni fixture gives each test its own empty temporary folder and a read
 * helper that also checks the read succeeded. Several tests build missing, case-shifted, code
 * page, undecodable or blocked files by hand and compare the bytes left on disk after a write. The
 * last tests lower RLIMIT_FSIZE, in this process or in a forked child, so a save fails or dies
 * partway, and require the earlier file to survive byte for byte.
 */
#include "client/screening/basketfile.h"

#include "baskettestutil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace baskettest;

namespace {

// One input string for splitNamads and the pieces it should give, written as a single
// space-separated string for list.
struct SplitCase
{
    const char *value;
    const char *symbols;
};

class SplitNamads : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(SplitNamads, GivesTheNonEmptyPiecesInOrder)
{
    EXPECT_EQ(Basket::splitNamads(QString::fromUtf8(GetParam().value)), list(GetParam().symbols));
}

// The cases cover a trailing separator, empty input, a lone separator, an empty piece between two
// separators, no separator at all, and non-Latin symbols; empty pieces are always dropped, so ""
// and ";" both give an empty list.
INSTANTIATE_TEST_SUITE_P(Values, SplitNamads,
                         ::testing::Values(SplitCase{"A;B;C;", "A B C"}, SplitCase{"", ""}, SplitCase{";", ""},
                                           SplitCase{"A;;B", "A B"}, SplitCase{"A", "A"},
                                           SplitCase{"فولاد;شپنا;", "فولاد شپنا"}));

TEST(JoinNamads, EachSymbolIsFollowedBySemicolon)
{
    // Each symbol gets its own trailing semicolon, including the last one, which is the form
    // splitNamads accepts back.
    EXPECT_EQ(Basket::joinNamads(list("A B C")), QStringLiteral("A;B;C;"));
    // An empty list joins to an empty string, not to a lone semicolon.
    EXPECT_EQ(Basket::joinNamads({}), QString());
}

class BasketIni : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return dir.filePath(name); }
    // Passes exists straight through to readIni; a failed read marks the test failed and prints
    // the message, but the test goes on and gets whatever symbols were filled.
    QStringList read(bool *exists = nullptr)
    {
        QStringList symbols;
        const Basket::FileResult r = Basket::readIni(dir.path(), &symbols, exists);
        EXPECT_TRUE(r.ok) << r.message.toStdString();
        return symbols;
    }
    // Removed with its contents when the fixture is destroyed, so every test starts from an empty
    // folder.
    QTemporaryDir dir;
};

struct IniCase
{
    // Used as the suffix of the generated test name.
    const char *name;
    const char *fileName;
    const char *content;
    const char *symbols;
};

class BasketIniRead : public BasketIni, public ::testing::WithParamInterface<IniCase>
{
};

TEST_P(BasketIniRead, ReadsTheList)
{
    // The file is written under the case's own file name, so a lower-case name must still be found
    // by readIni.
    writeFile(path(QString::fromUtf8(GetParam().fileName)), QByteArray(GetParam().content));
    bool exists = false;
    EXPECT_EQ(read(&exists), list(GetParam().symbols));
    EXPECT_TRUE(exists);
}

// File and section or key names are matched without regard to case, CRLF endings and a UTF-8 byte
// order mark are accepted, and an unquoted value keeps its semicolons as separators; a file whose
// key is absent still counts as existing.
INSTANTIATE_TEST_SUITE_P(
    Files, BasketIniRead,
    ::testing::Values(
        IniCase{"ThreeSymbols", "Basket.ini", "[myBasket]\nnamads=A;B;C;\n", "A B C"},
        IniCase{"EmptyValue", "Basket.ini", "[myBasket]\nnamads=\n", ""},
        IniCase{"MissingKey", "Basket.ini", "[myBasket]\nother=X;\n", ""},
        // Another program writes the value without quotes: the ";" is not a comment.
        IniCase{"UnquotedSemicolons", "Basket.ini", "[myBasket]\r\nnamads=AB;CD;EF\r\n", "AB CD EF"},
        IniCase{"LowerCaseFileName", "basket.ini", "[myBasket]\nnamads=X;Y;\n", "X Y"},
        IniCase{"SectionAndKeyInOtherCase", "Basket.ini", "[MYBASKET]\nNAMADS=P;\n", "P"},
        IniCase{"PersianWithByteOrderMark", "Basket.ini",
                "\xEF\xBB\xBF[myBasket]\nnamads=\xD9\x81\xD9\x88\xD9\x84\xD8\xA7\xD8\xAF;\n", "فولاد"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BasketIni, NoFileIsAnEmptyList)
{
    // Starts true so that a read which never touches the flag would be caught.
    bool exists = true;
    EXPECT_TRUE(read(&exists).isEmpty());
    EXPECT_FALSE(exists);
}

TEST_F(BasketIni, WriteThenReadGivesTheListBack)
{
    ASSERT_TRUE(Basket::writeIni(dir.path(), list("شپنا A B")).ok);
    EXPECT_EQ(read(), list("شپنا A B"));
    // The exact bytes are the section line, the key with every symbol followed by a semicolon, and
    // an LF ending, with the non-Latin symbol in UTF-8.
    EXPECT_EQ(readFile(path("Basket.ini")), QByteArray("[myBasket]\nnamads=") + QStringLiteral("شپنا;A;B;").toUtf8() + "\n");
}

TEST_F(BasketIni, WritingAnEmptyListWritesAnEmptyValue)
{
    ASSERT_TRUE(Basket::writeIni(dir.path(), {}).ok);
    // An empty list still writes the key, with nothing after the equals sign.
    EXPECT_EQ(readFile(path("Basket.ini")), QByteArray("[myBasket]\nnamads=\n"));
}

TEST_F(BasketIni, WriteKeepsTheFileNameAndTheRestOfTheFile)
{
    // The list file exists only under a different case of its name, with a comment line, another
    // section and CRLF endings.
    writeFile(path("basket.INI"), "; kept\r\n[other]\r\nx=1\r\n[myBasket]\r\nnamads=A;\r\n");
    ASSERT_TRUE(Basket::writeIni(dir.path(), list("B C")).ok);
    EXPECT_FALSE(QFile::exists(path("Basket.ini")));
    // Only the namads value changes; the odd file name, the comment, the other section and the
    // CRLF endings all survive, and no second Basket.ini is created.
    EXPECT_EQ(readFile(path("basket.INI")), QByteArray("; kept\r\n[other]\r\nx=1\r\n[myBasket]\r\nnamads=B;C;\r\n"));
}

TEST_F(BasketIni, AnUnreadableFileFailsTheRead)
{
    // With a folder in its place, both readIni and writeIni must report failure instead of
    // treating the file as absent.
    QDir(dir.path()).mkdir(QStringLiteral("Basket.ini")); // a folder where the file should be
    QStringList symbols{QStringLiteral("untouched")};
    const Basket::FileResult r = Basket::readIni(dir.path(), &symbols);
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(Basket::writeIni(dir.path(), list("A")).ok);
}

// A code page 1256 file is decoded on read, and a write keeps that encoding while every symbol can
// be encoded in it, switching the whole file to UTF-8 once one cannot.
TEST_F(BasketIni, AFileOfTheIniFunctionsInCodePage1256KeepsItsSymbolsAndItsEncoding)
{
    // "فولاد;خودرو;شپنا;وبملت;" in windows-1256, as the platform's INI functions write it.
    const QByteArray head("[myBasket]\r\nnamads=");
    writeFile(path(QStringLiteral("Basket.ini")),
              head + "\xDD\xE6\xE1\xC7\xCF;\xCE\xE6\xCF\xD1\xE6;\xD4\x81\xE4\xC7;\xE6\xC8\xE3\xE1\xCA;\r\n");
    EXPECT_EQ(read(), list("فولاد خودرو شپنا وبملت"));

    // Written back in the code page while every character fits ("فولاد", "كاوه" with the Arabic kaf) ...
    ASSERT_TRUE(Basket::writeIni(dir.path(), list("فولاد \u0643\u0627\u0648\u0647")).ok);
    // The comparison is on raw bytes, so it checks both the code page and the CRLF ending taken
    // over from the existing file.
    EXPECT_EQ(readFile(path(QStringLiteral("Basket.ini"))), head + "\xDD\xE6\xE1\xC7\xCF;\xDF\xC7\xE6\xE5;\r\n");
    // ... and in UTF-8 once one does not (the Persian yeh of "سایپا" has no byte there).
    ASSERT_TRUE(Basket::writeIni(dir.path(), list("فولاد سایپا")).ok);
    EXPECT_EQ(readFile(path(QStringLiteral("Basket.ini"))), head + QStringLiteral("فولاد;سایپا;\r\n").toUtf8());
    EXPECT_EQ(read(), list("فولاد سایپا"));
}

TEST_F(BasketIni, AFileWhoseTextDoesNotDecodeIsNeverRewritten)
{
    // Each of these is rejected as text: a UTF-8 mark over invalid UTF-8, embedded NUL bytes, and
    // UTF-16 holding a lone low surrogate.
    const QByteArray cases[] = {
        QByteArray("\xEF\xBB\xBF[myBasket]\nnamads=A;\xFF\xFE;\n"),       // a UTF-8 mark over bytes that are not UTF-8
        QByteArray("[myBasket]\nnamads=A;\0B;\n", 24),                      // NUL bytes are not text
        QByteArray("\xFF\xFE[\0m\0]\0\n\0\x00\xDCx\0", 14),               // UTF-16 with a lone low surrogate
    };
    for (const QByteArray &bytes : cases) {
        // Hex of the case's bytes is attached to any failure, so it names which input broke.
        SCOPED_TRACE(bytes.toHex().toStdString());
        writeFile(path(QStringLiteral("Basket.ini")), bytes);
        QStringList symbols{QStringLiteral("untouched")};
        // A file that does not decode fails the read instead of giving a partial list.
        EXPECT_FALSE(Basket::readIni(dir.path(), &symbols).ok);
        EXPECT_FALSE(Basket::writeIni(dir.path(), list("A")).ok);
        // The write must also refuse, so the undecodable file keeps its bytes and no
        // Basket.ini.new is left behind.
        EXPECT_EQ(readFile(path(QStringLiteral("Basket.ini"))), bytes);
        EXPECT_FALSE(QFile::exists(path(QStringLiteral("Basket.ini.new"))));
    }
}

// Limits the size of files this process may write; writes beyond it fail.
class FileSizeLimit
{
public:
    // Saves the current limit and SIGXFSZ handler, then ignores the signal so a write past the
    // limit fails with an error instead of ending the process, and lowers only the soft limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = m_old;
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    // Puts the limit and the handler back in the reverse order of the constructor.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_handler);
    }
    Q_DISABLE_COPY_MOVE(FileSizeLimit)

private:
    rlimit m_old{};
    // The SIGXFSZ disposition in force before the constructor, handed back by the destructor.
    void (*m_handler)(int);
};

// Gives n distinct symbols SYMBOL0 to SYMBOL{n-1}; fifty of them make a value of 440 bytes, far
// past the 64-byte limit the tests set.
QStringList manySymbols(int n)
{
    QStringList s;
    for (int i = 0; i < n; ++i)
        s << QStringLiteral("SYMBOL%1").arg(i);
    return s;
}

TEST_F(BasketIni, AFullDiskLeavesTheOldListWholeAndReportsIt)
{
    ASSERT_TRUE(Basket::writeIni(dir.path(), list("A B C")).ok);
    const QByteArray before = readFile(path("Basket.ini"));
    Basket::FileResult r;
    {
        // The earlier three-symbol file is 25 bytes, under this limit, but the fifty-symbol save
        // is not, so the write must fail partway.
        FileSizeLimit limit(64);
        r = Basket::writeIni(dir.path(), manySymbols(50));
    }
    EXPECT_FALSE(r.ok);
    // The failed save must leave the previous file exactly as it was, and readable.
    EXPECT_EQ(readFile(path("Basket.ini")), before);
    EXPECT_EQ(read(), list("A B C"));
}

TEST_F(BasketIni, ASaveKilledBeforeTheRenameLeavesTheOldList)
{
    ASSERT_TRUE(Basket::writeIni(dir.path(), list("A B C")).ok);
    const QByteArray before = readFile(path("Basket.ini"));
    // The child inherits the fixture's folder path and writes into the same folder the parent
    // checks afterwards.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child dies of the size signal in the middle of writing the new list.
        rlimit lim{};
        getrlimit(RLIMIT_FSIZE, &lim);
        lim.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &lim);
        // The default action ends the child the moment a write passes the limit, imitating a save
        // killed before it completes.
        std::signal(SIGXFSZ, SIG_DFL);
        Basket::writeIni(dir.path(), manySymbols(50));
        // Reached only if the save never hit the limit, which the parent then reports; _exit skips
        // exit handlers and static destructors inherited from the parent.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Exiting normally would mean the save never grew past the limit, so the later checks would
    // prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the save finished instead of being cut off";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(readFile(path("Basket.ini")), before);
    EXPECT_EQ(read(), list("A B C"));
    // The next save goes through over the leftover of the killed one.
    ASSERT_TRUE(Basket::writeIni(dir.path(), list("D")).ok);
    EXPECT_EQ(read(), list("D"));
}

} // namespace
