/*
 * Builds the company hub, a fixed-size right-to-left dialog whose background picture is covered by
 * a transparent panel holding clickable hot spots, a symbol box and status labels. Each hot spot
 * is wired to a handler that may first run a data check or pre-load through the server data
 * module, then opens a window taken from the hub registry, modally or through its exec(). The
 * current company lives in the main window's fields: showing the hub and picking a symbol both
 * write namad_name there and refresh the report line, the at-a-glance availability and the
 * meetings dot. An event filter on the symbol box and its list rewrites typed letters and drops
 * the list open as the user types.
 */
#include "client/company/propfrm.h"

#include "client/company/chartviewerstart.h"
#include "client/company/prophubwindows.h"
#include "client/company/proppicture.h"
#include "client/company/propqueries.h"
#include "client/company/propreport.h"
#include "client/company/proptradeflow.h"
#include "client/company/propweb.h"
#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/screening/companyhandoff.h"
#include "common/statements.h"
#include "platform/data/dataset.h"
#include "platform/data/filterscope.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/waitbox.h"

#include <QAbstractItemView>
#include <QCollator>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>

#include <algorithm>

namespace {

// Appends `blanks` spaces to a message text: withBlanks("ab", 3) gives "ab" followed by three
// spaces.
QString withBlanks(const QString &text, int blanks)
{
    return text + QString(blanks, QLatin1Char(' '));
}

QString symbol()
{
    // Without a main window the symbol is empty, and the queries that use it run with an empty
    // namad.
    return mainFrm ? mainFrm->namad_name : QString();
}

// Opens a company window by the modal habit; a window that is not registered
// yet does nothing.
void openHubWindow(HubWindow which, bool maximised, bool closeFirst = true)
{
    QDialog *w = hubWindow(which);
    if (!w)
        return;
    // Maximising adds to the window's state flags and keeps any others it has.
    if (maximised)
        w->setWindowState(w->windowState() | Qt::WindowMaximized);
    // closeFirst chooses qui::showModal; otherwise the window's own exec() runs, including any
    // override of it.
    if (closeFirst)
        qui::showModal(w);
    else
        w->exec();
}

// The letters typed in the symbol box, in the forms the symbols are stored in.
QString storedLetters(QString text)
{
    // Persian yeh and keheh become Arabic yeh and kaf; every other character passes unchanged.
    text.replace(QChar(0x06CC), QChar(0x064A));
    text.replace(QChar(0x06A9), QChar(0x0643));
    return text;
}

// Hidden controls of another window come back when the scope ends.
class ShowAgain
{
public:
    // A null widget is allowed, and the destructor then does nothing.
    explicit ShowAgain(QWidget *w) : m_w(w) {}
    ~ShowAgain()
    {
        if (m_w)
            m_w->setVisible(true);
    }
    Q_DISABLE_COPY_MOVE(ShowAgain)

private:
    QWidget *m_w;
};

// One hot spot to create: the member pointer names the TpropFrm field that receives it, together
// with its object name, geometry in the fixed window and the text passed to setHint.
struct HotSpotPlace
{
    qui::HotSpot *TpropFrm::*member;
    const char *name;
    QRect rect;
    const char *hint;
};

// Each hot-spot member must appear here exactly once, since buildControls creates spots only from
// this table and connectHotSpots dereferences every one of them.
const HotSpotPlace kHotSpots[] = {
    {&TpropFrm::Label13, "Label13", {14, 619, 41, 39}, ""},
    {&TpropFrm::Label2, "Label2", {955, 38, 58, 52}, "اطلاعات شرکت"},
    {&TpropFrm::Label3, "Label3", {1038, 38, 57, 52}, ""},
    {&TpropFrm::Label4, "Label4", {840, 147, 253, 70}, ""},
    {&TpropFrm::Label6, "Label6", {840, 284, 253, 71}, ""},
    {&TpropFrm::Label7, "Label7", {840, 423, 255, 72}, ""},
    {&TpropFrm::Label8, "Label8", {103, 423, 252, 72}, ""},
    {&TpropFrm::Label9, "Label9", {103, 284, 252, 71}, ""},
    {&TpropFrm::Label10, "Label10", {433, 567, 326, 69}, ""},
    {&TpropFrm::Label11, "Label11", {864, 38, 58, 52}, "مقایسه با شرکتهای هم گروه"},
    {&TpropFrm::Label12, "Label12", {274, 38, 58, 52}, "نمایش مجامع شرکت"},
    {&TpropFrm::Label14, "Label14", {189, 38, 58, 52}, "تمایش شرکت در مديريت بورس تهران"},
    {&TpropFrm::Label15, "Label15", {104, 38, 58, 52}, "نمایش شرکت در کدال"},
    {&TpropFrm::Label16, "Label16", {103, 147, 255, 72}, ""},
};

} // namespace

TpropFrm::TpropFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("propFrm"));
    setWindowTitle(QStringLiteral("تحلیل سهم"));
    // The customised flags keep a title, system menu and close button, with no minimise or
    // maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);
    // The size matches the picture and panel geometry set in buildControls and the fixed
    // rectangles of the hot spots.
    setFixedSize(1193, 676);
    // Controls must exist before connectHotSpots runs, because it dereferences each hot-spot
    // pointer.
    buildControls();
    connectHotSpots();
}

TpropFrm::~TpropFrm()
{
    // The global propFrm pointer is cleared only while it still refers to this hub, so another
    // registered hub is left alone.
    if (propFrm == this)
        propFrm = nullptr;
}

void TpropFrm::buildControls()
{
    // The picture is created first, so it lies below the panel created after it at the same
    // geometry.
    Image1 = new PropPicture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 1193, 676);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 1193, 676);
    // The translucent panel lets the picture show through around the hot spots.
    Panel1->setAttribute(Qt::WA_TranslucentBackground);
    m_look.setStyleSheet(Panel1, QStringLiteral(
        "qui--HotSpot { border-radius: 12px; }"
        "qui--HotSpot:hover { background-color: rgba(255, 255, 255, 34); border: 1px solid rgba(61, 196, 169, 160); }"
        "qui--HotSpot:disabled { background-color: rgba(8, 17, 34, 90); }"));

    Label5 = new QLabel(Panel1);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(405, 45, 203, 37);
    // Label5 only carries the symbol set by the opener; it sits under the box and stays hidden.
    Label5->setVisible(false);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setGeometry(405, 45, 203, 37);
    ComboBox1->setEditable(false);
    ComboBox1->setMaxVisibleItems(20);
    QFont boxFont = font();
    boxFont.setPixelSize(24);
    boxFont.setBold(true);
    ComboBox1->setFont(boxFont);
    m_look.setStyleSheet(ComboBox1, QStringLiteral("QComboBox { color: black; background: white; border-radius: 8px;"
                                            " padding-right: 8px; }"));
    // Both the box and its popup list are filtered, so eventFilter rewrites typed letters
    // whichever of them has the keys.
    ComboBox1->installEventFilter(this);
    ComboBox1->view()->installEventFilter(this);

    Label1 = new QLabel(Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(0, 653, 1193, 23);
    Label1->setAlignment(Qt::AlignCenter);
    m_look.setStyleSheet(Label1, QStringLiteral("color: white;"));

    Label17 = new QLabel(QStringLiteral("●"), Panel1);
    Label17->setObjectName(QStringLiteral("Label17"));
    Label17->setGeometry(270, 22, 16, 33);
    QFont dot = font();
    dot.setPixelSize(27);
    Label17->setFont(dot);
    m_look.setStyleSheet(Label17, QStringLiteral("color: red;"));
    Label17->setAlignment(Qt::AlignCenter);
    Label17->setVisible(false);

    for (const HotSpotPlace &h : kHotSpots) {
        auto *spot = new qui::HotSpot(Panel1);
        spot->setObjectName(QString::fromLatin1(h.name));
        spot->setGeometry(h.rect);
        spot->setHint(QString::fromUtf8(h.hint));
        // Stores the new spot in the member named by the table row.
        this->*(h.member) = spot;
    }
    // Raised because the hot spots were created after it and would otherwise cover the dot.
    Label17->raise();
}

void TpropFrm::connectHotSpots()
{
    connect(Label13, &qui::HotSpot::clicked, this, &TpropFrm::AdvGlowButton99Click);
    connect(Label2, &qui::HotSpot::clicked, this, &TpropFrm::Button200Click);
    connect(Label3, &qui::HotSpot::clicked, this, &TpropFrm::Button4Click);
    connect(Label4, &qui::HotSpot::clicked, this, &TpropFrm::Button3Click);
    connect(Label6, &qui::HotSpot::clicked, this, &TpropFrm::Button5Click);
    connect(Label7, &qui::HotSpot::clicked, this, &TpropFrm::Button8Click);
    connect(Label8, &qui::HotSpot::clicked, this, &TpropFrm::Button15Click);
    connect(Label9, &qui::HotSpot::clicked, this, &TpropFrm::Button18Click);
    connect(Label10, &qui::HotSpot::clicked, this, &TpropFrm::Label10Click);
    connect(Label11, &qui::HotSpot::clicked, this, &TpropFrm::Label11Click);
    connect(Label12, &qui::HotSpot::clicked, this, &TpropFrm::Label12Click);
    connect(Label14, &qui::HotSpot::clicked, this, &TpropFrm::Label14Click);
    connect(Label15, &qui::HotSpot::clicked, this, &TpropFrm::Label15Click);
    connect(Label16, &qui::HotSpot::clicked, this, &TpropFrm::Label16Click);
    // Only a pick by the user changes the company; selections made by the
    // show handler do not.
    connect(ComboBox1, &QComboBox::activated, this, [this](int) { ComboBox1Change(); });
}

// ---------------------------------------------------------------- show and choice

void TpropFrm::setVisible(bool visible)
{
    // The stored style sheets are applied before the base class makes the window visible.
    if (visible)
        m_look.apply();
    QDialog::setVisible(visible);
}

void TpropFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // FormShow runs after the base show handling, on every show and not only the first.
    FormShow();
}

void TpropFrm::FormShow()
{
    // The report dates and the symbol list are filled before the box is matched against Label5.
    fillReportLine();
    fillSymbolBox();
    {
        // Blocks the box's signals while the current index is set by code.
        const QSignalBlocker quiet(ComboBox1);
        // The match is exact and case-sensitive; -1 when Label5's symbol is not listed, which
        // leaves the box with no current item.
        int index = ComboBox1->findText(Label5->text(), Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A company that only the local database has is not in the server's
        // list: it joins the box, so that it stays the current company.
        if (index < 0 && isLocalDataPath() && !Label5->text().isEmpty()) {
            ComboBox1->addItem(Label5->text());
            index = ComboBox1->count() - 1;
        }
        ComboBox1->setCurrentIndex(index);
    }
    // The main window's symbol is taken back from the box, so an unmatched symbol clears it to
    // empty.
    if (mainFrm)
        mainFrm->namad_name = ComboBox1->currentText().trimmed();
    updateAtAGlance();
    refreshMeetingsDot();
}

void TpropFrm::fillSymbolBox()
{
    // The box is filled once: one that already has items is kept, so later shows only reselect.
    if (ComboBox1->count() > 0 || !DmServer)
        return;
    qdata::DataSet &list = DmServer->companyCTbl;
    // An inactive company table leaves the box empty, so the next show tries again.
    if (!list.Active())
        return;
    // The current record is saved because the walk below moves the cursor; it is restored only
    // while still in range.
    const int recNo = list.RecNo();
    QStringList symbols;
    {
        // The walk runs inside an unfiltered scope, which ends before the record is restored.
        const qdata::FilterScope unfiltered(list, false);
        for (list.First(); !list.Eof(); list.Next())
            symbols.append(list.FieldByName(u"namad")->AsString());
    }
    if (recNo > 0 && list.RecordCount() >= recNo)
        list.SetRecNo(recNo);

    // Sorted with Persian collation; stable_sort keeps equal symbols in table order.
    QCollator persian{QLocale(QLocale::Persian, QLocale::Iran)};
    std::stable_sort(symbols.begin(), symbols.end(),
                     [&persian](const QString &a, const QString &b) { return persian.compare(a, b) < 0; });
    const QSignalBlocker quiet(ComboBox1);
    ComboBox1->addItems(symbols);
    // No item is selected after filling; FormShow then picks the current company.
    ComboBox1->setCurrentIndex(-1);
}

void TpropFrm::ComboBox1Change()
{
    // The symbol is trimmed before it reaches Label5 and the main window.
    const QString chosen = ComboBox1->currentText().trimmed();
    Label5->setText(chosen);
    if (mainFrm)
        mainFrm->namad_name = chosen;
    // The company is selected by the hub's copy rules before the at-a-glance, report and dot
    // refreshes below read the main window's fields.
    selectCurrentCompany(CopyRules::hubChoice());
    updateAtAGlance();
    fillReportLine();
    refreshMeetingsDot();
}

void TpropFrm::fillReportLine()
{
    // Without a main window the line is cleared.
    Label1->setText(mainFrm ? reportDatesLine(mainFrm->mah_rep, mainFrm->fasl_rep) : QString());
}

void TpropFrm::updateAtAGlance()
{
    // At a glance is available when namad_TSECode or namad_InsCode is non-empty; the picture is
    // told the same.
    const bool available = mainFrm && (!mainFrm->namad_TSECode.isEmpty() || !mainFrm->namad_InsCode.isEmpty());
    Label2->setEnabled(available);
    Image1->setAtAGlanceAvailable(available);
}

void TpropFrm::refreshMeetingsDot()
{
    if (!DmServer)
        return;
    qdata::DataSet &meetings = DmServer->majmaClientDataSet;
    // Reloads the company's meetings into the data set that Label12Click also loads before it
    // opens the meetings window.
    runChainQuery(DmServer->majmaServerMethod, meetings, Statements::MajmaByCompany, {{QStringLiteral("namad"), symbol()}});
    // Filtering is switched off and on again so the filter is applied afresh to the new rows; the
    // dot shows when any row passes.
    meetings.SetFiltered(false);
    meetings.SetFiltered(true);
    Label17->setVisible(meetings.RecordCount() > 0);
}

// ---------------------------------------------------------------- checks

bool TpropFrm::quarterlyCheck()
{
    if (!DmServer)
        return false;
    // The quarterly-growth window's own rows (years after 1395), so that a
    // company that passes has something to draw.
    runChainQuery(DmServer->SeasonSqlServerMethod, DmServer->SeasonClientDataSet, Statements::SeasonProfitSince1396,
                  {{QStringLiteral("namad"), symbol()}, {QStringLiteral("net_benefit"), QString()}});
    if (DmServer->SeasonClientDataSet.RecordCount() > 0)
        return true;
    qui::showError(withBlanks(QStringLiteral("اطلاعات فصلی این شرکت در دسترس نمی باشد."), 8));
    return false;
}

bool TpropFrm::salesCheck()
{
    if (!DmServer || !mainFrm)
        return false;
    // A company with an empty namad_type fails without a query.
    if (!mainFrm->namad_type.isEmpty()) {
        runChainQuery(DmServer->prdSqlServerMethod, DmServer->prdClientDataSet, Statements::ForushCheck,
                      {{QStringLiteral("namad"), symbol()}});
        if (DmServer->prdClientDataSet.RecordCount() > 0)
            return true;
    }
    qui::showInformation(QStringLiteral(".اطلاعات این شرکت در دسترس نبوده و یا این شرکت تولیدی / خدماتی نیست و یا "
                                        "دارای آمار ماهانه تولید و فروش نمی باشد"));
    return false;
}

bool TpropFrm::intrinsicValueCheck()
{
    if (!DmServer || !mainFrm)
        return false;
    // The bound is today's day number less 365, passed to the query as text.
    const QString bound = QString::number(hubTodayDayNumber() - 365);
    runChainQuery(DmServer->Trade2ServerMethod, DmServer->Trade2ClientDataSet, Statements::TradesSince,
                  {{QStringLiteral("namad"), symbol()}, {QStringLiteral("intDate"), bound}});
    // Two checks in order: no recent trades gives an error, and trades without namad_nav give an
    // information box.
    if (DmServer->Trade2ClientDataSet.RecordCount() == 0) {
        qui::showError(withBlanks(QStringLiteral("اطلاعات ارزش ذاتی این شرکت در دسترس نمی باشد."), 3));
        return false;
    }
    if (mainFrm->namad_nav.isEmpty()) {
        qui::showInformation(withBlanks(QStringLiteral("این شرکت دارای اطلاعات ارزش ذاتی نمی باشد."), 14));
        return false;
    }
    return true;
}

bool TpropFrm::tradingFlowPrecompute()
{
    if (!DmServer)
        return false;
    // The wait box lives through the whole pre-computation; the failure paths that show a message
    // release it first, so the message is not hidden behind it.
    qui::WaitBox wait;
    // The trading-flow window opens on one year.
    TradeFlowNormalisers &values = InsIndValues();
    // The stored period and the window's ComboBox3 agree on index 4; the box is set with signals
    // blocked, so its change handler does not fire.
    values.periodIndex = 4;
    if (QDialog *w = hubWindow(HubWindow::InsInd)) {
        if (auto *period = w->findChild<QComboBox *>(QStringLiteral("ComboBox3"))) {
            const QSignalBlocker quiet(period);
            period->setCurrentIndex(4);
        }
    }
    const QString bound = QString::number(hubTodayDayNumber() - 365);
    // The local path computes the range with SQL on the local trades instead of the server query.
    if (isLocalDataPath())
        return localTradingFlowPrecompute(wait, bound, values);
    runChainQuery(DmServer->TradeServerMethod, DmServer->TradeClientDataSet, Statements::TradesFlowRange,
                  {{QStringLiteral("namad"), symbol()}, {QStringLiteral("intDate"), bound}});
    // When takeTradeFlowRange reports false, the check ends with a message and the window does not
    // open.
    if (!takeTradeFlowRange(DmServer->TradeClientDataSet, values)) {
        wait.release();
        qui::showInformation(
            withBlanks(QStringLiteral("اطلاعاتی از معاملات  این شرکت در بازه زمانی مورد نظر موجود نیست."), 3));
        return false;
    }
    return true;
}

bool TpropFrm::localTradingFlowPrecompute(qui::WaitBox &wait, const QString &bound, TradeFlowNormalisers &values)
{
    if (!Dm)
        return false;
    qdata::DataSet &query = Dm->UniQuery1;
    Dm->openQuery(query, QStringLiteral("select tse_code from companies\nwhere namad=:namad"),
                  {{QStringLiteral("namad"), symbol()}});
    const qdata::Field *code = query.FindField(u"tse_code");
    // Fails when no company row, no tse_code column or a null code is found.
    if (query.IsEmpty() || !code || code->IsNull()) {
        wait.release();
        qui::showInformation(withBlanks(QStringLiteral("اطلاعات سهامداران این شرکت فعلا در دسترس نیست."), 3));
        return false;
    }
    // The local range comes from the last deal prices.
    Dm->openQuery(query,
                  QStringLiteral("select max(haghighi_net) as max_haghighi_net, max(last_deal_price) as max_last_price, \n"
                                 "min(haghighi_net) as min_haghighi_net, min(last_deal_price) as min_last_price, \n"
                                 "sum(haghighi_net) as sum_haghighi_net,sum(last_deal_price) as sum_last_price from "
                                 "(SELECT * FROM trades where (namad=:namad) and (intDate>:intDate) ORDER BY intDate DESC)\n"
                                 "sub ORDER BY intDate ASC"),
                  {{QStringLiteral("namad"), symbol()}, {QStringLiteral("intDate"), bound}});
    if (!takeTradeFlowRange(query, values)) {
        wait.release();
        qui::showInformation(
            withBlanks(QStringLiteral("اطلاعاتی از معاملات  این شرکت در بازه زمانی مورد نظر موجود نیست."), 3));
        return false;
    }
    return true;
}

bool TpropFrm::loadRatios()
{
    if (!DmServer)
        return false;
    qui::WaitBox wait;
    // The column names are taken afresh and ratio starts empty at each load.
    fName = ratioColumnNames();
    ratio.clear();
    qdata::DataSet &finance = DmServer->financeClientDataSet;
    runChainQuery(DmServer->financeServerMethod, finance, Statements::FinanceRatios,
                  {{QStringLiteral("namad"), symbol()}, {QStringLiteral("emp"), QString()}});
    // The cursor is put on the first row before the matrices are read.
    finance.First();
    if (!loadRatioMatrices(finance, fName, ratio, ratio_date)) {
        wait.release();
        qui::showError(withBlanks(QStringLiteral("اطلاعات مربوط به نسبتهای مالی این شرکت موجود نمی باشد."), 17));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- hot spots

void TpropFrm::AdvGlowButton99Click()
{
    // Closes the hub with the Rejected result.
    reject();
}

void TpropFrm::Button200Click()
{
    openHubWindow(HubWindow::AtAGlance, false);
}

void TpropFrm::Button4Click()
{
    QDialog *kind = hubWindow(HubWindow::ChartKind);
    if (!kind)
        return;
    // The chart-kind dialog's result chooses what follows; any other result, a cancel included,
    // opens nothing.
    const int result = qui::showModal(kind);
    if (result == ChartKindWebPage)
        ChartViewerStart::startForCurrentCompany(kind);
    else if (result == ChartKindPriceChart)
        openHubWindow(HubWindow::PriceChart, false);
}

void TpropFrm::Button3Click()
{
    openHubWindow(HubWindow::Ttm, true);
}

void TpropFrm::Button5Click()
{
    if (quarterlyCheck())
        openHubWindow(HubWindow::Canslim, true);
}

void TpropFrm::Button8Click()
{
    if (salesCheck())
        openHubWindow(HubWindow::Forush, true);
}

void TpropFrm::Button15Click()
{
    if (tradingFlowPrecompute())
        openHubWindow(HubWindow::InsInd, true);
}

void TpropFrm::Button18Click()
{
    openHubWindow(HubWindow::TtmPrice, true);
}

void TpropFrm::Label10Click()
{
    // The financial-ratio window runs through its own exec() rather than showModal, and is not
    // maximised.
    if (loadRatios())
        openHubWindow(HubWindow::FinanceRatio, false, false);
}

void TpropFrm::Label11Click()
{
    // Does nothing while no peers action is set.
    if (const auto &action = peersAction())
        action();
}

void TpropFrm::Label12Click()
{
    QDialog *w = hubWindow(HubWindow::Majma);
    if (!w || !DmServer)
        return;
    auto *list = w->findChild<QComboBox *>(QStringLiteral("ComboBox1"));
    if (list) {
        const QSignalBlocker quiet(list);
        // Index 1 is selected with signals blocked, so the window's own change handler does not
        // run.
        list->setCurrentIndex(1);
    }
    qdata::DataSet &meetings = DmServer->majmaClientDataSet;
    runChainQuery(DmServer->majmaServerMethod, meetings, Statements::MajmaByCompany, {{QStringLiteral("namad"), symbol()}});
    // The same reload as refreshMeetingsDot, so the window opens on this company's meetings.
    meetings.SetFiltered(false);
    meetings.SetFiltered(true);
    if (list)
        list->setVisible(true);
    QWidget *filterBar = w->findChild<QWidget *>(QStringLiteral("Panel1"));
    {
        // The window's filter bar is hidden during exec() and shown again when the scope ends,
        // even if it was hidden before.
        const ShowAgain again(filterBar);
        if (filterBar)
            filterBar->setVisible(false);
        w->exec();
    }
    // Read the rows again with the same query, back in date order whatever
    // the meetings window sorted them by.
    meetings.SetIndexFieldNames(QString());
    meetings.Close();
    meetings.Open();
}

void TpropFrm::Label14Click()
{
    // Without a main window the page is built from an empty code.
    openWebPage(marketDataCompanyPage(marketDataSite(), mainFrm ? mainFrm->namad_InsCode : QString()));
}

void TpropFrm::Label15Click()
{
    openWebPage(disclosureReportList(disclosureSite(), symbol()));
}

void TpropFrm::Label16Click()
{
    if (intrinsicValueCheck())
        openHubWindow(HubWindow::Nav, true);
}

// ---------------------------------------------------------------- keys

void TpropFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape rejects the hub, as the close hot spot does.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TpropFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only key presses are handled here; every other event goes to the base filter.
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    const QString typed = key->text();
    const QString stored = storedLetters(typed);
    // A key counts as printable when its text's first character is printable; keys with no text,
    // such as arrows, do not.
    const bool printable = !typed.isEmpty() && typed.at(0).isPrint();
    // This branch runs only while the list is closed; keys arriving once it is open fall through
    // to the letter rewrite below.
    if (watched == ComboBox1 && printable && !ComboBox1->view()->isVisible()) {
        // The box drops down as the user types; the list takes the letters.
        ComboBox1->showPopup();
        // A new event carrying the stored letters goes to the list, and returning true consumes
        // the original.
        QKeyEvent forwarded(QEvent::KeyPress, key->key(), key->modifiers(), stored, key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(ComboBox1->view(), &forwarded);
        return true;
    }
    // Any other key whose text holds a Persian yeh or keheh is resent to the same object with the
    // stored letters, and the original is dropped: typing keheh delivers Arabic kaf.
    if (stored != typed) {
        QKeyEvent replaced(QEvent::KeyPress, key->key(), key->modifiers(), stored, key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(watched, &replaced);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
