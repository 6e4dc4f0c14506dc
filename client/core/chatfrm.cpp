/*
 * The support chat dialog is a fixed-size picture, with a bubble surface, a length-limited typing
 * box, a counter, two buttons and three hot spots placed on rectangles from the chat artwork. Each
 * showing clears the typing box and the drawn conversation, marks staff replies read, and reloads
 * the conversation through ClientDataSet3. A send first fetches the server's time, then writes the
 * message row and reloads. m_busy keeps a send from starting inside another one.
 */
#include "client/core/chatfrm.h"

#include "client/core/chainopen.h"
#include "client/core/chatsurface.h"
#include "client/core/contactrules.h"
#include "client/core/directcall.h"
#include "client/core/dmserver.h"
#include "client/core/drawnpicture.h"
#include "client/core/forms.h"
#include "client/core/limitedmemo.h"
#include "client/core/mainfrm.h"
#include "client/core/morechatfrm.h"
#include "client/core/msgfrm.h"
#include "client/core/refusedvalue.h"
#include "client/core/supportartwork.h"
#include "client/core/supporttexts.h"
#include "common/pdate.h"
#include "common/statements.h"
#include "common/sysfuncs.h"
#include "platform/sys/buildinfo.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/modal.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTextDocument>
#include <QTextOption>

namespace {

constexpr int kFirstTop = 30; // below the surface's header line
// Only the last four lines are drawn; Button3 opens the rest.
constexpr int kShownLines = 4;

// Builds a white rounded button that never becomes the default and takes focus only by Tab. Its
// style sheet is handed to `look` together with the button.
QPushButton *button(QWidget *parent, FirstShowLook &look, const char *name, const QString &caption, const QRect &place)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setGeometry(place);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::TabFocus);
    look.setStyleSheet(b, QStringLiteral(
        "QPushButton { background: white; color: #1f6f8b; border: 1px solid #9fc3d1; border-radius: 6px; }"
        "QPushButton:hover { background: #eef6f9; }"
        "QPushButton:disabled { color: #a3afbb; border-color: #d5dde4; }"));
    return b;
}

} // namespace

TchatFrm::TchatFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , Image1(new TDrawnPicture(&SupportArtwork::paintChat, this))
    , Memo2(new TChatSurface(this))
    , memo1(new TLimitedMemo(MaxMessageLength, this))
    , Label4(new QLabel(QStringLiteral("0"), this))
    , Label3(new QLabel(SupportTexts::OutOf250, this))
    , Label2(new qui::HotSpot(this))
    , Label1(new qui::HotSpot(this))
    , Label12(new qui::HotSpot(this))
{
    using namespace SupportArtwork::Chat;
    setObjectName(QStringLiteral("chatFrm"));
    setWindowTitle(SupportTexts::ChatCaption);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Size);

    Image1->setObjectName(QStringLiteral("Image1"));
    // The picture takes the same Size as the window, so the hot spots' rectangles line up with
    // what is drawn.
    Image1->setGeometry(QRect(QPoint(0, 0), Size));

    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setGeometry(Conversation);
    Memo2->setHeader(SupportTexts::ChatHeader, kFirstTop);

    memo1->setObjectName(QStringLiteral("memo1"));
    memo1->setGeometry(NewMessage);
    memo1->setFrameShape(QFrame::NoFrame);
    memo1->setTabChangesFocus(true);
    // Persian text runs from the right edge.
    QTextOption rightToLeft = memo1->document()->defaultTextOption();
    rightToLeft.setTextDirection(Qt::RightToLeft);
    rightToLeft.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    memo1->document()->setDefaultTextOption(rightToLeft);
    QFont typed = memo1->font();
    typed.setPixelSize(14);
    m_look.setFont(memo1, typed);
    connect(memo1, &TLimitedMemo::lengthChanged, this, &TchatFrm::memo1Change);

    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(Counter);
    Label4->setAlignment(Qt::AlignCenter);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setGeometry(OutOf);
    Label3->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);

    Button3 = button(this, m_look, "Button3", SupportTexts::MoreMessages, More);
    // Stays off until a load finds at least one line.
    Button3->setEnabled(false);
    Button4 = button(this, m_look, "Button4", SupportTexts::NewRequest, Request);

    // The hot spots take no focus, so Tab passes over them.
    const std::tuple<qui::HotSpot *, const char *, QRect> spots[] = {
        {Label2, "Label2", Send}, {Label1, "Label1", Faq}, {Label12, "Label12", Close}};
    for (const auto &[spot, name, place] : spots) {
        spot->setObjectName(QLatin1String(name));
        spot->setGeometry(place);
        spot->setFocusPolicy(Qt::NoFocus);
    }
    connect(Label2, &qui::HotSpot::clicked, this, &TchatFrm::Label2Click);
    connect(Button3, &QPushButton::clicked, this, &TchatFrm::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TchatFrm::Button4Click);
    connect(Label1, &qui::HotSpot::clicked, this, &TchatFrm::Label1Click);
    connect(Label12, &qui::HotSpot::clicked, this, &TchatFrm::Label12Click);
}

TchatFrm::~TchatFrm() = default;

void TchatFrm::setVisible(bool visible)
{
    // The look is applied before the base class shows the window, so the first paint already has
    // the sheets and the font.
    if (visible)
        m_look.apply();
    QDialog::setVisible(visible);
}

void TchatFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TchatFrm::FormShow()
{
    memo1->clear();
    Label4->setText(QStringLiteral("0"));
    memo1->setFocus();
    // Nothing of an earlier showing stays when this one fails half-way.
    m_conversation.clear();
    Memo2->setLines({});
    Button3->setEnabled(false);
    markRepliesRead();
    loadConversation();
}

void TchatFrm::markRepliesRead()
{
    // Without the data module or the main form there is no order id, so nothing is sent.
    if (!DmServer || !mainFrm)
        return;
    // Names and values are '^'-joined lists paired by position: vie gets 1, from_name gets the
    // staff name, and order_id2 gets the user's order id.
    directCall(DmServer->SQLConnection1, [](TServerMethods1Client &client) {
        client.ModifyTableWithArray(Statements::ChatMarkRepliesViewed, QStringLiteral("vie^from_name^order_id2"),
                                    QStringLiteral("1^") + SupportTexts::StaffName + QStringLiteral("^")
                                        + mainFrm->u_order_id);
    });
}

void TchatFrm::loadConversation()
{
    if (!DmServer || !mainFrm)
        return;
    qdata::DataSet &ds = DmServer->ClientDataSet3;
    try {
        openChain(ds, DmServer->SqlServerMethod3, Statements::ChatConversation,
                  {{QStringLiteral("order_id"), mainFrm->u_order_id}});
    } catch (...) {
        // Nothing stale stays on the surface.
        m_conversation.clear();
        Memo2->setLines({});
        Button3->setEnabled(false);
        // After the window is emptied, the failure still goes up to the caller.
        throw;
    }
    m_conversation = ChatLines::fromDataSet(ds);
    Memo2->setLines(ChatLines::last(m_conversation, kShownLines));
    Button3->setEnabled(!m_conversation.isEmpty());
}

void TchatFrm::memo1Change(int length)
{
    Label4->setText(QString::number(length));
}

void TchatFrm::Label2Click()
{
    // A click during a send, or with no data module or main form, is ignored.
    if (m_busy || !DmServer || !mainFrm)
        return;
    m_busy = true;
    // The guard clears m_busy on every return and on an exception.
    const auto done = qScopeGuard([this] { m_busy = false; });
    if (!IsConnected()) {
        qui::showError(SupportTexts::NoInternet);
        return;
    }
    // A message of only blanks is not sent and stays in the box.
    if (memo1->toPlainText().trimmed().isEmpty())
        return;
    // The box is rewritten only when normalising changes the text, so the user sees exactly what
    // is sent.
    const QString normalised = ContactRules::arabicLetters(memo1->toPlainText());
    if (normalised != memo1->toPlainText())
        memo1->setPlainText(normalised);
    // The date, time and unix time all come from the server's clock. A failure here stops the send
    // before anything is written.
    double now = 0;
    try {
        now = directCall(DmServer->SQLConnection2, [](TServerMethods1Client &client) { return client.GetServerTime(); });
    } catch (const std::exception &) {
        qui::showError(SupportTexts::TimeFailed);
        return;
    }
    const QString message = memo1->toPlainText();
    // Only the HH:mm:ss part of the server time goes into the time field; the date field gets
    // GerToPersian(now).
    const QString time = QDateTimeFromDateTime(now).time().toString(QStringLiteral("HH:mm:ss"));
    // On false, the message stays in the box and nothing is reloaded.
    const bool written = writeTypedValues([&] {
        directCall(DmServer->SQLConnection1, [&](TServerMethods1Client &client) {
            // The two lists pair by position, ten names with ten values. The sender is name plus
            // family, version is the build info, and viewed starts at 0.
            client.ModifyTableWithArray(
                Statements::ChatInsert,
                QStringList{QStringLiteral("order_id1"), QStringLiteral("from_name"), QStringLiteral("order_id2"),
                            QStringLiteral("to_name"), QStringLiteral("message"), QStringLiteral("date"),
                            QStringLiteral("time"), QStringLiteral("unix_time"), QStringLiteral("version"),
                            QStringLiteral("viewed")},
                QStringList{mainFrm->u_order_id, mainFrm->u_name + QLatin1Char(' ') + mainFrm->u_family,
                            SupportTexts::StaffCode, SupportTexts::StaffName, message, GerToPersian(now), time,
                            QString::number(DateTimeToUnix(now)), qsys::GetBuildInfoAsString(), QStringLiteral("0")});
        });
    });
    if (!written)
        return;
    // The box is emptied only after a successful write. The reload then brings the new bubble in
    // before the confirmation shows.
    memo1->clear();
    loadConversation();
    qui::showInformation(SupportTexts::ChatSent);
}

void TchatFrm::Button3Click()
{
    qui::showModal(moreChatFrm);
}

void TchatFrm::Button4Click()
{
    qui::showModal(msgFrm);
}

void TchatFrm::Label1Click()
{
    openFaqPage();
}

void TchatFrm::Label12Click()
{
    close();
}

void TchatFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        // Escape closes the dialog by reject and is not passed on to the base class.
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
