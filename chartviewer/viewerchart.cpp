#include "chartviewer/viewerchart.h"

#include "chartviewer/viewertexts.h"
#include "common/func1.h"

#include <QBarCategoryAxis>
#include <QBrush>
#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QFont>
#include <QLegend>
#include <QPen>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace ViewerChart {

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
    return locale.toCurrencyString(std::round(value), locale.currencySymbol(), 0);
}

QString legendText(const QString &serieLegend, double high, const QLocale &locale)
{
    return serieLegend + QStringLiteral(": ") + moneyText(high, locale);
}

QString clickMessage(const QString &serieLegend, const QString &xLabel, double x, const ChartPoint &point)
{
    const QString at = xLabel.isEmpty() ? FloatToStr(x) : xLabel;
    return serieLegend + QStringLiteral(" Point at ") + at + QStringLiteral(" with value:") + QStringLiteral("\r\nMax=  ")
           + FloatToStr(point.high) + QStringLiteral("\r\nMin=  ") + FloatToStr(point.low)
           + QStringLiteral("\r\nOpen= ") + FloatToStr(point.open) + QStringLiteral("\r\nClose=")
           + FloatToStr(point.close);
}

bool hasMarker(double x)
{
    return std::isfinite(x) && x == std::floor(x);
}

void applyLook(QChart *chart, const QString &symbol)
{
    const QColor line = lineColour();
    chart->setTitle(symbol);
    QFont title = chart->titleFont();
    title.setBold(true);
    title.setPointSize(20);
    chart->setTitleFont(title);
    chart->setTitleBrush(line);
    chart->setBackgroundBrush(Qt::white);
    chart->setBackgroundPen(QPen(line, 1));
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(50, 50, 50, 50));
    chart->setAnimationOptions(QChart::NoAnimation);

    QLegend *legend = chart->legend();
    legend->setVisible(true);
    legend->setAlignment(Qt::AlignTop);
    legend->setBackgroundVisible(true);
    legend->setBrush(Qt::white);
    legend->setPen(QPen(line, 1));
    legend->setLabelColor(line);
    QFont legendFont = legend->font();
    legendFont.setPointSize(15);
    legend->setFont(legendFont);
}

namespace {

QCandlestickSeries *candles(const QList<ChartPoint> &points)
{
    auto *series = new QCandlestickSeries;
    series->setName(ViewerTexts::CandleLegend);
    series->setIncreasingColor(risingColour());
    series->setDecreasingColor(fallingColour());
    series->setBodyOutlineVisible(true);
    series->setCapsVisible(false);
    QList<QCandlestickSet *> sets;
    sets.reserve(points.size());
    for (qsizetype i = 0; i < points.size(); ++i) {
        const ChartPoint &p = points.at(i);
        auto *set = new QCandlestickSet(p.open, p.high, p.low, p.close, double(i));
        // The outline takes the candle's own fill colour.
        set->setPen(QPen(p.close >= p.open ? risingColour() : fallingColour(), 2));
        sets.append(set);
    }
    series->append(sets);
    return series;
}

} // namespace

QAbstractSeries *fill(QChart *chart, ChartKind kind, const QList<ChartPoint> &points)
{
    chart->removeAllSeries();
    for (QAbstractAxis *axis : chart->axes())
        chart->removeAxis(axis);

    QAbstractSeries *serie = candles(points);
    Q_UNUSED(kind)
    chart->addSeries(serie);

    QStringList labels;
    labels.reserve(points.size());
    double low = 0;
    double high = 0;
    for (qsizetype i = 0; i < points.size(); ++i) {
        labels.append(points.at(i).label);
        low = i == 0 ? points.at(i).low : std::min(low, points.at(i).low);
        high = i == 0 ? points.at(i).high : std::max(high, points.at(i).high);
    }
    auto *x = new QBarCategoryAxis;
    x->append(labels);
    x->setLabelsAngle(-90);
    x->setLinePen(QPen(lineColour(), 1));
    x->setGridLineVisible(true);
    auto *y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    y->setLinePen(QPen(lineColour(), 1));
    y->setGridLineVisible(true);
    y->setMinorTickCount(0);
    if (!points.isEmpty()) {
        const double pad = std::max(1.0, (high - low) * 0.05);
        y->setRange(low - pad, high + pad);
        y->applyNiceNumbers();
    }
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    serie->attachAxis(x);
    serie->attachAxis(y);
    return serie;
}

QList<ChartPoint> pointsOf(const QAbstractSeries *serie)
{
    QList<ChartPoint> points;
    if (auto *c = qobject_cast<QCandlestickSeries *>(const_cast<QAbstractSeries *>(serie))) {
        QStringList labels;
        for (QAbstractAxis *axis : c->attachedAxes()) {
            if (auto *x = qobject_cast<QBarCategoryAxis *>(axis))
                labels = x->categories();
        }
        const QList<QCandlestickSet *> sets = c->sets();
        for (const QCandlestickSet *s : sets)
            points.append({s->open(), s->high(), s->low(), s->close(), labels.value(int(s->timestamp()))});
    }
    return points;
}

} // namespace ViewerChart
