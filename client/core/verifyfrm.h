#pragma once

#include "client/core/firstshowlook.h"

#include <QDialog>
#include <QString>

class QFrame;
class QLineEdit;
class TDrawnPicture;
namespace qui {
class HotSpot;
}

// The verification window: the user types the six-digit code that was sent
// to the mobile number by SMS. It closes with VerifiedResult when the typed
// code matches, and without it on cancel, Esc or its close request.
class TverifyFrm final : public QDialog
{
    Q_OBJECT

public:
    static constexpr int VerifiedResult = 200;

    explicit TverifyFrm(QWidget *parent = nullptr);
    ~TverifyFrm() override;
    Q_DISABLE_COPY_MOVE(TverifyFrm)

    // The code last sent by SMS.
    QString phone_verify_code;

    // Controls.
    TDrawnPicture *Image1;  // the instructions
    QFrame *Shape1;         // the frame around the code box
    QLineEdit *Edit1;       // the code
    qui::HotSpot *Label2;   // confirm
    qui::HotSpot *Label1;   // cancel

    // Show handler: the code box starts empty.
    void FormShow();
    // Every change of the code box: upper case, caret at the end.
    void Edit1Change();
    // Confirm: a matching code closes the window with VerifiedResult; a wrong
    // one says so, marks the account's mobile unproven and keeps the window.
    void Label2Click();
    void Label1Click();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    FirstShowLook m_look; // the code box's large font
};
