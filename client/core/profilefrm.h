#pragma once

#include "client/core/firstshowlook.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class TDrawnPicture;
namespace qui {
class HotSpot;
}

// The account window: the signed-in user's code, first and family name,
// mobile number and e-mail address from the user's accounts row. A mobile
// number is proven by a code sent to it by SMS (the verification window); the
// row is saved only while the mobile number on record is proven, and a number
// changed afterwards is stored unproven. A save brings the main window's
// contact fields and the support request's boxes up to date.
class TprofileFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TprofileFrm(QWidget *parent = nullptr);
    ~TprofileFrm() override;
    Q_DISABLE_COPY_MOVE(TprofileFrm)

    // The mobile number and e-mail address as last stored.
    QString main_phone;
    QString main_email;
    // Whether the stored mobile number and e-mail address are proven.
    bool phone_verified = false;
    bool mail_verified = false;

    // Controls.
    TDrawnPicture *Image1;
    QLineEdit *Edit1;              // the user code (read-only)
    QLineEdit *Edit2;              // first name
    QLineEdit *Edit3;              // family name
    QLineEdit *Edit4;              // mobile number
    QLineEdit *Edit5;              // e-mail address
    QPushButton *AdvGlowButton2;   // send a code to the mobile number
    qui::HotSpot *Label2;          // save
    qui::HotSpot *Label8;          // close

    // The mobile number still needs a code: the send button is enabled.
    bool mobilePending() const;
    bool emailPending() const { return m_emailPending; }

    // Show handler: the code, the record, the four flags.
    void FormShow();
    // Leaving the mobile or e-mail box.
    void Edit4Exit();
    // Sends a code to the mobile number and opens the verification window;
    // a matching code stores the number as proven at once.
    void AdvGlowButton2Click();
    // The save with its checks.
    void Label2Click();
    void Label8Click();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setMobilePending(bool pending);
    // Reads the record again; true when it holds `mobile` as proven. The
    // server decides the flag: it keeps a number unproven unless it sent a
    // code to it lately (or it is the proven number on record).
    bool storedAsProven(const QString &mobile);
    // Copies the user fields of the main window into the support request's boxes.
    void contactsChanged();

    bool m_emailPending = false;
    bool m_busy = false;
    FirstShowLook m_look; // the boxes' fonts, the code box's and the send button's sheets
};
