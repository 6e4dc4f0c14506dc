#pragma once

#include "client/company/propratios.h"
#include "client/core/firstshowlook.h"

#include <QDialog>

class QComboBox;
class QLabel;
class PropPicture;
struct TradeFlowNormalisers;
namespace qui {
class HotSpot;
class WaitBox;
}

// The company hub: the start page of the current company (the main window's
// current-company fields). It shows the symbol box, the report dates and the
// meetings dot, and opens every company window through its hot spots, after
// the data checks some of them need. The windows it opens register in
// prophubwindows.h.
class TpropFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TpropFrm(QWidget *parent = nullptr);
    ~TpropFrm() override;
    Q_DISABLE_COPY_MOVE(TpropFrm)

    // Controls.
    PropPicture *Image1;
    QWidget *Panel1;        // transparent, over the picture; holds the hot spots
    QComboBox *ComboBox1;   // the symbol box
    QLabel *Label5;         // the symbol handed over by the opener (never seen)
    QLabel *Label1;         // report dates
    QLabel *Label17;        // meetings dot
    qui::HotSpot *Label2;   // at a glance
    qui::HotSpot *Label3;   // price charts
    qui::HotSpot *Label4;   // profit trend
    qui::HotSpot *Label6;   // quarterly growth
    qui::HotSpot *Label7;   // monthly sales
    qui::HotSpot *Label8;   // trading flows
    qui::HotSpot *Label9;   // comparison charts
    qui::HotSpot *Label10;  // financial ratios
    qui::HotSpot *Label11;  // peers
    qui::HotSpot *Label12;  // meetings
    qui::HotSpot *Label13;  // close
    qui::HotSpot *Label14;  // market-data site
    qui::HotSpot *Label15;  // disclosure site
    qui::HotSpot *Label16;  // intrinsic value

    // The ratio matrices of the financial-ratio window (1-based, propratios.h).
    RatioNames fName;
    RatioMatrix ratio;
    RatioMatrix ratio_date;

    // The show handler (every show) and the user's pick in the symbol box.
    void FormShow();
    void ComboBox1Change();

    // Hot-spot handlers; each behaves exactly as a click on its hot spot
    // (Button200Click also while Label2 is disabled).
    void AdvGlowButton99Click(); // close
    void Button200Click();       // at a glance
    void Button4Click();         // chart kind: the chart viewer or the price charts
    void Button3Click();         // profit trend
    void Button5Click();         // quarterly growth, after its check
    void Button8Click();         // monthly sales, after its check
    void Button15Click();        // trading flows, after the pre-computation
    void Button18Click();        // comparison charts
    void Label10Click();         // ratio loader, then the financial ratios
    void Label11Click();         // peers
    void Label12Click();         // meetings of the company
    void Label14Click();         // market-data company page
    void Label15Click();         // disclosure report list
    void Label16Click();         // intrinsic value, after its check

    // The pieces, for the handlers above and for tests.
    void fillReportLine();
    void refreshMeetingsDot();
    void updateAtAGlance();
    void fillSymbolBox();
    // The data checks: true when the target window may open (a failing check
    // has shown its message).
    bool quarterlyCheck();
    bool salesCheck();
    bool intrinsicValueCheck();
    bool tradingFlowPrecompute();
    // The local data path's check: the company's exchange code, then the
    // year's range of the local trades.
    bool localTradingFlowPrecompute(qui::WaitBox &wait, const QString &bound, TradeFlowNormalisers &values);
    bool loadRatios();

    // Chart-kind dialog results.
    static constexpr int ChartKindWebPage = 1000;
    static constexpr int ChartKindPriceChart = 2000;

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void connectHotSpots();

    FirstShowLook m_look; // the hot spots', the list's and the two labels' sheets
};
