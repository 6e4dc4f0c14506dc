#pragma once

#include "platform/sheets/titledtable.h"

#include <QString>

namespace qdata {
class DataSet;
}

// The watch list's spreadsheet: title and credit rows, the column titles, and
// one row per list row in the table's current order with its number, symbol
// and screening marks (a met mark is written "*"). No name, NAV or P/NAV.
namespace Basket {

// `persianDate` is today's date as "yyyy/mm/dd"; `credit` the maker's line.
qsheets::TitledTable exportTable(const qdata::DataSet &basket, const QString &persianDate, const QString &credit);

// The credit line of the exports: setting "Export/CreditLine", the program's
// own line when it is not set (the screening export reads the same setting).
QString exportCreditLine();

} // namespace Basket
