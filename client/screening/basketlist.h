#pragma once

#include "client/screening/basketfile.h"
#include "platform/data/dataset.h"

#include <QList>
#include <QString>
#include <QStringList>

// The watch-list table (`myBasketVirTbl`) as the list uses it: positions in
// `Field00`, the membership string `namads`, and the changes the list and its
// adders make. Plain functions over the dataset, so that every window that
// touches the list does it the same way.
namespace Basket {

inline const QString PositionIndex = QStringLiteral("field00");
inline const QString SymbolIndex = QStringLiteral("namad");

// The thirteen lookup fields that join the list to the company list and to the
// screening dataset. Fields already there are kept; the table is closed first
// when open (fields can only be added to a closed dataset).
void defineLookupFields(qdata::DataSet &basket, qdata::DataSet *companies, qdata::DataSet *tessavar);

// Position text of a row: two digits ("01".."99") while the list has fewer
// than 100 rows, else as many digits as the row count has, so that the texts
// of one list always sort in position order.
QString positionText(int position, int rowCount);

// Rewrites every position as the row's number in position order ("01"
// upwards), as wide as a list of max(rows, widthFor) rows needs. Position
// order is the order of the numbers the texts hold. The table's order and
// current record are kept.
void renumber(qdata::DataSet &basket, int widthFor = 0);

// A symbol as the list keeps it: without blanks at either end. Symbols enter
// the list only in this form, and an empty one does not enter at all, so that
// every save reads back what it wrote.
QString normalisedSymbol(const QString &symbol);

// Empties the table, orders it by position, opens it and appends one row per
// (normalised, non-empty) symbol, numbered in the given order.
void loadSymbols(qdata::DataSet &basket, const QStringList &symbols);

// The symbols in the table's current order; rows without a symbol are skipped.
QStringList symbols(const qdata::DataSet &basket);

// Deletes the rows whose symbol is null (and, with `alsoEmpty`, empty); the
// number of rows deleted.
int removeEmptyRows(qdata::DataSet &basket, bool alsoEmpty);

// "," followed by each symbol and "," (A, B -> ",A,B,"); an empty list gives ",".
QString membership(const qdata::DataSet &basket);
// Whether "," + symbol + "," occurs in the membership string.
bool isMember(const QString &namads, const QString &symbol);

// Adds a symbol (normalised) after the last row (opening the table when closed)
// with its page address, `enabled` true and the next position, unless it is
// empty or the membership string already holds it; extends the string. True
// when a row was added.
// The caller saves the list.
bool appendSymbol(qdata::DataSet &basket, QString &namads, const QString &symbol, const QString &url);

enum class MoveDirection { Up, Down };

// Moves the current row one place up or down in position order: the list is
// put back in position order, the positions made equal to the row numbers,
// and the row and its neighbour exchange positions. The moved row stays
// current. False (nothing changed but the order) when the row has no
// neighbour that way or the list is empty.
bool moveCurrent(qdata::DataSet &basket, MoveDirection direction);

// Deletes the rows with these bookmarks; the others keep their order.
void deleteRows(qdata::DataSet &basket, const QList<qdata::Bookmark> &rows);

// The list's save: deletes the rows without a symbol and writes the symbols in
// the table's current order to "Basket.ini" in `folder` (opening the table
// first when it is closed, so that a closed table never writes an empty list).
// The current row number is kept.
FileResult saveList(qdata::DataSet &basket, const QString &folder);

} // namespace Basket
