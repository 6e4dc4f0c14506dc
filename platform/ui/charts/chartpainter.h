#pragma once

#include <QGraphicsItem>

namespace qchart {

class Chart;

// What Qt Charts cannot draw, painted over its chart item: bars (with colours
// per bar and fixed slots) and OHLC or candlestick bars beneath the lines, and
// point markers and value labels above them.
class ChartPainter final : public QGraphicsItem
{
public:
    enum class Layer { BelowLines, AboveLines };

    ChartPainter(Chart *chart, Layer layer, QGraphicsItem *parent);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void geometryChanged();

private:
    void paintBackgroundPicture(QPainter *painter) const;
    void paintBars(QPainter *painter) const;
    void paintOhlc(QPainter *painter) const;
    void paintMarkers(QPainter *painter) const;
    void paintLabels(QPainter *painter) const;

    Chart *m_chart;
    Layer m_layer;
};

} // namespace qchart
