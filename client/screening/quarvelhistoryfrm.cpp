/*
 * Builds and drives the two-date comparison dialog: a title band with a close hot spot, a side
 * panel with two date rows and seven criterion boxes, the result grid and a legend band. Any
 * spin-edit change rewrites date1 and date2 as text, and any box click ties each follower box to
 * its lead. Showing the dialog resets both dates to today and empties the grid. The compare button
 * validates the dates, runs the history query, splits its rows by date, takes today's column from
 * make_today_tessavar, and lays out quarvelhistory::comparisonRows.
 */
#include "client/screening/quarvelhistoryfrm.h"

#include "client/core/chainopen.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/startfrm.h"
#include "client/screening/companyfilterkeys.h"
#include "client/screening/companyhandoff.h"
#include "client/screening/daterange.h"
#include "client/screening/quarvelfrm.h"
#include "client/screening/quarvelhistory.h"
#include "client/screening/screeningpanels.h"
#include "client/screening/tessavarhotbutton.h"
#include "common/pdate.h"
#include "common/statements.h"
#include "common/tessavarsql.h"
#include "platform/data/controlsdisabler.h"
#include "platform/data/dataset.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/waitbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using screeningpanels::colourBand;
using screeningpanels::spinEdit;

const QColor kTitleColour(243, 201, 1);   // 117235
const QColor kBottomColour(110, 1, 169);  // 11075950

const QString kEqualDates = QStringLiteral("تاریخ های انتخابی باید با هم متفاوت باشد.    ");
const QString kTooEarly = QStringLiteral("لطفا تاریخ های بعد از 1398/04/09 را انتخاب بفرمایید.    ");
const QString kTodayChosen =
    QStringLiteral("شما تاریخ امروز را برای مقایسه انتخاب کرده اید. Tessavar روز جاری بعلت روزرسانی ممکن است تغییر نماید.    ");

// The text format is plain, so symbol or caption text containing markup-like characters is shown
// literally.
QLabel *caption(const QString &text, QWidget *parent, bool bold = false)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// Four non-breaking spaces use the colour as both background and text colour, so they show as a
// solid swatch. The escaped caption follows in white against the dark bottom band. QColor::name()
// supplies "#rrggbb".
QLabel *legend(const QColor &colour, const QString &text, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setTextFormat(Qt::RichText);
    l->setText(QStringLiteral("<span style=\"background:%1; color:%1;\">&nbsp;&nbsp;&nbsp;&nbsp;</span>"
                              "&nbsp;<span style=\"color:white;\">%2</span>")
                   .arg(colour.name(), text.toHtmlEscaped()));
    return l;
}

} // namespace

// The signal connections come only after every member pointer exists, because SpinEdit1Change and
// CheckBox1Click read all six spin edits and all seven boxes.
TquarvelHistoryFrm::TquarvelHistoryFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("quarvelHistoryFrm"));
    setLayoutDirection(Qt::RightToLeft);
    resize(565, 723);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    TitlePanel = colourBand(this, kTitleColour, 73, "TitlePanel");
    auto *titleRow = new QHBoxLayout(TitlePanel);
    titleRow->setContentsMargins(16, 8, 16, 8);
    auto *title = caption(QStringLiteral("مقایسه Tessavar در دو تاریخ"), TitlePanel, true);
    QFont titleFont = title->font();
    titleFont.setPixelSize(16);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("color: #ffffe1;"));
    Label8 = new qui::HotSpot;
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setHint(QStringLiteral("بستن"));
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    titleRow->addWidget(new TessavarHotButton(Label8, QStringLiteral("بستن"), TessavarHotButton::Glyph::Close,
                                              TessavarHotButton::Style::Dark, TitlePanel));
    root->addWidget(TitlePanel);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    RightPanel = colourBand(this, QColor(192, 192, 192), 0, "RightPanel"); // clSilver
    RightPanel->setFixedWidth(303);
    auto *panel = new QGridLayout(RightPanel);
    panel->setContentsMargins(14, 14, 14, 14);
    panel->setVerticalSpacing(8);
    SpinEdit1 = spinEdit(RightPanel, "SpinEdit1", 1, 31, 1, 50);
    SpinEdit2 = spinEdit(RightPanel, "SpinEdit2", 1, 12, 1, 50);
    SpinEdit3 = spinEdit(RightPanel, "SpinEdit3", FirstYear, DesignLastYear, 1402, 66);
    SpinEdit4 = spinEdit(RightPanel, "SpinEdit4", 1, 31, 1, 50);
    SpinEdit5 = spinEdit(RightPanel, "SpinEdit5", 1, 12, 1, 50);
    SpinEdit6 = spinEdit(RightPanel, "SpinEdit6", FirstYear, DesignLastYear, 1402, 66);
    // Year, month and day are added in that order. Under the dialog's right-to-left direction, the
    // year therefore appears at the right.
    auto dateRow = [&](int row, const QString &text, QSpinBox *year, QSpinBox *month, QSpinBox *day) {
        auto *l = new QHBoxLayout;
        l->setSpacing(4);
        l->addWidget(year);
        l->addWidget(month);
        l->addWidget(day);
        l->addStretch(1);
        panel->addWidget(caption(text, RightPanel, true), row, 0);
        panel->addLayout(l, row, 1);
    };
    // The spin edits go in year, month, day order: SpinEdit3, SpinEdit2 and SpinEdit1 form the
    // first date, and SpinEdit6, SpinEdit5 and SpinEdit4 the second.
    dateRow(0, QStringLiteral("تاریخ اول:"), SpinEdit3, SpinEdit2, SpinEdit1);
    dateRow(1, QStringLiteral("تاریخ دوم:"), SpinEdit6, SpinEdit5, SpinEdit4);
    panel->addWidget(caption(QStringLiteral("معیارهای انتخاب:"), RightPanel, true), 2, 0, 1, 2);

    // member points at the member pointer itself, so the loop below fills CheckBox1 to CheckBox7
    // in place. follower marks the boxes that CheckBox1Click ties to the lead box before them;
    // those boxes are also indented.
    struct Box
    {
        QCheckBox **member;
        const char *name;
        const char16_t *text;
        bool follower;
    };
    const Box boxes[] = {
        {&CheckBox1, "CheckBox1", u"رشد روند سود آوری", false},
        {&CheckBox2, "CheckBox2", u"بهترین عملکرد سودآوری", true},
        {&CheckBox3, "CheckBox3", u"رشد فصلی", false},
        {&CheckBox4, "CheckBox4", u"بهترین عملکرد سال", true},
        {&CheckBox5, "CheckBox5", u"رشد فروش کل", false},
        {&CheckBox6, "CheckBox6", u"رشد نرخ فروش", true},
        {&CheckBox7, "CheckBox7", u"رشد مقدار فروش", true},
    };
    int row = 3;
    for (const Box &b : boxes) {
        auto *box = new QCheckBox(RightPanel);
        box->setObjectName(QLatin1String(b.name));
        // Every box starts checked. The first pattern is therefore "1111111", and every follower
        // is enabled.
        box->setChecked(true);
        *b.member = box;
        auto *l = new QHBoxLayout;
        l->setSpacing(6);
        if (b.follower)
            l->addSpacing(22); // under its leading box, on the reading side
        l->addWidget(box);
        // The boxes carry no caption of their own: the panel's text does.
        l->addWidget(caption(QString::fromUtf16(b.text), RightPanel));
        l->addStretch(1);
        panel->addLayout(l, row++, 0, 1, 2);
    }
    Label9 = new qui::HotSpot;
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setHint(QStringLiteral("مقایسه"));
    panel->addWidget(new TessavarHotButton(Label9, QStringLiteral("مقایسه"), TessavarHotButton::Glyph::Compare,
                                           TessavarHotButton::Style::Accent, RightPanel),
                     row++, 0, 1, 2, Qt::AlignHCenter);
    // The stretch on the row after the compare button keeps the panel's contents packed at the
    // top.
    panel->setRowStretch(row, 1);

    AdvStringGrid1 = new QTableWidget(this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setColumnCount(2);
    AdvStringGrid1->horizontalHeader()->setVisible(false);
    AdvStringGrid1->verticalHeader()->setVisible(false);
    AdvStringGrid1->horizontalHeader()->setDefaultSectionSize(115);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    AdvStringGrid1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont gridFont = AdvStringGrid1->font();
    gridFont.setFamily(QStringLiteral("Tahoma"));
    AdvStringGrid1->setFont(gridFont);
    middle->addWidget(RightPanel);
    middle->addWidget(AdvStringGrid1, 1);
    root->addLayout(middle, 1);

    BottomPanel = colourBand(this, kBottomColour, 60, "BottomPanel");
    auto *bottom = new QHBoxLayout(BottomPanel);
    bottom->setContentsMargins(16, 8, 16, 8);
    bottom->addWidget(legend(quarvelhistory::droppedColour(), QStringLiteral("فقط در تاریخ اول"), BottomPanel));
    bottom->addSpacing(24);
    bottom->addWidget(legend(quarvelhistory::enteredColour(), QStringLiteral("فقط در تاریخ دوم"), BottomPanel));
    bottom->addStretch(1);
    root->addWidget(BottomPanel);

    // Each date spin edit recomputes both date texts. Each box click re-applies all three follower
    // rules, whichever box was clicked.
    for (QSpinBox *s : {SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5, SpinEdit6})
        connect(s, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6, CheckBox7})
        connect(c, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });
    connect(Label8, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Label9, &qui::HotSpot::clicked, this, &TquarvelHistoryFrm::AdvGlowButton1Click);
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this, &TquarvelHistoryFrm::AdvStringGrid1DblClickCell);

    // today prefers startFrm's interntetTime whenever it is nonzero. Otherwise it converts the
    // local clock with DateTimeFromQDateTime.
    today = [] {
        if (startFrm && startFrm->interntetTime != 0)
            return startFrm->interntetTime;
        return DateTimeFromQDateTime(QDateTime::currentDateTime());
    };
    // This gives date1 and date2 their values from the spin edits' starting values before the
    // first show.
    SpinEdit1Change();

    // While this window shows, the company list selects the grid's chosen symbol.
    companyfilter::registerFilterKey(
        companyfilter::FilterKeyWindow::TwoDateComparison, [this] { return isVisible(); }, [this] {
            // When no cell is current, the filter key is an empty text.
            const QTableWidgetItem *item = AdvStringGrid1->currentItem();
            return item ? item->text() : QString();
        });
}

// Unregistering comes first, so the registered lambdas that capture this are not called after
// destruction. The global quarvelHistoryFrm is cleared only when it points here, since
// make_today_tessavar reads the boxes through it.
TquarvelHistoryFrm::~TquarvelHistoryFrm()
{
    companyfilter::unregisterFilterKey(companyfilter::FilterKeyWindow::TwoDateComparison);
    if (quarvelHistoryFrm == this)
        quarvelHistoryFrm = nullptr;
}

// Today's date is given as Persian calendar text, so it can be compared with date1 and date2 by
// the same daterange helpers.
QString TquarvelHistoryFrm::todayText() const
{
    return GerToPersian(today());
}

void TquarvelHistoryFrm::SpinEdit1Change()
{
    // The year, month and day come from separate spin edits. A day the month lacks, such as 31 in
    // month 12, is passed to dateText unchanged.
    date1 = daterange::dateText(SpinEdit3->value(), SpinEdit2->value(), SpinEdit1->value());
    date2 = daterange::dateText(SpinEdit6->value(), SpinEdit5->value(), SpinEdit4->value());
}

// A follower is enabled only while its lead is checked, and unchecking the lead also unchecks it.
// Checking the lead again re-enables the follower but leaves it unchecked. For example, unchecking
// CheckBox5 clears and disables CheckBox6 and CheckBox7. setChecked does not emit clicked, so
// these changes never re-enter this method.
void TquarvelHistoryFrm::CheckBox1Click()
{
    const std::pair<QCheckBox *, QList<QCheckBox *>> rules[] = {
        {CheckBox1, {CheckBox2}}, {CheckBox3, {CheckBox4}}, {CheckBox5, {CheckBox6, CheckBox7}}};
    for (const auto &[lead, followers] : rules) {
        for (QCheckBox *f : followers) {
            f->setEnabled(lead->isChecked());
            if (!lead->isChecked())
                f->setChecked(false);
        }
    }
}

// The box values are passed in the order CheckBox1 to CheckBox7, matching the pattern's character
// positions.
QString TquarvelHistoryFrm::criteriaPattern() const
{
    return quarvelhistory::criteriaPattern({CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked(),
                                            CheckBox4->isChecked(), CheckBox5->isChecked(), CheckBox6->isChecked(),
                                            CheckBox7->isChecked()});
}

void TquarvelHistoryFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is restored
    // after being minimised. Only explicit shows reset the form, so restoring keeps the last
    // comparison on screen.
    if (!event->spontaneous())
        FormShow();
}

void TquarvelHistoryFrm::FormShow()
{
    const QString now = todayText();
    // The year maximum is set before the values below, so today's year is not clamped by the
    // design limit.
    const int last = daterange::yearUpperLimit(DesignLastYear, now);
    SpinEdit3->setMaximum(last);
    SpinEdit6->setMaximum(last);
    const std::pair<QSpinBox *, int> parts[] = {
        {SpinEdit3, daterange::yearOf(now)}, {SpinEdit2, daterange::monthOf(now)}, {SpinEdit1, daterange::dayOf(now)},
        {SpinEdit6, daterange::yearOf(now)}, {SpinEdit5, daterange::monthOf(now)}, {SpinEdit4, daterange::dayOf(now)}};
    for (const auto &[spin, value] : parts) {
        // The blocker stops six separate SpinEdit1Change calls; the single explicit call below
        // updates both texts once.
        const QSignalBlocker quiet(spin);
        spin->setValue(value);
    }
    SpinEdit1Change();

    // The lists are emptied and the grid shrinks to two blank white rows, the shape of
    // comparisonRows' header rows.
    list1.clear();
    list2.clear();
    AdvStringGrid1->clearContents();
    AdvStringGrid1->setRowCount(2);
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            auto *item = new QTableWidgetItem;
            item->setBackground(quarvelhistory::bothColour());
            AdvStringGrid1->setItem(r, c, item);
        }
    }
}

void TquarvelHistoryFrm::AdvGlowButton1Click()
{
    // Without a server module the button does nothing, and shows no message.
    if (!DmServer)
        return;
    // The checks run in order: equal dates, then either date before quarvelhistory::EarliestDate,
    // both of which stop here. Then a date equal to today, which only warns and lets the
    // comparison run.
    if (daterange::compareDates(date1, date2) == 0) {
        qui::showError(kEqualDates);
        return;
    }
    if (daterange::compareDates(date1, quarvelhistory::EarliestDate) < 0
        || daterange::compareDates(date2, quarvelhistory::EarliestDate) < 0) {
        qui::showError(kTooEarly);
        return;
    }
    const QString now = todayText();
    if (daterange::compareDates(date1, now) == 0 || daterange::compareDates(date2, now) == 0)
        qui::showWarning(kTodayChosen);

    // The wait box lasts until the method returns. processEvents lets it paint before the blocking
    // query starts.
    qui::WaitBox wait;
    QApplication::processEvents();

    // From here on the first date is the earlier one; the spin edits keep the
    // dates as entered.
    if (daterange::compareDates(date1, date2) > 0)
        std::swap(date1, date2);

    // The history query gets both dates and the criteria pattern. Its rows are then split by an
    // exact text match of their date field: rows with any other date are dropped. If either the
    // date or the namad column is missing, both lists stay empty.
    TDmServer &dm = *DmServer;
    openChain(dm.quarvelHisClientDataSet, dm.quarvelHisServerMethod, Statements::TessavarHistoryByDates,
              {{QStringLiteral("date1"), date1}, {QStringLiteral("date2"), date2},
               {QStringLiteral("quarvel"), criteriaPattern()}});
    QStringList first;
    QStringList second;
    {
        const qdata::DataSet &history = dm.quarvelHisClientDataSet;
        const int dateField = history.FieldIndex(u"date");
        const int namadField = history.FieldIndex(u"namad");
        for (int r = 0; dateField >= 0 && namadField >= 0 && r < history.RecordCount(); ++r) {
            const QString date = history.TextAt(r, dateField);
            if (date == date1)
                first << history.TextAt(r, namadField);
            else if (date == date2)
                second << history.TextAt(r, namadField);
        }
    }

    // Only the later date is replaced by the live list. A first date equal to today keeps the rows
    // the history returned.
    if (daterange::compareDates(date2, now) == 0) {
        // Today's list comes from the live screening table.
        qdata::DataSet &screening = dm.TessavarClientDataSet;
        // The history's rows for today are discarded, so the live screening table alone decides
        // the second column.
        second.clear();
        {
            // The disabler lives only for this block, so it has ended by the time Close runs
            // below.
            const qdata::ControlsDisabler still(screening);
            make_today_tessavar();
            const int namadField = screening.FieldIndex(u"namad");
            for (int r = 0; namadField >= 0 && r < screening.RecordCount(); ++r)
                second << screening.TextAt(r, namadField);
        }
        // The screening dataset is closed again once today's symbols have been copied out.
        screening.Close();
    }
    // The members change only after both lists are complete, so an exception above leaves the
    // previous comparison in list1 and list2.
    list1 = first;
    list2 = second;
    fillGrid();
}

// Every item is rebuilt from comparisonRows, and clearContents discards the old ones. Cells use
// Tahoma, with bold only where the cell asks for it, which is the count row.
void TquarvelHistoryFrm::fillGrid()
{
    const QList<std::array<quarvelhistory::Cell, 2>> rows =
        quarvelhistory::comparisonRows(date1, date2, list1, list2);
    AdvStringGrid1->clearContents();
    AdvStringGrid1->setRowCount(int(rows.size()));
    QFont plain = AdvStringGrid1->font();
    plain.setFamily(QStringLiteral("Tahoma"));
    plain.setBold(false);
    QFont bold = plain;
    bold.setBold(true);
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 2; ++c) {
            const quarvelhistory::Cell &cell = rows[r][size_t(c)];
            auto *item = new QTableWidgetItem(cell.text);
            item->setBackground(cell.colour);
            item->setFont(cell.bold ? bold : plain);
            if (cell.centred)
                item->setTextAlignment(Qt::AlignCenter);
            AdvStringGrid1->setItem(r, c, item);
        }
    }
}

void TquarvelHistoryFrm::AdvStringGrid1DblClickCell(int row, int column)
{
    // A negative row or column is ignored.
    if (row < 0 || column < 0)
        return;
    // The clicked cell is made current first, so the current item that the filter key returns is
    // the double-clicked symbol.
    AdvStringGrid1->setCurrentCell(row, column);
    handOffToHub();
}

void TquarvelHistoryFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape goes through close(), the same path as the close hot spot, instead of QDialog's own
    // key handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void make_today_tessavar()
{
    // The criteria are read from the global quarvelHistoryFrm. Without it, or without a server
    // module, the screening dataset is left untouched.
    if (!DmServer || !quarvelHistoryFrm)
        return;
    const TquarvelHistoryFrm &w = *quarvelHistoryFrm;
    // Each box maps to one criterion flag. The remaining criteria are fixed: one period,
    // multiPrdPercent "30", canslimPeriod "0", and no NAV check.
    TessavarCriteria c;
    c.ttmTick = w.CheckBox1->isChecked();
    c.ttmPlus = w.CheckBox2->isChecked();
    c.canslimTick = w.CheckBox3->isChecked();
    c.canslimPlus = w.CheckBox4->isChecked();
    c.tadilTick = w.CheckBox5->isChecked();
    c.tadilPlus = w.CheckBox6->isChecked();
    c.onePrd = true;
    c.multiPrdPercent = QStringLiteral("30");
    c.canslimPeriod = QStringLiteral("0");
    c.rection = w.CheckBox7->isChecked();
    c.chk_nav = false;
    bool onePeriod = false;
    // make_tessavar_sql may set onePeriod, and only then is the screening window's first radio
    // button checked.
    const QString condition = make_tessavar_sql(c, &onePeriod);
    // The builder's side effect on the screening window.
    if (onePeriod && QuarvelFrm)
        QuarvelFrm->RadioButton1->setChecked(true);

    qdata::DataSet &ds = DmServer->TessavarClientDataSet;
    TSqlServerMethod &method = DmServer->TessavarSqlServerMethod;
    // Whatever happens, the names of pairs 3 to 10 end empty and, on a
    // failure, the dataset's filter is as it was.
    const bool wasFiltered = ds.Filtered();
    bool done = false;
    // The guard runs on every exit, including exceptions. It always clears param3 up to the last
    // pair, and it restores the old filter state only when the open did not finish.
    const auto restore = qScopeGuard([&] {
        for (int n = 3; n <= method.PairCount(); ++n)
            method.ParamByName(QStringLiteral("param%1").arg(n)).clear();
        if (!done && ds.Filtered() != wasFiltered) {
            // The try/catch is needed because the guard can run while an exception is unwinding,
            // and a second exception escaping a destructor then would terminate the program.
            try {
                ds.SetFiltered(wasFiltered);
            } catch (...) {
                // A filter event that fails leaves the filter off.
            }
        }
    });

    // The dataset is closed and unfiltered before the statement and pairs change, so the new query
    // and values take effect at Open.
    ds.Close();
    ds.SetFiltered(false);
    method.SetSqlText(tessavarStatement(condition));
    // The thresholds are fixed here, whatever the screening window holds.
    TessavarThresholds fixed;
    fixed.canslimPercent = 40;
    fixed.ttmDiff = 10;
    fixed.tadilDiff = 40;
    fixed.rectionDiff = 10;
    // The current pairs are read, rewritten by setTessavarPairs with the fixed thresholds, and
    // written back for pairs 1 to 9. The write-back is bounded by both the method's pair count and
    // the list's size.
    QList<ParamPair> pairs;
    for (int n = 1; n <= method.PairCount(); ++n)
        pairs << method.Pair(n);
    setTessavarPairs(pairs, condition, fixed);
    for (int n = 1; n <= 9 && n <= method.PairCount() && n <= pairs.size(); ++n)
        method.SetPair(n, pairs[n - 1].first, pairs[n - 1].second);
    // The tenth pair (the P/NAV limit) is never part of this condition.
    if (method.PairCount() >= 10)
        method.ParamByName(QStringLiteral("param10")).clear();
    ds.Open();
    ds.SetFiltered(true);
    // done is set only after both Open and SetFiltered succeed, so a throw from either leaves the
    // guard to restore the previous filter.
    done = true;
}
