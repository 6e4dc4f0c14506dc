#include "platform/remote/wire.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// isPlainByte() as a table, for the byte loop of short texts.
constexpr std::array<bool, 256> kPlain = [] {
    std::array<bool, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[size_t(c)] = isPlainByte(static_cast<unsigned char>(c));
    return t;
}();

// How many of the 16 bytes at p are plain ASCII bytes and whole two-byte
// sequences (Arabic script among them), which a JSON string holds as they are:
// 16, or 15 when the 16th byte begins a sequence that the next bytes end; 0
// when any byte needs a look of its own (an escape, a longer sequence, an
// invalid byte). p is at the start of a sequence.
inline size_t twoByteChunk(const char *p)
{
#if defined(__SSE2__)
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // Signed compares: 0x20..0x7F are above 0x1F, the bytes from 0x80 on are negative.
    const int quoted = _mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
    const int plain = _mm_movemask_epi8(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x1F))) & ~quoted;
    const int lead = _mm_movemask_epi8(_mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(char(0xC1))),
                                                     _mm_cmplt_epi8(v, _mm_set1_epi8(char(0xE0)))));
    const int cont = _mm_movemask_epi8(_mm_cmplt_epi8(v, _mm_set1_epi8(char(0xC0))));
    // Each continuation byte follows a lead byte and each lead byte but the
    // last is followed by one.
    if ((plain | lead | cont) != 0xFFFF || cont != ((lead << 1) & 0xFFFF))
        return 0;
    return 16 - size_t(lead >> 15);
#else
    (void)p;
    return 0;
#endif
}

} // namespace

char *detail::writeStringRest(char *o, std::string_view s, size_t i)
{
    const char *p = s.data();
    const size_t n = s.size();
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
    // Otherwise one pass checks each sequence and escapes as it goes: 16 bytes
    // at once while they are plain ASCII and two-byte sequences, byte by byte
    // through any 16 that are not.
    size_t runStart = i;
    while (i < n) {
        const size_t left = n - i;
        size_t step;
        if (left >= 16) {
            step = twoByteChunk(p + i);
        } else {
            // The last bytes padded with plain ones: a sequence cut by the
            // end fails the check as it would with nothing after it.
            char tail[16];
            std::memset(tail, 'a', sizeof tail);
            std::memcpy(tail, p + i, left);
            step = twoByteChunk(tail);
        }
        if (step > 0) {
            i += std::min(step, left);
            continue;
        }
        const size_t chunkEnd = i + std::min<size_t>(16, left);
        while (i < chunkEnd) {
            const unsigned char c = static_cast<unsigned char>(p[i]);
            if (isPlainByte(c)) {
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
