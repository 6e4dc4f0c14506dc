// The support chat and its history against the real server: replies marked
// read on show, the last four bubbles, a message's round trip with a staff
// reply inserted on the server side, the reply mark after the chat, the
// 250-character box, failures, and the history's pages.
#include "accountfixture.h"

#include "client/core/chatfrm.h"
#include "client/core/chatsurface.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/limitedmemo.h"
#include "client/core/mainfrm.h"
#include "client/core/morechatfrm.h"
#include "common/servermethods1client.h"
#include "platform/sys/buildinfo.h"
#include "platform/sys/connectivity.h"
#include "platform/ui/hotspot.h"

#include <QApplication>
#include <QClipboard>
#include <QCalendar>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimeZone>
#include <QTest>

#include <gtest/gtest.h>

using namespace accounttest;

namespace {

// The confirmation text, leading and trailing spaces included; the tests compare it exactly.
const QString kSent = QStringLiteral(" پیام شما با موفقیت ثبت شده و حداکثر تا 24 ساعت کاری آینده پاسخ داده خواهد شد. ");

// Persian yeh and keheh as the program stores them.
QString stored(QString s)
{
    // The same swap as the fixture's letter helper: Persian yeh becomes Arabic yeh and keheh
    // becomes Arabic kaf. The tests compare against it what the program stores or puts back into
    // the box.
    return s.replace(QChar(0x06CC), QChar(0x064A)).replace(QChar(0x06A9), QChar(0x0643));
}

QString bubble(const ChatRow &r)
{
    // A bubble's text is "date, time", a CRLF, then the message.
    return r.date + QStringLiteral(", ") + r.time + QStringLiteral("\r\n") + r.message;
}

QStringList bubbleTexts(const TChatSurface *surface)
{
    QStringList out;
    for (const ChatLine &l : surface->lines())
        out.append(l.text);
    return out;
}

QList<int> bubbleKinds(const TChatSurface *surface)
{
    // The kind as an int; the tests expect 0 for the user's own line and 1 for a staff line.
    QList<int> out;
    for (const ChatLine &l : surface->lines())
        out.append(int(l.kind));
    return out;
}

// `count` rows of the demo user's conversation, own and staff in turn, oldest
// first; inserted newest first so that only unix_time orders them.
QList<ChatRow> conversationOf(int count)
{
    QList<ChatRow> rows;
    // Messages sit 60 seconds apart from this fixed time.
    const qint64 t0 = 1700000000;
    for (int i = 0; i < count; ++i) {
        const QString text = QStringLiteral("پیام %1").arg(i + 1);
        // Even indices are the user's own messages and odd ones unread staff replies.
        rows.append(i % 2 == 0 ? ownMessage(text, t0 + i * 60)
                               : staffReply(ClientTestEnv::demoUserCode(), text, t0 + i * 60, QStringLiteral("0")));
    }
    // Inserting in reverse makes ids fall while unix_time rises, so a correct order can only come
    // from unix_time.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        insertChat(*it);
    return rows;
}

class ChatWindow : public ::testing::Test
{
protected:
    // Each test starts from an empty chat table with the demo user signed in and no messages
    // recorded.
    void SetUp() override
    {
        env = &ClientTestEnv::instance();
        clearChat();
        ASSERT_TRUE(env->signIn(ClientTestEnv::demoUserCode()));
        env->messages().clear();
    }
    void TearDown() override
    {
        // Polls still waiting are dropped first, so none of them acts on the next test's windows.
        // The connectivity override is removed and pending events are processed so that the hides
        // take effect.
        cancelWaits();
        moreChatFrm->hide();
        chatFrm->hide();
        qsys::setConnectedOverride(std::nullopt);
        QCoreApplication::processEvents();
    }
    static void typeMessage(const QString &text)
    {
        chatFrm->memo1->setFocus();
        typeText(chatFrm->memo1, text);
    }
    // Clicking Label2 sends the message.
    static void send() { QTest::mouseClick(chatFrm->Label2, Qt::LeftButton); }

    ClientTestEnv *env = nullptr;
};

// first is the 1-based row of the oldest drawn bubble. With 7 rows only rows 4 to 7 are drawn,
// while conversation() still holds all 7. With no rows nothing is drawn and Button3 stays
// disabled. Every staff reply to the demo user becomes viewed "1". The other user's older reply is
// neither drawn nor marked.
TEST_F(ChatWindow, ShowingMarksTheUsersRepliesReadAndDrawsTheLastFourOldestFirst)
{
    const struct
    {
        int rows;
        int first; // 1-based row of the first bubble
    } cases[] = {{0, 0}, {3, 1}, {4, 1}, {7, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        clearChat();
        const QList<ChatRow> conversation = conversationOf(c.rows);
        // Another user's unread reply is neither shown nor marked.
        insertChat(staffReply(QStringLiteral("K7PQ2RTA"), QStringLiteral("برای دیگری"), 1690000000));
        chatFrm->show();
        EXPECT_EQ(chatFrm->Memo2->header(), QStringLiteral("لیست چهار پیام آخر شما:"));
        QStringList expected;
        QList<int> kinds;
        // The rows > 0 guard keeps the empty case, whose first is 0, from starting at index -1.
        for (int i = c.first - 1; c.rows > 0 && i < c.rows; ++i) {
            expected.append(bubble(conversation.at(i)));
            kinds.append(conversation.at(i).from == QLatin1String("Quarvel") ? 1 : 0);
        }
        EXPECT_EQ(bubbleTexts(chatFrm->Memo2), expected);
        EXPECT_EQ(bubbleKinds(chatFrm->Memo2), kinds);
        EXPECT_EQ(chatFrm->Memo2->bubbleRects().size(), expected.size());
        EXPECT_EQ(chatFrm->Button3->isEnabled(), c.rows > 0);
        EXPECT_EQ(chatFrm->conversation().size(), c.rows);
        for (const QStringList &r : rows(QStringLiteral("select order_id2, viewed from chat where from_name='Quarvel'")))
            EXPECT_EQ(r.at(1), r.at(0) == ClientTestEnv::demoUserCode() ? QStringLiteral("1") : QStringLiteral("0"))
                << r.at(0).toStdString();
        chatFrm->hide();
    }
}

// ChatConversation calls are counted in the server log before and after repaints and clicks. Equal
// counts show that painting uses the rows already loaded.
TEST_F(ChatWindow, PaintingDrawsWhatWasLoadedWithoutAskingTheServer)
{
    conversationOf(5);
    chatFrm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(chatFrm));
    const int loads = serverCalls(QStringLiteral("ChatConversation"));
    const QStringList before = bubbleTexts(chatFrm->Memo2);
    for (int i = 0; i < 5; ++i) {
        chatFrm->repaint();
        chatFrm->Memo2->viewport()->repaint();
        QTest::mouseClick(chatFrm->memo1->viewport(), Qt::LeftButton);
        QTest::mouseClick(chatFrm->Memo2->viewport(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(serverCalls(QStringLiteral("ChatConversation")), loads);
    EXPECT_EQ(bubbleTexts(chatFrm->Memo2), before);
}

TEST_F(ChatWindow, AMessageRoundTripsWithAStaffReplyAndTheReplyMarkFollows)
{
    conversationOf(2);
    chatFrm->show();
    // Unix times of the server's local clock (the server shares the test's
    // machine and time zone).
    auto localUnix = [] { return QDateTime::currentSecsSinceEpoch() + QDateTime::currentDateTime().offsetFromUtc(); };
    // localUnix adds the UTC offset, so the seconds read as local wall time. Reading them back as
    // UTC then yields the local date and time: at an offset of +3:30 that is 12600 seconds more.
    const qint64 before = localUnix();
    const QString typed = QStringLiteral("سلام، یک سوال کوتاه");
    typeMessage(typed);
    // The typed text has 19 characters, and the counter shows that number.
    EXPECT_EQ(chatFrm->Label4->text(), QStringLiteral("19"));
    send();
    const qint64 after = localUnix();
    EXPECT_EQ(env->messages().texts(), QStringList{kSent});
    EXPECT_EQ(chatFrm->memo1->toPlainText(), QString());
    EXPECT_EQ(chatFrm->Label4->text(), QStringLiteral("0"));

    const QList<ChatRow> all = chatRows();
    // Two conversation rows plus the one just sent.
    ASSERT_EQ(all.size(), 3);
    const ChatRow &sent = all.last();
    const Account a = demoAccount();
    EXPECT_EQ(sent.orderId1, ClientTestEnv::demoUserCode());
    EXPECT_EQ(sent.from, a.name + QLatin1Char(' ') + a.family);
    EXPECT_EQ(sent.orderId2, QStringLiteral("00000000"));
    EXPECT_EQ(sent.toName, QStringLiteral("Quarvel"));
    EXPECT_EQ(sent.message, stored(typed));
    // The typed text contains yeh and keheh, so the stored form differs from what was typed.
    EXPECT_NE(sent.message, typed);
    EXPECT_EQ(sent.viewed, QStringLiteral("0"));
    EXPECT_EQ(sent.version, qsys::GetBuildInfoAsString());
    // The server's clock (the server and the test share the machine's): the
    // Unix time, its Persian date and its time of day agree.
    EXPECT_GE(sent.unixTime, before - 2);
    EXPECT_LE(sent.unixTime, after + 2);
    const QDateTime when = QDateTime::fromSecsSinceEpoch(sent.unixTime, Qt::UTC);
    EXPECT_EQ(sent.date, when.date().toString(QStringLiteral("yyyy/MM/dd"), QCalendar(QCalendar::System::Jalali)));
    // The time of day is the clock's text (to the second, cut), the Unix time
    // the clock rounded to the second.
    EXPECT_TRUE(sent.time == when.time().toString(QStringLiteral("HH:mm:ss"))
                || sent.time == when.addSecs(-1).time().toString(QStringLiteral("HH:mm:ss")))
        << sent.time.toStdString() << " at " << sent.unixTime;
    // Drawn again from the server: the new message is the last bubble, the user's own.
    ASSERT_EQ(chatFrm->Memo2->lines().size(), 3);
    EXPECT_EQ(chatFrm->Memo2->lines().last(), (ChatLine{bubble(sent), ChatLine::Own}));

    // The staff answer on the server side.
    insertChat(staffReply(ClientTestEnv::demoUserCode(), QStringLiteral("پاسخ پشتیبانی"), sent.unixTime + 30));
    chatFrm->hide();
    mainFrm->refreshReplyMarkAfterChat();
    EXPECT_TRUE(mainFrm->Label14->isVisibleTo(mainFrm));

    // The support hot spot opens the chat: the reply is read and shown; after
    // the chat closes the mark goes.
    QStringList shownTexts;
    // Clicking Label5 does not return until the chat closes, so the bubbles are read and the
    // window closed from inside it, once it is visible.
    whenVisible(chatFrm, [&shownTexts] {
        shownTexts = bubbleTexts(chatFrm->Memo2);
        QTest::mouseClick(chatFrm->Label12, Qt::LeftButton);
    });
    QTest::mouseClick(mainFrm->Label5, Qt::LeftButton);
    ASSERT_FALSE(shownTexts.isEmpty());
    EXPECT_TRUE(shownTexts.last().endsWith(QStringLiteral("\r\nپاسخ پشتیبانی")));
    EXPECT_FALSE(mainFrm->Label14->isVisibleTo(mainFrm));
    // No unread staff row remains after the chat has been shown.
    EXPECT_EQ(rows(QStringLiteral("select count(*) from chat where from_name='Quarvel' and viewed='0'")).at(0).at(0),
              QStringLiteral("0"));
}

TEST_F(ChatWindow, TheReplyMarkCountsOnlyRepliesToTheSignedInUser)
{
    // A reply to another user alone leaves the mark hidden; one to the demo user shows it.
    insertChat(staffReply(QStringLiteral("K7PQ2RTA"), QStringLiteral("برای دیگری"), 1690000000));
    mainFrm->refreshReplyMarkAfterChat();
    EXPECT_FALSE(mainFrm->Label14->isVisibleTo(mainFrm));
    insertChat(staffReply(ClientTestEnv::demoUserCode(), QStringLiteral("برای شما"), 1690000100));
    mainFrm->refreshReplyMarkAfterChat();
    EXPECT_TRUE(mainFrm->Label14->isVisibleTo(mainFrm));
}

TEST_F(ChatWindow, ABlankMessageIsNotSentAndTheBoxHoldsAt250)
{
    chatFrm->show();
    typeMessage(QStringLiteral("   "));
    send();
    EXPECT_EQ(env->messages().count(), 0);
    EXPECT_TRUE(chatRows().isEmpty());
    // A paste of 300 characters keeps 250; the counter says so.
    chatFrm->memo1->clear();
    // 300 copies of U+0628, a letter that the stored form does not change.
    QApplication::clipboard()->setText(QString(300, QChar(0x0628)));
    chatFrm->memo1->setFocus();
    QTest::keyClick(chatFrm->memo1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(chatFrm->memo1->toPlainText(), QString(250, QChar(0x0628)));
    EXPECT_EQ(chatFrm->Label4->text(), QStringLiteral("250"));
    // A character typed into the full box is refused, so the length stays 250.
    typeText(chatFrm->memo1, QStringLiteral("x"));
    EXPECT_EQ(chatFrm->memo1->toPlainText().size(), 250);
    send();
    ASSERT_EQ(chatRows().size(), 1);
    EXPECT_EQ(chatRows().at(0).message, QString(250, QChar(0x0628)));
    // Showing again starts with an empty box.
    chatFrm->hide();
    // Text left in the box is cleared the next time the window is shown.
    chatFrm->memo1->setPlainText(QStringLiteral("left over"));
    chatFrm->show();
    EXPECT_EQ(chatFrm->memo1->toPlainText(), QString());
    EXPECT_EQ(chatFrm->Label4->text(), QStringLiteral("0"));
}

TEST_F(ChatWindow, TheSendStopsWithoutInternetOrServerClockAndKeepsTheText)
{
    chatFrm->show();
    typeMessage(QStringLiteral("پیام"));
    // Without a connection the send stops at the connectivity check and shows its message.
    qsys::setConnectedOverride(false);
    send();
    qsys::setConnectedOverride(std::nullopt);
    EXPECT_EQ(env->messages().texts(), QStringList{QStringLiteral("ارتباط اینترنتی برقرار نیست، بررسی بفرمایید.")});

    env->messages().clear();
    const int port = DmServer->SQLConnection2.port();
    // Pointing SQLConnection2 at a free port makes the server clock unreachable. The message then
    // shows the zero date, 30/12/1899, as the date received.
    DmServer->SQLConnection2.setPort(TestServer::freePort({QStringLiteral("127.0.0.1")}));
    send();
    DmServer->SQLConnection2.setPort(port);
    EXPECT_EQ(env->messages().texts(),
              QStringList{QStringLiteral("تماس با سرور زمانی مقدور نیست، مجددا تلاش نمایید.\r\nتاریخ دریافتی: 30/12/1899")});
    EXPECT_FALSE(DmServer->SQLConnection2.isConnected());
    EXPECT_TRUE(chatRows().isEmpty());
    // The box keeps the text, but in its stored letters, so the letters are converted before the
    // clock check.
    EXPECT_EQ(chatFrm->memo1->toPlainText(), stored(QStringLiteral("پیام")));
}

TEST_F(ChatWindow, AFailingInsertGoesOnWithTheTextKept)
{
    chatFrm->show();
    typeMessage(QStringLiteral("متن"));
    const QString code = mainFrm->u_order_id;
    // The exception is expected to reach the caller of Label2Click, with the text kept,
    // SQLConnection1 closed, no row written and no message shown.
    mainFrm->u_order_id = QStringLiteral("K7PQ2RTA"); // the server refuses another user's code
    EXPECT_THROW(chatFrm->Label2Click(), EServerMethodError);
    mainFrm->u_order_id = code;
    EXPECT_EQ(chatFrm->memo1->toPlainText(), QStringLiteral("متن"));
    EXPECT_FALSE(DmServer->SQLConnection1.isConnected());
    EXPECT_TRUE(chatRows().isEmpty());
    EXPECT_EQ(env->messages().count(), 0);

    // A caret: a clear message, nothing sent, the text stays.
    chatFrm->memo1->setPlainText(QStringLiteral("a^b"));
    send();
    ASSERT_EQ(env->messages().count(), 1);
    EXPECT_TRUE(env->messages().last().text.startsWith(QStringLiteral("نویسه ^ در متن مجاز نیست")));
    EXPECT_EQ(chatFrm->memo1->toPlainText(), QStringLiteral("a^b"));
    EXPECT_TRUE(chatRows().isEmpty());
}

TEST_F(ChatWindow, AShowThatFailsLeavesNoEarlierConversationBehind)
{
    conversationOf(3);
    chatFrm->show();
    ASSERT_EQ(chatFrm->Memo2->lines().size(), 3);
    chatFrm->hide();
    const QString code = mainFrm->u_order_id;
    mainFrm->u_order_id = QStringLiteral("K7PQ2RTA"); // the server refuses another user's code
    // A failed show empties the lines and the conversation from the earlier show, disables Button3
    // and closes SQLConnection1.
    EXPECT_THROW(chatFrm->FormShow(), EServerMethodError);
    mainFrm->u_order_id = code;
    EXPECT_TRUE(chatFrm->Memo2->lines().isEmpty());
    EXPECT_TRUE(chatFrm->conversation().isEmpty());
    EXPECT_FALSE(chatFrm->Button3->isEnabled());
    EXPECT_FALSE(DmServer->SQLConnection1.isConnected());
}

TEST_F(ChatWindow, LongMessagesScrollInsteadOfBeingCutOff)
{
    // A space after every seven letters gives the text places to wrap. left(240) then keeps 240
    // characters, spaces included.
    const QString longText = QString(240, QChar(0x0628)).replace(QRegularExpression(QStringLiteral("(.{7})")), QStringLiteral("\\1 "));
    for (int i = 0; i < 4; ++i)
        insertChat(ownMessage(longText.left(240), 1700000000 + i));
    chatFrm->show();
    const QList<QRect> rects = chatFrm->Memo2->bubbleRects();
    ASSERT_EQ(rects.size(), 4);
    // The last bubble reaches below the viewport, so the content scrolls and opens scrolled to the
    // bottom.
    EXPECT_GT(rects.last().bottom(), chatFrm->Memo2->viewport()->height());
    QScrollBar *bar = chatFrm->Memo2->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum()); // the newest in view
    EXPECT_GE(chatFrm->Memo2->widget()->height(), rects.last().bottom());
}

TEST_F(ChatWindow, TheHistoryPagesTenAtATimeAlsoPast120)
{
    const struct
    {
        int rows;
        QStringList lastTitles;
        int lastPageRows;
    } cases[] = {
        {1, {QStringLiteral("  پیام های 1-10")}, 1},
        {10, {QStringLiteral("  پیام های 1-10")}, 10},
        {11, {QStringLiteral("  پیام های 1-10"), QStringLiteral("  پیام های 11-20")}, 1},
        {125, {QStringLiteral("  پیام های 111-120"), QStringLiteral("  پیام های 121-130")}, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rows);
        clearChat();
        const QList<ChatRow> conversation = conversationOf(c.rows);
        chatFrm->show();
        moreChatFrm->show();
        QComboBox *pages = moreChatFrm->ComboBoxEx1;
        // Ten rows per page, rounded up: 125 rows give 13 pages, the last one, 121-130, holding 5
        // rows. The last page is selected on open.
        const int expectedPages = (c.rows + 9) / 10;
        ASSERT_EQ(pages->count(), expectedPages);
        EXPECT_EQ(pages->itemText(0), QStringLiteral("  پیام های 1-10"));
        for (int i = 0; i < c.lastTitles.size(); ++i)
            EXPECT_EQ(pages->itemText(pages->count() - c.lastTitles.size() + i), c.lastTitles.at(i));
        EXPECT_EQ(pages->currentIndex(), expectedPages - 1);
        EXPECT_EQ(moreChatFrm->Memo2->lines().size(), c.lastPageRows);
        // Every page shows its rows, oldest first.
        for (int page = 0; page < expectedPages; ++page) {
            pages->setCurrentIndex(page);
            QStringList expected;
            // std::min stops the last, partly filled page at the final row.
            for (int i = page * 10; i < std::min(c.rows, page * 10 + 10); ++i)
                expected.append(bubble(conversation.at(i)));
            EXPECT_EQ(bubbleTexts(moreChatFrm->Memo2), expected) << "page " << page;
        }
        moreChatFrm->hide();
        chatFrm->hide();
    }
}

TEST_F(ChatWindow, KeysAndButtonsOpenAndCloseTheWindows)
{
    conversationOf(3);
    chatFrm->show();
    EXPECT_EQ(chatFrm->windowTitle(), QStringLiteral("پیام به پشتیبانی"));
    // The window opens at 1005 by 673, with its fixed title and labels.
    EXPECT_EQ(chatFrm->size(), QSize(1005, 673));
    EXPECT_EQ(chatFrm->Label3->text(), QStringLiteral("از 250"));
    EXPECT_EQ(chatFrm->Button3->text(), QStringLiteral("مشاهده پیام های بیشتر ..."));
    bool historyShown = false;
    // Button3 opens the history, and the click returns only after the history closes. So the
    // action checks it and closes it with Escape from inside.
    whenVisible(moreChatFrm, [&historyShown] {
        historyShown = true;
        EXPECT_EQ(moreChatFrm->windowTitle(), QStringLiteral("مشاهده بیشتر پیام به پشتیبانی"));
        EXPECT_EQ(moreChatFrm->Memo2->lines().size(), 3);
        QTest::keyClick(moreChatFrm->ComboBoxEx1, Qt::Key_Escape);
    });
    QTest::mouseClick(chatFrm->Button3, Qt::LeftButton);
    EXPECT_TRUE(historyShown);
    EXPECT_FALSE(moreChatFrm->isVisible());
    EXPECT_TRUE(chatFrm->isVisible());
    // Escape in the message box closes the chat, and so does Label12.
    QTest::keyClick(chatFrm->memo1, Qt::Key_Escape);
    EXPECT_FALSE(chatFrm->isVisible());
    chatFrm->show();
    QTest::mouseClick(chatFrm->Label12, Qt::LeftButton);
    EXPECT_FALSE(chatFrm->isVisible());
}

} // namespace
