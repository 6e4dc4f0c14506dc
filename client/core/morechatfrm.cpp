/*
 * Builds the chat history dialog at fixed geometry from the support artwork and fills it on each
 * show. FormShow copies the conversation out of DmServer's ClientDataSet3 into m_conversation,
 * refills the page list with its signals blocked, chooses the last page and then draws it once
 * itself. After that, each change of the list draws the chosen page through ComboBoxEx1Change.
 * Escape rejects the dialog.
 */
#include "client/core/morechatfrm.h"

#include "client/core/chatsurface.h"
#include "client/core/dmserver.h"
#include "client/core/drawnpicture.h"
#include "client/core/forms.h"
#include "client/core/supportartwork.h"
#include "client/core/supporttexts.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QSignalBlocker>

namespace {

// Top offset given with the empty header to the chat surface.
constexpr int kFirstTop = 10;

} // namespace

TmoreChatFrm::TmoreChatFrm(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , Image1(new TDrawnPicture(&SupportArtwork::paintMoreChatHeader, this))
    , ComboBoxEx1(new QComboBox(this))
    , Memo2(new TChatSurface(this))
{
    using namespace SupportArtwork::MoreChat;
    setObjectName(QStringLiteral("moreChatFrm"));
    setWindowTitle(SupportTexts::MoreChatCaption);
    setLayoutDirection(Qt::RightToLeft);
    setFixedSize(Size);

    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(Header);

    ComboBoxEx1->setObjectName(QStringLiteral("ComboBoxEx1"));
    ComboBoxEx1->setGeometry(Pages);
    ComboBoxEx1->setEditable(false);
    QFont bold = ComboBoxEx1->font();
    bold.setPixelSize(12);
    bold.setBold(true);
    ComboBoxEx1->setFont(bold);
    connect(ComboBoxEx1, &QComboBox::currentIndexChanged, this, [this](int) { ComboBoxEx1Change(); });

    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setGeometry(Conversation);
    Memo2->setHeader(QString(), kFirstTop);
}

TmoreChatFrm::~TmoreChatFrm() = default;

void TmoreChatFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TmoreChatFrm::FormShow()
{
    // Without DmServer the conversation is empty.
    m_conversation = DmServer ? ChatLines::fromDataSet(DmServer->ClientDataSet3) : QList<ChatLine>();
    {
        // Blocked so that clearing and refilling the list draws no pages on the way; the one draw
        // follows after the block ends.
        const QSignalBlocker quiet(ComboBoxEx1);
        ComboBoxEx1->clear();
        const int pages = ChatLines::pageCount(int(m_conversation.size()));
        for (int i = 0; i < pages; ++i)
            ComboBoxEx1->addItem(ChatLines::pageTitle(i));
        // When pageCount gives 0 this is -1, which in QComboBox leaves no item current, and
        // ComboBoxEx1Change then passes -1 to ChatLines::page.
        ComboBoxEx1->setCurrentIndex(pages - 1);
    }
    ComboBoxEx1Change();
}

void TmoreChatFrm::ComboBoxEx1Change()
{
    Memo2->setLines(ChatLines::page(m_conversation, ComboBoxEx1->currentIndex()), TChatSurface::ScrollTo::Top);
}

void TmoreChatFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    QDialog::keyPressEvent(event);
}
