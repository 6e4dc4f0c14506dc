/*
 * Paints the company hub's artwork into a single cached pixmap. It draws a gradient background
 * with a grid and header band, six top tiles and seven cards at fixed pixel rectangles, a central
 * emblem, the symbol box's caption, an exit icon and a footer band. render() calls helper
 * functions that each draw with the same QPainter, then keeps the pixmap until the size changes or
 * the cache is dropped by setAtAGlanceAvailable or a font or layout-direction change. paintEvent
 * only blits it. The tile, card and glyph arrays are parallel and are matched by index.
 */
#include "client/company/proppicture.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Shared palette: kInk for main text and available glyphs, kMuted for secondary text, kAccent for
// rules and rising candles, kGold for the symbol caption and the emblem's line.
const QColor kInk(0xf4, 0xf7, 0xfb);
const QColor kMuted(0xa9, 0xbd, 0xd6);
const QColor kAccent(0x3d, 0xc4, 0xa9);
const QColor kGold(0xf2, 0xb8, 0x4b);

// Places of the drawn areas; the hub's hot spots lie on the same rectangles.
struct Tile
{
    // Rectangle in widget pixels; the picture is drawn at these fixed coordinates whatever the
    // widget's size.
    QRect rect;
    const char *title;
};

// Index 1 is the only tile render() can dim; the order must match kTopGlyphs, since both are read
// with the same index.
const Tile kTopTiles[] = {
    {{1038, 38, 57, 52}, "نمودار قیمت"}, {{955, 38, 58, 52}, "اطلاعات شرکت"},
    {{864, 38, 58, 52}, "هم گروه ها"},   {{274, 38, 58, 52}, "مجامع"},
    {{189, 38, 58, 52}, "سایت بورس"},   {{104, 38, 58, 52}, "کدال"},
};

struct Card
{
    QRect rect;
    const char *title;
    const char *subtitle;
    // Colours the card's border and icon disc; the fill gradient is the same for every card.
    QColor tint;
};

const Card kCards[] = {
    {{840, 147, 253, 70}, "روند سود TTM", "سود دوازده ماهه منتهی به هر فصل", QColor(0x2f, 0x80, 0xed)},
    {{840, 284, 253, 71}, "رشد فصلی سود", "هر فصل در برابر فصل مشابه سال قبل", QColor(0x27, 0xae, 0x60)},
    {{840, 423, 255, 72}, "تولید و فروش ماهانه", "آمار ماهانه تولید، فروش و مبلغ", QColor(0xe6, 0x7e, 0x22)},
    {{103, 147, 255, 72}, "ارزش ذاتی و قیمت", "ارزش ذاتی سهم در برابر قیمت بازار", QColor(0x9b, 0x59, 0xb6)},
    {{103, 284, 252, 71}, "نمودارهای مقایسه ای", "قیمت، سود، شاخص و نسبتها", QColor(0x16, 0xa0, 0x85)},
    {{103, 423, 252, 72}, "حقیقی و حقوقی", "جریان پول حقیقی و حقوقی در بازار", QColor(0xc0, 0x39, 0x2b)},
    {{433, 567, 326, 69}, "نسبتهای مالی", "نقدینگی، فعالیت، سودآوری و اهرمی", QColor(0x34, 0x98, 0xdb)},
};

enum class Glyph { Candles, Info, Peers, Calendar, Globe, Document, Trend, Growth, Factory, Scales, Compare, Flows, Ratios };

// Parallel to kTopTiles and kCards, with the same lengths and order; adding a tile or card needs a
// glyph here at the same position.
const Glyph kTopGlyphs[] = {Glyph::Candles, Glyph::Info, Glyph::Peers, Glyph::Calendar, Glyph::Globe, Glyph::Document};
const Glyph kCardGlyphs[] = {Glyph::Trend, Glyph::Growth, Glyph::Factory, Glyph::Scales,
                             Glyph::Compare, Glyph::Flows, Glyph::Ratios};

// Copy of the widget font at a pixel size, so text is measured in the same pixels as the fixed
// layout.
QFont sized(const QFont &base, int pixels, bool bold)
{
    QFont f = base;
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

void drawGlyph(QPainter &p, Glyph g, const QRectF &r, const QColor &color)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Stroke width scales with the box: a 28-pixel box gives 2.0, and anything under 22.4 pixels
    // keeps the 1.6 floor.
    QPen pen(color, std::max(1.6, r.width() / 14.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    const double x = r.left(), y = r.top(), w = r.width(), h = r.height();
    // Maps fractions of the box to points, so each shape below is written in 0..1 units; pt(0.5,
    // 0.5) is the centre.
    auto pt = [&](double fx, double fy) { return QPointF(x + fx * w, y + fy * h); };
    switch (g) {
    case Glyph::Candles: {
        const double xs[] = {0.2, 0.45, 0.7};
        const double tops[] = {0.35, 0.15, 0.3};
        const double bots[] = {0.75, 0.6, 0.85};
        for (int i = 0; i < 3; ++i) {
            p.drawLine(pt(xs[i], tops[i] - 0.1), pt(xs[i], bots[i] + 0.08));
            // Only the middle candle is filled; the brush is reset right after so the next wick
            // and later shapes stay hollow.
            p.setBrush(i == 1 ? color : Qt::transparent);
            p.drawRect(QRectF(pt(xs[i] - 0.08, tops[i]), pt(xs[i] + 0.08, bots[i])));
            p.setBrush(Qt::NoBrush);
        }
        break;
    }
    case Glyph::Info:
        p.drawEllipse(QRectF(pt(0.1, 0.1), pt(0.9, 0.9)));
        p.drawLine(pt(0.5, 0.45), pt(0.5, 0.72));
        p.setBrush(color);
        p.drawEllipse(pt(0.5, 0.3), w * 0.04, w * 0.04);
        break;
    case Glyph::Peers:
        for (const double cx : {0.28, 0.72}) {
            p.drawEllipse(pt(cx, 0.32), w * 0.11, h * 0.11);
            // Angles are in sixteenths of a degree: 0 to 180*16 draws the upper half of the
            // ellipse, the shoulders under each head.
            p.drawArc(QRectF(pt(cx - 0.2, 0.5), pt(cx + 0.2, 0.95)), 0, 180 * 16);
        }
        p.drawEllipse(pt(0.5, 0.25), w * 0.12, h * 0.12);
        p.drawArc(QRectF(pt(0.27, 0.45), pt(0.73, 0.92)), 0, 180 * 16);
        break;
    case Glyph::Calendar:
        p.drawRoundedRect(QRectF(pt(0.12, 0.2), pt(0.88, 0.88)), w * 0.06, w * 0.06);
        p.drawLine(pt(0.12, 0.38), pt(0.88, 0.38));
        p.drawLine(pt(0.32, 0.1), pt(0.32, 0.28));
        p.drawLine(pt(0.68, 0.1), pt(0.68, 0.28));
        p.setBrush(color);
        // A 3 by 2 grid of dots at x 0.3, 0.5, 0.7 and y 0.55, 0.73.
        for (int i = 0; i < 3; ++i)
            for (int k = 0; k < 2; ++k)
                p.drawEllipse(pt(0.3 + 0.2 * i, 0.55 + 0.18 * k), w * 0.03, w * 0.03);
        break;
    case Glyph::Globe:
        p.drawEllipse(QRectF(pt(0.1, 0.1), pt(0.9, 0.9)));
        p.drawEllipse(QRectF(pt(0.32, 0.1), pt(0.68, 0.9)));
        p.drawLine(pt(0.1, 0.5), pt(0.9, 0.5));
        p.drawLine(pt(0.18, 0.3), pt(0.82, 0.3));
        p.drawLine(pt(0.18, 0.7), pt(0.82, 0.7));
        break;
    case Glyph::Document: {
        QPainterPath d;
        d.moveTo(pt(0.2, 0.08));
        d.lineTo(pt(0.62, 0.08));
        d.lineTo(pt(0.82, 0.28));
        d.lineTo(pt(0.82, 0.92));
        d.lineTo(pt(0.2, 0.92));
        d.closeSubpath();
        p.drawPath(d);
        p.drawPolyline(QPolygonF({pt(0.62, 0.08), pt(0.62, 0.28), pt(0.82, 0.28)}));
        for (const double ly : {0.45, 0.6, 0.75})
            p.drawLine(pt(0.32, ly), pt(0.7, ly));
        break;
    }
    case Glyph::Trend:
        p.drawPolyline(QPolygonF({pt(0.08, 0.8), pt(0.3, 0.55), pt(0.5, 0.65), pt(0.72, 0.35), pt(0.92, 0.2)}));
        p.drawPolyline(QPolygonF({pt(0.76, 0.2), pt(0.92, 0.2), pt(0.92, 0.36)}));
        p.drawLine(pt(0.08, 0.92), pt(0.92, 0.92));
        break;
    case Glyph::Growth:
        // Bar tops step up by 0.17, giving 0.7, 0.53, 0.36 and 0.19; only the last and tallest bar
        // is filled.
        for (int i = 0; i < 4; ++i) {
            const double top = 0.7 - 0.17 * i;
            p.setBrush(i == 3 ? color : Qt::transparent);
            p.drawRect(QRectF(pt(0.1 + 0.21 * i, top), pt(0.26 + 0.21 * i, 0.9)));
        }
        break;
    case Glyph::Factory: {
        QPainterPath f;
        f.moveTo(pt(0.08, 0.9));
        f.lineTo(pt(0.08, 0.45));
        f.lineTo(pt(0.32, 0.6));
        f.lineTo(pt(0.32, 0.45));
        f.lineTo(pt(0.56, 0.6));
        f.lineTo(pt(0.56, 0.2));
        f.lineTo(pt(0.72, 0.2));
        f.lineTo(pt(0.72, 0.6));
        f.lineTo(pt(0.92, 0.6));
        f.lineTo(pt(0.92, 0.9));
        f.closeSubpath();
        p.drawPath(f);
        break;
    }
    case Glyph::Scales:
        p.drawLine(pt(0.5, 0.12), pt(0.5, 0.88));
        p.drawLine(pt(0.3, 0.88), pt(0.7, 0.88));
        p.drawLine(pt(0.12, 0.25), pt(0.88, 0.25));
        p.drawArc(QRectF(pt(0.04, 0.3), pt(0.36, 0.62)), 180 * 16, 180 * 16);
        p.drawArc(QRectF(pt(0.64, 0.3), pt(0.96, 0.62)), 180 * 16, 180 * 16);
        p.drawLine(pt(0.12, 0.25), pt(0.04, 0.46));
        p.drawLine(pt(0.12, 0.25), pt(0.36, 0.46));
        p.drawLine(pt(0.88, 0.25), pt(0.64, 0.46));
        p.drawLine(pt(0.88, 0.25), pt(0.96, 0.46));
        break;
    case Glyph::Compare:
        p.drawPolyline(QPolygonF({pt(0.08, 0.75), pt(0.35, 0.45), pt(0.6, 0.6), pt(0.92, 0.2)}));
        // The second series uses a lighter dashed pen; p.restore() at the end puts the caller's
        // pen back.
        p.setPen(QPen(color.lighter(150), pen.widthF(), Qt::DashLine, Qt::RoundCap));
        p.drawPolyline(QPolygonF({pt(0.08, 0.55), pt(0.35, 0.65), pt(0.6, 0.35), pt(0.92, 0.45)}));
        break;
    case Glyph::Flows:
        p.drawLine(pt(0.3, 0.85), pt(0.3, 0.15));
        p.drawPolyline(QPolygonF({pt(0.14, 0.32), pt(0.3, 0.15), pt(0.46, 0.32)}));
        p.drawLine(pt(0.7, 0.15), pt(0.7, 0.85));
        p.drawPolyline(QPolygonF({pt(0.54, 0.68), pt(0.7, 0.85), pt(0.86, 0.68)}));
        break;
    case Glyph::Ratios:
        p.drawEllipse(QRectF(pt(0.1, 0.1), pt(0.9, 0.9)));
        p.setBrush(color);
        // Starts at 12 o'clock (90 degrees), and the negative span runs 125 degrees clockwise.
        p.drawPie(QRectF(pt(0.1, 0.1), pt(0.9, 0.9)), 90 * 16, -125 * 16);
        break;
    }
    p.restore();
}

void drawBackground(QPainter &p, const QRect &all)
{
    QLinearGradient bg(all.topLeft(), all.bottomRight());
    bg.setColorAt(0, QColor(0x0d, 0x1b, 0x33));
    bg.setColorAt(0.55, QColor(0x13, 0x2a, 0x4e));
    bg.setColorAt(1, QColor(0x0b, 0x16, 0x2b));
    p.fillRect(all, bg);

    // A faint grid of a chart paper.
    p.setPen(QPen(QColor(255, 255, 255, 10), 1));
    // Grid lines every 40 pixels from the top-left corner, at alpha 10 so they barely show.
    for (int x = 0; x < all.width(); x += 40)
        p.drawLine(x, 0, x, all.height());
    for (int y = 0; y < all.height(); y += 40)
        p.drawLine(0, y, all.width(), y);

    // The header band with the tiles.
    QLinearGradient head(0, 0, 0, 125);
    head.setColorAt(0, QColor(0x1d, 0x3b, 0x6b));
    head.setColorAt(1, QColor(0x14, 0x2b, 0x50));
    // The header band is 125 pixels tall, and the 2-pixel accent rule at y 123 forms its bottom
    // edge.
    p.fillRect(QRect(0, 0, all.width(), 125), head);
    p.fillRect(QRect(0, 123, all.width(), 2), kAccent);
}

void drawTile(QPainter &p, const Tile &t, Glyph g, bool available, const QFont &font)
{
    // Inset by one pixel so the border stays inside the hot spot's rectangle.
    const QRectF r = QRectF(t.rect).adjusted(1, 1, -1, -1);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(0x2b, 0x52, 0x8c));
    fill.setColorAt(1, QColor(0x1c, 0x3a, 0x68));
    p.setPen(QPen(QColor(0x5f, 0x8f, 0xd0), 1.2));
    p.setBrush(fill);
    p.drawRoundedRect(r, 10, 10);
    const QColor ink = available ? kInk : QColor(0x6b, 0x7c, 0x93);
    // The glyph box is 62% of the shorter side: a 57x52 tile becomes 55x50 after the inset, giving
    // a 31-pixel square centred in it.
    const double side = std::min(r.width(), r.height()) * 0.62;
    drawGlyph(p, g, QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side), ink);
    p.setFont(sized(font, 12, false));
    p.setPen(available ? kMuted : QColor(0x6b, 0x7c, 0x93));
    // The caption sits 3 pixels below the tile and reaches 14 pixels past each side, so titles
    // wider than the tile still fit.
    p.drawText(QRectF(r.left() - 14, r.bottom() + 3, r.width() + 28, 18), Qt::AlignCenter, QString::fromUtf8(t.title));
}

void drawCard(QPainter &p, const Card &c, Glyph g, const QFont &font)
{
    const QRectF r = QRectF(c.rect).adjusted(1, 1, -1, -1);
    QLinearGradient fill(r.topLeft(), r.topRight());
    fill.setColorAt(0, QColor(0x17, 0x30, 0x58));
    fill.setColorAt(1, QColor(0x22, 0x45, 0x7a));
    p.setPen(QPen(c.tint.lighter(130), 1.4));
    p.setBrush(fill);
    p.drawRoundedRect(r, 14, 14);

    // The icon disc on the right: the reading side.
    const double d = r.height() - 18;
    // Diameter is the card height minus 18: a 70-pixel card is 68 after the inset, so d is 50,
    // placed 10 pixels from the right edge and 9 from the top.
    const QRectF disc(r.right() - d - 10, r.top() + 9, d, d);
    QRadialGradient glow(disc.center(), d / 2);
    glow.setColorAt(0, c.tint.lighter(140));
    glow.setColorAt(1, c.tint);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(disc);
    // The glyph keeps the middle 56% of the disc, 28 pixels when d is 50.
    drawGlyph(p, g, disc.adjusted(d * 0.22, d * 0.22, -d * 0.22, -d * 0.22), Qt::white);

    // Text runs from 12 pixels inside the left edge to 10 pixels short of the disc; the title
    // takes the upper half and the subtitle the lower half.
    const QRectF textArea(r.left() + 12, r.top() + 6, disc.left() - r.left() - 22, r.height() - 12);
    p.setPen(kInk);
    p.setFont(sized(font, 18, true));
    p.drawText(textArea.adjusted(0, 2, 0, -textArea.height() / 2), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8(c.title));
    p.setPen(kMuted);
    p.setFont(sized(font, 12, false));
    p.drawText(textArea.adjusted(0, textArea.height() / 2, 0, 0), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromUtf8(c.subtitle));
}

void drawEmblem(QPainter &p, const QFont &font)
{
    // The emblem's centre is fixed, not derived from the widget size.
    const QPointF c(600, 330);
    for (int i = 0; i < 4; ++i) {
        // Four rings at radii 95, 137, 179 and 221 fade out with alpha 70, 56, 42 and 28.
        p.setPen(QPen(QColor(0x3d, 0xc4, 0xa9, 70 - i * 14), 1.5));
        p.setBrush(Qt::NoBrush);
        const double rad = 95 + i * 42;
        p.drawEllipse(c, rad, rad);
    }
    QRadialGradient core(c, 95);
    core.setColorAt(0, QColor(0x21, 0x4a, 0x80));
    core.setColorAt(1, QColor(0x13, 0x2a, 0x4e));
    p.setPen(QPen(kAccent, 2));
    p.setBrush(core);
    p.drawEllipse(c, 95, 95);

    // A rising price line with candles inside the disc.
    const double xs[] = {-62, -38, -14, 10, 34, 58};
    const double ys[] = {28, 12, 20, -6, -18, -40};
    for (int i = 0; i < 6; ++i) {
        // A candle counts as rising when its y is smaller than the previous one, since screen y
        // grows downward, and the first always counts as rising; with these values only the third
        // (12 to 20) is red.
        const bool up = i == 0 || ys[i] < ys[i - 1];
        const QColor col = up ? kAccent : QColor(0xe7, 0x4c, 0x3c);
        p.setPen(QPen(col, 2));
        p.drawLine(QPointF(c.x() + xs[i], c.y() + ys[i] - 16), QPointF(c.x() + xs[i], c.y() + ys[i] + 16));
        p.setBrush(col);
        p.drawRect(QRectF(c.x() + xs[i] - 6, c.y() + ys[i] - 9, 12, 18));
    }
    p.setPen(QPen(kGold, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    QPolygonF line;
    // The gold line follows the candle centres, shifted 34 pixels below them.
    for (int i = 0; i < 6; ++i)
        line << QPointF(c.x() + xs[i], c.y() + ys[i] + 34);
    p.drawPolyline(line);

    p.setPen(kInk);
    p.setFont(sized(font, 30, true));
    p.drawText(QRectF(c.x() - 220, c.y() + 150, 440, 44), Qt::AlignCenter, QStringLiteral("Tessavar"));
    p.setPen(kMuted);
    p.setFont(sized(font, 15, false));
    p.drawText(QRectF(c.x() - 220, c.y() + 192, 440, 28), Qt::AlignCenter,
               QStringLiteral("همه تحلیلهای یک سهم در یک صفحه"));
}

void drawSymbolCaption(QPainter &p, const QFont &font)
{
    // The box itself (ComboBox1, 405,45 203x37) lies over a framed well.
    const QRectF well(397, 38, 219, 51);
    // The well is 8 pixels wider than the box on each side and 7 pixels taller at top and bottom,
    // so the box sits framed inside; the label goes in the 110-pixel strip to its right.
    p.setPen(QPen(kGold, 1.5));
    p.setBrush(QColor(0x0d, 0x1b, 0x33, 160));
    p.drawRoundedRect(well, 12, 12);
    p.setPen(kGold);
    p.setFont(sized(font, 17, true));
    p.drawText(QRectF(622, 38, 110, 51), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("نماد شرکت:"));
    p.setPen(kMuted);
    p.setFont(sized(font, 12, false));
    p.drawText(QRectF(397, 92, 219, 18), Qt::AlignCenter, QStringLiteral("برای تغییر شرکت، نماد را انتخاب کنید"));
}

// The exit button's hot spot reaches below the footer's top edge (653), so
// the icon sits in the part above it, whole.
void drawClose(QPainter &p)
{
    // Height 33 ends the rectangle one pixel above the footer; its centre is at y 635.5, so the
    // 14-pixel circle spans 621.5 to 649.5.
    const QRectF r(14, 619, 41, 653 - 619 - 1);
    const QPointF c = r.center();
    p.setPen(QPen(QColor(0xe7, 0x4c, 0x3c), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(QColor(0x2a, 0x12, 0x18, 180));
    p.drawEllipse(c, 14, 14);
    // The arc runs 300 degrees from 120, leaving a 60-degree gap at the top where the vertical
    // stroke goes.
    p.drawArc(QRectF(c.x() - 8, c.y() - 7, 16, 16), 120 * 16, 300 * 16);
    p.drawLine(QPointF(c.x(), c.y() - 10), QPointF(c.x(), c.y() - 1));
}

void drawFooter(QPainter &p, const QRect &all)
{
    const QRect band(0, 653, all.width(), all.height() - 653);
    // Nothing is drawn when the widget is 653 pixels tall or less.
    if (band.height() <= 0)
        return;
    p.fillRect(band, QColor(0x08, 0x11, 0x22));
    p.fillRect(QRect(0, 653, all.width(), 1), kAccent);
}

} // namespace

PropPicture::PropPicture(QWidget *parent) : QWidget(parent)
{
    // The pixmap painted in paintEvent covers the whole widget, so Qt need not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void PropPicture::setAtAGlanceAvailable(bool available)
{
    // An unchanged value skips both the cache drop and the repaint.
    if (m_atAGlance == available)
        return;
    m_atAGlance = available;
    m_cache = QPixmap();
    update();
}

QPixmap PropPicture::render() const
{
    // Before the widget has a size, the picture is drawn at 1193x676.
    const QSize size = this->size().isEmpty() ? QSize(1193, 676) : this->size();
    // The cache is keyed only on size; the other inputs (at-a-glance state, font, layout
    // direction) clear it where they change.
    if (!m_cache.isNull() && m_cache.size() == size)
        return m_cache;
    QPixmap pix(size);
    QPainter p(&pix);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setLayoutDirection(Qt::RightToLeft);
    const QRect all(QPoint(0, 0), size);
    drawBackground(p, all);
    for (size_t i = 0; i < std::size(kTopTiles); ++i)
        drawTile(p, kTopTiles[i], kTopGlyphs[i], i != 1 || m_atAGlance, font());
    for (size_t i = 0; i < std::size(kCards); ++i)
        drawCard(p, kCards[i], kCardGlyphs[i], font());
    drawEmblem(p, font());
    drawSymbolCaption(p, font());
    drawClose(p);
    drawFooter(p, all);
    // The painter is ended before the pixmap is stored in the cache.
    p.end();
    m_cache = pix;
    return m_cache;
}

void PropPicture::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawPixmap(0, 0, render());
}

void PropPicture::changeEvent(QEvent *event)
{
    // Font and direction affect the drawing but not the cache key, so either change drops the
    // cache; the base class still handles the event.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange)
        m_cache = QPixmap();
    QWidget::changeEvent(event);
}
