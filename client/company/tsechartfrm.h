#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QSplitter;
class QTabWidget;
class QTableView;
class QWidget;

namespace qchart {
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

// The price chart of the current company: its daily closing price, unadjusted
// or adjusted, as a line over five spans (week, month, three months, six
// months, year) in five tabs, with the table of the loaded prices beside them.
// The rows come from the server once per opening (setTable); the charts are
// built from them (build_chart) again when the price kind changes. Today is
// the program's now (the start window's interntetTime).
class TtseChartFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TtseChartFrm(QWidget *parent = nullptr);
    ~TtseChartFrm() override;
    Q_DISABLE_COPY_MOVE(TtseChartFrm)

    QFrame *HeaderPanel;
    QLabel *Label1;            // the symbol
    qui::HotSpot *Label5;      // close
    QFrame *ToolPanel;
    QCheckBox *CheckBox1;      // value marks on every chart
    QCheckBox *CheckBox4;      // the price table
    QComboBox *ComboBox2;      // price kind: 0 unadjusted, 1 adjusted
    QSplitter *Splitter1;
    QTabWidget *PageControl1;  // the five spans
    QWidget *TabSheet1, *TabSheet2, *TabSheet3, *TabSheet4, *TabSheet5;
    qchart::Chart *DBChart1, *DBChart2, *DBChart3, *DBChart4, *DBChart5;
    qchart::LineSeries *Series1, *Series2, *Series3, *Series4, *Series5;
    QTabWidget *PageControl2;  // the price table's page
    QTableView *DBGrid1;

    // The charts and their series, week to year.
    std::array<qchart::Chart *, 5> charts() const { return {DBChart1, DBChart2, DBChart3, DBChart4, DBChart5}; }
    std::array<qchart::LineSeries *, 5> series() const { return {Series1, Series2, Series3, Series4, Series5}; }

    // Loads the current company's rows of the last 24 months, newest first.
    void setTable();
    // Refills the five series from the loaded rows for the chosen price kind.
    void build_chart();

    // Handlers, callable by tests.
    void FormShow();
    void ComboBox2Change();
    void CheckBox1Click();
    void CheckBox4Click();

    qdata::DataSetModel *gridModel() const { return m_grid; }

    // The program's now: the start window's interntetTime, else the clock.
    static double programNow();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    qdata::DataSet *rows() const;

    qdata::DataSetModel *m_grid;
};
