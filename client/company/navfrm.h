#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QSplitter;
class QTableView;

namespace qchart {
class BarSeries;
class Chart;
class LineSeries;
}
namespace qdata {
class DataSetModel;
}
namespace qui {
class HotSpot;
}

// The intrinsic value per share of the current company, day by day, as a line
// over the closing and adjusted prices as bars, for a chosen span. The hub
// shows it maximised after its own checks.
class TNAVFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TNAVFrm(QWidget *parent = nullptr);
    ~TNAVFrm() override;
    Q_DISABLE_COPY_MOVE(TNAVFrm)

    QFrame *HeaderPanel;
    QLabel *Label1;            // the symbol
    qui::HotSpot *Label5;      // close
    QFrame *ToolPanel;
    QPushButton *Button2;      // chart colours
    QPushButton *Button1;      // save the picture
    QComboBox *ComboBox3;      // the span
    QCheckBox *CheckBox5;      // the grid
    QSplitter *Splitter1;
    QTableView *DBGrid1;
    qchart::Chart *DBChart1;
    qchart::LineSeries *Series1;   // ارزش ذاتی سهام
    qchart::BarSeries *Series2;    // قیمت پایانی
    qchart::BarSeries *Series3;    // قیمت تعدیل شده

    // Asks for the picture's file name; an empty name cancels. Tests answer here.
    std::function<QString()> pictureFileChooser;

    // Handlers, callable by tests.
    void FormShow();
    void CheckBox5Click();
    void DBGrid1TitleClick(int column);
    void Button1Click();
    void Button2Click();

    qdata::DataSetModel *gridModel() const { return m_grid; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void fill();

    qdata::DataSetModel *m_grid;
};
