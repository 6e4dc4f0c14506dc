/*
 * Runs the start-up sequence of the program in one frameless modal window: a chain of checks
 * against the machine and the server, then the user's code and the sign-in. Showing the window
 * queues FormShow. FormShow runs runChecks, which runs each check in order and stops at the first
 * that ends the program, and then calls beginSignIn. beginSignIn either signs in with the stored
 * code or opens the code panel, whose button and Enter key both lead to Button1Click. Every way
 * out goes through leave, which sets m_leaving, so that closeEvent can tell a deliberate exit from
 * a close box that must end the program. The picture is prepared on a worker by the constructor
 * and taken by the first paint.
 */
#include "client/core/startfrm.h"

#include "client/core/artwork.h"
#include "client/core/chainopen.h"
#include "client/core/coretexts.h"
#include "client/core/directcall.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/helpguide.h"
#include "client/core/mainfrm.h"
#include "client/core/msgfrm.h"
#include "client/core/picturejob.h"
#include "client/core/programexit.h"
#include "client/core/splashform.h"
#include "client/core/usercodestore.h"
#include "common/pdate.h"
#include "common/statements.h"
#include "common/sysfuncs.h"
#include "platform/sys/buildinfo.h"
#include "platform/sys/display.h"
#include "platform/sys/syslanguage.h"
#include "platform/ui/application.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/transparency.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

using Pairs = QList<QPair<QString, QString>>;

// Reads a column of the dataset's current row; a column the dataset does not have gives an empty
// string rather than an error, so a missing "message" just shows an empty notice.
QString rowText(qdata::DataSet &ds, const char *field)
{
    qdata::Field *f = ds.FindField(QLatin1String(field));
    return f ? f->AsString() : QString();
}

// Shows every row of the notices dataset in its own notice box.
void showNotices(qdata::DataSet &ds)
{
    // Walks from the first row to Eof, so an empty dataset shows no box at all.
    for (ds.First(); !ds.Eof(); ds.Next())
        qui::showNotice(CoreTexts::NoticePrefix + rowText(ds, "message_type") + QStringLiteral("\r\n\r\n")
                        + rowText(ds, "message"));
}

} // namespace

// Every control except Label1 is a child of codePanel, so hiding the panel hides the whole prompt
// in one call.
TstartFrm::TstartFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , Label1(new qui::HotSpot(this))
    , codePanel(new QWidget(this))
    , Label2(new QLabel(codePanel))
    , Edit1(new QLineEdit(codePanel))
    , Button1(new QPushButton(codePanel))
    , Label3(new QLabel(codePanel))
{
    setObjectName(QStringLiteral("startFrm"));
    // The fixed 636 by 357 size is the box that the picture and the hot spot and panel rectangles
    // from Artwork are laid out in.
    setFixedSize(636, 357);
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    setAutoFillBackground(false);
    // Transparent before its native window exists, as the checks want it: the
    // first paint is then the only one before the sign-in, and the platform
    // keeps the surface it made for the window.
    qui::SetTransparent(this, true);

    // The fonts guide link, over the picture's "Persian fonts" line.
    Label1->setObjectName(QStringLiteral("Label1"));
    // The hot spot is placed over the painted picture rather than in a layout, so its rectangle
    // has to match what paintStartPicture draws.
    Label1->setGeometry(Artwork::startFontsHelpRect());
    Label1->setHint(QStringLiteral("راهنمای تنظیم قلمهای فارسی"));
    connect(Label1, &qui::HotSpot::clicked, this, &TstartFrm::FarsiSettingHelp);

    codePanel->setObjectName(QStringLiteral("codePanel"));
    codePanel->setGeometry(Artwork::startCodePanelRect());
    codePanel->setAttribute(Qt::WA_StyledBackground);
    // WA_StyledBackground is what makes a plain QWidget paint the style sheet's white rounded
    // background.
    codePanel->setStyleSheet(QStringLiteral("#codePanel { background: white; border-radius: 10px; }"));
    auto *layout = new QVBoxLayout(codePanel);
    layout->setContentsMargins(16, 10, 16, 10);
    layout->setSpacing(6);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setText(promptText());
    Label2->setWordWrap(true);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // The length cap and the validator only shape what can be typed; Button1Click still normalises
    // the text and checks it with isValidCode before any request is made.
    Edit1->setMaxLength(UserCodeStore::CodeLength);
    Edit1->setLayoutDirection(Qt::LeftToRight);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setPlaceholderText(QStringLiteral("XXXXXXXX"));
    // The validator accepts zero to eight characters and rejects zero, so the box can be emptied
    // while typing and never holds more than eight.
    Edit1->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9A-Za-z]{0,8}")), Edit1));
    QFont codeFont = Edit1->font();
    // For example, a 9 point base font becomes 12.6 points, with 3 pixels added between the
    // letters of the code.
    codeFont.setPointSizeF(codeFont.pointSizeF() * 1.4);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 3);
    Edit1->setFont(codeFont);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setText(QStringLiteral("ورود به نرم افزار"));
    Button1->setDefault(true);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    QPalette warn = Label3->palette();
    warn.setColor(QPalette::WindowText, QColor(0xb0, 0x20, 0x20));
    Label3->setPalette(warn);
    layout->addWidget(Label2);
    layout->addWidget(Edit1);
    layout->addWidget(Button1);
    layout->addWidget(Label3);
    codePanel->hide();

    // Enter in the code box is taken by the key preview (eventFilter), which
    // signs in once; returnPressed is not connected as well.
    connect(Button1, &QPushButton::clicked, this, &TstartFrm::Button1Click);
    // textEdited fires only for the user's own edits, so the setText call below does not trigger
    // this lambda a second time.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            // The cursor position is saved before setText moves the cursor to the end, and
            // restored so that typing in the middle of the code still works.
            const int pos = Edit1->cursorPosition();
            Edit1->setText(upper);
            Edit1->setCursorPosition(pos);
        }
    });

    // Key preview: the window sees every key of its controls first.
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Button1)})
        w->installEventFilter(this);

    // The picture is drawn on a worker while the other windows are made,
    // over a clear background: the window is transparent when it first paints.
    const QRect box = rect();
    // The job captures the box by value and the primary screen's ratio; paintEvent compares that
    // ratio with the window's own ratio before it uses the result.
    m_pictureJob = std::make_unique<PictureJob>(box.size(), qApp->devicePixelRatio(), Qt::transparent,
                                                [box](QPainter &p) { Artwork::paintStartPicture(p, box); });
}

// Defined here, where PictureJob is a complete type, so that the unique_ptr can destroy it.
TstartFrm::~TstartFrm() = default;

QString TstartFrm::promptText()
{
    return QStringLiteral("لطفا کد کاربری هشت کاراکتری خود را وارد کنید.\nکد کاربری از حروف انگلیسی و ارقام 1 تا 9 تشکیل شده است.");
}

QString TstartFrm::badCodeText()
{
    return QStringLiteral("کد کاربری باید هشت کاراکتر باشد و فقط از حروف انگلیسی و ارقام 1 تا 9 تشکیل شود.");
}

QString TstartFrm::unknownCodeText()
{
    return QStringLiteral("این کد کاربری در سرور ثبت نشده است، لطفا کد خود را دوباره وارد کنید.");
}

QString TstartFrm::signInFailedText()
{
    return QStringLiteral("ورود به نرم افزار مقدور نشد، لطفا ارتباط اینترنتی خود را بررسی کرده و دوباره تلاش کنید.\r\n\r\n");
}

void TstartFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A new show clears the flag that leave set, so a close box after a second show ends the
    // program again.
    m_leaving = false;
    // The prompt comes after the checks of this show.
    codePanel->hide();
    // Centres the window on a visible parent. With a parent centred at (500, 400) and
    // rect().center() at (317, 178), the window's top-left lands at (183, 222).
    if (parentWidget() && parentWidget()->isVisible())
        move(parentWidget()->geometry().center() - rect().center());
    // The checks run once the window is on screen.
    QTimer::singleShot(0, this, &TstartFrm::FormShow);
}

void TstartFrm::closeEvent(QCloseEvent *event)
{
    // m_leaving is set first, so the close that endProgram may itself cause comes back here and
    // goes straight on to QDialog.
    if (!m_leaving && isVisible()) {
        // A close before the sign-in leaves the program, as every other way
        // out of this window does.
        m_leaving = true;
        endProgram();
    }
    QDialog::closeEvent(event);
}

void TstartFrm::leave(int result)
{
    m_leaving = true;
    done(result);
}

QPixmap TstartFrm::paintPictureInPlace(qreal ratio) const
{
    const QRect box = rect();
    return PictureJob::paintNow(box.size(), ratio, Qt::transparent,
                                [box](QPainter &p) { Artwork::paintStartPicture(p, box); });
}

void TstartFrm::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The picture is redrawn only when none exists yet or when the window has moved to a screen
    // with another pixel ratio.
    if (m_picture.isNull() || !qFuzzyCompare(m_picture.devicePixelRatio(), ratio)) {
        // The job is moved out on the first repaint even when its image is not used, so it is
        // destroyed at the end of this block and later repaints paint in place.
        const std::unique_ptr<PictureJob> job = std::move(m_pictureJob);
        // A job made at ratio 1.0 is thrown away on a window at ratio 2.0, and the picture is
        // painted here instead.
        QImage prepared = job && qFuzzyCompare(job->ratio(), ratio) ? job->take() : QImage();
        m_picture = prepared.isNull() ? paintPictureInPlace(ratio) : QPixmap::fromImage(std::move(prepared));
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_picture);
}

void TstartFrm::advanceSplash(const QString &text)
{
    if (SplashForm)
        SplashForm->advance(text);
}

void TstartFrm::FormShow()
{
    Outcome outcome = Outcome::Passed;
    // Only std::exception is caught; anything else thrown by a check leaves FormShow.
    try {
        outcome = runChecks();
    } catch (const std::exception &e) {
        // The remaining checks are skipped; the program goes on to the sign-in.
        qui::Application::handleException(QString::fromUtf8(e.what()));
        if (SplashForm)
            SplashForm->close();
    }
    if (outcome == Outcome::Ended) {
        // The check that ended the program has already called endProgram; leave closes the window
        // with Rejected so that closeEvent does not call it again.
        leave(Rejected);
        return;
    }
    beginSignIn();
}

TstartFrm::Outcome TstartFrm::runChecks()
{
    // The two machine checks only inform the user, so they cannot stop the chain.
    checkScreenSize();
    checkLanguage();
    advanceSplash(QStringLiteral("40"));
    // Transparency is set again after the first boxes may have been shown.
    qui::SetTransparent(this, true);
    if (checkInternet() == Outcome::Ended)
        return Outcome::Ended;
    if (showStartNotices() == Outcome::Ended)
        return Outcome::Ended;
    if (checkMaintenanceStop() == Outcome::Ended)
        return Outcome::Ended;
    advanceSplash(QStringLiteral("41"));
    if (fixCurrentTime() == Outcome::Ended)
        return Outcome::Ended;
    advanceSplash(QStringLiteral("42"));
    if (checkVersion() == Outcome::Ended)
        return Outcome::Ended;
    advanceSplash(QStringLiteral("43"));
    // The company list has no outcome of its own; if it throws, FormShow's handler skips the rest
    // and the sign-in still follows.
    loadCompanyList();
    advanceSplash(QStringLiteral("44"));
    if (SplashForm)
        SplashForm->close();
    return Outcome::Passed;
}

void TstartFrm::checkScreenSize()
{
    int h = 0;
    int w = 0;
    qsys::getMonitoreResulution(h, w);
    // Both sizes must be met. For example, 1366 by 768 passes, while 1280 by 720 shows the box
    // because 720 is below 760.
    if (h < 760 || w < 1270)
        qui::showNoButtons(CoreTexts::ResolutionPrefix + QString::number(h) + QStringLiteral(" * ")
                           + QString::number(w));
}

void TstartFrm::checkLanguage()
{
    // The name is upper-cased, so "Persian" and "PERSIAN" both count as a match.
    const QString name = qsys::Get_SysLanguageName().toUpper();
    if (name.contains(QLatin1String("PERSIAN")))
        return;
    // showFontsWindow stays empty until it is assigned, and this check is then skipped without any
    // message.
    if (showFontsWindow)
        showFontsWindow(name);
}

TstartFrm::Outcome TstartFrm::checkInternet()
{
    if (IsConnected())
        return Outcome::Passed;
    qui::showError(CoreTexts::NoInternet);
    endProgram();
    return Outcome::Ended;
}

TstartFrm::Outcome TstartFrm::showStartNotices()
{
    qdata::DataSet &ds = DmServer->informClientDataSet;
    try {
        // A failure is caught here as a server-data error that ends the program, whereas
        // checkMaintenanceStop just below lets its exception reach FormShow.
        openChain(ds, DmServer->informSqlServerMethod, Statements::InformationStartNotices,
                  Pairs{{QStringLiteral("enabled"), QStringLiteral("1")},
                        {QStringLiteral("show_type"), CoreTexts::ShowTypeOnStart},
                        {QStringLiteral("message_type"), CoreTexts::MessageTypeUpdate}});
    } catch (const std::exception &) {
        qui::showError(CoreTexts::ServerDataFailed);
        endProgram();
        return Outcome::Ended;
    }
    showNotices(ds);
    return Outcome::Passed;
}

TstartFrm::Outcome TstartFrm::checkMaintenanceStop()
{
    qdata::DataSet &ds = DmServer->informClientDataSet;
    // The same informClientDataSet is reopened with the stop-message filter, replacing the notice
    // rows read just before.
    openChain(ds, DmServer->informSqlServerMethod, Statements::InformationByType,
              Pairs{{QStringLiteral("enabled"), QStringLiteral("1")},
                    {QStringLiteral("message_type"), CoreTexts::MessageTypeStop}});
    if (ds.IsEmpty())
        return Outcome::Passed;
    // Only the first stop row is shown, however many rows the server returns.
    ds.First();
    qui::showNotice(CoreTexts::StopNoticePrefix + rowText(ds, "message"));
    endProgram();
    return Outcome::Ended;
}

QStringList TstartFrm::timeServerHosts()
{
    qdata::DataSet &ds = DmServer->TimeClientDataSet;
    openChain(ds, DmServer->TimeServerMethod, Statements::TimeServerList);
    QStringList hosts;
    for (ds.First(); !ds.Eof(); ds.Next())
        hosts.append(rowText(ds, "server_url"));
    return hosts;
}

double TstartFrm::serverTime()
{
    // The server clock is read through SQLConnection2, which is one of the three connections that
    // signIn later gives the code.
    return directCall(DmServer->SQLConnection2, [](TServerMethods1Client &client) { return client.GetServerTime(); });
}

TstartFrm::Outcome TstartFrm::fixCurrentTime()
{
    // The host list and the server clock: a failure of either leaves the time
    // to the hosts that could be read (none when the list failed).
    QStringList hosts;
    // The hosts are read before the server clock, so when only the clock fails the host list is
    // already filled and the loop below can use it.
    try {
        hosts = timeServerHosts();
        interntetTime = serverTime();
    } catch (const std::exception &) {
        interntetTime = 0;
        // Each host is tried in turn, and the first non-zero time wins; a host that throws counts
        // as zero and the next one is tried.
        for (const QString &host : hosts) {
            double t = 0;
            try {
                t = GetInternetTime(host);
            } catch (const std::exception &) {
                t = 0;
            }
            if (t != 0) {
                interntetTime = t;
                break;
            }
        }
    }
    // Zero means no source gave a time. This includes a server clock that answers 0 without
    // throwing, because the hosts are then never tried.
    if (interntetTime != 0)
        return Outcome::Passed;
    qui::showError(CoreTexts::TimeFailed);
    endProgram();
    return Outcome::Ended;
}

TstartFrm::Outcome TstartFrm::checkVersion()
{
    qdata::DataSet &ds = DmServer->informClientDataSet;
    try {
        openChain(ds, DmServer->informSqlServerMethod, Statements::InformationByType,
                  Pairs{{QStringLiteral("enabled"), QStringLiteral("1")},
                        {QStringLiteral("message_type"), CoreTexts::MessageTypeUpdate}});
    } catch (const std::exception &) {
        qui::showError(CoreTexts::ServerDataFailed);
        endProgram();
        return Outcome::Ended;
    }
    if (ds.IsEmpty())
        return Outcome::Passed;
    ds.First();
    const QString latest = rowText(ds, "message");
    // serverVer is kept whether or not the version matches, so the main window has the latest
    // version text in both cases.
    mainFrm->serverVer = latest;
    // A version text that cannot be compared counts as no conflict.
    if (qsys::NoConflictVersion(latest)) {
        mainFrm->need_upgrade = false;
        return Outcome::Passed;
    }
    mainFrm->need_upgrade = true;
    // A version mismatch only warns the user: the check still passes, and need_upgrade is what
    // tells the main window about it.
    qui::showNotice(CoreTexts::VersionMismatchPrefix + qsys::GetBuildInfoAsString() + QStringLiteral("\r\n")
                    + CoreTexts::VersionLatest + latest + QStringLiteral("\r\n\r\n") + CoreTexts::VersionDownload
                    + QStringLiteral("\r\n") + rowText(ds, "other") + QStringLiteral("\r\n\r\n")
                    + CoreTexts::VersionMenu);
    return Outcome::Passed;
}

void TstartFrm::loadCompanyList()
{
    openChain(DmServer->companyCTbl, DmServer->companySqlServerMethod, Statements::CompaniesList);
}

void TstartFrm::beginSignIn()
{
    UserCodeStore::Status status = UserCodeStore::Status::Missing;
    // The status tells apart a code that was never stored (Missing), which gives a silent prompt,
    // from one that cannot be used, which gives the format message.
    const QString stored = UserCodeStore::load(mainFrm->files_path, &status);
    if (status == UserCodeStore::Status::Ok) {
        const SignInResult result = signIn(stored);
        if (result == SignInResult::SignedIn) {
            finishSignIn();
            return;
        }
        // A code the server refused for now is offered again as typed.
        if (result == SignInResult::Refused)
            Edit1->setText(stored);
        // A refused code keeps its text in the box with no reason line under it, because signIn
        // has already shown its own error box.
        askForCode(result == SignInResult::UnknownCode ? unknownCodeText() : QString());
        return;
    }
    askForCode(status == UserCodeStore::Status::Missing ? QString() : badCodeText());
}

void TstartFrm::askForCode(const QString &reason)
{
    Label3->setText(reason);
    // An empty reason hides the red line, so it takes up no room in the panel's layout.
    Label3->setVisible(!reason.isEmpty());
    codePanel->show();
    Edit1->setFocus();
    // The whole text is selected, so typing a new code replaces the refused one.
    Edit1->selectAll();
}

TstartFrm::SignInResult TstartFrm::signIn(const QString &code)
{
    // A code of the wrong format never reaches the server and is reported as unknown.
    if (!UserCodeStore::isValidCode(code))
        return SignInResult::UnknownCode;
    qremote::Connection *connections[] = {&DmServer->SQLConnection, &DmServer->SQLConnection1,
                                          &DmServer->SQLConnection2};
    const QString previous = DmServer->SQLConnection.userCode();
    // The server checks the code on every account statement.
    DmServer->SQLConnection.setUserCode(code);
    qdata::DataSet &ds = DmServer->accountClientDataSet;
    try {
        openChain(ds, DmServer->accountSqlServerMethod, Statements::AccountsByCode,
                  Pairs{{QStringLiteral("order_id"), code}});
    } catch (const EServerMethodError &e) {
        DmServer->SQLConnection.setUserCode(previous);
        // A server answer of 401 or 403 means the code was rejected; 429 means too many attempts.
        if (e.kind() == EServerMethodError::Kind::Server && (e.httpStatus() == 401 || e.httpStatus() == 403))
            return SignInResult::UnknownCode;
        if (e.kind() == EServerMethodError::Kind::Server && e.httpStatus() == 429) {
            qui::showError(QStringLiteral("تعداد تلاشهای ناموفق برای ورود زیاد بوده است، لطفا اندکی بعد دوباره تلاش کنید.\r\n\r\n")
                           + e.message());
            return SignInResult::Refused;
        }
        // Any other failure (the server's own error, a lost connection): the
        // user is told and the prompt stays usable.
        qui::showError(signInFailedText() + e.message());
        return SignInResult::Refused;
    } catch (const std::exception &e) {
        DmServer->SQLConnection.setUserCode(previous);
        qui::showError(signInFailedText() + QString::fromUtf8(e.what()));
        return SignInResult::Refused;
    }
    if (ds.IsEmpty()) {
        DmServer->SQLConnection.setUserCode(previous);
        return SignInResult::UnknownCode;
    }
    ds.First();
    mainFrm->u_name = rowText(ds, "name");
    mainFrm->u_family = rowText(ds, "family");
    mainFrm->u_order_id = rowText(ds, "order_id");
    mainFrm->u_mail = rowText(ds, "email");
    mainFrm->u_tel = rowText(ds, "tel");
    if (msgFrm)
        msgFrm->fillContacts();
    // The code goes to all three connections only once the account row has been read.
    for (qremote::Connection *c : connections)
        c->setUserCode(code);
    // finishSignIn stores only this code, which is set by a successful signIn.
    m_signedInCode = code;
    return SignInResult::SignedIn;
}

void TstartFrm::finishSignIn()
{
    if (!m_signedInCode.isEmpty()) {
        QString error;
        // A code that cannot be saved is logged but does not stop the sign-in; it will just be
        // asked for again at the next start.
        if (!UserCodeStore::save(mainFrm->files_path, m_signedInCode, &error))
            qWarning("the user code could not be kept: %s", qUtf8Printable(error));
    }
    mainFrm->writeDatePanel(interntetTime);
    mainFrm->writeVersionPanel();
    codePanel->hide();
    leave(Accepted);
}

void TstartFrm::Button1Click()
{
    // A press while a request is under way (a box of the sign-in is open) is
    // not a second sign-in.
    if (m_signingIn)
        return;
    // The flag returns to false on every return path below, including the ones after finishSignIn.
    const QScopedValueRollback busy(m_signingIn, true);
    // The typed text is normalised before the check, so the check and the request both see the
    // same form of the code.
    const QString code = UserCodeStore::normalise(Edit1->text());
    if (!UserCodeStore::isValidCode(code)) {
        askForCode(badCodeText());
        return;
    }
    switch (signIn(code)) {
    case SignInResult::SignedIn:
        finishSignIn();
        return;
    case SignInResult::UnknownCode:
        askForCode(unknownCodeText());
        return;
    case SignInResult::Refused:
        // signIn has already shown why it was refused, so the reason line is cleared.
        askForCode(QString());
        return;
    }
}

void TstartFrm::FarsiSettingHelp()
{
    // A viewer already showing takes the guide where it stands.
    showHelpGuideInPlace(QStringLiteral("farsi_setting.pdf"));
}

void TstartFrm::FormKeyDown(int key)
{
    // Keys are ignored until both the main window and the data module exist.
    if (!mainFrm || !DmServer)
        return;
    if (key == Qt::Key_F2) {
        // F2 toggles between "Local" and "Internet"; any other Server_type value becomes "Local".
        mainFrm->Server_type = mainFrm->Server_type == QLatin1String("Local") ? QStringLiteral("Internet")
                                                                               : QStringLiteral("Local");
        qui::showInformation(CoreTexts::DataPathPrefix + mainFrm->Server_type);
    }
    // The data path is followed again on every key, not only on F2.
    mainFrm->followDataPath(true);
}

void TstartFrm::keyPressEvent(QKeyEvent *event)
{
    // A key that a control let through was seen already by the preview.
    if (event != m_previewed)
        FormKeyDown(event->key());
    // The marker is cleared, so the next event that happens to reuse the same address is not taken
    // for one already seen.
    m_previewed = nullptr;
    // Esc must not close the start window: the sign-in is not optional.
    if (event->key() == Qt::Key_Escape) {
        // Accepting Esc keeps QDialog from turning it into reject().
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TstartFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        // The address of this event is remembered, so that keyPressEvent, if the control passes
        // the key on to the window, does not run FormKeyDown a second time.
        m_previewed = event;
        const int key = static_cast<QKeyEvent *>(event)->key();
        FormKeyDown(key);
        // Enter in the code box signs in here, and goes no further: the
        // dialog would press its default button a second time.
        if (watched == Edit1 && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            m_previewed = nullptr;
            Button1Click();
            // Returning true stops the key here, so the line edit and the dialog's default button
            // never see it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
