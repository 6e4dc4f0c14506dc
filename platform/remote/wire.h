#pragma once

#include "platform/remote/value.h"

#include <QByteArray>
#include <QList>
#include <cstdint>
#include <cstring>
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

// True for a byte that a JSON string holds as it is: printable ASCII but '"'
// and '\\'.
constexpr bool isPlainByte(unsigned char c)
{
    return c >= 0x20 && c < 0x80 && c != '"' && c != '\\';
}

namespace detail {

inline std::uint64_t load64(const char *p)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline std::uint32_t load32(const char *p)
{
    std::uint32_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// True when each of the 8 bytes of w is a plain byte (isPlainByte()).
inline bool plainWord(std::uint64_t w)
{
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    const auto hasZero = [](std::uint64_t v) { return (v - ones) & ~v & highs; };
    const std::uint64_t control = (w - ones * 0x20) & ~w & highs; // a byte below 0x20
    return ((w & highs) | control | hasZero(w ^ (ones * '"')) | hasZero(w ^ (ones * '\\'))) == 0;
}

// Copies a plain ASCII text of n bytes to o when it is one, looking at it a
// word at a time (short texts as overlapping pieces, which hold every byte);
// returns how many bytes from the start were copied and found plain (n when
// all of them). Reads and writes nothing past the n bytes.
inline size_t copyPlain(char *o, const char *p, size_t n)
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

// writeString() past its first `plain` bytes, which are plain: writes the
// whole text from `o` on (just after the opening quote) and its closing quote.
char *writeStringRest(char *o, std::string_view utf8, size_t plain);

} // namespace detail

// Appends `text` as a JSON string literal, quotes included. Invalid UTF-8 sequences
// become U+FFFD so that the output is always valid JSON.
void appendString(std::string &out, std::string_view utf8);
void appendString(std::string &out, const QString &text);
// The most bytes appendString() writes for `n` bytes of text.
constexpr size_t maxStringBytes(size_t n) { return 6 * n + 2; }
// Writes what appendString() appends at `out`, which has room for
// maxStringBytes(utf8.size()) bytes; returns the end of what it wrote. Most
// texts of a dataset are short and plain ASCII: they go out as they are,
// copied while they are checked.
inline char *writeString(char *out, std::string_view utf8)
{
    *out++ = '"';
    const size_t plain = detail::copyPlain(out, utf8.data(), utf8.size());
    if (plain != utf8.size())
        return detail::writeStringRest(out, utf8, plain);
    out[plain] = '"';
    return out + plain + 1;
}
// Appends a number in its shortest round-trip form; NaN and infinities become null.
void appendNumber(std::string &out, double value);
void appendInteger(std::string &out, qint64 value);

// The end of the JSON number that begins at p (reading no further than e), or
// nullptr when none begins there; *isFloat tells whether it has a fraction or
// an exponent. What follows the number is not looked at.
inline const char *jsonNumberEnd(const char *p, const char *e, bool *isFloat = nullptr)
{
    const auto isDigit = [](const char *q) { return static_cast<unsigned char>(*q - '0') < 10; };
    bool fraction = false;
    if (p != e && *p == '-')
        ++p;
    if (p == e || !isDigit(p))
        return nullptr;
    if (*p == '0') {
        ++p;
    } else {
        do
            ++p;
        while (p != e && isDigit(p));
    }
    if (p != e && *p == '.') {
        fraction = true;
        if (++p == e || !isDigit(p))
            return nullptr;
        do
            ++p;
        while (p != e && isDigit(p));
    }
    if (p != e && (*p == 'e' || *p == 'E')) {
        fraction = true;
        if (++p != e && (*p == '+' || *p == '-'))
            ++p;
        if (p == e || !isDigit(p))
            return nullptr;
        do
            ++p;
        while (p != e && isDigit(p));
    }
    if (isFloat)
        *isFloat = fraction;
    return p;
}

// True when `literal` is a JSON number as it stands (a DECIMAL column's text).
inline bool isJsonNumber(std::string_view literal)
{
    const char *end = jsonNumberEnd(literal.data(), literal.data() + literal.size());
    return end != nullptr && end == literal.data() + literal.size();
}

// {"params": [...]} of a call. Datasets are not parameters; one is sent as null.
QByteArray encodeCall(const QList<Value> &params);
// {"error": "..."} of an error reply.
std::string encodeError(std::string_view utf8Message);

} // namespace qremote::wire
