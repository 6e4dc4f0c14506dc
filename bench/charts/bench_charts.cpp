// The largest chart builds through our chart layer against bare Qt Charts.
//
// Growth: the quarterly-growth window's five bar charts of ten years, each bar
// in its own colour with a two-line mark on a coloured background. Line: one
// line of 500 points with a value label on every point and a label per point
// on the bottom axis. A build creates the chart widgets, fills them, lays them
// out and draws them once into a picture. The bare builds use Qt Charts alone
// with what it offers for the same picture (one bar colour per series, its own
// numeric labels, a value axis). Figures are medians of N runs of each, taken
// in turns; the ratio says what the layer adds.
//
//   bench_charts [--runs N]

#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/colors.h"

#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kYears = 10;
constexpr int kLinePoints = 500;
const QSize kChartSize(700, 450);
const quint32 kColors[kYears] = {0x8B0000, 0xFF, 0x228B22, 0xFFFF, 0xFF0000, 0x8000, 0xFF, 0x800080, 0x808000, 0};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

double timeMs(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return double(t.nsecsElapsed()) / 1e6;
}

double profit(int set, int year)
{
    return 1000.0 * (set + 1) * (year + 3) * (year % 3 == 1 ? -0.4 : 1.0) + 1234567;
}

// Lays the widget out and draws it once.
void draw(QWidget *w)
{
    w->resize(kChartSize);
    w->show();
    QApplication::processEvents();
    const QImage picture = w->grab().toImage();
    if (picture.isNull())
        std::abort();
}

void growthLayer()
{
    std::vector<std::unique_ptr<qchart::Chart>> charts;
    for (int k = 0; k < 5; ++k) {
        auto chart = std::make_unique<qchart::Chart>();
        chart->setTitle(QStringLiteral("عملکرد 3 ماهه اول"));
        chart->setLeftAxisTitle(QStringLiteral("میلیون ریال"));
        qchart::BarSeries *s = chart->addBars(QStringLiteral("MySeries%1").arg(k), QString(), Qt::gray);
        s->setGradient(true);
        s->setLabelsVisible(true);
        s->setLabelBackground(qchart::fromBgr(0xE1FFFF));
        for (int i = 0; i < kYears; ++i) {
            const double v = profit(k, i);
            s->append(i + 1, v, QString::number(1396 + i), qchart::fromBgr(kColors[i]));
            s->setPointText(i, qchart::formatNumber(v, qchart::NumberFormat::Thousands)
                                   + QStringLiteral("\r\nرشد:%") + QString::number(i * 7 - 20));
            s->setPointLabelBackground(i, v < 0 ? qchart::fromBgr(0xCBC0FF) : qchart::fromBgr(0x2FFFAD));
        }
        draw(chart.get());
        charts.push_back(std::move(chart));
    }
}

void growthBare()
{
    std::vector<std::unique_ptr<QChartView>> views;
    for (int k = 0; k < 5; ++k) {
        auto *chart = new QChart;
        chart->setTitle(QStringLiteral("عملکرد 3 ماهه اول"));
        chart->legend()->hide();
        auto *set = new QBarSet(QString());
        QStringList years;
        for (int i = 0; i < kYears; ++i) {
            *set << profit(k, i);
            years << QString::number(1396 + i);
        }
        set->setColor(qchart::fromBgr(kColors[k]));
        auto *series = new QBarSeries;
        series->append(set);
        series->setLabelsVisible(true);
        series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
        chart->addSeries(series);
        auto *x = new QBarCategoryAxis;
        x->append(years);
        auto *y = new QValueAxis;
        y->setTitleText(QStringLiteral("میلیون ریال"));
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        series->attachAxis(x);
        series->attachAxis(y);
        auto view = std::make_unique<QChartView>(chart);
        draw(view.get());
        views.push_back(std::move(view));
    }
}

double lineValue(int i)
{
    return 100000 + i * 3000 + 40000 * std::sin(i / 9.0);
}

QString quarterLabel(int i)
{
    return QStringLiteral("%1[%2]").arg(1300 + i / 4).arg(i % 4 + 1);
}

void lineLayer()
{
    qchart::Chart chart;
    chart.setTitle(QStringLiteral("روند سود آوری شرکت "));
    chart.setBottomAxisTitle(QStringLiteral("سال مالی - به تفکیک فصل "));
    chart.setLeftAxisTitle(QStringLiteral("سود - میلیون ریال"));
    qchart::LineSeries *s = chart.addLine(QStringLiteral("Series1"), QString(), qchart::fromBgr(0xFF0000));
    s->setPenWidth(4);
    s->setMarkerSize(3);
    s->setLabelsVisible(true);
    for (int i = 0; i < kLinePoints; ++i)
        s->append(i, lineValue(i), quarterLabel(i));
    draw(&chart);
}

void lineBare()
{
    auto *chart = new QChart;
    chart->setTitle(QStringLiteral("روند سود آوری شرکت "));
    chart->legend()->hide();
    auto *series = new QLineSeries;
    QList<QPointF> points;
    for (int i = 0; i < kLinePoints; ++i)
        points.append(QPointF(i, lineValue(i)));
    series->append(points);
    series->setPen(QPen(Qt::blue, 4));
    series->setPointsVisible(true);
    series->setPointLabelsVisible(true);
    series->setPointLabelsFormat(QStringLiteral("@yPoint"));
    chart->addSeries(series);
    auto *x = new QValueAxis;
    x->setTitleText(QStringLiteral("سال مالی - به تفکیک فصل "));
    auto *y = new QValueAxis;
    y->setTitleText(QStringLiteral("سود - میلیون ریال"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    QChartView view(chart);
    draw(&view);
}

} // namespace

int main(int argc, char **argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The offscreen platform's notes about window hints would drown the figures.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type != QtDebugMsg && type != QtWarningMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(text));
    });
    QApplication app(argc, argv);
    int runs = 30;
    const QStringList args = app.arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--runs"));
    if (at >= 0 && at + 1 < args.size())
        runs = std::max(1, args.at(at + 1).toInt());

    struct Case
    {
        const char *name;
        std::function<void()> layer;
        std::function<void()> bare;
    } cases[] = {
        {"growth: 5 bar charts x 10 years", growthLayer, growthBare},
        {"trend: 500-point line, labels", lineLayer, lineBare},
    };
    std::printf("%-34s %10s %10s %7s\n", "chart build", "layer ms", "bare ms", "ratio");
    bool over = false;
    for (const Case &c : cases) {
        c.layer();   // warm-up: fonts and caches
        c.bare();
        std::vector<double> layer, bare;
        for (int i = 0; i < runs; ++i) {
            layer.push_back(timeMs(c.layer));
            bare.push_back(timeMs(c.bare));
        }
        const double ml = median(layer), mb = median(bare);
        const double ratio = mb > 0 ? ml / mb : 0;
        over = over || ratio >= 1.5;
        std::printf("%-34s %10.2f %10.2f %7.2f\n", c.name, ml, mb, ratio);
    }
    std::printf("%s\n", over ? "over the bound of 1.5" : "within the bound of 1.5");
    return over ? 2 : 0;
}
