#pragma once

#include <QColor>
#include <QString>

#include <vector>

namespace qdata {
class DataSet;
}

// The fifteen financial ratios of the ratio window, its groups and colours,
// and the computations that do not need its controls. Ratio numbers run 1..15.
namespace ratios {

enum class Group { Liquidity, Activity, Profitability, Leverage };

struct Ratio
{
    const char *column;     // the finance column, also the hub's fName entry
    QString name;           // Persian name
    QString unit;           // the trend charts' left-axis title
    Group group;
    const char *hotSpot;    // the list label that selects it
};

// Ratio r (1..15).
const Ratio &ratio(int r);
// The ratios of a group, in the comparison chart's order.
const std::vector<int> &groupRatios(Group group);
// The group's help guide in the program folder.
QString groupGuide(Group group);

// Trend series colour by step s (1..4); comparison colour by position q (1..6).
QColor trendColor(int s);
QColor comparisonColor(int q);

// Points of the trend chart of step s: 6, 6, 4, 3; cells of the period grid: 9, 7, 5, 4.
int trendPoints(int s);
int gridCells(int s);
// Points of the comparison chart for the basis item 0..3: 12, 6, 4, 3.
int comparisonPoints(int basisItem);

// One cell of the period grid: its period label and the ratio's value as text
// (empty when the period has no row or the value is null).
struct PeriodCell
{
    QString label;
    QString value;
};

// The period grid's cells of step s for `column`, read from the finance rows
// (newest first): from the newest row's period back in steps of s quarters.
// Empty when the dataset has no rows.
std::vector<PeriodCell> periodCells(qdata::DataSet &finance, const QString &column, int step);

// A mark text: the value in general number format.
QString markText(double value);

// The period grid's zoom: a size times the factor, to the nearest whole number
// (halves to even); the font size from the first row's height.
int zoomed(int size, double factor);
int zoomFontSize(int firstRowHeight);

} // namespace ratios
