#pragma once

#include "platform/mysql/types.h"

#include <QString>
#include <QTemporaryDir>

// A private MariaDB instance for one test program, made with the project's
// scripts (db-start, db-load, db-stop) in a temporary folder: the schema with
// demo data of the given size ("none", "small" or "full"), an account for the
// server, and root for the fixtures.
class TestDatabase
{
public:
    TestDatabase() = default;
    ~TestDatabase();
    TestDatabase(const TestDatabase &) = delete;
    TestDatabase &operator=(const TestDatabase &) = delete;

    bool start(QString *error, const QString &size = QStringLiteral("none"));
    bool stop(QString *error = nullptr);
    // Starts the stopped instance again (same folder, port and data).
    bool restart(QString *error);

    qmysql::ConnectParams serverAccount() const { return m_server; } // SELECT, INSERT, UPDATE, DELETE
    qmysql::ConnectParams root() const { return m_root; }

private:
    bool run(const QStringList &args, QString *error);

    QTemporaryDir m_dir;
    qmysql::ConnectParams m_server;
    qmysql::ConnectParams m_root;
    bool m_running = false;
};
