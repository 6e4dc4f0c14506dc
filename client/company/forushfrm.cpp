/*
 * Builds and fills a maximised dialog of one company's sales: bar series per fiscal year of
 * monthly and cumulative amounts, two pies of product shares in the latest report, and lines per
 * year for a chosen product and measure. The constructor only lays out widgets and wires signals.
 * FormShow runs on each show from the program: it reads the company's first fiscal month and
 * latest report, then fills the pies, then the bars, then the grid. Every query goes through
 * openChain into the one DmServer->prdClientDataSet, so each query replaces the previous rows and
 * the grid model must be reattached after the last one. Later user choices go through
 * selectionChanged, which m_building and signal blockers silence during a rebuild.
 */
#include "client/company/forushfrm.h"

#include "client/company/chartframe.h"
#include "client/company/forushgriddelegate.h"
#include "client/company/forushlabels.h"
#include "client/company/prophubwindows.h"
#include "client/core/chainopen.h"
#include "client/core/chartcoloreditor.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/func1.h"
#include "common/statements.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/chartpicture.h"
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
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace {

// Product name under which the query rows carry the company's totals; it gets no pie slice, and it
// is queried for the bars and the grid.
const QString kTotal = QStringLiteral("total_mablagh");
// Last entry of the year box; choosing it shows every year's line.
const QString kAllYears = QStringLiteral("کل سالهای مالی");
// Earliest fiscal year ever charted; firstYear never returns less.
constexpr int kFirstYear = 1396;

using forush::CompanyType;

// A negative index, as FieldIndex gives for a missing column, reads as an empty string, which the
// chart code draws as a gap.
QString text(const qdata::DataSet &ds, int row, int field)
{
    return field < 0 ? QString() : ds.TextAt(row, field);
}

// The rows of one product, by fiscal year: month -> the row's index.
std::map<int, std::map<int, int>> rowsByYear(const qdata::DataSet &ds)
{
    std::map<int, std::map<int, int>> years;
    const int fYear = ds.FieldIndex(u"year");
    const int fMonth = ds.FieldIndex(u"month");
    // A dataset without year or month columns yields an empty map, so callers draw no year at all.
    if (fYear < 0 || fMonth < 0)
        return years;
    for (int row = 0; row < ds.RecordCount(); ++row) {
        bool okYear = false;
        bool okMonth = false;
        const int year = ds.TextAt(row, fYear).toInt(&okYear);
        const int month = ds.TextAt(row, fMonth).toInt(&okMonth);
        // Rows whose year or month fails to parse, or whose month is outside 1..12, are dropped; a
        // repeated year and month keeps the later row's index.
        if (okYear && okMonth && month >= 1 && month <= 12)
            years[year][month] = row;
    }
    return years;
}

QLabel *plainLabel(QWidget *parent, const QString &t)
{
    return new QLabel(t, parent);
}

} // namespace

// The pages are built before the connect calls below because the combo boxes, radio buttons and
// pies they use are created inside buildPiePage and buildProductPageWidgets.
TforushFrm::TforushFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("forushFrm"));
    setWindowTitle(QStringLiteral("میزان تولید و فروش"));
    auto *root = chartframe::window(this);
    setMinimumSize(800, 600);
    HeaderPanel = chartframe::header(this, &Label1, &Label5);
    // Hidden until FormShow finds a service company.
    Label2 = new QLabel(QStringLiteral("   در بررسی میزان تولید و فروش به \"غیر تولیدی بودن\" این نماد توجه گردد."), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    {
        QPalette p = Label2->palette();
        p.setColor(QPalette::WindowText, Qt::red);
        Label2->setPalette(p);
        QFont f = Label2->font();
        f.setBold(true);
        Label2->setFont(f);
    }
    Label2->setVisible(false);

    ToolPanel = chartframe::strip(this, 42);
    QHBoxLayout *tools = chartframe::toolRow(ToolPanel);
    CheckBox2 = chartframe::stripBox(ToolPanel, "CheckBox2", QStringLiteral("نمایش جدول اطلاعات"));
    CheckBox1 = chartframe::stripBox(ToolPanel, "CheckBox1", QStringLiteral("نمایش مقادیر روی نمودار"), true);
    Button1 = chartframe::stripButton(ToolPanel, "Button1", QStringLiteral("ذخیره تصویر"));
    Button2 = chartframe::stripButton(ToolPanel, "Button2", QStringLiteral("تنظیمات نمودارها"));
    tools->addWidget(CheckBox2);
    tools->addSpacing(16);
    tools->addWidget(CheckBox1);
    tools->addStretch();
    tools->addWidget(Button1);
    tools->addWidget(Button2);

    Splitter1 = chartframe::splitter(Qt::Horizontal, this, "Splitter1");
    DBGrid1 = chartframe::dataGrid(Splitter1, "DBGrid1");
    DBGrid1->setMinimumWidth(220);
    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    Splitter1->addWidget(DBGrid1);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(1, 1);

    // buildBarPage hands back the chart and the foot label through its out-parameters; the
    // cumulative page's foot label is created as well and hidden at once.
    TabSheet1 = buildBarPage(&DBChart1, "DBChart1", &FootLabel);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    QLabel *noFoot = nullptr;
    TabSheet2 = buildBarPage(&DBChart4, "DBChart4", &noFoot);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    noFoot->setVisible(false);
    TabSheet3 = buildPiePage();
    TabSheet4 = buildProductPageWidgets();
    PageControl1->addTab(TabSheet1, QStringLiteral("فروش کل ماهانه"));
    PageControl1->addTab(TabSheet2, QStringLiteral("فروش کل ماهانه تجمعی"));
    PageControl1->addTab(TabSheet3, QStringLiteral("سهم فروش محصولات"));
    PageControl1->addTab(TabSheet4, QStringLiteral("اطلاعات محصولات"));

    root->addWidget(HeaderPanel);
    root->addWidget(Label2);
    root->addWidget(ToolPanel);
    root->addWidget(Splitter1, 1);

    for (qchart::Chart *c : {DBChart1, DBChart4})
        c->setLeftAxisTitle(QStringLiteral("مبلغ فروش - میلیون ریال"));
    for (qchart::Chart *c : {DBChart1, DBChart4, DBChart2})
        c->setLegend(qchart::Chart::Legend::CheckBoxes);

    m_grid = new qdata::DataSetModel(this);
    m_grid->setColumns({{QStringLiteral("year"), QStringLiteral("سال"), Qt::AlignCenter},
                        {QStringLiteral("month"), QStringLiteral("ماه مالی"), Qt::AlignCenter},
                        {QStringLiteral("mablagh_kol"), QStringLiteral("مبلغ فروش کل"), Qt::AlignCenter},
                        {QStringLiteral("mablagh_mah"), QStringLiteral("مبلغ فروش ماه"), Qt::AlignCenter},
                        {QStringLiteral("nerkh_kol"), QStringLiteral("نرخ کل"), Qt::AlignCenter},
                        {QStringLiteral("nerkh_mah"), QStringLiteral("نرخ ماه"), Qt::AlignCenter}});
    DBGrid1->setModel(m_grid);
    // Column 3 is mablagh_mah, the fourth of the six columns above, so negative monthly amounts
    // get the delegate's colouring.
    DBGrid1->setItemDelegate(new ForushGridDelegate(3, DBGrid1));
    // Six widths, one per column in the order set above.
    qui::setColumnWidths(DBGrid1, {50, 50, 76, 77, 70, 70});
    DBGrid1->setVisible(false);

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Button1, &QPushButton::clicked, this, &TforushFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TforushFrm::Button2Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TforushFrm::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TforushFrm::CheckBox2Click);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TforushFrm::selectionChanged);
    // Product, measure and view changes all go to selectionChanged, which rebuilds the product
    // page only when that page is current.
    for (QComboBox *box : {ComboBoxEx1, ComboBoxEx2, ComboBoxEx3})
        connect(box, &QComboBox::currentIndexChanged, this, &TforushFrm::selectionChanged);
    for (QRadioButton *r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::clicked, this, &TforushFrm::selectionChanged);
    // activated comes only from a user choice, so refilling the year box in code does not run this
    // handler.
    connect(ComboBoxEx4, &QComboBox::activated, this, &TforushFrm::ComboBoxEx4Change);
    for (QRadioButton *r : {RadioButton3, RadioButton4})
        connect(r, &QRadioButton::clicked, this, &TforushFrm::RadioButton4Click);
    // A click and a double click on a slice both open that product on the product page.
    for (QPieSeries *pie : {PieSeries1, PieSeries2}) {
        connect(pie, &QPieSeries::clicked, this, &TforushFrm::sliceClicked);
        connect(pie, &QPieSeries::doubleClicked, this, &TforushFrm::sliceClicked);
    }
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TforushFrm::DBGrid1TitleClick);

    registerHubWindow(HubWindow::Forush, this);
}

TforushFrm::~TforushFrm() = default;

// Both out-parameters are always written, so the caller must pass valid pointers even when it
// discards the label.
QWidget *TforushFrm::buildBarPage(qchart::Chart **chart, const char *name, QLabel **foot)
{
    auto *page = new QWidget(this);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    *chart = new qchart::Chart(page);
    (*chart)->setObjectName(QLatin1String(name));
    column->addWidget(*chart, 1);
    *foot = new QLabel(page);
    (*foot)->setObjectName(QStringLiteral("FootLabel"));
    (*foot)->setAlignment(Qt::AlignCenter);
    QPalette p = (*foot)->palette();
    p.setColor(QPalette::WindowText, Qt::black);
    (*foot)->setPalette(p);
    column->addWidget(*foot);
    return page;
}

QWidget *TforushFrm::buildPiePage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    auto *choice = new QHBoxLayout;
    RadioButton4 = new QRadioButton(QStringLiteral("نمودار سهم فروش محصولات در مبلغ فروش کل"), page);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    // RadioButton4 starts checked to match DBChart5 starting hidden; RadioButton4Click keeps the
    // two in step afterwards.
    RadioButton4->setChecked(true);
    RadioButton3 = new QRadioButton(QStringLiteral("نمودار سهم فروش محصولات در مبلغ فروش ماه"), page);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    choice->addWidget(RadioButton4);
    choice->addWidget(RadioButton3);
    choice->addStretch();
    column->addLayout(choice);
    DBChart3 = new qchart::Chart(page);
    DBChart3->setObjectName(QStringLiteral("DBChart3"));
    DBChart3->setTitle(QStringLiteral("نمودار سهم فروش محصولات آخرین گزارش در مبلغ فروش کل"));
    DBChart5 = new qchart::Chart(page);
    DBChart5->setObjectName(QStringLiteral("DBChart5"));
    DBChart5->setTitle(QStringLiteral("نمودار سهم فروش محصولات آخرین گزارش در مبلغ فروش ماه"));
    // Each pie is parented to the chart that shows it.
    PieSeries1 = new QPieSeries(DBChart3);
    PieSeries2 = new QPieSeries(DBChart5);
    for (auto [chart, pie] : {std::pair{DBChart3, PieSeries1}, std::pair{DBChart5, PieSeries2}}) {
        chart->addPie(pie, Qt::AlignRight);
        chart->setLeftAxisVisible(false);
        column->addWidget(chart, 1);
    }
    DBChart5->setVisible(false);
    return page;
}

QWidget *TforushFrm::buildProductPageWidgets()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet4"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    ComboBoxEx1 = new QComboBox(page);
    ComboBoxEx1->setObjectName(QStringLiteral("ComboBoxEx1"));
    ComboBoxEx1->setMinimumWidth(220);
    ComboBoxEx2 = new QComboBox(page);
    ComboBoxEx2->setObjectName(QStringLiteral("ComboBoxEx2"));
    ComboBoxEx2->addItems({QStringLiteral("مبلغ فروش محصول"), QStringLiteral("نرخ فروش محصول"),
                           QStringLiteral("میزان تولید"), QStringLiteral("میزان فروش")});
    // The order of these four items gives the measure index that forush::productField and
    // productAxisTitle take, so it must match their tables.
    ComboBoxEx2->setCurrentIndex(1);
    ComboBoxEx3 = new QComboBox(page);
    ComboBoxEx3->setObjectName(QStringLiteral("ComboBoxEx3"));
    // Service companies get this single item, so their measure is always index 0.
    ComboBoxEx3->addItem(QStringLiteral("مبلغ فروش محصول"));
    RadioButton1 = new QRadioButton(QStringLiteral("نمودار ماهانه"), page);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("نمودار کل (تجمعی)"), page);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    ComboBoxEx4 = new QComboBox(page);
    ComboBoxEx4->setObjectName(QStringLiteral("ComboBoxEx4"));
    ComboBoxEx4->setMinimumWidth(140);
    bar->addWidget(plainLabel(page, QStringLiteral("محصول: ")));
    bar->addWidget(ComboBoxEx1);
    bar->addSpacing(12);
    bar->addWidget(ComboBoxEx2);
    bar->addWidget(ComboBoxEx3);
    bar->addSpacing(12);
    bar->addWidget(RadioButton1);
    bar->addWidget(RadioButton2);
    bar->addSpacing(12);
    bar->addWidget(ComboBoxEx4);
    bar->addStretch();
    column->addLayout(bar);
    DBChart2 = new qchart::Chart(page);
    DBChart2->setObjectName(QStringLiteral("DBChart2"));
    column->addWidget(DBChart2, 1);
    return page;
}

void TforushFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, sent by the window system (for example on restore), keeps the current
    // charts; only a show from the program reloads.
    if (!event->spontaneous())
        FormShow();
}

void TforushFrm::freeYearSeries()
{
    DBChart1->removeAllSeries();
    DBChart4->removeAllSeries();
    // The slot arrays are reset together with the charts' series, so slots 1..10 never point at
    // removed series.
    MySeries.fill(nullptr);
    MySeries3.fill(nullptr);
}

// Example: latest year 1402 gives max(1396, 1393) = 1396; latest 1410 gives 1401, so 1401..1410.
// Before any report (0) it gives 1396.
int TforushFrm::firstYear() const
{
    // Ten years at most, the newest ones, from 1396 on.
    return std::max(kFirstYear, m_latestYear - (kMaxYears - 1));
}

void TforushFrm::FormShow()
{
    // Without the server module or the main form there is nothing to query, and the dialog keeps
    // its current contents.
    if (!DmServer || !mainFrm)
        return;
    // The blockers stop the page and combo changes below from reaching selectionChanged;
    // m_building also holds it off for the whole rebuild.
    const QSignalBlocker quietPages(PageControl1);
    const QSignalBlocker quiet1(ComboBoxEx1);
    const QSignalBlocker quiet2(ComboBoxEx2);
    const QSignalBlocker quiet3(ComboBoxEx3);
    m_building = true;
    // The next product-page build again shows only the two newest years instead of restoring
    // earlier visibility.
    tab2_changed_before = false;
    freeYearSeries();
    const CompanyType type = forush::companyType(mainFrm->namad_type);
    Label2->setVisible(type == CompanyType::Service);
    PageControl1->setCurrentIndex(0);
    setWindowState(windowState() | Qt::WindowMaximized);
    qui::WaitBox wait;

    const QString symbol = mainFrm->namad_name;
    bool ok = false;
    // Anything other than a number in 1..12 becomes -1 and hides the monthly tab, whose quarter
    // footer needs a known first month.
    const int month = DmServer->companyCTbl.Lookup(QStringLiteral("namad"), symbol,
                                                   QStringLiteral("first_finance_month")).toString().toInt(&ok);
    first_month = ok && month >= 1 && month <= 12 ? month : -1;
    PageControl1->setTabVisible(0, first_month != -1);

    // Applies the grid checkbox's current state to the grid.
    CheckBox2Click();
    ComboBoxEx2->setCurrentIndex(1);
    ComboBoxEx3->setCurrentIndex(0);
    ComboBoxEx1->clear();
    ComboBoxEx2->setVisible(type == CompanyType::Producing);
    ComboBoxEx3->setVisible(type == CompanyType::Service);

    qdata::DataSet &ds = DmServer->prdClientDataSet;
    // The grid is detached before the queries overwrite the shared dataset; showTotalsInGrid
    // reattaches it.
    m_grid->setDataSet(nullptr);
    openChain(ds, DmServer->prdSqlServerMethod, Statements::ForushLatest, {{QStringLiteral("namad"), symbol}});
    m_latestYear = 0;
    m_latestMonth = 0;
    // The first row of the latest-report query gives the year and month used by the share queries;
    // an empty result leaves both at 0, and fillPies then draws nothing.
    if (!ds.IsEmpty()) {
        ds.First();
        m_latestYear = ds.FieldByName(u"year")->AsInteger();
        m_latestMonth = ds.FieldByName(u"month")->AsInteger();
    }
    // Order matters: each call overwrites the shared dataset, and both rely on m_latestYear set
    // just above.
    fillPies();
    buildBars();

    // Opens the monthly tab when the first fiscal month is known, otherwise the cumulative tab.
    PageControl1->setCurrentIndex(first_month != -1 ? 0 : 1);
    showTotalsInGrid();
    Label1->setText(symbol);
    DBChart1->setTitle(QStringLiteral("فروش کل ماهانه شرکت ") + symbol);
    DBChart4->setTitle(QStringLiteral("فروش کل ماهانه تجمیعی شرکت ") + symbol);
    // setChecked does not emit clicked, so the handler is called directly to apply value marks to
    // the new series.
    CheckBox1->setChecked(true);
    CheckBox1Click();
    mainFrm->loadChartColor(this);
    m_building = false;
}

// Fills one pie from a share query for the latest year and month. Only the first pie also fills
// the product box, so a product shown only in the second pie cannot be opened from its slice.
void TforushFrm::fillPie(QPieSeries *pie, const QString &sqlText, const char *amountField)
{
    qdata::DataSet &ds = DmServer->prdClientDataSet;
    openChain(ds, DmServer->prdSqlServerMethod, sqlText,
              {{QStringLiteral("namad"), mainFrm->namad_name},
               {QStringLiteral("year"), QString::number(m_latestYear)},
               {QStringLiteral("month"), QString::number(m_latestMonth)}});
    const int fName = ds.FieldIndex(u"prd_name");
    const int fAmount = ds.FieldIndex(QLatin1String(amountField));
    const bool fillProducts = pie == PieSeries1;
    for (int row = 0; row < ds.RecordCount(); ++row) {
        const QString name = text(ds, row, fName);
        // The company-total row is not a product and gets neither a slice nor a box entry.
        if (name == kTotal)
            continue;
        // The name enters the product box before its amount is checked, so products without a
        // slice can still be chosen.
        if (fillProducts)
            ComboBoxEx1->addItem(name);
        // A share without a positive amount has no slice: it would break the pie.
        double amount = 0;
        try {
            // A text that CorrectFloat rejects with an exception drops only that row's slice.
            amount = CorrectFloat(text(ds, row, fAmount));
        } catch (const std::exception &) {
            continue;
        }
        // Zero, negative and NaN amounts all fail this test.
        if (!(amount > 0))
            continue;
        // The bare name is kept per slice because the label is rewritten below and sliceClicked
        // needs the name. percentage() is the slice's fraction of the pie's sum, so 30 out of 120
        // is labelled 25.0%.
        QPieSlice *slice = pie->append(name, amount);
        m_sliceProducts.insert(slice, name);
    }
    // The legend names each slice with its share.
    for (QPieSlice *slice : pie->slices())
        slice->setLabel(m_sliceProducts.value(slice) + QStringLiteral(" (")
                        + QString::number(slice->percentage() * 100, 'f', 1) + QStringLiteral("%)"));
}

void TforushFrm::fillPies()
{
    // The slice map is cleared with the pies, since their slices are removed.
    m_sliceProducts.clear();
    PieSeries1->clear();
    PieSeries2->clear();
    // Without a latest report, both pies and the product box stay empty.
    if (m_latestYear == 0)
        return;
    fillPie(PieSeries1, Statements::ForushShares, "mablagh_kol");
    fillPie(PieSeries2, Statements::ForushMonthlyShares, "mablagh_mah");
    // FormShow blocks ComboBoxEx1's signals, so this selection does not build the product page
    // yet.
    if (ComboBoxEx1->count() > 0)
        ComboBoxEx1->setCurrentIndex(0);
    // Re-syncs which pie chart is visible with the radio buttons.
    RadioButton4Click();
}

void TforushFrm::buildBars()
{
    // Loads every year's company-total rows into the shared dataset.
    runProductQuery(kTotal);
    const qdata::DataSet &ds = DmServer->prdClientDataSet;
    const auto years = rowsByYear(ds);
    const QStringList labels = forush::monthLabels(first_month);
    const int fMonthly = ds.FieldIndex(u"mablagh_mah");
    const int fTotal = ds.FieldIndex(u"mablagh_kol");
    // n counts only the years drawn, so it serves as both the series slot (1..10) and the colour
    // index.
    int n = 0;
    // Years without rows take no slot. Example: latest 1402 with rows only for 1399 and 1401 gives
    // n = 1 for 1399 and n = 2 for 1401.
    for (int year = firstYear(); year <= m_latestYear && n < kMaxYears; ++year) {
        const auto it = years.find(year);
        if (it == years.end())
            continue;
        ++n;
        const QColor colour = forush::yearColor(n);
        MySeries[size_t(n)] = DBChart1->addBars(QStringLiteral("Series%1").arg(n), forush::yearTitle(year), colour);
        MySeries3[size_t(n)] = DBChart4->addBars(QStringLiteral("Series%1").arg(n), forush::yearTitle(year), colour);
        // Each year gets the same layout twice: monthly amounts on DBChart1 and cumulative amounts
        // on DBChart4.
        for (auto [series, field] : {std::pair{MySeries[size_t(n)], fMonthly}, std::pair{MySeries3[size_t(n)], fTotal}}) {
            series->setGradient(true);
            series->setLabelsVisible(true);
            // Thirteen points match the thirteen month labels. Point 13 is always a gap, and so is
            // any month with no row or an empty amount.
            for (int m = 1; m <= 13; ++m) {
                const auto row = m <= 12 ? it->second.find(m) : it->second.end();
                const QString amount = row != it->second.end() ? text(ds, row->second, field) : QString();
                if (amount.isEmpty())
                    series->appendGap(m, labels.at(m - 1));
                else
                    series->append(m, CorrectFloat(amount), labels.at(m - 1));
            }
        }
    }
    // The quarter footer is left empty when the first fiscal month is unknown.
    FootLabel->setText(first_month != -1 ? forush::quarterFoot(first_month) : QString());
    // More than two years: the newest two stay shown.
    for (int i = 1; i <= n - 2; ++i) {
        // With n = 5, slots 1..3 are hidden while 4 and 5, the newest years, stay visible; with n
        // of 2 or less nothing is hidden.
        MySeries[size_t(i)]->setVisible(false);
        MySeries3[size_t(i)]->setVisible(false);
    }
    DBChart1->refresh();
    DBChart4->refresh();
}

// The product name also serves as the key for the company totals (kTotal).
void TforushFrm::runProductQuery(const QString &product)
{
    openChain(DmServer->prdClientDataSet, DmServer->prdSqlServerMethod, Statements::ForushProduct,
              {{QStringLiteral("namad"), mainFrm->namad_name}, {QStringLiteral("prd_name"), product}});
}

void TforushFrm::showTotalsInGrid()
{
    if (!DmServer || !mainFrm)
        return;
    runProductQuery(kTotal);
    // The grid now shows the company totals, the rows runProductQuery just loaded.
    m_grid->setDataSet(&DmServer->prdClientDataSet);
}

void TforushFrm::buildProductPage()
{
    if (!DmServer || !mainFrm)
        return;
    qui::WaitBox wait;
    // The shown state of each year's line, by its legend text.
    QHash<QString, bool> shown;
    for (int i = 0; i < DBChart2->seriesCount(); ++i)
        shown.insert(DBChart2->series(i)->legendText(), DBChart2->series(i)->isVisible());
    // Old lines and their slot pointers are dropped together.
    DBChart2->removeAllSeries();
    MySeries2.fill(nullptr);

    const CompanyType type = forush::companyType(mainFrm->namad_type);
    const bool cumulative = RadioButton2->isChecked();
    // Only producing companies choose a measure; the others read index 0.
    const int measure = type == CompanyType::Producing ? ComboBoxEx2->currentIndex() : 0;
    const QString measureText = type == CompanyType::Service ? ComboBoxEx3->currentText() : ComboBoxEx2->currentText();
    const QString product = ComboBoxEx1->currentText();
    // Example: measure 1 gives nerkh_mah in the monthly view and nerkh_kol in the cumulative view.
    const QString field = forush::productField(measure, cumulative);

    runProductQuery(product);
    const qdata::DataSet &ds = DmServer->prdClientDataSet;
    const auto years = rowsByYear(ds);
    const QStringList labels = forush::monthLabels(first_month);
    const int fValue = ds.FieldIndex(field);
    const int fUnit = ds.FieldIndex(u"unit");
    QString unit;
    int s = 0;
    int onlyYear = 0;
    DBChart2->setTitle(QString());
    // The upper bound is raised to firstYear, so with no latest report (0) the loop still runs
    // once, for 1396.
    for (int year = firstYear(); year <= std::max(m_latestYear, firstYear()) && s < kMaxYears; ++year) {
        const auto it = years.find(year);
        if (it == years.end())
            continue;
        ++s;
        onlyYear = year;
        qchart::LineSeries *line =
            DBChart2->addLine(QStringLiteral("Series%1").arg(s), forush::yearTitle(year), forush::yearColor(s));
        MySeries2[size_t(s)] = line;
        line->setMarkerSize(2);
        line->setPenWidth(2);
        line->setLabelsVisible(true);
        for (int m = 1; m <= 13; ++m) {
            const auto row = m <= 12 ? it->second.find(m) : it->second.end();
            // For companies of type Other every point is a gap, so their lines are empty and no
            // title is set below.
            if (row == it->second.end() || type == CompanyType::Other) {
                line->appendGap(m, labels.at(m - 1));
                continue;
            }
            // The axis unit comes from the first row reached.
            if (unit.isEmpty())
                unit = text(ds, row->second, fUnit);
            const QString value = text(ds, row->second, fValue);
            // An empty value is plotted as 0 for producing companies but left as a gap for service
            // companies.
            if (value.isEmpty() && type == CompanyType::Producing)
                line->append(m, 0, labels.at(m - 1));
            else if (value.isEmpty())
                line->appendGap(m, labels.at(m - 1));
            else
                line->append(m, CorrectFloat(value), labels.at(m - 1));
        }
    }
    // A single year gets a second, all-gap line titled with the year before it, so the chart has
    // at least two lines whenever a year is drawn. Example: only 1401 adds an empty 1400 line.
    if (s == 1) {
        ++s;
        qchart::LineSeries *empty = DBChart2->addLine(QStringLiteral("Series%1").arg(s), forush::yearTitle(onlyYear - 1),
                                                      forush::yearColor(s));
        MySeries2[size_t(s)] = empty;
        for (int m = 1; m <= 13; ++m)
            empty->appendGap(m, labels.at(m - 1));
    }
    if (type != CompanyType::Other) {
        DBChart2->setTitle(forush::productTitle(measureText, cumulative, product, type));
        DBChart2->setLeftAxisTitle(forush::productAxisTitle(measure, unit));
    }

    {
        // The year box is refilled in series order, so index i matches series i, and it ends on
        // the all-years item.
        const QSignalBlocker quiet(ComboBoxEx4);
        ComboBoxEx4->clear();
        for (int i = 0; i < DBChart2->seriesCount(); ++i)
            ComboBoxEx4->addItem(DBChart2->series(i)->legendText());
        ComboBoxEx4->addItem(kAllYears);
        ComboBoxEx4->setCurrentIndex(ComboBoxEx4->count() - 1);
    }
    // On the product page, the grid shows this product's rows.
    m_grid->setDataSet(&DmServer->prdClientDataSet);

    const int lines = DBChart2->seriesCount();
    for (int i = 0; i < lines; ++i) {
        qchart::Series *line = DBChart2->series(i);
        // On the first build after FormShow, only the two newest lines show. Later builds restore
        // each line's state by legend text, and a year not seen before starts hidden.
        if (!tab2_changed_before)
            line->setVisible(i >= lines - 2);
        else
            line->setVisible(shown.value(line->legendText(), false));
    }
    // The new series need the pie choice and value-mark state applied again.
    RadioButton4Click();
    CheckBox1Click();
    mainFrm->loadChartColor(this);
    DBChart2->refresh();
    // tab2_changed_before becomes true only after a build made while the product page is current.
    if (PageControl1->currentIndex() == 3)
        tab2_changed_before = true;
}

void TforushFrm::selectionChanged()
{
    // Ignored while FormShow is rebuilding or while the dialog is hidden.
    if (m_building || !isVisible())
        return;
    if (PageControl1->currentIndex() == 3)
        buildProductPage();
    else
        showTotalsInGrid();
}

void TforushFrm::ComboBoxEx4Change()
{
    // The last item means all years; any other index i shows only series i.
    const bool all = ComboBoxEx4->currentIndex() == ComboBoxEx4->count() - 1;
    for (int i = 0; i < DBChart2->seriesCount(); ++i)
        DBChart2->series(i)->setVisible(all || i == ComboBoxEx4->currentIndex());
}

void TforushFrm::RadioButton4Click()
{
    // Exactly one of the two pie charts is visible at a time.
    DBChart3->setVisible(RadioButton4->isChecked());
    DBChart5->setVisible(!RadioButton4->isChecked());
}

void TforushFrm::CheckBox1Click()
{
    const bool on = CheckBox1->isChecked();
    for (qchart::Chart *c : {DBChart1, DBChart4, DBChart2})
        c->setAllLabelsVisible(on);
    for (QPieSeries *pie : {PieSeries1, PieSeries2})
        pie->setLabelsVisible(on);
}

void TforushFrm::CheckBox2Click()
{
    DBGrid1->setVisible(CheckBox2->isChecked());
}

void TforushFrm::DBGrid1TitleClick(int column)
{
    // Maps the view column to a dataset field; an unmapped column or a missing dataset leaves the
    // order unchanged.
    const int field = m_grid->fieldIndex(column);
    qdata::DataSet *ds = m_grid->dataSet();
    if (!ds || field < 0)
        return;
    // The sort lives on the shared dataset and stays there until done() clears it.
    ds->SetIndexFieldNames(ds->FieldAt(field)->FieldName());
}

void TforushFrm::sliceClicked(QPieSlice *slice)
{
    const QString product = m_sliceProducts.value(slice);
    const int i = ComboBoxEx1->findText(product);
    // A product not in the box ends the handler without changing the page.
    if (i < 0)
        return;
    {
        // Blocking both widgets keeps selectionChanged from building the page on each change; it
        // is built once below.
        const QSignalBlocker quiet1(ComboBoxEx1);
        const QSignalBlocker quietPages(PageControl1);
        ComboBoxEx1->setCurrentIndex(i);
        PageControl1->setCurrentIndex(3);
    }
    buildProductPage();
}

qchart::Chart *TforushFrm::activeChart() const
{
    // The indexes follow the tab order set in the constructor.
    switch (PageControl1->currentIndex()) {
    case 0:
        return DBChart1;
    case 1:
        return DBChart4;
    case 2:
        // The pie chart that the radio buttons currently show.
        return RadioButton4->isChecked() ? DBChart3 : DBChart5;
    default:
        return DBChart2;
    }
}

void TforushFrm::Button1Click()
{
    qchart::askAndSaveChartPicture(this, activeChart(), pictureFileChooser);
}

void TforushFrm::Button2Click()
{
    // The pie page's charts have no colour editor, so a message is shown instead.
    if (PageControl1->currentIndex() == 2) {
        qui::showInformation(QStringLiteral("امکان تغییر رنگهای این نمودار وجود ندارد.   "));
        return;
    }
    openChartColorEditor(activeChart());
}

void TforushFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog through close() instead of QDialog's default key handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TforushFrm::done(int result)
{
    // Drops the bar series and clears any grid-title sort so that it does not stay on the shared
    // dataset.
    freeYearSeries();
    if (DmServer)
        DmServer->prdClientDataSet.SetIndexFieldNames(QString());
    QDialog::done(result);
}
