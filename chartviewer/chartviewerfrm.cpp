/*
 * Builds and runs the chart viewer window. buildControls lays out the left panel, the two stacked
 * chart views and the refresh timer, and connects the three lists to buildChart. The first show
 * schedules FormShow, which connects the data path, starts the timer, applies the command-line
 * period and price kind (each change triggers a rebuild), stores today's prices and then builds.
 * Each build reads the chosen period's points into m_points, fills the view of the chosen kind and
 * empties the other, so at most one of m_candles and m_ohlc is set. Clicks and hovers index into
 * m_points, and m_ending blocks every build once end() has run.
 */
#include "chartviewer/chartviewerfrm.h"

#include "chartviewer/chartdatapath.h"
#include "chartviewer/periods.h"
#include "chartviewer/pricepage.h"
#include "chartviewer/todayrow.h"
#include "chartviewer/viewerexit.h"
#include "chartviewer/viewertexts.h"
#include "chartviewer/waitpopup.h"
#include "common/errors.h"
#include "common/func1.h"
#include "common/pdate.h"
#include "common/settings.h"
#include "common/sysfuncs.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/series.h"
#include "platform/ui/messagebox.h"

#include <QCandlestickSeries>
#include <QCandlestickSet>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QFormLayout>
#include <QGraphicsScene>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Sets the Qt object name and returns the same pointer, so a widget can be made, named and stored
// in one expression.
template <typename W>
W *named(W *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Exception text is read as UTF-8 for the messages shown to the user.
QString messageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}

} // namespace

// m_path is made from the arguments before buildControls runs; nothing is connected or loaded
// until FormShow.
TchartViewerFrm::TchartViewerFrm(const ViewerArguments &arguments, bool startOnShow, QWidget *parent)
    : QMainWindow(parent), m_arguments(arguments), m_path(makeChartDataPath(arguments)), m_startOnShow(startOnShow)
{
    setObjectName(QStringLiteral("chartViewerFrm"));
    setWindowTitle(ViewerTexts::Caption);
    setMinimumSize(800, 560);
    buildControls();
}

TchartViewerFrm::~TchartViewerFrm() = default;

void TchartViewerFrm::buildControls()
{
    auto *central = new QWidget(this);
    // The chart reads left to right, oldest day first; the panel's Persian
    // texts read right to left.
    central->setLayoutDirection(Qt::LeftToRight);
    auto *row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // A fixed 180-pixel panel laid out right to left for its texts, while the central row stays
    // left to right.
    Panel1 = named(new QFrame(central), "Panel1");
    Panel1->setFixedWidth(180);
    Panel1->setLayoutDirection(Qt::RightToLeft);
    Panel1->setFrameShape(QFrame::StyledPanel);
    auto *panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(6, 8, 6, 8);

    auto *kind = named(new QGroupBox(ViewerTexts::KindGroup, Panel1), "GroupBox1");
    auto *kindLayout = new QVBoxLayout(kind);
    RadioButton6 = named(new QRadioButton(ViewerTexts::OhlcButton, kind), "RadioButton6");
    RadioButton7 = named(new QRadioButton(ViewerTexts::CandleButton, kind), "RadioButton7");
    // Candlestick is the default kind. It is set before the toggled connection exists, so no build
    // follows.
    RadioButton7->setChecked(true);
    kindLayout->addWidget(RadioButton6);
    kindLayout->addWidget(RadioButton7);
    panel->addWidget(kind);

    auto *period = named(new QGroupBox(ViewerTexts::PeriodGroup, Panel1), "GroupBox3");
    auto *periodLayout = new QVBoxLayout(period);
    ComboBox1 = named(new QComboBox(period), "ComboBox1");
    ComboBox1->addItems(Periods::items());
    // The year default is also set before the index-change connections at the end of
    // buildControls, so constructing the window builds nothing.
    ComboBox1->setCurrentIndex(Periods::Year);
    periodLayout->addWidget(ComboBox1);
    panel->addWidget(period);

    auto *values = named(new QGroupBox(ViewerTexts::PriceKindGroup, Panel1), "GroupBox4");
    auto *valuesLayout = new QVBoxLayout(values);
    ComboBox2 = named(new QComboBox(values), "ComboBox2");
    ComboBox2->addItems({ViewerTexts::Unadjusted, ViewerTexts::Adjusted});
    // Index 0 is Unadjusted and 1 is Adjusted, the mapping priceKind() relies on.
    ComboBox2->setCurrentIndex(0);
    valuesLayout->addWidget(ComboBox2);
    panel->addWidget(values);

    Label2 = named(new QLabel(ViewerTexts::ClickHint, Panel1), "Label2");
    Label2->setWordWrap(true);
    Label2->setLayoutDirection(Qt::LeftToRight);
    panel->addWidget(Label2);

    GroupBox2 = named(new QGroupBox(ViewerTexts::TodayGroup, Panel1), "GroupBox2");
    auto *today = new QFormLayout(GroupBox2);
    Label7 = named(new QLabel(GroupBox2), "Label7");
    Label8 = named(new QLabel(GroupBox2), "Label8");
    Label9 = named(new QLabel(GroupBox2), "Label9");
    Label10 = named(new QLabel(GroupBox2), "Label10");
    today->addRow(named(new QLabel(ViewerTexts::TodayMax, GroupBox2), "Label3"), Label7);
    today->addRow(named(new QLabel(ViewerTexts::TodayMin, GroupBox2), "Label4"), Label8);
    today->addRow(named(new QLabel(ViewerTexts::TodayFirst, GroupBox2), "Label5"), Label9);
    today->addRow(named(new QLabel(ViewerTexts::TodayLast, GroupBox2), "Label6"), Label10);
    panel->addWidget(GroupBox2);
    panel->addStretch(1);

    // Pages are switched by widget rather than by index, so the order CandleView then OhlcView
    // carries no meaning.
    TMSFMXChart1 = named(new QStackedWidget(central), "TMSFMXChart1");
    m_candleChart = new QChart;
    CandleView = named(new QChartView(m_candleChart, TMSFMXChart1), "CandleView");
    CandleView->setRenderHint(QPainter::Antialiasing);
    // Hundreds of candles come and go with every build: no item index to keep.
    CandleView->scene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    CandleView->setLayoutDirection(Qt::LeftToRight);
    // Each change of the plot area thins the candle axis labels again and moves the legend.
    connect(m_candleChart, &QChart::plotAreaChanged, this, [this] {
        ViewerChart::thinCandleLabels(m_candleChart);
        ViewerChart::placeLegend(m_candleChart);
    });
    OhlcView = named(new qchart::Chart(TMSFMXChart1), "OhlcView");
    // Mouse releases on the OHLC viewport reach eventFilter, which turns a click on a bar into
    // showPoint.
    OhlcView->viewport()->installEventFilter(this);
    connect(OhlcView->qtChart(), &QChart::plotAreaChanged, this, [this] { ViewerChart::placeLegend(OhlcView->qtChart()); });
    // Hovering a bar shows that point's high in the legend; the series argument is ignored.
    connect(OhlcView, &qchart::Chart::hoverChanged, this,
            [this](qchart::Series *, int index) { updateLegend(index); });
    TMSFMXChart1->addWidget(CandleView);
    TMSFMXChart1->addWidget(OhlcView);
    row->addWidget(Panel1);
    row->addWidget(TMSFMXChart1, 1);
    setCentralWidget(central);

    StatusBar1 = named(new QStatusBar(this), "StatusBar1");
    setStatusBar(StatusBar1);

    Timer1 = named(new QTimer(this), "Timer1");
    // 120000 ms: once FormShow starts the timer, the chart rebuilds every two minutes.
    Timer1->setInterval(120000);
    connect(Timer1, &QTimer::timeout, this, &TchartViewerFrm::Timer1Timer);

    // The OHLC button's change fires on checking and on unchecking: one
    // rebuild per switch of the kind.
    connect(RadioButton6, &QRadioButton::toggled, this, [this] { buildChart(); });
    // Setting either list's index in FormShow rebuilds through these connections as well.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { buildChart(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { buildChart(); });
}

void TchartViewerFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // m_started makes this fire once. FormShow also sets it, so after a direct FormShow call a
    // later show starts nothing more.
    if (m_startOnShow && !m_started) {
        m_started = true;
        // After the window is on screen: the start blocks while it loads.
        QTimer::singleShot(0, this, &TchartViewerFrm::FormShow);
    }
}

void TchartViewerFrm::closeEvent(QCloseEvent *event)
{
    // Stopping the timer keeps a refresh from firing while the window closes.
    Timer1->stop();
    QMainWindow::closeEvent(event);
}

void TchartViewerFrm::end()
{
    // m_ending is set before endViewer, so any build fired during or after the ending returns at
    // once.
    m_ending = true;
    Timer1->stop();
    endViewer();
}

ChartKind TchartViewerFrm::chartKind() const
{
    return RadioButton6->isChecked() ? ChartKind::Ohlc : ChartKind::Candlestick;
}

PriceKind TchartViewerFrm::priceKind() const
{
    // Any index other than 1, including -1 for no choice, counts as Unadjusted.
    return ComboBox2->currentIndex() == 1 ? PriceKind::Adjusted : PriceKind::Unadjusted;
}

qint64 TchartViewerFrm::periodStartDay() const
{
    // Converts now to a date-time number; Periods moves it back by the chosen period, and the
    // result becomes the day number the data path filters after.
    const double now = DateTimeFromQDateTime(QDateTime::currentDateTime());
    return Periods::dayNumber(Periods::start(now, ComboBox1->currentIndex()));
}

void TchartViewerFrm::FormShow()
{
    m_started = true;
    server_type = m_arguments.serverType;
    // A Local server type skips connect(); the local path opens its database on first use.
    if (server_type != QLatin1String("Local")) {
        try {
            if (!m_path)
                throw QuarvelError(QStringLiteral("no server path"));
            m_path->connect();
        } catch (const std::exception &) {
            qui::showError(ViewerTexts::ServerFailed);
            end();
            return;
        }
    }
    // The timer starts before the internet check; end() on the offline branch stops it again.
    Timer1->start();
    // Only online mode needs the internet, and without it the program ends.
    if (m_arguments.online && !IsConnected()) {
        qui::showMessage(ViewerTexts::NoInternet);
        end();
        return;
    }
    // Each setting that changes a list's choice rebuilds the chart at once.
    const int period = Periods::indexFromArgument(m_arguments.period);
    // A negative index from the argument leaves the list's current period.
    if (period >= 0)
        ComboBox1->setCurrentIndex(period);
    // If the rebuild that the period change fired was a failed first build, end() has run and the
    // start stops here.
    if (m_ending)
        return;
    // real picks Unadjusted (index 0), otherwise Adjusted. An unchanged index fires no signal and
    // so triggers no rebuild.
    ComboBox2->setCurrentIndex(m_arguments.real ? 0 : 1);
    if (m_ending)
        return;
    try {
        todayPrices();
    } catch (const std::exception &e) {
        // The start stops here; the chart shows what the lists built, and the
        // refresh timer runs on.
        qui::showError(messageOf(e));
        return;
    }
    // An explicit build, so a chart exists even when neither list setting changed a choice.
    buildChart();
}

void TchartViewerFrm::todayPrices()
{
    // The wait popup lasts for the whole call, including the time query and the page fetch.
    WaitPopup wait(this);
    // The port is set before the time query and is 123 when the setting is absent.
    SysFuncs::setTimeServerPort(quint16(Settings::intValue(QStringLiteral("ChartViewer/TimeServerPort"), 123)));
    internetTime = GetInternetTime(Settings::value(QStringLiteral("ChartViewer/TimeServer")));
    // Offline mode still reads the network time but hides today's figures and stores nothing.
    if (!m_arguments.online) {
        GroupBox2->hide();
        return;
    }
    GroupBox2->show();
    // If the fetch or the parse raises, the labels keep their old text and nothing is stored.
    const TodayPrices prices = PricePage::parse(PricePage::fetch(m_arguments.pageAddress));
    Label7->setText(prices.max);
    Label8->setText(prices.min);
    Label9->setText(prices.first);
    Label10->setText(prices.last);
    const TodayRow row = TodayRow::make(m_arguments.symbol, prices, internetTime);
    if (!m_path)
        throw QuarvelError(QStringLiteral("The local database is not available in this build; today's prices are not stored."));
    m_path->storeToday(row);
}

void TchartViewerFrm::buildChart()
{
    buildChartFor(periodStartDay());
}

void TchartViewerFrm::buildChartFor(qint64 sinceDay)
{
    // Nothing is built once end() has run, including rebuilds that list changes fire while ending.
    if (m_ending)
        return;
    try {
        WaitPopup wait(this);
        if (!m_path)
            throw QuarvelError(QStringLiteral("The local database is not available in this build."));
        setProgramDecimalSeparator(QLatin1Char('.'));
        QList<ChartPoint> points = m_path->points(m_arguments.symbol, sinceDay, priceKind());
        // The new serie replaces the old one only once all of it is read.
        m_points = std::move(points);
        if (chartKind() == ChartKind::Candlestick) {
            // The other view's series is dropped, so only the chosen kind is drawn and only the
            // live series pointer is set.
            m_ohlc = nullptr;
            OhlcView->removeAllSeries();
            m_candles = ViewerChart::fillCandles(m_candleChart, m_arguments.symbol, m_points);
            // The new series gets fresh click and hover connections, and a candle's timestamp is
            // used as its index into m_points.
            connect(m_candles, &QCandlestickSeries::clicked, this,
                    [this](QCandlestickSet *set) { showPoint(int(set->timestamp())); });
            connect(m_candles, &QCandlestickSeries::hovered, this,
                    [this](bool on, QCandlestickSet *set) { updateLegend(on ? int(set->timestamp()) : -1); });
            TMSFMXChart1->setCurrentWidget(CandleView);
        } else {
            m_candles = nullptr;
            m_candleChart->removeAllSeries();
            m_ohlc = ViewerChart::fillOhlc(OhlcView, m_arguments.symbol, m_points);
            TMSFMXChart1->setCurrentWidget(OhlcView);
        }
        // -1 puts the newest point's high in the legend.
        updateLegend(-1);
        ViewerChart::placeLegend(chartKind() == ChartKind::Candlestick ? m_candleChart : OhlcView->qtChart());
        m_built = true;
        StatusBar1->clearMessage();
    } catch (const std::exception &e) {
        // Without a drawn chart there is nothing to keep, so a failed first build shows an error
        // and ends the program.
        if (!m_built) {
            qui::showError(ViewerTexts::BuildFailed);
            end();
            return;
        }
        // m_points is replaced only after points() returns, so a failed read leaves the last chart
        // and its points as they were.
        StatusBar1->showMessage(ViewerTexts::RefreshFailedPrefix + messageOf(e));
    }
}

void TchartViewerFrm::Timer1Timer()
{
    buildChart();
}

void TchartViewerFrm::updateLegend(int hoveredIndex)
{
    const QString legend = ViewerChart::legendOf(chartKind());
    // An index outside m_points falls back to the newest point. With no points the index is -1 and
    // the bare legend is shown. Example: 120 points and a hover of -1 give index 119.
    const int index = hoveredIndex >= 0 && hoveredIndex < m_points.size() ? hoveredIndex : int(m_points.size()) - 1;
    const QString text = index < 0 ? legend : ViewerChart::legendText(legend, m_points.at(index).high);
    if (m_ohlc) {
        m_ohlc->setLegendText(text);
    } else if (m_candles) {
        // The candle legend text lives on the series' first marker; no marker means no change.
        const QList<QLegendMarker *> markers = m_candleChart->legend()->markers(m_candles);
        if (!markers.isEmpty())
            markers.first()->setLabel(text);
    }
    ViewerChart::placeLegend(m_ohlc ? OhlcView->qtChart() : m_candleChart);
}

QList<ChartPoint> TchartViewerFrm::drawnPoints() const
{
    // Reads from m_ohlc when it is set, otherwise from m_candles.
    return m_ohlc ? ViewerChart::pointsOf(m_ohlc) : ViewerChart::pointsOf(m_candles);
}

bool TchartViewerFrm::eventFilter(QObject *watched, QEvent *event)
{
    // A click on an OHLC bar.
    if (watched == OhlcView->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only a left-button release while OHLC bars are drawn counts, and the event still goes on
        // to the base filter.
        if (mouse->button() == Qt::LeftButton && m_ohlc) {
            const qchart::ChartHit hit = OhlcView->pointAt(mouse->position());
            // A hit on any other series, or on nothing, is ignored.
            if (hit.series == m_ohlc)
                showPoint(hit.index);
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TchartViewerFrm::showPoint(int index)
{
    // An out-of-range index is ignored rather than read.
    if (index < 0 || index >= m_points.size())
        return;
    const ChartPoint &p = m_points.at(index);
    qui::showMessage(ViewerChart::clickMessage(ViewerChart::legendOf(chartKind()), p.label, index, p));
}
