/*
 * Draws the main window's picture into a per-widget pixmap cache and paints from it. prepare
 * stores a PictureJob in one static slot, started at the application's pixel ratio. The first
 * paintEvent whose cache is empty or at another ratio moves the job out of that slot, takes its
 * image when the ratios match, and otherwise paints in place through PictureJob::paintNow. Because
 * the slot is emptied at that first move, later ratio changes paint in place. render draws
 * straight into an image at one pixel per unit.
 */
#include "client/core/mainpicture.h"

#include "client/core/artwork.h"
#include "client/core/picturejob.h"

#include <QPaintEvent>
#include <QGuiApplication>
#include <QPainter>

#include <memory>
#include <utility>

namespace {

const QColor kBackground(Qt::black);

// Shared by the prepared job and paintInPlace, so both draw with the same hints.
void paintPicture(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    Artwork::paintMainPicture(painter);
}

// Function-local static: a single job slot for the whole program, made on first call.
std::unique_ptr<PictureJob> &prepared()
{
    static std::unique_ptr<PictureJob> job;
    return job;
}

} // namespace

TMainPicture::TMainPicture(QWidget *parent) : QWidget(parent)
{
    // The pixmap covers the rectangle of each paint, so Qt need not clear the background first.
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

void TMainPicture::prepare()
{
    prepared() = std::make_unique<PictureJob>(QSize(PictureWidth, PictureHeight), qApp->devicePixelRatio(),
                                              kBackground, paintPicture);
}

void TMainPicture::dropPrepared()
{
    prepared().reset();
}

void TMainPicture::paintInPlace(QPixmap &pixmap, qreal ratio)
{
    pixmap = PictureJob::paintNow(QSize(PictureWidth, PictureHeight), ratio, kBackground, paintPicture);
}

void TMainPicture::paintEvent(QPaintEvent *event)
{
    const qreal ratio = devicePixelRatioF();
    // A cache is redrawn only when empty or at another ratio; qFuzzyCompare keeps float noise in
    // the ratios from forcing a redraw.
    if (m_cache.isNull() || !qFuzzyCompare(m_cache.devicePixelRatio(), ratio)) {
        std::unique_ptr<PictureJob> job = std::move(prepared());
        QImage picture = job && qFuzzyCompare(job->ratio(), ratio) ? job->take() : QImage();
        // Moved in: the pixmap takes the image's pixels without a copy.
        if (!picture.isNull())
            m_cache = QPixmap::fromImage(std::move(picture));
        else
            paintInPlace(m_cache, ratio);
    }
    QPainter painter(this);
    // The source rectangle is in pixmap pixels: at ratio 2, an event rectangle at (10,20) of size
    // 100x50 reads from (20,40) of size 200x100.
    painter.drawPixmap(event->rect(), m_cache, QRectF(QRectF(event->rect()).topLeft() * ratio,
                                                      QSizeF(event->rect().size()) * ratio));
}
