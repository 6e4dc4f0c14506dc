#pragma once

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>

class PictureJob;
class QLabel;
class QLineEdit;
class QPushButton;
namespace qui {
class HotSpot;
}

// The start window: the start-up checks against the machine and the server,
// the program's current time, the company list, then the user's code and the
// sign-in. It closes with Accepted once the user is signed in, and with
// Rejected when a check ended the program. Closed any other way (the close
// box, Alt+F4, close()) before the sign-in, it ends the program: the main
// window is of no use without a user. Esc does not close it.
class TstartFrm final : public QDialog
{
    Q_OBJECT

public:
    explicit TstartFrm(QWidget *parent = nullptr);
    ~TstartFrm() override;
    Q_DISABLE_COPY_MOVE(TstartFrm)

    // The program's current time (days since 30/12/1899), set once by the
    // checks and never advanced.
    double interntetTime = 0;

    // The Persian-fonts help hot spot on the picture.
    qui::HotSpot *Label1;
    // The user-code prompt, shown when no usable code is stored.
    QWidget *codePanel;
    QLabel *Label2;      // the prompt
    QLineEdit *Edit1;    // the code
    QPushButton *Button1; // sign in
    QLabel *Label3;      // why the code is asked again

    enum class Outcome { Passed, Ended };
    enum class SignInResult { SignedIn, UnknownCode, Refused };

    // The show handler: the checks, then the sign-in.
    void FormShow();
    // Every check in order; Ended when one of them ended the program.
    Outcome runChecks();

    // The checks one by one (each ends the program itself where it must).
    void checkScreenSize();
    void checkLanguage();
    Outcome checkInternet();
    Outcome showStartNotices();
    Outcome checkMaintenanceStop();
    Outcome fixCurrentTime();
    Outcome checkVersion();
    void loadCompanyList();

    // The SNTP hosts of the TimeServer table, in order.
    QStringList timeServerHosts();
    // The server's clock through the server-clock connection; raises on failure.
    double serverTime();

    // The stored code when it is usable, else the prompt.
    void beginSignIn();
    // Reads the user's accounts row; on success the user fields of the main
    // window are filled and the connections carry the code.
    SignInResult signIn(const QString &code);
    // Date and version panels, the stored code, and the window closes.
    void finishSignIn();
    // The sign-in button, and Enter in the code box (taken there, so that the
    // dialog's default button does not sign in a second time).
    void Button1Click();
    void askForCode(const QString &reason);

    // The Persian-fonts help guide.
    void FarsiSettingHelp();

    // The data-path switch (F2) and the connections that follow it, for
    // every key that reaches the window.
    void FormKeyDown(int key);

    // Shows the fonts window with the system's language name; empty until
    // the fonts window exists.
    std::function<void(const QString &languageName)> showFontsWindow;

    // The text after a refused or unknown code, and the format rule.
    static QString unknownCodeText();
    static QString badCodeText();
    static QString promptText();
    // The error box when the sign-in request failed for another reason (the
    // server's own error, a lost connection); the request's message follows.
    static QString signInFailedText();

    // The window's picture at `ratio`, as its first paint draws it when the
    // one started by the constructor (on a worker, at the primary screen's
    // pixel ratio) does not fit.
    QPixmap paintPictureInPlace(qreal ratio) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void advanceSplash(const QString &text);
    // Closes the window through one of its own ways out (signed in, or a
    // check that ended the program).
    void leave(int result);
    QEvent *m_previewed = nullptr;
    QString m_signedInCode;
    bool m_leaving = false;   // the window is closing through leave()
    bool m_signingIn = false; // a sign-in request is under way
    QPixmap m_picture;        // drawn once: the window repaints over its fields
    std::unique_ptr<PictureJob> m_pictureJob;
};
