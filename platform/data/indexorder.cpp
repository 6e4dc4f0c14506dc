/*
 * Puts a dataset's records in index order from key arrays taken out beforehand, and stableOrder
 * picks the path by the number of fields. With one field, the null records are set apart and the
 * rest are sorted by their number words or collator keys. With several fields, each record's keys
 * become a fixed-width row of 64-bit words that are compared word by word. Every sort is stable,
 * so records with equal keys stay in arrival order, and the result is a permutation of 0 ..
 * count-1.
 */
#include "indexorder.h"

#include <algorithm>
#include <numeric>

namespace qdata::order {

namespace {

bool isNull(const Column &c, size_t i)
{
    // An empty null array means the field has no null record, so i is never looked up in it.
    return !c.null.empty() && c.null[i];
}

// Positions in c.texts sorted by key (descending when asked); equal keys keep
// their order.
std::vector<int> textPositions(const Column &c, bool descending)
{
    std::vector<int> pos(c.texts.size());
    std::iota(pos.begin(), pos.end(), 0);
    const std::vector<QCollatorSortKey> &keys = c.texts;
    if (descending)
        std::stable_sort(pos.begin(), pos.end(), [&keys](int a, int b) { return keys[size_t(b)].compare(keys[size_t(a)]) < 0; });
    else
        std::stable_sort(pos.begin(), pos.end(), [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    return pos;
}

// One field: the null records apart, the others sorted by their keys alone.
std::vector<int> singleOrder(const Column &c, size_t count)
{
    std::vector<int> out;
    out.reserve(count);
    std::vector<int> nulls;
    if (!c.null.empty()) {
        for (size_t i = 0; i < count; ++i) {
            if (c.null[i])
                nulls.push_back(int(i));
        }
    }
    // Ascending puts the nulls before every key; a descending field reverses the whole order, so
    // there they are appended after the keys instead.
    if (!c.descending)
        out.insert(out.end(), nulls.begin(), nulls.end());
    if (c.text) {
        // texts holds keys only for non-null records, so key position k belongs to the k-th
        // non-null record, and rows maps it back: with a null at record 1 of three, rows is {0,
        // 2}.
        std::vector<int> rows; // the record of each key
        rows.reserve(c.texts.size());
        for (size_t i = 0; i < count; ++i) {
            if (!isNull(c, i))
                rows.push_back(int(i));
        }
        for (int p : textPositions(c, c.descending))
            out.push_back(rows[size_t(p)]);
    } else {
        struct Keyed
        {
            quint64 key;
            int row;
        };
        // Inverting the words reverses their order and keeps equal ones equal.
        const quint64 flip = c.descending ? ~quint64(0) : 0;
        std::vector<Keyed> keyed;
        keyed.reserve(count - nulls.size());
        for (size_t i = 0; i < count; ++i) {
            if (!isNull(c, i))
                keyed.push_back({c.words[i] ^ flip, int(i)});
        }
        // The sort is stable, so equal keys keep their arrival order even in a descending field,
        // where the inverted words are still equal.
        std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed &a, const Keyed &b) { return a.key < b.key; });
        for (const Keyed &k : keyed)
            out.push_back(k.row);
    }
    if (c.descending)
        out.insert(out.end(), nulls.begin(), nulls.end());
    return out;
}

// Several fields: each record gets one row of words, a field giving a null word
// (0 for null) where it has nulls, then its value (a text key's rank among the
// field's keys); a descending field's words are inverted.
std::vector<int> multiOrder(const std::vector<Column> &columns, size_t count)
{
    size_t width = 0;
    for (const Column &c : columns)
        width += c.null.empty() ? 1 : 2;
    std::vector<quint64> words(width * count);
    size_t at = 0;
    for (const Column &c : columns) {
        std::vector<quint64> ranks;
        if (c.text) {
            std::vector<int> rows;
            rows.reserve(c.texts.size());
            for (size_t i = 0; i < count; ++i) {
                if (!isNull(c, i))
                    rows.push_back(int(i));
            }
            ranks.assign(count, 0);
            // Ranks are always taken in ascending order; a descending field is reversed further
            // down by inverting its words.
            const std::vector<int> pos = textPositions(c, false);
            quint64 rank = 0;
            for (size_t k = 0; k < pos.size(); ++k) {
                // Equal keys share a rank and ranks start at 1, so the keys b, a, b get ranks 2,
                // 1, 2.
                if (k == 0 || c.texts[size_t(pos[k - 1])].compare(c.texts[size_t(pos[k])]) != 0)
                    ++rank;
                ranks[size_t(rows[size_t(pos[k])])] = rank;
            }
        }
        const std::vector<quint64> &values = c.text ? ranks : c.words;
        const quint64 flip = c.descending ? ~quint64(0) : 0;
        const bool nullWord = !c.null.empty();
        for (size_t i = 0; i < count; ++i) {
            quint64 *w = &words[i * width + at];
            const bool null = isNull(c, i);
            // The null word is 0 for a null and 1 otherwise, so nulls sort first; inverted for a
            // descending field, they sort last.
            if (nullWord)
                *w++ = (null ? 0 : 1) ^ flip;
            *w = (null ? 0 : values[i]) ^ flip;
        }
        at += nullWord ? 2 : 1;
    }
    std::vector<int> idx(count);
    std::iota(idx.begin(), idx.end(), 0);
    // The rows of words are compared lexicographically; when every word ties, the stable sort
    // keeps arrival order.
    std::stable_sort(idx.begin(), idx.end(), [&words, width](int a, int b) {
        const quint64 *x = &words[size_t(a) * width];
        const quint64 *y = &words[size_t(b) * width];
        for (size_t j = 0; j < width; ++j) {
            if (x[j] != y[j])
                return x[j] < y[j];
        }
        return false;
    });
    return idx;
}

} // namespace

std::vector<int> stableOrder(const std::vector<Column> &columns, size_t count)
{
    // With no index field, the records stay in arrival order.
    if (columns.empty()) {
        std::vector<int> idx(count);
        std::iota(idx.begin(), idx.end(), 0);
        return idx;
    }
    if (columns.size() == 1)
        return singleOrder(columns.front(), count);
    return multiOrder(columns, count);
}

} // namespace qdata::order
