#pragma once

#include <QStyledItemDelegate>

namespace qui {
class TickDelegate;
}

// Cells of the watch-list grid: the row number in the first column; in the
// columns bound to a field a met mark (one no-break space) as a green check,
// an empty or missing value as a red cross, any other value as its text. The
// current and the selected rows are drawn bold on sky blue; the given columns
// have a button-face background.
class BasketGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BasketGridDelegate)

public:
    explicit BasketGridDelegate(QObject *parent = nullptr);

    void setFaceColumns(const QList<int> &columns) { m_faceColumns = columns; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    qui::TickDelegate *m_ticks;
    QList<int> m_faceColumns;
};
