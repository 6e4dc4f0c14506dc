/*
 * Turns conversation rows into bubble lines and splits those lines into the last few shown and
 * ten-line history pages. fromDataSet walks the whole dataset, then returns it to its first row.
 */
#include "client/core/chatlines.h"

#include "client/core/supporttexts.h"
#include "platform/data/dataset.h"

namespace ChatLines {

namespace {

QString text(qdata::DataSet &ds, const char *name)
{
    qdata::Field *f = ds.FindField(QLatin1String(name));
    // A missing field reads as an empty string.
    return f ? f->AsString() : QString();
}

} // namespace

QString bubbleText(const QString &date, const QString &time, const QString &message)
{
    return date + QStringLiteral(", ") + time + QStringLiteral("\r\n") + message;
}

QList<ChatLine> fromDataSet(qdata::DataSet &conversation)
{
    QList<ChatLine> lines;
    if (!conversation.Active())
        return lines;
    lines.reserve(conversation.RecordCount());
    for (conversation.First(); !conversation.Eof(); conversation.Next()) {
        // Only an exact match with the staff name marks a staff line; any other sender counts as
        // the user.
        const bool staff = text(conversation, "from_name") == SupportTexts::StaffName;
        lines.append(ChatLine{bubbleText(text(conversation, "date"), text(conversation, "time"),
                                         text(conversation, "message")),
                              staff ? ChatLine::Staff : ChatLine::Own});
    }
    conversation.First();
    return lines;
}

QList<ChatLine> last(const QList<ChatLine> &lines, int count)
{
    return lines.size() <= count ? lines : lines.mid(lines.size() - count);
}

int pageCount(int lineCount)
{
    // Rounds up: 25 lines give (25+9)/10 = 3 pages, and 0 lines still give 1.
    return lineCount <= 10 ? 1 : (lineCount + 9) / 10;
}

QString pageTitle(int index)
{
    return SupportTexts::PagePrefix + QStringLiteral("%1-%2").arg(index * 10 + 1).arg(index * 10 + 10);
}

QList<ChatLine> page(const QList<ChatLine> &lines, int index)
{
    if (index < 0)
        return {};
    // mid clips at the end, so the last page may be short and an index past the end gives an empty
    // list.
    return lines.mid(qsizetype(index) * 10, 10);
}

} // namespace ChatLines
