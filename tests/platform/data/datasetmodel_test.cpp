/*
 * Exercises DataSetModel as the Qt item model over a DataSet. The fixture opens a three-row
 * result, attaches it and counts modelReset and dataChanged signals. Each test drives the dataset
 * and checks rows, headers, roles and how many signals each step cost. Structural changes are
 * expected to reset the model, while value changes emit only dataChanged.
 */
#include "datatestutil.h"

#include "platform/data/controlsdisabler.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"

#include <QItemSelectionModel>

#include <gtest/gtest.h>

using namespace qdata;
using namespace qdatatest;

namespace {

class Model : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The counters are connected before setDataSet, and resets is zeroed after it, so each
        // test counts only the resets its own steps cause.
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { ++resets; });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](const QModelIndex &tl, const QModelIndex &br) {
                             ++changes;
                             lastChange = {tl.row(), br.row()};
                         });
        // abad has a null pe for the empty-text cases, and the rows are not in namad order, so
        // indexing on namad visibly reorders them.
        ds.OpenWith(result({col("namad"), col("pe", FieldType::Float), col("industry")},
                           {{QStringLiteral("zob"), 2.5, QStringLiteral("steel")},
                            {QStringLiteral("abad"), QVariant(), QStringLiteral("steel")},
                            {QStringLiteral("bmel"), 10.0, QStringLiteral("bank")}}));
        model.setDataSet(&ds);
        resets = 0;
    }
    QString text(int row, int column) { return model.index(row, column).data().toString(); }

    DataSet ds{QStringLiteral("companyCTbl")};
    DataSetModel model;
    int resets = 0;
    int changes = 0;
    std::pair<int, int> lastChange{-1, -1};
};

// With no configured columns there is one column per field in field order, and the vertical header
// is the 1-based record number, so row 2 shows 3.
TEST_F(Model, ShowsEveryFieldByDefault)
{
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("pe"));
    EXPECT_EQ(model.headerData(2, Qt::Vertical).toInt(), 3);
    EXPECT_EQ(text(0, 0), QStringLiteral("zob"));
    EXPECT_TRUE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsSelectable));
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}

// DisplayRole gives formatted text and RawValueRole the stored value; for the null pe in row 1 the
// text is empty and the raw value null. RecNoRole is 1-based.
TEST_F(Model, RawValueBesideDisplayText)
{
    const QModelIndex pe = model.index(0, 1);
    EXPECT_EQ(pe.data(Qt::DisplayRole).toString(), QStringLiteral("2.5"));
    EXPECT_EQ(pe.data(DataSetModel::RawValueRole), QVariant(2.5));
    const QModelIndex none = model.index(1, 1);
    EXPECT_EQ(none.data(Qt::DisplayRole).toString(), QString());
    EXPECT_TRUE(none.data(DataSetModel::RawValueRole).isNull());
    EXPECT_EQ(model.index(2, 0).data(DataSetModel::RecNoRole).toInt(), 3);
}

TEST_F(Model, ConfiguredColumnsWithTitles)
{
    // An empty field name makes a column bound to no field, which shows empty text but still
    // answers RecNoRole. Field names match regardless of case, an empty title falls back to the
    // field name, and an unknown field gives empty cells rather than an error.
    model.setColumns({{QString(), QStringLiteral("ردیف"), {}},
                      {QStringLiteral("NAMAD"), QStringLiteral("نماد"), Qt::AlignCenter},
                      {QStringLiteral("industry"), QString(), {}},
                      {QStringLiteral("missing"), QStringLiteral("?"), {}}});
    EXPECT_EQ(resets, 1);
    ASSERT_EQ(model.columnCount(), 4);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("نماد"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("industry"));
    EXPECT_EQ(text(0, 1), QStringLiteral("zob"));
    EXPECT_EQ(text(0, 0), QString());
    EXPECT_EQ(model.index(0, 0).data(DataSetModel::RecNoRole).toInt(), 1);
    EXPECT_EQ(text(0, 3), QString());
    EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    EXPECT_EQ(model.fieldIndex(2), 2);
    EXPECT_EQ(model.fieldIndex(0), -1);
    EXPECT_EQ(model.columnOfField(QStringLiteral("Industry")), 2);
}

TEST_F(Model, FollowsFilterIndexAndClose)
{
    // Switching the filter on costs exactly one reset and keeps zob and abad; indexing on namad
    // then orders them abad, zob with a second reset.
    ds.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("industry")->AsString() == QLatin1String("steel"); });
    ds.SetFiltered(true);
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 2);
    ds.SetIndexFieldNames(QStringLiteral("namad"));
    EXPECT_EQ(resets, 2);
    EXPECT_EQ(text(0, 0), QStringLiteral("abad"));
    EXPECT_EQ(text(1, 0), QStringLiteral("zob"));
    // After Close the model is empty, and reopening rebuilds the columns from the new fields
    // without another setDataSet.
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    ds.SetFiltered(false);
    ds.OpenWith(result({col("a"), col("b")}, {{1, 2}}));
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("a"));
}

TEST_F(Model, OneResetForABlockWithControlsDisabled)
{
    {
        // While the disabler lives, nothing resets and the model keeps its three rows. Its
        // destruction gives one reset for the block, and the pe order then puts abad, whose pe is
        // null, first.
        ControlsDisabler frozen(ds);
        ds.SetIndexFieldNames(QStringLiteral("namad"));
        ds.SetIndexFieldNames(QStringLiteral("pe"));
        ds.Last();
        EXPECT_EQ(resets, 0);
        EXPECT_EQ(model.rowCount(), 3);
    }
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(text(0, 0), QStringLiteral("abad"));
}

TEST_F(Model, EditsUpdateOneRow)
{
    DataSet table;
    table.AddField(FieldDef::string(QStringLiteral("namad"), 20));
    table.CreateDataSet();
    for (const char *s : {"a", "b", "c"})
        table.AppendRecord({QString::fromUtf8(s)});
    model.setDataSet(&table);
    resets = changes = 0;
    table.SetRecNo(2);
    table.Edit();
    table.FieldByName("namad")->SetAsString(QStringLiteral("bb"));
    EXPECT_EQ(text(1, 0), QStringLiteral("bb")); // the grid shows the edit buffer
    // Post repaints only row 1 through dataChanged with no reset; Delete changes the row count and
    // so resets.
    table.Post();
    EXPECT_EQ(resets, 0);
    EXPECT_GE(changes, 1);
    EXPECT_EQ(lastChange, std::make_pair(1, 1));
    EXPECT_EQ(text(1, 0), QStringLiteral("bb"));
    table.Delete();
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(model.rowCount(), 2);
}

TEST_F(Model, LookupSourceChangesRepaintTheCells)
{
    DataSet marks;
    marks.OpenWith(result({col("namad"), col("tick")}, {{QStringLiteral("a"), QStringLiteral("x")}}));
    DataSet basket;
    basket.AddField(FieldDef::string(QStringLiteral("namad"), 20));
    basket.AddField(FieldDef::lookup(QStringLiteral("tick"), FieldType::String, 15, QStringLiteral("namad"), &marks,
                                     QStringLiteral("namad"), QStringLiteral("tick")));
    basket.CreateDataSet();
    basket.AppendRecord({QStringLiteral("a")});
    model.setDataSet(&basket);
    resets = changes = 0;
    EXPECT_EQ(text(0, 1), QStringLiteral("x"));
    // Reopening the lookup source repaints the dependent cells with one dataChanged and no reset,
    // and the new tick y shows at once.
    marks.OpenWith(result({col("namad"), col("tick")}, {{QStringLiteral("a"), QStringLiteral("y")}}));
    EXPECT_EQ(resets, 0);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(text(0, 1), QStringLiteral("y"));
}

TEST_F(Model, CurrentRowAndCursorMoveTogether)
{
    // Once attached, the cursor and the current index follow each other both ways; the current
    // index starts on row 0.
    QItemSelectionModel selection(&model);
    model.attachSelectionModel(&selection);
    int announced = -2;
    QObject::connect(&model, &DataSetModel::currentRowChanged, [&announced](int row) { announced = row; });
    EXPECT_EQ(selection.currentIndex().row(), 0);

    ds.Locate(QStringLiteral("namad"), QStringLiteral("bmel"));
    EXPECT_EQ(selection.currentIndex().row(), 2);
    EXPECT_EQ(announced, 2);

    selection.setCurrentIndex(model.index(1, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("namad")->AsString(), QStringLiteral("abad"));

    ds.SetIndexFieldNames(QStringLiteral("namad")); // abad stays current, now first
    EXPECT_EQ(selection.currentIndex().row(), 0);
}

TEST_F(Model, ADestroyedDatasetEmptiesTheModel)
{
    auto *temp = new DataSet;
    temp->OpenWith(result({col("a")}, {{1}}));
    model.setDataSet(temp);
    EXPECT_EQ(model.rowCount(), 1);
    // Deleting an attached dataset detaches the model, which then shows no rows and reports no
    // dataset.
    delete temp;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.dataSet(), nullptr);
}

} // namespace
