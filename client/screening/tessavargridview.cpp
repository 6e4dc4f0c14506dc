#include "client/screening/tessavargridview.h"

#include "client/screening/tessavargriddelegate.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QItemSelectionModel>
#include <QPainter>

#include <limits>
#include <utility>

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

void TessavarGridView::setOwnCells(bool own)
{
    if (own == m_ownCells)
        return;
    m_ownCells = own;
    viewport()->update();
}

void TessavarGridView::paintEvent(QPaintEvent *event)
{
    if (!m_ownCells || !(m_ownLines || !showGrid()) || !drawCells(event->region()))
        QTableView::paintEvent(event);
    if (m_ownLines && showGrid())
        drawGridLines(event->region());
}

// Clips a dirty rectangle of the viewport to the cells (`x` and `y`: the far
// edges of the last column and row) and gives the visual columns and rows it
// covers, as the table view reckons them; false when it covers none.
bool TessavarGridView::visualRange(QRect *dirty, int x, int y, int *left, int *right, int *top, int *bottom) const
{
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *columns = horizontalHeader();
    const bool rightToLeft = isRightToLeft();
    dirty->setBottom(qMin(dirty->bottom(), y));
    if (rightToLeft)
        dirty->setLeft(qMax(dirty->left(), viewport()->width() - x));
    else
        dirty->setRight(qMin(dirty->right(), x));
    if (!dirty->isValid())
        return false;
    *left = columns->visualIndexAt(dirty->left());
    *right = columns->visualIndexAt(dirty->right());
    if (rightToLeft)
        std::swap(*left, *right);
    if (*left == -1)
        *left = 0;
    if (*right == -1)
        *right = columns->count() - 1;
    *bottom = rows->visualIndexAt(dirty->bottom());
    if (*bottom == -1)
        *bottom = rows->count() - 1;
    *top = rows->visualIndexAt(dirty->top());
    return *top != -1 && *top <= *bottom;
}

// The table view's own pass (no spans, no alternating rows): per rectangle of
// the region, the shown rows from top to bottom and in each the shown columns
// in visual order, every cell once; the cell's option as the view gives it
// (its selection, hover, enabled state and focus), the row panel and then the
// delegate. Returns false, having drawn nothing, where it does not apply.
bool TessavarGridView::drawCells(const QRegion &region)
{
    auto *delegate = qobject_cast<TessavarGridDelegate *>(itemDelegate());
    QAbstractItemModel *itemModel = model();
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *columns = horizontalHeader();
    if (!delegate || !itemModel || alternatingRowColors() || state() == DraggingState
        || viewport()->testAttribute(Qt::WA_Hover))
        return false;
    if (columns->count() == 0 || rows->count() == 0) {
        QPainter painter(viewport());
        return true; // nothing to draw, as the table view draws nothing
    }

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const bool grid = showGrid();
    const int gridSize = grid ? 1 : 0;
    const bool rightToLeft = isRightToLeft();
    const QModelIndex root = rootIndex();
    const int x = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    const int y = rows->length() - rows->offset() - 1;

    const int firstRow = qMax(rows->visualIndexAt(0), 0);
    int lastRow = rows->visualIndexAt(rows->height());
    if (lastRow == -1)
        lastRow = itemModel->rowCount(root) - 1;
    int firstColumn = columns->visualIndexAt(0);
    int lastColumn = columns->visualIndexAt(columns->width());
    if (rightToLeft)
        std::swap(firstColumn, lastColumn);
    if (firstColumn == -1)
        firstColumn = 0;
    if (lastColumn == -1)
        lastColumn = columns->count() - 1;
    const qsizetype width = qsizetype(lastColumn) - firstColumn + 1;
    const qsizetype bits = (qsizetype(lastRow) - firstRow + 1) * width;
    std::vector<bool> drawn(bits > 0 ? std::size_t(bits) : 0, false);

    // The cells first: one that the pass cannot draw leaves it all to the table view.
    m_cells.clear();
    // Each column's place, asked once per pass.
    m_columnX.assign(std::size_t(columns->count()), {std::numeric_limits<int>::min(), 0});
    for (QRect dirty : region) {
        int left, right, top, bottom;
        if (!visualRange(&dirty, x, y, &left, &right, &top, &bottom))
            continue;
        for (int visualRow = top; visualRow <= bottom; ++visualRow) {
            const int row = rows->logicalIndex(visualRow);
            if (rows->isSectionHidden(row))
                continue;
            const int rowY = rowViewportPosition(row);
            const int rowH = rowHeight(row) - gridSize;
            for (int visualColumn = left; visualColumn <= right; ++visualColumn) {
                const qsizetype bit = (qsizetype(visualRow) - firstRow) * width + visualColumn - firstColumn;
                if (bit < 0 || bit >= bits || drawn[std::size_t(bit)])
                    continue;
                drawn[std::size_t(bit)] = true;
                const int column = columns->logicalIndex(visualColumn);
                if (columns->isSectionHidden(column))
                    continue;
                const QModelIndex index = itemModel->index(row, column, root);
                if (!index.isValid())
                    continue;
                if (rowSpan(row, column) != 1 || columnSpan(row, column) != 1 || itemDelegateForIndex(index) != delegate)
                    return false;
                std::pair<int, int> &place = m_columnX[std::size_t(column)];
                if (place.first == std::numeric_limits<int>::min())
                    place = {columnViewportPosition(column), columnWidth(column)};
                const QRect rect(place.first + (grid && rightToLeft ? 1 : 0), rowY, place.second - gridSize, rowH);
                m_cells.push_back({rect, index});
            }
        }
    }

    QPainter painter(viewport());
    if (!delegate->beginPass(option, &painter, itemModel))
        return (m_cells.clear(), false);
    const QItemSelectionModel *selection = selectionModel();
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QStyle::State base = option.state;
    QStyle *cellStyle = style();
    for (const Cell &cell : m_cells) {
        option.rect = cell.rect;
        option.state = base;
        if (selection && selection->isSelected(cell.index))
            option.state |= QStyle::State_Selected;
        if (base & QStyle::State_Enabled) {
            QPalette::ColorGroup group = QPalette::Normal;
            if (!(itemModel->flags(cell.index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            }
            option.palette.setCurrentColorGroup(group);
        }
        if (focus && cell.index == current)
            option.state |= QStyle::State_HasFocus;
        if (delegate->paintKept(&painter, option, cell.index))
            continue;
        cellStyle->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
        delegate->paint(&painter, option, cell.index);
    }
    delegate->endPass();
    m_cells.clear();
    return true;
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
        int left, right, top, bottom;
        if (!visualRange(&dirty, x, y, &left, &right, &top, &bottom))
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
