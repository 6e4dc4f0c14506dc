#pragma once

#include <QTableView>

#include <utility>
#include <vector>

// The screening grid's table view. It draws its grid lines itself, as one-pixel
// rectangles in the places and colour the table view uses, instead of leaving
// them to the view: the raster engine strokes a vertical line of the view's
// pen as one span per pixel row, which made the lines a third of the grid's
// drawing. The cells keep the space the grid takes from them.
class TessavarGridView final : public QTableView
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TessavarGridView)

public:
    explicit TessavarGridView(QWidget *parent = nullptr);
    ~TessavarGridView() override;

    // Off: the table view strokes the lines itself (for comparisons).
    void setOwnGridLines(bool own);
    bool ownGridLines() const { return m_ownLines; }
    // The cells drawn in one pass of the grid's delegate, as the table view
    // would draw them (same cells, options and order); a cell whose look was
    // drawn before is copied without the view's row panel under it, which the
    // copy covers. Off, or where the view holds what that pass does not
    // handle (spans, alternating rows, another delegate, a drag, hover
    // tracking, the table view's own lines), the table view draws them.
    void setOwnCells(bool own);
    bool ownCells() const { return m_ownCells; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawGridLines(const QRegion &region);
    bool drawCells(const QRegion &region);
    bool visualRange(QRect *dirty, int x, int y, int *left, int *right, int *top, int *bottom) const;

    struct Cell
    {
        QRect rect;
        QModelIndex index;
    };
    std::vector<Cell> m_cells; // one pass's cells, kept for the next
    std::vector<std::pair<int, int>> m_columnX; // one pass's column positions and widths

    bool m_ownLines = true;
    bool m_ownCells = true;
};
