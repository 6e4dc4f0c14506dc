#pragma once

#include <QDateTime>
#include <QString>

class QTableWidget;
namespace qsheets {
struct GridCopy;
}

// The copy of the peer grid that every fill keeps in the data folder: a
// workbook "yyyy-mm-dd-hhmmss.xlsx" with the grid's titles, texts, font
// colours and column widths. The program never reads these copies.
qsheets::GridCopy peerGridCopy(const QTableWidget &grid);

// Saves the copy into `folder`, named after `when`; a copy of the same second
// replaces the earlier one whole. Failures are silent; returns whether it
// was written.
bool savePeerSnapshot(const QTableWidget &grid, const QString &folder, const QDateTime &when);
