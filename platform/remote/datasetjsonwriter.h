#pragma once

#include "platform/data/resultset.h"

#include <QList>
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
namespace qremote {

class DatasetJsonWriter
{
public:
    explicit DatasetJsonWriter(std::string &out) : m_out(out) {}
    DatasetJsonWriter(const DatasetJsonWriter &) = delete;
    DatasetJsonWriter &operator=(const DatasetJsonWriter &) = delete;

    void begin(const QList<qdata::ColumnInfo> &columns);
    void beginRow();
    void null();
    void string(std::string_view utf8);
    void integer(qint64 value);
    void number(double value);
    // A number whose exact text is known (a DECIMAL column); written as it stands
    // when it is a JSON number, else as `fallback`.
    void numberLiteral(std::string_view literal, double fallback);
    // A number whose text the caller checked with wire::isJsonNumber().
    void rawNumber(std::string_view jsonNumber);
    void boolean(bool value);
    void endRow();
    void end();

    int rowCount() const { return m_rows; }

    // Writes a whole ResultSet (for small replies and tests).
    static void write(std::string &out, const qdata::ResultSet &rs);

private:
    void separate();

    std::string &m_out;
    int m_rows = 0;
    bool m_firstCell = true;
};

} // namespace qremote
