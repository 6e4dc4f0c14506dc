// The screening window hands a symbol to the hub, against the real server.
#include "clienttestenv.h"

#include "client/company/propfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/startfrm.h"
#include "client/screening/quarvelfrm.h"
#include "common/pdate.h"
#include "platform/data/dataset.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCursor>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// What the watcher read from the hub while it was visible, checked by expectHub afterwards.
struct HubSeen
{
    // Stays false when the timer never saw the hub visible.
    bool shown = false;
    QString box;
    QString reportLine;
    // Whether Label17, the meeting marker, was visible.
    bool meetingDot = false;
};

class HubFromScreening : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        // ClientTestEnv must already have built the hub window.
        ASSERT_NE(propFrm, nullptr);
        db = &env.database();
        // The small fixture has no screening table: one company gets a row.
        if (db->query(QStringLiteral("select namad from tessavar limit 1")).rows.isEmpty()) {
            const qdata::ResultSet c =
                db->query(QStringLiteral("select namad, industry, market2 from companies order by namad limit 1"));
            ASSERT_FALSE(c.rows.isEmpty());
            ASSERT_TRUE(db->exec(QStringLiteral("insert into tessavar (namad, industry, market) values (:n, :i, :m)"),
                                 {{QStringLiteral("n"), c.rows[0][0]},
                                  {QStringLiteral("i"), c.rows[0][1]},
                                  {QStringLiteral("m"), c.rows[0][2]}}));
            insertedScreeningRow = c.rows[0][0].toString();
        }
    }

    // The screening window, loaded, on its last row that is a listed company
    // (not the company list's first); the symbol's details and a meeting on the program's today are
    // prepared. Returns the grid row, -1 when the screening shows no company.
    int openScreening(TQuarvelFrm &screening)
    {
        // The global QuarvelFrm is set before show so code reaching the screening window through
        // it finds this one.
        QuarvelFrm = &screening;
        screening.show();
        qdata::DataSet &ds = DmServer->TessavarClientDataSet;
        // An inactive dataset means the screening loaded nothing, so there is no row to click.
        if (!ds.Active())
            return -1;
        // Walks from the last row backwards and takes the first namad that has exactly one
        // companies row; names with zero or several matches are skipped. If nothing matches,
        // symbol stays empty.
        for (ds.Last(); !ds.Bof(); ds.Prior()) {
            const QString candidate = ds.FieldByName(u"namad")->AsString();
            const qdata::ResultSet c = db->query(
                QStringLiteral("select tse_code, last_month_rep, last_season_rep from companies where namad = :n"),
                {{QStringLiteral("n"), candidate}});
            if (c.rows.size() != 1)
                continue;
            symbol = candidate;
            tseCode = c.rows[0][0].toString();
            monthly = c.rows[0][1].toString();
            interim = c.rows[0][2].toString();
            break;
        }
        if (!symbol.isEmpty())
            ds.Locate(QStringLiteral("namad"), symbol);
        if (symbol.isEmpty())
            return -1;
        // Today's date from the start-up window, as a Persian date string and its integer form;
        // the 'hub-e2e' agenda marks the row for TearDown.
        const QString today = GerToPersian(startFrm->interntetTime);
        EXPECT_TRUE(db->exec(QStringLiteral("insert into majma (namad, date, intDate, time, dastur) "
                                            "values (:n, :d, :i, '10:00', 'hub-e2e')"),
                             {{QStringLiteral("n"), symbol},
                              {QStringLiteral("d"), today},
                              {QStringLiteral("i"), PersianToInt(today)}}));
        // The cursor sits on the chosen symbol, so its row is the grid row to click.
        return ds.CurrentRow();
    }

    void TearDown() override
    {
        // Stopped first so the handler cannot fire while the fixture is being cleaned up.
        watcher.stop();
        // db is still null when SetUp failed before setting it.
        if (!db)
            return;
        db->exec(QStringLiteral("delete from majma where dastur = 'hub-e2e'"));
        if (!insertedScreeningRow.isEmpty())
            db->exec(QStringLiteral("delete from tessavar where namad = :n"),
                     {{QStringLiteral("n"), insertedScreeningRow}});
    }

    // Looks at the hub once its modal show runs, then closes it.
    void watchHub(HubSeen *seen)
    {
        // Polls every 10 ms, because the hub's modal show blocks the test until it closes.
        watcher.setInterval(10);
        // Drops handlers from an earlier watchHub call so only one handler runs.
        QObject::disconnect(&watcher, nullptr, nullptr, nullptr);
        QObject::connect(&watcher, &QTimer::timeout, [this, seen] {
            // Ticks before the hub appears do nothing.
            if (!propFrm->isVisible())
                return;
            watcher.stop();
            seen->shown = true;
            seen->box = propFrm->ComboBox1->currentText();
            seen->reportLine = propFrm->Label1->text();
            seen->meetingDot = propFrm->Label17->isVisible();
            // Rejecting ends the hub's modal loop, so the click or key call that opened it
            // returns.
            propFrm->reject();
        });
        watcher.start();
    }
    void expectHub(const HubSeen &seen)
    {
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.box, symbol);
        EXPECT_TRUE(seen.reportLine.contains(monthly)) << seen.reportLine.toStdString();
        EXPECT_TRUE(seen.reportLine.contains(interim)) << seen.reportLine.toStdString();
        EXPECT_TRUE(seen.meetingDot);
        EXPECT_EQ(mainFrm->namad_name, symbol);
        EXPECT_EQ(mainFrm->namad_TSECode, tseCode);
        // The hand-off must leave the company list unfiltered.
        EXPECT_FALSE(DmServer->companyCTbl.Filtered());
        EXPECT_FALSE(propFrm->isVisible());
    }
    TestDatabase *db = nullptr;
    QString symbol;
    QString tseCode;
    QString monthly;
    QString interim;
    QString insertedScreeningRow;
    QTimer watcher;
};

TEST_F(HubFromScreening, DoubleClickOpensTheHubOfTheRow)
{
    TQuarvelFrm screening(mainFrm);
    const int row = openScreening(screening);
    ASSERT_GE(row, 0);
    QTableView *grid = screening.DBGrid1;
    int column = 0;
    // Takes the first visible column, since a hidden column has no on-screen cell to click.
    while (column < grid->model()->columnCount() && grid->isColumnHidden(column))
        ++column;
    const QModelIndex cell = grid->model()->index(row, column);
    grid->scrollTo(cell);
    const QPoint center = grid->visualRect(cell).center();
    QCursor::setPos(grid->viewport()->mapToGlobal(center));

    HubSeen seen;
    watchHub(&seen);
    // A double click: the first press and release, then the double click.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, center);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, center);
    expectHub(seen);
    screening.close();
}

TEST_F(HubFromScreening, EnterOpensTheHubOfTheCurrentRow)
{
    TQuarvelFrm screening(mainFrm);
    ASSERT_GE(openScreening(screening), 0);
    HubSeen seen;
    watchHub(&seen);
    // Return on the screening window opens the hub for the current row, without a click.
    QTest::keyClick(&screening, Qt::Key_Return);
    expectHub(seen);
    screening.close();
}

} // namespace
