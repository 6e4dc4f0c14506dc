#pragma once

#include <QList>
#include <QString>
#include <QVariant>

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

struct ResultSet
{
    QList<ColumnInfo> columns;     // may name the same column twice
    QList<QList<QVariant>> rows;   // each row holds one value per column
};

// Wire names of the field types: "string", "integer", "largeint", "float",
// "boolean", "datetime".
QString fieldTypeName(FieldType type);
bool fieldTypeFromName(const QString &name, FieldType *type);

} // namespace qdata
