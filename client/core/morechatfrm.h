#pragma once

#include "client/core/chatlines.h"

#include <QDialog>
#include <QList>

class QComboBox;
class TChatSurface;
class TDrawnPicture;

// The chat history: the user's whole conversation (as the chat window last
// loaded it), ten messages a page, the page chosen in a list.
class TmoreChatFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TmoreChatFrm(QWidget *parent = nullptr);
    ~TmoreChatFrm() override;
    Q_DISABLE_COPY_MOVE(TmoreChatFrm)

    // Controls.
    TDrawnPicture *Image1;     // the header
    QComboBox *ComboBoxEx1;    // the pages
    TChatSurface *Memo2;       // the bubbles of the chosen page

    // Show handler: the pages of the conversation in ClientDataSet3, the last
    // one chosen.
    void FormShow();
    // Draws the chosen page.
    void ComboBoxEx1Change();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QList<ChatLine> m_conversation;
};
