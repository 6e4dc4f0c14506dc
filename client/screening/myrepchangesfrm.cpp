/*
 * Shows the report arrivals of the watch list's symbols in a four-column string grid: symbol,
 * report type, report date and arrival text. The window runs no query itself. Its show button
 * passes the chosen range to the watch-list window's myQuarvelUpdates, which empties this grid
 * through layoutGrid(0) and, when it finds anything, calls fillGrid with the result. While the
 * window is visible, the company filter reads namadRep through a registered key; the destructor
 * removes that key and clears the global pointer.
 */
#include "client/screening/myrepchangesfrm.h"

#include "client/core/forms.h"
#include "client/screening/companyfilterkeys.h"
#include "client/screening/myquarvelfrm.h"
#include "client/screening/reportarrivals.h"

#include <QShowEvent>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QStringList &titles()
{
    static const QStringList list = {QStringLiteral("نام نماد"), QStringLiteral("نوع گزارش"),
                                     QStringLiteral("تاریخ گزارش"), QStringLiteral("تاریخ دریافت")};
    return list;
}

const QList<int> kWidths = {150, 150, 150, 150};

} // namespace

TmyRepChangesFrm::TmyRepChangesFrm(QWidget *parent)
    : TReportWindow(QStringLiteral("myRepChangesFrm"),
                    QStringLiteral("گزارش های دریافتی ماهانه و میاندوره ای Tessavar من"), parent)
{
    AdvStringGrid1 = makeGrid("AdvStringGrid1", this);
    body()->addWidget(AdvStringGrid1);
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, [this] { AdvStringGrid1DblClick(); });
    // One empty row, so the titles show before any search has run.
    layoutGrid(1);

    companyfilter::registerFilterKey(
        companyfilter::FilterKeyWindow::OwnReportArrivals, [this] { return isVisible(); },
        [this] { return namadRep; });
}

TmyRepChangesFrm::~TmyRepChangesFrm()
{
    companyfilter::unregisterFilterKey(companyfilter::FilterKeyWindow::OwnReportArrivals);
    // The global pointer is cleared only when it points at this window, so destroying another
    // instance leaves a live one reachable.
    if (myRepChangesFrm == this)
        myRepChangesFrm = nullptr;
}

void TmyRepChangesFrm::showEvent(QShowEvent *event)
{
    TReportWindow::showEvent(event);
    // A spontaneous show, such as a restore from minimized, skips FormShow, so the dates and the
    // emptied grid are reset only when the program shows the window.
    if (!event->spontaneous())
        FormShow();
}

void TmyRepChangesFrm::FormShow()
{
    setDatesToToday();
    layoutGrid(1);
}

void TmyRepChangesFrm::layoutGrid(int rows)
{
    TReportWindow::layoutGrid(AdvStringGrid1, titles(), kWidths, rows);
}

void TmyRepChangesFrm::fillGrid(const reports::ListReports &found)
{
    // The rows are sized first. The shared counter then runs through both lists, so with 3 monthly
    // and 2 interim arrivals the monthly ones fill rows 0 to 2 and the interim ones rows 3 and 4.
    layoutGrid(found.count());
    int row = 0;
    auto put = [this, &row](const QList<reports::Arrival> &list, const QString &type) {
        for (const reports::Arrival &a : list) {
            setCell(AdvStringGrid1, row, 0, a.namad);
            setCell(AdvStringGrid1, row, 1, type);
            setCell(AdvStringGrid1, row, 2, a.reportDate);
            setCell(AdvStringGrid1, row, 3, a.arrivalText);
            ++row;
        }
    };
    put(found.monthly, reports::monthlyTypeText());
    put(found.interim, reports::interimTypeTextOfList());
}

void TmyRepChangesFrm::Button1Click()
{
    // Without the watch-list window the button does nothing.
    const Range r = showRange();
    if (myQuarvelFrm)
        myQuarvelFrm->myQuarvelUpdates(r.fromDate, r.toDate);
}

void TmyRepChangesFrm::AdvStringGrid1DblClick()
{
    // Column 0 holds the symbol.
    handOffRow(AdvStringGrid1, 0);
}
