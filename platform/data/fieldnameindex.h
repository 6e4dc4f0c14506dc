#pragma once

#include <QAnyStringView>
#include <QMultiHash>
#include <QStringList>

namespace qdata {

// Finds a field's position by name regardless of letter case, without building
// a string per lookup. Where two fields share a name the first one is found.
class FieldNameIndex
{
public:
    void rebuild(const QStringList &names);
    int find(QAnyStringView name) const;   // -1 when no field has the name
    void clear();

private:
    QStringList m_names;
    QMultiHash<size_t, int> m_byHash;
};

} // namespace qdata
