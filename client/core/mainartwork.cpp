// The main window's picture. Every hot spot of the window lies over an area
// drawn here, at the same rectangle, with its title in Persian.
#include "client/core/artwork.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// kInk is the colour of titles and main text, and kMuted the colour of secondary text.
const QColor kInk(0xF4, 0xF7, 0xFB);
const QColor kMuted(0xA9, 0xBE, 0xD3);

// Starts from the application font and sets a pixel size, so text scales with the picture's
// coordinates rather than with points. Fractional sizes are truncated, so 12.5 becomes 12.
QFont uiFont(qreal pixelSize, bool bold = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(int(pixelSize));
    f.setBold(bold);
    return f;
}

void drawText(QPainter &p, const QRectF &box, const QString &text, qreal size, const QColor &color, bool bold = false,
              Qt::Alignment align = Qt::AlignCenter)
{
    // Saves and restores the painter so that the font, pen and direction set here do not leak to
    // the caller.
    p.save();
    p.setFont(uiFont(size, bold));
    p.setPen(color);
    p.setLayoutDirection(Qt::RightToLeft);
    // AlignAbsolute makes AlignLeft and AlignRight mean the physical sides, even though the layout
    // direction is right-to-left. Long text wraps inside the box.
    p.drawText(box, int(align | Qt::AlignAbsolute) | Qt::TextWordWrap, text);
    p.restore();
}

void background(QPainter &p)
{
    // All drawing assumes a picture of 1200 by 675 logical pixels.
    QLinearGradient sky(0, 0, 0, 675);
    sky.setColorAt(0, QColor(0x0B, 0x1F, 0x36));
    sky.setColorAt(0.55, QColor(0x10, 0x33, 0x52));
    sky.setColorAt(1, QColor(0x0A, 0x24, 0x3A));
    p.fillRect(QRect(0, 0, 1200, 675), sky);

    // A faint grid like chart paper.
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    // Grid lines are 40 pixels apart. Because 675 is not a multiple of 40, the last horizontal
    // line is at 640.
    for (int x = 0; x <= 1200; x += 40)
        p.drawLine(x, 0, x, 675);
    for (int y = 0; y <= 675; y += 40)
        p.drawLine(0, y, 1200, y);

    // A soft glow behind the centre.
    QRadialGradient glow(600, 300, 420);
    // The glow fades from alpha 70 at the centre to nothing at radius 420.
    glow.setColorAt(0, QColor(0x2E, 0x8B, 0xC0, 70));
    glow.setColorAt(1, QColor(0x2E, 0x8B, 0xC0, 0));
    p.fillRect(QRect(0, 0, 1200, 675), glow);

    // A long market line across the picture, behind everything.
    QPainterPath line;
    line.moveTo(0, 300);
    for (int x = 0; x <= 1200; x += 12) {
        const double y = 300 - 60 * std::sin(x / 170.0) - 35 * std::sin(x / 53.0 + 1.3) - x * 0.06;
        line.lineTo(x, y);
    }
    p.setPen(QPen(QColor(0x4F, 0xD1, 0xC5, 40), 3));
    p.drawPath(line);
}

void header(QPainter &p)
{
    // The name with a small rising-bars mark.
    const QRectF mark(612, 18, 30, 30);
    p.setPen(Qt::NoPen);
    const QColor bars[] = {QColor(0x4F, 0xD1, 0xC5), QColor(0x3B, 0xA7, 0xF0), QColor(0xF6, 0xC3, 0x43)};
    // Three bars, 8 pixels wide and 11 apart, with heights 10, 19 and 28. Their bottoms all sit on
    // the mark's bottom edge at y = 48.
    for (int i = 0; i < 3; ++i) {
        const qreal h = 10 + i * 9;
        p.setBrush(bars[i]);
        p.drawRoundedRect(QRectF(mark.left() + i * 11, mark.bottom() - h, 8, h), 2, 2);
    }
    // The name's box starts at x = 650, just right of the mark, which ends at 642. Left alignment
    // keeps the name next to the mark.
    drawText(p, QRectF(650, 14, 300, 40), QStringLiteral("Tessavar سهام"), 28, kInk, true,
             Qt::AlignLeft | Qt::AlignVCenter);
    drawText(p, QRectF(250, 20, 352, 34), QStringLiteral("غربالگری و تحلیل بنیادی سهام بورس و فرابورس ایران"), 15,
             kMuted, false, Qt::AlignLeft | Qt::AlignVCenter);
    p.setPen(QPen(QColor(255, 255, 255, 40), 1));
    // The divider spans 250 to 950, the same span covered by the two text boxes above it.
    p.drawLine(250, 58, 950, 58);
}

// A round area with a gradient, a ring and an icon drawn by `icon`.
template <class Icon>
void roundArea(QPainter &p, const QRect &r, const QColor &from, const QColor &to, const QString &title, Icon icon)
{
    p.save();
    // The circle is inset 6 pixels inside r, so the shadow, shifted 5 pixels down, still ends
    // inside r.
    const QRectF c = QRectF(r).adjusted(6, 6, -6, -6);
    // Shadow.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The shadow is drawn first, so the filled circle covers all of it except its lower rim.
    p.drawEllipse(c.translated(0, 5));
    QLinearGradient g(c.topLeft(), c.bottomRight());
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 150), 3));
    p.drawEllipse(c);
    p.setPen(QPen(QColor(255, 255, 255, 45), 1.5));
    p.setBrush(Qt::NoBrush);
    // The inner ring is inset 9 more pixels.
    p.drawEllipse(c.adjusted(9, 9, -9, -9));
    // The icon runs inside the save and restore, so the pens and brushes it sets do not reach the
    // title.
    icon(p, c);
    p.restore();
    // The title sits under r and is widened by 40 pixels on each side, so longer titles wrap less.
    drawText(p, QRectF(r.left() - 40, r.bottom() + 6, r.width() + 80, 26), title, 16, kInk, true);
}

void starIcon(QPainter &p, const QRectF &c)
{
    // A list with a star: the user's own stocks.
    const QPointF o = c.center();
    p.setPen(QPen(Qt::white, 5, Qt::SolidLine, Qt::RoundCap));
    // Three rows 18 pixels apart, each a line and a dot, to the left of the star.
    for (int i = 0; i < 3; ++i) {
        const qreal y = o.y() - 18 + i * 18;
        p.drawLine(QPointF(o.x() - 34, y), QPointF(o.x() + 14, y));
        p.drawPoint(QPointF(o.x() + 26, y));
    }
    QPainterPath star;
    const QPointF s(o.x() + 22, o.y() + 26);
    // Ten points 36 degrees apart, starting at the top. Even points lie at radius 14 and odd
    // points at radius 6, which gives a five-pointed star. The first point starts the path and the
    // others extend it.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rad = (i % 2) ? 6 : 14;
        const QPointF pt(s.x() + rad * std::cos(a), s.y() + rad * std::sin(a));
        i ? star.lineTo(pt) : star.moveTo(pt);
    }
    star.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xFF, 0xE0, 0x7A));
    p.drawPath(star);
}

void trophyIcon(QPainter &p, const QRectF &c)
{
    // Rising bars with a check mark: the best stocks.
    const QPointF o = c.center();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 230));
    // Four bars 18 pixels apart, with heights 16, 27, 38 and 49. Their bottoms are all at o.y() +
    // 26.
    for (int i = 0; i < 4; ++i) {
        const qreal h = 16 + i * 11;
        p.drawRoundedRect(QRectF(o.x() - 34 + i * 18, o.y() + 26 - h, 12, h), 3, 3);
    }
    QPainterPath check;
    check.moveTo(o.x() - 30, o.y() - 22);
    check.lineTo(o.x() - 18, o.y() - 10);
    check.lineTo(o.x() + 2, o.y() - 36);
    p.setPen(QPen(QColor(0xFF, 0xE0, 0x7A), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(check);
}

void reportIcon(QPainter &p, const QRectF &c)
{
    const QPointF o = c.center();
    QRectF sheet(o.x() - 22, o.y() - 30, 44, 58);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(sheet, 5, 5);
    p.setPen(QPen(QColor(0x1D, 0x5F, 0xA8), 3, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 4; ++i)
        p.drawLine(QPointF(sheet.left() + 9, sheet.top() + 12 + i * 10), QPointF(sheet.right() - 9 - (i % 2) * 8,
                                                                              sheet.top() + 12 + i * 10));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF6, 0xC3, 0x43));
    // A dot centred on the sheet's top-right corner.
    p.drawEllipse(QPointF(sheet.right(), sheet.top() + 2), 9, 9);
}

void lensIcon(QPainter &p, const QRectF &c)
{
    const QPointF o = c.center();
    p.setPen(QPen(Qt::white, 6));
    p.setBrush(QColor(255, 255, 255, 40));
    // The lens centre is shifted 6 pixels up and left, so the handle from +11 to +28 stays inside
    // the circle.
    p.drawEllipse(QPointF(o.x() - 6, o.y() - 6), 22, 22);
    p.setPen(QPen(Qt::white, 9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(o.x() + 11, o.y() + 11), QPointF(o.x() + 28, o.y() + 28));
    p.setPen(QPen(QColor(0xFF, 0xE0, 0x7A), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath spark;
    spark.moveTo(o.x() - 20, o.y() - 2);
    spark.lineTo(o.x() - 11, o.y() - 11);
    spark.lineTo(o.x() - 3, o.y() - 4);
    spark.lineTo(o.x() + 7, o.y() - 16);
    p.setBrush(Qt::NoBrush);
    p.drawPath(spark);
}

// The market card in the middle: candles of a made-up index.
void marketCard(QPainter &p)
{
    // The card fills the space between the two upper circles and the two lower ones.
    const QRectF card(421, 236, 352, 138);
    p.setPen(QPen(QColor(255, 255, 255, 50), 1));
    p.setBrush(QColor(255, 255, 255, 18));
    p.drawRoundedRect(card, 14, 14);
    drawText(p, QRectF(card.left() + 14, card.top() + 8, card.width() - 28, 22), QStringLiteral("شاخص کل بورس"), 14,
             kInk, true, Qt::AlignRight | Qt::AlignVCenter);
    // Both labels share one row. The title is pushed to the physical right and the subtitle to the
    // physical left.
    drawText(p, QRectF(card.left() + 14, card.top() + 8, card.width() - 28, 22), QStringLiteral("روند روزانه"), 12,
             kMuted, false, Qt::AlignLeft | Qt::AlignVCenter);
    // Each candle opens at the previous close. Each close adds a fixed wave and a drift of -1.6.
    // For i = 0, the close is 70 + 0 + 4 - 1.6 = 72.4, so the candle is green, with its high at
    // 77.4 and its low at 65.
    double close = 70;
    for (int i = 0; i < 26; ++i) {
        const double open = close;
        close = open + 9 * std::sin(i * 1.7) + 4 * std::cos(i * 0.6) - 1.6;
        const double high = std::max(open, close) + 5 + (i % 3) * 2;
        const double low = std::min(open, close) - 5 - (i % 2) * 3;
        // Candles are 12.2 pixels apart, from x = 443 to x = 748, which is inside the card's right
        // edge at 773.
        const qreal x = card.left() + 22 + i * 12.2;
        // Values grow upward from 12 pixels above the card's bottom edge at 374, so a value of 70
        // lands at y = 292.
        auto y = [&](double v) { return card.bottom() - 12 - v; };
        const bool up = close >= open;
        const QColor col = up ? QColor(0x4F, 0xD1, 0x8A) : QColor(0xF0, 0x6A, 0x6A);
        p.setPen(QPen(col, 1.4));
        p.drawLine(QPointF(x, y(high)), QPointF(x, y(low)));
        p.setPen(Qt::NoPen);
        p.setBrush(col);
        // The body is at least 1.5 pixels tall, so a candle whose open equals its close still
        // shows.
        p.drawRect(QRectF(x - 3.5, y(std::max(open, close)), 7, std::max(1.5, std::abs(close - open))));
    }
}

void pillButton(QPainter &p, const QRect &r, const QString &title, const QColor &color)
{
    // After the 2-pixel inset the pill is 38 pixels tall, so a corner radius of 19 makes both ends
    // fully round.
    const QRectF b = QRectF(r).adjusted(2, 2, -2, -2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawRoundedRect(b.translated(0, 3), 19, 19);
    QLinearGradient g(b.topLeft(), b.bottomLeft());
    // The top of the gradient is 25 percent lighter than the given colour.
    g.setColorAt(0, color.lighter(125));
    g.setColorAt(1, color);
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.5));
    p.drawRoundedRect(b, 19, 19);
    drawText(p, b, title, 15, Qt::white, true);
}

// A tile of the bottom row: an icon and its title.
template <class Icon>
void tile(QPainter &p, const QRect &r, const QString &title, Icon icon)
{
    const QRectF t = QRectF(r).adjusted(1, 1, -1, -1);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    QLinearGradient g(t.topLeft(), t.bottomLeft());
    g.setColorAt(0, QColor(255, 255, 255, 34));
    g.setColorAt(1, QColor(255, 255, 255, 12));
    p.setBrush(g);
    p.drawRoundedRect(t, 10, 10);
    p.save();
    // Tile icons receive a centre point 22 pixels below the top of the tile, rather than a
    // rectangle. The save and restore keep their painter settings local.
    icon(p, QPointF(t.center().x(), t.top() + 22));
    p.restore();
    // The title fills the bottom 24 pixels and is widened 6 pixels on each side.
    drawText(p, QRectF(t.left() - 6, t.bottom() - 24, t.width() + 12, 20), title, 11, kInk, true);
}

void personIcon(QPainter &p, const QPointF &o)
{
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9F, 0xD8, 0xFF));
    p.drawEllipse(QPointF(o.x(), o.y() - 5), 7, 7);
    // Qt gives angles in sixteenths of a degree, so 0 to 180 * 16 draws the upper half of the
    // ellipse as the shoulders.
    p.drawChord(QRectF(o.x() - 13, o.y() + 3, 26, 22), 0, 180 * 16);
}

void refreshIcon(QPainter &p, const QPointF &o)
{
    p.setPen(QPen(QColor(0x4F, 0xD1, 0xC5), 3.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc starts at 40 degrees and runs 280 degrees, leaving an 80-degree gap. The arrowhead
    // drawn next sits at that gap.
    p.drawArc(QRectF(o.x() - 12, o.y() - 12, 24, 24), 40 * 16, 280 * 16);
    QPainterPath head;
    head.moveTo(o.x() + 12, o.y() - 13);
    head.lineTo(o.x() + 13, o.y() - 3);
    head.lineTo(o.x() + 3, o.y() - 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4F, 0xD1, 0xC5));
    p.drawPath(head);
}

void ticketIcon(QPainter &p, const QPointF &o)
{
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(o.x() - 15, o.y() - 12, 30, 20), 6, 6);
    bubble.moveTo(o.x() - 6, o.y() + 7);
    bubble.lineTo(o.x() - 10, o.y() + 14);
    bubble.lineTo(o.x() + 1, o.y() + 7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF6, 0xC3, 0x43));
    // The tail, which reaches down from y + 7, overlaps the bubble's bottom edge at y + 8.
    // simplified() merges the two into one outline, so the overlap is not left unfilled under the
    // path's default odd-even fill.
    p.drawPath(bubble.simplified());
    p.setBrush(QColor(0x10, 0x33, 0x52));
    // Three dots 8 pixels apart, in the background's blue.
    for (int i = -1; i <= 1; ++i)
        p.drawEllipse(QPointF(o.x() + i * 8, o.y() - 2), 2.2, 2.2);
}

void letterIcon(QPainter &p, const QPointF &o, const QString &letter, const QColor &color)
{
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(o, 14, 14);
    // The font and pen are not restored here; tile's save and restore around the icon cover them.
    p.setFont(uiFont(18, true));
    p.setPen(QColor(0x10, 0x33, 0x52));
    p.drawText(QRectF(o.x() - 14, o.y() - 14, 28, 28), Qt::AlignCenter, letter);
}

void powerIcon(QPainter &p, const QRect &r)
{
    const QRectF c = QRectF(r).adjusted(2, 1, -2, -1);
    p.setPen(QPen(QColor(255, 255, 255, 90), 1.5));
    p.setBrush(QColor(0xC0, 0x39, 0x2B));
    p.drawEllipse(c);
    const QPointF o = c.center();
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // The arc runs from 120 degrees through 300 degrees, ending at 60. This leaves a gap from 60
    // to 120, centred on the top, and the stroke drawn next passes through it.
    p.drawArc(QRectF(o.x() - 9, o.y() - 8, 18, 18), 120 * 16, 300 * 16);
    p.drawLine(QPointF(o.x(), o.y() - 12), QPointF(o.x(), o.y() - 1));
}

} // namespace

namespace Artwork {

void paintMainPicture(QPainter &p)
{
    // The outer save and restore keep the antialiasing hints from reaching the caller's painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The background is painted first, since every later shape is drawn over it.
    background(p);
    header(p);

    // Moving any rectangle here means moving the matching hot spot in the main window as well.
    roundArea(p, QRect(306, 70, 148, 148), QColor(0xF6, 0xA8, 0x3B), QColor(0xD9, 0x5B, 0x2A),
              QStringLiteral("سهام های من"), starIcon);
    roundArea(p, QRect(743, 70, 148, 148), QColor(0x34, 0xC7, 0x8A), QColor(0x11, 0x8A, 0x6B),
              QStringLiteral("بهترین سهام Tessavar"), trophyIcon);
    // The blurb sits between the two upper circles, from x = 470 to 730.
    drawText(p, QRectF(470, 96, 260, 100),
             QStringLiteral("سهام شرکتها را بر پایه سود چهار فصل اخیر، رشد فصلی و تعدیل پیش بینی ها بسنجید."), 14,
             kMuted);
    marketCard(p);
    roundArea(p, QRect(277, 344, 120, 120), QColor(0x4A, 0x9B, 0xF0), QColor(0x1D, 0x5F, 0xA8),
              QStringLiteral("آخرین گزارشها"), reportIcon);
    roundArea(p, QRect(798, 344, 120, 120), QColor(0xA3, 0x7B, 0xEE), QColor(0x5E, 0x3F, 0xB0),
              QStringLiteral("تحلیل سهام"), lensIcon);
    pillButton(p, QRect(421, 386, 172, 42), QStringLiteral("نمودار شاخص بازار"), QColor(0x1B, 0x7F, 0x9E));
    pillButton(p, QRect(603, 386, 170, 42), QStringLiteral("مجامع شرکتها"), QColor(0x2A, 0x63, 0x9E));

    // The bottom row.
    p.setPen(QPen(QColor(255, 255, 255, 35), 1));
    // A separator line just above the bottom row of tiles, which starts at y = 530.
    p.drawLine(260, 512, 940, 512);
    tile(p, QRect(274, 530, 76, 63), QStringLiteral("حساب کاربری"), personIcon);
    tile(p, QRect(387, 530, 80, 63), QStringLiteral("بروز رسانی"), refreshIcon);
    tile(p, QRect(498, 530, 81, 63), QStringLiteral("ارسال تیکت"), ticketIcon);
    tile(p, QRect(613, 530, 80, 63), QStringLiteral("درباره ما"),
         [](QPainter &q, const QPointF &o) { letterIcon(q, o, QStringLiteral("i"), QColor(0x9F, 0xD8, 0xFF)); });
    tile(p, QRect(729, 530, 79, 63), QStringLiteral("راهنما"),
         [](QPainter &q, const QPointF &o) { letterIcon(q, o, QStringLiteral("?"), QColor(0x4F, 0xD1, 0xC5)); });
    tile(p, QRect(845, 530, 80, 63), QStringLiteral("تذکرات مهم"),
         [](QPainter &q, const QPointF &o) { letterIcon(q, o, QStringLiteral("!"), QColor(0xF6, 0xC3, 0x43)); });

    // The power button sits in the bottom-left corner, from y = 620 to 659, inside the 675-pixel
    // height.
    powerIcon(p, QRect(16, 620, 41, 39));
    drawText(p, QRectF(62, 626, 80, 26), QStringLiteral("خروج"), 13, kMuted, false, Qt::AlignLeft | Qt::AlignVCenter);
    // A right-aligned note in the bottom-right corner, from x = 900 to 1184.
    drawText(p, QRectF(900, 630, 284, 26), QStringLiteral("اطلاعات بازار از سرور Tessavar دریافت می شود."), 12,
             kMuted, false, Qt::AlignRight | Qt::AlignVCenter);
    p.restore();
}

} // namespace Artwork
