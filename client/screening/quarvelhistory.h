#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

// The two-date comparison's rules as plain functions: the criteria pattern of
// the history query and the coloured columns of the grid.
namespace quarvelhistory {

// The earliest date the history holds.
inline const QString EarliestDate = QStringLiteral("1398/04/09");

// Seven characters, one per criterion box in order: "1" for a checked box,
// "_" (any one character in the server's LIKE) for an unchecked one.
QString criteriaPattern(const std::array<bool, 7> &checked);

// The cell colours: pink for a symbol of the first date only (it dropped out),
// yellow-green for one of the second date only (it entered), white for one on
// both dates; the count row is yellow.
QColor droppedColour();   // 13353215, red 255 green 192 blue 203
QColor enteredColour();   // 3145645, red 173 green 255 blue 47
QColor bothColour();      // white
QColor countColour();     // clYellow

struct Cell
{
    QString text;
    QColor colour = Qt::white;
    bool bold = false;
    bool centred = false;
};

// The grid's rows: row 0 the two dates, row 1 the counts ("تعداد: " + n),
// then each list in its own column, coloured by membership in the other list
// (an exact, case-sensitive comparison). rows = the longer list + 2.
QList<std::array<Cell, 2>> comparisonRows(const QString &firstDate, const QString &secondDate,
                                          const QStringList &first, const QStringList &second);

} // namespace quarvelhistory
