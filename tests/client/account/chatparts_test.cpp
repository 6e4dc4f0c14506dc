// The pieces of the support chat: the history's pages, the speech bubbles
// (places, colours, scrolling) and the message box's 250-character limit.
#include "client/core/chatlines.h"
#include "client/core/chatsurface.h"
#include "client/core/limitedmemo.h"

#include <QApplication>
#include <QClipboard>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Row i gets the text "m" followed by i, so a test can tell from the text alone which 1-based row
// landed where; odd rows are Own and even rows are Staff.
QList<ChatLine> linesOf(int count)
{
    QList<ChatLine> out;
    for (int i = 1; i <= count; ++i)
        out.append(ChatLine{QStringLiteral("m%1").arg(i), i % 2 ? ChatLine::Own : ChatLine::Staff});
    return out;
}

TEST(ChatPages, OnePagePerBlockOfTenWithTheTitlesContinuedPast120)
{
    // Each case gives a row count, the pages expected and the title of the last page. Zero rows
    // still makes one page, and a short last page is titled as a full block of ten: 125 rows give
    // 13 pages, the last titled 121-130.
    const struct
    {
        int rows;
        int pages;
        const char *lastTitle;
    } cases[] = {
        {0, 1, "  پیام های 1-10"},   {1, 1, "  پیام های 1-10"},     {10, 1, "  پیام های 1-10"},
        {11, 2, "  پیام های 11-20"}, {120, 12, "  پیام های 111-120"}, {121, 13, "  پیام های 121-130"},
        {125, 13, "  پیام های 121-130"}, {260, 26, "  پیام های 251-260"},
    };
    for (const auto &c : cases) {
        // The page count rounds up to whole blocks of ten, so 121 rows give 12 full pages plus a
        // 13th.
        EXPECT_EQ(ChatLines::pageCount(c.rows), c.pages) << c.rows;
        // pageTitle takes a 0-based index, so pages - 1 names the last page; for 260 rows, index
        // 25 gives 251-260.
        EXPECT_EQ(ChatLines::pageTitle(c.pages - 1), QString::fromUtf8(c.lastTitle)) << c.rows;
    }
    // Index n is titled n*10+1 to n*10+10, so index 0 gives 1-10 and index 2 gives 21-30.
    EXPECT_EQ(ChatLines::pageTitle(0), QStringLiteral("  پیام های 1-10"));
    EXPECT_EQ(ChatLines::pageTitle(2), QStringLiteral("  پیام های 21-30"));
}

TEST(ChatPages, APageHoldsItsTenRowsAndTheLastOneTheRest)
{
    // 125 rows make twelve full pages and a thirteenth holding only rows 121-125.
    const QList<ChatLine> all = linesOf(125);
    const struct
    {
        int index;
        int first; // 1-based row
        int count;
    } cases[] = {{0, 1, 10}, {1, 11, 10}, {11, 111, 10}, {12, 121, 5}, {13, 0, 0}, {-1, 0, 0}};
    for (const auto &c : cases) {
        const QList<ChatLine> page = ChatLines::page(all, c.index);
        // The ASSERT stops the case on a size mismatch, so the loop below never reads past the end
        // of a short page.
        ASSERT_EQ(page.size(), c.count) << c.index;
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(page.at(i).text, QStringLiteral("m%1").arg(c.first + i));
    }
}

TEST(ChatPages, TheChatShowsTheLastFourOldestFirst)
{
    // Fewer than four rows come back whole; seven rows give m4 to m7, still in their original
    // order.
    const struct
    {
        int rows;
        QStringList texts;
    } cases[] = {
        {0, {}},
        {3, {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3")}},
        {4, {QStringLiteral("m1"), QStringLiteral("m2"), QStringLiteral("m3"), QStringLiteral("m4")}},
        {7, {QStringLiteral("m4"), QStringLiteral("m5"), QStringLiteral("m6"), QStringLiteral("m7")}},
    };
    for (const auto &c : cases) {
        QStringList texts;
        for (const ChatLine &l : ChatLines::last(linesOf(c.rows), 4))
            texts.append(l.text);
        EXPECT_EQ(texts, c.texts) << c.rows;
    }
    // bubbleText joins the date and time with a comma and a blank, then puts CRLF before the
    // message.
    EXPECT_EQ(ChatLines::bubbleText(QStringLiteral("1403/01/02"), QStringLiteral("10:48:00"), QStringLiteral("سلام")),
              QStringLiteral("1403/01/02, 10:48:00\r\nسلام"));
}

TEST(ChatBubbles, OwnBubblesStandRightAndRepliesLeftEachBelowTheLast)
{
    QFont font = QApplication::font();
    // A fixed pixel size keeps the height comparisons below tied to known metrics instead of the
    // default application font.
    font.setPixelSize(13);
    // The first bubble has two text lines, the reply is 400 letters with a blank after every nine
    // so it can wrap, and the last is one short word.
    const QList<ChatLine> lines = {
        {QStringLiteral("1403/01/02, 10:48:00\r\nسلام"), ChatLine::Own},
        {QStringLiteral("1403/01/02, 11:00:00\r\n") + QString(400, QChar(0x0628)).replace(QRegularExpression(QStringLiteral("(.{9})")), QStringLiteral("\\1 ")),
         ChatLine::Staff},
        {QStringLiteral("short"), ChatLine::Own},
    };
    const int width = 943;
    // The layout returns one rect per line, with the first starting at the given top of 30.
    const QList<QRect> rects = TChatSurface::layout(lines, width, 30, font);
    ASSERT_EQ(rects.size(), 3);
    const QFontMetrics metrics(font);
    // top tracks where each bubble should start: the first at 30, and each later one 10 pixels
    // below the previous bottom.
    int top = 30;
    for (int i = 0; i < 3; ++i) {
        const QRect &r = rects.at(i);
        EXPECT_EQ(r.top(), top) << i;
        // Inside the left half's measuring width.
        EXPECT_LE(r.width(), width / 2 - 10) << i;
        // For width 943, an own bubble ends at 933, while a reply starts at 10.
        if (lines.at(i).kind == ChatLine::Own)
            EXPECT_EQ(r.left() + r.width(), width - 10) << i; // 10 pixels inside the right edge
        else
            EXPECT_EQ(r.left(), 10) << i;
        // top() + height() is one past bottom(), so the next bubble is expected exactly 10 pixels
        // further down.
        top = r.top() + r.height() + 10;
    }
    // Two lines of text at least, many for the long reply (wrapped).
    EXPECT_GT(rects.at(0).height(), metrics.height() + 8);
    // The wrapped reply is more than twice the height of the two-line first bubble.
    EXPECT_GT(rects.at(1).height(), 2 * rects.at(0).height());
    // The narrow text is narrowed to itself.
    EXPECT_LT(rects.at(2).width(), 100);
}

TEST(ChatBubbles, TheSurfaceFillsEachKindInItsColourAndScrollsWhenTall)
{
    TChatSurface surface;
    surface.resize(943, 305);
    surface.setHeader(QStringLiteral("لیست چهار پیام آخر شما:"), 30);
    // Inserting a blank after every five of the 240 letters gives 288 characters that can wrap.
    const QString longText = QString(240, QChar(0x0628)).replace(QRegularExpression(QStringLiteral("(.{5})")), QStringLiteral("\\1 "));
    surface.setLines({{QStringLiteral("سلام"), ChatLine::Own}, {QStringLiteral("جواب"), ChatLine::Staff}},
                     TChatSurface::ScrollTo::Top);
    surface.show();
    // Waiting until the window is exposed ensures grab() captures painted content.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&surface));
    // The capture is of the scrolled content widget, so bubble rects map onto it directly.
    QImage shot = surface.widget()->grab().toImage();
    // Logical coordinates are scaled by the device pixel ratio so the sampled pixel is right on
    // high-DPI screens.
    const qreal ratio = shot.devicePixelRatio();
    const QList<QRect> rects = surface.bubbleRects();
    ASSERT_EQ(rects.size(), 2);
    // A point in the padding above each text: bubble fill, not text.
    auto fillAt = [&](const QRect &r) {
        // The point is 2 pixels above the text rect at its centre, where only the bubble's padding
        // lies.
        return QColor(shot.pixel(int((r.center().x()) * ratio), int((r.top() - 2) * ratio)));
    };
    EXPECT_EQ(fillAt(rects.at(0)), QColor(0xC0, 0xDC, 0xC0)); // clMoneyGreen
    EXPECT_EQ(fillAt(rects.at(1)), QColor(0xA6, 0xCA, 0xF0)); // clSkyBlue
    EXPECT_GT(rects.at(0).left(), surface.width() / 2);
    EXPECT_LT(rects.at(1).right(), surface.width() / 2);
    // Two short bubbles fit into 305 pixels, so there is nothing to scroll.
    EXPECT_EQ(surface.verticalScrollBar()->maximum(), 0);

    // Taller than the surface: it scrolls, and every bubble is laid out below the last.
    QList<ChatLine> tall;
    for (int i = 0; i < 6; ++i)
        tall.append(ChatLine{longText, i % 2 ? ChatLine::Staff : ChatLine::Own});
    // ScrollTo::End is expected to leave the scroll bar at its maximum, as checked below.
    surface.setLines(tall, TChatSurface::ScrollTo::End);
    const QList<QRect> tallRects = surface.bubbleRects();
    ASSERT_EQ(tallRects.size(), 6);
    EXPECT_GT(tallRects.last().bottom(), surface.height());
    EXPECT_GT(surface.verticalScrollBar()->maximum(), 0);
    EXPECT_EQ(surface.verticalScrollBar()->value(), surface.verticalScrollBar()->maximum());
    // The content extends at least the usual 10-pixel gap below the last bubble, so it can be
    // scrolled fully into view.
    EXPECT_GE(surface.widget()->height(), tallRects.last().bottom() + 10);
    // The bubbles give way to the scroll bar instead of running under it.
    EXPECT_LE(tallRects.at(0).right(), surface.viewport()->width() - 10);
}

TEST(LimitedMemo, TypedAndPastedTextStopsAt250)
{
    struct Case
    {
        const char *name;
        int before;      // characters already there ('a')
        int cursor;      // where the insertion goes
        int inserted;    // characters pasted ('b')
        QString expected;
    };
    // Only what fits under 250 is inserted, and existing text is never dropped: with 240 present
    // and the cursor at 100, 10 of 30 go in and the 140-character tail remains (100+10+140=250).
    const Case cases[] = {
        {"paste that fits", 10, 10, 20, QString(10, 'a') + QString(20, 'b')},
        {"paste of 300 into an empty box", 0, 0, 300, QString(250, 'b')},
        {"paste at the end that overflows", 240, 240, 30, QString(240, 'a') + QString(10, 'b')},
        {"paste in the middle keeps the tail", 240, 100, 30,
         QString(100, 'a') + QString(10, 'b') + QString(140, 'a')},
        {"paste into a full box", 250, 0, 5, QString(250, 'a')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLimitedMemo memo(250);
        memo.setPlainText(QString(c.before, 'a'));
        QTextCursor cursor = memo.textCursor();
        // The position counts characters, so for the middle-paste case it is 100.
        cursor.setPosition(c.cursor);
        memo.setTextCursor(cursor);
        // The clipboard is shared between cases, so each case sets it before pasting.
        QApplication::clipboard()->setText(QString(c.inserted, 'b'));
        memo.paste();
        EXPECT_EQ(memo.toPlainText(), c.expected);
        EXPECT_EQ(memo.length(), int(c.expected.size()));
    }
}

TEST(LimitedMemo, TheCounterFollowsEveryChangeAndTheBoxRefusesA251stCharacter)
{
    TLimitedMemo memo(250);
    QList<int> lengths;
    // Every lengthChanged emission is recorded, so both the number of emissions and their values
    // can be checked.
    QObject::connect(&memo, &TLimitedMemo::lengthChanged, [&lengths](int n) { lengths.append(n); });
    memo.show();
    memo.setFocus();
    QTest::keyClicks(&memo, QStringLiteral("abcd"));
    EXPECT_EQ(lengths, (QList<int>{1, 2, 3, 4}));
    memo.setPlainText(QString(249, 'x'));
    memo.moveCursor(QTextCursor::End);
    // The 'y' brings the text to 250 characters and the 'z' is refused.
    QTest::keyClicks(&memo, QStringLiteral("yz"));
    EXPECT_EQ(memo.length(), 250);
    EXPECT_EQ(memo.toPlainText(), QString(249, 'x') + QStringLiteral("y"));
    EXPECT_EQ(lengths.last(), 250);
    // Deleting a character emits the new length too, so the counter follows removals as well.
    QTest::keyClick(&memo, Qt::Key_Backspace);
    EXPECT_EQ(lengths.last(), 249);
    // A character of two code units is not split at the limit.
    memo.setPlainText(QString(249, 'x'));
    // U+1F600 takes two UTF-16 units, and after 249 characters only one unit would fit, so the
    // whole character is rejected.
    QApplication::clipboard()->setText(QStringLiteral("\U0001F600"));
    memo.moveCursor(QTextCursor::End);
    memo.paste();
    EXPECT_EQ(memo.toPlainText(), QString(249, 'x'));
}

} // namespace
