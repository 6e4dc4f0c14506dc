#pragma once

#include "platform/data/fieldtext.h"

#include <QString>
#include <QStringView>
#include <QVariant>

#include <functional>
#include <optional>

// The screening marks and the screening filter as plain functions over one
// row's values, so that the dataset events stay thin and the rules can be
// checked without a server.
//
// A mark is the pass mark (a single no-break space, drawn as a green check),
// the empty text (a red cross), no value (also a red cross) or a text shown as
// it is ("ندارد" where a criterion does not apply, percentages, values).
namespace tessavar {

// U+00A0: the criterion is met.
QString passMark();
// "ندارد": the criterion does not apply.
QString notApplicable();

// Reads one value of the row by field name (any letter case); null when the
// row has no such value.
using RowReader = std::function<QVariant(QStringView name)>;

// The values the marks and the filter read, as columns of the screening table.
enum class Column : quint8 {
    TadilTick,
    TypeKhadamati,
    TypeTolidi,
    TtmTick,
    TtmPlus,
    CanslimPercent1,
    CanslimPercent2,
    CanslimPercent3,
    CanslimPercent4,
    Canslim1,
    Canslim2,
    Canslim3,
    Canslim4,
    CanslimPlus,
    TadilDiff,
    TadilPlus,
    TadilPlusChosen, // "tadil_plus_" followed by MarkSettings::multiPrdPercent
    Rection,
    RectionDiff,
    Nav,
    Pnav,
    Market,
    Industry,
    CompanyType,
    Count
};

// The column's field name; empty for TadilPlusChosen, whose name the settings give.
QStringView columnName(Column column);

// Reads one value of the row by column; null when the row has no such value.
// A reader that finds its fields once per table (not by name on every row)
// gives the same marks as a RowReader over the same values.
using ColumnReader = std::function<QVariant(Column column)>;
// Reads one value of the row as a dataset field's text (null when the row has
// no such value): the screening dataset's own reader, which makes no QString
// of a value still in the fetched cells. The same texts give the same marks
// and the same filter decisions as through a ColumnReader.
using TextReader = std::function<qdata::FieldText(Column column)>;

// The screening window's settings that the marks depend on.
struct MarkSettings
{
    int canslimThreshold = 40;            // SpinEdit1, percent
    int canslimQuarters = 1;              // 1 to 4: RadioButton3 to RadioButton6; other: no span
    int tadilThreshold = 40;              // SpinEdit4, percent
    bool onePrd = true;                   // RadioButton1; false: RadioButton2
    QString multiPrdPercent = QStringLiteral("30"); // SpinEdit2
    bool watchListShowing = false;        // the watch-list window is on screen

    // The field that Column::TadilPlusChosen reads.
    QString chosenTadilPlusName() const { return QStringLiteral("tadil_plus_") + multiPrdPercent; }
};

// Every calculated field of a screening row. std::nullopt is "no value".
struct Marks
{
    std::optional<QString> ttm_tick_calc;
    std::optional<QString> ttm_plus_calc;
    std::optional<QString> canslim_tick_calc;
    std::optional<QString> canslim_plus_calc;
    std::optional<QString> tadil_tick_calc;
    QString type_calc;
    std::optional<QString> tadil_plus_calc;
    std::optional<QString> rection_calc;
    QString rection_diff_calc;
    double rection_diff_calc2 = 0;
    QString tadil_diff_calc;
    double tadil_diff_calc2 = 0;
    QString nav_calc;
    QString pnav_calc;
    int nav_calc2 = 0;
    int pnav_calc2 = 0;
};

// The marks of one row. Never raises: a value that is not a number where one is
// compared leaves the marks that depend on it without a value or crossed, and
// the other marks are still computed.
Marks computeMarks(const RowReader &row, const MarkSettings &settings);
Marks computeMarks(const ColumnReader &row, const MarkSettings &settings);
Marks computeMarks(const TextReader &row, const MarkSettings &settings);

// The screening window's settings that the filter reads.
struct FilterSettings
{
    bool bourse = true;                   // CheckBox7: "بورس"
    bool farabourse = true;               // CheckBox8: "فرابورس"
    bool paye = false;                    // CheckBox9: "پايه"
    std::optional<QString> industry;      // ComboBoxEx1's text; nullopt on item 0 (all industries)
    bool keepUnjudgeable = false;         // CheckBox12
    bool leaveOutType5 = false;           // CheckBox14
    bool requireTadil = true;             // CheckBox5
};

// Whether the screening window shows the row.
bool acceptsRow(const RowReader &row, const FilterSettings &settings);
bool acceptsRow(const ColumnReader &row, const FilterSettings &settings);
bool acceptsRow(const TextReader &row, const FilterSettings &settings);

// Whether the two-date comparison shows the row while it uses the screening
// dataset; `requireTadil` is that window's own total-sales box.
bool acceptsRowForComparison(const RowReader &row, bool requireTadil);
bool acceptsRowForComparison(const ColumnReader &row, bool requireTadil);
bool acceptsRowForComparison(const TextReader &row, bool requireTadil);

// A number in a value: a numeric value, or a text of Latin digits with "." as
// the decimal separator and blanks around it. Empty, "_", null and anything
// else give nullopt.
std::optional<double> numberOf(const QVariant &value);
// An integer: as numberOf, and the number has no fraction.
std::optional<int> integerOf(const QVariant &value);

} // namespace tessavar
