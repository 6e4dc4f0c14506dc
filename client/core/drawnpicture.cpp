/*
 * Draws a widget's picture through a painter function given at construction. paintEvent draws into
 * a cached pixmap at the device pixel ratio and redraws only when that pixel size changes;
 * render() draws afresh into a white image at one pixel per unit.
 */
#include "client/core/drawnpicture.h"

#include <QPainter>

TDrawnPicture::TDrawnPicture(Painter painter, QWidget *parent) : QWidget(parent), m_painter(std::move(painter))
{
    // The cache is filled white and covers the whole widget, so Qt need not clear the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QImage TDrawnPicture::render() const
{
    QImage image(size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    m_painter(p, size());
    return image;
}

void TDrawnPicture::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    // For a 200x100 widget at ratio 1.5 the cache is 300x150 pixels, yet the painter still gets
    // 200x100, because the pixmap carries the ratio.
    if (m_cache.size() != pixels) {
        m_cache = QPixmap(pixels);
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::white);
        QPainter p(&m_cache);
        p.setRenderHint(QPainter::Antialiasing);
        m_painter(p, size());
    }
    QPainter(this).drawPixmap(0, 0, m_cache);
}
