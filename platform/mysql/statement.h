#pragma once

#include "platform/data/resultset.h"
#include "platform/mysql/namedsql.h"
#include "platform/mysql/row.h"
#include "platform/mysql/types.h"

#include <mysql.h>

#include <QByteArray>
#include <string>
#include <vector>

// One statement of a connection: binds the named parameters, executes, and
// hands the rows to a visitor as they arrive from the server, without storing
// the whole result first. Internal to the library; Connection drives it and
// Row reads its cells.
//
// A statement is always prepared. One that takes no parameters and whose
// columns arrive as the same values in both of the server's protocols (texts,
// integers, DECIMAL, BIT, dates) runs on the text protocol, so its cells are
// read in place from the server's packets; it holds no client value, so its
// SQL is the prepared text as it stands. Every other statement runs prepared,
// its cells fetched into typed buffers.
namespace qmysql {

class Statement
{
public:
    // How a result column is fetched and handed out.
    enum class Kind { Int, Double, Decimal, Text, Bit, DateTime };
    // Auto: the text protocol where it gives the same values (see above).
    // Binary: always the prepared statement (for comparing the two).
    enum class Protocol { Auto, Binary };

    explicit Statement(MYSQL *mysql, Protocol protocol = Protocol::Auto);
    ~Statement();
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool prepare(const QByteArray &sql, Error *error);
    // Binds one value per marker, in marker order, and runs the statement.
    bool execute(const NamedSql &sql, const Params &params, Error *error);
    bool hasRows() const { return m_fieldCount > 0; }
    // Reports the columns, then each row as it arrives, to the visitor.
    bool fetch(RowVisitor &visitor, Error *error);
    // Ends the result of the last run (reading what the visitor left unread),
    // so that the connection is ready for the next statement.
    void finish();
    // True when the next run goes over the text protocol.
    bool runsAsText() const { return m_textMode; }

    qint64 affectedRows() const;
    qint64 lastInsertId() const;

    // Cell access for Row.
    const QList<qdata::ColumnInfo> &columns() const { return m_columns; }
    Kind kind(int i) const { return m_out[size_t(i)].kind; }
    bool isNull(int i) const
    {
        return m_text ? m_row[i] == nullptr : m_nulls[size_t(i)] != 0;
    }
    qint64 intValue(int i) const;
    double doubleValue(int i) const;
    QByteArrayView bytes(int i) const;
    // An integer column read as such: a prepared fetch keeps its value in
    // place, the text protocol sends its decimal form.
    bool isPlainInteger(int i) const
    {
        return m_text ? m_out[size_t(i)].plainInteger : m_out[size_t(i)].kind == Kind::Int;
    }

private:
    struct OutColumn
    {
        Kind kind = Kind::Text;
        bool isUnsigned = false;
        bool plainInteger = false; // an integer column whose text is its decimal form
        std::vector<char> text;    // Text, Decimal and Bit columns of the binary protocol
        double number = 0;
        MYSQL_TIME time{};
        unsigned long length = 0;
        my_bool truncated = 0;
    };

    void setError(Error *error) const;
    bool executeText(Error *error);
    void setupColumns(const MYSQL_FIELD *fields);
    bool sameColumnsAsLastTime(const MYSQL_FIELD *fields);
    void bindOut(int i, MYSQL_BIND *bind);
    bool refetchTruncated(Error *error);
    bool fetchText(RowVisitor &visitor, Error *error);
    bool fetchBinary(RowVisitor &visitor, Error *error);
    void expectLikeLastTime(RowVisitor &visitor) const;
    qint64 binaryRowBytes() const;

    MYSQL *m_mysql;
    Protocol m_protocol;
    MYSQL_STMT *m_stmt = nullptr;
    MYSQL_RES *m_meta = nullptr; // the columns of the current binary result
    QByteArray m_sql;
    bool m_textMode = false;     // runs go over the text protocol
    bool m_text = false;         // the current result came over the text protocol
    MYSQL_RES *m_res = nullptr;  // the current text result
    MYSQL_ROW m_row = nullptr;
    unsigned long *m_lengths = nullptr;
    bool m_pending = false;      // rows of a binary result are still unread
    unsigned m_fieldCount = 0;
    QList<qdata::ColumnInfo> m_columns;
    std::string m_columnsKey;     // what m_columns was made from
    std::string m_columnsKeyNext; // the same of the result being set up
    std::vector<OutColumn> m_out;
    std::vector<MYSQL_BIND> m_outBinds;
    // Null flags and integers of a prepared fetch, one per column, side by
    // side so that Row reads them in place.
    std::vector<my_bool> m_nulls;
    std::vector<long long> m_ints;
    // The size of the last full result, a hint for the visitor's buffers.
    qint64 m_lastRows = 0;
    qint64 m_lastBytes = 0;
};

} // namespace qmysql
