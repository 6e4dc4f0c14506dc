/*
 * Checks the screening rules in tessavar. computeMarks turns one row of named values plus
 * MarkSettings into a Marks record of per-criterion marks, display texts and sort keys. acceptsRow
 * and acceptsRowForComparison decide whether a row is kept, and numberOf and integerOf read the
 * numbers the rules rely on. Each table-driven case starts from a Row that passes every criterion,
 * changes one or two values or settings, and compares a single result. The last test feeds the
 * same awkward values through a qdata::DataSet and through plain QVariants, and requires identical
 * marks and filter results from both kinds of reader.
 */
#include "client/screening/tessavarmarks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/data/dataset.h"

#include <QHash>

#include <functional>
#include <optional>
#include <ostream>

using tessavar::FilterSettings;
using tessavar::MarkSettings;
using tessavar::Marks;

namespace {

// The pass mark is a one-character string, so a test can tell it apart from an empty QString (a
// crossed-out criterion) and from no value at all.
const QString kMark = QString(QChar(0x00A0));
// Several rules give this text when a criterion cannot apply, such as an adjustment code of -1 or
// a service company's volume mark. nav also shows it when its value is empty or null.
const QString kNone = QStringLiteral("ندارد");

// One screening row: a producing company on the stock exchange that passes
// every criterion with the default thresholds.
struct Row
{
    // Keys are stored lower-case, and set and reader lower-case names too, so lookups ignore case.
    // Any key not listed here reads as an invalid QVariant, which the rules treat as missing.
    QHash<QString, QVariant> values{
        {"namad", "شپنا"},          {"ttm_tick", "1"},       {"ttm_plus", "1"},
        {"canslim_percent1", "55"}, {"canslim_percent2", "48"}, {"canslim_percent3", "41"},
        {"canslim_percent4", "70"}, {"canslim1", "1200"},    {"canslim2", "900"},
        {"canslim3", "300"},        {"canslim4", "800"},     {"canslim_plus", "1"},
        {"tadil_tick", "1"},        {"tadil_plus", "1"},     {"tadil_diff", "52.5"},
        {"type_tolidi", "1"},       {"type_khadamati", "0"}, {"rection", "1"},
        {"rection_diff", "14"},     {"nav", "4500"},         {"pnav", "72"},
        {"market", "بورس"},         {"industry", "فراورده هاي نفتي"}, {"companyType", "1"},
    };

    // Adds the ten per-share price columns tadil_plus_10, tadil_plus_20 up to tadil_plus_100, all
    // set to 0. A case that switches to several periods therefore fails unless it sets its chosen
    // column to 1.
    Row() { for (int p = 10; p <= 100; p += 10) values.insert(QStringLiteral("tadil_plus_%1").arg(p), "0"); }

    // Replaces one value and returns the row so calls chain, as in service(). Passing QVariant()
    // stores a null under the key rather than removing it.
    Row &set(const char *name, const QVariant &v)
    {
        values.insert(QString::fromLatin1(name).toLower(), v);
        return *this;
    }

    tessavar::RowReader reader() const
    {
        // The lambda captures this, so the Row must outlive every call made through the reader. A
        // name absent from the hash yields an invalid QVariant.
        return [this](QStringView name) { return values.value(name.toString().toLower()); };
    }
};

// The three company types: producing has type_tolidi 1 and type_khadamati 0, service swaps the two
// flags, and neitherType clears both.
Row producing() { return Row(); }
Row service() { return Row().set("type_tolidi", "0").set("type_khadamati", "1"); }
Row neitherType() { return Row().set("type_tolidi", "0").set("type_khadamati", "0"); }

// Renders a result for gtest messages and keeps apart the outcomes the rules can give: no value,
// the pass mark, an empty string, and any other text such as kNone.
std::string show(const std::optional<QString> &v)
{
    if (!v)
        return "<no value>";
    if (*v == kMark)
        return "<mark>";
    if (v->isEmpty())
        return "<empty>";
    return v->toStdString();
}

// A mark expectation: nullopt for no value.
using Expect = std::optional<QString>;
// An absent result, expected where a rule leaves the mark unset. A case that names QString()
// instead expects a mark that is present but empty.
const Expect kNoValue = std::nullopt;

// One parameterised mark case. row and settings are factories, so every run starts from a fresh
// Row and from default MarkSettings. pick chooses the single Marks field that is compared.
struct MarkCase
{
    const char *name;
    std::function<Row()> row;
    std::function<void(MarkSettings &)> settings;
    std::function<std::optional<QString>(const Marks &)> pick;
    Expect expected;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const MarkCase &c, std::ostream *os) { *os << c.name; }

// defaults leaves MarkSettings as constructed. The pickers below each return one optional mark
// from Marks.
auto defaults = [](MarkSettings &) {};
auto ttmTick = [](const Marks &m) { return m.ttm_tick_calc; };
auto ttmPlus = [](const Marks &m) { return m.ttm_plus_calc; };
auto canTick = [](const Marks &m) { return m.canslim_tick_calc; };
auto canPlus = [](const Marks &m) { return m.canslim_plus_calc; };
auto tadilTick = [](const Marks &m) { return m.tadil_tick_calc; };
auto tadilPlus = [](const Marks &m) { return m.tadil_plus_calc; };
auto rection = [](const Marks &m) { return m.rection_calc; };
// span(n) builds a settings step that sets how many recent quarters the canslim rule checks. With
// span(0) no quarter is checked and the tick has no value.
auto span = [](int quarters) { return [quarters](MarkSettings &s) { s.canslimQuarters = quarters; }; };

class MarkRules : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkRules, GiveTheExpectedMark)
{
    const MarkCase &c = GetParam();
    const Row row = c.row();
    MarkSettings s;
    c.settings(s);
    const Marks m = tessavar::computeMarks(row.reader(), s);
    // The comparison goes through show, so a failure prints readable outcomes rather than raw
    // optionals.
    EXPECT_EQ(show(c.pick(m)), show(c.expected));
}

// For ttm, a tick of 0 gives an empty mark rather than no value. The best-of flag ttm_plus gives
// the mark only when the tick passes as well.
INSTANTIATE_TEST_SUITE_P(
    Ttm, MarkRules,
    ::testing::Values(
        MarkCase{"tick_passes", producing, defaults, ttmTick, kMark},
        MarkCase{"tick_zero_is_crossed", [] { return producing().set("ttm_tick", "0"); }, defaults, ttmTick, QString()},
        MarkCase{"best_needs_the_tick_too", [] { return producing().set("ttm_tick", "0"); }, defaults, ttmPlus,
                 QString()},
        MarkCase{"best_with_tick", producing, defaults, ttmPlus, kMark},
        MarkCase{"best_flag_zero", [] { return producing().set("ttm_plus", "0"); }, defaults, ttmPlus, QString()}),
    [](const auto &info) { return std::string(info.param.name); });

// For canslim, each checked percent must reach the threshold: 40 passes and 39.9 fails, so the
// default is 40 and inclusive. The matching growth value must not be negative, and zero is
// accepted. Only the first span quarters are checked. Unlike ttm, a failed or cleared canslim mark
// has no value rather than an empty one. With default settings a non-numeric percent3 clears both
// marks, while an empty percent4 leaves the tick. Numbers may arrive as text or as numeric
// QVariants.
INSTANTIATE_TEST_SUITE_P(
    Canslim, MarkRules,
    ::testing::Values(
        MarkCase{"last_quarter_passes", producing, defaults, canTick, kMark},
        MarkCase{"best_of_year_with_tick", producing, defaults, canPlus, kMark},
        MarkCase{"best_flag_zero", [] { return producing().set("canslim_plus", "0"); }, defaults, canPlus, kNoValue},
        MarkCase{"percent_equal_to_threshold_passes", [] { return producing().set("canslim_percent1", "40"); },
                 defaults, canTick, kMark},
        MarkCase{"percent_below_threshold", [] { return producing().set("canslim_percent1", "39.9"); }, defaults,
                 canTick, kNoValue},
        MarkCase{"negative_growth_fails", [] { return producing().set("canslim1", "-150"); }, defaults, canTick,
                 kNoValue},
        MarkCase{"zero_growth_passes", [] { return producing().set("canslim1", "0"); }, defaults, canTick, kMark},
        MarkCase{"two_quarters_second_fails", [] { return producing().set("canslim_percent2", "10"); }, span(2),
                 canTick, kNoValue},
        MarkCase{"two_quarters_second_fails_best_too", [] { return producing().set("canslim_percent2", "10"); },
                 span(2), canPlus, kNoValue},
        MarkCase{"span_one_ignores_a_failing_second", [] { return producing().set("canslim_percent2", "10"); },
                 span(1), canTick, kMark},
        MarkCase{"three_quarters", producing, span(3), canTick, kMark},
        MarkCase{"four_quarters_fourth_negative", [] { return producing().set("canslim4", "-1"); }, span(4), canTick,
                 kNoValue},
        MarkCase{"threshold_is_read", producing, [](MarkSettings &s) { s.canslimThreshold = 60; }, canTick, kNoValue},
        MarkCase{"empty_percent_fails_without_error", [] { return producing().set("canslim_percent1", ""); },
                 defaults, canTick, kNoValue},
        MarkCase{"empty_later_percent_does_not_matter", [] { return producing().set("canslim_percent4", QVariant()); },
                 defaults, canTick, kMark},
        MarkCase{"percent_not_a_number_clears_both", [] { return producing().set("canslim_percent3", "_"); },
                 defaults, canTick, kNoValue},
        MarkCase{"percent_not_a_number_clears_best", [] { return producing().set("canslim_percent3", "_"); },
                 defaults, canPlus, kNoValue},
        MarkCase{"growth_missing_beside_a_percent", [] { return producing().set("canslim1", QVariant()); }, defaults,
                 canTick, kNoValue},
        MarkCase{"no_span_chosen", producing, span(0), canTick, kNoValue},
        MarkCase{"numeric_values_from_the_server", [] { return producing().set("canslim_percent1", 41.5).set("canslim1", 3); },
                 defaults, canTick, kMark}),
    [](const auto &info) { return std::string(info.param.name); });

// tadil_diff is compared with tadilThreshold, which is inclusive and 40 by default. Below it, the
// adjustment code tadil_tick picks the result: 0 gives an empty mark, -2 gives kNone and 1 gives
// no value. A diff that is missing, '_' or written with a comma is not judged and gives no value.
// Code -1 gives kNone whatever the diff, even when the diff is missing.
INSTANTIATE_TEST_SUITE_P(
    TotalSales, MarkRules,
    ::testing::Values(
        MarkCase{"above_threshold", producing, defaults, tadilTick, kMark},
        MarkCase{"equal_to_threshold_passes", [] { return producing().set("tadil_diff", "40"); }, defaults, tadilTick,
                 kMark},
        MarkCase{"threshold_is_read", producing, [](MarkSettings &s) { s.tadilThreshold = 60; }, tadilTick, kNoValue},
        MarkCase{"below_with_code_0", [] { return producing().set("tadil_diff", "12").set("tadil_tick", "0"); },
                 defaults, tadilTick, QString()},
        MarkCase{"below_with_code_minus_2",
                 [] { return producing().set("tadil_diff", "12").set("tadil_tick", "-2"); }, defaults, tadilTick,
                 kNone},
        MarkCase{"below_with_code_1", [] { return producing().set("tadil_diff", "12"); }, defaults, tadilTick,
                 kNoValue},
        MarkCase{"underscore_not_judged", [] { return producing().set("tadil_diff", "_").set("tadil_tick", "0"); },
                 defaults, tadilTick, kNoValue},
        MarkCase{"missing_not_judged", [] { return producing().set("tadil_diff", QVariant()); }, defaults, tadilTick,
                 kNoValue},
        MarkCase{"not_a_number_not_judged", [] { return producing().set("tadil_diff", "12,5"); }, defaults,
                 tadilTick, kNoValue},
        MarkCase{"code_minus_1_whatever_the_percent",
                 [] { return producing().set("tadil_diff", "90").set("tadil_tick", "-1"); }, defaults, tadilTick,
                 kNone},
        MarkCase{"code_minus_1_without_percent",
                 [] { return producing().set("tadil_diff", QVariant()).set("tadil_tick", "-1"); }, defaults,
                 tadilTick, kNone}),
    [](const auto &info) { return std::string(info.param.name); });

// several(p) switches the sales-price rule to several periods and names the share p, which selects
// a column. For example, several("30") makes a producing row read tadil_plus_30.
auto several = [](const char *percent) {
    return [percent](MarkSettings &s) {
        s.onePrd = false;
        s.multiPrdPercent = QString::fromLatin1(percent);
    };
};

// A producing company reads tadil_plus for one period, or its chosen tadil_plus_<p> column for
// several. A service company reads tadil_plus even with several periods, neither type gives an
// empty mark, and the watch list brings back the one-period flag. Codes -1 and -5 replace the mark
// with kNone, while -2 leaves it.
INSTANTIATE_TEST_SUITE_P(
    SalesPrice, MarkRules,
    ::testing::Values(
        MarkCase{"producing_one_period", producing, defaults, tadilPlus, kMark},
        MarkCase{"producing_one_period_flag_zero", [] { return producing().set("tadil_plus", "0"); }, defaults,
                 tadilPlus, QString()},
        MarkCase{"producing_several_reads_its_column", [] { return producing().set("tadil_plus_30", "1").set("tadil_plus", "0"); },
                 several("30"), tadilPlus, kMark},
        MarkCase{"producing_several_ignores_one_period_flag", producing, several("30"), tadilPlus, QString()},
        MarkCase{"producing_several_other_share", [] { return producing().set("tadil_plus_70", "1"); }, several("70"),
                 tadilPlus, kMark},
        MarkCase{"service_follows_its_flag", service, several("30"), tadilPlus, kMark},
        MarkCase{"service_flag_zero", [] { return service().set("tadil_plus", "0"); }, defaults, tadilPlus, QString()},
        MarkCase{"neither_type", neitherType, defaults, tadilPlus, QString()},
        MarkCase{"watch_list_uses_one_period_flag", producing,
                 [](MarkSettings &s) { several("30")(s); s.watchListShowing = true; }, tadilPlus, kMark},
        MarkCase{"watch_list_neither_type", neitherType, [](MarkSettings &s) { s.watchListShowing = true; },
                 tadilPlus, QString()},
        MarkCase{"code_minus_1", [] { return producing().set("tadil_tick", "-1"); }, defaults, tadilPlus, kNone},
        MarkCase{"code_minus_5", [] { return producing().set("tadil_tick", "-5"); }, defaults, tadilPlus, kNone},
        MarkCase{"code_minus_2_keeps_mark", [] { return producing().set("tadil_tick", "-2"); }, defaults, tadilPlus,
                 kMark}),
    [](const auto &info) { return std::string(info.param.name); });

// Sales volume follows the rection flag for a producing company. Codes -1 and -5, and any service
// company, give kNone instead.
INSTANTIATE_TEST_SUITE_P(
    SalesVolume, MarkRules,
    ::testing::Values(
        MarkCase{"flag_one", producing, defaults, rection, kMark},
        MarkCase{"flag_zero", [] { return producing().set("rection", "0"); }, defaults, rection, QString()},
        MarkCase{"code_minus_1", [] { return producing().set("tadil_tick", "-1"); }, defaults, rection, kNone},
        MarkCase{"code_minus_5", [] { return producing().set("tadil_tick", "-5"); }, defaults, rection, kNone},
        MarkCase{"service_does_not_apply", service, defaults, rection, kNone}),
    [](const auto &info) { return std::string(info.param.name); });

// Texts and sort keys.
struct TextCase
{
    // One text-column case. field names which Marks pair is read, text is the shown string, and
    // key is the sort number from the matching *_calc2 field.
    const char *name;
    std::function<Row()> row;
    const char *field;
    QString text;
    double key;
};

void PrintTo(const TextCase &c, std::ostream *os) { *os << c.name; }

class TextColumns : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextColumns, ShowTheTextAndSortByTheNumber)
{
    const TextCase &c = GetParam();
    const Row row = c.row();
    // Text columns are checked with default MarkSettings only.
    const Marks m = tessavar::computeMarks(row.reader(), MarkSettings());
    const std::string field = c.field;
    QString text;
    double key = 0;
    // Each field maps to its *_calc text and *_calc2 key. Any other name, including "pnav", reads
    // the pnav pair.
    if (field == "rection_diff") {
        text = m.rection_diff_calc;
        key = m.rection_diff_calc2;
    } else if (field == "tadil_diff") {
        text = m.tadil_diff_calc;
        key = m.tadil_diff_calc2;
    } else if (field == "nav") {
        text = m.nav_calc;
        key = m.nav_calc2;
    } else {
        text = m.pnav_calc;
        key = m.pnav_calc2;
    }
    EXPECT_EQ(text.toStdString(), c.text.toStdString());
    // EXPECT_DOUBLE_EQ tolerates a few ulps, unlike the bitwise comparison used in the dataset
    // test.
    EXPECT_DOUBLE_EQ(key, c.key);
}

// A readable number is shown as given and sorts by its value, as -8.25 does. '_' or other
// non-numeric text is shown unchanged with key 0. A missing volume percent, a service company's
// volume percent and an empty sales percent show '-'. nav shows kNone's text when empty or null.
// nav 12.5 keeps its text but sorts as 0, so the nav key comes only from whole numbers.
INSTANTIATE_TEST_SUITE_P(
    Columns, TextColumns,
    ::testing::Values(
        TextCase{"volume_percent_of_producer", [] { return producing().set("rection_diff", "12.5"); }, "rection_diff",
                 "12.5", 12.5},
        TextCase{"volume_percent_of_service", [] { return service().set("rection_diff", "12.5"); }, "rection_diff",
                 "-", 0},
        TextCase{"volume_percent_missing", [] { return producing().set("rection_diff", QVariant()); },
                 "rection_diff", "-", 0},
        TextCase{"volume_percent_underscore", [] { return producing().set("rection_diff", "_"); }, "rection_diff",
                 "_", 0},
        TextCase{"volume_percent_not_a_number", [] { return producing().set("rection_diff", "n/a"); },
                 "rection_diff", "n/a", 0},
        TextCase{"volume_percent_negative", [] { return producing().set("rection_diff", "-8.25"); }, "rection_diff",
                 "-8.25", -8.25},
        TextCase{"sales_percent", producing, "tadil_diff", "52.5", 52.5},
        TextCase{"sales_percent_of_service", [] { return service().set("tadil_diff", "7"); }, "tadil_diff", "7", 7},
        TextCase{"sales_percent_missing", [] { return producing().set("tadil_diff", ""); }, "tadil_diff", "-", 0},
        TextCase{"sales_percent_underscore", [] { return producing().set("tadil_diff", "_"); }, "tadil_diff", "_", 0},
        TextCase{"nav_value", producing, "nav", "4500", 4500},
        TextCase{"nav_missing", [] { return producing().set("nav", ""); }, "nav", "ندارد", 0},
        TextCase{"nav_null", [] { return producing().set("nav", QVariant()); }, "nav", "ندارد", 0},
        TextCase{"nav_with_fraction", [] { return producing().set("nav", "12.5"); }, "nav", "12.5", 0},
        TextCase{"pnav_value", producing, "pnav", "72", 72},
        TextCase{"pnav_not_a_number", [] { return producing().set("pnav", "_"); }, "pnav", "_", 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CompanyType, NamesTheKind)
{
    // type_calc names the company type from the two flags. The third text covers a row with
    // neither flag set.
    EXPECT_EQ(tessavar::computeMarks(service().reader(), {}).type_calc, QStringLiteral("خدماتی"));
    EXPECT_EQ(tessavar::computeMarks(producing().reader(), {}).type_calc, QStringLiteral("تولیدی"));
    EXPECT_EQ(tessavar::computeMarks(neitherType().reader(), {}).type_calc, QStringLiteral("غیر تولبدی و خدماتی"));
    // Both flags: the service name wins.
    EXPECT_EQ(tessavar::computeMarks(producing().set("type_khadamati", "1").reader(), {}).type_calc,
              QStringLiteral("خدماتی"));
}

TEST(BadValues, LeaveTheOtherMarksAlone)
{
    // Three unusable values sit in one row. Only the marks that read them are cleared: the canslim
    // and tadil ticks lose their values, while ttm, sales price, volume and the pnav key are still
    // computed.
    const Row row = producing().set("canslim_percent2", "x").set("tadil_diff", "?").set("nav", "12.5");
    const Marks m = tessavar::computeMarks(row.reader(), {});
    EXPECT_FALSE(m.canslim_tick_calc);
    EXPECT_FALSE(m.tadil_tick_calc);
    EXPECT_EQ(m.ttm_tick_calc, kMark);
    EXPECT_EQ(m.tadil_plus_calc, kMark);
    EXPECT_EQ(m.rection_calc, kMark);
    EXPECT_EQ(m.pnav_calc2, 72);
}

// ---------------------------------------------------------------- filter

struct FilterCase
{
    // One filter case: a row factory, a FilterSettings step, and whether acceptsRow must keep the
    // row.
    const char *name;
    std::function<Row()> row;
    std::function<void(FilterSettings &)> settings;
    bool accepted;
};

void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

class FilterRules : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterRules, AcceptOrReject)
{
    const FilterCase &c = GetParam();
    FilterSettings s;
    c.settings(s);
    const Row row = c.row();
    EXPECT_EQ(tessavar::acceptsRow(row.reader(), s), c.accepted);
}

// asIs keeps the default FilterSettings. The cases show these accept bourse and farabourse but not
// the base market, and reject adjustment codes 0, empty and null.
auto asIs = [](FilterSettings &) {};
// in(m) is the producing row moved to market m, so every other value still passes.
Row in(const QString &market) { return producing().set("market", market); }
// The filter recognises only this spelling of the base market. The Persian-yeh spelling is
// rejected even with the base box ticked.
const QString kBaseArabic = QStringLiteral("\u067E\u0627\u064A\u0647");  // with the Arabic yeh
const QString kBasePersian = QStringLiteral("\u067E\u0627\u06CC\u0647"); // with the Persian yeh

// A row passes only when its market text matches a ticked box. An unknown market fails even with
// every box ticked.
INSTANTIATE_TEST_SUITE_P(
    Markets, FilterRules,
    ::testing::Values(
        FilterCase{"bourse_by_default", [] { return in(QStringLiteral("بورس")); }, asIs, true},
        FilterCase{"farabourse_by_default", [] { return in(QStringLiteral("فرابورس")); }, asIs, true},
        FilterCase{"base_market_off_by_default", [] { return in(kBaseArabic); }, asIs, false},
        FilterCase{"base_market_with_its_box", [] { return in(kBaseArabic); }, [](auto &s) { s.paye = true; }, true},
        FilterCase{"base_market_in_persian_letters_is_not_it", [] { return in(kBasePersian); },
                   [](auto &s) { s.paye = true; }, false},
        FilterCase{"bourse_box_off", [] { return in(QStringLiteral("بورس")); }, [](auto &s) { s.bourse = false; }, false},
        FilterCase{"no_market_box", [] { return in(QStringLiteral("بورس")); },
                   [](auto &s) { s.bourse = s.farabourse = s.paye = false; }, false},
        FilterCase{"unknown_market", [] { return in(QStringLiteral("دیگر")); },
                   [](auto &s) { s.bourse = s.farabourse = s.paye = true; }, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The default setting keeps every industry, and a set industry must match. A row with no industry
// is kept under any setting, and a matching industry never overrides a market rejection.
INSTANTIATE_TEST_SUITE_P(
    Industry, FilterRules,
    ::testing::Values(
        FilterCase{"all_industries", producing, asIs, true},
        FilterCase{"same_industry", producing, [](auto &s) { s.industry = QStringLiteral("فراورده هاي نفتي"); }, true},
        FilterCase{"other_industry", producing, [](auto &s) { s.industry = QStringLiteral("سیمان"); }, false},
        FilterCase{"no_industry_is_kept", [] { return producing().set("industry", QVariant()); },
                   [](auto &s) { s.industry = QStringLiteral("سیمان"); }, true},
        FilterCase{"empty_industry_item", [] { return producing().set("industry", ""); },
                   [](auto &s) { s.industry = QString(); }, true},
        FilterCase{"industry_does_not_bring_back_a_market", [] { return in(kBaseArabic); },
                   [](auto &s) { s.industry = QStringLiteral("فراورده هاي نفتي"); }, false}),
    [](const auto &info) { return std::string(info.param.name); });

// noTadilBox turns off the requirement on the adjustment code, so the cases below see the other
// code rules alone. code(c) sets tadil_tick to c on a producing row.
auto noTadilBox = [](FilterSettings &s) { s.requireTadil = false; };
Row code(const char *c) { return producing().set("tadil_tick", QString::fromLatin1(c)); }

// With the total-sales box off, -1 and -5 are left out and -2 is kept. keepUnjudgeable brings -1
// back, and leaveOutType5 drops companyType 5 only together with keepUnjudgeable. With the box on,
// 0, empty, null and -5 are rejected and 1 is kept. -1 is kept only with keepUnjudgeable.
INSTANTIATE_TEST_SUITE_P(
    Adjustment, FilterRules,
    ::testing::Values(
        FilterCase{"minus_1_left_out", [] { return code("-1"); }, noTadilBox, false},
        FilterCase{"minus_5_left_out", [] { return code("-5"); }, noTadilBox, false},
        FilterCase{"minus_2_kept", [] { return code("-2"); }, noTadilBox, true},
        FilterCase{"minus_1_kept_with_box_12", [] { return code("-1"); },
                   [](auto &s) { s.requireTadil = false; s.keepUnjudgeable = true; }, true},
        FilterCase{"type_5_kept_while_box_12_off", [] { return producing().set("companyType", "5"); },
                   [](auto &s) { s.leaveOutType5 = true; }, true},
        FilterCase{"type_5_left_out_with_12_and_14", [] { return producing().set("companyType", "5"); },
                   [](auto &s) { s.keepUnjudgeable = s.leaveOutType5 = true; }, false},
        FilterCase{"other_type_with_12_and_14", producing,
                   [](auto &s) { s.keepUnjudgeable = s.leaveOutType5 = true; }, true},
        FilterCase{"total_sales_box_rejects_0", [] { return code("0"); }, asIs, false},
        FilterCase{"total_sales_box_rejects_empty", [] { return code(""); }, asIs, false},
        FilterCase{"total_sales_box_rejects_null", [] { return producing().set("tadil_tick", QVariant()); }, asIs,
                   false},
        FilterCase{"total_sales_box_rejects_minus_5_even_with_12", [] { return code("-5"); },
                   [](auto &s) { s.keepUnjudgeable = true; }, false},
        FilterCase{"total_sales_box_keeps_minus_1_with_12", [] { return code("-1"); },
                   [](auto &s) { s.keepUnjudgeable = true; }, true},
        FilterCase{"total_sales_box_keeps_1", [] { return code("1"); }, asIs, true},
        FilterCase{"without_total_sales_box_0_stays", [] { return code("0"); }, noTadilBox, true}),
    [](const auto &info) { return std::string(info.param.name); });

// acceptsRowForComparison takes only a require flag. With it off, codes 0, empty and -5 all pass;
// with it on they fail. -1 still passes, and the market is not checked.
TEST(ComparisonFilter, OnlyItsTotalSalesBoxRejects)
{
    for (const char *c : {"0", "", "-5"}) {
        EXPECT_TRUE(tessavar::acceptsRowForComparison(code(c).reader(), false)) << c;
        EXPECT_FALSE(tessavar::acceptsRowForComparison(code(c).reader(), true)) << c;
    }
    // Markets do not matter in that mode.
    EXPECT_TRUE(tessavar::acceptsRowForComparison(in(kBasePersian).set("tadil_tick", "-1").reader(), true));
}

// ---------------------------------------------------------------- numbers

TEST(Numbers, ReadLatinDigitsWithAPoint)
{
    // Each input is listed with its expected numberOf and integerOf results. Text is trimmed, and
    // only Latin digits with a point are read. A fraction of zeros still gives an integer, so
    // "12.00" gives 12. 99999999999 is a number but too large for an int. Numeric QVariants are
    // read directly, and "inf" is refused.
    const struct {
        QVariant in;
        std::optional<double> number;
        std::optional<int> integer;
    } cases[] = {
        {"12", 12.0, 12},       {" 12.5 ", 12.5, std::nullopt}, {"-3", -3.0, -3},
        {"12.00", 12.0, 12},    {"_", std::nullopt, std::nullopt}, {"", std::nullopt, std::nullopt},
        {QVariant(), std::nullopt, std::nullopt}, {"1,5", std::nullopt, std::nullopt},
        {"۱۲", std::nullopt, std::nullopt}, {qint64(7), 7.0, 7}, {2.25, 2.25, std::nullopt},
        {"inf", std::nullopt, std::nullopt}, {"99999999999", 99999999999.0, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(tessavar::numberOf(c.in), c.number) << c.in.toString().toStdString();
        EXPECT_EQ(tessavar::integerOf(c.in), c.integer) << c.in.toString().toStdString();
    }
}

// The plain decimals are read without Qt's parser: every form must give
// exactly what Qt's parser gives (the same double, sign of zero included),
// and what it rejects stays rejected.
TEST(Numbers, AgreeWithQtsParserBitForBit)
{
    auto qtReads = [](const QString &text) -> std::optional<double> {
        bool ok = false;
        const double d = text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d) || text.trimmed().isEmpty())
            return std::nullopt;
        return d;
    };
    // Edge forms: signs, several zeros, exponents, hex, commas, non-Latin digits, overflow and
    // underflow, more digits than a double holds, and Unicode spaces around a digit.
    QStringList texts = {
        "0", "-0", "00", "0.0", "-0.000", "1", "-1", "12.34", "-12.34", "0.1", "0.3", "29.56", "99.99", "1.",
        ".5", "-.5", "+5", "+-5", "--5", "5-", "1e3", "1E-3", "1.5e+2", "-", ".", "-.", " 7 ", "\t8\n", "1 2",
        "0x10", "1,5", "12.3.4", "9007199254740993", "123456789012345678901234567890", "0.1000000000000000055511151231257827",
        "1.7976931348623157e308", "2.2250738585072011e-308", "4.9e-324", "1e-400", "1e400", "nan", "inf", "-inf",
        "0000000000000000000000000000000000000012.5", "12.50000000000000000000000000000000000000", "٣", "۱۲.۵",
        "1\u00a0", "\u20002",
    };
    // Two-place decimals as the server sends them, and long ones.
    for (int i = -2000; i <= 2000; i += 7)
        texts << QString::number(i / 100.0, 'f', 2) << QString::number(i * 1234.5678901, 'f', 9);
    // The loop above adds 572 pairs of texts, i from -2000 to 2000 in steps of 7. Each pair is
    // i/100 with two places (i = -1993 gives "-19.93") and i*1234.5678901 with nine places.
    for (const QString &t : std::as_const(texts)) {
        const std::optional<double> ours = tessavar::numberOf(t);
        const std::optional<double> qt = qtReads(t);
        // ASSERT stops at the first text whose acceptance differs, since a missing value has no
        // bits to compare.
        ASSERT_EQ(ours.has_value(), qt.has_value()) << t.toStdString();
        if (ours) {
            // memcmp compares the raw doubles, so -0 against 0, or a difference in the last bit,
            // fails where == would pass.
            EXPECT_EQ(std::memcmp(&*ours, &*qt, sizeof(double)), 0) << t.toStdString();
        }
    }
}

// ---------------------------------------------------------------- the dataset's texts

// The screening dataset reads its values as field texts, many still as bytes
// in the fetched cells: for every awkward value in every column the rules
// read, the marks and the filter must be those of the same texts as QStrings.
struct CellValue
{
    const char *name;
    // put writes the value into the row being built, as UTF-8 bytes, a real, an integer or a null.
    std::function<void(qdata::RowsBuilder &)> put;
    QVariant text; // the text that a String field reads for it, worked out here
};

// Formats a real with 15 significant digits the way the expected texts assume a String field shows
// it. For example, 0.1 + 0.2 gives "0.3", 0.99999999999999994 gives "1" and 3e9 gives
// "3000000000".
QString printfText(double d)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%.15g", d);
    return QString::fromLatin1(buf);
}

// The values sit on a rule's edge or may read differently as a byte cell than as a QString:
// blanks, signs, exponents, non-Latin digits, invalid UTF-8, a byte-order mark, both yeh
// spellings, reals that %.15g rounds, and integers.
std::vector<CellValue> awkwardValues()
{
    // text writes raw UTF-8 bytes and real writes a double, so the dataset gets cells of different
    // kinds for the same column.
    const auto text = [](const char *utf8) {
        return [utf8](qdata::RowsBuilder &b) { b.text(QByteArrayView(utf8)); };
    };
    const auto real = [](double d) { return [d](qdata::RowsBuilder &b) { b.real(d); }; };
    // Zero and negative zero both read as "0", and infinity as "inf". Invalid UTF-8 expects
    // whatever QString::fromUtf8 makes of the byte.
    return {
        {"null", [](qdata::RowsBuilder &b) { b.null(); }, QVariant()},
        {"empty", text(""), QString()},
        {"one", text("1"), QStringLiteral("1")},
        {"one with a blank", text("1 "), QStringLiteral("1 ")},
        {"zero", text("0"), QStringLiteral("0")},
        {"minus one", text("-1"), QStringLiteral("-1")},
        {"minus five", text("-5"), QStringLiteral("-5")},
        {"five", text("5"), QStringLiteral("5")},
        {"underscore", text("_"), QStringLiteral("_")},
        {"dash", text("-"), QStringLiteral("-")},
        {"decimal text", text("52.5"), QStringLiteral("52.5")},
        {"blanks around", text(" \t40\n"), QStringLiteral(" \t40\n")},
        {"no-break space around", text("\xC2\xA0" "45\xC2\xA0"), QStringLiteral("\u00A045\u00A0")},
        {"exponent", text("1e3"), QStringLiteral("1e3")},
        {"plus sign", text("+50"), QStringLiteral("+50")},
        {"Persian digits", text("۵۰"), QStringLiteral("۵۰")},
        {"long digits", text("0000000000000000000000000000000000000000040.5"),
         QStringLiteral("0000000000000000000000000000000000000000040.5")},
        {"not a number", text("x"), QStringLiteral("x")},
        {"invalid UTF-8", text("\xFF"), QString::fromUtf8("\xFF")},
        {"byte-order mark", text("\xEF\xBB\xBF" "1"), QString::fromUtf8("\xEF\xBB\xBF" "1")},
        {"bourse", text("بورس"), QStringLiteral("بورس")},
        {"farabourse", text("فرابورس"), QStringLiteral("فرابورس")},
        {"paye, Arabic yeh", text("پا\u064Aه"), QStringLiteral("پا\u064Aه")},
        {"paye, Persian yeh", text("پایه"), QStringLiteral("پایه")},
        {"industry", text("فراورده هاي نفتي"), QStringLiteral("فراورده هاي نفتي")},
        {"real one", real(1.0), printfText(1.0)},
        {"real near one", real(0.99999999999999994), printfText(0.99999999999999994)},
        {"real zero", real(0.0), QStringLiteral("0")},
        {"real negative zero", real(-0.0), QStringLiteral("0")},
        {"real threshold", real(40.0), printfText(40.0)},
        {"real just under the threshold", real(39.99), printfText(39.99)},
        {"real with 17 digits", real(0.1 + 0.2), printfText(0.1 + 0.2)},
        {"real negative", real(-12.75), printfText(-12.75)},
        {"real large", real(3e9), printfText(3e9)},
        {"real with a fraction", real(4500.5), printfText(4500.5)},
        {"real infinity", real(std::numeric_limits<double>::infinity()), QStringLiteral("inf")},
        {"integer", [](qdata::RowsBuilder &b) { b.integer(4500); }, QStringLiteral("4500")},
        {"integer minus one", [](qdata::RowsBuilder &b) { b.integer(-1); }, QStringLiteral("-1")},
    };
}

// Compares every field of two Marks. The two diff keys go through memcmp, so a negative zero or a
// last-bit difference is reported.
void expectSameMarks(const Marks &a, const Marks &b, const std::string &where)
{
    EXPECT_EQ(a.ttm_tick_calc, b.ttm_tick_calc) << where;
    EXPECT_EQ(a.ttm_plus_calc, b.ttm_plus_calc) << where;
    EXPECT_EQ(a.canslim_tick_calc, b.canslim_tick_calc) << where;
    EXPECT_EQ(a.canslim_plus_calc, b.canslim_plus_calc) << where;
    EXPECT_EQ(a.tadil_tick_calc, b.tadil_tick_calc) << where;
    EXPECT_EQ(a.type_calc, b.type_calc) << where;
    EXPECT_EQ(a.tadil_plus_calc, b.tadil_plus_calc) << where;
    EXPECT_EQ(a.rection_calc, b.rection_calc) << where;
    EXPECT_EQ(a.rection_diff_calc, b.rection_diff_calc) << where;
    EXPECT_EQ(std::memcmp(&a.rection_diff_calc2, &b.rection_diff_calc2, sizeof(double)), 0) << where;
    EXPECT_EQ(a.tadil_diff_calc, b.tadil_diff_calc) << where;
    EXPECT_EQ(std::memcmp(&a.tadil_diff_calc2, &b.tadil_diff_calc2, sizeof(double)), 0) << where;
    EXPECT_EQ(a.nav_calc, b.nav_calc) << where;
    EXPECT_EQ(a.pnav_calc, b.pnav_calc) << where;
    EXPECT_EQ(a.nav_calc2, b.nav_calc2) << where;
    EXPECT_EQ(a.pnav_calc2, b.pnav_calc2) << where;
}

TEST(CellTexts, GiveTheMarksAndTheFilterOfTheSameQStrings)
{
    using tessavar::Column;
    // The columns the rules read, with the chosen price column.
    QStringList names;
    // One name per Column, in Column order, so dataset column c is Column(c). TadilPlusChosen gets
    // the concrete name tadil_plus_30 so its base value can be looked up in the Row.
    for (int c = 0; c < int(Column::Count); ++c)
        names << (Column(c) == Column::TadilPlusChosen ? QStringLiteral("tadil_plus_30")
                                                        : tessavar::columnName(Column(c)).toString());
    const std::vector<CellValue> values = awkwardValues();
    const Row base = producing();

    // One row per column and value: the producing row with that one value in place.
    qdata::RowsBuilder b;
    // made[row] records which column and which awkward value that dataset row carries, in the
    // order the rows are built.
    std::vector<std::pair<int, size_t>> made;
    // Builds columns × values rows, each one the producing row with a single cell replaced.
    for (int column = 0; column < names.size(); ++column) {
        for (size_t v = 0; v < values.size(); ++v) {
            b.beginRow();
            for (int c = 0; c < names.size(); ++c) {
                if (c == column) {
                    values[v].put(b);
                } else {
                    // The other cells carry the base value as UTF-8 text. A name absent from the
                    // Row gives an invalid QVariant and so an empty text.
                    const QByteArray bytes = base.values.value(names[c].toLower()).toString().toUtf8();
                    b.text(QByteArrayView(bytes));
                }
            }
            b.endRow();
            made.emplace_back(column, v);
        }
    }
    // Every column is declared a String field, so each cell is read as field text whatever kind it
    // was built as.
    qdata::ResultSet rs;
    for (const QString &n : std::as_const(names))
        rs.columns.append({n, qdata::FieldType::String});
    rs.rows = b.finish();
    qdata::DataSet ds;
    for (const QString &n : std::as_const(names))
        ds.AddField(qdata::FieldDef::string(n, 60));
    ds.OpenWith(rs);
    ASSERT_EQ(ds.RecordCount(), int(made.size()));

    // These settings push the rules onto other paths: the defaults; all four quarters with
    // threshold 0; several periods with the sales threshold at 52, just under the base 52.5; and
    // the watch list.
    std::vector<MarkSettings> markSettings(4);
    markSettings[1].canslimQuarters = 4;
    markSettings[1].canslimThreshold = 0;
    markSettings[2].onePrd = false;
    markSettings[2].tadilThreshold = 52;
    markSettings[3].watchListShowing = true;
    // Filters: the defaults, the base market with no adjustment requirement, a matching industry,
    // keepUnjudgeable with leaveOutType5, and an industry given as invalid UTF-8.
    std::vector<FilterSettings> filters(5);
    filters[1].paye = true;
    filters[1].requireTadil = false;
    filters[2].industry = QStringLiteral("فراورده هاي نفتي");
    filters[3].keepUnjudgeable = true;
    filters[3].leaveOutType5 = true;
    filters[4].industry = QString::fromUtf8("\xFF");
    filters[4].keepUnjudgeable = true;

    for (int row = 0; row < ds.RecordCount(); ++row) {
        const auto [column, v] = made[size_t(row)];
        const std::string where = names[column].toStdString() + " = " + values[v].name;
        // Reads this row's dataset cell directly as a text view, the path the screening dataset
        // uses.
        const tessavar::TextReader cells = [&](Column c) { return ds.TextViewAt(row, int(c)); };
        QHash<int, QVariant> texts;
        for (int c = 0; c < names.size(); ++c)
            texts.insert(c, c == column ? values[v].text : base.values.value(names[c].toLower()));
        const tessavar::ColumnReader strings = [&](Column c) { return texts.value(int(c)); };
        // Each row is checked under 4 mark settings, 5 filters and both comparison modes. where
        // names the column and value in any failure.
        for (const MarkSettings &s : markSettings)
            expectSameMarks(tessavar::computeMarks(cells, s), tessavar::computeMarks(strings, s), where);
        for (const FilterSettings &f : filters)
            EXPECT_EQ(tessavar::acceptsRow(cells, f), tessavar::acceptsRow(strings, f)) << where;
        for (bool require : {false, true})
            EXPECT_EQ(tessavar::acceptsRowForComparison(cells, require),
                      tessavar::acceptsRowForComparison(strings, require)) << where;
    }
}

} // namespace
