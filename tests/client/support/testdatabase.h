#pragma once

#include "platform/data/resultset.h"
#include "platform/mysql/types.h"

#include <QString>

#include <memory>

namespace qmysql {
class Connection;
}

// The test program's database: the "quarvel" database of the private MariaDB
// of tests/integration/support (schema and the small demo data, anchored on
// today), with helpers that let a test set up its rows.
class TestDatabase
{
public:
    // Null and `error` set when the private instance cannot be started.
    static std::unique_ptr<TestDatabase> create(QString *error);
    ~TestDatabase();
    Q_DISABLE_COPY_MOVE(TestDatabase)

    QString name() const { return m_params.database; }
    // The account the server uses (SELECT, INSERT, UPDATE, DELETE).
    qmysql::ConnectParams params() const { return m_params; }
    // The same account on the client's local database "vuduvavu", which holds
    // the same demo data and one company more ("محلي").
    qmysql::ConnectParams localParams() const { return m_localParams; }

    // A statement without rows, through the server account. Fails the calling
    // test (ADD_FAILURE) and returns false on an error.
    bool exec(const QString &sql, const qmysql::Params &params = {});
    // A statement with rows; an empty result on an error (and ADD_FAILURE).
    qdata::ResultSet query(const QString &sql, const qmysql::Params &params = {});
    // Several ';'-separated statements without parameters.
    bool execScript(const QByteArray &sql);
    // A statement as the database's root, for fixtures that rename or drop
    // things the server account may not touch. Fails the calling test on an error.
    bool execAsRoot(const QString &sql);

private:
    TestDatabase() = default;
    qmysql::Connection &connection();

    qmysql::ConnectParams m_params;
    qmysql::ConnectParams m_localParams;
    std::unique_ptr<qmysql::Connection> m_conn;
};
