/*
 * Builds the account window by hand over a drawn background and runs its show, code-sending and
 * save handlers against the server data module. FormShow fills the boxes and the pending and
 * verified flags from the accounts row. Leaving the mobile or e-mail box recomputes the pending
 * flags from the boxes, and the send button's enabled state is the mobile's pending flag.
 * AdvGlowButton2Click sends a code, shows the verification window, writes the number as proven and
 * then reads the row again; Label2Click checks every box and writes the whole row. m_busy stops
 * either handler from starting while one is running.
 */
#include "client/core/profilefrm.h"

#include "client/core/chainopen.h"
#include "client/core/contactrules.h"
#include "client/core/directcall.h"
#include "client/core/dmserver.h"
#include "client/core/drawnpicture.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/msgfrm.h"
#include "client/core/refusedvalue.h"
#include "client/core/supportartwork.h"
#include "client/core/supporttexts.h"
#include "client/core/verifyfrm.h"
#include "common/func1.h"
#include "common/statements.h"
#include "common/sysfuncs.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"
#include "platform/ui/waitbox.h"

#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Reads the field from the current row as text. An inactive or empty data set, or a missing field,
// gives an empty string, so the boxes stay empty when the record cannot be read.
QString rowText(qdata::DataSet &ds, const char *field)
{
    if (!ds.Active() || ds.IsEmpty())
        return QString();
    qdata::Field *f = ds.FindField(QLatin1String(field));
    return f ? f->AsString() : QString();
}

// Raised while a handler runs, so that a second click meanwhile does nothing.
class BusyScope
{
public:
    // The flag is lowered on every way out of the handler, a thrown failure included.
    explicit BusyScope(bool &busy) : m_busy(busy) { m_busy = true; }
    ~BusyScope() { m_busy = false; }
    Q_DISABLE_COPY_MOVE(BusyScope)

private:
    bool &m_busy;
};

QLineEdit *edit(QWidget *parent, const char *name, const QRect &place)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(place);
    e->setLayoutDirection(Qt::RightToLeft);
    return e;
}

} // namespace

TprofileFrm::TprofileFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , Image1(new TDrawnPicture(&SupportArtwork::paintProfile, this))
{
    using namespace SupportArtwork::Profile;
    setObjectName(QStringLiteral("profileFrm"));
    setWindowTitle(SupportTexts::ProfileCaption);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Size);
    QFont base = font();
    base.setPixelSize(11);
    setFont(base);

    // Image1 is the first child made, so every control made after it is stacked above the picture.
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(QRect(QPoint(0, 0), Size));

    Edit1 = edit(this, "Edit1", UserCode);
    Edit1->setReadOnly(true);
    Edit1->setFrame(false);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setLayoutDirection(Qt::LeftToRight);
    Edit1->setFocusPolicy(Qt::NoFocus);
    QFont code = Edit1->font();
    code.setPixelSize(16);
    code.setBold(true);
    // The font and the sheet go through m_look, which setVisible applies when the window is shown.
    m_look.setFont(Edit1, code);
    m_look.setStyleSheet(Edit1, QStringLiteral("QLineEdit { background: white; color: red; border: none; }"));

    Edit2 = edit(this, "Edit2", Name);
    Edit3 = edit(this, "Edit3", Family);
    Edit4 = edit(this, "Edit4", Mobile);
    Edit4->setPlaceholderText(QStringLiteral("09xxxxxxxxx"));
    Edit5 = edit(this, "Edit5", Email);
    Edit5->setPlaceholderText(QStringLiteral("example@mail.com"));
    QFont boxes = Edit2->font();
    boxes.setPixelSize(14);
    for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit5})
        m_look.setFont(e, boxes);

    AdvGlowButton2 = new QPushButton(QStringLiteral("ارسال کد"), this);
    AdvGlowButton2->setObjectName(QStringLiteral("AdvGlowButton2"));
    AdvGlowButton2->setGeometry(SendCode);
    // It is not a default button, so Enter never presses it.
    AdvGlowButton2->setAutoDefault(false);
    AdvGlowButton2->setDefault(false);
    AdvGlowButton2->setToolTip(QStringLiteral("ارسال کد تایید به شماره همراه"));
    m_look.setStyleSheet(AdvGlowButton2, QStringLiteral(
        "QPushButton { background: #1f9e8f; color: white; border: none; border-radius: 6px; font-weight: bold;"
        " font-size: 10px; padding: 0; }"
        "QPushButton:disabled { background: #c9d3dd; color: #7b8794; }"));
    // It stays disabled until FormShow has read the flags.
    AdvGlowButton2->setEnabled(false);

    Label2 = new qui::HotSpot(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(Save);
    Label8 = new qui::HotSpot(this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setGeometry(Close);
    // The hot spots take no focus: a click on save leaves the focus, and with
    // it a changed mobile number, in its box.
    Label2->setFocusPolicy(Qt::NoFocus);
    Label8->setFocusPolicy(Qt::NoFocus);

    connect(AdvGlowButton2, &QPushButton::clicked, this, &TprofileFrm::AdvGlowButton2Click);
    connect(Label2, &qui::HotSpot::clicked, this, &TprofileFrm::Label2Click);
    connect(Label8, &qui::HotSpot::clicked, this, &TprofileFrm::Label8Click);
    // Focus leaving either box runs Edit4Exit through eventFilter.
    Edit4->installEventFilter(this);
    Edit5->installEventFilter(this);
}

TprofileFrm::~TprofileFrm() = default;

void TprofileFrm::setVisible(bool visible)
{
    // The look is applied before the base call, so the first paint already has it.
    if (visible)
        m_look.apply();
    QDialog::setVisible(visible);
}

bool TprofileFrm::mobilePending() const
{
    // There is no separate flag: the button's enabled state is the pending state, so enabling the
    // button anywhere marks the number as pending.
    return AdvGlowButton2->isEnabled();
}

void TprofileFrm::setMobilePending(bool pending)
{
    AdvGlowButton2->setEnabled(pending);
}

void TprofileFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TprofileFrm::FormShow()
{
    // The code comes from the main window; with no main window the box is left empty.
    Edit1->setText(mainFrm ? mainFrm->u_order_id : QString());
    Edit2->setFocus();
    // Nothing of an earlier showing stays when the record cannot be read.
    for (QLineEdit *e : {Edit2, Edit3, Edit4, Edit5})
        e->clear();
    main_phone.clear();
    main_email.clear();
    phone_verified = false;
    mail_verified = false;
    // Both contacts count as pending until the row says otherwise. Without a server module or a
    // main window the handler stops here, with the boxes empty.
    m_emailPending = true;
    setMobilePending(true);
    if (!DmServer || !mainFrm)
        return;
    qdata::DataSet &ds = DmServer->accountClientDataSet;
    openChain(ds, DmServer->accountSqlServerMethod, Statements::AccountsByCode,
              {{QStringLiteral("order_id"), mainFrm->u_order_id}});
    // The pairs are cleared once the query has run, so this order_id does not stay on the module's
    // method.
    DmServer->accountSqlServerMethod.ClearPairs();
    // rowText reads the current row, so the first row is made current first.
    ds.First();
    Edit2->setText(rowText(ds, "name"));
    Edit3->setText(rowText(ds, "family"));
    Edit5->setText(rowText(ds, "email"));
    Edit4->setText(rowText(ds, "tel"));
    main_email = rowText(ds, "email");
    main_phone = rowText(ds, "tel");
    const QString emailFlag = rowText(ds, "email_verified");
    const QString phoneFlag = rowText(ds, "phone_verified");
    // Only the exact text "1" counts as proven. "0", an empty field or a missing row all leave the
    // contact pending and unverified.
    m_emailPending = emailFlag != QLatin1String("1");
    setMobilePending(phoneFlag != QLatin1String("1"));
    mail_verified = emailFlag == QLatin1String("1");
    phone_verified = phoneFlag == QLatin1String("1");
}

void TprofileFrm::Edit4Exit()
{
    // Both flags are recomputed from both boxes, whichever box was left. With "09121234567" stored
    // and proven, typing "09121234568" enables the send button, and typing the stored number back
    // disables it again. The verified flags stay as they were read.
    m_emailPending = Edit5->text() != main_email || !mail_verified;
    setMobilePending(Edit4->text() != main_phone || !phone_verified);
}

void TprofileFrm::AdvGlowButton2Click()
{
    // A second click during a run, or a missing module or window, does nothing.
    if (m_busy || !DmServer || !mainFrm || !verifyFrm)
        return;
    const BusyScope busy(m_busy);
    const QString mobile = Edit4->text();
    if (mobile.isEmpty()) {
        qui::showError(SupportTexts::FillEverythingContact);
        return;
    }
    if (!ContactRules::isMobileNumber(mobile)) {
        qui::showError(SupportTexts::BadMobile);
        return;
    }
    // The code is kept on the verification window, which is shown below.
    verifyFrm->phone_verify_code = generate_Unique_Number(6);
    {
        // The wait box is scoped so that it is gone before the verification window opens.
        const qui::WaitBox wait(SupportTexts::SendingSms);
        // The code window opens even when the SMS does not go: the user can
        // cancel it.
        try {
            directCall(DmServer->SQLConnection1, [&](TServerMethods1Client &client) {
                client.send_SMS(QStringLiteral("verify_tel"), mobile, verifyFrm->phone_verify_code, QString(),
                                QString());
            });
        } catch (const std::exception &) {
        }
    }
    // Any result other than a verified one leaves the number unproven, and nothing is written.
    if (qui::showModal(verifyFrm) != TverifyFrm::VerifiedResult) {
        phone_verified = false;
        return;
    }
    qui::WaitBox wait(SupportTexts::Transferring);
    // A failure of this write leaves the handler through the exception; the busy scope still
    // lowers m_busy.
    directCall(DmServer->SQLConnection1, [&](TServerMethods1Client &client) {
        client.ModifyTableWithArray(Statements::AccountsVerifyPhone,
                                    {QStringLiteral("phone_verified"), QStringLiteral("tel"), QStringLiteral("order_id")},
                                    {QStringLiteral("1"), mobile, mainFrm->u_order_id});
    });
    // The row is read again because the server, not this write, decides the flag that is stored.
    const bool proven = storedAsProven(mobile);
    // The wait box closes before either message appears.
    wait.release();
    // The number is on record now, proven or not.
    mainFrm->u_tel = mobile;
    main_phone = mobile;
    contactsChanged();
    if (!proven) {
        phone_verified = false;
        qui::showError(SupportTexts::NotProvenByServer);
        return;
    }
    qui::showInformation(SupportTexts::MobileVerifiedSaved);
    // A proven number needs no more codes, so the send button is disabled.
    setMobilePending(false);
    phone_verified = true;
}

bool TprofileFrm::storedAsProven(const QString &mobile)
{
    qdata::DataSet &ds = DmServer->accountClientDataSet;
    openChain(ds, DmServer->accountSqlServerMethod, Statements::AccountsByCode,
              {{QStringLiteral("order_id"), mainFrm->u_order_id}});
    DmServer->accountSqlServerMethod.ClearPairs();
    ds.First();
    // Both must hold: the row holds this number, and its flag is exactly "1".
    return rowText(ds, "tel") == mobile && rowText(ds, "phone_verified") == QLatin1String("1");
}

void TprofileFrm::Label2Click()
{
    if (m_busy || !DmServer || !mainFrm)
        return;
    const BusyScope busy(m_busy);
    // The checks run in this order, and each failure shows one message and stops: empty boxes, the
    // mobile number's form, the e-mail address's form, an unproven mobile number, then no
    // internet.
    if (Edit2->text().isEmpty() || Edit3->text().isEmpty() || Edit4->text().isEmpty() || Edit5->text().isEmpty()) {
        qui::showError(SupportTexts::FillEverythingContact);
        return;
    }
    if (!ContactRules::isMobileNumber(Edit4->text())) {
        qui::showError(SupportTexts::BadMobile);
        return;
    }
    if (!ContactRules::isEmailAddress(Edit5->text())) {
        qui::showError(SupportTexts::BadEmail);
        return;
    }
    if (!phone_verified) {
        qui::showError(SupportTexts::VerifyMobileFirst);
        return;
    }
    if (!IsConnected()) {
        qui::showError(SupportTexts::NoInternet);
        return;
    }
    // The e-mail address was proven and has been changed. Answering yes stores the new address as
    // unproven; answering no puts the stored address back.
    if (!m_emailPending && Edit5->text() != main_email) {
        if (qui::askYesNo(SupportTexts::EmailChangeQuestion))
            m_emailPending = true;
        else
            Edit5->setText(main_email);
    }
    // The mobile number was proven and has been changed. Answering no puts the stored number back
    // and the save goes on; answering yes enables the send button and stops the save until a code
    // proves the number.
    if (!mobilePending() && Edit4->text() != main_phone) {
        if (!qui::askYesNo(SupportTexts::MobileChangeQuestion)) {
            Edit4->setText(main_phone);
        } else {
            setMobilePending(true);
            qui::showError(SupportTexts::VerifyMobileFirst);
            return;
        }
    }
    // The names and the e-mail address are rewritten in their boxes, so what is saved matches what
    // the boxes then show; the mobile number is left as typed.
    for (QLineEdit *e : {Edit2, Edit3, Edit5})
        e->setText(ContactRules::arabicLetters(e->text()));
    // The flags are taken after the questions above, which may have changed them.
    const QString emailFlag = m_emailPending ? QStringLiteral("0") : QStringLiteral("1");
    const QString phoneFlag = mobilePending() ? QStringLiteral("0") : QStringLiteral("1");
    // The wait box goes before any message, on success and on failure.
    const bool written = writeTypedValues([&] {
        const qui::WaitBox wait(SupportTexts::Transferring);
        directCall(DmServer->SQLConnection1, [&](TServerMethods1Client &client) {
            client.ModifyTableWithArray(Statements::AccountsSave,
                                        {QStringLiteral("name"), QStringLiteral("family"), QStringLiteral("tel"),
                                         QStringLiteral("email"), QStringLiteral("order_id"),
                                         QStringLiteral("email_verified"), QStringLiteral("phone_verified")},
                                        {Edit2->text(), Edit3->text(), Edit4->text(), Edit5->text(),
                                         mainFrm->u_order_id, emailFlag, phoneFlag});
        });
    });
    // A refused value has already been shown to the user, and the typed text stays in its box to
    // be corrected.
    if (!written)
        return;
    qui::showInformation(SupportTexts::Saved);
    // The main window's copies change only after the write has succeeded.
    mainFrm->u_name = Edit2->text();
    mainFrm->u_family = Edit3->text();
    mainFrm->u_tel = Edit4->text();
    mainFrm->u_mail = Edit5->text();
    contactsChanged();
    accept();
}

void TprofileFrm::Label8Click()
{
    close();
}

void TprofileFrm::contactsChanged()
{
    // The support request window may not exist, and then nothing is refreshed.
    if (msgFrm)
        msgFrm->fillContacts();
}

void TprofileFrm::keyPressEvent(QKeyEvent *event)
{
    // Neither Esc nor Alt+F4 closes the window; Enter has no button to press.
    const bool altF4 = event->key() == Qt::Key_F4 && (event->modifiers() & Qt::AltModifier);
    if (event->key() == Qt::Key_Escape || altF4 || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The key is accepted so it never reaches QDialog, which would reject the dialog on Esc.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TprofileFrm::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a box for another control of this window; a message box or
    // another window taking the focus is not leaving it.
    if (event->type() == QEvent::FocusOut && (watched == Edit4 || watched == Edit5)) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Tab, Backtab, a mouse click and any other reason count as leaving the box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            Edit4Exit();
    }
    return QDialog::eventFilter(watched, event);
}
