/*
 * Writes a fetched result as dataset JSON through DatasetJsonWriter. The calls go in order:
 * columns() opens the dataset, expect() reserves one buffer, row() writes each row in place, and
 * finish() closes it. The first row, and any row whose column count differs from the stored one,
 * fixes each column's Form, so later rows skip the per-cell type choice. Text-protocol rows copy
 * plain integer texts raw and escape strings, while prepared rows write fetched values; DECIMALs
 * keep their literal either way, and the rest go through putTyped(). finish() opens an empty
 * dataset first when columns() never ran.
 */
#include "server/datasetstreamer.h"

#include "platform/remote/wire.h"

using qremote::DatasetJsonWriter;

namespace {

// The most bytes a cell of `textBytes` bytes takes in a row written in place:
// a text's escapes or a number written from its value.
constexpr size_t cellBytes(size_t textBytes)
{
    return 6 * textBytes + DatasetJsonWriter::kNumberBytes + 3;
}

} // namespace

bool DatasetStreamer::columns(const QList<qdata::ColumnInfo> &columns)
{
    m_writer.begin(columns);
    m_columns = int(columns.size());
    m_begun = true;
    // Cleared so the next result derives its forms again at its first row.
    m_forms.clear();
    return true;
}

void DatasetStreamer::expect(qint64 rows, qint64 textBytes)
{
    // One buffer for the whole reply: texts, their quotes and commas, a few
    // escapes, and the room the last row asks for beyond what it writes;
    // growing it would copy it and touch fresh pages again.
    const qint64 cells = rows * qint64(m_columns);
    // rowBytes is the average text per row. For 1000 rows, 5 columns and 50000 text bytes:
    // rowBytes 50, cells 5000, so bytes = 50000 + 6250 + 15000 + 3000 + slack. The slack is 600 +
    // 5 × cellBytes(0) + 64.
    const qint64 rowBytes = rows > 0 ? textBytes / rows : 0;
    const qint64 slack = 6 * 2 * rowBytes + qint64(m_columns) * qint64(cellBytes(0)) + 64;
    const qint64 bytes = textBytes + textBytes / 8 + cells * 3 + rows * 3 + slack;
    // Nothing is reserved when the estimate is zero, negative or at least 2^31.
    if (bytes > 0 && bytes < (qint64(1) << 31))
        m_writer.reserve(size_t(bytes));
}

char *DatasetStreamer::putDecimal(char *o, std::string_view literal, const qmysql::Row &row, int i)
{
    // The exact literal; its value is read only when the text is not a JSON number.
    return DatasetJsonWriter::putNumberLiteral(o, literal, [&] { return row.number(i); });
}

char *DatasetStreamer::putTyped(char *o, const qmysql::Row &row, int i)
{
    // Booleans come from the integer (non-zero is true), and DateTime is written as a number. A
    // type outside the switch falls through to null.
    switch (row.column(i).type) {
    case qdata::FieldType::String: {
        const QByteArrayView v = row.utf8(i);
        return DatasetJsonWriter::putString(o, std::string_view(v.data(), size_t(v.size())));
    }
    case qdata::FieldType::Integer:
    case qdata::FieldType::LargeInt:
        return DatasetJsonWriter::putInteger(o, row.integer(i));
    case qdata::FieldType::Boolean:
        return DatasetJsonWriter::putBoolean(o, row.integer(i) != 0);
    case qdata::FieldType::Float:
        if (row.isDecimal(i)) {
            const QByteArrayView v = row.utf8(i);
            return putDecimal(o, std::string_view(v.data(), size_t(v.size())), row, i);
        }
        return DatasetJsonWriter::putNumber(o, row.number(i));
    case qdata::FieldType::DateTime:
        return DatasetJsonWriter::putNumber(o, row.number(i));
    }
    return DatasetJsonWriter::putNull(o);
}

// Columns start as Typed. Strings become Text, integers Integer only when isPlainInteger(), and
// Floats Decimal only when isDecimal().
void DatasetStreamer::setForms(const qmysql::Row &row)
{
    const int n = row.columnCount();
    m_forms.assign(size_t(n), Form::Typed);
    for (int i = 0; i < n; ++i) {
        Form &form = m_forms[size_t(i)];
        switch (row.column(i).type) {
        case qdata::FieldType::String:
            form = Form::Text;
            break;
        case qdata::FieldType::Integer:
        case qdata::FieldType::LargeInt:
            if (row.isPlainInteger(i))
                form = Form::Integer;
            break;
        case qdata::FieldType::Float:
            if (row.isDecimal(i))
                form = Form::Decimal;
            break;
        default:
            break;
        }
    }
}

void DatasetStreamer::textRow(const qmysql::Row &row)
{
    const size_t n = m_forms.size();
    // openRow() is asked for the worst case: every text byte escaped, plus cellBytes(0) per
    // column.
    char *o = m_writer.openRow(6 * size_t(row.textBytes()) + n * cellBytes(0));
    for (size_t i = 0; i < n; ++i) {
        const QByteArrayView v = row.text(int(i));
        // A NULL cell in the text protocol arrives as a null view.
        if (v.isNull()) {
            o = DatasetJsonWriter::putNull(o);
            continue;
        }
        const std::string_view text(v.data(), size_t(v.size()));
        switch (m_forms[i]) {
        case Form::Text:
            o = DatasetJsonWriter::putString(o, text);
            break;
        case Form::Integer:
            // setForms() found this column's text to be a plain integer, so its bytes are copied
            // as they are.
            o = DatasetJsonWriter::putRaw(o, text);
            break;
        case Form::Decimal:
            o = putDecimal(o, text, row, int(i));
            break;
        case Form::Typed:
            o = putTyped(o, row, int(i));
            break;
        }
    }
    m_writer.closeRow(o);
}

void DatasetStreamer::preparedRow(const qmysql::Row &row)
{
    const size_t n = m_forms.size();
    char *o = m_writer.openRow(6 * size_t(row.textBytes()) + n * cellBytes(0));
    for (size_t i = 0; i < n; ++i) {
        // Prepared rows flag NULL separately, since there is no text to test.
        if (row.isNull(int(i))) {
            o = DatasetJsonWriter::putNull(o);
            continue;
        }
        switch (m_forms[i]) {
        case Form::Text: {
            const QByteArrayView v = row.utf8(int(i));
            o = DatasetJsonWriter::putString(o, std::string_view(v.data(), size_t(v.size())));
            break;
        }
        case Form::Integer:
            // In a prepared fetch the integer is written from its fetched value, not its text.
            o = DatasetJsonWriter::putInteger(o, row.fetchedInteger(int(i)));
            break;
        case Form::Decimal:
        case Form::Typed:
            o = putTyped(o, row, int(i));
            break;
        }
    }
    m_writer.closeRow(o);
}

bool DatasetStreamer::row(const qmysql::Row &row)
{
    // This recomputes the forms at the first row, when m_forms is still empty, and whenever the
    // column count changes.
    if (m_forms.size() != size_t(row.columnCount()))
        setForms(row);
    if (row.isText())
        textRow(row);
    else
        preparedRow(row);
    return true;
}

void DatasetStreamer::finish()
{
    // Without columns() the writer is begun with no columns, so end() still closes a well-formed
    // dataset.
    if (!m_begun)
        m_writer.begin({});
    m_writer.end();
}
