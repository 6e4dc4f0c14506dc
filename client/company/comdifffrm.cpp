/*
 * Runs the peer comparison dialog. peersRequest asks the company-data service for the current
 * company's industry peers, SetGrid turns the JSON reply into rows of PeerItem cells, and the
 * dialog is then shown modally. Before the show, the hub's current company and the prop window's
 * label are saved. A row's menu makes the picked peer current and runs a prop window action, and
 * done() puts the saved company back however the dialog ends. A header click sorts, and a repeat
 * click on the same column reverses the order; Enter on the grid acts like a double click.
 */
#include "client/company/comdifffrm.h"

#include "client/company/comdiffgrid.h"
#include "client/company/comdiffsnapshot.h"
#include "client/company/companydata.h"
#include "client/company/companyinfo3frm.h"
#include "client/company/numberdelegate.h"
#include "client/company/propfrm.h"
#include "client/company/prophubwindows.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/standardpicture.h"
#include "client/screening/companyfilterkeys.h"
#include "platform/json/jsonvalue.h"
#include "platform/ui/application.h"
#include "platform/ui/gridcolumns.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/waitbox.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>
#include <optional>

namespace {

const QColor kHeaderColour(243, 201, 1);   // 117235

// A cell that sorts by the number behind its text when both cells have one.
class PeerItem final : public QTableWidgetItem
{
public:
    // The colour is applied only when the cell carries a valid one, so other cells keep the grid's
    // default text colour.
    explicit PeerItem(const peers::Cell &cell) : QTableWidgetItem(cell.text), m_sort(cell.sortValue)
    {
        setTextAlignment(Qt::AlignCenter);
        if (cell.colour.isValid())
            setForeground(cell.colour);
    }
    // Compares numerically only when both cells are PeerItems holding a number; for example, 9.5
    // sorts before 12 even though "12" comes first as text. Otherwise it falls back to a
    // locale-aware text comparison.
    bool operator<(const QTableWidgetItem &other) const override
    {
        const auto *o = dynamic_cast<const PeerItem *>(&other);
        if (o && m_sort && o->m_sort)
            return *m_sort < *o->m_sort;
        return text().localeAwareCompare(other.text()) < 0;
    }

private:
    std::optional<double> m_sort;
};

// Copies every current-company field of the hub so restoreHubCompany can write them back after a
// peer has been made current.
CurrentCompany currentCompanyOf(const TmainFrm &m)
{
    CurrentCompany c;
    c.namad_name = m.namad_name;
    c.namad_type = m.namad_type;
    c.namad_TSECode = m.namad_TSECode;
    c.namad_nav = m.namad_nav;
    c.ind_rate = m.ind_rate;
    c.namad_code = m.namad_code;
    c.namad_url = m.namad_url;
    c.namad_InsCode = m.namad_InsCode;
    c.namad_shenavar = m.namad_shenavar;
    c.namad_industry = m.namad_industry;
    c.namad_market2 = m.namad_market2;
    c.mah_rep = m.mah_rep;
    c.fasl_rep = m.fasl_rep;
    return c;
}

// Two lines: the symbol after its caption, then the industry after its caption, taken from
// companyInfo3Frm and left empty when that window does not exist.
QString headerText(const QString &symbol)
{
    return QStringLiteral("شرکت های هم صنعت: ") + symbol + QLatin1Char('\n') + QStringLiteral("صنعت: ")
           + (companyInfo3Frm ? companyInfo3Frm->indus : QString());
}

// Ties each menu entry to the member it fills, its object name, its caption and the action word
// that openProp dispatches on.
struct MenuItem
{
    QAction *Tcom_DiffFrm::*member;
    const char *name;
    const char *caption;
    const char *action;
};

// The order here is the menu's order. An action word without a branch in openProp gives an entry
// that does nothing.
const MenuItem kMenu[] = {
    {&Tcom_DiffFrm::N1, "N1", "استراتژی روند سودآوری", "ttm"},
    {&Tcom_DiffFrm::N2, "N2", "استراتژی کانسلیم", "canslim"},
    {&Tcom_DiffFrm::N3, "N3", "استراتژی توان تعدیل / ارزش ذاتی سهام", "tadil"},
    {&Tcom_DiffFrm::N4, "N4", "نمودار قیمت سهم", "price"},
    {&Tcom_DiffFrm::N5, "N5", "نمودار تطبیقی", "tatbigh"},
    {&Tcom_DiffFrm::N6, "N6", "عملکرد حقوقی و حقیقی سهام", "hoghughi"},
    {&Tcom_DiffFrm::N7, "N7", "اطلاعات شرکت", "information"},
};

} // namespace

Tcom_DiffFrm::Tcom_DiffFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("com_DiffFrm"));
    setWindowTitle(QStringLiteral("مقایسه با شرکتهای هم گروه"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    setLayoutDirection(Qt::RightToLeft);
    setMinimumSize(800, 500);
    resize(1193, 676);
    buildControls();

    // The company filter treats this window as active while it is visible, and its key is
    // selectNamad, the picked peer's symbol.
    companyfilter::registerFilterKey(
        companyfilter::FilterKeyWindow::PeerComparison, [this] { return isVisible(); }, [this] { return selectNamad; });
    // The action holds a QPointer, so a call after the dialog is destroyed returns at once.
    QPointer<Tcom_DiffFrm> self(this);
    registerPeersAction([self] {
        if (!self)
            return;
        // A value of the company's own row that is no number stops the
        // request; the program-wide handler shows it.
        try {
            self->peersRequest();
        } catch (const std::exception &e) {
            qui::Application::handleException(QString::fromUtf8(e.what()));
        }
    });
}

// Undoes both constructor registrations, handing the hub an empty action in place of the one that
// refers to this window.
Tcom_DiffFrm::~Tcom_DiffFrm()
{
    companyfilter::unregisterFilterKey(companyfilter::FilterKeyWindow::PeerComparison);
    registerPeersAction({});
    clearFormVariable(this);
}

void Tcom_DiffFrm::buildControls()
{
    // No margins or spacing: the 73-pixel header sits directly over the grid, and the grid takes
    // all the extra height (stretch 1).
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    HeaderPanel = new QFrame(this);
    HeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    HeaderPanel->setFixedHeight(73);
    HeaderPanel->setAutoFillBackground(true);
    QPalette hp = HeaderPanel->palette();
    hp.setColor(QPalette::Window, kHeaderColour);
    HeaderPanel->setPalette(hp);
    auto *header = new QHBoxLayout(HeaderPanel);
    header->setContentsMargins(16, 0, 16, 0);
    Label1 = new QLabel(HeaderPanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignCenter);
    QFont hf = Label1->font();
    hf.setBold(true);
    hf.setPixelSize(16);
    Label1->setFont(hf);
    Label5 = new qui::HotSpot(HeaderPanel);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setFixedSize(120, 35);
    Label5->setAlignment(Qt::AlignCenter);
    Label5->setPixmap(standardPicture(this, QStyle::SP_DialogCloseButton, 24));
    Label5->setHint(QStringLiteral("بستن"));
    // The 120-pixel spacing on one side balances the 120-pixel close hot spot on the other, so the
    // stretching label is centred across the whole header.
    header->addSpacing(120);
    header->addWidget(Label1, 1);
    header->addWidget(Label5);
    root->addWidget(HeaderPanel);

    // Starts with one row for the company itself. Before any click, the sort indicator shows
    // m_sortColumn (9) ascending.
    AdvStringGrid1 = new QTableWidget(1, peers::ColumnCount, this);
    AdvStringGrid1->setObjectName(QStringLiteral("AdvStringGrid1"));
    AdvStringGrid1->setHorizontalHeaderLabels(peers::columnTitles());
    AdvStringGrid1->verticalHeader()->setVisible(false);
    AdvStringGrid1->verticalHeader()->setDefaultSectionSize(22);
    AdvStringGrid1->horizontalHeader()->setFixedHeight(22);
    AdvStringGrid1->horizontalHeader()->setSectionsClickable(true);
    AdvStringGrid1->horizontalHeader()->setSortIndicatorShown(true);
    AdvStringGrid1->horizontalHeader()->setSortIndicator(m_sortColumn, m_sortOrder);
    AdvStringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdvStringGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    AdvStringGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const QList<int> widths = peers::columnWidths();
    qui::allowNarrowColumns(AdvStringGrid1->horizontalHeader());
    for (int c = 0; c < widths.size(); ++c)
        AdvStringGrid1->setColumnWidth(c, widths[c]);
    AdvStringGrid1->setItemDelegate(new NumbersLeftToRightDelegate(AdvStringGrid1));
    // Lets eventFilter catch Enter on the grid before the table's own key handling sees it.
    AdvStringGrid1->installEventFilter(this);
    root->addWidget(AdvStringGrid1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu1->setLayoutDirection(Qt::RightToLeft);
    for (const MenuItem &m : kMenu) {
        QAction *a = PopupMenu1->addAction(QString::fromUtf8(m.caption));
        a->setObjectName(QLatin1String(m.name));
        // The member pointer stores each new action in its N1 to N7 field. The lambda captures its
        // action word by value, so each entry runs its own action.
        this->*(m.member) = a;
        const QString word = QString::fromLatin1(m.action);
        connect(a, &QAction::triggered, this, [this, word] { openProp(word); });
    }

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    // The menu opens at the mouse cursor, both for a double click and for Enter.
    connect(AdvStringGrid1, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int) { rowChosen(row, QCursor::pos()); });
    connect(AdvStringGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &Tcom_DiffFrm::sortByColumn);
}

void Tcom_DiffFrm::sortByColumn(int column)
{
    // Only a repeat click on an ascending column gives descending; anything else sorts ascending.
    // With column 9 ascending, clicking 9 gives descending, 9 again gives ascending, and then 3
    // gives ascending.
    m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    m_sortColumn = column;
    AdvStringGrid1->sortItems(column, m_sortOrder);
    AdvStringGrid1->horizontalHeader()->setSortIndicator(column, m_sortOrder);
}

bool Tcom_DiffFrm::SetGrid(const QString &st)
{
    QTableWidget *g = AdvStringGrid1;
    // One data row, and nothing of an earlier fill in it.
    g->clearContents();
    // Cutting back to one row drops the peer rows of an earlier fill. The label shows no symbol
    // until the company row has been read.
    g->setRowCount(1);
    g->setHorizontalHeaderLabels(peers::columnTitles());
    Label1->setText(headerText(QString()));

    qjson::Value root;
    qjson::parse(st.toUtf8(), &root); // a text that is not JSON leaves the row empty
    // The refusal is checked on both the raw text and the parsed value before any row is written.
    // A refused reply leaves only the empty company row and saves no snapshot.
    if (peers::refused(st, root)) {
        qui::showMessage(CompanyDataTexts::PeersRefused);
        return false;
    }
    const auto put = [g](int r, const peers::Row &row) {
        for (int c = 0; c < peers::ColumnCount; ++c)
            g->setItem(r, c, new PeerItem(row[size_t(c)]));
    };
    const qjson::Value *data = root.member(u"data");
    // A reply without data still gives a company row, read from an empty value. Errors from this
    // own row (flag true) are not caught here, so they leave SetGrid.
    const peers::Row company = peers::row(data ? *data : qjson::Value(), true);
    put(0, company);
    Label1->setText(headerText(company[0].text));

    // Peers are read in reply order until the first element whose data is missing or not an
    // object; every element after it is skipped too.
    if (const qjson::Value *related = data ? data->member(u"related_companies") : nullptr; related && related->isArray()) {
        for (const qjson::Value &element : related->items()) {
            const qjson::Value *peer = element.member(u"data");
            if (!peer || !peer->isObject())
                break;
            peers::Row row;
            try {
                row = peers::row(*peer, false);
            } catch (const std::exception &) {
                break; // the rows so far stay; a half-read peer adds no row
            }
            // A row is added only after the peer has been read whole, so a failing peer leaves no
            // empty row behind.
            g->setRowCount(g->rowCount() + 1);
            put(g->rowCount() - 1, row);
        }
    }
    // Each accepted reply saves the grid with the data folder (empty without the hub) and the
    // current time.
    savePeerSnapshot(*g, mainFrm ? mainFrm->files_path : QString(), QDateTime::currentDateTime());
    return true;
}

// A failed request returns with nothing saved and no window. An exception from SetGrid also leaves
// before anything is saved. m_holdsHubCompany is set only after m_saved is filled, so done()
// restores exactly what was taken here.
void Tcom_DiffFrm::peersRequest()
{
    if (!mainFrm)
        return;
    qui::WaitBox wait;
    if (!companyInfo3::request(0, mainFrm->namad_InsCode, &wait))
        return;
    if (companyInfo3Frm)
        companyInfo3Frm->indus = mainFrm->namad_industry;
    SetGrid(companyInfo3::st);
    // The dialog takes the prop window's size when that window exists.
    if (propFrm)
        resize(propFrm->size());
    wait.release();
    mainNamad = mainFrm->namad_name;
    selectNamad = mainNamad;
    m_saved = currentCompanyOf(*mainFrm);
    m_savedLabel5 = propFrm ? propFrm->Label5->text() : mainNamad;
    m_holdsHubCompany = true;
    qui::showModal(this);
}

void Tcom_DiffFrm::rowChosen(int row, const QPoint &globalPos)
{
    // currentRow() gives -1 when there is no current row, and then no menu opens. An empty first
    // cell leaves selectNamad empty.
    if (row < 0)
        return;
    const QTableWidgetItem *item = AdvStringGrid1->item(row, 0);
    selectNamad = item ? item->text() : QString();
    PopupMenu1->popup(globalPos);
}

void Tcom_DiffFrm::openProp(const QString &action)
{
    // No action runs unless selectCurrentCompany succeeds and propFrm exists. A word without a
    // branch falls through and does nothing.
    if (!selectCurrentCompany(CopyRules::reference()) || !propFrm)
        return;
    if (action == QLatin1String("ttm"))
        propFrm->Button3Click();
    else if (action == QLatin1String("canslim"))
        propFrm->Button5Click();
    else if (action == QLatin1String("tadil"))
        propFrm->Button8Click();
    else if (action == QLatin1String("price"))
        propFrm->Button4Click();
    else if (action == QLatin1String("tatbigh"))
        propFrm->Button18Click();
    else if (action == QLatin1String("hoghughi"))
        propFrm->Button15Click();
    else if (action == QLatin1String("information"))
        propFrm->Button200Click();
}

void Tcom_DiffFrm::restoreHubCompany()
{
    if (!m_holdsHubCompany)
        return;
    // The flag is cleared first, so any further call does nothing until peersRequest saves again.
    m_holdsHubCompany = false;
    selectNamad = mainNamad;
    // Every current-company field, exactly as the hub had it.
    if (mainFrm)
        applyCurrentCompany(m_saved, *mainFrm, CopyRules::reference());
    if (propFrm)
        propFrm->Label5->setText(m_savedLabel5);
}

void Tcom_DiffFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Focus goes to the grid after the show, so Enter reaches the grid's filter straight away.
    AdvStringGrid1->setFocus();
}

void Tcom_DiffFrm::done(int result)
{
    // Runs for accept, reject and the close hot spot alike. It hides a menu that is still open and
    // restores the hub's company before the dialog closes.
    PopupMenu1->hide();
    restoreHubCompany();
    QDialog::done(result);
}

bool Tcom_DiffFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Only Return and Enter on the grid are consumed; every other event passes on to QDialog.
    if (watched == AdvStringGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            rowChosen(AdvStringGrid1->currentRow(), QCursor::pos());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
