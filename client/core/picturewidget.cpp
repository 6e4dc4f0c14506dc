/*
 * Runs its painter into a black image at the design size and keeps that image, scaled, as a
 * pixmap. The pixmap is made again only after invalidate() or when the widget's size or pixel
 * ratio changes.
 */
#include "client/core/picturewidget.h"

#include <QPainter>

TPictureWidget::TPictureWidget(const QSize &designSize, Painter paint, QWidget *parent)
    : QWidget(parent), m_size(designSize), m_paint(std::move(paint))
{
    // The pixmap covers every pixel, so Qt need not erase the widget before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TPictureWidget::invalidate()
{
    m_cache = QPixmap();
    update();
}

QImage TPictureWidget::render() const
{
    QImage image(m_size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_paint(painter);
    return image;
}

void TPictureWidget::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize target = size() * ratio;
    // A 200×100 widget at ratio 2 needs a 400×200 pixmap, and the design-size image is stretched
    // to that.
    if (m_cache.isNull() || m_cache.size() != target) {
        // Drawn at the design size, then stretched.
        const QImage picture = render();
        m_cache = QPixmap::fromImage(picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        m_cache.setDevicePixelRatio(ratio);
    }
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_cache);
}
