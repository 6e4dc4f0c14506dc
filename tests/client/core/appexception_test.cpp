// The program-wide failure handler: lost connections open the dialog, which
// reconnects or ends the program; other failures show the generic box; an
// open wait box goes in every case.
#include "clienttestenv.h"

#include "client/core/appexception.h"
#include "client/core/disconnectfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/programexit.h"
#include "common/servermethods1client.h"
#include "platform/ui/waitbox.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Each test runs against the shared client environment. The end-program handler is replaced by a
// counter, so choosing to end in the dialog does not stop the test process.
class AppExceptionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        env->messages().clear();
        // Counts the calls instead of exiting, which lets the tests check that "end the program"
        // was chosen.
        setEndProgramHandler([this] { ++ends; });
        // As in the running program: the main window is up.
        mainFrm->show();
    }
    void TearDown() override
    {
        // The events are processed after hiding, so pending work from the test finishes before the
        // next test starts.
        mainFrm->hide();
        QCoreApplication::processEvents();
        // Puts back a handler that does nothing, so the fixture's counter is never called after it
        // is gone.
        setEndProgramHandler([] {});
        // Reopens the data connection, because some tests close it or leave it closed.
        DmServer->SQLConnection.open();
    }

    // Clicks `button` of the lost-connection dialog as soon as it is up, and
    // counts how often the dialog came up.
    void answerWith(QPushButton *button)
    {
        // The dialog is modal, and AppException blocks until it is answered, so the click has to
        // come from the event loop. The lambda holds its own shared pointer, which keeps it alive
        // while it schedules itself again every 5 ms until the dialog shows.
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [this, button, poll] {
            if (disconnectFrm->isVisible()) {
                ++dialogs;
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
            QTimer::singleShot(5, *poll);
        };
        QTimer::singleShot(0, *poll);
    }

    ClientTestEnv *env = nullptr;
    int ends = 0;
    int dialogs = 0;
};

} // namespace

// Socket errors 10054, 11002, 10065 and 10051, and the nil-connection or nil-reference texts,
// count as a lost connection. The refused (10061) and timed-out (10060) errors do not. Neither
// does other text, nor an empty text.
TEST(LostConnectionTest, SocketNumbersAndNilMarkALostConnection)
{
    const struct
    {
        const char *message;
        bool lost;
    } cases[] = {
        {"Socket Error # 10054\r\nConnection reset by peer.", true},
        {"Socket Error # 11002", true},
        {"Socket Error # 10065 No route to host.", true},
        {"Socket Error # 10051", true},
        {"Connection cannot be nil.  Make sure the connection has been opened.", true},
        {"Access violation: nil reference", true},
        {"Socket Error # 10061 Connection refused.", false},
        {"Socket Error # 10060", false},
        {"statement not allowed", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isLostConnectionMessage(QString::fromLatin1(c.message)), c.lost) << c.message;
}

// The connection is closed before each message, so that being connected afterwards can only come
// from the reconnect button. The dialog comes up once per message, and no generic box or program
// end follows.
TEST_F(AppExceptionTest, OkOnTheDialogReconnectsTheDataConnection)
{
    for (const char *message : {"Socket Error # 10054\r\nConnection reset by peer.", "Connection cannot be nil."}) {
        SCOPED_TRACE(message);
        DmServer->SQLConnection.close();
        answerWith(disconnectFrm->Button1);
        AppException(QString::fromLatin1(message));
        EXPECT_TRUE(DmServer->SQLConnection.isConnected());
        EXPECT_FALSE(disconnectFrm->isVisible());
    }
    EXPECT_EQ(dialogs, 2);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(env->messages().count(), 0);
}

TEST_F(AppExceptionTest, CancelOnTheDialogEndsTheProgram)
{
    answerWith(disconnectFrm->Button2);
    AppException(QStringLiteral("Socket Error # 10051"));
    EXPECT_EQ(dialogs, 1);
    EXPECT_EQ(ends, 1);
}

// The keep-alive on a closed connection raises EServerMethodError. Its message is then passed to
// the handler as if it had come from the running program.
TEST_F(AppExceptionTest, AKeepAliveOnAClosedConnectionOpensTheDialog)
{
    DmServer->SQLConnection.close();
    QString message;
    try {
        mainFrm->Timer1Timer();
        FAIL() << "the keep-alive on a closed connection succeeded";
    } catch (const EServerMethodError &e) {
        message = e.message();
    }
    answerWith(disconnectFrm->Button1);
    AppException(message);
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(DmServer->SQLConnection.isConnected());
    // And the keep-alive works again.
    EXPECT_NO_THROW(mainFrm->Timer1Timer());
}

TEST_F(AppExceptionTest, ADatasetOnAClosedConnectionRaisesWhyItCouldNotReopen)
{
    // The data connection closed, its host refusing: the dataset's reopen
    // fails, and that failure is what the handler gets.
    qremote::Connection &data = DmServer->SQLConnection;
    const int port = data.port();
    data.close();
    // A port where nothing listens on the data host makes the dataset's reopen fail with
    // connection refused.
    data.setPort(TestServer::freePort({data.hostName()}));
    QString message;
    int socketError = 0;
    try {
        DmServer->informClientDataSet.Close();
        DmServer->informClientDataSet.Open();
        ADD_FAILURE() << "a dataset opened on a refusing host";
    } catch (const EServerMethodError &e) {
        message = e.message();
        socketError = e.socketError();
    }
    // The port is put back before the handler runs, so later reconnects in this or other tests
    // reach the server.
    data.setPort(port);
    EXPECT_EQ(socketError, 10061);
    EXPECT_TRUE(message.contains(QLatin1String("10061"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QLatin1String("Connection cannot be nil"))) << message.toStdString();
    // The handler gets the cause: a refusal is not among the lost-connection
    // numbers, so the user reads it in the generic box.
    AppException(message);
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_EQ(env->messages().last().kind, qui::MessageKind::Plain);
    EXPECT_TRUE(env->messages().last().text.contains(QLatin1String("Socket Error # 10061")));
    EXPECT_FALSE(disconnectFrm->isVisible());
}

// Inside the poll, a second AppException is raised while the first dialog is still up. That call
// returns at once, and `nested` becomes 1 without a second dialog. Only then is the first dialog
// answered.
TEST_F(AppExceptionTest, ASecondFailureWhileTheDialogIsUpDoesNothingMore)
{
    int nested = 0;
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [&, poll] {
        if (!disconnectFrm->isVisible()) {
            QTimer::singleShot(5, *poll);
            return;
        }
        AppException(QStringLiteral("Socket Error # 10054"));
        ++nested;
        QTest::mouseClick(disconnectFrm->Button1, Qt::LeftButton);
    };
    QTimer::singleShot(0, *poll);
    AppException(QStringLiteral("Socket Error # 10054"));
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(env->messages().count(), 0);
}

TEST_F(AppExceptionTest, OtherFailuresShowTheGenericMessageAndTheProgramGoesOn)
{
    AppException(QStringLiteral("statement not allowed"));
    ASSERT_EQ(env->messages().count(), 1);
    const RecordedMessage box = env->messages().last();
    EXPECT_EQ(box.kind, qui::MessageKind::Plain);
    // The generic box is a fixed text followed by the original message, with CRLF line ends.
    EXPECT_EQ(box.text, QStringLiteral("بروز خطا در اجرای نرم افزار.          \r\n"
                                       "لطفا مجددا وارد نرم افزار شوید و در صورت تکرار خطا از پشتیبانی کمک بگیرید."
                                       "\r\n\r\nپیام خطا:\r\nstatement not allowed\r\n"));
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(disconnectFrm->isVisible());
}

// Both a lost connection and another failure close the wait box. The QPointer is used because the
// handler may delete the box's window and not just hide it.
TEST_F(AppExceptionTest, AnOpenWaitBoxIsClosed)
{
    const struct
    {
        const char *message;
        QPushButton *answer;
    } cases[] = {
        {"Socket Error # 10054", disconnectFrm->Button1},
        {"division by zero", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        qui::WaitBox box;
        QPointer<QWidget> window = box.window();
        // The main window reports the wait box as its active handle until the handler clears it.
        ASSERT_EQ(mainFrm->activeHandle(), window.data());
        if (c.answer)
            answerWith(c.answer);
        AppException(QString::fromLatin1(c.message));
        EXPECT_EQ(mainFrm->activeHandle(), nullptr);
        EXPECT_TRUE(!window || !window->isVisible());
    }
}

// With the main window hidden, the handler closes whatever window is active. The event processing
// lets that close take effect before it is checked.
TEST_F(AppExceptionTest, BeforeTheMainWindowShowsTheActiveWindowIsClosedToo)
{
    mainFrm->hide();
    QDialog other(mainFrm);
    other.show();
    other.activateWindow();
    QApplication::setActiveWindow(&other);
    ASSERT_EQ(QApplication::activeWindow(), &other);
    AppException(QStringLiteral("division by zero"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(other.isVisible());
}

// The dialog has a fixed size and right-to-left layout, with no close button. The reconnect button
// is the default one.
TEST(DisconnectDialog, LayoutAndTexts)
{
    ClientTestEnv::instance();
    EXPECT_EQ(disconnectFrm->size(), QSize(400, 129));
    EXPECT_EQ(disconnectFrm->windowTitle(), QStringLiteral("قطع ارتباط با سرور"));
    EXPECT_EQ(disconnectFrm->layoutDirection(), Qt::RightToLeft);
    EXPECT_FALSE(disconnectFrm->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(disconnectFrm->Label1->text(), QStringLiteral("متاسفانه ارتباط اینترنتی با سرور بصورت لحظه ای یا دائم قطع شد."));
    EXPECT_TRUE(disconnectFrm->Label1->font().bold());
    EXPECT_EQ(disconnectFrm->Label1->palette().color(QPalette::WindowText), QColor(Qt::red));
    EXPECT_TRUE(disconnectFrm->Label2->wordWrap());
    EXPECT_EQ(disconnectFrm->Button1->text(), QStringLiteral("ارتباط مجدد با سرور"));
    EXPECT_EQ(disconnectFrm->Button2->text(), QStringLiteral("خروج از نرم افزار"));
    EXPECT_TRUE(disconnectFrm->Button1->isDefault());
    EXPECT_EQ(disconnectFrm->Button1->width(), 120);
    EXPECT_EQ(disconnectFrm->Button2->width(), 120);
}

// The keys are sent from the event loop while `exec` runs modally. Esc must leave the dialog up,
// and only the reconnect button ends it, with the result Accepted.
TEST(DisconnectDialog, EscapeDoesNotEndTheProgram)
{
    ClientTestEnv::instance();
    int result = -1;
    QTimer::singleShot(0, [] {
        QTest::keyClick(disconnectFrm, Qt::Key_Escape);
        // Still up after Esc; the reconnect button closes it.
        EXPECT_TRUE(disconnectFrm->isVisible());
        QTest::mouseClick(disconnectFrm->Button1, Qt::LeftButton);
    });
    result = disconnectFrm->exec();
    EXPECT_EQ(result, QDialog::Accepted);
}
