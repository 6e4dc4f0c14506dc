#include "namedsql.h"

#include <algorithm>

namespace qmysql {

namespace {

bool isNameChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Index just past the quoted text that starts at `i` (the opening quote).
// Doubled quotes stay inside; a backslash escapes the next byte except in
// backtick identifiers. An unterminated quote runs to the end.
qsizetype skipQuoted(const QByteArray &s, qsizetype i)
{
    const char q = s[i];
    const qsizetype n = s.size();
    ++i;
    while (i < n) {
        const char c = s[i];
        if (c == '\\' && q != '`') {
            i += 2;
            continue;
        }
        if (c == q) {
            if (i + 1 < n && s[i + 1] == q) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return n;
}

qsizetype skipToLineEnd(const QByteArray &s, qsizetype i)
{
    const qsizetype end = s.indexOf('\n', i);
    return end < 0 ? s.size() : end + 1;
}

} // namespace

NamedSql::NamedSql(const QString &sql)
{
    const QByteArray s = sql.toUtf8();
    const qsizetype n = s.size();
    m_converted.reserve(n);
    qsizetype i = 0;
    while (i < n) {
        const char c = s[i];
        qsizetype next = i + 1;
        if (c == '\'' || c == '"' || c == '`') {
            next = skipQuoted(s, i);
        } else if (c == '#') {
            next = skipToLineEnd(s, i);
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-'
                   && (i + 2 >= n || s[i + 2] == ' ' || s[i + 2] == '\t' || s[i + 2] == '\r'
                       || s[i + 2] == '\n')) {
            next = skipToLineEnd(s, i);
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const qsizetype end = s.indexOf("*/", i + 2);
            next = end < 0 ? n : end + 2;
        } else if (c == ':') {
            if (i + 1 < n && s[i + 1] == ':') {
                next = i + 2;
            } else if (i + 1 < n && isNameChar(s[i + 1])) {
                qsizetype j = i + 1;
                while (j < n && isNameChar(s[j]))
                    ++j;
                m_names.append(QString::fromLatin1(s.constData() + i + 1, j - i - 1));
                m_converted.append('?');
                i = j;
                continue;
            }
        }
        m_converted.append(s.constData() + i, next - i);
        i = next;
    }
}

bool sameParamName(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    const QChar *x = a.constData();
    const QChar *y = b.constData();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = x[i].unicode();
        const char16_t d = y[i].unicode();
        if (c >= 0x80 || d >= 0x80)
            return a.compare(b, Qt::CaseInsensitive) == 0; // folding beyond ASCII is Qt's
        const auto lower = [](char16_t ch) { return ch >= u'A' && ch <= u'Z' ? char16_t(ch + 32) : ch; };
        if (lower(c) != lower(d))
            return false;
    }
    // Every character so far one ASCII letter or sign: a longer name has more.
    return a.size() == b.size();
}

} // namespace qmysql
