#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace qjson {
class Value;
}

// The rows of the peer comparison from the company-data reply of group 0:
// row 1 is the company (`data`), every further row one element of
// `data.related_companies` (its own `data`).
namespace peers {

inline constexpr int ColumnCount = 16;

QStringList columnTitles();
QList<int> columnWidths();

struct Cell
{
    QString text;
    QColor colour;                    // invalid: the grid's font colour
    std::optional<double> sortValue;  // the number behind the text, for sorting
};
using Row = std::array<Cell, ColumnCount>;

// One row from a `data` object (the company's own row reads price.final and
// price.final_percent, a peer's price.close and price.close_percent). Raises
// EConvertError when a value shown in millions and billions is not a number.
Row row(const qjson::Value &data, bool company);

// The reply is refused when its `result` is the integer 0 or its text holds
// "Error" anywhere; a reply without an integer result is accepted.
bool refused(const QString &text, const qjson::Value &root);

} // namespace peers
