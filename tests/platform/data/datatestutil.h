#pragma once

#include "platform/data/dataset.h"
#include "platform/data/resultset.h"

#include <QStringList>

#include <initializer_list>

// Small in-memory results for dataset tests.
namespace qdatatest {

inline qdata::ColumnInfo col(const char *name, qdata::FieldType type = qdata::FieldType::String, int size = 0)
{
    return qdata::ColumnInfo{QString::fromUtf8(name), type, size};
}

// The dataset tests run twice (see CMakeLists.txt): with their results as lists
// of QVariant rows, and with QUARVEL_RESULT_CELLS=1 as cells, the form the
// data sources fill, so that both forms must behave alike.
inline bool cellForm()
{
    static const bool on = qEnvironmentVariableIntValue("QUARVEL_RESULT_CELLS") == 1;
    return on;
}

inline qdata::ResultSet result(const QList<qdata::ColumnInfo> &columns, const QList<QVariantList> &rows)
{
    qdata::ResultSet rs;
    rs.columns = columns;
    if (!cellForm()) {
        for (const QVariantList &r : rows)
            rs.rows.append(r);
        return rs;
    }
    qdata::RowsBuilder b;
    for (const QVariantList &r : rows) {
        b.beginRow();
        for (const QVariant &v : r) {
            if (v.isNull())
                b.null();
            else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                b.integer(v.toLongLong());
            else if (v.typeId() == QMetaType::Double)
                b.real(v.toDouble());
            else if (v.typeId() == QMetaType::Bool)
                b.boolean(v.toBool());
            else if (v.typeId() == QMetaType::QString)
                b.text(v.toString().toUtf8());
            else
                b.variant(v);
        }
        b.endRow();
    }
    rs.rows = b.finish();
    return rs;
}

inline qdata::ResultSet result(std::initializer_list<qdata::ColumnInfo> columns,
                               std::initializer_list<QVariantList> rows)
{
    return result(QList<qdata::ColumnInfo>(columns), QList<QVariantList>(rows));
}

// The values of one field over the whole view, in view order; the cursor ends
// where it was.
inline QStringList column(qdata::DataSet &ds, const char *field)
{
    QStringList out;
    const qdata::Bookmark here = ds.GetBookmark();
    for (ds.First(); !ds.Eof(); ds.Next())
        out.append(ds.FieldByName(field)->IsNull() ? QStringLiteral("<null>") : ds.FieldByName(field)->AsString());
    ds.GotoBookmark(here);
    return out;
}

inline QStringList list(const char *spaceSeparated)
{
    return QString::fromUtf8(spaceSeparated).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace qdatatest
