#pragma once

#include "platform/data/resultset.h"

#include <QString>
#include <QStringList>

// "Basket.qvl": the watch-list table as earlier releases saved it, read once to
// import the list and then deleted. The table component saved it in one of two
// forms: a compact binary one, which is not read here, and an XML document. In
// the XML form each row of the table is an element that carries the row's
// field values either as attributes named after the fields
//
//   <ROW namad="فولاد" Field00="01" enabled="TRUE"/>
//
// or as child elements named after them
//
//   <ROW><namad>فولاد</namad><Field00>01</Field00></ROW>
//
// An element is a row when it carries a `namad` value; the rest of the
// document (field definitions, parameters, wrappers) is passed over. Field
// names match regardless of letter case and namespace prefix. A document
// whose encoding is declared as windows-1256 is read in that code page.
namespace Basket {

struct QvlResult
{
    bool ok = true;
    QString message;            // what is wrong with the file
    qdata::ResultSet table;     // the rows' fields as text, in document order
};

QvlResult parseQvl(const QByteArray &bytes);
QvlResult readQvl(const QString &path);

// The list the table held, in its stored order: by `Field00` as a number when
// the table carries it (rows without a readable position after the others),
// otherwise in row order; stable either way. Rows without a symbol are left out.
// A table without a `namad` field gives no symbols and `ok` false.
QStringList qvlSymbols(const qdata::ResultSet &table, bool *ok = nullptr);

} // namespace Basket
