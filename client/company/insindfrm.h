#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QWidget;

namespace qchart {
class BarSeries;
class Chart;
class LineSeries;
}
namespace qdata {
class DataSet;
class DataSetModel;
}
namespace qui {
class HotSpot;
}

// Individual and institutional trading of the current company: the running
// net volumes of both kinds of holder against the share price, their
// correlation, and the average order sizes of the last twenty trading days.
// The hub sets the one-year normalisers (InsIndValues) and opens it maximised.
class TInsIndFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TInsIndFrm(QWidget *parent = nullptr);
    ~TInsIndFrm() override;
    Q_DISABLE_COPY_MOVE(TInsIndFrm)

    QFrame *HeaderPanel;
    QLabel *Label1;            // the symbol
    qui::HotSpot *Label5;      // close
    QFrame *ToolPanel;
    QPushButton *Button2;      // chart colours
    QPushButton *Button1;      // save the picture
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet3;
    QComboBox *ComboBox3;      // the span
    QCheckBox *CheckBox5;      // the grid
    QCheckBox *CheckBox2;      // individual holdings
    QCheckBox *CheckBox3;      // institutional holdings
    QCheckBox *CheckBox4;      // unadjusted price
    QCheckBox *CheckBox6;      // adjusted price
    QSplitter *Splitter1;
    QTableView *DBGrid1;
    qchart::Chart *DBChart1;
    QLabel *Label7;            // the correlation
    qchart::Chart *DBChart2;
    qchart::Chart *DBChart3;
    qchart::LineSeries *LineSeries1;   // سهام حقیقی
    qchart::LineSeries *LineSeries2;   // سهام حقوقی
    qchart::LineSeries *LineSeries3;   // قیمت تعدیل نشده
    qchart::LineSeries *LineSeries4;   // قیمت تعدیل شده
    qchart::BarSeries *Series4;
    qchart::BarSeries *Series5;
    qchart::BarSeries *BarSeries1;
    qchart::BarSeries *BarSeries2;

    // The highest and lowest adjusted price of the current fill.
    qint64 max_t_ = 0;
    qint64 min_t_ = 0;

    // Asks for the picture's file name; an empty name cancels. Tests answer here.
    std::function<QString()> pictureFileChooser;

    // Handlers, callable by tests.
    void FormShow();
    void ComboBox3Change();
    void SeriesBoxClick();
    void CheckBox5Click();
    void DBGrid1TitleClick(int column);
    void Button1Click();
    void Button2Click();

    // The chart of the current page.
    qchart::Chart *activeChart() const;
    qdata::DataSetModel *gridModel() const { return m_grid; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The fill of the chosen span; returns false when the span has no trades.
    bool fill();
    // The local data path: the local trades, three curves and the grid.
    bool fillLocal();
    void finishShow();
    void clearCharts();
    void drawWeights(qdata::DataSet &trades, const QString &prefix, qchart::BarSeries *buy, qchart::BarSeries *sell);
    QWidget *buildFlowPage();
    QWidget *buildWeightPage(const QString &buyText, const QString &sellText, qchart::Chart **chart,
                             const QString &title, const char *name);

    qdata::DataSetModel *m_grid;
};
