#include "chartviewer/tagsearch.h"

namespace {

// The text between the first ">" at or after `from` and the next "<";
// `end` receives the position of that "<" (or -1).
QString between(const QString &text, qsizetype from, qsizetype *end)
{
    *end = -1;
    const qsizetype open = text.indexOf(QLatin1Char('>'), from);
    if (open < 0)
        return {};
    const qsizetype close = text.indexOf(QLatin1Char('<'), open + 1);
    if (close < 0)
        return {};
    *end = close;
    return text.mid(open + 1, close - open - 1);
}

} // namespace

QString tagValue(const QString &html, const QString &marker)
{
    const qsizetype at = html.indexOf(marker);
    const qsizetype from = at < 0 ? 0 : at;
    qsizetype end = -1;
    const QString first = between(html, from, &end);
    if (!first.trimmed().isEmpty() || end < 0)
        return first;
    return between(html, end + 1, &end);
}
