#pragma once

#include <QList>
#include <QString>

namespace qdata {
class DataSet;
}

// One message of the support conversation as a speech bubble shows it.
struct ChatLine
{
    enum Kind { Own = 0, Staff = 1 };

    QString text; // date + ", " + time + "\r\n" + message
    Kind kind = Own;

    friend bool operator==(const ChatLine &, const ChatLine &) = default;
};

namespace ChatLines {

// The bubble text of a row.
QString bubbleText(const QString &date, const QString &time, const QString &message);

// Every row of a conversation dataset (as it is ordered, oldest first): the
// user's own rows are those whose from_name is not the staff's name.
QList<ChatLine> fromDataSet(qdata::DataSet &conversation);

// The last `count` lines (all of them when there are fewer).
QList<ChatLine> last(const QList<ChatLine> &lines, int count);

// The history's pages: one per block of ten lines, at least one. Page `index`
// (0-based) holds lines index*10+1 .. index*10+10.
int pageCount(int lineCount);
QString pageTitle(int index); // "  پیام های 1-10", "  پیام های 11-20", ...
QList<ChatLine> page(const QList<ChatLine> &lines, int index);

} // namespace ChatLines
