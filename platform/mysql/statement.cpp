#include "statement.h"

#include <QDate>
#include <QStringList>
#include <cstring>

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
    return cs && cs->char_maxlen > 0 ? cs->char_maxlen : 1;
}

// Finds the value for a placeholder name: names compare without case, pairs with
// an empty name are ignored, the first matching pair wins.
const QVariant *findParam(const Params &params, const QString &name)
{
    for (const Param &p : params) {
        if (!p.first.isEmpty() && p.first.compare(name, Qt::CaseInsensitive) == 0)
            return &p.second;
    }
    return nullptr;
}

} // namespace

Statement::Statement(MYSQL *mysql) : m_mysql(mysql) {}

Statement::~Statement()
{
    if (m_meta)
        mysql_free_result(m_meta);
    if (m_stmt)
        mysql_stmt_close(m_stmt);
}

void Statement::setError(Error *error) const
{
    if (!error)
        return;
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
    m_stmt = mysql_stmt_init(m_mysql);
    if (!m_stmt) {
        setError(error);
        return false;
    }
    if (mysql_stmt_prepare(m_stmt, sql.constData(), sql.size()) != 0) {
        setError(error);
        return false;
    }
    return true;
}

bool Statement::execute(const NamedSql &sql, const Params &params, Error *error)
{
    const QList<QString> &names = sql.names();
    const unsigned count = mysql_stmt_param_count(m_stmt);
    if (count != unsigned(names.size())) {
        if (error) {
            error->code = ErrUnsupportedValue;
            error->sqlState.clear();
            error->message = QStringLiteral("the statement has %1 parameter markers but %2 named placeholders")
                                 .arg(count).arg(names.size());
        }
        return false;
    }

    std::vector<MYSQL_BIND> binds(count);
    std::vector<QByteArray> texts(count);
    std::vector<long long> ints(count);
    std::vector<double> doubles(count);
    std::vector<unsigned long> lengths(count);
    for (unsigned i = 0; i < count; ++i) {
        MYSQL_BIND &b = binds[i];
        std::memset(&b, 0, sizeof b);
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
            texts[i] = v->toString().toUtf8();
            break;
        }
        if (isText) {
            lengths[i] = static_cast<unsigned long>(texts[i].size());
            b.buffer_type = MYSQL_TYPE_STRING;
            b.buffer = texts[i].data();
            b.buffer_length = lengths[i];
            b.length = &lengths[i];
        }
    }
    if (count > 0 && mysql_stmt_bind_param(m_stmt, binds.data()) != 0) {
        setError(error);
        return false;
    }
    if (mysql_stmt_execute(m_stmt) != 0) {
        setError(error);
        return false;
    }
    m_fieldCount = mysql_stmt_field_count(m_stmt);
    return true;
}

void Statement::setupResult()
{
    m_meta = mysql_stmt_result_metadata(m_stmt);
    const MYSQL_FIELD *fields = m_meta ? mysql_fetch_fields(m_meta) : nullptr;
    m_out.assign(m_fieldCount, OutColumn());
    m_outBinds.assign(m_fieldCount, MYSQL_BIND());
    m_columns.clear();
    m_columns.reserve(int(m_fieldCount));
    for (unsigned i = 0; i < m_fieldCount; ++i) {
        const MYSQL_FIELD &f = fields[i];
        qdata::ColumnInfo col;
        col.name = QString::fromUtf8(f.name, int(f.name_length));
        OutColumn &out = m_out[i];
        const bool isUnsigned = (f.flags & UNSIGNED_FLAG) != 0;
        switch (f.type) {
        case MYSQL_TYPE_TINY:
        case MYSQL_TYPE_SHORT:
        case MYSQL_TYPE_INT24:
        case MYSQL_TYPE_YEAR:
            col.type = qdata::FieldType::Integer;
            out.kind = Kind::Int;
            break;
        case MYSQL_TYPE_LONG:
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
            col.size = int(f.length / maxBytesPerChar(f.charsetnr));
            break;
        }
        if (out.kind == Kind::Text || out.kind == Kind::Decimal || out.kind == Kind::Bit)
            out.text.resize(std::max<unsigned long>(f.max_length, 1) + 1);
        bindOut(int(i), &m_outBinds[i]);
        m_columns.append(col);
    }
}

void Statement::bindOut(int i, MYSQL_BIND *b)
{
    OutColumn &out = m_out[size_t(i)];
    std::memset(b, 0, sizeof *b);
    b->length = &out.length;
    b->is_null = &out.isNull;
    b->error = &out.truncated;
    switch (out.kind) {
    case Kind::Int:
        b->buffer_type = MYSQL_TYPE_LONGLONG;
        b->buffer = &out.integer;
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
        if (!out.truncated || out.text.empty())
            continue;
        out.text.resize(out.length + 1);
        bindOut(int(i), &m_outBinds[i]);
        if (mysql_stmt_fetch_column(m_stmt, &m_outBinds[i], i, 0) != 0) {
            setError(error);
            return false;
        }
        rebind = true;
    }
    if (rebind && mysql_stmt_bind_result(m_stmt, m_outBinds.data()) != 0) {
        setError(error);
        return false;
    }
    return true;
}

bool Statement::fetch(RowVisitor &visitor, Error *error)
{
    my_bool updateMaxLength = 1;
    mysql_stmt_attr_set(m_stmt, STMT_ATTR_UPDATE_MAX_LENGTH, &updateMaxLength);
    if (mysql_stmt_store_result(m_stmt) != 0) {
        setError(error);
        return false;
    }
    setupResult();
    if (m_fieldCount > 0 && mysql_stmt_bind_result(m_stmt, m_outBinds.data()) != 0) {
        setError(error);
        return false;
    }
    if (!visitor.columns(m_columns))
        return true;
    {
        // The longest value of each column, as text (numbers as their longest literal).
        qint64 rowBytes = 0;
        const MYSQL_FIELD *fields = m_meta ? mysql_fetch_fields(m_meta) : nullptr;
        for (unsigned i = 0; fields && i < m_fieldCount; ++i)
            rowBytes += qint64(m_out[i].kind == Kind::Text || m_out[i].kind == Kind::Decimal ? fields[i].max_length : 24);
        const qint64 rows = qint64(mysql_stmt_num_rows(m_stmt));
        visitor.expect(rows, rows * rowBytes);
    }
    const Row row(this);
    for (;;) {
        const int rc = mysql_stmt_fetch(m_stmt);
        if (rc == MYSQL_NO_DATA)
            break;
        if (rc == 1) {
            setError(error);
            return false;
        }
        if (rc == MYSQL_DATA_TRUNCATED && !refetchTruncated(error))
            return false;
        if (!visitor.row(row))
            break;
    }
    return true;
}

void Statement::finish()
{
    if (m_meta) {
        mysql_free_result(m_meta);
        m_meta = nullptr;
    }
    if (m_stmt)
        mysql_stmt_free_result(m_stmt);
    m_fieldCount = 0;
}

qint64 Statement::affectedRows() const
{
    const my_ulonglong n = mysql_stmt_affected_rows(m_stmt);
    return n == static_cast<my_ulonglong>(-1) ? 0 : qint64(n);
}

qint64 Statement::lastInsertId() const
{
    return qint64(mysql_stmt_insert_id(m_stmt));
}

qint64 Statement::intValue(int i) const
{
    const OutColumn &out = m_out[size_t(i)];
    if (out.isNull)
        return 0;
    switch (out.kind) {
    case Kind::Int:
        return out.integer;
    case Kind::Bit: {
        // BIT values arrive as big-endian bytes.
        qint64 v = 0;
        for (unsigned long k = 0; k < out.length && k < 8; ++k)
            v = (v << 8) | static_cast<unsigned char>(out.text[k]);
        return v;
    }
    default:
        return 0;
    }
}

double Statement::doubleValue(int i) const
{
    const OutColumn &out = m_out[size_t(i)];
    if (out.isNull)
        return 0;
    switch (out.kind) {
    case Kind::Double:
        return out.number;
    case Kind::Int:
    case Kind::Bit:
        return double(intValue(i));
    case Kind::Decimal:
        return QByteArray::fromRawData(out.text.data(), qsizetype(out.length)).toDouble();
    case Kind::DateTime: {
        const MYSQL_TIME &t = out.time;
        const QDate d(int(t.year), int(t.month), int(t.day));
        if (!d.isValid())
            return 0;
        const double secs = t.hour * 3600.0 + t.minute * 60.0 + t.second + t.second_part / 1e6;
        return double(d.toJulianDay() - DateOriginJulianDay) + secs / 86400.0;
    }
    case Kind::Text:
        return 0;
    }
    return 0;
}

QByteArrayView Statement::bytes(int i) const
{
    const OutColumn &out = m_out[size_t(i)];
    if (out.isNull || (out.kind != Kind::Text && out.kind != Kind::Decimal))
        return {};
    return QByteArrayView(out.text.data(), qsizetype(out.length));
}

} // namespace qmysql
