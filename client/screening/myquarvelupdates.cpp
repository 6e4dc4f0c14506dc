// The watch list's report search (a method of the watch-list window): the
// reports of the list's symbols that arrived within a range, shown in the
// list's report window and counted in the watch list's bottom label.
#include "client/screening/myquarvelfrm.h"

#include "client/core/chainopen.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/screening/basketlist.h"
#include "client/screening/myrepchangesfrm.h"
#include "client/screening/reportarrivals.h"
#include "common/statements.h"
#include "platform/ui/waitbox.h"

#include <QApplication>
#include <QLabel>

void TmyQuarvelFrm::myQuarvelUpdates(const QString &fromDate, const QString &toDate)
{
    if (!DmServer)
        return;
    TDmServer &dm = *DmServer;
    reports::ListReports found;
    {
        qui::WaitBox wait(QStringLiteral("در حال بازسازی Tessavar شما، لطفا اندکی صبر کنید.          "));
        QApplication::processEvents();
        if (myRepChangesFrm)
            myRepChangesFrm->layoutGrid(0);

        qdata::DataSet &basket = table();
        if (!basket.Active())
            basket.Open();
        for (QStringList *list : {&mahane_changes, &mahane_changes_rep, &mahane_changes_upd, &fasli_changes,
                                  &fasli_changes_rep, &fasli_changes_upd})
            list->clear();
        Basket::removeEmptyRows(basket, false);

        openChain(dm.comClientDataSet, dm.comServerMethod, Statements::CompaniesAllReports,
                  {{QStringLiteral("upd1"), fromDate}, {QStringLiteral("upd2"), toDate}});
        found = reports::listReports(Basket::symbols(basket), dm.comClientDataSet, fromDate.toLongLong(),
                                     toDate.toLongLong());
        for (const reports::Arrival &a : std::as_const(found.monthly)) {
            mahane_changes << a.namad;
            mahane_changes_rep << a.reportDate;
            mahane_changes_upd << a.arrivalText;
        }
        for (const reports::Arrival &a : std::as_const(found.interim)) {
            fasli_changes << a.namad;
            fasli_changes_rep << a.reportDate;
            fasli_changes_upd << a.arrivalText;
        }

        Label2->setVisible(found.count() > 0);
        if (found.count() > 0)
            Label2->setText(reports::listReportsLine(found.count()));
        // The list is written through its safe save (a new file checked
        // before it replaces the old one).
        Save_Basket();
    }
    if (found.count() > 0 && myRepChangesFrm)
        myRepChangesFrm->fillGrid(found);
}
