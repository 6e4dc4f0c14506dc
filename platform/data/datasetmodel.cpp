/*
 * Adapts a DataSet to a Qt table model. setDataSet wires the dataset's signals: a data reset or
 * the dataset's destruction rebuilds the model through reset(), value and row changes emit
 * dataChanged over the cached row and column counts, and cursor moves go to followCurrent. reset()
 * resolves the configured columns to field indexes, caches the record count, and then moves the
 * selection's current index to the cursor. The m_syncing flag stops the dataset cursor and an
 * attached selection model from echoing each other's moves.
 */
#include "datasetmodel.h"

#include "dataset.h"

#include <QItemSelectionModel>

namespace qdata {

DataSetModel::DataSetModel(QObject *parent) : QAbstractTableModel(parent) {}

DataSetModel::DataSetModel(DataSet *dataSet, QObject *parent) : QAbstractTableModel(parent)
{
    setDataSet(dataSet);
}

DataSetModel::~DataSetModel() = default;

DataSet *DataSetModel::dataSet() const
{
    return m_dataSet;
}

void DataSetModel::setDataSet(DataSet *dataSet)
{
    // Drops the connections to the previous dataset so its signals no longer reach this model.
    for (const auto &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    if (dataSet) {
        m_connections.append(connect(dataSet, &DataSet::dataReset, this, &DataSetModel::reset));
        m_connections.append(connect(dataSet, &DataSet::valuesChanged, this, [this] {
            // With no rows or no columns, index(m_rows - 1, ...) would be invalid, so nothing is
            // emitted. With 3 rows and 4 columns the range runs from (0,0) to (2,3).
            if (m_rows > 0 && !m_resolved.isEmpty())
                Q_EMIT dataChanged(index(0, 0), index(m_rows - 1, int(m_resolved.size()) - 1));
        }));
        m_connections.append(connect(dataSet, &DataSet::rowChanged, this, [this](int row) {
            if (row >= 0 && row < m_rows && !m_resolved.isEmpty())
                Q_EMIT dataChanged(index(row, 0), index(row, int(m_resolved.size()) - 1));
        }));
        m_connections.append(connect(dataSet, &DataSet::currentChanged, this, &DataSetModel::followCurrent));
        // The QPointer clears itself as well, but the model must still reset so views stop asking
        // for rows of a dataset that is gone.
        m_connections.append(connect(dataSet, &QObject::destroyed, this, [this] {
            m_dataSet = nullptr;
            reset();
        }));
    }
    // Runs with or without a dataset; a null dataset leaves an empty model.
    reset();
}

void DataSetModel::setColumns(const QList<Column> &columns)
{
    m_columns = columns;
    // An explicit list, even an empty one, shows only those columns; clearColumns returns to
    // showing every field.
    m_allFields = false;
    reset();
}

void DataSetModel::clearColumns()
{
    m_columns.clear();
    m_allFields = true;
    reset();
}

void DataSetModel::resolve()
{
    // Rebuilt on every reset because field positions can change when the dataset reopens.
    m_resolved.clear();
    const DataSet *ds = m_dataSet.data();
    if (m_allFields) {
        if (!ds)
            return;
        for (int i = 0; i < ds->FieldCount(); ++i)
            m_resolved.append({i, ds->FieldAt(i)->DisplayLabel(), {}});
        return;
    }
    for (const Column &c : std::as_const(m_columns)) {
        Resolved r;
        r.alignment = c.alignment;
        r.title = c.title;
        // A column whose field name is empty or unknown keeps field -1, so data() gives no value
        // for it while the header still shows its title.
        if (ds && !c.field.isEmpty()) {
            r.field = ds->FieldIndex(c.field);
            if (r.title.isEmpty() && r.field >= 0)
                r.title = ds->FieldAt(r.field)->DisplayLabel();
        }
        m_resolved.append(r);
    }
}

void DataSetModel::reset()
{
    beginResetModel();
    resolve();
    // The row count is cached here and bounds data(), rowCount and the dataChanged lambdas; it
    // changes only on a reset.
    m_rows = m_dataSet && m_dataSet->Active() ? m_dataSet->RecordCount() : 0;
    endResetModel();
    // Runs after endResetModel so the selection model sees the new rows before its current index
    // is set.
    followCurrent();
}

void DataSetModel::followCurrent()
{
    const int row = m_dataSet && m_dataSet->Active() ? m_dataSet->CurrentRow() : -1;
    // m_syncing is set while the selection model's handler is moving the dataset; skipping then
    // keeps the view from being pushed back mid-change. The signal is still emitted.
    if (m_selection && !m_syncing) {
        m_syncing = true;
        const QModelIndex current = m_selection->currentIndex();
        // Keeps the column the user was on, or column 0 when nothing is current.
        const int column = current.isValid() ? current.column() : 0;
        if (row < 0)
            m_selection->clearCurrentIndex();
        else if (!current.isValid() || current.row() != row)
            m_selection->setCurrentIndex(index(row, column), QItemSelectionModel::NoUpdate);
        m_syncing = false;
    }
    Q_EMIT currentRowChanged(row);
}

void DataSetModel::attachSelectionModel(QItemSelectionModel *selection)
{
    // On the first call there is no connection yet, and disconnect does nothing.
    disconnect(m_selectionConnection);
    m_selection = selection;
    if (!selection)
        return;
    m_selectionConnection = connect(selection, &QItemSelectionModel::currentRowChanged, this,
                                    [this](const QModelIndex &current) {
                                        if (m_syncing || !m_dataSet || !m_dataSet->Active() || !current.isValid())
                                            return;
                                        m_syncing = true;
                                        // Rows are 0-based and record numbers 1-based: row 4 moves
                                        // the cursor to record 5. The flag stops followCurrent,
                                        // triggered by that cursor move, from setting the
                                        // selection's current index in return.
                                        m_dataSet->SetRecNo(current.row() + 1);
                                        m_syncing = false;
                                    });
    followCurrent();
}

int DataSetModel::fieldIndex(int column) const
{
    // An out-of-range column gives -1, like a column without a field.
    return column >= 0 && column < m_resolved.size() ? m_resolved.at(column).field : -1;
}

int DataSetModel::columnOfField(const QString &name) const
{
    if (!m_dataSet)
        return -1;
    const int field = m_dataSet->FieldIndex(name);
    if (field < 0)
        return -1;
    // Returns the first column showing the field; a field shown twice maps to its leftmost column.
    for (qsizetype i = 0; i < m_resolved.size(); ++i) {
        if (m_resolved.at(i).field == field)
            return int(i);
    }
    return -1;
}

int DataSetModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : m_rows;
}

int DataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_resolved.size());
}

QVariant DataSetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || index.column() >= m_resolved.size())
        return QVariant();
    const Resolved &col = m_resolved.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Text comes from TextAt and the raw value from ValueAt, both addressed by view row rather
        // than through the dataset cursor.
        return m_dataSet && col.field >= 0 ? QVariant(m_dataSet->TextAt(index.row(), col.field)) : QVariant();
    case RawValueRole:
        return m_dataSet && col.field >= 0 ? m_dataSet->ValueAt(index.row(), col.field) : QVariant();
    case RecNoRole:
        // Derived from the row alone, so given even for columns without a field.
        return index.row() + 1;
    case Qt::TextAlignmentRole:
        // An unset alignment gives an empty value so the view's default applies.
        return col.alignment ? QVariant(int(col.alignment)) : QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // Row headers number from 1, matching RecNoRole.
    if (orientation == Qt::Vertical)
        return section + 1;
    return section >= 0 && section < m_resolved.size() ? QVariant(m_resolved.at(section).title) : QVariant();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex &index) const
{
    // Items are never editable through the view.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace qdata
