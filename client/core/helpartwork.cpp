// The pictures of the About, notes, fonts and picture windows. Hot spots of
// those windows lie over the areas these functions name.
#include "client/core/helpartwork.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace {

// Shared palette of the four pictures: kNavy and kNavy2 are the ends of the background gradient,
// kInk and kMuted the strong and soft text on navy, kTeal, kBlue and kGold the accents, and kCard
// with kCardInk the light panels and the dark text drawn on them.
const QColor kNavy(0x0B, 0x1F, 0x36);
const QColor kNavy2(0x16, 0x42, 0x5B);
const QColor kInk(0xF4, 0xF7, 0xFB);
const QColor kMuted(0xA9, 0xBE, 0xD3);
const QColor kTeal(0x4F, 0xD1, 0xC5);
const QColor kBlue(0x3B, 0xA7, 0xF0);
const QColor kGold(0xF6, 0xC3, 0x43);
const QColor kCard(0xF4, 0xF7, 0xFB);
const QColor kCardInk(0x1A, 0x2B, 0x3C);

// Starts from the application font so the family follows the rest of the program, then sets a size
// in pixels of the painter's coordinates; fractional sizes are cut down by the int conversion, so
// 16.7 becomes 16.
QFont uiFont(qreal pixelSize, bool bold = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(int(pixelSize));
    f.setBold(bold);
    return f;
}

// Draws right-to-left text; Qt::AlignAbsolute keeps Qt::AlignRight meaning the box's right edge,
// since under a right-to-left layout the plain flag is mirrored to the left. save and restore keep
// the font, pen and direction out of later drawing.
void text(QPainter &p, const QRectF &box, const QString &s, qreal size, const QColor &color, bool bold = false,
          Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter)
{
    p.save();
    p.setFont(uiFont(size, bold));
    p.setPen(color);
    p.setLayoutDirection(Qt::RightToLeft);
    p.drawText(box, int(align | Qt::AlignAbsolute) | Qt::TextWordWrap, s);
    p.restore();
}

void navyBackground(QPainter &p, const QRect &box, int gridStep)
{
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, kNavy);
    g.setColorAt(1, kNavy2);
    p.fillRect(box, g);
    // Grid lines are white at alpha 13 of 255. They start at the box's own left and top edges and
    // step by gridStep, so a 1200-wide box with step 40 gets vertical lines at 0, 40 and so on up
    // to 1160 (30 lines), because the last column is 1199.
    p.setPen(QPen(QColor(255, 255, 255, 13), 1));
    for (int x = box.left(); x <= box.right(); x += gridStep)
        p.drawLine(x, box.top(), x, box.bottom());
    for (int y = box.top(); y <= box.bottom(); y += gridStep)
        p.drawLine(box.left(), y, box.right(), y);
}

void marketLine(QPainter &p, const QRectF &box, const QColor &color, qreal width)
{
    // Samples 81 points evenly across the box. Each height is the centre line minus a slow and a
    // fast sine wave and a linear term. That term is +0.175 of the height at the left end and
    // -0.175 at the right, so the line drifts upward from left to right on screen.
    QPainterPath line;
    for (int i = 0; i <= 80; ++i) {
        const qreal x = box.left() + box.width() * i / 80.0;
        const qreal y = box.center().y() - box.height() * 0.3 * std::sin(i / 9.0) - box.height() * 0.1 * std::sin(i / 2.7)
                        - box.height() * 0.35 * (i / 80.0 - 0.5);
        i ? line.lineTo(x, y) : line.moveTo(x, y);
    }
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}

// Rising bars, the program's mark, standing on `base`.
void mark(QPainter &p, const QPointF &base, qreal scale)
{
    // Bar i is (14 + 13i) times scale high and 11 times scale wide, placed 16 times scale right of
    // the previous one with its bottom on base.y; at scale 2.2, as in the About picture, the
    // heights are 30.8, 59.4 and 88.
    const QColor bars[] = {kTeal, kBlue, kGold};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const qreal h = (14 + i * 13) * scale;
        p.setBrush(bars[i]);
        p.drawRoundedRect(QRectF(base.x() + i * 16 * scale, base.y() - h, 11 * scale, h), 3 * scale, 3 * scale);
    }
}

// A drawn button under a hot spot.
void button(QPainter &p, const QRect &r, const QString &caption, const QColor &fill, const QColor &ink, int size = 16)
{
    p.save();
    p.setPen(Qt::NoPen);
    // A shadow copy 3 pixels lower at alpha 50 goes down first. The face is inset by half a pixel
    // so its 1-pixel border falls on pixel centres rather than spreading over two. The caption is
    // drawn after restore, with its own saved state.
    p.setBrush(QColor(0, 0, 0, 50));
    p.drawRoundedRect(QRectF(r).translated(0, 3), 10, 10);
    p.setBrush(fill);
    p.setPen(QPen(QColor(255, 255, 255, 70), 1));
    p.drawRoundedRect(QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.restore();
    text(p, r, caption, size, ink, true, Qt::AlignCenter);
}

// A round badge with a glyph drawn by `glyph` inside.
template <class Glyph>
void badge(QPainter &p, const QPointF &centre, qreal radius, const QColor &color, Glyph glyph)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(centre, radius, radius);
    // The glyph gets a white pen one seventh of the radius wide and no brush, so it draws outlines
    // only; a radius of 14 gives a 2-pixel stroke. Any callable taking the painter, centre and
    // radius can serve as the glyph.
    p.setPen(QPen(Qt::white, radius / 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    glyph(p, centre, radius);
    p.restore();
}

void envelopeGlyph(QPainter &p, const QPointF &c, qreal r)
{
    const QRectF e(c.x() - r * 0.55, c.y() - r * 0.38, r * 1.1, r * 0.76);
    p.drawRect(e);
    p.drawPolyline(QPolygonF({e.topLeft(), QPointF(c.x(), c.y() + r * 0.05), e.topRight()}));
}

void pictureGlyph(QPainter &p, const QPointF &c, qreal r)
{
    const QRectF e(c.x() - r * 0.55, c.y() - r * 0.42, r * 1.1, r * 0.84);
    p.drawRect(e);
    p.drawPolyline(QPolygonF({QPointF(e.left(), e.bottom() - r * 0.1), QPointF(c.x() - r * 0.1, c.y()),
                              QPointF(c.x() + r * 0.15, c.y() + r * 0.2), QPointF(e.right(), c.y() - r * 0.15)}));
}

void globeGlyph(QPainter &p, const QPointF &c, qreal r)
{
    p.drawEllipse(c, r * 0.55, r * 0.55);
    p.drawEllipse(c, r * 0.22, r * 0.55);
    p.drawLine(QPointF(c.x() - r * 0.55, c.y()), QPointF(c.x() + r * 0.55, c.y()));
}

} // namespace

namespace HelpArtwork {

// ---- About ----------------------------------------------------------------

// The links end before their badges (centred 44 pixels inside the card's right edge).
QRect aboutWebRect() { return QRect(80, 214, 394, 30); }
// QRect::right() is left + width - 1, so the mail and picture areas end at x 519 and their badges
// stand at 519 - 36 = 483, inside the card that ends at 540.
QRect aboutMailRect() { return QRect(80, 268, 440, 64); }
QRect aboutPictureRect() { return QRect(80, 350, 440, 64); }
QRect aboutSite1Rect() { return QRect(80, 484, 394, 28); }
QRect aboutSite2Rect() { return QRect(80, 518, 394, 28); }
QRect aboutCloseRect() { return QRect(60, 606, 150, 44); }

// Draws in fixed coordinates 0..1200 by 0..675, the same ones the hot-spot rectangles above use,
// so a caller that scales the painter keeps picture and hot spots aligned.
void paintAboutPicture(QPainter &p, const QString &version)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect all(0, 0, 1200, 675);
    navyBackground(p, all, 40);
    QRadialGradient glow(860, 300, 420);
    glow.setColorAt(0, QColor(0x2E, 0x8B, 0xC0, 70));
    glow.setColorAt(1, QColor(0x2E, 0x8B, 0xC0, 0));
    p.fillRect(all, glow);
    marketLine(p, QRectF(560, 430, 640, 180), QColor(0x4F, 0xD1, 0xC5, 60), 3);

    // The right side: the program.
    mark(p, QPointF(1010, 150), 2.2);
    text(p, QRectF(620, 160, 520, 70), QStringLiteral("Tessavar سهام"), 48, kInk, true);
    text(p, QRectF(620, 232, 520, 36), QStringLiteral("غربالگری و تحلیل بنیادی سهام بورس و فرابورس ایران"), 20, kMuted);
    text(p, QRectF(620, 272, 520, 30), QStringLiteral("نسخه ") + version, 16, kGold, true);
    text(p, QRectF(620, 318, 520, 150),
         QStringLiteral("Tessavar سهام شرکتهای بازار را بر پایه سود دوازده ماهه اخیر، رشد فصلی سود و ارقام تعدیل "
                        "غربال می کند، فهرست سهام شما را نگه می دارد و برای هر شرکت نمودارها، نسبت های مالی، "
                        "فروش ماهانه، مقایسه با هم گروهی ها و مجامع را یکجا نشان می دهد."),
         16, kInk, false, Qt::AlignRight | Qt::AlignTop);
    text(p, QRectF(620, 600, 520, 30), QStringLiteral("درباره ما"), 22, kInk, true);

    // The left side: a light card with the ways to reach us.
    const QRectF card(60, 90, 480, 490);
    // The card's shadow is the same rounded rectangle moved 6 pixels down at alpha 80, drawn first
    // so the card covers all but its lower edge.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawRoundedRect(card.translated(0, 6), 18, 18);
    p.setBrush(kCard);
    p.drawRoundedRect(card, 18, 18);
    text(p, QRectF(card.left() + 30, card.top() + 24, card.width() - 60, 40), QStringLiteral("ارتباط با ما"), 26,
         kCardInk, true);
    p.setPen(QPen(QColor(0x1A, 0x2B, 0x3C, 40), 1));
    p.drawLine(QPointF(card.left() + 30, card.top() + 76), QPointF(card.right() - 30, card.top() + 76));
    text(p, QRectF(card.left() + 30, card.top() + 90, card.width() - 60, 30), QStringLiteral("سایت ما:"), 15,
         kCardInk, true);
    // QRect::center() rounds down, so the web area (rows 214 to 243) gives 228; adding 0.5 puts
    // the badge at 228.5, the true middle of the area's 30 rows.
    badge(p, QPointF(card.right() - 44, aboutWebRect().center().y() + 0.5), 14, kBlue, globeGlyph);

    // Mail and picture areas.
    const struct
    {
        QRect box;
        QString title;
        QString line;
        QColor color;
        bool mail;
    } areas[] = {
        {aboutMailRect(), QStringLiteral("ارسال ایمیل به پشتیبانی"),
         QStringLiteral("پرسش، پیشنهاد یا گزارش اشکال خود را برای ما بفرستید"), QColor(0x0F, 0x7B, 0x73), true},
        {aboutPictureRect(), QStringLiteral("تصویر معرفی نرم افزار"),
         QStringLiteral("نگاهی به امکانات Tessavar سهام در یک تصویر"), QColor(0x1E, 0x5F, 0xA8), false},
    };
    for (const auto &a : areas) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE3, 0xEA, 0xF2));
        p.drawRoundedRect(QRectF(a.box), 12, 12);
        // Badges sit 36 pixels in from each area's right end, and the two text lines keep 84
        // pixels clear on that side, so a 440-wide area leaves 356 pixels of text between x 96 and
        // 452.
        const QPointF c(a.box.right() - 36, a.box.center().y() + 0.5);
        if (a.mail)
            badge(p, c, 22, a.color, envelopeGlyph);
        else
            badge(p, c, 22, a.color, pictureGlyph);
        text(p, QRectF(a.box.left() + 16, a.box.top() + 8, a.box.width() - 84, 26), a.title, 17, kCardInk, true);
        text(p, QRectF(a.box.left() + 16, a.box.top() + 34, a.box.width() - 84, 22), a.line, 13,
             QColor(0x4A, 0x5B, 0x6C));
    }

    text(p, QRectF(card.left() + 30, 444, card.width() - 60, 30), QStringLiteral("پیوندهای مفید:"), 15, kCardInk,
         true);
    // The two site badges share the web badge's x, 44 inside the card's right edge (496), but use
    // a radius of 12 to fit the 28-pixel rows.
    for (const QRect &r : {aboutSite1Rect(), aboutSite2Rect()})
        badge(p, QPointF(card.right() - 44, r.center().y() + 0.5), 12, kTeal, globeGlyph);

    button(p, aboutCloseRect(), QStringLiteral("بستن"), QColor(0xC0, 0x39, 0x2B), Qt::white, 18);
    p.restore();
}

// ---- Important notes ------------------------------------------------------

QRect notesCloseRect() { return QRect(60, 612, 150, 44); }

void paintNotesPicture(QPainter &p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect all(0, 0, 1200, 686);
    navyBackground(p, all, 40);
    marketLine(p, QRectF(0, 520, 1200, 140), QColor(0x4F, 0xD1, 0xC5, 40), 3);

    // Title with a warning sign.
    const QPointF sign(1090, 74);
    // A gold triangle around `sign`: apex 30 pixels above it, base 28 below and 68 wide; the
    // exclamation mark is centred in a 20 by 40 box over it.
    QPainterPath triangle;
    triangle.moveTo(sign.x(), sign.y() - 30);
    triangle.lineTo(sign.x() + 34, sign.y() + 28);
    triangle.lineTo(sign.x() - 34, sign.y() + 28);
    triangle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawPath(triangle);
    text(p, QRectF(sign.x() - 10, sign.y() - 16, 20, 40), QStringLiteral("!"), 34, kNavy, true, Qt::AlignCenter);
    text(p, QRectF(300, 40, 740, 60), QStringLiteral("تذکرات مهم"), 40, kInk, true);
    text(p, QRectF(300, 98, 740, 30), QStringLiteral("لطفا پیش از استفاده از نرم افزار این نکات را بخوانید"), 17,
         kMuted);

    const QString notes[] = {
        QStringLiteral("اطلاعات و تحلیلهای نرم افزار تنها برای کمک به تصمیم گیری است و پیشنهاد خرید یا فروش هیچ سهمی نیست."),
        QStringLiteral("داده ها از گزارشهای منتشر شده شرکتها و معاملات بازار گرفته می شوند؛ پیش از هر تصمیم، گزارش اصلی شرکت را بخوانید."),
        QStringLiteral("سود دوازده ماهه، رشد فصلی و ارقام تعدیل با انتشار هر گزارش تازه دوباره محاسبه می شوند و ممکن است تغییر کنند."),
        QStringLiteral("تاریخ همه پنجره ها تاریخ سرور است و با بسته شدن بازار، اطلاعات روز بروز رسانی می شود."),
        QStringLiteral("کد کاربری هشت حرفی خود را در اختیار دیگران قرار ندهید؛ پیامهای پشتیبانی با همین کد به شما می رسد."),
        QStringLiteral("برای استفاده از همه امکانات، نرم افزار را از منوی «بروز رسانی» به آخرین نسخه برسانید."),
        QStringLiteral("مسئولیت تصمیمهای سرمایه گذاری و پیامدهای آن با کاربر است."),
    };
    const QRectF card(100, 150, 1000, 440);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawRoundedRect(card.translated(0, 6), 18, 18);
    p.setBrush(kCard);
    p.drawRoundedRect(card, 18, 18);
    // Rows start 26 pixels inside the card and step by 57, so the seven notes begin at y 176, 233
    // and so on up to 518 and end at 562, inside the card's bottom at 590; more notes need a
    // taller card or a smaller step.
    qreal y = card.top() + 26;
    int n = 1;
    for (const QString &note : notes) {
        const QPointF c(card.right() - 46, y + 22);
        p.setPen(Qt::NoPen);
        // Number circles alternate colour, one for odd numbers and one for even. Each sits 46
        // pixels inside the card's right edge, and the note text wraps in the 880 pixels to its
        // left.
        p.setBrush(n % 2 ? QColor(0x1E, 0x5F, 0xA8) : QColor(0x0F, 0x7B, 0x73));
        p.drawEllipse(c, 17, 17);
        text(p, QRectF(c.x() - 17, c.y() - 17, 34, 34), QString::number(n), 17, Qt::white, true, Qt::AlignCenter);
        text(p, QRectF(card.left() + 30, y, card.width() - 120, 44), note, 17, kCardInk);
        y += 57;
        ++n;
    }
    button(p, notesCloseRect(), QStringLiteral("بستن"), QColor(0xC0, 0x39, 0x2B), Qt::white, 18);
    p.restore();
}

// ---- Fonts notice ---------------------------------------------------------

QRect fontsSampleRect() { return QRect(20, 84, 510, 40); }
QRect fontsLanguageCaptionRect() { return QRect(24, 140, 136, 24); }
QRect fontsLanguageRect() { return QRect(160, 140, 250, 24); }
QRect fontsHelpRect() { return QRect(290, 188, 240, 32); }
QRect fontsCloseRect() { return QRect(20, 186, 120, 35); }

// Drawn at 550 by 235 with a finer 24-pixel grid; the white strip and the translucent strip mark
// where the window's sample sentence and language name lie.
void paintFontsPicture(QPainter &p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect all(0, 0, 550, 235);
    navyBackground(p, all, 24);
    // The letters sign: an alef and a Latin A on a gold tile.
    const QRectF tile(476, 14, 56, 56);
    p.setPen(Qt::NoPen);
    p.setBrush(kGold);
    p.drawRoundedRect(tile, 10, 10);
    text(p, tile.adjusted(4, 0, -4, 0), QStringLiteral("الف"), 22, kNavy, true, Qt::AlignCenter);
    text(p, QRectF(20, 12, 446, 30), QStringLiteral("آیا نوشته فارسی را درست می بینید؟"), 18, kInk, true);
    text(p, QRectF(20, 44, 446, 34), QStringLiteral("جمله زیر باید پیوسته و از راست به چپ دیده شود؛ وگرنه راهنما را بخوانید."),
         12, kMuted, false, Qt::AlignRight | Qt::AlignVCenter);
    // The white strip behind the sample sentence.
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(fontsSampleRect()), 8, 8);
    // The strip behind the language name.
    p.setBrush(QColor(255, 255, 255, 28));
    // The strip spans both language rectangles: together they cover x 24 to 409 and y 140 to 163,
    // and the padding widens this to x 18 to 416 and y 137 to 167.
    p.drawRoundedRect(QRectF(fontsLanguageCaptionRect().united(fontsLanguageRect())).adjusted(-6, -3, 6, 3), 6, 6);
    button(p, fontsCloseRect(), QStringLiteral("بستن"), QColor(0xC0, 0x39, 0x2B), Qt::white, 15);
    p.restore();
}

// ---- The picture window ---------------------------------------------------

QSize introPictureSize()
{
    return QSize(1060, 740);
}

void paintIntroPicture(QPainter &p)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRect all(QPoint(0, 0), introPictureSize());
    navyBackground(p, all, 40);
    marketLine(p, QRectF(0, 90, 1060, 120), QColor(0x4F, 0xD1, 0xC5, 50), 3);
    mark(p, QPointF(930, 92), 1.6);
    text(p, QRectF(300, 36, 600, 56), QStringLiteral("Tessavar سهام در یک نگاه"), 38, kInk, true);
    text(p, QRectF(200, 96, 700, 30), QStringLiteral("هر آنچه برای انتخاب سهام رشد لازم دارید، در یک نرم افزار"), 17,
         kMuted);

    const struct
    {
        QString title;
        QString line;
        QColor color;
    } features[] = {
        {QStringLiteral("جدول Tessavar"), QStringLiteral("غربالگری همه نمادها با معیارهای سود دوازده ماهه، رشد فصلی و تعدیل"), kTeal},
        {QStringLiteral("سهام من"), QStringLiteral("فهرست شخصی سهام با نشانه معیارها و خروجی اکسل"), kBlue},
        {QStringLiteral("تحلیل شرکت"), QStringLiteral("نگاه کلی، نمودار قیمت و روند سود هر شرکت"), kGold},
        {QStringLiteral("نسبت های مالی"), QStringLiteral("پانزده نسبت در چهار گروه با روند و مقایسه گروهی"), kTeal},
        {QStringLiteral("فروش ماهانه"), QStringLiteral("تولید و فروش هر ماه، به تفکیک محصول و سال"), kBlue},
        {QStringLiteral("حقیقی و حقوقی"), QStringLiteral("جریان پول حقیقی ها و همبستگی آن با قیمت"), kGold},
        {QStringLiteral("ارزش ذاتی"), QStringLiteral("ارزش ذاتی سهم در برابر قیمت بازار"), kTeal},
        {QStringLiteral("گزارشها و مجامع"), QStringLiteral("گزارشهای تازه و مجامع پیش روی شرکتها"), kBlue},
        {QStringLiteral("پشتیبانی"), QStringLiteral("گفتگو با کارشناسان از درون نرم افزار"), kGold},
    };
    const int cols = 3;
    const QSizeF cell(300, 170);
    const qreal gapX = 30;
    const qreal gapY = 26;
    // Centres the three columns: (1060 - 3 * 300 - 2 * 30) / 2 = 50, so the columns start at x 50,
    // 380 and 710.
    const qreal left = (all.width() - cols * cell.width() - (cols - 1) * gapX) / 2;
    int i = 0;
    for (const auto &f : features) {
        const int row = i / cols;
        const int col = i % cols;
        // Right to left: the first card stands at the right.
        const QRectF box(left + (cols - 1 - col) * (cell.width() + gapX), 160 + row * (cell.height() + gapY),
                         cell.width(), cell.height());
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        p.drawRoundedRect(box.translated(0, 5), 16, 16);
        p.setBrush(QColor(255, 255, 255, 22));
        p.setPen(QPen(QColor(255, 255, 255, 60), 1));
        p.drawRoundedRect(box, 16, 16);
        p.setPen(Qt::NoPen);
        p.setBrush(f.color);
        p.drawRoundedRect(QRectF(box.right() - 66, box.top() + 22, 44, 44), 10, 10);
        text(p, QRectF(box.right() - 66, box.top() + 22, 44, 44), QString::number(i + 1), 22, kNavy, true,
             Qt::AlignCenter);
        text(p, QRectF(box.left() + 18, box.top() + 22, box.width() - 96, 44), f.title, 21, kInk, true);
        text(p, QRectF(box.left() + 18, box.top() + 80, box.width() - 40, 70), f.line, 15, kMuted, false,
             Qt::AlignRight | Qt::AlignTop);
        ++i;
    }
    p.restore();
}

} // namespace HelpArtwork
