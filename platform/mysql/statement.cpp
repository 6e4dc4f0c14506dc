/*
 * Prepares one SQL statement on a MySQL/MariaDB connection, binds named parameters by marker
 * position, and streams each result row to a RowVisitor without buffering the whole result.
 * prepare decides whether later runs use the text protocol. execute then either binds values and
 * runs the prepared statement, or resends the prepared SQL as a plain query through executeText.
 * fetch goes through fetchText or fetchBinary, and both first build m_out and m_columns in
 * setupColumns. finish must follow each result, because unread rows block the connection's next
 * command. The cell accessors read either the text row pointers or the typed output buffers,
 * depending on m_text.
 */
#include "statement.h"

#include <QDate>
#include <QStringList>
#include <charconv>
#include <cstring>
#include <type_traits>

namespace qmysql {

namespace {

// Day number of 1899-12-30, the origin of date-time values.
constexpr qint64 DateOriginJulianDay = 2415019;

// Bytes per character of a column's character set (1 for binary).
unsigned maxBytesPerChar(unsigned charsetnr)
{
    if (charsetnr == 63)
        return 1;
    const MARIADB_CHARSET_INFO *cs = mariadb_get_charset_by_nr(charsetnr);
    // An unknown number (null lookup) or a zero char_maxlen falls back to 1, so the division in
    // setupColumns never divides by zero.
    return cs && cs->char_maxlen > 0 ? cs->char_maxlen : 1;
}

// Finds the value for a placeholder name: names compare without case, pairs with
// an empty name are ignored, the first matching pair wins.
const QVariant *findParam(const Params &params, const QString &name)
{
    for (const Param &p : params) {
        // Unnamed pairs can never match a placeholder, and a later pair with the same name is
        // shadowed by the earlier one.
        if (!p.first.isEmpty() && sameParamName(p.first, name))
            return &p.second;
    }
    return nullptr;
}

// True when every column arrives as the same value over the text protocol as
// over the binary one. Floating-point columns do not (their text is a rounding:
// a FLOAT's short decimal form, a DOUBLE(M,D)'s D decimals), nor do TIME and
// YEAR, which the two protocols format in their own ways.
bool sameInBothProtocols(const MYSQL_FIELD *fields, unsigned count)
{
    // One column of an unlisted type (FLOAT, DOUBLE, TIME, YEAR or any other) makes the whole
    // result go prepared.
    for (unsigned i = 0; i < count; ++i) {
        switch (fields[i].type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_LONG:
        case MYSQL_TYPE_LONGLONG:
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
        case MYSQL_TYPE_BIT:
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
        case MYSQL_TYPE_VARCHAR:
        case MYSQL_TYPE_VAR_STRING:
        case MYSQL_TYPE_STRING:
        case MYSQL_TYPE_TINY_BLOB:
        case MYSQL_TYPE_MEDIUM_BLOB:
        case MYSQL_TYPE_LONG_BLOB:
        case MYSQL_TYPE_BLOB:
        case MYSQL_TYPE_ENUM:
        case MYSQL_TYPE_SET:
        case MYSQL_TYPE_JSON:
        case MYSQL_TYPE_NULL:
            break;
        default:
            return false;
        }
    }
    return true;
}

// Reads `count` digits at p; false when one is not a digit.
bool digits(const char *p, int count, unsigned *value)
{
    // Example: "0123" with count 4 gives 123. A sign or a space fails rather than being skipped,
    // and *value is written only on success.
    unsigned v = 0;
    for (int k = 0; k < count; ++k) {
        if (p[k] < '0' || p[k] > '9')
            return false;
        v = v * 10 + unsigned(p[k] - '0');
    }
    *value = v;
    return true;
}

// "YYYY-MM-DD", optionally followed by " HH:MM:SS" and up to six digits of a
// fraction, as the text protocol sends DATE, DATETIME and TIMESTAMP values.
bool parseDateTime(const char *p, size_t n, MYSQL_TIME *t)
{
    *t = MYSQL_TIME{};
    // The date part is fixed width: year at 0-3, month at 5-6, day at 8-9. A one-digit month or
    // day therefore fails.
    if (n < 10 || !digits(p, 4, &t->year) || p[4] != '-' || !digits(p + 5, 2, &t->month) || p[7] != '-'
        || !digits(p + 8, 2, &t->day))
        return false;
    if (n == 10)
        return true;
    // Anything longer than a date must carry the full time at bytes 10-18.
    if (n < 19 || p[10] != ' ' || !digits(p + 11, 2, &t->hour) || p[13] != ':' || !digits(p + 14, 2, &t->minute)
        || p[16] != ':' || !digits(p + 17, 2, &t->second))
        return false;
    if (n == 19)
        return true;
    // The fraction digits follow the dot at 19, so n of 20 (a bare dot) gives 0 digits and fails,
    // as do more than six digits.
    const size_t fraction = n - 20;
    if (p[19] != '.' || fraction < 1 || fraction > 6)
        return false;
    unsigned part = 0;
    if (!digits(p + 20, int(fraction), &part))
        return false;
    // Scales the fraction to microseconds: ".5" reads 5 and becomes 500000, ".123" becomes 123000.
    for (size_t k = fraction; k < 6; ++k)
        part *= 10;
    t->second_part = part;
    return true;
}

// Days since 1899-12-30 with the time of day in the fraction; 0 for an invalid date.
double dayNumber(const MYSQL_TIME &t)
{
    // Zero days or months fail QDate validity and yield 0, the same value as midnight of the
    // origin day.
    const QDate d(int(t.year), int(t.month), int(t.day));
    if (!d.isValid())
        return 0;
    const double secs = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.second_part / 1e6;
    // Example: one day after the origin at 12:00:00 gives 1 + 43200/86400 = 1.5.
    return double(d.toJulianDay() - DateOriginJulianDay) + secs / 86400.0;
}

// BIT values arrive as big-endian bytes.
qint64 bitValue(const char *p, unsigned long length)
{
    qint64 v = 0;
    // Only the first 8 bytes count. The two bytes 0x01 0x02 give 258.
    for (unsigned long k = 0; k < length && k < 8; ++k)
        v = (v << 8) | static_cast<unsigned char>(p[k]);
    return v;
}

// The first bytes of a binary-protocol text column's buffer; longer values
// grow it (see refetchTruncated).
constexpr unsigned long kFirstTextBuffer = 1024;

} // namespace

// The connection handle is not owned and is never closed here. The statement handle is made later,
// in prepare.
Statement::Statement(MYSQL *mysql, Protocol protocol) : m_mysql(mysql), m_protocol(protocol) {}

Statement::~Statement()
{
    // Each result handle is null here if finish already released it.
    if (m_res)
        mysql_free_result(m_res);
    if (m_meta)
        mysql_free_result(m_meta);
    if (m_stmt)
        mysql_stmt_close(m_stmt);
}

void Statement::setError(Error *error) const
{
    if (!error)
        return;
    // Statement errors win when set. Failures before m_stmt exists, or from mysql_real_query in
    // text mode, are read from the connection.
    if (m_stmt && mysql_stmt_errno(m_stmt) != 0) {
        error->code = int(mysql_stmt_errno(m_stmt));
        error->sqlState = QString::fromLatin1(mysql_stmt_sqlstate(m_stmt));
        error->message = QString::fromUtf8(mysql_stmt_error(m_stmt));
    } else {
        error->code = int(mysql_errno(m_mysql));
        error->sqlState = QString::fromLatin1(mysql_sqlstate(m_mysql));
        error->message = QString::fromUtf8(mysql_error(m_mysql));
    }
}

bool Statement::prepare(const QByteArray &sql, Error *error)
{
    // If init returns null, the error is left on the connection, which is where setError then
    // reads it.
    m_stmt = mysql_stmt_init(m_mysql);
    if (!m_stmt) {
        setError(error);
        return false;
    }
    if (mysql_stmt_prepare(m_stmt, sql.constData(), sql.size()) != 0) {
        setError(error);
        return false;
    }
    // The SQL is kept only so that executeText can resend it verbatim.
    m_sql = sql;
    m_textMode = false;
    // Text mode needs Auto, no markers, and a result with at least one column whose types are all
    // listed in sameInBothProtocols. Statements with no result metadata stay prepared.
    if (m_protocol == Protocol::Auto && mysql_stmt_param_count(m_stmt) == 0) {
        if (MYSQL_RES *meta = mysql_stmt_result_metadata(m_stmt)) {
            const unsigned n = mysql_num_fields(meta);
            m_textMode = n > 0 && sameInBothProtocols(mysql_fetch_fields(meta), n);
            mysql_free_result(meta);
        }
    }
    return true;
}

bool Statement::execute(const NamedSql &sql, const Params &params, Error *error)
{
    const QList<QString> &names = sql.names();
    const unsigned count = mysql_stmt_param_count(m_stmt);
    // The names come from the parsed SQL. A count that differs from the server's markers means
    // values could land on the wrong markers, so nothing is bound.
    if (count != unsigned(names.size())) {
        if (error) {
            error->code = ErrUnsupportedValue;
            error->sqlState.clear();
            error->message = QStringLiteral("the statement has %1 parameter markers but %2 named placeholders")
                                 .arg(count).arg(names.size());
        }
        return false;
    }
    // Text mode was only chosen for zero markers, and the check above has just confirmed that
    // names is empty too.
    if (m_textMode)
        return executeText(error);

    // These vectors own the values the binds point to. They are sized once and never grow, so the
    // pointers stay valid through mysql_stmt_execute.
    std::vector<MYSQL_BIND> binds(count);
    std::vector<QByteArray> texts(count);
    std::vector<long long> ints(count);
    std::vector<double> doubles(count);
    std::vector<unsigned long> lengths(count);
    for (unsigned i = 0; i < count; ++i) {
        MYSQL_BIND &b = binds[i];
        std::memset(&b, 0, sizeof b);
        // Marker i takes the value named names[i], so one value may serve several markers that
        // share a name.
        const QVariant *v = findParam(params, names[int(i)]);
        if (!v) {
            // Callers check this before preparing; kept here so that a statement
            // never runs with an unbound marker.
            if (error) {
                error->code = ErrMissingParameter;
                error->sqlState.clear();
                error->message = QStringLiteral("no value for parameter :%1").arg(names[int(i)]);
            }
            return false;
        }
        // A null variant binds as SQL NULL, whatever its type.
        if (v->isNull()) {
            b.buffer_type = MYSQL_TYPE_NULL;
            continue;
        }
        bool isText = true;
        switch (v->typeId()) {
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::Short:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::SChar:
            // Bool and every signed type widen to 64 bits; true binds as 1.
            ints[i] = v->toLongLong();
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &ints[i];
            isText = false;
            break;
        case QMetaType::UInt:
        case QMetaType::UShort:
        case QMetaType::ULong:
        case QMetaType::ULongLong:
        case QMetaType::UChar:
            // Unsigned values keep their bits in the signed slot, and is_unsigned makes the server
            // read them as unsigned. So 2^64-1 is not taken as -1.
            ints[i] = static_cast<long long>(v->toULongLong());
            b.buffer_type = MYSQL_TYPE_LONGLONG;
            b.buffer = &ints[i];
            b.is_unsigned = 1;
            isText = false;
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            doubles[i] = v->toDouble();
            b.buffer_type = MYSQL_TYPE_DOUBLE;
            b.buffer = &doubles[i];
            isText = false;
            break;
        case QMetaType::QByteArray:
            texts[i] = v->toByteArray();
            break;
        case QMetaType::QDate:
            // Dates and date-times go as strings for the server to parse: ISODate gives
            // YYYY-MM-DD, and date-times carry milliseconds.
            texts[i] = v->toDate().toString(Qt::ISODate).toLatin1();
            break;
        case QMetaType::QDateTime:
            texts[i] = v->toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toLatin1();
            break;
        default:
            if (!v->canConvert<QString>()) {
                if (error) {
                    error->code = ErrUnsupportedValue;
                    error->sqlState.clear();
                    error->message = QStringLiteral("parameter :%1 has a value of type %2 that cannot be bound")
                                         .arg(names[int(i)], QString::fromLatin1(v->typeName()));
                }
                return false;
            }
            // Other convertible types, QString among them, are sent as UTF-8 text.
            texts[i] = v->toString().toUtf8();
            break;
        }
        if (isText) {
            // Every non-numeric value, bytes included, is sent as MYSQL_TYPE_STRING with an
            // explicit byte count, so embedded zero bytes are kept.
            lengths[i] = static_cast<unsigned long>(texts[i].size());
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = texts[i].data();
            b.buffer_length = lengths[i];
            b.length = &lengths[i];
        }
    }
    // Binding is skipped when there are no markers, since binds is then empty.
    if (count > 0 && mysql_stmt_bind_param(m_stmt, binds.data()) != 0) {
        setError(error);
        return false;
    }
    if (mysql_stmt_execute(m_stmt) != 0) {
        setError(error);
        return false;
    }
    // A count of 0 means a command without a result set; hasRows reads this.
    m_fieldCount = mysql_stmt_field_count(m_stmt);
    return true;
}

bool Statement::executeText(Error *error)
{
    // The prepared text itself: it takes no parameters, so nothing of the
    // caller's reaches the SQL.
    if (mysql_real_query(m_mysql, m_sql.constData(), static_cast<unsigned long>(m_sql.size())) != 0) {
        setError(error);
        return false;
    }
    // Zero fields means a command such as an update, with no rows to stream.
    m_fieldCount = mysql_field_count(m_mysql);
    if (m_fieldCount == 0)
        return true;
    // mysql_use_result streams rows unbuffered. They must be read, or freed in finish, before the
    // connection's next command.
    m_res = mysql_use_result(m_mysql);
    if (!m_res) {
        // Resetting the count makes hasRows report no result after the failure.
        m_fieldCount = 0;
        setError(error);
        return false;
    }
    m_text = true;
    return true;
}

bool Statement::sameColumnsAsLastTime(const MYSQL_FIELD *fields)
{
    // What the columns are made from, in one text: names, types, flags,
    // lengths and character sets.
    std::string &key = m_columnsKeyNext;
    // The member keeps its capacity across runs, but the key is rebuilt from scratch each time.
    key.clear();
    for (unsigned i = 0; i < m_fieldCount; ++i) {
        const MYSQL_FIELD &f = fields[i];
        // Fixed-size numbers precede each name, so a different split of names and types cannot
        // produce the same key.
        const unsigned long parts[] = {f.name_length, static_cast<unsigned long>(f.type), f.flags, f.length,
                                       f.charsetnr};
        key.append(reinterpret_cast<const char *>(parts), sizeof parts);
        key.append(f.name, f.name_length);
    }
    // Equal keys are not enough on their own: m_columns must also hold one entry per column.
    if (key == m_columnsKey && m_columns.size() == qsizetype(m_fieldCount))
        return true;
    // On a change the new key is swapped in. The old text moves to m_columnsKeyNext, to be cleared
    // and reused next time.
    m_columnsKey.swap(key);
    return false;
}

void Statement::setupColumns(const MYSQL_FIELD *fields)
{
    // m_out is rebuilt for every result, even when the column list is kept, because its buffers
    // depend on m_text.
    m_out.assign(m_fieldCount, OutColumn());
    // Columns like those of the last result keep their list as it was (the
    // same shared list, which lets a reader know it at once).
    const bool keep = sameColumnsAsLastTime(fields);
    if (!keep) {
        m_columns.clear();
        m_columns.reserve(int(m_fieldCount));
    }
    for (unsigned i = 0; i < m_fieldCount; ++i) {
        const MYSQL_FIELD &f = fields[i];
        qdata::ColumnInfo col;
        // When the list is kept, col is built only for its type and then dropped, so the name and
        // size are not worked out.
        if (!keep)
            col.name = QString::fromUtf8(f.name, int(f.name_length));
        OutColumn &out = m_out[i];
        const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
        out.isUnsigned = isUnsigned;
        switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR:
            col.type = qdata::FieldType::Integer;
            out.kind = Kind::Int;
            break;
        case MYSQL_TYPE_LONG:
            // Signed INT fits Integer, but unsigned INT can exceed it and is reported as LargeInt.
            col.type = isUnsigned ? qdata::FieldType::LargeInt : qdata::FieldType::Integer;
            out.kind = Kind::Int;
            break;
        case MYSQL_TYPE_LONGLONG:
            col.type = qdata::FieldType::LargeInt;
            out.kind = Kind::Int;
            break;
        case MYSQL_TYPE_FLOAT:
        case MYSQL_TYPE_DOUBLE:
            col.type = qdata::FieldType::Float;
            out.kind = Kind::Double;
            break;
        case MYSQL_TYPE_DECIMAL:
        case MYSQL_TYPE_NEWDECIMAL:
            col.type = qdata::FieldType::Float;
            out.kind = Kind::Decimal;
            break;
        case MYSQL_TYPE_BIT:
            // BIT(1) is reported as a boolean. Wider BITs are reported as integers read through
            // bitValue.
            col.type = f.length == 1 ? qdata::FieldType::Boolean : qdata::FieldType::LargeInt;
            out.kind = Kind::Bit;
            break;
        case MYSQL_TYPE_DATE:
        case MYSQL_TYPE_NEWDATE:
        case MYSQL_TYPE_DATETIME:
        case MYSQL_TYPE_TIMESTAMP:
            col.type = qdata::FieldType::DateTime;
            out.kind = Kind::DateTime;
            break;
        default:
            col.type = qdata::FieldType::String;
            out.kind = Kind::Text;
            if (!keep)
                col.size = int(f.length / maxBytesPerChar(f.charsetnr));
            break;
        }
        // The text of an integer is its decimal form, but for zero-filled
        // columns and unsigned BIGINTs (read as signed, as the binary fetch does).
        out.plainInteger = out.kind == Kind::Int && (f.flags & ZEROFILL_FLAG) == 0 && f.type != MYSQL_TYPE_YEAR
                           && !(f.type == MYSQL_TYPE_LONGLONG && isUnsigned);
        // The buffer is the declared length (at least 1, capped at kFirstTextBuffer) plus one
        // byte. A length of 40 gives 41 bytes; a very long column gives 1025.
        if (!m_text && (out.kind == Kind::Text || out.kind == Kind::Decimal || out.kind == Kind::Bit))
            out.text.resize(std::min<unsigned long>(std::max<unsigned long>(f.length, 1), kFirstTextBuffer) + 1);
        if (!keep)
            m_columns.append(col);
    }
}

void Statement::bindOut(int i, MYSQL_BIND *b)
{
    // The bind points into m_out, m_nulls and m_ints, so none of them may be resized while the
    // binds are in use.
    OutColumn &out = m_out[size_t(i)];
    std::memset(b, 0, sizeof *b);
    b->length = &out.length;
    b->is_null = &m_nulls[size_t(i)];
    // The error flag marks a value that did not fit; refetchTruncated reads it after
    // MYSQL_DATA_TRUNCATED.
    b->error = &out.truncated;
    switch (out.kind) {
    case Kind::Int:
        // Every integer column fetches into a signed 64-bit slot, which is why unsigned BIGINTs
        // are read as signed.
        b->buffer_type = MYSQL_TYPE_LONGLONG;
        b->buffer = &m_ints[size_t(i)];
        b->is_unsigned = 0;
        break;
    case Kind::Double:
        b->buffer_type = MYSQL_TYPE_DOUBLE;
        b->buffer = &out.number;
        break;
    case Kind::DateTime:
        b->buffer_type = MYSQL_TYPE_DATETIME;
        b->buffer = &out.time;
        b->buffer_length = sizeof out.time;
        break;
    case Kind::Text:
    case Kind::Decimal:
    case Kind::Bit:
        // Decimals and BITs arrive as raw bytes, which doubleValue and bitValue parse later.
        b->buffer_type = MYSQL_TYPE_STRING;
        b->buffer = out.text.data();
        b->buffer_length = static_cast<unsigned long>(out.text.size());
        break;
    }
}

bool Statement::refetchTruncated(Error *error)
{
    bool rebind = false;
    for (unsigned i = 0; i < m_fieldCount; ++i) {
        OutColumn &out = m_out[i];
        // Only columns with a text buffer can be refetched; other kinds are skipped.
        if (!out.truncated || out.text.empty())
            continue;
        // Room for this value and, by doubling, for most longer ones to come.
        out.text.resize(std::max<size_t>(size_t(out.length) + 1, out.text.size() * 2));
        bindOut(int(i), &m_outBinds[i]);
        // Reads column i of the current row again from offset 0 into the larger buffer.
        if (mysql_stmt_fetch_column(m_stmt, &m_outBinds[i], i, 0) != 0) {
            setError(error);
            return false;
        }
        rebind = true;
    }
    // The buffers moved, so the whole result bind is refreshed for the rows that follow.
    if (rebind && mysql_stmt_bind_result(m_stmt, m_outBinds.data()) != 0) {
        setError(error);
        return false;
    }
    return true;
}

qint64 Statement::binaryRowBytes() const
{
    qint64 bytes = 0;
    for (unsigned i = 0; i < m_fieldCount; ++i) {
        const OutColumn &out = m_out[i];
        if (!m_nulls[i])
            bytes += out.kind == Kind::Text || out.kind == Kind::Decimal ? qint64(out.length) : 24;
    }
    return bytes;
}

void Statement::expectLikeLastTime(RowVisitor &visitor) const
{
    // The rows are not counted before they arrive: the last full result of this
    // statement stands in for this one.
    if (m_lastRows > 0)
        visitor.expect(m_lastRows, m_lastBytes);
}

bool Statement::fetch(RowVisitor &visitor, Error *error)
{
    // m_text is set by executeText for the current run; prepared results take fetchBinary.
    return m_text ? fetchText(visitor, error) : fetchBinary(visitor, error);
}

bool Statement::fetchText(RowVisitor &visitor, Error *error)
{
    const MYSQL_FIELD *fields = mysql_fetch_fields(m_res);
    // setupColumns runs before the protocol check, so m_out matches the current fields either way.
    setupColumns(fields);
    // A table changed since the statement was prepared may now have columns
    // the two protocols give differently: the next runs go prepared.
    if (!sameInBothProtocols(fields, m_fieldCount))
        m_textMode = false;
    // A visitor that refuses the columns ends the fetch with success, and finish later drains the
    // rows.
    if (!visitor.columns(m_columns))
        return true;
    expectLikeLastTime(visitor);
    Row row(this);
    qint64 rows = 0;
    qint64 bytes = 0;
    for (;;) {
        m_row = mysql_fetch_row(m_res);
        // A null row ends the result; a nonzero errno tells a failed read apart from the normal
        // end.
        if (!m_row) {
            if (mysql_errno(m_mysql) != 0) {
                setError(error);
                return false;
            }
            break;
        }
        m_lengths = mysql_fetch_lengths(m_res);
        // Row receives both the cell pointers and their lengths for this row.
        row.m_cells = m_row;
        row.m_lengths = m_lengths;
        ++rows;
        qint64 rowBytes = 0;
        for (unsigned i = 0; i < m_fieldCount; ++i)
            rowBytes += qint64(m_lengths[i]);
        row.m_textBytes = rowBytes;
        bytes += rowBytes;
        // Stopping early skips the update below, so the hint stays from the last full result.
        if (!visitor.row(row))
            return true;
    }
    m_lastRows = rows;
    m_lastBytes = bytes;
    return true;
}

// Row reads the null flags as plain chars.
static_assert(std::is_same_v<my_bool, char>);

bool Statement::fetchBinary(RowVisitor &visitor, Error *error)
{
    // The metadata handle is kept until finish frees it.
    m_meta = mysql_stmt_result_metadata(m_stmt);
    if (!m_meta) {
        setError(error);
        return false;
    }
    setupColumns(mysql_fetch_fields(m_meta));
    // These are assigned before bindOut, whose binds point into them.
    m_nulls.assign(m_fieldCount, 0);
    m_ints.assign(m_fieldCount, 0);
    m_outBinds.assign(m_fieldCount, MYSQL_BIND());
    for (unsigned i = 0; i < m_fieldCount; ++i)
        bindOut(int(i), &m_outBinds[i]);
    // Set before binding, so finish drains the rows even when binding fails or the visitor stops
    // early.
    m_pending = true;
    if (m_fieldCount > 0 && mysql_stmt_bind_result(m_stmt, m_outBinds.data()) != 0) {
        setError(error);
        return false;
    }
    if (!visitor.columns(m_columns))
        return true;
    expectLikeLastTime(visitor);
    Row row(this);
    // Row reads null flags and integers in place from these arrays, which each fetch refreshes.
    row.m_nulls = m_nulls.data();
    row.m_ints = m_ints.data();
    qint64 rows = 0;
    qint64 bytes = 0;
    for (;;) {
        // The result is 0 for a row, MYSQL_NO_DATA at the end, 1 on error, or MYSQL_DATA_TRUNCATED
        // for a row with a buffer too small.
        const int rc = mysql_stmt_fetch(m_stmt);
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1) {
            // The result ended with the error (or the link is gone): nothing
            // is left to read.
            m_pending = false;
            setError(error);
            return false;
        }
        // Truncated values are enlarged and refetched before the visitor sees the row.
        if (rc == MYSQL_DATA_TRUNCATED && !refetchTruncated(error))
            return false;
        ++rows;
        row.m_textBytes = binaryRowBytes();
        bytes += row.m_textBytes;
        if (!visitor.row(row))
            return true;
    }
    m_pending = false;
    m_lastRows = rows;
    m_lastBytes = bytes;
    return true;
}

void Statement::finish()
{
    if (m_res) {
        // Reads and drops the rows the visitor left.
        mysql_free_result(m_res);
        m_res = nullptr;
    }
    m_text = false;
    m_row = nullptr;
    m_lengths = nullptr;
    if (m_pending) {
        // The same for a binary result, whose rows would otherwise stand in
        // the way of the connection's next command.
        for (;;) {
            // Truncated rows are read past too; an error or the end stops the loop.
            const int rc = mysql_stmt_fetch(m_stmt);
            if (rc != 0 && rc != MYSQL_DATA_TRUNCATED)
                break;
        }
        m_pending = false;
    }
    if (m_meta) {
        mysql_free_result(m_meta);
        m_meta = nullptr;
    }
    // Also clears the statement's own result state, so it can be executed again.
    if (m_stmt)
        mysql_stmt_free_result(m_stmt);
    m_fieldCount = 0;
}

qint64 Statement::affectedRows() const
{
    const my_ulonglong n = m_textMode ? mysql_affected_rows(m_mysql) : mysql_stmt_affected_rows(m_stmt);
    // The library's all-ones value is reported as 0.
    return n == static_cast<my_ulonglong>(-1) ? 0 : qint64(n);
}

qint64 Statement::lastInsertId() const
{
    // Runs over the text protocol always report 0.
    return m_textMode ? 0 : qint64(mysql_stmt_insert_id(m_stmt));
}

qint64 Statement::intValue(int i) const
{
    // NULL cells read as 0, like kinds that hold no integer.
    if (isNull(i))
        return 0;
    const OutColumn &out = m_out[size_t(i)];
    if (m_text) {
        const char *p = m_row[i];
        const unsigned long n = m_lengths[i];
        switch (out.kind) {
        case Kind::Int:
            if (out.isUnsigned) {
                quint64 v = 0;
                // from_chars leaves v at 0 when parsing fails. Unsigned values above qint64's
                // range come out negative after the cast.
                std::from_chars(p, p + n, v);
                return static_cast<qint64>(v);
            } else {
                qint64 v = 0;
                std::from_chars(p, p + n, v);
                return v;
            }
        case Kind::Bit:
            return bitValue(p, n);
        default:
            return 0;
        }
    }
    switch (out.kind) {
    case Kind::Int:
        return m_ints[size_t(i)];
    case Kind::Bit:
        // BIT bytes were fetched into out.text as a string.
        return bitValue(out.text.data(), out.length);
    default:
        return 0;
    }
}

double Statement::doubleValue(int i) const
{
    if (isNull(i))
        return 0;
    const OutColumn &out = m_out[size_t(i)];
    switch (out.kind) {
    case Kind::Double:
        if (m_text) {
            double v = 0;
            // Parses the cell's decimal text; if parsing fails, v stays 0.
            std::from_chars(m_row[i], m_row[i] + m_lengths[i], v);
            return v;
        }
        return out.number;
    case Kind::Int:
    case Kind::Bit:
        return double(intValue(i));
    case Kind::Decimal: {
        // Parses the decimal's digits as text, so "12.50" gives 12.5.
        const QByteArrayView b = bytes(i);
        return QByteArray::fromRawData(b.data(), b.size()).toDouble();
    }
    case Kind::DateTime: {
        if (!m_text)
            return dayNumber(out.time);
        MYSQL_TIME t;
        // Text-mode dates are parsed from their string, and a cell parseDateTime rejects gives 0.
        return parseDateTime(m_row[i], m_lengths[i], &t) ? dayNumber(t) : 0;
    }
    case Kind::Text:
        return 0;
    }
    return 0;
}

QByteArrayView Statement::bytes(int i) const
{
    const OutColumn &out = m_out[size_t(i)];
    // Only Text and Decimal columns expose bytes; every other kind gives an empty view.
    if (isNull(i) || (out.kind != Kind::Text && out.kind != Kind::Decimal))
        return {};
    if (m_text)
        return QByteArrayView(m_row[i], qsizetype(m_lengths[i]));
    // The view points into out.text and stays valid only until the next fetch or refetch resizes
    // that buffer.
    return QByteArrayView(out.text.data(), qsizetype(out.length));
}

} // namespace qmysql
