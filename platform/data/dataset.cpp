/*
 * Holds records fetched from a result or built in memory, with a cursor, editing, sorting,
 * filtering, master/detail links and lookups. Open fills m_rows through fillRows, runs
 * calculations and the filter, sorts m_order by the index, then builds m_view (the records shown)
 * and places the cursor. Values are reached by slot: m_place puts a slot in a record's own array
 * or its `left` array, or leaves it in the result's cells until first read. Edits go to a copy
 * that Post writes back; view signals are gathered while controls are disabled.
 */
#include "dataset.h"

#include "indexorder.h"
#include "parallelchunks.h"
#include "rowsource.h"
#include "valueconv.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QHash>
#include <QLocale>
#include <QThreadPool>
#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <numeric>

namespace qdata {

// A record. A data slot of a record fetched from a source may still lie in the
// result's cells (its bit in `fromCells` is set): it is read from there the
// first time, and kept from then on, so that a text becomes a QString only
// when someone reads it, and once. A record keeps its own values in `v`, one
// per slot that is not a text of the cells (see DataSet::m_place): with a
// result of cells, only the calculated fields, the typed fields and any
// field the result lacks, so that a record costs no value per fetched text.
// The texts that leave the cells go to `left`, made when the first one does.
struct DataSet::Rec
{
    QVariant *v = nullptr;                           // the record's own values: `own`'s or its result's
    QList<QVariant> own;                             // the own values of a record that holds them itself
    mutable std::unique_ptr<QVariant[]> left;        // the texts that left the cells
    mutable QVarLengthArray<quint64, 2> fromCells;   // a bit per slot: still in the cells
    int cellRow = -1;    // the row of the fetched result, -1 for none
    quint64 id = 0;
    int natural = 0;     // position in arrival order
    bool filterOk = true;

    // A slot past the stored words is not in the cells.
    bool inCells(int slot) const
    {
        const qsizetype word = slot / 64;
        return word < fromCells.size() && (fromCells[word] >> (slot % 64) & 1u);
    }
    void setInCells(int slot)
    {
        // Words are added as zeros, so growing never marks other slots.
        const qsizetype word = slot / 64;
        if (word >= fromCells.size())
            fromCells.resize(word + 1, 0);
        fromCells[word] |= quint64(1) << (slot % 64);
    }
    void clearInCells(int slot) const
    {
        // Const because a read that lays out a cell's text changes only mutable storage.
        const qsizetype word = slot / 64;
        if (word < fromCells.size())
            fromCells[word] &= ~(quint64(1) << (slot % 64));
    }
    // Own values of its own, written in place.
    void holdOwn(QList<QVariant> values)
    {
        // v points into own's buffer, so any later append to own must reset v (as AddField does).
        own = std::move(values);
        v = own.data();
    }
};

// The own values of the records of one result of cells, side by side in a
// block of the block cache: one allocation instead of one per record, on
// pages already in place. It goes after its records.
class DataSet::ValueBlock
{
public:
    // At least one value is taken, so an empty result still gets a valid block; record r's values
    // start at r times the own count.
    explicit ValueBlock(std::size_t count)
        : m_count(count), m_values(static_cast<QVariant *>(blockcache::take(std::max<std::size_t>(count, 1) * sizeof(QVariant))))
    {
        // Each value starts as a null QVariant.
        std::uninitialized_default_construct_n(m_values, m_count);
    }
    ~ValueBlock()
    {
        // Values are destroyed before their memory goes back to the cache.
        std::destroy_n(m_values, m_count);
        blockcache::give(m_values);
    }
    Q_DISABLE_COPY_MOVE(ValueBlock)
    QVariant *values(std::size_t at) const { return m_values + at; }

private:
    std::size_t m_count;
    QVariant *m_values;
};

namespace {

// Bits gathered in m_pending while controls are disabled; a pending reset outranks the other two.
enum Pending { PendCurrent = 0x1, PendValues = 0x2, PendReset = 0x4 };

// Joins the parts of a multi-field key text, so that "a" then "bc" and "ab" then "c" give
// different keys.
const QChar kKeySeparator(0x1f);

QStringList splitNames(const QString &fields)
{
    // "a; b;;c" gives a, b and c: empty and blank parts are dropped.
    QStringList out;
    for (const QString &part : fields.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (!name.isEmpty())
            out.append(name);
    }
    return out;
}

// Persian alphabetical order; the same collator for the whole program so that
// every sort of a text column agrees.
const QCollator &textCollator(bool caseInsensitive)
{
    // Built once on first use and shared by every caller.
    static const QCollator sensitive = [] {
        QCollator c{QLocale(QLocale::Persian, QLocale::Iran)};
        c.setCaseSensitivity(Qt::CaseSensitive);
        return c;
    }();
    static const QCollator insensitive = [] {
        QCollator c{QLocale(QLocale::Persian, QLocale::Iran)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return caseInsensitive ? insensitive : sensitive;
}

// True when a cell of this kind already holds the stored form of a field of
// this type (see conv::isStored); a null cell is null in every type.
bool storedIn(CellKind kind, FieldType type)
{
    // For example an Integer cell holds a LargeInt field as it is and a Real cell a DateTime
    // field, while Other always needs converting.
    switch (kind) {
    case CellKind::Null: return true;
    case CellKind::Text: return type == FieldType::String;
    case CellKind::Integer: return type == FieldType::Integer || type == FieldType::LargeInt;
    case CellKind::Real: return type == FieldType::Float || type == FieldType::DateTime;
    case CellKind::Bool: return type == FieldType::Boolean;
    case CellKind::Other: return false;
    }
    return false;
}

QString errorText(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

DataSet::DataSet(QObject *parent) : QObject(parent) {}

DataSet::DataSet(const QString &name, QObject *parent) : QObject(parent)
{
    setObjectName(name);
}

DataSet::~DataSet()
{
    disconnectLookups();
    for (const auto &c : std::as_const(m_masterConnections))
        disconnect(c);
}

// ---------------------------------------------------------------- errors

QString DataSet::prefixed(const QString &message) const
{
    // A dataset named "quotes" reports "quotes: Field 'x' not found".
    return objectName().isEmpty() ? message : objectName() + QStringLiteral(": ") + message;
}

void DataSet::raise(DataError code, const QString &message) const
{
    // Always throws; callers rely on it not returning.
    throw DataSetError(code, prefixed(message));
}

void DataSet::checkActive() const
{
    if (!m_active)
        raise(DataError::NotActive, QStringLiteral("Cannot perform this operation on a closed dataset"));
}

// ---------------------------------------------------------------- fields

bool DataSet::HasPersistentFields() const
{
    // Only Data fields count: a dataset that declares only calculated or lookup fields takes its
    // data fields from the result.
    return std::any_of(m_declared.begin(), m_declared.end(),
                       [](const auto &f) { return f->Kind() == FieldKind::Data; });
}

Field *DataSet::AddField(const FieldDef &def)
{
    // Names are compared without case, so "Price" and "price" clash.
    if (m_active)
        raise(DataError::AlreadyActive, QStringLiteral("Cannot add field '%1' to an open dataset").arg(def.name));
    for (const auto &f : m_declared) {
        if (f->FieldName().compare(def.name, Qt::CaseInsensitive) == 0)
            raise(DataError::DuplicateField, QStringLiteral("Duplicate field name '%1'").arg(def.name));
    }
    const bool hadPersistent = HasPersistentFields();
    m_declared.push_back(std::make_unique<Field>(this, def));
    // An in-memory table keeps its records while closed; a new stored field
    // starts out null in each of them.
    if (hadPersistent && def.kind != FieldKind::Lookup) {
        // Each kept record gets a null value for the new slot.
        for (auto &rec : m_rows) {
            rec->own.append(QVariant());
            // The append may have moved the buffer.
            rec->v = rec->own.data();
        }
    }
    rebuildFieldList();
    return m_declared.back().get();
}

void DataSet::ClearFields()
{
    if (m_active)
        raise(DataError::AlreadyActive, QStringLiteral("Cannot remove the fields of an open dataset"));
    // The records go too, since their slot layout belonged to the old fields.
    m_declared.clear();
    m_rows.clear();
    m_block.reset();
    rebuildFieldList();
}

// The field list of a closed dataset, or of one whose fields are all declared.
void DataSet::rebuildFieldList()
{
    // Fetched columns come first; declared fields join only when there are none or none of them is
    // a Data field. Declaring just a calculated field and opening on columns A and B gives A, B,
    // then the calculated one.
    m_fieldList.clear();
    for (auto &f : m_dynamic)
        m_fieldList.push_back(f.get());
    if (m_dynamic.empty() || !HasPersistentFields()) {
        for (auto &f : m_declared)
            m_fieldList.push_back(f.get());
    }
    QStringList names;
    names.reserve(qsizetype(m_fieldList.size()));
    int slot = 0;
    for (size_t i = 0; i < m_fieldList.size(); ++i) {
        Field *f = m_fieldList[i];
        f->m_index = int(i);
        // Lookup fields take no slot: they are computed on every read.
        f->m_slot = f->Kind() == FieldKind::Lookup ? -1 : slot++;
        names.append(f->FieldName());
    }
    m_slotCount = slot;
    // Any cells layout is dropped; fillRows sets a new one.
    placeEverySlot();
    m_calcSlots.clear();
    for (const Field *f : m_fieldList) {
        if (f->Kind() == FieldKind::Calculated || f->Kind() == FieldKind::InternalCalc)
            m_calcSlots.push_back(f->m_slot);
    }
    m_names.rebuild(names);
    // Shared by every dataset, so a generation names one field list only; fillRows compares it to
    // reuse a column mapping.
    static std::atomic<quint64> generations{0};
    m_fieldListGeneration = ++generations;
}

Field *DataSet::FindField(QAnyStringView name) const
{
    // nullptr when no field has that name.
    const int i = m_names.find(name);
    return i < 0 ? nullptr : m_fieldList[size_t(i)];
}

Field *DataSet::FieldByName(QAnyStringView name) const
{
    Field *f = FindField(name);
    if (!f)
        raise(DataError::FieldNotFound, QStringLiteral("Field '%1' not found").arg(name.toString()));
    return f;
}

// For an index, lookup and calculated fields are refused but internal calculated ones are allowed,
// and a bad name raises InvalidIndex instead of FieldNotFound.
QList<int> DataSet::resolveFields(const QString &fields, bool forIndex) const
{
    QList<int> out;
    for (const QString &name : splitNames(fields)) {
        const int i = m_names.find(name);
        if (i < 0)
            raise(forIndex ? DataError::InvalidIndex : DataError::FieldNotFound,
                  QStringLiteral("Field '%1' not found").arg(name));
        if (forIndex) {
            const FieldKind kind = m_fieldList[size_t(i)]->Kind();
            if (kind == FieldKind::Lookup || kind == FieldKind::Calculated)
                raise(DataError::InvalidIndex, QStringLiteral("Field '%1' cannot be used in an index").arg(name));
        }
        out.append(i);
    }
    return out;
}

// ---------------------------------------------------------------- values

void DataSet::placeEverySlot()
{
    // Identity layout: slot s at own index s, and no `left` array.
    m_place.resize(size_t(m_slotCount));
    std::iota(m_place.begin(), m_place.end(), 0);
    m_ownCount = m_slotCount;
    m_leftCount = 0;
}

inline const QVariant &DataSet::heldValue(const Rec *rec, int slot) const
{
    // Place p < 0 means left[-1 - p]: -1 is left[0], -3 is left[2]. A record without `left` yet
    // reads null; the cells are not consulted here.
    static const QVariant null;
    const int place = m_place[size_t(slot)];
    if (place >= 0)
        return rec->v[place];
    return rec->left ? rec->left[size_t(-1 - place)] : null;
}

inline QVariant &DataSet::holdValue(const Rec *rec, int slot) const
{
    // Unlike heldValue, creates the `left` array on first need, sized for every left slot.
    const int place = m_place[size_t(slot)];
    if (place >= 0)
        return rec->v[place];
    if (!rec->left)
        rec->left = std::make_unique<QVariant[]>(size_t(m_leftCount));
    return rec->left[size_t(-1 - place)];
}

std::unique_ptr<DataSet::Rec> DataSet::copyOf(const Rec &rec) const
{
    // The copy holds its own values even when the original's point into a ValueBlock; cellRow and
    // the bits come along, so slots still in the cells read from the same cells.
    auto copy = std::make_unique<Rec>();
    copy->holdOwn(QList<QVariant>(rec.v, rec.v + m_ownCount));
    if (rec.left) {
        copy->left = std::make_unique<QVariant[]>(size_t(m_leftCount));
        std::copy(rec.left.get(), rec.left.get() + m_leftCount, copy->left.get());
    }
    copy->fromCells = rec.fromCells;
    copy->cellRow = rec.cellRow;
    copy->id = rec.id;
    copy->natural = rec.natural;
    copy->filterOk = rec.filterOk;
    return copy;
}

const QVariant &DataSet::slotValue(const Rec *rec, int slot) const
{
    // First read of a slot still in the cells: the cell value is fetched, converted when not
    // already in stored form, moved into its held place and its bit cleared; later reads find it
    // there.
    if (rec->inCells(slot)) {
        QVariant v = m_cells.value(rec->cellRow, m_cellFrom[size_t(slot)]);
        // A number in a String field stays in the cells until read (its text
        // cannot fail); it is laid out now.
        const FieldType type = m_slotTypes[size_t(slot)];
        if (!conv::isStored(v, type))
            v = conv::toStored(v, type);
        QVariant &held = holdValue(rec, slot);
        held = std::move(v);
        rec->clearInCells(slot);
        return held;
    }
    return heldValue(rec, slot);
}

FieldText DataSet::textOf(const Rec *rec, const Field &field) const
{
    const int slot = field.m_slot;
    const Rows::Store *store = m_cells.store().get();
    // A String field still in the cells is turned into text straight from the cell bytes, without
    // a QVariant and without leaving the cells.
    if (store && slot >= 0 && rec->inCells(slot) && field.DataType() == FieldType::String) {
        const Rows::Store::Cell *cell = store->cell(rec->cellRow, m_cellFrom[size_t(slot)]);
        switch (cell ? cell->kind : CellKind::Null) {
        case CellKind::Null:
            return FieldText();
        case CellKind::Text: {
            // span keeps the offset in its high 32 bits and the length in its low 32: offset 100
            // and length 5 read bytes 100 to 104.
            const char *utf8 = store->bytes.data() + (cell->span >> 32);
            const qsizetype size = qsizetype(cell->span & 0xffffffffu);
            // A leading byte-order mark is not part of the text the cell reads.
            if (size >= 3 && utf8[0] == '\xEF' && utf8[1] == '\xBB' && utf8[2] == '\xBF')
                break;
            return FieldText::fromUtf8(utf8, size);
        }
        case CellKind::Real: {
            // A double whose short form reads back exactly keeps the number form; others get an
            // ASCII text.
            if (FieldText::readsBackExactly(cell->real))
                return FieldText::fromNumber(cell->real);
            char ascii[conv::kFloatTextMax];
            const int n = conv::floatTextAscii(cell->real, ascii);
            if (n >= 0)
                return FieldText::fromAscii(ascii, n);
            break;
        }
        case CellKind::Integer: {
            char ascii[24];
            const auto end = std::to_chars(ascii, ascii + sizeof(ascii), cell->integer);
            if (end.ec == std::errc())
                return FieldText::fromAscii(ascii, int(end.ptr - ascii));
            break;
        }
        default:
            break;
        }
    }
    // Everything the fast path skipped (a BOM, other kinds, values already held) goes through the
    // value, which may lay it out.
    const QVariant v = valueOf(rec, field);
    if (v.isNull())
        return FieldText();
    if (const QString *text = conv::heldAs<QString>(v))
        return FieldText::fromString(*text);
    return FieldText::fromString(conv::toText(v, field.DataType()));
}

FieldText DataSet::fieldText(const Field &field) const
{
    checkActive();
    const Rec *rec = m_cur;
    return rec ? textOf(rec, field) : FieldText();
}

FieldText DataSet::TextViewAt(int row, int field) const
{
    // Out-of-range arguments give an empty text instead of raising; in Edit state the edited row
    // shows the edit buffer.
    if (!m_active || row < 0 || row >= int(m_view.size()) || field < 0 || field >= FieldCount())
        return FieldText();
    const Rec *rec = (m_state == DataSetState::Edit && row == m_pos) ? m_edit.get() : m_view[size_t(row)];
    return textOf(rec, *m_fieldList[size_t(field)]);
}

inline void DataSet::setSlot(Rec *rec, int slot, QVariant value) const
{
    // The bit is cleared too, or a later read would take the cell's value over the written one.
    holdValue(rec, slot) = std::move(value);
    rec->clearInCells(slot);
}

QVariant DataSet::valueOf(const Rec *rec, const Field &field) const
{
    // A negative slot is a lookup field.
    if (field.m_slot >= 0)
        return slotValue(rec, field.m_slot);
    return lookupValue(rec, field);
}

const QVariant *DataSet::storedField(const Field &field) const
{
    // Null for a lookup field; otherwise a pointer into the current record's storage, or to a
    // shared null when there is no current record.
    static const QVariant null;
    checkActive();
    if (field.m_slot < 0)
        return nullptr;
    const Rec *rec = m_cur;
    return rec ? &slotValue(rec, field.m_slot) : &null;
}

QVariant DataSet::readField(const Field &field) const
{
    checkActive();
    const Rec *rec = m_cur;
    if (!rec)
        return QVariant();
    return valueOf(rec, field);
}

void DataSet::writeField(const Field &field, QVariant value)
{
    checkActive();
    if (field.Kind() == FieldKind::Lookup)
        raise(DataError::ReadOnly, QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
    // In Edit and Insert the buffer takes the write, and Edit repaints its row at once; an Insert
    // record is not in the view yet.
    switch (m_state) {
    case DataSetState::Edit:
    case DataSetState::Insert:
        setSlot(m_edit.get(), field.m_slot, std::move(value));
        if (m_state == DataSetState::Edit)
            notify(PendValues, m_pos);
        return;
    case DataSetState::CalcFields:
        // Inside the calculation event only non-Data fields of the record being calculated may be
        // written; a Data field falls through to the error.
        if (field.Kind() == FieldKind::Data)
            break;
        setSlot(m_cur, field.m_slot, std::move(value));
        return;
    default:
        break;
    }
    raise(DataError::NotEditing, QStringLiteral("Dataset not in edit or insert mode"));
}

// The key text of a record's key fields; false when one of them is null, which
// matches nothing.
static bool recordKey(const std::function<QVariant(int)> &value, const QList<int> &fields, QString *key)
{
    // Fields (2, 5) holding "X" and 7 give "X", the separator, then the key text of 7.
    key->clear();
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const QVariant v = value(fields.at(i));
        if (v.isNull())
            return false;
        if (i > 0)
            key->append(kKeySeparator);
        key->append(conv::keyText(v));
    }
    return true;
}

const DataSet::Rec *DataSet::findByKey(const QString &keyFields, const QString &key) const
{
    // One map per key-field string, rebuilt when m_generation has moved. It covers m_view only, so
    // filtered-out or unlinked records are never found, and with duplicate keys the first record
    // in view order wins.
    LookupMap &map = m_lookupMaps[keyFields];
    if (map.generation != m_generation) {
        map.generation = m_generation;
        map.records.clear();
        map.keyFields.clear();
        for (const QString &name : splitNames(keyFields)) {
            const int i = m_names.find(name);
            // An unknown name leaves the map empty until the next change, so lookups miss without
            // rescanning.
            if (i < 0) {
                map.keyFields.clear();
                return nullptr;
            }
            map.keyFields.append(i);
        }
        map.records.reserve(qsizetype(m_view.size()));
        QString k;
        for (const Rec *rec : m_view) {
            const auto value = [this, rec](int i) { return valueOf(rec, *m_fieldList[size_t(i)]); };
            if (recordKey(value, map.keyFields, &k) && !map.records.contains(k))
                map.records.insert(k, rec);
        }
    }
    if (map.keyFields.isEmpty())
        return nullptr;
    return map.records.value(key, nullptr);
}

QVariant DataSet::lookupValue(const Rec *rec, const Field &field) const
{
    // A missing or closed lookup dataset gives null.
    const DataSet *src = field.m_def.lookupDataSet.data();
    if (!src || !src->m_active)
        return QVariant();
    QString key;
    const auto value = [this, rec](int i) { return valueOf(rec, *m_fieldList[size_t(i)]); };
    // The key comes from this record's key fields, resolved at open; a null part finds nothing.
    if (!recordKey(value, field.m_keyIndexes, &key))
        return QVariant();
    const Rec *hit = src->findByKey(field.m_def.lookupKeyFields, key);
    if (!hit)
        return QVariant();
    const int r = src->m_names.find(field.m_def.lookupResultField);
    if (r < 0)
        return QVariant();
    QVariant v = src->valueOf(hit, *src->m_fieldList[size_t(r)]);
    // A value the field type cannot take is returned as the source holds it.
    if (!conv::isStored(v, field.DataType())) {
        try {
            v = conv::toStored(v, field.DataType());
        } catch (const EConvertError &) {
            // shown as it stands in the lookup dataset
        }
    }
    return v;
}

QVariant DataSet::ValueAt(int row, int field) const
{
    if (!m_active || row < 0 || row >= int(m_view.size()) || field < 0 || field >= FieldCount())
        return QVariant();
    // In Edit state the edited row reads the edit buffer.
    const Rec *rec = (m_state == DataSetState::Edit && row == m_pos) ? m_edit.get() : m_view[size_t(row)];
    return valueOf(rec, *m_fieldList[size_t(field)]);
}

QString DataSet::TextAt(int row, int field) const
{
    if (field < 0 || field >= FieldCount())
        return QString();
    return conv::toText(ValueAt(row, field), m_fieldList[size_t(field)]->DataType());
}

Bookmark DataSet::BookmarkAt(int row) const
{
    // An invalid bookmark for an out-of-range row.
    if (row < 0 || row >= int(m_view.size()))
        return {};
    return Bookmark{m_view[size_t(row)]->id};
}

// ---------------------------------------------------------------- open and close

void DataSet::SetSource(std::function<ResultSet()> fetch)
{
    m_fetch = std::move(fetch);
}

void DataSet::SetRowSource(RowSource *source)
{
    if (!source) {
        m_fetch = nullptr;
        return;
    }
    // The source is captured as a raw pointer and must outlive this dataset's fetches.
    m_fetch = [source] { return source->fetch(); };
}

void DataSet::Open()
{
    // Opening an open dataset does nothing.
    if (m_active)
        return;
    if (m_fetch) {
        ResultSet result = m_fetch(); // a failing source leaves the dataset closed
        openFrom(std::move(result));
        return;
    }
    // Without a source the declared Data fields make an in-memory table, keeping any records it
    // held while closed; no calculation runs for it.
    if (!HasPersistentFields())
        raise(DataError::NoSource, QStringLiteral("No source and no fields to open from"));
    m_memory = true;
    rebuildFieldList();
    finishOpen(false);
}

OpenStatus DataSet::TryOpen()
{
    // Exceptions of other types still propagate.
    try {
        Open();
    } catch (const DataSetError &e) {
        return {e.code(), e.message()};
    } catch (const std::exception &e) {
        return {DataError::SourceFailed, errorText(e)};
    }
    return {};
}

void DataSet::OpenWith(ResultSet result)
{
    const bool was = m_active;
    // Closed without notice, so views get one reset from the new open.
    if (was)
        closeInternal(false);
    try {
        openFrom(std::move(result));
    } catch (...) {
        // Views showed the old records: tell them they are gone.
        if (was) {
            notify(PendReset);
            Q_EMIT stateChanged();
        }
        throw;
    }
}

void DataSet::CreateDataSet()
{
    // Unlike Open, discards any kept records and starts an empty in-memory table, reopening if
    // active.
    if (!HasPersistentFields())
        raise(DataError::NoSource, QStringLiteral("No fields to create the dataset from"));
    if (m_active)
        closeInternal(false);
    m_rows.clear();
    m_block.reset();
    m_memory = true;
    rebuildFieldList();
    finishOpen(false);
}

void DataSet::openFrom(ResultSet result)
{
    m_memory = false;
    m_rows.clear();
    // The field list changes only when columns built it before or build it now.
    m_block.reset();
    // Declared data fields stay the field list, which needs no rebuilding;
    // otherwise the result's columns make it.
    const bool hadDynamic = !m_dynamic.empty();
    m_dynamic.clear();
    if (!HasPersistentFields()) {
        for (const ColumnInfo &col : std::as_const(result.columns))
            m_dynamic.push_back(std::make_unique<Field>(this, FieldDef::data(col.name, col.type, col.size)));
    }
    if (hadDynamic || !m_dynamic.empty())
        rebuildFieldList();
    try {
        fillRows(result);
    } catch (...) {
        // A failed fill leaves the dataset closed with no half-filled records.
        closeInternal(false);
        throw;
    }
    finishOpen(true);
}

void DataSet::fillRows(ResultSet &result)
{
    // direct: the field list is the result's own columns (or nothing to map), so column index
    // equals slot.
    const bool direct = !m_dynamic.empty() || (!HasPersistentFields() && result.columns.isEmpty());
    // Where each slot takes its value from: a result column or nothing.
    std::vector<int> from(size_t(m_slotCount), -1);
    std::vector<FieldType> types(size_t(m_slotCount), FieldType::String);
    QStringList names;
    if (!direct) {
        names.reserve(result.columns.size());
        for (const ColumnInfo &col : std::as_const(result.columns))
            names.append(col.name);
    }
    // The same columns for the same fields as at the open before (a reload)
    // take their places from then.
    const bool known = !direct && m_columnsFrom.generation == m_fieldListGeneration && m_columnsFrom.names == names;
    FieldNameIndex columns;
    if (!direct && !known)
        columns.rebuild(names);
    for (Field *f : m_fieldList) {
        if (f->m_slot < 0)
            continue;
        types[size_t(f->m_slot)] = f->DataType();
        if (f->Kind() != FieldKind::Data)
            continue;
        from[size_t(f->m_slot)] = direct ? f->m_slot
                                  : known ? m_columnsFrom.from[size_t(f->m_slot)]
                                          : columns.find(f->FieldName());
    }
    if (!direct && !known) {
        m_columnsFrom.generation = m_fieldListGeneration;
        m_columnsFrom.names = names;
        m_columnsFrom.from = from;
    }
    const auto typeMismatch = [&](int s, qsizetype r, const EConvertError &e) {
        // Finds the field owning the slot for the message; the record number is 1-based.
        const Field *f = *std::find_if(m_fieldList.begin(), m_fieldList.end(),
                                       [s](const Field *x) { return x->m_slot == s; });
        raise(DataError::TypeMismatch, QStringLiteral("Field '%1' of record %2: %3")
                                           .arg(f->FieldName()).arg(r + 1).arg(e.message()));
    };

    const qsizetype count = result.rows.size();
    m_rows.reserve(size_t(count));
    if (result.rows.isCells()) {
        // Values already in their stored form stay in the cells until read; the
        // others are converted now, so that a bad value fails the open as ever.
        m_cells = result.rows;
        m_cellFrom = from;
        m_slotTypes = types;
        // The texts of the cells are no record's own values.
        m_ownCount = 0;
        m_leftCount = 0;
        // String slots with a column go to `left`, the rest to the own array. Slots 0 (String,
        // mapped), 1 (Integer) and 2 (String, calculated) get places -1, 0 and 1: two own values,
        // one left.
        for (int s = 0; s < m_slotCount; ++s) {
            const bool text = from[size_t(s)] >= 0 && types[size_t(s)] == FieldType::String;
            m_place[size_t(s)] = text ? -1 - m_leftCount++ : m_ownCount++;
        }
        // The String slots of a full-width row all stay in the cells: their
        // bits are set word by word, and only the other slots are looked at.
        m_block = std::make_shared<ValueBlock>(std::size_t(count) * std::size_t(m_ownCount));
        // One word per 64 slots: 70 slots take 2 words.
        const qsizetype words = (m_slotCount + 63) / 64;
        QVarLengthArray<quint64, 2> stringBits(words, 0);
        std::vector<int> typedSlots;
        int widest = -1;
        // widest is the highest column used; typedSlots are the mapped non-String slots, the only
        // ones checked per row.
        for (int s = 0; s < m_slotCount; ++s) {
            const int c = from[size_t(s)];
            if (c < 0)
                continue;
            widest = qMax(widest, c);
            if (types[size_t(s)] == FieldType::String)
                stringBits[s / 64] |= quint64(1) << (s % 64);
            else
                typedSlots.push_back(s);
        }
        const auto fillSlot = [&](Rec *rec, qsizetype r, int s, int c) {
            // A String field's text is laid out at its first read: it cannot fail.
            if (types[size_t(s)] == FieldType::String || storedIn(m_cells.kind(r, c), types[size_t(s)])) {
                rec->setInCells(s);
                return;
            }
            try {
                holdValue(rec, s) = conv::toStored(m_cells.value(r, c), types[size_t(s)]);
            } catch (const EConvertError &e) {
                typeMismatch(s, r, e);
            }
        };
        for (qsizetype r = 0; r < count; ++r) {
            auto rec = std::make_unique<Rec>();
            rec->id = m_nextId++;
            rec->natural = int(r);
            rec->cellRow = int(r);
            rec->v = m_block->values(std::size_t(r) * std::size_t(m_ownCount));
            const qsizetype width = m_cells.width(r);
            // A row with every mapped column takes all String bits at once. A shorter row is
            // checked slot by slot: with widest 4 and width 3, column 4's slot stays null.
            if (widest < width) {
                rec->fromCells = stringBits;
                for (const int s : typedSlots)
                    fillSlot(rec.get(), r, s, from[size_t(s)]);
            } else {
                for (int s = 0; s < m_slotCount; ++s) {
                    const int c = from[size_t(s)];
                    if (c >= 0 && c < width)
                        fillSlot(rec.get(), r, s, c);
                }
            }
            m_rows.push_back(std::move(rec));
        }
        return;
    }
    for (qsizetype r = 0; r < count; ++r) {
        QList<QVariant> &row = result.rows[r];
        auto rec = std::make_unique<Rec>();
        rec->id = m_nextId++;
        rec->natural = int(r);
        if (direct) {
            // The row list itself becomes the record's values. resize pads it with nulls or cuts
            // it to the slot count; with direct fields the slots past the columns are calculated
            // ones, so extra row values land there until calculation clears them.
            row.resize(m_slotCount);
            rec->holdOwn(std::move(row));
        } else {
            rec->holdOwn(QList<QVariant>(m_slotCount));
            for (int s = 0; s < m_slotCount; ++s) {
                const int c = from[size_t(s)];
                // A mapped column beyond the row's length leaves the slot null.
                if (c >= 0 && c < row.size())
                    rec->v[s] = std::move(row[c]);
            }
        }
        for (int s = 0; s < m_slotCount; ++s) {
            QVariant &v = rec->v[s];
            // Unmapped (calculated) slots are not converted.
            if (from[size_t(s)] < 0 || conv::isStored(v, types[size_t(s)]))
                continue;
            try {
                v = conv::toStored(v, types[size_t(s)]);
            } catch (const EConvertError &e) {
                typeMismatch(s, r, e);
            }
        }
        m_rows.push_back(std::move(rec));
    }
}

void DataSet::resolveLookups()
{
    for (Field *f : m_fieldList) {
        // Key field names resolve at open; an unknown one raises and the open fails.
        if (f->Kind() == FieldKind::Lookup)
            f->m_keyIndexes = resolveFields(f->m_def.keyFields, false);
    }
}

void DataSet::finishOpen(bool runCalc)
{
    // Active before the steps below, because calculation and filter events read through the open
    // dataset.
    m_active = true;
    m_state = DataSetState::Browse;
    try {
        resolveLookups();
        // Order matters: calculation before the filter, which may read calculated fields, and both
        // before the index, which sorts by them.
        if (runCalc)
            calcAll();
        if (m_filtered)
            filterAll();
        buildOrder();
        rebuildView(nullptr);
    } catch (...) {
        // Any failing step closes the dataset again.
        closeInternal(false);
        throw;
    }
    moveTo(m_view.empty() ? -1 : 0, true, m_view.empty());
    connectLookups();
    // Stale lookup maps of this dataset rebuild on their next use.
    ++m_generation;
    notify(PendReset);
    Q_EMIT stateChanged();
}

// The records of all but a small result are freed on a pool thread, while
// the caller goes on (usually to fetch the next result): nothing else holds
// them, and what they hold (values, texts) is safe to free from any thread.
// Some tens of records cost about what handing them over does.
void DataSet::releaseRows(std::vector<std::unique_ptr<Rec>> rows, std::shared_ptr<ValueBlock> block)
{
    constexpr std::size_t kFreeAside = 64;
    // The rows are cleared before the block leaves scope, so the block goes after its records here
    // as in the pool task.
    if (rows.size() < kFreeAside) {
        rows.clear();
        return; // the block after its records
    }
    auto aside = std::make_shared<std::vector<std::unique_ptr<Rec>>>(std::move(rows));
    QThreadPool::globalInstance()->start([aside, block = std::move(block)]() mutable {
        aside->clear();
        block.reset();
    });
}

void DataSet::Close()
{
    closeInternal(true);
}

void DataSet::closeInternal(bool notifyViews)
{
    const bool was = m_active;
    m_edit.reset();
    m_editTarget = nullptr;
    disconnectLookups();
    // An in-memory table keeps its records and layout while closed; fetched ones are released and
    // the identity layout restored.
    if (!m_memory) {
        releaseRows(std::move(m_rows), std::move(m_block));
        m_rows.clear();
        m_block.reset();
        m_cells.clear();
        m_cellFrom.clear();
        m_slotTypes.clear();
        placeEverySlot();
    }
    m_order.clear();
    m_orderValid = false;
    m_view.clear();
    m_pos = -1;
    m_bof = m_eof = true;
    m_cur = nullptr;
    m_active = false;
    m_state = DataSetState::Inactive;
    m_lookupMaps.clear();
    m_linkRestricts = false;
    m_linkedKey.clear();
    ++m_generation;
    // Fields made from columns belong to one open, so the list is rebuilt without them.
    if (!m_dynamic.empty()) {
        m_dynamic.clear();
        rebuildFieldList();
    }
    // Reopen paths pass false and notify once when done.
    if (was && notifyViews) {
        notify(PendReset);
        Q_EMIT stateChanged();
    }
}

// ---------------------------------------------------------------- events

// Puts the dataset on one record for the calculation or filter event and
// restores the cursor and state afterwards, also when the event raises.
struct DataSet::EventScope
{
    // Sets state, current record and record number for the event; the destructor restores all
    // three, also when the event raises.
    EventScope(DataSet *ds, DataSetState during, Rec *rec, int recNo)
        : ds(ds), state(ds->m_state), cur(ds->m_cur), savedRecNo(ds->m_calcRecNo)
    {
        ds->m_state = during;
        ds->m_cur = rec;
        ds->m_calcRecNo = recNo;
    }
    ~EventScope()
    {
        ds->m_state = state;
        ds->m_cur = cur;
        ds->m_calcRecNo = savedRecNo;
    }
    Q_DISABLE_COPY_MOVE(EventScope)

    DataSet *ds;
    DataSetState state;
    Rec *cur;
    int savedRecNo;
};

void DataSet::calcRecord(Rec *rec, int recNo)
{
    // A dataset event takes precedence; otherwise the factory makes a per-record function, and a
    // null one means nothing to calculate.
    if (!m_onCalc) {
        if (!m_onCalcRecord)
            return;
        const RecordCalcFunction calc = m_onCalcRecord(*this);
        if (!calc)
            return;
        // Calculated slots start null, so a value the function skips does not survive from before.
        for (const int slot : m_calcSlots)
            setSlot(rec, slot, QVariant());
        // The record is calculated on this thread alone, so its lock only satisfies RecordCalc.
        std::mutex lookups;
        RecordCalc one(this, rec, recNo, &lookups);
        calc(one);
        return;
    }
    for (const int slot : m_calcSlots)
        setSlot(rec, slot, QVariant());
    EventScope scope(this, DataSetState::CalcFields, rec, recNo);
    m_onCalc(*this);
}

// The record calculation over every record, in ranges on several threads when
// there are enough of them. Each record is written only by the range that holds
// it; the first failing record in arrival order is reported, as a pass in order
// would have stopped there.
void DataSet::calcAllRecords()
{
    // The factory is called once, and its function runs on several threads at once over different
    // records.
    const RecordCalcFunction calc = m_onCalcRecord(*this);
    if (!calc)
        return;
    // Short ranges, so that the calling thread never waits long for a helper
    // that started late; a result below a few hundred records runs here alone.
    constexpr std::size_t kChunk = 32;
    const std::size_t count = m_rows.size();
    // Lookup reads share each source's lazily built key map, so RecordCalc serializes them with
    // this lock.
    std::mutex lookups;
    std::mutex failures;
    std::size_t failedAt = count;
    std::exception_ptr failure;
    // A record just filled from cells holds nothing yet in these slots; one
    // from a list may (a row longer than its columns).
    const bool fresh = m_block != nullptr;
    forChunks(count, kChunk, chunkHelpers(count, kChunk), [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            try {
                Rec *rec = m_rows[i].get();
                if (!fresh) {
                    for (const int slot : m_calcSlots) {
                        // Only slots that already hold something are cleared.
                        if (heldValue(rec, slot).isValid() || rec->inCells(slot))
                            setSlot(rec, slot, QVariant());
                    }
                }
                RecordCalc one(this, rec, int(i) + 1, &lookups);
                calc(one);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failures);
                // The lowest index wins: ranges failing at records 41 and 11 report record 11.
                if (i < failedAt) {
                    failedAt = i;
                    failure = std::current_exception();
                }
                return; // the rest of this range comes after the failure
            }
        }
    });
    if (!failure)
        return;
    try {
        // An exception that is not a std::exception leaves here unchanged.
        std::rethrow_exception(failure);
    } catch (const std::exception &e) {
        raise(DataError::CalcFailed,
              QStringLiteral("Calculation of record %1 failed: %2").arg(failedAt + 1).arg(errorText(e)));
    }
}

void DataSet::calcAll()
{
    if (!m_onCalc) {
        if (m_onCalcRecord)
            calcAllRecords();
        return;
    }
    // The dataset event runs on this thread, record numbers 1-based in arrival order.
    for (size_t i = 0; i < m_rows.size(); ++i) {
        try {
            calcRecord(m_rows[i].get(), int(i) + 1);
        } catch (const std::exception &e) {
            raise(DataError::CalcFailed,
                  QStringLiteral("Calculation of record %1 failed: %2").arg(i + 1).arg(errorText(e)));
        }
    }
}

bool DataSet::filterRecord(Rec *rec)
{
    if (!m_onFilter)
        return true;
    // The record number given to the event is its arrival position plus one.
    EventScope scope(this, DataSetState::Filter, rec, rec->natural + 1);
    return m_onFilter(*this);
}

void DataSet::filterAll()
{
    for (auto &rec : m_rows) {
        try {
            // The verdict is stored; rebuildView reads it.
            rec->filterOk = filterRecord(rec.get());
        } catch (const std::exception &e) {
            raise(DataError::FilterFailed, QStringLiteral("Filter of record %1 failed: %2")
                                               .arg(rec->natural + 1).arg(errorText(e)));
        }
    }
}

// ---------------------------------------------------------------- record calculation

// A field of another dataset has no slot in this record.
static void checkOwner(const DataSet *dataSet, const Field &field)
{
    // A field of another dataset has no slot in this record.
    if (field.Owner() != dataSet)
        throw DataSetError(DataError::FieldNotFound,
                           QStringLiteral("Field '%1' is not a field of this dataset").arg(field.FieldName()));
}

FieldText RecordCalc::Text(const Field &field) const
{
    checkOwner(m_dataSet, field);
    // Lookup fields read shared key maps, so they take the lock; the record's own fields are
    // touched only by this thread.
    if (field.Kind() == FieldKind::Lookup) {
        const std::lock_guard<std::mutex> lock(*m_lookups);
        return m_dataSet->textOf(m_rec, field);
    }
    return m_dataSet->textOf(m_rec, field);
}

QVariant RecordCalc::Value(const Field &field) const
{
    checkOwner(m_dataSet, field);
    if (field.Kind() == FieldKind::Lookup) {
        const std::lock_guard<std::mutex> lock(*m_lookups);
        return m_dataSet->valueOf(m_rec, field);
    }
    return m_dataSet->valueOf(m_rec, field);
}

int RecordCalc::writableSlot(const Field &field) const
{
    // The checks of Field::SetValue and of a write in the calculation event.
    checkOwner(m_dataSet, field);
    // The same refusals as a write inside the calculation event: lookups are read-only, and Data
    // fields need edit mode.
    if (field.Kind() == FieldKind::Lookup)
        m_dataSet->raise(DataError::ReadOnly, QStringLiteral("Field '%1' cannot be modified").arg(field.FieldName()));
    if (field.Kind() == FieldKind::Data)
        m_dataSet->raise(DataError::NotEditing, QStringLiteral("Dataset not in edit or insert mode"));
    return field.m_slot;
}

inline void RecordCalc::put(int slot, QVariant value)
{
    m_dataSet->setSlot(m_rec, slot, std::move(value));
}

void RecordCalc::SetValue(const Field &field, QVariant value)
{
    const int slot = writableSlot(field);
    // A null variant of any type becomes an invalid QVariant; conversion may throw EConvertError.
    if (value.isNull())
        value = QVariant();
    else if (!conv::isStored(value, field.DataType()))
        value = conv::toStored(value, field.DataType());
    put(slot, std::move(value));
}

// A text, a double and a 64-bit integer are never null, and they are the
// stored forms of a text field, of a number or date field and of an integer
// field; any other field converts them as SetValue does.
void RecordCalc::SetAsString(const Field &field, const QString &text)
{
    if (field.DataType() != FieldType::String)
        return SetValue(field, QVariant(text));
    put(writableSlot(field), QVariant(text));
}

void RecordCalc::SetAsFloat(const Field &field, double value)
{
    if (field.DataType() != FieldType::Float && field.DataType() != FieldType::DateTime)
        return SetValue(field, QVariant(value));
    put(writableSlot(field), QVariant(value));
}

void RecordCalc::SetAsInteger(const Field &field, qint64 value)
{
    if (field.DataType() != FieldType::Integer && field.DataType() != FieldType::LargeInt)
        return SetValue(field, QVariant(value));
    put(writableSlot(field), QVariant(value));
}

void DataSet::SetOnFilterRecord(FilterRecordEvent event)
{
    m_onFilter = std::move(event);
    // A closed or unfiltered dataset only keeps the event for later.
    if (!m_active || !m_filtered)
        return;
    checkBrowseMode();
    try {
        filterAll();
    } catch (...) {
        // A failing filter turns filtering off and shows every record before the error leaves.
        m_filtered = false;
        rebuildView(nullptr);
        moveTo(m_view.empty() ? -1 : 0, true, m_view.empty());
        notify(PendReset);
        throw;
    }
    rebuildView(nullptr);
    moveTo(m_view.empty() ? -1 : 0, true, m_view.empty());
    notify(PendReset);
}

void DataSet::SetFiltered(bool filtered)
{
    if (filtered == m_filtered)
        return;
    // A closed dataset applies the flag at open.
    if (!m_active) {
        m_filtered = filtered;
        return;
    }
    checkBrowseMode();
    m_filtered = filtered;
    // Turning filtering off runs no event: the view just stops checking filterOk.
    if (filtered) {
        try {
            filterAll();
        } catch (...) {
            m_filtered = false; // the view was unfiltered and stays so
            throw;
        }
    }
    rebuildView(nullptr);
    moveTo(m_view.empty() ? -1 : 0, true, m_view.empty());
    notify(PendReset);
}

// ---------------------------------------------------------------- order and view

void DataSet::AddIndex(const QString &name, const QString &fields, IndexOptions options)
{
    for (IndexDef &def : m_indexDefs) {
        // A name already defined, whatever its case, is replaced; the order of an open dataset
        // does not change until the index is selected again.
        if (def.name.compare(name, Qt::CaseInsensitive) == 0) {
            def.fields = fields;
            def.options = options;
            return;
        }
    }
    m_indexDefs.push_back({name, fields, options});
}

std::vector<DataSet::SortCol> DataSet::indexColumns() const
{
    // A selected index name wins over the field names, and only a named index brings options; no
    // fields at all means arrival order.
    QString fields = m_indexFieldNames;
    IndexOptions options;
    if (!m_indexName.isEmpty()) {
        const auto it = std::find_if(m_indexDefs.begin(), m_indexDefs.end(), [this](const IndexDef &d) {
            return d.name.compare(m_indexName, Qt::CaseInsensitive) == 0;
        });
        if (it == m_indexDefs.end())
            raise(DataError::InvalidIndex, QStringLiteral("Index '%1' not found").arg(m_indexName));
        fields = it->fields;
        options = it->options;
    }
    std::vector<SortCol> cols;
    for (int i : resolveFields(fields, true))
        cols.push_back({i, options.testFlag(IndexOption::CaseInsensitive), options.testFlag(IndexOption::Descending)});
    return cols;
}

// An index whose fields the current field list lacks (a reopen with other
// columns) leaves the records in arrival order; the setters refuse such an
// index on an open dataset.
void DataSet::buildOrder()
{
    // Resolution errors are swallowed here only; the setters report them.
    std::vector<SortCol> cols;
    try {
        cols = indexColumns();
    } catch (const DataSetError &) {
        cols.clear();
    }
    buildOrder(cols);
}

// The keys of one index field over all records, read once: numbers straight
// from the stored value or the fetched cell, texts as collator keys.
order::Column DataSet::orderColumn(const SortCol &col) const
{
    // Reading texts through slotValue lays out every record's text of this field.
    const Field &f = *m_fieldList[size_t(col.field)];
    const FieldType type = f.DataType();
    const int slot = f.m_slot;
    const size_t n = m_rows.size();
    order::Column k;
    k.text = type == FieldType::String;
    k.descending = col.descending;
    std::vector<char> null(n, 0);
    bool anyNull = false;
    if (k.text) {
        const QCollator &collator = textCollator(col.caseInsensitive);
        k.texts.reserve(n);
        // Equal texts share one key, so that a field of few values (an
        // industry, a market) costs a key per value rather than per record; a
        // field whose first texts are nearly all different stops looking.
        constexpr qsizetype kProbe = 64, kMostlyDistinct = 48;
        QHash<QString, qsizetype> seen;
        bool share = true;
        for (size_t i = 0; i < n; ++i) {
            const QVariant &v = slotValue(m_rows[i].get(), slot);
            const QString *s = conv::heldAs<QString>(v);
            QString converted;
            if (!s) {
                if (v.isNull()) {
                    null[i] = 1;
                    anyNull = true;
                    continue;
                }
                converted = v.toString();
                s = &converted;
            }
            if (share) {
                const auto it = seen.constFind(*s);
                if (it != seen.constEnd()) {
                    QCollatorSortKey same = k.texts[size_t(*it)]; // shared, not copied
                    k.texts.push_back(std::move(same));
                    continue;
                }
                seen.insert(*s, qsizetype(k.texts.size()));
            }
            k.texts.push_back(collator.sortKey(*s));
            if (share && qsizetype(k.texts.size()) == kProbe && seen.size() > kMostlyDistinct) {
                share = false;
                seen.clear();
            }
        }
    } else {
        const bool real = type == FieldType::Float || type == FieldType::DateTime;
        const bool boolean = type == FieldType::Boolean;
        // The cells column of the slot, or -1 for a slot without cells.
        const int cellCol = size_t(slot) < m_cellFrom.size() ? m_cellFrom[size_t(slot)] : -1;
        k.words.resize(n);
        for (size_t i = 0; i < n; ++i) {
            const Rec *rec = m_rows[i].get();
            if (rec->inCells(slot)) {
                // A number still in the cells is read there, without a QVariant.
                if (m_cells.kind(rec->cellRow, cellCol) == CellKind::Null) {
                    null[i] = 1;
                    anyNull = true;
                } else if (real) {
                    k.words[i] = order::wordOf(m_cells.real(rec->cellRow, cellCol));
                } else if (boolean) {
                    // Booleans sort as 0 and 1.
                    k.words[i] = order::wordOf(qint64(m_cells.integer(rec->cellRow, cellCol) != 0 ? 1 : 0));
                } else {
                    k.words[i] = order::wordOf(m_cells.integer(rec->cellRow, cellCol));
                }
                continue;
            }
            const QVariant &v = heldValue(rec, slot);
            if (real) {
                if (const double *x = conv::heldAs<double>(v)) {
                    k.words[i] = order::wordOf(*x);
                    continue;
                }
            } else if (boolean) {
                if (const bool *x = conv::heldAs<bool>(v)) {
                    k.words[i] = order::wordOf(qint64(*x ? 1 : 0));
                    continue;
                }
            } else if (const qint64 *x = conv::heldAs<qint64>(v)) {
                k.words[i] = order::wordOf(*x);
                continue;
            }
            // Not the stored form: null, or converted as a QVariant converts it.
            if (v.isNull()) {
                null[i] = 1;
                anyNull = true;
            } else if (real) {
                k.words[i] = order::wordOf(v.toDouble());
            } else if (boolean) {
                k.words[i] = order::wordOf(qint64(v.toBool() ? 1 : 0));
            } else {
                k.words[i] = order::wordOf(v.toLongLong());
            }
        }
    }
    // The null flags are kept only when some record is null.
    if (anyNull)
        k.null = std::move(null);
    return k;
}

void DataSet::buildOrder(const std::vector<SortCol> &cols)
{
    const size_t n = m_rows.size();
    m_order.resize(n);
    // No index: arrival order.
    if (cols.empty()) {
        for (size_t i = 0; i < n; ++i)
            m_order[i] = m_rows[i].get();
        m_orderValid = true;
        return;
    }
    std::vector<order::Column> keys;
    keys.reserve(cols.size());
    for (const SortCol &col : cols)
        keys.push_back(orderColumn(col));
    // idx gives, for each sorted position, the record's index in m_rows.
    const std::vector<int> idx = order::stableOrder(keys, n);
    for (size_t i = 0; i < n; ++i)
        m_order[i] = m_rows[size_t(idx[i])].get();
    m_orderValid = true;
}

void DataSet::SetIndexName(const QString &name)
{
    const QString oldName = m_indexName, oldFields = m_indexFieldNames;
    m_indexName = name;
    // A name and field names exclude each other: setting one clears the other.
    m_indexFieldNames.clear();
    if (!m_active)
        return;
    checkBrowseMode();
    // The current record stays current after re-sorting when it is still shown.
    const Rec *keep = m_pos >= 0 ? m_view[size_t(m_pos)] : nullptr;
    std::vector<SortCol> cols;
    try {
        cols = indexColumns();
    } catch (...) {
        // A bad name restores both settings, leaving the order as it was.
        m_indexName = oldName;
        m_indexFieldNames = oldFields;
        throw;
    }
    buildOrder(cols);
    rebuildView(keep);
    notify(PendReset);
}

void DataSet::SetIndexFieldNames(const QString &fields)
{
    const QString oldName = m_indexName, oldFields = m_indexFieldNames;
    m_indexFieldNames = fields;
    // Setting field names clears the index name, as SetIndexName clears the field names.
    m_indexName.clear();
    if (!m_active)
        return;
    checkBrowseMode();
    const Rec *keep = m_pos >= 0 ? m_view[size_t(m_pos)] : nullptr;
    std::vector<SortCol> cols;
    try {
        cols = indexColumns();
    } catch (...) {
        m_indexName = oldName;
        m_indexFieldNames = oldFields;
        throw;
    }
    buildOrder(cols);
    rebuildView(keep);
    notify(PendReset);
}

QList<int> DataSet::detailIndexes(int count) const
{
    // Explicit detail fields win; otherwise the first `count` index fields: master fields A;B with
    // index X;Y;Z compare against X and Y.
    if (!m_detailFields.isEmpty())
        return resolveFields(m_detailFields, false);
    QList<int> out;
    for (const SortCol &col : indexColumns()) {
        if (out.size() == count)
            break;
        out.append(col.field);
    }
    return out;
}

// The master's key in its current record; false when the link is off.
// An open master without a current record gives an empty key, which no
// record matches.
bool DataSet::masterKey(QList<QVariant> *key) const
{
    key->clear();
    const DataSet *master = m_master.data();
    // No master, a closed master, or no master fields switch the link off.
    if (!master || !master->m_active || splitNames(m_masterFields).isEmpty())
        return false;
    const QList<int> fields = master->resolveFields(m_masterFields, false);
    // The fields are resolved first, so a misspelt name raises even without a current record.
    if (master->m_pos < 0)
        return true;
    const Rec *rec = master->m_view[size_t(master->m_pos)];
    for (int i : fields)
        key->append(master->valueOf(rec, *master->m_fieldList[size_t(i)]));
    return true;
}

void DataSet::rebuildView(const Rec *keep)
{
    if (!m_orderValid)
        buildOrder();
    QList<QVariant> key;
    bool restricts = false;
    QList<int> detail;
    try {
        restricts = masterKey(&key);
        // With fewer detail fields than key parts the link is off and every record shows.
        if (restricts && !key.isEmpty()) {
            detail = detailIndexes(int(key.size()));
            if (detail.size() != key.size())
                restricts = false; // no detail field to compare with: the link is off
        }
    } catch (...) {
        // A master whose fields do not resolve shows no detail records.
        restricts = true;
        key.clear();
    }
    m_linkRestricts = restricts;
    m_linkedKey = key;

    QStringList keyTexts;
    // Key texts are made once, not per record.
    for (const QVariant &v : std::as_const(key))
        keyTexts.append(conv::keyText(v));

    m_view.clear();
    if (!m_filtered && !restricts) {
        m_view = m_order;
    } else if (!(restricts && key.isEmpty())) {
        m_view.reserve(m_order.size());
        for (Rec *rec : m_order) {
            if (m_filtered && !rec->filterOk)
                continue;
            if (restricts) {
                bool match = true;
                for (qsizetype i = 0; i < detail.size() && match; ++i) {
                    const QVariant v = valueOf(rec, *m_fieldList[size_t(detail[i])]);
                    // A null matches only a null; other values compare by key text.
                    if (v.isNull() || key[i].isNull())
                        match = v.isNull() && key[i].isNull();
                    else
                        match = conv::keyText(v) == keyTexts[i];
                }
                if (!match)
                    continue;
            }
            m_view.push_back(rec);
        }
    }
    ++m_generation;

    // The kept record stays current if still shown; otherwise the first record is current, with
    // bof set.
    m_pos = -1;
    if (keep) {
        const auto it = std::find(m_view.begin(), m_view.end(), keep);
        if (it != m_view.end()) {
            m_pos = int(it - m_view.begin());
            m_bof = m_eof = false;
        }
    }
    if (m_pos < 0) {
        m_pos = m_view.empty() ? -1 : 0;
        m_bof = true;
        m_eof = m_view.empty();
    }
    syncCurrent();
}

// ---------------------------------------------------------------- master/detail

void DataSet::SetMasterSource(DataSet *master)
{
    // A dataset cannot be its own master.
    if (master == this)
        raise(DataError::WrongState, QStringLiteral("A dataset cannot be its own master"));
    // Signals of an earlier master no longer reach this dataset.
    for (const auto &c : std::as_const(m_masterConnections))
        disconnect(c);
    m_masterConnections.clear();
    m_master = master;
    connectMaster();
    relinkMaster();
}

void DataSet::connectMaster()
{
    if (!m_master)
        return;
    m_masterConnections.append(connect(m_master, &DataSet::dataReset, this, [this] { relinkMaster(); }));
    m_masterConnections.append(connect(m_master, &DataSet::currentChanged, this, [this] { relinkMaster(); }));
    // A destroyed master turns the link off.
    m_masterConnections.append(connect(m_master, &QObject::destroyed, this, [this] {
        m_master = nullptr;
        relinkMaster();
    }));
}

void DataSet::SetMasterFields(const QString &fields)
{
    // An active master raises at once for a misspelt name; an inactive one is checked when
    // linking.
    if (m_master && m_master->m_active)
        m_master->resolveFields(fields, false); // raise at once for a misspelt name
    m_masterFields = fields;
    if (!m_active)
        return;
    // A pending edit is posted before the view changes.
    checkBrowseMode();
    rebuildView(nullptr);
    notify(PendReset);
}

void DataSet::SetDetailFields(const QString &fields)
{
    if (m_active)
        resolveFields(fields, false);
    m_detailFields = fields;
    if (!m_active)
        return;
    checkBrowseMode();
    rebuildView(nullptr);
    notify(PendReset);
}

// Follows the master's moves; a move within records of the same key changes nothing.
void DataSet::relinkMaster()
{
    if (!m_active)
        return;
    QList<QVariant> key;
    bool restricts = false;
    try {
        restricts = masterKey(&key);
    } catch (...) {
        restricts = true;
        key.clear();
    }
    // A master move between records of the same key keeps this view and position.
    if (restricts == m_linkRestricts && key == m_linkedKey)
        return;
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert) {
        // A pending edit is posted; if that fails, the edit is dropped.
        try {
            Post();
        } catch (...) {
            Cancel();
        }
    }
    rebuildView(nullptr);
    notify(PendReset);
}

// ---------------------------------------------------------------- lookups

void DataSet::connectLookups()
{
    disconnectLookups();
    QList<DataSet *> sources;
    // Each distinct other source is connected once; self-lookups are excluded.
    for (const Field *f : m_fieldList) {
        DataSet *src = f->m_def.lookupDataSet.data();
        if (f->Kind() == FieldKind::Lookup && src && src != this && !sources.contains(src))
            sources.append(src);
    }
    for (DataSet *src : std::as_const(sources)) {
        // A changed source only repaints values; its own key maps rebuild by its own generation.
        const auto changed = [this] {
            if (m_active)
                notify(PendValues);
        };
        m_lookupConnections.append(connect(src, &DataSet::dataReset, this, changed));
        m_lookupConnections.append(connect(src, &DataSet::rowChanged, this, changed));
    }
}

void DataSet::disconnectLookups()
{
    for (const auto &c : std::as_const(m_lookupConnections))
        disconnect(c);
    m_lookupConnections.clear();
}

QVariant DataSet::Lookup(const QString &keyFields, const QVariant &keyValue, const QString &resultFields) const
{
    return Lookup(keyFields, QVariantList{keyValue}, resultFields);
}

QVariant DataSet::Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields) const
{
    if (!m_active)
        return QVariant();
    QString key;
    for (qsizetype i = 0; i < keyValues.size(); ++i) {
        // A null key part finds nothing.
        if (keyValues.at(i).isNull())
            return QVariant();
        if (i > 0)
            key.append(kKeySeparator);
        key.append(conv::keyText(keyValues.at(i)));
    }
    // An unknown result field raises even when the key finds nothing.
    const QList<int> results = resolveFields(resultFields, false);
    const Rec *hit = findByKey(keyFields, key);
    if (!hit)
        return QVariant();
    // One result field gives its value; "Name;Price" gives a list of two.
    if (results.size() == 1)
        return valueOf(hit, *m_fieldList[size_t(results.first())]);
    QVariantList out;
    for (int i : results)
        out.append(valueOf(hit, *m_fieldList[size_t(i)]));
    return out;
}

// ---------------------------------------------------------------- navigation

void DataSet::syncCurrent()
{
    // In edit, insert and event states m_cur keeps what was set (the buffer or the event's
    // record).
    if (m_state == DataSetState::Browse || m_state == DataSetState::Inactive)
        m_cur = m_pos >= 0 ? m_view[size_t(m_pos)] : nullptr;
}

void DataSet::moveTo(int pos, bool bof, bool eof)
{
    m_pos = pos;
    m_bof = bof;
    m_eof = eof;
    syncCurrent();
    // Views learn of every move, also to the same position.
    notify(PendCurrent);
}

void DataSet::checkBrowseMode()
{
    checkActive();
    switch (m_state) {
    case DataSetState::Edit:
    case DataSetState::Insert:
        // A pending edit is posted, so RequiredField or a calculation error can leave here.
        Post();
        break;
    case DataSetState::CalcFields:
    case DataSetState::Filter:
        // Moving inside an event would change the record the event reads.
        raise(DataError::WrongState, QStringLiteral("Cannot move or change the dataset inside its calculation or filter event"));
    default:
        break;
    }
}

void DataSet::First()
{
    checkBrowseMode();
    moveTo(m_view.empty() ? -1 : 0, true, m_view.empty());
}

void DataSet::Last()
{
    checkBrowseMode();
    moveTo(int(m_view.size()) - 1, m_view.empty(), true);
}

void DataSet::Next()
{
    checkBrowseMode();
    // At the last record only eof is set: no move and no signal.
    if (m_pos + 1 < int(m_view.size()))
        moveTo(m_pos + 1, false, false);
    else
        m_eof = true;
}

void DataSet::Prior()
{
    checkBrowseMode();
    if (m_pos > 0)
        moveTo(m_pos - 1, false, false);
    else
        m_bof = true;
}

int DataSet::MoveBy(int distance)
{
    // Counts real moves: from record 8 of 10, MoveBy(5) moves twice, sets eof on the third try and
    // returns 2.
    int moved = 0;
    for (; distance > 0 && !m_eof; --distance) {
        const int before = m_pos;
        Next();
        moved += m_pos != before ? 1 : 0;
    }
    for (; distance < 0 && !m_bof; ++distance) {
        const int before = m_pos;
        Prior();
        moved -= m_pos != before ? 1 : 0;
    }
    return moved;
}

int DataSet::RecNo() const
{
    // Inside an event, the number of the record being processed; otherwise 1-based position, 0
    // when empty.
    if (m_state == DataSetState::CalcFields || m_state == DataSetState::Filter)
        return m_calcRecNo;
    return m_pos + 1;
}

bool DataSet::SetRecNo(int recNo)
{
    checkBrowseMode();
    // Out of range returns false without moving.
    if (recNo < 1 || recNo > int(m_view.size()))
        return false;
    moveTo(recNo - 1, false, false);
    return true;
}

bool DataSet::Locate(const QString &fields, const QVariant &value, LocateOptions options)
{
    return Locate(fields, QVariantList{value}, options);
}

bool DataSet::Locate(const QString &fields, const QVariantList &values, LocateOptions options)
{
    checkBrowseMode();
    const QList<int> idx = resolveFields(fields, false);
    // Each field needs exactly one value.
    if (idx.size() != values.size())
        raise(DataError::FieldNotFound, QStringLiteral("Locate needs one value per field of '%1'").arg(fields));
    const Qt::CaseSensitivity cs =
        options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const bool partial = options.testFlag(LocateOption::PartialKey);

    // Each wanted value in the form of its field, once.
    struct Want
    {
        const Field *field;
        bool text;
        bool null;
        bool valid;
        QString s;
        QVariant v;
    };
    std::vector<Want> wants;
    for (qsizetype i = 0; i < idx.size(); ++i) {
        const Field *f = m_fieldList[size_t(idx[i])];
        // Wanted values are converted once, not per record: texts as text, others to their field's
        // stored form.
        Want w{f, f->DataType() == FieldType::String, values[i].isNull(), true, {}, {}};
        if (w.text) {
            w.s = conv::toText(values[i], FieldType::String);
        } else if (!w.null) {
            try {
                w.v = conv::toStored(values[i], f->DataType());
                w.null = w.v.isNull();
            } catch (const EConvertError &) {
                // A text that is no number matches no number.
                w.valid = false; // a text that is no number matches no number
            }
        }
        wants.push_back(std::move(w));
    }
    // An unconvertible value fails without scanning.
    for (const Want &w : wants) {
        if (!w.valid)
            return false;
    }

    for (size_t r = 0; r < m_view.size(); ++r) {
        const Rec *rec = m_view[r];
        bool match = true;
        for (const Want &w : wants) {
            const QVariant v = valueOf(rec, *w.field);
            if (w.null) {
                match = v.isNull();
            } else if (v.isNull()) {
                match = false;
            } else if (w.text) {
                const QString s = v.toString();
                match = partial ? s.startsWith(w.s, cs) : s.compare(w.s, cs) == 0;
            } else {
                // Non-text values compare by key text.
                match = conv::keyText(v) == conv::keyText(w.v);
            }
            if (!match)
                break;
        }
        if (match) {
            // Moves to the first match in view order.
            moveTo(int(r), false, false);
            return true;
        }
    }
    return false;
}

Bookmark DataSet::GetBookmark() const
{
    // While editing, the bookmark is of the edited record.
    if (m_state == DataSetState::Edit && m_editTarget)
        return Bookmark{m_editTarget->id};
    if (m_pos < 0)
        return {};
    return Bookmark{m_view[size_t(m_pos)]->id};
}

bool DataSet::GotoBookmark(Bookmark bookmark)
{
    checkBrowseMode();
    if (!bookmark.isValid())
        return false;
    for (size_t r = 0; r < m_view.size(); ++r) {
        // Ids come from m_nextId, which fillRows and Post only increase, so a reloaded record gets
        // a new id and an old bookmark no longer finds it.
        if (m_view[r]->id == bookmark.id) {
            moveTo(int(r), false, false);
            return true;
        }
    }
    return false;
}

bool DataSet::BookmarkValid(Bookmark bookmark) const
{
    return bookmark.isValid() && std::any_of(m_view.begin(), m_view.end(),
                                             [&bookmark](const Rec *r) { return r->id == bookmark.id; });
}

// ---------------------------------------------------------------- notifications

void DataSet::notify(int what, int row)
{
    if (m_disableCount > 0) {
        m_pending |= what;
        return;
    }
    // A reset replaces every other signal.
    if (what & PendReset) {
        Q_EMIT dataReset();
        return;
    }
    if (what & PendValues) {
        // A row-level values change names its row; otherwise all values changed.
        if (row >= 0)
            Q_EMIT rowChanged(row);
        else
            Q_EMIT valuesChanged();
    }
    if (what & PendCurrent)
        Q_EMIT currentChanged();
}

void DataSet::DisableControls()
{
    ++m_disableCount;
}

void DataSet::EnableControls()
{
    // An unmatched call is ignored; only the last matching call sends what was gathered.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount > 0)
        return;
    const int pending = std::exchange(m_pending, 0);
    if (pending & PendReset) {
        Q_EMIT dataReset();
        return;
    }
    // Row-level changes gathered while disabled come out as one valuesChanged.
    if (pending & PendValues)
        Q_EMIT valuesChanged();
    if (pending & PendCurrent)
        Q_EMIT currentChanged();
}

void DataSet::setState(DataSetState state)
{
    if (m_state == state)
        return;
    m_state = state;
    // The current record is synced before listeners hear of the state.
    syncCurrent();
    Q_EMIT stateChanged();
}

// ---------------------------------------------------------------- editing

void DataSet::renumber()
{
    // natural is each record's index in m_rows; Delete and Insert rely on that.
    for (size_t i = 0; i < m_rows.size(); ++i)
        m_rows[i]->natural = int(i);
}

void DataSet::Append()
{
    checkBrowseMode();
    if (m_readOnly)
        raise(DataError::ReadOnly, QStringLiteral("Cannot modify a read-only dataset"));
    // The new record has no cells row, so every slot reads from its own values or `left`.
    m_edit = std::make_unique<Rec>();
    m_edit->holdOwn(QList<QVariant>(m_ownCount));
    m_editTarget = nullptr;
    // Posted at the end of the arrival order.
    m_insertAt = int(m_rows.size());
    // Set before setState too, so stateChanged listeners see the new record as current.
    m_cur = m_edit.get();
    setState(DataSetState::Insert);
    m_cur = m_edit.get();
}

void DataSet::Insert()
{
    checkBrowseMode();
    if (m_readOnly)
        raise(DataError::ReadOnly, QStringLiteral("Cannot modify a read-only dataset"));
    m_edit = std::make_unique<Rec>();
    m_edit->holdOwn(QList<QVariant>(m_ownCount));
    m_editTarget = nullptr;
    // Goes before the current record in arrival order, or at the end when there is none.
    m_insertAt = m_pos >= 0 ? m_view[size_t(m_pos)]->natural : int(m_rows.size());
    setState(DataSetState::Insert);
    m_cur = m_edit.get();
}

void DataSet::Edit()
{
    checkActive();
    // Already editing or inserting: nothing changes.
    if (m_state == DataSetState::Edit || m_state == DataSetState::Insert)
        return;
    checkBrowseMode();
    if (m_readOnly)
        raise(DataError::ReadOnly, QStringLiteral("Cannot modify a read-only dataset"));
    if (m_pos < 0)
        raise(DataError::NoRecord, QStringLiteral("Cannot perform this operation on an empty dataset"));
    m_editTarget = m_view[size_t(m_pos)];
    // The original stays untouched until Post.
    m_edit = copyOf(*m_editTarget);
    setState(DataSetState::Edit);
    m_cur = m_edit.get();
}

void DataSet::Post()
{
    checkActive();
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        raise(DataError::NotEditing, QStringLiteral("Dataset not in edit or insert mode"));
    for (const Field *f : m_fieldList) {
        // Only Data fields are checked for Required.
        if (f->Required() && f->Kind() == FieldKind::Data && slotValue(m_edit.get(), f->m_slot).isNull())
            raise(DataError::RequiredField, QStringLiteral("Field '%1' must have a value").arg(f->FieldName()));
    }
    const bool inserting = m_state == DataSetState::Insert;
    const int recNo = inserting ? m_insertAt + 1 : m_editTarget->natural + 1;
    const DataSetState editState = m_state;
    bool accepted = true;
    try {
        // The record is recalculated and refiltered before it lands.
        calcRecord(m_edit.get(), recNo);
        if (m_filtered)
            accepted = filterRecord(m_edit.get());
    } catch (const std::exception &e) {
        // On failure the buffer stays current in its edit state, so the caller may correct it and
        // post again or cancel.
        m_state = editState;
        m_cur = m_edit.get();
        raise(DataError::CalcFailed, QStringLiteral("Post failed: %1").arg(errorText(e)));
    }

    Rec *target = nullptr;
    if (inserting) {
        std::unique_ptr<Rec> rec = std::move(m_edit);
        rec->id = m_nextId++;
        target = rec.get();
        // Clamped to the present record count.
        const int at = std::clamp(m_insertAt, 0, int(m_rows.size()));
        m_rows.insert(m_rows.begin() + at, std::move(rec));
        renumber();
    } else {
        target = m_editTarget;
        // The own values move onto the target; its `left` array and cell bits are replaced by the
        // buffer's.
        std::move(m_edit->v, m_edit->v + m_ownCount, target->v);
        target->left = std::move(m_edit->left);
        target->fromCells = m_edit->fromCells;
        m_edit.reset();
    }
    target->filterOk = accepted;
    m_editTarget = nullptr;
    m_state = DataSetState::Browse;

    const std::vector<Rec *> before = m_view;
    const int oldPos = m_pos;
    // The whole order is rebuilt: the posted values may move the record.
    m_orderValid = false;
    rebuildView(target);
    // A posted record the filter or link now excludes leaves the view, and the cursor stays near
    // its old place.
    if (m_view.empty() || m_view[size_t(std::max(m_pos, 0))] != target) {
        // The posted record left the view: stay near where it was.
        if (!m_view.empty()) {
            m_pos = std::clamp(oldPos, 0, int(m_view.size()) - 1);
            m_bof = m_eof = false;
        }
        syncCurrent();
    }
    ++m_generation;
    Q_EMIT stateChanged();
    // Same records in the same order: a row-level change; otherwise a reset.
    if (before == m_view)
        notify(PendValues | PendCurrent, m_pos);
    else
        notify(PendReset);
}

void DataSet::Cancel()
{
    if (m_state != DataSetState::Edit && m_state != DataSetState::Insert)
        return;
    const bool editing = m_state == DataSetState::Edit;
    m_edit.reset();
    m_editTarget = nullptr;
    setState(DataSetState::Browse);
    // An Insert needs no row notice: the new record was never shown.
    if (editing)
        notify(PendValues, m_pos);
}

void DataSet::Delete()
{
    checkActive();
    // In Insert state, Delete drops the new record instead.
    if (m_state == DataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_readOnly)
        raise(DataError::ReadOnly, QStringLiteral("Cannot modify a read-only dataset"));
    // Pending edits are discarded, not posted, before deleting.
    Cancel();
    if (m_state != DataSetState::Browse)
        checkBrowseMode();
    if (m_pos < 0)
        raise(DataError::NoRecord, QStringLiteral("Cannot perform this operation on an empty dataset"));
    Rec *rec = m_view[size_t(m_pos)];
    m_view.erase(m_view.begin() + m_pos);
    m_order.erase(std::find(m_order.begin(), m_order.end(), rec));
    // natural is the record's index in m_rows (kept by renumber), so this erase frees it.
    m_rows.erase(m_rows.begin() + rec->natural); // frees rec
    renumber();
    ++m_generation;
    const int n = int(m_view.size());
    // The next record takes the position; deleting the last makes the new last current with eof
    // set.
    if (n == 0)
        m_pos = -1, m_bof = m_eof = true;
    else if (m_pos >= n)
        m_pos = n - 1, m_bof = false, m_eof = true;
    else
        m_bof = m_eof = false;
    syncCurrent();
    notify(PendReset);
}

void DataSet::EmptyDataSet()
{
    // Also empties a closed in-memory table's kept records.
    Cancel();
    m_rows.clear();
    m_block.reset();
    m_order.clear();
    m_view.clear();
    ++m_generation;
    if (!m_active)
        return;
    moveTo(-1, true, true);
    notify(PendReset);
}

void DataSet::AppendRecord(const QVariantList &values)
{
    Append();
    try {
        qsizetype i = 0;
        // Values go to the Data fields in field-list order: with fields Name (data), Total
        // (calculated) and Qty (data), {"x", 3} sets Name and Qty. Extra values are ignored, and
        // missing ones leave fields null.
        for (Field *f : m_fieldList) {
            if (f->Kind() != FieldKind::Data)
                continue;
            if (i >= values.size())
                break;
            f->SetValue(values.at(i++));
        }
        Post();
    } catch (...) {
        // Any failure drops the new record before the error leaves.
        Cancel();
        throw;
    }
}

} // namespace qdata
