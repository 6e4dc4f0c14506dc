#pragma once

#include "client/core/chatlines.h"
#include "client/core/firstshowlook.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class TChatSurface;
class TDrawnPicture;
class TLimitedMemo;
namespace qui {
class HotSpot;
}

// The support chat: the user's last four messages and the staff's replies as
// speech bubbles, a new message of at most 250 characters, and the way to the
// whole conversation and to a support request. Showing it marks the staff's
// replies to the user as read. The conversation is loaded when the window
// shows and after each send; painting draws what was loaded.
class TchatFrm final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int MaxMessageLength = 250;

    explicit TchatFrm(QWidget *parent = nullptr);
    ~TchatFrm() override;
    Q_DISABLE_COPY_MOVE(TchatFrm)

    // Controls.
    TDrawnPicture *Image1;
    TChatSurface *Memo2;    // the bubbles
    TLimitedMemo *memo1;    // the new message
    QLabel *Label4;         // characters typed
    QLabel *Label3;         // "از 250"
    qui::HotSpot *Label2;   // send
    QPushButton *Button3;   // the chat history
    QPushButton *Button4;   // a support request
    qui::HotSpot *Label1;   // FAQ page
    qui::HotSpot *Label12;  // close

    // Show handler: an empty message box, the replies marked read, the
    // conversation loaded.
    void FormShow();
    // Marks every staff reply to the user as read.
    void markRepliesRead();
    // Reads the user's conversation into ClientDataSet3 and draws its last
    // four lines.
    void loadConversation();
    // The whole conversation as last loaded, oldest first.
    QList<ChatLine> conversation() const { return m_conversation; }

    // Sends the typed message.
    void Label2Click();
    void Button3Click();
    void Button4Click();
    void Label1Click();
    void Label12Click();
    void memo1Change(int length);

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<ChatLine> m_conversation;
    bool m_busy = false;
    FirstShowLook m_look; // the buttons' sheets, the message box's font
};
