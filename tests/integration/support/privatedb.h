#pragma once

#include "platform/mysql/types.h"

#include <QString>

// A private MariaDB for one test program, started on first use and stopped when
// the program exits: a loopback port that was free, its own socket and data in a
// temporary folder, the schema and the small demo data (anchored on today) in the
// databases "quarvel" and "vuduvavu".
//
// The first program of a build initialises a template data folder (under
// QUARVEL_BINARY_DIR, else the temporary folder), later ones copy it, so a start
// takes well under a second. The server runs as a child that the kernel kills
// with the test program, so a crashed test leaves no server behind.
//
// quarvel-server for tests is started by serverprocess.h in this folder.
namespace qit {

class PrivateDb
{
public:
    // The running instance; starts it on the first call. Check ok() / error().
    static const PrivateDb &instance();

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    // The server's account: SELECT, INSERT, UPDATE, DELETE on both databases.
    qmysql::ConnectParams server(const QString &database = QStringLiteral("quarvel")) const;
    // root through the socket, for fixtures that create or drop things.
    qmysql::ConnectParams root(const QString &database = QStringLiteral("quarvel")) const;

    int port() const { return m_port; }
    QString socket() const { return m_socket; }
    QString folder() const { return m_dir; }

    // A loopback TCP port that is free now.
    static int freePort();

private:
    PrivateDb();
    bool start();
    bool prepareTemplate(const QString &base, QString *templateDir);
    bool buildTemplate(const QString &dir);
    static void stopAtExit();

    QString m_error;
    QString m_dir;
    QString m_socket;
    int m_port = 0;
    QString m_rootPassword;
    QString m_serverPassword;
    long m_pid = -1;
};

} // namespace qit
