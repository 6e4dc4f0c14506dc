#pragma once

#include "chartviewer/chartpoints.h"
#include "chartviewer/viewerarguments.h"
#include "chartviewer/viewerchart.h"

#include <QMainWindow>

#include <memory>

class ChartDataPath;
class QCandlestickSeries;
class QChart;
class QChartView;
class QStackedWidget;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QRadioButton;
class QStatusBar;
class QTimer;

namespace qchart {
class Chart;
class OhlcSeries;
} // namespace qchart

// The chart viewer's one window: the chart of one symbol's daily prices, and
// on the left the panel with the chart kind, the period, the price kind and,
// in online mode, today's figures. Everything it needs comes from the command
// line. Rebuilt every two minutes and on every change of the three lists.
class TchartViewerFrm final : public QMainWindow
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TchartViewerFrm)

public:
    // With `startOnShow` the first show runs FormShow(); tests call it themselves.
    explicit TchartViewerFrm(const ViewerArguments &arguments, bool startOnShow = true, QWidget *parent = nullptr);
    ~TchartViewerFrm() override;

    // The start sequence: connect, start the refresh timer, check the internet
    // for online mode, set the lists from the command line, store today's
    // prices when online, build the chart.
    void FormShow();
    // Reads the network time and, in online mode, today's prices from the
    // price page, shows them and stores them. Raises on failure.
    void todayPrices();
    // Rebuilds the chart from the data path. A failure of the first build
    // ends the program; a later failure keeps the chart that is drawn and
    // shows the error in the status line until a build succeeds.
    void buildChart();
    // The same for the days strictly after day number `sinceDay`.
    void buildChartFor(qint64 sinceDay);
    void Timer1Timer();

    ChartKind chartKind() const;
    PriceKind priceKind() const;
    // The day number the period list's choice starts after.
    qint64 periodStartDay() const;
    // The serie on the chart: the candlesticks or the OHLC bars, whichever
    // kind is drawn; both null before the first build.
    QCandlestickSeries *candleSerie() const { return m_candles; }
    qchart::OhlcSeries *ohlcSerie() const { return m_ohlc; }
    // The points drawn, read back from the serie shown (oldest first).
    QList<ChartPoint> drawnPoints() const;
    // Whether a chart has been built.
    bool built() const { return m_built; }
    // Whether the program was asked to end.
    bool ending() const { return m_ending; }

    QString server_type;
    double internetTime = 0;

    // Controls, named as the window's design names them. The chart holds a
    // candlestick view (Qt Charts) and an OHLC view (the chart layer) and
    // shows the one of the chosen kind.
    QStackedWidget *TMSFMXChart1;
    QChartView *CandleView;
    qchart::Chart *OhlcView;
    QFrame *Panel1;
    QRadioButton *RadioButton6;
    QRadioButton *RadioButton7;
    QComboBox *ComboBox1;
    QComboBox *ComboBox2;
    QLabel *Label2;
    QGroupBox *GroupBox2;
    QLabel *Label7;
    QLabel *Label8;
    QLabel *Label9;
    QLabel *Label10;
    QStatusBar *StatusBar1;
    QTimer *Timer1;

    ChartDataPath *dataPath() const { return m_path.get(); }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void end();
    void showPoint(int index);
    void updateLegend(int hoveredIndex);

    ViewerArguments m_arguments;
    std::unique_ptr<ChartDataPath> m_path;
    QList<ChartPoint> m_points;
    QCandlestickSeries *m_candles = nullptr;
    qchart::OhlcSeries *m_ohlc = nullptr;
    QChart *m_candleChart = nullptr;
    bool m_startOnShow;
    bool m_started = false;
    bool m_built = false;
    bool m_ending = false;
};
