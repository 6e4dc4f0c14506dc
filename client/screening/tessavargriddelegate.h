#pragma once

#include <QColor>
#include <QSet>
#include <QStyledItemDelegate>

#include <functional>
#include <memory>

namespace qui {
class CellCache;
class TickDelegate;
}

// Draws the cells of the screening grid:
// - the current row, and any selected or focused cell, bold on sky blue;
// - the tick cells through qui::TickDelegate (green check for the pass mark,
//   red cross for an empty or missing value, other values as text);
// - the row number (1-based position in the current order and filter) in the
//   row-number column, and "!" in the watch-list column for a symbol of the
//   watch list;
// - the "%" columns on the button-face colour.
// Each drawn look is kept (qui::CellCache) and copied when a cell shows it
// again, so a reload of the same market shapes no text anew.
class TessavarGridDelegate final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TessavarGridDelegate)

public:
    struct Layout
    {
        int rowNumberColumn = 0;
        int watchColumn = 1;
        int namadColumn = 2;
        QSet<int> shadedColumns;          // button-face background
    };

    // `currentRow` gives the dataset's current row (-1 when none); `namads`
    // the watch list's membership string.
    TessavarGridDelegate(const Layout &layout, std::function<int()> currentRow, std::function<QString()> namads,
                         QObject *parent = nullptr);
    ~TessavarGridDelegate() override;

    static QColor skyBlue();

    // What the cell shows and how, without painting: for tests and for paint().
    struct CellLook
    {
        bool highlighted = false;         // bold on sky blue
        bool shaded = false;              // button-face background
        QString text;                     // row number or "!" for the columns without a field
        bool fieldCell = true;            // drawn through the tick delegate
    };
    CellLook lookOf(const QStyleOptionViewItem &option, const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Off: every cell is drawn directly (for comparisons).
    void setCellCacheEnabled(bool enabled);
    bool cellCacheEnabled() const;
    int cachedCells() const;
    quint64 cellsDrawn() const; // cells drawn anew, not copied from the cache

private:
    Layout m_layout;
    std::function<int()> m_currentRow;
    std::function<QString()> m_namads;
    qui::TickDelegate *m_tick;
    std::unique_ptr<qui::CellCache> m_cells;
};
