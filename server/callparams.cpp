/*
 * Parses a body of the exact shape {"params": [...]} into a JSON array, with a byte-pointer reader
 * in place of a full JSON parser. The array may hold only strings, true, false and null. Reader
 * skips whitespace before each token, except in takeWord() and string(), which go on from the
 * current byte. Any other shape, key, value kind or escape makes quickCallParams() return false.
 */
#include "server/callparams.h"

#include <string>

namespace {

class Reader
{
public:
    explicit Reader(std::string_view text) : m_p(text.data()), m_end(text.data() + text.size()) {}

    void skipSpace()
    {
        // Only the four JSON whitespace bytes count; other control bytes are left for the caller
        // to reject.
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }
    bool take(char c)
    {
        skipSpace();
        if (m_p == m_end || *m_p != c)
            return false;
        ++m_p;
        return true;
    }
    bool takeWord(std::string_view word)
    {
        // Callers peek() first, which already skipped whitespace. A longer word such as "truex"
        // passes here, and the following take(']') or take(',') then fails on the 'x'.
        if (size_t(m_end - m_p) < word.size() || std::string_view(m_p, word.size()) != word)
            return false;
        m_p += word.size();
        return true;
    }
    bool atEnd()
    {
        skipSpace();
        return m_p == m_end;
    }
    char peek()
    {
        skipSpace();
        return m_p == m_end ? '\0' : *m_p;
    }

    // A string after its opening quote, up to and with its closing quote.
    bool string(std::string *out)
    {
        out->clear();
        for (;;) {
            // A run of bytes that stand for themselves: printable ASCII other
            // than the quote and the backslash, and well-formed UTF-8.
            const char *run = m_p;
            while (m_p < m_end) {
                const unsigned char c = static_cast<unsigned char>(*m_p);
                if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
                    ++m_p;
                    continue;
                }
                // This ASCII byte ends the run. It is the quote, the backslash or a control byte,
                // and is dealt with after the run is appended.
                if (c < 0x80)
                    break;
                // A byte of 0x80 or more must start a complete, well-formed sequence, which is
                // taken whole; otherwise the string is rejected.
                const int n = utf8Length();
                if (n == 0)
                    return false;
                m_p += n;
            }
            out->append(run, size_t(m_p - run));
            if (m_p == m_end)
                return false;
            const char c = *m_p;
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (c != '\\' || m_end - m_p < 2)
                return false; // a control character, or a string cut off
            char e;
            switch (m_p[1]) {
            case '"': e = '"'; break;
            case '\\': e = '\\'; break;
            case '/': e = '/'; break;
            case 'b': e = '\b'; break;
            case 'f': e = '\f'; break;
            case 'n': e = '\n'; break;
            case 'r': e = '\r'; break;
            case 't': e = '\t'; break;
            default: return false; // \u and anything else: the full parser's
            }
            out->push_back(e);
            m_p += 2;
        }
    }

private:
    // The length of the well-formed UTF-8 sequence at m_p (RFC 3629), 0 if none.
    int utf8Length() const
    {
        // Reading past the end yields 0, which lies outside every continuation range, so a
        // sequence cut off by the end of input gives 0.
        const auto at = [this](int i) { return m_p + i < m_end ? static_cast<unsigned char>(m_p[i]) : 0u; };
        const auto cont = [&](int i, unsigned lo, unsigned hi) { return at(i) >= lo && at(i) <= hi; };
        const unsigned c = at(0);
        // The narrowed second-byte ranges reject overlong forms (after 0xE0 and 0xF0), surrogates
        // (after 0xED) and code points above U+10FFFF (after 0xF4). Bytes 0x80 to 0xC1, and 0xF5
        // and above, give 0.
        if (c >= 0xC2 && c <= 0xDF)
            return cont(1, 0x80, 0xBF) ? 2 : 0;
        if (c == 0xE0)
            return cont(1, 0xA0, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF)
            return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xED)
            return cont(1, 0x80, 0x9F) && cont(2, 0x80, 0xBF) ? 3 : 0;
        if (c == 0xF0)
            return cont(1, 0x90, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        if (c >= 0xF1 && c <= 0xF3)
            return cont(1, 0x80, 0xBF) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        if (c == 0xF4)
            return cont(1, 0x80, 0x8F) && cont(2, 0x80, 0xBF) && cont(3, 0x80, 0xBF) ? 4 : 0;
        return 0;
    }

    const char *m_p;
    const char *m_end;
};

} // namespace

bool quickCallParams(std::string_view body, nlohmann::json *params)
{
    Reader r(body);
    std::string key;
    // The body must open with {"params": [. Whitespace is allowed between these tokens but not
    // inside the key.
    if (!r.take('{') || !r.take('"') || !r.string(&key) || key != "params" || !r.take(':') || !r.take('['))
        return false;
    nlohmann::json list = nlohmann::json::array();
    list.get_ref<nlohmann::json::array_t &>().reserve(24); // room for the longest call (21 values) at once
    // An empty array is taken here, since the loop below would reject ']' as a value.
    if (r.peek() == ']') {
        r.take(']');
    } else {
        for (;;) {
            const char c = r.peek();
            if (c == '"') {
                r.take('"');
                std::string s;
                if (!r.string(&s))
                    return false;
                list.push_back(std::move(s));
            } else if (c == 't' && r.takeWord("true")) {
                list.push_back(true);
            } else if (c == 'f' && r.takeWord("false")) {
                list.push_back(false);
            } else if (c == 'n' && r.takeWord("null")) {
                list.push_back(nullptr);
            } else {
                // Numbers, objects, nested arrays, a missing value after a comma (as in ["a",])
                // and the end of input all land here.
                return false;
            }
            if (r.take(']'))
                break;
            if (!r.take(','))
                return false;
        }
    }
    // Only whitespace may follow the closing brace, so a second key or trailing data fails. On
    // this and every earlier failure *params is left unchanged.
    if (!r.take('}') || !r.atEnd())
        return false;
    *params = std::move(list);
    return true;
}
