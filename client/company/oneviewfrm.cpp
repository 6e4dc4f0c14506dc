/*
 * Registers itself as the hub's price chart entry. When run through exec(), it copies the
 * chart-kind dialog's price choice into the chart window, refills its table and chart, and shows
 * it maximised and modal, returning that window's result.
 */
#include "client/company/oneviewfrm.h"

#include "client/company/charttypefrm.h"
#include "client/company/prophubwindows.h"
#include "client/company/tsechartfrm.h"
#include "client/core/forms.h"
#include "platform/ui/modal.h"

#include <QComboBox>
#include <QSignalBlocker>

ToneViewFrm::ToneViewFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("oneViewFrm"));
    registerHubWindow(HubWindow::PriceChart, this);
}

ToneViewFrm::~ToneViewFrm() = default;

int ToneViewFrm::Button1Click(QWidget *)
{
    // Without a price chart window nothing opens and the caller gets Rejected.
    TtseChartFrm *chart = tseChartFrm;
    if (!chart)
        return QDialog::Rejected;
    if (chartTypeFrm) {
        // The dialog's choice wins at every opening, without a change event.
        const QSignalBlocker quiet(chart->ComboBox2);
        chart->ComboBox2->setCurrentIndex(chartTypeFrm->ComboBox2->currentIndex());
    }
    chart->setTable();
    chart->build_chart();
    chart->setWindowState(chart->windowState() | Qt::WindowMaximized);
    return qui::showModal(chart);
}

int ToneViewFrm::exec()
{
    return Button1Click(parentWidget());
}
