// The support request against the real server: the contact boxes from the
// account, the checks, the stored request with its tracking code, the e-mail
// page and the SMS in the outbox, and failures.
#include "accountfixture.h"

#include "client/core/chatfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/msgfrm.h"
#include "common/servermethods1client.h"
#include "platform/sys/buildinfo.h"
#include "platform/sys/connectivity.h"
#include "platform/ui/hotspot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

using namespace accounttest;

namespace {

// kDonePrefix ends just before the tracking code and kKeepCode is the line after it; together they
// frame the code in the success message.
const QString kDonePrefix = QStringLiteral("،پیام شما با موفقیت ثبت شد\r\nدر صورت نیاز همکاران ما نتیجه را به شما اطلاع خواهند داد.\r\n\r\nکد پیگیری: ");
const QString kKeepCode = QStringLiteral("از این کد برای پیگیری های بعدی استفاده نمایید.");

// The HTML is written to a temporary file and handed to a python3 helper whose standard output is
// parsed as JSON. An empty object comes back if the file cannot be opened or the JSON is not an
// object.
QJsonObject readMail(const QString &html)
{
    const QString path = ClientTestEnv::instance().tempDir() + QStringLiteral("/mail.html");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    file.write(html.toUtf8());
    file.close();
    QProcess p;
    p.start(QStringLiteral("python3"), {QStringLiteral(QUARVEL_READMAIL), path});
    // A run that times out after 30 s, fails to start or exits nonzero is recorded as a non-fatal
    // failure with its stderr, and the caller's lookups then find nothing.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

int storedRequests()
{
    // The count of rows in the message table, used to prove that a refused or failed send stored
    // nothing.
    return int(rows(QStringLiteral("select id from message")).size());
}

class RequestWindow : public ::testing::Test
{
protected:
    // Each test starts with an empty outbox and message table, fixed support settings, the demo
    // user signed in, and an empty memo and message log, so counts start at zero.
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        clearOutbox();
        env->database().exec(QStringLiteral("delete from message"));
        env->setSetting(QStringLiteral("Support/Recipients"), QStringLiteral("support@quarvel.example"));
        env->setSetting(QStringLiteral("Support/FromName"), QStringLiteral("Tessavar"));
        env->setSetting(QStringLiteral("Support/FromAddress"), QStringLiteral("noreply@quarvel.example"));
        env->setSetting(QStringLiteral("Support/WebSite"), QStringLiteral("https://quarvel.example"));
        // If sign-in fails the test stops here, because every check below depends on the demo
        // account.
        ASSERT_TRUE(env->signIn(ClientTestEnv::demoUserCode()));
        msgFrm->Memo1->clear();
        env->messages().clear();
    }
    void TearDown() override
    {
        // Pending visibility waits are cancelled and windows are hidden before the connectivity
        // override is lifted. Processing events then lets the hides take effect before the next
        // test.
        cancelWaits();
        msgFrm->hide();
        chatFrm->hide();
        qsys::setConnectedOverride(std::nullopt);
        QCoreApplication::processEvents();
    }
    ClientTestEnv *env = nullptr;
};

TEST_F(RequestWindow, TheContactBoxesComeFromTheAccountReadOnly)
{
    EXPECT_EQ(msgFrm->windowTitle(), QStringLiteral("پیام به پشتیبانی"));
    EXPECT_EQ(msgFrm->size(), QSize(480, 721));
    const Account a = demoAccount();
    EXPECT_EQ(msgFrm->Edit1->text(), a.name + QLatin1Char(' ') + a.family);
    EXPECT_EQ(msgFrm->Edit2->text(), a.tel);
    EXPECT_EQ(msgFrm->Edit3->text(), a.email);
    // All three contact boxes must be both read-only and disabled.
    for (QLineEdit *box : {msgFrm->Edit1, msgFrm->Edit2, msgFrm->Edit3}) {
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_FALSE(box->isEnabled());
    }
}

TEST_F(RequestWindow, ARequestIsStoredUnderItsCodeMailedToSupportAndTextedToTheUser)
{
    // Markup, an ampersand, quotes, dollar marks and a newline are typed to show that each is
    // stored, mailed and shown unchanged.
    const QString typed = QStringLiteral("کمک <b>لازم</b> & \"فوری\" $code $NAME\nخط دوم");
    // Stored with Arabic yeh and keheh.
    const QString stored = QString(typed).replace(QChar(0x06CC), QChar(0x064A)).replace(QChar(0x06A9), QChar(0x0643));
    msgFrm->show();
    msgFrm->Memo1->setFocus();
    // The text is typed as keystrokes, with Return between the two lines, so it passes through the
    // memo's own key handling.
    typeText(msgFrm->Memo1, QStringLiteral("کمک <b>لازم</b> & \"فوری\" $code $NAME"));
    QTest::keyClick(msgFrm->Memo1, Qt::Key_Return);
    typeText(msgFrm->Memo1, QStringLiteral("خط دوم"));
    ASSERT_EQ(msgFrm->Memo1->toPlainText(), typed);
    // Clicking Label2 sends the request.
    QTest::mouseClick(msgFrm->Label2, Qt::LeftButton);

    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Information);
    // The code is captured between the prefix and the CRLF before the keep-the-code line, which
    // must end the message.
    const QRegularExpressionMatch done =
        QRegularExpression(QRegularExpression::escape(kDonePrefix) + QStringLiteral("(.*)\r\n")
                           + QRegularExpression::escape(kKeepCode) + QStringLiteral("$"))
            .match(env->messages().last().text);
    ASSERT_TRUE(done.hasMatch()) << env->messages().last().text.toStdString();
    const QString code = done.captured(1);
    // Eight characters of the digits 1 to 9 and the capital letters.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[1-9A-Z]{8}$")).match(code).hasMatch()) << code.toStdString();
    // The window keeps the same code for later use.
    EXPECT_EQ(code, msgFrm->lastCode());

    const Account a = demoAccount();
    const QList<QStringList> requests =
        rows(QStringLiteral("select name, tel, email, message, date, code, version, order_id from message"));
    ASSERT_EQ(requests.size(), 1);
    // The order_id column holds the demo user's code, the version column holds the build-info
    // string, and the date is today's Persian date.
    EXPECT_EQ(requests.at(0), (QStringList{a.name + QLatin1Char(' ') + a.family, a.tel, a.email, stored, persianToday(),
                                           code, qsys::GetBuildInfoAsString(), ClientTestEnv::demoUserCode()}));
    // After sending, the memo holds the normalised text rather than what was typed.
    EXPECT_EQ(msgFrm->Memo1->toPlainText(), stored); // written back and kept
    EXPECT_FALSE(msgFrm->isVisible());

    const QList<OutboxRow> mail = outbox(QStringLiteral("email"));
    ASSERT_EQ(mail.size(), 1);
    EXPECT_EQ(mail.at(0).recipient, QStringLiteral("support@quarvel.example"));
    EXPECT_EQ(mail.at(0).subject, QStringLiteral("درخواست پشتیبانی ") + code);
    EXPECT_TRUE(mail.at(0).html);
    const QJsonObject page = readMail(mail.at(0).body);
    EXPECT_EQ(page.value(QStringLiteral("heading")).toString(), QStringLiteral("کد درخواست #") + code);
    const QJsonArray cells = page.value(QStringLiteral("rows")).toArray();
    QStringList values;
    // Each mail row is a pair whose second cell is the value, so only the values are compared.
    for (const QJsonValue &row : cells)
        values.append(row.toArray().at(1).toString());
    // Every value as typed: the mark "$code" in the message stays.
    EXPECT_EQ(values, (QStringList{a.name + QLatin1Char(' ') + a.family, persianToday(), a.tel, a.email,
                                   ClientTestEnv::demoUserCode(), stored}));
    EXPECT_EQ(page.value(QStringLiteral("links")).toArray().at(0).toString(), QStringLiteral("https://quarvel.example"));

    const QList<OutboxRow> sms = outbox(QStringLiteral("sms"));
    ASSERT_EQ(sms.size(), 1);
    EXPECT_EQ(sms.at(0).templateName, QStringLiteral("simple"));
    EXPECT_EQ(sms.at(0).recipient, a.tel);
    // The SMS is a shorter success text followed by the code, the keep-the-code line, and the
    // FromName setting followed by a fixed word.
    EXPECT_EQ(sms.at(0).body, QStringLiteral("،پیام شما با موفقیت ثبت شد\r\nکد پیگیری: ") + code + QStringLiteral("\r\n")
                                  + kKeepCode + QStringLiteral("\r\nTessavar سهام"));
}

TEST_F(RequestWindow, TheSendChecksEachRuleInTurn)
{
    const struct
    {
        const char *tel;
        const char *email;
        const char *request;
        bool online;
        QString message;
    } cases[] = {
        {"09120000000", "demo@quarvel.example", "", true, QStringLiteral("لطفا کلیه اطلاعات خواسته شده را بطور کامل تکمیل فرمایید.")},
        {"", "demo@quarvel.example", "کمک", true, QStringLiteral("لطفا کلیه اطلاعات خواسته شده را بطور کامل تکمیل فرمایید.")},
        {"0912000000", "demo@quarvel.example", "کمک", true,
         QStringLiteral("ساختار شماره تلفن اشتباه است، اصلاح بفرمایید.\r\nاطلاعات صحیح تماس برای ارسال اطلاعات مورد نیاز شما لازم خواهد بود.")},
        {"09 12000000", "demo@quarvel.example", "کمک", true,
         QStringLiteral("ساختار شماره تلفن اشتباه است، اصلاح بفرمایید.\r\nاطلاعات صحیح تماس برای ارسال اطلاعات مورد نیاز شما لازم خواهد بود.")},
        {"09120000000", "demo@www.quarvel.example", "کمک", true,
         QStringLiteral("ساختار پست الکترونیک اشتباه است، اصلاح بفرمایید.\r\nاطلاعات صحیح تماس برای ارسال اطلاعات مورد نیاز شما لازم خواهد بود.")},
        {"09120000000", "demo@quarvel.example", "کمک", false, QStringLiteral("ارتباط اینترنتی برقرار نیست، بررسی بفرمایید.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message.left(20).toStdString() + " " + c.tel + " " + c.email);
        env->messages().clear();
        // The checks read the boxes, so the account values are set and then copied into the boxes
        // by fillContacts.
        mainFrm->u_tel = QString::fromLatin1(c.tel);
        mainFrm->u_mail = QString::fromLatin1(c.email);
        msgFrm->fillContacts();
        msgFrm->Memo1->setPlainText(QString::fromUtf8(c.request));
        msgFrm->show();
        // The connectivity override covers only the click and is lifted right after it.
        qsys::setConnectedOverride(c.online);
        QTest::mouseClick(msgFrm->Label2, Qt::LeftButton);
        qsys::setConnectedOverride(std::nullopt);
        ASSERT_EQ(env->messages().count(), 1) << env->messages().texts().join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
        EXPECT_EQ(env->messages().last().text, c.message);
        EXPECT_TRUE(msgFrm->isVisible());
        // A refused request leaves the memo exactly as set; even its keheh letters are not
        // normalised.
        EXPECT_EQ(msgFrm->Memo1->toPlainText(), QString::fromUtf8(c.request));
    }
    EXPECT_EQ(storedRequests(), 0);
    EXPECT_TRUE(outbox(QStringLiteral("email")).isEmpty());
}

TEST_F(RequestWindow, AnE_mailOrSmsThatDoesNotGoStillGivesTheTrackingCode)
{
    // The server takes mail only for its support recipients, and a simple SMS
    // only for the number on record.
    env->setSetting(QStringLiteral("Support/Recipients"), QStringLiteral("someone@elsewhere.example"));
    // A number other than the one on record makes the server refuse the simple SMS.
    mainFrm->u_tel = QStringLiteral("09351112233");
    msgFrm->fillContacts();
    msgFrm->Memo1->setPlainText(QStringLiteral("درخواست"));
    msgFrm->show();
    QTest::mouseClick(msgFrm->Label2, Qt::LeftButton);
    ASSERT_EQ(env->messages().count(), 1);
    // The request is still stored, and the user still gets the success text with the code.
    EXPECT_TRUE(env->messages().last().text.startsWith(kDonePrefix + msgFrm->lastCode()));
    EXPECT_EQ(storedRequests(), 1);
    EXPECT_TRUE(outbox(QStringLiteral("email")).isEmpty());
    EXPECT_TRUE(outbox(QStringLiteral("sms")).isEmpty());
    // The server connection is closed after the send.
    EXPECT_FALSE(DmServer->SQLConnection1.isConnected());
    EXPECT_FALSE(msgFrm->isVisible());
}

TEST_F(RequestWindow, AFailingInsertGoesOnAndTheTextStays)
{
    msgFrm->Memo1->setPlainText(QStringLiteral("متن درخواست"));
    msgFrm->show();
    const QString code = mainFrm->u_order_id;
    // Label2Click is called directly so the server's refusal reaches the test as an
    // EServerMethodError.
    mainFrm->u_order_id = QStringLiteral("K7PQ2RTA"); // the server refuses another user's code
    EXPECT_THROW(msgFrm->Label2Click(), EServerMethodError);
    // The real code is restored so later steps and tests run as the demo user.
    mainFrm->u_order_id = code;
    EXPECT_EQ(msgFrm->Memo1->toPlainText(), QStringLiteral("متن درخواست").replace(QChar(0x06CC), QChar(0x064A)));
    EXPECT_TRUE(msgFrm->isVisible());
    // The connection is closed and nothing is stored, sent or shown even though the call threw.
    EXPECT_FALSE(DmServer->SQLConnection1.isConnected());
    EXPECT_EQ(storedRequests(), 0);
    EXPECT_TRUE(outbox(QStringLiteral("email")).isEmpty());
    EXPECT_EQ(env->messages().count(), 0);

    // A caret cannot travel: a clear message, the text stays, nothing is sent.
    msgFrm->Memo1->setPlainText(QStringLiteral("a^b"));
    QTest::mouseClick(msgFrm->Label2, Qt::LeftButton);
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_TRUE(env->messages().last().text.startsWith(QStringLiteral("نویسه ^ در متن مجاز نیست")));
    EXPECT_EQ(msgFrm->Memo1->toPlainText(), QStringLiteral("a^b"));
    EXPECT_EQ(storedRequests(), 0);
}

TEST_F(RequestWindow, TheChatOpensItAndEscOrItsCloseSpotClosesIt)
{
    chatFrm->show();
    bool shown = false;
    // The callback runs once the request window becomes visible, while the click is still being
    // processed, and presses Esc there.
    whenVisible(msgFrm, [&shown] {
        shown = true;
        QTest::keyClick(msgFrm->Memo1, Qt::Key_Escape);
    });
    QTest::mouseClick(chatFrm->Button4, Qt::LeftButton);
    EXPECT_TRUE(shown);
    EXPECT_FALSE(msgFrm->isVisible());
    msgFrm->show();
    // Label12 is the close spot; clicking it hides the window as Esc did.
    QTest::mouseClick(msgFrm->Label12, Qt::LeftButton);
    EXPECT_FALSE(msgFrm->isVisible());
}

} // namespace
