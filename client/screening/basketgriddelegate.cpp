/*
 * Paints the watch-list grid cells. A row is highlighted when it is selected or is the view's
 * current row, so the current row shows even without a selection. Cells of columns bound to no
 * model field are painted normally with the record number drawn over them; every other cell goes
 * to the tick delegate with the adjusted style.
 */
#include "client/screening/basketgriddelegate.h"

#include "platform/data/datasetmodel.h"
#include "platform/ui/tickdelegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

namespace {

const QColor kSkyBlue(0xA6, 0xCA, 0xF0); // clSkyBlue

} // namespace

BasketGridDelegate::BasketGridDelegate(QObject *parent)
    : QStyledItemDelegate(parent), m_ticks(new qui::TickDelegate(this, qdata::DataSetModel::RawValueRole))
{
}

void BasketGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // Only an item view has a current row; with any other widget only the selection state counts.
    const bool current = view && view->currentIndex().isValid() && view->currentIndex().row() == index.row();
    if (current || (opt.state & QStyle::State_Selected)) {
        opt.state |= QStyle::State_Selected;
        opt.palette.setColor(QPalette::Highlight, kSkyBlue);
        opt.palette.setColor(QPalette::HighlightedText, Qt::black);
        opt.font.setBold(true);
    } else if (m_faceColumns.contains(index.column())) {
        // Highlighted rows keep the sky blue; the face background is for the others only.
        opt.backgroundBrush = opt.palette.color(QPalette::Button);
    }

    const auto *model = qobject_cast<const qdata::DataSetModel *>(index.model());
    if (model && model->fieldIndex(index.column()) < 0) {
        // Row number: the cell as usual, then the number at its top left.
        QStyledItemDelegate::paint(painter, opt, index);
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                : QPalette::Text));
        // A 2-pixel inset from the top and the sides; the bottom stays as it is.
        const QRect text = opt.rect.adjusted(2, 2, -2, 0);
        painter->drawText(text, Qt::AlignTop | Qt::AlignLeading, index.data(qdata::DataSetModel::RecNoRole).toString());
        painter->restore();
        return;
    }
    m_ticks->paint(painter, opt, index);
}
