/*
 * Paints what Qt Charts does not draw, as graphics items placed on the chart item. Each painter
 * draws one layer. The layer beneath the lines is clipped to the plot area and draws the
 * background picture, then bars, then OHLC or candlestick bars. The layer above the lines draws
 * line markers, then value labels. All geometry comes from the chart's own mapping helpers, so the
 * drawing follows the axes' current ranges. The chart's owner must call geometryChanged when the
 * chart item's rectangle changes.
 */
#include "platform/ui/charts/chartpainter.h"

#include "platform/ui/charts/chart.h"

#include <QChart>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>

namespace qchart {

ChartPainter::ChartPainter(Chart *chart, Layer layer, QGraphicsItem *parent)
    : QGraphicsItem(parent), m_chart(chart), m_layer(layer)
{
    // Above the grid and axes but below Qt's line items, or above the series.
    setZValue(layer == Layer::BelowLines ? 3.5 : 10.5);
    // Takes no mouse buttons, so presses reach the items beneath this overlay.
    setAcceptedMouseButtons(Qt::NoButton);
}

// Covers the whole chart item, not just the plot area, because value labels are not clipped and
// may lie outside the plot.
QRectF ChartPainter::boundingRect() const
{
    return m_chart->chartItem()->rect();
}

void ChartPainter::geometryChanged()
{
    // Must come before the scene sees the new bounding rectangle, so the scene's index and old
    // area stay correct.
    prepareGeometryChange();
    update();
}

void ChartPainter::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    if (m_layer == Layer::BelowLines) {
        // Keeps the picture, bars and OHLC bars from spilling over the axes.
        painter->setClipRect(m_chart->plotArea());
        paintBackgroundPicture(painter);
        paintBars(painter);
        paintOhlc(painter);
    } else {
        paintMarkers(painter);
        paintLabels(painter);
    }
    painter->restore();
}

void ChartPainter::paintBackgroundPicture(QPainter *painter) const
{
    const QImage &picture = m_chart->backgroundPicture();
    const QRectF plot = m_chart->plotArea();
    if (picture.isNull() || plot.isEmpty())
        return;
    // A picture is only ever shrunk, never enlarged. For example, 400×200 in a 300×300 plot
    // becomes 300×150; a 100×50 picture stays that size.
    QSizeF size = picture.size();
    if (size.width() > plot.width() || size.height() > plot.height())
        size.scale(plot.size(), Qt::KeepAspectRatio);
    QRectF target(QPointF(), size);
    target.moveCenter(plot.center());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, picture);
    painter->restore();
}

void ChartPainter::paintBars(QPainter *painter) const
{
    for (int s = 0; s < m_chart->seriesCount(); ++s) {
        const auto *bars = dynamic_cast<const BarSeries *>(m_chart->series(s));
        if (!bars || !bars->isVisible())
            continue;
        for (int i = 0; i < bars->count(); ++i) {
            if (!bars->hasValue(i))
                continue;
            const QRectF r = m_chart->barRect(bars, i);
            if (r.height() < 0.5)
                continue;   // a bar of height 0 draws nothing
            const QColor c = bars->pointColor(i);
            if (bars->gradient()) {
                // Runs from bottom to top: the plain colour up to 35% of the bar's height, then
                // brightening to lighter(160) at the top.
                QLinearGradient g(r.bottomLeft(), r.topLeft());
                g.setColorAt(0, c);
                g.setColorAt(0.35, c);
                g.setColorAt(1, c.lighter(160));
                painter->fillRect(r, g);
            } else {
                painter->fillRect(r, c);
            }
            painter->setPen(QPen(c.darker(140), 1));
            painter->setBrush(Qt::NoBrush);
            // Shrunk by one pixel so the outline stays inside the filled rectangle.
            painter->drawRect(r.adjusted(0, 0, -1, -1));
        }
    }
}

void ChartPainter::paintOhlc(QPainter *painter) const
{
    for (int s = 0; s < m_chart->seriesCount(); ++s) {
        const auto *ohlc = dynamic_cast<const OhlcSeries *>(m_chart->series(s));
        if (!ohlc || !ohlc->isVisible())
            continue;
        // Measured in x-value units, since it offsets x before mapping. The ticks or body span 80%
        // of a bar slot, centred on the point.
        const double half = m_chart->barSlotWidth() * 0.4;
        for (int i = 0; i < ohlc->count(); ++i) {
            const OhlcSeries::Prices p = ohlc->prices(i);
            const double x = ohlc->x(i);
            // A close equal to the open counts as rising.
            const QColor c = p.close >= p.open ? ohlc->risingColor() : ohlc->fallingColor();
            const QPointF high = m_chart->toChartPos({x, p.high});
            const QPointF low = m_chart->toChartPos({x, p.low});
            const QPointF open = m_chart->toChartPos({x - half, p.open});
            const QPointF close = m_chart->toChartPos({x + half, p.close});
            painter->setPen(QPen(c, 1));
            painter->drawLine(high, low);
            if (ohlc->style() == OhlcSeries::Style::Ohlc) {
                painter->setPen(QPen(c, 2));
                // The open tick points left from the high–low line; the close tick points right.
                painter->drawLine(QPointF(open.x(), open.y()), QPointF(high.x(), open.y()));
                painter->drawLine(QPointF(high.x(), close.y()), QPointF(close.x(), close.y()));
            } else {
                const QRectF body = QRectF(open, close).normalized();
                // When open equals close, the body is given one pixel of height so it still shows.
                painter->fillRect(body.adjusted(0, 0, 0, body.height() < 1 ? 1 : 0), c);
            }
        }
    }
}

void ChartPainter::paintMarkers(QPainter *painter) const
{
    painter->save();
    // Widened by 4 pixels so markers on the plot's edge are not cut in half.
    painter->setClipRect(m_chart->plotArea().adjusted(-4, -4, 4, 4));
    for (int s = 0; s < m_chart->seriesCount(); ++s) {
        const auto *line = dynamic_cast<const LineSeries *>(m_chart->series(s));
        if (!line || !line->isVisible() || line->markerSize() <= 0)
            continue;
        const double m = line->markerSize();
        for (int i = 0; i < line->count(); ++i) {
            if (!line->hasValue(i))
                continue;
            const QPointF p = m_chart->toChartPos({line->x(i), line->y(i)});
            // A square of side markerSize, centred on the point.
            painter->fillRect(QRectF(p.x() - m / 2, p.y() - m / 2, m, m), line->color());
        }
    }
    painter->restore();
}

void ChartPainter::paintLabels(QPainter *painter) const
{
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    painter->setLayoutDirection(Qt::LayoutDirectionAuto);
    painter->setPen(Qt::black);
    const Series *fontOf = nullptr;
    double lineHeight = 0;
    for (const Chart::LabelBox &label : m_chart->labelBoxes()) {
        // The font is set only when the series differs from the previous label's series, so
        // consecutive labels of one series share one font setup.
        if (label.series != fontOf) {
            fontOf = label.series;
            painter->setFont(fontOf->labelFont());
            lineHeight = QFontMetricsF(fontOf->labelFont()).height();
        }
        const bool upright = label.angle == 90;
        // For a 90° label, the painter turns about the box's bottom left so the text reads
        // upwards. After that, the unrotated size fills the box.
        if (upright) {
            painter->save();
            painter->translate(label.box.left(), label.box.bottom());
            painter->rotate(-90);
        }
        // The frame's top left, in the (possibly turned) painter.
        const QPointF origin = upright ? QPointF(0, 0) : label.box.topLeft();
        const QColor background = label.series->pointLabelBackground(label.index);
        // An invalid background colour draws the text with no frame.
        if (background.isValid()) {
            const QRectF frame(origin, label.size);
            painter->fillRect(frame, background);
            painter->setPen(QPen(QColor(128, 128, 128), 1));
            painter->drawRect(frame.adjusted(0, 0, -1, -1));
            painter->setPen(Qt::black);
        }
        for (qsizetype k = 0; k < label.lines.size(); ++k) {
            const QStaticText &line = label.lines[k];
            // Each line is centred in the label's unrotated width and stacked one font height
            // apart below a 1-pixel margin. For example, a 30-wide line in a 40-wide label starts
            // 5 pixels in.
            const double x = origin.x() + (label.size.width() - line.size().width()) / 2;
            painter->drawStaticText(QPointF(x, origin.y() + 1 + k * lineHeight), line);
        }
        if (upright)
            painter->restore();
    }
}

} // namespace qchart
