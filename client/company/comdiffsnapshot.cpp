/*
 * Turns a peer QTableWidget into a GridCopy for the sheets library and saves it. The copy holds a
 * header row of column titles, then one row per grid row with each item's text and foreground
 * colour, and it uses the grid's own column widths.
 */
#include "client/company/comdiffsnapshot.h"

#include "platform/sheets/gridcopy.h"

#include <QHeaderView>
#include <QTableWidget>

namespace {

qsheets::Rgb rgb(const QColor &c)
{
    // Alpha is dropped; only the red, green and blue parts reach the copy.
    return {quint8(c.red()), quint8(c.green()), quint8(c.blue())};
}

} // namespace

qsheets::GridCopy peerGridCopy(const QTableWidget &grid)
{
    qsheets::GridCopy copy;
    copy.fontName = QStringLiteral("Tahoma");
    copy.fontSize = 8;
    copy.fixedRows = 1;
    copy.rowHeightPx = 22;
    copy.rightToLeft = true;
    QList<qsheets::GridCopyCell> titles;
    for (int c = 0; c < grid.columnCount(); ++c) {
        copy.columnWidthsPx.append(grid.columnWidth(c));
        const QTableWidgetItem *h = grid.horizontalHeaderItem(c);
        titles.append({h ? h->text() : QString(), std::nullopt, std::nullopt, false, qsheets::HAlign::Center});
    }
    copy.rows.append(titles);
    for (int r = 0; r < grid.rowCount(); ++r) {
        QList<qsheets::GridCopyCell> cells;
        for (int c = 0; c < grid.columnCount(); ++c) {
            const QTableWidgetItem *item = grid.item(r, c);
            qsheets::GridCopyCell cell;
            if (item) {
                cell.text = item->text();
                const QVariant fg = item->data(Qt::ForegroundRole);
                // A colour is kept only for an item with an explicit foreground. A missing item,
                // or one without a foreground, stays a default cell.
                if (fg.isValid())
                    cell.fontColor = rgb(fg.value<QBrush>().color());
            }
            cells.append(cell);
        }
        copy.rows.append(cells);
    }
    return copy;
}

bool savePeerSnapshot(const QTableWidget &grid, const QString &folder, const QDateTime &when)
{
    // An empty folder returns false before any copy is built.
    if (folder.isEmpty())
        return false;
    return qsheets::saveGridCopy(peerGridCopy(grid), folder, when).ok();
}
