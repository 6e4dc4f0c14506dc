/*
 * Shows the version dialog: a title panel with close and install hot spots, a strip with the
 * installed build, and a read-only grid of released versions from the server module's updates
 * dataset. Each show requested by the program runs FormShow, which detaches the model, reopens the
 * dataset with the updates-list statement, moves it to its first row and attaches it again. The
 * install hot spot may ask first, then starts the updater beside the program as a detached
 * process. Esc closes the dialog, both from the dialog itself and from the grid through the event
 * filter.
 */
#include "client/core/updatesfrm.h"

#include "client/core/chainopen.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/programfolder.h"
#include "client/core/titlepanel.h"
#include "common/statements.h"
#include "platform/data/datasetmodel.h"
#include "platform/sys/buildinfo.h"
#include "platform/ui/gridcolumns.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QTableView>
#include <QVBoxLayout>

namespace {

const QString kInstalledPrefix = QStringLiteral("نسخه نرم افزار شما: ");
const QString kNoUpgradeNeeded
    = QStringLiteral("   نرم افزار شما نیاز به بروز رسانی ندارد، آیا فرآیند نصب مجدد را ادامه می دهید؟");
const QString kUpdaterMissing = QStringLiteral("فایل  بروز رسانی نرم افزار پیدا نشد.    ");

} // namespace

TupdatesFrm::TupdatesFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                          | Qt::WindowCloseButtonHint)
    , TitlePanel(new TTitlePanel(this))
    , Panel1(new QLabel(this))
    , DBGrid1(new QTableView(this))
    , m_model(new qdata::DataSetModel(this))
{
    setObjectName(QStringLiteral("updatesFrm"));
    setWindowTitle(QStringLiteral("بروز رسانی ها"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);

    TitlePanel->setTitle(QStringLiteral("نسخه های نرم افزار Tessavar سهام"));
    Label2 = TitlePanel->addHotSpot(QStringLiteral("Label2"), QStringLiteral("بستن"));
    Label4 = TitlePanel->addHotSpot(QStringLiteral("Label4"), QStringLiteral("نصب آخرین نسخه"));
    connect(Label2, &qui::HotSpot::clicked, this, &QDialog::close);
    connect(Label4, &qui::HotSpot::clicked, this, &TupdatesFrm::Label4Click);

    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(27);
    Panel1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Panel1->setContentsMargins(10, 0, 10, 0);
    QFont bold = Panel1->font();
    bold.setBold(true);
    Panel1->setFont(bold);
    Panel1->setAutoFillBackground(true);
    QPalette pal = Panel1->palette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFB));
    Panel1->setPalette(pal);

    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    DBGrid1->horizontalHeader()->setStretchLastSection(false);
    DBGrid1->verticalHeader()->setVisible(true); // the row indicator
    DBGrid1->setWordWrap(false);
    // The filter catches Esc while the grid has the focus; see eventFilter.
    DBGrid1->installEventFilter(this);
    m_model->setColumns({{QStringLiteral("date"), QStringLiteral("تاریخ بروز رسانی"), {}},
                         {QStringLiteral("version"), QStringLiteral("نسخه نرم افزار"), {}},
                         {QStringLiteral("published"), QStringLiteral("وضعیت"), {}},
                         {QStringLiteral("description"), QStringLiteral("توضیحات"), {}}});

    auto *content = new QWidget(this);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(DBGrid1, 1);
    layOutTitledWindow(this, TitlePanel, content);
    resize(896, 546);
}

TupdatesFrm::~TupdatesFrm() = default;

void TupdatesFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window;
    // only a show asked for by the program reloads the list.
    if (!event->spontaneous())
        FormShow();
}

void TupdatesFrm::FormShow()
{
    Panel1->setText(kInstalledPrefix + qsys::GetBuildInfoAsString());
    // Without the server module only the installed version is shown and the grid keeps what it
    // had.
    if (!DmServer)
        return;
    qdata::DataSet &ds = DmServer->updateClientDataSet;
    // The model is detached while openChain reopens the dataset and attached again once it stands
    // on its first row.
    m_model->setDataSet(nullptr);
    // A failing query leaves the list closed and goes to the program-wide handler.
    openChain(ds, DmServer->updateServerMethod, Statements::UpdatesList);
    ds.First();
    m_model->setDataSet(&ds);
    // The model and its selection link are set on the first load only; later loads just rebind the
    // model's dataset.
    if (DBGrid1->model() != m_model) {
        DBGrid1->setModel(m_model);
        m_model->attachSelectionModel(DBGrid1->selectionModel());
    }
    // Widths in column order: date 84, version 94, status 87, description 593.
    qui::setColumnWidths(DBGrid1, {84, 94, 87, 593});
}

QString TupdatesFrm::updaterPath()
{
    return QDir(programFolder()).filePath(QStringLiteral("venmoran"));
}

QStringList TupdatesFrm::updaterArguments(const QString &dataFolder, const QString &version)
{
    // Each value is its own argument, so a data folder holding blanks reaches the updater unsplit.
    return {dataFolder, version};
}

void TupdatesFrm::Label4Click()
{
    if (!mainFrm)
        return;
    // The question is asked only when qsys::NoConflictVersion accepts the server version; a No
    // ends the install, and otherwise the updater starts without asking.
    if (qsys::NoConflictVersion(mainFrm->serverVer) && !qui::askYesNo(kNoUpgradeNeeded))
        return;
    const QString program = updaterPath();
    const QFileInfo info(program);
    // A missing or non-executable updater is reported before any start is tried.
    if (!info.isFile() || !info.isExecutable()) {
        qui::showError(kUpdaterMissing);
        return;
    }
    // An argument list, never one command line: a folder with blanks stays one
    // argument. The program goes on; nothing waits for the updater.
    if (!QProcess::startDetached(program, updaterArguments(mainFrm->files_path, mainFrm->serverVer), programFolder()))
        qui::showError(kUpdaterMissing);
}

void TupdatesFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Accepted so the key goes no further than this dialog.
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TupdatesFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Key preview: Esc closes the window wherever the focus is.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        close();
        // Returning true consumes the key, so the grid does not handle Esc as well.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
