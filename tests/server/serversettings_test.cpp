/*
 * Tests ServerSettings::load, which reads an INI file into a ServerSettings and returns false with
 * an error text when the file is bad. The fixture writes each file into a temporary directory with
 * chosen permissions. This lets the tests check that a database password is refused when others
 * can read it, whether it sits in the INI or in a file named by password_file.
 */
#include "server/serversettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

class ServerSettingsTest : public ::testing::Test
{
protected:
    // Writes text to name inside the temporary directory, sets the permissions after closing and
    // returns the full path. A failed open is reported, but the test continues.
    QString write(const QString &name, const QByteArray &text, QFile::Permissions perms)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        f.setPermissions(perms);
        return path;
    }

    QTemporaryDir dir;
    // ownerOnly is mode 600; worldReadable adds read for group and others, as 644.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions worldReadable = ownerOnly | QFile::ReadGroup | QFile::ReadOther;
};

} // namespace

TEST_F(ServerSettingsTest, ReadsTheKeys)
{
    // listen is a comma-separated list whose entries come back trimmed. With no [rest] section,
    // restEnabled stays false.
    const QString path = write(QStringLiteral("s.ini"),
                               "[server]\nlisten=127.0.0.1, 127.0.0.2\nport=2110\nthreads=4\n"
                               "[database]\nuser=quarvel\nname=quarvel\npassword=secret\npool_size=3\n"
                               "[data]\ncurrent=db\n[mail]\nsupport_recipients=a@example.org,b@example.org\n",
                               ownerOnly);
    ServerSettings s;
    QString error;
    ASSERT_TRUE(ServerSettings::load(path, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.listen, QStringList({QStringLiteral("127.0.0.1"), QStringLiteral("127.0.0.2")}));
    EXPECT_EQ(s.port, 2110);
    EXPECT_EQ(s.threads, 4);
    EXPECT_EQ(s.poolSize, 3);
    EXPECT_EQ(s.database.password, QStringLiteral("secret"));
    EXPECT_EQ(s.dataCurrent, QStringLiteral("db"));
    EXPECT_EQ(s.supportRecipients.size(), 2);
    EXPECT_FALSE(s.restEnabled);
}

TEST_F(ServerSettingsTest, PasswordsOnlyInPrivateFiles)
{
    ServerSettings s;
    QString error;
    const QString open = write(QStringLiteral("open.ini"), "[database]\nuser=u\nname=d\npassword=secret\n", worldReadable);
    EXPECT_FALSE(ServerSettings::load(open, &s, &error));
    // The refusal names the chmod to run and must not repeat the password.
    EXPECT_TRUE(error.contains(QStringLiteral("chmod 600"))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("secret")));

    // A world-readable INI without passwords may name a private password file.
    write(QStringLiteral("db.password"), "from-file\n", ownerOnly);
    const QString viaFile = write(QStringLiteral("file.ini"),
                                  "[database]\nuser=u\nname=d\npassword_file=db.password\n", worldReadable);
    ASSERT_TRUE(ServerSettings::load(viaFile, &s, &error)) << error.toStdString();
    EXPECT_EQ(s.database.password, QStringLiteral("from-file"));

    // A password file readable by others is refused, just as an open INI holding a password is.
    write(QStringLiteral("open.password"), "x\n", worldReadable);
    const QString openFile = write(QStringLiteral("file2.ini"),
                                   "[database]\nuser=u\nname=d\npassword_file=open.password\n", worldReadable);
    EXPECT_FALSE(ServerSettings::load(openFile, &s, &error));
}

TEST_F(ServerSettingsTest, RefusesBadValues)
{
    // Each text must fail: a port of 0 or not a number, an empty listen, no database user,
    // current=yes under [data], and enabled=1 under [rest].
    const char *bad[] = {
        "[server]\nport=0\n[database]\nuser=u\nname=d\n",
        "[server]\nport=http\n[database]\nuser=u\nname=d\n",
        "[server]\nlisten=\n[database]\nuser=u\nname=d\n",
        "[database]\nname=d\n",
        "[database]\nuser=u\nname=d\n[data]\ncurrent=yes\n",
        "[database]\nuser=u\nname=d\n[rest]\nenabled=1\n",
    };
    int i = 0;
    for (const char *text : bad) {
        ServerSettings s;
        QString error;
        const QString path = write(QStringLiteral("bad%1.ini").arg(i++), text, ownerOnly);
        EXPECT_FALSE(ServerSettings::load(path, &s, &error)) << text;
        EXPECT_FALSE(error.isEmpty());
    }
    ServerSettings s;
    QString error;
    // A file that does not exist is also an error.
    EXPECT_FALSE(ServerSettings::load(dir.filePath(QStringLiteral("missing.ini")), &s, &error));
}
