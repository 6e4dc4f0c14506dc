#pragma once

#include <functional>

class QDialog;

// The company windows that the hub opens. Each window registers itself when it
// is constructed (one line: `registerHubWindow(HubWindow::Ttm, this);`), so
// the hub needs none of their headers; a window that is not registered yet
// makes its hot spot run its checks and then do nothing. The registration
// lasts as long as the window lives.
//
// The dataset events read the state of two of them: the intrinsic-value
// window's showing state (the trade sums) and the meetings window's controls
// `ComboBox1`, `Edit1` and `ComboBoxEx1`, found by object name (the meetings
// filter).
enum class HubWindow {
    AtAGlance,     // companyInfo3Frm, modal
    ChartKind,     // chartTypeFrm, modal; result 1000 or 2000
    PriceChart,    // the price-chart window, opened for chart-kind result 2000
    Ttm,           // TttmFrm, maximised
    Canslim,       // TcanslimFrm, maximised
    Forush,        // TforushFrm, maximised
    InsInd,        // TInsIndFrm, maximised (its period box is `ComboBox3`)
    TtmPrice,      // TTtmPriceFrm, maximised
    FinanceRatio,  // financeRatioFrm, modal, not closed first
    Majma,         // TmajmaFrm, modal, not closed first (`ComboBox1`, `Panel1`)
    Nav,           // TNAVFrm, maximised
};

void registerHubWindow(HubWindow which, QDialog *window);
QDialog *hubWindow(HubWindow which);   // nullptr when not registered or gone
bool hubWindowShowing(HubWindow which);

// The peer comparison's own hot-spot handler (the peers request and its
// window); the hub's `Label11` runs it.
void registerPeersAction(std::function<void()> action);
const std::function<void()> &peersAction();
