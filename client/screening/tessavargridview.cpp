#include "client/screening/tessavargridview.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QPainter>

TessavarGridView::TessavarGridView(QWidget *parent) : QTableView(parent)
{
    // The view keeps the grid's space in every cell and strokes nothing.
    setGridStyle(Qt::NoPen);
}

TessavarGridView::~TessavarGridView() = default;

void TessavarGridView::setOwnGridLines(bool own)
{
    if (own == m_ownLines)
        return;
    m_ownLines = own;
    setGridStyle(own ? Qt::NoPen : Qt::SolidLine);
}

void TessavarGridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    if (m_ownLines && showGrid())
        drawGridLines(event->region());
}

// The lines where the table view strokes them: per rectangle of the region,
// the bottom line of every shown row across the rectangle and the line beside
// every shown column down it (the left edge from right to left), and the
// leading column's line again where the style asks for it with no row header.
void TessavarGridView::drawGridLines(const QRegion &region)
{
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *columns = horizontalHeader();
    if (!model() || !itemDelegate() || columns->count() == 0 || rows->count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool rightToLeft = isRightToLeft();
    const bool leadingLine = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    const int x = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    const int y = rows->length() - rows->offset() - 1;

    QPainter painter(viewport());
    for (QRect dirty : region) {
        dirty.setBottom(qMin(dirty.bottom(), y));
        if (rightToLeft)
            dirty.setLeft(qMax(dirty.left(), viewport()->width() - x));
        else
            dirty.setRight(qMin(dirty.right(), x));
        if (!dirty.isValid())
            continue;
        int left = columns->visualIndexAt(dirty.left());
        int right = columns->visualIndexAt(dirty.right());
        if (rightToLeft)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns->count() - 1;
        int bottom = rows->visualIndexAt(dirty.bottom());
        if (bottom == -1)
            bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(dirty.top());
        if (top == -1 || top > bottom)
            continue;
        while (bottom > 0 && rows->isSectionHidden(rows->logicalIndex(bottom)))
            --bottom;

        for (int visual = top; visual <= bottom; ++visual) {
            const int row = rows->logicalIndex(visual);
            if (rows->isSectionHidden(row))
                continue;
            const int lineY = rowViewportPosition(row) + rowHeight(row) - 1;
            painter.fillRect(QRect(dirty.left(), lineY, dirty.width(), 1), colour);
        }
        const auto columnLine = [&](int column) {
            int lineX = columnViewportPosition(column);
            if (!rightToLeft)
                lineX += columnWidth(column) - 1;
            painter.fillRect(QRect(lineX, dirty.top(), 1, dirty.height()), colour);
        };
        for (int visual = left; visual <= right; ++visual) {
            const int column = columns->logicalIndex(visual);
            if (!columns->isSectionHidden(column))
                columnLine(column);
        }
        if (leadingLine && columns->isHidden()) {
            const int row = rows->logicalIndex(top);
            if (!rows->isSectionHidden(row))
                painter.fillRect(QRect(dirty.left(), rowViewportPosition(row), dirty.width(), 1), colour);
        }
        if (leadingLine && rows->isHidden()) {
            for (int visual = left; visual <= right; ++visual) {
                const int column = columns->logicalIndex(visual);
                if (!columns->isSectionHidden(column)) {
                    columnLine(column);
                    break;
                }
            }
        }
    }
}
