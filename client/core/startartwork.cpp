// The pictures of the splash and of the start window.
#include "client/core/artwork.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Pixel sizes, not point sizes, and the application font as it is at the call, so text drawn
// before the program's font is set uses the earlier font.
QFont uiFont(int pixelSize, bool bold = false)
{
    QFont f = QApplication::font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// AlignAbsolute makes left and right in `align` mean the screen's sides despite the right-to-left
// layout; the text wraps inside `box`.
void text(QPainter &p, const QRectF &box, const QString &s, int size, const QColor &color, bool bold = false,
          Qt::Alignment align = Qt::AlignCenter)
{
    p.setFont(uiFont(size, bold));
    p.setPen(color);
    p.setLayoutDirection(Qt::RightToLeft);
    p.drawText(box, int(align | Qt::AlignAbsolute) | Qt::TextWordWrap, s);
}

// Rising bars, the program's mark, with their baseline at `base`.
void mark(QPainter &p, const QPointF &base, qreal scale)
{
    // Bar i is (14 + 13i) x scale high, starts at 16i x scale and is 11 x scale wide; at scale 2.2
    // the heights are 30.8, 59.4 and 88, spanning 94.6 pixels.
    const QColor bars[] = {QColor(0x4F, 0xD1, 0xC5), QColor(0x3B, 0xA7, 0xF0), QColor(0xF6, 0xC3, 0x43)};
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 3; ++i) {
        const qreal h = (14 + i * 13) * scale;
        p.setBrush(bars[i]);
        p.drawRoundedRect(QRectF(base.x() + i * 16 * scale, base.y() - h, 11 * scale, h), 3 * scale, 3 * scale);
    }
}

void marketLine(QPainter &p, const QRectF &box, const QColor &color, qreal width)
{
    QPainterPath line;
    // 61 points across the box's width; the last term tilts the line, adding 0.15 of the height to
    // y at i = 0 and subtracting it at i = 60, so the line rises from left to right.
    for (int i = 0; i <= 60; ++i) {
        const qreal x = box.left() + box.width() * i / 60.0;
        const qreal y = box.center().y() - box.height() * 0.32 * std::sin(i / 7.0) - box.height() * 0.12 * std::sin(i / 2.3)
                        - box.height() * 0.3 * (i / 60.0 - 0.5);
        i ? line.lineTo(x, y) : line.moveTo(x, y);
    }
    p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);
}

} // namespace

namespace Artwork {

QRect splashPictureRect(const QSize &window)
{
    // Leaves 18 pixels for the splash label and 10 for its bar under the picture.
    return QRect(0, 0, window.width(), window.height() - 18 - 10);
}

void paintSplashPicture(QPainter &p, const QRect &box, const std::function<void()> &beforeTexts)
{
    // save/restore keep this picture's pen, brush, font and hints from leaking into the caller's
    // painter.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, QColor(0x0B, 0x1F, 0x36));
    g.setColorAt(1, QColor(0x16, 0x42, 0x5B));
    p.fillRect(box, g);
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    // A faint grid every 32 pixels from the top-left corner.
    for (int x = box.left(); x <= box.right(); x += 32)
        p.drawLine(x, box.top(), x, box.bottom());
    for (int y = box.top(); y <= box.bottom(); y += 32)
        p.drawLine(box.left(), y, box.right(), y);
    marketLine(p, QRectF(box.left(), box.top() + box.height() * 0.55, box.width(), box.height() * 0.3),
               QColor(0x4F, 0xD1, 0xC5, 120), 3);
    mark(p, QPointF(box.center().x() - 38, box.top() + 230), 2.2);
    // Called after every shape and before the first text, so a worker can draw all but the texts
    // before the program's font is ready.
    if (beforeTexts)
        beforeTexts();
    text(p, QRectF(box.left(), box.top() + 250, box.width(), 60), QStringLiteral("Tessavar سهام"), 40, Qt::white, true);
    text(p, QRectF(box.left() + 40, box.top() + 312, box.width() - 80, 60),
         QStringLiteral("غربالگری و تحلیل بنیادی سهام بورس و فرابورس ایران"), 17, QColor(0xA9, 0xBE, 0xD3));
    text(p, QRectF(box.left(), box.bottom() - 60, box.width(), 30), QStringLiteral("در حال آماده سازی نرم افزار ..."),
         14, QColor(0xA9, 0xBE, 0xD3));
    p.restore();
}

// Fixed coordinates, not offset by `box`; paintStartPicture draws the help line in this rectangle.
QRect startFontsHelpRect()
{
    return QRect(356, 318, 260, 24);
}

QRect startCodePanelRect()
{
    return QRect(24, 96, 300, 200);
}

void paintStartPicture(QPainter &p, const QRect &box)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(box.topLeft(), box.bottomRight());
    g.setColorAt(0, QColor(0x0B, 0x1F, 0x36));
    g.setColorAt(1, QColor(0x16, 0x42, 0x5B));
    p.fillRect(box, g);
    p.setPen(QPen(QColor(255, 255, 255, 60), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel inset puts the 1-pixel antialiased border on whole pixels.
    p.drawRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5));
    marketLine(p, QRectF(box.left(), box.top() + 200, box.width(), 120), QColor(0x4F, 0xD1, 0xC5, 70), 3);

    // The right half: the name and what is being done.
    mark(p, QPointF(box.right() - 140, box.top() + 92), 1.3);
    text(p, QRectF(box.right() - 300, box.top() + 100, 280, 44), QStringLiteral("Tessavar سهام"), 30, Qt::white, true,
         Qt::AlignRight | Qt::AlignVCenter);
    text(p, QRectF(box.right() - 300, box.top() + 146, 280, 70),
         QStringLiteral("بررسی سیستم، دریافت اطلاعیه ها، زمان و فهرست شرکتها از سرور ..."), 14,
         QColor(0xA9, 0xBE, 0xD3), false, Qt::AlignRight | Qt::AlignTop);
    // The fonts help line, under its hot spot.
    text(p, QRectF(startFontsHelpRect()), QStringLiteral("راهنمای تنظیم قلمهای فارسی"), 13,
         QColor(0x9F, 0xD8, 0xFF), false, Qt::AlignRight | Qt::AlignVCenter);
    p.setPen(QPen(QColor(0x9F, 0xD8, 0xFF), 1));
    const QRect help = startFontsHelpRect();
    // The painter still has the 13-pixel font from the text() call above, so the underline is as
    // wide as the text and runs leftward from the right edge, where the text is aligned.
    const int underline = p.fontMetrics().horizontalAdvance(QStringLiteral("راهنمای تنظیم قلمهای فارسی"));
    p.drawLine(help.right() - underline, help.bottom(), help.right(), help.bottom());

    p.restore();
}

} // namespace Artwork
