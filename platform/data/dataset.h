#pragma once

#include "platform/data/dataseterror.h"
#include "platform/data/field.h"
#include "platform/data/fielddef.h"
#include "platform/data/fieldtext.h"
#include "platform/data/fieldnameindex.h"
#include "platform/data/resultset.h"

#include <QFlags>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qdata {

class RowSource;
namespace order {
struct Column;
}

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields, Filter };

enum class LocateOption { CaseInsensitive = 0x1, PartialKey = 0x2 };
Q_DECLARE_FLAGS(LocateOptions, LocateOption)

enum class IndexOption { CaseInsensitive = 0x1, Descending = 0x2 };
Q_DECLARE_FLAGS(IndexOptions, IndexOption)

// Names one record for as long as it exists, whatever the filter and order.
struct Bookmark
{
    quint64 id = 0;
    bool isValid() const { return id != 0; }
    friend bool operator==(Bookmark a, Bookmark b) { return a.id == b.id; }
};

class DataSet;
class RecordCalc;
using CalcFieldsEvent = std::function<void(DataSet &)>;
using FilterRecordEvent = std::function<bool(DataSet &)>;
// A calculation of one record through a RecordCalc, without the cursor. The
// outer function runs once per calculation pass, on the dataset's thread, and
// returns the function that calculates one record; that one may run for
// several records at once on several threads, so it reads only its record and
// what the outer function captured.
using RecordCalcFunction = std::function<void(RecordCalc &)>;
using RecordCalcEvent = std::function<RecordCalcFunction(DataSet &)>;

// A dataset: fields, records from a source or an in-memory table, and a view of
// them filtered, ordered and restricted to a master's current record.
//
// Opening fetches every row from the source, then runs the calculation event
// once per row, in row order, with the dataset positioned on that row (RecNo is
// the row's number); the event writes the calculated and internal-calculated
// fields, which are stored with the record. A failure there closes the dataset
// and raises DataSetError(CalcFailed). Without a source, a dataset with declared
// fields is an in-memory table whose records survive Close.
//
// Declared data fields fix the field list (result columns are matched by name
// regardless of case, missing ones read null, extra ones are dropped). Without
// them the fields are the result's columns, replaced at every open, followed by
// any declared calculated and lookup fields.
//
// Strings sort in Persian alphabetical order, numbers by value (-0 equals 0,
// NaN comes after every number), nulls first; a descending index reverses all
// of it. Every sort is stable over the records' arrival order.
//
// Views follow the signals; while controls are disabled they are held back and
// sent once when the last EnableControls comes.
class DataSet final : public QObject
{
    Q_OBJECT

public:
    explicit DataSet(QObject *parent = nullptr);
    explicit DataSet(const QString &name, QObject *parent = nullptr);
    ~DataSet() override;
    Q_DISABLE_COPY_MOVE(DataSet)

    // Fields. AddField and ClearFields need a closed dataset.
    Field *AddField(const FieldDef &def);
    void ClearFields();
    int FieldCount() const { return int(m_fieldList.size()); }
    Field *FieldAt(int index) const { return m_fieldList.at(size_t(index)); }
    const std::vector<Field *> &Fields() const { return m_fieldList; }
    Field *FindField(QAnyStringView name) const;       // nullptr when missing
    Field *FieldByName(QAnyStringView name) const;     // DataSetError(FieldNotFound) when missing
    int FieldIndex(QAnyStringView name) const { return m_names.find(name); }
    bool HasPersistentFields() const;
    // Changes whenever the field list does (fields added or cleared, the
    // columns of a new result); no two field lists of the program share one,
    // so a Field* found for one generation stays valid while it lasts.
    quint64 FieldListGeneration() const { return m_fieldListGeneration; }

    // Source and lifecycle.
    void SetSource(std::function<ResultSet()> fetch);
    void SetRowSource(RowSource *source);              // not owned
    void Open();                                        // raises; see the class comment
    OpenStatus TryOpen();                               // the same without raising
    void OpenWith(ResultSet result);                    // reopens from a result in hand
    void CreateDataSet();                               // opens an empty in-memory table
    void Close();
    bool Active() const { return m_active; }
    DataSetState State() const { return m_state; }
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }

    // Events. Either may be replaced at any time; a new filter event takes
    // effect at once when the filter is on.
    void SetOnCalcFields(CalcFieldsEvent event) { m_onCalc = std::move(event); }
    const CalcFieldsEvent &OnCalcFields() const { return m_onCalc; }
    // The calculation as a record calculation: used while no calculation event
    // is set, with the same results and errors as that event would give. At an
    // open, the records of a larger result are calculated on several threads.
    void SetOnCalcRecord(RecordCalcEvent event) { m_onCalcRecord = std::move(event); }
    const RecordCalcEvent &OnCalcRecord() const { return m_onCalcRecord; }
    void SetOnFilterRecord(FilterRecordEvent event);
    const FilterRecordEvent &OnFilterRecord() const { return m_onFilter; }

    // Filter: switching it on runs the filter event over every record; setting
    // the value it already has does nothing. Both moves go to the first record.
    bool Filtered() const { return m_filtered; }
    void SetFiltered(bool filtered);

    // Order: field lists separated by ";". Setting one clears the other. The
    // current record stays current. Calculated and lookup fields cannot order
    // a view. An index whose fields a later result lacks is kept but not
    // applied until a result has them again.
    void AddIndex(const QString &name, const QString &fields, IndexOptions options = {});
    void SetIndexName(const QString &name);
    QString IndexName() const { return m_indexName; }
    void SetIndexFieldNames(const QString &fields);
    QString IndexFieldNames() const { return m_indexFieldNames; }

    // Master/detail: while the master is open, the view holds only records whose
    // detail fields equal the master's master fields in its current record, and
    // follows the master's moves. The detail fields default to the first fields
    // of the current index. Empty master fields switch the link off.
    void SetMasterSource(DataSet *master);
    DataSet *MasterSource() const { return m_master; }
    void SetMasterFields(const QString &fields);
    QString MasterFields() const { return m_masterFields; }
    void SetDetailFields(const QString &fields);
    QString DetailFields() const { return m_detailFields; }

    // Navigation in the view. RecNo is 1-based, 0 on an empty view.
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    bool IsEmpty() const { return m_view.empty(); }
    int RecNo() const;
    bool SetRecNo(int recNo);                           // false and no move when out of range
    int RecordCount() const { return int(m_view.size()); }

    // First record of the view whose fields equal the values; moves there.
    bool Locate(const QString &fields, const QVariant &value, LocateOptions options = {});
    bool Locate(const QString &fields, const QVariantList &values, LocateOptions options = {});
    // The result field(s) of the first record of the view whose key fields equal
    // the values exactly; null when none. Does not move.
    QVariant Lookup(const QString &keyFields, const QVariant &keyValue, const QString &resultFields) const;
    QVariant Lookup(const QString &keyFields, const QVariantList &keyValues, const QString &resultFields) const;

    Bookmark GetBookmark() const;
    bool GotoBookmark(Bookmark bookmark);               // false when the record is not in the view
    bool BookmarkValid(Bookmark bookmark) const;

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disableCount > 0; }

    // Editing. Moving the cursor posts a pending edit first.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void EmptyDataSet();
    // Append, set the data fields in field order from the values, and post.
    void AppendRecord(const QVariantList &values);

    // Direct reads for views, by 0-based row of the view; no cursor move.
    QVariant ValueAt(int row, int field) const;
    QString TextAt(int row, int field) const;
    // The field's text as TextAt gives it (null kept apart), without a QString
    // where the value still lies in the fetched cells; see FieldText.
    FieldText TextViewAt(int row, int field) const;
    Bookmark BookmarkAt(int row) const;
    int CurrentRow() const { return m_pos; }            // -1 on an empty view

Q_SIGNALS:
    void dataReset();              // fields, records, order or view changed: re-read everything
    void valuesChanged();          // same rows in the same order, values may differ
    void rowChanged(int row);      // one row of the view changed in place
    void currentChanged();         // the cursor moved
    void stateChanged();

private:
    friend class Field;
    friend class RecordCalc;
    struct Rec;
    struct EventScope;
    struct IndexDef
    {
        QString name;
        QString fields;
        IndexOptions options;
    };
    struct SortCol
    {
        int field;
        bool caseInsensitive;
        bool descending;
    };
    struct LookupMap
    {
        quint64 generation = 0;
        QList<int> keyFields;
        QHash<QString, const Rec *> records;
    };

    // A slot's value, taken from the fetched cells at its first read.
    const QVariant &slotValue(const Rec *rec, int slot) const;
    void setSlot(Rec *rec, int slot, QVariant value) const;
    // A slot's value outside the cells (null for a text never taken from
    // them), and the place to put one.
    const QVariant &heldValue(const Rec *rec, int slot) const;
    QVariant &holdValue(const Rec *rec, int slot) const;
    void placeEverySlot();
    std::unique_ptr<Rec> copyOf(const Rec &rec) const;
    QVariant readField(const Field &field) const;
    FieldText fieldText(const Field &field) const;
    FieldText textOf(const Rec *rec, const Field &field) const;
    // The stored value a field reads in the current record, without a copy;
    // nullptr for a lookup field, whose value is worked out at each read.
    const QVariant *storedField(const Field &field) const;
    void writeField(const Field &field, QVariant value);
    QVariant valueOf(const Rec *rec, const Field &field) const;
    QVariant lookupValue(const Rec *rec, const Field &field) const;
    const Rec *findByKey(const QString &keyFields, const QString &key) const;

    void openFrom(ResultSet result);
    void resolveLookups();
    void fillRows(ResultSet &result);
    void calcRecord(Rec *rec, int recNo);
    void calcAll();
    void calcAllRecords();
    bool filterRecord(Rec *rec);
    void filterAll();
    void finishOpen(bool runCalc);
    void closeInternal(bool notifyViews);
    class ValueBlock;
    static void releaseRows(std::vector<std::unique_ptr<Rec>> rows, std::shared_ptr<ValueBlock> block);
    void rebuildFieldList();

    QList<int> resolveFields(const QString &fields, bool forIndex) const;
    std::vector<SortCol> indexColumns() const;
    void buildOrder();
    void buildOrder(const std::vector<SortCol> &cols);
    order::Column orderColumn(const SortCol &col) const;
    void rebuildView(const Rec *keep);
    bool masterKey(QList<QVariant> *key) const;
    QList<int> detailIndexes(int count) const;
    void relinkMaster();
    void connectMaster();
    void connectLookups();
    void disconnectLookups();

    void checkActive() const;
    void checkBrowseMode();
    void syncCurrent();
    void moveTo(int pos, bool bof, bool eof);
    void setState(DataSetState state);
    void renumber();
    void notify(int what, int row = -1);
    [[noreturn]] void raise(DataError code, const QString &message) const;
    QString prefixed(const QString &message) const;

    std::function<ResultSet()> m_fetch;
    CalcFieldsEvent m_onCalc;
    RecordCalcEvent m_onCalcRecord;
    FilterRecordEvent m_onFilter;

    std::vector<std::unique_ptr<Field>> m_declared;
    std::vector<std::unique_ptr<Field>> m_dynamic;
    std::vector<Field *> m_fieldList;
    FieldNameIndex m_names;
    int m_slotCount = 0;
    std::vector<int> m_calcSlots;                   // the slots of the calculated fields, cleared before each calculation
    quint64 m_fieldListGeneration = 0;

    std::shared_ptr<ValueBlock> m_block;            // the own values of the records of a result of cells (goes after them)
    std::vector<std::unique_ptr<Rec>> m_rows;       // arrival order
    Rows m_cells;                                   // the fetched result whose cells records still read
    std::vector<int> m_cellFrom;                    // per slot, its column in m_cells (-1 none)
    std::vector<FieldType> m_slotTypes;             // per slot, its field's type (with m_cells)
    // The result columns that fed the slots at the last open of these fields.
    struct ColumnsFrom
    {
        quint64 generation = 0;
        QStringList names;
        std::vector<int> from;
    };
    ColumnsFrom m_columnsFrom;
    // Where a record keeps each slot's value: >= 0, at that place of its own
    // values; < 0, a text of the cells, at -1 - place among those that left
    // them. Every slot is a record's own but while a result of cells is open.
    std::vector<int> m_place;
    int m_ownCount = 0;
    int m_leftCount = 0;
    std::vector<Rec *> m_order;                     // all records in index order
    bool m_orderValid = false;
    std::vector<Rec *> m_view;                      // filter and master applied
    int m_pos = -1;
    bool m_bof = true;
    bool m_eof = true;
    Rec *m_cur = nullptr;                           // the record that fields read
    std::unique_ptr<Rec> m_edit;
    Rec *m_editTarget = nullptr;                    // the record being edited; null while inserting
    int m_insertAt = -1;                            // arrival position of an inserted record
    int m_calcRecNo = 0;                            // RecNo inside the calculation and filter events
    quint64 m_nextId = 1;
    quint64 m_generation = 1;                       // bumped by every change a lookup can see
    mutable QHash<QString, LookupMap> m_lookupMaps;

    bool m_active = false;
    bool m_memory = false;                          // an in-memory table: records survive Close
    bool m_readOnly = false;
    bool m_filtered = false;
    DataSetState m_state = DataSetState::Inactive;

    std::vector<IndexDef> m_indexDefs;
    QString m_indexName;
    QString m_indexFieldNames;

    QPointer<DataSet> m_master;
    QString m_masterFields;
    QString m_detailFields;
    QList<QVariant> m_linkedKey;
    bool m_linkRestricts = false;
    QList<QMetaObject::Connection> m_masterConnections;
    QList<QMetaObject::Connection> m_lookupConnections;

    int m_disableCount = 0;
    int m_pending = 0;
};

// One record of a record calculation: reads its fields as the cursor's fields
// would on it and writes its calculated fields. Reads of different records may
// run at once; a lookup field's reads take turns.
class RecordCalc final
{
public:
    Q_DISABLE_COPY_MOVE(RecordCalc)

    // As Field::Text on this record.
    FieldText Text(const Field &field) const;
    // As Field::Value on this record.
    QVariant Value(const Field &field) const;
    // As Field::SetValue inside the calculation event: calculated fields only.
    void SetValue(const Field &field, QVariant value);
    void Clear(const Field &field) { SetValue(field, QVariant()); }
    // As SetValue with a text, a number or an integer; a field that keeps the
    // value in that form takes it without the conversion's checks.
    void SetAsString(const Field &field, const QString &text);
    void SetAsFloat(const Field &field, double value);
    void SetAsInteger(const Field &field, qint64 value);
    // RecNo inside the calculation event.
    int RecNo() const { return m_recNo; }

private:
    friend class DataSet;
    // The checks of a write; the field's slot.
    int writableSlot(const Field &field) const;
    void put(int slot, QVariant value);

    RecordCalc(const DataSet *dataSet, DataSet::Rec *rec, int recNo, std::mutex *lookups)
        : m_dataSet(dataSet), m_rec(rec), m_recNo(recNo), m_lookups(lookups)
    {
    }

    const DataSet *m_dataSet;
    DataSet::Rec *m_rec;
    int m_recNo;
    std::mutex *m_lookups;
};

} // namespace qdata

Q_DECLARE_OPERATORS_FOR_FLAGS(qdata::LocateOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(qdata::IndexOptions)
