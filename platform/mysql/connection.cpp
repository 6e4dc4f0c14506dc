#include "connection.h"

#include "namedsql.h"
#include "statement.h"

#include <mysql.h>

namespace qmysql {

namespace {

// Called once per process before the first connection; Connector/C's own
// initialisation is not thread-safe.
void initLibrary()
{
    static const bool done = [] {
        mysql_library_init(0, nullptr, nullptr);
        return true;
    }();
    Q_UNUSED(done);
}

class CollectVisitor final : public RowVisitor
{
public:
    explicit CollectVisitor(qdata::ResultSet *rs) : m_rs(rs) {}
    bool columns(const QList<qdata::ColumnInfo> &columns) override
    {
        m_rs->columns = columns;
        return true;
    }
    bool row(const Row &row) override
    {
        QList<QVariant> values;
        const int n = row.columnCount();
        values.reserve(n);
        for (int i = 0; i < n; ++i)
            values.append(row.value(i));
        m_rs->rows.append(std::move(values));
        return true;
    }

private:
    qdata::ResultSet *m_rs;
};

class LambdaVisitor final : public RowVisitor
{
public:
    LambdaVisitor(const std::function<bool(const QList<qdata::ColumnInfo> &)> &onColumns,
                  const std::function<bool(const Row &)> &onRow)
        : m_onColumns(onColumns), m_onRow(onRow) {}
    bool columns(const QList<qdata::ColumnInfo> &columns) override
    {
        return m_onColumns ? m_onColumns(columns) : true;
    }
    bool row(const Row &row) override { return m_onRow ? m_onRow(row) : true; }

private:
    const std::function<bool(const QList<qdata::ColumnInfo> &)> &m_onColumns;
    const std::function<bool(const Row &)> &m_onRow;
};

class NullVisitor final : public RowVisitor
{
public:
    bool columns(const QList<qdata::ColumnInfo> &) override { return false; }
    bool row(const Row &) override { return false; }
};

bool hasValue(const Params &params, const QString &name)
{
    for (const Param &p : params) {
        if (!p.first.isEmpty() && p.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

struct Connection::Impl
{
    MYSQL *mysql = nullptr;
    ConnectParams params;
    bool everOpened = false;
    bool broken = false;   // the server link was lost; the next statement reconnects
    Error last;

    bool fail(Error *out, const Error &e)
    {
        last = e;
        if (e.isConnectionLost())
            broken = true;
        if (out)
            *out = e;
        return false;
    }
    bool failFromMysql(Error *out)
    {
        Error e;
        e.code = int(mysql_errno(mysql));
        e.sqlState = QString::fromLatin1(mysql_sqlstate(mysql));
        e.message = QString::fromUtf8(mysql_error(mysql));
        return fail(out, e);
    }
    bool ok(Error *out)
    {
        last = Error();
        if (out)
            *out = Error();
        return true;
    }
    void closeHandle()
    {
        if (mysql) {
            mysql_close(mysql);
            mysql = nullptr;
        }
        broken = false;
    }
    bool connect(Error *out);
    bool ensureOpen(Error *out);
    bool run(const QString &sql, const Params &params, RowVisitor *visitor, ExecResult *result,
             Error *out);
};

bool Connection::Impl::connect(Error *out)
{
    initLibrary();
    closeHandle();
    mysql = mysql_init(nullptr);
    if (!mysql) {
        Error e;
        e.code = 2008;
        e.message = QStringLiteral("out of memory");
        return fail(out, e);
    }
    mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    unsigned int t = unsigned(params.connectTimeoutSec);
    if (t > 0)
        mysql_optionsv(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &t);
    t = unsigned(params.readTimeoutSec);
    if (t > 0)
        mysql_optionsv(mysql, MYSQL_OPT_READ_TIMEOUT, &t);
    t = unsigned(params.writeTimeoutSec);
    if (t > 0)
        mysql_optionsv(mysql, MYSQL_OPT_WRITE_TIMEOUT, &t);
    // No client-side file reads on the server's request, no silent reconnects
    // (they would lose session state behind our back).
    my_bool off = 0;
    mysql_optionsv(mysql, MYSQL_OPT_LOCAL_INFILE, &off);
    mysql_optionsv(mysql, MYSQL_OPT_RECONNECT, &off);

    const QByteArray host = params.socket.isEmpty() ? params.host.toUtf8() : QByteArrayLiteral("localhost");
    const QByteArray user = params.user.toUtf8();
    const QByteArray password = params.password.toUtf8();
    const QByteArray db = params.database.toUtf8();
    const QByteArray socket = params.socket.toUtf8();
    if (params.socket.isEmpty()) {
        unsigned protocol = MYSQL_PROTOCOL_TCP;
        mysql_optionsv(mysql, MYSQL_OPT_PROTOCOL, &protocol);
    }
    if (!mysql_real_connect(mysql, host.constData(), user.constData(), password.constData(),
                            db.isEmpty() ? nullptr : db.constData(), unsigned(params.port),
                            socket.isEmpty() ? nullptr : socket.constData(), 0)) {
        failFromMysql(out);
        closeHandle();
        return false;
    }
    everOpened = true;
    return ok(out);
}

bool Connection::Impl::ensureOpen(Error *out)
{
    if (mysql && !broken)
        return true;
    if (!everOpened) {
        Error e;
        e.code = ErrNotOpen;
        e.message = QStringLiteral("the database connection is not open");
        return fail(out, e);
    }
    return connect(out);
}

bool Connection::Impl::run(const QString &sql, const Params &params, RowVisitor *visitor,
                           ExecResult *result, Error *out)
{
    const NamedSql named(sql);
    for (const QString &name : named.names()) {
        if (!hasValue(params, name)) {
            Error e;
            e.code = ErrMissingParameter;
            e.message = QStringLiteral("no value for parameter :%1").arg(name);
            return fail(out, e);
        }
    }
    if (!ensureOpen(out))
        return false;

    // A link that died while idle shows up at prepare time, before anything ran:
    // reconnect once and prepare again.
    std::unique_ptr<Statement> stmt;
    for (int attempt = 0; attempt < 2; ++attempt) {
        stmt = std::make_unique<Statement>(mysql);
        Error e;
        if (stmt->prepare(named.converted(), &e))
            break;
        stmt.reset();
        if (attempt == 0 && e.isConnectionLost()) {
            if (!connect(out))
                return false;
            continue;
        }
        return fail(out, e);
    }

    Error e;
    if (!stmt->execute(named, params, &e))
        return fail(out, e);
    if (result) {
        result->affectedRows = stmt->affectedRows();
        result->lastInsertId = stmt->lastInsertId();
    }
    if (stmt->hasRows()) {
        NullVisitor discard;
        if (!stmt->fetch(visitor ? *visitor : discard, &e))
            return fail(out, e);
    } else if (visitor) {
        visitor->columns({});
    }
    return ok(out);
}

Connection::Connection() : d(std::make_unique<Impl>()) {}

Connection::~Connection()
{
    d->closeHandle();
}

bool Connection::open(const ConnectParams &params, Error *error)
{
    d->params = params;
    d->everOpened = false;
    return d->connect(error);
}

void Connection::close()
{
    d->closeHandle();
    d->everOpened = false;
}

bool Connection::isOpen() const
{
    return d->mysql != nullptr && !d->broken;
}

const ConnectParams &Connection::params() const
{
    return d->params;
}

bool Connection::ping(Error *error)
{
    if (!d->mysql) {
        Error e;
        e.code = ErrNotOpen;
        e.message = QStringLiteral("the database connection is not open");
        return d->fail(error, e);
    }
    if (mysql_ping(d->mysql) != 0)
        return d->failFromMysql(error);
    d->broken = false;
    return d->ok(error);
}

bool Connection::reconnect(Error *error)
{
    return d->connect(error);
}

bool Connection::query(const QString &sql, const Params &params, qdata::ResultSet *result,
                       Error *error)
{
    qdata::ResultSet local;
    qdata::ResultSet *rs = result ? result : &local;
    rs->columns.clear();
    rs->rows.clear();
    CollectVisitor visitor(rs);
    return d->run(sql, params, &visitor, nullptr, error);
}

bool Connection::stream(const QString &sql, const Params &params, RowVisitor &visitor, Error *error)
{
    return d->run(sql, params, &visitor, nullptr, error);
}

bool Connection::stream(const QString &sql, const Params &params,
                        const std::function<bool(const QList<qdata::ColumnInfo> &)> &onColumns,
                        const std::function<bool(const Row &)> &onRow, Error *error)
{
    LambdaVisitor visitor(onColumns, onRow);
    return d->run(sql, params, &visitor, nullptr, error);
}

bool Connection::execute(const QString &sql, const Params &params, ExecResult *result, Error *error)
{
    return d->run(sql, params, nullptr, result, error);
}

bool Connection::executeScript(const QByteArray &sql, Error *error)
{
    if (!d->ensureOpen(error))
        return false;
    MYSQL *m = d->mysql;
    // Several statements per call only here, never for single statements.
    mysql_set_server_option(m, MYSQL_OPTION_MULTI_STATEMENTS_ON);
    bool okRun = mysql_real_query(m, sql.constData(), static_cast<unsigned long>(sql.size())) == 0;
    Error e;
    if (!okRun) {
        e.code = int(mysql_errno(m));
        e.sqlState = QString::fromLatin1(mysql_sqlstate(m));
        e.message = QString::fromUtf8(mysql_error(m));
    }
    while (okRun) {
        if (MYSQL_RES *res = mysql_store_result(m))
            mysql_free_result(res);
        const int next = mysql_next_result(m);
        if (next == -1)
            break;
        if (next > 0) {
            okRun = false;
            e.code = int(mysql_errno(m));
            e.sqlState = QString::fromLatin1(mysql_sqlstate(m));
            e.message = QString::fromUtf8(mysql_error(m));
        }
    }
    if (!e.isConnectionLost())
        mysql_set_server_option(m, MYSQL_OPTION_MULTI_STATEMENTS_OFF);
    if (!okRun)
        return d->fail(error, e);
    return d->ok(error);
}

const Error &Connection::lastError() const
{
    return d->last;
}

} // namespace qmysql
