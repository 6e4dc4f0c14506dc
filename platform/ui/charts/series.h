#pragma once

#include "platform/ui/charts/numberformat.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>
#include <vector>

namespace qchart {

class Chart;

enum class SeriesKind { Line, Bar, Ohlc };

// One series of a chart: the window's data (points with an x position, a value
// or a gap, an axis label) and how it is drawn. The chart owns its series and
// redraws after changes (at once when asked through Chart::refresh, otherwise
// before it next paints). Point indices count from 0 in the order of appending.
class Series
{
    Q_DISABLE_COPY_MOVE(Series)

public:
    virtual ~Series();

    SeriesKind kind() const { return m_kind; }
    Chart *chart() const { return m_chart; }
    // The series' name ("Series1"): its key in colour lists.
    const QString &name() const { return m_name; }

    QString legendText() const { return m_legendText; }
    void setLegendText(const QString &text);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);

    // Value labels: drawn above each point (below a bar that goes down), in
    // the label format unless the point has a text of its own.
    bool labelsVisible() const { return m_labelsVisible; }
    void setLabelsVisible(bool visible);
    // 0 lays the labels flat, 90 stands them on end (reading upwards).
    int labelAngle() const { return m_labelAngle; }
    void setLabelAngle(int degrees);
    NumberFormat labelFormat() const { return m_labelFormat; }
    void setLabelFormat(NumberFormat format);
    // The background of every label; an invalid colour draws none.
    QColor labelBackground() const { return m_labelBackground; }
    void setLabelBackground(const QColor &color);
    QFont labelFont() const { return m_labelFont; }
    void setLabelFont(const QFont &font);

    int count() const { return int(m_points.size()); }
    double x(int i) const { return m_points.at(size_t(i)).x; }
    bool hasValue(int i) const { return m_points.at(size_t(i)).y.has_value(); }
    double y(int i) const { return m_points.at(size_t(i)).y.value_or(0); }
    QString axisLabel(int i) const { return m_points.at(size_t(i)).axisLabel; }

    // A text of the point's own instead of its formatted value; "\n" (or
    // "\r\n") breaks it into lines. An empty text returns to the value.
    void setPointText(int i, const QString &text);
    void setPointLabelHidden(int i, bool hidden);
    void setPointLabelBackground(int i, const QColor &color);
    QColor pointLabelBackground(int i) const;
    // The colour of one point (a bar); an invalid colour takes the series'.
    void setPointColor(int i, const QColor &color);
    QColor pointColor(int i) const;

    // What the point's label shows, in lines; empty for a gap.
    QString labelText(int i) const;
    // Whether the point's label is drawn (labels on, point shown, has a value).
    bool labelShown(int i) const;

    void clear();

protected:
    friend class Chart;
    Series(Chart *chart, SeriesKind kind, const QString &name, const QString &legendText, const QColor &color);
    void appendPoint(double x, std::optional<double> y, const QString &axisLabel, const QColor &color);
    void changed(bool axesToo = true);
    // Takes every setting and point of `other` but its name and chart.
    void copyFrom(const Series &other);

private:
    struct Point
    {
        double x;
        std::optional<double> y;
        QString axisLabel;
        QString text;
        QColor labelBackground;
        QColor color;
        bool labelHidden = false;
    };

    Chart *m_chart;
    SeriesKind m_kind;
    QString m_name;
    QString m_legendText;
    QColor m_color;
    bool m_visible = true;
    bool m_labelsVisible = false;
    int m_labelAngle = 0;
    NumberFormat m_labelFormat = NumberFormat::Thousands;
    QColor m_labelBackground;
    QFont m_labelFont;
    std::vector<Point> m_points;

protected:
    virtual void onCleared() {}
};

// A line through its points; a gap breaks the line but keeps its axis label.
class LineSeries final : public Series
{
public:
    void append(double x, double y, const QString &axisLabel = {});
    void appendGap(double x, const QString &axisLabel = {});

    int penWidth() const { return m_penWidth; }
    void setPenWidth(int width);
    // Square point markers of this size in pixels; 0 draws none.
    int markerSize() const { return m_markerSize; }
    void setMarkerSize(int size);

private:
    friend class Chart;
    LineSeries(Chart *chart, const QString &name, const QString &legendText, const QColor &color);
    int m_penWidth = 2;
    int m_markerSize = 0;
};

// Bars at whole-number x positions, one slot per bar series of the chart: the
// bar series of a chart stand side by side at each position, and a hidden
// series keeps its slot empty so that the others do not move.
class BarSeries final : public Series
{
public:
    // `color` paints this bar only; an invalid colour takes the series'.
    void append(double x, double y, const QString &axisLabel = {}, const QColor &color = {});
    void appendGap(double x, const QString &axisLabel = {});

    // A gradient from the bar's colour at the base to a lighter top.
    bool gradient() const { return m_gradient; }
    void setGradient(bool on);

private:
    friend class Chart;
    BarSeries(Chart *chart, const QString &name, const QString &legendText, const QColor &color);
    bool m_gradient = false;
};

// Daily prices as OHLC bars or candlesticks; the value of a point is its close.
class OhlcSeries final : public Series
{
public:
    enum class Style { Ohlc, Candlestick };
    struct Prices
    {
        double open;
        double high;
        double low;
        double close;
    };

    void append(double x, const Prices &prices, const QString &axisLabel = {});
    Prices prices(int i) const { return m_prices.at(size_t(i)); }

    Style style() const { return m_style; }
    void setStyle(Style style);
    // Colours of days that close at or above their open, and below it.
    QColor risingColor() const { return m_rising; }
    QColor fallingColor() const { return m_falling; }
    void setRisingColor(const QColor &color);
    void setFallingColor(const QColor &color);

private:
    friend class Chart;
    OhlcSeries(Chart *chart, const QString &name, const QString &legendText, const QColor &color);
    void onCleared() override { m_prices.clear(); }
    Style m_style = Style::Candlestick;
    QColor m_rising;
    QColor m_falling;
    std::vector<Prices> m_prices;
};

} // namespace qchart
