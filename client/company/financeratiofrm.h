#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTableView;
class QTableWidget;
class QWidget;

namespace qchart {
class Chart;
class LineSeries;
}
namespace qdata {
class DataSetModel;
}
namespace qui {
class HotSpot;
}

// The fifteen financial ratios of the current company: a list to choose one,
// four trend charts of it (every quarter, every second, every third quarter
// and year on year), a grid of its periods, and a comparison of the ratios of
// one group. Reads the hub's ratio matrices and the finance rows the hub
// opened; the hub shows it modally.
class TfinanceRatioFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TfinanceRatioFrm(QWidget *parent = nullptr);
    ~TfinanceRatioFrm() override;
    Q_DISABLE_COPY_MOVE(TfinanceRatioFrm)

    QFrame *Panel15;           // header
    QLabel *Label1;            // the symbol
    qui::HotSpot *Label5;      // close
    QFrame *Panel8;
    QCheckBox *CheckBox2;      // the two data panels
    QSplitter *Splitter1;      // tabs | Panel16
    QSplitter *Splitter2;      // above Panel17
    QTabWidget *PageControl1;
    QWidget *TabSheet2;        // the list
    QWidget *TabSheet1;        // the trend charts
    QWidget *TabSheet3;        // the comparison
    std::array<qui::HotSpot *, 16> ratioSpots{};   // by ratio number, 1..15
    qui::HotSpot *Label23;     // liquidity guide
    qui::HotSpot *Label22;     // activity guide
    qui::HotSpot *Label17;     // profitability guide
    qui::HotSpot *Label2;      // leverage guide
    qui::HotSpot *Label21;     // close
    qchart::Chart *DBChart10;
    qchart::Chart *DBChart11;
    qchart::Chart *DBChart12;
    qchart::Chart *DBChart13;
    QComboBox *ComboBoxEx1;    // group
    QComboBox *ComboBoxEx2;    // basis
    qchart::Chart *DBChart2;
    QFrame *Panel16;
    QTableView *DBGrid2;
    QFrame *Panel17;
    QTableWidget *AdvStringGrid1;
    QPushButton *BitBtn1;      // enlarge the grid
    QPushButton *BitBtn2;      // shrink the grid

    int ratio_Num = 1;
    bool IsData = false;
    std::array<qchart::LineSeries *, 5> MySeries1{};   // by step, 1..4
    std::array<qchart::LineSeries *, 8> MySeries2{};   // by group position, 1..6

    // Handlers, callable by tests.
    void FormShow();
    void SetGrid();
    void SetGrid2();
    void ratioClick(int r);
    void guideClick(int group);
    void CheckBox2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void gridZoom(double FFact);
    void DBChart10DblClick();
    // Whether the tabs may change now; shows the error when not.
    bool PageControl1Changing();
    void PageControl1Change();

    qdata::DataSetModel *gridModel() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildListPage();
    QWidget *buildTrendPage();
    QWidget *buildComparisonPage();
    void clearPeriodGrid();
    void showNoRatio();
    int availableHeight() const;

    qdata::DataSetModel *m_grid;
    bool m_changingTab = false;
};
