#pragma once

#include "client/screening/tessavarexport.h"
#include "client/screening/tessavarmarks.h"

#include "common/tessavarsql.h"
#include "platform/remote/callahead.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTableView;
class QTimer;
class TessavarGridDelegate;
class TessavarHeaderView;
class TessavarPanel;

namespace qdata {
class DataSet;
class DataSetModel;
}
namespace qui {
class HotSpot;
}

// The screening window: the criteria panel, the market and industry strip, and
// the grid of the screening dataset with a mark per criterion. Applying the
// criteria sends the screening query to the server; the market, industry and
// adjustment boxes filter the rows on the client without a new query.
class TQuarvelFrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TQuarvelFrm)

public:
    explicit TQuarvelFrm(QWidget *parent = nullptr);
    ~TQuarvelFrm() override;

    // Criteria panel.
    TessavarPanel *AdvPanel1;
    QCheckBox *CheckBox1;      // TTM growth
    QCheckBox *CheckBox2;      // best TTM performance
    QSpinBox *SpinEdit3;       // TTM threshold
    QCheckBox *CheckBox3;      // quarterly growth
    QRadioButton *RadioButton3;
    QRadioButton *RadioButton4;
    QRadioButton *RadioButton5;
    QRadioButton *RadioButton6;
    QSpinBox *SpinEdit1;       // quarterly growth threshold
    QCheckBox *CheckBox4;      // best quarterly growth of the year
    QCheckBox *CheckBox5;      // total-sales growth
    QSpinBox *SpinEdit4;       // total-sales threshold
    QCheckBox *CheckBox6;      // sales price growth
    QRadioButton *RadioButton1; // one period
    QRadioButton *RadioButton2; // the products that make up SpinEdit2 percent of sales
    QSpinBox *SpinEdit2;
    QCheckBox *CheckBox11;     // sales volume growth
    QSpinBox *SpinEdit5;       // sales volume threshold
    QCheckBox *CheckBox15;     // P/NAV criterion
    QSlider *TrackBar1;        // P/NAV limit: 200 minus the position
    QLabel *Label1;
    qui::HotSpot *Label14;     // apply
    qui::HotSpot *Label10;     // reset

    // Header strip.
    QCheckBox *CheckBox7;      // "بورس"
    QCheckBox *CheckBox8;      // "فرابورس"
    QCheckBox *CheckBox9;      // "پايه"
    QComboBox *ComboBoxEx1;    // industry
    QCheckBox *CheckBox12;     // keep companies whose adjustment is not judgeable
    QCheckBox *CheckBox14;     // with CheckBox12: leave out company type "5"
    QLineEdit *Edit1;          // symbol search
    QLabel *Label5;            // rows shown
    qui::HotSpot *Label16;     // add to the watch list

    // Title strip.
    qui::HotSpot *Label12;     // export
    qui::HotSpot *Label13;     // two-date comparison
    qui::HotSpot *Label11;     // close

    // Grid and zoom.
    QTableView *DBGrid1;
    QPushButton *BitBtn1;      // font one point larger
    QPushButton *BitBtn3;      // font one point smaller
    QMenu *PopupMenu1;
    QTimer *Timer1;

    // The zoom step counter: +1 per step up, -1 per step down.
    int zoomSteps() const { return m_zoomSteps; }

    // Operations.
    void Button1Click();       // apply
    void refreshGrid();
    // The screening query's pairs for `condition` on the server path.
    QList<ParamPair> serverQueryPairs(const QString &condition) const;
    // Sends the query that refreshGrid() is about to make on the server path.
    qremote::CallAhead startServerQuery() const;
    // The local data path: the screening condition on the local table, and
    // the rows read again after a change of the period choice.
    void refreshLocal(const QString &condition);
    void periodChoiceClick();
    void setCombobox();
    void Label10Click();       // reset
    void Label12Click();       // export
    void Label13Click();       // two-date comparison, then apply again
    void Label16Click();       // add the selected symbols to the watch list
    void BitBtn1Click();
    void BitBtn3Click();
    void selectAllSymbols();
    void FormShow();
    bool GridClickIsOnTitle() const;
    void DBGrid1DblClick();
    void titleClick(int column);
    void searchSymbol();

    // The settings the dataset events read.
    tessavar::MarkSettings markSettings() const;
    tessavar::FilterSettings filterSettings() const;
    // The builder's inputs and the thresholds that travel as parameters.
    TessavarCriteria criteria() const;
    TessavarThresholds thresholds() const;
    // SpinEdit2 as the column suffix: one of "10", "20" ... "100".
    QString multiPrdPercentText() const;
    tessavar::ExportCriteria exportCriteria() const;

    // The model and delegate behind DBGrid1.
    qdata::DataSetModel *gridModel() const { return m_model; }
    TessavarGridDelegate *gridDelegate() const { return m_delegate; }

    // The export's file name: the save dialog, replaceable by tests. An empty
    // name means the user cancelled.
    std::function<QString()> chooseExportPath;
    // Today's date-time (days since 1899-12-30) for the export's title.
    std::function<double()> today;

    // The screening dataset, null while the server data module does not exist.
    static qdata::DataSet *screeningDataSet();

    // Grid font limits.
    static constexpr int MinGridFont = 7;
    static constexpr int MaxGridFont = 20;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildTitleStrip();
    QWidget *buildCriteriaPanel();
    QWidget *buildHeaderStrip();
    QWidget *buildGridArea();
    void configureGrid();
    void bindGrid();
    void connectControls();
    void enablingRules();
    void marketBoxClick();
    void industryChange();
    void refreshFilter();
    void selectCurrentRow();
    void setIndustryItem0();
    void setGridFont(int pointSize);
    void layoutZoomStrip();
    QString saveDialogPath();
    void handOff();

    QWidget *m_zoomStrip = nullptr;
    qdata::DataSetModel *m_model = nullptr;
    TessavarGridDelegate *m_delegate = nullptr;
    TessavarHeaderView *m_header = nullptr;
    int m_zoomSteps = 0;
    bool m_searching = false;
};
