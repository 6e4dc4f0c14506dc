#include "server/datasetstreamer.h"

#include "platform/remote/wire.h"

bool DatasetStreamer::columns(const QList<qdata::ColumnInfo> &columns)
{
    m_writer.begin(columns);
    m_columns = int(columns.size());
    m_begun = true;
    m_forms.clear();
    return true;
}

void DatasetStreamer::expect(qint64 rows, qint64 textBytes)
{
    // One buffer for the whole reply: texts, their quotes and commas, a few
    // escapes; growing it would copy it and touch fresh pages again.
    const qint64 cells = rows * qint64(m_columns);
    const qint64 bytes = textBytes + textBytes / 8 + cells * 3 + rows * 3 + 64;
    if (bytes > 0 && bytes < (qint64(1) << 31))
        m_writer.reserve(size_t(bytes));
}

void DatasetStreamer::typedCell(const qmysql::Row &row, int i)
{
    if (row.isNull(i)) {
        m_writer.null();
        return;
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
            form = row.isDecimal(i) ? Form::Decimal : Form::Typed;
            break;
        default:
            break;
        }
    }
}

bool DatasetStreamer::row(const qmysql::Row &row)
{
    const int n = row.columnCount();
    if (m_forms.size() != size_t(n))
        setForms(row);
    m_writer.beginRow();
    if (!row.isText()) {
        for (int i = 0; i < n; ++i) {
            if (row.isNull(i)) {
                m_writer.null();
                continue;
            }
            switch (m_forms[size_t(i)]) {
            case Form::Text: {
                const QByteArrayView v = row.utf8(i);
                m_writer.string(std::string_view(v.data(), size_t(v.size())));
                break;
            }
            case Form::Integer:
                m_writer.integer(row.fetchedInteger(i));
                break;
            case Form::Decimal:
            case Form::Typed:
                typedCell(row, i);
                break;
            }
        }
        m_writer.endRow();
        return true;
    }
    for (int i = 0; i < n; ++i) {
        const QByteArrayView v = row.text(i);
        if (v.isNull()) {
            m_writer.null();
            continue;
        }
        const std::string_view text(v.data(), size_t(v.size()));
        switch (m_forms[size_t(i)]) {
        case Form::Text:
            m_writer.string(text);
            break;
        case Form::Integer:
            m_writer.rawNumber(text);
            break;
        case Form::Decimal:
            if (qremote::wire::isJsonNumber(text))
                m_writer.rawNumber(text);
            else
                m_writer.number(row.number(i));
            break;
        case Form::Typed:
            typedCell(row, i);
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
