#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QFrame;
class QLabel;
class QSpinBox;
class QTableWidget;
class QVBoxLayout;

namespace qui {
class HotSpot;
}

// What the two report-arrival windows share: the title band with the close
// hot spot, the date band with the six spin edits of the range and the show
// hot spot, the range texts `t1` and `t2` that follow the spin edits, the
// range's Unix bounds, the read-only grids, and the hand-off of a row's symbol
// (`namadRep`) to the company hub.
class TReportWindow : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TReportWindow)

public:
    ~TReportWindow() override;

    QFrame *TitlePanel;
    QLabel *Label1;             // the title
    qui::HotSpot *Label5;       // close
    QFrame *DatePanel;
    QSpinBox *SpinEdit1;        // from: day
    QSpinBox *SpinEdit2;        // from: month
    QSpinBox *SpinEdit3;        // from: year
    QSpinBox *SpinEdit4;        // to: day
    QSpinBox *SpinEdit5;        // to: month
    QSpinBox *SpinEdit6;        // to: year
    qui::HotSpot *Label4;       // show

    // The range as the spin edits give it, "yyyy/mm/dd".
    QString t1;
    QString t2;
    // The symbol of the double-clicked row; the company list's filter reads it.
    QString namadRep;

    // Today's date-time (days since 1899-12-30): the program's time from the
    // start-up. Tests replace it.
    std::function<double()> today;

    // Rebuilds t1 and t2 from the spin edits.
    void SpinEdit1Change();
    // Both dates to today; the year spin edits reach at least today's year.
    void setDatesToToday();

    // The range of the show button: t1 and t2 exchanged when t1 is the later
    // date (the spin edits keep the dates as entered), then the Unix times of
    // t1 00:00:00 and t2 23:59:59 as decimal texts. Raises EConvertError when
    // a date cannot be read.
    struct Range
    {
        QString fromDate;
        QString toDate;
        qint64 from = 0;
        qint64 to = 0;
    };
    Range showRange();

    // The show button.
    virtual void Button1Click() = 0;

    // The design limits of the year spin edits.
    static constexpr int FirstYear = 1385;
    static constexpr int DesignLastYear = 1405;

    // Lays a grid out: the titles on silver, the widths, and `rows` empty rows.
    static void layoutGrid(QTableWidget *grid, const QStringList &titles, const QList<int> &widths, int rows);
    // Sets one cell's text (creating the item), centred when asked.
    static void setCell(QTableWidget *grid, int row, int column, const QString &text, bool centred = false);

protected:
    TReportWindow(const QString &objectName, const QString &title, QWidget *parent);

    // The area under the date band, for the window's results.
    QVBoxLayout *body() const { return m_body; }
    QTableWidget *makeGrid(const char *name, QWidget *parent);
    // The hand-off of the symbol in `column` of the grid's current row.
    void handOffRow(QTableWidget *grid, int column);

    void keyPressEvent(QKeyEvent *event) override;

private:
    QVBoxLayout *m_body;
};
