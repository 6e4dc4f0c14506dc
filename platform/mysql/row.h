#pragma once

#include "platform/data/resultset.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

// One fetched row of a streamed result, valid only inside the visitor call that
// receives it. Cells are typed by their column (qdata::FieldType):
//   String   -> utf8()/string()
//   Integer, LargeInt, Boolean -> integer()
//   Float    -> number(); a DECIMAL column also keeps its exact literal in utf8()
//   DateTime -> number() (days since 1899-12-30, time in the fraction)
// value() gives the same QVariant that the ResultSet form stores.
namespace qmysql {

class Statement;

class Row
{
public:
    int columnCount() const;
    const qdata::ColumnInfo &column(int i) const;
    const QList<qdata::ColumnInfo> &columns() const;

    bool isNull(int i) const { return m_cells ? m_cells[i] == nullptr : m_nulls[i] != 0; }
    qint64 integer(int i) const;      // 0 for null or a non-integer column
    double number(int i) const;       // Float/DateTime value; integers widened; 0 for null
    QByteArrayView utf8(int i) const; // the text of a String cell or a DECIMAL literal
    QString string(int i) const;      // utf8() decoded; empty for null
    QVariant value(int i) const;      // typed as in qdata::ResultSet, null kept

    // True when the cell was a DECIMAL column (exact literal in utf8()).
    bool isDecimal(int i) const;

    // Whether the cells arrived as the server's text (see Statement); then
    // text(i) is any cell's bytes as sent, with a null data() for a null cell.
    bool isText() const { return m_cells != nullptr; }
    QByteArrayView text(int i) const { return QByteArrayView(m_cells[i], qsizetype(m_lengths[i])); }
    // For an Integer/LargeInt column: its cells are plain integers. Over the
    // text protocol their text is the decimal form of integer() (not so for
    // zero-filled columns, say); in a prepared fetch fetchedInteger() reads a
    // non-null one in place.
    bool isPlainInteger(int i) const;
    qint64 fetchedInteger(int i) const { return m_ints[i]; }
    // The bytes of the row's texts and DECIMAL literals, and (in a prepared
    // fetch) 24 for each other non-null value: at least the length of every
    // utf8() of the row together.
    qint64 textBytes() const { return m_textBytes; }

private:
    friend class Statement;
    explicit Row(const Statement *stmt) : m_stmt(stmt) {}
    const Statement *m_stmt;
    const char *const *m_cells = nullptr;   // the current text row
    const unsigned long *m_lengths = nullptr;
    const char *m_nulls = nullptr;          // a prepared fetch's null flags and integers
    const long long *m_ints = nullptr;
    qint64 m_textBytes = 0;
};

// Receives a streamed result: the columns once, then each row in order.
class RowVisitor
{
public:
    virtual ~RowVisitor() = default;
    // Called once before the first row (also for an empty result). Return false to stop.
    virtual bool columns(const QList<qdata::ColumnInfo> &columns) { Q_UNUSED(columns); return true; }
    // Called once after columns(), before the first row: about how many rows
    // follow and how many bytes their values take as text (for reserving a
    // buffer; the size of the statement's last result). Not called when
    // nothing tells beforehand.
    virtual void expect(qint64 rows, qint64 textBytes) { Q_UNUSED(rows); Q_UNUSED(textBytes); }
    // Called per row. Return false to stop fetching (the rest is discarded).
    virtual bool row(const Row &row) = 0;
};

} // namespace qmysql
