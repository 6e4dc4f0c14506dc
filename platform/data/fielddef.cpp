/*
 * Factory helpers for FieldDef: data() fills name, type and size, and each other helper starts
 * from it, then sets the kind and, for lookups, the key and result settings; every other member
 * keeps its default.
 */
#include "fielddef.h"

#include "dataset.h"

namespace qdata {

FieldDef FieldDef::data(const QString &name, FieldType type, int size)
{
    FieldDef d;
    d.name = name;
    d.type = type;
    d.size = size;
    return d;
}

FieldDef FieldDef::string(const QString &name, int size)
{
    return data(name, FieldType::String, size);
}

FieldDef FieldDef::calculated(const QString &name, FieldType type, int size)
{
    FieldDef d = data(name, type, size);
    d.kind = FieldKind::Calculated;
    return d;
}

FieldDef FieldDef::internalCalc(const QString &name, FieldType type, int size)
{
    FieldDef d = data(name, type, size);
    d.kind = FieldKind::InternalCalc;
    return d;
}

// The lookup dataset is held through the QPointer member, which becomes null if that dataset is
// destroyed.
FieldDef FieldDef::lookup(const QString &name, FieldType type, int size, const QString &keyFields,
                          DataSet *lookupDataSet, const QString &lookupKeyFields,
                          const QString &lookupResultField)
{
    FieldDef d = data(name, type, size);
    d.kind = FieldKind::Lookup;
    d.keyFields = keyFields;
    d.lookupDataSet = lookupDataSet;
    d.lookupKeyFields = lookupKeyFields;
    d.lookupResultField = lookupResultField;
    return d;
}

} // namespace qdata
