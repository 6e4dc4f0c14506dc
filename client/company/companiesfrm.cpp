/*
 * Builds and runs the modal company browser: an industries grid over a companies grid in a
 * splitter, a search box, and a checkbox that links the companies to the selected industry. The
 * grids show DataSetModels bound either to the local tables in Dm or to the server tables in
 * DmServer, chosen by isLocalDataPath each time a list is needed. Each show made by the program
 * reloads or reattaches the lists and then reapplies the link and the search. Every close clears
 * the search filter and the server list's industry link. Choosing copies the current company and
 * accepts the dialog; Label2 appends that company to the watch-list basket.
 */
#include "client/company/companiesfrm.h"

#include "client/company/companiesgriddelegate.h"
#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/standardpicture.h"
#include "client/core/startfrm.h"
#include "client/screening/basketlist.h"
#include "client/screening/companyfilterkeys.h"
#include "client/screening/companyhandoff.h"
#include "client/screening/myquarvelfrm.h"
#include "common/errors.h"
#include "common/statements.h"
#include "platform/data/datasetmodel.h"
#include "platform/sys/syslanguage.h"
#include "platform/ui/gridcolumns.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/indicatorheader.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/waitbox.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

using qdata::DataSetModel;

namespace {

const QColor kHeaderColour(243, 201, 1);   // 117235
const QColor kSearchColour(110, 1, 169);   // 11075950

const QString kNothingChosen = QStringLiteral("هنوز نمادی برای افزودن به Tessavar من انتخاب نشده است.     ");
const QString kDuplicate = QStringLiteral("نماد انتخاب شده تکراری می باشد.     ");

// A height of zero leaves the height free, and an invalid colour keeps the default palette with no
// painted background.
QFrame *band(QWidget *parent, const QColor &colour, int height, const char *name)
{
    auto *f = new QFrame(parent);
    f->setObjectName(QLatin1String(name));
    if (height > 0)
        f->setFixedHeight(height);
    if (colour.isValid()) {
        f->setAutoFillBackground(true);
        QPalette p = f->palette();
        p.setColor(QPalette::Window, colour);
        p.setColor(QPalette::WindowText, Qt::white);
        f->setPalette(p);
    }
    return f;
}

qui::HotSpot *spot(QWidget *parent, const char *name, const QString &caption, QStyle::StandardPixmap picture)
{
    auto *s = new qui::HotSpot(parent);
    s->setObjectName(QLatin1String(name));
    // Every hot spot starts at 120 by 35; Label2 is resized after it is created.
    s->setFixedSize(120, 35);
    s->setAlignment(Qt::AlignCenter);
    // The picture of the button the hot spot lies over.
    s->setPixmap(standardPicture(parent, picture, 24));
    s->setHint(caption);
    return s;
}

QLabel *panelTitle(QWidget *parent, const QString &text)
{
    auto *l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

void setUpGrid(QTableView *grid)
{
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->horizontalHeader()->setSectionsClickable(true);
    // The column order is fixed.
    grid->horizontalHeader()->setSectionsMovable(false);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    // The row indicator marks the current row; the companies grid's row
    // numbers are its first column's.
    grid->setVerticalHeader(new qui::IndicatorHeader(grid));
    grid->verticalHeader()->setVisible(true);
}

} // namespace

TcompaniesFrm::TcompaniesFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("companiesFrm"));
    setWindowTitle(QStringLiteral("لیست شرکتها"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(802, 670);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    HeaderPanel = band(this, kHeaderColour, 73, "HeaderPanel");
    auto *header = new QHBoxLayout(HeaderPanel);
    header->addWidget(panelTitle(HeaderPanel, QStringLiteral("تحلیل سهام")));
    header->addStretch();
    Label3 = spot(HeaderPanel, "Label3", QStringLiteral("انتخاب"), QStyle::SP_DialogApplyButton);
    Label5 = spot(HeaderPanel, "Label5", QStringLiteral("بستن"), QStyle::SP_DialogCloseButton);
    header->addWidget(Label3);
    header->addWidget(Label5);

    SearchPanel = band(this, kSearchColour, 50, "SearchPanel");
    auto *search = new QHBoxLayout(SearchPanel);
    Edit1 = new QLineEdit(SearchPanel);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("نام نماد برای جستجو"));
    Edit1->setFixedWidth(145);
    CheckBox1 = new QCheckBox(QStringLiteral("تفکیک شرکتها بر اساس گروه صنعت"), SearchPanel);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setChecked(true);
    search->addWidget(panelTitle(SearchPanel, QStringLiteral("جستجوی نماد:")));
    search->addWidget(Edit1);
    search->addSpacing(24);
    search->addWidget(CheckBox1);
    search->addStretch();

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Panel5 = band(Splitter1, QColor(), 0, "Panel5");
    Panel5->setFixedHeight(179);
    auto *industries = new QVBoxLayout(Panel5);
    industries->setContentsMargins(4, 4, 4, 4);
    industries->addWidget(panelTitle(Panel5, QStringLiteral("لیست صنایع")));
    DBGrid1 = new QTableView(Panel5);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    industries->addWidget(DBGrid1);

    CompaniesPanel = band(Splitter1, QColor(), 0, "CompaniesPanel");
    auto *companies = new QVBoxLayout(CompaniesPanel);
    companies->setContentsMargins(4, 4, 4, 4);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(panelTitle(CompaniesPanel, QStringLiteral("لیست شرکتها")));
    titleRow->addStretch();
    Label2 = spot(CompaniesPanel, "Label2", QStringLiteral("افزودن به Tessavar من"), QStyle::SP_FileDialogNewFolder);
    Label2->setFixedSize(150, 29);
    titleRow->addWidget(Label2);
    companies->addLayout(titleRow);
    DBGrid2 = new QTableView(CompaniesPanel);
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    companies->addWidget(DBGrid2);
    Splitter1->addWidget(Panel5);
    Splitter1->addWidget(CompaniesPanel);

    root->addWidget(HeaderPanel);
    root->addWidget(SearchPanel);
    root->addWidget(Splitter1, 1);

    m_industries = new DataSetModel(this);
    m_companies = new DataSetModel(this);
    // A company is marked only while the watch-list form exists and its namads string holds the
    // symbol. The delegate reads that string at paint time, so the string must be kept current.
    m_companiesDelegate = new CompaniesGridDelegate(
        [](const QString &namad) { return myQuarvelFrm && Basket::isMember(myQuarvelFrm->namads, namad); }, this);
    buildGrids();

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Label3, &qui::HotSpot::clicked, this, &TcompaniesFrm::choose);
    connect(Label2, &qui::HotSpot::clicked, this, &TcompaniesFrm::Label2Click);
    // The clicked index is ignored, because choose works on the list's current record.
    connect(DBGrid2, &QTableView::doubleClicked, this, [this] { choose(); });
    connect(Edit1, &QLineEdit::textChanged, this, &TcompaniesFrm::Edit1Change);
    connect(CheckBox1, &QCheckBox::clicked, this, &TcompaniesFrm::CheckBox1Click);
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TcompaniesFrm::DBGrid1TitleClick);
    connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, &TcompaniesFrm::DBGrid2TitleClick);
    // These filters let Enter and Escape reach previewKey before the line edit or a grid handles
    // them.
    Edit1->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    DBGrid2->installEventFilter(this);

    // While the browser shows, the company list keeps the symbols that hold
    // the search text.
    companyfilter::registerFilterKey(
        companyfilter::FilterKeyWindow::CompanyBrowser, [this] { return isVisible(); },
        [this] { return Edit1->text(); });
}

TcompaniesFrm::~TcompaniesFrm()
{
    // The registered callbacks capture this, so they are removed before the form is destroyed.
    companyfilter::unregisterFilterKey(companyfilter::FilterKeyWindow::CompanyBrowser);
}

qdata::DataSet *TcompaniesFrm::companiesList() const
{
    // Each list comes from the data module of the active path. A missing module gives null, and
    // every caller checks for that before use.
    if (isLocalDataPath())
        return Dm ? &Dm->companyTbl : nullptr;
    return DmServer ? &DmServer->companyCTbl : nullptr;
}

qdata::DataSet *TcompaniesFrm::industriesList() const
{
    if (isLocalDataPath())
        return Dm ? &Dm->industryTbl : nullptr;
    return DmServer ? &DmServer->industryCTbl : nullptr;
}

void TcompaniesFrm::buildGrids()
{
    m_industries->setColumns({{QStringLiteral("code"), QStringLiteral("کد صنعت"), {}},
                              {QStringLiteral("name"), QStringLiteral("نام صنعت"), {}}});
    DBGrid1->setModel(m_industries);
    setUpGrid(DBGrid1);
    qui::setColumnWidths(DBGrid1, {60, 365});
    // Each setModel gives the view a new selection model, so the model can only be attached after
    // setModel has run.
    m_industries->attachSelectionModel(DBGrid1->selectionModel());

    // The first two columns have no field, because the delegate draws the row number and the
    // watch-list mark there. The symbol column must stay at index 2 to match
    // CompaniesGridDelegate::NamadColumn.
    m_companies->setColumns({{QString(), QStringLiteral("ردیف"), {}},
                             {QString(), QString(), Qt::AlignCenter},
                             {QStringLiteral("namad"), QStringLiteral("نماد"), {}},
                             {QStringLiteral("name"), QStringLiteral("نام شرکت"), {}},
                             {QStringLiteral("industry"), QStringLiteral("صنعت"), {}}});
    DBGrid2->setModel(m_companies);
    DBGrid2->setItemDelegate(m_companiesDelegate);
    setUpGrid(DBGrid2);
    qui::setColumnWidths(DBGrid2, {40, 18, 161, 278, 275});
    m_companies->attachSelectionModel(DBGrid2->selectionModel());
}

void TcompaniesFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, for example when a minimised window is
    // restored. Only the program's own show reloads the lists.
    if (!event->spontaneous())
        FormShow();
}

void TcompaniesFrm::FormShow()
{
    const QString language = qsys::Get_SysLanguageName().toUpper();
    // When the system language is not Persian, the start form's font window is offered, if the
    // start form has one.
    if (!language.contains(QLatin1String("PERSIAN")) && startFrm && startFrm->showFontsWindow)
        startFrm->showFontsWindow(language);
    // Without the server data module nothing loads, even on the local path.
    if (!DmServer)
        return;
    TDmServer &dm = *DmServer;
    if (myQuarvelFrm)
        myQuarvelFrm->namads = Basket::membership(dm.myBasketVirTbl);
    const bool local = isLocalDataPath();
    {
        qui::WaitBox wait;
        // Lets the wait box paint before the blocking loads start.
        QApplication::processEvents();
        if (local) {
            // The local tables, read afresh; the industry link and the search
            // follow below.
            if (!Dm)
                return;
            // The models let go of the tables before the tables close and reopen. The filter is
            // dropped first, so the reopened company table starts unfiltered.
            m_industries->setDataSet(nullptr);
            m_companies->setDataSet(nullptr);
            Dm->companyTbl.SetFiltered(false);
            Dm->industryTbl.Close();
            Dm->companyTbl.Close();
            Dm->industryTbl.Open();
            Dm->companyTbl.Open();
            m_industries->setDataSet(&Dm->industryTbl);
            m_companies->setDataSet(&Dm->companyTbl);
        } else {
            // The company list is reloaded only when the browser last closed without a choice and
            // the list is no longer open. After a choice, the open list is kept as it was.
            if (needOpenTables && !dm.companyCTbl.Active()) {
                dm.companySqlServerMethod.SetSqlText(Statements::CompaniesList);
                dm.companySqlServerMethod.ClearPairs();
                dm.companyCTbl.Open();
                dm.companyCTbl.First();
            }
            needOpenTables = false;
            m_industries->setDataSet(&dm.industryCTbl);
            if (!dm.industryCTbl.Active()) {
                dm.industrySqlServerMethod.SetSqlText(Statements::IndustriesList);
                dm.industrySqlServerMethod.ClearPairs();
                dm.industryCTbl.Open();
                dm.industryCTbl.First();
                // On the first load of the industries, the link is turned off and the companies
                // are ordered by symbol.
                CheckBox1->setChecked(false);
                CheckBox1Click();
            }
            m_companies->setDataSet(&dm.companyCTbl);
        }
        Edit1->setFocus();
    }
    // On the local path the link is reapplied at every show, because the tables were just
    // reopened. On the server path it is reapplied only while the checkbox stays checked.
    if (CheckBox1->isChecked() || local)
        CheckBox1Click();
    // A search text kept from the last show filters the reloaded list again.
    if (!Edit1->text().isEmpty())
        Edit1Change();
}

void TcompaniesFrm::done(int result)
{
    FormClose();
    QDialog::done(result);
}

void TcompaniesFrm::FormClose()
{
    // The search filter goes with the browser: the hub and the lookups that
    // read the company lists next must see every company.
    if (DmServer) {
        // Clearing the master fields drops the industry link. The local table has only its filter
        // cleared here, not its link.
        DmServer->companyCTbl.SetMasterFields(QString());
        DmServer->companyCTbl.SetFiltered(false);
    }
    if (Dm)
        Dm->companyTbl.SetFiltered(false);
}

void TcompaniesFrm::CheckBox1Click()
{
    Panel5->setVisible(CheckBox1->isChecked());
    qdata::DataSet *list = companiesList();
    if (!list)
        return;
    qdata::DataSet &companies = *list;
    // When linked, the companies are indexed on industry and tied through their industry field to
    // the name field of the industries list. When unlinked, they are ordered by symbol and the
    // master fields are cleared.
    if (CheckBox1->isChecked()) {
        companies.SetIndexName(QStringLiteral("industry"));
        companies.SetMasterSource(industriesList());
        companies.SetDetailFields(QStringLiteral("industry"));
        companies.SetMasterFields(QStringLiteral("name"));
    } else {
        companies.SetIndexFieldNames(QStringLiteral("namad"));
        companies.SetMasterFields(QString());
    }
    if (companies.Active())
        companies.First();
}

void TcompaniesFrm::Edit1Change()
{
    // Writing the mapped text back raises this handler again: that call has
    // nothing to do.
    if (m_inSearch)
        return;
    m_inSearch = true;
    QString text = Edit1->text();
    text.replace(QChar(0x06CC), QChar(0x064A)); // Persian yeh to Arabic yeh
    text.replace(QChar(0x06A9), QChar(0x0643)); // Persian keheh to Arabic kaf
    if (text != Edit1->text())
        Edit1->setText(text);
    // The cursor is put at the end with no selection, even when the text was not rewritten.
    Edit1->setCursorPosition(int(text.size()));
    Edit1->deselect();
    // The guard is cleared before filtering, so the filter runs only once, with the mapped text.
    m_inSearch = false;

    qdata::DataSet *list = companiesList();
    if (!list)
        return;
    qdata::DataSet &companies = *list;
    if (!companies.Active())
        return;
    // Turning the filter off first drops the result for the old text. It is turned back on only
    // for a non-empty text, so an empty box shows every company.
    companies.SetFiltered(false);
    if (!text.isEmpty())
        companies.SetFiltered(true);
    companies.First();
}

void TcompaniesFrm::choose()
{
    qdata::DataSet *list = companiesList();
    if (!list)
        return;
    qdata::DataSet &companies = *list;
    if (!companies.Active() || companies.IsEmpty())
        return;
    // When the copy fails, the browser stays open.
    if (!copyCurrentCompany(companies, CopyRules::browser()))
        return;
    accept();
}

void TcompaniesFrm::Label2Click()
{
    if (!DmServer)
        return;
    TDmServer &dm = *DmServer;
    // The company of the grid's current row, on either path.
    qdata::DataSet *list = companiesList();
    if (!list)
        return;
    qdata::DataSet &companies = *list;
    // A list that is closed, empty, or positioned on a record with no symbol counts as nothing
    // chosen.
    if (!companies.Active() || companies.IsEmpty() || companies.FieldByName(QStringLiteral("namad"))->IsNull()) {
        qui::showMessage(kNothingChosen);
        return;
    }
    qdata::DataSet &basket = dm.myBasketVirTbl;
    // The basket is opened on demand and its membership string is read afresh, so a duplicate is
    // judged against the stored list.
    if (!basket.Active())
        basket.Open();
    QString namads = Basket::membership(basket);
    if (myQuarvelFrm)
        myQuarvelFrm->namads = namads;
    const QString symbol = companies.FieldByName(QStringLiteral("namad"))->AsString();
    // The fa_url field is optional; without it, the symbol is added with an empty url.
    const qdata::Field *faUrl = companies.FindField(QStringLiteral("fa_url"));
    const QString url = faUrl ? faUrl->AsString() : QString();
    if (Basket::isMember(namads, symbol)) {
        qui::showMessage(kDuplicate);
        return;
    }
    {
        qui::WaitBox wait;
        Basket::appendSymbol(basket, namads, symbol, url);
        if (myQuarvelFrm) {
            myQuarvelFrm->namads = namads;
            myQuarvelFrm->Save_Basket();
        } else {
            // Without the watch-list form, the basket is saved straight to the main form's files
            // path, or to an empty path when there is no main form. A failed save throws, and the
            // wait box is left as its scope unwinds.
            const Basket::FileResult saved = Basket::saveList(basket, mainFrm ? mainFrm->files_path : QString());
            if (!saved.ok)
                throw QuarvelError(saved.message);
        }
        qui::showMessage(QStringLiteral("نماد ") + symbol + QStringLiteral(" به Tessavar من افزوده شد.   "));
    }
    // Repaints the grid so the new mark shows in the mark column.
    DBGrid2->viewport()->update();
}

void TcompaniesFrm::DBGrid1TitleClick(int column)
{
    const int field = m_industries->fieldIndex(column);
    qdata::DataSet *industries = industriesList();
    if (!industries || field < 0)
        return;
    industries->SetIndexFieldNames(industries->FieldAt(field)->FieldName());
}

void TcompaniesFrm::DBGrid2TitleClick(int column)
{
    const int field = m_companies->fieldIndex(column);
    qdata::DataSet *list = companiesList();
    // Clicks on the row-number and mark columns, indexes 0 and 1, change no order.
    if (!list || column < 2 || field < 0)
        return;
    qdata::DataSet &companies = *list;
    const QString name = companies.FieldAt(field)->FieldName();
    // With the industry link on, the list stays ordered by industry first so
    // that the link keeps working.
    companies.SetIndexFieldNames(CheckBox1->isChecked() ? QStringLiteral("industry;") + name : name);
}

bool TcompaniesFrm::previewKey(QKeyEvent *event)
{
    // Enter in the search box or in either grid chooses the current company; Escape closes the
    // browser.
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        choose();
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}

void TcompaniesFrm::keyPressEvent(QKeyEvent *event)
{
    // Keys that previewKey does not handle get the dialog's default handling.
    if (!previewKey(event))
        QDialog::keyPressEvent(event);
}

bool TcompaniesFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == Edit1 || watched == DBGrid1 || watched == DBGrid2))
        return previewKey(static_cast<QKeyEvent *>(event));
    return QDialog::eventFilter(watched, event);
}
