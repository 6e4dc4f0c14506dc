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
    if (!raw.isValid() || raw.isNull())
        return Mark::Cross;
    const QString text = raw.toString();
    if (text.isEmpty())
        return Mark::Cross;
    if (text == QString(QChar(0x00A0)))
        return Mark::Check;
    return Mark::Text;
}

QPainterPath TickDelegate::checkPath(const QRectF &box)
{
    QPainterPath path;
    path.moveTo(box.left() + box.width() * 0.10, box.top() + box.height() * 0.55);
    path.lineTo(box.left() + box.width() * 0.40, box.top() + box.height() * 0.85);
    path.lineTo(box.left() + box.width() * 0.92, box.top() + box.height() * 0.15);
    return path;
}

QPainterPath TickDelegate::crossPath(const QRectF &box)
{
    QPainterPath path;
    const QRectF r = box.adjusted(box.width() * 0.15, box.height() * 0.15, -box.width() * 0.15, -box.height() * 0.15);
    path.moveTo(r.topLeft());
    path.lineTo(r.bottomRight());
    path.moveTo(r.topRight());
    path.lineTo(r.bottomLeft());
    return path;
}

void TickDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    const QBrush given = option->backgroundBrush;
    QStyledItemDelegate::initStyleOption(option, index);
    if (!index.data(Qt::BackgroundRole).isValid())
        option->backgroundBrush = given;
}

void TickDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QVariant raw = index.data(m_rawRole);
    if (!raw.isValid() && m_rawRole != Qt::DisplayRole)
        raw = index.data(Qt::DisplayRole);
    const Mark mark = markFor(raw);
    if (mark == Mark::Text) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }

    // The cell's background and selection as usual, without its text.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    opt.features &= ~QStyleOptionViewItem::HasDisplay;
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    const QRectF cell = option.rect;
    const qreal side = qMin(cell.height() * 0.7, qMax<qreal>(option.fontMetrics.height() * 0.8, 6.0));
    const QRectF box(cell.center().x() - side / 2, cell.center().y() - side / 2, side, side);
    // Heavier strokes in the current or selected row, as bold glyphs were.
    const bool strong = option.state & (QStyle::State_Selected | QStyle::State_HasFocus);
    const qreal width = qMax<qreal>(1.5, side / (strong ? 5.0 : 7.0));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(mark == Mark::Check ? kCheckColour : kCrossColour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(mark == Mark::Check ? checkPath(box) : crossPath(box));
    painter->restore();
}

} // namespace qui
