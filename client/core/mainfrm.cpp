/*
 * Builds a fixed-size main window from three layers. A painted picture is at the bottom. A
 * transparent layer above it holds hot spots placed over the picture's areas, and a three-panel
 * status bar sits below. Each hot spot's click runs its matching handler. A one-minute timer runs
 * Timer1Timer for the window's whole life. The first show centres the window and queues FormShow.
 * followDataPath switches connections between the local data module and the server connection
 * according to Server_type, and closing the window quits the application.
 */
#include "client/core/mainfrm.h"

#include "client/core/coretexts.h"
#include "client/core/dm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainpicture.h"
#include "client/core/panelstatusbar.h"
#include "common/pdate.h"
#include "common/servermethods1client.h"
#include "platform/sys/buildinfo.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/waitbox.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace {

const QColor kUpgradeColor(0xF0, 0x80, 0x80); // $8080F0, light red
const QColor kCurrentColor(0x98, 0xFB, 0x98); // $98FB98, pale green

} // namespace

TmainFrm::TmainFrm(QWidget *parent)
    : QMainWindow(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                              | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint)
    , Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("mainFrm"));
    setWindowTitle(CoreTexts::MainCaption);
    setLayoutDirection(Qt::RightToLeft);

    auto *client = new QWidget(this);
    client->setObjectName(QStringLiteral("clientArea"));
    setCentralWidget(client);

    Image1 = new TMainPicture(client);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, TMainPicture::PictureWidth, TMainPicture::PictureHeight);

    Panel1 = new QWidget(client);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // Panel1 has the picture's geometry, so hot-spot rectangles are in picture coordinates.
    Panel1->setGeometry(Image1->geometry());
    // A translucent layer lets the picture show through the invisible hot spots.
    Panel1->setAttribute(Qt::WA_TranslucentBackground);
    // The hot spots are children of Panel1, so they must be created after it.
    createHotSpots();

    StatusBar1 = new TPanelStatusBar(client);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, TMainPicture::PictureHeight, TMainPicture::PictureWidth, TPanelStatusBar::BarHeight);
    // The three panels are created in the order of the StatusPanel enum: date, version and server.
    StatusBar1->addPanel(120);
    StatusBar1->addPanel(250);
    StatusBar1->addPanel(120);
    connect(StatusBar1, &TPanelStatusBar::clicked, this, &TmainFrm::StatusBar1Click);

    // The fixed size is the picture plus the height of the status bar below it.
    setFixedSize(TMainPicture::PictureWidth, TPanelStatusBar::BarHeight + TMainPicture::PictureHeight);
    setFocusPolicy(Qt::StrongFocus);

    // The keep-alive runs for the whole life of the window.
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(60000);
    connect(Timer1, &QTimer::timeout, this, &TmainFrm::Timer1Timer);
    Timer1->start();
}

TmainFrm::~TmainFrm() = default;

qui::HotSpot *TmainFrm::hotSpot(const char *name, const QRect &place, const QString &hint)
{
    auto *spot = new qui::HotSpot(Panel1);
    spot->setObjectName(QLatin1String(name));
    spot->setGeometry(place);
    // An empty hint skips setHint, so Label9, Label10 and Label12 carry no hint.
    if (!hint.isEmpty())
        spot->setHint(hint);
    return spot;
}

void TmainFrm::createHotSpots()
{
    Label4 = hotSpot("Label4", QRect(306, 70, 148, 148), CoreTexts::HintWatchList);
    Label6 = hotSpot("Label6", QRect(743, 70, 148, 148), CoreTexts::HintScreening);
    Label13 = hotSpot("Label13", QRect(277, 344, 120, 120), CoreTexts::HintReports);
    Label7 = hotSpot("Label7", QRect(798, 344, 120, 120), CoreTexts::HintAnalysis);
    Label9 = hotSpot("Label9", QRect(421, 386, 172, 42), QString());
    Label10 = hotSpot("Label10", QRect(603, 386, 170, 42), QString());
    Label1 = hotSpot("Label1", QRect(274, 530, 76, 63), CoreTexts::HintAccount);
    Label8 = hotSpot("Label8", QRect(387, 530, 80, 63), CoreTexts::HintUpdates);
    Label5 = hotSpot("Label5", QRect(498, 530, 81, 63), CoreTexts::HintTicket);
    Label3 = hotSpot("Label3", QRect(613, 530, 80, 63), CoreTexts::HintAbout);
    Label2 = hotSpot("Label2", QRect(729, 530, 79, 63), CoreTexts::HintHelp);
    Label11 = hotSpot("Label11", QRect(845, 530, 80, 63), CoreTexts::HintNotes);
    Label12 = hotSpot("Label12", QRect(16, 620, 41, 39), QString());
    // Only the account and support hot spots test their cursor.
    Label1->setTestsCursor(true);
    Label5->setTestsCursor(true);

    // Each hot spot is paired with its handler. A spot left out of this table gets no click
    // connection.
    const std::pair<qui::HotSpot *, void (TmainFrm::*)()> handlers[] = {
        {Label1, &TmainFrm::Label1Click},   {Label2, &TmainFrm::Label2Click},   {Label3, &TmainFrm::Label3Click},
        {Label4, &TmainFrm::Label4Click},   {Label5, &TmainFrm::Label5Click},   {Label6, &TmainFrm::Label6Click},
        {Label7, &TmainFrm::Label7Click},   {Label8, &TmainFrm::Label8Click},   {Label9, &TmainFrm::Label9Click},
        {Label10, &TmainFrm::Label10Click}, {Label11, &TmainFrm::Label11Click}, {Label12, &TmainFrm::Label12Click},
        {Label13, &TmainFrm::Label13Click},
    };
    for (const auto &[spot, handler] : handlers)
        connect(spot, &qui::HotSpot::clicked, this, handler);

    Label14 = new QLabel(Panel1);
    Label14->setObjectName(QStringLiteral("Label14"));
    Label14->setText(QStringLiteral("●"));
    Label14->setAlignment(Qt::AlignCenter);
    QFont mark(QStringLiteral("Tahoma"));
    mark.setPixelSize(27);
    Label14->setFont(mark);
    // The dot keeps its centre over the support hot spot; the label is as
    // wide as the font draws it, so neither side of the dot is cut off.
    const int dotWidth = std::max(16, QFontMetrics(mark).boundingRect(Label14->text()).width() + 2);
    Label14->setGeometry(503 - dotWidth / 2, 510, dotWidth, 33);
    QPalette red = Label14->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label14->setPalette(red);
    // The label lets the mouse through to the hot spot underneath. It stays hidden until the reply
    // mark is set.
    Label14->setAttribute(Qt::WA_TransparentForMouseEvents);
    Label14->hide();
}

QWidget *TmainFrm::activeHandle() const
{
    return qui::activeHandle();
}

void TmainFrm::setServerPanelText(const QString &text)
{
    StatusBar1->setPanelText(ServerPanel, text);
}

QString TmainFrm::serverPanelText() const
{
    return StatusBar1->panelText(ServerPanel);
}

void TmainFrm::writeDatePanel(double interntetTime)
{
    StatusBar1->setPanelText(DatePanel, CoreTexts::DatePanelPrefix + GerToPersian(interntetTime));
}

QString TmainFrm::versionPanelText() const
{
    // The text appends the upgrade or current suffix according to need_upgrade. writeVersionPanel
    // sets this text and versionPanelColor together, so the text and colour always agree.
    return CoreTexts::VersionPanelPrefix + qsys::GetBuildInfoAsString()
           + (need_upgrade ? CoreTexts::VersionPanelUpgrade : CoreTexts::VersionPanelCurrent);
}

QColor TmainFrm::versionPanelColor() const
{
    return need_upgrade ? kUpgradeColor : kCurrentColor;
}

void TmainFrm::writeVersionPanel()
{
    StatusBar1->setPanelText(VersionPanel, versionPanelText());
    StatusBar1->setPanelFill(VersionPanel, versionPanelColor());
}

void TmainFrm::markDirectWritesUnavailable()
{
    Label1->setUnavailable(CoreTexts::NetworkUnavailableHint);
    Label5->setUnavailable(CoreTexts::NetworkUnavailableHint);
}

bool TmainFrm::directWritesUnavailable() const
{
    // True only when both spots are marked. markDirectWritesUnavailable always marks the two
    // together.
    return Label1->isUnavailable() && Label5->isUnavailable();
}

void TmainFrm::followDataPath(bool openLocalData)
{
    // Any value other than "Local" counts as a server path, and the local connection is closed
    // first.
    if (Server_type != QLatin1String("Local")) {
        if (Dm)
            Dm->CloseConnection();
        // With no server module, the method returns and leaves both connections closed.
        if (!DmServer)
            return;
        qremote::Error error;
        // The connection is opened only when it is not already open. A failure is raised as a
        // transport error carrying the message and the socket error.
        if (!DmServer->SQLConnection.isConnected() && !DmServer->SQLConnection.open(&error))
            throw EServerMethodError(EServerMethodError::Kind::Transport, error.message, error.socketError);
    } else {
        // A local database that cannot be reached raises here, before the
        // server connection is touched; the data path stays "Local".
        if (Dm)
            Dm->OpenConnection();
        if (DmServer)
            DmServer->SQLConnection.close();
        // Every local table and query is opened only when the caller asks for it.
        if (Dm && openLocalData)
            Dm->OpenAll();
    }
}

void TmainFrm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // The flag is set before FormShow is queued, so a later show does not run start-up again.
    // Clearing runsStartupOnShow skips start-up entirely.
    if (!m_startupDone && runsStartupOnShow) {
        m_startupDone = true;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - frameGeometry().center() + pos());
        // The zero delay runs FormShow after showEvent returns, once the window is on screen.
        QTimer::singleShot(0, this, &TmainFrm::FormShow);
    }
}

void TmainFrm::closeEvent(QCloseEvent *event)
{
    // Closing the main window ends the program.
    event->accept();
    // Quits the whole application, whatever other windows are still open.
    QCoreApplication::quit();
}

void TmainFrm::keyPressEvent(QKeyEvent *event)
{
    // F2 only switches the data path in the start window.
    if (event->key() != Qt::Key_F2)
        followDataPath();
    QMainWindow::keyPressEvent(event);
}
