/*
 * The support request dialog and the FAQ link. The constructor places the boxes and hot spots over
 * a fixed-size drawn picture and makes the request box right-to-left; fillContacts copies the
 * signed-in user's details from mainFrm and locks those boxes. Label2Click checks the input and
 * the connection, normalises the letters, stores the request under a new eight-character code,
 * then e-mails support and sends the user an SMS. Only the store decides success: failures of the
 * mail and the SMS are swallowed. m_busy keeps a second click from starting another send while one
 * runs.
 */
#include "client/core/msgfrm.h"

#include "client/core/contactrules.h"
#include "client/core/directcall.h"
#include "client/core/dmserver.h"
#include "client/core/drawnpicture.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/refusedvalue.h"
#include "client/core/supportartwork.h"
#include "client/core/supportmail.h"
#include "client/core/supporttexts.h"
#include "common/func1.h"
#include "common/pdate.h"
#include "common/settings.h"
#include "common/statements.h"
#include "common/sysfuncs.h"
#include "platform/sys/buildinfo.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>

// Reads the address from the settings on each call; an empty or non-web address opens nothing.
void openFaqPage()
{
    const QUrl url(Settings::value(QStringLiteral("Support/FaqPage")).trimmed());
    // Only web addresses go to the browser.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")))
        QDesktopServices::openUrl(url);
}

TmsgFrm::TmsgFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , Image1(new TDrawnPicture(&SupportArtwork::paintRequest, this))
    , Edit1(new QLineEdit(this))
    , Edit2(new QLineEdit(this))
    , Edit3(new QLineEdit(this))
    , Memo1(new QPlainTextEdit(this))
    , Label2(new qui::HotSpot(this))
    , Label1(new qui::HotSpot(this))
    , Label12(new qui::HotSpot(this))
{
    using namespace SupportArtwork::Request;
    setObjectName(QStringLiteral("msgFrm"));
    setWindowTitle(SupportTexts::MsgCaption);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Size);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(QRect(QPoint(0, 0), Size));
    const std::pair<QLineEdit *, const char *> boxes[] = {{Edit1, "Edit1"}, {Edit2, "Edit2"}, {Edit3, "Edit3"}};
    for (const auto &[box, name] : boxes)
        box->setObjectName(QLatin1String(name));
    Edit1->setGeometry(Name);
    Edit2->setGeometry(Mobile);
    Edit2->setPlaceholderText(QStringLiteral("09xxxxxxxxx"));
    Edit3->setGeometry(Email);
    Edit3->setPlaceholderText(QStringLiteral("example@mail.com"));
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(Message);
    Memo1->setTabChangesFocus(true);
    // Persian text runs from the right edge.
    QTextOption rightToLeft = Memo1->document()->defaultTextOption();
    rightToLeft.setTextDirection(Qt::RightToLeft);
    rightToLeft.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    Memo1->document()->setDefaultTextOption(rightToLeft);
    QFont text = Memo1->font();
    text.setPixelSize(14);
    // Fonts are handed to m_look, which the setVisible override applies each time the dialog is
    // shown.
    for (QWidget *w : {static_cast<QWidget *>(Edit1), static_cast<QWidget *>(Edit2), static_cast<QWidget *>(Edit3),
                       static_cast<QWidget *>(Memo1)})
        m_look.setFont(w, text);

    // Each hot spot takes its name and place from the artwork rectangles; NoFocus keeps Tab moving
    // only between the boxes.
    const std::tuple<qui::HotSpot *, const char *, QRect> spots[] = {
        {Label2, "Label2", Send}, {Label1, "Label1", Faq}, {Label12, "Label12", Close}};
    for (const auto &[spot, name, place] : spots) {
        spot->setObjectName(QLatin1String(name));
        spot->setGeometry(place);
        spot->setFocusPolicy(Qt::NoFocus);
    }
    connect(Label2, &qui::HotSpot::clicked, this, &TmsgFrm::Label2Click);
    connect(Label1, &qui::HotSpot::clicked, this, &TmsgFrm::Label1Click);
    connect(Label12, &qui::HotSpot::clicked, this, &TmsgFrm::Label12Click);
}

TmsgFrm::~TmsgFrm() = default;

void TmsgFrm::setVisible(bool visible)
{
    // Applied before the base class shows the dialog, so the boxes appear with their font from the
    // first frame.
    if (visible)
        m_look.apply();
    QDialog::setVisible(visible);
}

void TmsgFrm::fillContacts()
{
    // Without the main window the boxes keep what the user typed and stay editable.
    if (!mainFrm)
        return;
    Edit1->setText(mainFrm->u_name + QLatin1Char(' ') + mainFrm->u_family);
    Edit2->setText(mainFrm->u_tel);
    Edit3->setText(mainFrm->u_mail);
    for (QLineEdit *box : {Edit1, Edit2, Edit3}) {
        box->setReadOnly(true);
        // Disabled as well as read-only, so the boxes can't take focus either.
        box->setEnabled(false);
    }
}

void TmsgFrm::Label2Click()
{
    // m_busy stops a second send from starting while one is running; the scope guard clears it on
    // every return, the early ones and a throw included.
    if (m_busy || !DmServer || !mainFrm)
        return;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    // The order of the checks decides which error shows: empty boxes first, then the mobile, the
    // e-mail and the connection.
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty() || Edit3->text().isEmpty()
        || Memo1->toPlainText().isEmpty()) {
        qui::showError(SupportTexts::FillEverything);
        return;
    }
    if (!ContactRules::isMobileNumber(Edit2->text())) {
        qui::showError(SupportTexts::BadMobile);
        return;
    }
    if (!ContactRules::isEmailAddress(Edit3->text())) {
        qui::showError(SupportTexts::BadEmailContact);
        return;
    }
    if (!IsConnected()) {
        qui::showError(SupportTexts::NoInternet);
        return;
    }
    // Normalised before the store and written back into the boxes, so the mail built from the
    // boxes carries the same text as the stored row.
    Edit1->setText(ContactRules::arabicLetters(Edit1->text()));
    Memo1->setPlainText(ContactRules::arabicLetters(Memo1->toPlainText()));
    const QString code = generate_Unique_ID(8);
    const QString date = GerToPersian(DateTimeFromQDateTime(QDateTime::currentDateTime()));
    // When writeTypedValues gives false, no code is kept, no mail or SMS goes and the dialog stays
    // open.
    const bool written = writeTypedValues([&] {
        directCall(DmServer->SQLConnection1, [&](TServerMethods1Client &client) {
            // Column names and values are matched by position; the eight names must stay in the
            // order of the eight values.
            client.ModifyTableWithArray(Statements::MessageInsert,
                                        {QStringLiteral("name"), QStringLiteral("tel"), QStringLiteral("email"),
                                         QStringLiteral("message"), QStringLiteral("date"), QStringLiteral("code"),
                                         QStringLiteral("version"), QStringLiteral("order_id")},
                                        {Edit1->text(), Edit2->text(), Edit3->text(), Memo1->toPlainText(), date, code,
                                         qsys::GetBuildInfoAsString(), mainFrm->u_order_id});
        });
    });
    if (!written)
        return;
    m_lastCode = code;
    sendMail(date, code);
    sendSms(code);
    // Shown before accept, so the code appears while the dialog is still open.
    qui::showInformation(SupportTexts::RequestDone + code + QStringLiteral("\r\n") + SupportTexts::RequestKeepCode);
    accept();
}

void TmsgFrm::sendMail(const QString &date, const QString &code)
{
    // The values are read from the boxes after Label2Click normalised them, with the support site
    // from the settings.
    SupportMail::Values values;
    values.date = date;
    values.name = Edit1->text();
    values.tel = Edit2->text();
    values.email = Edit3->text();
    values.code = code;
    values.message = Memo1->toPlainText();
    values.orderId = mainFrm->u_order_id;
    values.site = Settings::value(QStringLiteral("Support/WebSite"));
    const QString body = SupportMail::fill(SupportMail::pageTemplate(), values);
    // The request is stored; a mail that does not go is not the user's concern.
    try {
        directCall(DmServer->SQLConnection1, [&](TServerMethods1Client &client) {
            // The recipient list from the settings is joined with commas into one address field.
            client.send_email(Settings::value(QStringLiteral("Support/FromName")),
                              Settings::value(QStringLiteral("Support/FromAddress")),
                              Settings::listValue(QStringLiteral("Support/Recipients")).join(QLatin1Char(',')),
                              QString(), QString(), SupportTexts::MailSubjectPrefix + code, body, true, nullptr);
        });
    } catch (const std::exception &) {
    }
}

void TmsgFrm::sendSms(const QString &code)
{
    // The SMS goes to the account's phone (mainFrm->u_tel), which matches the mobile box after
    // fillContacts.
    const QString text = SupportTexts::RequestSmsLine1 + code + QStringLiteral("\r\n") + SupportTexts::RequestKeepCode
                         + QStringLiteral("\r\n") + SupportTexts::RequestSmsSignature;
    // Failures are dropped as with the mail, since the request is already stored.
    try {
        directCall(DmServer->SQLConnection1, [&](TServerMethods1Client &client) {
            client.send_SMS(QStringLiteral("simple"), mainFrm->u_tel, text, QString(), QString());
        });
    } catch (const std::exception &) {
    }
}

void TmsgFrm::Label1Click()
{
    openFaqPage();
}

void TmsgFrm::Label12Click()
{
    close();
}

void TmsgFrm::keyPressEvent(QKeyEvent *event)
{
    // Escape rejects; every other key goes to QDialog.
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
