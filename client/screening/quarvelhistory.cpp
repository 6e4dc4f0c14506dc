/*
 * Pure helpers behind the two-date comparison window. They turn the seven criterion boxes into the
 * history query's pattern, name the cell colours, and build the grid as plain cells. The window
 * then only copies those cells into table items. Nothing here touches widgets or the server.
 */
#include "client/screening/quarvelhistory.h"

#include "common/func1.h"

namespace quarvelhistory {

QString criteriaPattern(const std::array<bool, 7> &checked)
{
    QString pattern;
    // The array's order is kept, so index 0 gives the pattern's first character. For example,
    // boxes 1, 3 and 5 checked give "1_1_1__".
    for (bool on : checked)
        pattern += on ? QLatin1Char('1') : QLatin1Char('_');
    return pattern;
}

QColor droppedColour()
{
    return QColor(255, 192, 203);
}

QColor enteredColour()
{
    return QColor(173, 255, 47);
}

QColor bothColour()
{
    return QColor(Qt::white);
}

QColor countColour()
{
    return QColor(255, 255, 0);
}

QList<std::array<Cell, 2>> comparisonRows(const QString &firstDate, const QString &secondDate,
                                          const QStringList &first, const QStringList &second)
{
    // There are two header rows plus as many rows as the longer list. The shorter list's column
    // keeps default cells: empty text, white, not bold. For example, 5 and 3 symbols give 7 rows,
    // and rows 5 and 6 of the second column stay empty.
    QList<std::array<Cell, 2>> rows(qMax(first.size(), second.size()) + 2);
    rows[0][0] = {firstDate, bothColour(), false, true};
    rows[0][1] = {secondDate, bothColour(), false, true};
    const QString count = QStringLiteral("تعداد: ");
    // Only the count row is bold. Both header rows are centred.
    rows[1][0] = {count + QString::number(first.size()), countColour(), true, true};
    rows[1][1] = {count + QString::number(second.size()), countColour(), true, true};
    for (int i = 0; i < first.size(); ++i) {
        const bool both = IndexOfStrInArray(first.at(i), second) >= 0;
        rows[i + 2][0] = {first.at(i), both ? bothColour() : droppedColour()};
    }
    for (int i = 0; i < second.size(); ++i) {
        const bool both = IndexOfStrInArray(second.at(i), first) >= 0;
        rows[i + 2][1] = {second.at(i), both ? bothColour() : enteredColour()};
    }
    return rows;
}

} // namespace quarvelhistory
