#pragma once

#include <QList>

class QHeaderView;

// Dark pixels (text colour) in each section of a grid's vertical header, as
// it is painted now: row numbers put ink in every section, an indicator only
// in the current row's.
QList<int> headerInkByRow(QHeaderView *header);
