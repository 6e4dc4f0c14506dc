#pragma once

#include <QTableView>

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

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawGridLines(const QRegion &region);

    bool m_ownLines = true;
};
