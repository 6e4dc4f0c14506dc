#pragma once

#include "platform/data/fielddef.h"
#include "platform/data/fieldtext.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace qdata {

class DataSet;

// One field of a dataset. Reads and writes go to the dataset's current record:
// the cursor's record while browsing, the edit buffer while editing, the record
// being calculated or filtered inside those events. Fields declared before open
// live as long as their dataset; fields taken from a result live until it closes.
class Field
{
public:
    Field(DataSet *dataSet, const FieldDef &def);
    Q_DISABLE_COPY_MOVE(Field)

    const QString &FieldName() const { return m_def.name; }
    FieldType DataType() const { return m_def.type; }
    FieldKind Kind() const { return m_def.kind; }
    int Size() const { return m_def.size; }
    bool Required() const { return m_def.required; }
    QString DisplayLabel() const;
    const FieldDef &Def() const { return m_def; }
    DataSet *Owner() const { return m_dataSet; }
    int Index() const { return m_index; }   // position in the dataset's field list

    bool IsNull() const;
    QVariant Value() const;
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;
    QString DisplayText() const { return AsString(); }
    // AsString with null kept apart, without a QString while the value still
    // lies in the fetched cells (for loops over every record); see FieldText.
    FieldText Text() const;

    // Writes convert to the field's type (EConvertError when they cannot); an
    // empty text clears a field of any type but String.
    void SetValue(const QVariant &value);
    void SetAsString(const QString &value);
    void SetAsInteger(int value);
    void SetAsLargeInt(qint64 value);
    void SetAsFloat(double value);
    void SetAsBoolean(bool value);
    void SetAsDateTime(const QDateTime &value);
    void Clear();

private:
    friend class DataSet;
    friend class RecordCalc;

    DataSet *m_dataSet;
    FieldDef m_def;
    int m_index = -1;
    int m_slot = -1;             // position in the record; -1 for lookup fields
    QList<int> m_keyIndexes;     // lookup: this dataset's key fields
};

} // namespace qdata
