#pragma once

#include "platform/ui/charts/numberformat.h"
#include "platform/ui/charts/series.h"

#include <QChartView>
#include <QImage>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QStaticText>
#include <QString>

#include <memory>
#include <vector>

class QCategoryAxis;
class QLegendMarker;
class QLineSeries;
class QPieSeries;
class QValueAxis;

namespace qchart {

class ChartPainter;

// One entry of a chart's colour list: what a colour editor shows and changes.
struct SeriesColor
{
    QString name;        // the series' name ("Series1")
    QString legendText;
    QColor color;
    bool visible = true;
};

// Where the pointer is: a series and one of its points, or none.
struct ChartHit
{
    Series *series = nullptr;
    int index = -1;
    bool operator==(const ChartHit &) const = default;
};

// The chart of a chart window: a white, two-dimensional chart on Qt Charts
// with zoom, panning and the wheel switched off; a bottom axis of point labels
// that drops labels which would overlap; a left value axis; optional legend
// check boxes; value labels in our number formats; hover hints. The window
// owns the data and fills the series; the chart only draws them.
class Chart final : public QChartView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Chart)

public:
    enum class Legend { Hidden, Plain, CheckBoxes };

    explicit Chart(QWidget *parent = nullptr);
    ~Chart() override;

    void setTitle(const QString &title);
    QString title() const;
    void setBottomAxisTitle(const QString &title);
    void setLeftAxisTitle(const QString &title);
    QString bottomAxisTitle() const;
    QString leftAxisTitle() const;
    void setLeftAxisVisible(bool visible);
    // The number format of the left axis' labels (Thousands unless set).
    void setLeftAxisFormat(NumberFormat format);
    // 0 or -90 (reading upwards).
    void setBottomLabelsAngle(int degrees);
    void setLegend(Legend mode, Qt::Alignment alignment = Qt::AlignBottom);
    Legend legendMode() const { return m_legendMode; }

    // The back wall: the plot area shaded from `bottom` to `top`. Invalid
    // colours give the plain white chart back.
    void setPlotBackground(const QColor &bottom, const QColor &top);
    QColor plotBackgroundBottom() const { return m_wallBottom; }
    QColor plotBackgroundTop() const { return m_wallTop; }
    // A picture centred in the plot area beneath the series (a faint logo),
    // made smaller when the plot area is; a null image draws none.
    void setBackgroundPicture(const QImage &picture);
    const QImage &backgroundPicture() const { return m_backgroundPicture; }
    // Colours of the axis lines (and their labels' ticks) and of the grid.
    void setAxisColors(const QColor &line, const QColor &grid);
    QColor axisLineColor() const { return m_axisLine; }
    QColor gridLineColor() const { return m_gridLine; }

    // Series, drawn in the order added. Names key the colour list.
    LineSeries *addLine(const QString &name, const QString &legendText, const QColor &color);
    BarSeries *addBars(const QString &name, const QString &legendText, const QColor &color);
    OhlcSeries *addOhlc(const QString &name, const QString &legendText, const QColor &color);
    int seriesCount() const { return int(m_series.size()); }
    Series *series(int i) const { return m_series.at(size_t(i)).get(); }
    Series *series(const QString &name) const;
    void removeSeries(Series *series);
    void removeAllSeries();
    // A pie on Qt's chart, with Qt's own legend shown at `legendAlignment`.
    // Pies take no part in the series or the colour list; unlike a
    // qtChart() caller's, this leaves the axes off the chart until it shows.
    void addPie(QPieSeries *pie, Qt::Alignment legendAlignment);

    // Switches the value labels of every series; stands them on end (90) or
    // lays them flat (0).
    void setAllLabelsVisible(bool visible);
    void setAllLabelAngle(int degrees);

    // The colour list: one entry per series, in series order. Applying a list
    // sets colour and shown state by name; unknown names are ignored.
    QList<SeriesColor> colorList() const;
    void applyColorList(const QList<SeriesColor> &list);

    // Applies every pending change of the series now (otherwise done soon
    // after the change while the chart is on screen, and when it shows).
    void refresh();

    // The series point under a position of this view, or none.
    ChartHit pointAt(const QPointF &viewPos) const;
    // The point's place in view coordinates (the top of a bar).
    QPointF pointPosition(const Series *series, int i) const;
    // The hint shown while the pointer is over a point; empty shows none.
    void setHint(const QString &text);
    QString hint() const { return m_hint; }
    ChartHit hovered() const { return m_hovered; }
    // What a mouse move to `viewPos` does: finds the point and reports a change.
    void hoverAt(const QPointF &viewPos);

    // Bottom-axis labels as drawn (after dropping overlapping ones).
    QStringList bottomAxisLabels() const;
    // Label boxes as drawn, for tests and copies: series, point, text, box in
    // view coordinates.
    struct DrawnLabel
    {
        const Series *series;
        int index;
        QString text;
        QRectF box;
    };
    QList<DrawnLabel> drawnLabels() const;

    // The chart as a picture of its current size.
    QImage picture();
    // A new chart with the same settings and series (value labels hidden when
    // `withLabels` is false), owned by `parent`.
    Chart *rebuiltCopy(QWidget *parent, bool withLabels = false) const;

    // Qt's chart, whole: its axes join it first if they have not yet.
    QChart *qtChart() const;

Q_SIGNALS:
    // The pointer moved onto another point (index -1: off every point).
    void hoverChanged(qchart::Series *series, int index);
    // A legend check box showed or hid a series.
    void legendToggled(qchart::Series *series, bool visible);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class Series;
    friend class ChartPainter;
    struct QtParts;

    // Qt's chart as it is, for its own items (axes may not have joined yet).
    QChart *chartItem() const;
    // Puts the axes on Qt's chart.
    void attachAxes();
    void seriesChanged(bool axesToo);
    void scheduleRefresh();
    void rebuildQtSeries(size_t index);
    void updateRanges();
    // The value axis' range, steps and label decimals for the span and the
    // plot's height.
    void fitValueTicks();
    void updateBottomLabels();
    void updateLegend();
    void legendMarkerClicked(QLegendMarker *marker);
    void showHint();
    struct LabelBox
    {
        const Series *series;
        int index;
        QString text;
        QSizeF size;   // unrotated
        QRectF box;    // in chart coordinates, as drawn
        int angle;
        QList<QStaticText> lines;   // shaped once, drawn as they are
    };
    // Computed once per change of the series or of the plot area.
    const QList<LabelBox> &labelBoxes() const;
    QRectF plotArea() const;
    // A value position (x, y) in the chart item's coordinates.
    QPointF toChartPos(const QPointF &value) const;
    QPointF chartToView(const QPointF &chartPos) const;
    double barSlotWidth() const;
    int barSlot(const Series *series) const;
    QRectF barRect(const Series *series, int i) const;
    template<class T> T *add(T *series);

    std::vector<std::unique_ptr<Series>> m_series;
    std::unique_ptr<QtParts> m_qt;
    Legend m_legendMode = Legend::Hidden;
    NumberFormat m_leftFormat = NumberFormat::Thousands;
    QColor m_wallBottom;
    QColor m_wallTop;
    QImage m_backgroundPicture;
    QColor m_axisLine;
    QColor m_gridLine;
    QString m_hint;
    ChartHit m_hovered;
    bool m_dirty = false;
    bool m_axesDirty = false;
    bool m_refreshQueued = false;
    // A fit of the value axis asked for by a layout while the chart was not
    // on screen: done when it shows.
    bool m_ticksPending = false;
    bool m_inLabelUpdate = false;
    QStringList m_bottomLabels;
    QList<double> m_bottomLabelX;
    double m_bottomStart = 0;
    QHash<QString, double> m_labelWidths;   // bottom-label widths in m_labelWidthFont
    QFont m_labelWidthFont;
    mutable QList<LabelBox> m_labelBoxes;
    mutable bool m_labelBoxesValid = false;
};

} // namespace qchart
