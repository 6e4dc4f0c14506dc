#pragma once

#include "platform/data/resultset.h"
#include "platform/remote/wire.h"

#include <QList>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

// Writes a dataset (see wire.h) straight into a text buffer, value by value, so
// that the server can copy rows from the database result into its reply without
// building a document first.
//
//   DatasetJsonWriter w(out);
//   w.begin(columns);
//   for each row: w.beginRow(); w.string(...) / w.integer(...) / ...; w.endRow();
//   w.end();
//
// Between begin() and end() the writer owns `out`: it grows the text ahead of
// what it has written and uses the tail as room; end() cuts it to the dataset.
namespace qremote {

class DatasetJsonWriter
{
public:
    explicit DatasetJsonWriter(std::string &out) : m_out(out) {}
    DatasetJsonWriter(const DatasetJsonWriter &) = delete;
    DatasetJsonWriter &operator=(const DatasetJsonWriter &) = delete;

    void begin(const QList<qdata::ColumnInfo> &columns);
    // Room for about `bytes` more bytes, made at once.
    void reserve(size_t bytes);
    void beginRow();
    void null() { advance(putNull(room(kNullBytes))); }
    void string(std::string_view utf8) { advance(putString(room(stringBytes(utf8.size())), utf8)); }
    void integer(qint64 value) { advance(putInteger(room(kIntegerBytes), value)); }
    void number(double value) { advance(putNumber(room(kNumberBytes), value)); }
    // A number whose exact text is known (a DECIMAL column); written as it stands
    // when it is a JSON number, else as `fallback` (a value, or a function that
    // gives it, called only then).
    template<class Fallback>
    void numberLiteral(std::string_view literal, Fallback &&fallback)
    {
        advance(putNumberLiteral(room(numberLiteralBytes(literal.size())), literal, fallback));
    }
    void boolean(bool value) { advance(putBoolean(room(6), value)); }
    void endRow() { closeRow(room(2)); }
    void end();

    // A row whose cells the caller writes in place with the put...() functions
    // below: openRow() begins it with room for `cellBytes` bytes of cells (the
    // sum of their ...Bytes bounds) and gives where the first cell goes;
    // closeRow() ends it at the end of the last cell written.
    char *openRow(size_t cellBytes)
    {
        char *o = room(cellBytes + 3);
        *o = '[';
        m_rowStart = m_end + 1;
        return o + 1;
    }
    void closeRow(char *end)
    {
        // The ',' after the last cell becomes the row's ']'; an empty row gets one.
        if (size_t(end - m_out.data()) > m_rowStart)
            end[-1] = ']';
        else
            *end++ = ']';
        *end++ = ',';
        advance(end);
        ++m_rows;
    }

    // Each put...() writes one cell and its separator at `o`, which has room
    // for the cell's bound, and gives the end of what it wrote.
    static constexpr size_t kNullBytes = 5;
    static constexpr size_t kIntegerBytes = 21;
    static constexpr size_t kNumberBytes = 25; // also Booleans and null
    static constexpr size_t stringBytes(size_t utf8Bytes) { return wire::maxStringBytes(utf8Bytes) + 1; }
    static char *putNull(char *o)
    {
        std::memcpy(o, "null,", 5);
        return o + 5;
    }
    static char *putRaw(char *o, std::string_view text)
    {
        std::memcpy(o, text.data(), text.size());
        o[text.size()] = ',';
        return o + text.size() + 1;
    }
    static char *putString(char *o, std::string_view utf8)
    {
        // One-byte texts (flags and codes) are the most common cells.
        if (utf8.size() == 1 && wire::isPlainByte(static_cast<unsigned char>(utf8[0]))) {
            o[0] = '"';
            o[1] = utf8[0];
            o[2] = '"';
            o[3] = ',';
            return o + 4;
        }
        return putLongerString(o, utf8);
    }
    // putString() for any text but a one-byte plain one: out of line, so
    // that the one-byte cells cost their row's loop no call.
    static char *putLongerString(char *o, std::string_view utf8);
    static char *putInteger(char *o, qint64 value)
    {
        o = std::to_chars(o, o + 20, value).ptr;
        *o = ',';
        return o + 1;
    }
    // NaN and infinities become null.
    static char *putNumber(char *o, double value)
    {
        if (!std::isfinite(value))
            return putNull(o);
        o = std::to_chars(o, o + 24, value).ptr;
        *o = ',';
        return o + 1;
    }
    static constexpr size_t numberLiteralBytes(size_t literalBytes)
    {
        return literalBytes + 1 > kNumberBytes ? literalBytes + 1 : kNumberBytes;
    }
    // A DECIMAL's text as MariaDB writes it, [-]digits[.digits] without a
    // leading zero, checked and copied in one pass with its separator; null
    // when the text is anything else (then nothing is taken as written).
    static char *putPlainDecimal(char *o, std::string_view literal)
    {
        const char *p = literal.data();
        const char *const e = p + literal.size();
        const auto digit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
        if (p != e && *p == '-')
            *o++ = *p++;
        if (p == e || !digit(*p) || (*p == '0' && p + 1 != e && digit(p[1])))
            return nullptr;
        do
            *o++ = *p++;
        while (p != e && digit(*p));
        if (p != e) {
            if (*p != '.' || p + 1 == e)
                return nullptr;
            *o++ = *p++;
            do {
                if (!digit(*p))
                    return nullptr;
                *o++ = *p++;
            } while (p != e);
        }
        *o = ',';
        return o + 1;
    }
    // numberLiteral() in place; fallback() is called only when the literal is
    // not a JSON number.
    template<class Fallback>
    static char *putNumberLiteral(char *o, std::string_view literal, Fallback &&fallback)
    {
        if (char *end = putPlainDecimal(o, literal))
            return end;
        if (wire::isJsonNumber(literal))
            return putRaw(o, literal);
        if constexpr (std::is_invocable_v<Fallback>)
            return putNumber(o, double(fallback()));
        else
            return putNumber(o, double(fallback));
    }
    static char *putBoolean(char *o, bool value)
    {
        return putRaw(o, value ? std::string_view("true") : std::string_view("false"));
    }

    int rowCount() const { return m_rows; }

    // Writes a whole ResultSet (for small replies and tests).
    static void write(std::string &out, const qdata::ResultSet &rs);

private:
    // Room for n more bytes at the end of what is written.
    char *room(size_t n)
    {
        if (m_out.size() - m_end < n)
            grow(n);
        return m_out.data() + m_end;
    }
    void grow(size_t n);
    void advance(const char *end) { m_end = size_t(end - m_out.data()); }

    std::string &m_out;
    size_t m_end = 0;      // the end of what is written
    size_t m_rowStart = 0; // just after the '[' of the current row
    int m_rows = 0;
};

} // namespace qremote
