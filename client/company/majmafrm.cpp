/*
 * Runs the meetings dialog over the data module's shared meetings dataset. The constructor builds
 * the widgets and a model with fixed columns, and the grid binds to the dataset only once it
 * exists. A non-spontaneous show binds the grid and, unless the hub's window is visible, loads
 * every meeting from today on and fills the date choices. The search box, the date choice and the
 * which-meetings box only re-run the dataset's filter or reload it, since the dataset reads those
 * controls itself. Icon cells open the row's links through the address check, and the export
 * writes the current rows to a spreadsheet.
 */
#include "client/company/majmafrm.h"

#include "client/company/majmaexport.h"
#include "client/company/majmagriddelegate.h"
#include "client/company/propfrm.h"
#include "client/company/prophubwindows.h"
#include "client/company/propweb.h"
#include "client/core/chainopen.h"
#include "client/core/contactrules.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/startfrm.h"
#include "client/screening/tessavarexport.h"
#include "client/screening/tessavarhotbutton.h"
#include "common/pdate.h"
#include "common/statements.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/sheets/save.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"

#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// The two entries of ComboBox1, at index 0 and 1.
const QString kAllMeetings = QStringLiteral("    نمایش لیست کلیه مجامع");
const QString kComingMeetings = QStringLiteral("    نمایش لیست مجامع آینده");
const QString kExportSaved = QStringLiteral("فایل اکسل مجامع در مسیر انتخاب شده ذخیره گردید.      ");
const QString kExportFailed = QStringLiteral("فایل اکسل ذخیره نشد.\r\n");

// One grid column: the dataset field, the header title and the starting width in pixels. An empty
// field leaves the column unbound.
struct GridColumn
{
    const char *field;
    const char16_t *title;
    int width;
};

// Indexed by grid column, so entries 4 and 5 must stay the empty icon columns at DocumentColumn
// and PageColumn. Title clicks read the field to sort on from here.
const GridColumn kColumns[TmajmaFrm::ColumnCount] = {
    {"namad", u"نماد", 118},
    {"date", u"تاریخ مجمع", 77},
    {"time", u"زمان مجمع", 115},
    {"dastur", u"موضوع جلسه", 488},
    {"", u"", 18},
    {"", u"", 18},
};

// Sets the object name that the style sheets select on (such as QFrame#HeaderPanel) and hands the
// widget back, so creating and naming fit in one expression.
template <typename T>
T *named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    // Plain text, so a caption is never read as rich-text markup.
    l->setTextFormat(Qt::PlainText);
    return l;
}

} // namespace

TmajmaFrm::TmajmaFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , SaveDialog(this)
{
    setObjectName(QStringLiteral("majmaFrm"));
    setWindowTitle(QStringLiteral("مجامع شرکتها"));
    // Right to left for the whole dialog; the header, the filter bar and the grid inherit it.
    setLayoutDirection(Qt::RightToLeft);
    resize(900, 620);

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // Header: the title, the export and the close.
    auto *header = named(new QFrame(this), "HeaderPanel");
    header->setFixedHeight(58);
    m_look.setStyleSheet(header, QStringLiteral(
        "QFrame#HeaderPanel { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #1f5f7a, stop:1 #123d50);"
        " border-bottom: 3px solid #e0a526; }"
        "QLabel#titleText { color: white; font-size: 15pt; font-weight: bold; }"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 8, 16, 8);
    headerRow->addWidget(named(caption(QStringLiteral("مجامع شرکتها"), header), "titleText"));
    headerRow->addStretch(1);
    Label12 = named(new qui::HotSpot, "Label12");
    Label12->setHint(QStringLiteral("خروجی اکسل"));
    Label5 = named(new qui::HotSpot, "Label5");
    Label5->setHint(QStringLiteral("بستن"));
    headerRow->addWidget(new TessavarHotButton(Label12, QStringLiteral("خروجی اکسل"), TessavarHotButton::Glyph::Export,
                                               TessavarHotButton::Style::Dark, header));
    headerRow->addWidget(new TessavarHotButton(Label5, QStringLiteral("بستن"), TessavarHotButton::Glyph::Close,
                                               TessavarHotButton::Style::Dark, header));
    // The two pictures live on hidden labels, and the delegate later gets them through pixmap().
    // These labels must therefore exist before the delegate is given its pictures.
    Image7 = named(new QLabel(header), "Image7");
    Image7->setPixmap(MajmaGridDelegate::documentPicture());
    Image7->setVisible(false);
    Image2 = named(new QLabel(header), "Image2");
    Image2->setPixmap(MajmaGridDelegate::pagePicture());
    Image2->setVisible(false);
    root->addWidget(header);

    ComboBox1 = named(new QComboBox(this), "ComboBox1");
    ComboBox1->addItems({kAllMeetings, kComingMeetings});
    ComboBox1->setCurrentIndex(0);
    root->addWidget(ComboBox1);

    // The filter bar.
    Panel1 = named(new QFrame(this), "Panel1");
    m_look.setStyleSheet(Panel1, QStringLiteral("QFrame#Panel1 { background: #e9f0f3; border-bottom: 1px solid #b9c9d0; }"));
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(8);
    Edit1 = named(new QLineEdit(Panel1), "Edit1");
    Edit1->setPlaceholderText(QStringLiteral("نام نماد برای جستجو"));
    Edit1->setFixedWidth(170);
    ComboBoxEx1 = named(new QComboBox(Panel1), "ComboBoxEx1");
    ComboBoxEx1->setEditable(false);
    ComboBoxEx1->setMinimumWidth(130);
    bar->addWidget(caption(QStringLiteral("جستجوی نماد:"), Panel1));
    bar->addWidget(Edit1);
    bar->addSpacing(16);
    bar->addWidget(caption(QStringLiteral("تاریخ مجمع:"), Panel1));
    bar->addWidget(ComboBoxEx1);
    bar->addStretch(1);
    root->addWidget(Panel1);

    // The grid and, under a splitter, the agenda.
    Splitter1 = named(new QSplitter(Qt::Vertical, this), "Splitter1");
    DBGrid1 = named(new QTableView(Splitter1), "DBGrid1");
    Panel2 = named(new QFrame(Splitter1), "Panel2");
    auto *memoBox = new QVBoxLayout(Panel2);
    memoBox->setContentsMargins(8, 4, 8, 8);
    auto *memoTitle = caption(QStringLiteral("دستور جلسه"), Panel2);
    QFont boldFont = memoTitle->font();
    boldFont.setBold(true);
    memoTitle->setFont(boldFont);
    memoBox->addWidget(memoTitle);
    DBMemo1 = named(new QPlainTextEdit(Panel2), "DBMemo1");
    DBMemo1->setReadOnly(true);
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoBox->addWidget(DBMemo1);
    Splitter1->setStretchFactor(0, 3);
    Splitter1->setStretchFactor(1, 1);
    root->addWidget(Splitter1, 1);

    // The grid.
    m_model = new qdata::DataSetModel(this);
    QList<qdata::DataSetModel::Column> columns;
    for (const GridColumn &c : kColumns) {
        qdata::DataSetModel::Column col;
        col.field = QLatin1String(c.field);
        col.title = QString::fromUtf16(c.title);
        columns << col;
    }
    m_model->setColumns(columns);
    m_delegate = new MajmaGridDelegate(DocumentColumn, PageColumn, this);
    m_delegate->setPictures(Image7->pixmap(), Image2->pixmap());
    DBGrid1->setModel(m_model);
    DBGrid1->setItemDelegate(m_delegate);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    DBGrid1->horizontalHeader()->setSectionsClickable(true);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->horizontalHeader()->setMinimumSectionSize(16); // the icon columns are 18 pixels
    // Ties the grid's selection to the model. bindGrid repeats this once the dataset is set.
    m_model->attachSelectionModel(DBGrid1->selectionModel());

    connect(Label5, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Label12, &qui::HotSpot::clicked, this, &TmajmaFrm::Label12Click);
    // The lambdas drop the signal's argument because the handlers read the controls themselves.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { ComboBox1Change(); });
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
    connect(ComboBoxEx1, &QComboBox::currentIndexChanged, this, [this] { ComboBoxEx1Change(); });
    connect(DBGrid1, &QTableView::clicked, this,
            [this](const QModelIndex &index) { DBGrid1CellClick(index.row(), index.column()); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TmajmaFrm::DBGrid1TitleClick);
    connect(m_model, &qdata::DataSetModel::currentRowChanged, this, [this] { refreshMemo(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { refreshMemo(); });

    // Prefers the program's time from start-up when it is non-zero; otherwise the local clock is
    // converted to the same day-count form.
    today = [] {
        if (startFrm && startFrm->interntetTime != 0)
            return startFrm->interntetTime;
        return DateTimeFromQDateTime(QDateTime::currentDateTime());
    };

    // The hub opens this window and the meetings filter reads its controls.
    registerHubWindow(HubWindow::Majma, this);
}

void TmajmaFrm::setVisible(bool visible)
{
    // The look is applied whenever the dialog is made visible, before Qt shows it.
    if (visible)
        m_look.apply();
    QDialog::setVisible(visible);
}

TmajmaFrm::~TmajmaFrm()
{
    // Unregisters only if the hub still points at this window, so a window registered later is
    // left alone.
    if (hubWindow(HubWindow::Majma) == this)
        registerHubWindow(HubWindow::Majma, nullptr);
    // Clears the global pointer so nothing keeps a dangling window.
    if (majmaFrm == this)
        majmaFrm = nullptr;
}

qdata::DataSet *TmajmaFrm::meetings()
{
    // Null while the data module does not exist; every caller checks for this.
    return DmServer ? &DmServer->majmaClientDataSet : nullptr;
}

void TmajmaFrm::bindGrid()
{
    // The window is created before the data module; the grid binds on show.
    qdata::DataSet *ds = meetings();
    // Binds once only. A call after binding, or with no data module, does nothing, so FormShow and
    // loadMeetings may both call it.
    if (m_bound || !ds)
        return;
    m_bound = true;
    m_model->setDataSet(ds);
    m_model->attachSelectionModel(DBGrid1->selectionModel());
    // The columns exist once the grid has its dataset.
    for (int i = 0; i < ColumnCount; ++i)
        DBGrid1->setColumnWidth(i, kColumns[i].width);
    // Besides the model's own signals, the agenda follows the dataset's cursor moves, resets and
    // edited values.
    connect(ds, &qdata::DataSet::currentChanged, this, [this] { refreshMemo(); });
    connect(ds, &qdata::DataSet::dataReset, this, [this] { refreshMemo(); });
    connect(ds, &qdata::DataSet::valuesChanged, this, [this] { refreshMemo(); });
}

qint64 TmajmaFrm::todayDayNumber() const
{
    // today() becomes a Persian date and then that date's integer day number, the same form as the
    // dataset's intDate field.
    return PersianToInt(GerToPersian(today()));
}

void TmajmaFrm::refreshMemo()
{
    qdata::DataSet *ds = meetings();
    QString text;
    // An inactive or empty dataset, a missing detail field or a null value all leave the agenda
    // empty.
    if (ds && ds->Active() && !ds->IsEmpty()) {
        if (const qdata::Field *f = ds->FindField(u"detail"); f && !f->IsNull())
            text = f->AsString();
    }
    // The text is replaced only when it differs, so repeated refreshes from several signals do not
    // reset the text box's cursor and scroll.
    if (DBMemo1->toPlainText() != text)
        DBMemo1->setPlainText(text);
}

void TmajmaFrm::refreshFilter()
{
    qdata::DataSet *ds = meetings();
    if (!ds || !ds->Active())
        return;
    // Switching the filter off and then on makes the dataset apply it again with the controls'
    // current values.
    ds->SetFiltered(false);
    ds->SetFiltered(true);
}

// ---------------------------------------------------------------- show and close

void TmajmaFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events, which come from the window system rather than a show() call, do not
    // reload.
    if (!event->spontaneous())
        FormShow();
}

void TmajmaFrm::FormShow()
{
    bindGrid();
    // The hub has loaded the company's meetings itself.
    if (propFrm && propFrm->isVisible())
        return;
    loadMeetings();
}

void TmajmaFrm::loadMeetings()
{
    qdata::DataSet *ds = meetings();
    if (!ds)
        return;
    const qint64 day = todayDayNumber();
    // In day order, whatever a title click chose the last time.
    ds->SetIndexFieldNames(QString());
    // Opens the query with today's day number as intDate. DmServer is non-null here because
    // meetings() returned a dataset.
    openChain(*ds, DmServer->majmaServerMethod, Statements::MajmaUpcoming,
              {{QStringLiteral("intDate"), QString::number(day)}});
    // Unfiltered, so the date list below sees every fetched row.
    ds->SetFiltered(false);
    // Binds now if the data module appeared after FormShow's bindGrid.
    bindGrid();

    // The date choices: an empty one, then every meeting date from today on,
    // each once, in the rows' (day) order.
    {
        // Blocked so that clearing and adding items does not run ComboBoxEx1Change and refilter
        // halfway through the build.
        const QSignalBlocker quiet(ComboBoxEx1);
        ComboBoxEx1->clear();
        ComboBoxEx1->addItem(QString());
        const int dateField = ds->FieldIndex(u"date");
        const int dayField = ds->FieldIndex(u"intDate");
        QSet<QString> seen;
        for (int row = 0; dateField >= 0 && dayField >= 0 && row < ds->RecordCount(); ++row) {
            const QVariant d = ds->ValueAt(row, dayField);
            bool ok = false;
            const qint64 n = d.toLongLong(&ok);
            // Rows with a null or non-numeric day, or a day before today, add no choice. Example:
            // days today-1, today, today and today+3 with dates A, A, A and B give the choices
            // empty, A, B.
            if (d.isNull() || !ok || n < day)
                continue;
            const QString date = ds->TextAt(row, dateField);
            if (!seen.contains(date)) {
                seen.insert(date);
                ComboBoxEx1->addItem(date);
            }
        }
        // The empty first choice is selected.
        ComboBoxEx1->setCurrentIndex(0);
    }
    {
        // Cleared without a signal, so Edit1Change does not filter before the dates are ready.
        const QSignalBlocker quiet(Edit1);
        Edit1->clear();
    }
    // The filter is applied once, with the cleared search and the empty date. The cursor then goes
    // to the first row.
    ds->SetFiltered(false);
    ds->SetFiltered(true);
    ds->First();
    refreshMemo();
}

void TmajmaFrm::done(int result)
{
    {
        // Blocked so that emptying the controls does not refilter the dataset while the window
        // closes.
        const QSignalBlocker quietEdit(Edit1);
        const QSignalBlocker quietDates(ComboBoxEx1);
        Edit1->clear();
        ComboBoxEx1->clear();
    }
    QDialog::done(result);
}

// ---------------------------------------------------------------- filters

void TmajmaFrm::ComboBox1Change()
{
    qdata::DataSet *ds = meetings();
    if (!ds || !ds->Active())
        return;
    // Filtering stays on across the close and reopen, which fetch the rows again with the query's
    // same parameters.
    ds->SetFiltered(true);
    // Read again from the server with the same query, then filtered.
    ds->Close();
    ds->Open();
}

void TmajmaFrm::Edit1Change()
{
    // Set while Edit1Change itself replaces the text, so the textChanged that setText raises
    // returns here at once.
    if (m_inSearch)
        return;
    qdata::DataSet *ds = meetings();
    if (!ds || !ds->Active())
        return;
    // The stored symbols use the Arabic yeh and kaf.
    const QString text = ContactRules::arabicLetters(Edit1->text());
    if (text != Edit1->text()) {
        m_inSearch = true;
        Edit1->setText(text);
        m_inSearch = false;
    }
    // The cursor goes to the end, so typing continues after a replaced letter.
    Edit1->setCursorPosition(int(text.size()));
    refreshFilter();
}

void TmajmaFrm::ComboBoxEx1Change()
{
    refreshFilter();
}

// ---------------------------------------------------------------- grid

void TmajmaFrm::DBGrid1CellClick(int row, int column)
{
    qdata::DataSet *ds = meetings();
    if (!ds || !ds->Active() || row < 0 || row >= ds->RecordCount())
        return;
    // Only the two icon columns lead anywhere: the document column reads url_pdf and the page
    // column reads url. Any other column returns.
    const char *field = column == DocumentColumn ? "url_pdf" : column == PageColumn ? "url" : nullptr;
    if (!field)
        return;
    const int index = ds->FieldIndex(QLatin1String(field));
    // A dataset without that field does nothing.
    if (index < 0)
        return;
    // The addresses come from the server: only web pages go to the browser.
    openWebPage(majma::webAddress(ds->TextAt(row, index)));
}

void TmajmaFrm::DBGrid1TitleClick(int column)
{
    qdata::DataSet *ds = meetings();
    // Columns from DocumentColumn on have no field to sort on, so only columns 0 to 3 set the
    // index order; loadMeetings clears it again.
    if (!ds || column < 0 || column >= DocumentColumn)
        return;
    ds->SetIndexFieldNames(QLatin1String(kColumns[column].field));
}

// ---------------------------------------------------------------- export

QString TmajmaFrm::exportPath()
{
    // A test hook, when set, takes the place of the dialog.
    if (exportFileChooser)
        return exportFileChooser();
    QFileDialog *dialog = SaveDialog.dialog();
    // Cancelling, or choosing no file, gives an empty name, which Label12Click takes as a cancel.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return QString();
    return dialog->selectedFiles().constFirst();
}

void TmajmaFrm::Label12Click()
{
    qdata::DataSet *ds = meetings();
    // No export with an inactive dataset or no rows.
    if (!ds || !ds->Active() || ds->RecordCount() < 1)
        return;
    // The table is built before the file is asked for, with today's Persian date in its title.
    const qsheets::Workbook book = qsheets::titledTableWorkbook(
        majma::exportTable(*ds, GerToPersian(today()), tessavar::exportCreditLine()));
    const QString path = exportPath();
    if (path.isEmpty())
        return;
    const qsheets::SaveResult saved = qsheets::save(book, path);
    if (!saved) {
        // The failure text is followed by the save's own message.
        qui::showError(kExportFailed + saved.message);
        return;
    }
    qui::showInformation(kExportSaved);
}
