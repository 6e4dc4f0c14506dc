/*
 * A thin client over the MariaDB/MySQL C API. It runs a statement either as text with values
 * inlined, or as a server-side prepared statement with bound parameters, and counts the rows read.
 * open must succeed before text or prepared is called. Both use the one connection, and prepared
 * keeps a single statement cached by its SQL text across calls. Each read cell is folded into
 * m_bytes, so every value fetched is actually read.
 */
#include "plainc.h"

#include <cstring>

namespace plainc {

// The statement is closed before the connection it was made on.
Client::~Client()
{
    if (m_stmt)
        mysql_stmt_close(m_stmt);
    if (m_mysql)
        mysql_close(m_mysql);
}

// Sets utf8mb4 before connecting. With no socket, TCP is forced so that a "localhost" host is not
// turned into a socket connection. With a socket, the host is passed as "localhost" so the library
// uses the socket path.
bool Client::open(const std::string &host, unsigned port, const std::string &socket, const std::string &user,
                  const std::string &password, const std::string &database, std::string *error)
{
    m_mysql = mysql_init(nullptr);
    mysql_optionsv(m_mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    if (socket.empty()) {
        unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_optionsv(m_mysql, MYSQL_OPT_PROTOCOL, &protocol);
    }
    if (!mysql_real_connect(m_mysql, socket.empty() ? host.c_str() : "localhost", user.c_str(), password.c_str(),
                            database.c_str(), port, socket.empty() ? nullptr : socket.c_str(), 0)) {
        *error = mysql_error(m_mysql);
        return false;
    }
    return true;
}

std::string Client::lastError() const
{
    // A pending statement error takes precedence over the connection's error.
    if (m_stmt && mysql_stmt_errno(m_stmt))
        return mysql_stmt_error(m_stmt);
    return m_mysql ? mysql_error(m_mysql) : "not connected";
}

// Replaces each '?' in order with the next value. Once the values run out, any further '?' is
// copied unchanged.
std::string Client::literalSql(const Named &s)
{
    std::string out;
    out.reserve(s.sql.size() + 64);
    size_t v = 0;
    for (char c : s.sql) {
        if (c != '?' || v >= s.values.size()) {
            out.push_back(c);
            continue;
        }
        const Value &value = s.values[v++];
        // Numbers are inlined as written, without quotes.
        if (value.number) {
            out += value.text;
            continue;
        }
        // 2n + 1 bytes is the most that escaping n bytes can produce, plus the terminator. The
        // returned length `n` excludes the terminator.
        std::string escaped(value.text.size() * 2 + 1, '\0');
        const unsigned long n = mysql_real_escape_string(m_mysql, escaped.data(), value.text.data(),
                                                         (unsigned long)value.text.size());
        out.push_back('\'');
        out.append(escaped.data(), n);
        out.push_back('\'');
    }
    return out;
}

long long Client::text(const Named &statement)
{
    const std::string sql = literalSql(statement);
    // −1 marks a failed query.
    if (mysql_real_query(m_mysql, sql.data(), (unsigned long)sql.size()) != 0)
        return -1;
    MYSQL_RES *res = mysql_store_result(m_mysql);
    // No result set with zero fields means a statement that returns no rows, so the count is 0.
    // Otherwise the store failed, giving −1.
    if (!res)
        return mysql_field_count(m_mysql) == 0 ? 0 : -1;
    const unsigned columns = mysql_num_fields(res);
    long long rows = 0;
    while (MYSQL_ROW row = mysql_fetch_row(res)) {
        const unsigned long *lengths = mysql_fetch_lengths(res);
        for (unsigned i = 0; i < columns; ++i) {
            // NULL cells are skipped. Each other cell adds its length and its first byte to
            // m_bytes.
            if (row[i])
                m_bytes += lengths[i] + (unsigned char)row[i][0];
        }
        ++rows;
    }
    mysql_free_result(res);
    return rows;
}

long long Client::prepared(const Named &statement)
{
    // Re-prepares only when the SQL text changes. m_stmtSql is updated only after a successful
    // prepare, so a failed prepare is retried on the next call.
    if (!m_stmt || m_stmtSql != statement.sql) {
        if (m_stmt)
            mysql_stmt_close(m_stmt);
        m_stmt = mysql_stmt_init(m_mysql);
        if (mysql_stmt_prepare(m_stmt, statement.sql.data(), (unsigned long)statement.sql.size()) != 0)
            return -1;
        m_stmtSql = statement.sql;
    }
    const size_t n = statement.values.size();
    std::vector<MYSQL_BIND> params(n);
    // `ints` and `lengths` are sized before binding and never grow, so the pointers stored in
    // `params` stay valid through execute.
    std::vector<long long> ints(n);
    std::vector<unsigned long> lengths(n);
    for (size_t i = 0; i < n; ++i) {
        MYSQL_BIND &b = params[i];
        std::memset(&b, 0, sizeof b);
        const Value &v = statement.values[i];
        // A number with no '.', 'e' or 'E' binds as a 64-bit integer: "42" does, while "4.2" and
        // "1e3" bind as text.
        if (v.number && v.text.find_first_of(".eE") == std::string::npos) {
            ints[i] = std::stoll(v.text);
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &ints[i];
        } else {
            lengths[i] = (unsigned long)v.text.size();
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = const_cast<char *>(v.text.data());
            b.buffer_length = lengths[i];
            b.length = &lengths[i];
        }
    }
    if (n > 0 && mysql_stmt_bind_param(m_stmt, params.data()) != 0)
        return -1;
    if (mysql_stmt_execute(m_stmt) != 0)
        return -1;
    // Must be set before the result is stored so that max_length is filled in. The string buffers
    // below are sized from it.
    my_bool maxLength = 1;
    mysql_stmt_attr_set(m_stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &maxLength);
    if (mysql_stmt_store_result(m_stmt) != 0)
        return -1;
    MYSQL_RES *meta = mysql_stmt_result_metadata(m_stmt);
    // No metadata means the statement returns no rows.
    if (!meta)
        return 0;
    const unsigned columns = mysql_num_fields(meta);
    const MYSQL_FIELD *fields = mysql_fetch_fields(meta);
    // Numbers into numbers, everything else as text into a buffer as long as
    // its longest value.
    std::vector<MYSQL_BIND> out(columns);
    std::vector<std::vector<char>> buffers(columns);
    std::vector<unsigned long> outLengths(columns);
    std::vector<my_bool> nulls(columns);
    std::vector<long long> intCells(columns);
    std::vector<double> realCells(columns);
    std::vector<char> kinds(columns);
    for (unsigned i = 0; i < columns; ++i) {
        MYSQL_BIND &b = out[i];
        std::memset(&b, 0, sizeof b);
        b.length = &outLengths[i];
        b.is_null = &nulls[i];
        switch (fields[i].type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_YEAR:
            kinds[i] = 'i';
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &intCells[i];
            break;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            kinds[i] = 'd';
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &realCells[i];
            break;
        default:
            kinds[i] = 's';
            // One byte more than the longest value in the column, so no value is cut short.
            buffers[i].resize(fields[i].max_length + 1);
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = buffers[i].data();
            b.buffer_length = (unsigned long)buffers[i].size();
            break;
        }
    }
    mysql_stmt_bind_result(m_stmt, out.data());
    long long rows = 0;
    for (;;) {
        const int rc = mysql_stmt_fetch(m_stmt);
        // Stops at the end of the data, or at 1, which marks a fetch error.
        if (rc == MYSQL_NO_DATA || rc == 1)
            break;
        for (unsigned i = 0; i < columns; ++i) {
            if (nulls[i])
                continue;
            // Numbers are added as their values; text adds its length and first byte, as in
            // text().
            if (kinds[i] == 'i')
                m_bytes += (unsigned long long)intCells[i];
            else if (kinds[i] == 'd')
                m_bytes += (unsigned long long)realCells[i];
            else
                m_bytes += outLengths[i] + (unsigned char)buffers[i][0];
        }
        ++rows;
    }
    mysql_free_result(meta);
    // Frees the stored rows so that the cached statement can be executed again.
    mysql_stmt_free_result(m_stmt);
    return rows;
}

} // namespace plainc
