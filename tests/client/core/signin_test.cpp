// The sign-in of the start window against the real server: the stored code,
// the prompt, codes the server does not know.
#include "clienttestenv.h"

#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/startfrm.h"
#include "client/core/usercodestore.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace {

// Every test starts with no recorded messages, empty user fields on the main window, and a hidden
// code prompt with an empty box. That way, any filled field or shown prompt comes from the test
// itself.
class SignIn : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        env->messages().clear();
        for (QString *field : {&mainFrm->u_name, &mainFrm->u_family, &mainFrm->u_order_id, &mainFrm->u_mail,
                               &mainFrm->u_tel})
            field->clear();
        startFrm->codePanel->hide();
        startFrm->Edit1->clear();
    }
    void TearDown() override
    {
        // Later tests expect the demo user.
        ASSERT_TRUE(env->signIn(ClientTestEnv::demoUserCode()));
        UserCodeStore::save(env->dataFolder(), ClientTestEnv::demoUserCode());
        startFrm->codePanel->hide();
    }
    // isHidden is used rather than isVisible because the start window is not on screen here.
    // isVisible would be false even for a shown panel, while isHidden reflects only whether the
    // panel itself was hidden.
    bool asked() const { return !startFrm->codePanel->isHidden(); }
    // A hidden label counts as no reason, so the no-file case compares equal to an empty string.
    QString reason() const { return startFrm->Label3->isHidden() ? QString() : startFrm->Label3->text(); }

    ClientTestEnv *env = nullptr;
};

} // namespace

TEST_F(SignIn, EnvironmentSignedTheDemoUserIn)
{
    // The environment's sign-in fills the user fields from the server and gives all three
    // connections the same user code. It also loads the company table and sets the internet time.
    ASSERT_TRUE(env->signIn(ClientTestEnv::demoUserCode()));
    EXPECT_EQ(mainFrm->u_order_id, ClientTestEnv::demoUserCode());
    EXPECT_EQ(mainFrm->u_tel, QStringLiteral("09120000000"));
    EXPECT_EQ(mainFrm->u_mail, QStringLiteral("demo@quarvel.example"));
    EXPECT_FALSE(mainFrm->u_name.isEmpty());
    EXPECT_FALSE(mainFrm->u_family.isEmpty());
    for (qremote::Connection *c : {&DmServer->SQLConnection, &DmServer->SQLConnection1, &DmServer->SQLConnection2})
        EXPECT_EQ(c->userCode(), ClientTestEnv::demoUserCode());
    EXPECT_TRUE(DmServer->companyCTbl.Active());
    EXPECT_EQ(DmServer->companyCTbl.FieldCount(), 19);
    EXPECT_GT(DmServer->companyCTbl.RecordCount(), 0);
    EXPECT_NE(startFrm->interntetTime, 0.0);
}

TEST_F(SignIn, StoredCodeSignsInWithoutAsking)
{
    // With a valid code stored, beginSignIn signs in without showing the prompt or any message.
    // The other connections take the code too.
    ASSERT_TRUE(UserCodeStore::save(env->dataFolder(), QStringLiteral("K7PQ2RTA")));
    startFrm->beginSignIn();
    EXPECT_FALSE(asked());
    EXPECT_EQ(mainFrm->u_order_id, QStringLiteral("K7PQ2RTA"));
    EXPECT_EQ(mainFrm->u_mail, QStringLiteral("sara@quarvel.example"));
    EXPECT_EQ(DmServer->SQLConnection1.userCode(), QStringLiteral("K7PQ2RTA"));
    EXPECT_EQ(env->messages().count(), 0);
}

TEST_F(SignIn, WithoutAUsableStoredCodeTheUserIsAsked)
{
    const struct
    {
        const char *name;
        // An empty content means the case writes no file at all, not an empty file.
        QByteArray content; // empty: no file
        QString reason;
    } cases[] = {
        {"no file", {}, QString()},
        {"malformed file", "not a code at all", TstartFrm::badCodeText()},
        {"unknown to the server", "ZZZZZZZZ\n", TstartFrm::unknownCodeText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The prompt and user field are reset per case, so asked() and u_order_id reflect only
        // this case's sign-in.
        startFrm->codePanel->hide();
        mainFrm->u_order_id.clear();
        const QString path = UserCodeStore::filePath(env->dataFolder());
        // The file is removed first, so the no-file case really has none and the other cases write
        // onto nothing.
        QFile::remove(path);
        if (!c.content.isEmpty()) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // f is closed when it leaves the if block, so the bytes are on disk before beginSignIn
            // reads the file.
            f.write(c.content);
        }
        startFrm->beginSignIn();
        EXPECT_TRUE(asked());
        EXPECT_EQ(reason(), c.reason);
        EXPECT_TRUE(mainFrm->u_order_id.isEmpty());
    }
}

TEST_F(SignIn, TypedCodeIsUpperCasedCheckedAndKeptPrivately)
{
    QFile::remove(UserCodeStore::filePath(env->dataFolder()));
    startFrm->beginSignIn();
    ASSERT_TRUE(asked());

    // The code is typed in lower case. The box must show it upper-cased as it is typed, and the
    // stored file must hold that upper-cased form.
    QTest::keyClicks(startFrm->Edit1, QStringLiteral("zx4m8n2b"));
    EXPECT_EQ(startFrm->Edit1->text(), QStringLiteral("ZX4M8N2B"));
    QTest::mouseClick(startFrm->Button1, Qt::LeftButton);

    EXPECT_FALSE(asked());
    EXPECT_EQ(mainFrm->u_order_id, QStringLiteral("ZX4M8N2B"));
    const QString path = UserCodeStore::filePath(env->dataFolder());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // trimmed allows a trailing newline after the code in the file.
    EXPECT_EQ(f.readAll().trimmed(), QByteArray("ZX4M8N2B"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    // The mask keeps only the permission bits, which must be read and write for the owner alone.
    EXPECT_EQ(st.st_mode & 0777, mode_t(0600));
}

TEST_F(SignIn, TypedCodesThatCannotSignInKeepThePromptOpen)
{
    QFile::remove(UserCodeStore::filePath(env->dataFolder()));
    startFrm->beginSignIn();
    const struct
    {
        const char *typed;
        QString reason;
    } cases[] = {
        {"ab12", TstartFrm::badCodeText()},
        {"zzzzzzzz", TstartFrm::unknownCodeText()},
        {"", TstartFrm::badCodeText()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // The prompt stays open with the last text in it, so the box is cleared before each case
        // types.
        startFrm->Edit1->clear();
        QTest::keyClicks(startFrm->Edit1, QString::fromLatin1(c.typed));
        // Return in the box submits just as the button does.
        QTest::keyClick(startFrm->Edit1, Qt::Key_Return);
        EXPECT_TRUE(asked());
        EXPECT_EQ(reason(), c.reason);
        EXPECT_TRUE(mainFrm->u_order_id.isEmpty());
    }
    // No refused code is stored, so the file removed at the start is still absent.
    EXPECT_FALSE(QFile::exists(UserCodeStore::filePath(env->dataFolder())));
}

TEST_F(SignIn, AnUnknownCodeDoesNotReplaceTheSignedInUsersCode)
{
    // A refused code must not change the connection's user code: the demo user stays signed in.
    ASSERT_TRUE(env->signIn(ClientTestEnv::demoUserCode()));
    EXPECT_EQ(startFrm->signIn(QStringLiteral("ZZZZZZZZ")), TstartFrm::SignInResult::UnknownCode);
    EXPECT_EQ(DmServer->SQLConnection.userCode(), ClientTestEnv::demoUserCode());
}

TEST_F(SignIn, AFailureOtherThanARefusedCodeIsShownAndThePromptStaysUsable)
{
    // Put back whatever a failing case leaves broken.
    struct Mend
    {
        // The destructor also runs when an ASSERT returns early from the test. A failed case
        // therefore still gets its table back and the server restarted before later tests.
        ClientTestEnv *env;
        ~Mend()
        {
            // The rename back happens only if the table still carries the "_away" name, so a case
            // that already mended it is not renamed twice.
            if (!env->database().query(QStringLiteral("show tables like 'accounts_away'")).rows.isEmpty())
                env->database().execAsRoot(QStringLiteral("rename table accounts_away to accounts"));
            QString error;
            if (!env->server().isRunning())
                env->server().restart(&error);
        }
    } mendAtEnd{env};
    const struct
    {
        // These are two failures that are not a refused code. In the first, the server answers
        // with an error because the table it reads is missing. In the second, nothing answers at
        // all.
        const char *name;
        std::function<void()> breakIt;
        std::function<void()> mend;
    } cases[] = {
        {"the server's own error",
         [this] { env->database().execAsRoot(QStringLiteral("rename table accounts to accounts_away")); },
         [this] { env->database().execAsRoot(QStringLiteral("rename table accounts_away to accounts")); }},
        {"no server at all", [this] { env->server().stop(); },
         [this] {
             QString error;
             ASSERT_TRUE(env->server().restart(&error)) << error.toStdString();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        env->messages().clear();
        mainFrm->u_order_id.clear();
        startFrm->codePanel->hide();
        startFrm->Edit1->clear();
        // The stored code is tried first, then offered again in the prompt.
        ASSERT_TRUE(UserCodeStore::save(env->dataFolder(), QStringLiteral("K7PQ2RTA")));
        c.breakIt();
        startFrm->beginSignIn();
        // Exactly one message is expected, an error whose text starts with the sign-in failure
        // text and carries more after it.
        ASSERT_EQ(env->messages().count(), 1);
        EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Error);
        EXPECT_TRUE(env->messages().last().text.startsWith(TstartFrm::signInFailedText()));
        EXPECT_GT(env->messages().last().text.size(), TstartFrm::signInFailedText().size()) << "the cause follows";
        EXPECT_TRUE(asked());
        EXPECT_TRUE(startFrm->Edit1->isEnabled());
        EXPECT_TRUE(startFrm->Button1->isEnabled());
        EXPECT_EQ(startFrm->Edit1->text(), QStringLiteral("K7PQ2RTA"));
        EXPECT_TRUE(mainFrm->u_order_id.isEmpty());

        // Pressing the button again fails the same way and keeps the prompt.
        QTest::mouseClick(startFrm->Button1, Qt::LeftButton);
        // A second press adds exactly one more message and leaves the prompt open.
        EXPECT_EQ(env->messages().count(), 2);
        EXPECT_TRUE(asked());

        // Once the server answers again, the same prompt signs in.
        c.mend();
        QTest::keyClick(startFrm->Edit1, Qt::Key_Return);
        EXPECT_FALSE(asked());
        EXPECT_EQ(mainFrm->u_order_id, QStringLiteral("K7PQ2RTA"));
    }
}
