#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

class QItemSelectionModel;

namespace qdata {

class DataSet;

// Shows a dataset's view in a QTableView: one row per record of the view, in
// its order, one column per configured field. Follows the dataset: opens,
// closes, filter, index and master changes reset the model; edits and lookup
// source changes update the cells. Display text and raw value are kept apart.
class DataSetModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        RawValueRole = Qt::UserRole + 1,   // the field's QVariant value (null when null)
        RecNoRole,                          // 1-based position in the view
    };

    struct Column
    {
        QString field;                      // empty: a column without a field (row numbers, marks)
        QString title;                      // the field's display label when empty
        Qt::Alignment alignment = {};
    };

    explicit DataSetModel(QObject *parent = nullptr);
    explicit DataSetModel(DataSet *dataSet, QObject *parent = nullptr);
    ~DataSetModel() override;
    Q_DISABLE_COPY_MOVE(DataSetModel)

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const;

    // Without a column list every field of the dataset is shown.
    void setColumns(const QList<Column> &columns);
    void clearColumns();
    QList<Column> columns() const { return m_columns; }
    int fieldIndex(int column) const;       // the dataset's field index, -1 without a field
    int columnOfField(const QString &name) const;

    // Keeps the view's current row and the dataset's cursor together, both ways.
    void attachSelectionModel(QItemSelectionModel *selection);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    void currentRowChanged(int row);        // the dataset's cursor, -1 on an empty view

private:
    struct Resolved
    {
        int field = -1;
        QString title;
        Qt::Alignment alignment;
    };

    void reset();
    void resolve();
    void followCurrent();

    QPointer<DataSet> m_dataSet;
    QList<Column> m_columns;
    bool m_allFields = true;
    QList<Resolved> m_resolved;
    int m_rows = 0;
    QList<QMetaObject::Connection> m_connections;
    QPointer<QItemSelectionModel> m_selection;
    QMetaObject::Connection m_selectionConnection;
    bool m_syncing = false;
};

} // namespace qdata
