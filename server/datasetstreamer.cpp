#include "server/datasetstreamer.h"

bool DatasetStreamer::columns(const QList<qdata::ColumnInfo> &columns)
{
    m_writer.begin(columns);
    m_begun = true;
    return true;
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
                const QByteArrayView v = row.utf8(i);
                m_writer.numberLiteral(std::string_view(v.data(), size_t(v.size())), row.number(i));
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
