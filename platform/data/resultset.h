#pragma once

#include "platform/data/blockcache.h"

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QVariant>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The plain tabular result that every data source hands to the dataset layer:
// the MariaDB library, the remote-method client and in-memory sources alike.
// A null value is a null QVariant (QVariant::isNull()). Values by column type:
// String -> QString, Integer and LargeInt -> qint64, Float -> double,
// Boolean -> bool, DateTime -> double (days since 1899-12-30, time in the fraction).
namespace qdata {

enum class FieldType { String, Integer, LargeInt, Float, Boolean, DateTime };

struct ColumnInfo
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0; // characters of a string column, 0 when unknown
};

// What one value of a result holds in the compact form (see Rows).
enum class CellKind : quint8 { Null, Text, Integer, Real, Bool, Other };

// The rows of a result, in one of two forms:
// - cells, as the data sources fill them (RowsBuilder): every value in a small
//   fixed-size cell, numbers as numbers and texts as UTF-8 in one buffer of the
//   result, so that a row costs no allocation and a QString is made only when a
//   value is read;
// - a list of QVariant rows, as code and tests build them by hand.
// Reading works the same on both (the const functions, which give rows by
// value); the non-const functions work on the list form and turn a result of
// cells into it first, once.
class Rows
{
public:
    using Row = QList<QVariant>;

    Rows() = default;
    Rows(std::initializer_list<Row> rows) : m_list(rows) {}
    Rows(const QList<Row> &rows) : m_list(rows) {}
    Rows(QList<Row> &&rows) : m_list(std::move(rows)) {}
    Rows &operator=(std::initializer_list<Row> rows);
    Rows &operator=(const QList<Row> &rows);

    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    bool empty() const { return isEmpty(); }

    // The values of row r (the list form's row, or one made from the cells).
    Row at(qsizetype r) const;
    Row operator[](qsizetype r) const { return at(r); }
    Row value(qsizetype r) const { return r >= 0 && r < size() ? at(r) : Row(); }
    Row first() const { return at(0); }
    Row last() const { return at(size() - 1); }
    Row constFirst() const { return first(); }
    Row constLast() const { return last(); }

    // One value, without making the rest of its row.
    qsizetype width(qsizetype r) const;            // values in row r
    QVariant value(qsizetype r, qsizetype c) const; // null past the end of the row
    CellKind kind(qsizetype r, qsizetype c) const;  // the cell's kind; Other for a list row's value
    // The UTF-8 bytes of a Text cell (valid while this result lives); empty otherwise.
    QByteArrayView text(qsizetype r, qsizetype c) const;
    qint64 integer(qsizetype r, qsizetype c) const; // an Integer or Bool cell; 0 otherwise
    double real(qsizetype r, qsizetype c) const;    // a Real cell, an Integer one widened; 0 otherwise
    bool isCells() const { return m_cells != nullptr; }

    // Iteration gives each row by value.
    class ConstIterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Row;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = Row;
        ConstIterator(const Rows *rows, qsizetype r) : m_rows(rows), m_r(r) {}
        Row operator*() const { return m_rows->at(m_r); }
        ConstIterator &operator++() { ++m_r; return *this; }
        ConstIterator operator++(int) { ConstIterator old = *this; ++m_r; return old; }
        bool operator==(const ConstIterator &o) const { return m_r == o.m_r; }
        bool operator!=(const ConstIterator &o) const { return m_r != o.m_r; }

    private:
        const Rows *m_rows;
        qsizetype m_r;
    };
    ConstIterator begin() const { return {this, 0}; }
    ConstIterator end() const { return {this, size()}; }
    ConstIterator cbegin() const { return begin(); }
    ConstIterator cend() const { return end(); }

    // The list form, for changing rows in place.
    QList<Row>::iterator begin();
    QList<Row>::iterator end();
    Row &operator[](qsizetype r);
    Row &first();
    Row &last();
    void append(const Row &row);
    void append(Row &&row);
    Rows &operator<<(const Row &row) { append(row); return *this; }
    void push_back(const Row &row) { append(row); }
    void reserve(qsizetype n);
    void clear();
    // The rows as a list (made from the cells when the result holds cells).
    QList<Row> toList() const;

    // The cells of a result, shared by the copies of the result and kept alive
    // by whoever holds this pointer (a dataset that reads them later).
    struct Store;
    const std::shared_ptr<const Store> &store() const { return m_cells; }

private:
    friend class RowsBuilder;
    void toListForm();

    std::shared_ptr<const Store> m_cells; // set in the cell form
    QList<Row> m_list;                    // the list form
};

// The text bytes of a result's cells, one after another in a buffer from the
// block cache. An append checks the room once and copies; a reader may also
// write into room() itself and then count what it wrote with added(): the
// bytes of the room past those stay unused.
class TextBytes
{
public:
    TextBytes() = default;
    ~TextBytes();
    Q_DISABLE_COPY_MOVE(TextBytes)

    // Never null, also while empty.
    const char *data() const { return m_data ? m_data : ""; }
    size_t size() const { return m_size; }
    void reserve(size_t bytes)
    {
        if (bytes > m_capacity)
            reallocate(bytes);
    }
    void append(const char *p, size_t n)
    {
        std::memcpy(room(n), p, n);
        m_size += n;
    }
    void push_back(char c)
    {
        *room(1) = c;
        ++m_size;
    }
    // Shortens to `bytes` (a longer size is not asked for).
    void truncate(size_t bytes)
    {
        if (bytes < m_size)
            m_size = bytes;
    }
    // At least n writable bytes just past the end.
    char *room(size_t n)
    {
        if (m_capacity - m_size < n)
            grow(n);
        return m_data + m_size;
    }
    // Counts n bytes written at room() as part of the text.
    void added(size_t n) { m_size += n; }

private:
    void grow(size_t n);
    void reallocate(size_t capacity);

    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

// The cells of a result: here so that the builder's appends inline into the
// data sources' loops.
struct Rows::Store
{
    struct Cell
    {
        union {
            qint64 integer;
            double real;
            quint64 span; // a Text cell: offset into bytes << 32 | length
        };
        CellKind kind;
    };

    using Bytes = TextBytes;

    std::vector<Cell, blockcache::Allocator<Cell>> cells;          // row after row
    std::vector<quint32, blockcache::Allocator<quint32>> rowStart; // first cell of each row, and one past the last row
    Bytes bytes;                                                   // the texts of the Text cells
    std::vector<QVariant> others;  // the values of the Other cells

    qsizetype rows() const { return rowStart.empty() ? 0 : qsizetype(rowStart.size()) - 1; }
    // The text of one ASCII character (c below 0x80), made once for the program.
    static const QString &asciiText(char c);
    const Cell *cell(qsizetype r, qsizetype c) const
    {
        if (r < 0 || r >= rows() || c < 0)
            return nullptr;
        const quint32 at = rowStart[size_t(r)] + quint32(c);
        return at < rowStart[size_t(r) + 1] ? &cells[at] : nullptr;
    }
    QVariant value(const Cell *cell) const
    {
        if (!cell)
            return QVariant();
        switch (cell->kind) {
        case CellKind::Null: return QVariant();
        case CellKind::Text: {
            const char *utf8 = bytes.data() + (cell->span >> 32);
            const qsizetype size = qsizetype(cell->span & 0xffffffffu);
            // One ASCII character (the flags and codes): a shared text, no allocation.
            if (size == 1 && static_cast<unsigned char>(*utf8) < 0x80)
                return asciiText(*utf8);
            return QString::fromUtf8(utf8, size);
        }
        case CellKind::Integer: return QVariant(cell->integer);
        case CellKind::Real: return QVariant(cell->real);
        case CellKind::Bool: return QVariant(cell->integer != 0);
        case CellKind::Other: return others[size_t(cell->integer)];
        }
        return QVariant();
    }
};


// Fills a Rows in the cell form, row by row:
//   RowsBuilder b; b.reserve(rows, cells, bytes);
//   for each row: b.beginRow(); b.text(...) / b.integer(...) / ... ; b.endRow();
//   rs.rows = b.finish();
class RowsBuilder
{
public:
    RowsBuilder();
    ~RowsBuilder();
    RowsBuilder(const RowsBuilder &) = delete;
    RowsBuilder &operator=(const RowsBuilder &) = delete;

    void reserve(qsizetype rows, qsizetype cells, qsizetype textBytes);
    void beginRow()
    {
        if (m_store->rowStart.empty())
            m_store->rowStart.push_back(0);
    }
    void null() { push(CellKind::Null, 0); }
    void text(const char *utf8, qsizetype size)
    {
        Rows::Store::Cell c;
        c.span = (quint64(m_store->bytes.size()) << 32) | quint64(quint32(size));
        c.kind = CellKind::Text;
        m_store->bytes.append(utf8, size_t(size));
        m_store->cells.push_back(c);
    }
    void text(QByteArrayView utf8) { text(utf8.data(), utf8.size()); }
    // A Text cell whose bytes the caller appended to textBuffer() from `offset` on.
    void textAppended(size_t offset)
    {
        Rows::Store::Cell c;
        c.span = (quint64(offset) << 32) | quint64(quint32(m_store->bytes.size() - offset));
        c.kind = CellKind::Text;
        m_store->cells.push_back(c);
    }
    Rows::Store::Bytes &textBuffer() { return m_store->bytes; }
    void integer(qint64 value) { push(CellKind::Integer, value); }
    void real(double value)
    {
        Rows::Store::Cell c;
        c.real = value;
        c.kind = CellKind::Real;
        m_store->cells.push_back(c);
    }
    void boolean(bool value) { push(CellKind::Bool, value ? 1 : 0); }
    // Any other value, kept as it is (QString, qint64, double and bool go into
    // their own cells).
    void variant(const QVariant &value);
    void endRow()
    {
        if (m_store->rowStart.empty())
            m_store->rowStart.push_back(0);
        m_store->rowStart.push_back(quint32(m_store->cells.size()));
    }
    // Where the builder stands within a row, and a return there: the cells
    // and text bytes added since are dropped (a reader's first try at a row
    // that its general reading then reads).
    struct Mark
    {
        size_t cells;
        size_t bytes;
    };
    Mark mark() const { return {m_store->cells.size(), m_store->bytes.size()}; }
    void rollback(const Mark &mark)
    {
        m_store->cells.resize(mark.cells);
        m_store->bytes.truncate(mark.bytes);
    }
    qsizetype rowCount() const;
    qsizetype cellCount() const { return qsizetype(m_store->cells.size()); }
    Rows finish();

private:
    void push(CellKind kind, qint64 value)
    {
        Rows::Store::Cell c;
        c.integer = value;
        c.kind = kind;
        m_store->cells.push_back(c);
    }

    std::shared_ptr<Rows::Store> m_store;
};

struct ResultSet
{
    QList<ColumnInfo> columns;     // may name the same column twice
    Rows rows;                     // each row holds one value per column
};

// Wire names of the field types: "string", "integer", "largeint", "float",
// "boolean", "datetime".
QString fieldTypeName(FieldType type);
bool fieldTypeFromName(const QString &name, FieldType *type);
// The same for a name in UTF-8 bytes.
bool fieldTypeFromName(std::string_view utf8, FieldType *type);

} // namespace qdata
