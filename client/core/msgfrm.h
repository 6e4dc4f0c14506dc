#pragma once

#include "client/core/firstshowlook.h"

#include <QDialog>
#include <QString>

class QLineEdit;
class QPlainTextEdit;
class TDrawnPicture;
namespace qui {
class HotSpot;
}

// The support request: the user's contact details (filled from the account,
// read-only) and a request text. Sending stores the request under a fresh
// tracking code, e-mails it to the support staff and tells the user the code
// by SMS.
class TmsgFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TmsgFrm(QWidget *parent = nullptr);
    ~TmsgFrm() override;
    Q_DISABLE_COPY_MOVE(TmsgFrm)

    // Controls.
    TDrawnPicture *Image1;
    QLineEdit *Edit1;       // name
    QLineEdit *Edit2;       // mobile
    QLineEdit *Edit3;       // e-mail
    QPlainTextEdit *Memo1;  // the request
    qui::HotSpot *Label2;   // send
    qui::HotSpot *Label1;   // FAQ page
    qui::HotSpot *Label12;  // close

    // The contact boxes from the main window's user fields, read-only and
    // disabled (at sign-in and after each account save).
    void fillContacts();

    // The send with its checks.
    void Label2Click();
    void Label1Click();
    void Label12Click();

    // The tracking code of the last request sent.
    QString lastCode() const { return m_lastCode; }

    void setVisible(bool visible) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void sendMail(const QString &date, const QString &code);
    void sendSms(const QString &code);

    QString m_lastCode;
    bool m_busy = false;
    FirstShowLook m_look; // the boxes' font
};

// Opens the maker's frequently-asked-questions page (a setting) in the browser.
void openFaqPage();
