#pragma once

#include <initializer_list>

class QHeaderView;
class QTableView;

namespace qui {

// Lets the header's sections be as narrow as a window sets them. Qt's least
// section width is the font's widest glyph, which for the Persian fonts is
// wider than many of the program's columns (an 18-pixel mark column, a
// 40-pixel row number) and would silently widen them.
void allowNarrowColumns(QHeaderView *header);

// Gives the grid's columns these widths in pixels, from the first column on,
// exactly as given.
void setColumnWidths(QTableView *grid, std::initializer_list<int> widths);

} // namespace qui
