/*
 * Turns a reply's body and HTTP status into a Value or an Error. decode first gives 2xx bodies to
 * readDatasetReply and otherwise falls back to decodeGeneral, which parses the body with a
 * simdjson DOM parser kept in Impl across calls. A non-2xx status becomes a Server error carrying
 * the body's "error" text when there is one. A 2xx reply must hold a "result", which decodeValue
 * maps to null, a boolean, a number, a text, a list of texts or a dataset built cell by cell by
 * decodeDataset. The body is taken by non-const reference because its capacity is grown for
 * simdjson's padding.
 */
#include "platform/remote/replydecoder.h"

#include "platform/remote/datasetreader.h"

#include <simdjson.h>

namespace qremote {

using simdjson::dom::element;
using simdjson::dom::element_type;

// The parser lives as long as the decoder, so its buffers serve every reply it decodes.
struct ReplyDecoder::Impl
{
    simdjson::dom::parser parser;
};

namespace {

QString fromView(std::string_view v)
{
    return QString::fromUtf8(v.data(), qsizetype(v.size()));
}

// Always returns false so callers can write `return fail(...)`; a null `error` is allowed, and
// socketError is zeroed since no socket call failed.
bool fail(Error *error, Error::Kind kind, int status, const QString &message)
{
    if (error) {
        error->kind = kind;
        error->httpStatus = status;
        error->socketError = 0;
        error->message = message;
    }
    return false;
}

// Appends a cell of a dataset, typed by its column: texts as they came, numbers
// as their column's kind (a number in a text column as its text).
void appendCell(qdata::RowsBuilder &b, const element &e, qdata::FieldType type)
{
    switch (e.type()) {
    case element_type::NULL_VALUE:
        b.null();
        return;
    case element_type::STRING: {
        const std::string_view v = e.get_string().value_unsafe();
        b.text(v.data(), qsizetype(v.size()));
        return;
    }
    case element_type::BOOL:
        b.boolean(bool(e.get_bool().value_unsafe()));
        return;
    case element_type::INT64: {
        const qint64 v = e.get_int64().value_unsafe();
        // Example: the JSON number 5 becomes 5.0 in a Float or DateTime column, "5" in a String
        // column, true in a Boolean column and 5 elsewhere.
        if (type == qdata::FieldType::Float || type == qdata::FieldType::DateTime)
            b.real(double(v));
        else if (type == qdata::FieldType::String)
            b.text(QByteArray::number(v));
        else if (type == qdata::FieldType::Boolean)
            b.boolean(v != 0);
        else
            b.integer(v);
        return;
    }
    case element_type::UINT64: {
        // Only integers above the int64 range reach this case in simdjson; outside text columns
        // they are stored as reals.
        const quint64 v = e.get_uint64().value_unsafe();
        if (type == qdata::FieldType::String)
            b.text(QByteArray::number(v));
        else
            b.real(double(v));
        return;
    }
    case element_type::DOUBLE: {
        const double v = e.get_double().value_unsafe();
        if (type == qdata::FieldType::String)
            b.text(QString::number(v, 'g', 17).toLatin1());
        else
            b.real(v);
        return;
    }
    default:
        // An array or object inside a cell becomes null.
        b.null();
        return;
    }
}

bool decodeDataset(const simdjson::dom::object &obj, qdata::ResultSet *out, QString *why)
{
    simdjson::dom::array fields;
    simdjson::dom::array rows;
    // Both keys are required; each field's "type" and "size" are optional.
    if (obj["fields"].get(fields) != simdjson::SUCCESS || obj["rows"].get(rows) != simdjson::SUCCESS) {
        *why = QStringLiteral("a dataset needs \"fields\" and \"rows\"");
        return false;
    }
    out->columns.clear();
    out->rows.clear();
    for (element f : fields) {
        qdata::ColumnInfo col;
        std::string_view name;
        if (f["name"].get(name) != simdjson::SUCCESS) {
            *why = QStringLiteral("a field without a name");
            return false;
        }
        col.name = fromView(name);
        std::string_view typeName;
        // A missing type keeps the column's default type, but a type name that is present and
        // unknown fails the whole dataset.
        if (f["type"].get(typeName) == simdjson::SUCCESS
            && !qdata::fieldTypeFromName(typeName, &col.type)) {
            *why = QStringLiteral("field %1 has the unknown type %2").arg(col.name, fromView(typeName));
            return false;
        }
        int64_t size = 0;
        if (f["size"].get(size) == simdjson::SUCCESS)
            col.size = int(size);
        out->columns.append(col);
    }
    const qsizetype width = out->columns.size();
    // The column types are gathered once so each cell finds its type by index.
    std::vector<qdata::FieldType> types(static_cast<size_t>(width));
    for (qsizetype i = 0; i < width; ++i)
        types[size_t(i)] = out->columns.at(i).type;
    // The texts take about as many bytes as the reply holds.
    const size_t count = rows.size();
    qdata::RowsBuilder b;
    // Reserves rows, rows × width cells and 8 text bytes per cell: 1000 rows of 5 columns reserve
    // 5000 cells and 40000 bytes.
    b.reserve(qsizetype(count), qsizetype(count) * width, qsizetype(count) * width * 8);
    for (element r : rows) {
        simdjson::dom::array cells;
        if (r.get(cells) != simdjson::SUCCESS) {
            *why = QStringLiteral("a row is not an array");
            return false;
        }
        b.beginRow();
        qsizetype i = 0;
        for (element c : cells) {
            // The check comes before appending, so an extra cell fails before it would index past
            // `types`.
            if (i >= width) {
                *why = QStringLiteral("a row has more values than the dataset has fields");
                return false;
            }
            appendCell(b, c, types[size_t(i)]);
            ++i;
        }
        if (i != width) {
            *why = QStringLiteral("a row has fewer values than the dataset has fields");
            return false;
        }
        b.endRow();
    }
    // Rows reach `out` only after every row has passed; on failure `out` keeps the columns with no
    // rows.
    out->rows = b.finish();
    return true;
}

bool decodeValue(const element &e, Value *out, QString *why)
{
    switch (e.type()) {
    case element_type::NULL_VALUE:
        *out = Value();
        return true;
    case element_type::BOOL:
        *out = Value(bool(e.get_bool().value_unsafe()));
        return true;
    case element_type::INT64:
        *out = Value(double(e.get_int64().value_unsafe()));
        return true;
    case element_type::UINT64:
        *out = Value(double(e.get_uint64().value_unsafe()));
        return true;
    case element_type::DOUBLE:
        *out = Value(e.get_double().value_unsafe());
        return true;
    case element_type::STRING:
        *out = Value(fromView(std::string_view(e.get_string().value_unsafe())));
        return true;
    // Every item must be a text; an empty array gives an empty list.
    case element_type::ARRAY: {
        QStringList list;
        const simdjson::dom::array items = e.get_array().value_unsafe();
        for (element item : items) {
            std::string_view s;
            if (item.get(s) != simdjson::SUCCESS) {
                *why = QStringLiteral("a list result holds a value that is not text");
                return false;
            }
            list.append(fromView(s));
        }
        *out = Value(list);
        return true;
    }
    // An object result is always read as a dataset.
    case element_type::OBJECT: {
        qdata::ResultSet ds;
        if (!decodeDataset(e.get_object().value_unsafe(), &ds, why))
            return false;
        *out = Value(std::move(ds));
        return true;
    }
    }
    *why = QStringLiteral("an unknown JSON value");
    return false;
}

} // namespace

ReplyDecoder::ReplyDecoder() : d(std::make_unique<Impl>()) {}
ReplyDecoder::~ReplyDecoder() = default;

bool ReplyDecoder::decode(std::string &body, int status, Value *result, Error *error)
{
    // A dataset, the bulk of the traffic, is read in one pass into its cells.
    if (status >= 200 && status < 300) {
        qdata::ResultSet ds;
        if (readDatasetReply(body, &ds)) {
            if (result)
                *result = Value(std::move(ds));
            if (error)
                error->clear();
            return true;
        }
    }
    return decodeGeneral(body, status, result, error);
}

bool ReplyDecoder::decodeGeneral(std::string &body, int status, Value *result, Error *error)
{
    const size_t len = body.size();
    // simdjson needs SIMDJSON_PADDING readable bytes past the data; reserving grows the capacity
    // without changing the size, and passing false to parse uses this buffer without copying it.
    body.reserve(len + simdjson::SIMDJSON_PADDING);
    element root;
    // The parse result is kept, not returned: for a non-2xx status a body that is not JSON only
    // loses its error text.
    const auto parsed = d->parser.parse(body.data(), len, false).get(root);
    const bool ok = status >= 200 && status < 300;

    if (!ok) {
        std::string_view text;
        // The "error" member is used only when it is a string; otherwise the status alone makes
        // the message.
        if (parsed == simdjson::SUCCESS && root["error"].get(text) == simdjson::SUCCESS)
            return fail(error, Error::Kind::Server, status, fromView(text));
        return fail(error, Error::Kind::Server, status,
                    QStringLiteral("The server answered with HTTP status %1.").arg(status));
    }
    if (parsed != simdjson::SUCCESS)
        return fail(error, Error::Kind::Protocol, status,
                    QStringLiteral("The server's reply is not valid JSON: %1")
                        .arg(QString::fromUtf8(simdjson::error_message(parsed))));
    element value;
    // A root that is not an object also lands here, as a reply holding no result.
    if (root["result"].get(value) != simdjson::SUCCESS)
        return fail(error, Error::Kind::Protocol, status, QStringLiteral("The server's reply holds no result."));
    QString why;
    Value decoded;
    if (!decodeValue(value, &decoded, &why))
        return fail(error, Error::Kind::Protocol, status, QStringLiteral("The server's reply cannot be read: ") + why);
    // `result` and `error` may each be null; only the error is cleared on success.
    if (result)
        *result = std::move(decoded);
    if (error)
        error->clear();
    return true;
}

} // namespace qremote
