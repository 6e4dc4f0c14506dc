// The user code kept between runs: its format, and the file that holds it.
#include "client/core/usercodestore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Keeps only the nine permission bits of the mode and gives 0 when stat fails, so a missing file
// never equals an expected mode such as 0600.
mode_t modeOf(const QString &path)
{
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

// Truncates any existing file and sets the permissions only after closing it. A test can therefore
// plant a file whose mode differs from what save writes. A failed open ends only this helper, and
// the calling test goes on.
void writeFile(const QString &path, const QByteArray &data, QFile::Permissions perms)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
    f.close();
    f.setPermissions(perms);
}

} // namespace

// Length 7 and length 9 fail. So do empty text, a zero, lower case, a blank, a dash and a
// non-Latin first letter. Only the three eight-character upper-case cases pass.
TEST(UserCodeFormat, OnlyEightCharactersOfTheCodeAlphabet)
{
    const struct
    {
        const char *code;
        bool valid;
    } cases[] = {
        {"DEMXA1B2", true},   {"12345678", true},  {"ZZZZZZZZ", true},
        {"DEMXA1B", false},   {"DEMXA1B23", false}, {"", false},
        {"DEMXA0B2", false},  // no zero in the alphabet
        {"demxa1b2", false},  // lower case is not a code until normalised
        {"DEMX A1B", false},  {"DEMXA1B-", false}, {"ДEMXA1B2", false},
    };
    // The streamed code names the failing case in gtest's output.
    for (const auto &c : cases)
        EXPECT_EQ(UserCodeStore::isValidCode(QString::fromUtf8(c.code)), c.valid) << c.code;
}

// Blanks at both ends and inside are dropped and letters are upper-cased, so " demx a1b2 " becomes
// "DEMXA1B2". That result passes isValidCode.
TEST(UserCodeFormat, TypedTextIsUpperCasedWithoutBlanks)
{
    EXPECT_EQ(UserCodeStore::normalise(QStringLiteral(" demx a1b2 ")), QStringLiteral("DEMXA1B2"));
    EXPECT_TRUE(UserCodeStore::isValidCode(UserCodeStore::normalise(QStringLiteral("demxa1b2"))));
}

// Each test gets a fresh temporary directory. folder() is a subfolder that the save tests never
// create first, so a successful save also shows that save makes the folder.
class UserCodeFile : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString folder() const { return dir.filePath(QStringLiteral("Quarvel")); }
    // The path comes from the store itself, so the tests follow whatever name filePath chooses
    // inside the folder.
    QString file() const { return UserCodeStore::filePath(folder()); }
};

TEST_F(UserCodeFile, SavedCodeComesBackAndOnlyItsOwnerMayReadIt)
{
    QString error;
    ASSERT_TRUE(UserCodeStore::save(folder(), QStringLiteral("DEMXA1B2"), &error)) << error.toStdString();
    EXPECT_EQ(modeOf(file()), mode_t(0600));
    // status starts at a value other than the expected Ok, so the later check proves that load
    // wrote it.
    UserCodeStore::Status status = UserCodeStore::Status::Missing;
    EXPECT_EQ(UserCodeStore::load(folder(), &status), QStringLiteral("DEMXA1B2"));
    EXPECT_EQ(status, UserCodeStore::Status::Ok);
    // A second save replaces the code whole.
    ASSERT_TRUE(UserCodeStore::save(folder(), QStringLiteral("OTHR2C3D")));
    EXPECT_EQ(UserCodeStore::load(folder()), QStringLiteral("OTHR2C3D"));
    // After a successful save, no sibling with the ".new" suffix may remain.
    EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".new")));
}

TEST_F(UserCodeFile, AnInvalidCodeIsNeverWritten)
{
    // "bad" fails isValidCode, so save returns false. The file must not exist afterwards, not even
    // empty.
    EXPECT_FALSE(UserCodeStore::save(folder(), QStringLiteral("bad")));
    EXPECT_FALSE(QFile::exists(file()));
}

TEST_F(UserCodeFile, UnusableFilesAreReportedNotTrusted)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    // status starts as Ok, so the Missing check proves load set it for an existing folder without
    // the file.
    UserCodeStore::Status status = UserCodeStore::Status::Ok;
    EXPECT_TRUE(UserCodeStore::load(folder(), &status).isEmpty());
    EXPECT_EQ(status, UserCodeStore::Status::Missing);

    const struct
    {
        QByteArray content;
    } malformed[] = {{"DEMXA0B2\n"}, {"DEMX"}, {QByteArray(4096, 'A')}, {"\xff\xfe\x00\x01"}, {""}};
    for (const auto &m : malformed) {
        // Owner-only permissions, so the mode is never what makes the file unusable.
        writeFile(file(), m.content, QFile::ReadOwner | QFile::WriteOwner);
        EXPECT_TRUE(UserCodeStore::load(folder(), &status).isEmpty()) << m.content.toStdString();
        EXPECT_EQ(status, UserCodeStore::Status::Malformed) << m.content.toStdString();
    }

    // A folder where the file should be.
    QFile::remove(file());
    // A directory now stands at the file's path. load must report it as Malformed, not as Missing.
    ASSERT_TRUE(QDir().mkpath(file()));
    EXPECT_TRUE(UserCodeStore::load(folder(), &status).isEmpty());
    EXPECT_EQ(status, UserCodeStore::Status::Malformed);
}

TEST_F(UserCodeFile, AFileOthersCouldReadIsMadePrivate)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    // The file is also readable by group and others. load still returns the code and leaves the
    // mode at 0600, so it tightens the permissions instead of refusing the file.
    writeFile(file(), "DEMXA1B2\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    EXPECT_EQ(UserCodeStore::load(folder()), QStringLiteral("DEMXA1B2"));
    EXPECT_EQ(modeOf(file()), mode_t(0600));
}

namespace {

// A snapshot of one path that does not follow links: inode, mode bits including set-id and sticky,
// and whether it is a regular file. Every field stays zero or false when lstat fails.
struct FileId
{
    ino_t inode = 0;
    mode_t mode = 0;
    bool regular = false;
};

FileId idOf(const QString &path)
{
    struct stat st;
    // lstat reports a symbolic link itself rather than its target, so a link that save replaced
    // shows up as a new inode and a regular file.
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_ino, mode_t(st.st_mode & 07777), S_ISREG(st.st_mode)};
}

QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    // Empty bytes when the file cannot be opened, so a missing file compares unequal to any
    // expected content.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Saving the code the file already holds must keep the same inode and the exact bytes
// "DEMXA1B2\n". A stale ".new" must still be removed.
TEST_F(UserCodeFile, ASaveOfTheCodeTheFileHoldsLeavesTheFileAsItIs)
{
    ASSERT_TRUE(UserCodeStore::save(folder(), QStringLiteral("DEMXA1B2")));
    const FileId before = idOf(file());
    // A leftover of a save that was cut off goes all the same.
    writeFile(file() + QStringLiteral(".new"), "OTHR2C3D\n", QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(UserCodeStore::save(folder(), QStringLiteral("DEMXA1B2")));
    EXPECT_EQ(idOf(file()).inode, before.inode);
    EXPECT_EQ(bytesOf(file()), QByteArray("DEMXA1B2\n"));
    EXPECT_FALSE(QFile::exists(file() + QStringLiteral(".new")));
}

// Each case leaves something at the file's path that differs from a save's output: other bytes,
// another mode, a link, or a second hard link. save must put a new regular 0600 file holding
// "DEMXA1B2\n" in its place.
TEST_F(UserCodeFile, AFileThatDiffersFromWhatASaveWritesIsReplaced)
{
    ASSERT_TRUE(QDir().mkpath(folder()));
    const QString other = dir.filePath(QStringLiteral("elsewhere"));
    const struct
    {
        const char *name;
        QByteArray content;
        QFile::Permissions perms;
        bool symlink;
        bool secondName;
    } cases[] = {
        {"another code", "OTHR2C3D\n", QFile::ReadOwner | QFile::WriteOwner, false, false},
        {"no line end", "DEMXA1B2", QFile::ReadOwner | QFile::WriteOwner, false, false},
        {"CR LF", "DEMXA1B2\r\n", QFile::ReadOwner | QFile::WriteOwner, false, false},
        {"blanks after it", "DEMXA1B2\n ", QFile::ReadOwner | QFile::WriteOwner, false, false},
        {"readable by the group", "DEMXA1B2\n", QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup, false, false},
        {"read-only", "DEMXA1B2\n", QFile::ReadOwner, false, false},
        {"a link to a file with the code", "DEMXA1B2\n", QFile::ReadOwner | QFile::WriteOwner, true, false},
        {"a second name", "DEMXA1B2\n", QFile::ReadOwner | QFile::WriteOwner, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both names are removed first, so one case's leftovers never reach the next.
        QFile::remove(file());
        QFile::remove(other);
        if (c.symlink) {
            writeFile(other, c.content, c.perms);
            ASSERT_TRUE(QFile::link(other, file()));
        } else {
            writeFile(file(), c.content, c.perms);
            // A hard link gives the same inode a second name. Changing that inode in place would
            // also change what `other` reads.
            if (c.secondName)
                ASSERT_EQ(::link(QFile::encodeName(file()).constData(), QFile::encodeName(other).constData()), 0);
        }
        const FileId before = idOf(file());
        QString error;
        ASSERT_TRUE(UserCodeStore::save(folder(), QStringLiteral("DEMXA1B2"), &error)) << error.toStdString();
        const FileId after = idOf(file());
        // A new inode is what shows the file was replaced rather than rewritten in place.
        EXPECT_NE(after.inode, before.inode);
        EXPECT_TRUE(after.regular);
        EXPECT_EQ(after.mode, mode_t(0600));
        EXPECT_EQ(bytesOf(file()), QByteArray("DEMXA1B2\n"));
        // The link's target and the second name must keep the planted bytes, proving that save
        // wrote through neither.
        if (c.symlink || c.secondName)
            EXPECT_EQ(bytesOf(other), c.content) << "the other name keeps its own file";
    }
}

TEST_F(UserCodeFile, AFifoWhereTheFileStandsIsReplacedWithoutWaitingOnIt)
{
    // Opening a FIFO for reading waits for a writer unless told not to: the
    // save must neither hang on it nor keep it.
    ASSERT_TRUE(QDir().mkpath(folder()));
    // The FIFO gets mode 0600, so only its kind differs from a saved file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(file()).constData(), 0600), 0);
    QString error;
    ASSERT_TRUE(UserCodeStore::save(folder(), QStringLiteral("DEMXA1B2"), &error)) << error.toStdString();
    EXPECT_TRUE(idOf(file()).regular);
    EXPECT_EQ(bytesOf(file()), QByteArray("DEMXA1B2\n"));
}
