#include "platform/remote/datasetreader.h"

#include "platform/json/hexdigit.h"
#include "platform/remote/wire.h"

#include <simdjson.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qremote {

namespace {

using qdata::FieldType;

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// Where a number may end: white space or a structural character.
bool endsValue(char c)
{
    return c == ',' || c == ']' || c == '}' || c == ':' || c == '[' || c == '{' || isSpace(c);
}

// The first byte from p on that ends a run of a string's plain bytes ('"',
// '\\' or a control character), or e. Looks at a word at a time; the
// lowest byte a mask flags is always a true one (a borrow only moves up).
const char *plainRunEnd(const char *p, const char *e)
{
    static_assert(std::endian::native == std::endian::little);
    constexpr std::uint64_t ones = 0x0101010101010101ULL;
    constexpr std::uint64_t highs = 0x8080808080808080ULL;
    while (e - p >= 8) {
        const std::uint64_t w = wire::detail::load64(p);
        const std::uint64_t quote = w ^ (ones * '"');
        const std::uint64_t backslash = w ^ (ones * '\\');
        const std::uint64_t flags = (((w - ones * 0x20) & ~w) | ((quote - ones) & ~quote)
                                     | ((backslash - ones) & ~backslash))
                                    & highs;
        if (flags != 0)
            return p + (std::countr_zero(flags) >> 3);
        p += 8;
    }
    while (p != e) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20)
            break;
        ++p;
    }
    return p;
}

// A plain number literal at p, [-]digits[.digits] with no leading zero and no
// exponent, read in one pass over its digits: where it ends (the caller looks
// at what follows), or null for anything else. Its digits make `mantissa`,
// which wraps past 19 of them (the callers take at most 19). Kept inline, as
// is quickNumber(): a call for each number cell would cost a tenth of a
// reply's decode.
struct PlainNumber
{
    std::uint64_t mantissa = 0;
    std::ptrdiff_t whole = 0;     // digits before the point
    std::ptrdiff_t decimals = -1; // digits after it; -1 without a point
    bool negative = false;
};

[[gnu::always_inline]] inline const char *plainNumber(const char *p, const char *e, PlainNumber *n)
{
    n->negative = p != e && *p == '-';
    const char *q = p + (n->negative ? 1 : 0);
    const char *const digits = q;
    std::uint64_t m = 0;
    while (q != e && static_cast<unsigned char>(*q - '0') < 10)
        m = m * 10 + unsigned(*q++ - '0');
    n->whole = q - digits;
    if (n->whole == 0 || (*digits == '0' && n->whole > 1))
        return nullptr;
    if (q != e && *q == '.') {
        const char *const fraction = ++q;
        while (q != e && static_cast<unsigned char>(*q - '0') < 10)
            m = m * 10 + unsigned(*q++ - '0');
        n->decimals = q - fraction;
        if (n->decimals == 0)
            return nullptr;
    }
    n->mantissa = m;
    return q;
}

// The value of a plain decimal whose digits (at most 19) make an integer
// below 2^53: both that integer and the power of ten are exact doubles, so
// one division gives the correctly rounded value, as std::from_chars does.
constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,
                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

bool exactDecimal(const PlainNumber &n, double *out)
{
    const std::ptrdiff_t decimals = n.decimals < 0 ? 0 : n.decimals;
    if (n.whole + decimals > 19 || n.mantissa > (std::uint64_t(1) << 53))
        return false;
    const double v = double(n.mantissa) / kPow10[decimals];
    *out = n.negative ? -v : v;
    return true;
}

// A bit mask over the rows of a reply, a word for each 64 bytes: where a
// plain run of a string's bytes ends ('"', '\\' or a control character). A
// text's end is then the next bit set from its start, without a look at each
// byte in between.
class StringStops
{
public:
    StringStops(const char *begin, const char *end, std::vector<std::uint64_t> &words)
        : m_base(begin), m_end(end), m_size(size_t(end - begin)), m_words(words)
    {
        const size_t count = (m_size + 63) / 64;
        m_words.resize(count);
        size_t w = 0;
        for (; (w + 1) * 64 <= m_size; ++w)
            m_words[w] = block(m_base + 64 * w);
        if (w < count) {
            // The last bytes padded with a plain byte.
            char tail[64];
            std::memset(tail, 'a', sizeof tail);
            std::memcpy(tail, m_base + 64 * w, m_size - 64 * w);
            m_words[w] = block(tail);
        }
    }

    // The first byte from p on (p within the masked bytes) that ends a plain
    // run of a string, or the end.
    const char *next(const char *p) const
    {
        const size_t i = size_t(p - m_base);
        if (i >= m_size)
            return m_end;
        size_t w = i >> 6;
        std::uint64_t bits = m_words[w] >> (i & 63);
        if (bits != 0)
            return p + std::countr_zero(bits);
        for (++w; w < m_words.size(); ++w) {
            bits = m_words[w];
            if (bits != 0)
                return m_base + 64 * w + std::countr_zero(bits);
        }
        return m_end;
    }

private:
    static std::uint64_t block(const char *p)
    {
        std::uint64_t stops = 0;
#if defined(__SSE2__)
        for (int k = 0; k < 4; ++k) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + 16 * k));
            const __m128i control = _mm_cmpeq_epi8(_mm_max_epu8(v, _mm_set1_epi8(0x1F)), _mm_set1_epi8(0x1F));
            const __m128i stop = _mm_or_si128(
                control, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'))));
            stops |= std::uint64_t(std::uint16_t(_mm_movemask_epi8(stop))) << (16 * k);
        }
#else
        for (int k = 0; k < 64; ++k) {
            const unsigned char c = static_cast<unsigned char>(p[k]);
            stops |= std::uint64_t(c == '"' || c == '\\' || c < 0x20) << k;
        }
#endif
        return stops;
    }

    const char *m_base;
    const char *m_end;
    size_t m_size;
    std::vector<std::uint64_t> &m_words;
};

template<class Out>
void appendUtf8(Out &out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(char(cp));
    } else if (cp < 0x800) {
        out.push_back(char(0xC0 | (cp >> 6)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(char(0xE0 | (cp >> 12)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (cp >> 18)));
        out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(char(0x80 | (cp & 0x3F)));
    }
}

class Reader
{
public:
    Reader(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    bool reply(qdata::ResultSet *out)
    {
        if (!token('{') || !key("result") || !token('{') || !key("fields") || !fields(out) || !token(',')
            || !key("rows") || !rows(out) || !token('}') || !token('}'))
            return false;
        space();
        return m_p == m_end;
    }

private:
    void space()
    {
        // Every structural character and value starts above ' '.
        if (m_p == m_end || static_cast<unsigned char>(*m_p) > ' ')
            return;
        while (m_p != m_end && isSpace(*m_p))
            ++m_p;
    }

    // After a list item, white space and then ',' (another item follows) or
    // `close` (the list ends); steps over it.
    enum class Next { Item, End, Bad };
    Next separator(char close)
    {
        space();
        if (m_p == m_end)
            return Next::Bad;
        if (*m_p == ',' || *m_p == close) {
            const bool more = *m_p == ',';
            ++m_p;
            return more ? Next::Item : Next::End;
        }
        return Next::Bad;
    }

    // The next character after white space is `c`; steps over it.
    bool token(char c)
    {
        space();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }

    // A member name that is exactly `name` (no escapes), and its colon.
    bool key(const char *name)
    {
        space();
        const size_t n = std::strlen(name);
        if (size_t(m_end - m_p) < n + 2 || m_p[0] != '"' || std::memcmp(m_p + 1, name, n) != 0 || m_p[n + 1] != '"')
            return false;
        m_p += n + 2;
        return token(':');
    }

    // A string at m_p (its opening quote), decoded and appended to `out`.
    template<class Out>
    bool string(Out &out)
    {
        if (m_p == m_end || *m_p != '"')
            return false;
        ++m_p;
        for (;;) {
            const char *run = m_p;
            m_p = plainRunEnd(m_p, m_end);
            if (m_p == m_end)
                return false;
            out.append(run, size_t(m_p - run));
            const char c = *m_p++;
            if (c == '"')
                return true;
            if (c != '\\' || m_p == m_end)
                return false; // a control character, or a cut escape
            switch (*m_p++) {
            case '"': out.push_back('"'); break;
            case '\\': out.push_back('\\'); break;
            case '/': out.push_back('/'); break;
            case 'b': out.push_back('\b'); break;
            case 'f': out.push_back('\f'); break;
            case 'n': out.push_back('\n'); break;
            case 'r': out.push_back('\r'); break;
            case 't': out.push_back('\t'); break;
            case 'u': {
                char32_t cp = 0;
                if (!hex4(&cp))
                    return false;
                if (cp >= 0xD800 && cp <= 0xDBFF) {
                    // A high surrogate needs its low half as the next escape.
                    char32_t low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    if (!hex4(&low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
                    return false;
                }
                appendUtf8(out, cp);
                break;
            }
            default:
                return false;
            }
        }
    }

    bool hex4(char32_t *cp)
    {
        if (m_end - m_p < 4)
            return false;
        char32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = qjson::hexDigit(m_p[i]);
            if (d < 0)
                return false;
            v = v * 16 + char32_t(d);
        }
        m_p += 4;
        *cp = v;
        return true;
    }

    bool word(const char *w, size_t n)
    {
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, w, n) != 0)
            return false;
        m_p += n;
        return m_p == m_end || endsValue(*m_p);
    }

    // A JSON number at m_p: its literal, and whether it has a fraction or an exponent.
    bool numberLiteral(const char **start, bool *isFloat)
    {
        const char *end = wire::jsonNumberEnd(m_p, m_end, isFloat);
        if (!end || (end != m_end && !endsValue(*end)))
            return false;
        *start = m_p;
        m_p = end;
        return true;
    }

    // One value of a row, typed by its column as the general reader types it:
    // texts as they came, numbers as their column's kind (a number in a text
    // column as its text).
    // cell() for the two most common cells, a text without escapes and a
    // small integer, in place in the row's loop; false with nothing read for
    // any other cell.
    bool quickCell(qdata::RowsBuilder &b, FieldType type)
    {
        const char *p = m_p;
        if (*p == '"') {
            const char *const end = plainRunEnd(p + 1, m_end);
            if (end == m_end || *end != '"')
                return false;
            auto &bytes = b.textBuffer();
            const size_t offset = bytes.size();
            bytes.append(p + 1, size_t(end - p - 1));
            b.textAppended(offset);
            m_p = end + 1;
            return true;
        }
        if (type != FieldType::Integer && type != FieldType::LargeInt)
            return false;
        // An integer of at most 18 digits cannot overflow.
        PlainNumber n;
        const char *const d = plainNumber(p, m_end, &n);
        if (!d || n.decimals >= 0 || n.whole > 18 || d == m_end || (*d != ',' && *d != ']'))
            return false;
        b.integer(n.negative ? -qint64(n.mantissa) : qint64(n.mantissa));
        m_p = d;
        return true;
    }

    bool cell(qdata::RowsBuilder &b, FieldType type)
    {
        switch (*m_p) {
        case '"': {
            auto &bytes = b.textBuffer();
            const size_t offset = bytes.size();
            if (!string(bytes))
                return false;
            b.textAppended(offset);
            return true;
        }
        case 'n':
            if (!word("null", 4))
                return false;
            b.null();
            return true;
        case 't':
            if (!word("true", 4))
                return false;
            b.boolean(true);
            return true;
        case 'f':
            if (!word("false", 5))
                return false;
            b.boolean(false);
            return true;
        default:
            break;
        }
        const char *start = nullptr;
        bool isFloat = false;
        if (!numberLiteral(&start, &isFloat))
            return false;
        if (!isFloat) {
            qint64 v = 0;
            const auto r = std::from_chars(start, m_p, v);
            if (r.ec == std::errc() && r.ptr == m_p) {
                if (type == FieldType::Float || type == FieldType::DateTime)
                    b.real(double(v));
                else if (type == FieldType::String)
                    b.text(QByteArray::number(v));
                else if (type == FieldType::Boolean)
                    b.boolean(v != 0);
                else
                    b.integer(v);
                return true;
            }
            // Above the signed range: an unsigned value as the general reader takes it.
            quint64 u = 0;
            const auto ru = std::from_chars(start, m_p, u);
            if (ru.ec != std::errc() || ru.ptr != m_p)
                return false;
            if (type == FieldType::String)
                b.text(QByteArray::number(u));
            else
                b.real(double(u));
            return true;
        }
        double d = 0;
        PlainNumber plain;
        if (plainNumber(start, m_p, &plain) != m_p || !exactDecimal(plain, &d)) {
            const auto r = std::from_chars(start, m_p, d);
            if (r.ec != std::errc() || r.ptr != m_p)
                return false; // out of range: left to the general reader
        }
        if (type == FieldType::String)
            b.text(QString::number(d, 'g', 17).toLatin1());
        else
            b.real(d);
        return true;
    }

    bool field(qdata::ColumnInfo *col)
    {
        if (!token('{'))
            return false;
        bool haveName = false, haveType = false, haveSize = false;
        std::string text;
        space();
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            return false; // a field needs a name
        }
        for (;;) {
            space();
            text.clear();
            if (!string(text) || !token(':'))
                return false;
            space();
            if (m_p == m_end)
                return false;
            if (text == "name" && !haveName) {
                haveName = true;
                text.clear();
                if (!string(text))
                    return false;
                col->name = QString::fromUtf8(text.data(), qsizetype(text.size()));
            } else if (text == "type" && !haveType) {
                haveType = true;
                text.clear();
                if (!string(text) || !qdata::fieldTypeFromName(std::string_view(text), &col->type))
                    return false;
            } else if (text == "size" && !haveSize) {
                haveSize = true;
                const char *start = nullptr;
                bool isFloat = false;
                qint64 size = 0;
                if (!numberLiteral(&start, &isFloat) || isFloat)
                    return false;
                const auto r = std::from_chars(start, m_p, size);
                if (r.ec != std::errc() || r.ptr != m_p)
                    return false;
                col->size = int(size);
            } else {
                return false;
            }
            const Next next = separator('}');
            if (next == Next::Item)
                continue;
            return next == Next::End && haveName;
        }
    }

    bool fields(qdata::ResultSet *out)
    {
        out->columns.clear();
        if (!token('['))
            return false;
        space();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            return true;
        }
        for (;;) {
            qdata::ColumnInfo col;
            if (!field(&col))
                return false;
            out->columns.append(col);
            const Next next = separator(']');
            if (next == Next::Item)
                continue;
            return next == Next::End;
        }
    }

    // A number cell of the server's form at p: an integer of at most 18
    // digits or a plain decimal that exactDecimal() reads, in a column of a
    // number type; gives where it ends (the caller checks what follows), or
    // null with nothing read for anything else (the general cell() then reads
    // it: a longer integer, an exponent, a number in a text column, a
    // malformed literal).
    [[gnu::always_inline]] const char *quickNumber(qdata::RowsBuilder &b, FieldType type, const char *p) const
    {
        if (type == FieldType::String)
            return nullptr;
        PlainNumber n;
        const char *const end = plainNumber(p, m_end, &n);
        if (!end || end == m_end)
            return nullptr;
        if (n.decimals < 0) {
            if (n.whole > 18)
                return nullptr;
            const qint64 v = n.negative ? -qint64(n.mantissa) : qint64(n.mantissa);
            if (type == FieldType::Float || type == FieldType::DateTime)
                b.real(double(v));
            else if (type == FieldType::Boolean)
                b.boolean(v != 0);
            else
                b.integer(v);
            return end;
        }
        double v = 0;
        if (!exactDecimal(n, &v))
            return nullptr;
        b.real(v);
        return end;
    }

    // A row in the server's own form (no white space; texts without escapes,
    // numbers that quickNumber() takes, true, false and null): a text's end is
    // the next of the stops from its start, a number's where its digits end. False with the
    // builder and m_p as they were when the row is in any other form; row()
    // then reads it.
    bool quickRow(qdata::RowsBuilder &b, const StringStops &stops, const FieldType *types, size_t width)
    {
        const char *p = m_p;
        if (width == 0 || p == m_end || *p != '[')
            return false;
        ++p;
        const qdata::RowsBuilder::Mark mark = b.mark();
        b.beginRow();
        for (size_t i = 0;; ++i) {
            if (p == m_end)
                break;
            const char c = *p;
            if (c == '"') {
                const char *const end = stops.next(p + 1);
                if (end == m_end || *end != '"')
                    break;
                // A short text is copied as 16 bytes where they can be read:
                // one fixed copy, whatever its length.
                auto &bytes = b.textBuffer();
                const size_t offset = bytes.size();
                const size_t n = size_t(end - p - 1);
                char *o = bytes.room(n + 16);
                if (n <= 16 && m_end - (p + 1) >= 16)
                    std::memcpy(o, p + 1, 16);
                else
                    std::memcpy(o, p + 1, n);
                bytes.added(n);
                b.textAppended(offset);
                p = end + 1;
            } else if (c == 'n' || c == 't' || c == 'f') {
                const size_t n = c == 'f' ? 5 : 4;
                if (size_t(m_end - p) < n || std::memcmp(p, c == 'n' ? "null" : c == 't' ? "true" : "false", n) != 0)
                    break;
                if (c == 'n')
                    b.null();
                else
                    b.boolean(c == 't');
                p += n;
            } else {
                const char *const end = quickNumber(b, types[i], p);
                if (!end)
                    break;
                p = end;
            }
            if (p == m_end)
                break;
            if (i + 1 < width) {
                if (*p != ',')
                    break;
                ++p;
                continue;
            }
            if (*p != ']')
                break;
            b.endRow();
            m_p = p + 1;
            return true;
        }
        b.rollback(mark);
        return false;
    }

    bool row(qdata::RowsBuilder &b, const std::vector<FieldType> &types)
    {
        if (!token('['))
            return false;
        b.beginRow();
        const size_t width = types.size();
        space();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            b.endRow();
            return width == 0;
        }
        for (size_t i = 0;; ++i) {
            space();
            if (i >= width || m_p == m_end || !(quickCell(b, types[i]) || cell(b, types[i])))
                return false;
            // The server's own form: the next cell follows its ',' at once.
            if (m_p != m_end && *m_p == ',' && i + 1 < width) {
                ++m_p;
                continue;
            }
            const Next next = separator(']');
            if (next == Next::Item)
                continue;
            if (next == Next::Bad || i + 1 != width)
                return false;
            b.endRow();
            return true;
        }
    }

    bool rows(qdata::ResultSet *out)
    {
        std::vector<FieldType> types;
        types.reserve(size_t(out->columns.size()));
        for (const qdata::ColumnInfo &c : out->columns)
            types.push_back(c.type);
        qdata::RowsBuilder b;
        if (!token('['))
            return false;
        space();
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            out->rows = b.finish();
            return true;
        }
        // The texts' stops in the rows found at once, in a buffer this thread keeps.
        thread_local std::vector<std::uint64_t> words;
        const StringStops stops(m_p, m_end, words);
        for (qsizetype n = 0;; ++n) {
            const char *rowStart = m_p;
            if (!quickRow(b, stops, types.data(), types.size()) && !row(b, types))
                return false;
            if (n == 0) {
                // The first row's size tells about how many follow.
                const qsizetype rowBytes = std::max<qsizetype>(qsizetype(m_p - rowStart), 1);
                const qsizetype expected = qsizetype(m_end - m_p) / rowBytes * 5 / 4 + 2;
                b.reserve(expected, expected * qsizetype(types.size()),
                          qsizetype(b.textBuffer().size()) * expected + 64);
            }
            const Next next = separator(']');
            if (next == Next::Item)
                continue;
            if (next == Next::Bad)
                return false;
            out->rows = b.finish();
            return true;
        }
    }

    const char *m_p;
    const char *m_end;
};

} // namespace

bool readDatasetReply(std::string_view body, qdata::ResultSet *out)
{
    if (!simdjson::validate_utf8(body.data(), body.size()))
        return false;
    qdata::ResultSet rs;
    Reader reader(body);
    if (!reader.reply(&rs))
        return false;
    *out = std::move(rs);
    return true;
}

} // namespace qremote
