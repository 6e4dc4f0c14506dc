#include "client/core/mainpicture.h"

#include "client/core/artwork.h"

#include <QPaintEvent>
#include <QPainter>

TMainPicture::TMainPicture(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFixedSize(PictureWidth, PictureHeight);
}

QImage TMainPicture::render()
{
    QImage image(PictureWidth, PictureHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    Artwork::paintMainPicture(painter);
    return image;
}

void TMainPicture::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    if (m_cache.isNull() || !qFuzzyCompare(m_cache.devicePixelRatio(), ratio)) {
        m_cache = QPixmap(QSize(PictureWidth, PictureHeight) * ratio);
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::black);
        QPainter cachePainter(&m_cache);
        cachePainter.setRenderHint(QPainter::Antialiasing);
        cachePainter.setRenderHint(QPainter::TextAntialiasing);
        Artwork::paintMainPicture(cachePainter);
    }
    QPainter painter(this);
    painter.drawPixmap(event->rect(), m_cache, QRectF(QRectF(event->rect()).topLeft() * ratio,
                                                      QSizeF(event->rect().size()) * ratio));
}
