/*
 * Draws two 14-pixel pictures in code and paints them over the normal cell drawing of the grid's
 * two icon columns. The column numbers come from the constructor and the pictures from
 * setPictures. Until setPictures is called, both pictures are null and nothing extra is painted.
 */
#include "client/company/majmagriddelegate.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kPictureSize = 14;

QPixmap blank()
{
    // A transparent fill, so only the drawn shapes cover the cell underneath.
    QPixmap p(kPictureSize, kPictureSize);
    p.fill(Qt::transparent);
    return p;
}

} // namespace

MajmaGridDelegate::MajmaGridDelegate(int documentColumn, int pageColumn, QObject *parent)
    : QStyledItemDelegate(parent), m_documentColumn(documentColumn), m_pageColumn(pageColumn)
{
}

void MajmaGridDelegate::setPictures(const QPixmap &document, const QPixmap &page)
{
    m_document = document;
    m_page = page;
}

QPixmap MajmaGridDelegate::documentPicture()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath sheet;
    // Half-pixel coordinates put the 1-pixel outline on pixel centres, so the antialiased lines
    // stay sharp.
    sheet.moveTo(2.5, 0.5);
    sheet.lineTo(9.0, 0.5);
    sheet.lineTo(12.5, 4.0);
    sheet.lineTo(12.5, 13.5);
    sheet.lineTo(2.5, 13.5);
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    // These two lines draw the folded corner's crease, from the cut at (9, 0.5) down to (12.5, 4).
    p.drawLine(QPointF(9.0, 0.5), QPointF(9.0, 4.0));
    p.drawLine(QPointF(9.0, 4.0), QPointF(12.5, 4.0));
    p.fillRect(QRectF(3.5, 7.0, 8.0, 4.0), QColor(200, 30, 30));
    return pixmap;
}

QPixmap MajmaGridDelegate::pagePicture()
{
    QPixmap pixmap = blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF globe(1.0, 1.0, 12.0, 12.0);
    p.setPen(QPen(QColor(20, 90, 170), 1.2));
    p.setBrush(QColor(215, 232, 250));
    p.drawEllipse(globe);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(4.5, 1.0, 5.0, 12.0));
    p.drawLine(QPointF(1.0, 7.0), QPointF(13.0, 7.0));
    p.drawLine(QPointF(7.0, 1.0), QPointF(7.0, 13.0));
    return pixmap;
}

void MajmaGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base drawing comes first, so the background and selection stay under the picture.
    QStyledItemDelegate::paint(painter, option, index);
    const int column = index.column();
    // Any column other than the two icon columns gets a null picture and returns.
    const QPixmap &picture = column == m_documentColumn ? m_document : column == m_pageColumn ? m_page : QPixmap();
    if (picture.isNull())
        return;
    painter->drawPixmap(option.rect.topLeft() + QPoint(2, 2), picture);
}
