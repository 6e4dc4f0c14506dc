/*
 * Builds and runs the share-price chart dialog. The constructor lays out a header, a tool strip, a
 * price table that starts hidden, and five chart tabs, one per entry of pricespans::spans(), each
 * holding a single line series. When the program itself shows the dialog, FormShow resets the
 * titles, selects the fifth tab, hides the table and binds the grid model to the server's chart
 * dataset. setTable fetches that dataset's rows for the current symbol, and build_chart turns the
 * same rows into points for all five charts. Because every method reaches the rows through rows(),
 * the grid and the charts always read the same records.
 */
#include "client/company/tsechartfrm.h"

#include "client/company/chartframe.h"
#include "client/company/pricespans.h"
#include "client/core/chainopen.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/startfrm.h"
#include "common/pdate.h"
#include "common/statements.h"
#include "platform/data/controlsdisabler.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/colors.h"
#include "platform/ui/gridcolumns.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/waitbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

TtseChartFrm::TtseChartFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("tseChartFrm"));
    setWindowTitle(QStringLiteral("نمودار قیمت سهم"));
    // root takes the header, the tool strip and the splitter, in that order, at the end of the
    // constructor.
    auto *root = chartframe::window(this);
    setMinimumSize(700, 500);
    HeaderPanel = chartframe::header(this, &Label1, &Label5);
    ToolPanel = chartframe::strip(this, 42);
    auto *tools = new QHBoxLayout(ToolPanel);
    tools->setContentsMargins(12, 4, 12, 4);
    CheckBox4 = chartframe::whiteBox(ToolPanel, "CheckBox4", QStringLiteral("نمایش جدول قیمت"));
    CheckBox1 = chartframe::whiteBox(ToolPanel, "CheckBox1", QStringLiteral("نمایش مقادیر روی نمودار"));
    auto *priceTag = new QLabel(QStringLiteral("نوع قیمت:"), ToolPanel);
    priceTag->setObjectName(QStringLiteral("PriceTag"));
    QFont tagFont = priceTag->font();
    tagFont.setBold(true);
    priceTag->setFont(tagFont);
    QPalette tagPalette = priceTag->palette();
    tagPalette.setColor(QPalette::WindowText, Qt::white);
    priceTag->setPalette(tagPalette);
    ComboBox2 = new QComboBox(ToolPanel);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // Index 0 is unadjusted and index 1 is adjusted. build_chart reads the index this way, so the
    // order of these two items must not change.
    ComboBox2->addItems({QStringLiteral("تعدیل نشده"), QStringLiteral("تعدیل شده")});
    ComboBox2->setCurrentIndex(0);
    ComboBox2->setMinimumWidth(120);
    tools->addWidget(CheckBox4);
    tools->addSpacing(18);
    tools->addWidget(CheckBox1);
    tools->addSpacing(18);
    tools->addWidget(priceTag);
    tools->addWidget(ComboBox2);
    tools->addStretch();

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    PageControl2 = new QTabWidget(Splitter1);
    PageControl2->setObjectName(QStringLiteral("PageControl2"));
    DBGrid1 = new QTableView(PageControl2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    PageControl2->addTab(DBGrid1, QStringLiteral("جدول قیمت سهم"));
    // The table page keeps a fixed 310-pixel width, and the stretch factor on splitter index 1
    // gives all the extra width to the chart tabs.
    PageControl2->setFixedWidth(310);
    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Right to left: the table at the right edge, the charts beside it.
    Splitter1->addWidget(PageControl2);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(1, 1);

    root->addWidget(HeaderPanel);
    root->addWidget(ToolPanel);
    root->addWidget(Splitter1, 1);

    // These arrays hold the addresses of the numbered members, so one loop can create all five
    // tabs and store each widget in its member. Index i matches pricespans::spans()[i], which
    // supplies the tab caption here and the span of that chart in build_chart.
    QWidget **sheets[] = {&TabSheet1, &TabSheet2, &TabSheet3, &TabSheet4, &TabSheet5};
    qchart::Chart **charts[] = {&DBChart1, &DBChart2, &DBChart3, &DBChart4, &DBChart5};
    qchart::LineSeries **lines[] = {&Series1, &Series2, &Series3, &Series4, &Series5};
    const QImage logo = chartframe::faintLogo();
    for (int i = 0; i < 5; ++i) {
        auto *sheet = new QWidget(PageControl1);
        sheet->setObjectName(QStringLiteral("TabSheet%1").arg(i + 1));
        auto *box = new QVBoxLayout(sheet);
        box->setContentsMargins(0, 0, 0, 0);
        auto *chart = new qchart::Chart(sheet);
        chart->setObjectName(QStringLiteral("DBChart%1").arg(i + 1));
        chart->setLegend(qchart::Chart::Legend::Hidden);
        chart->setLeftAxisTitle(QStringLiteral("قیمت - ریال"));
        chart->setPlotBackground(qchart::fromBgr(0xEAEAEA), Qt::white);
        chart->setBackgroundPicture(logo);
        chart->setAxisColors(qchart::fromBgr(0x404040), qchart::fromBgr(0xA9A9A9));
        // Every chart's series gets the name Series1. Only the member it is stored in (Series1 to
        // Series5) tells the series apart.
        qchart::LineSeries *line =
            chart->addLine(QStringLiteral("Series1"), QStringLiteral("قیمت سهم"), qchart::fromBgr(0x0000FF));
        line->setPenWidth(2);
        line->setMarkerSize(2);
        line->setLabelFormat(qchart::NumberFormat::ThousandsDecimals);
        // Value labels start hidden on every chart. CheckBox1Click switches them on or off for all
        // five series together.
        line->setLabelsVisible(false);
        box->addWidget(chart);
        PageControl1->addTab(sheet, QString::fromUtf8(pricespans::spans()[size_t(i)].caption));
        *sheets[i] = sheet;
        *charts[i] = chart;
        *lines[i] = line;
    }

    // The grid shows three fields of the chart dataset, chosen by field name. The model has no
    // dataset until FormShow binds one.
    m_grid = new qdata::DataSetModel(this);
    m_grid->setColumns({{QStringLiteral("date_per"), QStringLiteral("تاریخ"), Qt::AlignCenter},
                        {QStringLiteral("closing_price"), QStringLiteral("قیمت تعدیل نشده"), Qt::AlignCenter},
                        {QStringLiteral("tclose"), QStringLiteral("قیمت تعدیل شده"), Qt::AlignCenter}});
    DBGrid1->setModel(m_grid);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setSectionsMovable(false);
    qui::setColumnWidths(DBGrid1, {73, 98, 85});
    DBGrid1->verticalHeader()->setDefaultSectionSize(22);
    DBGrid1->verticalHeader()->setVisible(false);
    // The table page stays hidden until CheckBox4 is ticked.
    PageControl2->setVisible(false);

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(CheckBox1, &QCheckBox::clicked, this, &TtseChartFrm::CheckBox1Click);
    connect(CheckBox4, &QCheckBox::clicked, this, &TtseChartFrm::CheckBox4Click);
    // Only the user's choice rebuilds; the opener sets the index quietly.
    connect(ComboBox2, &QComboBox::activated, this, [this](int) { ComboBox2Change(); });
}

TtseChartFrm::~TtseChartFrm() = default;

// Uses interntetTime only when a start window exists and that value is non-zero. Otherwise it
// converts the local clock with DateTimeFromQDateTime, so a zero time falls back to the clock.
double TtseChartFrm::programNow()
{
    if (startFrm && startFrm->interntetTime != 0)
        return startFrm->interntetTime;
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}

qdata::DataSet *TtseChartFrm::rows() const
{
    // Returns null when there is no server data module. setTable then does nothing, and
    // build_chart only clears and refreshes the charts.
    return DmServer ? &DmServer->chartClientDataSet : nullptr;
}

void TtseChartFrm::setTable()
{
    qdata::DataSet *ds = rows();
    // The main window supplies the symbol, so without it, or without the dataset, nothing is
    // fetched.
    if (!ds || !mainFrm)
        return;
    // The wait box lasts until the method returns, so it covers the server round trip.
    const qui::WaitBox wait;
    // The grid is detached before the chain reopens the dataset. setTable never binds it again;
    // only FormShow does.
    m_grid->setDataSet(nullptr);
    // The lower bound is taken 24 months back from the program's now, not from the local clock,
    // and is sent as the decimal text of the intDate parameter.
    const qint64 bound = pricespans::monthsBack(programNow(), 24);
    openChain(*ds, DmServer->chartServerMethod, Statements::TradesPriceChart,
              {{QStringLiteral("namad"), mainFrm->namad_name}, {QStringLiteral("intDate"), QString::number(bound)}});
    // Leaves the cursor on the first row after the fetch.
    ds->First();
}

void TtseChartFrm::build_chart()
{
    const qui::WaitBox wait;
    // All five series are emptied first. A missing or closed dataset therefore leaves blank
    // charts, which are still refreshed at the end.
    for (qchart::LineSeries *line : series())
        line->clear();
    qdata::DataSet *ds = rows();
    if (ds && ds->Active()) {
        // frozen is held while the rows are read and is released when the block ends.
        const qdata::ControlsDisabler frozen(*ds);
        const double now = programNow();
        // Only index 1 selects adjusted prices. Any other index, including -1 for an empty combo
        // box, falls back to unadjusted.
        const auto kind = ComboBox2->currentIndex() == 1 ? pricespans::PriceKind::Adjusted
                                                         : pricespans::PriceKind::Unadjusted;
        for (size_t i = 0; i < 5; ++i) {
            const pricespans::Span &span = pricespans::spans()[i];
            qchart::LineSeries *line = series()[i];
            // Each chart gets the points that pricespans computes from the same rows, the same now
            // and the same price kind, with the bound and the cap of its own span.
            for (const pricespans::Point &p : pricespans::spanPoints(*ds, pricespans::spanBound(now, span), span.cap, kind)) {
                // A point without a y value becomes a gap in the line rather than a zero, and it
                // keeps its x position and label.
                if (p.y)
                    line->append(p.x, *p.y, p.label);
                else
                    line->appendGap(p.x, p.label);
            }
        }
    }
    for (qchart::Chart *chart : charts())
        chart->refresh();
}

void TtseChartFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only non-spontaneous shows, where the program calls show, rerun FormShow. A show from the
    // window system, such as restoring a minimised window, keeps the current state.
    if (!event->spontaneous())
        FormShow();
}

void TtseChartFrm::FormShow()
{
    // Without a main window the header label is left blank.
    Label1->setText(mainFrm ? mainFrm->namad_name : QString());
    setWindowState(windowState() | Qt::WindowMaximized);
    for (qchart::Chart *chart : charts())
        chart->setTitle(QString());
    // The dialog opens on the fifth tab, the last span in spans() order.
    PageControl1->setCurrentWidget(TabSheet5);
    // Binds the grid to the shared dataset, which is null when there is no server module.
    m_grid->setDataSet(rows());
    // setChecked does not emit clicked, so CheckBox4Click does not run here. That is why the table
    // page is hidden directly on the next line.
    CheckBox4->setChecked(false);
    PageControl2->setVisible(false);
}

void TtseChartFrm::ComboBox2Change()
{
    // The rows are not fetched again; the charts are only rebuilt from the rows already loaded.
    build_chart();
}

void TtseChartFrm::CheckBox1Click()
{
    for (qchart::LineSeries *line : series())
        line->setLabelsVisible(CheckBox1->isChecked());
}

void TtseChartFrm::CheckBox4Click()
{
    // The splitter's handle stays beside the table.
    PageControl2->setVisible(CheckBox4->isChecked());
}

void TtseChartFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog. Every other key goes to QDialog's own handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
