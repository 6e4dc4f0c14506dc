#pragma once

#include <QAnyStringView>
#include <QStringList>

#include <vector>

namespace qdata {

// Finds a field's position by name regardless of letter case, without building
// a string per lookup (names in calculation events are looked up per row).
// Where two fields share a name the first one is found.
class FieldNameIndex
{
public:
    void rebuild(const QStringList &names);
    int find(QAnyStringView name) const;   // -1 when no field has the name
    void clear();

private:
    int findFolded(size_t hash, const auto &equals) const;

    QStringList m_folded;                  // the names, case-folded
    std::vector<int> m_buckets;            // open addressing: index + 1, 0 for empty
    std::vector<size_t> m_hashes;
    size_t m_mask = 0;
};

} // namespace qdata
