#include "platform/ui/gridcolumns.h"

#include <QHeaderView>
#include <QTableView>

namespace qui {

namespace {

// Narrow enough for every set column; a user dragging a column still keeps a
// sliver to grab.
constexpr int kLeastSection = 4;

} // namespace

void allowNarrowColumns(QHeaderView *header)
{
    if (header->minimumSectionSize() > kLeastSection)
        header->setMinimumSectionSize(kLeastSection);
}

void setColumnWidths(QTableView *grid, std::initializer_list<int> widths)
{
    allowNarrowColumns(grid->horizontalHeader());
    int column = 0;
    for (const int w : widths)
        grid->setColumnWidth(column++, w);
}

} // namespace qui
