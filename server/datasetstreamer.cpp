#include "server/datasetstreamer.h"

#include "platform/remote/wire.h"

bool DatasetStreamer::columns(const QList<qdata::ColumnInfo> &columns)
{
    m_writer.begin(columns);
    m_columns = int(columns.size());
    m_begun = true;
    return true;
}

void DatasetStreamer::expect(qint64 rows, qint64 textBytes)
{
    // One buffer for the whole reply: texts, their quotes and commas, a few
    // escapes; growing it would copy it and touch fresh pages again.
    const qint64 cells = rows * qint64(m_columns);
    const qint64 bytes = qint64(m_out.size()) + textBytes + textBytes / 8 + cells * 3 + rows * 3 + 64;
    if (bytes > qint64(m_out.capacity()) && bytes < (qint64(1) << 31))
        m_out.reserve(size_t(bytes));
}

bool DatasetStreamer::row(const qmysql::Row &row)
{
    m_writer.beginRow();
    const int n = row.columnCount();
    for (int i = 0; i < n; ++i) {
        if (row.isNull(i)) {
            m_writer.null();
            continue;
        }
        switch (row.column(i).type) {
        case qdata::FieldType::String: {
            const QByteArrayView v = row.utf8(i);
            m_writer.string(std::string_view(v.data(), size_t(v.size())));
            break;
        }
        case qdata::FieldType::Integer:
        case qdata::FieldType::LargeInt:
            m_writer.integer(row.integer(i));
            break;
        case qdata::FieldType::Boolean:
            m_writer.boolean(row.integer(i) != 0);
            break;
        case qdata::FieldType::Float:
            if (row.isDecimal(i)) {
                // The exact literal; its value is read only when the text is not a JSON number.
                const QByteArrayView v = row.utf8(i);
                const std::string_view literal(v.data(), size_t(v.size()));
                if (qremote::wire::isJsonNumber(literal))
                    m_writer.rawNumber(literal);
                else
                    m_writer.number(row.number(i));
            } else {
                m_writer.number(row.number(i));
            }
            break;
        case qdata::FieldType::DateTime:
            m_writer.number(row.number(i));
            break;
        }
    }
    m_writer.endRow();
    return true;
}

void DatasetStreamer::finish()
{
    if (!m_begun)
        m_writer.begin({});
    m_writer.end();
}
