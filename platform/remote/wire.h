#pragma once

#include "platform/remote/value.h"

#include <QByteArray>
#include <QList>
#include <string>
#include <string_view>

// The JSON of the remote methods, written by hand on both ends because datasets
// are the bulk of the traffic:
//   request  POST <context>rest/TServerMethods1/<method>  {"params": [p0, p1, ...]}
//   reply    200 {"result": value}   or   4xx/5xx {"error": "text"}
//   dataset  {"fields": [{"name": n, "type": t, "size": s}, ...], "rows": [[v, ...], ...]}
// Field types are qdata::fieldTypeName() names; a null value is JSON null; values of
// numeric columns are JSON numbers, all others JSON strings.
namespace qremote::wire {

// Appends `text` as a JSON string literal, quotes included. Invalid UTF-8 sequences
// become U+FFFD so that the output is always valid JSON.
void appendString(std::string &out, std::string_view utf8);
void appendString(std::string &out, const QString &text);
// The most bytes appendString() writes for `n` bytes of text.
constexpr size_t maxStringBytes(size_t n) { return 6 * n + 2; }
// Writes what appendString() appends at `out`, which has room for
// maxStringBytes(utf8.size()) bytes; returns the end of what it wrote.
char *writeString(char *out, std::string_view utf8);
// Appends a number in its shortest round-trip form; NaN and infinities become null.
void appendNumber(std::string &out, double value);
void appendInteger(std::string &out, qint64 value);
// True when `literal` is a JSON number as it stands (a DECIMAL column's text).
bool isJsonNumber(std::string_view literal);

// {"params": [...]} of a call. Datasets are not parameters; one is sent as null.
QByteArray encodeCall(const QList<Value> &params);
// {"error": "..."} of an error reply.
std::string encodeError(std::string_view utf8Message);

} // namespace qremote::wire
