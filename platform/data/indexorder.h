#pragma once

#include <QCollatorSortKey>
#include <QtGlobal>

#include <bit>
#include <vector>

// The sort behind a dataset's index: the keys of each index field are taken out
// of the records once, into flat arrays (numbers as 64-bit words whose unsigned
// order is their order, texts as collator keys), and the records are put in
// order by a stable sort over those arrays alone.
namespace qdata::order {

// A number as a word whose unsigned order is the number's order: -0 and 0 give
// one word, every NaN gives one word, above +infinity.
inline quint64 wordOf(double value)
{
    constexpr quint64 sign = quint64(1) << 63;
    if (value != value)
        return ~quint64(0);
    if (value == 0)
        value = 0.0; // -0 sorts as 0
    const quint64 bits = std::bit_cast<quint64>(value);
    return (bits & sign) ? ~bits : bits | sign;
}

inline quint64 wordOf(qint64 value)
{
    return quint64(value) ^ (quint64(1) << 63);
}

// The keys of one index field over the records, in arrival order.
struct Column
{
    bool text = false;
    bool descending = false;
    std::vector<char> null;                // per record; empty when no record is null
    std::vector<quint64> words;            // a number field: one word per record (any for a null)
    std::vector<QCollatorSortKey> texts;   // a text field: one key per non-null record, in record order
};

// The records (0 .. count-1, in arrival order) in index order: field by field,
// nulls first and then by key, the whole order reversed for a descending field;
// records with equal keys keep their arrival order.
std::vector<int> stableOrder(const std::vector<Column> &columns, size_t count);

} // namespace qdata::order
