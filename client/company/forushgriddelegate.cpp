/*
 * Paints the sales grid's cells: the amount column chosen at construction gets a yellow background
 * when its raw value parses as a negative number.
 */
#include "client/company/forushgriddelegate.h"

#include "platform/data/datasetmodel.h"

#include <QColor>

ForushGridDelegate::ForushGridDelegate(int amountColumn, QObject *parent)
    : QStyledItemDelegate(parent), m_amountColumn(amountColumn)
{
}

bool ForushGridDelegate::isNegativeAmount(const QVariant &raw)
{
    bool ok = false;
    // Empty or non-numeric text never counts as negative.
    const double v = raw.toString().trimmed().toDouble(&ok);
    return ok && v < 0;
}

void ForushGridDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == m_amountColumn && isNegativeAmount(index.data(qdata::DataSetModel::RawValueRole)))
        option->backgroundBrush = QColor(Qt::yellow);
}
