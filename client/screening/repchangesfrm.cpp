/*
 * Lists the companies whose latest monthly report or interim statements arrived within a chosen
 * range, one tab per kind. Button1Click takes the range from TReportWindow's showRange, and
 * repUpdates fills the interim grid and then the monthly grid through fillKind. fillKind queries
 * the company dataset, keeps the matching rows with reports::arrivals and closes the dataset
 * again. Each explicit show resets the range to today and opens the first tab, then queries at
 * once. While the window is visible, its filter key returns namadRep.
 */
#include "client/screening/repchangesfrm.h"

#include "client/core/chainopen.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/screening/companyfilterkeys.h"
#include "client/screening/reportarrivals.h"
#include "common/statements.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/waitbox.h"

#include <QApplication>
#include <QShowEvent>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QStringList &titles()
{
    static const QStringList list = {QStringLiteral("ردیف"), QStringLiteral("نام نماد"), QStringLiteral("نوع گزارش"),
                                     QStringLiteral("تاریخ گزارش"), QStringLiteral("تاریخ دریافت")};
    return list;
}

// One width per title, in title order.
const QList<int> kWidths = {50, 100, 200, 150, 150};

// One kind of report into its grid: the query, the message when nothing
// arrived, and one numbered row per arrival.
void fillKind(QTableWidget *grid, reports::Kind kind, const QString &fromDate, const QString &toDate)
{
    // The server module must exist here; repUpdates checks it before calling.
    TDmServer &dm = *DmServer;
    const bool monthly = kind == reports::Kind::Monthly;
    openChain(dm.comClientDataSet, dm.comServerMethod,
              monthly ? Statements::CompaniesMonthReports : Statements::CompaniesSeasonReports,
              {{QStringLiteral("upd1"), fromDate}, {QStringLiteral("upd2"), toDate}});
    // An empty result shows a message, yet the grid is still laid out below with its titles and
    // one empty row.
    if (dm.comClientDataSet.IsEmpty())
        qui::showInformation(monthly
                                 ? QStringLiteral("گزارش عملکرد ماهانه در بازه تاریخی مورد نظر پیدا نشد.        ")
                                 : QStringLiteral("گزارش صورتهای مالی میاندوره ای در بازه تاریخی مورد نظر پیدا نشد.        "));
    const QList<reports::Arrival> found =
        reports::arrivals(dm.comClientDataSet, kind, fromDate.toLongLong(), toDate.toLongLong());
    const QString type = monthly ? reports::monthlyTypeText() : reports::interimTypeText();
    // At least one row is kept, so an empty result still shows the column titles.
    TReportWindow::layoutGrid(grid, titles(), kWidths, qMax(1, int(found.size())));
    for (int n = 0; n < found.size(); ++n) {
        // Rows are numbered from 1 in the first column.
        TReportWindow::setCell(grid, n, 0, QString::number(n + 1), true);
        TReportWindow::setCell(grid, n, 1, found[n].namad);
        TReportWindow::setCell(grid, n, 2, type);
        TReportWindow::setCell(grid, n, 3, found[n].reportDate);
        TReportWindow::setCell(grid, n, 4, found[n].arrivalText);
    }
    // The dataset is closed after reading, because the next fillKind call reopens the same
    // comClientDataSet with another statement.
    dm.comClientDataSet.Close();
}

} // namespace

TrepChangesFrm::TrepChangesFrm(QWidget *parent)
    : TReportWindow(QStringLiteral("repChangesFrm"),
                    QStringLiteral("گزارش های عملکرد ماهانه و صورتهای مالی میاندوره ای"), parent)
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    AdvStringGrid1 = makeGrid("AdvStringGrid1", TabSheet1);
    AdvStringGrid2 = makeGrid("AdvStringGrid2", TabSheet2);
    // Each grid's double click passes its own grid, so one handler serves both tabs.
    for (auto [sheet, grid] : {std::pair{TabSheet1, AdvStringGrid1}, std::pair{TabSheet2, AdvStringGrid2}}) {
        auto *l = new QVBoxLayout(sheet);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(grid);
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this, grid] { AdvStringGrid1DblClick(grid); });
    }
    PageControl1->addTab(TabSheet1, QStringLiteral("گزارشات عملکرد ماهانه"));
    PageControl1->addTab(TabSheet2, QStringLiteral("صورتهای مالی میاندوره ای"));
    body()->addWidget(PageControl1);
    layoutGrids();

    companyfilter::registerFilterKey(
        companyfilter::FilterKeyWindow::ReportArrivals, [this] { return isVisible(); }, [this] { return namadRep; });
}

TrepChangesFrm::~TrepChangesFrm()
{
    companyfilter::unregisterFilterKey(companyfilter::FilterKeyWindow::ReportArrivals);
    // The global pointer is cleared only when it still refers to this window.
    if (repChangesFrm == this)
        repChangesFrm = nullptr;
}

void TrepChangesFrm::layoutGrids()
{
    for (QTableWidget *grid : {AdvStringGrid1, AdvStringGrid2})
        layoutGrid(grid, titles(), kWidths, 1);
}

void TrepChangesFrm::showEvent(QShowEvent *event)
{
    TReportWindow::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TrepChangesFrm::FormShow()
{
    // Dates and empty grids are reset before the query, so a failed or empty query does not leave
    // the previous results showing.
    setDatesToToday();
    layoutGrids();
    PageControl1->setCurrentWidget(TabSheet1);
    Button1Click();
}

void TrepChangesFrm::Button1Click()
{
    const Range r = showRange();
    repUpdates(r.fromDate, r.toDate);
}

void TrepChangesFrm::repUpdates(const QString &fromDate, const QString &toDate)
{
    if (!DmServer)
        return;
    qui::WaitBox wait;
    QApplication::processEvents();
    // The interim grid is filled before the monthly grid, and each fill opens and closes the
    // shared dataset on its own.
    fillKind(AdvStringGrid2, reports::Kind::Interim, fromDate, toDate);
    fillKind(AdvStringGrid1, reports::Kind::Monthly, fromDate, toDate);
}

void TrepChangesFrm::AdvStringGrid1DblClick(QTableWidget *grid)
{
    // Column 1 holds the symbol in both grids.
    handOffRow(grid, 1);
}
