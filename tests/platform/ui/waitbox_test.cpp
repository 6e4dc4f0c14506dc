#include "platform/ui/waitbox.h"
#include "tests/platform/ui/waitboxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using qui::WaitBox;
using waitboxtest::visibleWaitBoxes;

class WaitBoxTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        EXPECT_EQ(qui::activeHandle(), nullptr);
        EXPECT_TRUE(visibleWaitBoxes().isEmpty());
        qui::setActiveHandle(nullptr);
    }
};

TEST_F(WaitBoxTest, ShowsAtOnceInTheSlotAndGoesWithTheGuard)
{
    QPointer<QWidget> window;
    {
        WaitBox box;
        window = box.window();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->isModal());
        EXPECT_EQ(qui::activeHandle(), window.data());
        const auto flags = window->windowFlags();
        EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowSystemMenuHint));
        auto *label = window->findChild<QLabel *>(QStringLiteral("textLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("در حال دریافت اطلاعات، لطفا اندکی صبر کنید.") + QString(10, QLatin1Char(' ')));
        EXPECT_TRUE(window->findChildren<QAbstractButton *>().isEmpty());
    }
    EXPECT_TRUE(window.isNull());
}

TEST_F(WaitBoxTest, GivenTextAndEscDoesNotCloseIt)
{
    WaitBox box(QStringLiteral("لطفا اندکی صبر کنید...          "));
    EXPECT_EQ(box.window()->findChild<QLabel *>(QStringLiteral("textLabel"))->text(), QStringLiteral("لطفا اندکی صبر کنید...          "));
    QTest::keyClick(box.window(), Qt::Key_Escape);
    EXPECT_TRUE(box.window()->isVisible());
}

TEST_F(WaitBoxTest, NestedBoxesGiveTheSlotBack)
{
    WaitBox outer;
    {
        WaitBox inner;
        EXPECT_EQ(qui::activeHandle(), inner.window());
        {
            WaitBox unrecorded(WaitBox::defaultText(), WaitBox::Slot::DontRecord);
            EXPECT_EQ(qui::activeHandle(), inner.window());
        }
        EXPECT_EQ(qui::activeHandle(), inner.window());
    }
    EXPECT_EQ(qui::activeHandle(), outer.window());
    outer.release();
    EXPECT_EQ(qui::activeHandle(), nullptr);
    EXPECT_EQ(outer.window(), nullptr);
}

TEST_F(WaitBoxTest, TheProgramWideHandlerClosesTheActiveBox)
{
    WaitBox box;
    qui::closeActiveWaitBox();
    EXPECT_EQ(qui::activeHandle(), nullptr);
    EXPECT_FALSE(box.window()->isVisible());
    qui::closeActiveWaitBox(); // nothing left: no effect
}

TEST_F(WaitBoxTest, AFailureInTheWorkStillReleasesTheBox)
{
    try {
        WaitBox box;
        throw std::runtime_error("10054");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(qui::activeHandle(), nullptr);
}

// Boxes opened one inside the other and released in any order leave in the
// slot what boxes with windows of their own leave: a box's window that went
// with its box is gone from the slot, and from what each box still open
// gives the slot back when it goes, also while it is kept hidden. Each box
// comes over the box before it (the active window once it shows), or over
// a window of the program that is made the active one before each box.
TEST_F(WaitBoxTest, NestedBoxesReleasedInAnyOrderLeaveTheSlotAsWindowsOfTheirOwn)
{
    QWidget owner;
    owner.setObjectName(QStringLiteral("owner"));
    owner.resize(500, 300);
    owner.show();
    const auto activateOwner = [&owner] {
        // Not while a box over it has the focus (which the owner's window counts as its own).
        owner.activateWindow();
        ASSERT_TRUE(QTest::qWaitFor([&owner] { return QApplication::activeWindow() == &owner; }));
    };
    const QString other = QStringLiteral("لطفا اندکی صبر کنید...          ");
    const QString third = QStringLiteral("در حال خواندن، صبر کنید...");
    const std::pair<const char *, std::function<void()>> overs[] = {{"over each other", {}},
                                                                    {"over the owner", activateOwner}};
    for (const auto &[over, beforeEachBox] : overs) {
        qui::dropKeptWaitBoxWindows();
        const quint64 before = qui::waitBoxWindowsReused();
        for (const waitboxtest::NestedReleases &c : waitboxtest::nestedReleaseCases(WaitBox::defaultText(), other, third)) {
            std::string order;
            for (int i : c.order)
                order += std::to_string(i);
            SCOPED_TRACE(std::string(over) + ", " + c.name + ", released " + order);
            qui::setWaitBoxWindowsKept(false);
            const std::vector<std::string> fresh = waitboxtest::slotAfterReleases(c, beforeEachBox);
            qui::setWaitBoxWindowsKept(true);
            // Once with the windows kept by the case before, once with those it kept itself.
            for (int round = 0; round < 2; ++round) {
                SCOPED_TRACE(round);
                const std::vector<std::string> kept = waitboxtest::slotAfterReleases(c, beforeEachBox);
                waitboxtest::expectSlotAsWithOwnWindows(kept, fresh);
            }
        }
        // Kept windows were shown again.
        EXPECT_GT(qui::waitBoxWindowsReused() - before, 0u) << over;
    }
    qui::dropKeptWaitBoxWindows();
}

// Each box measures its text only once per text and font: what it measures
// must be what a plain label with the same text and font measures.
TEST_F(WaitBoxTest, KeptTextSizesAreThoseOfAPlainLabel)
{
    const QString texts[] = {WaitBox::defaultText(), QStringLiteral("لطفا اندکی صبر کنید...          "),
                             WaitBox::defaultText()};
    for (const QString &text : texts) {
        for (int round = 0; round < 2; ++round) {
            WaitBox box(text);
            auto *label = box.window()->findChild<QLabel *>(QStringLiteral("textLabel"));
            ASSERT_NE(label, nullptr);
            if (round == 1) {
                QFont bigger = label->font();
                bigger.setPointSizeF(bigger.pointSizeF() + 3);
                label->setFont(bigger);
            }
            QLabel plain;
            plain.setTextFormat(Qt::PlainText);
            plain.setLayoutDirection(Qt::RightToLeft);
            plain.setFont(label->font());
            plain.setText(text);
            EXPECT_EQ(label->sizeHint(), plain.sizeHint()) << text.toStdString() << " round " << round;
            EXPECT_EQ(label->minimumSizeHint(), plain.minimumSizeHint()) << text.toStdString();
            // The layout gave the text the room it needs.
            if (round == 0) {
                EXPECT_GE(label->width(), plain.sizeHint().width()) << text.toStdString();
            }
        }
    }
}

// A box copies the drawing of its text that an earlier box with the same text
// and look made: what it shows must be, pixel for pixel, what a box that draws
// its text afresh shows, for every text and font, and another text or font
// must not be shown from the kept drawing of the last.
TEST_F(WaitBoxTest, KeptTextDrawingIsTheFreshOne)
{
    auto grab = [](const QString &text, const QFont *font, bool kept) {
        qui::setWaitBoxDrawingKept(kept);
        WaitBox box(text);
        if (font) {
            box.window()->findChild<QLabel *>(QStringLiteral("textLabel"))->setFont(*font);
            QCoreApplication::processEvents();
        }
        QImage image = box.window()->grab().toImage();
        qui::setWaitBoxDrawingKept(true);
        return image;
    };
    QFont bigger = QApplication::font();
    bigger.setPointSizeF(bigger.pointSizeF() + 3);
    const QString other = QStringLiteral("Loading, please wait...  لطفا صبر کنید");
    struct Case
    {
        QString text;
        const QFont *font;
    };
    const Case cases[] = {{WaitBox::defaultText(), nullptr}, {other, nullptr}, {WaitBox::defaultText(), &bigger},
                          {WaitBox::defaultText(), nullptr}, {other, &bigger}};
    QList<QImage> shown;
    const quint64 before = qui::waitBoxDrawingsMade();
    const quint64 copiedBefore = qui::waitBoxDrawingsCopied();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QImage kept = grab(c.text, c.font, true);
        EXPECT_EQ(kept, grab(c.text, c.font, false));
        shown << kept;
    }
    // The new text was drawn and kept, and kept drawings were shown (a font
    // set after the box showed is drawn afresh).
    EXPECT_GE(qui::waitBoxDrawingsMade() - before, 1u);
    EXPECT_GE(qui::waitBoxDrawingsCopied() - copiedBefore, 2u);
    EXPECT_NE(shown[0], shown[1]);
    EXPECT_NE(shown[0], shown[2]);
    EXPECT_EQ(shown[0], shown[3]);
    // The same text and look again: copied, not drawn.
    const quint64 made = qui::waitBoxDrawingsMade();
    const quint64 copied = qui::waitBoxDrawingsCopied();
    EXPECT_EQ(grab(WaitBox::defaultText(), nullptr, true), shown[0]);
    EXPECT_EQ(qui::waitBoxDrawingsMade(), made);
    EXPECT_GT(qui::waitBoxDrawingsCopied(), copied);
}

} // namespace
