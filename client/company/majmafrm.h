#pragma once

#include "client/core/excelsavedialog.h"
#include "client/core/firstshowlook.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTableView;
class MajmaGridDelegate;

namespace qdata {
class DataSet;
class DataSetModel;
}
namespace qui {
class HotSpot;
}

// The shareholder meetings: symbol, date, time and subject of each meeting,
// its agenda, links to its notice document and web page, and a spreadsheet
// export. Opened from the main window (every company's meetings from today on,
// with the symbol search and the date choice; the window loads its own rows)
// or from the hub (the hub loads the company's meetings and shows ComboBox1
// instead of the filter bar). The rows are those of the server data module's
// meetings dataset; its filter reads ComboBox1, Edit1 and ComboBoxEx1.
class TmajmaFrm final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TmajmaFrm)

public:
    explicit TmajmaFrm(QWidget *parent = nullptr);
    ~TmajmaFrm() override;

    // Header.
    qui::HotSpot *Label5;       // close
    qui::HotSpot *Label12;      // spreadsheet export
    QLabel *Image7;             // the grid's document picture (hidden)
    QLabel *Image2;             // the grid's web-page picture (hidden)
    // Which meetings: all, or from today on (hub mode).
    QComboBox *ComboBox1;
    // The filter bar (main-window mode).
    QFrame *Panel1;
    QLineEdit *Edit1;           // symbol search
    QComboBox *ComboBoxEx1;     // date choice
    QTableView *DBGrid1;
    QSplitter *Splitter1;
    QFrame *Panel2;             // "دستور جلسه"
    QPlainTextEdit *DBMemo1;    // the agenda of the current row
    ExcelSaveDialog SaveDialog;

    // The grid's columns.
    static constexpr int DocumentColumn = 4;
    static constexpr int PageColumn = 5;
    static constexpr int ColumnCount = 6;

    // The export's file name; an empty name cancels. Runs SaveDialog unless
    // replaced (tests answer here).
    std::function<QString()> exportFileChooser;
    // Today's date-time (days since 1899-12-30): the program's time from the
    // start-up. Tests replace it.
    std::function<double()> today;

    // Handlers, callable by tests.
    void FormShow();
    // The main-window mode's loading step: every meeting from today on.
    void loadMeetings();
    void ComboBox1Change();
    void Edit1Change();
    void ComboBoxEx1Change();
    // A click on a cell of the current row: the icon columns open their link.
    void DBGrid1CellClick(int row, int column);
    void DBGrid1TitleClick(int column);
    void Label12Click();

    qint64 todayDayNumber() const;

    qdata::DataSetModel *gridModel() const { return m_model; }

    // Every way out of the window empties the search texts: the meetings
    // filter reads them also for the hub's meetings dot.
    void done(int result) override;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    static qdata::DataSet *meetings();
    void bindGrid();
    void refreshFilter();
    void refreshMemo();
    QString exportPath();

    qdata::DataSetModel *m_model;
    MajmaGridDelegate *m_delegate;
    bool m_bound = false;
    bool m_inSearch = false;
    FirstShowLook m_look; // the header's and the filter bar's sheets
};
