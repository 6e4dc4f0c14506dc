#pragma once

#include "client/core/excelsavedialog.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;
class BasketGridDelegate;

namespace qdata {
class DataSet;
class DataSetModel;
}
namespace qui {
class HotSpot;
}

// The watch list "Tessavar من": the user's own symbols in their order, with the
// company name and the screening marks of each. The list lives in the server
// data module's in-memory table and in "Basket.ini" in the data folder.
class TmyQuarvelFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TmyQuarvelFrm(QWidget *parent = nullptr);
    ~TmyQuarvelFrm() override;
    Q_DISABLE_COPY_MOVE(TmyQuarvelFrm)

    // Every symbol of the list enclosed in commas (",A,B,"); "," for an empty
    // list, empty before the first rebuild. Other windows read it to mark members.
    QString namads;
    // Font steps taken up (positive) or down (negative) in the grid.
    int zoom1 = 0;
    // Set once the start-up restore has filled the list table. Until then no
    // save and no close writes "Basket.ini": an unfilled table would replace
    // the user's list with an empty one.
    bool basketRestored = false;

    // Kept for the list's report search.
    QStringList mahane_changes;
    QStringList fasli_changes;
    QStringList mahane_changes_rep;
    QStringList fasli_changes_rep;
    QStringList mahane_changes_upd;
    QStringList fasli_changes_upd;

    // Controls.
    QFrame *TitlePanel;
    QLabel *Label1;
    qui::HotSpot *Label5;
    QFrame *ToolPanel;
    qui::HotSpot *Label8;
    qui::HotSpot *Label6;
    qui::HotSpot *Label10;
    qui::HotSpot *Label11;
    qui::HotSpot *Label12;
    qui::HotSpot *Label13;
    QLineEdit *Edit1;
    QTableView *DBGrid1;
    QFrame *RightPanel;
    QPushButton *BitBtn7;
    QPushButton *BitBtn8;
    QLabel *Label2;
    QMenu *PopupMenu1;
    ExcelSaveDialog SaveDialog;

    // Asks for the export's file name; an empty name cancels. Runs SaveDialog
    // unless replaced (tests answer here).
    std::function<QString()> exportFileChooser;

    // Removes rows without a symbol and writes "Basket.ini" (nothing before the
    // start-up restore); a failure raises QuarvelError.
    void Save_Basket();
    // The membership string from the list's rows.
    void rebuildNamads();

    // The list's report search: the reports of the list's symbols that
    // arrived between two Unix times (decimal texts), into the list's report
    // window and the bottom label; the list is saved afterwards.
    void myQuarvelUpdates(const QString &fromDate, const QString &toDate);

    // The start-up restore of the list from the data folder. False when the
    // list file cannot be read or written: the program cannot keep the list.
    bool restoreAtStart(const std::function<void()> &afterRead = {});

    // Handlers, callable by tests.
    void FormShow();
    void BitBtn1Click();   // move up
    void BitBtn2Click();   // move down
    void BitBtn3Click();   // delete the selected rows
    void BitBtn4Click();   // report list of the symbols
    void BitBtn5Click();   // delete all
    void BitBtn6Click();   // spreadsheet export
    void BitBtn7Click();   // grid font larger
    void BitBtn8Click();   // grid font smaller
    void N1Click();        // select every row
    void Edit1Change();
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();

    // The grid's columns: 0 row number, 1 symbol ... 16 P/NAV.
    static constexpr int ColumnCount = 17;

    // Gives the grid its columns, font, headers and widths (the window's grid is
    // set up once, in the constructor).
    static void setUpGrid(QTableView *grid, qdata::DataSetModel *model, BasketGridDelegate *delegate);

    // Every close writes "Basket.ini" in the order shown.
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    qdata::DataSet &table() const;
    QString folder() const;
    void move(bool up);
    // Handles the keys that the window sees before its controls; true when used.
    bool previewKey(QKeyEvent *event);
    void selectCurrentRowOnly();
    void fitFontButtons();

    qdata::DataSetModel *m_model;
    BasketGridDelegate *m_delegate;
    bool m_inSearch = false;
};
