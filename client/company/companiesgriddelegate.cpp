/*
 * Paints the company browser's grids, highlighting the view's current row. When a mark test is
 * given, it also draws row numbers and watch-list marks over the first two columns.
 */
#include "client/company/companiesgriddelegate.h"

#include "platform/data/datasetmodel.h"

#include <QAbstractItemView>
#include <QPainter>

CompaniesGridDelegate::CompaniesGridDelegate(std::function<bool(const QString &)> isMarked, QObject *parent)
    : QStyledItemDelegate(parent), m_isMarked(std::move(isMarked))
{
}

QString CompaniesGridDelegate::markText(const QModelIndex &index) const
{
    if (!m_isMarked)
        return QString();
    if (index.column() == 0)
        return index.data(qdata::DataSetModel::RecNoRole).toString();
    if (index.column() == 1) {
        // The symbol is read raw from the NamadColumn cell of the same row; a null symbol never
        // gets the mark.
        const QVariant namad = index.siblingAtColumn(NamadColumn).data(qdata::DataSetModel::RawValueRole);
        if (!namad.isNull() && m_isMarked(namad.toString()))
            return QStringLiteral("!");
    }
    return QString();
}

void CompaniesGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    // The highlight follows the view's current index, not the selection model. The current
    // record's row therefore always shows as selected, and every other row is drawn unselected.
    const bool current = view && view->currentIndex().isValid() && view->currentIndex().row() == index.row();
    if (current)
        opt.state |= QStyle::State_Selected;
    else
        opt.state &= ~QStyle::State_Selected;
    QStyledItemDelegate::paint(painter, opt, index);

    if (!m_isMarked || index.column() > 1)
        return;
    const QString text = markText(index);
    if (text.isEmpty())
        return;
    painter->save();
    painter->setFont(opt.font);
    painter->setPen(opt.palette.color(current ? QPalette::HighlightedText : QPalette::Text));
    // The mark text is drawn over the base painting, inset by two pixels. On the current row it
    // uses the highlighted text colour.
    painter->drawText(opt.rect.adjusted(2, 2, -2, 0), Qt::AlignTop | Qt::AlignLeading, text);
    painter->restore();
}
