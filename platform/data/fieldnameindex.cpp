#include "fieldnameindex.h"

#include <QChar>

namespace qdata {

namespace {

constexpr size_t kFnvOffset = 1469598103934665603ull;
constexpr size_t kFnvPrime = 1099511628211ull;

inline void mix(size_t &h, char16_t c)
{
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z')
            c = char16_t(c + 32);
    } else {
        c = QChar(c).toCaseFolded().unicode();
    }
    h = (h ^ c) * kFnvPrime;
}

size_t foldedHash(QAnyStringView name)
{
    size_t h = kFnvOffset;
    name.visit([&h, &name](auto view) {
        using V = decltype(view);
        if constexpr (std::is_same_v<V, QUtf8StringView>) {
            bool ascii = true;
            for (char c : view)
                ascii = ascii && static_cast<unsigned char>(c) < 0x80;
            if (!ascii) {
                for (QChar c : name.toString())
                    mix(h, c.unicode());
                return;
            }
            for (char c : view)
                mix(h, char16_t(static_cast<unsigned char>(c)));
        } else if constexpr (std::is_same_v<V, QLatin1StringView>) {
            for (char c : view)
                mix(h, char16_t(static_cast<unsigned char>(c)));
        } else {
            for (QChar c : view)
                mix(h, c.unicode());
        }
    });
    return h;
}

} // namespace

void FieldNameIndex::rebuild(const QStringList &names)
{
    m_names = names;
    m_byHash.clear();
    m_byHash.reserve(names.size());
    for (int i = 0; i < names.size(); ++i)
        m_byHash.insert(foldedHash(names.at(i)), i);
}

void FieldNameIndex::clear()
{
    m_names.clear();
    m_byHash.clear();
}

int FieldNameIndex::find(QAnyStringView name) const
{
    int found = -1;
    const size_t h = foldedHash(name);
    for (auto it = m_byHash.constFind(h); it != m_byHash.cend() && it.key() == h; ++it) {
        const int i = it.value();
        if ((found < 0 || i < found) && QAnyStringView::compare(name, m_names.at(i), Qt::CaseInsensitive) == 0)
            found = i;
    }
    return found;
}

} // namespace qdata
