#pragma once

#include "chartviewer/chartpoints.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>

class QCandlestickSeries;
class QChart;
class QScatterSeries;

namespace qchart {
class Chart;
class OhlcSeries;
} // namespace qchart

enum class ChartKind { Ohlc, Candlestick };

// The viewer's chart: its look, its one serie, and the texts of its events.
// Candlesticks are Qt Charts' own series; OHLC bars are the chart layer's.
// Either way a point's X is its place, oldest first from 0, and the bottom
// axis shows the dates "yy/mm/dd" at -90 degrees.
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

// Candlesticks: the look, then one QCandlestickSeries of `points` (the
// outline of a candle in its own fill colour) on a value axis of places
// whose date labels are thinned to those that do not overlap. Returns the
// serie, owned by the chart.
QCandlestickSeries *fillCandles(QChart *chart, const QString &symbol, const QList<ChartPoint> &points);
// Chooses the candlestick chart's date labels for its current size.
void thinCandleLabels(QChart *chart);

// OHLC bars on the chart layer: the look, one OHLC serie of `points`, and a
// marker at each whole-number X. Returns the serie, owned by the chart.
qchart::OhlcSeries *fillOhlc(qchart::Chart *chart, const QString &symbol, const QList<ChartPoint> &points);
// Keeps the legend at the top left of the plot, 10 pixels in.
void placeLegend(QChart *chart);

// The markers' serie of an OHLC chart, null when there is none.
QScatterSeries *ohlcMarkers(qchart::Chart *chart);

// The points a serie holds, read back from it (oldest first).
QList<ChartPoint> pointsOf(QCandlestickSeries *serie);
QList<ChartPoint> pointsOf(const qchart::OhlcSeries *serie);

} // namespace ViewerChart
