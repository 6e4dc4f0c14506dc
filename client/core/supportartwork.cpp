// The pictures of the account and support windows: a dark title band over a
// light page, with the painted buttons that their hot spots lie on.
#include "client/core/supportartwork.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace SupportArtwork {

namespace {

// The navy pair shades the title band, the ink and muted colours are for its text, and teal and
// gold are the accent colours.
const QColor kNavy(0x0B, 0x1F, 0x36);
const QColor kNavy2(0x10, 0x33, 0x52);
const QColor kInk(0xF4, 0xF7, 0xFB);
const QColor kMuted(0xA9, 0xBE, 0xD3);
const QColor kPage(0xF2, 0xF5, 0xF9);
const QColor kText(0x33, 0x41, 0x55);
const QColor kTeal(0x1F, 0x9E, 0x8F);
const QColor kGold(0xF2, 0xB8, 0x4B);

// Starts from the application font, so that the family follows the program, while the size is
// fixed in pixels to match the picture's layout.
QFont uiFont(int pixelSize, bool bold = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// Each call saves and restores the painter, so the font, pen and direction it sets do not leak
// into the next drawing.
void text(QPainter &p, const QRectF &box, const QString &s, int size, const QColor &color, bool bold = false,
          Qt::Alignment align = Qt::AlignCenter)
{
    p.save();
    p.setFont(uiFont(size, bold));
    p.setPen(color);
    p.setLayoutDirection(Qt::RightToLeft);
    // AlignAbsolute keeps AlignRight on the right even though the painter's direction is
    // right-to-left.
    p.drawText(box, int(align | Qt::AlignAbsolute) | Qt::TextWordWrap, s);
    p.restore();
}

// The page with its title band of `band` pixels.
void page(QPainter &p, const QSize &size, int band, const QString &title, const QString &subtitle)
{
    // The page is filled first and the band is painted over its top, so the page colour shows only
    // below the band.
    p.fillRect(QRect(QPoint(0, 0), size), kPage);
    QLinearGradient sky(0, 0, size.width(), band);
    sky.setColorAt(0, kNavy);
    sky.setColorAt(1, kNavy2);
    p.fillRect(QRect(0, 0, size.width(), band), sky);
    p.setPen(QPen(QColor(255, 255, 255, 16), 1));
    // Faint white lines every 40 pixels across the band; a page 1000 wide gets 26 of them, from x
    // 0 to x 1000.
    for (int x = 0; x <= size.width(); x += 40)
        p.drawLine(x, 0, x, band);
    p.fillRect(QRect(0, band, size.width(), 3), kGold);
    // Right of the close mark in the left corner.
    const QRectF titles(70, 10, size.width() - 70 - 24, band - 14);
    // Bands of 70 pixels or more get a 26 pixel title; narrower bands get a 20 pixel one.
    text(p, QRectF(titles.left(), titles.top(), titles.width(), band / 2 + 2), title, band >= 70 ? 26 : 20, kInk,
         true, Qt::AlignRight | Qt::AlignVCenter);
    if (!subtitle.isEmpty())
        text(p, QRectF(titles.left(), band / 2 + 12, titles.width(), band / 2 - 12), subtitle, 13, kMuted, false,
             Qt::AlignRight | Qt::AlignTop);
}

void card(QPainter &p, const QRectF &r)
{
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 18));
    // The shadow is the same rounded rectangle moved 3 pixels down and painted first, so that only
    // its lower edge shows under the card.
    p.drawRoundedRect(r.translated(0, 3), 14, 14);
    p.setBrush(Qt::white);
    p.setPen(QPen(QColor(0xDD, 0xE3, 0xEA), 1));
    p.drawRoundedRect(r, 14, 14);
    p.restore();
}

void button(QPainter &p, const QRect &r, const QString &caption, const QColor &color)
{
    p.save();
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, color.lighter(112));
    fill.setColorAt(1, color.darker(108));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // A corner radius of half the height gives round ends; a 44 pixel tall button gets a radius of
    // 22.
    p.drawRoundedRect(QRectF(r), r.height() / 2.0, r.height() / 2.0);
    p.restore();
    text(p, QRectF(r), caption, 15, Qt::white, true);
}

void closeGlyph(QPainter &p, const QRect &r, const QColor &ring)
{
    p.save();
    p.setPen(QPen(ring, 2));
    p.setBrush(Qt::NoBrush);
    // The ring is always 30 pixels across and centred in r, whatever r's size, and the cross
    // inside it spans 12 pixels.
    const QRectF circle(r.center().x() - 15, r.center().y() - 15, 30, 30);
    p.drawEllipse(circle);
    const QPointF c = circle.center();
    p.drawLine(c + QPointF(-6, -6), c + QPointF(6, 6));
    p.drawLine(c + QPointF(-6, 6), c + QPointF(6, -6));
    p.restore();
}

void link(QPainter &p, const QRect &r, const QString &caption)
{
    p.save();
    p.setPen(QPen(kTeal, 1.6));
    p.setBrush(Qt::NoBrush);
    // The question mark sits in a 22 pixel circle inset 4 pixels from r's right edge, and the
    // caption gets r's width minus 32, so that it ends left of the circle.
    const QRectF mark(r.right() - 26, r.center().y() - 11, 22, 22);
    p.drawEllipse(mark);
    text(p, mark, QStringLiteral("؟"), 14, kTeal, true);
    p.restore();
    text(p, QRectF(r.left(), r.top(), r.width() - 32, r.height()), caption, 14, kTeal, true,
         Qt::AlignRight | Qt::AlignVCenter);
}

// A field's name beside its box (to the box's right, as the page reads).
void fieldLabel(QPainter &p, const QRect &box, const QString &name)
{
    // The label box is 150 pixels wide, starting 12 pixels to the right of the field, and is
    // right-aligned within it.
    text(p, QRectF(box.right() + 12, box.top(), 150, box.height()), name, 14, kText, true,
         Qt::AlignRight | Qt::AlignVCenter);
}

// A field's name above its box.
void fieldTitle(QPainter &p, const QRect &box, const QString &name)
{
    // The title box is 22 pixels tall and ends 2 pixels above the field.
    text(p, QRectF(box.left(), box.top() - 24, box.width(), 22), name, 14, kText, true,
         Qt::AlignRight | Qt::AlignBottom);
}

} // namespace

void paintProfile(QPainter &p, const QSize &size)
{
    using namespace Profile;
    page(p, size, 96, QStringLiteral("مشخصات کاربری"),
         QStringLiteral("نام، شماره همراه و پست الکترونیک خود را بروز نگه دارید تا همکاران پشتیبانی بتوانند با شما در تماس باشند."));
    card(p, QRectF(260, 124, 680, 430));
    // The caption sits in a 22 pixel box that ends 4 pixels above UserCode, in a lighter shade of
    // the text colour.
    text(p, QRectF(UserCode.left(), UserCode.top() - 26, UserCode.width(), 22), QStringLiteral("کد کاربری شما"), 13,
         kText.lighter(140), false);
    fieldLabel(p, Name, QStringLiteral("نام"));
    fieldLabel(p, Family, QStringLiteral("نام خانوادگی"));
    fieldLabel(p, Mobile, QStringLiteral("شماره همراه"));
    fieldLabel(p, Email, QStringLiteral("پست الکترونیک"));
    // The note spans from Name's left edge to 160 pixels past Mobile's right edge, which covers
    // the field names drawn by fieldLabel, and starts 10 pixels below Email.
    text(p, QRectF(Name.left(), Email.bottom() + 10, Mobile.right() + 160 - Name.left(), 56),
         QStringLiteral("برای تایید شماره همراه، کد تایید را با دکمه کنار آن دریافت کنید. تا شماره همراه تایید نشود ثبت اطلاعات ممکن نیست."),
         12, kText.lighter(150), false, Qt::AlignRight | Qt::AlignTop);
    button(p, Save, QStringLiteral("ثبت اطلاعات"), kTeal);
    closeGlyph(p, Close, kInk);
}

void paintVerify(QPainter &p, const QSize &size)
{
    using namespace Verify;
    page(p, size, 72, QStringLiteral("تایید شماره همراه"),
         QStringLiteral("کد شش رقمی پیامک شده به شماره همراه خود را وارد کنید."));
    p.save();
    p.setPen(QPen(kTeal, 2));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(Frame), 8, 8);
    p.restore();
    button(p, Confirm, QStringLiteral("تایید"), kTeal);
    button(p, Cancel, QStringLiteral("انصراف"), QColor(0x8A, 0x97, 0xA8));
}

void paintChat(QPainter &p, const QSize &size)
{
    using namespace Chat;
    page(p, size, 70, QStringLiteral("پیام به پشتیبانی"),
         QStringLiteral("پیام خود را بنویسید؛ همکاران ما حداکثر تا 24 ساعت کاری پاسخ می دهند."));
    // Each card is 6 pixels larger than its area on every side, so the controls over it keep a
    // white margin.
    card(p, QRectF(Conversation.adjusted(-6, -6, 6, 6)));
    card(p, QRectF(NewMessage.adjusted(-6, -6, 6, 6)));
    // The title is raised 8 pixels more than fieldTitle's usual gap, to clear the card's 6 pixel
    // margin.
    fieldTitle(p, NewMessage.adjusted(0, -8, 0, 0), QStringLiteral("پیام جدید (حداکثر 250 نویسه)"));
    button(p, Send, QStringLiteral("ارسال پیام"), kTeal);
    link(p, Faq, QStringLiteral("پرسشهای متداول"));
    closeGlyph(p, Close, kInk);
}

void paintMoreChatHeader(QPainter &p, const QSize &size)
{
    // The band is the whole height minus 3 and the page is 3 pixels shorter, so the 3 pixel gold
    // line fills the last rows of the header exactly.
    page(p, QSize(size.width(), size.height() - 3), size.height() - 3, QStringLiteral("پیامهای شما با پشتیبانی"),
         QStringLiteral("هر صفحه ده پیام؛ صفحه را از فهرست زیر انتخاب کنید."));
}

void paintRequest(QPainter &p, const QSize &size)
{
    using namespace Request;
    page(p, size, 92, QStringLiteral("درخواست پشتیبانی"),
         QStringLiteral("درخواست شما با یک کد پیگیری ثبت و برای همکاران پشتیبانی فرستاده می شود."));
    fieldTitle(p, Name, QStringLiteral("نام و نام خانوادگی"));
    fieldTitle(p, Mobile, QStringLiteral("شماره همراه"));
    fieldTitle(p, Email, QStringLiteral("پست الکترونیک"));
    fieldTitle(p, Message, QStringLiteral("متن درخواست"));
    button(p, Send, QStringLiteral("ثبت و ارسال درخواست"), kTeal);
    link(p, Faq, QStringLiteral("پرسشهای متداول"));
    closeGlyph(p, Close, kInk);
}

} // namespace SupportArtwork
