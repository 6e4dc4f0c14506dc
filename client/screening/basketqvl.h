#pragma once

#include "platform/data/resultset.h"

#include <QString>
#include <QStringList>

// "Basket.qvl": the saved form of the watch-list table that earlier releases
// kept, read once to import the list and then deleted. Layout (UTF-8 text, a
// byte-order mark allowed, lines end in LF or CR LF):
//
//   QVL 1
//   namad:string:20<TAB>enabled:boolean<TAB>url:string:200<TAB>Field00:string:100 ...
//   <one line per row, the values in field order, separated by TAB>
//
// The second line holds the field definitions, "name[:type[:size]]" each; type
// names are those of the wire ("string", "integer", "boolean", ...). In values
// "\\" is a backslash, "\t" a tab, "\n" a line feed and "\r" a carriage return;
// a value of exactly "\N" is null. A row must have one value per field.
namespace Basket {

struct QvlResult
{
    bool ok = true;
    QString message;            // what is wrong with the file, with its line
    qdata::ResultSet table;     // the fields and rows as stored
};

QvlResult parseQvl(const QByteArray &bytes);
QvlResult readQvl(const QString &path);

// The layout above, for the table given.
QByteArray formatQvl(const qdata::ResultSet &table);

// The list the table held, in its stored order: by `Field00` as a number when
// the table carries it (rows without a readable position after the others),
// otherwise in row order; stable either way. Rows without a symbol are left out.
// A table without a `namad` field gives no symbols and `ok` false.
QStringList qvlSymbols(const qdata::ResultSet &table, bool *ok = nullptr);

} // namespace Basket
