/*
 * Tests DataSet as an in-memory table with no result set: fields are defined, then Open or
 * CreateDataSet, then records are added by Append/Post or AppendRecord. The Basket fixture indexes
 * on namad and stamps each appended record's Field00 with its two-digit arrival number. The tests
 * use that stamp as a second sort key. They cover where posted records land in the index, swapping
 * two positions, records kept across Close/Open, EmptyDataSet and CreateDataSet, Cancel, Delete
 * down to an empty table, Insert position, posting on a move, leaving a filter, required and
 * read-only errors, fields changing only while closed, and the calculation event on post.
 */
#include "datatestutil.h"

#include "common/errors.h"
#include "platform/data/controlsdisabler.h"
#include "platform/data/dataset.h"

#include <gtest/gtest.h>

using namespace qdata;
using namespace qdatatest;

namespace {

QString two(int n)
{
    // Zero-pads to two digits: 3 gives "03", 12 gives "12", so text order matches numeric order up
    // to 99.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

class Basket : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FieldDef namad = FieldDef::string(QStringLiteral("namad"), 20);
        basket.AddField(namad);
        basket.AddField(FieldDef::data(QStringLiteral("enabled"), FieldType::Boolean));
        basket.AddField(FieldDef::string(QStringLiteral("url"), 200));
        basket.AddField(FieldDef::string(QStringLiteral("Field00"), 100));
        // The index is set before Open and is in force for every append.
        basket.SetIndexFieldNames(QStringLiteral("namad"));
        basket.Open();
    }
    // Each symbol is posted, then edited so that Field00 holds the record count after that post.
    // For "c a b", c gets 01, a 02 and b 03.
    void add(const QStringList &symbols)
    {
        for (const QString &s : symbols) {
            basket.Append();
            basket.FieldByName("namad")->SetAsString(s);
            basket.FieldByName("enabled")->SetAsBoolean(true);
            basket.Post();
            basket.Edit();
            basket.FieldByName("field00")->SetAsString(two(basket.RecordCount()));
            basket.Post();
        }
    }
    QStringList symbols() { return column(basket, "namad"); }

    DataSet basket{QStringLiteral("myBasketVirTbl")};
};

TEST_F(Basket, PostedRecordsTakeTheirPlaceInTheIndexAndStayCurrent)
{
    add(list("c a b"));
    EXPECT_EQ(symbols(), list("a b c"));
    // In namad order the stamps are those of arrival: a 02, b 03, c 01.
    EXPECT_EQ(column(basket, "field00"), list("02 03 01"));
    basket.SetIndexFieldNames(QStringLiteral("field00"));
    EXPECT_EQ(symbols(), list("c a b"));

    basket.Append();
    basket.FieldByName("namad")->SetAsString(QStringLiteral("d"));
    // "00" sorts before "01", so the posted record goes first in the field00 order and stays
    // current.
    basket.FieldByName("field00")->SetAsString(QStringLiteral("00"));
    basket.Post();
    EXPECT_EQ(basket.RecNo(), 1);
    EXPECT_EQ(basket.FieldByName("namad")->AsString(), QStringLiteral("d"));
}

// Moving row 3 of five up exchanges the positions of rows 2 and 3 and keeps
// the moved symbol current.
TEST_F(Basket, MovingARowUpExchangesTwoPositions)
{
    add(list("a b c d e"));
    basket.SetIndexFieldNames(QStringLiteral("field00"));
    ASSERT_TRUE(basket.SetRecNo(3));
    // k is 3, the record c, with stamps 01 to 05 on a to e.
    const int k = basket.RecNo();
    const Bookmark moved = basket.GetBookmark();
    basket.Edit();
    // c now shares "02" with b, so which of the two stands at k - 1 depends on the tie.
    basket.FieldByName("Field00")->SetAsString(two(k - 1));
    basket.Post();
    // The neighbour that stood at k - 1 before the change now comes first of the two.
    basket.SetRecNo(k - 1);
    // If the tie put c at k - 1, step to k to reach b instead.
    if (basket.GetBookmark() == moved)
        basket.SetRecNo(k);
    basket.Edit();
    // b takes "03", completing the swap of the two stamps.
    basket.FieldByName("Field00")->SetAsString(two(k));
    basket.Post();
    basket.SetIndexFieldNames(QStringLiteral("field00"));
    // The bookmark still finds c after the index is set again.
    ASSERT_TRUE(basket.GotoBookmark(moved));
    EXPECT_EQ(symbols(), list("a c b d e"));
    EXPECT_EQ(basket.RecNo(), 2);
    EXPECT_EQ(basket.FieldByName("namad")->AsString(), QStringLiteral("c"));
}

TEST_F(Basket, RecordsSurviveCloseAndGoWithEmptyDataSet)
{
    add(list("a b"));
    basket.Close();
    EXPECT_FALSE(basket.Active());
    basket.Open();
    EXPECT_EQ(symbols(), list("a b"));
    // EmptyDataSet removes the records for good; they do not return on reopening.
    basket.EmptyDataSet();
    EXPECT_TRUE(basket.IsEmpty());
    basket.Close();
    basket.Open();
    EXPECT_TRUE(basket.IsEmpty());
}

TEST_F(Basket, CreateDataSetStartsEmpty)
{
    add(list("a"));
    // CreateDataSet discards the records added before it.
    basket.CreateDataSet();
    EXPECT_TRUE(basket.IsEmpty());
}

TEST_F(Basket, CancelAndDelete)
{
    add(list("a b c"));
    basket.First();
    basket.Edit();
    basket.FieldByName("namad")->SetAsString(QStringLiteral("z"));
    EXPECT_EQ(basket.FieldByName("namad")->AsString(), QStringLiteral("z"));
    // Cancel restores the stored value and returns to Browse.
    basket.Cancel();
    EXPECT_EQ(basket.FieldByName("namad")->AsString(), QStringLiteral("a"));
    EXPECT_EQ(basket.State(), DataSetState::Browse);

    basket.Append();
    basket.FieldByName("namad")->SetAsString(QStringLiteral("q"));
    basket.Cancel();
    EXPECT_EQ(symbols(), list("a b c"));

    basket.SetRecNo(2);
    basket.Delete();
    EXPECT_EQ(symbols(), list("a c"));
    // Deleting the middle record makes its follower current; deleting the last one then moves back
    // to a.
    EXPECT_EQ(basket.FieldByName("namad")->AsString(), QStringLiteral("c"));
    basket.Delete();
    EXPECT_EQ(basket.FieldByName("namad")->AsString(), QStringLiteral("a"));
    basket.Delete();
    EXPECT_TRUE(basket.IsEmpty());
    try {
        basket.Delete();
        FAIL() << "delete on an empty table did not raise";
    } catch (const DataSetError &e) {
        // Deleting with no record raises NoRecord rather than doing nothing.
        EXPECT_EQ(e.code(), DataError::NoRecord);
    }
}

// The classic walk: delete matching rows, step over the others.
TEST_F(Basket, DeletingWhileWalkingVisitsEveryRowOnce)
{
    // No index, so records stay in arrival order.
    basket.SetIndexFieldNames(QString());
    for (const char *s : {"a", "", "b", "", ""})
        basket.AppendRecord({*s ? QVariant(QString::fromUtf8(s)) : QVariant()});
    int steps = 0;
    basket.First();
    // The step cap ends the loop if Eof is never reached. Delete already moves on to the next
    // record, so Next is called only when a record is kept.
    while (!basket.Eof() && ++steps < 20) {
        if (basket.FieldByName("namad")->IsNull())
            basket.Delete();
        else
            basket.Next();
    }
    EXPECT_LT(steps, 20);
    EXPECT_EQ(symbols(), list("a b"));
}

TEST_F(Basket, InsertGoesBeforeTheCurrentRecord)
{
    basket.SetIndexFieldNames(QString());
    add(list("a b c"));
    basket.SetRecNo(2);
    basket.Insert();
    basket.FieldByName("namad")->SetAsString(QStringLiteral("x"));
    basket.Post();
    EXPECT_EQ(symbols(), list("a x b c"));
    // Insert places the record at the current position, so the new one is record 2 and b moves
    // down.
    EXPECT_EQ(basket.RecNo(), 2);
}

TEST_F(Basket, MovingPostsAPendingEdit)
{
    add(list("a b"));
    basket.First();
    basket.Edit();
    basket.FieldByName("namad")->SetAsString(QStringLiteral("c"));
    // Moving posts the pending edit; the index then puts the renamed c after b.
    basket.Next();
    EXPECT_EQ(basket.State(), DataSetState::Browse);
    EXPECT_EQ(symbols(), list("b c"));
}

TEST_F(Basket, ARecordThatLeavesTheFilterLeavesTheView)
{
    add(list("a b c"));
    basket.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("namad")->AsString() != QLatin1String("x"); });
    basket.SetFiltered(true);
    basket.SetRecNo(2);
    basket.Edit();
    basket.FieldByName("namad")->SetAsString(QStringLiteral("x"));
    basket.Post();
    EXPECT_EQ(symbols(), list("a c"));
    // The edited record drops out of the filtered view, and the record after it, c, takes its
    // position 2.
    EXPECT_EQ(basket.RecNo(), 2);
    EXPECT_EQ(basket.FieldByName("namad")->AsString(), QStringLiteral("c"));
}

TEST(MemTable, RequiredAndReadOnlyAreEnforced)
{
    DataSet ds(QStringLiteral("t"));
    FieldDef namad = FieldDef::string(QStringLiteral("namad"), 31);
    namad.required = true;
    ds.AddField(namad);
    ds.AddField(FieldDef::string(QStringLiteral("note"), 10));
    ds.CreateDataSet();
    ds.Append();
    ds.FieldByName("note")->SetAsString(QStringLiteral("n"));
    try {
        // Posting without a required field raises RequiredField. The message names the field in
        // quotes, and the record stays in Insert state so it can be completed.
        ds.Post();
        FAIL() << "post without the required field";
    } catch (const DataSetError &e) {
        EXPECT_EQ(e.code(), DataError::RequiredField);
        EXPECT_TRUE(e.message().contains(QStringLiteral("'namad'")));
    }
    EXPECT_EQ(ds.State(), DataSetState::Insert);
    ds.FieldByName("namad")->SetAsString(QStringLiteral("a"));
    ds.Post();
    EXPECT_EQ(ds.RecordCount(), 1);

    // While read-only, Edit, Append and Delete all raise and leave the record count unchanged.
    ds.SetReadOnly(true);
    EXPECT_THROW(ds.Edit(), DataSetError);
    EXPECT_THROW(ds.Append(), DataSetError);
    EXPECT_THROW(ds.Delete(), DataSetError);
    EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(MemTable, FieldsChangeOnlyWhileClosedAndKeepTheRecords)
{
    DataSet ds;
    ds.AddField(FieldDef::string(QStringLiteral("namad"), 20));
    ds.Open();
    ds.AppendRecord({QStringLiteral("a")});
    // Adding a field while open raises. After Close it is allowed, the old records are kept and
    // the new field reads null.
    EXPECT_THROW(ds.AddField(FieldDef::string(QStringLiteral("more"), 5)), DataSetError);
    ds.Close();
    ds.AddField(FieldDef::string(QStringLiteral("more"), 5));
    ds.Open();
    EXPECT_EQ(column(ds, "namad"), list("a"));
    EXPECT_TRUE(ds.FieldByName("more")->IsNull());
}

TEST(MemTable, ThePostRunsTheCalculationEvent)
{
    DataSet ds;
    ds.AddField(FieldDef::data(QStringLiteral("price"), FieldType::Integer));
    ds.AddField(FieldDef::internalCalc(QStringLiteral("double_price"), FieldType::Integer));
    ds.SetOnCalcFields([](DataSet &d) {
        d.FieldByName("double_price")->SetAsInteger(2 * d.FieldByName("price")->AsInteger());
    });
    ds.CreateDataSet();
    ds.AppendRecord({21});
    // The calculation runs on the append's post: 2 × 21 = 42.
    EXPECT_EQ(ds.FieldByName("double_price")->AsInteger(), 42);
    ds.Edit();
    ds.FieldByName("price")->SetAsInteger(5);
    // Editing price alone does not rerun the calculation; only the post does, giving 2 × 5 = 10.
    EXPECT_EQ(ds.FieldByName("double_price")->AsInteger(), 42); // not recomputed while editing
    ds.Post();
    EXPECT_EQ(ds.FieldByName("double_price")->AsInteger(), 10);
    // Text that cannot convert to the integer price raises EConvertError, leaves the dataset in
    // Browse and adds no record.
    EXPECT_THROW(ds.AppendRecord({QStringLiteral("many")}), EConvertError);
    EXPECT_EQ(ds.State(), DataSetState::Browse);
    EXPECT_EQ(ds.RecordCount(), 1);
}

} // namespace
