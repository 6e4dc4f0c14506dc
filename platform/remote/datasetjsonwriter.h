#pragma once

#include "platform/data/resultset.h"
#include "platform/remote/wire.h"

#include <QList>
#include <cstring>
#include <string>
#include <string_view>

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
    void null() { cell("null"); }
    void string(std::string_view utf8)
    {
        char *o = room(wire::maxStringBytes(utf8.size()) + 1);
        o = wire::writeString(o, utf8);
        *o++ = ',';
        advance(o);
    }
    void integer(qint64 value);
    void number(double value);
    // A number whose exact text is known (a DECIMAL column); written as it stands
    // when it is a JSON number, else as `fallback`.
    void numberLiteral(std::string_view literal, double fallback);
    // A number whose text the caller checked with wire::isJsonNumber().
    void rawNumber(std::string_view jsonNumber) { cell(jsonNumber); }
    void boolean(bool value) { cell(value ? std::string_view("true") : std::string_view("false")); }
    void endRow();
    void end();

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
    // One value followed by its separator.
    void cell(std::string_view text)
    {
        char *o = room(text.size() + 1);
        std::memcpy(o, text.data(), text.size());
        o[text.size()] = ',';
        advance(o + text.size() + 1);
    }

    std::string &m_out;
    size_t m_end = 0;      // the end of what is written
    size_t m_rowStart = 0; // just after the '[' of the current row
    int m_rows = 0;
};

} // namespace qremote
