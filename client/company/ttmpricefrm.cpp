/*
 * Runs the comparison chart window. It draws the company's unadjusted closing price as it is, and
 * draws the adjusted price, TTM profit, three indices, P/E and P/S rescaled onto the price range
 * read first, so their trends can be compared. load is the one path that fills the window. It
 * computes a date bound from the one-year or two-year choice and reads min_p and max_p with
 * loadReferenceRange. It then fills the series with drawTrades, drawProfit and three drawIndex
 * calls, each reading a shared DmServer dataset through openChain. After that the grids bind to
 * the trade and quarterly datasets. The other controls only toggle series, labels, the legend or
 * the table page.
 */
#include "client/company/ttmpricefrm.h"

#include "client/company/chartframe.h"
#include "client/company/prophubwindows.h"
#include "client/company/propqueries.h"
#include "client/core/chainopen.h"
#include "client/core/chartcoloreditor.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/func1.h"
#include "common/statements.h"
#include "platform/data/calceventscope.h"
#include "platform/data/controlsdisabler.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/chartpicture.h"
#include "platform/ui/charts/colors.h"
#include "platform/ui/gridcolumns.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/waitbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <optional>
#include <utility>
#include <vector>

namespace {

// Shown when no reference price range exists since the bound; the window then closes.
const QString kNoTradesInSpan = QStringLiteral("اطلاعاتی از معاملات  این شرکت در بازه زمانی مورد نظر موجود نیست.   ");
const QString kNoCompanyData = QStringLiteral("اطلاعات این شرکت در دست نمی باشد.   ");
// load puts this prefix in front of the industry name to make Series4's legend.
const QString kIndustryLegend = QStringLiteral("شاخص صنعت:\r\n");

using chartframe::whiteBox;
using ttmprice::hasText;

// Builds a read-only, row-selecting table on the given model, with a fixed column order and
// clickable headers. The widths are applied to the first widths.size() columns.
QTableView *grid(QWidget *parent, const char *name, qdata::DataSetModel *model, const QList<int> &widths)
{
    auto *view = new QTableView(parent);
    view->setObjectName(QLatin1String(name));
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->horizontalHeader()->setSectionsMovable(false);
    view->horizontalHeader()->setSectionsClickable(true);
    view->verticalHeader()->setDefaultSectionSize(22);
    view->verticalHeader()->setVisible(false);
    qui::allowNarrowColumns(view->horizontalHeader());
    for (int i = 0; i < widths.size(); ++i)
        view->setColumnWidth(i, widths[i]);
    return view;
}

// A text field read as a number by the standard conversion; raises
// EConvertError when it is none.
double number(const qdata::Field *field)
{
    return field->AsFloat();
}

} // namespace

TTtmPriceFrm::TTtmPriceFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TtmPriceFrm"));
    setWindowTitle(QStringLiteral("نمودارهای تطبیقی"));
    auto *root = chartframe::window(this);
    setMinimumSize(700, 500);
    resize(1300, 562);
    HeaderPanel = chartframe::header(this, &Label1, &Label5);
    ToolPanel = chartframe::strip(this, 40);
    auto *tools = new QHBoxLayout(ToolPanel);
    tools->setContentsMargins(12, 4, 12, 4);
    CheckBox4 = whiteBox(ToolPanel, "CheckBox4", QStringLiteral("نمایش جداول اطلاعات"));
    CheckBox1 = whiteBox(ToolPanel, "CheckBox1", QStringLiteral("نمایش مقادیر روی نمودار"));
    ComboBox1 = new QComboBox(ToolPanel);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // Index 0 is adjusted and index 1 is unadjusted, the reverse of the price chart window's combo
    // box. CheckBox1Click relies on this order.
    ComboBox1->addItems({QStringLiteral("قیمت تعدیل شده"), QStringLiteral("قیمت تعدیل نشده")});
    ComboBox1->setCurrentIndex(0);
    Button1 = new QPushButton(QStringLiteral("ذخیره تصویر"), ToolPanel);
    Button1->setObjectName(QStringLiteral("Button1"));
    QFont red = Button1->font();
    red.setBold(true);
    Button1->setFont(red);
    QPalette redText = Button1->palette();
    redText.setColor(QPalette::ButtonText, Qt::red);
    Button1->setPalette(redText);
    Button2 = new QPushButton(QStringLiteral("تنظیمات نمودارها"), ToolPanel);
    Button2->setObjectName(QStringLiteral("Button2"));
    // With auto-default off, pressing Enter in the dialog does not trigger either button.
    for (QPushButton *b : {Button1, Button2})
        b->setAutoDefault(false);
    tools->addWidget(CheckBox4);
    tools->addSpacing(18);
    tools->addWidget(CheckBox1);
    tools->addWidget(ComboBox1);
    tools->addStretch();
    tools->addWidget(Button1);
    tools->addWidget(Button2);

    SeriesRow = new QWidget(ToolPanel);
    SeriesRow->setObjectName(QStringLiteral("SeriesRow"));
    // SeriesRow is placed by fixed geometry inside the tool strip rather than in its layout, and
    // it starts hidden.
    SeriesRow->setGeometry(0, 49, 1300, 44);
    auto *row = new QHBoxLayout(SeriesRow);
    CheckBox2 = whiteBox(SeriesRow, "CheckBox2", QStringLiteral("سود آوری"), true);
    CheckBox3 = whiteBox(SeriesRow, "CheckBox3", QStringLiteral("قیمت تعدیل نشده"));
    CheckBox8 = whiteBox(SeriesRow, "CheckBox8", QStringLiteral("قیمت تعدیل شده"), true);
    CheckBox5 = whiteBox(SeriesRow, "CheckBox5", QStringLiteral("شاخص کل"));
    CheckBox7 = whiteBox(SeriesRow, "CheckBox7", QStringLiteral("شاخص هم وزن"));
    CheckBox6 = whiteBox(SeriesRow, "CheckBox6", QStringLiteral("شاخص صنعت"));
    Label3 = new QLabel(SeriesRow);
    Label3->setObjectName(QStringLiteral("Label3"));
    QFont bold = Label3->font();
    bold.setBold(true);
    Label3->setFont(bold);
    QPalette white = Label3->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    Label3->setPalette(white);
    ComboBox4 = new QComboBox(SeriesRow);
    ComboBox4->setObjectName(QStringLiteral("ComboBox4"));
    ComboBox4->addItems({QStringLiteral("بازه یک ساله"), QStringLiteral("بازه دو ساله")});
    ComboBox4->setCurrentIndex(0);
    for (QWidget *w : std::initializer_list<QWidget *>{CheckBox2, CheckBox3, CheckBox8, CheckBox5, CheckBox7,
                                                        CheckBox6, Label3, ComboBox4})
        row->addWidget(w);
    row->addStretch();
    SeriesRow->setVisible(false);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The price grid adds the PE field to the three price fields.
    m_prices = new qdata::DataSetModel(this);
    m_prices->setColumns({{QStringLiteral("date_per"), QStringLiteral("تاریخ"), Qt::AlignCenter},
                          {QStringLiteral("closing_price"), QStringLiteral("قیمت تعدیل نشده"), Qt::AlignCenter},
                          {QStringLiteral("tclose"), QStringLiteral("قیمت تعدیل شده"), Qt::AlignCenter},
                          {QStringLiteral("PE"), QStringLiteral("PE شرکت"), Qt::AlignCenter}});
    m_profit = new qdata::DataSetModel(this);
    m_profit->setColumns({{QStringLiteral("end_to_date"), QStringLiteral("تاریخ"), Qt::AlignCenter},
                          {QStringLiteral("ttm"), QStringLiteral("سودآوری"), Qt::AlignCenter}});
    DBGrid1 = grid(PageControl1, "DBGrid1", m_prices, {73, 89, 85, 64});
    DBGrid2 = grid(PageControl1, "DBGrid2", m_profit, {73, 94});
    PageControl1->addTab(DBGrid1, QStringLiteral("جدول قیمت سهم"));
    PageControl1->addTab(DBGrid2, QStringLiteral("جدول سود آوری"));
    // The table pages keep a fixed 364-pixel width. The chart area takes the splitter's extra
    // width.
    PageControl1->setFixedWidth(364);

    auto *chartArea = new QWidget(Splitter1);
    chartArea->setObjectName(QStringLiteral("ChartArea"));
    auto *chartBox = new QVBoxLayout(chartArea);
    chartBox->setContentsMargins(0, 0, 0, 0);
    chartBox->setSpacing(0);
    DBChart1 = new qchart::Chart(chartArea);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    Label2 = new QLabel(
        QStringLiteral("  توجه: برای مقایسه آسان تر روند تغییر نمودارها، اعداد مربوط به نمودارها هم مقیاس شده اند. "),
        chartArea);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(bold);
    QPalette note = Label2->palette();
    note.setColor(QPalette::WindowText, Qt::red);
    Label2->setPalette(note);
    // Auto-fill lets the white Window colour set below paint behind the note.
    Label2->setAutoFillBackground(true);
    note.setColor(QPalette::Window, Qt::white);
    Label2->setPalette(note);
    chartBox->addWidget(DBChart1, 1);
    chartBox->addWidget(Label2);
    // Right to left: the tables at the right edge, the chart beside them.
    Splitter1->addWidget(PageControl1);
    Splitter1->addWidget(chartArea);
    Splitter1->setStretchFactor(1, 1);
    PageControl1->setVisible(false);

    root->addWidget(HeaderPanel);
    root->addWidget(ToolPanel);
    root->addWidget(Splitter1, 1);

    // The values share the price's scale: no value axis is drawn.
    DBChart1->setLeftAxisVisible(false);
    DBChart1->setLegend(qchart::Chart::Legend::CheckBoxes, Qt::AlignRight);
    DBChart1->setBackgroundPicture(chartframe::faintLogo());
    // Defines Series1 to Series8 in order. Only Series1 and Series2 start visible.
    const struct
    {
        qchart::LineSeries **member;
        const char *name;
        const char *legend;
        quint32 bgr;
        bool visible;
    } lines[] = {
        {&Series1, "Series1", "قیمت تعدیل نشده", 0xFF0000, true},
        {&Series2, "Series2", "سود آوری", 0xFF00FF, true},
        {&Series3, "Series3", "شاخص کل", 0x00FF00, false},
        {&Series4, "Series4", "شاخص صنعت:\r\n", 0x000000, false},
        {&Series5, "Series5", "شاخص هم وزن", 0x008000, false},
        {&Series6, "Series6", "قیمت تعدیل شده", 0x0000FF, false},
        {&Series7, "Series7", "شرکت P/E", 0x808000, false},
        {&Series8, "Series8", "شرکت P/S", 0x800080, false},
    };
    for (const auto &l : lines) {
        qchart::LineSeries *s =
            DBChart1->addLine(QLatin1String(l.name), QString::fromUtf8(l.legend), qchart::fromBgr(l.bgr));
        s->setPenWidth(3);
        s->setVisible(l.visible);
        *l.member = s;
    }
    // Only Series1 gets the thousands format. The other series keep the chart's default label
    // format.
    Series1->setLabelFormat(qchart::NumberFormat::Thousands);

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Button1, &QPushButton::clicked, this, &TTtmPriceFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TTtmPriceFrm::Button2Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TTtmPriceFrm::CheckBox1Click);
    connect(CheckBox4, &QCheckBox::clicked, this, &TTtmPriceFrm::CheckBox4Click);
    // A change of price kind only moves the value labels between Series1 and Series6; nothing is
    // reloaded. currentIndexChanged also fires on changes made in code.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this](int) { CheckBox1Click(); });
    // A change of span reloads everything, including changes made in code.
    connect(ComboBox4, &QComboBox::currentIndexChanged, this, [this](int) { ComboBox4Change(); });
    // All six series boxes share one handler that rereads every box. Series7 and Series8 have no
    // box and keep the visibility set at construction.
    for (QCheckBox *box : {CheckBox2, CheckBox3, CheckBox5, CheckBox6, CheckBox7, CheckBox8})
        connect(box, &QCheckBox::clicked, this, &TTtmPriceFrm::SeriesBoxClick);
    // Only the price grid sorts on a header click. Header clicks on the profit grid do nothing.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TTtmPriceFrm::DBGrid1TitleClick);

    registerHubWindow(HubWindow::TtmPrice, this);
}

TTtmPriceFrm::~TTtmPriceFrm() = default;

void TTtmPriceFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows made by the program reload. A show from the window system keeps what is drawn.
    if (!event->spontaneous())
        FormShow();
}

void TTtmPriceFrm::FormShow()
{
    setWindowState(windowState() | Qt::WindowMaximized);
    load();
}

void TTtmPriceFrm::closeLater()
{
    // Queued, so the close runs after the current handler and the show event have returned.
    QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
}

void TTtmPriceFrm::load()
{
    // Without the server module or the main window, nothing is cleared or loaded.
    if (!DmServer || !mainFrm)
        return;
    // Not const, because the wait box is released before each message so it does not cover it.
    qui::WaitBox wait;
    // Applies CheckBox4's state to the table page.
    CheckBox4Click();
    // The bound is today's day number minus 365, or minus 730 when ComboBox4 is on index 1. For
    // example, with a day number of 800000 and index 1, the bound is 799270.
    const int days = ComboBox4->currentIndex() == 1 ? 730 : 365;
    const qint64 bound = hubTodayDayNumber() - days;
    // Every series is cleared and returns to pen width 3 before it is redrawn.
    for (qchart::LineSeries *s : series()) {
        s->clear();
        s->setPenWidth(3);
    }
    // TadilMark holds one stored tclose text per Series6 point and is rebuilt on each load.
    TadilMark.clear();
    m_prices->setDataSet(nullptr);
    m_profit->setDataSet(nullptr);

    // Without a reference range nothing can be rescaled, so the load stops before any other query.
    if (!loadReferenceRange(bound)) {
        wait.release();
        qui::showInformation(kNoTradesInSpan);
        closeLater();
        return;
    }

    qdata::DataSet &trades = DmServer->Trade2ClientDataSet;
    // The trading-flow sums are not wanted here; the event is hooked again
    // when the load ends, however it ends.
    const qdata::CalcEventScope noSums(trades, {});
    // Clears a sort left by a header click, so the rows arrive in query order.
    trades.SetIndexFieldNames(QString());
    openChain(trades, DmServer->Trade2ServerMethod, Statements::TradesSince,
              {{QStringLiteral("namad"), mainFrm->namad_name}, {QStringLiteral("intDate"), QString::number(bound)}});
    // The row count is taken before drawing and decides, near the end, whether the "no data" error
    // is shown.
    const int tradeRows = trades.RecordCount();
    drawTrades(trades);
    drawProfit(bound);

    const QString market = ttmprice::marketIndexName(mainFrm->namad_market2);
    // The market's overall index goes to Series3, using the same bound.
    drawIndex(market, bound, Series3);
    CheckBox5->setToolTip(QStringLiteral("مشاهده شاخص کل ") + market);
    const QString industry = mainFrm->namad_industry;
    // The industry box is shown only when the industry query returned rows, including rows with no
    // value. The other two indices keep their boxes either way.
    CheckBox6->setVisible(drawIndex(industry, bound, Series4) > 0);
    CheckBox6->setToolTip(QStringLiteral("مشاهده شاخص صنعت ") + industry);
    Label3->setText(QStringLiteral("(") + industry + QStringLiteral(")"));
    Series4->setLegendText(kIndustryLegend + industry);
    drawIndex(QStringLiteral("هم وزن"), bound, Series5);

    // Both datasets are rewound to their first row before the grids bind to them.
    trades.First();
    DmServer->SeasonClientDataSet.First();
    m_prices->setDataSet(&trades);
    m_profit->setDataSet(&DmServer->SeasonClientDataSet);

    wait.release();
    // Even with no trades, the rest of the window is still set up before the queued close runs.
    if (tradeRows == 0) {
        qui::showError(kNoCompanyData);
        closeLater();
    }
    PageControl1->setCurrentIndex(0);
    Label1->setText(mainFrm->namad_name);
    DBChart1->setTitle(QStringLiteral("تطبیق نمودار قیمت روزانه سهام، سودآوری و سایر شاخصها ") + mainFrm->namad_name);
    // Applies the marks choice to the new points.
    CheckBox1Click();
    DBChart1->refresh();
}

// Reads the highest and lowest last price since bound into max_p and min_p, the target scale of
// every rescaled line. It returns false, leaving both unchanged, when there are no rows, when
// either field is missing, or when either value is null.
bool TTtmPriceFrm::loadReferenceRange(qint64 bound)
{
    qdata::DataSet &range = DmServer->Trade3ClientDataSet;
    openChain(range, DmServer->Trade3ServerMethod, Statements::TradesRangeWithRows,
              {{QStringLiteral("namad"), mainFrm->namad_name}, {QStringLiteral("intDate"), QString::number(bound)}});
    range.First();
    const qdata::Field *high = range.FindField(u"max_last_price");
    const qdata::Field *low = range.FindField(u"min_last_price");
    if (range.IsEmpty() || !high || !low || high->IsNull() || low->IsNull())
        return false;
    max_p = high->AsFloat();
    min_p = low->AsFloat();
    return true;
}

namespace {

// A text value, or none for null and the empty text.
std::optional<QString> textAt(const qdata::DataSet &ds, int row, int field)
{
    const QVariant v = ds.ValueAt(row, field);
    if (v.isNull())
        return std::nullopt;
    QString text = v.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Gives the field's index for the row-by-row ValueAt reads in drawTrades and drawIndex.
int fieldOf(const qdata::DataSet &ds, QAnyStringView name)
{
    const int f = ds.FieldIndex(name);
    if (f < 0)
        ds.FieldByName(name);   // raises the missing field's error
    return f;
}

// One trading day as the passes read it.
struct TradeDay
{
    // The day's intDate as a number. It is the horizontal position every series uses for that day.
    double x;
    QString date;
    std::optional<QString> tclose;   // as stored, for its mark
    // CorrectFloat of tclose. It is meaningful only when tclose has a value.
    double tcloseValue = 0;
    std::optional<double> pe;        // none for no value and for "0"
    std::optional<double> ps;        // none for no value, "0" and "inf"
};

} // namespace

// The first pass reads every row once, draws Series1 directly and widens the tclose, P/E and P/S
// ranges. The later loops can rescale only after those ranges are complete.
void TTtmPriceFrm::drawTrades(qdata::DataSet &trades)
{
    const int fDate = fieldOf(trades, u"intDate");
    const int fText = fieldOf(trades, u"date_per");
    const int fClosing = fieldOf(trades, u"closing_price");
    const int fTclose = fieldOf(trades, u"tclose");
    const int fPe = fieldOf(trades, u"pe");
    const int fPs = fieldOf(trades, u"ps");
    const QString zero = QStringLiteral("0");
    const QString inf = QStringLiteral("inf");

    // First pass: the closing price as it is, and the ranges of the others
    // (a P/E or P/S of "0" widens its range but draws no point).
    tadil = {};
    // The three ranges are reset on every load, so nothing carries over from an earlier span.
    pe = {};
    ps = {};
    std::vector<TradeDay> days;
    days.reserve(size_t(trades.RecordCount()));
    for (int row = 0; row < trades.RecordCount(); ++row) {
        TradeDay d;
        d.x = trades.ValueAt(row, fDate).toDouble();
        const QVariant date = trades.ValueAt(row, fText);
        const QVariant closing = trades.ValueAt(row, fClosing);
        d.date = date.toString();
        // A day without a closing price or a date text draws no Series1 point but still counts for
        // the other lines.
        if (!closing.isNull() && !date.isNull())
            Series1->append(d.x, closing.toDouble(), d.date);
        d.tclose = textAt(trades, row, fTclose);
        if (d.tclose) {
            d.tcloseValue = CorrectFloat(*d.tclose);
            tadil.widen(d.tcloseValue);
        }
        if (const auto text = textAt(trades, row, fPe)) {
            const double v = CorrectFloat(*text);
            pe.widen(v);
            if (*text != zero)
                d.pe = v;
        }
        // A P/S of "inf" is skipped completely: it neither widens the range nor draws a point.
        if (const auto text = textAt(trades, row, fPs); text && *text != inf) {
            const double v = CorrectFloat(*text);
            ps.widen(v);
            if (*text != zero)
                d.ps = v;
        }
        days.push_back(std::move(d));
    }
    // The adjusted price, each point with its price as stored for its mark.
    for (const TradeDay &d : days) {
        if (!d.tclose)
            continue;
        // TadilMark and Series6 stay in step, with one entry per point in the same order.
        TadilMark.append(*d.tclose);
        Series6->append(d.x, ttmprice::onPriceScale(tadil, d.tcloseValue, min_p, max_p), d.date);
        // The point shows the stored text of the adjusted price, not its rescaled value.
        Series6->setPointText(Series6->count() - 1, *d.tclose);
    }
    // P/E and P/S are drawn only after the first pass has finished both of their ranges.
    for (const TradeDay &d : days) {
        if (d.pe)
            Series7->append(d.x, ttmprice::onPriceScale(pe, *d.pe, min_p, max_p), d.date);
        if (d.ps)
            Series8->append(d.x, ttmprice::onPriceScale(ps, *d.ps, min_p, max_p), d.date);
    }
}

// Opens the quarters whose end falls on or after bound, then makes two passes with the cursor. The
// first pass finds the TTM range. The second draws each quarter at its end_to_dateInt on the price
// scale, labelled with end_to_date.
void TTtmPriceFrm::drawProfit(qint64 bound)
{
    qdata::DataSet &season = DmServer->SeasonClientDataSet;
    // The profit-trend window re-sorts this same server dataset from its header, so the order is
    // cleared before the dataset reopens.
    season.SetIndexFieldNames(QString());
    openChain(season, DmServer->SeasonSqlServerMethod, Statements::SeasonProfitSince,
              {{QStringLiteral("namad"), mainFrm->namad_name},
               {QStringLiteral("end_to_dateInt"), QString::number(bound)},
               {QStringLiteral("pub_date_per"), QString()}});
    const qdata::Field *ttmField = season.FieldByName(u"ttm");
    const qdata::Field *end = season.FieldByName(u"end_to_dateInt");
    const qdata::Field *endText = season.FieldByName(u"end_to_date");
    ttm = {};
    for (season.First(); !season.Eof(); season.Next()) {
        // Rows with a null or empty ttm are skipped in both passes. A non-numeric ttm raises
        // EConvertError through number and stops the load.
        if (hasText(ttmField))
            ttm.widen(number(ttmField));
    }
    for (season.First(); !season.Eof(); season.Next()) {
        if (hasText(ttmField))
            Series2->append(number(end), ttmprice::onPriceScale(ttm, number(ttmField), min_p, max_p),
                            endText->AsString());
    }
}

// Loads the index named name since bound and draws the whole parts of its values rescaled onto the
// price range. It returns the number of rows loaded, including rows with no value.
int TTtmPriceFrm::drawIndex(const QString &name, qint64 bound, qchart::LineSeries *line)
{
    qdata::DataSet &index = DmServer->shakhesClientDataSet;
    openChain(index, DmServer->shakhesSqlServerMethod, Statements::ShakhesSince,
              {{QStringLiteral("name"), name},
               {QStringLiteral("intDate"), QString::number(bound)},
               {QStringLiteral("date"), QString()}});
    const int fDate = fieldOf(index, u"intDate");
    const int fText = fieldOf(index, u"date");
    const int fValue = fieldOf(index, u"value");
    // The whole parts of the values that have one, with their rows.
    std::vector<std::pair<int, double>> values;
    values.reserve(size_t(index.RecordCount()));
    // shakhes is reset on each call, so each index is scaled by its own range. After load it holds
    // the equal-weight index's range.
    shakhes = {};
    for (int row = 0; row < index.RecordCount(); ++row) {
        if (const auto value = textAt(index, row, fValue)) {
            // A value whose text before the dot is not an integer raises EConvertError here,
            // before any point of this index is drawn.
            const double whole = double(ttmprice::indexWholePart(*value));
            shakhes.widen(whole);
            values.emplace_back(row, whole);
        }
    }
    for (const auto &[row, whole] : values)
        line->append(index.ValueAt(row, fDate).toDouble(), ttmprice::onPriceScale(shakhes, whole, min_p, max_p),
                     index.TextAt(row, fText));
    return index.RecordCount();
}

void TTtmPriceFrm::ComboBox4Change()
{
    if (!DmServer)
        return;
    // The trade dataset stays frozen for the whole reload.
    const qdata::ControlsDisabler frozen(DmServer->Trade2ClientDataSet);
    load();
}

void TTtmPriceFrm::CheckBox1Click()
{
    const bool marks = CheckBox1->isChecked();
    // Labels appear only on the series that matches the price kind: Series1 for index 1
    // (unadjusted), Series6 for index 0 (adjusted). With CheckBox1 unticked, neither series shows
    // labels.
    Series1->setLabelsVisible(marks && ComboBox1->currentIndex() == 1);
    Series6->setLabelsVisible(marks && ComboBox1->currentIndex() == 0);
}

void TTtmPriceFrm::SeriesBoxClick()
{
    const struct
    {
        QCheckBox *box;
        qchart::LineSeries *line;
    } pairs[] = {{CheckBox3, Series1}, {CheckBox2, Series2}, {CheckBox5, Series3},
                 {CheckBox6, Series4}, {CheckBox7, Series5}, {CheckBox8, Series6}};
    int shown = 0;
    for (const auto &p : pairs) {
        p.line->setVisible(p.box->isChecked());
        shown += p.box->isChecked() ? 1 : 0;
    }
    // With exactly one box ticked the legend is hidden; with none or several it shows as check
    // boxes. Only the six boxes are counted, not Series7 or Series8.
    DBChart1->setLegend(shown == 1 ? qchart::Chart::Legend::Hidden : qchart::Chart::Legend::CheckBoxes, Qt::AlignRight);
}

void TTtmPriceFrm::CheckBox4Click()
{
    PageControl1->setVisible(CheckBox4->isChecked());
}

void TTtmPriceFrm::DBGrid1TitleClick(int column)
{
    // Sorting applies only while the price grid is bound to the trade dataset.
    if (!DmServer || m_prices->dataSet() != &DmServer->Trade2ClientDataSet)
        return;
    // A column without a field gives a negative index and is ignored.
    const int field = m_prices->fieldIndex(column);
    if (field < 0)
        return;
    // Sorts the shared trade rows by the clicked field's name. The grid follows, but the chart is
    // not redrawn. done clears this sort.
    DmServer->Trade2ClientDataSet.SetIndexFieldNames(DmServer->Trade2ClientDataSet.FieldAt(field)->FieldName());
}

void TTtmPriceFrm::Button1Click()
{
    qchart::askAndSaveChartPicture(this, DBChart1, pictureFileChooser);
}

void TTtmPriceFrm::Button2Click()
{
    openChartColorEditor(DBChart1);
}

void TTtmPriceFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog. Every other key goes to QDialog.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Every way the dialog ends passes through done, so the trade order is always restored.
void TTtmPriceFrm::done(int result)
{
    // The trade rows are shared: they go back to date order, as the other
    // windows read them.
    if (DmServer)
        DmServer->Trade2ClientDataSet.SetIndexFieldNames(QString());
    QDialog::done(result);
}
