#pragma once

#include "platform/sheets/workbook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace qsheets {

// The one-sheet layout that the program's list exports share, top to bottom:
// a title row and a credit row, each merged over the table's width (Tahoma 13
// and 11 points, red on pale yellow, centred, 500 twips high); a header row and
// one row per record (Tahoma 9 points, black on light grey and on white, thin
// borders, centred, 300 twips high); and an optional note row below, merged,
// right-aligned, wrapped, 8 points on pale yellow, 1800 twips high. The sheet is
// shown right to left, without grid lines, headings or zeros.
struct TitledTable
{
    QString sheetName = QStringLiteral("Sheet1");
    QString title;
    QString credit;
    QStringList headers;
    QList<int> columnWidths;          // 1/256 of a character, from the first column on
    // Numbers (int, double, ...) are written as numbers, other values as text, null
    // and empty values as empty cells. A text that is exactly one no-break space
    // (U+00A0, the mark of a met criterion) is written as "*". A row shorter than
    // the headers gets empty cells in the table's format.
    QList<QList<QVariant>> rows;
    QString note;                     // empty: no note row
};

Workbook titledTableWorkbook(const TitledTable &table);

} // namespace qsheets
