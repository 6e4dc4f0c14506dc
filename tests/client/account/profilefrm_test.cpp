// The account window and the verification window against the real server:
// the record shown, the mobile number's way from pending to proven to saved,
// the checks of the save, the change questions, the keys, and failures.
#include "accountfixture.h"

#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/msgfrm.h"
#include "client/core/profilefrm.h"
#include "client/core/verifyfrm.h"
#include "common/servermethods1client.h"
#include "platform/sys/connectivity.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/waitbox.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace accounttest;

namespace {

// The expected message texts, compared whole against what the window reports. A test expects kFill
// for an empty box, kBadMobile for a malformed number, kBadEmail for a malformed address,
// kVerifyFirst for an unproven number at save, and kNoInternet when offline.
const QString kFill = QStringLiteral("لطفا کلیه اطلاعات خواسته شده را بطور کامل تکمیل فرمایید.\r\nاطلاعات صحیح تماس برای ارسال اطلاعات مورد نیاز شما لازم خواهد بود.");
const QString kBadMobile = QStringLiteral("ساختار شماره تلفن اشتباه است، اصلاح بفرمایید.\r\nاطلاعات صحیح تماس برای ارسال اطلاعات مورد نیاز شما لازم خواهد بود.");
const QString kBadEmail = QStringLiteral("ساختار پست الکترونیک اشتباه است، اصلاح بفرمایید.");
const QString kVerifyFirst = QStringLiteral("لطفا بررسی و صحت سنجی شماره همراه را انجام دهید.\r\nاطلاعات صحیح تماس برای ارسال اطلاعات مورد نیاز شما لازم خواهد بود.");
const QString kNoInternet = QStringLiteral("ارتباط اینترنتی برقرار نیست، بررسی بفرمایید.");
const QString kSaved = QStringLiteral("اطلاعات با موفقیت ثبت شد.");
const QString kVerified = QStringLiteral("شماره همراه شما تایید و با موفقیت ثبت شد.");
const QString kWrongCode = QStringLiteral("کد وارد شده اشتباه می باشد. شماره همراه وارد شده قابل تایید نیست.");
// kMobileQuestion and kEmailQuestion are the yes/no questions counted with countContaining when a
// proven value is changed and saved without leaving its box; queueYesNo supplies the answer.
const QString kMobileQuestion = QStringLiteral("شماره تلفن همراه شما قبلا تایید شده است، در صورت تغییر آن مجددا باید عملیات بررسی صورت گیرد. آیا از تغییر شماره تلفن همراه خود مطمئن هستید؟");
const QString kEmailQuestion = QStringLiteral("ایمیل شما قبلا تایید شده است، در صورت تغییر آن مجددا باید عملیات بررسی صورت گیرد. آیا از تغییر ایمیل خود مطمئن هستید؟");

// Each test starts from the demo account, signed in, with an empty outbox and an empty message
// list, so every outbox row and message a test counts comes from that test.
class ProfileWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        clearOutbox();
        setAccount(demoAccount());
        // Signing in can fail, so it is asserted; the messages are cleared after it so that
        // nothing the sign-in adds is counted later.
        ASSERT_TRUE(env->signIn(ClientTestEnv::demoUserCode()));
        env->messages().clear();
    }
    void TearDown() override
    {
        cancelWaits();
        if (verifyFrm->isVisible())
            verifyFrm->reject();
        profileFrm->hide();
        // Hands connectivity back to the real check after a case that forced it on or off.
        // processEvents then lets the hide and reject take effect before the next test.
        qsys::setConnectedOverride(std::nullopt);
        QCoreApplication::processEvents();
    }

    // Shows the window (its show handler reads the record) and makes it the
    // active one, so that leaving a box is a real focus change.
    void open()
    {
        profileFrm->show();
        profileFrm->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(profileFrm));
        // Cleared after the show, so a test counts only the messages its own steps raise.
        env->messages().clear();
    }
    // Empties the box with select-all and Delete rather than setText, so the box gets key input
    // the way it would from a user.
    static void type(QLineEdit *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        typeText(box, text);
    }
    // Typing and then leaving the box for the next one.
    static void typeAndLeave(QLineEdit *box, const QString &text)
    {
        type(box, text);
        // It is this focus change that turns a changed proven value into a pending one, as the
        // leaveBox cases check.
        QTest::keyClick(box, Qt::Key_Tab);
    }
    // Label2 is the save spot. It is clicked rather than called, which keeps focus where the user
    // left it.
    static void save() { QTest::mouseClick(profileFrm->Label2, Qt::LeftButton); }

    // Clicks the send-code button and, once the verification window is up,
    // types `code(sent)` into it and confirms (then cancels if it stays open).
    void verifyWith(const std::function<QString(const QString &sent)> &code, bool cancelAfter = false)
    {
        // The callback is registered before the click because the verification window runs
        // modally. The click at the end returns only after that window closes, so the typing has
        // to run from inside it.
        whenVisible(verifyFrm, [code, cancelAfter] {
            // sentCode looks up the code sent to the number now in the mobile box. The caller's
            // lambda can pass that code back, alter it, or ignore it.
            typeText(verifyFrm->Edit1, code(sentCode(profileFrm->Edit4->text())));
            QTest::mouseClick(verifyFrm->Label2, Qt::LeftButton);
            if (cancelAfter && verifyFrm->isVisible())
                QTest::mouseClick(verifyFrm->Label1, Qt::LeftButton);
        });
        QTest::mouseClick(profileFrm->AdvGlowButton2, Qt::LeftButton);
    }

    // Points to the shared environment singleton, which holds the message list and the database;
    // the fixture does not own it.
    ClientTestEnv *env = nullptr;
};

// Five flag pairs are shown in turn, including an empty flag and a "2". The window is hidden
// between cases, so each show reads the record again.
TEST_F(ProfileWindow, ShowsTheRecordAndDerivesThePendingStatesFromItsFlags)
{
    const struct
    {
        const char *emailVerified;
        const char *phoneVerified;
    } cases[] = {{"1", "1"}, {"0", "1"}, {"1", "0"}, {"0", "0"}, {"", "2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.emailVerified) + "/" + c.phoneVerified);
        Account a{QStringLiteral("سارا"), QStringLiteral("رضایی"), QStringLiteral("09351112233"),
                  QStringLiteral("sara@mail.example"), QString::fromLatin1(c.emailVerified),
                  QString::fromLatin1(c.phoneVerified)};
        setAccount(a);
        profileFrm->show();
        EXPECT_EQ(profileFrm->windowTitle(), QStringLiteral("مشخصات کاربری"));
        EXPECT_EQ(profileFrm->Edit1->text(), ClientTestEnv::demoUserCode());
        EXPECT_TRUE(profileFrm->Edit1->isReadOnly());
        EXPECT_EQ(profileFrm->Edit2->text(), a.name);
        EXPECT_EQ(profileFrm->Edit3->text(), a.family);
        EXPECT_EQ(profileFrm->Edit4->text(), a.tel);
        EXPECT_EQ(profileFrm->Edit5->text(), a.email);
        EXPECT_EQ(profileFrm->main_phone, a.tel);
        EXPECT_EQ(profileFrm->main_email, a.email);
        // Only "1" counts as set.
        const bool phone = a.phoneVerified == QLatin1String("1");
        const bool mail = a.emailVerified == QLatin1String("1");
        EXPECT_EQ(profileFrm->phone_verified, phone);
        EXPECT_EQ(profileFrm->mail_verified, mail);
        // Straight after a show, the mobile is pending exactly when phone_verified is false, and
        // the send-code button AdvGlowButton2 is enabled only then. For example, flags "1"/"0"
        // give mail_verified true, phone_verified false, the mobile pending and the button
        // enabled.
        EXPECT_EQ(profileFrm->mobilePending(), !phone);
        EXPECT_EQ(profileFrm->AdvGlowButton2->isEnabled(), !phone);
        EXPECT_EQ(profileFrm->emailPending(), !mail);
        profileFrm->hide();
    }
}

TEST_F(ProfileWindow, APendingNumberIsSentACodeProvenAndThenSavedWithTheOtherFields)
{
    setAccount({demoAccount().name, demoAccount().family, QStringLiteral("09120000000"),
                QStringLiteral("demo@quarvel.example"), QStringLiteral("1"), QStringLiteral("0")});
    open();
    ASSERT_TRUE(profileFrm->mobilePending());
    const QString number = QStringLiteral("09351234567");
    type(profileFrm->Edit4, number);

    // The identity lambda returns exactly the sent code, so this runs the accepting path.
    verifyWith([](const QString &sent) { return sent; });

    // The SMS: the verification template, to the typed number, the six-digit code.
    const QList<OutboxRow> sms = outbox(QStringLiteral("sms"));
    ASSERT_EQ(sms.size(), 1);
    EXPECT_EQ(sms.at(0).recipient, number);
    EXPECT_EQ(sms.at(0).templateName, QStringLiteral("verify_tel"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(sms.at(0).body).hasMatch()) << sms.at(0).body.toStdString();
    // The code the verification window holds is the one in the outbox, so the client's check and
    // the sent SMS agree.
    EXPECT_EQ(sms.at(0).body, verifyFrm->phone_verify_code);
    EXPECT_FALSE(verifyFrm->isVisible());
    // Proven and stored at once, before any save.
    EXPECT_EQ(env->messages().texts(), QStringList{kVerified});
    EXPECT_EQ(account().tel, number);
    EXPECT_EQ(account().phoneVerified, QStringLiteral("1"));
    EXPECT_FALSE(profileFrm->mobilePending());
    EXPECT_TRUE(profileFrm->phone_verified);
    EXPECT_EQ(profileFrm->main_phone, number);
    // The main window and the support request's phone box (msgFrm->Edit2) also take the new number
    // at once.
    EXPECT_EQ(mainFrm->u_tel, number);
    EXPECT_EQ(msgFrm->Edit2->text(), number);
    // No wait box is left active after the send and the proof.
    EXPECT_EQ(qui::activeHandle(), nullptr);

    // Then the save, with Persian yeh and keheh in the names.
    env->messages().clear();
    // The record is expected to hold Arabic yeh (U+064A) and kaf (U+0643), so the save maps the
    // Persian letters before writing.
    type(profileFrm->Edit2, QStringLiteral("یکتا"));
    type(profileFrm->Edit3, QStringLiteral("کریمی"));
    save();
    EXPECT_EQ(env->messages().texts(), QStringList{kSaved});
    const Account stored = account();
    EXPECT_EQ(stored.name, QStringLiteral("\u064A\u0643\u062A\u0627"));            // يكتا
    EXPECT_EQ(stored.family, QStringLiteral("\u0643\u0631\u064A\u0645\u064A"));    // كريمي
    EXPECT_EQ(stored.tel, number);
    EXPECT_EQ(stored.phoneVerified, QStringLiteral("1"));
    EXPECT_EQ(stored.emailVerified, QStringLiteral("1"));
    EXPECT_EQ(profileFrm->Edit2->text(), stored.name); // written back into the box
    EXPECT_FALSE(profileFrm->isVisible());
    EXPECT_EQ(mainFrm->u_name, stored.name);
    EXPECT_EQ(mainFrm->u_family, stored.family);
    // The support request's boxes follow the save.
    EXPECT_EQ(msgFrm->Edit1->text(), stored.name + QLatin1Char(' ') + stored.family);
    EXPECT_EQ(msgFrm->Edit3->text(), stored.email);
    // The support request's name box is also disabled.
    EXPECT_FALSE(msgFrm->Edit1->isEnabled());

    // Shown again, everything comes from the record.
    profileFrm->show();
    EXPECT_EQ(profileFrm->Edit2->text(), stored.name);
    EXPECT_FALSE(profileFrm->mobilePending());
}

// The verification window is run directly with exec and a planted phone_verify_code, so no server
// is involved. phone_verified is set true first, to see whether a wrong code clears it.
TEST_F(ProfileWindow, TheCodeIsComparedInUpperCaseUntrimmed)
{
    const struct
    {
        const char *name;
        const char *sent;
        const char *typed;
        bool accepted;
    } cases[] = {
        {"the same", "123456", "123456", true},
        {"lower case", "AB12CD", "ab12cd", true},
        {"a leading blank", "123456", " 123456", false},
        {"another code", "123456", "123457", false},
        {"blank only: nothing happens", "123456", "   ", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        env->messages().clear();
        verifyFrm->phone_verify_code = QString::fromLatin1(c.sent);
        profileFrm->phone_verified = true;
        int result = -1;
        whenVisible(verifyFrm, [&c] {
            typeText(verifyFrm->Edit1, QString::fromLatin1(c.typed));
            // Every change turns the text to upper case with the caret at the end.
            EXPECT_EQ(verifyFrm->Edit1->text(), QString::fromLatin1(c.typed).toUpper());
            EXPECT_EQ(verifyFrm->Edit1->cursorPosition(), int(qstrlen(c.typed)));
            QTest::mouseClick(verifyFrm->Label2, Qt::LeftButton);
            if (verifyFrm->isVisible())
                QTest::keyClick(verifyFrm->Edit1, Qt::Key_Escape);
        });
        // Stale text is put in the box before exec. The check that the box afterwards holds just
        // the typed text, upper-cased, shows that the window empties the box when it opens.
        verifyFrm->Edit1->setText(QStringLiteral("left from before"));
        result = verifyFrm->exec();
        // For example, sent "AB12CD" and typed "ab12cd" shows as "AB12CD" and is accepted, while "
        // 123456" keeps its blank and fails.
        EXPECT_EQ(result == TverifyFrm::VerifiedResult, c.accepted);
        // A box of blanks is neither accepted nor reported: there is no message and phone_verified
        // keeps its value. The Esc in the callback then closes the window.
        const bool blank = QString::fromLatin1(c.typed).trimmed().isEmpty();
        if (c.accepted || blank) {
            EXPECT_EQ(env->messages().count(), 0);
            EXPECT_TRUE(profileFrm->phone_verified);
        } else {
            EXPECT_EQ(env->messages().texts(), QStringList{kWrongCode});
            EXPECT_FALSE(profileFrm->phone_verified);
        }
    }
}

TEST_F(ProfileWindow, AWrongCodeKeepsTheWindowOpenAndACancelledOneLeavesTheNumberUnproven)
{
    setAccount({demoAccount().name, demoAccount().family, QStringLiteral("09120000000"),
                QStringLiteral("demo@quarvel.example"), QStringLiteral("1"), QStringLiteral("0")});
    open();
    bool stayedOpen = false;
    whenVisible(verifyFrm, [&stayedOpen] {
        const QString right = sentCode(profileFrm->Edit4->text());
        // The typed code can never equal the sent one: it is "111111" when the sent code is
        // "000000", and "000000" otherwise.
        typeText(verifyFrm->Edit1, right == QLatin1String("000000") ? QStringLiteral("111111")
                                                                            : QStringLiteral("000000"));
        QTest::mouseClick(verifyFrm->Label2, Qt::LeftButton);
        // Read right after the confirm click, before the cancel click closes the window.
        stayedOpen = verifyFrm->isVisible();
        QTest::mouseClick(verifyFrm->Label1, Qt::LeftButton);
    });
    QTest::mouseClick(profileFrm->AdvGlowButton2, Qt::LeftButton);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(env->messages().texts(), QStringList{kWrongCode});
    EXPECT_FALSE(profileFrm->phone_verified);
    EXPECT_TRUE(profileFrm->mobilePending());
    // The stored flag stays "0", so the save that follows is refused with kVerifyFirst and the
    // window stays open.
    EXPECT_EQ(account().phoneVerified, QStringLiteral("0"));
    // A save then asks for the verification.
    env->messages().clear();
    save();
    EXPECT_EQ(env->messages().texts(), QStringList{kVerifyFirst});
    EXPECT_TRUE(profileFrm->isVisible());
}

TEST_F(ProfileWindow, AFailingSmsStillOpensTheVerificationWindow)
{
    setAccount({demoAccount().name, demoAccount().family, QStringLiteral("09120000000"),
                QStringLiteral("demo@quarvel.example"), QStringLiteral("1"), QStringLiteral("0")});
    // The server refuses a further verification SMS this hour.
    fillVerificationQuota(10);
    open();
    bool opened = false;
    whenVisible(verifyFrm, [&opened] {
        opened = true;
        // The wait box is gone before the code is asked for.
        EXPECT_EQ(qui::activeHandle(), nullptr);
        QTest::keyClick(verifyFrm->Edit1, Qt::Key_Escape);
    });
    QTest::mouseClick(profileFrm->AdvGlowButton2, Qt::LeftButton);
    EXPECT_TRUE(opened);
    EXPECT_EQ(env->messages().count(), 0);
    EXPECT_EQ(sentCode(QStringLiteral("09120000000")), QString());
    EXPECT_FALSE(profileFrm->phone_verified);
    EXPECT_FALSE(DmServer->SQLConnection1.isConnected());
}

TEST_F(ProfileWindow, TheServerKeepsANumberUnprovenThatGotNoRecentCode)
{
    setAccount({demoAccount().name, demoAccount().family, QStringLiteral("09120000000"),
                QStringLiteral("demo@quarvel.example"), QStringLiteral("1"), QStringLiteral("0")});
    const QString number = QStringLiteral("09357654321");
    // A code went to this number long ago; this hour's quota is spent, so the
    // new code does not go out.
    env->database().exec(QStringLiteral("insert into outbox (kind, order_id, recipient, template, body, created_unix) "
                                        "values ('sms', :id, :r, 'verify_tel', '111111', :t)"),
                         {{QStringLiteral("id"), ClientTestEnv::demoUserCode()},
                          {QStringLiteral("r"), number},
                          {QStringLiteral("t"), QDateTime::currentSecsSinceEpoch() - 3 * 3600}});
    fillVerificationQuota(10);
    open();
    type(profileFrm->Edit4, number);
    // The user somehow has the code the program drew.
    whenVisible(verifyFrm, [] {
        // phone_verify_code is the code the client drew. Typing it passes the window's own check,
        // so the refusal below can only come from the server.
        typeText(verifyFrm->Edit1, verifyFrm->phone_verify_code);
        QTest::mouseClick(verifyFrm->Label2, Qt::LeftButton);
    });
    QTest::mouseClick(profileFrm->AdvGlowButton2, Qt::LeftButton);
    EXPECT_FALSE(verifyFrm->isVisible());
    // The refusal is shown as an Error message, and the verification window has already closed.
    EXPECT_EQ(env->messages().texts(),
              QStringList{QStringLiteral("شماره همراه تایید نشد، لطفا دوباره کد تایید را دریافت و وارد کنید.")});
    EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
    // Stored, but unproven; the window says so too.
    EXPECT_EQ(account().tel, number);
    EXPECT_EQ(account().phoneVerified, QStringLiteral("0"));
    EXPECT_FALSE(profileFrm->phone_verified);
    EXPECT_TRUE(profileFrm->mobilePending());
    EXPECT_EQ(mainFrm->u_tel, number);
    EXPECT_EQ(qui::activeHandle(), nullptr);
    env->messages().clear();
    save();
    EXPECT_EQ(env->messages().texts(), QStringList{kVerifyFirst});
    EXPECT_TRUE(profileFrm->isVisible());
}

// Each malformed number is refused with one error before the verification window opens, and no SMS
// row is written. For example, "0912123456" has ten digits and "08121234567" does not start with
// 09; blanks, dashes, dots and exponents are also refused.
TEST_F(ProfileWindow, TheVerificationButtonChecksTheNumberFirst)
{
    setAccount({demoAccount().name, demoAccount().family, QStringLiteral("09120000000"),
                QStringLiteral("demo@quarvel.example"), QStringLiteral("1"), QStringLiteral("0")});
    open();
    const struct
    {
        const char *number;
        QString message;
    } cases[] = {
        {"", kFill},
        {"0912123456", kBadMobile},
        {"08121234567", kBadMobile},
        {"0912-234567", kBadMobile},
        {"09.1e+34567", kBadMobile},
        {"09 12345678", kBadMobile},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        env->messages().clear();
        // setText is used here; the check runs on whatever the box holds when the button is
        // clicked.
        profileFrm->Edit4->setText(QString::fromLatin1(c.number));
        QTest::mouseClick(profileFrm->AdvGlowButton2, Qt::LeftButton);
        ASSERT_EQ(env->messages().count(), 1);
        EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
        EXPECT_EQ(env->messages().last().text, c.message);
        EXPECT_FALSE(verifyFrm->isVisible());
    }
    EXPECT_TRUE(outbox(QStringLiteral("sms")).isEmpty());
}

// Each case breaks one rule while the other fields stay valid, so the single message shows which
// rule fired. Cases for every rule come earlier than the proof and online ones, whose values are
// otherwise valid.
TEST_F(ProfileWindow, TheSaveChecksEachRuleInTurn)
{
    const struct
    {
        const char *name;
        const char *family;
        const char *tel;
        const char *email;
        bool proven;
        bool online;
        QString message;
    } cases[] = {
        {"", "نمایشی", "09120000000", "demo@quarvel.example", true, true, kFill},
        {"کاربر", "", "09120000000", "demo@quarvel.example", true, true, kFill},
        {"کاربر", "نمایشی", "", "demo@quarvel.example", true, true, kFill},
        {"کاربر", "نمایشی", "09120000000", "", true, true, kFill},
        {"کاربر", "نمایشی", "0912000000", "demo@quarvel.example", true, true, kBadMobile},
        {"کاربر", "نمایشی", "09 12000000", "demo@quarvel.example", true, true, kBadMobile},
        {"کاربر", "نمایشی", "09120000000", "demo@quarvel", true, true, kBadEmail},
        {"کاربر", "نمایشی", "09120000000", "www.demo@quarvel.example", true, true, kBadEmail},
        {"کاربر", "نمایشی", "09120000000", "demo@quarvel.example", false, true, kVerifyFirst},
        {"کاربر", "نمایشی", "09120000000", "demo@quarvel.example", true, false, kNoInternet},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.left(20).toStdString() + " " + c.tel + " " + c.email);
        setAccount({demoAccount().name, demoAccount().family, QStringLiteral("09120000000"),
                    QStringLiteral("demo@quarvel.example"), QStringLiteral("1"), c.proven ? "1" : "0"});
        profileFrm->show();
        env->messages().clear();
        profileFrm->Edit2->setText(QString::fromUtf8(c.name));
        profileFrm->Edit3->setText(QString::fromUtf8(c.family));
        profileFrm->Edit4->setText(QString::fromLatin1(c.tel));
        profileFrm->Edit5->setText(QString::fromLatin1(c.email));
        // Forces the online check for this one save. It is reset before the assertions, since a
        // failing ASSERT would return early and leave it set.
        qsys::setConnectedOverride(c.online);
        save();
        qsys::setConnectedOverride(std::nullopt);
        ASSERT_EQ(env->messages().count(), 1);
        EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
        EXPECT_EQ(env->messages().last().text, c.message);
        // The window stays open with the typed values, nothing is stored.
        EXPECT_TRUE(profileFrm->isVisible());
        EXPECT_EQ(profileFrm->Edit5->text(), QString::fromLatin1(c.email));
        // The stored name and email are still the demo values, so no write reached the server.
        EXPECT_EQ(account().name, demoAccount().name);
        EXPECT_EQ(account().email, demoAccount().email);
        profileFrm->hide();
    }
}

TEST_F(ProfileWindow, AProvenNumberChangedInItsBoxAsksTheQuestionAndIsNeverSavedAsProven)
{
    const QString changed = QStringLiteral("09359998877");
    const struct
    {
        const char *name;
        bool leaveBox;   // Tab out of the mobile box before the save
        bool answerYes;  // to the change question
        bool questionAsked;
        QString telStored;
        QString flagStored;
        bool saved;
    } cases[] = {
        {"save from the box, Yes: stop and ask for the code", false, true, true, QStringLiteral("09120000000"),
         QStringLiteral("1"), false},
        {"save from the box, No: the stored number is saved", false, false, true, QStringLiteral("09120000000"),
         QStringLiteral("1"), true},
        {"left the box: pending, saved unproven", true, true, false, changed, QStringLiteral("0"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setAccount(demoAccount());
        ASSERT_TRUE(env->signIn(ClientTestEnv::demoUserCode()));
        open();
        ASSERT_FALSE(profileFrm->mobilePending());
        // Tabbing out marks the change pending at once. Staying in the box leaves it unpending
        // until the save, which then asks the question.
        if (c.leaveBox)
            typeAndLeave(profileFrm->Edit4, changed);
        else
            type(profileFrm->Edit4, changed);
        EXPECT_EQ(profileFrm->mobilePending(), c.leaveBox);
        // Supplies the answer to the next yes/no question, if one is asked.
        env->messages().queueYesNo(c.answerYes);
        save();
        // The save hot spot takes no focus (the question above shows that the
        // box was not left).
        if (!c.leaveBox && !c.saved) {
            EXPECT_EQ(profileFrm->focusWidget(), profileFrm->Edit4);
        }
        EXPECT_EQ(env->messages().countContaining(kMobileQuestion), c.questionAsked ? 1 : 0);
        const Account stored = account();
        EXPECT_EQ(stored.tel, c.telStored);
        EXPECT_EQ(stored.phoneVerified, c.flagStored);
        // The window closes only on a successful save. In the Yes case the save stops with
        // kVerifyFirst: the record keeps 09120000000 with flag "1", and the box keeps the typed
        // number, now pending. In the No case the old number is saved.
        EXPECT_EQ(profileFrm->isVisible(), !c.saved);
        if (c.saved) {
            EXPECT_EQ(env->messages().last().text, kSaved);
            EXPECT_EQ(mainFrm->u_tel, c.telStored);
        } else {
            EXPECT_EQ(env->messages().last().text, kVerifyFirst);
            EXPECT_EQ(profileFrm->Edit4->text(), changed);
            EXPECT_TRUE(profileFrm->mobilePending());
            EXPECT_EQ(mainFrm->u_tel, QStringLiteral("09120000000"));
        }
        profileFrm->hide();
    }
}

TEST_F(ProfileWindow, AChangedEmailIsStoredUnproven)
{
    const QString changed = QStringLiteral("new@mail.example");
    const struct
    {
        const char *name;
        bool leaveBox;
        bool answerYes;
        bool questionAsked;
        QString emailStored;
        QString flagStored;
    } cases[] = {
        {"left the box: pending", true, true, false, changed, QStringLiteral("0")},
        {"from the box, Yes", false, true, true, changed, QStringLiteral("0")},
        {"from the box, No: the stored address comes back", false, false, true, QStringLiteral("demo@quarvel.example"),
         QStringLiteral("1")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setAccount(demoAccount());
        open();
        if (c.leaveBox)
            typeAndLeave(profileFrm->Edit5, changed);
        else
            type(profileFrm->Edit5, changed);
        env->messages().queueYesNo(c.answerYes);
        save();
        EXPECT_EQ(env->messages().countContaining(kEmailQuestion), c.questionAsked ? 1 : 0);
        // Every case saves. A changed address is stored with flag "0", while No restores the
        // stored address and keeps flag "1".
        EXPECT_EQ(env->messages().last().text, kSaved);
        EXPECT_EQ(account().email, c.emailStored);
        EXPECT_EQ(account().emailVerified, c.flagStored);
        EXPECT_EQ(mainFrm->u_mail, c.emailStored);
        EXPECT_EQ(msgFrm->Edit3->text(), c.emailStored);
        // The mobile number was not touched and stays proven.
        EXPECT_EQ(account().phoneVerified, QStringLiteral("1"));
    }
}

TEST_F(ProfileWindow, AValueWithACaretIsRefusedWithAClearMessageAndNothingIsSent)
{
    open();
    type(profileFrm->Edit3, QStringLiteral("نمایشی^2"));
    // Counts AccountsSave calls before and after, proving that the caret is refused on the client
    // before any write.
    const int writes = serverCalls(QStringLiteral("AccountsSave"));
    save();
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
    // The message starts with the caret refusal text and names the field as "family".
    EXPECT_TRUE(env->messages().last().text.startsWith(QStringLiteral("نویسه ^ در متن مجاز نیست")))
        << env->messages().last().text.toStdString();
    EXPECT_TRUE(env->messages().last().text.contains(QStringLiteral("\"family\"")));
    EXPECT_EQ(serverCalls(QStringLiteral("AccountsSave")), writes);
    EXPECT_TRUE(profileFrm->isVisible());
    EXPECT_EQ(account().family, demoAccount().family);
    EXPECT_EQ(mainFrm->u_family, demoAccount().family);
    EXPECT_EQ(qui::activeHandle(), nullptr);
}

TEST_F(ProfileWindow, AFailingSaveGoesOnWithTheWindowOpenAndTheMainFieldsUnchanged)
{
    open();
    type(profileFrm->Edit2, QStringLiteral("تازه"));
    // The server refuses a write for another user's code.
    const QString code = mainFrm->u_order_id;
    mainFrm->u_order_id = QStringLiteral("K7PQ2RTA");
    EXPECT_THROW(profileFrm->Label2Click(), EServerMethodError);
    // The real code is restored before the other checks, so later steps and TearDown act for the
    // signed-in user.
    mainFrm->u_order_id = code;
    // After the throw, no wait box is active and the connection is closed. No message is shown,
    // and neither the main window nor the record changes.
    EXPECT_EQ(qui::activeHandle(), nullptr);
    EXPECT_FALSE(DmServer->SQLConnection1.isConnected());
    EXPECT_TRUE(profileFrm->isVisible());
    EXPECT_EQ(profileFrm->Edit2->text(), QStringLiteral("تازه"));
    EXPECT_EQ(mainFrm->u_name, demoAccount().name);
    EXPECT_EQ(account().name, demoAccount().name);
    EXPECT_EQ(env->messages().count(), 0);
}

TEST_F(ProfileWindow, AShowThatCannotReadTheRecordLeavesNoEarlierValuesBehind)
{
    profileFrm->show();
    // A first show fills the boxes, so the empty boxes after the failed show prove that the old
    // values were cleared.
    ASSERT_EQ(profileFrm->Edit4->text(), demoAccount().tel);
    profileFrm->hide();
    const QString code = mainFrm->u_order_id;
    mainFrm->u_order_id = QStringLiteral("K7PQ2RTA"); // the server refuses another user's record
    EXPECT_THROW(profileFrm->FormShow(), EServerMethodError);
    mainFrm->u_order_id = code;
    for (QLineEdit *box : {profileFrm->Edit2, profileFrm->Edit3, profileFrm->Edit4, profileFrm->Edit5})
        EXPECT_EQ(box->text(), QString()) << box->objectName().toStdString();
    EXPECT_FALSE(profileFrm->phone_verified);
    // Nothing can be saved from it.
    env->messages().clear();
    save();
    // With the boxes empty, the save stops at the first rule with kFill.
    EXPECT_EQ(env->messages().texts(), QStringList{kFill});
}

TEST_F(ProfileWindow, EscAndAltF4KeepTheWindowOpenItsCloseSpotAndCloseBoxClose)
{
    open();
    // Esc, Alt+F4 and Enter leave the window open. Only Label8, the close spot, and a close()
    // request close it, and neither saves.
    QTest::keyClick(profileFrm->Edit2, Qt::Key_Escape);
    EXPECT_TRUE(profileFrm->isVisible());
    QTest::keyClick(profileFrm->Edit2, Qt::Key_F4, Qt::AltModifier);
    EXPECT_TRUE(profileFrm->isVisible());
    // Enter in a box presses nothing.
    QTest::keyClick(profileFrm->Edit2, Qt::Key_Return);
    EXPECT_TRUE(profileFrm->isVisible());
    EXPECT_EQ(env->messages().count(), 0);
    QTest::mouseClick(profileFrm->Label8, Qt::LeftButton);
    EXPECT_FALSE(profileFrm->isVisible());
    open();
    // close() returns true, so this close is accepted, unlike Alt+F4.
    EXPECT_TRUE(profileFrm->close());
    EXPECT_FALSE(profileFrm->isVisible());
    EXPECT_EQ(account().name, demoAccount().name);
}

TEST_F(ProfileWindow, TheVerificationWindowClosesOnEscAndCancel)
{
    const struct
    {
        const char *name;
        std::function<void()> how;
    } cases[] = {
        {"Esc", [] { QTest::keyClick(verifyFrm->Edit1, Qt::Key_Escape); }},
        {"cancel", [] { QTest::mouseClick(verifyFrm->Label1, Qt::LeftButton); }},
        {"close request", [] { verifyFrm->close(); }},
    };
    // Each way of closing ends exec with a result other than VerifiedResult.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        verifyFrm->phone_verify_code = QStringLiteral("123456");
        whenVisible(verifyFrm, c.how);
        EXPECT_NE(verifyFrm->exec(), TverifyFrm::VerifiedResult);
        EXPECT_FALSE(verifyFrm->isVisible());
    }
    // The verification window has no title-bar close button, and its size is 500 by 214.
    EXPECT_FALSE(verifyFrm->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(verifyFrm->size(), QSize(500, 214));
}

TEST_F(ProfileWindow, TheMainWindowsAccountSpotOpensTheWindowUnlessUnavailable)
{
    bool shown = false;
    whenVisible(profileFrm, [&shown] {
        shown = true;
        QTest::mouseClick(profileFrm->Label8, Qt::LeftButton);
    });
    // Label1 is the main window's account spot; the callback closes the account window once it
    // shows.
    QTest::mouseClick(mainFrm->Label1, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(profileFrm->isVisible());

    // Once direct writes are marked unavailable, the same click must not show the window. The 50
    // ms wait gives a show the time to happen.
    mainFrm->markDirectWritesUnavailable();
    bool shownWhileUnavailable = false;
    whenVisible(profileFrm, [&shownWhileUnavailable] {
        shownWhileUnavailable = true;
        profileFrm->close();
    });
    QTest::mouseClick(mainFrm->Label1, Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_FALSE(shownWhileUnavailable);
    // Sets Label1 and Label5 available again with their captions, so later tests find the main
    // window as before.
    mainFrm->Label1->setAvailable(QStringLiteral("حساب کاربری"));
    mainFrm->Label5->setAvailable(QStringLiteral("ارسال تیکت"));
}

} // namespace
