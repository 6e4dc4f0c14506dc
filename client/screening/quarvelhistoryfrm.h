#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QCheckBox;
class QFrame;
class QLabel;
class QSpinBox;
class QTableWidget;

namespace qui {
class HotSpot;
}

// The two-date comparison: the symbols that met a chosen set of criteria on
// two dates, side by side, with those found on one date only coloured (pink:
// dropped out by the later date, yellow-green: entered). Today's column comes
// from the live screening table. Opened from the screening window, which runs
// its query again when this window closes. A double click on a symbol opens
// the company in the hub.
class TquarvelHistoryFrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TquarvelHistoryFrm)

public:
    explicit TquarvelHistoryFrm(QWidget *parent = nullptr);
    ~TquarvelHistoryFrm() override;

    QFrame *TitlePanel;
    qui::HotSpot *Label8;       // close
    QFrame *RightPanel;
    QSpinBox *SpinEdit1;        // first date: day
    QSpinBox *SpinEdit2;        // first date: month
    QSpinBox *SpinEdit3;        // first date: year
    QSpinBox *SpinEdit4;        // second date: day
    QSpinBox *SpinEdit5;        // second date: month
    QSpinBox *SpinEdit6;        // second date: year
    QCheckBox *CheckBox1;       // TTM profit trend
    QCheckBox *CheckBox2;       // best TTM performance
    QCheckBox *CheckBox3;       // quarterly growth
    QCheckBox *CheckBox4;       // best year
    QCheckBox *CheckBox5;       // adjustment: total sales growth
    QCheckBox *CheckBox6;       // adjustment: sales rate growth
    QCheckBox *CheckBox7;       // sales quantity growth
    qui::HotSpot *Label9;       // compare
    QFrame *BottomPanel;
    QTableWidget *AdvStringGrid1;

    // The two dates as the spin edits give them, "yyyy/mm/dd".
    QString date1;
    QString date2;
    // The symbol lists of the last comparison.
    QStringList list1;
    QStringList list2;

    // Today's date-time (days since 1899-12-30): the program's time from the
    // start-up. Tests replace it.
    std::function<double()> today;

    void FormShow();
    void SpinEdit1Change();
    void CheckBox1Click();
    void AdvGlowButton1Click();
    void AdvStringGrid1DblClickCell(int row, int column);

    // The pattern of the seven boxes.
    QString criteriaPattern() const;
    QString todayText() const;

    // The design limits of the year spin edits.
    static constexpr int FirstYear = 1399;
    static constexpr int DesignLastYear = 1405;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fillGrid();
};

// Fills the screening dataset with today's list for the comparison window's
// criteria: the screening query with fixed thresholds, one period and the
// last quarter. On a failure the dataset's filter is as it was before.
void make_today_tessavar();
