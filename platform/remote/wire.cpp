#include "platform/remote/wire.h"

#include <simdjson.h>

#include <charconv>
#include <cmath>

namespace qremote::wire {

namespace {

const char kHex[] = "0123456789abcdef";

// Length of the valid UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8SequenceLength(std::string_view s, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = byte(i);
    size_t len = 0;
    unsigned int min = 0;
    unsigned int cp = 0;
    if (c >= 0xC2 && c <= 0xDF) {
        len = 2; cp = c & 0x1F; min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3; cp = c & 0x0F; min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4; cp = c & 0x07; min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (size_t k = 1; k < len; ++k) {
        const unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

void appendEscape(std::string &out, unsigned char c)
{
    switch (c) {
    case '"': out.append("\\\""); break;
    case '\\': out.append("\\\\"); break;
    case '\n': out.append("\\n"); break;
    case '\r': out.append("\\r"); break;
    case '\t': out.append("\\t"); break;
    case '\b': out.append("\\b"); break;
    case '\f': out.append("\\f"); break;
    default:
        out.append("\\u00");
        out.push_back(kHex[c >> 4]);
        out.push_back(kHex[c & 0xF]);
    }
}

} // namespace

void appendString(std::string &out, std::string_view s)
{
    const char *p = s.data();
    const size_t n = s.size();
    // Most texts of a dataset are short and plain ASCII: they go out as they are.
    size_t i = 0;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c < 0x20 || c == '"' || c == '\\' || c >= 0x80)
            break;
        ++i;
    }
    if (i == n) {
        out.push_back('"');
        out.append(p, n);
        out.push_back('"');
        return;
    }
    // A long text with other bytes is checked in bulk, so that only the bytes
    // that JSON escapes need a look.
    if (n - i >= 64 && simdjson::validate_utf8(p + i, n - i)) {
        out.push_back('"');
        size_t run = 0;
        for (; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            out.append(p + run, i - run);
            appendEscape(out, c);
            run = i + 1;
        }
        out.append(p + run, n - run);
        out.push_back('"');
        return;
    }
    // Otherwise one pass checks each sequence and escapes as it goes.
    out.push_back('"');
    size_t runStart = 0;
    const auto flush = [&](size_t end) {
        if (end > runStart)
            out.append(p + runStart, end - runStart);
    };
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            const size_t len = utf8SequenceLength(s, i);
            if (len > 0) {
                i += len;
                continue;
            }
            flush(i);
            out.append("\xEF\xBF\xBD");
            runStart = ++i;
            continue;
        }
        flush(i);
        appendEscape(out, c);
        runStart = ++i;
    }
    flush(i);
    out.push_back('"');
}

void appendString(std::string &out, const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    appendString(out, std::string_view(utf8.constData(), size_t(utf8.size())));
}

void appendNumber(std::string &out, double value)
{
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

void appendInteger(std::string &out, qint64 value)
{
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

bool isJsonNumber(std::string_view s)
{
    size_t i = 0;
    const auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    if (i < s.size() && s[i] == '-')
        ++i;
    if (!digit(i))
        return false;
    if (s[i] == '0') {
        ++i;
    } else {
        while (digit(i))
            ++i;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        if (!digit(i))
            return false;
        while (digit(i))
            ++i;
    }
    return i == s.size();
}

QByteArray encodeCall(const QList<Value> &params)
{
    std::string out;
    out.reserve(64);
    out.append("{\"params\":[");
    bool first = true;
    for (const Value &v : params) {
        if (!first)
            out.push_back(',');
        first = false;
        switch (v.type()) {
        case Value::Type::Null:
        case Value::Type::Dataset:
            out.append("null");
            break;
        case Value::Type::Boolean:
            out.append(v.toBool() ? "true" : "false");
            break;
        case Value::Type::Number:
            appendNumber(out, v.toNumber());
            break;
        case Value::Type::String:
            appendString(out, v.toString());
            break;
        case Value::Type::StringList: {
            out.push_back('[');
            bool firstItem = true;
            for (const QString &s : v.toStringList()) {
                if (!firstItem)
                    out.push_back(',');
                firstItem = false;
                appendString(out, s);
            }
            out.push_back(']');
            break;
        }
        }
    }
    out.append("]}");
    return QByteArray(out.data(), qsizetype(out.size()));
}

std::string encodeError(std::string_view utf8Message)
{
    std::string out("{\"error\":");
    appendString(out, utf8Message);
    out.push_back('}');
    return out;
}

} // namespace qremote::wire
