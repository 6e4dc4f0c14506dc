#pragma once

#include "client/company/canslimtable.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QTableWidget;

namespace qchart {
class BarSeries;
class Chart;
}
namespace qui {
class HotSpot;
}

// Quarterly profit growth of the current company: a year-by-quarter table of
// net profits beside their growth over the same quarter a year before, four
// bar charts (one per quarter, one bar per year) and the annual chart. The hub
// shows it maximised after its quarterly check.
class TcanslimFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TcanslimFrm(QWidget *parent = nullptr);
    ~TcanslimFrm() override;
    Q_DISABLE_COPY_MOVE(TcanslimFrm)

    QFrame *HeaderPanel;
    QLabel *Label1;            // the symbol
    qui::HotSpot *Label5;      // close
    QFrame *ToolPanel;
    QCheckBox *CheckBox2;      // the table panel
    QCheckBox *CheckBox3;      // marks on end
    QSplitter *Splitter1;
    QFrame *SidePanel;
    qchart::Chart *DBChart2;   // the year
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    // The quarter charts: 1 and 2 on top, 2 and 4 in the right-hand column.
    std::array<qchart::Chart *, 4> quarterCharts{};
    QFrame *BottomPanel;
    QTableWidget *AdvStringGrid1;
    QPushButton *BitBtn1;      // larger
    QPushButton *BitBtn2;      // smaller
    // Hidden; the default minimum quarterly growth of the screening (25).
    QSpinBox *SpinEdit1;

    // The five bar series of the showing (1 to 4 the quarters, 5 the year);
    // created at each showing, freed when the window closes.
    std::array<qchart::BarSeries *, 6> MySeries{};

    // What the last showing built.
    const CanslimTable &table() const { return m_table; }

    void FormShow();
    // The local data path's rows: the table and the four quarter charts.
    void fillLocal(const QString &symbol);
    void CheckBox2Click();
    void CheckBox3Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void gridZoom(double factor);
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void resetGrid();
    void writeGrid();
    void createSeries();
    void fillSeries();
    void layOutCharts();
    qchart::Chart *chartOf(int set) const;
    int zoomRoom() const;

    CanslimTable m_table;
    bool m_sidePending = false;
};
