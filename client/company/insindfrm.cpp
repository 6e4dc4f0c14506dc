/*
 * Builds and fills the trading-flow dialog. Its three tabs are a grid beside a four-line chart
 * with a correlation label, and two bar charts of order weights. Each show by the application, and
 * each span change, runs FormShow. FormShow clears every series, then loads the span's trades. The
 * local data module gives three curves through fillLocal. The application server gives four
 * curves, the correlation and both weight charts through fill. finishShow then titles and
 * refreshes the charts. The trade datasets belong to the data modules. Sorting from a grid header
 * changes their index, and done puts them back in date order.
 */
#include "client/company/insindfrm.h"

#include "client/company/chartframe.h"
#include "client/company/insindcalc.h"
#include "client/company/prophubwindows.h"
#include "client/company/propqueries.h"
#include "client/company/proptradeflow.h"
#include "client/core/chainopen.h"
#include "client/core/chartcoloreditor.h"
#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/errors.h"
#include "common/func1.h"
#include "common/statements.h"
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

#include <algorithm>
#include <cmath>

namespace {

// Shown as information when the server returns no trade for the span.
const QString kNoTrades = QStringLiteral("اطلاعاتی از معاملات  این شرکت در بازه زمانی مورد نظر موجود نیست.   ");
// Shown as an error on the local path, after which the window closes.
const QString kNoLocalTrades = QStringLiteral("اطلاعات این شرکت در دست نمی باشد.   ");
// Indexed by ComboBox3's current index, in the order of its items. The clamp turns -1, meaning no
// selection, into 7 days. The start index 3 gives 180.
constexpr int kSpanDays[] = {7, 30, 90, 180, 365};
// Seeds max_t_ as its negative and min_t_ as itself, so the first adjusted price between the two
// replaces both.
constexpr qint64 kNoAdjustedPrice = 1410065408;

bool hasText(const qdata::Field *f)
{
    return f && !f->IsNull() && !f->AsString().isEmpty();
}

// A bold check box whose text takes the colour of the line it controls.
QCheckBox *seriesBox(QWidget *parent, const char *name, const QString &text, const QColor &colour, bool checked)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QLatin1String(name));
    box->setChecked(checked);
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, colour);
    box->setPalette(p);
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    return box;
}

QLabel *explanation(QWidget *parent, const QString &text, const QColor &colour)
{
    auto *label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, colour);
    label->setPalette(p);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

} // namespace

TInsIndFrm::TInsIndFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("InsIndFrm"));
    setWindowTitle(QStringLiteral("عملکرد حقیقی و حقوقی"));
    auto *root = chartframe::window(this);
    setMinimumSize(800, 600);
    HeaderPanel = chartframe::header(this, &Label1, &Label5);
    ToolPanel = chartframe::strip(this, 42);
    auto *tools = new QHBoxLayout(ToolPanel);
    tools->setContentsMargins(8, 4, 8, 4);
    Button2 = new QPushButton(QStringLiteral("تنظیمات نمودارها"), ToolPanel);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button1 = new QPushButton(QStringLiteral("ذخیره تصویر"), ToolPanel);
    Button1->setObjectName(QStringLiteral("Button1"));
    for (QPushButton *b : {Button1, Button2})
        b->setAutoDefault(false);
    tools->addStretch();
    tools->addWidget(Button2);
    tools->addWidget(Button1);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // buildFlowPage creates DBChart1, DBGrid1, Label7, ComboBox3 and the series check boxes, so
    // every step below that touches them must come after it.
    TabSheet1 = buildFlowPage();
    // The new chart is written into DBChart2 through the pointer argument; the next call does the
    // same for DBChart3.
    TabSheet2 = buildWeightPage(
        QStringLiteral("   وزن خرید: تعداد سهم خریداران حقیقی به تعداد نفرات خریداران حقیقی"),
        QStringLiteral("   وزن فروش: تعداد سهم فروشندگان حقیقی به تعداد نفرات فروشندگان حقیقی"), &DBChart2,
        QStringLiteral("وزن سهامدار حقیقی"), "DBChart2");
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = buildWeightPage(
        QStringLiteral("   وزن خرید: تعداد سهم خریداران حقوقی به تعداد نفرات خریداران حقوقی"),
        QStringLiteral("   وزن فروش: تعداد سهم فروشندگان حقوقی به تعداد نفرات فروشندگان حقوقی"), &DBChart3,
        QStringLiteral("وزن سهامدار حقوقی"), "DBChart3");
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet1, QStringLiteral("تغییرات سهامداران حقیقی و حقوقی"));
    PageControl1->addTab(TabSheet2, QStringLiteral("وزن سهامدار حقیقی"));
    PageControl1->addTab(TabSheet3, QStringLiteral("وزن سهامدار حقوقی"));

    root->addWidget(HeaderPanel);
    root->addWidget(ToolPanel);
    root->addWidget(PageControl1, 1);

    // The four lines of the first page, in their order.
    LineSeries1 = DBChart1->addLine(QStringLiteral("Series1"), QStringLiteral("سهام حقیقی"), qchart::fromBgr(0x91593C));
    // fromBgr reads the number in blue-green-red order, so 0x0000FF below is red.
    LineSeries2 = DBChart1->addLine(QStringLiteral("Series2"), QStringLiteral("سهام حقوقی"), qchart::fromBgr(0xFF00FF));
    LineSeries3 = DBChart1->addLine(QStringLiteral("Series3"), QStringLiteral("قیمت تعدیل نشده"), qchart::fromBgr(0xD9D92D));
    LineSeries4 = DBChart1->addLine(QStringLiteral("Series4"), QStringLiteral("قیمت تعدیل شده"), qchart::fromBgr(0x0000FF));
    DBChart1->setLeftAxisVisible(false);
    // SeriesBoxClick later replaces this legend with a hidden one when exactly one line is shown.
    DBChart1->setLegend(qchart::Chart::Legend::CheckBoxes);
    DBChart1->setBottomLabelsAngle(-90);

    const QColor buy = qchart::fromBgr(0x008000);   // clGreen
    const QColor sell = qchart::fromBgr(0x0000FF);  // clRed
    Series4 = DBChart2->addBars(QStringLiteral("Series4"), QStringLiteral("وزن خرید"), buy);
    Series5 = DBChart2->addBars(QStringLiteral("Series5"), QStringLiteral("وزن فروش"), sell);
    BarSeries1 = DBChart3->addBars(QStringLiteral("BarSeries1"), QStringLiteral("وزن خرید"), buy);
    BarSeries2 = DBChart3->addBars(QStringLiteral("BarSeries2"), QStringLiteral("وزن فروش"), sell);
    for (qchart::Chart *c : {DBChart2, DBChart3}) {
        c->setLeftAxisVisible(false);
        c->setLegend(qchart::Chart::Legend::Plain, Qt::AlignBottom);
        c->setBottomLabelsAngle(-90);
    }
    // The bars' marks: the value in general number format.
    for (qchart::BarSeries *s : {Series4, Series5, BarSeries1, BarSeries2}) {
        s->setLabelFormat(qchart::NumberFormat::General);
        s->setLabelsVisible(true);
    }

    m_grid = new qdata::DataSetModel(this);
    // Columns are bound by field name; the dataset itself is attached only after a fill.
    m_grid->setColumns({{QStringLiteral("date_per"), QStringLiteral("تاریخ"), Qt::AlignCenter},
                        {QStringLiteral("last_deal_price"), QStringLiteral("قیمت تعدیل نشده"), Qt::AlignCenter},
                        {QStringLiteral("calc_haghighi"), QStringLiteral("تغییرات حقیقی"), Qt::AlignCenter},
                        {QStringLiteral("calc_hoghughi"), QStringLiteral("تغییرات حقوقی"), Qt::AlignCenter}});
    DBGrid1->setModel(m_grid);
    // Widths follow the column order above.
    qui::setColumnWidths(DBGrid1, {73, 95, 83, 90});

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Button1, &QPushButton::clicked, this, &TInsIndFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TInsIndFrm::Button2Click);
    // activated fires only on a user's choice, so the setCurrentIndex during construction does not
    // start a reload.
    connect(ComboBox3, &QComboBox::activated, this, &TInsIndFrm::ComboBox3Change);
    for (QCheckBox *box : {CheckBox2, CheckBox3, CheckBox4, CheckBox6})
        connect(box, &QCheckBox::clicked, this, &TInsIndFrm::SeriesBoxClick);
    connect(CheckBox5, &QCheckBox::clicked, this, &TInsIndFrm::CheckBox5Click);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TInsIndFrm::DBGrid1TitleClick);

    // Brings line visibility in line with the boxes' starting states: the unadjusted price line
    // starts hidden and three lines are shown.
    SeriesBoxClick();
    registerHubWindow(HubWindow::InsInd, this);
}

TInsIndFrm::~TInsIndFrm() = default;

QWidget *TInsIndFrm::buildFlowPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("بازه نمایش: "), page));
    ComboBox3 = new QComboBox(page);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems({QStringLiteral("یک  هفته"), QStringLiteral("یک ماهه"), QStringLiteral("سه ماهه"),
                         QStringLiteral("شش ماهه"), QStringLiteral("یک ساله")});
    // Index 3 selects 180 days from kSpanDays.
    ComboBox3->setCurrentIndex(3);
    bar->addWidget(ComboBox3);
    bar->addSpacing(16);
    CheckBox5 = new QCheckBox(QStringLiteral("نمایش جدول اطلاعات"), page);
    CheckBox5->setObjectName(QStringLiteral("CheckBox5"));
    bar->addWidget(CheckBox5);
    bar->addSpacing(24);
    CheckBox2 = seriesBox(page, "CheckBox2", QStringLiteral("سهام حقیقی"), qchart::fromBgr(0x91593C), true);
    CheckBox3 = seriesBox(page, "CheckBox3", QStringLiteral("سهام حقوقی"), qchart::fromBgr(0xFF00FF), true);
    CheckBox4 = seriesBox(page, "CheckBox4", QStringLiteral("قیمت تعدیل نشده"), qchart::fromBgr(0xB0B020), false);
    CheckBox6 = seriesBox(page, "CheckBox6", QStringLiteral("قیمت تعدیل شده"), qchart::fromBgr(0x0000FF), true);
    for (QCheckBox *box : {CheckBox2, CheckBox3, CheckBox4, CheckBox6})
        bar->addWidget(box);
    bar->addStretch();
    column->addLayout(bar);

    Splitter1 = chartframe::splitter(Qt::Horizontal, page, "Splitter1");
    DBGrid1 = chartframe::dataGrid(Splitter1, "DBGrid1");
    DBGrid1->setMinimumWidth(200);
    auto *chartPanel = new QWidget(Splitter1);
    auto *chartColumn = new QVBoxLayout(chartPanel);
    chartColumn->setContentsMargins(0, 0, 0, 0);
    chartColumn->setSpacing(0);
    // Holds the correlation text in bold red on white above the chart. clearCharts empties it, so
    // it stays empty on the local path.
    Label7 = new QLabel(chartPanel);
    Label7->setObjectName(QStringLiteral("Label7"));
    QFont bold = Label7->font();
    bold.setBold(true);
    Label7->setFont(bold);
    QPalette red = Label7->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    red.setColor(QPalette::Window, Qt::white);
    Label7->setPalette(red);
    Label7->setAutoFillBackground(true);
    DBChart1 = new qchart::Chart(chartPanel);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    chartColumn->addWidget(Label7);
    chartColumn->addWidget(DBChart1, 1);
    Splitter1->addWidget(DBGrid1);
    Splitter1->addWidget(chartPanel);
    // The chart panel takes any extra width; the grid keeps its own.
    Splitter1->setStretchFactor(1, 1);
    column->addWidget(Splitter1, 1);
    return page;
}

QWidget *TInsIndFrm::buildWeightPage(const QString &buyText, const QString &sellText, qchart::Chart **chart,
                                     const QString &title, const char *name)
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(explanation(page, buyText, QColor(0, 128, 0)));
    column->addWidget(explanation(page, sellText, Qt::red));
    *chart = new qchart::Chart(page);
    (*chart)->setObjectName(QLatin1String(name));
    (*chart)->setTitle(title);
    column->addWidget(*chart, 1);
    return page;
}

void TInsIndFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring from minimised. Only a
    // show by the application reloads the data.
    if (!event->spontaneous())
        FormShow();
}

void TInsIndFrm::FormShow()
{
    // A reload always returns to the first page and reapplies the grid box.
    PageControl1->setCurrentIndex(0);
    CheckBox5Click();
    setWindowState(windowState() | Qt::WindowMaximized);
    clearCharts();
    qui::WaitBox wait;
    if (isLocalDataPath()) {
        // No trade in the span on the local path: the error, and the window closes.
        if (!fillLocal()) {
            // The wait box goes before the error box so it does not cover it.
            wait.release();
            qui::showError(kNoLocalTrades);
            // Queued, so the close runs after this show handling has returned rather than inside
            // it.
            QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
        }
        // Titles and refreshes even when the window is about to close.
        finishShow();
        return;
    }
    const bool filled = fill();
    finishShow();
    // The wait box stays up through the chart refresh, and the message comes only after it is
    // gone.
    wait.release();
    if (!filled)
        qui::showInformation(kNoTrades);
}

void TInsIndFrm::finishShow()
{
    // Without a main form the title and header keep their earlier text.
    if (mainFrm) {
        Label1->setText(mainFrm->namad_name);
        DBChart1->setTitle(QStringLiteral("سهامداران حقیقی و حقوقی ") + mainFrm->namad_name);
    }
    DBChart1->refresh();
    DBChart2->refresh();
    DBChart3->refresh();
}

bool TInsIndFrm::fillLocal()
{
    if (!Dm || !mainFrm)
        return false;
    qdata::DataSet &trades = Dm->tradeQry;
    const int span = kSpanDays[std::clamp(ComboBox3->currentIndex(), 0, 4)];
    // intDate is compared with >, so only days strictly after today's number minus the span are
    // read.
    const QString threshold = QString::number(hubTodayDayNumber() - span);
    // Clears any index set by a header click, so the scans below follow the query's order.
    trades.SetIndexFieldNames(QString());
    Dm->openQuery(trades,
                  QStringLiteral("select * from trades where (namad=:namad) and (intDate>:intDate)\nORDER BY intDate ASC"),
                  {{QStringLiteral("namad"), mainFrm->namad_name}, {QStringLiteral("intDate"), threshold}});
    if (trades.RecordCount() == 0)
        return false;

    // The individual curve, its institutional mirror and the unadjusted
    // price; no adjusted price, correlation or order weights here.
    const qdata::ControlsDisabler frozen(trades);
    const qdata::Field *norm = trades.FieldByName(u"norm_haghighi");
    const qdata::Field *net = trades.FieldByName(u"haghighi_net");
    const qdata::Field *calc = trades.FieldByName(u"calc_haghighi");
    const qdata::Field *closing = trades.FieldByName(u"closing_price");
    const qdata::Field *intDate = trades.FieldByName(u"intDate");
    const qdata::Field *date = trades.FieldByName(u"date_per");
    // Both passes use the same test, so every point of the later lines matches a point of
    // LineSeries1.
    auto usable = [&] { return !norm->IsNull() && hasText(net); };
    // The sentinels survive only when no row is usable, and then nothing is appended.
    double maxH = -10000000000.0;
    double minH = 10000000000.0;
    for (trades.First(); !trades.Eof(); trades.Next()) {
        if (!usable())
            continue;
        // The first pass only finds the range; the mirror and the price line need the finished
        // minH and maxH, hence the second pass.
        const double h = calc->AsFloat();
        maxH = std::max(maxH, h);
        minH = std::min(minH, h);
        LineSeries1->append(intDate->AsFloat(), h, date->AsString());
    }
    // The hub's one-year price range is mapped onto minH..maxH, so the price is drawn on the
    // holdings' scale behind the hidden left axis.
    const TradeFlowNormalisers &year = InsIndValues();
    for (trades.First(); !trades.Eof(); trades.Next()) {
        if (!usable())
            continue;
        const double x = intDate->AsFloat();
        const double h = calc->AsFloat();
        // Mirrors h within the same range. Example: minH -20, maxH 50 and h 30 give 0.
        LineSeries2->append(x, maxH + minH - h, date->AsString());
        if (closing->IsNull())
            throw EConvertError(QStringLiteral("'' is not a valid integer value"));
        LineSeries3->append(x, insind::rescale(double(year.min_p), double(year.max_p),
                                               double(closing->AsLargeInt()), minH, maxH));
    }
    // The scans leave the cursor at the end; the grid is attached from the first row.
    trades.First();
    m_grid->setDataSet(&trades);
    return true;
}

void TInsIndFrm::clearCharts()
{
    // Every series on all three charts is emptied, including bar series that the local path never
    // refills.
    for (qchart::Chart *c : {DBChart1, DBChart2, DBChart3}) {
        for (int i = 0; i < c->seriesCount(); ++i)
            c->series(i)->clear();
    }
    for (qchart::LineSeries *s : {LineSeries1, LineSeries2, LineSeries3, LineSeries4}) {
        // Each fill starts the lines again with a width of 3 and no value labels.
        s->setPenWidth(3);
        s->setLabelsVisible(false);
    }
    Label7->clear();
    // Detaches the grid before the dataset is reopened.
    m_grid->setDataSet(nullptr);
}

bool TInsIndFrm::fill()
{
    if (!DmServer || !mainFrm)
        return false;
    qdata::DataSet &trades = DmServer->Trade2ClientDataSet;
    const int span = kSpanDays[std::clamp(ComboBox3->currentIndex(), 0, 4)];
    // Same span rule as fillLocal, against the server's data.
    const QString threshold = QString::number(hubTodayDayNumber() - span);
    // The data path's Local branch needs the local data module: both paths
    // read the application server.
    trades.SetIndexFieldNames(QString());
    openChain(trades, DmServer->Trade2ServerMethod, Statements::TradesSince,
              {{QStringLiteral("namad"), mainFrm->namad_name}, {QStringLiteral("intDate"), threshold}});
    if (trades.RecordCount() == 0)
        return false;

    const qdata::ControlsDisabler frozen(trades);
    const qdata::Field *norm = trades.FieldByName(u"norm_haghighi");
    const qdata::Field *net = trades.FieldByName(u"haghighi_net");
    const qdata::Field *calc = trades.FieldByName(u"calc_haghighi");
    const qdata::Field *tclose = trades.FieldByName(u"tclose");
    const qdata::Field *closing = trades.FieldByName(u"closing_price");
    const qdata::Field *intDate = trades.FieldByName(u"intDate");
    const qdata::Field *date = trades.FieldByName(u"date_per");
    auto usable = [&] { return !norm->IsNull() && hasText(net); };
    // Same rule as the local path: a null closing price throws EConvertError.
    auto closingPrice = [&] {
        if (closing->IsNull())
            throw EConvertError(QStringLiteral("'' is not a valid integer value"));
        return double(closing->AsLargeInt());
    };

    double maxH = -10000000000.0;
    double minH = 10000000000.0;
    max_t_ = -kNoAdjustedPrice;
    min_t_ = kNoAdjustedPrice;
    // Counts usable rows; with none, the correlation label stays empty.
    int used = 0;
    for (trades.First(); !trades.Eof(); trades.Next()) {
        if (!usable())
            continue;
        ++used;
        const double h = calc->AsFloat();
        maxH = std::max(maxH, h);
        minH = std::min(minH, h);
        if (hasText(tclose)) {
            const double t = CorrectFloat(tclose->AsString());
            // The comparison uses the exact value, but the stored bound is rounded: 1234.6 becomes
            // 1235.
            if (t > double(max_t_))
                max_t_ = qint64(std::nearbyint(t));
            if (t < double(min_t_))
                min_t_ = qint64(std::nearbyint(t));
        }
        LineSeries1->append(intDate->AsFloat(), h, date->AsString());
    }

    const TradeFlowNormalisers &year = InsIndValues();
    std::vector<std::pair<double, double>> pairs;
    for (trades.First(); !trades.Eof(); trades.Next()) {
        if (!usable())
            continue;
        const double x = intDate->AsFloat();
        const double h = calc->AsFloat();
        const double price = closingPrice();
        LineSeries2->append(x, maxH + minH - h, date->AsString());
        // When the year's min_p equals max_p, every price point lands in the middle: minH -20 and
        // maxH 50 give 15.
        LineSeries3->append(x, insind::rescale(double(year.min_p), double(year.max_p), price, minH, maxH));
        // A row without tclose gets no adjusted-price point, and such rows never widened
        // min_t_..max_t_.
        if (hasText(tclose))
            LineSeries4->append(x, insind::rescale(double(min_t_), double(max_t_), CorrectFloat(tclose->AsString()),
                                                   minH, maxH));
        // Pairs the unadjusted closing price with the individual change. Fewer than three usable
        // rows give a correlation of 0.
        pairs.emplace_back(price, h);
    }
    if (used > 0)
        Label7->setText(insind::correlationText(insind::correlation(pairs)));

    // orderWeights moves the cursor, so it runs after both scans; the First below rewinds before
    // the grid is attached.
    drawWeights(trades, QStringLiteral("haghighi"), Series4, Series5);
    drawWeights(trades, QStringLiteral("hoghughi"), BarSeries1, BarSeries2);
    trades.First();
    m_grid->setDataSet(&trades);
    return true;
}

void TInsIndFrm::drawWeights(qdata::DataSet &trades, const QString &prefix, qchart::BarSeries *buy,
                             qchart::BarSeries *sell)
{
    // Positions 1..k are the x values. Only the buy bars carry the date label, and the sell bars
    // share those x values.
    for (const insind::OrderWeight &w : insind::orderWeights(trades, prefix)) {
        buy->append(w.position, w.buy, w.label);
        sell->append(w.position, w.sell);
    }
}

void TInsIndFrm::ComboBox3Change()
{
    // A new span reloads everything, including the return to the first page.
    FormShow();
}

void TInsIndFrm::SeriesBoxClick()
{
    const QCheckBox *boxes[] = {CheckBox2, CheckBox3, CheckBox4, CheckBox6};
    qchart::LineSeries *lines[] = {LineSeries1, LineSeries2, LineSeries3, LineSeries4};
    int shown = 0;
    // boxes[i] controls lines[i]; the arrays must keep the same order.
    for (int i = 0; i < 4; ++i) {
        lines[i]->setVisible(boxes[i]->isChecked());
        shown += boxes[i]->isChecked() ? 1 : 0;
    }
    // With exactly one line shown the legend is hidden. With none, or two or more, the check-box
    // legend returns. Example: only CheckBox6 checked hides it.
    DBChart1->setLegend(shown == 1 ? qchart::Chart::Legend::Hidden : qchart::Chart::Legend::CheckBoxes);
}

void TInsIndFrm::CheckBox5Click()
{
    // Called by FormShow, so the grid's visibility always follows the box after a reload.
    DBGrid1->setVisible(CheckBox5->isChecked());
}

void TInsIndFrm::DBGrid1TitleClick(int column)
{
    // The grid's rows sort alike on both paths.
    qdata::DataSet *shown = m_grid->dataSet();
    // Acts only while the grid shows one of the two data modules' trade datasets; otherwise the
    // click is ignored.
    const bool ours = (DmServer && shown == &DmServer->Trade2ClientDataSet) || (Dm && shown == &Dm->tradeQry);
    if (!ours)
        return;
    qdata::DataSet &trades = *shown;
    // Only the date and unadjusted-price columns sort. Clicks on the two change columns do
    // nothing.
    if (column == 0)
        trades.SetIndexFieldNames(QStringLiteral("date_per"));
    else if (column == 1)
        trades.SetIndexFieldNames(QStringLiteral("last_deal_price"));
}

qchart::Chart *TInsIndFrm::activeChart() const
{
    switch (PageControl1->currentIndex()) {
    case 1:
        return DBChart2;
    case 2:
        return DBChart3;
    default:
        // Any other index, including -1, falls back to the flow chart.
        return DBChart1;
    }
}

void TInsIndFrm::Button1Click()
{
    // The saving step asks pictureFileChooser for the file name.
    qchart::askAndSaveChartPicture(this, activeChart(), pictureFileChooser);
}

void TInsIndFrm::Button2Click()
{
    openChartColorEditor(activeChart());
}

void TInsIndFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window directly; every other key goes to QDialog.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TInsIndFrm::done(int result)
{
    // The trade dataset is shared: it goes back to date order.
    if (DmServer)
        DmServer->Trade2ClientDataSet.SetIndexFieldNames(QString());
    // The local query is touched only while it is open.
    if (Dm && Dm->tradeQry.Active())
        Dm->tradeQry.SetIndexFieldNames(QString());
    // The datasets are reset before QDialog finishes closing.
    QDialog::done(result);
}
