#include "platform/remote/wire.h"

#include <simdjson.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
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

char *writeEscape(char *o, unsigned char c)
{
    *o++ = '\\';
    switch (c) {
    case '"': *o++ = '"'; break;
    case '\\': *o++ = '\\'; break;
    case '\n': *o++ = 'n'; break;
    case '\r': *o++ = 'r'; break;
    case '\t': *o++ = 't'; break;
    case '\b': *o++ = 'b'; break;
    case '\f': *o++ = 'f'; break;
    default:
        *o++ = 'u';
        *o++ = '0';
        *o++ = '0';
        *o++ = kHex[c >> 4];
        *o++ = kHex[c & 0xF];
    }
    return o;
}

char *copy(char *o, const char *p, size_t n)
{
    std::memcpy(o, p, n);
    return o + n;
}

// The bytes a JSON string holds as they are: printable ASCII but '"' and '\\'.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0x20; c < 0x80; ++c)
        t[size_t(c)] = c != '"' && c != '\\';
    return t;
}();

std::uint64_t load64(const char *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

std::uint32_t load32(const char *p)
{
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// True when none of the 8 bytes of w needs a look (each is in kPlain).
bool plainWord(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto hasZero = [&](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const std::uint64_t control = (w - ones * 0x20) & ~w & highs; // a byte below 0x20
    return ((w & highs) | control | hasZero(w ^ (ones * '"')) | hasZero(w ^ (ones * '\\'))) == 0;
}

// Copies a plain ASCII text of n bytes to o when it is one, looking at it a
// word at a time (short texts as overlapping pieces, which hold every byte);
// returns how many bytes from the start were copied and found plain (n when
// all of them). Writes nothing past the n bytes at o.
size_t copyPlain(char *o, const char *p, size_t n)
{
    if (n >= 8) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            const std::uint64_t w = load64(p + i);
            if (!plainWord(w))
                return i;
            std::memcpy(o + i, &w, 8);
        }
        if (i < n) {
            const std::uint64_t w = load64(p + n - 8);
            if (!plainWord(w))
                return i;
            std::memcpy(o + n - 8, &w, 8);
        }
        return n;
    }
    // Padding with a plain byte stands for the bytes a short text lacks.
    constexpr std::uint64_t pad = 0x6161616161616161ULL;
    if (n >= 4) {
        const std::uint32_t head = load32(p);
        const std::uint32_t tail = load32(p + n - 4);
        if (!plainWord(std::uint64_t(head) | (std::uint64_t(tail) << 32)))
            return 0;
        std::memcpy(o, &head, 4);
        std::memcpy(o + n - 4, &tail, 4);
        return n;
    }
    if (n == 0)
        return 0;
    const auto byte = [&](size_t k) { return std::uint64_t(static_cast<unsigned char>(p[k])); };
    const std::uint64_t w = (pad << 24) | byte(0) | (byte(n / 2) << 8) | (byte(n - 1) << 16);
    if (!plainWord(w))
        return 0;
    o[0] = p[0];
    o[n / 2] = p[n / 2];
    o[n - 1] = p[n - 1];
    return n;
}

} // namespace

char *writeString(char *o, std::string_view s)
{
    const char *p = s.data();
    const size_t n = s.size();
    // Most texts of a dataset are short and plain ASCII: they go out as they
    // are, copied while they are checked.
    *o++ = '"';
    size_t i = copyPlain(o, p, n);
    if (i == n) {
        o[n] = '"';
        return o + n + 1;
    }
    while (i < n && kPlain[static_cast<unsigned char>(p[i])])
        ++i;
    std::memcpy(o, p, i);
    o += i;
    // A long text with other bytes is checked in bulk, so that only the bytes
    // that JSON escapes need a look.
    if (n - i >= 64 && simdjson::validate_utf8(p + i, n - i)) {
        size_t run = i;
        for (; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (c >= 0x20 && c != '"' && c != '\\')
                continue;
            o = copy(o, p + run, i - run);
            o = writeEscape(o, c);
            run = i + 1;
        }
        o = copy(o, p + run, n - run);
        *o++ = '"';
        return o;
    }
    // Otherwise one pass checks each sequence and escapes as it goes.
    size_t runStart = i;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c >= 0x20 && c != '"' && c != '\\' && c < 0x80) {
            ++i;
            continue;
        }
        if (c >= 0x80) {
            // Two-byte sequences (Arabic script among them) need only their
            // continuation byte checked.
            if (c >= 0xC2 && c <= 0xDF && i + 1 < n && (static_cast<unsigned char>(p[i + 1]) & 0xC0) == 0x80) {
                i += 2;
                continue;
            }
            const size_t len = utf8SequenceLength(s, i);
            if (len > 0) {
                i += len;
                continue;
            }
            o = copy(o, p + runStart, i - runStart);
            o = copy(o, "\xEF\xBF\xBD", 3);
            runStart = ++i;
            continue;
        }
        o = copy(o, p + runStart, i - runStart);
        o = writeEscape(o, c);
        runStart = ++i;
    }
    o = copy(o, p + runStart, i - runStart);
    *o++ = '"';
    return o;
}

void appendString(std::string &out, std::string_view s)
{
    const size_t old = out.size();
    out.resize(old + maxStringBytes(s.size()));
    char *end = writeString(out.data() + old, s);
    out.resize(size_t(end - out.data()));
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
    const char *p = s.data();
    const char *const e = p + s.size();
    const auto isDigit = [](char c) { return static_cast<unsigned char>(c - '0') < 10; };
    const auto skipDigits = [&] {
        const char *start = p;
        while (p < e && isDigit(*p))
            ++p;
        return p > start;
    };
    if (p < e && *p == '-')
        ++p;
    if (p == e || !isDigit(*p))
        return false;
    if (*p == '0')
        ++p;
    else
        skipDigits();
    if (p < e && *p == '.') {
        ++p;
        if (!skipDigits())
            return false;
    }
    if (p < e && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < e && (*p == '+' || *p == '-'))
            ++p;
        if (!skipDigits())
            return false;
    }
    return p == e;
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
