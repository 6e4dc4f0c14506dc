/*
 * Parses JSON bytes into `Value` trees. `parse()` first checks that the whole input is valid
 * UTF-8, then hands the raw bytes to `Reader`, a recursive-descent reader that builds each `Value`
 * bottom-up and records only its first error with a byte offset. Numbers keep their literal text
 * and objects keep their members as an ordered list. The `Value` accessors read that tree, and
 * `find()` follows a dotted path one `member()` step at a time.
 */
#include "platform/json/jsonvalue.h"

#include "platform/json/hexdigit.h"

#include <QStringDecoder>

namespace qjson {

namespace {

// Containers are counted from 1 at the top: `value()` passes depth + 1 into `object()` and
// `array()`. So 512 nested brackets parse and the 513th fails, which bounds the recursion.
constexpr int kMaxDepth = 512;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A recursive-descent reader over the bytes of a text already known to be
// valid UTF-8.
class Reader
{
public:
    explicit Reader(const QByteArray &text) : m_p(text.constData()), m_begin(text.constData()), m_end(text.constData() + text.size()) {}

    bool document(Value *out)
    {
        // A leading UTF-8 byte order mark is skipped. It still counts in the byte offsets of error
        // messages, since those are measured from `m_begin`.
        if (m_end - m_p >= 3 && uchar(m_p[0]) == 0xEF && uchar(m_p[1]) == 0xBB && uchar(m_p[2]) == 0xBF)
            m_p += 3;
        skipSpace();
        if (!value(out, 0))
            return false;
        skipSpace();
        // A second value or any other non-space byte ends in failure, e.g. "1 2" fails at byte 2.
        if (m_p != m_end)
            return fail("text after the value");
        return true;
    }

    QString error() const { return m_error; }

private:
    // Only the first message is kept, so the offset names the byte where reading first went wrong;
    // outer frames just return false.
    bool fail(const char *what)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("%1 at byte %2").arg(QLatin1String(what)).arg(m_p - m_begin);
        return false;
    }

    void skipSpace()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\t' || *m_p == '\n' || *m_p == '\r'))
            ++m_p;
    }

    // `m_p` advances while the letters match, so a mismatch reports the offending byte. What
    // follows is not checked here: "truex" passes this step and then fails on the trailing "x".
    bool literal(const char *word)
    {
        for (const char *w = word; *w; ++w, ++m_p) {
            if (m_p == m_end || *m_p != *w)
                return fail("unknown word");
        }
        return true;
    }

    bool value(Value *out, int depth)
    {
        if (m_p == m_end)
            return fail("missing value");
        // Any other first byte goes to `number()`, so a stray '}' or '+' is reported as
        // "unexpected character".
        switch (*m_p) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            QString s;
            if (!string(&s))
                return false;
            *out = Value::string(s);
            return true;
        }
        case 't':
            if (!literal("true"))
                return false;
            *out = Value::boolean(true);
            return true;
        case 'f':
            if (!literal("false"))
                return false;
            *out = Value::boolean(false);
            return true;
        case 'n':
            if (!literal("null"))
                return false;
            *out = Value::null();
            return true;
        default:
            return number(out);
        }
    }

    bool object(Value *out, int depth)
    {
        if (depth > kMaxDepth)
            return fail("nested too deeply");
        ++m_p; // {
        QList<QPair<QString, Value>> members;
        skipSpace();
        // After a ',' the loop requires a '"', so a trailing comma as in {"a":1,} fails with
        // "expected a member name".
        if (m_p != m_end && *m_p == '}') {
            ++m_p;
            *out = Value::object(std::move(members));
            return true;
        }
        for (;;) {
            skipSpace();
            if (m_p == m_end || *m_p != '"')
                return fail("expected a member name");
            QString name;
            if (!string(&name))
                return false;
            skipSpace();
            if (m_p == m_end || *m_p != ':')
                return fail("expected ':'");
            ++m_p;
            skipSpace();
            Value v;
            // Depth is passed unchanged; `value()` adds one only when the member is itself a
            // container.
            if (!value(&v, depth))
                return false;
            // Duplicate names are all appended in order; `member()` later returns the first.
            members.append({name, std::move(v)});
            skipSpace();
            if (m_p == m_end)
                return fail("unterminated object");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == '}') {
                ++m_p;
                break;
            }
            return fail("expected ',' or '}'");
        }
        *out = Value::object(std::move(members));
        return true;
    }

    bool array(Value *out, int depth)
    {
        if (depth > kMaxDepth)
            return fail("nested too deeply");
        ++m_p; // [
        QList<Value> items;
        skipSpace();
        // As with objects, "[1,]" fails, here because `value()` meets ']' and reports it through
        // `number()`.
        if (m_p != m_end && *m_p == ']') {
            ++m_p;
            *out = Value::array(std::move(items));
            return true;
        }
        for (;;) {
            skipSpace();
            Value v;
            if (!value(&v, depth))
                return false;
            items.append(std::move(v));
            skipSpace();
            if (m_p == m_end)
                return fail("unterminated array");
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p == ']') {
                ++m_p;
                break;
            }
            return fail("expected ',' or ']'");
        }
        *out = Value::array(std::move(items));
        return true;
    }

    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    bool number(Value *out)
    {
        // The literal is only checked, never converted, so "85.50" keeps its trailing zero. "01"
        // takes the '0' and then fails as malformed at the '1'; a bare "-" fails as an unexpected
        // character.
        const char *start = m_p;
        if (m_p != m_end && *m_p == '-')
            ++m_p;
        if (m_p == m_end || !isDigit(*m_p))
            return fail("unexpected character");
        if (*m_p == '0') {
            ++m_p;
        } else {
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p != m_end && *m_p == '.') {
            ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return fail("digits expected after '.'");
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !isDigit(*m_p))
                return fail("digits expected in the exponent");
            while (m_p != m_end && isDigit(*m_p))
                ++m_p;
        }
        // A number ends at white space or a structural character.
        if (m_p != m_end && *m_p != ',' && *m_p != ']' && *m_p != '}' && *m_p != ' ' && *m_p != '\t' && *m_p != '\n'
            && *m_p != '\r')
            return fail("malformed number");
        *out = Value::number(QString::fromLatin1(start, m_p - start));
        return true;
    }

    // Exactly four hex digits are needed. Each escape yields one UTF-16 unit, so two consecutive
    // surrogate escapes join into one character in the `QString`, and a lone one is kept as it is.
    bool hex4(char16_t *unit)
    {
        if (m_end - m_p < 4)
            return fail("short \\u escape");
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(m_p[i]);
            if (d < 0)
                return fail("bad \\u escape");
            v = v * 16 + d;
        }
        m_p += 4;
        *unit = char16_t(v);
        return true;
    }

    bool string(QString *out)
    {
        ++m_p; // "
        QString s;
        // `run` marks the start of unescaped bytes, which are decoded in one `fromUtf8()` call
        // when a quote or backslash ends them. Both are ASCII, so a run never splits a multi-byte
        // sequence.
        const char *run = m_p;
        const auto flush = [&] {
            if (m_p > run)
                s += QString::fromUtf8(run, m_p - run);
        };
        for (;;) {
            if (m_p == m_end)
                return fail("unterminated string");
            const char c = *m_p;
            if (c == '"') {
                flush();
                ++m_p;
                break;
            }
            // The `uchar` cast keeps bytes at 0x80 and above, which are parts of UTF-8 sequences,
            // from counting as negative and so as control characters.
            if (uchar(c) < 0x20)
                return fail("control character in a string");
            if (c != '\\') {
                ++m_p;
                continue;
            }
            flush();
            ++m_p;
            if (m_p == m_end)
                return fail("unterminated escape");
            const char e = *m_p++;
            switch (e) {
            case '"': s += QLatin1Char('"'); break;
            case '\\': s += QLatin1Char('\\'); break;
            case '/': s += QLatin1Char('/'); break;
            case 'b': s += QChar(0x08); break;
            case 'f': s += QChar(0x0C); break;
            case 'n': s += QLatin1Char('\n'); break;
            case 'r': s += QLatin1Char('\r'); break;
            case 't': s += QLatin1Char('\t'); break;
            case 'u': {
                char16_t unit = 0;
                if (!hex4(&unit))
                    return false;
                s += QChar(unit);
                break;
            }
            default:
                // This steps back so the error offset points at the unknown escape letter instead
                // of past it.
                --m_p;
                return fail("unknown escape");
            }
            // Text after the escape starts a new run.
            run = m_p;
        }
        *out = std::move(s);
        return true;
    }

    const char *m_p;
    const char *m_begin;
    const char *m_end;
    QString m_error;
};

} // namespace

// `toLongLong()` in base 10 rejects "1.5", "1e3" and values beyond 64 bits, so all of these give
// no value; "-0" gives 0.
std::optional<qint64> Value::toInteger() const
{
    if (m_kind != Kind::Number)
        return std::nullopt;
    bool ok = false;
    const qint64 v = m_text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return v;
}

const Value *Value::member(QStringView name) const
{
    // This is a linear scan in member order, so with duplicates the first one wins.
    for (const auto &m : m_members) {
        if (m.first == name)
            return &m.second;
    }
    return nullptr;
}

const Value *Value::find(QStringView path) const
{
    const Value *v = this;
    // A step through a non-object finds nothing, because its member list is empty. A member whose
    // name contains '.' cannot be reached by path.
    for (QStringView step : path.tokenize(u'.')) {
        v = v->member(step);
        if (!v)
            return nullptr;
    }
    return v;
}

QString Value::textAt(QStringView path) const
{
    const Value *v = find(path);
    return v ? v->text() : QString();
}

Value Value::boolean(bool b)
{
    Value v;
    v.m_kind = Kind::Bool;
    // The text is set so that `text()` yields "true" or "false" like any other scalar.
    v.m_text = b ? QStringLiteral("true") : QStringLiteral("false");
    return v;
}

Value Value::number(const QString &literal)
{
    Value v;
    v.m_kind = Kind::Number;
    v.m_text = literal;
    return v;
}

Value Value::string(const QString &text)
{
    Value v;
    v.m_kind = Kind::String;
    v.m_text = text;
    return v;
}

Value Value::array(QList<Value> items)
{
    Value v;
    v.m_kind = Kind::Array;
    v.m_items = std::move(items);
    return v;
}

Value Value::object(QList<QPair<QString, Value>> members)
{
    Value v;
    v.m_kind = Kind::Object;
    v.m_members = std::move(members);
    return v;
}

bool parse(const QByteArray &json, Value *out, QString *error)
{
    *out = Value();
    // Decoding the whole input up front lets `Reader` assume valid UTF-8. The decoded string is
    // only a by-product: parsing runs on the original bytes.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(json);
    Q_UNUSED(decoded);
    if (utf8.hasError()) {
        if (error)
            *error = QStringLiteral("the text is not UTF-8");
        return false;
    }
    Reader reader(json);
    Value v;
    if (!reader.document(&v)) {
        if (error)
            *error = reader.error();
        return false;
    }
    *out = std::move(v);
    return true;
}

} // namespace qjson
