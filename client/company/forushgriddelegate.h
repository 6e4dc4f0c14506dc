#pragma once

#include <QStyledItemDelegate>

// The monthly sales grid's cells: a month's amount that is a negative number
// stands on a yellow background.
class ForushGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ForushGridDelegate)

public:
    ForushGridDelegate(int amountColumn, QObject *parent);

    // Whether a cell's raw text is a negative amount.
    static bool isNegativeAmount(const QVariant &raw);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    int m_amountColumn;
};
