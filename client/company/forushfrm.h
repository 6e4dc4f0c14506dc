#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPieSeries;
class QPieSlice;
class QPushButton;
class QRadioButton;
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

// Monthly production and sales of the current company: the company's sales per
// fiscal month, one bar series per fiscal year (monthly and cumulative), the
// products' shares of the latest report as pies, and one line per year for a
// chosen product and measure. The hub shows it maximised.
class TforushFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TforushFrm(QWidget *parent = nullptr);
    ~TforushFrm() override;
    Q_DISABLE_COPY_MOVE(TforushFrm)

    static constexpr int kMaxYears = 10;

    QFrame *HeaderPanel;
    QLabel *Label1;            // the symbol
    qui::HotSpot *Label5;      // close
    QLabel *Label2;            // the service-company note
    QFrame *ToolPanel;
    QPushButton *Button1;      // save the picture
    QPushButton *Button2;      // chart colours
    QCheckBox *CheckBox1;      // value marks
    QCheckBox *CheckBox2;      // the grid
    QSplitter *Splitter1;
    QTableView *DBGrid1;
    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QWidget *TabSheet2;
    QWidget *TabSheet3;
    QWidget *TabSheet4;
    qchart::Chart *DBChart1;   // monthly bars
    qchart::Chart *DBChart4;   // cumulative bars
    qchart::Chart *DBChart3;   // shares in the cumulative amount
    qchart::Chart *DBChart5;   // shares in the month's amount
    qchart::Chart *DBChart2;   // product lines
    QLabel *FootLabel;         // the quarters under the monthly chart
    QRadioButton *RadioButton4;
    QRadioButton *RadioButton3;
    QComboBox *ComboBoxEx1;    // product
    QComboBox *ComboBoxEx2;    // measure (producing companies)
    QComboBox *ComboBoxEx3;    // measure (service companies)
    QRadioButton *RadioButton1;
    QRadioButton *RadioButton2;
    QComboBox *ComboBoxEx4;    // year
    QPieSeries *PieSeries1;
    QPieSeries *PieSeries2;

    // The year series, index 1..10 (0 unused).
    std::array<qchart::BarSeries *, kMaxYears + 1> MySeries{};
    std::array<qchart::BarSeries *, kMaxYears + 1> MySeries3{};
    std::array<qchart::LineSeries *, kMaxYears + 1> MySeries2{};
    int first_month = -1;
    bool tab2_changed_before = false;

    // Asks for the picture's file name; an empty name cancels. Tests answer here.
    std::function<QString()> pictureFileChooser;

    // Handlers, callable by tests.
    void FormShow();
    void buildProductPage();
    // A page, product, measure or view change: the product page is rebuilt
    // on its page; elsewhere the grid goes back to the company totals.
    void selectionChanged();
    void ComboBoxEx4Change();
    void RadioButton4Click();
    void CheckBox1Click();
    void CheckBox2Click();
    void DBGrid1TitleClick(int column);
    void Button1Click();
    void Button2Click();
    // A click on a slice of either pie.
    void sliceClicked(QPieSlice *slice);

    // The chart of the current page (page 2: the pie that is shown).
    qchart::Chart *activeChart() const;
    qdata::DataSetModel *gridModel() const { return m_grid; }
    // The fiscal year of the latest report (0 before the first showing).
    int latestYear() const { return m_latestYear; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void buildBars();
    void fillPies();
    void fillPie(QPieSeries *pie, const QString &sqlText, const char *amountField);
    void freeYearSeries();
    // Runs the product query (all years of one product) into the grid's dataset.
    void runProductQuery(const QString &product);
    void showTotalsInGrid();
    int firstYear() const;
    QWidget *buildBarPage(qchart::Chart **chart, const char *name, QLabel **foot);
    QWidget *buildPiePage();
    QWidget *buildProductPageWidgets();

    qdata::DataSetModel *m_grid;
    int m_latestYear = 0;
    int m_latestMonth = 0;
    bool m_building = false;
    QHash<QPieSlice *, QString> m_sliceProducts;
};
