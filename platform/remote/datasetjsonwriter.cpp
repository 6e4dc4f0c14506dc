#include "platform/remote/datasetjsonwriter.h"


namespace qremote {

char *DatasetJsonWriter::putLongerString(char *o, std::string_view utf8)
{
    o = wire::writeString(o, utf8);
    *o = ',';
    return o + 1;
}

void DatasetJsonWriter::grow(size_t n)
{
    // Doubling keeps the zero fill of resize() to about the final size.
    m_out.resize(std::max(m_end + n, m_out.size() * 2));
}

void DatasetJsonWriter::reserve(size_t bytes)
{
    if (m_out.size() - m_end < bytes)
        m_out.resize(m_end + bytes);
}

void DatasetJsonWriter::begin(const QList<qdata::ColumnInfo> &columns)
{
    m_out.append("{\"fields\":[");
    bool first = true;
    for (const qdata::ColumnInfo &c : columns) {
        if (!first)
            m_out.push_back(',');
        first = false;
        m_out.append("{\"name\":");
        wire::appendString(m_out, c.name);
        m_out.append(",\"type\":");
        wire::appendString(m_out, qdata::fieldTypeName(c.type));
        m_out.append(",\"size\":");
        wire::appendInteger(m_out, c.size);
        m_out.push_back('}');
    }
    m_out.append("],\"rows\":[");
    m_end = m_out.size();
}

void DatasetJsonWriter::beginRow()
{
    // Rows are separated as cells are: endRow() leaves a ',' after each.
    char *o = room(1);
    *o = '[';
    m_rowStart = m_end + 1;
    advance(o + 1);
}

void DatasetJsonWriter::end()
{
    // The ',' after the last row becomes the list's ']'.
    if (m_rows > 0)
        --m_end;
    m_out.resize(m_end);
    m_out.append("]}");
}

void DatasetJsonWriter::write(std::string &out, const qdata::ResultSet &rs)
{
    DatasetJsonWriter w(out);
    w.begin(rs.columns);
    for (const QList<QVariant> &row : rs.rows) {
        w.beginRow();
        for (qsizetype i = 0; i < row.size(); ++i) {
            const QVariant &v = row.at(i);
            const qdata::FieldType type = i < rs.columns.size() ? rs.columns.at(i).type : qdata::FieldType::String;
            if (v.isNull()) {
                w.null();
                continue;
            }
            switch (type) {
            case qdata::FieldType::Integer:
            case qdata::FieldType::LargeInt:
                w.integer(v.toLongLong());
                break;
            case qdata::FieldType::Float:
            case qdata::FieldType::DateTime:
                w.number(v.toDouble());
                break;
            case qdata::FieldType::Boolean:
                w.boolean(v.toBool());
                break;
            case qdata::FieldType::String: {
                const QByteArray utf8 = v.toString().toUtf8();
                w.string(std::string_view(utf8.constData(), size_t(utf8.size())));
                break;
            }
            }
        }
        w.endRow();
    }
    w.end();
}

} // namespace qremote
