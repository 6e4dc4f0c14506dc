/*
 * Builds the shared base of the report-arrival dialogs: a title band with a close hot spot, a date
 * band of six spin edits with a show hot spot, and an empty body layout that derived windows fill
 * with grids. Any spin edit change rebuilds t1 and t2 through SpinEdit1Change, so showRange always
 * starts from the texts of the current spin values. showRange then orders the two dates and turns
 * them into Unix bounds for the derived window's Button1Click. The static grid helpers lay out and
 * fill result grids, and handOffRow copies a row's symbol into namadRep before handOffToHub runs.
 */
#include "client/screening/reportwindow.h"

#include "client/core/forms.h"
#include "client/core/startfrm.h"
#include "client/screening/companyhandoff.h"
#include "client/screening/daterange.h"
#include "client/screening/screeningpanels.h"
#include "client/screening/tessavarhotbutton.h"
#include "common/pdate.h"
#include "platform/ui/gridcolumns.h"
#include "platform/ui/hotspot.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using screeningpanels::colourBand;
using screeningpanels::spinEdit;

const QColor kTitleColour(243, 201, 1);   // 117235
const QColor kDateColour(110, 1, 169);    // 11075950

// The white bold captions and slashes of the date band, kept as plain text so a caption is never
// read as rich text.
QLabel *bandCaption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    return l;
}

// The grids' active cell is drawn bold.
class ActiveCellDelegate final : public QStyledItemDelegate
{
public:
    // The delegate is parented to the grid it watches, so the grid deletes it and m_grid cannot
    // outlive it.
    explicit ActiveCellDelegate(QTableWidget *grid) : QStyledItemDelegate(grid), m_grid(grid) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The current index is compared on every paint, so only the grid's current cell is drawn
        // bold.
        if (index == m_grid->currentIndex())
            option->font.setBold(true);
    }

private:
    QTableWidget *m_grid;
};

} // namespace

// The window flags give a title, a system menu, a maximize button and a close button, but no
// minimize button.
TReportWindow::TReportWindow(const QString &objectName, const QString &title, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(objectName);
    setWindowTitle(title);
    // Right to left, so the widgets added first to each row sit at the right edge.
    setLayoutDirection(Qt::RightToLeft);
    setMinimumWidth(700);
    resize(887, 510);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    TitlePanel = colourBand(this, kTitleColour, 73, "TitlePanel");
    auto *titleRow = new QHBoxLayout(TitlePanel);
    titleRow->setContentsMargins(16, 8, 16, 8);
    Label1 = new QLabel(title, TitlePanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    Label1->setFont(bold);
    QPalette info = Label1->palette();
    info.setColor(QPalette::WindowText, QColor(255, 255, 225)); // clInfoBk
    Label1->setPalette(info);
    // Label5 is created without a parent and passed to the TessavarHotButton. The close connection
    // below uses it.
    Label5 = new qui::HotSpot;
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setHint(QStringLiteral("بستن"));
    titleRow->addWidget(Label1);
    titleRow->addStretch(1);
    titleRow->addWidget(new TessavarHotButton(Label5, QStringLiteral("بستن"), TessavarHotButton::Glyph::Close,
                                              TessavarHotButton::Style::Dark, TitlePanel));
    root->addWidget(TitlePanel);

    DatePanel = colourBand(this, kDateColour, 64, "DatePanel");
    auto *dates = new QHBoxLayout(DatePanel);
    dates->setContentsMargins(16, 8, 16, 8);
    dates->setSpacing(6);
    SpinEdit1 = spinEdit(DatePanel, "SpinEdit1", 1, 31, 1, 56);
    SpinEdit2 = spinEdit(DatePanel, "SpinEdit2", 1, 12, 1, 56);
    // The year spin edits run from FirstYear to DesignLastYear, start at 1398 and are wider than
    // the day and month ones.
    SpinEdit3 = spinEdit(DatePanel, "SpinEdit3", FirstYear, DesignLastYear, 1398, 72);
    SpinEdit4 = spinEdit(DatePanel, "SpinEdit4", 1, 31, 1, 56);
    SpinEdit5 = spinEdit(DatePanel, "SpinEdit5", 1, 12, 1, 56);
    SpinEdit6 = spinEdit(DatePanel, "SpinEdit6", FirstYear, DesignLastYear, 1398, 72);
    Label4 = new qui::HotSpot;
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setHint(QStringLiteral("نمایش گزارشهای بازه انتخابی"));
    // Right to left: from-date first, each as day / month / year.
    dates->addWidget(bandCaption(QStringLiteral("از تاریخ:"), DatePanel));
    dates->addWidget(SpinEdit3);
    dates->addWidget(bandCaption(QStringLiteral("/"), DatePanel));
    dates->addWidget(SpinEdit2);
    dates->addWidget(bandCaption(QStringLiteral("/"), DatePanel));
    dates->addWidget(SpinEdit1);
    dates->addSpacing(24);
    dates->addWidget(bandCaption(QStringLiteral("تا تاریخ:"), DatePanel));
    dates->addWidget(SpinEdit6);
    dates->addWidget(bandCaption(QStringLiteral("/"), DatePanel));
    dates->addWidget(SpinEdit5);
    dates->addWidget(bandCaption(QStringLiteral("/"), DatePanel));
    dates->addWidget(SpinEdit4);
    dates->addSpacing(24);
    dates->addWidget(new TessavarHotButton(Label4, QStringLiteral("نمایش"), TessavarHotButton::Glyph::Apply,
                                           TessavarHotButton::Style::Accent, DatePanel));
    dates->addStretch(1);
    root->addWidget(DatePanel);

    // Stretch factor 1 gives the body all extra height, so the two bands keep their size when the
    // dialog grows.
    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    root->addLayout(m_body, 1);

    // Every spin edit refreshes t1 and t2 on any change, but the results are rebuilt only when the
    // show hot spot calls Button1Click.
    for (QSpinBox *s : {SpinEdit1, SpinEdit2, SpinEdit3, SpinEdit4, SpinEdit5, SpinEdit6})
        connect(s, &QSpinBox::valueChanged, this, [this] { SpinEdit1Change(); });
    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    // The lambda makes the call virtual, so the derived window's Button1Click runs.
    connect(Label4, &qui::HotSpot::clicked, this, [this] { Button1Click(); });

    // Prefers startFrm->interntetTime when it is non-zero, and falls back to the local clock
    // converted to the same day-number form.
    today = [] {
        if (startFrm && startFrm->interntetTime != 0)
            return startFrm->interntetTime;
        return DateTimeFromQDateTime(QDateTime::currentDateTime());
    };
    // Gives t1 and t2 their first values before any change signal fires. With the start values of
    // day 1, month 1 and year 1398, both texts hold the same date.
    SpinEdit1Change();
}

TReportWindow::~TReportWindow() = default;

void TReportWindow::SpinEdit1Change()
{
    // The arguments go in year, month, day order: SpinEdit3, 2 and 1 for the start, and SpinEdit6,
    // 5 and 4 for the end.
    t1 = daterange::dateText(SpinEdit3->value(), SpinEdit2->value(), SpinEdit1->value());
    t2 = daterange::dateText(SpinEdit6->value(), SpinEdit5->value(), SpinEdit4->value());
}

void TReportWindow::setDatesToToday()
{
    const QString now = GerToPersian(today());
    // Per the header, the year limit reaches at least today's year even when today is past
    // DesignLastYear.
    const int last = daterange::yearUpperLimit(DesignLastYear, now);
    const std::pair<QSpinBox *, int> parts[] = {
        {SpinEdit3, daterange::yearOf(now)}, {SpinEdit2, daterange::monthOf(now)}, {SpinEdit1, daterange::dayOf(now)},
        {SpinEdit6, daterange::yearOf(now)}, {SpinEdit5, daterange::monthOf(now)}, {SpinEdit4, daterange::dayOf(now)}};
    // The maximum is raised before the values are set, because QSpinBox clamps setValue to its
    // current range, which would cut off a year beyond the old maximum.
    SpinEdit3->setMaximum(last);
    SpinEdit6->setMaximum(last);
    for (const auto &[spin, value] : parts) {
        // Blocking signals stops SpinEdit1Change from running on half-updated dates. It runs once,
        // after all six values are set.
        const QSignalBlocker quiet(spin);
        spin->setValue(value);
    }
    SpinEdit1Change();
}

TReportWindow::Range TReportWindow::showRange()
{
    // The swap changes the members themselves, so afterwards t1 is never later than t2, while the
    // spin edits still show the dates as entered.
    if (daterange::compareDates(t1, t2) > 0)
        std::swap(t1, t2);
    Range r;
    // From 00:00:00 of t1 to 23:59:59 of t2, so both end days are included in full. For one single
    // date, to minus from is 86399.
    r.from = daterange::unixStartOfDay(t1);
    r.to = daterange::unixEndOfDay(t2);
    r.fromDate = QString::number(r.from);
    r.toDate = QString::number(r.to);
    return r;
}

QTableWidget *TReportWindow::makeGrid(const char *name, QWidget *parent)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(QLatin1String(name));
    // The grid is read only, selects one whole row, always shows both scroll bars and has no row
    // numbers. Mouse tracking lets the hover style follow the pointer.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->verticalHeader()->setVisible(false);
    grid->setMouseTracking(true);
    grid->setItemDelegate(new ActiveCellDelegate(grid));
    grid->setStyleSheet(QStringLiteral("QTableWidget::item:hover { background: #dbe9ff; }"
                                       "QHeaderView::section { background: #c0c0c0; color: black;"
                                       " border: 1px solid #a0a0a0; padding: 2px; }"));
    return grid;
}

void TReportWindow::layoutGrid(QTableWidget *grid, const QStringList &titles, const QList<int> &widths, int rows)
{
    // clearContents deletes the items but keeps the grid's shape, which is then set again from the
    // titles and rows.
    grid->clearContents();
    grid->setColumnCount(int(titles.size()));
    grid->setRowCount(rows);
    grid->setHorizontalHeaderLabels(titles);
    qui::allowNarrowColumns(grid->horizontalHeader());
    // A width is applied only to columns that have both a title and a width. Extra widths are
    // ignored, and a column without one keeps its default width.
    for (int c = 0; c < titles.size() && c < widths.size(); ++c)
        grid->setColumnWidth(c, widths.at(c));
}

void TReportWindow::setCell(QTableWidget *grid, int row, int column, const QString &text, bool centred)
{
    auto *item = new QTableWidgetItem(text);
    if (centred)
        item->setTextAlignment(Qt::AlignCenter);
    // The table takes ownership of the new item, so each call allocates a fresh one.
    grid->setItem(row, column, item);
}

void TReportWindow::handOffRow(QTableWidget *grid, int column)
{
    const int row = grid->currentRow();
    // With no current row, nothing is handed off and namadRep keeps its previous value.
    if (row < 0)
        return;
    const QTableWidgetItem *item = grid->item(row, column);
    // A cell without an item hands off an empty symbol instead of the previous one.
    namadRep = item ? item->text() : QString();
    handOffToHub();
}

void TReportWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the dialog through close(), the same path as the close hot spot. All other
    // keys keep QDialog's handling.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
