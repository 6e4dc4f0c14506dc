/*
 * Checks qui's message boxes in two modes. With a hook set through setMessageHook, each show or
 * ask call goes to the hook with its kind, caption and text instead of opening a window, and the
 * button the hook returns is the answer. The fixture records every call and returns its answer
 * field. Without a hook, the tests either build dialogs with createMessageDialog and inspect them,
 * or open real modal windows and answer them from a zero-delay timer that runs inside the dialog's
 * event loop.
 */
#include "platform/ui/messagebox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

using qui::MessageKind;

// One recorded call to the hook.
struct Seen
{
    MessageKind kind;
    QString caption;
    QString text;
};

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hook captures this, so seen and answer are used at each call, and a test can change
        // answer between calls.
        qui::setMessageHook([this](MessageKind kind, const QString &caption, const QString &text) {
            seen.push_back({kind, caption, text});
            return answer;
        });
    }
    // Clearing the hook lets the fixture-free tests below start with hasMessageHook false, which
    // they assert.
    void TearDown() override { qui::setMessageHook({}); }

    std::vector<Seen> seen;
    QMessageBox::StandardButton answer = QMessageBox::Ok;
};

TEST_F(MessageBoxTest, EveryBoxReachesTheHookWithItsKindCaptionAndText)
{
    const QString text = QStringLiteral("ارتباط اینترنتی برقرار نیست، بررسی بفرمایید.\r\nخط دوم");
    struct Case { MessageKind kind; std::function<void(const QString &, const QString &)> show; };
    // Each call passes the text first and the caption second.
    const Case cases[] = {
        {MessageKind::Error, [](const QString &t, const QString &c) { qui::showError(t, c); }},
        {MessageKind::Information, [](const QString &t, const QString &c) { qui::showInformation(t, c); }},
        {MessageKind::Warning, [](const QString &t, const QString &c) { qui::showWarning(t, c); }},
        {MessageKind::Plain, [](const QString &t, const QString &c) { qui::showMessage(t, c); }},
        {MessageKind::Notice, [](const QString &t, const QString &c) { qui::showNotice(t, c); }},
        {MessageKind::NoButtons, [](const QString &t, const QString &c) { qui::showNoButtons(t, c); }},
        {MessageKind::YesNo, [](const QString &t, const QString &c) { qui::askYesNo(t, c); }},
    };
    for (const Case &c : cases) {
        seen.clear();
        c.show(text, QStringLiteral("عنوان"));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, c.kind);
        EXPECT_EQ(seen[0].caption, QStringLiteral("عنوان"));
        EXPECT_EQ(seen[0].text, text); // unchanged, "\r\n" included

        seen.clear();
        // An empty caption is replaced by defaultCaption for the box's kind before it reaches the
        // hook.
        c.show(text, QString());
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, qui::defaultCaption(c.kind));
    }
}

TEST_F(MessageBoxTest, YesNoReturnsTheAnswer)
{
    // Yes from the hook makes askYesNo true, and No makes it false.
    answer = QMessageBox::Yes;
    EXPECT_TRUE(qui::askYesNo(QStringLiteral("آیا ادامه می دهید؟")));
    answer = QMessageBox::No;
    EXPECT_FALSE(qui::askYesNo(QStringLiteral("آیا ادامه می دهید؟")));
}

TEST_F(MessageBoxTest, AConfirmedInformationIsTrueOnlyForOk)
{
    const QString text = QStringLiteral("دانلود به اتمام رسید.");
    const struct
    {
        QMessageBox::StandardButton answer;
        bool confirmed;
    } cases[] = {{QMessageBox::Ok, true}, {QMessageBox::Cancel, false}, {QMessageBox::NoButton, false}};
    for (const auto &c : cases) {
        seen.clear();
        answer = c.answer;
        EXPECT_EQ(qui::confirmInformation(text), c.confirmed) << c.answer;
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, MessageKind::Information);
        EXPECT_EQ(seen[0].text, text);
    }
}

// A real window is answered in three ways, and only clicking OK confirms. In every case OK must be
// the only visible button.
TEST(MessageDialogs, AConfirmedInformationWindowTellsOkFromEscAndTheCloseBox)
{
    ASSERT_FALSE(qui::hasMessageHook());
    const struct
    {
        const char *name;
        std::function<void(QMessageBox *)> answer;
        bool confirmed;
    } cases[] = {
        {"OK", [](QMessageBox *box) { box->button(QMessageBox::Ok)->click(); }, true},
        {"Esc", [](QMessageBox *box) {
             QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(box, &esc);
         }, false},
        {"close box", [](QMessageBox *box) { box->close(); }, false},
    };
    for (const auto &c : cases) {
        bool onlyOkShown = false;
        // The zero-delay timer fires once confirmInformation has entered the dialog's modal loop,
        // so activeModalWidget is the box at that point.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            int visible = 0;
            for (QAbstractButton *b : box->buttons())
                visible += b->isVisibleTo(box) ? 1 : 0;
            // isVisibleTo counts a button only if it would be shown with the box, whether or not
            // the box itself is on screen yet.
            onlyOkShown = visible == 1 && box->button(QMessageBox::Ok)->isVisibleTo(box);
            c.answer(box);
        });
        EXPECT_EQ(qui::confirmInformation(QStringLiteral("دانلود به اتمام رسید.")), c.confirmed) << c.name;
        EXPECT_TRUE(onlyOkShown) << c.name;
    }
}

TEST(MessageDialogs, IconsButtonsDirectionAndPlainText)
{
    const QString text = QStringLiteral("<b>پیام</b> &amp; متن\r\nخط دوم");
    const QString shown = QStringLiteral("<b>پیام</b> &amp; متن\nخط دوم");
    struct Case { MessageKind kind; QMessageBox::Icon icon; QMessageBox::StandardButtons buttons; };
    const Case boxes[] = {
        {MessageKind::Error, QMessageBox::Critical, QMessageBox::Ok},
        {MessageKind::Information, QMessageBox::Information, QMessageBox::Ok},
        {MessageKind::Warning, QMessageBox::Warning, QMessageBox::Ok},
        {MessageKind::Plain, QMessageBox::NoIcon, QMessageBox::Ok},
        {MessageKind::YesNo, QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No},
    };
    for (const Case &c : boxes) {
        // createMessageDialog returns a dialog that is not yet shown, and the unique_ptr owns and
        // deletes it. The text is shown as plain text with \r\n turned into \n, so the HTML tags
        // and &amp; stay literal, and the layout is right-to-left.
        std::unique_ptr<QDialog> dialog(qui::createMessageDialog(c.kind, QStringLiteral("x"), text));
        auto *box = qobject_cast<QMessageBox *>(dialog.get());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->icon(), c.icon);
        EXPECT_EQ(box->standardButtons(), c.buttons);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text(), shown);
        EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft);
    }

    // Notices and the resolution message: no buttons at all; only the latter has an icon.
    for (MessageKind kind : {MessageKind::Notice, MessageKind::NoButtons}) {
        std::unique_ptr<QDialog> dialog(qui::createMessageDialog(kind, QStringLiteral("x"), text));
        EXPECT_EQ(qobject_cast<QMessageBox *>(dialog.get()), nullptr);
        EXPECT_TRUE(dialog->findChildren<QAbstractButton *>().isEmpty());
        EXPECT_TRUE(dialog->findChildren<QDialogButtonBox *>().isEmpty());
        EXPECT_EQ(dialog->layoutDirection(), Qt::RightToLeft);
        auto *label = dialog->findChild<QLabel *>(QStringLiteral("textLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text(), shown);
        EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("iconLabel")) != nullptr, kind == MessageKind::NoButtons);
    }
}

// Without a hook the boxes are real modal windows.
TEST(MessageDialogs, WithoutAHookAModalWindowIsShownAndAnswered)
{
    // This relies on the fixture's TearDown having cleared the hook; otherwise the call would
    // reach a stale hook instead of opening a window.
    ASSERT_FALSE(qui::hasMessageHook());
    QString shownText;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        shownText = box->text();
        // Clicking No ends the modal loop, so askYesNo returns false.
        box->button(QMessageBox::No)->click();
    });
    EXPECT_FALSE(qui::askYesNo(QStringLiteral("حذف شود؟")));
    EXPECT_EQ(shownText, QStringLiteral("حذف شود؟"));

    bool closed = false;
    QTimer::singleShot(0, [&] {
        QWidget *notice = QApplication::activeModalWidget();
        ASSERT_NE(notice, nullptr);
        // close returns true when the window accepts being closed, which shows the close box alone
        // can end a notice that has no buttons.
        closed = notice->close(); // the close box
    });
    // Called with the text only, showNotice uses its default caption.
    qui::showNotice(QStringLiteral("نوع پیام: اطلاعیه"));
    EXPECT_TRUE(closed);
}

} // namespace
