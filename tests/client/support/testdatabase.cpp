/*
 * Wraps the shared private MariaDB instance. create() takes its connection settings for the
 * server's database and for the local one, and every helper runs through one connection opened on
 * first use. Errors are reported as non-fatal test failures with the SQL attached.
 */
#include "testdatabase.h"

#include "tests/integration/support/privatedb.h"

#include "platform/mysql/connection.h"

#include <gtest/gtest.h>

std::unique_ptr<TestDatabase> TestDatabase::create(QString *error)
{
    const qit::PrivateDb &db = qit::PrivateDb::instance();
    // The instance is shared by the whole test program, and its failure reason is handed back
    // through error.
    if (!db.ok()) {
        *error = db.error();
        return nullptr;
    }
    std::unique_ptr<TestDatabase> out(new TestDatabase);
    out->m_params = db.server();
    out->m_localParams = db.server(QStringLiteral("vuduvavu"));
    return out;
}

TestDatabase::~TestDatabase() = default;

qmysql::Connection &TestDatabase::connection()
{
    // The connection opens lazily on the first helper call. If opening fails, the test is marked
    // failed, but the same connection object is kept and returned.
    if (!m_conn) {
        m_conn = std::make_unique<qmysql::Connection>();
        qmysql::Error e;
        if (!m_conn->open(m_params, &e))
            ADD_FAILURE() << "test database: " << e.text().toStdString();
    }
    return *m_conn;
}

bool TestDatabase::exec(const QString &sql, const qmysql::Params &params)
{
    qmysql::Error e;
    if (!connection().execute(sql, params, nullptr, &e)) {
        ADD_FAILURE() << "test database: " << e.text().toStdString() << "\n  in: " << sql.toStdString();
        return false;
    }
    return true;
}

qdata::ResultSet TestDatabase::query(const QString &sql, const qmysql::Params &params)
{
    qdata::ResultSet rs;
    qmysql::Error e;
    if (!connection().query(sql, params, &rs, &e))
        ADD_FAILURE() << "test database: " << e.text().toStdString() << "\n  in: " << sql.toStdString();
    return rs;
}

bool TestDatabase::execScript(const QByteArray &sql)
{
    qmysql::Error e;
    if (!connection().executeScript(sql, &e)) {
        ADD_FAILURE() << "test database: " << e.text().toStdString();
        return false;
    }
    return true;
}

bool TestDatabase::execAsRoot(const QString &sql)
{
    qmysql::Connection root;
    qmysql::Error e;
    // Each call opens a new root connection to the same database name. The short-circuit leaves e
    // holding the error of whichever step failed.
    if (!root.open(qit::PrivateDb::instance().root(m_params.database), &e) || !root.execute(sql, {}, nullptr, &e)) {
        ADD_FAILURE() << "test database (root): " << e.text().toStdString() << "\n  in: " << sql.toStdString();
        return false;
    }
    return true;
}
