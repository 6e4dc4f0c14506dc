/*
 * Builds and styles the viewer's chart in one of two forms and reads its points back. fillCandles
 * clears a Qt chart and rebuilds it: a candlestick series on a hidden value axis of places, plus a
 * category axis of dates carried by an empty line series. thinCandleLabels picks which dates to
 * show and can run again on resize, changing labels only when its choice differs. fillOhlc does
 * the same through the qchart layer and adds a scatter series of markers, found again by object
 * name. The full date list travels in a dynamic property that pointsOf and thinCandleLabels read.
 */
#include "chartviewer/viewerchart.h"

#include "chartviewer/viewertexts.h"
#include "common/func1.h"
#include "platform/ui/charts/axislabels.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/series.h"

#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QCategoryAxis>
#include <QChart>
#include <QFont>
#include <QFontMetricsF>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QPen>
#include <QScatterSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace ViewerChart {

namespace {

// This dynamic property holds the full, unthinned list of labels, on both the candle series and
// the date axis.
const char kLabelsProperty[] = "viewerDateLabels";
// This is the object name by which ohlcMarkers finds the markers' series again after a refill.
const char kMarkersName[] = "markers";

QFont titleFont(QFont font)
{
    font.setBold(true);
    font.setPointSize(20);
    return font;
}

void styleLegend(QLegend *legend)
{
    legend->setVisible(true);
    legend->setAlignment(Qt::AlignTop);
    legend->setBackgroundVisible(true);
    legend->setBrush(Qt::white);
    legend->setPen(QPen(lineColour(), 1));
    legend->setLabelColor(lineColour());
    QFont font = legend->font();
    font.setPointSize(15);
    legend->setFont(font);
}

// Title, border, white fill and the margins around the series.
void styleChart(QChart *chart, const QString &symbol)
{
    chart->setTitle(symbol);
    chart->setTitleFont(titleFont(chart->titleFont()));
    chart->setTitleBrush(lineColour());
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundPen(QPen(lineColour(), 1));
    chart->setMargins(QMargins(50, 50, 50, 50));
    chart->setAnimationOptions(QChart::NoAnimation);
    styleLegend(chart->legend());
}

void styleAxis(QAbstractAxis *axis)
{
    axis->setLinePen(QPen(lineColour(), 1));
    axis->setGridLineVisible(true);
    axis->setLabelsColor(lineColour());
}

} // namespace

QColor lineColour()
{
    return QColor(0x2F, 0x4F, 0x4F);
}

QColor risingColour()
{
    return QColor(0x2E, 0x8B, 0x57);
}

QColor fallingColour()
{
    return QColor(0xC0, 0x39, 0x2B);
}

QString legendOf(ChartKind kind)
{
    return kind == ChartKind::Ohlc ? ViewerTexts::OhlcLegend : ViewerTexts::CandleLegend;
}

QString moneyText(double value, const QLocale &locale)
{
    // The value is rounded to a whole number before formatting and then shown with 0 decimals;
    // 1234.5 becomes 1235, since std::round takes halves away from zero.
    return locale.toCurrencyString(std::round(value), locale.currencySymbol(), 0);
}

QString legendText(const QString &serieLegend, double high, const QLocale &locale)
{
    return serieLegend + QStringLiteral(": ") + moneyText(high, locale);
}

QString clickMessage(const QString &serieLegend, const QString &xLabel, double x, const ChartPoint &point)
{
    const QString at = xLabel.isEmpty() ? FloatToStr(x) : xLabel;
    // The lines are split with "\r\n": Max and Min come first, then Open and Close.
    return serieLegend + QStringLiteral(" Point at ") + at + QStringLiteral(" with value:") + QStringLiteral("\r\nMax=  ")
           + FloatToStr(point.high) + QStringLiteral("\r\nMin=  ") + FloatToStr(point.low)
           + QStringLiteral("\r\nOpen= ") + FloatToStr(point.open) + QStringLiteral("\r\nClose=")
           + FloatToStr(point.close);
}

bool hasMarker(double x)
{
    // A non-finite X never gets a marker; fillOhlc's X values are the places 0, 1, 2 and so on, so
    // each of its points gets one.
    return std::isfinite(x) && x == std::floor(x);
}

QCandlestickSeries *fillCandles(QChart *chart, const QString &symbol, const QList<ChartPoint> &points)
{
    // The axes are removed and deleted, not just detached, so refills do not pile up axes on the
    // chart.
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }
    styleChart(chart, symbol);

    auto *series = new QCandlestickSeries;
    series->setName(ViewerTexts::CandleLegend);
    series->setIncreasingColor(risingColour());
    series->setDecreasingColor(fallingColour());
    series->setBodyOutlineVisible(true);
    series->setCapsVisible(false);
    QList<QCandlestickSet *> sets;
    sets.reserve(points.size());
    QStringList labels;
    labels.reserve(points.size());
    double low = 0;
    double high = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        const ChartPoint &p = points.at(i);
        // A candle's timestamp is its place i, which pointsOf later uses as an index into the
        // label list.
        auto *set = new QCandlestickSet(p.open, p.high, p.low, p.close, double(i));
        // The outline takes the candle's own fill colour.
        set->setPen(QPen(p.close >= p.open ? risingColour() : fallingColour(), 2));
        sets.append(set);
        labels.append(p.label);
        // The first point seeds low and high; with no points, both stay 0 and the Y range is left
        // unset below.
        low = i == 0 ? p.low : std::min(low, p.low);
        high = i == 0 ? p.high : std::max(high, p.high);
    }

    series->setProperty(kLabelsProperty, labels);
    // The candles stand on a plain value axis of places (Qt's candlesticks
    // take no category axis); the dates are a category axis over the same
    // range, carried by an empty line of its own.
    const double xMax = std::max<double>(0.5, double(points.size()) - 0.5);
    auto *places = new QValueAxis;
    places->setRange(-0.5, xMax);
    places->setLabelsVisible(false);
    places->setLineVisible(false);
    places->setGridLineVisible(false);
    places->setTickCount(2);
    auto *x = new QCategoryAxis;
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    x->setLabelsAngle(-90);
    x->setTruncateLabels(false);
    x->setRange(-0.5, xMax);
    x->setProperty(kLabelsProperty, labels);
    styleAxis(x);
    auto *carrier = new QLineSeries;
    carrier->setObjectName(QStringLiteral("dateLabels"));
    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setMinorTickCount(0);
    styleAxis(y);
    if (!points.isEmpty()) {
        // The padding is 5% of the price span but at least 1, so a flat series still gets a range;
        // a low of 100 and a high of 300 give 90 to 310.
        double lo = low - std::max(1.0, (high - low) * 0.05);
        double hi = high + std::max(1.0, (high - low) * 0.05);
        // Ticks start at the padded low and repeat at the step that qchart::niceStep returns for
        // this range.
        const double step = qchart::niceStep(lo, hi, 8);
        y->setRange(lo, hi);
        y->setTickType(QValueAxis::TicksDynamic);
        y->setTickAnchor(lo);
        y->setTickInterval(step);
    }
    // The serie joins its axes before its candles: each candle is then placed once.
    chart->addSeries(series);
    chart->addSeries(carrier);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(places, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(places);
    series->attachAxis(y);
    carrier->attachAxis(x);
    carrier->attachAxis(y);
    series->append(sets);
    // The carrier line holds no data and only carries the date axis, so its legend entry is
    // hidden.
    for (QLegendMarker *m : chart->legend()->markers(carrier))
        m->setVisible(false);
    thinCandleLabels(chart);
    return series;
}

void thinCandleLabels(QChart *chart)
{
    QCategoryAxis *x = nullptr;
    // The last category axis among the horizontal ones is taken; fillCandles adds only one.
    for (QAbstractAxis *axis : chart->axes(Qt::Horizontal)) {
        if (auto *category = qobject_cast<QCategoryAxis *>(axis))
            x = category;
    }
    if (!x)
        return;
    const QStringList labels = x->property(kLabelsProperty).toStringList();
    const QRectF plot = chart->plotArea();
    QList<double> positions;
    QList<double> extents;
    const double span = x->max() - x->min();
    const double height = QFontMetricsF(x->labelsFont()).height();
    for (qsizetype i = 0; i < labels.size(); ++i) {
        // Each label sits at its place mapped linearly onto the plot width: with a range of -0.5
        // to 9.5 and a 500-pixel plot, place 0 lands 25 pixels in. A zero span puts every label at
        // 0.
        positions.append(span > 0 ? plot.left() + (double(i) - x->min()) / span * plot.width() : 0);
        // The extent is the font height, not the text width, because fillCandles turns the labels
        // by -90 degrees.
        extents.append(height);
    }
    // Without a plot width nothing is kept, so any labels the axis shows are removed.
    const QList<int> kept = plot.width() > 0 ? qchart::thinLabels(positions, extents, 4) : QList<int>();
    QStringList keptLabels;
    for (int i : kept)
        keptLabels.append(labels.at(i));
    // Changing the labels may move the plot area again: change them only when
    // the choice differs.
    if (keptLabels == x->categoriesLabels())
        return;
    // The old categories are removed by label, and the kept ones are appended at their own places,
    // counted from the axis minimum.
    for (const QString &label : x->categoriesLabels())
        x->remove(label);
    x->setStartValue(x->min());
    for (int i : kept)
        x->append(labels.at(i), double(i));
}

qchart::OhlcSeries *fillOhlc(qchart::Chart *chart, const QString &symbol, const QList<ChartPoint> &points)
{
    chart->removeAllSeries();
    // The previous markers' series is looked up by its object name, then removed and deleted here,
    // so refills do not stack marker series.
    if (QScatterSeries *old = ohlcMarkers(chart)) {
        chart->qtChart()->removeSeries(old);
        delete old;
    }
    chart->setTitle(symbol);
    QChart *qt = chart->qtChart();
    qt->setTitleFont(titleFont(qt->titleFont()));
    qt->setTitleBrush(lineColour());
    qt->setBackgroundPen(QPen(lineColour(), 1));
    qt->setMargins(QMargins(50, 50, 50, 50));
    chart->setLegend(qchart::Chart::Legend::Plain, Qt::AlignTop);
    styleLegend(qt->legend());
    chart->setBottomLabelsAngle(-90);
    chart->setLeftAxisFormat(qchart::NumberFormat::Thousands);
    // Turning off truncation on the horizontal axes keeps the rotated dates whole.
    for (QAbstractAxis *axis : qt->axes(Qt::Horizontal))
        axis->setTruncateLabels(false);

    qchart::OhlcSeries *series = chart->addOhlc(QStringLiteral("Series1"), ViewerTexts::OhlcLegend, lineColour());
    series->setStyle(qchart::OhlcSeries::Style::Ohlc);
    series->setRisingColor(risingColour());
    series->setFallingColor(fallingColour());
    auto *markers = new QScatterSeries;
    markers->setObjectName(QLatin1String(kMarkersName));
    markers->setMarkerShape(QScatterSeries::MarkerShapeCircle);
    markers->setMarkerSize(5);
    markers->setColor(lineColour());
    markers->setBorderColor(lineColour());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const ChartPoint &p = points.at(i);
        const double x = double(i);
        // A point's X is its place, and its label goes with it to the bottom axis.
        series->append(x, {p.open, p.high, p.low, p.close}, p.label);
        if (hasMarker(x))
            markers->append(x, p.close);
    }
    // The markers' series is added after refresh() and attached to every axis the Qt chart has at
    // that point, so the markers share the chart's axes.
    chart->refresh();
    qt->addSeries(markers);
    for (QAbstractAxis *axis : qt->axes()) {
        styleAxis(axis);
        markers->attachAxis(axis);
    }
    for (QLegendMarker *m : qt->legend()->markers(markers))
        m->setVisible(false);
    return series;
}

void placeLegend(QChart *chart)
{
    QLegend *legend = chart->legend();
    if (!legend->isVisible())
        return;
    // Once detached, the legend takes no layout space and stays at the rectangle set below, over
    // the plot.
    if (legend->isAttachedToChart())
        legend->detachFromChart();
    const QRectF plot = chart->plotArea();
    const QSizeF size = legend->effectiveSizeHint(Qt::PreferredSize);
    // The width is the preferred width capped at the plot width minus both 10-pixel insets; a
    // 300-pixel legend on a 250-pixel plot is cut to 230.
    const QRectF place(plot.left() + 10, plot.top() + 10, std::min(size.width(), plot.width() - 20), size.height());
    // The geometry is set only when it differs, so repeated calls with an unchanged plot change
    // nothing.
    if (legend->geometry() != place)
        legend->setGeometry(place);
}

QScatterSeries *ohlcMarkers(qchart::Chart *chart)
{
    for (QAbstractSeries *s : chart->qtChart()->series()) {
        if (s->objectName() == QLatin1String(kMarkersName))
            return qobject_cast<QScatterSeries *>(s);
    }
    return nullptr;
}

QList<ChartPoint> pointsOf(QCandlestickSeries *serie)
{
    QList<ChartPoint> points;
    if (!serie)
        return points;
    const QStringList labels = serie->property(kLabelsProperty).toStringList();
    const QList<QCandlestickSet *> sets = serie->sets();
    for (const QCandlestickSet *s : sets)
        points.append({s->open(), s->high(), s->low(), s->close(), labels.value(int(s->timestamp()))});
    return points;
}

QList<ChartPoint> pointsOf(const qchart::OhlcSeries *serie)
{
    QList<ChartPoint> points;
    if (!serie)
        return points;
    for (int i = 0; i < serie->count(); ++i) {
        const qchart::OhlcSeries::Prices p = serie->prices(i);
        points.append({p.open, p.high, p.low, p.close, serie->axisLabel(i)});
    }
    return points;
}

} // namespace ViewerChart
