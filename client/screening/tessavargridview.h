#pragma once

#include <QHash>
#include <QSet>
#include <QStyle>
#include <QTableView>

#include <deque>
#include <utility>
#include <vector>

class QPixmap;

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
    // The viewport's background filled by the view, only where its own pass
    // leaves pixels uncovered (beyond the last row and column, the cells drawn
    // in place, the lines' pixels under a translucent line colour), instead of
    // by the widget under the whole dirty region before the cells are copied
    // over it. It applies while the view draws its cells and the viewport
    // fills a plain opaque colour of its own; the viewport is then marked as
    // painting itself opaquely (Qt::WA_OpaquePaintEvent). Off: as before, the
    // widget fills it all (for comparisons).
    void setOwnBackground(bool own);
    bool ownBackground() const { return m_ownBackground; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void setupViewport(QWidget *viewport) override;

private:
    void drawGridLines(const QRegion &region);
    bool drawCells(const QRegion &region, bool fillBackground);
    bool visualRange(QRect *dirty, int x, int y, int *left, int *right, int *top, int *bottom) const;
    // Whether the view fills the viewport's background itself, and the
    // attribute set to match.
    bool backgroundIsOwn() const;
    void followBackground();
    void fillUncovered(QPainter *painter, const QRegion &region);
    QColor gridLineColour(const QStyleOptionViewItem &option) const;
    const QPixmap *linedLook(const QPixmap *look, quint64 generation, QRgb colour, bool rightToLeft);
    bool drawRowCopy(QPainter *painter, std::size_t begin, std::size_t end, bool rightToLeft, qreal dpr);

    struct Cell
    {
        QRect rect;
        QModelIndex index;
        int visualRow;
        QStyle::State state;
        QPalette::ColorGroup group;
        const QPixmap *kept; // null: drawn in place
        const QPixmap *lined; // the look with its column's grid line, or null
    };
    std::vector<Cell> m_cells; // one pass's cells, kept for the next
    std::vector<std::pair<int, int>> m_columnX; // one pass's column positions and widths

    std::vector<QRect> m_covered; // one pass's rectangles that its copies cover
    std::vector<QRect> m_uncovered; // and those left to fill
    // One pass's rows (top and bottom) whose column lines its copies drew.
    std::vector<std::pair<int, int>> m_linedRows;
    // Kept looks with their column's line beside them, by the kept look (of
    // the delegate's generation of looks).
    QHash<const QPixmap *, const QPixmap *> m_linedLooks;
    std::deque<QPixmap> m_linedStore;
    QRgb m_linedColour = 0;
    bool m_linedRightToLeft = false;
    quint64 m_linedGeneration = 0;
    // Rows of lined looks side by side drawn as one, by the lined looks, and
    // the rows seen once.
    QHash<QByteArray, QPixmap> m_rowCopies;
    QSet<QByteArray> m_rowsSeen;
    qint64 m_rowCopyBytes = 0;

    bool m_ownLines = true;
    bool m_ownCells = true;
    bool m_ownBackground = true;
};
