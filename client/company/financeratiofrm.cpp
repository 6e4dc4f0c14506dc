/*
 * Builds and drives a dialog that shows one financial ratio of the current company at a time. The
 * list tab's coloured hot spots choose ratio_Num. SetGrid then fills the table of finance rows,
 * the period grid and four trend charts, one per step of 1 to 4 quarters, from propFrm and
 * DmServer. SetGrid2 fills the comparison chart for the group and basis chosen in the two combo
 * boxes. IsData, set by SetGrid, records whether the chosen ratio has any trend value; while it is
 * false the event filter keeps the user on the list tab and shows the missing-ratio error.
 * m_changingTab brackets each tab switch made from code, the two data panels show only on the
 * trend tab when CheckBox2 is ticked, and the plus and minus buttons rescale the period grid
 * within limits taken from the dialog's height.
 */
#include "client/company/financeratiofrm.h"

#include "client/company/chartframe.h"
#include "client/company/financeratiotable.h"
#include "client/company/prophubwindows.h"
#include "client/company/propfrm.h"
#include "client/core/chartviewerfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/helpguide.h"
#include "client/core/mainfrm.h"
#include "client/core/standardpicture.h"
#include "common/func1.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <optional>

namespace {

// Message for a ratio with no values, shown by showNoRatio and PageControl1Changing.
const QString kNoRatio = QStringLiteral("نسبت مالی انتخاب شده برای این شرکت موجود نمی باشد.") + QString(17, QLatin1Char(' '));
// Chart title suffixes, indexed by step minus one (steps 1..4), which SetGrid appends to the ratio
// name.
const char *const kStepSuffix[] = {" بر اساس عملکرد سه ماهه", " بر اساس عملکرد شش ماهه", " بر اساس عملکرد نه ماهه",
                                   " بر اساس عملکرد دوازده ماهه"};
// Step names written in column 0 of the period grid's label rows, also indexed by step minus one.
const char *const kStepRow[] = {"دوره سه ماهه", "دوره شش ماهه", "دوره نه ماهه", "دوره دوازده ماهه"};
// Starting row height of the period grid; gridZoom later scales from whatever height the rows have
// at that moment.
constexpr int kDesignRowHeight = 22;


// A 7-point copy of the application font, used for the value labels on chart points.
QFont markFont()
{
    QFont f = QApplication::font();
    f.setPointSize(7);
    return f;
}

// Gives a hot spot a filled background of the given colour with bold, centred white text;
// autoFillBackground is needed or the Window colour is not painted.
void styleSpot(qui::HotSpot *spot, const QColor &colour)
{
    spot->setAutoFillBackground(true);
    QPalette p = spot->palette();
    p.setColor(QPalette::Window, colour);
    p.setColor(QPalette::WindowText, Qt::white);
    spot->setPalette(p);
    spot->setAlignment(Qt::AlignCenter);
    QFont f = spot->font();
    f.setBold(true);
    spot->setFont(f);
}

} // namespace

TfinanceRatioFrm::TfinanceRatioFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("financeRatioFrm"));
    setWindowTitle(QStringLiteral("نسبت های مالی"));
    // chartframe::window supplies the top-level layout; the header, the strip and the splitter are
    // added to it at the end, in top-to-bottom order.
    auto *root = chartframe::window(this);
    resize(1100, 800);
    setMinimumSize(900, 650);
    // header also hands back the symbol label and the close hot spot through its two
    // out-parameters.
    Panel15 = chartframe::header(this, &Label1, &Label5);
    Panel15->setObjectName(QStringLiteral("Panel15"));
    Panel8 = chartframe::strip(this, 34);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    QHBoxLayout *bar = chartframe::toolRow(Panel8, 2);
    CheckBox2 = chartframe::stripBox(Panel8, "CheckBox2", QStringLiteral("نمایش جدول ها"), true);
    bar->addWidget(CheckBox2);
    bar->addStretch();

    Splitter2 = chartframe::splitter(Qt::Vertical, this, "Splitter2");
    Splitter1 = chartframe::splitter(Qt::Horizontal, Splitter2, "Splitter1");

    // Panel16 holds the table of finance rows at a fixed 222 pixels wide and is shown only on the
    // trend tab.
    Panel16 = new QFrame(Splitter1);
    Panel16->setObjectName(QStringLiteral("Panel16"));
    Panel16->setFixedWidth(222);
    auto *panel16 = new QVBoxLayout(Panel16);
    panel16->setContentsMargins(0, 0, 0, 0);
    DBGrid2 = new QTableView(Panel16);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid2->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid2->verticalHeader()->setVisible(false);
    panel16->addWidget(DBGrid2);

    PageControl1 = new QTabWidget(Splitter1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The three pages must be built before the connects below, because they create Label21, the
    // combo boxes and DBChart10.
    TabSheet2 = buildListPage();
    TabSheet1 = buildTrendPage();
    TabSheet3 = buildComparisonPage();
    PageControl1->addTab(TabSheet2, QStringLiteral("لیست نسبت های مالی"));
    // The trend tab starts with the name of ratio 1; SetGrid renames it after each chosen ratio.
    PageControl1->addTab(TabSheet1, ratios::ratio(1).name);
    PageControl1->addTab(TabSheet3, QStringLiteral("مقایسه نسبت های مالی"));
    // Right to left: the grid panel at the right of the tabs.
    Splitter1->addWidget(Panel16);
    Splitter1->addWidget(PageControl1);
    Splitter1->setStretchFactor(1, 1);

    // Panel17 holds the period grid and its zoom buttons; gridZoom replaces this fixed height.
    Panel17 = new QFrame(Splitter2);
    Panel17->setObjectName(QStringLiteral("Panel17"));
    Panel17->setFixedHeight(208);
    auto *panel17 = new QHBoxLayout(Panel17);
    panel17->setContentsMargins(0, 0, 0, 0);
    panel17->setSpacing(2);
    // Nine rows (row 0 left blank, then a label row and a value row for each of the four steps) by
    // ten columns (the step name plus up to nine periods).
    AdvStringGrid1 = new QTableWidget(9, 10, Panel17);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->horizontalHeader()->setVisible(false);
    AdvStringGrid1->verticalHeader()->setVisible(false);
    // The zoom sets every size itself.
    AdvStringGrid1->verticalHeader()->setMinimumSectionSize(1);
    AdvStringGrid1->horizontalHeader()->setMinimumSectionSize(1);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    for (int c = 0; c < 10; ++c)
        AdvStringGrid1->setColumnWidth(c, 100);
    for (int r = 0; r < 9; ++r)
        AdvStringGrid1->setRowHeight(r, kDesignRowHeight);
    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(0);
    BitBtn1 = new QPushButton(QStringLiteral("+"), Panel17);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("-"), Panel17);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    // Not auto-default, so Enter in the dialog does not press a zoom button.
    for (QPushButton *b : {BitBtn1, BitBtn2}) {
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        buttons->addWidget(b, 1);
    }
    panel17->addWidget(AdvStringGrid1);
    panel17->addLayout(buttons);
    panel17->addStretch();
    Splitter2->addWidget(Splitter1);
    Splitter2->addWidget(Panel17);
    Splitter2->setStretchFactor(0, 1);

    root->addWidget(Panel15);
    root->addWidget(Panel8);
    root->addWidget(Splitter2, 1);

    // The model shows DmServer's finance dataset; SetGrid sets its columns again each time the
    // ratio changes.
    m_grid = new qdata::DataSetModel(this);
    DBGrid2->setModel(m_grid);

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Label21, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(CheckBox2, &QCheckBox::clicked, this, &TfinanceRatioFrm::CheckBox2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfinanceRatioFrm::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TfinanceRatioFrm::BitBtn2Click);
    // A change in either combo box rebuilds the comparison chart; FormShow blocks these signals
    // while it resets the boxes.
    connect(ComboBoxEx1, &QComboBox::currentIndexChanged, this, &TfinanceRatioFrm::SetGrid2);
    connect(ComboBoxEx2, &QComboBox::currentIndexChanged, this, &TfinanceRatioFrm::SetGrid2);
    connect(PageControl1, &QTabWidget::currentChanged, this, &TfinanceRatioFrm::PageControl1Change);
    // Both the tab bar and the tab widget are filtered, so mouse, wheel and key switches can be
    // refused while IsData is false; DBChart10's viewport is filtered for double clicks.
    PageControl1->tabBar()->installEventFilter(this);
    PageControl1->installEventFilter(this);
    DBChart10->viewport()->installEventFilter(this);

    registerHubWindow(HubWindow::FinanceRatio, this);
}

TfinanceRatioFrm::~TfinanceRatioFrm()
{
    // The children go after this body: no event of theirs may reach the filter.
    PageControl1->tabBar()->removeEventFilter(this);
    PageControl1->removeEventFilter(this);
    DBChart10->viewport()->removeEventFilter(this);
}

// Builds the list tab with one column per ratio group: a help hot spot on row 0, the group's ratio
// hot spots below it in the given order, and the close hot spot across all four columns on row 8.
QWidget *TfinanceRatioFrm::buildListPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet2"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(18);
    grid->setVerticalSpacing(8);
    // One column of the list: its group, the ratio numbers from top to bottom, the fill colour,
    // and where to store the help hot spot along with its object name.
    struct Column
    {
        ratios::Group group;
        std::vector<int> order;
        QColor colour;
        qui::HotSpot **guide;
        const char *guideName;
    };
    const Column columns[] = {
        {ratios::Group::Liquidity, {1, 2}, QColor(0x1f, 0x6f, 0xb2), &Label23, "Label23"},
        {ratios::Group::Activity, {14, 5, 3, 4, 6, 7}, QColor(0x2e, 0x8b, 0x57), &Label22, "Label22"},
        {ratios::Group::Profitability, {10, 8, 9, 15}, QColor(0xb8, 0x6b, 0x0b), &Label17, "Label17"},
        {ratios::Group::Leverage, {11, 12, 13}, QColor(0x8b, 0x1a, 0x4a), &Label2, "Label2"},
    };
    const QPixmap help = standardPicture(nullptr, QStyle::SP_MessageBoxQuestion, 28);
    int col = 0;
    for (const Column &c : columns) {
        auto *guide = new qui::HotSpot(page);
        guide->setObjectName(QLatin1String(c.guideName));
        guide->setPixmap(help);
        guide->setAlignment(Qt::AlignCenter);
        guide->setHint(QStringLiteral("راهنما"));
        *c.guide = guide;
        const int group = int(c.group);
        // The group is captured as an int by value, so each guide opens its own group's help.
        connect(guide, &qui::HotSpot::clicked, this, [this, group] { guideClick(group); });
        grid->addWidget(guide, 0, col, Qt::AlignHCenter);
        int row = 1;
        for (int r : c.order) {
            auto *spot = new qui::HotSpot(page);
            spot->setObjectName(QLatin1String(ratios::ratio(r).hotSpot));
            spot->setText(ratios::ratio(r).name);
            spot->setFixedSize(236, 48);
            spot->setHint(ratios::ratio(r).name);
            styleSpot(spot, c.colour);
            // ratioSpots is indexed by ratio number, so slot 0 stays null.
            ratioSpots[size_t(r)] = spot;
            // r is captured by value, so each spot selects its own ratio through ratioClick.
            connect(spot, &qui::HotSpot::clicked, this, [this, r] { ratioClick(r); });
            grid->addWidget(spot, row++, col, Qt::AlignTop);
        }
        ++col;
    }
    // The tallest column fills rows 1 to 6, so row 7 takes the spare height and keeps the close
    // button at the bottom.
    grid->setRowStretch(7, 1);
    Label21 = new qui::HotSpot(page);
    Label21->setObjectName(QStringLiteral("Label21"));
    Label21->setText(QStringLiteral("بستن"));
    Label21->setFixedSize(120, 35);
    styleSpot(Label21, QColor(0x6e, 0x01, 0xa9));
    grid->addWidget(Label21, 8, 0, 1, 4, Qt::AlignHCenter);
    return page;
}

QWidget *TfinanceRatioFrm::buildTrendPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet1"));
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(2);
    // Stored through pointers to the members, so DBChart10..13 line up with steps 1..4 in SetGrid.
    qchart::Chart **charts[] = {&DBChart10, &DBChart11, &DBChart12, &DBChart13};
    const char *names[] = {"DBChart10", "DBChart11", "DBChart12", "DBChart13"};
    for (int i = 0; i < 4; ++i) {
        auto *chart = new qchart::Chart(page);
        chart->setObjectName(QLatin1String(names[i]));
        chart->setLegend(qchart::Chart::Legend::Hidden);
        *charts[i] = chart;
    }
    // One column holds steps 1 and 3, the other steps 2 and 4.
    grid->addWidget(DBChart10, 0, 0);
    grid->addWidget(DBChart12, 1, 0);
    grid->addWidget(DBChart11, 0, 1);
    grid->addWidget(DBChart13, 1, 1);
    for (int i = 0; i < 2; ++i) {
        grid->setRowStretch(i, 1);
        grid->setColumnStretch(i, 1);
    }
    return page;
}

// Builds the comparison tab: a group combo box whose index follows the ratios::Group order, a
// basis combo box whose index is the step minus one, and a chart with a check-box legend.
QWidget *TfinanceRatioFrm::buildComparisonPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabSheet3"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(2, 2, 2, 2);
    auto *bar = new QHBoxLayout;
    ComboBoxEx1 = new QComboBox(page);
    ComboBoxEx1->setObjectName(QStringLiteral("ComboBoxEx1"));
    // Item order must match ratios::Group, since SetGrid2 turns the index straight into a Group.
    ComboBoxEx1->addItems({QStringLiteral("نسبت های نقدینگی"), QStringLiteral("نسبت های فعالیت"),
                           QStringLiteral("نسبت های سود آوری"), QStringLiteral("نسبت های اهرمی")});
    ComboBoxEx2 = new QComboBox(page);
    ComboBoxEx2->setObjectName(QStringLiteral("ComboBoxEx2"));
    // Indexes 0..3 stand for steps of 1..4 quarters in SetGrid2.
    ComboBoxEx2->addItems({QStringLiteral("سه ماهه"), QStringLiteral("شش ماهه"), QStringLiteral("نه ماهه"),
                           QStringLiteral("دوازده ماهه")});
    bar->addWidget(ComboBoxEx1);
    bar->addWidget(ComboBoxEx2);
    bar->addStretch();
    column->addLayout(bar);
    DBChart2 = new qchart::Chart(page);
    DBChart2->setObjectName(QStringLiteral("DBChart2"));
    DBChart2->setLegend(qchart::Chart::Legend::CheckBoxes);
    column->addWidget(DBChart2, 1);
    return page;
}

void TfinanceRatioFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only a show asked for by the program resets the dialog; spontaneous shows from the window
    // system, such as a restore after minimising, keep the current ratio and tab.
    if (!event->spontaneous())
        FormShow();
}

// Resets to ratio 1, group index 0 and basis index 3 (step 4), refills both views, then lands on
// the list tab with the data panels hidden and the check box disabled.
void TfinanceRatioFrm::FormShow()
{
    {
        // Blocked so that setting the indexes does not run SetGrid2 before the explicit call
        // below; the braces release the blockers first.
        const QSignalBlocker quiet1(ComboBoxEx1);
        const QSignalBlocker quiet2(ComboBoxEx2);
        ComboBoxEx1->setCurrentIndex(0);
        ComboBoxEx2->setCurrentIndex(3);
    }
    ratio_Num = 1;
    SetGrid();
    SetGrid2();
    // Hidden both before and after the switch: SetGrid may have shown the panels, and
    // setCurrentWidget emits currentChanged only when the tab really changes, so
    // PageControl1Change cannot be relied on to hide them.
    Panel16->setVisible(false);
    Panel17->setVisible(false);
    CheckBox2->setEnabled(false);
    // While m_changingTab is set, the event filter passes events through instead of refusing tab
    // switches.
    m_changingTab = true;
    PageControl1->setCurrentWidget(TabSheet2);
    m_changingTab = false;
    Panel16->setVisible(false);
    Panel17->setVisible(false);
    CheckBox2->setEnabled(false);
}

// Restores the 9 x 10 shape and puts a fresh white, centred item in every cell, so SetGrid and
// gridZoom find an item at each position; step s uses row 2s-1 for period labels and row 2s for
// values, e.g. step 3 uses rows 5 and 6.
void TfinanceRatioFrm::clearPeriodGrid()
{
    AdvStringGrid1->setColumnCount(10);
    AdvStringGrid1->setRowCount(9);
    AdvStringGrid1->clearContents();
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 10; ++c) {
            auto *item = new QTableWidgetItem;
            item->setBackground(Qt::white);
            item->setTextAlignment(Qt::AlignCenter);
            AdvStringGrid1->setItem(r, c, item);
        }
    }
    for (int s = 1; s <= 4; ++s)
        AdvStringGrid1->item(2 * s - 1, 0)->setText(QString::fromUtf8(kStepRow[s - 1]));
}

// Rebuilds everything for ratio_Num: the row table, the period grid and the four trend charts. It
// then sets IsData from whether any trend point had a value, and either opens the trend tab or
// returns to the list with the error.
void TfinanceRatioFrm::SetGrid()
{
    IsData = false;
    const int r = ratio_Num;
    const ratios::Ratio &info = ratios::ratio(r);
    for (qchart::Chart *c : {DBChart10, DBChart11, DBChart12, DBChart13})
        c->removeAllSeries();
    // The series went with removeAllSeries, so the cached pointers are cleared too.
    MySeries1.fill(nullptr);

    // The column name comes from the hub's fName when propFrm exists, otherwise from the ratio
    // table; the same name drives both the row table and the period grid.
    const QString column = propFrm ? propFrm->fName[size_t(r)] : QString::fromLatin1(info.column);
    qdata::DataSet *finance = DmServer ? &DmServer->financeClientDataSet : nullptr;
    m_grid->setColumns({{QStringLiteral("year"), QStringLiteral("سال مالی"), Qt::AlignCenter},
                        {QStringLiteral("period"), QStringLiteral("دوره"), Qt::AlignCenter},
                        {column, QStringLiteral("مقدار نسبت"), Qt::AlignCenter}});
    m_grid->setDataSet(finance);
    DBGrid2->setColumnWidth(1, 32);
    DBGrid2->setColumnWidth(2, 84);
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), info.name);
    if (mainFrm)
        Label1->setText(mainFrm->namad_name);

    clearPeriodGrid();
    // Without DmServer the period grid keeps only its step names.
    if (finance) {
        for (int s = 1; s <= 4; ++s) {
            const auto cells = ratios::periodCells(*finance, column, s);
            for (size_t m = 0; m < cells.size(); ++m) {
                // Period labels go in yellow on the step's label row and values on the row below,
                // from column 1 on; e.g. step 2 fills up to 7 columns of rows 3 and 4.
                QTableWidgetItem *label = AdvStringGrid1->item(2 * s - 1, int(m) + 1);
                label->setText(cells[m].label);
                label->setBackground(Qt::yellow);
                AdvStringGrid1->item(2 * s, int(m) + 1)->setText(cells[m].value);
            }
        }
    }

    qchart::Chart *charts[] = {DBChart10, DBChart11, DBChart12, DBChart13};
    for (int s = 1; s <= 4; ++s) {
        qchart::Chart *chart = charts[s - 1];
        chart->setTitle(info.name + QString::fromUtf8(kStepSuffix[s - 1]));
        chart->setLeftAxisTitle(info.unit);
        qchart::LineSeries *series = chart->addLine(QStringLiteral("Series%1").arg(s), info.name, ratios::trendColor(s));
        MySeries1[size_t(s)] = series;
        series->setLabelsVisible(true);
        series->setLabelFont(markFont());
        series->setMarkerSize(2);
        series->setPenWidth(2);
        // Without propFrm the chart keeps its title and an empty series, and IsData stays false.
        if (!propFrm)
            continue;
        int c = 0;
        // j counts down from trendPoints(s) to 1 while x counts up from 1, so j = trendPoints(s)
        // is drawn leftmost; e.g. step 3 has 4 points, with j = 4, 3, 2, 1 at x = 1..4.
        for (int j = ratios::trendPoints(s); j >= 1; --j, ++c) {
            const QString label = propFrm->ratio_date(r, s, j);
            const auto value = CorrectFloatOrNone(propFrm->ratio(r, s, j));
            // A value CorrectFloatOrNone turns down becomes a gap at that x; the later points keep
            // their own x positions.
            if (!value) {
                series->appendGap(c + 1, label);
                continue;
            }
            series->append(c + 1, *value, label);
            // c is the zero-based position of this point, which is x minus one.
            series->setPointText(c, ratios::markText(*value));
            IsData = true;
        }
        chart->refresh();
    }

    // With data, the trend tab is opened and the data panels follow the check box; the switch is
    // bracketed by m_changingTab.
    if (IsData) {
        Panel16->setVisible(CheckBox2->isChecked());
        Panel17->setVisible(CheckBox2->isChecked());
        CheckBox2->setEnabled(true);
        m_changingTab = true;
        PageControl1->setCurrentWidget(TabSheet1);
        m_changingTab = false;
    } else {
        showNoRatio();
    }
}

// Rebuilds the comparison chart with one line per ratio of the chosen group, over n periods of the
// chosen step, where n comes from comparisonPoints; e.g. basis 0 means step 1 and 12 points. When
// no ratio of the group has a value, it returns to the list with the error.
void TfinanceRatioFrm::SetGrid2()
{
    DBChart2->removeAllSeries();
    MySeries2.fill(nullptr);
    // The clamp also maps the -1 index of an empty combo box to 0.
    const int basis = std::clamp(ComboBoxEx2->currentIndex(), 0, 3);
    const int s = basis + 1;
    const int n = ratios::comparisonPoints(basis);
    DBChart2->setTitle(ComboBoxEx1->currentText() + QStringLiteral(" بر اساس عملکرد ") + ComboBoxEx2->currentText());
    const auto group = ratios::Group(std::clamp(ComboBoxEx1->currentIndex(), 0, 3));
    bool hasData = false;
    int q = 0;
    // q numbers the series from 1 in group order and picks both the colour and the MySeries2 slot;
    // the largest group has six ratios, which fits the array.
    for (int r : ratios::groupRatios(group)) {
        ++q;
        qchart::LineSeries *series =
            DBChart2->addLine(QStringLiteral("Series%1").arg(q), ratios::ratio(r).name, ratios::comparisonColor(q));
        MySeries2[size_t(q)] = series;
        series->setLabelsVisible(true);
        series->setLabelFont(markFont());
        series->setMarkerSize(2);
        series->setPenWidth(2);
        if (!propFrm)
            continue;
        for (int p = n; p >= 1; --p) {
            const QString label = propFrm->ratio_date(r, s, p);
            const auto value = CorrectFloatOrNone(propFrm->ratio(r, s, p));
            // x runs from 1 for p = n up to n for p = 1; e.g. with n = 12, p = 12 is drawn at x =
            // 1 and p = 1 at x = 12.
            const int x = n - p + 1;
            if (!value) {
                series->appendGap(x, label);
                continue;
            }
            series->append(x, *value, label);
            series->setPointText(x - 1, ratios::markText(*value));
            hasData = true;
        }
    }
    DBChart2->refresh();
    if (!hasData)
        showNoRatio();
}

// Moves to the list tab first, bracketed by m_changingTab, and then shows the error.
void TfinanceRatioFrm::showNoRatio()
{
    m_changingTab = true;
    PageControl1->setCurrentWidget(TabSheet2);
    m_changingTab = false;
    qui::showError(kNoRatio);
}

void TfinanceRatioFrm::ratioClick(int r)
{
    // Numbers outside 1..15 are ignored, since ratios::ratio would throw on them.
    if (r < 1 || r > 15)
        return;
    ratio_Num = r;
    SetGrid();
}

void TfinanceRatioFrm::guideClick(int group)
{
    // The clamp keeps the number within the four groups before it becomes a Group.
    showHelpGuide(ratios::groupGuide(ratios::Group(std::clamp(group, 0, 3))));
}

// The event filter calls this only when IsData is false, so that the error shows before the switch
// is swallowed.
bool TfinanceRatioFrm::PageControl1Changing()
{
    if (IsData)
        return true;
    qui::showError(kNoRatio);
    return false;
}

// Runs after each tab change: the data panels and their check box belong to the trend tab alone.
void TfinanceRatioFrm::PageControl1Change()
{
    if (PageControl1->currentWidget() == TabSheet1) {
        Panel16->setVisible(CheckBox2->isChecked());
        Panel17->setVisible(CheckBox2->isChecked());
        CheckBox2->setEnabled(true);
    } else {
        Panel16->setVisible(false);
        Panel17->setVisible(false);
        CheckBox2->setEnabled(false);
    }
}

void TfinanceRatioFrm::CheckBox2Click()
{
    Panel16->setVisible(CheckBox2->isChecked());
    Panel17->setVisible(CheckBox2->isChecked());
}

// Height left for the splitter below the header and the check-box strip; both zoom limits are
// fractions of it.
int TfinanceRatioFrm::availableHeight() const
{
    return height() - Panel15->height() - Panel8->height();
}

void TfinanceRatioFrm::BitBtn1Click()
{
    // Enlarging stops once the panel is taller than two fifths of that height; e.g. with 600
    // pixels the limit is 240, so a 208-pixel panel still grows.
    if (Panel17->height() <= 2.0 * availableHeight() / 5)
        gridZoom(1.1);
}

void TfinanceRatioFrm::BitBtn2Click()
{
    // Shrinking stops once the panel is under one fifth; dividing by 5.0 keeps the fraction, e.g.
    // 601 gives 120.2 rather than 120.
    if (Panel17->height() >= availableHeight() / 5.0)
        gridZoom(0.9);
}

// Scales each column width and row height by FFact with rounding, adds 2 pixels per section to the
// totals, and fixes the grid and Panel17 to those totals; e.g. from design size, 1.1 turns
// 100-pixel columns into 110 and 22-pixel rows into 24, giving 1120 by 234.
void TfinanceRatioFrm::gridZoom(double FFact)
{
    int width = 0;
    for (int c = 0; c < AdvStringGrid1->columnCount(); ++c) {
        const int w = ratios::zoomed(AdvStringGrid1->columnWidth(c), FFact);
        AdvStringGrid1->setColumnWidth(c, w);
        width += w + 2;
    }
    int height = 0;
    for (int r = 0; r < AdvStringGrid1->rowCount(); ++r) {
        const int h = ratios::zoomed(AdvStringGrid1->rowHeight(r), FFact);
        AdvStringGrid1->setRowHeight(r, h);
        height += h + 2;
    }
    QFont f = AdvStringGrid1->font();
    // The font follows the new first-row height and never goes below 1 point; e.g. 24 pixels gives
    // 10 points.
    f.setPointSize(std::max(1, ratios::zoomFontSize(AdvStringGrid1->rowHeight(0))));
    AdvStringGrid1->setFont(f);
    for (int r = 0; r < AdvStringGrid1->rowCount(); ++r) {
        for (int c = 0; c < AdvStringGrid1->columnCount(); ++c) {
            // Each item also gets the font directly; missing items are skipped.
            if (QTableWidgetItem *item = AdvStringGrid1->item(r, c))
                item->setFont(f);
        }
    }
    AdvStringGrid1->setFixedSize(width, height);
    Panel17->setFixedHeight(height);
}

// Opens the first trend chart enlarged when a chart viewer exists; the event filter calls this on
// a double click.
void TfinanceRatioFrm::DBChart10DblClick()
{
    if (chartViewerFrm)
        chartViewerFrm->showEnlarged(*DBChart10);
}

bool TfinanceRatioFrm::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the first trend chart is consumed here, whatever the data state.
    if (watched == DBChart10->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        DBChart10DblClick();
        return true;
    }
    // Tab switches go through freely when there is data or when the code itself is switching.
    if (m_changingTab || IsData)
        return QDialog::eventFilter(watched, event);
    QTabBar *tabs = PageControl1->tabBar();
    if (watched == tabs && event->type() == QEvent::MouseButtonPress) {
        // A press on another tab is refused with the error; a press on the current tab or on empty
        // bar space passes on.
        const int target = tabs->tabAt(static_cast<QMouseEvent *>(event)->position().toPoint());
        if (target >= 0 && target != tabs->currentIndex()) {
            PageControl1Changing();
            return true;
        }
    }
    // The tab bar would change tabs on the wheel, so wheel events are swallowed.
    if (watched == tabs && event->type() == QEvent::Wheel)
        return true;
    // The arrow keys, and Ctrl with Tab, Backtab, PageUp or PageDown, would change tabs, and
    // either the bar or the tab widget may receive them.
    if ((watched == tabs || watched == PageControl1) && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool switches = key->key() == Qt::Key_Left || key->key() == Qt::Key_Right
                              || ((key->modifiers() & Qt::ControlModifier)
                                  && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab
                                      || key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown));
        if (switches) {
            PageControl1Changing();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfinanceRatioFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape closes through close(), like the close hot spots, instead of QDialog's default
    // handling.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
