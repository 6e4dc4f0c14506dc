#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <utility>

// Plain value types of the MariaDB layer: connect parameters, errors, statement
// parameters and the outcome of a statement without rows.
namespace qmysql {

struct ConnectParams
{
    QString host = QStringLiteral("127.0.0.1"); // ignored when socket is set
    int port = 3306;
    QString socket;    // Unix socket path; used instead of host/port when not empty
    QString user;
    QString password;  // never logged or shown; describe() leaves it out
    QString database;
    int connectTimeoutSec = 10;
    int readTimeoutSec = 60;   // 0: the library's default
    int writeTimeoutSec = 60;  // 0: the library's default

    // "user@host:port/db" or "user@socket/db", without the password, for logs.
    QString describe() const;
};

struct Error
{
    int code = 0;          // server or client error number (1064 syntax, 2006 gone, ...); 0 none
    QString sqlState;      // "42000", ... when known
    QString message;       // the server's own text, or ours for errors found before running

    bool isSet() const { return code != 0 || !message.isEmpty(); }
    // True for the client errors that mean the link to the server is gone
    // (2006 gone away, 2013 lost, 2002/2003 cannot connect, 2055 lost on read).
    bool isConnectionLost() const;
    // "message (code)" for logs and error replies.
    QString text() const;
};

// Error numbers of our own, for failures found before the statement reaches the server.
inline constexpr int ErrMissingParameter = 9001;  // ":name" without a value
inline constexpr int ErrNotOpen = 9002;           // statement on a closed connection
inline constexpr int ErrUnsupportedValue = 9003;  // a parameter value we cannot bind
inline constexpr int ErrPoolExhausted = 9004;     // no connection free in time

// One named statement parameter. The QVariant's type decides the binding:
// QString (and anything else convertible to text) -> string, int/qint64/uint/bool ->
// integer, double/float -> double, QByteArray -> bytes, a null QVariant -> NULL.
// Pairs with an empty name are ignored; names match placeholders regardless of case;
// when a name is given twice the first pair wins.
using Param = std::pair<QString, QVariant>;
using Params = QList<Param>;

struct ExecResult
{
    qint64 affectedRows = 0;
    qint64 lastInsertId = 0;   // 0 when the statement made no AUTO_INCREMENT value
};

} // namespace qmysql
