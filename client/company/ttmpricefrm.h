#pragma once

#include "client/company/ttmpricecalc.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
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

// The comparison charts of the current company: its closing price, adjusted
// price, TTM profit, the overall, industry and equal-weight indices and its
// P/E and P/S over the last year (or two), every series but the closing price
// mapped onto the closing price's range. The hub shows it maximised; each
// show loads everything from the server. Today is the computer's clock.
class TTtmPriceFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TTtmPriceFrm(QWidget *parent = nullptr);
    ~TTtmPriceFrm() override;
    Q_DISABLE_COPY_MOVE(TTtmPriceFrm)

    QFrame *HeaderPanel;
    QLabel *Label1;            // the symbol
    qui::HotSpot *Label5;      // close
    QFrame *ToolPanel;
    QCheckBox *CheckBox4;      // the tables
    QCheckBox *CheckBox1;      // value marks
    QComboBox *ComboBox1;      // which price carries the marks: 0 adjusted, 1 unadjusted
    QPushButton *Button1;      // save the picture
    QPushButton *Button2;      // chart colours
    // The strip's second row, below its height and so never seen: the series
    // boxes, the industry and the span list.
    QWidget *SeriesRow;
    QCheckBox *CheckBox2;      // profit
    QCheckBox *CheckBox3;      // unadjusted price
    QCheckBox *CheckBox8;      // adjusted price
    QCheckBox *CheckBox5;      // overall index
    QCheckBox *CheckBox7;      // equal-weight index
    QCheckBox *CheckBox6;      // industry index (shown only when it has rows)
    QLabel *Label3;            // "(industry)"
    QComboBox *ComboBox4;      // span: 0 one year, 1 two years
    QSplitter *Splitter1;
    qchart::Chart *DBChart1;
    QLabel *Label2;            // the note on the common scale
    QTabWidget *PageControl1;  // the tables
    QTableView *DBGrid1;       // prices
    QTableView *DBGrid2;       // profit
    qchart::LineSeries *Series1;   // unadjusted price
    qchart::LineSeries *Series2;   // profit (TTM)
    qchart::LineSeries *Series3;   // overall index
    qchart::LineSeries *Series4;   // industry index
    qchart::LineSeries *Series5;   // equal-weight index
    qchart::LineSeries *Series6;   // adjusted price
    qchart::LineSeries *Series7;   // P/E
    qchart::LineSeries *Series8;   // P/S

    std::array<qchart::LineSeries *, 8> series() const
    {
        return {Series1, Series2, Series3, Series4, Series5, Series6, Series7, Series8};
    }

    // The ranges of the last load.
    double max_p = 0;
    double min_p = 0;
    ttmprice::Range tadil;
    ttmprice::Range pe;
    ttmprice::Range ps;
    ttmprice::Range ttm;
    ttmprice::Range shakhes;   // of the last index loaded
    // The adjusted prices as stored, one per point of the adjusted series.
    QStringList TadilMark;

    // Asks for the picture's file name; an empty name cancels. Tests answer here.
    std::function<QString()> pictureFileChooser;

    // The load: every query and every series (the show event runs it).
    void load();

    // Handlers, callable by tests.
    void FormShow();
    void ComboBox4Change();
    void CheckBox1Click();       // also the marks list and the end of a load
    void SeriesBoxClick();
    void CheckBox4Click();
    void DBGrid1TitleClick(int column);
    void Button1Click();
    void Button2Click();

    qdata::DataSetModel *priceGrid() const { return m_prices; }
    qdata::DataSetModel *profitGrid() const { return m_profit; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool loadReferenceRange(qint64 bound);
    void drawTrades(qdata::DataSet &trades);
    void drawProfit(qint64 bound);
    // Loads one index and draws it on `line`; returns its row count.
    int drawIndex(const QString &name, qint64 bound, qchart::LineSeries *line);
    void closeLater();

    qdata::DataSetModel *m_prices;
    qdata::DataSetModel *m_profit;
};
