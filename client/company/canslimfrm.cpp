/*
 * A dialog of quarterly profit figures: a header, a strip of options, a splitter with the annual
 * chart beside a tab of four quarter charts, and a bottom table with two zoom buttons. Each
 * non-spontaneous show runs FormShow. FormShow drops the old series, queries the symbol's
 * quarterly rows from the server or locally, has CanslimTable build the cells and bars, writes the
 * grid, and recreates and fills the five bar series. The hidden spin box's text is offered to the
 * main form until the dialog is destroyed.
 */
#include "client/company/canslimfrm.h"

#include "client/company/chartframe.h"
#include "client/company/prophubwindows.h"
#include "client/core/chainopen.h"
#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/statements.h"
#include "platform/data/dataset.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/colors.h"
#include "platform/ui/hotspot.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Index 0 is empty so that set numbers 1 to 4 (the quarters) and 5 (the year) index the titles
// directly.
const char *const kChartTitles[6] = {
    "", "عملکرد 3 ماهه اول", "عملکرد 3 ماهه دوم", "عملکرد 3 ماهه سوم", "عملکرد 3 ماهه چهارم", "عملکرد سالانه",
};

// The default background of a mark, the charts' pale yellow.
const QColor kMarkColour = qchart::fromBgr(0xE1FFFF);

// Gives nullopt for a negative field index or a null value, so a null stays apart from an empty
// text.
std::optional<QString> textOrNull(const qdata::DataSet &ds, int row, int field)
{
    if (field < 0)
        return std::nullopt;
    const QVariant v = ds.ValueAt(row, field);
    if (v.isNull())
        return std::nullopt;
    return ds.TextAt(row, field);
}

// Makes one Row per record, in the dataset's order. CanslimTable::build needs that order to be by
// year, then quarter. Profit and growth keep their nulls; year, period and value are read as text.
QList<CanslimTable::Row> seasonRows(const qdata::DataSet &ds)
{
    const int year = ds.FieldIndex(u"year"), period = ds.FieldIndex(u"period");
    const int net = ds.FieldIndex(u"net_benefit"), canslim = ds.FieldIndex(u"CANSLIM");
    const int value = ds.FieldIndex(u"value");
    QList<CanslimTable::Row> rows;
    for (int r = 0; r < ds.RecordCount(); ++r) {
        rows.append({ds.TextAt(r, year), ds.TextAt(r, period), textOrNull(ds, r, net), textOrNull(ds, r, canslim),
                     ds.TextAt(r, value)});
    }
    return rows;
}

// The set number picks the title. The chart is parented to the given widget, which owns it.
qchart::Chart *makeChart(QWidget *parent, const char *name, int set)
{
    auto *chart = new qchart::Chart(parent);
    chart->setObjectName(QLatin1String(name));
    chart->setTitle(QString::fromUtf8(kChartTitles[set]));
    chart->setLeftAxisTitle(QStringLiteral("میلیون ریال"));
    chart->setLegend(qchart::Chart::Legend::Hidden);
    chart->setMinimumSize(160, 140);
    return chart;
}

// Figures read left to right in the right-to-left table, so that a minus sign
// stays in front of its number.
class FigureDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    // Column 0 keeps the table's right-to-left direction for its titles; only the figure columns
    // are switched.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.column() > 0)
            option->direction = Qt::LeftToRight;
    }
};

} // namespace

TcanslimFrm::TcanslimFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("canslimFrm"));
    setWindowTitle(QStringLiteral("کانسلیم"));
    auto *root = chartframe::window(this);
    setMinimumSize(700, 700);
    HeaderPanel = chartframe::header(this, &Label1, &Label5);
    ToolPanel = chartframe::strip(this, 40);
    QHBoxLayout *tools = chartframe::toolRow(ToolPanel);
    CheckBox2 = chartframe::stripBox(ToolPanel, "CheckBox2", QStringLiteral("نمایش جدول اطلاعات"), true);
    CheckBox3 = chartframe::stripBox(ToolPanel, "CheckBox3", QStringLiteral("نمایش عمودی مقادیر"));
    for (QCheckBox *box : {CheckBox2, CheckBox3}) {
        tools->addWidget(box);
        tools->addSpacing(16);
    }
    tools->addStretch();
    // Hidden from the start, in the range 1 to 100. Its text is what canslimPercentSource hands
    // the main form.
    SpinEdit1 = new QSpinBox(ToolPanel);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(1, 100);
    SpinEdit1->setValue(25);
    SpinEdit1->setVisible(false);

    Splitter1 = chartframe::splitter(Qt::Horizontal, this, "Splitter1");
    SidePanel = new QFrame(Splitter1);
    SidePanel->setObjectName(QStringLiteral("SidePanel"));
    auto *side = new QVBoxLayout(SidePanel);
    side->setContentsMargins(0, 0, 0, 0);
    DBChart2 = makeChart(SidePanel, "DBChart2", 5);
    side->addWidget(DBChart2);
    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("روند سودآوری فصول مشابه سالهای متوالی"));
    auto *grid = new QGridLayout(TabSheet1);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    const char *names[4] = {"DBChart1", "DBChart3", "DBChart4", "DBChart5"};
    for (int q = 0; q < 4; ++q)
        quarterCharts[size_t(q)] = makeChart(TabSheet1, names[q], q + 1);
    // Right to left, column 0 is the right-hand one.
    grid->addWidget(quarterCharts[1], 0, 0);
    // Quarters 2 and 4 therefore form the right-hand column and 1 and 3 the left, with 1 and 2 on
    // top.
    grid->addWidget(quarterCharts[3], 1, 0);
    grid->addWidget(quarterCharts[0], 0, 1);
    grid->addWidget(quarterCharts[2], 1, 1);
    for (int i = 0; i < 2; ++i) {
        grid->setRowStretch(i, 1);
        grid->setColumnStretch(i, 1);
    }
    Splitter1->addWidget(SidePanel);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(1, 1);

    BottomPanel = new QFrame(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    auto *bottom = new QHBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    AdvStringGrid1 = new QTableWidget(CanslimTable::RowCount, CanslimTable::Columns, BottomPanel);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->horizontalHeader()->setVisible(false);
    AdvStringGrid1->verticalHeader()->setVisible(false);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::NoSelection);
    AdvStringGrid1->setItemDelegate(new FigureDelegate(AdvStringGrid1));
    auto *zoom = new QVBoxLayout;
    zoom->setSpacing(0);
    BitBtn1 = new QPushButton(QStringLiteral("+"), BottomPanel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("-"), BottomPanel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        zoom->addWidget(b, 1);
    }
    bottom->addWidget(AdvStringGrid1, 1);
    bottom->addLayout(zoom);

    root->addWidget(HeaderPanel);
    root->addWidget(ToolPanel);
    root->addWidget(Splitter1, 1);
    root->addWidget(BottomPanel);

    // resetGrid creates an item in every cell, and writeGrid later only updates those items, so
    // resetGrid must run first. The fixed height allows 2 pixels per row beyond its 24: 12 × 26 =
    // 312 pixels.
    resetGrid();
    for (int r = 0; r < CanslimTable::RowCount; ++r)
        AdvStringGrid1->setRowHeight(r, 24);
    BottomPanel->setFixedHeight(CanslimTable::RowCount * (24 + 2));

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(CheckBox2, &QCheckBox::clicked, this, &TcanslimFrm::CheckBox2Click);
    connect(CheckBox3, &QCheckBox::clicked, this, &TcanslimFrm::CheckBox3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TcanslimFrm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TcanslimFrm::BitBtn2Click);
    // Once the user drags the splitter, later resizes stop resetting the split until the next
    // show.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] { m_sidePending = false; });

    registerHubWindow(HubWindow::Canslim, this);
    if (mainFrm)
        mainFrm->canslimPercentSource = [this] { return SpinEdit1->text(); };
}

TcanslimFrm::~TcanslimFrm()
{
    if (mainFrm)
        mainFrm->canslimPercentSource = nullptr;
}

qchart::Chart *TcanslimFrm::chartOf(int set) const
{
    // Set 5 is the annual chart and sets 1 to 4 the quarter charts. Callers pass only 1 to 5,
    // since other values fall outside the array.
    return set == 5 ? DBChart2 : quarterCharts[size_t(set - 1)];
}

void TcanslimFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows requested by the program reload the data. A show from the window system, such as
    // restoring a minimised window, does not.
    if (!event->spontaneous())
        FormShow();
}

void TcanslimFrm::FormShow()
{
    CheckBox2Click();
    PageControl1->setCurrentIndex(0);
    const QString symbol = mainFrm ? mainFrm->namad_name : QString();
    Label1->setText(symbol);
    resetGrid();
    // The table is emptied first, so table() shows nothing when the server module is missing and
    // the method returns early.
    m_table = CanslimTable::build({}, true);
    FormClose();
    if (isLocalDataPath()) {
        fillLocal(symbol);
    } else {
        if (!DmServer)
            return;
        qdata::DataSet &ds = DmServer->SeasonClientDataSet;
        // Another window may have left the shared rows sorted.
        ds.SetIndexFieldNames(QString());
        openChain(ds, DmServer->SeasonSqlServerMethod, Statements::SeasonSince1396,
                  {{QStringLiteral("namad"), symbol}});
        m_table = CanslimTable::build(seasonRows(ds), true);
        writeGrid();
        // Series are created before the second query so that fillSeries has targets. fillSeries
        // draws from m_table, not from the dataset.
        createSeries();
        openChain(ds, DmServer->SeasonSqlServerMethod, Statements::SeasonProfitSince1396,
                  {{QStringLiteral("namad"), symbol}, {QStringLiteral("net_benefit"), QString()}});
        // The bars stand at the table's year positions: the second query's rows
        // only confirm that there are profits to draw.
        fillSeries();
    }
    // The side panel takes its share of the window once the window has its
    // size (a maximised window may get it after the show).
    m_sidePending = true;
    layOutCharts();
}

void TcanslimFrm::fillLocal(const QString &symbol)
{
    if (!Dm)
        return;
    // Every year of the local rows; no annual figures, so the annual chart
    // stays empty. The quarter bars and their marks are drawn as on the
    // server path.
    qdata::DataSet &ds = Dm->seasonQry;
    ds.SetIndexFieldNames(QString());
    Dm->openQuery(ds, QStringLiteral("select * from SEASON\nwhere (NAMAD=:namad)\norder by YEAR,PERIOD"),
                  {{QStringLiteral("namad"), symbol}});
    m_table = CanslimTable::build(seasonRows(ds), false);
    writeGrid();
    createSeries();
    Dm->openQuery(ds,
                  QStringLiteral("select * from SEASON\nwhere (NAMAD=:namad and (net_benefit<>:net_benefit))\n"
                                 "order by YEAR,PERIOD"),
                  {{QStringLiteral("namad"), symbol}, {QStringLiteral("net_benefit"), QString()}});
    fillSeries();
    // With no annual figures, set 5 still yields one zero-valued bar per year position with a
    // hidden mark, so its series is emptied.
    if (qchart::BarSeries *annual = MySeries[5])
        annual->clear();
}

void TcanslimFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Acts only while the split still waits for the window's final size and the dialog is visible.
    if (m_sidePending && isVisible())
        layOutCharts();
}

// clearContents deletes the old items. Fresh ones taken from an empty build fill all 120 cells, so
// the row titles and the black annual row show before any data.
void TcanslimFrm::resetGrid()
{
    QTableWidget *g = AdvStringGrid1;
    g->clearContents();
    g->setColumnCount(CanslimTable::Columns);
    g->setRowCount(CanslimTable::RowCount);
    g->setColumnWidth(0, 250);
    for (int c = 1; c < CanslimTable::Columns; ++c)
        g->setColumnWidth(c, 100);
    const CanslimTable empty = CanslimTable::build({}, true);
    for (int c = 0; c < CanslimTable::Columns; ++c) {
        for (int r = 0; r < CanslimTable::RowCount; ++r) {
            const CanslimTable::Cell &cell = empty.cell(c, r);
            auto *item = new QTableWidgetItem(cell.text);
            item->setBackground(cell.background);
            item->setForeground(cell.foreground);
            g->setItem(r, c, item);
        }
    }
}

void TcanslimFrm::writeGrid()
{
    // The table shows the first nine year positions; a tenth is drawn in the
    // charts only.
    for (int c = 0; c < CanslimTable::Columns; ++c) {
        for (int r = 0; r < CanslimTable::RowCount; ++r) {
            const CanslimTable::Cell &cell = m_table.cell(c, r);
            QTableWidgetItem *item = AdvStringGrid1->item(r, c);
            item->setText(cell.text);
            item->setBackground(cell.background);
            item->setForeground(cell.foreground);
            // Centred cells are the years and the filled quarter and annual figures; the titles
            // sit at the leading edge.
            item->setTextAlignment(cell.centred ? Qt::AlignCenter : (Qt::AlignVCenter | Qt::AlignLeading));
        }
    }
}

void TcanslimFrm::createSeries()
{
    // Each chart gets a fresh series, MySeries1 to MySeries5, in its position colour. Its labels
    // are shown on the pale mark background and turned to match CheckBox3. The pointer is kept in
    // MySeries[k]; slot 0 is unused.
    for (int k = 1; k <= 5; ++k) {
        qchart::Chart *chart = chartOf(k);
        chart->removeAllSeries();
        qchart::BarSeries *s = chart->addBars(QStringLiteral("MySeries%1").arg(k), QString::fromUtf8(kChartTitles[k]),
                                              CanslimTable::positionColor(k));
        s->setGradient(true);
        s->setLabelsVisible(true);
        s->setLabelBackground(kMarkColour);
        s->setLabelAngle(CheckBox3->isChecked() ? 90 : 0);
        MySeries[size_t(k)] = s;
    }
}

void TcanslimFrm::fillSeries()
{
    for (int k = 1; k <= 5; ++k) {
        qchart::BarSeries *s = MySeries[size_t(k)];
        if (!s)
            continue;
        s->clear();
        const QList<CanslimTable::Bar> bars = m_table.bars(k);
        for (int i = 0; i < bars.size(); ++i) {
            const CanslimTable::Bar &bar = bars[i];
            // Bar i stands at x = i + 1. Its label is the mark, hidden when the year has neither
            // profit nor growth in that set, and given a pink or green background only when it has
            // a growth.
            s->append(i + 1, bar.value, bar.label, bar.color);
            s->setPointText(i, bar.mark);
            s->setPointLabelHidden(i, CanslimTable::markHidden(bar.mark));
            const QColor background = CanslimTable::markBackground(bar.mark);
            if (background.isValid())
                s->setPointLabelBackground(i, background);
        }
        chartOf(k)->refresh();
    }
}

void TcanslimFrm::layOutCharts()
{
    // The side panel gets 34% of the dialog's width: a 1200-pixel dialog gives 408 pixels. The
    // chart tab gets the rest of the splitter, never less than 0.
    const int side = int(std::lround(width() * 0.34));
    Splitter1->setSizes({side, std::max(0, Splitter1->width() - side)});
}

void TcanslimFrm::CheckBox2Click()
{
    BottomPanel->setVisible(CheckBox2->isChecked());
}

void TcanslimFrm::CheckBox3Click()
{
    const int angle = CheckBox3->isChecked() ? 90 : 0;
    // Turns the labels of every chart, matching what createSeries gives new series.
    for (int k = 1; k <= 5; ++k)
        chartOf(k)->setAllLabelAngle(angle);
}

int TcanslimFrm::zoomRoom() const
{
    // The height left under the header and the tool strip; the zoom limits compare against it.
    return height() - HeaderPanel->height() - ToolPanel->height();
}

void TcanslimFrm::BitBtn1Click()
{
    // Grows only while the panel is at most two thirds of that room: with 600 pixels of room, up
    // to a height of 400.
    if (BottomPanel->height() * 3 <= 2 * zoomRoom())
        gridZoom(1.1);
}

void TcanslimFrm::BitBtn2Click()
{
    // Shrinks only while the panel is at least a third of the room: with 600 pixels, down to 200.
    if (BottomPanel->height() * 3 >= zoomRoom())
        gridZoom(0.9);
}

// Scales and rounds every column width and row height, adding 2 pixels per line to the totals that
// fix the grid and panel size. The font follows the first row at 40% of its height, at least 1
// point: 24-pixel rows × 1.1 give 26 pixels and 10 points.
void TcanslimFrm::gridZoom(double factor)
{
    QTableWidget *g = AdvStringGrid1;
    int w = 0;
    for (int c = 0; c < g->columnCount(); ++c) {
        g->setColumnWidth(c, int(std::lround(g->columnWidth(c) * factor)));
        w += g->columnWidth(c) + 2;
    }
    int h = 0;
    for (int r = 0; r < g->rowCount(); ++r) {
        g->setRowHeight(r, int(std::lround(g->rowHeight(r) * factor)));
        h += g->rowHeight(r) + 2;
    }
    const int points = std::max(1, int(std::lround(g->rowHeight(0) * 0.4)));
    QFont f = g->font();
    f.setPointSize(points);
    g->setFont(f);
    for (int c = 0; c < g->columnCount(); ++c) {
        for (int r = 0; r < g->rowCount(); ++r) {
            if (QTableWidgetItem *item = g->item(r, c))
                item->setFont(f);
        }
    }
    g->setFixedWidth(w);
    g->setFixedHeight(h);
    BottomPanel->setFixedHeight(h);
}

// Removes every chart's series and clears the kept pointers, so fillSeries skips them until
// createSeries runs again.
void TcanslimFrm::FormClose()
{
    for (int k = 1; k <= 5; ++k) {
        chartOf(k)->removeAllSeries();
        MySeries[size_t(k)] = nullptr;
    }
}

void TcanslimFrm::done(int result)
{
    // Accepting, rejecting and closing all pass through done, so the series go however the dialog
    // ends.
    FormClose();
    QDialog::done(result);
}

void TcanslimFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
