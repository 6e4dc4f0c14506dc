/*
 * A case-insensitive map from field name to position, built as an open-addressing hash table with
 * linear probing. rebuild case-folds each name, stores its FNV-1a hash and puts position + 1 into
 * the first free bucket from that hash. find folds the query while hashing it, so no folded copy
 * is built, then probes until an empty bucket, comparing stored hashes before characters. Both
 * paths must fold and hash alike or lookups miss.
 */
#include "fieldnameindex.h"

#include <QChar>

namespace qdata {

namespace {

constexpr size_t kFnvOffset = 1469598103934665603ull;
constexpr size_t kFnvPrime = 1099511628211ull;

inline char16_t foldAscii(char16_t c)
{
    // ASCII capitals move up 32 to lower case: 'F' (70) becomes 'f' (102).
    return c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c;
}

inline char16_t fold(char16_t c)
{
    // Non-ASCII code units go through QChar case folding, one UTF-16 unit at a time.
    return c < 0x80 ? foldAscii(c) : QChar(c).toCaseFolded().unicode();
}

inline void mix(size_t &h, char16_t c)
{
    h = (h ^ c) * kFnvPrime;
}

size_t hashOf(QStringView folded)
{
    size_t h = kFnvOffset;
    for (QChar c : folded)
        mix(h, c.unicode());
    return h;
}

} // namespace

void FieldNameIndex::clear()
{
    m_folded.clear();
    m_buckets.clear();
    m_hashes.clear();
    m_mask = 0;
}

void FieldNameIndex::rebuild(const QStringList &names)
{
    clear();
    size_t capacity = 8;
    // Keeps the table at most half full: 5 names need 10 buckets, so 8 doubles to 16.
    while (capacity < size_t(names.size()) * 2)
        capacity *= 2;
    m_buckets.assign(capacity, 0);
    // The capacity is a power of two, so masking with capacity - 1 acts as modulo.
    m_mask = capacity - 1;
    for (qsizetype i = 0; i < names.size(); ++i) {
        QString f = names.at(i).toCaseFolded();
        const size_t h = hashOf(f);
        m_folded.append(std::move(f));
        m_hashes.push_back(h);
        // The first field of a name keeps the slot nearest to its hash, so a
        // probe meets it before any later field of the same name.
        size_t b = h & m_mask;
        while (m_buckets[b] != 0)
            b = (b + 1) & m_mask;
        m_buckets[b] = int(i) + 1;
    }
}

int FieldNameIndex::findFolded(size_t hash, const auto &equals) const
{
    if (m_buckets.empty())
        return -1;
    // A probe ends at the first empty bucket, which the half-full table always has; an empty table
    // returned -1 above.
    for (size_t b = hash & m_mask; m_buckets[b] != 0; b = (b + 1) & m_mask) {
        const int i = m_buckets[b] - 1;
        // Comparing hashes first skips the character comparison for most non-matching buckets.
        if (m_hashes[size_t(i)] == hash && equals(QStringView(m_folded.at(i))))
            return i;
    }
    return -1;
}

int FieldNameIndex::find(QAnyStringView name) const
{
    return name.visit([this, &name](auto view) -> int {
        using V = decltype(view);
        if constexpr (std::is_same_v<V, QStringView>) {
            size_t h = kFnvOffset;
            for (QChar c : view)
                mix(h, fold(c.unicode()));
            return findFolded(h, [&view](QStringView f) {
                if (f.size() != view.size())
                    return false;
                for (qsizetype k = 0; k < f.size(); ++k) {
                    if (fold(view[k].unicode()) != f[k].unicode())
                        return false;
                }
                return true;
            });
        } else {
            // Latin-1 or UTF-8: names in code are ASCII; anything else goes the long way.
            const auto *d = reinterpret_cast<const unsigned char *>(view.data());
            const qsizetype n = view.size();
            size_t h = kFnvOffset;
            for (qsizetype k = 0; k < n; ++k) {
                if (d[k] >= 0x80) {
                    // A non-ASCII byte cannot be folded byte by byte, so the name is converted to
                    // a QString, folded whole and matched exactly.
                    const QString folded = name.toString().toCaseFolded();
                    return findFolded(hashOf(folded), [&folded](QStringView f) { return f == folded; });
                }
                mix(h, foldAscii(d[k]));
            }
            // An all-ASCII name compares each folded byte against the stored folded name's units,
            // with the lengths checked first.
            return findFolded(h, [d, n](QStringView f) {
                if (f.size() != n)
                    return false;
                for (qsizetype k = 0; k < n; ++k) {
                    if (foldAscii(d[k]) != f[k].unicode())
                        return false;
                }
                return true;
            });
        }
    });
}

} // namespace qdata
