#pragma once

#include "client/screening/companyhandoff.h"

#include <QDialog>
#include <QString>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QTableWidget;
namespace qui {
class HotSpot;
}

// The peer comparison: the current company beside the other companies of its
// industry, from the company-data service (group 0). From a row's menu the
// user opens one of the hub's windows for that peer; when the window closes,
// the hub's company is the current company again. Each fill keeps a copy of
// the grid as a workbook in the data folder.
class Tcom_DiffFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit Tcom_DiffFrm(QWidget *parent = nullptr);
    ~Tcom_DiffFrm() override;
    Q_DISABLE_COPY_MOVE(Tcom_DiffFrm)

    QString mainNamad;     // the hub's symbol when the window opened
    QString selectNamad;   // the picked row's symbol: the company list's key while this window shows

    // Controls.
    QFrame *HeaderPanel;
    QLabel *Label1;              // symbol and industry
    qui::HotSpot *Label5;        // close
    QTableWidget *AdvStringGrid1;
    QMenu *PopupMenu1;
    QAction *N1, *N2, *N3, *N4, *N5, *N6, *N7;

    // The hub's peers hot spot: the request, the fill, the window. A value of
    // the company's own row that must be a number and is not one stops it
    // before the window opens (raised to the caller).
    void peersRequest();
    // Fills the grid from a reply; false when the reply was refused (its
    // message shown). Raises EConvertError from the company's own row.
    bool SetGrid(const QString &st);
    // A peer's action: the row `selectNamad` becomes the current company and
    // the hub handler of the action word runs for it.
    void openProp(const QString &action);
    // What a double click on a grid row does (also Enter on the current row).
    void rowChosen(int row, const QPoint &globalPos);

    // The hub's company, kept while the window shows its peers.
    CurrentCompany savedCompany() const { return m_saved; }

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void restoreHubCompany();
    void sortByColumn(int column);

    CurrentCompany m_saved;
    QString m_savedLabel5;
    bool m_holdsHubCompany = false;
    int m_sortColumn = 9;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};
