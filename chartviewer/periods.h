#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// The period list of the chart viewer and where each period starts.
namespace Periods {

enum Index { Week = 0, Month = 1, ThreeMonths = 2, SixMonths = 3, Year = 4 };

// The items of the period list, in order ("یک  هفته" has two blanks).
QStringList items();

// The item that a period argument selects: "7", "30", "90", "180", "360"
// give items 0 to 4; any other text gives -1 (the list keeps its choice).
int indexFromArgument(const QString &days);

// The start of a period counted back from `now` (days since 1899-12-30):
// 168 hours for the week, 1, 3, 6 or 12 calendar months for the others (the
// day of the month kept, or the month's last day where the earlier month is
// shorter). An index outside the list counts as the year.
double start(double now, int index);

// `months` calendar months back from `now`, as start() counts them.
double monthsBack(double now, int months);

// The day number of a start: PersianToInt(GerToPersian(start)).
qint64 dayNumber(double start);

} // namespace Periods
