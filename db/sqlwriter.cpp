/*
 * Builds multi-row INSERT text in one buffer and passes it to the sink only between statements.
 * row() ends the INSERT once the buffer reaches the chunk size, and flushIfFull() waits while a
 * statement is open. Callers call table(), then row() and the value writers for each row, and
 * finish() last. After a refused chunk, later chunks are dropped.
 */
#include "sqlwriter.h"

#include <cmath>

SqlWriter::SqlWriter(Sink sink, int chunkBytes) : m_sink(std::move(sink)), m_chunkBytes(chunkBytes)
{
    // Room for a full chunk plus the row that crosses it.
    m_buf.reserve(chunkBytes + (64 << 10));
}

void SqlWriter::statement(const QByteArray &sql)
{
    // Closes any open INSERT first, so the statement never lands inside a value list.
    endTable();
    m_buf += sql;
    m_buf += ";\n";
    flushIfFull();
}

void SqlWriter::table(const char *table, const char *columns)
{
    endTable();
    m_prefix = QByteArray("INSERT INTO ") + table + " (" + columns + ") VALUES\n";
}

void SqlWriter::row()
{
    if (m_inRow) {
        m_buf += ')';
        m_inRow = false;
    }
    // With a 2 MiB chunk, the first row that starts with 2 MiB already buffered ends the INSERT
    // and flushes; the row then opens a new INSERT with the prefix.
    if (m_inStatement && m_buf.size() >= m_chunkBytes) {
        closeStatement();
        flushIfFull();
    }
    if (!m_inStatement) {
        m_buf += m_prefix;
        m_inStatement = true;
    } else {
        m_buf += ",\n";
    }
    m_buf += '(';
    m_inRow = true;
    m_firstValue = true;
    ++m_rows;
}

void SqlWriter::sep()
{
    if (!m_firstValue)
        m_buf += ',';
    m_firstValue = false;
}

void SqlWriter::str(const QString &v)
{
    str(v.toUtf8().constData());
}

void SqlWriter::str(const char *utf8)
{
    sep();
    m_buf += '\'';
    // Backslash escapes for quote, backslash, newline, carriage return and Ctrl-Z; every other
    // byte, UTF-8 included, is copied as it is.
    for (const char *p = utf8; *p; ++p) {
        switch (*p) {
        case '\'': m_buf += "\\'"; break;
        case '\\': m_buf += "\\\\"; break;
        case '\n': m_buf += "\\n"; break;
        case '\r': m_buf += "\\r"; break;
        case '\x1a': m_buf += "\\Z"; break;
        default: m_buf += *p; break;
        }
    }
    m_buf += '\'';
}

void SqlWriter::strOrNull(const QString &v)
{
    if (v.isNull())
        null();
    else
        str(v);
}

void SqlWriter::num(qint64 v)
{
    sep();
    m_buf += QByteArray::number(v);
}

void SqlWriter::num(double v, int decimals)
{
    sep();
    // Infinity and NaN are written as NULL.
    if (!std::isfinite(v))
        m_buf += "NULL";
    else
        m_buf += QByteArray::number(v, 'f', decimals);
}

void SqlWriter::numText(qint64 v)
{
    sep();
    m_buf += '\'';
    m_buf += QByteArray::number(v);
    m_buf += '\'';
}

void SqlWriter::numText(double v, int decimals)
{
    sep();
    if (!std::isfinite(v)) {
        m_buf += "NULL";
        return;
    }
    m_buf += '\'';
    m_buf += QByteArray::number(v, 'f', decimals);
    m_buf += '\'';
}

void SqlWriter::null()
{
    sep();
    m_buf += "NULL";
}

void SqlWriter::closeStatement()
{
    if (m_inRow) {
        m_buf += ')';
        m_inRow = false;
    }
    if (m_inStatement) {
        m_buf += ";\n";
        m_inStatement = false;
    }
}

void SqlWriter::endTable()
{
    closeStatement();
    flushIfFull();
}

void SqlWriter::flushIfFull()
{
    if (m_buf.size() < m_chunkBytes || m_inStatement)
        return;
    // After one refusal the sink is never called again, but the buffer is still cleared.
    if (!m_failed && !m_sink(m_buf))
        m_failed = true;
    m_buf.clear();
}

bool SqlWriter::finish()
{
    closeStatement();
    if (!m_buf.isEmpty() && !m_failed && !m_sink(m_buf))
        m_failed = true;
    m_buf.clear();
    return !m_failed;
}
