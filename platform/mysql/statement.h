#pragma once

#include "platform/data/resultset.h"
#include "platform/mysql/namedsql.h"
#include "platform/mysql/row.h"
#include "platform/mysql/types.h"

#include <mysql.h>

#include <QByteArray>
#include <vector>

// One prepared statement of a connection: binds the named parameters, executes,
// and fetches typed rows into buffers sized from the stored result. Internal to
// the library; Connection drives it and Row reads its buffers.
namespace qmysql {

class Statement
{
public:
    // How a result column is fetched and handed out.
    enum class Kind { Int, Double, Decimal, Text, Bit, DateTime };

    explicit Statement(MYSQL *mysql);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool prepare(const QByteArray &sql, Error *error);
    // Binds one value per marker, in marker order, and runs the statement.
    bool execute(const NamedSql &sql, const Params &params, Error *error);
    bool hasRows() const { return m_fieldCount > 0; }
    // Buffers the rows, then reports columns and rows to the visitor.
    bool fetch(RowVisitor &visitor, Error *error);
    // Frees the result of the last run, so that the statement can run again.
    void finish();

    qint64 affectedRows() const;
    qint64 lastInsertId() const;

    // Cell access for Row.
    const QList<qdata::ColumnInfo> &columns() const { return m_columns; }
    Kind kind(int i) const { return m_out[i].kind; }
    bool isNull(int i) const { return m_out[i].isNull != 0; }
    qint64 intValue(int i) const;
    double doubleValue(int i) const;
    QByteArrayView bytes(int i) const;

private:
    struct OutColumn
    {
        Kind kind = Kind::Text;
        std::vector<char> text;      // Text, Decimal and Bit columns
        long long integer = 0;
        double number = 0;
        MYSQL_TIME time{};
        unsigned long length = 0;
        my_bool isNull = 0;
        my_bool truncated = 0;
    };

    void setError(Error *error) const;
    void setupResult();
    void bindOut(int i, MYSQL_BIND *bind);
    bool refetchTruncated(Error *error);

    MYSQL *m_mysql;
    MYSQL_STMT *m_stmt = nullptr;
    MYSQL_RES *m_meta = nullptr;
    unsigned m_fieldCount = 0;
    QList<qdata::ColumnInfo> m_columns;
    std::vector<OutColumn> m_out;
    std::vector<MYSQL_BIND> m_outBinds;
};

} // namespace qmysql
