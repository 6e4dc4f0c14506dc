/*
 * Builds the at-a-glance dialog and fills it from one group-1 reply of the company-data service.
 * The constructor lays out a header band, the title line, a status band, a two-column panel of
 * labels and two panels of small grids, then clears them. Each show runs FormShow, which calls
 * Fill: Fill reads the fiscal year and the industry from the filtered company list, clears the
 * view, makes the request, checks the reply for status 200, parses it and passes it to fillFrom.
 * The request's outcome reaches FormShow through the shared companyInfo3::HttpOk, and m_wait
 * points at the show's wait box only while FormShow runs. A failed or refused request closes the
 * window once the show has finished, and an exception from the fill is caught in showEvent.
 */
#include "client/company/companyinfo3frm.h"

#include "client/company/numberdelegate.h"
#include "client/company/companydata.h"
#include "client/company/companyinfofill.h"
#include "client/company/prophubwindows.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/standardpicture.h"
#include "platform/data/dataset.h"
#include "platform/json/jsonvalue.h"
#include "platform/ui/application.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/waitbox.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMetaObject>
#include <QPointer>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <exception>
#include <tuple>

namespace {

const QColor kHeaderColour(243, 201, 1);   // 117235
// Background of every grid's title row and of the fixed first column of the buys and sells grids.
const QColor kTitleFill(240, 240, 240);

// The caller gives the band its layout; the object name allows a lookup by name.
QFrame *band(QWidget *parent, const char *name, int height)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    f->setFixedHeight(height);
    return f;
}

// Plain text, so a reply string is shown as it is and never read as rich text.
QLabel *label(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    return l;
}

// An invalid colour falls back to black, as with the invalid colour a PriceToNav carries for
// "P/NAV: -".
void setColour(QLabel *l, const QColor &c)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, c.isValid() ? c : glance::Black);
    l->setPalette(p);
}

QLabel *boldTitle(QWidget *parent, const QString &text, const QColor &colour)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    setColour(l, colour);
    return l;
}

// A small string grid: three columns of 80 pixels, a title row, fixed cells
// drawn on the title fill.
QTableWidget *stringGrid(QWidget *parent, const char *name, int rows, bool fixedFirstColumn)
{
    // Each cell gets its item here, because setCell only writes into an item that already exists.
    auto *g = new QTableWidget(rows, 3, parent);
    g->setObjectName(QLatin1String(name));
    g->horizontalHeader()->setVisible(false);
    g->verticalHeader()->setVisible(false);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionMode(QAbstractItemView::NoSelection);
    g->setFocusPolicy(Qt::NoFocus);
    g->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    g->horizontalHeader()->setMinimumSectionSize(10);
    g->verticalHeader()->setMinimumSectionSize(10);
    g->verticalHeader()->setDefaultSectionSize(22);
    g->setItemDelegate(new NumbersLeftToRightDelegate(g));
    for (int c = 0; c < 3; ++c)
        g->setColumnWidth(c, 80);
    for (int r = 0; r < rows; ++r) {
        g->setRowHeight(r, 22);
        for (int c = 0; c < 3; ++c) {
            auto *item = new QTableWidgetItem;
            item->setTextAlignment(Qt::AlignCenter);
            // Row 0 is filled and bold; with fixedFirstColumn, column 0 of the other rows is
            // filled but not bold.
            if (r == 0 || (fixedFirstColumn && c == 0)) {
                item->setBackground(kTitleFill);
                QFont f = g->font();
                f.setBold(r == 0);
                item->setFont(f);
            }
            g->setItem(r, c, item);
        }
    }
    // With the scroll bars off, the grid is sized to hold every cell: four rows give 240 plus
    // twice the frame width across, and 88 plus twice the frame width down.
    g->setFixedSize(3 * 80 + 2 * g->frameWidth(), rows * 22 + 2 * g->frameWidth());
    return g;
}

// A missing item, for example row 3 of a three-row grid, is skipped without an error.
void setCell(QTableWidget *g, int row, int column, const QString &text)
{
    if (QTableWidgetItem *item = g->item(row, column))
        item->setText(text);
}

// Titles go along row 0 and row titles down column 0 from row 1; an empty row-title list leaves
// column 0 free for data.
void setRowTitles(QTableWidget *g, const QStringList &titles, const QStringList &rowTitles)
{
    for (int c = 0; c < titles.size(); ++c)
        setCell(g, 0, c, titles[c]);
    for (int r = 0; r < rowTitles.size(); ++r)
        setCell(g, r + 1, 0, rowTitles[r]);
}

// A row of labels in Panel2, from the right edge.
QHBoxLayout *labelRow(QVBoxLayout *column, std::initializer_list<QLabel *> labels)
{
    // The closing stretch packs the labels at the start edge, which is the right edge in this
    // right-to-left dialog.
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    for (QLabel *l : labels)
        row->addWidget(l);
    row->addStretch();
    column->addLayout(row);
    return row;
}

} // namespace

TcompanyInfo3Frm::TcompanyInfo3Frm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("companyInfo3Frm"));
    setWindowTitle(QStringLiteral("در یک نگاه"));
    // The dialog stays on top and has only a title, a system menu and a close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(666, 570);
    buildControls();
    registerHubWindow(HubWindow::AtAGlance, this);
}

TcompanyInfo3Frm::~TcompanyInfo3Frm()
{
    clearFormVariable(this);
}

void TcompanyInfo3Frm::buildControls()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    HeaderPanel = band(this, "HeaderPanel", 73);
    HeaderPanel->setAutoFillBackground(true);
    QPalette hp = HeaderPanel->palette();
    hp.setColor(QPalette::Window, kHeaderColour);
    HeaderPanel->setPalette(hp);
    auto *header = new QHBoxLayout(HeaderPanel);
    header->setContentsMargins(16, 0, 16, 0);
    QLabel *caption = boldTitle(HeaderPanel, QStringLiteral("در یک نگاه"), QColor(40, 40, 40));
    QFont cf = caption->font();
    cf.setPixelSize(22);
    caption->setFont(cf);
    header->addWidget(caption);
    header->addStretch();
    // A clickable picture that closes the dialog; it is connected at the end of buildControls.
    Label32 = new qui::HotSpot(HeaderPanel);
    Label32->setObjectName(QStringLiteral("Label32"));
    Label32->setFixedSize(120, 35);
    Label32->setAlignment(Qt::AlignCenter);
    Label32->setPixmap(standardPicture(this, QStyle::SP_DialogCloseButton, 24));
    Label32->setHint(QStringLiteral("بستن"));
    header->addWidget(Label32);
    root->addWidget(HeaderPanel);

    Panel1 = label(this, "Panel1");
    Panel1->setFixedHeight(44);
    Panel1->setAlignment(Qt::AlignCenter);
    Panel1->setFrameShape(QFrame::StyledPanel);
    QFont pf = Panel1->font();
    pf.setBold(true);
    pf.setPixelSize(15);
    Panel1->setFont(pf);
    root->addWidget(Panel1);

    Panel7 = band(this, "Panel7", 23);
    auto *statusRow = new QHBoxLayout(Panel7);
    statusRow->setContentsMargins(0, 0, 0, 0);
    Label28 = label(Panel7, "Label28");
    Label28->setAlignment(Qt::AlignCenter);
    QFont bf = Label28->font();
    bf.setBold(true);
    Label28->setFont(bf);
    statusRow->addWidget(Label28);
    root->addWidget(Panel7);

    Panel2 = band(this, "Panel2", 177);
    auto *columns = new QHBoxLayout(Panel2);
    columns->setContentsMargins(12, 2, 12, 2);
    auto *right = new QVBoxLayout;
    auto *left = new QVBoxLayout;
    right->setSpacing(1);
    left->setSpacing(1);
    columns->addLayout(right, 1);
    columns->addLayout(left, 1);

// Creates each member label in Panel2, with its identifier as its object name.
#define QV_LABEL(n) n = label(Panel2, #n)
    QV_LABEL(Label1); QV_LABEL(Label2); QV_LABEL(Label3); QV_LABEL(Label4); QV_LABEL(Label5); QV_LABEL(Label6);
    QV_LABEL(Label7); QV_LABEL(Label8); QV_LABEL(Label9); QV_LABEL(Label10); QV_LABEL(Label11); QV_LABEL(Label12);
    QV_LABEL(Label13); QV_LABEL(Label14); QV_LABEL(Label15); QV_LABEL(Label16); QV_LABEL(Label17); QV_LABEL(Label18);
    QV_LABEL(Label20); QV_LABEL(Label21); QV_LABEL(Label27); QV_LABEL(Label29); QV_LABEL(Label30); QV_LABEL(Label34);
    QV_LABEL(Label35); QV_LABEL(Label36);
#undef QV_LABEL
    // Separator between the day's maximum and minimum; fillFrom sets it again on every fill.
    Label11->setText(QStringLiteral("-"));
    // Numbers alone read left to right ("-1.25 %", not "% 1.25-").
    for (QLabel *number : {Label3, Label6, Label9, Label10})
        number->setLayoutDirection(Qt::LeftToRight);
    QFont big = Label35->font();
    big.setBold(true);
    Label35->setFont(big);

    // The right column takes the day's prices and ranges, the left column the trade counts,
    // volumes and share counts.
    labelRow(right, {Label1});
    labelRow(right, {Label2, Label3});
    labelRow(right, {Label5, Label6});
    labelRow(right, {Label4});
    labelRow(right, {Label7});
    labelRow(right, {Label8, Label9, Label11, Label10});
    labelRow(right, {Label12});
    labelRow(left, {Label13});
    labelRow(left, {Label14});
    labelRow(left, {Label15});
    labelRow(left, {Label16});
    labelRow(left, {Label17});
    labelRow(left, {Label18});
    labelRow(left, {Label27});
    // A sunken line is added to both columns before their lower rows, so the two lower groups
    // start at the same height.
    for (QVBoxLayout *column : {right, left}) {
        auto *bevel = new QFrame(Panel2);
        bevel->setFrameShape(QFrame::HLine);
        bevel->setFrameShadow(QFrame::Sunken);
        column->addWidget(bevel);
    }
    labelRow(right, {Label30});
    labelRow(right, {Label34, Label35});
    labelRow(left, {Label20, Label21});
    labelRow(left, {Label29, Label36});
    root->addWidget(Panel2);

    // Builds a panel with two titled grids side by side. The first tuple is added first, so under
    // right-to-left it sits at the right.
    const auto gridPanel = [this, root](const char *name, int height, const QString &rightTitle, const QColor &rightColour,
                                        QTableWidget *rightGrid, const QString &leftTitle, const QColor &leftColour,
                                        QTableWidget *leftGrid) {
        QFrame *panel = band(this, name, height);
        auto *row = new QHBoxLayout(panel);
        row->setContentsMargins(12, 2, 12, 2);
        for (const auto &[title, colour, grid] : {std::tuple{rightTitle, rightColour, rightGrid},
                                                   std::tuple{leftTitle, leftColour, leftGrid}}) {
            auto *column = new QVBoxLayout;
            column->setSpacing(2);
            column->addWidget(boldTitle(panel, title, colour), 0, Qt::AlignHCenter);
            // Moves the grid, created with the dialog as its parent, into its panel.
            grid->setParent(panel);
            column->addWidget(grid, 0, Qt::AlignHCenter);
            column->addStretch();
            row->addLayout(column, 1);
        }
        root->addWidget(panel);
        return panel;
    };
    // The demand and supply grids have a title row and three book rows. The buys and sells grids
    // have a title row and two investor rows, with their row titles in a fixed first column.
    StringGrid1 = stringGrid(this, "StringGrid1", 4, false);
    StringGrid2 = stringGrid(this, "StringGrid2", 4, false);
    StringGrid3 = stringGrid(this, "StringGrid3", 3, true);
    StringGrid4 = stringGrid(this, "StringGrid4", 3, true);
    Panel3 = gridPanel("Panel3", 136, QStringLiteral("اطلاعات تقاضا"), glance::Green, StringGrid1,
                       QStringLiteral("اطلاعات عرضه"), glance::Red, StringGrid2);
    Panel4 = gridPanel("Panel4", 117, QStringLiteral("اطلاعات خرید"), glance::Green, StringGrid3,
                       QStringLiteral("اطلاعات فروش"), glance::Red, StringGrid4);
    // Takes up the height that the fixed 570-pixel dialog leaves over.
    root->addStretch();

    connect(Label32, &qui::HotSpot::clicked, this, &QDialog::close);
    // Shows the bare label prefixes before the first fill; the grid titles are written at each
    // show.
    clearView();
}

// Demand runs count, volume, price and supply runs the reverse. Fills never write to row 0 or to
// column 0 of the buys and sells grids, so these titles persist.
void TcompanyInfo3Frm::setGridTitles()
{
    setRowTitles(StringGrid1, {QStringLiteral("تعداد"), QStringLiteral("حجم"), QStringLiteral("قیمت")}, {});
    setRowTitles(StringGrid2, {QStringLiteral("قیمت"), QStringLiteral("حجم"), QStringLiteral("تعداد")}, {});
    for (QTableWidget *g : {StringGrid3, StringGrid4})
        setRowTitles(g, {QStringLiteral("نوع"), QStringLiteral("حجم"), QStringLiteral("تعداد")},
                     {QStringLiteral("حقیقی"), QStringLiteral("حقوقی")});
}

// An empty object sends every lookup to a missing path. orderBook receives no book and yields
// empty cells, and an empty final price makes priceToNav give "P/NAV: -" without dividing.
void TcompanyInfo3Frm::clearView()
{
    fillFrom(qjson::Value::object({}));
}

void TcompanyInfo3Frm::fillFrom(const qjson::Value &root)
{
    // Looks up a dotted path such as "data.price.close" in the reply.
    const auto v = [&root](const char *path) { return root.textAt(QString::fromLatin1(path)); };
    const auto set = [](QLabel *l, const QString &text, const QColor &colour = glance::Black) {
        // A line that opens with a Latin term ("EPS: ", "P/E (شرکت): ") would be laid out left to
        // right and scramble its Persian part and colon; the right-to-left mark keeps it a Persian line.
        const bool latinFirst = !text.isEmpty() && !text.isRightToLeft() && text.front().isLetter();
        // Only right-to-left labels get the mark, so the number labels switched to left-to-right
        // never carry it.
        l->setText(l->layoutDirection() == Qt::RightToLeft && latinFirst ? QChar(0x200F) + text : text);
        setColour(l, colour);
    };

    // NAV comes from the main form, not from the reply.
    const QString nav = mainFrm ? mainFrm->namad_nav : QString();

    // indus has already been set by Fill from the company list, or is empty.
    Panel1->setText(glance::titleLine(v("data.title"), indus));
    const QString status = v("data.symbol_status");
    set(Label28, QStringLiteral("وضعیت: ") + status, glance::statusColour(status));
    set(Label1, QStringLiteral("تاریخ اطلاعات: ") + v("data.last_price_time") + QStringLiteral(" "));
    set(Label2, QStringLiteral("آخرین معامله: ") + v("data.price.close"));
    // The sign picks the colour: "-1.25" turns Label3 red, and "0.8" turns it green.
    const QString closePercent = v("data.price.close_percent");
    set(Label3, closePercent + QStringLiteral(" %"), glance::changeColour(closePercent));
    set(Label4, QStringLiteral("قیمت آغازین: ") + v("data.price.open"));
    const QString finalPrice = v("data.price.final");
    set(Label5, QStringLiteral("قیمت پایانی: ") + finalPrice);
    const QString finalPercent = v("data.price.final_percent");
    set(Label6, finalPercent + QStringLiteral(" %"), glance::changeColour(finalPercent));
    set(Label7, QStringLiteral("قیمت روز قبل: ") + v("data.price.yesterday_final"));
    set(Label8, QStringLiteral("بازه تغییر روزانه: "));
    set(Label9, v("data.price.day_max"), glance::Green);
    set(Label11, QStringLiteral("-"));
    set(Label10, v("data.price.day_min"), glance::Red);
    set(Label12, QStringLiteral("بازه مجاز : ") + v("data.price.mojaz_max") + QStringLiteral(" - ")
                     + v("data.price.mojaz_min"));
    set(Label13, QStringLiteral("دفعات معامله: ") + v("data.trade_count"));
    set(Label14, QStringLiteral("حجم معاملات: ") + glance::N(v("data.trade_volume")));
    set(Label15, QStringLiteral("ارزش معاملات: ") + glance::N(v("data.trade_value")));
    set(Label16, QStringLiteral("میانگین حجم ماه: ") + glance::N(v("data.month_vol_avg")));
    set(Label17, QStringLiteral("حجم مبنا: ") + glance::N(v("data.BaseVol")));
    set(Label18, QStringLiteral("تعداد کل سهام: ") + glance::N(v("data.tedad_saham")));
    set(Label20, QStringLiteral("EPS: ") + v("data.EPS"));
    set(Label21, QStringLiteral("P/E (شرکت): ") + v("data.PE"));
    set(Label29, QStringLiteral("P/E (گروه): ") + v("data.SectorPE"));
    set(Label36, QStringLiteral("P/S: ") + glance::priceToSales(v("data.PS")));
    set(Label27, glance::freeFloatLabel(v("data.saham_shenavar")));
    set(Label30, m_fiscalYear);
    // FormShow hides both NAV labels when NAV is empty, but they still get placeholders here.
    if (!nav.isEmpty()) {
        set(Label34, QStringLiteral("NAV: ") + nav);
        // For example, a final price of 850 against a NAV of 1000 gives 85, shown in green. A
        // throw from here leaves the fill partly done and reaches showEvent.
        const glance::PriceToNav pn = glance::priceToNav(finalPrice, nav);
        set(Label35, pn.text, pn.colour);
    } else {
        set(Label34, QStringLiteral("NAV: "));
        set(Label35, QStringLiteral("P/NAV: -"));
    }

    // orderBook maps each book row to one demand row and one supply row. Rows 1 to 3 of the grids
    // take book rows 0 to 2.
    const glance::OrderBook book = glance::orderBook(root.find(u"data.Supply_and_Demand"));
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            setCell(StringGrid1, r + 1, c, book.demand[size_t(r)][size_t(c)]);
            setCell(StringGrid2, r + 1, c, book.supply[size_t(r)][size_t(c)]);
        }
    }
    // Fills rows 1 and 2, columns 1 and 2, with volume and count. Column 0 keeps its row titles.
    const auto side = [&](QTableWidget *g, const char *prefix) {
        const QString p = QString::fromLatin1(prefix);
        setCell(g, 1, 1, root.textAt(p + QStringLiteral(".haghighi.volume")));
        setCell(g, 1, 2, root.textAt(p + QStringLiteral(".haghighi.count")));
        setCell(g, 2, 1, root.textAt(p + QStringLiteral(".hoghoghi.volume")));
        setCell(g, 2, 2, root.textAt(p + QStringLiteral(".hoghoghi.count")));
    };
    side(StringGrid3, "data.kharid");
    side(StringGrid4, "data.foroosh");
}

void TcompanyInfo3Frm::Fill()
{
    // The current company's row of the company list: the fiscal year and the
    // industry (the filter picks the hub's company, or the peer the peer
    // comparison chose).
    m_fiscalYear.clear();
    indus.clear();
    // Without the data module or an active company list, the fiscal year and the industry stay
    // empty.
    if (DmServer && DmServer->companyCTbl.Active()) {
        qdata::DataSet &list = DmServer->companyCTbl;
        // The guard switches the filter off on every way out of this block, including an
        // exception.
        struct FilterOff
        {
            qdata::DataSet &ds;
            ~FilterOff() { ds.SetFiltered(false); }
        } off{list};
        list.SetFiltered(false);
        list.SetFiltered(true);
        list.First();
        if (!list.IsEmpty()) {
            // A missing or null field gives an empty string, which fiscalYearLine turns into an
            // empty line.
            const qdata::Field *month = list.FindField(u"first_finance_month");
            m_fiscalYear = glance::fiscalYearLine(month && !month->IsNull() ? month->AsString() : QString());
            const qdata::Field *industry = list.FindField(u"industry");
            indus = industry && !industry->IsNull() ? industry->AsString() : QString();
        }
    }
    // Nothing of the previous company survives a failed or partial fill.
    clearView();

    // The wait box is null when Fill runs outside FormShow.
    qui::WaitBox *wait = m_wait;
    // On failure, request has already shown the message, closed the wait box and cleared HttpOk.
    if (!companyInfo3::request(1, mainFrm ? mainFrm->namad_InsCode : QString(), wait))
        return;
    const QString &reply = companyInfo3::st;
    // Refusal is tested on the raw text before parsing, so only this exact sequence of characters
    // counts as accepted.
    if (!reply.contains(QStringLiteral("\"status\":200"))) {
        // The wait box is released before the message box appears.
        if (wait)
            wait->release();
        qui::showMessage(CompanyDataTexts::NotAccepted);
        // This makes FormShow close the window after the show.
        companyInfo3::HttpOk = false;
        return;
    }
    qjson::Value root;
    // HttpOk stays true here, so the window stays open and shows the cleared view.
    if (!qjson::parse(reply.toUtf8(), &root))
        return; // every label keeps its prefix alone, the grids stay empty
    fillFrom(root);
}

void TcompanyInfo3Frm::FormShow()
{
    // The NAV labels appear only when the main form has a NAV.
    const bool hasNav = mainFrm && !mainFrm->namad_nav.isEmpty();
    Label34->setVisible(hasNav);
    Label35->setVisible(hasNav);
    // Reset on each show, because the request path only ever sets it to false.
    companyInfo3::HttpOk = true;
    setGridTitles();
    // The wait box lives on the stack for the whole fill.
    qui::WaitBox wait;
    m_wait = &wait;
    // This guard clears m_wait when FormShow returns or throws, so the member never keeps the
    // address of the dead box.
    struct Forget
    {
        qui::WaitBox *&slot;
        ~Forget() { slot = nullptr; }
    } forget{m_wait};
    Fill();
    if (!companyInfo3::HttpOk) {
        // The close is queued so it runs after showEvent returns. QPointer skips it if the dialog
        // has been destroyed before the call runs.
        QPointer<TcompanyInfo3Frm> self(this);
        QMetaObject::invokeMethod(this, [self] { if (self) self->close(); }, Qt::QueuedConnection);
    }
}

void TcompanyInfo3Frm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A value that must be a number and is not one stops the fill; the
    // program-wide handler shows it. The wait box has gone with the fill.
    try {
        // By the time the handler runs, unwinding has already destroyed the wait box and cleared
        // m_wait.
        FormShow();
    } catch (const std::exception &e) {
        qui::Application::handleException(QString::fromUtf8(e.what()));
    }
}

void TcompanyInfo3Frm::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window through close().
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}
