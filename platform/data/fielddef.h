#pragma once

#include "platform/data/resultset.h"

#include <QPointer>
#include <QString>

namespace qdata {

class DataSet;

// Data: a value of the source or of the in-memory table.
// Calculated: display only, written by the calculation event; never an index field.
// InternalCalc: written by the calculation event as rows arrive, stored with the
//   record, usable in indexes and filters.
// Lookup: resolved on every read against the current view of another dataset.
enum class FieldKind { Data, Calculated, InternalCalc, Lookup };

// The declaration of one field. Fields declared on a dataset before it opens are
// its persistent fields.
struct FieldDef
{
    QString name;
    FieldType type = FieldType::String;
    int size = 0;                 // characters of a string field; metadata only, values are never cut
    FieldKind kind = FieldKind::Data;
    bool required = false;        // Post refuses a record without a value here
    QString displayLabel;         // title for views; the name when empty

    // Lookup fields: the value of lookupResultField in the first record of
    // lookupDataSet's view whose lookupKeyFields equal this record's keyFields.
    // Field lists are separated by ";".
    QString keyFields;
    QPointer<DataSet> lookupDataSet;
    QString lookupKeyFields;
    QString lookupResultField;

    static FieldDef data(const QString &name, FieldType type, int size = 0);
    static FieldDef string(const QString &name, int size);
    static FieldDef calculated(const QString &name, FieldType type, int size = 0);
    static FieldDef internalCalc(const QString &name, FieldType type, int size = 0);
    static FieldDef lookup(const QString &name, FieldType type, int size, const QString &keyFields,
                           DataSet *lookupDataSet, const QString &lookupKeyFields,
                           const QString &lookupResultField);
};

} // namespace qdata
