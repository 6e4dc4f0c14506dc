#include "client/screening/tessavarheader.h"

#include <QPainter>

TessavarHeaderView::TessavarHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
    setSectionsClickable(true);
    setHighlightSections(false);
    setTextElideMode(Qt::ElideNone);
    setSectionResizeMode(QHeaderView::Interactive);
    setMinimumSectionSize(8);
}

void TessavarHeaderView::setSmallTitleSections(const QSet<int> &sections)
{
    m_small = sections;
    viewport()->update();
}

QFont TessavarHeaderView::titleFont(int logicalIndex) const
{
    QFont f = font();
    if (m_small.contains(logicalIndex)) {
        const qreal size = f.pointSizeF() > 0 ? f.pointSizeF() : 9.0;
        f.setPointSizeF(qMax<qreal>(6.0, size - 1.5));
    }
    return f;
}

QSize TessavarHeaderView::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    // Room for two lines of title.
    s.setHeight(qMax(s.height(), fontMetrics().height() * 2 + 10));
    return s;
}

void TessavarHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    painter->save();
    // The base class keeps the painter's font unless the model gives one.
    painter->setFont(titleFont(logicalIndex));
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
}
