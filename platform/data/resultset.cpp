/*
 * Implements both forms of a result's rows and the builder that fills the cell form. Rows reads
 * from shared cells when it holds a Store and from its QVariant list otherwise; each non-const
 * accessor first turns the cells into the list form, once, through toListForm. RowsBuilder appends
 * cells, row starts and text bytes to one Store, which finish() hands over to a Rows. TextBytes
 * keeps the text bytes in blocks from the block cache, and the field type names map to and from
 * FieldType through one table.
 */
#include "resultset.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <utility>

namespace qdata {

const QString &Rows::Store::asciiText(char c)
{
    // The table is built once on first use; static initialisation is thread-safe in C++, so any
    // thread may call this.
    static const std::array<QString, 128> texts = [] {
        std::array<QString, 128> t;
        for (int i = 0; i < 128; ++i)
            t[size_t(i)] = QString(QChar(char16_t(i)));
        return t;
    }();
    // The mask keeps any char inside the table, although value() passes only characters below
    // 0x80.
    return texts[static_cast<unsigned char>(c) & 0x7f];
}

Rows &Rows::operator=(std::initializer_list<Row> rows)
{
    // Dropping the cells makes the list the form that every reader uses, since each of them checks
    // m_cells first.
    m_cells.reset();
    m_list = rows;
    return *this;
}

Rows &Rows::operator=(const QList<Row> &rows)
{
    m_cells.reset();
    m_list = rows;
    return *this;
}

qsizetype Rows::size() const
{
    return m_cells ? m_cells->rows() : m_list.size();
}

Rows::Row Rows::at(qsizetype r) const
{
    if (!m_cells)
        return m_list.at(r);
    Row row;
    const qsizetype n = width(r);
    row.reserve(n);
    for (qsizetype c = 0; c < n; ++c)
        row.append(m_cells->value(m_cells->cell(r, c)));
    return row;
}

qsizetype Rows::width(qsizetype r) const
{
    if (!m_cells)
        return r >= 0 && r < m_list.size() ? m_list.at(r).size() : 0;
    if (r < 0 || r >= m_cells->rows())
        return 0;
    // rowStart holds one more entry than there are rows: with rowStart {0, 3, 5}, row 1 holds
    // cells 3 and 4, a width of 2.
    return qsizetype(m_cells->rowStart[size_t(r) + 1] - m_cells->rowStart[size_t(r)]);
}

QVariant Rows::value(qsizetype r, qsizetype c) const
{
    if (!m_cells)
        return r >= 0 && r < m_list.size() ? m_list.at(r).value(c) : QVariant();
    return m_cells->value(m_cells->cell(r, c));
}

CellKind Rows::kind(qsizetype r, qsizetype c) const
{
    if (!m_cells)
        return CellKind::Other;
    const Store::Cell *cell = m_cells->cell(r, c);
    // A list row carries no kinds; a position outside the cell rows reads as Null.
    return cell ? cell->kind : CellKind::Null;
}

QByteArrayView Rows::text(qsizetype r, qsizetype c) const
{
    const Store::Cell *cell = m_cells ? m_cells->cell(r, c) : nullptr;
    if (!cell || cell->kind != CellKind::Text)
        return {};
    // The high 32 bits of span are the offset into bytes and the low 32 bits are the length, so
    // offset 10 and length 4 give bytes 10 to 13.
    return QByteArrayView(m_cells->bytes.data() + (cell->span >> 32), qsizetype(cell->span & 0xffffffffu));
}

qint64 Rows::integer(qsizetype r, qsizetype c) const
{
    const Store::Cell *cell = m_cells ? m_cells->cell(r, c) : nullptr;
    // A Bool cell holds 0 or 1 in integer, so it reads as that number.
    return cell && (cell->kind == CellKind::Integer || cell->kind == CellKind::Bool) ? cell->integer : 0;
}

double Rows::real(qsizetype r, qsizetype c) const
{
    const Store::Cell *cell = m_cells ? m_cells->cell(r, c) : nullptr;
    if (!cell)
        return 0;
    if (cell->kind == CellKind::Real)
        return cell->real;
    return cell->kind == CellKind::Integer ? double(cell->integer) : 0;
}

QList<Rows::Row> Rows::toList() const
{
    if (!m_cells)
        return m_list;
    QList<Row> out;
    out.reserve(size());
    for (qsizetype r = 0; r < size(); ++r)
        out.append(at(r));
    return out;
}

void Rows::toListForm()
{
    if (!m_cells)
        return;
    // After this, m_cells is null, so later calls return at once; other copies that still share
    // the Store keep their cells.
    m_list = toList();
    m_cells.reset();
}

QList<Rows::Row>::iterator Rows::begin()
{
    toListForm();
    return m_list.begin();
}

QList<Rows::Row>::iterator Rows::end()
{
    toListForm();
    return m_list.end();
}

Rows::Row &Rows::operator[](qsizetype r)
{
    toListForm();
    return m_list[r];
}

Rows::Row &Rows::first()
{
    toListForm();
    return m_list.first();
}

Rows::Row &Rows::last()
{
    toListForm();
    return m_list.last();
}

void Rows::append(const Row &row)
{
    toListForm();
    m_list.append(row);
}

void Rows::append(Row &&row)
{
    toListForm();
    m_list.append(std::move(row));
}

void Rows::reserve(qsizetype n)
{
    toListForm();
    m_list.reserve(n);
}

void Rows::clear()
{
    m_cells.reset();
    m_list.clear();
}

TextBytes::~TextBytes()
{
    blockcache::give(m_data);
}

void TextBytes::grow(size_t n)
{
    // The buffer grows to at least the room asked for and at least twice its capacity plus 64: an
    // empty buffer asked for 5 bytes gets 64, so appends copy the bytes only rarely.
    reallocate(std::max(m_size + n, 2 * m_capacity + 64));
}

void TextBytes::reallocate(size_t capacity)
{
    // Moving to a new block leaves pointers taken from room() or data() dangling, but cells keep
    // offsets, so they still find their text.
    char *data = static_cast<char *>(blockcache::take(capacity));
    if (m_size > 0)
        std::memcpy(data, m_data, m_size);
    blockcache::give(m_data);
    m_data = data;
    m_capacity = capacity;
}

RowsBuilder::RowsBuilder() : m_store(std::make_shared<Rows::Store>()) {}

RowsBuilder::~RowsBuilder() = default;

void RowsBuilder::reserve(qsizetype rows, qsizetype cells, qsizetype textBytes)
{
    // The extra entry marks the end of the last row.
    m_store->rowStart.reserve(size_t(rows) + 1);
    m_store->cells.reserve(size_t(cells));
    m_store->bytes.reserve(size_t(textBytes));
}

void RowsBuilder::variant(const QVariant &value)
{
    // Invalid and null values both become Null cells.
    if (!value.isValid() || value.isNull()) {
        null();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::QString: {
        const QByteArray utf8 = value.toString().toUtf8();
        text(utf8.constData(), utf8.size());
        return;
    }
    case QMetaType::LongLong:
        integer(value.toLongLong());
        return;
    case QMetaType::Double:
        real(value.toDouble());
        return;
    case QMetaType::Bool:
        boolean(value.toBool());
        return;
    default:
        break;
    }
    // Any other type id, Int among them, is kept as a QVariant in others, and the cell's integer
    // field holds its index there.
    Rows::Store::Cell c;
    c.integer = qint64(m_store->others.size());
    c.kind = CellKind::Other;
    m_store->others.push_back(value);
    m_store->cells.push_back(c);
}

qsizetype RowsBuilder::rowCount() const
{
    return m_store->rows();
}

Rows RowsBuilder::finish()
{
    Rows out;
    out.m_cells = std::move(m_store);
    // A fresh store lets the builder start again without touching the result it has handed out.
    m_store = std::make_shared<Rows::Store>();
    return out;
}

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::String: return QStringLiteral("string");
    case FieldType::Integer: return QStringLiteral("integer");
    case FieldType::LargeInt: return QStringLiteral("largeint");
    case FieldType::Float: return QStringLiteral("float");
    case FieldType::Boolean: return QStringLiteral("boolean");
    case FieldType::DateTime: return QStringLiteral("datetime");
    }
    // This is reached only for a value outside the enum's named ones.
    return QStringLiteral("string");
}

namespace {

constexpr std::pair<std::string_view, FieldType> kTypeNames[] = {
    {"string", FieldType::String}, {"integer", FieldType::Integer}, {"largeint", FieldType::LargeInt},
    {"float", FieldType::Float},   {"boolean", FieldType::Boolean}, {"datetime", FieldType::DateTime}};

} // namespace

bool fieldTypeFromName(const QString &name, FieldType *type)
{
    for (const auto &[n, t] : kTypeNames) {
        if (name.compare(QLatin1String(n.data(), qsizetype(n.size())), Qt::CaseInsensitive) == 0) {
            *type = t;
            return true;
        }
    }
    return false;
}

bool fieldTypeFromName(std::string_view utf8, FieldType *type)
{
    // The names as fieldTypeName() spells them are known at once.
    for (const auto &[n, t] : kTypeNames) {
        if (utf8 == n) {
            *type = t;
            return true;
        }
    }
    // Otherwise the name is matched case-insensitively, as the QString overload does.
    return fieldTypeFromName(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), type);
}

} // namespace qdata
