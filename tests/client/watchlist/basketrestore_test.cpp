/*
 * Tests Basket::restore, which at start fills the list table from a folder. It reads Basket.ini
 * when present, and otherwise imports the older Basket.qvl and then leaves only the INI behind.
 * The BasketRestore fixture runs restore with a callback that must be called and that checks the
 * table already holds this start's list at that moment. Helpers read back the table order and the
 * stored INI. The tests cover which file wins, a single read that keeps the INI's bytes, encoding
 * and mode, unreadable older files reported only once, an unreadable INI, a save that fails for
 * lack of room, and a second start.
 */
#include "client/screening/basketlist.h"
#include "client/screening/basketfile.h"
#include "client/screening/basketqvl.h"
#include "client/screening/basketrestore.h"

#include "baskettestutil.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace baskettest;

namespace {

// Older list files in the XML form, written by hand: rows stored out of order,
// their positions in Field00.
const char kQvlXyz[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<table><fields><field name="namad"/><field name="Field00"/></fields>
<rows><row namad="Z" Field00="03" url="http://x/Z"/><row namad="Y" Field00="02"/><row namad="X" Field00="01"/></rows>
</table>)";
// No fields block, so the field names come only from the row attributes.
const char kQvlXy[] = R"(<table><rows><row namad="Y" Field00="02"/><row namad="X" Field00="01"/></rows></table>)";
const char kQvlX[] = R"(<table><rows><row namad="X" Field00="01"/></rows></table>)";
// Without positions: the rows' own order.
const char kQvlCba[] = R"(<table><rows><row><namad>C</namad></row><row><namad>B</namad></row><row><namad>A</namad></row></rows></table>)";
// The compact form: bytes, no markup.
const QByteArray kQvlCompact("\x96\x19\xE0\xBD\x01\x00\x00\x00\x05namad\x01\x14", 16);

class BasketRestore : public ::testing::Test
{
protected:
    BasketRestore() { declareBasket(basket); }

    // Fails the test if restore never calls the callback; expectedDuringRead must be set before
    // this call, because the check inside the callback compares against it.
    Basket::RestoreResult run()
    {
        bool afterReadRan = false;
        const Basket::RestoreResult r = Basket::restore(basket, &companies, &tessavar, dir.path(), [&] {
            afterReadRan = true;
            EXPECT_EQ(order(), expectedDuringRead) << "the list is read before the wait box closes";
        });
        EXPECT_TRUE(afterReadRan);
        return r;
    }
    QString path(const char *name) const { return dir.filePath(QString::fromUtf8(name)); }
    QStringList order() const { return Basket::symbols(basket); }
    // Reads the list the folder's INI now holds, failing the test when it cannot be read.
    QStringList stored() const
    {
        QStringList s;
        EXPECT_TRUE(Basket::readIni(dir.path(), &s).ok);
        return s;
    }

    QTemporaryDir dir;
    qdata::DataSet basket;
    qdata::DataSet companies;
    qdata::DataSet tessavar;
    // The list the table must hold when restore calls the callback; left empty for starts that
    // should find nothing.
    QStringList expectedDuringRead;
};

struct Scenario
{
    const char *name;
    const char *iniName;     // nullptr: no ini
    const char *iniValue;
    const char *qvl;         // nullptr: no qvl; the older file otherwise
    const char *list;        // the list after the start
    // Whether restore should report that it imported the older file.
    bool imported;
};

// Counts the opens of one file while it lives (inotify; a rename over the
// file does not open it). Closes are watched too: inotify merges an event
// with an identical one still unread before it.
class OpenCounter
{
public:
    // With IN_NONBLOCK, opens() drains whatever is queued without waiting; a failed init or watch
    // leaves watching() false, and the test stops before counting.
    explicit OpenCounter(const QString &path) : m_fd(inotify_init1(IN_NONBLOCK))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_CLOSE);
    }
    ~OpenCounter()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool watching() const { return m_fd >= 0 && m_watch >= 0; }
    // Adds one to a running total for each IN_OPEN read, so the total keeps growing across calls;
    // each event takes sizeof(inotify_event) plus its name length, which is how the loop steps
    // through the buffer.
    int opens()
    {
        // Aligned for inotify_event so the events can be read in place through the cast.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // The descriptor is nonblocking, so read returns -1 as soon as the queue is empty, and
            // the loop ends.
            if (n <= 0)
                break;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->mask & IN_OPEN)
                    ++m_opens;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return m_opens;
    }

private:
    int m_fd;
    int m_watch = -1;
    int m_opens = 0;
};

class BasketRestoreScenario : public BasketRestore, public ::testing::WithParamInterface<Scenario>
{
};

// Every start should end with the list in position order, the INI holding the same list, no
// Basket.qvl left, and the lookup columns defined.
TEST_P(BasketRestoreScenario, GivesTheListAndLeavesOnlyTheIni)
{
    const Scenario &s = GetParam();
    if (s.iniName)
        writeFile(path(s.iniName), QByteArray("[myBasket]\nnamads=") + s.iniValue + "\n");
    if (s.qvl)
        writeFile(path("Basket.qvl"), s.qvl);
    expectedDuringRead = list(s.list);

    const Basket::RestoreResult r = run();
    EXPECT_EQ(r.outcome, Basket::RestoreResult::Restored) << r.message.toStdString();
    EXPECT_EQ(r.importedQvl, s.imported);
    EXPECT_EQ(order(), list(s.list));
    // One position per row, so no row was loaded without one.
    EXPECT_EQ(fieldValues(basket, "Field00").size(), list(s.list).size());
    EXPECT_EQ(basket.IndexFieldNames(), QStringLiteral("field00"));
    EXPECT_TRUE(basket.Active());
    EXPECT_EQ(stored(), list(s.list));
    EXPECT_TRUE(QFile::exists(Basket::iniPath(dir.path())));
    EXPECT_FALSE(QFile::exists(path("Basket.qvl")));
    EXPECT_NE(basket.FindField(QStringLiteral("TtmTick")), nullptr) << "the lookup columns exist at every start";
}

// When both files exist the INI gives the list and nothing is imported, yet the older file is
// still removed; file names in other cases and an unquoted value are read as well.
INSTANTIATE_TEST_SUITE_P(
    Folders, BasketRestoreScenario,
    ::testing::Values(Scenario{"IniWithThreeSymbols", "Basket.ini", "A;B;C;", nullptr, "A B C", false},
                      Scenario{"IniEmptyValue", "Basket.ini", "", nullptr, "", false},
                      Scenario{"NoFiles", nullptr, "", nullptr, "", false},
                      Scenario{"QvlOnly", nullptr, "", kQvlXyz, "X Y Z", true},
                      Scenario{"BothIniWins", "Basket.ini", "A;B;", kQvlXy, "A B", false},
                      Scenario{"IniInLowerCase", "basket.ini", "P;Q;", nullptr, "P Q", false},
                      Scenario{"UnquotedValueFromAnotherProgram", "BASKET.INI", "AB;CD;EF", nullptr, "AB CD EF",
                               false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BasketRestore, ReadsTheIniOnceAndKeepsItsBytesEncodingAndPermissions)
{
    // Code page 1256 ("فولاد" and "شپنا"), CR LF, a comment and another section.
    const QByteArray cp1256 = QByteArray("; kept\r\n[other]\r\nx=1\r\n[myBasket]\r\nnamads=")
                              + QByteArray::fromHex("DDE6E1C7CF") + ";" + QByteArray::fromHex("D481E4C7")
                              + ";\r\n";
    writeFile(path("Basket.ini"), cp1256);
    ASSERT_TRUE(QFile::setPermissions(path("Basket.ini"), QFile::ReadOwner | QFile::WriteOwner));
    // Opened after the file is written, so only opens made during the start are counted.
    OpenCounter counter(path("Basket.ini"));
    ASSERT_TRUE(counter.watching());
    expectedDuringRead = {QStringLiteral("فولاد"), QStringLiteral("شپنا")};

    const Basket::RestoreResult r = run();
    EXPECT_EQ(r.outcome, Basket::RestoreResult::Restored) << r.message.toStdString();
    // One open means the start read the INI once and did not write it back by replacing it with a
    // new file.
    EXPECT_EQ(counter.opens(), 1) << "the list file is read once per start";
    EXPECT_EQ(order(), expectedDuringRead);
    // Written back as it was: the same bytes, mode and name.
    EXPECT_EQ(readFile(path("Basket.ini")), cp1256);
    // For a file the current user owns, QFile reports the owner bits again as the user bits.
    EXPECT_EQ(QFile::permissions(path("Basket.ini")), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    EXPECT_FALSE(QFile::exists(path("Basket.ini.new")));
}

TEST_F(BasketRestore, NoFilesWritesAnEmptyValue)
{
    // With neither file present the start still creates the INI, with an empty value.
    run();
    EXPECT_EQ(readFile(path("Basket.ini")), QByteArray("[myBasket]\nnamads=\n"));
}

TEST_F(BasketRestore, QvlWithoutPositionsKeepsItsRowOrder)
{
    writeFile(path("Basket.qvl"), kQvlCba);
    expectedDuringRead = list("C B A");
    run();
    // With no positions in the older file its row order is stored as it stands.
    EXPECT_EQ(stored(), list("C B A"));
}

TEST_F(BasketRestore, AnUnreadableQvlIsKeptAtEveryStartAndReportedOnce)
{
    // Cases: a binary file, XML cut off inside an attribute, and well-formed XML with no symbol
    // field.
    const struct
    {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"the compact form", kQvlCompact},
        {"XML cut short", "<table><rows><row namad=\"A\" Field00=\"01\"/><row namad="},
        {"XML without the symbol field", "<settings><colour value=\"red\"/></settings>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the INI for each case makes this run a first start again.
        QFile::remove(path("Basket.ini"));
        writeFile(path("Basket.qvl"), c.bytes);
        // The first start: the older file would give the list, and cannot.
        Basket::RestoreResult r = run();
        // The first start reports QvlUnreadable with a message, gives an empty list, and still
        // writes an INI so later starts have a list file.
        EXPECT_EQ(r.outcome, Basket::RestoreResult::QvlUnreadable);
        EXPECT_FALSE(r.message.isEmpty());
        EXPECT_TRUE(order().isEmpty());
        EXPECT_TRUE(QFile::exists(path("Basket.ini")));
        EXPECT_EQ(readFile(path("Basket.qvl")), c.bytes);
        // Later starts: "Basket.ini" gives the list; the older file stays as
        // it is, and is not reported again.
        for (int start = 2; start <= 3; ++start) {
            // Closing the table makes each later run behave as a fresh start.
            basket.Close();
            r = run();
            EXPECT_EQ(r.outcome, Basket::RestoreResult::Restored) << start;
            EXPECT_EQ(readFile(path("Basket.qvl")), c.bytes) << start;
        }
    }
    EXPECT_TRUE(Basket::qvlUnreadableMessage(path("Basket.qvl")).contains(path("Basket.qvl")));
}

TEST_F(BasketRestore, AnUnreadableIniFailsAndWritesNothing)
{
    QDir(dir.path()).mkdir(QStringLiteral("Basket.ini"));
    writeFile(path("Basket.qvl"), kQvlX);
    const Basket::RestoreResult r = run();
    // An INI that cannot be read is a failure, and the older file is neither imported nor removed.
    EXPECT_EQ(r.outcome, Basket::RestoreResult::Failed);
    EXPECT_TRUE(QFile::exists(path("Basket.qvl")));
}

TEST_F(BasketRestore, TheQvlStaysWhenTheIniCannotBeWritten)
{
    writeFile(path("Basket.qvl"), kQvlXy);
    expectedDuringRead = list("X Y");
    Basket::RestoreResult r;
    {
        // A full disk: no file of this process may grow beyond 8 bytes.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        auto handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old;
        lim.rlim_cur = 8;
        // At 8 bytes even the INI's section line cannot be written, while reading the older file
        // is unaffected.
        setrlimit(RLIMIT_FSIZE, &lim);
        r = run();
        // Restored before any check, so later writes in this test and in later tests run under the
        // normal limit.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, handler);
    }
    EXPECT_EQ(r.outcome, Basket::RestoreResult::Failed);
    EXPECT_TRUE(QFile::exists(path("Basket.qvl")));
    // The failed import keeps the older file and leaves no INI behind, so the next start tries the
    // import again.
    EXPECT_FALSE(QFile::exists(path("Basket.ini")));
    // The next start, with room again, imports it.
    basket.Close();
    // Closed and emptied, so the next run starts as a new start would.
    basket.EmptyDataSet();
    EXPECT_EQ(run().outcome, Basket::RestoreResult::Restored);
    EXPECT_EQ(stored(), list("X Y"));
    EXPECT_FALSE(QFile::exists(path("Basket.qvl")));
}

TEST_F(BasketRestore, ASecondStartKeepsTheList)
{
    writeFile(path("Basket.qvl"), kQvlXy);
    expectedDuringRead = list("X Y");
    run();
    // The first run imports and removes the older file, so the second run reads the INI it wrote
    // and must give the same list.
    run();
    EXPECT_EQ(order(), list("X Y"));
    EXPECT_EQ(stored(), list("X Y"));
}

} // namespace
