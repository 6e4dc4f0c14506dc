/*
 * Builds the stock screening window: a criteria panel of check boxes, spin boxes, radio groups and
 * a slider, a header strip of market and industry choices, and a grid bound to the screening
 * dataset. On the local data path that dataset is the local query; otherwise it is the server's
 * client dataset. Applying the criteria turns the boxes into a condition through make_tessavar_sql
 * and the thresholds, reruns the query on the chosen path, filters the rows, counts them into
 * Label5 and refills the industry box from the rows left. Showing the window binds the grid,
 * screens at once and screens again when a single-shot half-second timer fires. The grid's rows
 * can be added to the user's watch list, exported to a spreadsheet file, or handed to the hub by a
 * double click or Enter.
 */
#include "client/screening/quarvelfrm.h"
#include "client/screening/basketadd.h"

#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/startfrm.h"
#include "client/screening/companyfilterkeys.h"
#include "client/screening/companyhandoff.h"
#include "client/screening/quarvelhistoryfrm.h"
#include "client/screening/tessavargriddelegate.h"
#include "client/screening/tessavargridview.h"
#include "client/screening/tessavarheader.h"
#include "client/screening/tessavarhotbutton.h"
#include "client/screening/tessavarpanel.h"
#include "client/screening/tessavarwatchlist.h"
#include "common/pdate.h"
#include "common/tessavarsql.h"
#include "platform/data/controlsdisabler.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/sheets/save.h"
#include "platform/sys/syslanguage.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/waitbox.h"


#include <algorithm>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Item 0 of the industry box; filterSettings treats index 0 as no industry choice.
const QString kAllIndustries = QStringLiteral("کل صنایع");
// Shown when an export is asked for while no screening dataset is open.
const QString kNoScreening = QStringLiteral("   Tessavar فعالی پیدا نشد، ابتدا Tessavar خود را بسازید. ");
const QString kExportSaved = QStringLiteral("فایل اکسل Tessavar در مسیر انتخاب شده ذخیره گردید.      ");
const QString kExportFailed = QStringLiteral("فایل اکسل ذخیره نشد.\r\n");

// Grid columns: the field (empty: none), the title, the width (0: hidden).
struct GridColumn
{
    const char *field;
    const char16_t *title;
    int width;
    // A tick column is centred, and the header draws its title small.
    bool tick;
};

// The position in this table is the grid's column index. Index 2 is the symbol, 9 and 12 are the
// shaded percentage columns, and 13 is an untitled hidden column. numericSortField, titleClick and
// the delegate layout rely on these indexes, so reordering the rows here means changing them too.
const GridColumn kColumns[] = {
    {"", u"ردیف", 30, false},
    {"", u"", 13, false},
    {"namad", u"نماد", 83, false},
    {"type_calc", u"نوع شرکت", 0, false},
    {"TTM_tick_calc", u"رشد روند سود آوری", 82, true},
    {"TTM_plus_calc", u"بهترین عملکرد سودآوری", 98, true},
    {"Canslim_tick_calc", u"رشد فصلی", 54, true},
    {"Canslim_plus_calc", u"بهترین عملکرد سال", 81, true},
    {"tadil_tick_calc", u"رشد فروش کل", 65, true},
    {"Tadil_diff_calc", u"%", 36, true},
    {"tadil_plus_calc", u"رشد نرخ فروش", 66, true},
    {"rection_calc", u"رشد مقدار فروش", 75, true},
    {"rection_diff_calc", u"%", 37, true},
    {"", u"", 0, false},
    {"nav_calc", u"NAV", 50, true},
    {"pnav_calc", u"P/NAV %", 50, true},
};
// The column that selectCurrentRow makes current and the delegate treats as the symbol.
constexpr int kNamadColumn = 2;

// Title clicks on these columns sort by the numeric shadow field.
QString numericSortField(int column)
{
    // Only these four columns sort by a shadow field; every other column sorts by its own field
    // from kColumns.
    switch (column) {
    case 9: return QStringLiteral("tadil_diff_calc2");
    case 12: return QStringLiteral("rection_diff_calc2");
    case 14: return QStringLiteral("nav_calc2");
    case 15: return QStringLiteral("pnav_calc2");
    default: return QString();
    }
}

template <typename T>
T *named(T *widget, const char *name)
{
    // Names the widget and returns it, so creation and naming fit in one expression.
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QSpinBox *spinEdit(const char *name, int min, int max, int value, int step = 1)
{
    auto *s = named(new QSpinBox, name);
    // The range is set before the value. In the other order, a value above 99 would be clamped to
    // the spin box's default range.
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    s->setAlignment(Qt::AlignCenter);
    s->setFixedWidth(72);
    return s;
}

// A horizontal row with the given indent as its first margin. The trailing stretch keeps the
// widgets packed at the start instead of spread across the width.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets, int indent = 0)
{
    auto *l = new QHBoxLayout;
    l->setContentsMargins(indent, 0, 0, 0);
    l->setSpacing(6);
    for (QWidget *w : widgets)
        l->addWidget(w);
    l->addStretch(1);
    return l;
}

QLabel *caption(const QString &text)
{
    auto *l = new QLabel(text);
    // Plain text, so a caption is never read as rich-text markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

qui::HotSpot *hotSpot(const char *name, const QString &hint)
{
    auto *h = named(new qui::HotSpot, name);
    // The hot spot carries the click and the hint; a TessavarHotButton wraps it for display.
    h->setHint(hint);
    return h;
}

} // namespace

TQuarvelFrm::TQuarvelFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("QuarvelFrm"));
    setWindowTitle(QStringLiteral("Tessavar سهام"));
    setLayoutDirection(Qt::RightToLeft);
    resize(1314, 835);

    // Started by FormShow. Its timeout runs a second screening half a second after the first.
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(500);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(buildTitleStrip());

    auto *body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(8);
    body->addWidget(buildCriteriaPanel(), 0);
    auto *gridSide = new QVBoxLayout;
    gridSide->setSpacing(6);
    gridSide->addWidget(buildHeaderStrip());
    gridSide->addWidget(buildGridArea(), 1);
    body->addLayout(gridSide, 1);
    outer->addLayout(body, 1);

    // Ticked before connectControls, so these toggles run no handler yet; enablingRules is applied
    // directly right after the connections are made.
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6})
        c->setChecked(true);

    configureGrid();
    connectControls();
    enablingRules();
    // The label shows 200 minus the slider position, the same value thresholds() passes as the
    // P/NAV limit; the starting position 150 shows "50 %".
    Label1->setText(QString::number(200 - TrackBar1->value()) + QStringLiteral(" %"));

    // Replaceable, so the export can be driven without a file dialog.
    chooseExportPath = [this] { return saveDialogPath(); };
    // The program's time from the start-up, else the local clock.
    today = [] {
        // A zero internet time counts as unknown and falls back to the local clock.
        if (startFrm && startFrm->interntetTime != 0)
            return startFrm->interntetTime;
        return DateTimeFromQDateTime(QDateTime::currentDateTime());
    };

    // While this window shows, the company list selects the screening row's symbol.
    companyfilter::registerFilterKey(
        companyfilter::FilterKeyWindow::Screening, [this] { return isVisible(); },
        [] {
            qdata::DataSet *ds = screeningDataSet();
            // With no dataset, a closed one or no rows, the key yields an empty symbol.
            if (!ds || !ds->Active() || ds->IsEmpty())
                return QString();
            return ds->FieldByName(u"namad")->AsString();
        });
}

TQuarvelFrm::~TQuarvelFrm()
{
    companyfilter::unregisterFilterKey(companyfilter::FilterKeyWindow::Screening);
    // Cleared only when the global pointer still names this window.
    if (QuarvelFrm == this)
        QuarvelFrm = nullptr;
}

// Null when the data module for the current path does not exist yet, so every caller checks the
// result.
qdata::DataSet *TQuarvelFrm::screeningDataSet()
{
    if (isLocalDataPath())
        return Dm ? &Dm->tessavarQry : nullptr;
    return DmServer ? &DmServer->TessavarClientDataSet : nullptr;
}

// ---------------------------------------------------------------- building

QWidget *TQuarvelFrm::buildTitleStrip()
{
    auto *strip = new QFrame;
    strip->setObjectName(QStringLiteral("titleStrip"));
    // The title strip has a fixed height, so the criteria panel and grid take all extra height.
    strip->setFixedHeight(58);
    strip->setStyleSheet(QStringLiteral(
        "QFrame#titleStrip { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1f5f7a, stop:1 #123d50);"
        " border-bottom: 3px solid #e0a526; }"
        "QLabel#titleText { color: white; font-size: 15pt; font-weight: bold; }"
        "QLabel#titleSub { color: #cfe3ec; }"));
    auto *l = new QHBoxLayout(strip);
    l->setContentsMargins(16, 8, 16, 8);
    l->setSpacing(10);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(0);
    auto *title = named(caption(QStringLiteral("بهترین سهام Tessavar")), "titleText");
    auto *sub = named(caption(QStringLiteral("غربالگری سهام بر اساس روند سودآوری، رشد فصلی و توان تعدیل")),
                      "titleSub");
    titles->addWidget(title);
    titles->addWidget(sub);
    l->addLayout(titles);
    l->addStretch(1);

    // Label12 exports, Label13 opens the two-date comparison and Label11 closes the window;
    // connectControls wires their clicks.
    Label12 = hotSpot("Label12", QStringLiteral("ذخیره Tessavar در فایل اکسل"));
    Label13 = hotSpot("Label13", QStringLiteral("مقایسه Tessavar در دو تاریخ"));
    Label11 = hotSpot("Label11", QStringLiteral("بستن"));
    l->addWidget(new TessavarHotButton(Label12, QStringLiteral("خروجی اکسل"), TessavarHotButton::Glyph::Export,
                                       TessavarHotButton::Style::Dark));
    l->addWidget(new TessavarHotButton(Label13, QStringLiteral("مقایسه دو تاریخ"), TessavarHotButton::Glyph::Compare,
                                       TessavarHotButton::Style::Dark));
    l->addWidget(new TessavarHotButton(Label11, QStringLiteral("بستن"), TessavarHotButton::Glyph::Close,
                                       TessavarHotButton::Style::Dark));
    // The two-date comparison is not part of this build.
    return strip;
}

QWidget *TQuarvelFrm::buildCriteriaPanel()
{
    AdvPanel1 = named(new TessavarPanel(QStringLiteral("معیارهای انتخاب سهام"), 379), "AdvPanel1");
    QVBoxLayout *v = AdvPanel1->bodyLayout();
    AdvPanel1->setStyleSheet(QStringLiteral(
        "QGroupBox { font-weight: bold; color: #1d4a5f; border: 1px solid #b7cad8; border-radius: 5px;"
        " margin-top: 12px; padding-top: 6px; background: rgba(255,255,255,150); }"
        "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top right; padding: 0 6px; }"));

    // Profit trend.
    auto *ttm = new QGroupBox(QStringLiteral("روند سودآوری (TTM)"));
    auto *ttmL = new QVBoxLayout(ttm);
    // CheckBox1 leads CheckBox2: enablingRules disables and clears CheckBox2 while CheckBox1 is
    // unticked.
    CheckBox1 = named(new QCheckBox(QStringLiteral("تایید سودآوری: رشد روند سود چهار فصل اخیر")), "CheckBox1");
    CheckBox2 = named(new QCheckBox(QStringLiteral("برتری سودآوری: رشد حداقل")), "CheckBox2");
    SpinEdit3 = spinEdit("SpinEdit3", 1, 10000, 10);
    ttmL->addWidget(CheckBox1);
    ttmL->addLayout(row({CheckBox2, SpinEdit3, caption(QStringLiteral("درصد"))}, 18));
    v->addWidget(ttm);

    // Quarterly growth.
    auto *can = new QGroupBox(QStringLiteral("رشد فصلی (کانسلیم)"));
    auto *canL = new QVBoxLayout(can);
    CheckBox3 = named(new QCheckBox(QStringLiteral("تایید کانسلیم: رشد سود فصلی حداقل")), "CheckBox3");
    SpinEdit1 = spinEdit("SpinEdit1", 1, 5000, 40);
    canL->addLayout(row({CheckBox3, SpinEdit1, caption(QStringLiteral("درصد"))}));
    RadioButton3 = named(new QRadioButton(QStringLiteral("فصل آخر")), "RadioButton3");
    RadioButton4 = named(new QRadioButton(QStringLiteral("۲ فصل")), "RadioButton4");
    RadioButton5 = named(new QRadioButton(QStringLiteral("۳ فصل")), "RadioButton5");
    RadioButton6 = named(new QRadioButton(QStringLiteral("۴ فصل")), "RadioButton6");
    // The group makes the four quarter choices exclusive. markSettings reads them as 1 to 4
    // quarters; criteria reads them as the texts "0" to "3".
    auto *span = new QButtonGroup(this);
    for (QRadioButton *r : {RadioButton3, RadioButton4, RadioButton5, RadioButton6})
        span->addButton(r);
    RadioButton3->setChecked(true);
    canL->addLayout(row({caption(QStringLiteral("در:")), RadioButton3, RadioButton4, RadioButton5, RadioButton6}, 18));
    CheckBox4 = named(new QCheckBox(QStringLiteral("برتری کانسلیم: بهترین رشد فصلی سال")), "CheckBox4");
    canL->addLayout(row({CheckBox4}, 18));
    v->addWidget(can);

    // Adjustment capacity from monthly sales.
    auto *tadil = new QGroupBox(QStringLiteral("توان تعدیل (فروش ماهانه)"));
    auto *tadilL = new QVBoxLayout(tadil);
    CheckBox5 = named(new QCheckBox(QStringLiteral("تایید توان تعدیل: رشد فروش کل حداقل")), "CheckBox5");
    SpinEdit4 = spinEdit("SpinEdit4", 1, 5000, 40);
    tadilL->addLayout(row({CheckBox5, SpinEdit4, caption(QStringLiteral("درصد"))}));
    CheckBox6 = named(new QCheckBox(QStringLiteral("برتری نرخ فروش: رشد نرخ فروش محصولات")), "CheckBox6");
    tadilL->addLayout(row({CheckBox6}, 18));
    RadioButton1 = named(new QRadioButton(QStringLiteral("در یک دوره")), "RadioButton1");
    RadioButton2 = named(new QRadioButton(QStringLiteral("در محصولات")), "RadioButton2");
    auto *period = new QButtonGroup(this);
    period->addButton(RadioButton1);
    period->addButton(RadioButton2);
    RadioButton1->setChecked(true);
    // From 30 in steps of 10 within 10 to 100, the arrows reach only the ten multiples of ten.
    SpinEdit2 = spinEdit("SpinEdit2", 10, 100, 30, 10);
    // Stepped with the arrows only: the value names a column.
    if (auto *edit = SpinEdit2->findChild<QLineEdit *>())
        edit->setReadOnly(true);
    tadilL->addLayout(row({RadioButton1}, 36));
    tadilL->addLayout(row({RadioButton2, SpinEdit2, caption(QStringLiteral("درصد فروش"))}, 36));
    CheckBox11 = named(new QCheckBox(QStringLiteral("برتری مقدار فروش: رشد حداقل")), "CheckBox11");
    SpinEdit5 = spinEdit("SpinEdit5", 1, 10000, 10);
    tadilL->addLayout(row({CheckBox11, SpinEdit5, caption(QStringLiteral("درصد"))}, 18));
    v->addWidget(tadil);

    // Price against intrinsic value.
    auto *nav = new QGroupBox(QStringLiteral("قیمت به ارزش ذاتی (P/NAV)"));
    auto *navL = new QVBoxLayout(nav);
    // Ticking this box also ticks CheckBox12 (see connectControls); unticking it leaves CheckBox12
    // as it is.
    CheckBox15 = named(new QCheckBox(QStringLiteral("شرکتهای بدون امکان سنجش تعدیل با P/NAV حداکثر")), "CheckBox15");
    navL->addWidget(CheckBox15);
    TrackBar1 = named(new QSlider(Qt::Horizontal), "TrackBar1");
    // The limit is 200 minus the position, so moving the slider right lowers the P/NAV limit:
    // position 150 gives 50 and position 0 gives 200.
    TrackBar1->setRange(0, 200);
    TrackBar1->setValue(150);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(25);
    Label1 = named(new QLabel, "Label1");
    Label1->setMinimumWidth(52);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #1d4a5f; }"));
    auto *navRow = new QHBoxLayout;
    navRow->setContentsMargins(18, 0, 0, 0);
    navRow->addWidget(TrackBar1, 1);
    navRow->addWidget(Label1);
    navL->addLayout(navRow);
    v->addWidget(nav);

    v->addStretch(1);
    // Label14 runs the screening (Button1Click); Label10 restores the default criteria
    // (Label10Click).
    Label14 = hotSpot("Label14", QStringLiteral("ساخت Tessavar با معیارهای انتخاب شده"));
    Label10 = hotSpot("Label10", QStringLiteral("بازنشانی تنظیمات پیش فرض"));
    auto *apply = new TessavarHotButton(Label14, QStringLiteral("ساخت Tessavar"), TessavarHotButton::Glyph::Apply,
                                        TessavarHotButton::Style::Accent);
    apply->setMinimumHeight(40);
    auto *reset = new TessavarHotButton(Label10, QStringLiteral("پیش فرض"), TessavarHotButton::Glyph::Reset,
                                        TessavarHotButton::Style::Light);
    reset->setMinimumHeight(40);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(apply, 2);
    buttons->addWidget(reset, 1);
    v->addLayout(buttons);
    return AdvPanel1;
}

QWidget *TQuarvelFrm::buildHeaderStrip()
{
    auto *strip = new QFrame;
    strip->setObjectName(QStringLiteral("headerStrip"));
    strip->setStyleSheet(QStringLiteral("QFrame#headerStrip { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                        " stop:0 #f7fafc, stop:1 #e6eef4); border: 1px solid #b7cad8;"
                                        " border-radius: 5px; }"));
    auto *grid = new QGridLayout(strip);
    grid->setContentsMargins(10, 6, 10, 6);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);

    CheckBox7 = named(new QCheckBox(QStringLiteral("بورس")), "CheckBox7");
    CheckBox8 = named(new QCheckBox(QStringLiteral("فرابورس")), "CheckBox8");
    CheckBox9 = named(new QCheckBox(QStringLiteral("پایه")), "CheckBox9");
    // Bourse and farabourse start ticked; paye starts unticked.
    CheckBox7->setChecked(true);
    CheckBox8->setChecked(true);
    ComboBoxEx1 = named(new QComboBox, "ComboBoxEx1");
    // Until setCombobox fills it from the rows, the box holds only the all-industries item.
    ComboBoxEx1->addItem(kAllIndustries);
    ComboBoxEx1->setMinimumWidth(200);
    ComboBoxEx1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    CheckBox12 = named(new QCheckBox(QStringLiteral("نمایش شرکتهای بدون امکان سنجش تعدیل")), "CheckBox12");
    // Enabled only while CheckBox12 is ticked (marketBoxClick, FormShow).
    CheckBox14 = named(new QCheckBox(QStringLiteral("بدون شرکتهای گروه ۵")), "CheckBox14");
    Edit1 = named(new QLineEdit, "Edit1");
    Edit1->setPlaceholderText(QStringLiteral("نام نماد برای جستجو"));
    Edit1->setClearButtonEnabled(true);
    Edit1->setFixedWidth(170);
    Label5 = named(new QLabel(QStringLiteral("0")), "Label5");
    Label5->setMinimumWidth(36);
    Label5->setStyleSheet(QStringLiteral("QLabel { font-weight: bold; color: #b03a1f; }"));
    // Clicking it adds the selected rows to the watch list (Label16Click).
    Label16 = hotSpot("Label16", QStringLiteral("افزودن نمادهای انتخاب شده به Tessavar من"));
    auto *add = new TessavarHotButton(Label16, QStringLiteral("افزودن به Tessavar من"),
                                      TessavarHotButton::Glyph::AddToList, TessavarHotButton::Style::Light);

    grid->addWidget(caption(QStringLiteral("بازار:")), 0, 0);
    grid->addLayout(row({CheckBox7, CheckBox8, CheckBox9}), 0, 1);
    grid->addWidget(caption(QStringLiteral("صنعت:")), 0, 2);
    grid->addWidget(ComboBoxEx1, 0, 3);
    grid->addWidget(caption(QStringLiteral("تعداد نمادها:")), 0, 5);
    grid->addWidget(Label5, 0, 6);
    grid->addLayout(row({CheckBox12, CheckBox14}), 1, 0, 1, 4);
    grid->addWidget(Edit1, 1, 4);
    grid->addWidget(add, 1, 5, 1, 2);
    grid->setColumnStretch(4, 1);
    return strip;
}

QWidget *TQuarvelFrm::buildGridArea()
{
    auto *area = new QWidget;
    auto *l = new QHBoxLayout(area);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);

    DBGrid1 = named(new TessavarGridView, "DBGrid1");
    // A header of its own, so tick columns can get small titles and the titles keep their font
    // while the grid zooms.
    m_header = new TessavarHeaderView(DBGrid1);
    DBGrid1->setHorizontalHeader(m_header);
    l->addWidget(DBGrid1, 1);

    // The zoom strip: the upper half makes the grid font larger, the lower half smaller.
    m_zoomStrip = new QWidget;
    m_zoomStrip->setFixedWidth(18);
    // The buttons sit on the strip without a layout; layoutZoomStrip places them.
    BitBtn1 = named(new QPushButton(QStringLiteral("+"), m_zoomStrip), "BitBtn1");
    BitBtn3 = named(new QPushButton(QStringLiteral("−"), m_zoomStrip), "BitBtn3");
    BitBtn1->setToolTip(QStringLiteral("بزرگتر کردن قلم جدول"));
    BitBtn3->setToolTip(QStringLiteral("کوچکتر کردن قلم جدول"));
    for (QPushButton *b : {BitBtn1, BitBtn3}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QStringLiteral("QPushButton { background: #dbe7ef; border: 1px solid #a9bfcf;"
                                        " font-weight: bold; color: #1d4a5f; padding: 0; }"
                                        "QPushButton:hover { background: #c3d8e6; }"));
    }
    // The filter re-lays the two buttons whenever the strip is resized.
    m_zoomStrip->installEventFilter(this);
    l->addWidget(m_zoomStrip);
    return area;
}

void TQuarvelFrm::configureGrid()
{
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->setAlternatingRowColors(false);
    DBGrid1->setWordWrap(false);
    // Numbers are shown whole in the narrow "%" columns, never cut to "...".
    DBGrid1->setTextElideMode(Qt::ElideNone);
    DBGrid1->setToolTip(QStringLiteral("انتخاب چندگانه: Ctrl+click یا Shift+ کلیدهای جهت نما"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setStyleSheet(QStringLiteral("QTableView { gridline-color: #c9d6df; }"));

    QList<qdata::DataSetModel::Column> columns;
    QSet<int> small;
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        const GridColumn &c = kColumns[i];
        qdata::DataSetModel::Column col;
        col.field = QLatin1String(c.field);
        col.title = QString::fromUtf16(c.title);
        // Tick columns and the first two columns are centred; the rest align to the leading edge,
        // which is the right in this right-to-left window.
        col.alignment = (c.tick || i < 2) ? Qt::AlignCenter : (Qt::AlignVCenter | Qt::AlignLeading);
        columns << col;
        if (c.tick)
            small.insert(i);
    }
    // Bound to whatever dataset exists now, possibly none; bindGrid binds again when the window
    // shows.
    m_model = new qdata::DataSetModel(screeningDataSet(), this);
    m_model->setColumns(columns);
    DBGrid1->setModel(m_model);
    // Must follow setModel, which gives the grid a new selection model; this is the one attached.
    m_model->attachSelectionModel(DBGrid1->selectionModel());

    // The symbol column and the two shaded percentage columns go to the delegate.
    TessavarGridDelegate::Layout layout;
    layout.namadColumn = kNamadColumn;
    layout.shadedColumns = {9, 12};
    // The delegate reads the dataset's current row (-1 when it is closed or missing) and the
    // watch-list symbols through these callbacks at each call, so it follows both without being
    // rebuilt.
    m_delegate = new TessavarGridDelegate(
        layout,
        [] {
            qdata::DataSet *ds = screeningDataSet();
            return ds && ds->Active() ? ds->CurrentRow() : -1;
        },
        [] { return tessavar::watchListNamads(); }, this);
    DBGrid1->setItemDelegate(m_delegate);

    // The titles keep their own font while the grid zooms.
    QFont titleFont = font();
    titleFont.setPointSize(9);
    m_header->setFont(titleFont);
    m_header->setSmallTitleSections(small);
    for (int i = 0; i < int(std::size(kColumns)); ++i) {
        // A width of 0 hides the column: type_calc and the untitled column 13.
        if (kColumns[i].width == 0)
            DBGrid1->setColumnHidden(i, true);
        else
            DBGrid1->setColumnWidth(i, kColumns[i].width);
    }
    m_header->setStretchLastSection(false);
    // The starting grid font; the zoom buttons step from here between MinGridFont and MaxGridFont.
    setGridFont(8);

    PopupMenu1 = named(new QMenu(this), "PopupMenu1");
    QAction *selectAll = PopupMenu1->addAction(QStringLiteral("انتخاب همه نمادها"));
    selectAll->setObjectName(QStringLiteral("N1"));
    connect(selectAll, &QAction::triggered, this, &TQuarvelFrm::selectAllSymbols);
    // The request position is in viewport coordinates, so it is mapped to global coordinates from
    // the viewport.
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(pos)); });

    // The current row is drawn bold on sky blue: repaint when it moves.
    connect(m_model, &qdata::DataSetModel::currentRowChanged, DBGrid1->viewport(),
            [this](int) { DBGrid1->viewport()->update(); });
}

void TQuarvelFrm::connectControls()
{
    // Any toggle of the six main criteria re-applies the enabling rules. The spin boxes below also
    // trigger it, but enablingRules reads only check boxes.
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6})
        connect(c, &QCheckBox::toggled, this, &TQuarvelFrm::enablingRules);
    for (QSpinBox *s : {SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5})
        connect(s, &QSpinBox::valueChanged, this, &TQuarvelFrm::enablingRules);
    // Market, listing and type-5 boxes refilter the rows and refill the industry box.
    for (QCheckBox *c : {CheckBox7, CheckBox8, CheckBox9, CheckBox12, CheckBox14})
        connect(c, &QCheckBox::toggled, this, &TQuarvelFrm::marketBoxClick);
    connect(CheckBox15, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            CheckBox12->setChecked(true);
    });
    connect(TrackBar1, &QSlider::valueChanged, this,
            [this](int pos) { Label1->setText(QString::number(200 - pos) + QStringLiteral(" %")); });
    // setIndustryItem0 and setCombobox block this box's signals, so their resets never reach
    // industryChange.
    connect(ComboBoxEx1, &QComboBox::currentIndexChanged, this, &TQuarvelFrm::industryChange);
    for (QRadioButton *r : {RadioButton1, RadioButton2})
        connect(r, &QRadioButton::clicked, this, &TQuarvelFrm::periodChoiceClick);
    connect(Edit1, &QLineEdit::textChanged, this, &TQuarvelFrm::searchSymbol);

    connect(Label14, &qui::HotSpot::clicked, this, &TQuarvelFrm::Button1Click);
    connect(Label10, &qui::HotSpot::clicked, this, &TQuarvelFrm::Label10Click);
    connect(Label12, &qui::HotSpot::clicked, this, &TQuarvelFrm::Label12Click);
    connect(Label13, &qui::HotSpot::clicked, this, &TQuarvelFrm::Label13Click);
    connect(Label16, &qui::HotSpot::clicked, this, &TQuarvelFrm::Label16Click);
    connect(Label11, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(BitBtn1, &QPushButton::clicked, this, &TQuarvelFrm::BitBtn1Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TQuarvelFrm::BitBtn3Click);
    connect(m_header, &QHeaderView::sectionClicked, this, &TQuarvelFrm::titleClick);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this](const QModelIndex &) { DBGrid1DblClick(); });
    // The timeout runs the second screening of a show.
    connect(Timer1, &QTimer::timeout, this, [this] {
        Timer1->stop();
        Button1Click();
    });
}

// ---------------------------------------------------------------- settings

tessavar::MarkSettings TQuarvelFrm::markSettings() const
{
    tessavar::MarkSettings s;
    s.canslimThreshold = SpinEdit1->value();
    // One to four quarters from the exclusive radio group; 0 only if none is checked.
    s.canslimQuarters = RadioButton3->isChecked()   ? 1
                        : RadioButton4->isChecked() ? 2
                        : RadioButton5->isChecked() ? 3
                        : RadioButton6->isChecked() ? 4
                                                    : 0;
    s.tadilThreshold = SpinEdit4->value();
    s.onePrd = RadioButton1->isChecked();
    s.multiPrdPercent = multiPrdPercentText();
    s.watchListShowing = tessavar::watchListShowing();
    return s;
}

tessavar::FilterSettings TQuarvelFrm::filterSettings() const
{
    tessavar::FilterSettings s;
    s.bourse = CheckBox7->isChecked();
    s.farabourse = CheckBox8->isChecked();
    s.paye = CheckBox9->isChecked();
    // Index 0 is all industries, which leaves the industry empty.
    if (ComboBoxEx1->currentIndex() > 0)
        s.industry = ComboBoxEx1->currentText();
    s.keepUnjudgeable = CheckBox12->isChecked();
    s.leaveOutType5 = CheckBox14->isChecked();
    s.requireTadil = CheckBox5->isChecked();
    return s;
}

QString TQuarvelFrm::multiPrdPercentText() const
{
    // Only the ten values that name a column of the screening table.
    const int value = SpinEdit2->value();
    // A value such as 40, if it is not allowed, is sent as "30".
    return isAllowedMultiPrdPercent(value) ? QString::number(value) : QStringLiteral("30");
}

TessavarCriteria TQuarvelFrm::criteria() const
{
    TessavarCriteria c;
    c.ttmTick = CheckBox1->isChecked();
    c.ttmPlus = CheckBox2->isChecked();
    c.canslimTick = CheckBox3->isChecked();
    c.canslimPlus = CheckBox4->isChecked();
    c.tadilTick = CheckBox5->isChecked();
    c.tadilPlus = CheckBox6->isChecked();
    c.onePrd = RadioButton1->isChecked();
    c.multiPrdPercent = multiPrdPercentText();
    // The quarter choice as a zero-based text: RadioButton3 (last quarter) gives "0" and
    // RadioButton6 gives "3", one less than markSettings' count.
    c.canslimPeriod = RadioButton3->isChecked()   ? QStringLiteral("0")
                      : RadioButton4->isChecked() ? QStringLiteral("1")
                      : RadioButton5->isChecked() ? QStringLiteral("2")
                      : RadioButton6->isChecked() ? QStringLiteral("3")
                                                  : QString();
    c.rection = CheckBox11->isChecked();
    c.chk_nav = CheckBox15->isChecked();
    return c;
}

TessavarThresholds TQuarvelFrm::thresholds() const
{
    TessavarThresholds t;
    t.canslimPercent = SpinEdit1->value();
    t.ttmDiff = SpinEdit3->value();
    t.tadilDiff = SpinEdit4->value();
    t.rectionDiff = SpinEdit5->value();
    // For example, slider position 150 gives a limit of 50.
    t.pnavLimit = 200 - TrackBar1->value();
    return t;
}

tessavar::ExportCriteria TQuarvelFrm::exportCriteria() const
{
    tessavar::ExportCriteria c;
    c.ttmTick = CheckBox1->isChecked();
    c.ttmPlus = CheckBox2->isChecked();
    c.canslimTick = CheckBox3->isChecked();
    c.canslimPlus = CheckBox4->isChecked();
    c.tadilTick = CheckBox5->isChecked();
    c.tadilPlus = CheckBox6->isChecked();
    c.rection = CheckBox11->isChecked();
    c.bourse = CheckBox7->isChecked();
    c.farabourse = CheckBox8->isChecked();
    c.paye = CheckBox9->isChecked();
    return c;
}

// ---------------------------------------------------------------- control rules

void TQuarvelFrm::enablingRules()
{
    // Each lead check box enables its followers. Unticking a lead also unticks them, so a follower
    // is never left ticked while disabled; ticking the lead again does not re-tick them. For
    // example, unticking CheckBox5 disables and clears CheckBox6 and CheckBox11.
    const std::pair<QCheckBox *, QList<QCheckBox *>> rules[] = {
        {CheckBox1, {CheckBox2}}, {CheckBox3, {CheckBox4}}, {CheckBox5, {CheckBox6, CheckBox11}}};
    for (const auto &[lead, followers] : rules) {
        for (QCheckBox *f : followers) {
            f->setEnabled(lead->isChecked());
            if (!lead->isChecked())
                f->setChecked(false);
        }
    }
}

void TQuarvelFrm::Label10Click()
{
    // Leads are ticked before their followers in this order, so each follower is already enabled
    // when it is ticked. The slider, CheckBox15 and the header strip's boxes keep their state.
    for (QCheckBox *c : {CheckBox1, CheckBox2, CheckBox3, CheckBox4, CheckBox5, CheckBox6})
        c->setChecked(true);
    CheckBox11->setChecked(false);
    RadioButton1->setChecked(true);
    RadioButton3->setChecked(true);
    SpinEdit1->setValue(40);
    SpinEdit2->setValue(30);
    SpinEdit3->setValue(10);
    SpinEdit4->setValue(40);
    SpinEdit5->setValue(10);
}

void TQuarvelFrm::setIndustryItem0()
{
    // Blocked, so the reset does not run industryChange and refilter.
    const QSignalBlocker block(ComboBoxEx1);
    ComboBoxEx1->setCurrentIndex(0);
}

void TQuarvelFrm::refreshFilter()
{
    qdata::DataSet *ds = screeningDataSet();
    if (!ds || !ds->Active())
        return;
    // Switching the filter off and on makes the dataset filter its rows again after the boxes
    // changed. With no open dataset, Label5 keeps its old count.
    ds->SetFiltered(false);
    ds->SetFiltered(true);
    Label5->setText(QString::number(ds->RecordCount()));
}

void TQuarvelFrm::marketBoxClick()
{
    CheckBox14->setEnabled(CheckBox12->isChecked());
    // The industry goes back to all first, so the refilter does not keep an industry that may be
    // gone from the new market. setCombobox then rebuilds the list from the rows that remain.
    setIndustryItem0();
    refreshFilter();
    setCombobox();
}

void TQuarvelFrm::industryChange()
{
    qdata::DataSet *ds = screeningDataSet();
    if (!ds || !ds->Active())
        return;
    refreshFilter();
    // After an industry change, the selection is cleared and the first remaining row becomes
    // current and selected.
    DBGrid1->clearSelection();
    ds->First();
    selectCurrentRow();
}

void TQuarvelFrm::selectCurrentRow()
{
    qdata::DataSet *ds = screeningDataSet();
    if (!ds || !ds->Active() || ds->CurrentRow() < 0)
        return;
    const QModelIndex index = m_model->index(ds->CurrentRow(), kNamadColumn);
    // Makes the dataset's current row the grid's current index on the symbol column, replacing any
    // selection with that one row.
    DBGrid1->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// ---------------------------------------------------------------- query

QList<ParamPair> TQuarvelFrm::serverQueryPairs(const QString &condition) const
{
    // The method's pairs as the reload before left them, with this
    // condition's names and the thresholds.
    const TSqlServerMethod &method = DmServer->TessavarSqlServerMethod;
    QList<ParamPair> pairs;
    // Pairs are numbered from 1. DmServer is used unchecked: both callers reach here only on the
    // server path with its dataset present.
    for (int n = 1; n <= method.PairCount(); ++n)
        pairs << method.Pair(n);
    setTessavarPairs(pairs, condition, thresholds());
    return pairs;
}

qremote::CallAhead TQuarvelFrm::startServerQuery() const
{
    // On the local path, or without the module, no early call is made.
    if (!DmServer || !screeningDataSet() || isLocalDataPath())
        return {};
    const QString condition = make_tessavar_sql(criteria());
    // Statement and pairs are built as refreshGrid builds them, so the dataset's open can take
    // this reply.
    return DmServer->TessavarSqlServerMethod.StartFetch(tessavarStatement(condition), serverQueryPairs(condition));
}

void TQuarvelFrm::refreshGrid()
{
    // The search box is emptied first, so the new rows start unsearched.
    Edit1->clear();
    bool onePeriod = false;
    const TessavarCriteria c = criteria();
    const QString condition = make_tessavar_sql(c, &onePeriod);
    // When the condition builder reports a single period, the one-period choice is ticked to
    // match.
    if (onePeriod)
        RadioButton1->setChecked(true);

    qdata::DataSet *ds = screeningDataSet();
    if (!ds)
        return;
    // The dataset may have appeared after construction; the grid is bound to it before it is
    // reloaded.
    bindGrid();
    if (isLocalDataPath()) {
        refreshLocal(condition);
        return;
    }
    TSqlServerMethod &method = DmServer->TessavarSqlServerMethod;
    QList<ParamPair> pairs;
    {
        // The grid is told once, when the new rows are in and filtered (also
        // when the fetch fails and leaves the dataset closed).
        const qdata::ControlsDisabler still(*ds);
        ds->Close();
        method.SetSqlText(tessavarStatement(condition));
        pairs = serverQueryPairs(condition);
        // Pairs are written only up to the smaller of the method's count and the built list.
        for (int n = 1; n <= method.PairCount() && n <= pairs.size(); ++n)
            method.SetPair(n, pairs[n - 1].first, pairs[n - 1].second);

        // An open dataset that is filtered already filtered its rows as they came.
        ds->Open();
        ds->SetFiltered(true);
    }
    // The count is read after the disabler's scope ends and the grid has been told of the new
    // rows.
    Label5->setText(QString::number(ds->RecordCount()));

    // From the third pair on, the pairs are written back with the names clearTessavarPairNames
    // leaves. serverQueryPairs starts from this state on the next reload.
    clearTessavarPairNames(pairs);
    for (int n = 3; n <= method.PairCount() && n <= pairs.size(); ++n)
        method.SetPair(n, pairs[n - 1].first, pairs[n - 1].second);
}

void TQuarvelFrm::refreshLocal(const QString &condition)
{
    // The same condition on the local table; each parameter only when the
    // text names it.
    QString sql = QStringLiteral("select * from tessavar\n");
    // With an empty condition the query takes every row of the table, ordered by symbol.
    if (!condition.isEmpty())
        sql += QStringLiteral("where") + condition + QLatin1Char('\n');
    sql += QStringLiteral("order by namad");
    QList<ParamPair> pairs;
    setTessavarPairs(pairs, condition, thresholds());
    qmysql::Params params;
    for (const ParamPair &pair : std::as_const(pairs)) {
        // A pair goes in only when the text contains ":" followed by its name; unnamed pairs are
        // skipped.
        if (pair.first.isEmpty() || !sql.contains(QLatin1Char(':') + pair.first))
            continue;
        // This parameter takes the spin box's integer, not the pair's value.
        if (pair.first == QLatin1String("canslim_percentV"))
            params.append({pair.first, SpinEdit1->value()});
        else
            params.append({pair.first, pair.second});
    }
    // Only the local path reaches here, where screeningDataSet returned this query, so Dm exists.
    qdata::DataSet &ds = Dm->tessavarQry;
    // The filter reads the window's boxes itself (price growth while its box
    // is ticked and enabled, the industry choice), so it stays on.
    ds.SetFiltered(false);
    // The rows are opened with the filter off and filtered once after they are in.
    Dm->openQuery(ds, sql, params);
    ds.SetFiltered(true);
    Label5->setText(QString::number(ds.RecordCount()));
}

void TQuarvelFrm::periodChoiceClick()
{
    // The local price-growth mark follows the period choice: the rows are read
    // again. On the server path the choice waits for the next apply.
    if (!isLocalDataPath() || !Dm || !Dm->tessavarQry.Active())
        return;
    qdata::DataSet &ds = Dm->tessavarQry;
    // The query is reopened as it stands; only the filter's reading of the period choice changes
    // the rows.
    ds.SetFiltered(false);
    ds.Close();
    ds.Open();
    ds.SetFiltered(true);
    Label5->setText(QString::number(ds.RecordCount()));
}

void TQuarvelFrm::Button1Click()
{
    // The industry goes back to all before the reload, so no earlier industry choice hides new
    // rows.
    setIndustryItem0();
    {
        // The query goes to the server first, so that the server works while
        // the wait box is shown and the rows before are let go; the dataset's
        // open takes its reply when it asks the same (anything else is asked
        // afresh, and an unclaimed reply is dropped here).
        const qremote::CallAhead ahead = startServerQuery();
        // The wait box lives only as long as the reload; the early call ends with it.
        qui::WaitBox wait(qui::WaitBox::defaultText(), qui::WaitBox::Slot::Record);
        refreshGrid();
    }
    DBGrid1->setFocus();
    // After the reload, the current row is selected, the industry box is refilled from the new
    // rows, and the dataset moves to its first row.
    selectCurrentRow();
    setCombobox();
    if (qdata::DataSet *ds = screeningDataSet(); ds && ds->Active())
        ds->First();
    setIndustryItem0();
}

void TQuarvelFrm::setCombobox()
{
    const QSignalBlocker block(ComboBoxEx1);
    QStringList industries = {kAllIndustries};
    qdata::DataSet *ds = screeningDataSet();
    if (ds && ds->Active()) {
        const qdata::ControlsDisabler still(*ds);
        // A negative index (no industry field) skips the loop and leaves only the all-industries
        // item.
        const int field = ds->FieldIndex(u"industry");
        QSet<QString> seen;
        // The texts still in bytes that were seen already, so that a row of a
        // known industry makes no QString.
        QSet<QByteArrayView> seenBytes;
        // Direct reads in the view's order; the first occurrence of each industry stays.
        for (int row = 0; field >= 0 && row < ds->RecordCount(); ++row) {
            const qdata::FieldText text = ds->TextViewAt(row, field);
            const bool inCells = text.isCellText();
            // The view covers the field's stored bytes, so a repeated industry is recognised
            // without building a string. For rows A, B, A, the list becomes all-industries, A, B.
            const QByteArrayView bytes = inCells ? QByteArrayView(text.utf8().data(), text.utf8().size()) : QByteArrayView();
            if (inCells && seenBytes.contains(bytes))
                continue;
            if (inCells)
                seenBytes.insert(bytes);
            const QString industry = text.toString();
            if (!seen.contains(industry)) {
                seen.insert(industry);
                industries << industry;
            }
        }
    }
    // The same list as shown (a reload of the same market) is left as it is,
    // so the box is not drawn again for nothing.
    bool same = ComboBoxEx1->count() == industries.size();
    for (int i = 0; same && i < industries.size(); ++i)
        same = ComboBoxEx1->itemText(i) == industries.at(i);
    if (!same) {
        ComboBoxEx1->clear();
        ComboBoxEx1->addItems(industries);
    }
    // The choice is always set back to all industries, with signals still blocked.
    ComboBoxEx1->setCurrentIndex(0);
}

// ---------------------------------------------------------------- grid

void TQuarvelFrm::searchSymbol()
{
    // setText below emits textChanged again; this flag stops that nested call.
    if (m_searching)
        return;
    qdata::DataSet *ds = screeningDataSet();
    if (!ds || !ds->Active())
        return;
    QString text = Edit1->text();
    // The stored symbols use the Arabic yeh and keheh.
    text.replace(QChar(0x06CC), QChar(0x064A)).replace(QChar(0x06A9), QChar(0x0643));
    // The text is written back only when a letter was replaced, and the caret is then moved to the
    // end.
    if (text != Edit1->text()) {
        m_searching = true;
        Edit1->setText(text);
        m_searching = false;
    }
    Edit1->setCursorPosition(int(text.size()));
    // Moves the dataset's current row to a row whose symbol matches the typed text as a partial
    // key.
    ds->Locate(QStringLiteral("namad"), text, qdata::LocateOption::PartialKey);
}

void TQuarvelFrm::titleClick(int column)
{
    // Columns 0, 1 and 13 have no field to sort by.
    if (column == 0 || column == 1 || column == 13)
        return;
    qdata::DataSet *ds = screeningDataSet();
    if (!ds || column < 0 || column >= int(std::size(kColumns)))
        return;
    // For example, column 9 sorts by tadil_diff_calc2 and column 2 by namad.
    QString field = numericSortField(column);
    if (field.isEmpty())
        field = QLatin1String(kColumns[column].field);
    // The local rows carry only some of the columns.
    if (!ds->FindField(field))
        return;
    // Every click sorts ascending; a second click on the same title does not reverse the order.
    ds->SetIndexFieldNames(field);
    m_header->setSortIndicatorShown(true);
    m_header->setSortIndicator(column, Qt::AscendingOrder);
}

void TQuarvelFrm::selectAllSymbols()
{
    qdata::DataSet *ds = screeningDataSet();
    if (!ds || !ds->Active() || ds->RecordCount() == 0)
        return;
    const qdata::ControlsDisabler still(*ds);
    DBGrid1->clearSelection();
    ds->First();
    // The selection runs from row 0 to the last row across every column, after the dataset has
    // moved to its first row.
    const QItemSelection all(m_model->index(0, 0), m_model->index(ds->RecordCount() - 1, m_model->columnCount() - 1));
    DBGrid1->selectionModel()->select(all, QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

bool TQuarvelFrm::GridClickIsOnTitle() const
{
    if (!m_header->isVisible())
        return false;
    // Tested against the cursor's position when the double click is handled, so a double click on
    // a title opens nothing.
    return m_header->rect().contains(m_header->mapFromGlobal(QCursor::pos()));
}

void TQuarvelFrm::DBGrid1DblClick()
{
    if (GridClickIsOnTitle())
        return;
    handOff();
}

void TQuarvelFrm::handOff()
{
    handOffToHub();
}

// ---------------------------------------------------------------- zoom

void TQuarvelFrm::setGridFont(int pointSize)
{
    QFont f = DBGrid1->font();
    f.setPointSize(pointSize);
    DBGrid1->setFont(f);
    // Rows are the font's height plus 8 pixels; a font 13 pixels high gives 21-pixel rows.
    DBGrid1->verticalHeader()->setDefaultSectionSize(QFontMetrics(f).height() + 8);
}

void TQuarvelFrm::BitBtn1Click()
{
    const int size = DBGrid1->font().pointSize();
    // At the largest size the click changes nothing, and m_zoomSteps counts only steps actually
    // taken.
    if (size < MaxGridFont) {
        setGridFont(size + 1);
        ++m_zoomSteps;
    }
    layoutZoomStrip();
}

void TQuarvelFrm::BitBtn3Click()
{
    const int size = DBGrid1->font().pointSize();
    // At the smallest size the click changes nothing, and the step count stays.
    if (size > MinGridFont) {
        setGridFont(size - 1);
        --m_zoomSteps;
    }
    layoutZoomStrip();
}

void TQuarvelFrm::layoutZoomStrip()
{
    const int h = m_zoomStrip->height();
    // The upper button gets the rounded half: a 101-pixel strip gives 51 pixels to the upper
    // button and 50 to the lower.
    const int upper = qRound(h / 2.0);
    BitBtn1->setGeometry(0, 0, m_zoomStrip->width(), upper);
    BitBtn3->setGeometry(0, upper, m_zoomStrip->width(), h - upper);
}

void TQuarvelFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The window's own resize also re-lays the strip.
    layoutZoomStrip();
}

bool TQuarvelFrm::eventFilter(QObject *watched, QEvent *event)
{
    // The event is then passed on unchanged.
    if (watched == m_zoomStrip && event->type() == QEvent::Resize)
        layoutZoomStrip();
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- other actions

void TQuarvelFrm::Label13Click()
{
    // The comparison runs its own queries through the screening dataset: the
    // screening list is built again when it closes.
    qui::showModal(quarvelHistoryFrm);
    Button1Click();
}

void TQuarvelFrm::Label16Click()
{
    qdata::DataSet *ds = screeningDataSet();
    // Only the current row is checked here, but the rows added below are the grid's selected rows.
    if (!ds || !ds->Active() || ds->IsEmpty() || ds->FieldByName(QStringLiteral("namad"))->IsNull()) {
        qui::showMessage(QStringLiteral("هنوز نمادی برای افزودن به Tessavar من انتخاب نشده است.     "));
        return;
    }
    // The company list feeds the page-address lookup of every row.
    qdata::DataSet &companies = DmServer->companyCTbl;
    // Without a master source the company table holds every company, so the lookup below can find
    // any symbol.
    companies.SetMasterSource(nullptr);
    companies.Open();
    companies.First();

    // The selected rows are read before the wait box lets pending work run:
    // the show's second screening may fall due there and replace the rows.
    QList<QPair<QString, QString>> entries;
    {
        qdata::ControlsDisabler quiet(*ds);
        const int namad = ds->FieldIndex(QStringLiteral("namad"));
        const int url = ds->FieldIndex(QStringLiteral("url_look"));
        QModelIndexList rows = DBGrid1->selectionModel()->selectedRows();
        // Sorted by row, so symbols are added in the grid's order instead of the order they were
        // clicked.
        std::sort(rows.begin(), rows.end(),
                  [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
        for (const QModelIndex &row : std::as_const(rows)) {
            const QVariant symbol = ds->ValueAt(row.row(), namad);
            // Rows without a symbol are left out.
            if (symbol.isNull())
                continue;
            // The local rows have no page-address lookup: the company list has the address.
            const QString address = url >= 0 ? ds->ValueAt(row.row(), url).toString()
                                             : companies.Lookup(QStringLiteral("namad"), symbol,
                                                                QStringLiteral("eng_url")).toString();
            entries.append({symbol.toString(), address});
        }
    }
    QString message;
    {
        qui::WaitBox wait(qui::WaitBox::defaultText(), qui::WaitBox::Slot::DontRecord);
        // An empty message from the add shows nothing. The selection is cleared either way.
        message = Basket::addMessage(Basket::addSymbolsToWatchList(entries));
        DBGrid1->clearSelection();
    }
    if (!message.isEmpty())
        qui::showMessage(message);
}

QString TQuarvelFrm::saveDialogPath()
{
    QFileDialog dialog(this, QStringLiteral("Save file to..."));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    const QString xlsx = QStringLiteral("Excel 2007 or newer (*.xlsx)");
    const QString xls = QStringLiteral("Excel 97-2003 (*.xls)");
    dialog.setNameFilters({xlsx, xls});
    dialog.setDefaultSuffix(QStringLiteral("xlsx"));
    // Choosing the older format switches the default suffix to xls; any other filter gives xlsx.
    connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, xls](const QString &filter) {
        dialog.setDefaultSuffix(filter == xls ? QStringLiteral("xls") : QStringLiteral("xlsx"));
    });
    // A cancelled dialog, or one that returns no file, gives an empty path, which Label12Click
    // treats as cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TQuarvelFrm::Label12Click()
{
    qdata::DataSet *ds = screeningDataSet();
    if (!ds || !ds->Active()) {
        qui::showError(kNoScreening);
        return;
    }
    // The workbook is built from the rows shown before the file name is asked for.
    const QList<QList<QVariant>> rows = tessavar::exportRows(*ds);
    // The title date comes from today when it is set; otherwise it comes from the local clock.
    const QString date = GerToPersian(today ? today() : DateTimeFromQDateTime(QDateTime::currentDateTime()));
    const qsheets::Workbook book = qsheets::titledTableWorkbook(
        tessavar::exportTable(date, tessavar::exportCreditLine(), rows, exportCriteria()));

    const QString path = chooseExportPath ? chooseExportPath() : saveDialogPath();
    if (path.isEmpty())
        return;
    const qsheets::SaveResult saved = qsheets::save(book, path);
    if (!saved) {
        // The library's failure message follows the fixed text.
        qui::showError(kExportFailed + saved.message);
        return;
    }
    qui::showInformation(kExportSaved);
}

// ---------------------------------------------------------------- show and close

void TQuarvelFrm::bindGrid()
{
    // The window may be created before the data module; the grid binds when it shows.
    qdata::DataSet *ds = screeningDataSet();
    // Already bound to the current dataset: the model and selection stay as they are.
    if (m_model->dataSet() == ds)
        return;
    m_model->setDataSet(ds);
    // The selection model is attached again after each rebind.
    m_model->attachSelectionModel(DBGrid1->selectionModel());
}

void TQuarvelFrm::FormShow()
{
    CheckBox14->setEnabled(CheckBox12->isChecked());
    // A system language whose name does not contain PERSIAN opens the fonts window, when one is
    // set.
    const QString language = qsys::Get_SysLanguageName().toUpper();
    if (!language.contains(QLatin1String("PERSIAN")) && startFrm && startFrm->showFontsWindow)
        startFrm->showFontsWindow(language);
    AdvPanel1->expand();
    if (DmServer) {
        // The company table is put in symbol order with no master source before any lookup runs.
        DmServer->companyCTbl.SetIndexFieldNames(QStringLiteral("namad"));
        DmServer->companyCTbl.SetMasterSource(nullptr);
    }
    // The watch-list symbols are built before the first screening, so the delegate marks members
    // on first paint.
    tessavar::setWatchListNamads(tessavar::buildNamads());
    bindGrid();
    Button1Click();
    // The first screening runs now, and the second when the timer fires after 500 ms.
    Timer1->start(500);
    // The slider label is rewritten from the slider's current position.
    Label1->setText(QString::number(200 - TrackBar1->value()) + QStringLiteral(" %"));
}

void TQuarvelFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    layoutZoomStrip();
    // A spontaneous show, such as a restore from minimized, does not screen again.
    if (!event->spontaneous())
        FormShow();
}

void TQuarvelFrm::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    // A pending second screening is cancelled, and the company tables are left unfiltered for the
    // other windows.
    Timer1->stop();
    if (DmServer)
        DmServer->companyCTbl.SetFiltered(false);
    if (Dm)
        Dm->companyTbl.SetFiltered(false);
}

void TQuarvelFrm::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter hands the current row to the hub, like a double click on a row.
        event->accept();
        handOff();
        return;
    case Qt::Key_Escape:
        event->accept();
        // Escape goes through close(), the same path as the close hot spot.
        close();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
