/*
 * Shows a DataSet through DataSetModel in a right-to-left QTableView with whole-row selection. It
 * checks that the grid's row count follows the filter and Close, that clicking a row moves the
 * dataset cursor, and that moving the cursor moves the view's current index.
 */
#include "datatestutil.h"

#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"

#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace qdata;
using namespace qdatatest;

namespace {

// A dataset shown in a real grid on the offscreen platform: the grid follows
// the filter and a click on a row moves the dataset.
TEST(DataSetInTableView, GridFollowsTheDatasetAndMovesIt)
{
    DataSet ds(QStringLiteral("TessavarClientDataSet"));
    ds.OpenWith(result({col("namad"), col("market")},
                       {{QStringLiteral("zob"), QString::fromUtf8("بورس")},
                        {QStringLiteral("abad"), QString::fromUtf8("فرابورس")},
                        {QStringLiteral("bmel"), QString::fromUtf8("بورس")}}));
    DataSetModel model(&ds);
    model.setColumns({{QStringLiteral("namad"), QString::fromUtf8("نماد"), {}},
                      {QStringLiteral("market"), QString::fromUtf8("بازار"), {}}});

    QTableView view;
    view.setLayoutDirection(Qt::RightToLeft);
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setModel(&model);
    // This must follow setModel, which gives the view a new selection model; attaching that one
    // links clicks and cursor moves.
    model.attachSelectionModel(view.selectionModel());
    view.resize(400, 300);
    view.show();
    // The view must be exposed before visualRect gives real geometry for the click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    EXPECT_EQ(view.verticalHeader()->count(), 3);
    EXPECT_EQ(view.model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("نماد"));
    EXPECT_EQ(view.model()->index(1, 0).data().toString(), QStringLiteral("abad"));

    ds.SetOnFilterRecord([](DataSet &d) { return d.FieldByName("market")->AsString() == QString::fromUtf8("بورس"); });
    ds.SetFiltered(true);
    EXPECT_EQ(view.verticalHeader()->count(), 2);

    const QRect second = view.visualRect(model.index(1, 0));
    ASSERT_FALSE(second.isEmpty());
    // The filter keeps zob and bmel, so view row 1 is bmel, RecNo 2 of the filtered view.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, second.center());
    EXPECT_EQ(ds.RecNo(), 2);
    EXPECT_EQ(ds.FieldByName("namad")->AsString(), QStringLiteral("bmel"));

    ds.First();
    EXPECT_EQ(view.currentIndex().row(), 0);

    ds.Close();
    EXPECT_EQ(view.verticalHeader()->count(), 0);
}

} // namespace
