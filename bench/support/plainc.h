#pragma once

#include <mysql.h>

#include <string>
#include <vector>

// The floor of the remote-path benchmarks: plain MariaDB Connector/C, written
// the way its manual shows, with nothing of ours in the timed part. A statement
// is given once with its values; the text form puts them into the SQL as
// escaped literals, the prepared form binds them to a statement prepared once.
// Every run reads every cell's bytes, so that nothing is skipped.
namespace plainc {

struct Value
{
    bool number = false;  // bound or written as a number
    std::string text;     // the number's or the string's text
};

struct Named
{
    std::string sql;             // with '?' markers in placeholder order
    std::vector<Value> values;   // one per marker
};

class Client
{
public:
    Client() = default;
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // Connects over TCP (host, port) or the Unix socket when `socket` is set.
    bool open(const std::string &host, unsigned port, const std::string &socket, const std::string &user,
              const std::string &password, const std::string &database, std::string *error);

    // mysql_real_query on the statement with its values as literals, the whole
    // result stored, every row fetched. Returns the rows, -1 on failure.
    long long text(const Named &statement);
    // The same statement prepared at its first run and kept; binds, executes,
    // stores, fetches every row into string buffers. Returns the rows, -1 on
    // failure.
    long long prepared(const Named &statement);

    // The sum of the cell lengths read so far (keeps the reads from being skipped).
    unsigned long long bytesRead() const { return m_bytes; }
    std::string lastError() const;

private:
    std::string literalSql(const Named &statement);

    MYSQL *m_mysql = nullptr;
    MYSQL_STMT *m_stmt = nullptr;
    std::string m_stmtSql;
    unsigned long long m_bytes = 0;
};

} // namespace plainc
