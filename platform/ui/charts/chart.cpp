#include "platform/ui/charts/chart.h"

#include "platform/ui/charts/axislabels.h"
#include "platform/ui/charts/chartpainter.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsScene>
#include <QLegend>
#include <QLegendMarker>
#include <QLinearGradient>
#include <QLineSeries>
#include <QLocale>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPieSeries>
#include <QScreen>
#include <QToolTip>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <map>

namespace qchart {

namespace {

constexpr double kBarGroupWidth = 0.7;   // share of one x unit taken by the bars at a position
constexpr double kLabelGap = 4;          // pixels between a point and its label, and between axis labels
constexpr double kHoverRadius = 5;

const QString kChecked = QStringLiteral("\u2611 ");
const QString kUnchecked = QStringLiteral("\u2610 ");

} // namespace

struct Chart::QtParts
{
    QChart *chart = nullptr;
    QCategoryAxis *x = nullptr;
    QValueAxis *y = nullptr;
    // The axes join the chart when it first shows or is read (attachAxes):
    // adding one makes its graphics items and connects them by name, most of
    // a chart's cost, which the windows made at start would pay for charts
    // never shown. Until then they keep what is set on them; what needs
    // their labels' font (the theme's, set when they join) waits. So does
    // Qt's chart item, hidden: its layout, which lays out the title as rich
    // text, does nothing for a hidden item.
    bool axesAttached = false;
    // Per series: the Qt line items (the segments of a line between gaps; one
    // empty item carrying the legend marker of a painted series).
    std::vector<std::vector<QLineSeries *>> items;
    ChartPainter *below = nullptr;
    ChartPainter *above = nullptr;
    double xMin = 0, xMax = 1, yMin = 0, yMax = 1;
    double yStep = 0; // the value axis' step, 0 before the first range
    int yTicks = 0;
    // The value span to show (the points and their labels' room), before it is
    // widened to whole steps.
    double spanLo = 0, spanHi = 1;
};

namespace {

// The chart of a new view, set up as it is before it joins the view.
QChart *newQtChart()
{
    auto *chart = new QChart;
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundRoundness(0);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setLocalizeNumbers(true);
    chart->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    chart->legend()->hide();
    chart->legend()->setMarkerShape(QLegend::MarkerShapeRectangle);
    chart->setMargins(QMargins(6, 6, 6, 6));
    return chart;
}

// The bottom category axis and the left value axis (labels as `leftFormat`
// gives them) as they are before they join the chart, owned by it meanwhile.
QCategoryAxis *newBottomAxis(QChart *chart)
{
    auto *x = new QCategoryAxis(chart);
    x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    // The labels that would overlap are dropped here; Qt Charts would shorten
    // the others to its own equal share of the axis.
    x->setTruncateLabels(false);
    x->setGridLineVisible(false);
    return x;
}

QValueAxis *newLeftAxis(QChart *chart, NumberFormat leftFormat)
{
    auto *y = new QValueAxis(chart);
    y->setLabelFormat(axisLabelFormat(leftFormat, 0));
    return y;
}

constexpr NumberFormat kDefaultLeftFormat = NumberFormat::Thousands;

// The least size of a new view's chart with both axes on it: what the view
// takes as its own least size and its chart's size until it is first
// resized. It follows from the program's font (the chart's theme takes it
// for the axes' labels) and the screen's resolution, so it is measured on one
// chart made alike and kept while both stay.
QSizeF newChartMinimum()
{
    struct Measure
    {
        QFont font;
        qreal dpi = 0;
        QSizeF size;
    };
    static Measure last;
    const QFont font = QApplication::font();
    const QScreen *screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 0;
    if (last.size.isValid() && last.font == font && last.dpi == dpi)
        return last.size;
    QGraphicsScene scene;
    QChart *chart = newQtChart();
    scene.addItem(chart);
    chart->addAxis(newBottomAxis(chart), Qt::AlignBottom);
    chart->addAxis(newLeftAxis(chart, kDefaultLeftFormat), Qt::AlignLeft);
    last = {font, dpi, chart->minimumSize()};
    return last.size;
}

} // namespace

// The view is made with its chart: the view's own constructor would make a
// default chart of its own first, which a later setChart() only drops from
// the scene (and keeps alive).
Chart::Chart(QWidget *parent)
    : QChartView(newQtChart(), parent), m_qt(std::make_unique<QtParts>()), m_leftFormat(kDefaultLeftFormat)
{
    QChart *chart = QChartView::chart();
    m_qt->chart = chart;
    m_qt->x = newBottomAxis(chart);
    m_qt->y = newLeftAxis(chart, kDefaultLeftFormat);
    // What setChart() does beside taking the chart: the chart takes the
    // view's size, and the view the chart's least and largest sizes; the
    // least as the chart will have it with its axes.
    const QSizeF least = newChartMinimum();
    chart->resize(QSizeF(size()).expandedTo(least));
    setMinimumSize(least.toSize().expandedTo(minimumSize()));
    setMaximumSize(maximumSize().boundedTo(chart->maximumSize().toSize()));
    setSceneRect(chart->geometry());

    setBackgroundBrush(Qt::white);
    chart->setBackgroundPen(Qt::NoPen);
    chart->setDropShadowEnabled(false);
    // Plot geometry stays left to right; Persian texts still shape right to left.
    setLayoutDirection(Qt::LeftToRight);
    setRenderHint(QPainter::Antialiasing);
    setRubberBand(QChartView::NoRubberBand);
    setDragMode(QGraphicsView::NoDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);

    chart->setVisible(false);
    chart->installEventFilter(this);

    m_qt->below = new ChartPainter(this, ChartPainter::Layer::BelowLines, chart);
    m_qt->above = new ChartPainter(this, ChartPainter::Layer::AboveLines, chart);
    connect(chart, &QChart::plotAreaChanged, this, [this] {
        m_labelBoxesValid = false;
        updateBottomLabels();
        m_qt->below->geometryChanged();
        m_qt->above->geometryChanged();
        // After the layout that changed the plot, not inside it; a chart not
        // on screen fits its axis when it shows.
        QMetaObject::invokeMethod(this, [this] {
            if (isVisible())
                fitValueTicks();
            else
                m_ticksPending = true;
        }, Qt::QueuedConnection);
    });
}

Chart::~Chart()
{
    // Series first: their Qt items belong to the chart.
    m_series.clear();
}

QChart *Chart::qtChart() const
{
    // Whoever works on Qt's chart itself finds it whole.
    const_cast<Chart *>(this)->attachAxes();
    return m_qt->chart;
}

QChart *Chart::chartItem() const
{
    return m_qt->chart;
}

void Chart::attachAxes()
{
    if (m_qt->axesAttached)
        return;
    m_qt->axesAttached = true;
    QChart *chart = m_qt->chart;
    chart->removeEventFilter(this);
    chart->setVisible(true);
    chart->addAxis(m_qt->x, Qt::AlignBottom);
    chart->addAxis(m_qt->y, Qt::AlignLeft);
    // Laid out with its axes now, as the chart would have been while it
    // waited with them: what reads its plot area next (a fit of the value
    // axis, the bottom labels) finds it as it was then.
    if (QGraphicsLayout *layout = chart->layout())
        layout->activate();
}

void Chart::setTitle(const QString &title)
{
    // The title is laid out as rich text: only a new one is set.
    if (m_qt->chart->title() != title)
        m_qt->chart->setTitle(title);
}

QString Chart::title() const
{
    return m_qt->chart->title();
}

void Chart::setBottomAxisTitle(const QString &title)
{
    m_qt->x->setTitleText(title);
}

void Chart::setLeftAxisTitle(const QString &title)
{
    m_qt->y->setTitleText(title);
}

QString Chart::bottomAxisTitle() const
{
    return m_qt->x->titleText();
}

QString Chart::leftAxisTitle() const
{
    return m_qt->y->titleText();
}

void Chart::setLeftAxisVisible(bool visible)
{
    m_qt->y->setVisible(visible);
}

void Chart::setLeftAxisFormat(NumberFormat format)
{
    m_leftFormat = format;
    m_qt->y->setLabelFormat(axisLabelFormat(format, m_qt->yStep));
}

void Chart::setBottomLabelsAngle(int degrees)
{
    m_qt->x->setLabelsAngle(degrees);
    m_bottomLabels.clear();
    updateBottomLabels();
}

void Chart::setLegend(Legend mode, Qt::Alignment alignment)
{
    m_legendMode = mode;
    QLegend *legend = m_qt->chart->legend();
    legend->setAlignment(alignment);
    legend->setVisible(mode != Legend::Hidden);
    updateLegend();
}

void Chart::setPlotBackground(const QColor &bottom, const QColor &top)
{
    m_wallBottom = bottom;
    m_wallTop = top;
    QChart *chart = m_qt->chart;
    if (!bottom.isValid() || !top.isValid()) {
        chart->setPlotAreaBackgroundVisible(false);
        return;
    }
    // Bottom to top over whatever size the plot area takes.
    QLinearGradient wall(0, 1, 0, 0);
    wall.setCoordinateMode(QGradient::ObjectBoundingMode);
    wall.setColorAt(0, bottom);
    wall.setColorAt(1, top);
    chart->setPlotAreaBackgroundBrush(wall);
    chart->setPlotAreaBackgroundPen(Qt::NoPen);
    chart->setPlotAreaBackgroundVisible(true);
}

void Chart::setBackgroundPicture(const QImage &picture)
{
    m_backgroundPicture = picture;
    m_qt->below->update();
}

void Chart::setAxisColors(const QColor &line, const QColor &grid)
{
    m_axisLine = line;
    m_gridLine = grid;
    for (QAbstractAxis *axis : {static_cast<QAbstractAxis *>(m_qt->x), static_cast<QAbstractAxis *>(m_qt->y)}) {
        axis->setLinePenColor(line);
        axis->setGridLineColor(grid);
    }
}

template<class T>
T *Chart::add(T *series)
{
    m_series.emplace_back(series);
    m_qt->items.emplace_back();
    seriesChanged(true);
    return series;
}

LineSeries *Chart::addLine(const QString &name, const QString &legendText, const QColor &color)
{
    return add(new LineSeries(this, name, legendText, color));
}

BarSeries *Chart::addBars(const QString &name, const QString &legendText, const QColor &color)
{
    return add(new BarSeries(this, name, legendText, color));
}

OhlcSeries *Chart::addOhlc(const QString &name, const QString &legendText, const QColor &color)
{
    return add(new OhlcSeries(this, name, legendText, color));
}

Series *Chart::series(const QString &name) const
{
    for (const auto &s : m_series) {
        if (s->name() == name)
            return s.get();
    }
    return nullptr;
}

void Chart::removeSeries(Series *series)
{
    for (size_t i = 0; i < m_series.size(); ++i) {
        if (m_series[i].get() != series)
            continue;
        for (QLineSeries *item : m_qt->items[i]) {
            m_qt->chart->removeSeries(item);
            delete item;
        }
        m_qt->items.erase(m_qt->items.begin() + qsizetype(i));
        m_series.erase(m_series.begin() + qsizetype(i));
        break;
    }
    if (m_hovered.series == series)
        m_hovered = {};
    seriesChanged(true);
}

void Chart::removeAllSeries()
{
    while (!m_series.empty())
        removeSeries(m_series.back().get());
}

void Chart::addPie(QPieSeries *pie, Qt::Alignment legendAlignment)
{
    QChart *chart = m_qt->chart;
    chart->addSeries(pie);
    chart->legend()->setVisible(true);
    chart->legend()->setAlignment(legendAlignment);
}

void Chart::setAllLabelsVisible(bool visible)
{
    for (const auto &s : m_series)
        s->setLabelsVisible(visible);
}

void Chart::setAllLabelAngle(int degrees)
{
    for (const auto &s : m_series)
        s->setLabelAngle(degrees);
}

QList<SeriesColor> Chart::colorList() const
{
    QList<SeriesColor> list;
    for (const auto &s : m_series)
        list.append({s->name(), s->legendText(), s->color(), s->isVisible()});
    return list;
}

void Chart::applyColorList(const QList<SeriesColor> &list)
{
    for (const SeriesColor &entry : list) {
        if (Series *s = series(entry.name)) {
            s->setColor(entry.color);
            s->setVisible(entry.visible);
        }
    }
}

void Chart::seriesChanged(bool axesToo)
{
    m_dirty = true;
    m_labelBoxesValid = false;
    m_axesDirty = m_axesDirty || axesToo;
    scheduleRefresh();
}

void Chart::scheduleRefresh()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    // A chart not on screen (a window made at start, a tab page behind
    // another) takes its changes when it shows, or when something asks for
    // what they give: every reader of the drawn chart refreshes first.
    QMetaObject::invokeMethod(this, [this] {
        if (isVisible())
            refresh();
        else
            m_refreshQueued = false;
    }, Qt::QueuedConnection);
}

void Chart::refresh()
{
    m_refreshQueued = false;
    attachAxes();
    if (!m_dirty) {
        if (m_ticksPending)
            fitValueTicks();
        return;
    }
    m_dirty = false;
    m_labelBoxesValid = false;
    for (size_t i = 0; i < m_series.size(); ++i)
        rebuildQtSeries(i);
    if (m_axesDirty) {
        m_axesDirty = false;
        updateRanges();
    }
    updateLegend();
    updateBottomLabels();
    m_qt->below->geometryChanged();
    m_qt->above->geometryChanged();
    if (m_ticksPending)
        fitValueTicks();
}

void Chart::rebuildQtSeries(size_t index)
{
    Series *s = m_series[index].get();
    std::vector<QList<QPointF>> runs;
    // A hidden line gives Qt no points: it lays out only what is drawn, and
    // the series is rebuilt when it shows again.
    if (s->kind() == SeriesKind::Line && s->isVisible()) {
        QList<QPointF> run;
        for (int i = 0; i < s->count(); ++i) {
            if (s->hasValue(i)) {
                run.append(QPointF(s->x(i), s->y(i)));
            } else if (!run.isEmpty()) {
                runs.push_back(std::move(run));
                run.clear();
            }
        }
        if (!run.isEmpty())
            runs.push_back(std::move(run));
    }
    if (runs.empty())
        runs.emplace_back();   // one item, if empty, for the legend marker

    auto &items = m_qt->items[index];
    while (items.size() > runs.size()) {
        m_qt->chart->removeSeries(items.back());
        delete items.back();
        items.pop_back();
    }
    while (items.size() < runs.size()) {
        auto *item = new QLineSeries;
        m_qt->chart->addSeries(item);
        item->attachAxis(m_qt->x);
        item->attachAxis(m_qt->y);
        items.push_back(item);
    }
    const auto *line = dynamic_cast<const LineSeries *>(s);
    const QPen pen = line ? QPen(s->color(), line->penWidth(), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin)
                          : QPen(Qt::transparent);
    for (size_t r = 0; r < runs.size(); ++r) {
        QLineSeries *item = items[r];
        item->replace(runs[r]);
        item->setPen(pen);
        item->setName(s->legendText());
        item->setVisible(s->isVisible());
    }
}

void Chart::updateRanges()
{
    double xMin = INFINITY, xMax = -INFINITY, yMin = INFINITY, yMax = -INFINITY;
    bool hasBars = false, labelsUp = false, labelsDown = false;
    auto take = [&](bool visibleOnly) {
        for (const auto &s : m_series) {
            if (visibleOnly && !s->isVisible())
                continue;
            const auto *ohlc = dynamic_cast<const OhlcSeries *>(s.get());
            if (s->kind() != SeriesKind::Line)
                hasBars = true;
            for (int i = 0; i < s->count(); ++i) {
                xMin = std::min(xMin, s->x(i));
                xMax = std::max(xMax, s->x(i));
                if (!s->hasValue(i))
                    continue;
                double lo = s->y(i), hi = s->y(i);
                if (ohlc) {
                    lo = ohlc->prices(i).low;
                    hi = ohlc->prices(i).high;
                } else if (s->kind() == SeriesKind::Bar) {
                    lo = std::min(lo, 0.0);
                    hi = std::max(hi, 0.0);
                }
                yMin = std::min(yMin, lo);
                yMax = std::max(yMax, hi);
                if (s->labelShown(i)) {
                    if (s->kind() == SeriesKind::Bar && s->y(i) < 0)
                        labelsDown = true;
                    else
                        labelsUp = true;
                }
            }
        }
    };
    take(true);
    if (!std::isfinite(xMin))
        take(false);
    if (!std::isfinite(xMin)) {
        xMin = 0;
        xMax = 1;
    }
    if (!std::isfinite(yMin)) {
        yMin = 0;
        yMax = 1;
    }
    const double xPad = hasBars ? 0.5 : std::max(0.5, (xMax - xMin) * 0.02);
    xMin -= xPad;
    xMax += xPad;
    // Room for the value labels above the highest and below the lowest point.
    const double span = yMax > yMin ? yMax - yMin : std::max(1.0, std::abs(yMax));
    if (labelsUp)
        yMax += span * 0.15;
    if (labelsDown)
        yMin -= span * 0.15;
    m_qt->xMin = xMin;
    m_qt->xMax = xMax;
    m_qt->x->setRange(xMin, xMax);
    m_qt->spanLo = yMin;
    m_qt->spanHi = yMax;
    fitValueTicks();
}

void Chart::fitValueTicks()
{
    // Without its axes the chart has no labels to fit: it does so once they
    // are there.
    if (!m_qt->axesAttached) {
        m_ticksPending = true;
        return;
    }
    m_ticksPending = false;
    // About five steps, fewer where the plot is too low for them: Qt Charts
    // shortens a value label to "..." when the labels stand closer than their
    // height.
    const double plotHeight = m_qt->chart->plotArea().height();
    const double labelHeight = QFontMetricsF(m_qt->y->labelsFont()).height();
    double lo = 0, hi = 0, step = 0;
    int ticks = 0;
    for (int target = 5; target >= 1; --target) {
        lo = m_qt->spanLo;
        hi = m_qt->spanHi;
        step = niceStep(lo, hi, target);
        ticks = std::clamp(int(std::lround((hi - lo) / step)) + 1, 2, 21);
        if (plotHeight <= 0 || plotHeight / (ticks - 1) >= 1.5 * labelHeight)
            break;
    }
    if (lo == m_qt->yMin && hi == m_qt->yMax && step == m_qt->yStep && ticks == m_qt->yTicks)
        return;
    m_qt->yMin = lo;
    m_qt->yMax = hi;
    m_qt->yStep = step;
    m_qt->yTicks = ticks;
    // Setting the axis lays the chart out again, which comes back here with
    // the values already stored.
    m_qt->y->setRange(lo, hi);
    m_qt->y->setTickCount(ticks);
    m_qt->y->setLabelFormat(axisLabelFormat(m_leftFormat, step));
}

void Chart::updateBottomLabels()
{
    // Without its axes the labels are chosen when the axes come (refresh).
    if (m_inLabelUpdate || !m_qt->axesAttached)
        return;
    // One label per x position, the first series' label winning.
    std::map<double, QString> byX;
    for (const auto &s : m_series) {
        if (!s->isVisible())
            continue;
        for (int i = 0; i < s->count(); ++i) {
            if (!s->axisLabel(i).isEmpty() && s->x(i) >= m_qt->xMin && s->x(i) <= m_qt->xMax)
                byX.emplace(s->x(i), s->axisLabel(i));
        }
    }
    const QRectF plot = plotArea();
    const QFontMetricsF fm(m_qt->x->labelsFont());
    const bool upright = std::abs(m_qt->x->labelsAngle()) == 90;
    QList<double> positions;
    QStringList texts;
    QList<double> values;
    positions.reserve(qsizetype(byX.size()));
    for (const auto &[x, text] : byX) {
        positions.append(toChartPos({x, m_qt->yMin}).x());
        texts.append(text);
        values.append(x);
    }
    QStringList kept;
    QList<double> keptX;
    if (plot.width() > 0) {
        const QFont font = m_qt->x->labelsFont();
        if (font != m_labelWidthFont || m_labelWidths.size() > 4096) {
            m_labelWidths.clear();
            m_labelWidthFont = font;
        }
        // Date labels repeat from one fill to the next: each text is shaped once.
        const auto extent = [&](int i) {
            if (upright)
                return fm.height();
            auto it = m_labelWidths.constFind(texts[i]);
            if (it == m_labelWidths.constEnd())
                it = m_labelWidths.insert(texts[i], fm.horizontalAdvance(texts[i]));
            return it.value();
        };
        const QList<int> chosen = thinLabels(positions, extent, kLabelGap);
        for (int i : chosen) {
            kept.append(texts[i]);
            keptX.append(values[i]);
        }
    }
    // The axis' label items are made anew only when a label, its place or
    // the axis' start changes.
    if (kept == m_bottomLabels && keptX == m_bottomLabelX && m_bottomStart == m_qt->xMin
        && m_qt->x->count() == kept.size())
        return;
    m_inLabelUpdate = true;
    m_bottomLabels = kept;
    m_bottomLabelX = keptX;
    m_bottomStart = m_qt->xMin;
    QCategoryAxis *axis = m_qt->x;
    const QStringList old = axis->categoriesLabels();
    for (const QString &label : old)
        axis->remove(label);
    axis->setStartValue(m_qt->xMin);
    // Labels of a category axis must differ: repeats get invisible marks.
    QStringList used;
    for (qsizetype i = 0; i < kept.size(); ++i) {
        QString label = kept[i];
        while (used.contains(label))
            label += QChar(0x200B);
        used.append(label);
        axis->append(label, keptX[i]);
    }
    axis->setRange(m_qt->xMin, m_qt->xMax);
    m_inLabelUpdate = false;
}

void Chart::updateLegend()
{
    QLegend *legend = m_qt->chart->legend();
    bool relabelled = false;
    for (size_t i = 0; i < m_series.size(); ++i) {
        const Series *s = m_series[i].get();
        const auto &items = m_qt->items[i];
        for (size_t r = 0; r < items.size(); ++r) {
            for (QLegendMarker *marker : legend->markers(items[r])) {
                // A line broken by gaps has one entry; an empty legend text none.
                const bool shown = r == 0 && m_legendMode != Legend::Hidden;
                marker->setVisible(shown);
                if (!shown)
                    continue;
                QString text = s->legendText();
                if (m_legendMode == Legend::CheckBoxes)
                    text = (s->isVisible() ? kChecked : kUnchecked) + text;
                if (marker->label() != text) {
                    marker->setLabel(text);
                    relabelled = true;
                }
                marker->setBrush(s->isVisible() ? QBrush(s->color()) : QBrush(Qt::NoBrush));
                marker->setPen(QPen(s->color(), 1));
                if (!marker->property("qchartConnected").toBool()) {
                    marker->setProperty("qchartConnected", true);
                    connect(marker, &QLegendMarker::clicked, this, [this, marker] { legendMarkerClicked(marker); });
                }
            }
        }
    }
    // Qt Charts measures the legend only when it is laid out: a longer text
    // set later would be shortened to the old width.
    if (relabelled && legend->layout())
        legend->layout()->invalidate();
}

void Chart::legendMarkerClicked(QLegendMarker *marker)
{
    if (m_legendMode != Legend::CheckBoxes)
        return;
    for (size_t i = 0; i < m_series.size(); ++i) {
        const auto &items = m_qt->items[i];
        if (std::find(items.begin(), items.end(), marker->series()) == items.end())
            continue;
        Series *s = m_series[i].get();
        s->setVisible(!s->isVisible());
        refresh();
        Q_EMIT legendToggled(s, s->isVisible());
        return;
    }
}

QRectF Chart::plotArea() const
{
    return m_qt->chart->plotArea();
}

QPointF Chart::toChartPos(const QPointF &value) const
{
    const QRectF plot = plotArea();
    const double w = m_qt->xMax - m_qt->xMin;
    const double h = m_qt->yMax - m_qt->yMin;
    const double px = plot.left() + (w > 0 ? (value.x() - m_qt->xMin) / w : 0.5) * plot.width();
    const double py = plot.bottom() - (h > 0 ? (value.y() - m_qt->yMin) / h : 0.5) * plot.height();
    return {px, py};
}

QPointF Chart::chartToView(const QPointF &chartPos) const
{
    return mapFromScene(m_qt->chart->mapToScene(chartPos));
}

double Chart::barSlotWidth() const
{
    int bars = 0;
    for (const auto &s : m_series) {
        if (s->kind() == SeriesKind::Bar)
            ++bars;
    }
    return kBarGroupWidth / std::max(1, bars);
}

int Chart::barSlot(const Series *series) const
{
    int slot = 0;
    for (const auto &s : m_series) {
        if (s.get() == series)
            return slot;
        if (s->kind() == SeriesKind::Bar)
            ++slot;
    }
    return slot;
}

QRectF Chart::barRect(const Series *series, int i) const
{
    const double w = barSlotWidth();
    const double left = series->x(i) - kBarGroupWidth / 2 + barSlot(series) * w;
    const double base = std::clamp(0.0, m_qt->yMin, m_qt->yMax);
    const QPointF a = toChartPos({left, series->y(i)});
    const QPointF b = toChartPos({left + w, base});
    return QRectF(a, b).normalized();
}

const QList<Chart::LabelBox> &Chart::labelBoxes() const
{
    if (m_labelBoxesValid)
        return m_labelBoxes;
    m_labelBoxesValid = true;
    QList<LabelBox> &boxes = m_labelBoxes;
    boxes.clear();
    for (const auto &s : m_series) {
        if (!s->isVisible() || !s->labelsVisible())
            continue;
        const QFontMetricsF fm(s->labelFont());
        const auto *line = dynamic_cast<const LineSeries *>(s.get());
        const double markerHalf = line ? line->markerSize() / 2.0 : 0;
        for (int i = 0; i < s->count(); ++i) {
            if (!s->labelShown(i))
                continue;
            const QString text = s->labelText(i);
            if (text.isEmpty())
                continue;
            QList<QStaticText> lines;
            double width = 0;
            for (const QString &l : text.split(QLatin1Char('\n'))) {
                QStaticText line(l);
                line.setTextFormat(Qt::PlainText);
                line.prepare(QTransform(), s->labelFont());
                width = std::max(width, line.size().width());
                lines.append(line);
            }
            const QSizeF size(width + 6, lines.size() * fm.height() + 2);
            const int angle = s->labelAngle();
            const QSizeF drawn = angle == 90 ? size.transposed() : size;
            QPointF anchor;
            bool below = false;
            if (s->kind() == SeriesKind::Bar) {
                const QRectF bar = barRect(s.get(), i);
                below = s->y(i) < 0;
                anchor = QPointF(bar.center().x(), below ? bar.bottom() : bar.top());
            } else if (const auto *ohlc = dynamic_cast<const OhlcSeries *>(s.get())) {
                anchor = toChartPos({s->x(i), ohlc->prices(i).high});
            } else {
                anchor = toChartPos({s->x(i), s->y(i)});
            }
            const double offset = kLabelGap + markerHalf;
            const double top = below ? anchor.y() + offset : anchor.y() - offset - drawn.height();
            boxes.append({s.get(), i, text, size, QRectF(QPointF(anchor.x() - drawn.width() / 2, top), drawn), angle,
                          lines});
        }
    }
    return boxes;
}

QList<Chart::DrawnLabel> Chart::drawnLabels() const
{
    const_cast<Chart *>(this)->refresh();
    QList<DrawnLabel> out;
    for (const LabelBox &b : labelBoxes())
        out.append({b.series, b.index, b.text, QRectF(chartToView(b.box.topLeft()), chartToView(b.box.bottomRight()))});
    return out;
}

QStringList Chart::bottomAxisLabels() const
{
    const_cast<Chart *>(this)->refresh();
    return m_bottomLabels;
}

QPointF Chart::pointPosition(const Series *series, int i) const
{
    const_cast<Chart *>(this)->refresh();
    if (series->kind() == SeriesKind::Bar) {
        const QRectF bar = barRect(series, i);
        return chartToView(QPointF(bar.center().x(), series->y(i) < 0 ? bar.bottom() : bar.top()));
    }
    return chartToView(toChartPos({series->x(i), series->y(i)}));
}

ChartHit Chart::pointAt(const QPointF &viewPos) const
{
    const_cast<Chart *>(this)->refresh();
    const QPointF pos = m_qt->chart->mapFromScene(mapToScene(viewPos.toPoint()));
    if (!plotArea().adjusted(-kHoverRadius, -kHoverRadius, kHoverRadius, kHoverRadius).contains(pos))
        return {};
    for (auto it = m_series.rbegin(); it != m_series.rend(); ++it) {
        Series *s = it->get();
        if (!s->isVisible())
            continue;
        if (s->kind() == SeriesKind::Bar) {
            for (int i = 0; i < s->count(); ++i) {
                if (s->hasValue(i) && barRect(s, i).adjusted(0, -1, 0, 1).contains(pos))
                    return {s, i};
            }
        } else if (const auto *ohlc = dynamic_cast<const OhlcSeries *>(s)) {
            const double half = std::max(2.0, (toChartPos({barSlotWidth() * 0.4, 0}).x() - toChartPos({0, 0}).x()));
            for (int i = 0; i < s->count(); ++i) {
                const QPointF high = toChartPos({s->x(i), ohlc->prices(i).high});
                const QPointF low = toChartPos({s->x(i), ohlc->prices(i).low});
                if (std::abs(pos.x() - high.x()) <= half && pos.y() >= high.y() - 1 && pos.y() <= low.y() + 1)
                    return {s, i};
            }
        } else {
            const auto *line = static_cast<const LineSeries *>(s);
            const double radius = std::max(kHoverRadius, line->markerSize() / 2.0 + 2);
            int best = -1;
            double bestDistance = radius * radius;
            for (int i = 0; i < s->count(); ++i) {
                if (!s->hasValue(i))
                    continue;
                const QPointF d = toChartPos({s->x(i), s->y(i)}) - pos;
                const double distance = d.x() * d.x() + d.y() * d.y();
                if (distance <= bestDistance) {
                    bestDistance = distance;
                    best = i;
                }
            }
            if (best >= 0)
                return {s, best};
        }
    }
    return {};
}

void Chart::setHint(const QString &text)
{
    m_hint = text;
    showHint();
}

void Chart::showHint()
{
    if (m_hovered.index >= 0 && !m_hint.isEmpty() && isVisible())
        QToolTip::showText(QCursor::pos(), m_hint, this);
    else
        QToolTip::hideText();
}

void Chart::hoverAt(const QPointF &viewPos)
{
    const ChartHit hit = pointAt(viewPos);
    if (hit == m_hovered)
        return;
    m_hovered = hit;
    Q_EMIT hoverChanged(hit.series, hit.index);
    showHint();
}

bool Chart::eventFilter(QObject *watched, QEvent *event)
{
    // A layout while the chart waited hidden: a chart laid out then fitted
    // its value axis when it showed, and this one does as well.
    if (watched == m_qt->chart && event->type() == QEvent::LayoutRequest)
        m_ticksPending = true;
    return QChartView::eventFilter(watched, event);
}

void Chart::mouseMoveEvent(QMouseEvent *event)
{
    hoverAt(event->position());
    QChartView::mouseMoveEvent(event);
}

void Chart::leaveEvent(QEvent *event)
{
    hoverAt(QPointF(-1000, -1000));
    QChartView::leaveEvent(event);
}

void Chart::wheelEvent(QWheelEvent *event)
{
    // No zoom and no scrolling by the wheel.
    event->ignore();
}

void Chart::resizeEvent(QResizeEvent *event)
{
    // The view takes its chart's least size again here: the axes are on it
    // first.
    attachAxes();
    QChartView::resizeEvent(event);
    refresh();
}

void Chart::showEvent(QShowEvent *event)
{
    QChartView::showEvent(event);
    refresh();
}

void Chart::paintEvent(QPaintEvent *event)
{
    refresh();
    QChartView::paintEvent(event);
}

QImage Chart::picture()
{
    refresh();
    return grab().toImage();
}

Chart *Chart::rebuiltCopy(QWidget *parent, bool withLabels) const
{
    auto *copy = new Chart(parent);
    copy->setObjectName(objectName());
    copy->setTitle(title());
    copy->setBottomAxisTitle(bottomAxisTitle());
    copy->setLeftAxisTitle(leftAxisTitle());
    copy->setLeftAxisVisible(m_qt->y->isVisible());
    copy->setLeftAxisFormat(m_leftFormat);
    copy->setBottomLabelsAngle(int(m_qt->x->labelsAngle()));
    copy->setLegend(m_legendMode, m_qt->chart->legend()->alignment());
    copy->setPlotBackground(m_wallBottom, m_wallTop);
    copy->setBackgroundPicture(m_backgroundPicture);
    if (m_axisLine.isValid())
        copy->setAxisColors(m_axisLine, m_gridLine);
    for (const auto &s : m_series) {
        Series *target = nullptr;
        if (const auto *line = dynamic_cast<const LineSeries *>(s.get())) {
            LineSeries *l = copy->addLine(s->name(), s->legendText(), s->color());
            l->setPenWidth(line->penWidth());
            l->setMarkerSize(line->markerSize());
            target = l;
        } else if (const auto *bars = dynamic_cast<const BarSeries *>(s.get())) {
            BarSeries *b = copy->addBars(s->name(), s->legendText(), s->color());
            b->setGradient(bars->gradient());
            target = b;
        } else if (const auto *ohlc = dynamic_cast<const OhlcSeries *>(s.get())) {
            OhlcSeries *o = copy->addOhlc(s->name(), s->legendText(), s->color());
            o->setStyle(ohlc->style());
            o->setRisingColor(ohlc->risingColor());
            o->setFallingColor(ohlc->fallingColor());
            o->m_prices = ohlc->m_prices;
            target = o;
        }
        target->copyFrom(*s);
        if (!withLabels)
            target->setLabelsVisible(false);
    }
    copy->refresh();
    return copy;
}

} // namespace qchart
