#include "client/screening/tessavargridview.h"

#include "client/screening/tessavargriddelegate.h"

#include <QHeaderView>
#include <QPaintEvent>
#include <QItemSelectionModel>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <limits>
#include <utility>

TessavarGridView::TessavarGridView(QWidget *parent) : QTableView(parent)
{
    // The view keeps the grid's space in every cell and strokes nothing.
    setGridStyle(Qt::NoPen);
    followBackground();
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
    followBackground();
    viewport()->update();
}

void TessavarGridView::setOwnBackground(bool own)
{
    if (own == m_ownBackground)
        return;
    m_ownBackground = own;
    followBackground();
    viewport()->update();
}

// The widget fills an opaque background of one plain colour under the whole
// dirty region, a rectangle at a time (QWidgetPrivate::paintBackground): the
// view fills the same colour where its pass leaves pixels uncovered, which
// gives the same pixels. Any other background stays the widget's.
bool TessavarGridView::backgroundIsOwn() const
{
    const QWidget *port = viewport();
    if (!m_ownBackground || !m_ownCells || !port || !port->autoFillBackground()
        || port->testAttribute(Qt::WA_StyledBackground) || port->testAttribute(Qt::WA_NoSystemBackground)
        || port->testAttribute(Qt::WA_PaintOnScreen))
        return false;
    const QBrush brush = port->palette().brush(port->backgroundRole());
    return brush.style() == Qt::SolidPattern && brush.color().alpha() == 255;
}

void TessavarGridView::followBackground()
{
    QWidget *port = viewport();
    const bool own = backgroundIsOwn();
    if (port && port->testAttribute(Qt::WA_OpaquePaintEvent) != own)
        port->setAttribute(Qt::WA_OpaquePaintEvent, own);
}

void TessavarGridView::setupViewport(QWidget *viewport)
{
    QTableView::setupViewport(viewport);
    followBackground();
}

bool TessavarGridView::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
        followBackground();
        break;
    default:
        break;
    }
    return QTableView::viewportEvent(event);
}

void TessavarGridView::paintEvent(QPaintEvent *event)
{
    m_linedRows.clear();
    QWidget *port = viewport();
    bool fill = port->testAttribute(Qt::WA_OpaquePaintEvent);
    if (fill && !backgroundIsOwn()) {
        // The viewport's fill changed without an event (its automatic fill
        // switched off): this pass fills as before, the next is the widget's.
        fill = port->autoFillBackground();
        followBackground();
        port->update();
    }
    if (!m_ownCells || !(m_ownLines || !showGrid()) || !drawCells(event->region(), fill)) {
        if (fill) {
            QPainter painter(port);
            const QBrush brush = port->palette().brush(port->backgroundRole());
            for (const QRect &rect : event->region())
                painter.fillRect(rect, brush);
        }
        QTableView::paintEvent(event);
    }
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
// With `fillBackground` it fills the viewport's background first where the
// copied looks and the grid lines drawn after it leave pixels uncovered.
bool TessavarGridView::drawCells(const QRegion &region, bool fillBackground)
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
        m_covered.clear();
        if (fillBackground)
            fillUncovered(&painter, region);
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
                m_cells.push_back({rect, index, visualRow, {}, QPalette::Normal, nullptr, nullptr});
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
    const QPalette::ColorGroup baseGroup = option.palette.currentColorGroup();
    // Each cell's option, and its look where one is kept, before anything is
    // drawn: the background goes under what the copies leave uncovered.
    // A copy covers its cell opaquely (see keptLook) where its pixels meet
    // the device's one for one; the opaque lines drawn after the cells cover
    // the grid's space beside and under it.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    const bool exact = dpr == qreal(qRound(dpr)) && dpr > 0;
    const bool copiesCover = fillBackground && exact;
    const QColor lineColour = gridLineColour(option);
    const bool opaqueLines = exact && grid && lineColour.alpha() == 255;
    const bool linesCover = copiesCover && opaqueLines;
    // Rows whose cells are all copied draw their column lines with them (a
    // look with its line beside it, as the line drawn after it would leave
    // it), and the lines skip them. A row with a cell drawn in place, and
    // the rows beside it, which the cell's strokes may reach, get their lines.
    enum RowLines : char { NoCells, Copied, Own };
    std::vector<char> lined(opaqueLines ? std::size_t(qMax(lastRow - firstRow + 1, 0)) : 0, NoCells);
    m_covered.clear();
    for (Cell &cell : m_cells) {
        option.rect = cell.rect;
        option.state = base;
        if (selection && selection->isSelected(cell.index))
            option.state |= QStyle::State_Selected;
        QPalette::ColorGroup group = baseGroup;
        if (base & QStyle::State_Enabled) {
            group = QPalette::Normal;
            if (!(itemModel->flags(cell.index) & Qt::ItemIsEnabled)) {
                option.state &= ~QStyle::State_Enabled;
                group = QPalette::Disabled;
            }
            option.palette.setCurrentColorGroup(group);
        }
        if (focus && cell.index == current)
            option.state |= QStyle::State_HasFocus;
        cell.state = option.state;
        cell.group = group;
        cell.kept = delegate->keptLook(&painter, option, cell.index);
        if (copiesCover && cell.kept)
            m_covered.push_back(linesCover ? cell.rect.adjusted(rightToLeft ? -1 : 0, 0, rightToLeft ? 0 : 1, 1)
                                           : cell.rect);
        const int at = cell.visualRow - firstRow;
        if (!lined.empty() && at >= 0 && at < int(lined.size())) {
            if (!cell.kept) {
                for (int r = qMax(at - 1, 0); r <= qMin(at + 1, int(lined.size()) - 1); ++r)
                    lined[std::size_t(r)] = Own;
            } else if (lined[std::size_t(at)] == NoCells) {
                lined[std::size_t(at)] = Copied;
            }
        }
    }
    if (!lined.empty()) {
        for (Cell &cell : m_cells) {
            const int at = cell.visualRow - firstRow;
            if (cell.kept && at >= 0 && at < int(lined.size()) && lined[std::size_t(at)] == Copied)
                cell.lined = linedLook(cell.kept, delegate->keptGeneration(), lineColour.rgba(), rightToLeft);
        }
        for (int r = 0; r < int(lined.size()); ++r) {
            const int row = rows->logicalIndex(firstRow + r);
            if (lined[std::size_t(r)] == Copied && !rows->isSectionHidden(row)) {
                const int top = rowViewportPosition(row);
                m_linedRows.emplace_back(top, top + rowHeight(row) - 1);
            }
        }
    }
    if (fillBackground)
        fillUncovered(&painter, region);

    QStyle *cellStyle = style();
    for (std::size_t i = 0; i < m_cells.size(); ++i) {
        const Cell &cell = m_cells[i];
        if (cell.lined) {
            // The cells of a row side by side, copied as one where the same
            // row was drawn before.
            std::size_t end = i + 1;
            while (end < m_cells.size() && m_cells[end].visualRow == cell.visualRow && m_cells[end].lined)
                ++end;
            if (end - i > 1 && drawRowCopy(&painter, i, end, rightToLeft, dpr)) {
                i = end - 1;
                continue;
            }
            painter.drawPixmap(cell.rect.left() - (rightToLeft ? 1 : 0), cell.rect.top(), *cell.lined);
            continue;
        }
        if (cell.kept) {
            painter.drawPixmap(cell.rect.topLeft(), *cell.kept);
            continue;
        }
        option.rect = cell.rect;
        option.state = cell.state;
        if (base & QStyle::State_Enabled)
            option.palette.setCurrentColorGroup(cell.group);
        cellStyle->drawPrimitive(QStyle::PE_PanelItemViewRow, &option, &painter, this);
        delegate->paint(&painter, option, cell.index);
    }
    delegate->endPass();
    m_cells.clear();
    m_covered.clear();
    return true;
}

// Fills the viewport's background over the region but for the rectangles of
// m_covered. Those come in bands, one per row: the rectangles of a band share
// its top and bottom, and bands do not overlap. Anything else fills it all.
// The areas left of consecutive bands that line up (the space beyond the
// last column) are filled as one.
void TessavarGridView::fillUncovered(QPainter *painter, const QRegion &region)
{
    const QBrush brush = viewport()->palette().brush(viewport()->backgroundRole());
    struct Band
    {
        int top, bottom;
        std::size_t begin, end;
    };
    // The cells come row by row, each row in visual order (from right to left
    // in a right-to-left view): a band's run is put from left to right.
    const auto bandsOf = [this](std::vector<Band> *bands) {
        bands->clear();
        for (std::size_t i = 0; i < m_covered.size();) {
            const QRect &first = m_covered[i];
            Band band{first.top(), first.bottom(), i, i};
            while (band.end < m_covered.size() && m_covered[band.end].top() == band.top) {
                if (m_covered[band.end].bottom() != band.bottom)
                    return false;
                ++band.end;
            }
            const auto begin = m_covered.begin() + std::ptrdiff_t(band.begin);
            const auto end = m_covered.begin() + std::ptrdiff_t(band.end);
            const auto byLeft = [](const QRect &a, const QRect &b) { return a.left() < b.left(); };
            if (!std::is_sorted(begin, end, byLeft)) {
                std::reverse(begin, end);
                if (!std::is_sorted(begin, end, byLeft))
                    return false;
            }
            if (!bands->empty() && bands->back().bottom >= band.top)
                return false;
            bands->push_back(band);
            i = band.end;
        }
        return true;
    };
    std::vector<Band> bands;
    if (!bandsOf(&bands)) {
        std::sort(m_covered.begin(), m_covered.end(), [](const QRect &a, const QRect &b) {
            return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
        });
        if (!bandsOf(&bands)) {
            for (const QRect &rect : region)
                painter->fillRect(rect, brush);
            return;
        }
    }

    for (const QRect &rect : region) {
        m_uncovered.clear();
        const auto leave = [&](const QRect &part) {
            // A rectangle with the same sides just above it grows instead.
            for (QRect &above : m_uncovered) {
                if (above.left() == part.left() && above.right() == part.right() && above.bottom() + 1 == part.top()) {
                    above.setBottom(part.bottom());
                    return;
                }
            }
            m_uncovered.push_back(part);
        };
        int y = rect.top();
        for (const Band &band : bands) {
            if (band.bottom < rect.top())
                continue;
            if (band.top > rect.bottom())
                break;
            const int top = std::max(band.top, rect.top());
            const int bottom = std::min(band.bottom, rect.bottom());
            if (top > y)
                leave(QRect(rect.left(), y, rect.width(), top - y));
            int x = rect.left();
            for (std::size_t k = band.begin; k < band.end && x <= rect.right(); ++k) {
                const QRect &covered = m_covered[k];
                if (covered.left() > x)
                    leave(QRect(x, top, std::min(covered.left(), rect.right() + 1) - x, bottom - top + 1));
                x = std::max(x, covered.right() + 1);
            }
            if (x <= rect.right())
                leave(QRect(x, top, rect.right() + 1 - x, bottom - top + 1));
            y = bottom + 1;
        }
        if (y <= rect.bottom())
            leave(QRect(rect.left(), y, rect.width(), rect.bottom() + 1 - y));
        for (const QRect &part : m_uncovered)
            painter->fillRect(part, brush);
    }
}

// The lined looks of cells [begin, end) of one row, drawn as one picture of
// the row kept from before; false, having drawn nothing, where they do not
// meet side by side or the row was not seen before (a row seen once is only
// noted, so that rows that keep changing are never drawn twice over).
bool TessavarGridView::drawRowCopy(QPainter *painter, std::size_t begin, std::size_t end, bool rightToLeft,
                                   qreal dpr)
{
    // A lined look covers its cell and the column's line beside it, at the
    // pass's pixel ratio (see linedLook).
    const auto leftOf = [&](const Cell &c) { return c.rect.left() - (rightToLeft ? 1 : 0); };
    const auto widthOf = [&](const Cell &c) { return c.rect.width() + 1; };
    // From left to right: the cells come in visual order.
    const std::size_t first = rightToLeft ? end - 1 : begin;
    const int step = rightToLeft ? -1 : 1;
    const int top = m_cells[begin].rect.top();
    const int height = m_cells[begin].rect.height();
    QVarLengthArray<qint64, 64> words;
    const auto put = [&words](qint64 v) { words.append(v); };
    put(height);
    put(qint64(dpr * 1024));
    const int left = leftOf(m_cells[first]);
    int x = left;
    for (std::size_t n = 0; n < end - begin; ++n) {
        const Cell &c = m_cells[std::size_t(qint64(first) + qint64(n) * step)];
        if (leftOf(c) != x || c.rect.top() != top || c.rect.height() != height)
            return false;
        put(qint64(quintptr(c.lined)));
        x += widthOf(c);
    }
    // Looked up without a copy; kept as one.
    const QByteArray key = QByteArray::fromRawData(reinterpret_cast<const char *>(words.constData()),
                                                   words.size() * qsizetype(sizeof(qint64)));
    if (const auto found = m_rowCopies.constFind(key); found != m_rowCopies.cend()) {
        painter->drawPixmap(left, top, *found);
        return true;
    }
    constexpr qsizetype kMaxSeen = 1024;
    if (!m_rowsSeen.contains(key)) {
        if (m_rowsSeen.size() >= kMaxSeen)
            m_rowsSeen.clear();
        m_rowsSeen.insert(QByteArray(key.constData(), key.size()));
        return false;
    }
    QPixmap row(QSize(x - left, height) * qRound(dpr));
    row.setDevicePixelRatio(dpr);
    {
        QPainter p(&row);
        for (std::size_t n = begin; n < end; ++n)
            p.drawPixmap(leftOf(m_cells[n]) - left, 0, *m_cells[n].lined);
    }
    constexpr qint64 kMaxRowBytes = qint64(16) << 20;
    const qint64 bytes = qint64(row.width()) * row.height() * 4;
    if (m_rowCopyBytes + bytes > kMaxRowBytes) {
        m_rowCopies.clear();
        m_rowCopyBytes = 0;
    }
    m_rowCopyBytes += bytes;
    m_rowsSeen.remove(key);
    painter->drawPixmap(left, top, *m_rowCopies.insert(QByteArray(key.constData(), key.size()), row));
    return true;
}

// A kept look with its column's line: after it in a left-to-right view,
// before it from right to left, one device pixel per pixel.
const QPixmap *TessavarGridView::linedLook(const QPixmap *kept, quint64 generation, QRgb colour, bool rightToLeft)
{
    constexpr qsizetype kMaxLined = 4096;
    if (colour != m_linedColour || rightToLeft != m_linedRightToLeft || generation != m_linedGeneration
        || m_linedLooks.size() > kMaxLined) {
        m_linedLooks.clear();
        m_linedStore.clear();
        // Rows of looks made before: none will be asked for again.
        m_rowCopies.clear();
        m_rowsSeen.clear();
        m_rowCopyBytes = 0;
        m_linedColour = colour;
        m_linedRightToLeft = rightToLeft;
        m_linedGeneration = generation;
    }
    if (const auto found = m_linedLooks.constFind(kept); found != m_linedLooks.cend())
        return *found;
    const QPixmap &look = *kept;
    const qreal dpr = look.devicePixelRatio();
    const int width = qRound(look.width() / dpr);
    const int height = qRound(look.height() / dpr);
    QPixmap lined(QSize(width + 1, height) * qRound(dpr));
    lined.setDevicePixelRatio(dpr);
    {
        QPainter painter(&lined);
        painter.drawPixmap(rightToLeft ? 1 : 0, 0, look);
        painter.fillRect(QRect(rightToLeft ? 0 : width, 0, 1, height), QColor::fromRgba(colour));
    }
    m_linedStore.push_back(std::move(lined));
    return *m_linedLooks.insert(kept, &m_linedStore.back());
}

QColor TessavarGridView::gridLineColour(const QStyleOptionViewItem &option) const
{
    return QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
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
    const QColor colour = gridLineColour(option);
    const bool rightToLeft = isRightToLeft();
    const bool leadingLine = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    const int x = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
    const int y = rows->length() - rows->offset() - 1;

    QPainter painter(viewport());
    std::vector<std::pair<int, int>> parts;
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
        // Down the rectangle but for the rows whose copies drew their lines.
        parts.clear();
        int from = dirty.top();
        for (const auto &[top, bottom] : m_linedRows) {
            if (bottom < from || top > dirty.bottom())
                continue;
            if (top > from)
                parts.emplace_back(from, top - 1);
            from = bottom + 1;
        }
        if (from <= dirty.bottom())
            parts.emplace_back(from, dirty.bottom());
        const auto columnLine = [&](int column) {
            int lineX = columnViewportPosition(column);
            if (!rightToLeft)
                lineX += columnWidth(column) - 1;
            for (const auto &[top, bottom] : parts)
                painter.fillRect(QRect(lineX, top, 1, bottom - top + 1), colour);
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
