/*
 * Flips a cell's drawing direction to left to right after the base class fills its style option,
 * and only when the displayed text passes isPlainNumber.
 */
#include "client/company/numberdelegate.h"

namespace {

// Digits with a sign, separators or a percent sign, and nothing else.
bool isPlainNumber(const QString &text)
{
    bool digit = false;
    for (QChar c : text) {
        if (c.isDigit())
            digit = true;
        else if (c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char(',') && c != QLatin1Char('%')
                 && c != QLatin1Char(' '))
            return false;
    }
    // At least one digit is required, so an empty text, or "-" or "%" alone, keeps the grid's
    // direction.
    return digit;
}

} // namespace

void NumbersLeftToRightDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (isPlainNumber(option->text))
        option->direction = Qt::LeftToRight;
}
