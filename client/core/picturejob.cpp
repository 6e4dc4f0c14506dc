/*
 * Draws a picture on a Qt thread-pool worker into a QImage and hands it to the GUI thread through
 * a shared promise and its future; paintNow() draws the same picture in place instead.
 */
#include "client/core/picturejob.h"

#include <QPainter>
#include <QPixmap>
#include <QThreadPool>

#include <memory>

PictureJob::PictureJob(const QSize &size, qreal ratio, const QColor &background, Paint paint) : m_ratio(ratio)
{
    auto promise = std::make_shared<std::promise<QImage>>();
    m_picture = promise->get_future();
    // The format is probed here because pixmaps belong to the GUI thread; the worker only ever
    // touches a QImage.
    const QImage::Format format = pixmapFormat(background);
    QThreadPool::globalInstance()->start([promise, size, ratio, background, format, paint = std::move(paint)] {
        try {
            // Sized in device pixels: 400×300 at ratio 1.5 gives 600×450, and the ratio set on the
            // image keeps the painter in design units.
            QImage image(size * ratio, format);
            image.setDevicePixelRatio(ratio);
            image.fill(background);
            {
                QPainter painter(&image);
                paint(painter);
            }
            promise->set_value(std::move(image));
        } catch (...) {
            promise->set_value(QImage());
        }
    });
}

PictureJob::~PictureJob()
{
    // After take() the future is no longer valid, so there is nothing left to wait for.
    if (m_picture.valid())
        m_picture.wait();
}

QImage PictureJob::take()
{
    return m_picture.valid() ? m_picture.get() : QImage();
}

QPixmap PictureJob::paintNow(const QSize &size, qreal ratio, const QColor &background, const Paint &paint)
{
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(background);
    {
        QPainter painter(&pixmap);
        paint(painter);
    }
    return pixmap;
}

QImage::Format PictureJob::pixmapFormat(const QColor &background)
{
    QPixmap probe(1, 1);
    probe.fill(background);
    return probe.toImage().format();
}
