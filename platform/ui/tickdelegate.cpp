/*
 * Paints a cell's raw value as a green check, a red cross or ordinary text. paint() copies the
 * style option, and prepare() reads the mark from the raw role, falling back to the display role.
 * When a mark will be drawn, prepare() also clears the cell's text. drawPrepared() lets the style
 * draw the background and selection, then strokes the mark's path centred in the cell. markBox
 * sizes the mark from the font and cell heights, and markStaysInside reports whether the mark plus
 * its pen fits.
 */
#include "platform/ui/tickdelegate.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace qui {

namespace {

const QColor kCheckColour(0x00, 0x80, 0x00); // clGreen
const QColor kCrossColour(0xff, 0x00, 0x00); // clRed

} // namespace

TickDelegate::TickDelegate(QObject *parent, int rawRole) : QStyledItemDelegate(parent), m_rawRole(rawRole)
{
}

void TickDelegate::setRawRole(int role)
{
    m_rawRole = role;
}

int TickDelegate::rawRole() const
{
    return m_rawRole;
}

TickDelegate::Mark TickDelegate::markFor(const QVariant &raw)
{
    // A missing, null or empty value is a cross, only a text of exactly one U+00A0 character is a
    // check, and anything else is drawn as text.
    if (!raw.isValid() || raw.isNull())
        return Mark::Cross;
    const QString text = raw.toString();
    if (text.isEmpty())
        return Mark::Cross;
    if (text.size() == 1 && text.front() == QChar(0x00A0))
        return Mark::Check;
    return Mark::Text;
}

QPainterPath TickDelegate::checkPath(const QRectF &box)
{
    QPainterPath path;
    // The points are fractions of the box, so the check scales with it: in a 10x10 box at the
    // origin it runs through (1, 5.5), (4, 8.5) and (9.2, 1.5).
    path.moveTo(box.left() + box.width() * 0.10, box.top() + box.height() * 0.55);
    path.lineTo(box.left() + box.width() * 0.40, box.top() + box.height() * 0.85);
    path.lineTo(box.left() + box.width() * 0.92, box.top() + box.height() * 0.15);
    return path;
}

QPainterPath TickDelegate::crossPath(const QRectF &box)
{
    QPainterPath path;
    // The box is inset by 15% on each side before both diagonals are drawn.
    const QRectF r = box.adjusted(box.width() * 0.15, box.height() * 0.15, -box.width() * 0.15, -box.height() * 0.15);
    path.moveTo(r.topLeft());
    path.lineTo(r.bottomRight());
    path.moveTo(r.topRight());
    path.lineTo(r.bottomLeft());
    return path;
}

void TickDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    // Restores a background brush set by the caller when the model offers no background for this
    // cell.
    const QBrush given = option->backgroundBrush;
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(Qt::BackgroundRole).isValid())
        option->backgroundBrush = given;
}

void TickDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    const Prepared prepared = prepare(&opt, index);
    drawPrepared(painter, opt, prepared);
}

TickDelegate::Mark TickDelegate::markOf(const QModelIndex &index) const
{
    QVariant raw = index.data(m_rawRole);
    // An invalid raw-role value falls back to the display role; when the raw role is the display
    // role, the second read is skipped.
    if (!raw.isValid() && m_rawRole != Qt::DisplayRole)
        raw = index.data(Qt::DisplayRole);
    return markFor(raw);
}

TickDelegate::Prepared TickDelegate::prepare(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    Prepared p;
    p.mark = markOf(index);
    // The font height is read before initStyleOption fills in the option from the index.
    p.metricsHeight = option->fontMetrics.height();
    // Heavier strokes in the current or selected row, as bold glyphs were.
    p.strong = option->state & (QStyle::State_Selected | QStyle::State_HasFocus);
    initStyleOption(option, index);
    if (p.mark != Mark::Text) {
        // The cell's background and selection as usual, without its text.
        option->text.clear();
        option->features &= ~QStyleOptionViewItem::HasDisplay;
    }
    return p;
}

QRectF TickDelegate::markBox(const QRectF &cell, const Prepared &prepared, qreal *penWidth)
{
    // The side is 80% of the font height, at least 6, and capped at 70% of the cell height. For a
    // cell 20 high with a font 16 high: min(14, max(12.8, 6)) = 14. The pen is then a fifth of the
    // side when strong (2.8) and a seventh otherwise, at least 1.5.
    const qreal side = qMin(cell.height() * 0.7, qMax<qreal>(prepared.metricsHeight * 0.8, 6.0));
    if (penWidth)
        *penWidth = qMax<qreal>(1.5, side / (prepared.strong ? 5.0 : 7.0));
    return QRectF(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
}

bool TickDelegate::markStaysInside(const QRect &cell, const Prepared &prepared)
{
    if (prepared.mark == Mark::Text)
        return true;
    qreal width = 0;
    const QRectF box = markBox(cell, prepared, &width);
    // The box grows by the full pen width on every side before the containment test.
    return QRectF(cell).contains(box.adjusted(-width, -width, width, width));
}

void TickDelegate::drawPrepared(QPainter *painter, const QStyleOptionViewItem &option, const Prepared &prepared)
{
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The style draws the background, focus and selection first; for a mark, the cleared text
    // leaves only those.
    style->drawControl(QStyle::CE_ItemViewItem, &option, painter, widget);
    if (prepared.mark == Mark::Text)
        return;

    qreal width = 0;
    const QRectF box = markBox(option.rect, prepared, &width);

    // save and restore keep the antialiasing and the pen from carrying over into later cells drawn
    // with the same painter.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(prepared.mark == Mark::Check ? kCheckColour : kCrossColour, width, Qt::SolidLine, Qt::RoundCap,
                         Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(prepared.mark == Mark::Check ? checkPath(box) : crossPath(box));
    painter->restore();
}

} // namespace qui
