/*
 * Charts the shared trades dataset's nav values for the main window's symbol as a line, with the
 * closing and adjusted prices as two bar series, and offers an optional grid on the same dataset.
 * Each non-spontaneous show, and each pick in the span box, reloads the trades since the hub's
 * today minus the chosen span. It then refills the three series and rebinds the grid. Because the
 * dataset is shared, title clicks change its order and closing the window puts it back to the
 * default order.
 */
#include "client/company/navfrm.h"

#include "client/company/chartframe.h"
#include "client/company/prophubwindows.h"
#include "client/company/propqueries.h"
#include "client/core/chainopen.h"
#include "client/core/chartcoloreditor.h"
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
#include "platform/ui/waitbox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Days back for each ComboBox3 entry, in the same order. The default index 3 gives 180 days.
constexpr int kSpanDays[] = {7, 30, 90, 180, 365};

QColor halfTransparent(quint32 bbggrr)
{
    QColor c = qchart::fromBgr(bbggrr);
    // Alpha 128 of 255 makes the bars about half see-through.
    c.setAlpha(128);
    return c;
}

} // namespace

TNAVFrm::TNAVFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NAVFrm"));
    setWindowTitle(QStringLiteral("ارزش ذاتی سهم"));
    auto *root = chartframe::window(this);
    setMinimumSize(750, 550);
    HeaderPanel = chartframe::header(this, &Label1, &Label5);
    ToolPanel = chartframe::strip(this, 42);
    QHBoxLayout *tools = chartframe::toolRow(ToolPanel);
    auto *spanLabel = new QLabel(QStringLiteral("بازه نمایش: "), ToolPanel);
    ComboBox3 = new QComboBox(ToolPanel);
    ComboBox3->setObjectName(QStringLiteral("ComboBox3"));
    ComboBox3->addItems({QStringLiteral("یک  هفته"), QStringLiteral("یک ماهه"), QStringLiteral("سه ماهه"),
                         QStringLiteral("شش ماهه"), QStringLiteral("یک ساله")});
    // Starts on the 180-day span.
    ComboBox3->setCurrentIndex(3);
    {
        QPalette p = spanLabel->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        spanLabel->setPalette(p);
    }
    CheckBox5 = chartframe::stripBox(ToolPanel, "CheckBox5", QStringLiteral("نمایش جدول اطلاعات"));
    Button2 = chartframe::stripButton(ToolPanel, "Button2", QStringLiteral("تنظیمات نمودارها"));
    Button1 = chartframe::stripButton(ToolPanel, "Button1", QStringLiteral("ذخیره تصویر"));
    tools->addWidget(spanLabel);
    tools->addWidget(ComboBox3);
    tools->addSpacing(16);
    tools->addWidget(CheckBox5);
    tools->addStretch();
    tools->addWidget(Button2);
    tools->addWidget(Button1);

    Splitter1 = chartframe::splitter(Qt::Horizontal, this, "Splitter1");
    DBGrid1 = chartframe::dataGrid(Splitter1, "DBGrid1");
    DBGrid1->setMinimumWidth(200);
    DBChart1 = new qchart::Chart(Splitter1);
    DBChart1->setObjectName(QStringLiteral("DBChart1"));
    Splitter1->addWidget(DBGrid1);
    Splitter1->addWidget(DBChart1);
    Splitter1->setStretchFactor(1, 1);

    root->addWidget(HeaderPanel);
    root->addWidget(ToolPanel);
    root->addWidget(Splitter1, 1);

    DBChart1->setLeftAxisTitle(QStringLiteral("ریال"));
    DBChart1->setLegend(qchart::Chart::Legend::CheckBoxes);
    DBChart1->setBottomLabelsAngle(-90);
    Series1 = DBChart1->addLine(QStringLiteral("Series1"), QStringLiteral("ارزش ذاتی سهام"), qchart::fromBgr(0x0000FF));
    Series1->setLabelsVisible(true);
    Series2 = DBChart1->addBars(QStringLiteral("Series2"), QStringLiteral("قیمت پایانی"), halfTransparent(0x00FF00));
    Series3 = DBChart1->addBars(QStringLiteral("Series3"), QStringLiteral("قیمت تعدیل شده"), halfTransparent(0xFFFF00));
    Series2->setVisible(false);

    m_grid = new qdata::DataSetModel(this);
    m_grid->setColumns({{QStringLiteral("date_per"), QStringLiteral("تاریخ"), Qt::AlignCenter},
                        {QStringLiteral("closing_price"), QStringLiteral("قیمت تعدیل نشده"), Qt::AlignCenter},
                        {QStringLiteral("tclose"), QStringLiteral("قیمت تعدیل شده"), Qt::AlignCenter},
                        {QStringLiteral("nav"), QStringLiteral("ارزش ذاتی سهم"), Qt::AlignCenter}});
    DBGrid1->setModel(m_grid);
    qui::setColumnWidths(DBGrid1, {73, 95, 87, 90});

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Button1, &QPushButton::clicked, this, &TNAVFrm::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TNAVFrm::Button2Click);
    // activated fires only on a user pick, unlike currentIndexChanged, so the setCurrentIndex
    // above does not reload.
    connect(ComboBox3, &QComboBox::activated, this, &TNAVFrm::FormShow);
    connect(CheckBox5, &QCheckBox::clicked, this, &TNAVFrm::CheckBox5Click);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TNAVFrm::DBGrid1TitleClick);

    registerHubWindow(HubWindow::Nav, this);
}

TNAVFrm::~TNAVFrm() = default;

void TNAVFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TNAVFrm::FormShow()
{
    // The wait box stays up for the whole reload.
    qui::WaitBox wait;
    CheckBox5Click();
    setWindowState(windowState() | Qt::WindowMaximized);
    Series1->clear();
    Series2->clear();
    Series3->clear();
    Series1->setPenWidth(3);
    // The grid lets go of the dataset before it is reopened and gets it back at the end of fill.
    m_grid->setDataSet(nullptr);
    try {
        fill();
    } catch (...) {
        // A row that cannot be drawn: nothing half-drawn stays on the chart.
        Series1->clear();
        Series2->clear();
        Series3->clear();
        DBChart1->refresh();
        // The same error goes on to the caller after the chart has been redrawn empty.
        throw;
    }
    DBChart1->refresh();
}

void TNAVFrm::fill()
{
    // With no data module or no main window, nothing loads and the chart is refreshed empty.
    if (!DmServer || !mainFrm)
        return;
    qdata::DataSet &trades = DmServer->Trade2ClientDataSet;
    // Clamped so that an index of -1 (empty box) or out of range still picks a span. Example:
    // index 1 with hub day number N asks for trades from day N - 30.
    const int span = kSpanDays[std::clamp(ComboBox3->currentIndex(), 0, 4)];
    // Default order before the query.
    trades.SetIndexFieldNames(QString());
    openChain(trades, DmServer->Trade2ServerMethod, Statements::TradesSince,
              {{QStringLiteral("namad"), mainFrm->namad_name},
               {QStringLiteral("intDate"), QString::number(hubTodayDayNumber() - span)}});
    {
        // Held while the loop walks the cursor, and released at the block's end after the cursor
        // is back on the first row.
        const qdata::ControlsDisabler frozen(trades);
        const qdata::Field *nav = trades.FieldByName(u"nav");
        const qdata::Field *closing = trades.FieldByName(u"closing_price");
        const qdata::Field *tclose = trades.FieldByName(u"tclose");
        const qdata::Field *date = trades.FieldByName(u"date_per");
        int k = 0;
        for (trades.First(); !trades.Eof(); trades.Next()) {
            // Rows with no nav are skipped and do not advance k, so the x positions stay
            // consecutive. Example: nav on only the 1st and 3rd rows gives x = 1 and 2.
            if (nav->IsNull() || nav->AsString().isEmpty())
                continue;
            // A row with a nav but a null closing price stops the whole fill with a conversion
            // error, which FormShow turns into an empty chart.
            if (closing->IsNull())
                throw EConvertError(QStringLiteral("'' is not a valid integer value"));
            ++k;
            const QString label = date->AsString();
            // All three series share x and the row's date label, so each bar lines up under the
            // line's point for the same row.
            Series1->append(k, CorrectFloat(nav->AsString()), label);
            Series2->append(k, double(closing->AsLargeInt()), label);
            Series3->append(k, CorrectFloat(tclose->AsString()), label);
        }
        trades.First();
    }
    // The grid is bound only after a fill that completes.
    m_grid->setDataSet(&trades);
    Label1->setText(mainFrm->namad_name);
    DBChart1->setTitle(QStringLiteral("ارزش ذاتی سهام ") + mainFrm->namad_name);
}

void TNAVFrm::CheckBox5Click()
{
    DBGrid1->setVisible(CheckBox5->isChecked());
}

void TNAVFrm::DBGrid1TitleClick(int column)
{
    // Title clicks reorder only while the grid shows the shared trades dataset. Only the date and
    // closing-price columns sort; other columns are ignored.
    if (!DmServer || m_grid->dataSet() != &DmServer->Trade2ClientDataSet)
        return;
    if (column == 0)
        DmServer->Trade2ClientDataSet.SetIndexFieldNames(QStringLiteral("date_per"));
    else if (column == 1)
        DmServer->Trade2ClientDataSet.SetIndexFieldNames(QStringLiteral("closing_price"));
}

void TNAVFrm::Button1Click()
{
    qchart::askAndSaveChartPicture(this, DBChart1, pictureFileChooser);
}

void TNAVFrm::Button2Click()
{
    openChartColorEditor(DBChart1);
}

void TNAVFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window through close().
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TNAVFrm::done(int result)
{
    // The trade dataset is shared: it goes back to date order.
    if (DmServer)
        DmServer->Trade2ClientDataSet.SetIndexFieldNames(QString());
    QDialog::done(result);
}
