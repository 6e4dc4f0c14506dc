/*
 * Grabs the header viewport once and, for each section, counts pixels whose red, green and blue
 * are all below 60, clipped to the visible area.
 */
#include "headerink.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>

QList<int> headerInkByRow(QHeaderView *header)
{
    // Pending repaints run first, so the grab shows the header's present state.
    QCoreApplication::processEvents();
    const QImage image = header->viewport()->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    QList<int> ink;
    for (int row = 0; row < header->count(); ++row) {
        const int top = header->sectionViewportPosition(row);
        const int bottom = qMin(top + header->sectionSize(row), header->viewport()->height());
        int n = 0;
        for (int y = qMax(top, 0); y < bottom; ++y)
            for (int x = 0; x < header->viewport()->width(); ++x) {
                // The grab is in device pixels, so logical coordinates are scaled by the image's
                // ratio.
                const QColor c = image.pixelColor(int(x * ratio), int(y * ratio));
                n += c.red() < 60 && c.green() < 60 && c.blue() < 60;
            }
        ink << n;
    }
    return ink;
}
