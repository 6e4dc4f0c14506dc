#pragma once

#include "platform/data/resultset.h"
#include "platform/mysql/row.h"
#include "platform/mysql/types.h"

#include <QString>
#include <functional>
#include <memory>

// A connection to MariaDB through Connector/C, character set utf8mb4.
//
// Statements carry ":name" placeholders; they are turned into prepared-statement
// parameters (see namedsql.h for the exact rules) and bound from a Params list.
// A placeholder without a value is an error and the statement is not run.
//
// Column types of results (qdata::FieldType):
//   CHAR/VARCHAR/TEXT/ENUM/SET/BLOB/TIME/JSON -> String (size in characters)
//   TINYINT/SMALLINT/MEDIUMINT/INT/YEAR       -> Integer
//   BIGINT, INT UNSIGNED                      -> LargeInt
//   FLOAT/DOUBLE                              -> Float
//   DECIMAL                                   -> Float (the exact literal stays
//                                                 available to streaming visitors)
//   BIT(1)                                    -> Boolean
//   DATE/DATETIME/TIMESTAMP                   -> DateTime (days since 1899-12-30)
// Nulls stay null (a null QVariant).
//
// Not thread-safe: one Connection per thread (see Pool). Failures are returned as
// false plus an Error; nothing throws.
namespace qmysql {

class Connection
{
public:
    Connection();
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    bool open(const ConnectParams &params, Error *error = nullptr);
    void close();
    bool isOpen() const;
    const ConnectParams &params() const;

    // Checks the link with a round trip; false when the server is gone.
    bool ping(Error *error = nullptr);
    // Closes and opens again with the same parameters.
    bool reconnect(Error *error = nullptr);

    // A statement with rows into a ResultSet.
    bool query(const QString &sql, const Params &params, qdata::ResultSet *result,
               Error *error = nullptr);
    // The same statement streamed row by row to a visitor; nothing is collected.
    bool stream(const QString &sql, const Params &params, RowVisitor &visitor,
                Error *error = nullptr);
    // Lambda form of stream(): onColumns may be empty.
    bool stream(const QString &sql, const Params &params,
                const std::function<bool(const QList<qdata::ColumnInfo> &)> &onColumns,
                const std::function<bool(const Row &)> &onRow, Error *error = nullptr);
    // A statement without rows (INSERT, UPDATE, DELETE, REPLACE, DDL).
    bool execute(const QString &sql, const Params &params, ExecResult *result = nullptr,
                 Error *error = nullptr);
    // Several ';'-separated statements without placeholders (schema files, bulk
    // loads); results are discarded. Stops at the first failing statement.
    bool executeScript(const QByteArray &sql, Error *error = nullptr);

    // The last error of this connection (also returned through the Error pointers).
    const Error &lastError() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qmysql
