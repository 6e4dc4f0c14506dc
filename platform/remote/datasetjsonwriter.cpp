#include "platform/remote/datasetjsonwriter.h"

#include "platform/remote/wire.h"

namespace qremote {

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
}

void DatasetJsonWriter::beginRow()
{
    if (m_rows > 0)
        m_out.push_back(',');
    m_out.push_back('[');
    m_firstCell = true;
}

void DatasetJsonWriter::separate()
{
    if (!m_firstCell)
        m_out.push_back(',');
    m_firstCell = false;
}

void DatasetJsonWriter::null()
{
    separate();
    m_out.append("null");
}

void DatasetJsonWriter::string(std::string_view utf8)
{
    separate();
    wire::appendString(m_out, utf8);
}

void DatasetJsonWriter::integer(qint64 value)
{
    separate();
    wire::appendInteger(m_out, value);
}

void DatasetJsonWriter::number(double value)
{
    separate();
    wire::appendNumber(m_out, value);
}

void DatasetJsonWriter::numberLiteral(std::string_view literal, double fallback)
{
    separate();
    if (wire::isJsonNumber(literal))
        m_out.append(literal);
    else
        wire::appendNumber(m_out, fallback);
}

void DatasetJsonWriter::rawNumber(std::string_view jsonNumber)
{
    separate();
    m_out.append(jsonNumber);
}

void DatasetJsonWriter::boolean(bool value)
{
    separate();
    m_out.append(value ? "true" : "false");
}

void DatasetJsonWriter::endRow()
{
    m_out.push_back(']');
    ++m_rows;
}

void DatasetJsonWriter::end()
{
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
