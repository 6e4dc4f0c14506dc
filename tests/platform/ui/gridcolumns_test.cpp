#include "platform/ui/gridcolumns.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QFontMetrics>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

namespace {

// A grid whose header font is so large that its widest glyph is wider than
// the narrow columns below, as with the Persian fonts.
struct WideFontGrid
{
    QStandardItemModel model{3, 5};
    QTableView grid;

    WideFontGrid()
    {
        grid.setModel(&model);
        QFont f = grid.horizontalHeader()->font();
        f.setPixelSize(90);
        grid.horizontalHeader()->setFont(f);
    }
};

TEST(GridColumns, SetWidthsHoldUnderAFontWithWideGlyphs)
{
    const std::initializer_list<int> widths = {40, 18, 161, 278, 6};
    {
        // The fault being guarded against: Qt widens the narrow columns.
        WideFontGrid plain;
        ASSERT_GT(QFontMetrics(plain.grid.horizontalHeader()->font()).maxWidth(), 40);
        plain.grid.setColumnWidth(1, 18);
        ASSERT_GT(plain.grid.columnWidth(1), 18);
    }
    WideFontGrid g;
    qui::setColumnWidths(&g.grid, widths);
    int column = 0;
    for (const int w : widths)
        EXPECT_EQ(g.grid.columnWidth(column++), w) << "column " << column - 1;
}

TEST(GridColumns, AllowingNarrowColumnsNeverRaisesALowerLeast)
{
    QHeaderView header(Qt::Horizontal);
    header.setMinimumSectionSize(1);
    qui::allowNarrowColumns(&header);
    EXPECT_EQ(header.minimumSectionSize(), 1);
}

} // namespace
