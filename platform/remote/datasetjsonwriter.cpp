#include "platform/remote/datasetjsonwriter.h"

#include <vector>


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

namespace {

void appendFields(std::string &out, const QList<qdata::ColumnInfo> &columns)
{
    bool first = true;
    for (const qdata::ColumnInfo &c : columns) {
        if (!first)
            out.push_back(',');
        first = false;
        out.append("{\"name\":");
        wire::appendString(out, c.name);
        out.append(",\"type\":");
        wire::appendString(out, qdata::fieldTypeName(c.type));
        out.append(",\"size\":");
        wire::appendInteger(out, c.size);
        out.push_back('}');
    }
}

// The fields' text of the lists this thread wrote last. A list is known by its
// shared data: an entry holds a copy of the list, so that data stays as it was
// (a change to the caller's list detaches it) and its address is not reused.
struct FieldsText
{
    QList<qdata::ColumnInfo> columns;
    std::string text;
};
constexpr size_t kFieldsKept = 16;
thread_local std::vector<FieldsText> t_fields;
thread_local size_t t_fieldsNext = 0;

const std::string &fieldsText(const QList<qdata::ColumnInfo> &columns)
{
    for (const FieldsText &f : t_fields) {
        if (f.columns.constData() == columns.constData() && f.columns.size() == columns.size())
            return f.text;
    }
    FieldsText made{columns, {}};
    appendFields(made.text, columns);
    if (t_fields.size() < kFieldsKept) {
        t_fields.push_back(std::move(made));
        return t_fields.back().text;
    }
    FieldsText &slot = t_fields[t_fieldsNext];
    t_fieldsNext = (t_fieldsNext + 1) % kFieldsKept;
    slot = std::move(made);
    return slot.text;
}

} // namespace

void DatasetJsonWriter::begin(const QList<qdata::ColumnInfo> &columns)
{
    m_out.append("{\"fields\":[");
    if (!columns.isEmpty())
        m_out.append(fieldsText(columns));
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
