/*
 * Reads the cells of a streamed row through the Statement that fetched it. Column metadata and raw
 * values come from the Statement; Row adds UTF-8 decoding and the typed value().
 */
#include "row.h"

#include "statement.h"

namespace qmysql {

int Row::columnCount() const
{
    return int(m_stmt->columns().size());
}

const qdata::ColumnInfo &Row::column(int i) const
{
    return m_stmt->columns()[i];
}

const QList<qdata::ColumnInfo> &Row::columns() const
{
    return m_stmt->columns();
}

qint64 Row::integer(int i) const
{
    return m_stmt->intValue(i);
}

double Row::number(int i) const
{
    return m_stmt->doubleValue(i);
}

QByteArrayView Row::utf8(int i) const
{
    return m_stmt->bytes(i);
}

QString Row::string(int i) const
{
    const QByteArrayView b = m_stmt->bytes(i);
    return QString::fromUtf8(b.data(), b.size());
}

bool Row::isDecimal(int i) const
{
    return m_stmt->kind(i) == Statement::Kind::Decimal;
}

bool Row::isPlainInteger(int i) const
{
    return m_stmt->isPlainInteger(i);
}

QVariant Row::value(int i) const
{
    // Null is checked first, so a null integer or number becomes a null QVariant rather than 0.
    if (m_stmt->isNull(i))
        return QVariant();
    switch (m_stmt->columns()[i].type) {
    case qdata::FieldType::String:
        return string(i);
    case qdata::FieldType::Integer:
    case qdata::FieldType::LargeInt:
        return QVariant(m_stmt->intValue(i));
    case qdata::FieldType::Boolean:
        // BIT(1) reads as true for any non-zero value.
        return QVariant(m_stmt->intValue(i) != 0);
    case qdata::FieldType::Float:
    // DateTime stays a double of days with the time in the fraction; for example, 1.5 is 12:00 on
    // 1899-12-31.
    case qdata::FieldType::DateTime:
        return QVariant(m_stmt->doubleValue(i));
    }
    // Reached only for a FieldType value outside the cases above.
    return QVariant();
}

} // namespace qmysql
