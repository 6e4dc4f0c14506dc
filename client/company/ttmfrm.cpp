/*
 * Shows the trailing-twelve-month profit of the current company as one line over its quarterly
 * rows, with an optional grid of the same rows. rows() picks the dataset that every method uses:
 * the local Dm seasonQry when isLocalDataPath() holds, otherwise the server's SeasonClientDataSet.
 * FormShow reopens that dataset for the symbol, binds the grid and calls fillChart. Header clicks
 * re-sort the rows and redraw the line, and hovering a point shows the growth to the next row
 * through hintFor. done clears the sort so the dataset returns to its query order.
 */
#include "client/company/ttmfrm.h"

#include "client/company/chartframe.h"
#include "client/company/prophubwindows.h"
#include "client/core/chainopen.h"
#include "client/core/chartcoloreditor.h"
#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/statements.h"
#include "platform/data/controlsdisabler.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/chartpicture.h"
#include "platform/ui/charts/colors.h"
#include "platform/ui/gridcolumns.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Shown by FormShow when the reopened dataset has no rows, just before the window closes itself.
const QString kNoRows = QStringLiteral("اطلاعات فصلی این شرکت در دست نمی باشد.   ");

// Parses the trimmed text as a whole number. Text with a fraction or separators, or empty text,
// gives no value, so hintFor offers no hint for such rows.
std::optional<qint64> wholeTtm(const QString &text)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

} // namespace

TttmFrm::TttmFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ttmFrm"));
    setWindowTitle(QStringLiteral("روند سودآوری"));
    auto *root = chartframe::window(this);
    setMinimumSize(750, 600);
    HeaderPanel = chartframe::header(this, &Label1, &Label5);
    ToolPanel = chartframe::strip(this, 42);
    QHBoxLayout *tools = chartframe::toolRow(ToolPanel);
    CheckBox2 = chartframe::stripBox(ToolPanel, "CheckBox2", QStringLiteral("نمایش جدول اطلاعات"));
    // The marks box starts ticked, in step with Series1's labels being visible below.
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
    DBGrid1 = new QTableView(Splitter1);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBChart1 = new qchart::Chart(Splitter1);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    // Right to left: the grid at the right edge, the chart beside it.
    Splitter1->addWidget(DBGrid1);
    Splitter1->addWidget(DBChart1);
    // Stretch factor 1 on splitter index 1 gives extra width to the chart, not the grid.
    Splitter1->setStretchFactor(1, 1);

    root->addWidget(HeaderPanel);
    root->addWidget(ToolPanel);
    root->addWidget(Splitter1, 1);

    m_grid = new qdata::DataSetModel(this);
    // The three grid columns show the fields year, period_calc and TTM, chosen by name.
    m_grid->setColumns({{QStringLiteral("year"), QStringLiteral("سال"), Qt::AlignCenter},
                        {QStringLiteral("period_calc"), QStringLiteral("سه ماهه"), Qt::AlignCenter},
                        {QStringLiteral("TTM"), QStringLiteral("سودآوری"), Qt::AlignCenter}});
    DBGrid1->setModel(m_grid);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->horizontalHeader()->setSectionsMovable(false);   // the column order is fixed
    // Clickable sections make the header emit sectionClicked, which drives DBGrid1TitleClick.
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    // The header's own minimum follows the widest glyph of the font, wider than these columns.
    qui::allowNarrowColumns(DBGrid1->horizontalHeader());
    // The column widths add up to 170 pixels, which is the header length that fitGridWidth
    // measures.
    DBGrid1->setColumnWidth(0, 50);
    DBGrid1->setColumnWidth(1, 50);
    DBGrid1->setColumnWidth(2, 70);
    DBGrid1->verticalHeader()->setDefaultSectionSize(24);
    // Must run after the column widths are set, because it measures the header's length.
    fitGridWidth();
    // The grid stays hidden until CheckBox2 is ticked.
    DBGrid1->setVisible(false);

    DBChart1->setBottomAxisTitle(QStringLiteral("سال مالی - به تفکیک فصل "));
    DBChart1->setLeftAxisTitle(QStringLiteral("سود - میلیون ریال"));
    DBChart1->setLegend(qchart::Chart::Legend::Hidden);
    Series1 = DBChart1->addLine(QStringLiteral("Series1"), QStringLiteral("روند سود آوری"), qchart::fromBgr(0xFF0000));
    Series1->setPenWidth(4);
    Series1->setMarkerSize(3);
    // Labels start visible. CheckBox1Click changes them only when the box is clicked.
    Series1->setLabelsVisible(true);

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Button1, &QPushButton::clicked, this, &TttmFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TttmFrm::Button2Click);
    connect(CheckBox1, &QCheckBox::clicked, this, &TttmFrm::CheckBox1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TttmFrm::CheckBox2Click);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TttmFrm::DBGrid1TitleClick);
    // The lambda drops the series argument, since the chart has only Series1.
    connect(DBChart1, &qchart::Chart::hoverChanged, this,
            [this](qchart::Series *, int index) { DBChart1Hover(index); });

    registerHubWindow(HubWindow::Ttm, this);
}

TttmFrm::~TttmFrm() = default;

qdata::DataSet *TttmFrm::rows() const
{
    // The choice of source is made on every call, so a change to the data path takes effect at the
    // next call.
    if (isLocalDataPath())
        return Dm ? &Dm->seasonQry : nullptr;
    return DmServer ? &DmServer->SeasonClientDataSet : nullptr;
}

void TttmFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only shows made by the program rerun FormShow. A show from the window system keeps what is
    // on screen.
    if (!event->spontaneous())
        FormShow();
}

void TttmFrm::FormShow()
{
    // Applies the current state of CheckBox2 to the grid before anything else.
    CheckBox2Click();
    // On every show the pen width and the points are reset, and the grid is detached while the
    // dataset reopens.
    Series1->setPenWidth(4);
    Series1->clear();
    m_grid->setDataSet(nullptr);
    qdata::DataSet *ds = rows();
    // Returning here leaves an empty line and a detached grid.
    if (!ds || !mainFrm)
        return;
    const QString symbol = mainFrm->namad_name;
    // Clears any sort left by an earlier header click before the rows are reopened.
    ds->SetIndexFieldNames(QString());
    if (isLocalDataPath()) {
        // The hint and the sort work on these rows as on the server's.
        Dm->openQuery(*ds,
                      QStringLiteral("select * from SEASON\nwhere (NAMAD=:namad) and (TTM<>:ttm) \norder by YEAR,PERIOD"),
                      {{QStringLiteral("namad"), symbol}, {QStringLiteral("ttm"), QString()}});
    } else {
        // The server path passes the same two parameters, so both sources deliver the same kind of
        // rows.
        openChain(*ds, DmServer->SeasonSqlServerMethod, Statements::SeasonTtm,
                  {{QStringLiteral("namad"), symbol}, {QStringLiteral("ttm"), QString()}});
    }
    m_grid->setDataSet(ds);
    fitGridWidth();   // the row numbers may have grown a digit
    fillChart();
    Label1->setText(symbol);
    DBChart1->setTitle(QStringLiteral("روند سود آوری شرکت ") + symbol);
    Series1->setLegendText(QStringLiteral("روند سود آوری"));
    setWindowState(windowState() | Qt::WindowMaximized);
    // The header starts ii at 0. Setting it to -1 makes the first hover after each show compute a
    // hint, even on point 0.
    ii = -1;
    // With no rows, the error is shown and the close is queued, so it runs only after FormShow and
    // the show event have returned.
    if (ds->RecordCount() == 0) {
        qui::showError(kNoRows);
        QMetaObject::invokeMethod(this, &QDialog::close, Qt::QueuedConnection);
    }
}

// Each point's x is its row position in the current order, not a date. After a header sort, the
// line follows the sorted order.
void TttmFrm::fillChart()
{
    Series1->clear();
    qdata::DataSet *ds = rows();
    if (!ds || !ds->Active())
        return;
    // frozen is held for the whole read and is released when the method returns.
    const qdata::ControlsDisabler frozen(*ds);
    const int fTtm = ds->FieldIndex(u"int_TTM");
    const int fLabel = ds->FieldIndex(u"label");
    // If the int_TTM field or the label field is missing, the line stays empty and the chart is
    // not refreshed.
    if (fTtm < 0 || fLabel < 0)
        return;
    for (int row = 0; row < ds->RecordCount(); ++row) {
        const QVariant ttm = ds->ValueAt(row, fTtm);
        const QString label = ds->TextAt(row, fLabel);
        // A null int_TTM becomes a gap in the line that keeps its label, not a zero point.
        if (ttm.isNull())
            Series1->appendGap(row, label);
        else
            Series1->append(row, double(ttm.toLongLong()), label);
    }
    DBChart1->refresh();
}

// Gives the growth from point index to the next row, as a percentage of the size of the hovered
// value. For example, a hovered 200 followed by 250 gives (250-200)/200*100 = 25. A hovered -200
// followed by -100 gives 100/200*100 = 50.
std::optional<QString> TttmFrm::hintFor(int index) const
{
    qdata::DataSet *ds = rows();
    // The last row has no following row, so index + 1 must be below RecordCount. An empty or
    // closed dataset gives no hint.
    if (!ds || !ds->Active() || index < 0 || index + 1 >= ds->RecordCount())
        return std::nullopt;
    // The hint reads the text field ttm, not the int_TTM field that fillChart draws.
    const int f = ds->FieldIndex(u"ttm");
    if (f < 0)
        return std::nullopt;
    const auto hovered = wholeTtm(ds->TextAt(index, f));
    const auto following = wholeTtm(ds->TextAt(index + 1, f));
    // A hovered value of zero would be the divisor, so it gives no hint.
    if (!hovered || !following || *hovered == 0)
        return std::nullopt;
    // Dividing by the absolute value keeps the sign meaning direction: a rise is positive even
    // when the base is negative.
    const double change = double(*following - *hovered) / double(std::llabs(*hovered)) * 100;
    return QStringLiteral("رشد: %") + qchart::formatNumber(change, qchart::NumberFormat::UpToTwoDecimals);
}

void TttmFrm::DBChart1Hover(int index)
{
    // Repeated moves over the same point do nothing. ii is updated even when the pointer leaves
    // every point (-1).
    if (index == ii)
        return;
    ii = index;
    if (index < 0)
        return;   // the chart hides its hint off the points
    // A hint that cannot be computed keeps the previous text.
    if (const auto hint = hintFor(index))
        DBChart1->setHint(*hint);
}

void TttmFrm::Button1Click()
{
    qchart::askAndSaveChartPicture(this, DBChart1, pictureFileChooser);
}

void TttmFrm::Button2Click()
{
    openChartColorEditor(DBChart1);
}

void TttmFrm::CheckBox1Click()
{
    Series1->setLabelsVisible(CheckBox1->isChecked());
}

// The width is the header length (170 after construction), plus both frame edges, plus the
// row-number header, plus one scrollbar's width, plus 24 pixels of slack.
void TttmFrm::fitGridWidth()
{
    DBGrid1->setFixedWidth(DBGrid1->horizontalHeader()->length() + 2 * DBGrid1->frameWidth()
                           + DBGrid1->verticalHeader()->sizeHint().width()
                           + DBGrid1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 24);
}

void TttmFrm::CheckBox2Click()
{
    // The splitter's handle stays beside the grid.
    DBGrid1->setVisible(CheckBox2->isChecked());
}

// Column 1, the quarter, returns without sorting or redrawing.
void TttmFrm::DBGrid1TitleClick(int column)
{
    qdata::DataSet *ds = rows();
    if (!ds || !ds->Active())
        return;
    // The quarter column is calculated and does not sort; the profit column
    // sorts by its number, not by its text.
    if (column == 0)
        ds->SetIndexFieldNames(QStringLiteral("year"));
    else if (column == 2)
        ds->SetIndexFieldNames(QStringLiteral("int_TTM"));
    else
        return;
    // The grid follows the dataset's new order, and the line is redrawn to match.
    fillChart();
}

void TttmFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog. Every other key goes to QDialog.
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Every way the dialog ends (close, Escape, accept or reject) passes through done, so the order is
// always restored.
void TttmFrm::done(int result)
{
    // The quarterly dataset is shared: it goes back to the order of its query.
    if (qdata::DataSet *ds = rows())
        ds->SetIndexFieldNames(QString());
    QDialog::done(result);
}
