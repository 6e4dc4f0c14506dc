#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QSize>

#include <functional>
#include <future>

class QPainter;

// A picture drawn on a worker of Qt's global thread pool while the program
// goes on, taken by its window's first paint. The start-up pictures (splash,
// main window) are drawn this way while the windows are made. On a pool
// worker the raster engine also fills every span itself instead of handing
// pieces of each line and glyph run to other workers and waiting for them,
// which costs more than the fills of these pictures.
//
// The picture comes out as a pixmap painted in place would: the same pixel
// format (the platform's pixmap format for `background`), pixel ratio and
// background.
class PictureJob final
{
    Q_DISABLE_COPY_MOVE(PictureJob)

public:
    using Paint = std::function<void(QPainter &)>;

    // Starts drawing a picture of `size` (device-independent pixels) at
    // `ratio`. Call in the GUI thread; `paint` runs on the worker and must
    // only read what no other thread changes meanwhile.
    PictureJob(const QSize &size, qreal ratio, const QColor &background, Paint paint);
    // Waits for the worker.
    ~PictureJob();

    qreal ratio() const { return m_ratio; }
    // The picture, waiting for it to be drawn; a null image on the second
    // call, or when drawing failed.
    QImage take();

    // The same picture painted now, in the calling (GUI) thread.
    static QPixmap paintNow(const QSize &size, qreal ratio, const QColor &background, const Paint &paint);

    // The image format a pixmap filled with `background` has here.
    static QImage::Format pixmapFormat(const QColor &background);

private:
    qreal m_ratio;
    std::future<QImage> m_picture;
};
