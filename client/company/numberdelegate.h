#pragma once

#include <QStyledItemDelegate>

// Draws the cells of a right-to-left grid whose text is a plain number (digits
// with a sign, separators or "%") left to right, so that "-1.17" reads as sent
// and not as "1.17-"; texts with words keep the grid's direction.
class NumbersLeftToRightDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NumbersLeftToRightDelegate)

public:
    explicit NumbersLeftToRightDelegate(QObject *parent = nullptr) : QStyledItemDelegate(parent) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
