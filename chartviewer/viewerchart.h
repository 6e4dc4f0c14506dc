#pragma once

#include "chartviewer/chartpoints.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>

class QAbstractSeries;
class QChart;

enum class ChartKind { Ohlc, Candlestick };

// The viewer's chart: its look, its one serie, and the texts of its events.
namespace ViewerChart {

// The look's colour (dark slate grey) and the rising and falling colours.
QColor lineColour();
QColor risingColour();
QColor fallingColour();

// "OHLC" or "CandleStick".
QString legendOf(ChartKind kind);

// A value in the system's money format without decimals.
QString moneyText(double value, const QLocale &locale = QLocale());
// The legend's text of a serie and point: the serie's legend text, ": ", and
// the point's high in the money format.
QString legendText(const QString &serieLegend, double high, const QLocale &locale = QLocale());
// The message of a click on a point: "<legend> Point at <label> with value:"
// and the four values on lines of their own. Without a label the X value
// stands in its place.
QString clickMessage(const QString &serieLegend, const QString &xLabel, double x, const ChartPoint &point);
// A marker is drawn only at whole-number X values.
bool hasMarker(double x);

// Title, legend, axes, border and margins; `symbol` is the title.
void applyLook(QChart *chart, const QString &symbol);

// Replaces the chart's series and axes with one serie of `kind` holding
// `points` (X = 0, 1, 2... oldest first, labels at -90 degrees, major Y values
// "%.0f"). Returns the serie, owned by the chart.
QAbstractSeries *fill(QChart *chart, ChartKind kind, const QList<ChartPoint> &points);

// The points a serie holds, read back from it (oldest first).
QList<ChartPoint> pointsOf(const QAbstractSeries *serie);

} // namespace ViewerChart
