#include "connection.h"

#include "namedsql.h"
#include "statement.h"

#include "platform/fiber/scheduler.h"

#include <mysql.h>
#include <poll.h>

#include <QHash>

#include <chrono>
#include <vector>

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

// While a connection of this thread is being made, the waits of its
// hand-shake are on a socket new to this thread's fibers.
thread_local int t_connecting = 0;
// By socket: waited on by this thread's fibers since its connection was made,
// so it is in the thread's epoll set.
thread_local std::vector<bool> t_waitedOn;

// Connector/C's wait for its socket (a time-out of 0 or less: none): as its
// own poll() outside fibers, a yield to the thread's other fibers in one.
// Connector/C waits only after a read or write of its socket would have
// blocked, so once the socket is in the epoll set the wait needs no system
// call of its own (qfiber::waitFdAfterDrain()).
int waitForSocket(my_socket fd, my_bool isRead, int timeoutMs)
{
    const short events = isRead ? POLLIN : POLLOUT;
    const int wait = timeoutMs > 0 ? timeoutMs : -1;
    const bool known = t_connecting == 0 && fd >= 0 && size_t(fd) < t_waitedOn.size() && t_waitedOn[size_t(fd)];
    const int r = known ? qfiber::waitFdAfterDrain(fd, events, wait) : qfiber::waitFd(fd, events, wait);
    if (!known && r >= 0 && t_connecting == 0 && fd >= 0 && qfiber::inFiber()) {
        if (size_t(fd) >= t_waitedOn.size())
            t_waitedOn.resize(size_t(fd) + 1, false);
        t_waitedOn[size_t(fd)] = true;
    }
    return r > 0 ? 1 : r;
}

// A socket just connected may have the number of one closed before, and one
// that was used on another thread is not in this thread's epoll set: its next
// wait here goes the plain way.
void forgetWaits(MYSQL *mysql)
{
    const my_socket fd = mysql_get_socket(mysql);
    if (fd >= 0 && size_t(fd) < t_waitedOn.size())
        t_waitedOn[size_t(fd)] = false;
}

// Collects a result into cells (see qdata::Rows): texts stay UTF-8 bytes.
class CollectVisitor final : public RowVisitor
{
public:
    explicit CollectVisitor(qdata::ResultSet *rs) : m_rs(rs) {}
    bool columns(const QList<qdata::ColumnInfo> &columns) override
    {
        m_rs->columns = columns;
        return true;
    }
    void expect(qint64 rows, qint64 textBytes) override
    {
        if (rows > 0)
            m_builder.reserve(rows, rows * qint64(m_rs->columns.size()), textBytes);
    }
    bool row(const Row &row) override
    {
        m_builder.beginRow();
        const int n = row.columnCount();
        for (int i = 0; i < n; ++i) {
            if (row.isNull(i)) {
                m_builder.null();
                continue;
            }
            switch (row.column(i).type) {
            case qdata::FieldType::String:
                m_builder.text(row.utf8(i));
                break;
            case qdata::FieldType::Integer:
            case qdata::FieldType::LargeInt:
                m_builder.integer(row.integer(i));
                break;
            case qdata::FieldType::Boolean:
                m_builder.boolean(row.integer(i) != 0);
                break;
            case qdata::FieldType::Float:
            case qdata::FieldType::DateTime:
                m_builder.real(row.number(i));
                break;
            }
        }
        m_builder.endRow();
        return true;
    }
    void finish() { m_rs->rows = m_builder.finish(); }

private:
    qdata::ResultSet *m_rs;
    qdata::RowsBuilder m_builder;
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

// True for a statement that changes data (insert, update, replace, delete).
bool isWriteStatement(const QString &sql)
{
    const QString head = sql.trimmed().left(8).toLower();
    return head.startsWith(QLatin1String("insert")) || head.startsWith(QLatin1String("update"))
           || head.startsWith(QLatin1String("replace")) || head.startsWith(QLatin1String("delete"));
}

bool hasValue(const Params &params, const QString &name)
{
    for (const Param &p : params) {
        if (!p.first.isEmpty() && sameParamName(p.first, name))
            return true;
    }
    return false;
}

} // namespace

// Statements stay prepared on their connection, keyed by their text, so that a
// statement run again costs one round trip. The least recently used one goes
// when the cache is full; all go when the link is opened again.
constexpr int kCachedStatements = 64;
// A link idle for longer than this is pinged before a prepared statement is
// run on it again, so that a link the server dropped meanwhile is opened anew
// before anything runs (as preparing a new statement would find out).
constexpr auto kPingAfterIdle = std::chrono::seconds(5);
// A table changed under a kept statement: the server's "prepared statement
// needs to be re-prepared", or the client library's "the result has other
// columns than were bound".
constexpr int kNeedReprepare = 1615;
constexpr int kNewMetadata = 2057;

struct Prepared
{
    explicit Prepared(const QString &sql) : named(sql) {}
    NamedSql named;
    std::unique_ptr<Statement> stmt;
    quint64 lastUse = 0;
};

struct Connection::Impl
{
    using Clock = std::chrono::steady_clock;

    MYSQL *mysql = nullptr;
    ConnectParams params;
    bool everOpened = false;
    bool broken = false;   // the server link was lost; the next statement reconnects
    Error last;
    QHash<QString, std::shared_ptr<Prepared>> cache;
    quint64 useCounter = 0;
    Clock::time_point lastUse;
    const void *lastThread = nullptr; // where its socket was last waited on (see forgetWaits())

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
        // The statements belong to the handle: closed before it, also those a
        // caller still holds.
        for (const auto &p : std::as_const(cache))
            p->stmt.reset();
        cache.clear();
        if (mysql) {
            mysql_close(mysql);
            mysql = nullptr;
        }
        broken = false;
    }
    bool connect(Error *out);
    // Before the socket is used: see forgetWaits().
    void onThisThread()
    {
        if (lastThread != &t_waitedOn) {
            forgetWaits(mysql);
            lastThread = &t_waitedOn;
        }
    }
    bool ensureOpen(Error *out);
    // Prepares p's statement on this link.
    bool prepare(Prepared &p, Error *out);
    // Puts a prepared statement into the cache, making room when it is full.
    void keep(const QString &sql, const std::shared_ptr<Prepared> &p);
    void evict(const QString &sql) { cache.remove(sql); }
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
    // Connector/C reads and writes without blocking and waits for its socket
    // through this hook: in a fiber the wait lets the thread's other fibers run.
    mysql_optionsv(mysql, MARIADB_OPT_IO_WAIT, &waitForSocket);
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
    ++t_connecting;
    const bool connected = mysql_real_connect(mysql, host.constData(), user.constData(), password.constData(),
                                              db.isEmpty() ? nullptr : db.constData(), unsigned(params.port),
                                              socket.isEmpty() ? nullptr : socket.constData(), 0)
                           != nullptr;
    --t_connecting;
    if (!connected) {
        failFromMysql(out);
        closeHandle();
        return false;
    }
    forgetWaits(mysql);
    lastThread = &t_waitedOn;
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

bool Connection::Impl::prepare(Prepared &p, Error *out)
{
    // A link that died while idle shows up at prepare time, before anything ran:
    // reconnect once and prepare again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        p.stmt = std::make_unique<Statement>(mysql);
        Error e;
        if (p.stmt->prepare(p.named.converted(), &e))
            return true;
        p.stmt.reset();
        if (attempt == 0 && e.isConnectionLost()) {
            if (!connect(out))
                return false;
            continue;
        }
        return fail(out, e);
    }
    return false;
}

void Connection::Impl::keep(const QString &sql, const std::shared_ptr<Prepared> &p)
{
    if (cache.size() >= kCachedStatements) {
        auto oldest = cache.begin();
        for (auto it = cache.begin(); it != cache.end(); ++it) {
            if ((*it)->lastUse < (*oldest)->lastUse)
                oldest = it;
        }
        cache.erase(oldest);
    }
    cache.insert(sql, p);
}

bool Connection::Impl::run(const QString &sql, const Params &params, RowVisitor *visitor,
                           ExecResult *result, Error *out)
{
    const auto found = cache.constFind(sql);
    std::shared_ptr<Prepared> p = found != cache.constEnd() ? *found : std::make_shared<Prepared>(sql);
    for (const QString &name : p->named.names()) {
        if (!hasValue(params, name)) {
            Error e;
            e.code = ErrMissingParameter;
            e.message = QStringLiteral("no value for parameter :%1").arg(name);
            return fail(out, e);
        }
    }
    if (!ensureOpen(out))
        return false;
    onThisThread();
    // A link idle for a while may have been dropped by the server: find out
    // before a kept statement runs on it.
    const auto now = Clock::now();
    if (!cache.isEmpty() && now - lastUse > kPingAfterIdle && mysql_ping(mysql) != 0 && !connect(out))
        return false;
    lastUse = now;

    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool kept = p->stmt && cache.contains(sql); // a reconnect empties the cache
        if (!kept) {
            if (!prepare(*p, out))
                return false;
            keep(sql, p);
        }
        p->lastUse = ++useCounter;
        Error e;
        if (p->stmt->execute(p->named, params, &e))
            break;
        // A kept statement the server no longer knows (a table changed under
        // it) is prepared again; so is one whose link was lost, for a read,
        // whose second run changes nothing.
        const bool retry = attempt == 0 && kept
                           && (e.code == kNeedReprepare || e.code == kNewMetadata
                               || (e.isConnectionLost() && !isWriteStatement(sql)));
        evict(sql);
        p->stmt.reset();
        if (!retry)
            return fail(out, e);
        if (e.isConnectionLost() && !connect(out))
            return false;
    }

    Error e;
    if (result) {
        result->affectedRows = p->stmt->affectedRows();
        result->lastInsertId = p->stmt->lastInsertId();
    }
    bool fetched = true;
    if (p->stmt->hasRows()) {
        NullVisitor discard;
        fetched = p->stmt->fetch(visitor ? *visitor : discard, &e);
    } else if (visitor) {
        visitor->columns({});
    }
    p->stmt->finish();
    if (!fetched) {
        evict(sql);
        return fail(out, e);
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
    d->onThisThread();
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
    const bool ok = d->run(sql, params, &visitor, nullptr, error);
    visitor.finish();
    return ok;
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
    d->onThisThread();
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
