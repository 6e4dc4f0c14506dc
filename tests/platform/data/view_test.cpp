/*
 * Tests the view a DataSet presents over its opened records: filtering with OnFilterRecord and
 * Filtered, ordering by IndexFieldNames or named indexes, navigation and RecNo, Locate and Lookup,
 * bookmarks, master/detail links, and the signals sent to controls. The View fixture opens the six
 * companies from companies(), whose id column gives arrival order, and most tests read that column
 * in view order with column(). The filter, the index and the master link combine into one view.
 * RecNo, Locate and bookmarks see only the records that view lets through, in its current order.
 */
#include "datatestutil.h"

#include "common/errors.h"
#include "platform/data/controlsdisabler.h"
#include "platform/data/dataset.h"
#include "platform/data/filterscope.h"

#include <gtest/gtest.h>

using namespace qdata;
using namespace qdatatest;

namespace {

const auto I = FieldType::Integer;
const auto F = FieldType::Float;

// Turns a UTF-8 literal into a QString so the Persian texts compare as characters.
QString fa(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// A company list: id gives the arrival order.
ResultSet companies()
{
    // The data contains ties to test stable ordering: price 100 for ids 1 and 4, and price 9 for
    // ids 2 and 6. It also has null pe for ids 2 and 6, a null industry for id 5, and a
    // capitalised "Alb" among lower-case symbols.
    return result({col("id", I), col("namad"), col("industry"), col("price", I), col("pe", F), col("market")},
                  {{1, QStringLiteral("zob"), QStringLiteral("steel"), 100, 5.5, fa("بورس")},
                   {2, QStringLiteral("Alb"), QStringLiteral("bank"), 9, QVariant(), fa("فرابورس")},
                   {3, QStringLiteral("abad"), QStringLiteral("steel"), 10, 3.0, fa("بورس")},
                   {4, QStringLiteral("bmel"), QStringLiteral("bank"), 100, -1.0, fa("پايه")},
                   {5, QStringLiteral("arak"), QVariant(), 50, 3.0, fa("بورس")},
                   {6, QStringLiteral("sita"), QStringLiteral("steel"), 9, QVariant(), fa("فرابورس")}});
}

class View : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.setObjectName(QStringLiteral("companyCTbl"));
        ds.OpenWith(companies());
    }
    // The ids in current view order, as text.
    QStringList ids() { return column(ds, "id"); }
    DataSet ds;
};

// ---- filter

TEST_F(View, FilterRunsAgainOnlyWhenSwitchedOffAndOn)
{
    // key is captured by reference so the test can change it and show when the filter is run
    // again.
    QString key = QStringLiteral("steel");
    int calls = 0;
    ds.SetOnFilterRecord([&](DataSet &d) {
        ++calls;
        return d.FieldByName("industry")->AsString() == key;
    });
    EXPECT_EQ(ids(), list("1 2 3 4 5 6")); // the event alone does nothing
    EXPECT_EQ(calls, 0);

    ds.SetFiltered(true);
    EXPECT_EQ(ids(), list("1 3 6"));
    EXPECT_EQ(ds.RecordCount(), 3);
    // Switching the filter on runs the event once per record, which makes 6 calls.
    EXPECT_EQ(calls, 6);

    key = QStringLiteral("bank");
    // Setting a flag that is already on does not rerun the event, so the new key has no effect
    // yet.
    ds.SetFiltered(true); // already on: nothing happens
    EXPECT_EQ(ids(), list("1 3 6"));
    EXPECT_EQ(calls, 6);

    ds.SetFiltered(false);
    EXPECT_EQ(ds.RecordCount(), 6);
    // Switching the filter off and on reruns it with the key "bank" and puts the cursor back on
    // the first record.
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecNo(), 1);
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ids(), list("2 4"));
}

TEST_F(View, AReplacedFilterEventTakesEffectAtOnceWhileOn)
{
    ds.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("price")->AsInteger() >= 50; });
    ds.SetFiltered(true);
    EXPECT_EQ(ids(), list("1 4 5"));
    // Replacing the event while the filter is on refilters at once: ids 1, 3 and 5 are the rows
    // whose market matches.
    ds.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("market")->AsString() == fa("بورس"); });
    EXPECT_EQ(ids(), list("1 3 5"));
}

TEST_F(View, AFilterThatAcceptsNothingGivesAnEmptyView)
{
    ds.SetOnFilterRecord([](DataSet &) { return false; });
    ds.SetFiltered(true);
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    // With no records in view, fields read as null.
    EXPECT_TRUE(ds.FieldByName("namad")->IsNull());
}

TEST_F(View, AFailingFilterLeavesTheDatasetUnfiltered)
{
    // AsInteger on a symbol such as "zob" throws, so the filter fails.
    ds.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("namad")->AsInteger() > 0; });
    try {
        ds.SetFiltered(true);
        FAIL() << "filter did not raise";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.code(), DataError::FilterFailed);
    }
    // The failure leaves the flag off and all six records in view.
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(ds.RecordCount(), 6);
}

TEST_F(View, TheFilterEventCannotMoveTheDataset)
{
    // Moving the dataset from inside the filter event is refused. The dataset stays in Browse with
    // all records.
    ds.SetOnFilterRecord([](DataSet &d) {
        d.Next();
        return true;
    });
    EXPECT_THROW(ds.SetFiltered(true), DataSetError);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 6);
}

TEST_F(View, FilterScopeReappliesAndSwitchesOffAfterwards)
{
    QString key = QStringLiteral("abad");
    // FilterScope switches the filter on for its own lifetime. It switches it off afterwards only
    // if it found the filter off.
    ds.SetOnFilterRecord([&key](DataSet &d) { return d.FieldByName("namad")->AsString() == key; });
    {
        FilterScope scope(ds);
        EXPECT_TRUE(ds.Filtered());
        EXPECT_EQ(ids(), list("3"));
    }
    EXPECT_FALSE(ds.Filtered());
    EXPECT_EQ(ds.RecordCount(), 6);

    // Already on with a stale key: the scope runs the event again.
    ds.SetFiltered(true);
    key = QStringLiteral("sita");
    {
        FilterScope scope(ds);
        EXPECT_EQ(ids(), list("6"));
    }
    EXPECT_TRUE(ds.Filtered());
}

TEST_F(View, FilterScopeDoesNotLeaveTheFilterOnAfterAFailure)
{
    ds.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("namad")->AsInteger() > 0; });
    // The scope's constructor rethrows the filter failure, and the flag stays off.
    EXPECT_THROW(FilterScope scope(ds), DataSetError);
    EXPECT_FALSE(ds.Filtered());
}

// ---- index

struct SortCase
{
    const char *label;
    const char *fields;
    // Space-separated ids, in the form list() takes.
    const char *expected; // ids in view order
};

class Sorts : public View, public ::testing::WithParamInterface<SortCase>
{
};

TEST_P(Sorts, StableByFieldType)
{
    // The field names are separated by semicolons.
    ds.SetIndexFieldNames(QString::fromUtf8(GetParam().fields));
    EXPECT_EQ(ids(), list(GetParam().expected));
}

// For example, for "integer" the prices in arrival order are 100, 9, 10, 100, 50, 9. Sorting by
// value gives 9 (ids 2, 6), 10 (3), 50 (5), 100 (1, 4), with each tie kept in arrival order.
INSTANTIATE_TEST_SUITE_P(
    IndexFieldNames, Sorts,
    ::testing::Values(SortCase{"arrival", "", "1 2 3 4 5 6"},
                      // equal industries keep their arrival order; the null industry first
                      SortCase{"one_text_field", "industry", "5 2 4 1 3 6"},
                      SortCase{"two_fields", "industry;namad", "5 2 4 3 6 1"},
                      SortCase{"names_in_any_case", "INDUSTRY;Namad", "5 2 4 3 6 1"},
                      // numbers by value, not as text ("10" < "9")
                      SortCase{"integer", "price", "2 6 3 5 1 4"},
                      SortCase{"float_nulls_first", "pe", "2 6 4 3 5 1"},
                      SortCase{"number_then_text", "price;namad", "2 6 3 5 4 1"},
                      // alphabetical, not by code point: "Alb" between "abad" and "arak"
                      SortCase{"text_alphabetical", "namad", "3 2 5 4 6 1"}),
    [](const auto &info) { return std::string(info.param.label); });

TEST(PersianOrder, TextSortsInThePersianAlphabet)
{
    // Code-point order would put پ, چ and گ after the Arabic letters.
    DataSet ds;
    // The texts arrive out of order. The expected list below is the same six texts in the order
    // the test requires.
    ds.OpenWith(result({col("namad")}, {{fa("گل")}, {fa("يزد")}, {fa("پارس")}, {fa("بانک")}, {fa("چاد")}, {fa("تابا")}}));
    ds.SetIndexFieldNames(QStringLiteral("namad"));
    EXPECT_EQ(column(ds, "namad"),
              (QStringList{fa("بانک"), fa("پارس"), fa("تابا"), fa("چاد"), fa("گل"), fa("يزد")}));
}

TEST_F(View, IndexDefinitionsByName)
{
    ds.AddIndex(QStringLiteral("industry"), QStringLiteral("industry"));
    ds.AddIndex(QStringLiteral("priceDesc"), QStringLiteral("price"), IndexOption::Descending);
    ds.AddIndex(QStringLiteral("nocase"), QStringLiteral("namad"), IndexOption::CaseInsensitive);
    ds.SetIndexFieldNames(QStringLiteral("price"));
    // Index names match regardless of case. Choosing a named index clears IndexFieldNames.
    ds.SetIndexName(QStringLiteral("Industry"));
    EXPECT_TRUE(ds.IndexFieldNames().isEmpty());
    EXPECT_EQ(ids(), list("5 2 4 1 3 6"));
    ds.SetIndexName(QStringLiteral("priceDesc"));
    // Sorting by descending price gives 100 (ids 1, 4), 50 (5), 10 (3), 9 (2, 6), with ties still
    // in arrival order.
    EXPECT_EQ(ids(), list("1 4 5 3 2 6")); // stable among equal prices
    ds.SetIndexName(QStringLiteral("nocase"));
    EXPECT_EQ(column(ds, "namad").first(), QStringLiteral("abad"));

    try {
        ds.SetIndexName(QStringLiteral("nosuch"));
        FAIL() << "unknown index accepted";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.code(), DataError::InvalidIndex);
    }
    // An unknown name raises InvalidIndex and leaves the previous index in place.
    EXPECT_EQ(ds.IndexName(), QStringLiteral("nocase"));
    // A list with an unknown field is refused as a whole.
    EXPECT_THROW(ds.SetIndexFieldNames(QStringLiteral("industry;nosuch")), DataSetError);
}

TEST_F(View, AnIndexChangeKeepsTheCurrentRecord)
{
    ASSERT_TRUE(ds.Locate(QStringLiteral("namad"), QStringLiteral("bmel")));
    ds.SetIndexFieldNames(QStringLiteral("industry;namad"));
    EXPECT_EQ(ds.FieldByName("namad")->AsString(), QStringLiteral("bmel"));
    // In industry;namad order the null industry (id 5) comes first, then "Alb" and "bmel", so the
    // cursor is now at record 3.
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_FALSE(ds.Eof());
}

TEST_F(View, AnIndexSetWhileClosedAppliesAtOpen)
{
    ds.Close();
    ds.SetIndexFieldNames(QStringLiteral("price"));
    ds.OpenWith(companies());
    EXPECT_EQ(ids(), list("2 6 3 5 1 4"));
}

// The reopened result has no price field, so it opens in arrival order. IndexFieldNames is kept
// and applies again once price returns.
TEST_F(View, AReopenWithoutTheIndexFieldsOpensInArrivalOrder)
{
    ds.SetIndexFieldNames(QStringLiteral("price"));
    ds.OpenWith(result({col("id", I)}, {{2}, {1}}));
    EXPECT_EQ(ids(), list("2 1"));
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("price"));
    ds.OpenWith(companies());
    EXPECT_EQ(ids(), list("2 6 3 5 1 4"));
}

// ---- navigation

TEST_F(View, NavigationFlags)
{
    EXPECT_TRUE(ds.Bof());
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 1);
    // Moving before the first record keeps the cursor at record 1 and sets Bof.
    ds.Prior();
    EXPECT_TRUE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 1);
    ds.Next();
    EXPECT_FALSE(ds.Bof());
    EXPECT_EQ(ds.RecNo(), 2);
    ds.Last();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 6);
    // Next on the last record sets Eof but stays on record 6.
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 6);
    EXPECT_TRUE(ds.SetRecNo(3));
    EXPECT_FALSE(ds.Eof());
    EXPECT_EQ(ds.FieldByName("id")->AsInteger(), 3);
    // Record numbers outside 1 to 6 return false and do not move the cursor.
    EXPECT_FALSE(ds.SetRecNo(7));
    EXPECT_FALSE(ds.SetRecNo(0));
    EXPECT_EQ(ds.RecNo(), 3);
    // MoveBy returns the distance actually moved. From record 3, a move of 10 stops at 6, so it
    // returns 3. A move of -2 then lands on record 4.
    EXPECT_EQ(ds.MoveBy(10), 3);
    EXPECT_EQ(ds.MoveBy(-2), -2);
    EXPECT_EQ(ds.RecNo(), 4);
}

TEST_F(View, RecNoFollowsOrderAndFilter)
{
    ds.SetIndexFieldNames(QStringLiteral("price"));
    ASSERT_TRUE(ds.Locate(QStringLiteral("id"), 1));
    // In price order the ids are 2, 6, 3, 5, 1, 4, so id 1 is record 5. The filter price > 9 drops
    // 2 and 6, which makes id 1 record 3.
    EXPECT_EQ(ds.RecNo(), 5);
    ds.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("price")->AsInteger() > 9; });
    ds.SetFiltered(true);
    ASSERT_TRUE(ds.Locate(QStringLiteral("id"), 1));
    EXPECT_EQ(ds.RecNo(), 3);
}

// ---- locate

struct LocateCase
{
    const char *label;
    const char *fields;
    QVariantList values;
    LocateOptions options;
    // 0 means no match is expected.
    int expectedId; // 0: not found, the cursor stays
};

class Locates : public View, public ::testing::WithParamInterface<LocateCase>
{
};

TEST_P(Locates, FindTheFirstMatchInViewOrder)
{
    const LocateCase &c = GetParam();
    ds.SetIndexFieldNames(QStringLiteral("industry;namad"));
    // Starting from the last record lets a failed search show that the cursor did not move.
    ds.Last();
    const int before = ds.RecNo();
    const bool found = ds.Locate(QString::fromUtf8(c.fields), c.values, c.options);
    EXPECT_EQ(found, c.expectedId != 0);
    if (c.expectedId) {
        EXPECT_EQ(ds.FieldByName("id")->AsInteger(), c.expectedId);
        EXPECT_FALSE(ds.Eof());
    } else {
        EXPECT_EQ(ds.RecNo(), before);
    }
}

const auto CI = LocateOptions(LocateOption::CaseInsensitive);
const auto PK = LocateOptions(LocateOption::PartialKey);

// The view order is 5, 2, 4, 3, 6, 1 (null industry first, then bank and steel by symbol). So
// partial "a" finds "arak" (id 5) before "abad", and "100" finds id 4 before id 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, Locates,
    ::testing::Values(
        LocateCase{"exact", "namad", {QStringLiteral("abad")}, {}, 3},
        LocateCase{"exact_is_case_sensitive", "namad", {QStringLiteral("alb")}, {}, 0},
        LocateCase{"case_insensitive", "namad", {QStringLiteral("alb")}, CI, 2},
        LocateCase{"exact_needs_whole_text", "namad", {QStringLiteral("ab")}, {}, 0},
        LocateCase{"partial_prefix", "namad", {QStringLiteral("ab")}, PK, 3},
        LocateCase{"partial_first_in_order", "namad", {QStringLiteral("a")}, PK, 5},
        LocateCase{"partial_case_sensitive", "namad", {QStringLiteral("A")}, PK, 2},
        LocateCase{"partial_case_insensitive", "namad", {QStringLiteral("A")}, PK | CI, 5},
        LocateCase{"partial_is_prefix_only", "namad", {QStringLiteral("ba")}, PK, 0},
        LocateCase{"empty_partial_matches_first", "namad", {QStringLiteral("")}, PK, 5},
        LocateCase{"several_fields", "industry;price", {QStringLiteral("steel"), 9}, {}, 6},
        LocateCase{"number_given_as_text", "price", {QStringLiteral("100")}, {}, 4},
        LocateCase{"not_a_number", "price", {QStringLiteral("many")}, {}, 0},
        LocateCase{"null_matches_null", "industry", {QVariant()}, {}, 5},
        LocateCase{"float_value", "pe", {3}, {}, 5},
        LocateCase{"persian_text", "market", {fa("پايه")}, {}, 4}),
    [](const auto &info) { return std::string(info.param.label); });

TEST_F(View, LocateSeesOnlyTheView)
{
    ds.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("industry")->AsString() == QLatin1String("bank"); });
    ds.SetFiltered(true);
    // The filter hides "zob", so Locate cannot reach it.
    EXPECT_FALSE(ds.Locate(QStringLiteral("namad"), QStringLiteral("zob")));
    EXPECT_TRUE(ds.Locate(QStringLiteral("namad"), QStringLiteral("bmel")));
    // An unknown field name raises an error instead of returning false.
    EXPECT_THROW(ds.Locate(QStringLiteral("nosuch"), 1), DataSetError);
}

TEST_F(View, LookupReadsWithoutMoving)
{
    ds.SetRecNo(2);
    // The matched integer value comes back as qint64.
    EXPECT_EQ(ds.Lookup(QStringLiteral("namad"), QStringLiteral("sita"), QStringLiteral("price")), QVariant(qint64(9)));
    EXPECT_EQ(ds.Lookup(QStringLiteral("namad"), QStringLiteral("none"), QStringLiteral("price")), QVariant());
    // With several result fields, Lookup returns their values as one list in the order they were
    // named.
    EXPECT_EQ(ds.Lookup(QStringLiteral("industry;price"), QVariantList{QStringLiteral("steel"), 10},
                        QStringLiteral("namad;id")),
              QVariant(QVariantList{QStringLiteral("abad"), qint64(3)}));
    EXPECT_EQ(ds.RecNo(), 2);
}

// ---- bookmarks

TEST_F(View, BookmarksHoldAcrossFilterAndIndexChanges)
{
    ASSERT_TRUE(ds.Locate(QStringLiteral("namad"), QStringLiteral("abad")));
    const Bookmark mark = ds.GetBookmark();
    ASSERT_TRUE(mark.isValid());

    ds.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("industry")->AsString() == QLatin1String("bank"); });
    ds.SetFiltered(true);
    // A record hidden by the filter has an invalid bookmark. Going to it fails and leaves the
    // cursor on a bank record.
    EXPECT_FALSE(ds.BookmarkValid(mark));
    EXPECT_FALSE(ds.GotoBookmark(mark));
    EXPECT_EQ(ds.FieldByName("industry")->AsString(), QStringLiteral("bank"));

    ds.SetFiltered(false);
    ds.SetIndexFieldNames(QStringLiteral("price;namad"));
    EXPECT_TRUE(ds.BookmarkValid(mark));
    ASSERT_TRUE(ds.GotoBookmark(mark));
    EXPECT_EQ(ds.FieldByName("namad")->AsString(), QStringLiteral("abad"));
    // In price;namad order the view is "Alb", "sita", "abad", and so on, so "abad" is record 3.
    EXPECT_EQ(ds.RecNo(), 3);
    // BookmarkAt takes a 0-based position, hence RecNo() - 1.
    EXPECT_EQ(ds.BookmarkAt(ds.RecNo() - 1), mark);
}

TEST_F(View, BookmarksDieWithTheirRecords)
{
    ds.Close();
    DataSet table;
    table.AddField(FieldDef::string(QStringLiteral("namad"), 20));
    table.CreateDataSet();
    table.AppendRecord({QStringLiteral("a")});
    table.AppendRecord({QStringLiteral("b")});
    // This bookmark is for "b", the record just appended, which the next line deletes.
    const Bookmark b = table.GetBookmark();
    table.Delete();
    EXPECT_FALSE(table.BookmarkValid(b));
    EXPECT_FALSE(table.GotoBookmark(b));

    // A reopened result is new records, even with the same values.
    ds.OpenWith(companies());
    const Bookmark first = ds.GetBookmark();
    ds.OpenWith(companies());
    EXPECT_FALSE(ds.BookmarkValid(first));
}

// ---- master/detail

class MasterDetail : public ::testing::Test
{
protected:
    void SetUp() override
    {
        industries.OpenWith(result({col("code"), col("name")}, {{QStringLiteral("1"), QStringLiteral("bank")},
                                                                 {QStringLiteral("2"), QStringLiteral("steel")},
                                                                 {QStringLiteral("3"), QStringLiteral("oil")}}));
        detail.OpenWith(companies());
    }
    // The constructor argument is the dataset's name.
    DataSet industries{QStringLiteral("industryCTbl")};
    DataSet detail{QStringLiteral("companyCTbl")};
};

TEST_F(MasterDetail, DetailFollowsTheMastersCurrentRecord)
{
    detail.SetIndexFieldNames(QStringLiteral("industry"));
    detail.SetMasterSource(&industries);
    // With no detail fields set, the link uses the first field of the detail's index, here
    // industry, matched against the master's current name "bank".
    detail.SetMasterFields(QStringLiteral("name")); // detail fields: the index's first field
    EXPECT_EQ(column(detail, "id"), list("2 4"));

    industries.Next();
    EXPECT_EQ(column(detail, "id"), list("1 3 6"));
    EXPECT_EQ(detail.RecNo(), 1);
    industries.Next();
    // No company has industry "oil", so the detail view is empty.
    EXPECT_TRUE(detail.IsEmpty());

    // Sorting within the link keeps it.
    industries.Prior();
    detail.SetIndexFieldNames(QStringLiteral("industry;price"));
    // Back on "steel", the steel companies are sorted by price: 9 (id 6), 10 (3), 100 (1).
    EXPECT_EQ(column(detail, "id"), list("6 3 1"));

    // An empty master field list removes the link.
    detail.SetMasterFields(QString());
    EXPECT_EQ(detail.RecordCount(), 6);
}

TEST_F(MasterDetail, ExplicitDetailFieldsAndFilterTogether)
{
    detail.SetMasterSource(&industries);
    detail.SetDetailFields(QStringLiteral("industry"));
    // Master field names match regardless of case.
    detail.SetMasterFields(QStringLiteral("NAME"));
    industries.Locate(QStringLiteral("name"), QStringLiteral("steel"));
    detail.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("price")->AsInteger() >= 10; });
    detail.SetFiltered(true);
    // The link gives 1, 3 and 6, and the price filter then drops 6, whose price is 9.
    EXPECT_EQ(column(detail, "id"), list("1 3"));
}

TEST_F(MasterDetail, AClosedMasterRestrictsNothingAnEmptyOneEverything)
{
    detail.SetMasterSource(&industries);
    detail.SetDetailFields(QStringLiteral("industry"));
    detail.SetMasterFields(QStringLiteral("name"));
    EXPECT_EQ(detail.RecordCount(), 2);
    industries.Close();
    EXPECT_EQ(detail.RecordCount(), 6);
    industries.OpenWith(result({col("name")}, {}));
    // An open master with no records gives no current value, so no detail record matches.
    EXPECT_EQ(detail.RecordCount(), 0);
}

TEST_F(MasterDetail, DetailWaitsWhileTheMastersControlsAreDisabled)
{
    detail.SetMasterSource(&industries);
    detail.SetDetailFields(QStringLiteral("industry"));
    detail.SetMasterFields(QStringLiteral("name"));
    {
        ControlsDisabler frozen(industries);
        industries.Next();
        // While the master's controls are disabled, its move does not reach the detail, which
        // still shows bank.
        EXPECT_EQ(column(detail, "id"), list("2 4"));
    }
    // Ending the disabler lets the detail catch up to "steel".
    EXPECT_EQ(column(detail, "id"), list("1 3 6"));
}

TEST_F(MasterDetail, AMisspeltMasterFieldIsReported)
{
    detail.SetMasterSource(&industries);
    detail.SetDetailFields(QStringLiteral("industry"));
    EXPECT_THROW(detail.SetMasterFields(QStringLiteral("nmae")), DataSetError);
}

// ---- controls

struct Signals
{
    // Counts each of the three signals so tests can check which announcement a change produced.
    explicit Signals(DataSet &ds)
    {
        QObject::connect(&ds, &DataSet::dataReset, [this] { ++resets; });
        QObject::connect(&ds, &DataSet::currentChanged, [this] { ++moves; });
        QObject::connect(&ds, &DataSet::valuesChanged, [this] { ++values; });
    }
    int resets = 0;
    int moves = 0;
    int values = 0;
};

TEST_F(View, DisabledControlsRefreshOnceAtTheOutermostEnable)
{
    Signals sig(ds);
    ds.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("price")->AsInteger() > 9; });
    ds.DisableControls();
    ds.DisableControls();
    EXPECT_TRUE(ds.ControlsDisabled());
    for (ds.First(); !ds.Eof(); ds.Next()) {
    }
    ds.SetFiltered(true);
    ds.SetFiltered(false);
    ds.SetIndexFieldNames(QStringLiteral("price"));
    ds.EnableControls();
    // Disabling nests: two calls need two enables before controls come back.
    EXPECT_TRUE(ds.ControlsDisabled());
    EXPECT_EQ(sig.resets + sig.moves + sig.values, 0);
    ds.EnableControls();
    EXPECT_FALSE(ds.ControlsDisabled());
    // Every change made while disabled is announced as a single reset at the outermost enable.
    EXPECT_EQ(sig.resets, 1);
    // An extra enable neither goes below zero nor announces again.
    ds.EnableControls(); // unbalanced: ignored
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_EQ(sig.resets, 1);
}

TEST_F(View, OnlyMovesWhileDisabledGiveOneMove)
{
    Signals sig(ds);
    {
        ControlsDisabler frozen(ds);
        ds.Next();
        ds.Next();
    }
    EXPECT_EQ(sig.resets, 0);
    // When only moves happened while disabled, one currentChanged is sent instead of a reset.
    EXPECT_EQ(sig.moves, 1);
}

TEST_F(View, ControlsComeBackAfterAnError)
{
    try {
        ControlsDisabler frozen(ds);
        // An unknown field name throws, and the disabler's destructor re-enables controls during
        // unwinding.
        ds.FieldByName("nosuch");
    } catch (const DataSetError &) {
    }
    EXPECT_FALSE(ds.ControlsDisabled());
}

TEST_F(View, ChangesAreAnnounced)
{
    Signals sig(ds);
    ds.Next();
    EXPECT_EQ(sig.moves, 1);
    // Changing the order, the filter, closing and opening each send dataReset, while a move sends
    // only currentChanged.
    ds.SetIndexFieldNames(QStringLiteral("namad"));
    EXPECT_EQ(sig.resets, 1);
    ds.SetOnFilterRecord([](DataSet &) { return true; });
    ds.SetFiltered(true);
    EXPECT_EQ(sig.resets, 2);
    ds.Close();
    EXPECT_EQ(sig.resets, 3);
    ds.OpenWith(companies());
    EXPECT_EQ(sig.resets, 4);
}

} // namespace
