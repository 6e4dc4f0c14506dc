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

inline qdata::ResultSet result(std::initializer_list<qdata::ColumnInfo> columns,
                               std::initializer_list<QVariantList> rows)
{
    qdata::ResultSet rs;
    rs.columns = QList<qdata::ColumnInfo>(columns);
    for (const QVariantList &r : rows)
        rs.rows.append(r);
    return rs;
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
