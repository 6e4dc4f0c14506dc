/*
 * Tests how DataSet opens, reopens and keeps records. Fields come either from the result or from
 * declared FieldDefs matched to columns by name without regard to case. Calculated fields are
 * computed once per row, in arrival order, by the OnCalcFields callback. A failure in the row
 * source, in a type conversion or in the calculation each leaves the dataset closed. TableSource
 * is a RowSource whose next result a test swaps between opens, counting fetches or throwing on
 * demand; OpenWith feeds a result without any source. The RunningSum fixture's callback depends on
 * the previous row's sum, which makes calculation order and any recomputation visible.
 */
#include "datatestutil.h"

#include "common/errors.h"
#include "platform/data/calceventscope.h"
#include "platform/data/dataset.h"
#include "platform/data/rowsource.h"

#include <gtest/gtest.h>

using namespace qdata;
using namespace qdatatest;

namespace {

// Shorthand for the integer field type used throughout.
const auto I = FieldType::Integer;

// A source whose result the test replaces between opens and that counts fetches.
class TableSource final : public RowSource
{
public:
    // Returned by value on each fetch, so a test can replace it between opens and the next Open
    // sees the new columns.
    ResultSet next;
    // Counts every fetch, failing ones included, so tests can show that each Open fetches once.
    int fetches = 0;
    bool fail = false;
    ResultSet fetch() override
    {
        ++fetches;
        // Throws the source's own error type rather than DataSetError, to check that Open lets it
        // pass unwrapped.
        if (fail)
            throw QuarvelError(QStringLiteral("Socket Error # 10061\r\nConnection refused."));
        return next;
    }
};

TEST(DataSetOpen, FieldsComeFromTheResultAndAreReplacedOnReopen)
{
    TableSource src;
    src.next = result({col("namad"), col("industry")}, {{QStringLiteral("a"), QStringLiteral("x")}});
    DataSet ds(QStringLiteral("companyCTbl"));
    ds.SetRowSource(&src);
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.FieldByName("industry")->AsString(), QStringLiteral("x"));

    // Close drops fields that came from a result, so a reopen with other columns keeps none of the
    // old ones.
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 0);
    src.next = result({col("code"), col("name"), col("rate")}, {{QStringLiteral("1"), QStringLiteral("n"), QVariant()}});
    ds.Open();
    ASSERT_EQ(ds.FieldCount(), 3);
    EXPECT_EQ(ds.FindField("industry"), nullptr);
    EXPECT_TRUE(ds.FieldByName("rate")->IsNull());
    // One fetch per Open; Close and field reads do not fetch.
    EXPECT_EQ(src.fetches, 2);
}

TEST(DataSetOpen, EmptyResultOpensEmpty)
{
    DataSet ds;
    ds.OpenWith(result({col("namad")}, {}));
    EXPECT_TRUE(ds.Active());
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_TRUE(ds.Bof());
    // An open but empty dataset has RecNo 0, with Bof and Eof both true.
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.RecNo(), 0);
}

TEST(DataSetOpen, PersistentFieldsFixTheFieldList)
{
    DataSet ds(QStringLiteral("Trade2ClientDataSet"));
    ds.AddField(FieldDef::string(QStringLiteral("namad"), 13));
    ds.AddField(FieldDef::data(QStringLiteral("intDate"), I));
    ds.AddField(FieldDef::string(QStringLiteral("PE"), 10));
    ds.AddField(FieldDef::calculated(QStringLiteral("calc_price"), FieldType::Float));
    // The result names the columns in other cases, in another order, with an
    // extra column and without PE; intDate travels as text.
    ds.OpenWith(result({col("INTDATE"), col("dropped"), col("Namad")},
                       {{QStringLiteral("140201"), QStringLiteral("z"), QStringLiteral("a")},
                        {QStringLiteral("140202"), QStringLiteral("z"), QStringLiteral("b")}}));
    // The declared list stays at four: 'dropped' is ignored, PE has no column and reads null, and
    // calc_price has no column at all.
    ASSERT_EQ(ds.FieldCount(), 4);
    // The declared spelling is kept, not the result's 'Namad'.
    EXPECT_EQ(ds.FieldAt(0)->FieldName(), QStringLiteral("namad"));
    EXPECT_EQ(ds.FindField("dropped"), nullptr);
    EXPECT_EQ(ds.FieldByName("namad")->AsString(), QStringLiteral("a"));
    // The text '140201' is converted to the declared integer type, and lookup by name ignores
    // case.
    EXPECT_EQ(ds.FieldByName("intdate")->Value(), QVariant(qint64(140201)));
    EXPECT_TRUE(ds.FieldByName("pe")->IsNull());
    ds.Next();
    EXPECT_EQ(ds.FieldByName("intDate")->AsInteger(), 140202);
}

// Reopened from results whose columns come and go and change places (the
// same columns again, as a reload gives them, among them), each declared
// field reads the column of its name, or null; also once the fields are
// declared again in another order, with one more.
TEST(DataSetOpen, DeclaredFieldsFollowTheColumnsOfEveryResult)
{
    DataSet ds;
    ds.AddField(FieldDef::string(QStringLiteral("namad"), 13));
    ds.AddField(FieldDef::string(QStringLiteral("PE"), 10));
    ds.AddField(FieldDef::data(QStringLiteral("n"), I));
    // Eight column layouts, with repeats, case changes, missing and extra columns, run twice. The
    // second run uses a reordered declaration that adds 'x', which only one layout carries.
    const QList<QStringList> opens = {
        {"namad", "PE", "n"}, {"namad", "PE", "n"}, {"N", "pe", "NAMAD"}, {"namad", "n"},
        {"x", "namad", "PE", "n"}, {"namad", "PE", "n"}, {"n", "PE"}, {"namad", "PE", "n"}};
    for (int round = 0; round < 2; ++round) {
        if (round == 1) {
            ds.Close();
            ds.ClearFields();
            ds.AddField(FieldDef::data(QStringLiteral("n"), I));
            ds.AddField(FieldDef::string(QStringLiteral("x"), 5));
            ds.AddField(FieldDef::string(QStringLiteral("PE"), 10));
            ds.AddField(FieldDef::string(QStringLiteral("namad"), 13));
        }
        for (const QStringList &names : opens) {
            SCOPED_TRACE((names.join(QLatin1Char(',')) + QStringLiteral(" round %1").arg(round)).toStdString());
            QList<ColumnInfo> columns;
            QList<QVariantList> rows;
            for (int r = 0; r < 2; ++r) {
                QVariantList row;
                // Values encode position and row: an n column at position c holds 10*c + r, so n
                // third in {namad, PE, n} gives 20 and 21; a text column holds 'name-row'.
                for (int c = 0; c < names.size(); ++c) {
                    const bool number = names[c].compare(QLatin1String("n"), Qt::CaseInsensitive) == 0;
                    row.append(number ? QVariant(10 * c + r) : QVariant(QStringLiteral("%1-%2").arg(names[c]).arg(r)));
                }
                rows.append(row);
            }
            for (const QString &n : names)
                columns.append({n, n.compare(QLatin1String("n"), Qt::CaseInsensitive) == 0 ? I : FieldType::String, 0});
            ds.OpenWith(result(columns, rows));
            for (int f = 0; f < ds.FieldCount(); ++f) {
                const QString field = ds.FieldAt(f)->FieldName();
                // This field's column in the current layout, found without regard to case, or -1
                // when it is absent, which must read as null.
                const qsizetype c = [&] {
                    for (qsizetype i = 0; i < names.size(); ++i) {
                        if (names[i].compare(field, Qt::CaseInsensitive) == 0)
                            return i;
                    }
                    return qsizetype(-1);
                }();
                for (int r = 0; r < 2; ++r) {
                    // Integers compare as qint64; text keeps the result's spelling of the column
                    // name, e.g. 'pe-0' when the layout says 'pe'.
                    const QVariant want = c < 0 ? QVariant()
                                          : field == QLatin1String("n") ? QVariant(qint64(10 * c + r))
                                                                        : QVariant(QStringLiteral("%1-%2").arg(names[c]).arg(r));
                    EXPECT_EQ(ds.ValueAt(r, f), want) << field.toStdString() << " row " << r;
                }
            }
        }
    }
}

TEST(DataSetOpen, AValueThatTheDeclaredTypeCannotHoldFailsTheOpen)
{
    DataSet ds;
    ds.AddField(FieldDef::data(QStringLiteral("intDate"), I));
    try {
        // The second row's 'x1' cannot become an integer. The error must name the field and
        // 'record 2', the 1-based number of the bad row, and the dataset must not stay open.
        ds.OpenWith(result({col("intDate")}, {{QStringLiteral("1")}, {QStringLiteral("x1")}}));
        FAIL() << "open did not raise";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.code(), DataError::TypeMismatch);
        EXPECT_TRUE(e.message().contains(QStringLiteral("intDate"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("record 2"))) << e.message().toStdString();
    }
    EXPECT_FALSE(ds.Active());
}

TEST(DataSetOpen, ASourceFailurePassesUnchangedAndLeavesItClosed)
{
    TableSource src;
    src.fail = true;
    DataSet ds;
    ds.SetRowSource(&src);
    // Open rethrows the source's exception type unchanged; TryOpen below reports the same failure
    // as SourceFailed carrying the source's text.
    try {
        ds.Open();
        FAIL() << "open did not raise";
    } catch (const DataSetError &) {
        FAIL() << "the source's error was wrapped";
    } catch (const QuarvelError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("10061")));
    }
    EXPECT_FALSE(ds.Active());

    const OpenStatus st = ds.TryOpen();
    EXPECT_FALSE(st.ok());
    EXPECT_EQ(st.code, DataError::SourceFailed);
    EXPECT_TRUE(st.message.contains(QStringLiteral("10061")));
}

TEST(DataSetOpen, WithoutSourceOrFieldsThereIsNothingToOpen)
{
    DataSet ds;
    // With neither a row source nor declared fields, TryOpen reports NoSource and the dataset
    // stays closed.
    const OpenStatus st = ds.TryOpen();
    EXPECT_EQ(st.code, DataError::NoSource);
    EXPECT_FALSE(ds.Active());
}

// Running sums read the value left by the previous row: they must be computed
// once, in row order, as the rows arrive, whatever order a view reads later.
class RunningSum : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ds.AddField(FieldDef::string(QStringLiteral("namad"), 13));
        ds.AddField(FieldDef::data(QStringLiteral("intDate"), I));
        ds.AddField(FieldDef::string(QStringLiteral("haghighi_net"), 21));
        ds.AddField(FieldDef::calculated(QStringLiteral("calc_haghighi"), FieldType::Float));
        ds.SetOnCalcFields([this](DataSet &d) {
            ++calls;
            recNos.append(d.RecNo());
            const double net = d.FieldByName("haghighi_net")->AsFloat();
            // Record 1 starts the sum and each later row adds to the sum before it, so only
            // arrival order gives stable values.
            const double sum = d.RecNo() == 1 ? net : net + previous;
            d.FieldByName("calc_haghighi")->SetAsFloat(sum);
            previous = sum;
        });
    }
    DataSet ds;
    double previous = 0;
    int calls = 0;
    QList<int> recNos;
};

TEST_F(RunningSum, ComputedInRowOrderAndKeptAcrossReordering)
{
    // Arrival order 10, -4, 6 gives the sums 10, 6, 12; once the view is sorted by intDate (1, 2,
    // 3) they read 6, 12, 10, each sum staying with its row.
    ds.OpenWith(result({col("namad"), col("intDate"), col("haghighi_net")},
                       {{QStringLiteral("a"), 3, QStringLiteral("10")},
                        {QStringLiteral("a"), 1, QStringLiteral("-4")},
                        {QStringLiteral("a"), 2, QStringLiteral("6")}}));
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(recNos, (QList<int>{1, 2, 3}));
    EXPECT_EQ(column(ds, "calc_haghighi"), list("10 6 12"));

    // Reading in another order neither recomputes nor changes the sums.
    ds.SetIndexFieldNames(QStringLiteral("intDate"));
    EXPECT_EQ(column(ds, "calc_haghighi"), list("6 12 10"));
    // Last then Prior lands on intDate 2 in index order, whose sum is 12; ValueAt row 0 also reads
    // in view order, giving 6.
    ds.Last();
    ds.Prior();
    EXPECT_DOUBLE_EQ(ds.FieldByName("calc_haghighi")->AsFloat(), 12.0);
    EXPECT_DOUBLE_EQ(ds.ValueAt(0, ds.FieldIndex("calc_haghighi")).toDouble(), 6.0);
    EXPECT_EQ(calls, 3);
}

TEST_F(RunningSum, CalculatedFieldsCannotOrderTheView)
{
    ds.OpenWith(result({col("intDate")}, {{1}, {2}}));
    ds.SetIndexFieldNames(QStringLiteral("intDate"));
    try {
        // A plain calculated field cannot be an index field; the call throws InvalidIndex and the
        // previous index stays.
        ds.SetIndexFieldNames(QStringLiteral("calc_haghighi"));
        FAIL() << "a display-only field became an index field";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.code(), DataError::InvalidIndex);
    }
    EXPECT_EQ(ds.IndexFieldNames(), QStringLiteral("intDate")); // the old order stays
}

// A conversion that fails inside the calculation event must not leave a
// half-built dataset behind.
TEST_F(RunningSum, AFailedCalculationClosesTheDataset)
{
    int resets = 0;
    QObject::connect(&ds, &DataSet::dataReset, [&resets] { ++resets; });
    ds.OpenWith(result({col("haghighi_net")}, {{QStringLiteral("1")}}));
    ASSERT_TRUE(ds.Active());
    // Resets from the first open are discarded, so only those caused by the failing open are
    // counted.
    resets = 0;

    try {
        // 'twelve' fails AsFloat inside the callback on the third row. The calls are one from the
        // first open, then rows 1 to 3 of this one; row 4 is never calculated.
        ds.OpenWith(result({col("haghighi_net")}, {{QStringLiteral("1")}, {QStringLiteral("2")},
                                                    {QStringLiteral("twelve")}, {QStringLiteral("4")}}));
        FAIL() << "open did not raise";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.code(), DataError::CalcFailed);
        EXPECT_TRUE(e.message().contains(QStringLiteral("record 3"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("'twelve'"))) << e.message().toStdString();
    }
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 0);
    EXPECT_EQ(ds.State(), DataSetState::Inactive);
    EXPECT_EQ(calls, 1 + 3); // stopped at the failing row
    EXPECT_GE(resets, 1);    // views saw the dataset go

    // The same dataset opens again once the data is good.
    previous = 0;
    // Comma expression: SetSource installs a function as the source, then TryOpen reads through
    // it.
    const OpenStatus st = (ds.SetSource([] { return result({col("haghighi_net")}, {{QStringLiteral("5")}}); }),
                           ds.TryOpen());
    EXPECT_TRUE(st.ok()) << st.message.toStdString();
    EXPECT_EQ(column(ds, "calc_haghighi"), list("5"));
}

TEST_F(RunningSum, TheEventCanBeUnhookedForAScope)
{
    {
        // The callback is replaced by nullptr while the scope lives and restored when it ends. The
        // open inside leaves the calculated field null and makes no calls, while the open after it
        // computes 1 and 3.
        CalcEventScope unhooked(ds, nullptr);
        ds.OpenWith(result({col("haghighi_net")}, {{QStringLiteral("1")}, {QStringLiteral("2")}}));
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(column(ds, "calc_haghighi"), list("<null> <null>"));
    ds.OpenWith(result({col("haghighi_net")}, {{QStringLiteral("1")}, {QStringLiteral("2")}}));
    EXPECT_EQ(column(ds, "calc_haghighi"), list("1 3"));
}

// Internal-calculated fields are stored and serve filters and indexes; the
// screening's numeric shadow of a text percentage sorts by number.
TEST(InternalCalc, StoredFieldsServeFiltersAndIndexes)
{
    DataSet ds(QStringLiteral("TessavarClientDataSet"));
    ds.AddField(FieldDef::string(QStringLiteral("namad"), 31));
    ds.AddField(FieldDef::string(QStringLiteral("rection_diff"), 16));
    ds.AddField(FieldDef::internalCalc(QStringLiteral("rection_diff_calc2"), FieldType::Float));
    ds.AddField(FieldDef::internalCalc(QStringLiteral("ttm_tick_calc"), FieldType::String, 20));
    ds.AddField(FieldDef::string(QStringLiteral("ttm_tick"), 2));
    int calls = 0;
    ds.SetOnCalcFields([&calls](DataSet &d) {
        ++calls;
        const QString diff = d.FieldByName("rection_diff")->AsString();
        // '_' and empty text map to 0, so 'c' sorts at 0, between d's -2.5 and a's 9.
        d.FieldByName("rection_diff_calc2")->SetAsFloat(diff == QLatin1String("_") || diff.isEmpty() ? 0 : d.FieldByName("rection_diff")->AsFloat());
        // A no-break space marks rows whose ttm_tick is 1; an empty string means unmarked, which
        // the filter below tests.
        d.FieldByName("ttm_tick_calc")->SetAsString(d.FieldByName("ttm_tick")->AsString() == QLatin1String("1") ? QString(QChar(0xA0)) : QString());
    });
    ds.OpenWith(result({col("namad"), col("rection_diff"), col("ttm_tick")},
                       {{QStringLiteral("a"), QStringLiteral("9"), QStringLiteral("1")},
                        {QStringLiteral("b"), QStringLiteral("10"), QStringLiteral("0")},
                        {QStringLiteral("c"), QStringLiteral("_"), QStringLiteral("1")},
                        {QStringLiteral("d"), QStringLiteral("-2.5"), QStringLiteral("1")},
                        {QStringLiteral("e"), QStringLiteral("100"), QStringLiteral("0")}}));
    EXPECT_EQ(calls, 5);

    ds.SetIndexFieldNames(QStringLiteral("rection_diff_calc2"));
    // Numeric order: -2.5 (d), 0 (c), 9 (a), 10 (b), 100 (e).
    EXPECT_EQ(column(ds, "namad"), list("d c a b e"));
    ds.SetIndexFieldNames(QStringLiteral("rection_diff"));
    EXPECT_EQ(column(ds, "namad"), list("c d b e a")); // as text: punctuation, then digits by digit

    ds.SetOnFilterRecord([](DataSet &d) { return !d.FieldByName("ttm_tick_calc")->AsString().isEmpty(); });
    ds.SetFiltered(true);
    // The filter keeps the marked rows a, c and d in the text order still set; sorting the
    // filtered view by the number then gives d, c, a.
    EXPECT_EQ(column(ds, "namad"), list("c d a"));
    ds.SetIndexFieldNames(QStringLiteral("rection_diff_calc2"));
    EXPECT_EQ(column(ds, "namad"), list("d c a"));
    EXPECT_EQ(calls, 5); // filtering and sorting never recompute the marks
}

// A record keeps its calculated and typed values apart from the texts of a
// fetched result, which it reads in the cells until they are first read as
// values: an edit, its cancel and its post, an appended record, a row shorter
// than the others and a reopen must each read every field as it was given.
TEST(DataSetRecords, EveryValueReadsBackThroughEditsCancelsAndAppends)
{
    DataSet ds;
    ds.AddField(FieldDef::string(QStringLiteral("a"), 20));
    ds.AddField(FieldDef::string(QStringLiteral("b"), 20));
    ds.AddField(FieldDef::data(QStringLiteral("n"), I));
    ds.AddField(FieldDef::internalCalc(QStringLiteral("c"), FieldType::String, 60));
    ds.SetOnCalcFields([](DataSet &d) {
        d.FieldByName("c")->SetAsString(d.FieldByName("a")->AsString() + QLatin1Char('|')
                                        + d.FieldByName("b")->AsString() + QLatin1Char('|')
                                        + d.FieldByName("n")->AsString());
    });
    // Fields with no cell in the third row must read null, and the calculation sees empty text for
    // them, giving 'a2||'.
    const auto open = [&ds] {
        // The third row ends before its "b" and "n".
        ds.OpenWith(result({col("a"), col("b"), col("n", I)},
                           {{QStringLiteral("a0"), QStringLiteral("b0"), 10},
                            {QStringLiteral("a1"), QStringLiteral("b1"), 11},
                            {QStringLiteral("a2")}}));
    };
    // Reads every cell by row index rather than through the cursor, printing null cells as <null>.
    const auto rows = [&ds] {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r) {
            QStringList fields;
            for (int f = 0; f < ds.FieldCount(); ++f)
                fields << (ds.ValueAt(r, f).isNull() ? QStringLiteral("<null>") : ds.TextAt(r, f));
            out << fields.join(QLatin1Char(' '));
        }
        return out;
    };
    const QStringList given = {"a0 b0 10 a0|b0|10", "a1 b1 11 a1|b1|11", "a2 <null> <null> a2||"};

    open();
    // The first row's texts read as values before its edit; the second's not.
    EXPECT_EQ(ds.FieldByName("a")->AsString(), QStringLiteral("a0"));
    EXPECT_EQ(ds.FieldByName("c")->AsString(), QStringLiteral("a0|b0|10"));
    EXPECT_EQ(ds.FieldByName("b")->Value(), QVariant(QStringLiteral("b0")));
    // Record 1 was read through the cursor before its edit and record 2 was not, so cancel is
    // checked against both states of a row.
    for (const int recNo : {1, 2}) {
        SCOPED_TRACE(recNo);
        ASSERT_TRUE(ds.SetRecNo(recNo));
        ds.Edit();
        ds.FieldByName("a")->SetAsString(QStringLiteral("x"));
        ds.FieldByName("n")->SetAsInteger(7);
        EXPECT_EQ(ds.FieldByName("a")->AsString(), QStringLiteral("x"));
        ds.Cancel();
        EXPECT_EQ(rows(), given);
    }
    ASSERT_TRUE(ds.SetRecNo(1));
    ds.Edit();
    ds.FieldByName("b")->SetAsString(QStringLiteral("e0"));
    ds.Post();
    ASSERT_TRUE(ds.SetRecNo(3));
    ds.Edit();
    ds.FieldByName("b")->SetAsString(QStringLiteral("e2"));
    ds.Post();
    // Posting recalculates only the edited row; record 3 gains a b value while its n stays null.
    EXPECT_EQ(rows(), QStringList({"a0 e0 10 a0|e0|10", "a1 b1 11 a1|b1|11", "a2 e2 <null> a2|e2|"}));

    // Appended rows start with every field null, and the calculation runs on post.
    ds.Append();
    ds.FieldByName("a")->SetAsString(QStringLiteral("a3"));
    ds.Post();
    ds.Append();
    ds.FieldByName("n")->SetAsInteger(13);
    ds.Post();
    EXPECT_EQ(rows(), QStringList({"a0 e0 10 a0|e0|10", "a1 b1 11 a1|b1|11", "a2 e2 <null> a2|e2|",
                                   "a3 <null> <null> a3||", "<null> <null> 13 ||13"}));

    // Ordered by a typed field and by a text, then the result again.
    ds.SetIndexFieldNames(QStringLiteral("n"));
    // Null n values sort first, keeping their row order, then 10, 11, 13.
    EXPECT_EQ(column(ds, "c"), QStringList({"a2|e2|", "a3||", "a0|e0|10", "a1|b1|11", "||13"}));
    ds.SetIndexFieldNames(QStringLiteral("b;a"));
    // 'b;a' sorts by b, then by a: the two rows with null b come first, the one with null a ahead,
    // then b1, e0, e2.
    EXPECT_EQ(column(ds, "c"), QStringList({"||13", "a3||", "a1|b1|11", "a0|e0|10", "a2|e2|"}));
    ds.SetIndexFieldNames(QString());
    ds.Close();
    // Reopening from the same result discards the edits and appends, so every row reads as first
    // given.
    open();
    EXPECT_EQ(rows(), given);
}

// The records of a larger result (freed aside from the dataset's thread when
// it closes) keep their values through a delete, an emptied table with a new
// record, and a reopen from a result of another size.
TEST(DataSetRecords, ALargerResultsValuesGoWithTheirRecords)
{
    DataSet ds;
    ds.AddField(FieldDef::string(QStringLiteral("a"), 20));
    ds.AddField(FieldDef::data(QStringLiteral("n"), I));
    ds.AddField(FieldDef::internalCalc(QStringLiteral("c"), FieldType::String, 40));
    ds.SetOnCalcFields([](DataSet &d) {
        d.FieldByName("c")->SetAsString(d.FieldByName("a")->AsString() + QLatin1Char('/')
                                        + d.FieldByName("n")->AsString());
    });
    const auto open = [&ds](int count) {
        QList<QVariantList> rows;
        for (int i = 0; i < count; ++i)
            rows.append({QStringLiteral("a%1").arg(i), i});
        ds.OpenWith(result({col("a"), col("n", I)}, rows));
    };
    const auto expected = [](int count, int without) {
        QStringList out;
        for (int i = 0; i < count; ++i) {
            if (i != without)
                out << QStringLiteral("a%1/%1").arg(i);
        }
        return out;
    };
    // Sizes 100, 70 and 300 check that values stay with their records across closes and resizes;
    // record 51 is row index 50, which must vanish alone.
    for (const int count : {100, 70, 300}) {
        SCOPED_TRACE(count);
        open(count);
        EXPECT_EQ(column(ds, "c"), expected(count, -1));
        ASSERT_TRUE(ds.SetRecNo(51));
        ds.Delete();
        EXPECT_EQ(column(ds, "c"), expected(count, 50));
        ds.Close();
    }
    open(90);
    // The dataset stays open with no rows, so the appended record is the only one.
    ds.EmptyDataSet();
    ds.Append();
    ds.FieldByName("a")->SetAsString(QStringLiteral("z"));
    ds.FieldByName("n")->SetAsInteger(5);
    ds.Post();
    EXPECT_EQ(column(ds, "c"), QStringList({"z/5"}));
    // Opening 65 rows over the active dataset replaces the single appended record.
    open(65);
    EXPECT_EQ(column(ds, "c"), expected(65, -1));
}

} // namespace
