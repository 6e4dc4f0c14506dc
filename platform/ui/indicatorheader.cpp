/*
 * A fixed-width vertical header that draws only the style's plain section face for each row. On
 * the current row's section it adds a small filled triangle pointing into the row: right in
 * left-to-right layouts, left in right-to-left ones. The current row comes from the view's
 * selection model, and the whole viewport is repainted when it moves, so the old mark is erased.
 */
#include "platform/ui/indicatorheader.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>

namespace qui {

IndicatorHeader::IndicatorHeader(QWidget *parent) : QHeaderView(Qt::Vertical, parent)
{
    setObjectName(QStringLiteral("indicator"));
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
    // The width is fixed, and sectionSizeFromContents reports the same width, so the contents
    // never widen the header.
    setFixedWidth(Width);
}

QSize IndicatorHeader::sectionSizeFromContents(int logicalIndex) const
{
    return QSize(Width, QHeaderView::sectionSizeFromContents(logicalIndex).height());
}

void IndicatorHeader::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    // The section's face without any text of the model.
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = logicalIndex;
    // Clearing the text keeps the model's header data from being drawn on the face.
    option.text.clear();
    option.state |= isEnabled() ? QStyle::State_Enabled : QStyle::State_None;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    // Without a selection model there is no current row, so no mark is drawn.
    const QModelIndex current = selectionModel() ? selectionModel()->currentIndex() : QModelIndex();
    if (!current.isValid() || current.row() != logicalIndex)
        return;
    // A triangle pointing from the header into the row.
    const qreal h = qMin<qreal>(rect.height() * 0.5, 9);
    const qreal w = h * 0.6;
    const QPointF c = QRectF(rect).center();
    const bool towardsLeft = layoutDirection() == Qt::RightToLeft;
    QPainterPath arrow;
    // The base sits half a width behind the centre and the tip half a width ahead of it, on the
    // side facing the row.
    arrow.moveTo(c.x() + (towardsLeft ? w / 2 : -w / 2), c.y() - h / 2);
    arrow.lineTo(c.x() + (towardsLeft ? -w / 2 : w / 2), c.y());
    arrow.lineTo(c.x() + (towardsLeft ? w / 2 : -w / 2), c.y() + h / 2);
    arrow.closeSubpath();
    // Saving and restoring keeps the antialiasing, pen and brush from carrying over to the
    // following sections.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(palette().color(QPalette::WindowText));
    painter->drawPath(arrow);
    painter->restore();
}

void IndicatorHeader::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QHeaderView::currentChanged(current, previous);
    // The mark moves with the current row.
    viewport()->update();
}

} // namespace qui
