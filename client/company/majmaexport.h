#pragma once

#include "platform/sheets/titledtable.h"

#include <QString>
#include <QUrl>

namespace qdata {
class DataSet;
}

// The meetings list's spreadsheet and the addresses its grid opens.
namespace majma {

// The workbook of the meetings the grid shows: a title with today's date
// ("yyyy/mm/dd"), the credit line, the column titles, and one row per record
// of the dataset's view in its current order (number, symbol, date, time,
// subject, agenda). The dataset's cursor does not move.
qsheets::TitledTable exportTable(const qdata::DataSet &meetings, const QString &persianDate, const QString &credit);

// The address of a meeting's notice or page as the browser may open it: an
// http or https address with a host. Anything else (empty, another scheme,
// a local file, a relative text) gives an empty address.
QUrl webAddress(const QString &text);

} // namespace majma
