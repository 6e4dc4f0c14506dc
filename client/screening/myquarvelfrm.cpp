/*
 * Shows the user's watch list, DmServer->myBasketVirTbl, in a grid with tools to reorder, delete,
 * clear, export, search and zoom it. The constructor builds the panels and the grid, and it
 * registers two hooks: a filter key that gives the current symbol while the dialog is visible, and
 * the main window's start-up restore, which ends the program when restoreAtStart fails.
 * basketRestored gates every write: Save_Basket runs after each change and the ini is written on
 * close only when the restore did not fail. Each programmatic show runs FormShow, which reopens
 * the unconditioned screening dataset and binds the basket to the grid model.
 */
#include "client/screening/myquarvelfrm.h"

#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/programexit.h"
#include "client/core/standardpicture.h"
#include "client/core/startfrm.h"
#include "client/screening/basketexport.h"
#include "client/screening/basketgriddelegate.h"
#include "client/screening/basketlist.h"
#include "client/screening/basketrestore.h"
#include "client/screening/companyfilterkeys.h"
#include "client/screening/companyhandoff.h"
#include "client/screening/myrepchangesfrm.h"
#include "client/screening/screeningpanels.h"
#include "common/errors.h"
#include "common/pdate.h"
#include "common/statements.h"
#include "platform/data/datasetmodel.h"
#include "platform/sheets/save.h"
#include "platform/ui/gridcolumns.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/indicatorheader.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/waitbox.h"

#include <QApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using qdata::DataSetModel;

namespace {

using screeningpanels::colourBand;

const QColor kTitleColour(243, 201, 1);    // 117235
const QColor kToolColour(110, 1, 169);     // 11075950
// The range of the grid's point size for the + and - buttons; setUpGrid starts the grid at 8.
const int kMinFont = 7;
const int kMaxFont = 20;

// A 40 by 40 clickable picture with a 28-pixel standard icon; the constructor connects each one's
// clicked signal to its tool action.
qui::HotSpot *toolSpot(QWidget *parent, const char *name, const QString &hint, QStyle::StandardPixmap picture)
{
    auto *spot = new qui::HotSpot(parent);
    spot->setObjectName(QLatin1String(name));
    spot->setHint(hint);
    spot->setFixedSize(40, 40);
    spot->setAlignment(Qt::AlignCenter);
    spot->setPixmap(standardPicture(parent, picture, 28));
    return spot;
}

// Today's date for the export: the program's current time from the start.
double programTime()
{
    // Falls back to the local clock when the start window does not exist.
    if (startFrm)
        return startFrm->interntetTime;
    return DateTimeFromQDateTime(QDateTime::currentDateTime());
}

} // namespace

TmyQuarvelFrm::TmyQuarvelFrm(QWidget *parent) : QDialog(parent), SaveDialog(this)
{
    setObjectName(QStringLiteral("myQuarvelFrm"));
    // Builds the widgets in order, from top to bottom: the title band, the tool band, the grid
    // with the zoom buttons, and the hidden report link.
    setWindowTitle(QStringLiteral("Tessavar من"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);
    resize(1132, 550);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // colourBand gives the title band a height of 73 and the tool band a height of 52.
    TitlePanel = colourBand(this, kTitleColour, 73, "TitlePanel");
    auto *titleRow = new QHBoxLayout(TitlePanel);
    Label1 = new QLabel(QStringLiteral("شرکت های برگزیده من"), TitlePanel);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bold = Label1->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    Label1->setFont(bold);
    QPalette info = Label1->palette();
    info.setColor(QPalette::WindowText, QColor(255, 255, 225)); // clInfoBk
    Label1->setPalette(info);
    Label5 = toolSpot(TitlePanel, "Label5", QString(), QStyle::SP_DialogCloseButton);
    titleRow->addWidget(Label1);
    titleRow->addStretch();
    titleRow->addWidget(Label5);

    ToolPanel = colourBand(this, kToolColour, 52, "ToolPanel");
    auto *toolRow = new QHBoxLayout(ToolPanel);
    Label8 = toolSpot(ToolPanel, "Label8", QStringLiteral("انتفال نماد به بالا"), QStyle::SP_ArrowUp);
    Label6 = toolSpot(ToolPanel, "Label6", QStringLiteral("انتقال نماد به پایین"), QStyle::SP_ArrowDown);
    Label10 = toolSpot(ToolPanel, "Label10", QStringLiteral("حذف نماد انتخاب شده"), QStyle::SP_TrashIcon);
    Label11 = toolSpot(ToolPanel, "Label11", QStringLiteral(" آخرین گزارش ماهانه و میاندوره ای لیست Tessavar من"),
                       QStyle::SP_FileDialogDetailedView);
    Label12 = toolSpot(ToolPanel, "Label12", QStringLiteral("حذف تمامی نمادهای من"), QStyle::SP_DialogDiscardButton);
    Label13 = toolSpot(ToolPanel, "Label13", QStringLiteral("ذخیره Tessavar من"), QStyle::SP_DialogSaveButton);
    Edit1 = new QLineEdit(ToolPanel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("نام نماد برای جستجو"));
    Edit1->setFixedWidth(160);
    // Under the right-to-left direction, the first widget added sits at the right end of the row.
    for (QWidget *w : {static_cast<QWidget *>(Label8), static_cast<QWidget *>(Label6), static_cast<QWidget *>(Label10),
                       static_cast<QWidget *>(Label11), static_cast<QWidget *>(Label12),
                       static_cast<QWidget *>(Label13)})
        toolRow->addWidget(w);
    toolRow->addStretch();
    toolRow->addWidget(Edit1);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(0);
    DBGrid1 = new QTableView(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    RightPanel = new QFrame(this);
    RightPanel->setObjectName(QStringLiteral("RightPanel"));
    RightPanel->setFixedWidth(54);
    BitBtn7 = new QPushButton(QStringLiteral("+"), RightPanel);
    BitBtn7->setObjectName(QStringLiteral("BitBtn7"));
    BitBtn8 = new QPushButton(QStringLiteral("-"), RightPanel);
    BitBtn8->setObjectName(QStringLiteral("BitBtn8"));
    // The zoom buttons take no focus and are not auto-default, so a click leaves focus on the grid
    // and Enter still reaches previewKey instead of pressing them.
    for (QPushButton *b : {BitBtn7, BitBtn8}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
    }
    middle->addWidget(DBGrid1, 1);
    middle->addWidget(RightPanel);
    root->addWidget(TitlePanel);
    root->addWidget(ToolPanel);
    root->addLayout(middle, 1);

    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setCursor(Qt::PointingHandCursor);
    Label2->setVisible(false);
    // Label2 stays hidden; a mouse release on it opens the report through eventFilter.
    Label2->installEventFilter(this);
    root->addWidget(Label2);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *n1 = PopupMenu1->addAction(QStringLiteral("انتخاب همه نمادها"));
    n1->setObjectName(QStringLiteral("N1"));
    connect(n1, &QAction::triggered, this, &TmyQuarvelFrm::N1Click);

    m_model = new DataSetModel(this);
    m_delegate = new BasketGridDelegate(this);
    setUpGrid(DBGrid1, m_model, m_delegate);

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Label8, &qui::HotSpot::clicked, this, &TmyQuarvelFrm::BitBtn1Click);
    connect(Label6, &qui::HotSpot::clicked, this, &TmyQuarvelFrm::BitBtn2Click);
    connect(Label10, &qui::HotSpot::clicked, this, &TmyQuarvelFrm::BitBtn3Click);
    connect(Label11, &qui::HotSpot::clicked, this, &TmyQuarvelFrm::BitBtn4Click);
    connect(Label12, &qui::HotSpot::clicked, this, &TmyQuarvelFrm::BitBtn5Click);
    connect(Label13, &qui::HotSpot::clicked, this, &TmyQuarvelFrm::BitBtn6Click);
    connect(BitBtn7, &QPushButton::clicked, this, &TmyQuarvelFrm::BitBtn7Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TmyQuarvelFrm::BitBtn8Click);
    connect(Edit1, &QLineEdit::textChanged, this, &TmyQuarvelFrm::Edit1Change);
    connect(DBGrid1, &QTableView::doubleClicked, this, [this] { DBGrid1DblClick(); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TmyQuarvelFrm::DBGrid1TitleClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const int column = DBGrid1->columnAt(at.x());
        // columnAt gives -1 outside the columns. The menu shows only over columns 0 to 14, not
        // over NAV or P/NAV.
        if (column >= 0 && column <= 14)
            PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(at));
    });
    // Key presses in the search box and the grid go to previewKey first, so Delete, Enter and
    // Escape act on the list even while typing.
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);

    // While the list shows, the company list's filter keys on its current row.
    companyfilter::registerFilterKey(
        companyfilter::FilterKeyWindow::WatchList, [this] { return isVisible(); }, [] {
            // Gives the empty text when there is no server module or when the table is closed or
            // empty; otherwise it gives the current record's namad.
            if (!DmServer || !DmServer->myBasketVirTbl.Active() || DmServer->myBasketVirTbl.IsEmpty())
                return QString();
            return DmServer->myBasketVirTbl.FieldByName(QStringLiteral("namad"))->AsString();
        });
    // The start-up restore runs inside the main window's show handler.
    if (mainFrm)
        mainFrm->restoreWatchListHandler = [this] {
            // afterRead releases the main window's wait box once the list has been read; a failed
            // restore ends the program.
            if (!restoreAtStart([] {
                    if (mainFrm)
                        mainFrm->releaseWaitBox();
                }))
                endProgram();
        };
}

TmyQuarvelFrm::~TmyQuarvelFrm()
{
    // Both hooks capture `this`, so they are removed before the dialog goes away.
    companyfilter::unregisterFilterKey(companyfilter::FilterKeyWindow::WatchList);
    if (mainFrm)
        mainFrm->restoreWatchListHandler = nullptr;
}

void TmyQuarvelFrm::setUpGrid(QTableView *grid, qdata::DataSetModel *model, BasketGridDelegate *delegate)
{
    struct Col
    {
        const char *field;
        const char *title;
        // width: 0 keeps the default width and -1 hides the column.
        int width;        // 0: default, -1: hidden
        bool centred;
    };
    // The entry at each index is the model column of the same index; the 17 entries fill
    // ColumnCount. Columns 3 to 5 (industry, field00, field01) are hidden.
    static const Col columns[ColumnCount] = {
        {"", "ردیف", 0, false},
        {"namad", "نماد", 97, false},
        {"name", "نام شرکت", 173, false},
        {"industry", "صنعت", -1, false},
        {"field00", "", -1, false},
        {"field01", "", -1, false},
        {"ttmtick", "رشد روند سود آوری", 83, true},
        {"ttmplus", "بهترین عملکرد سودآوری", 101, true},
        {"cantick", "رشد فصلی", 55, true},
        {"canplus", "بهترین عملکرد سال", 80, true},
        {"tadiltick", "رشد فروش کل", 65, true},
        {"tadil_diff", "%", 27, true},
        {"tadilplus", "رشد نرخ فروش", 75, true},
        {"rection", "رشد مقدار فروش", 75, true},
        {"rection_diff", "%", 27, true},
        {"nav", "NAV", 50, true},
        {"pnav", "P/NAV %", 50, false},
    };
    QList<DataSetModel::Column> list;
    for (const Col &c : columns) {
        DataSetModel::Column col;
        col.field = QString::fromUtf8(c.field);
        col.title = QString::fromUtf8(c.title);
        col.alignment = c.centred ? Qt::AlignCenter : Qt::Alignment{};
        list << col;
    }
    model->setColumns(list);
    // Columns 11 and 14 are the two "%" columns, tadil_diff and rection_diff.
    delegate->setFaceColumns({11, 14});

    // The font before the model: the headers then measure their texts once, in it.
    QFont font = grid->font();
    font.setFamily(QStringLiteral("Tahoma"));
    font.setPointSize(8);
    grid->setFont(font);
    grid->setModel(model);
    grid->setItemDelegate(delegate);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    grid->horizontalHeader()->setSectionsClickable(true);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The indicator column marks the current row; the row numbers are column 0's.
    grid->setVerticalHeader(new qui::IndicatorHeader(grid));
    grid->verticalHeader()->setVisible(true);
    // setModel creates a new selection model, so the model attaches to it only after that call.
    model->attachSelectionModel(grid->selectionModel());
    qui::allowNarrowColumns(grid->horizontalHeader());
    for (int i = 0; i < ColumnCount; ++i) {
        const int w = columns[i].width;
        grid->setColumnHidden(i, w < 0);
        if (w > 0)
            grid->setColumnWidth(i, w);
    }
}

qdata::DataSet &TmyQuarvelFrm::table() const
{
    // Callers get QuarvelError when there is no server module; handlers such as Save_Basket pass
    // it on.
    if (!DmServer)
        throw QuarvelError(QStringLiteral("the server data module does not exist"));
    return DmServer->myBasketVirTbl;
}

QString TmyQuarvelFrm::folder() const
{
    return mainFrm ? mainFrm->files_path : QString();
}

void TmyQuarvelFrm::Save_Basket()
{
    // Until a restore has not failed, nothing is written, so an unrestored table does not replace
    // the saved list.
    if (!basketRestored)
        return;
    const Basket::FileResult r = Basket::saveList(table(), folder());
    if (!r.ok)
        throw QuarvelError(r.message);
}

void TmyQuarvelFrm::rebuildNamads()
{
    // BitBtn5Click sets namads to "," for an emptied list instead of calling this.
    namads = Basket::membership(table());
}

bool TmyQuarvelFrm::restoreAtStart(const std::function<void()> &afterRead)
{
    qdata::DataSet *tessavar = DmServer ? &DmServer->TessavarClientDataSet : nullptr;
    qdata::DataSet *companies = DmServer ? &DmServer->companyCTbl : nullptr;
    const Basket::RestoreResult r = Basket::restore(table(), companies, tessavar, folder(), afterRead);
    if (r.outcome == Basket::RestoreResult::QvlUnreadable)
        qui::showError(Basket::qvlUnreadableMessage(Basket::qvlPath(folder())));
    if (r.iniUnreadable)
        qui::showError(Basket::iniUnreadableMessage(Basket::iniPath(folder())));
    basketRestored = r.outcome != Basket::RestoreResult::Failed;
    return basketRestored;
}

void TmyQuarvelFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system (for example, restoring from minimised),
    // so only a programmatic show reloads the data.
    if (!event->spontaneous())
        FormShow();
}

void TmyQuarvelFrm::FormShow()
{
    if (!DmServer)
        return;
    TDmServer &dm = *DmServer;
    // Clears the master link so that companyCTbl is not restricted by another dataset while the
    // list shows.
    dm.companyCTbl.SetMasterFields(QString());
    {
        qui::WaitBox wait;
        // Lets the wait box paint before the blocking query.
        QApplication::processEvents();

        // The screening table, without conditions, is the source of the marks.
        dm.TessavarClientDataSet.SetFiltered(false);
        dm.TessavarClientDataSet.Close();
        dm.TessavarSqlServerMethod.SetSqlText(Statements::TessavarAll);
        // Clears every parameter, param1 to paramN, so that the statement runs without conditions.
        for (int i = 1; i <= dm.TessavarSqlServerMethod.PairCount(); ++i)
            dm.TessavarSqlServerMethod.ParamByName(QStringLiteral("param%1").arg(i)).clear();
        dm.TessavarClientDataSet.Open();

        qdata::DataSet &basket = dm.myBasketVirTbl;
        // Empty rows are removed before the model is bound, so they never reach the grid.
        Basket::removeEmptyRows(basket, true);
        dm.companyCTbl.SetFiltered(false);
        m_model->setDataSet(&basket);
        basket.Open();
        // Shows the list in its stored position order, whatever header sort was chosen before,
        // with the first row current.
        basket.SetIndexFieldNames(Basket::PositionIndex);
        basket.First();
    }
    // Runs after the data is loaded so the zoom buttons split RightPanel's current height.
    fitFontButtons();
}

void TmyQuarvelFrm::done(int result)
{
    // The list is written on every close, in the order shown.
    Basket::FileResult r;
    // The ini takes the symbols in the table's current order. It is written before the dialog
    // closes, and a failure is raised only after QDialog::done.
    if (basketRestored && DmServer && DmServer->myBasketVirTbl.Active())
        r = Basket::writeIni(folder(), Basket::symbols(DmServer->myBasketVirTbl));
    QDialog::done(result);
    if (!r.ok)
        throw QuarvelError(r.message);
}

void TmyQuarvelFrm::selectCurrentRowOnly()
{
    DBGrid1->clearSelection();
    const int row = table().CurrentRow();
    if (row >= 0) {
        // Column 1 is used because column 0 holds only the row number.
        const QModelIndex index = m_model->index(row, 1);
        DBGrid1->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TmyQuarvelFrm::move(bool up)
{
    // Only the current record moves, so a selection of two or more rows is refused.
    if (DBGrid1->selectionModel()->selectedRows().size() >= 2) {
        qui::showWarning(QStringLiteral("   لطفا یک نماد انتخاب بفرمایید."));
        return;
    }
    qdata::DataSet &basket = table();
    if (!basket.Active() || basket.IsEmpty())
        return;
    const int here = basket.RecNo();
    // RecNo counts from 1: the first row cannot go up and the last row cannot go down.
    if ((up && here <= 1) || (!up && here >= basket.RecordCount()))
        return;
    {
        qui::WaitBox wait(QStringLiteral("لطفا اندکی صبر کنید...          "));
        Basket::moveCurrent(basket, up ? Basket::MoveDirection::Up : Basket::MoveDirection::Down);
        // The selection follows the moved record, so repeated clicks keep moving the same symbol.
        selectCurrentRowOnly();
    }
    // Saved at once, so that a crash or a lost connection cannot undo the move.
    Save_Basket();
}

void TmyQuarvelFrm::BitBtn1Click()
{
    move(true);
}

void TmyQuarvelFrm::BitBtn2Click()
{
    move(false);
}

void TmyQuarvelFrm::BitBtn3Click()
{
    qdata::DataSet &basket = table();
    if (!basket.Active() || basket.IsEmpty())
        return;
    const QModelIndexList rows = DBGrid1->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        qui::showMessage(QStringLiteral("نمادی برای حذف شدن انتخاب نشده است."));
        return;
    }
    if (!qui::askYesNo(QStringLiteral("آیا نماد(های) انتخاب شده از Tessavar من حذف شود؟   ")))
        return;
    QList<qdata::Bookmark> marks;
    // Bookmarks are taken before deleting, because row indexes shift as rows go.
    for (const QModelIndex &index : rows)
        marks << basket.BookmarkAt(index.row());
    Basket::deleteRows(basket, marks);
    DBGrid1->clearSelection();
    // The membership text is rebuilt after the rows are deleted, so it matches what remains.
    rebuildNamads();
    Save_Basket();
}

void TmyQuarvelFrm::BitBtn4Click()
{
    if (!DmServer || !DmServer->myBasketVirTbl.Active() || DmServer->myBasketVirTbl.IsEmpty())
        return;
    // The report opens only for a non-empty list; the hidden Label2 link leads here too.
    qui::showModal(myRepChangesFrm);
}

void TmyQuarvelFrm::BitBtn5Click()
{
    qdata::DataSet &basket = table();
    if (!basket.Active() || basket.IsEmpty())
        return;
    if (!qui::askYesNo(QStringLiteral("تمامی نمادهای Tessavar من حذف خواهد شد. آیا ادامه می دهید؟   ")))
        return;
    basket.EmptyDataSet();
    // The list is emptied directly, so the membership text is set by hand instead of being
    // rebuilt.
    namads = QStringLiteral(",");
    Save_Basket();
}

void TmyQuarvelFrm::BitBtn6Click()
{
    qdata::DataSet &basket = table();
    if (!basket.Active() || basket.IsEmpty())
        return;
    const qsheets::Workbook book = qsheets::titledTableWorkbook(
        Basket::exportTable(basket, GerToPersian(programTime()), Basket::exportCreditLine()));
    QString path;
    if (exportFileChooser) {
        // When exportFileChooser is set, it supplies the path instead of the save dialog.
        path = exportFileChooser();
    } else {
        QFileDialog *dialog = SaveDialog.dialog();
        if (dialog->exec() == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            path = dialog->selectedFiles().first();
    }
    // Cancelling leaves the path empty and nothing is written.
    if (path.isEmpty())
        return;
    const qsheets::SaveResult saved = qsheets::save(book, path);
    if (!saved.ok())
        throw QuarvelError(saved.message);
    qui::showInformation(QStringLiteral("فایل اکسل Tessavar در مسیر انتخاب شده ذخیره گردید.      "));
}

void TmyQuarvelFrm::fitFontButtons()
{
    // The panel is split in two. For example, a height of 477 gives BitBtn7 qRound(238.5) = 239
    // and BitBtn8 the remaining 238.
    BitBtn7->setFixedHeight(qRound(RightPanel->height() / 2.0));
    BitBtn7->move(0, 0);
    BitBtn8->setGeometry(0, BitBtn7->height(), RightPanel->width(), RightPanel->height() - BitBtn7->height());
    BitBtn7->setFixedWidth(RightPanel->width());
}

void TmyQuarvelFrm::BitBtn7Click()
{
    QFont font = DBGrid1->font();
    // zoom1 counts net steps and changes only when the size actually changes, so it stays in step
    // with the 7 to 20 range.
    if (font.pointSize() < kMaxFont) {
        font.setPointSize(font.pointSize() + 1);
        DBGrid1->setFont(font);
        ++zoom1;
    }
    fitFontButtons();
}

void TmyQuarvelFrm::BitBtn8Click()
{
    QFont font = DBGrid1->font();
    if (font.pointSize() > kMinFont) {
        font.setPointSize(font.pointSize() - 1);
        DBGrid1->setFont(font);
        --zoom1;
    }
    fitFontButtons();
}

void TmyQuarvelFrm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitFontButtons();
}

void TmyQuarvelFrm::N1Click()
{
    if (m_model->rowCount() == 0)
        return;
    DBGrid1->clearSelection();
    DBGrid1->selectAll();
}

void TmyQuarvelFrm::Edit1Change()
{
    // setText below emits textChanged again; m_inSearch stops that nested call from running the
    // search twice.
    if (m_inSearch || !DmServer)
        return;
    m_inSearch = true;
    QString text = Edit1->text();
    text.replace(QChar(0x06CC), QChar(0x064A)); // Persian yeh to Arabic yeh
    text.replace(QChar(0x06A9), QChar(0x0643)); // Persian keheh to Arabic kaf
    if (text != Edit1->text()) {
        Edit1->setText(text);
        // setText puts the cursor at the start, so it is moved back to the end of the text.
        Edit1->setCursorPosition(int(text.size()));
    }
    m_inSearch = false;
    qdata::DataSet &basket = table();
    if (basket.Active() && !text.isEmpty())
        basket.Locate(QStringLiteral("namad"), text, qdata::LocateOption::PartialKey);
}

void TmyQuarvelFrm::DBGrid1TitleClick(int column)
{
    // Only the symbol header sorts; the next FormShow goes back to PositionIndex.
    if (column != 1)
        return;
    qdata::DataSet &basket = table();
    if (basket.Active())
        basket.SetIndexFieldNames(Basket::SymbolIndex);
}

void TmyQuarvelFrm::DBGrid1DblClick()
{
    if (!DmServer || !DmServer->myBasketVirTbl.Active() || DmServer->myBasketVirTbl.IsEmpty())
        return;
    // Hands the current company to the hub with the watch list's copy rules.
    handOffToHub(CopyRules::watchList());
}

bool TmyQuarvelFrm::previewKey(QKeyEvent *event)
{
    // Shared by keyPressEvent and eventFilter; true means the key was handled and goes no further.
    switch (event->key()) {
    case Qt::Key_Delete:
        BitBtn3Click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        DBGrid1DblClick();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

void TmyQuarvelFrm::keyPressEvent(QKeyEvent *event)
{
    if (!previewKey(event))
        QDialog::keyPressEvent(event);
}

bool TmyQuarvelFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == DBGrid1))
        return previewKey(static_cast<QKeyEvent *>(event));
    // The release of a click on the hidden link opens the report of the list.
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        BitBtn4Click();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
