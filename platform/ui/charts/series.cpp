/*
 * Implements chart series. The base Series holds the points and the display settings, and each
 * setter stores its value and then reports through changed() to the owning Chart. It passes false
 * when only the drawing changes and the default true when the axes may change too, as with
 * visibility, fonts, label angle or points. LineSeries, BarSeries and OhlcSeries add their append
 * functions over appendPoint, plus a few settings of their own. OhlcSeries keeps its prices in a
 * vector that runs parallel to the points.
 */
#include "platform/ui/charts/series.h"

#include "platform/ui/charts/chart.h"

#include <QGuiApplication>

namespace qchart {

Series::Series(Chart *chart, SeriesKind kind, const QString &name, const QString &legendText, const QColor &color)
    : m_chart(chart), m_kind(kind), m_name(name), m_legendText(legendText), m_color(color)
{
    // Labels default to the application font at 7 points.
    m_labelFont = QGuiApplication::font();
    m_labelFont.setPointSize(7);
}

Series::~Series() = default;

void Series::changed(bool axesToo)
{
    // A series with no chart stores its changes without notifying anyone.
    if (m_chart)
        m_chart->seriesChanged(axesToo);
}

void Series::copyFrom(const Series &other)
{
    // Only the base-class settings and points are copied. Name, kind, chart and the fields of
    // derived classes stay as they were.
    m_legendText = other.m_legendText;
    m_color = other.m_color;
    m_visible = other.m_visible;
    m_labelsVisible = other.m_labelsVisible;
    m_labelAngle = other.m_labelAngle;
    m_labelFormat = other.m_labelFormat;
    m_labelBackground = other.m_labelBackground;
    m_labelFont = other.m_labelFont;
    m_points = other.m_points;
    changed();
}

void Series::setLegendText(const QString &text)
{
    m_legendText = text;
    changed(false);
}

void Series::setColor(const QColor &color)
{
    m_color = color;
    changed(false);
}

void Series::setVisible(bool visible)
{
    // Returns early so that an unchanged value triggers no redraw; the other setters notify even
    // when the value is the same.
    if (m_visible == visible)
        return;
    m_visible = visible;
    changed();
}

void Series::setLabelsVisible(bool visible)
{
    m_labelsVisible = visible;
    changed();
}

void Series::setLabelAngle(int degrees)
{
    // Any angle other than 90 becomes 0; for example, 45 lays the label flat.
    m_labelAngle = degrees == 90 ? 90 : 0;
    changed();
}

void Series::setLabelFormat(NumberFormat format)
{
    m_labelFormat = format;
    changed(false);
}

void Series::setLabelBackground(const QColor &color)
{
    m_labelBackground = color;
    changed(false);
}

void Series::setLabelFont(const QFont &font)
{
    m_labelFont = font;
    changed();
}

void Series::setPointText(int i, const QString &text)
{
    QString t = text;
    // Only "\r\n" pairs are folded; a lone "\r" is kept. at() throws std::out_of_range for a bad
    // index.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_points.at(size_t(i)).text = t;
    changed(false);
}

void Series::setPointLabelHidden(int i, bool hidden)
{
    m_points.at(size_t(i)).labelHidden = hidden;
    changed(false);
}

void Series::setPointLabelBackground(int i, const QColor &color)
{
    m_points.at(size_t(i)).labelBackground = color;
    changed(false);
}

QColor Series::pointLabelBackground(int i) const
{
    const QColor &own = m_points.at(size_t(i)).labelBackground;
    // An invalid colour of the point's own falls back to the series' label background, which may
    // itself be invalid.
    return own.isValid() ? own : m_labelBackground;
}

void Series::setPointColor(int i, const QColor &color)
{
    m_points.at(size_t(i)).color = color;
    changed(false);
}

QColor Series::pointColor(int i) const
{
    const QColor &own = m_points.at(size_t(i)).color;
    return own.isValid() ? own : m_color;
}

QString Series::labelText(int i) const
{
    const Point &p = m_points.at(size_t(i));
    // A gap has no label, even when a text was set for it.
    if (!p.y)
        return QString();
    if (!p.text.isEmpty())
        return p.text;
    // Example: a value of 1234567 in the default Thousands format gives "1,234,567".
    return formatNumber(*p.y, m_labelFormat);
}

bool Series::labelShown(int i) const
{
    const Point &p = m_points.at(size_t(i));
    return m_visible && m_labelsVisible && p.y && !p.labelHidden;
}

void Series::clear()
{
    m_points.clear();
    // onCleared runs before changed(), so an OhlcSeries has dropped its prices before the chart
    // redraws.
    onCleared();
    changed();
}

void Series::appendPoint(double x, std::optional<double> y, const QString &axisLabel, const QColor &color)
{
    // The point starts with no text, an invalid label background and its label not hidden.
    Point p{x, y, axisLabel, {}, {}, color};
    m_points.push_back(std::move(p));
    changed();
}

LineSeries::LineSeries(Chart *chart, const QString &name, const QString &legendText, const QColor &color)
    : Series(chart, SeriesKind::Line, name, legendText, color)
{
}

void LineSeries::append(double x, double y, const QString &axisLabel)
{
    appendPoint(x, y, axisLabel, {});
}

void LineSeries::appendGap(double x, const QString &axisLabel)
{
    appendPoint(x, std::nullopt, axisLabel, {});
}

void LineSeries::setPenWidth(int width)
{
    m_penWidth = width;
    changed(false);
}

void LineSeries::setMarkerSize(int size)
{
    m_markerSize = size;
    changed(false);
}

BarSeries::BarSeries(Chart *chart, const QString &name, const QString &legendText, const QColor &color)
    : Series(chart, SeriesKind::Bar, name, legendText, color)
{
}

void BarSeries::append(double x, double y, const QString &axisLabel, const QColor &color)
{
    appendPoint(x, y, axisLabel, color);
}

void BarSeries::appendGap(double x, const QString &axisLabel)
{
    appendPoint(x, std::nullopt, axisLabel, {});
}

void BarSeries::setGradient(bool on)
{
    m_gradient = on;
    changed(false);
}

OhlcSeries::OhlcSeries(Chart *chart, const QString &name, const QString &legendText, const QColor &color)
    : Series(chart, SeriesKind::Ohlc, name, legendText, color), m_rising(QColor(0, 150, 0)), m_falling(QColor(220, 0, 0))
{
}

void OhlcSeries::append(double x, const Prices &prices, const QString &axisLabel)
{
    // Prices are pushed before appendPoint notifies the chart, so prices(i) exists for every point
    // i when it redraws.
    m_prices.push_back(prices);
    appendPoint(x, prices.close, axisLabel, {});
}

void OhlcSeries::setStyle(Style style)
{
    m_style = style;
    changed(false);
}

void OhlcSeries::setRisingColor(const QColor &color)
{
    m_rising = color;
    changed(false);
}

void OhlcSeries::setFallingColor(const QColor &color)
{
    m_falling = color;
    changed(false);
}

} // namespace qchart
