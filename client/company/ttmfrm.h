#pragma once

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;

namespace qchart {
class Chart;
class LineSeries;
class Series;
}
namespace qdata {
class DataSet;
class DataSetModel;
}
namespace qui {
class HotSpot;
}

// The trailing-twelve-month profit trend of the current company: one line,
// quarter by quarter, from the quarterly dataset, with an optional grid of the
// same rows. The hub shows it maximised.
class TttmFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TttmFrm(QWidget *parent = nullptr);
    ~TttmFrm() override;
    Q_DISABLE_COPY_MOVE(TttmFrm)

    QFrame *HeaderPanel;
    QLabel *Label1;           // the symbol
    qui::HotSpot *Label5;     // close
    QFrame *ToolPanel;
    QPushButton *Button1;     // save the picture
    QPushButton *Button2;     // chart colours
    QCheckBox *CheckBox1;     // value marks
    QCheckBox *CheckBox2;     // the grid
    QSplitter *Splitter1;
    qchart::Chart *DBChart1;
    QTableView *DBGrid1;
    qchart::LineSeries *Series1;

    // Index of the point under the pointer when the hint was last computed,
    // -1 when none.
    int ii = 0;

    // Asks for the picture's file name; an empty name cancels. Tests answer here.
    std::function<QString()> pictureFileChooser;

    // Handlers, callable by tests.
    void FormShow();
    void Button1Click();
    void Button2Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void DBGrid1TitleClick(int column);
    // The pointer moved onto point `index` (-1: off every point).
    void DBChart1Hover(int index);

    // The line from the dataset's rows in their current order.
    void fillChart();
    // The hint of point `index`: the change to the next quarter's TTM, or
    // nothing when it cannot be computed (no next row, a zero or non-number).
    std::optional<QString> hintFor(int index) const;

    qdata::DataSetModel *gridModel() const { return m_grid; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fitGridWidth();
    qdata::DataSet *rows() const;

    qdata::DataSetModel *m_grid;
};
