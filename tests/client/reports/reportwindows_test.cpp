// The report-arrival windows against the real server: the report window of all
// companies (opened from the main window) and the watch list's report window
// with the list's report search.
#include "clienttestenv.h"
#include "whilemodal.h"

#include "client/company/propfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/screening/basketfile.h"
#include "client/screening/basketlist.h"
#include "client/screening/myquarvelfrm.h"
#include "client/screening/myrepchangesfrm.h"
#include "client/screening/repchangesfrm.h"
#include "common/pdate.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/inifile.h"
#include "platform/ui/waitbox.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <utility>

// Readable failures.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Unix seconds of a Gregorian day on the local clock read as UTC (the
// server's arrival times), computed by Qt.
qint64 unixOf(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::UTC).toSecsSinceEpoch();
}

// A day of the past that the demo data leaves alone: 1388/05/10 is 2009-08-01.
const qint64 kDay = unixOf(2009, 8, 1);
// The last day of the leap year 1403 and the first of 1404 (one day number).
const qint64 kLeapLast = unixOf(2025, 3, 20);
const qint64 kNewYear = unixOf(2025, 3, 21);

const QString kA = QStringLiteral("آزگزارشالف");
const QString kB = QStringLiteral("آزگزارشب");
const QString kC = QStringLiteral("آزگزارشج");
const QString kE = QStringLiteral("آزگزارشه");
const QString kF = QStringLiteral("آزگزارشو");

// Days since 1899-12-30 of a Gregorian day at noon.
double dayOf(int y, int m, int d)
{
    return EncodeDate(y, m, d) + 0.5;
}

class ReportWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static bool inserted = false;
        if (std::exchange(inserted, true))
            return;
        ClientTestEnv &env = ClientTestEnv::instance();
        TestDatabase &db = env.database();
        struct Row
        {
            QString namad;
            QVariant monthUpd;
            QVariant seasonUpd;
        };
        const QVariant none;
        const Row rows[] = {
            {kA, kDay, kDay - 1},                  // at 00:00:00; interim the second before
            {kB, kDay + 86399, kDay + 3600},       // at 23:59:59; interim in the day
            {kC, kDay + 86400, none},              // the next day
            {kE, kLeapLast + 36000, none},         // 1403/12/30 10:00
            {kF, kNewYear + 18000, none},          // 1404/01/01 05:00
        };
        for (const Row &r : rows) {
            EXPECT_TRUE(db.exec(QStringLiteral("INSERT INTO companies (namad, name, type, tse_code, market2,"
                                               " last_month_rep, last_month_upd, last_season_rep, last_season_upd)"
                                               " VALUES (:n, 'آزمون', 'tolidi', '9', 'بورس', :mr, :mu, :sr, :su)"),
                                {{QStringLiteral("n"), r.namad},
                                 {QStringLiteral("mr"), QStringLiteral("1388/04/31")},
                                 {QStringLiteral("mu"), r.monthUpd},
                                 {QStringLiteral("sr"), QStringLiteral("1388/03/31")},
                                 {QStringLiteral("su"), r.seasonUpd}}));
        }
        env.reloadCompanies();
    }

    void SetUp() override
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        ASSERT_NE(repChangesFrm, nullptr);
        ASSERT_NE(myRepChangesFrm, nullptr);
        env.messages().clear();
        // Opening on a day without arrivals of these tests unless a test says otherwise.
        setToday(dayOf(2009, 8, 20));
    }

    void TearDown() override
    {
        ClientTestEnv::instance().messages().setHandler({});
        for (QDialog *w : {static_cast<QDialog *>(repChangesFrm), static_cast<QDialog *>(myRepChangesFrm),
                           static_cast<QDialog *>(myQuarvelFrm)})
            if (w && w->isVisible())
                w->close();
    }

    static void setToday(double t)
    {
        repChangesFrm->today = [t] { return t; };
        myRepChangesFrm->today = [t] { return t; };
    }

    static MessageRecorder &messages() { return ClientTestEnv::instance().messages(); }

    // Runs `steps` once `window` is up as a modal window opened by `open`,
    // then closes it.
    static void whileOpen(QDialog *window, const std::function<void()> &open, const std::function<void()> &steps)
    {
        // Once its show is over: the wait box of the search is gone.
        EXPECT_TRUE(whileModal(window, open, steps, [window] { return settledModal(window); }));
        EXPECT_FALSE(window->isVisible());
    }

    static void setRange(TReportWindow *w, int y1, int m1, int d1, int y2, int m2, int d2)
    {
        w->SpinEdit3->setValue(y1);
        w->SpinEdit2->setValue(m1);
        w->SpinEdit1->setValue(d1);
        w->SpinEdit6->setValue(y2);
        w->SpinEdit5->setValue(m2);
        w->SpinEdit4->setValue(d2);
    }

    static QString cell(QTableWidget *grid, int row, int column)
    {
        const QTableWidgetItem *item = grid->item(row, column);
        return item ? item->text() : QString();
    }

    // The grid's rows of this test's companies: symbol column and the others.
    static QList<QStringList> ownRows(QTableWidget *grid, int symbolColumn)
    {
        QList<QStringList> out;
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (!cell(grid, r, symbolColumn).startsWith(QStringLiteral("آزگزارش")))
                continue;
            QStringList row;
            for (int c = 0; c < grid->columnCount(); ++c)
                row << cell(grid, r, c);
            out << row;
        }
        return out;
    }

    static QStringList symbolsIn(QTableWidget *grid, int symbolColumn)
    {
        QStringList out;
        for (const QStringList &row : ownRows(grid, symbolColumn))
            out << row.at(symbolColumn);
        return out;
    }

    // Closes the hub as soon as it shows, noting the current company then.
    struct HubWatch
    {
        QTimer timer;
        bool shown = false;
        QString symbol;
        HubWatch()
        {
            timer.setInterval(20);
            QObject::connect(&timer, &QTimer::timeout, [this] {
                if (!propFrm->isVisible())
                    return;
                shown = true;
                symbol = mainFrm->namad_name;
                propFrm->close();
            });
            timer.start();
        }
    };

    static void doubleClickRow(QTableWidget *grid, int row, int column)
    {
        const QRect r = grid->visualItemRect(grid->item(row, column));
        // A real double click: a click, then the second press as a double click.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
};

TEST_F(ReportWindows, OpensOnTodayFromTheMainWindowHotSpot)
{
    whileOpen(repChangesFrm, [] { mainFrm->Label13Click(); }, [] {
        EXPECT_EQ(repChangesFrm->t1, QStringLiteral("1388/05/29"));
        EXPECT_EQ(repChangesFrm->t2, QStringLiteral("1388/05/29"));
        EXPECT_EQ(repChangesFrm->PageControl1->currentWidget(), repChangesFrm->TabSheet1);
    });
    // No arrivals that day: interim statements first, then monthly reports.
    ASSERT_EQ(messages().count(), 2);
    EXPECT_EQ(messages().at(0).kind, qui::MessageKind::Information);
    EXPECT_EQ(messages().at(0).text,
              QStringLiteral("گزارش صورتهای مالی میاندوره ای در بازه تاریخی مورد نظر پیدا نشد.        "));
    EXPECT_EQ(messages().at(1).text,
              QStringLiteral("گزارش عملکرد ماهانه در بازه تاریخی مورد نظر پیدا نشد.        "));
    for (QTableWidget *grid : {repChangesFrm->AdvStringGrid1, repChangesFrm->AdvStringGrid2}) {
        EXPECT_EQ(grid->columnCount(), 5);
        EXPECT_EQ(grid->rowCount(), 1) << "the title row and one empty row";
        EXPECT_EQ(cell(grid, 0, 1), QString());
        EXPECT_EQ(grid->horizontalHeaderItem(1)->text(), QStringLiteral("نام نماد"));
    }
}

TEST_F(ReportWindows, OneDayFromMidnightToItsLastSecond)
{
    setToday(dayOf(2009, 8, 1));
    whileOpen(repChangesFrm, [] { mainFrm->Label13Click(); }, [] {});
    // Latest arrival first; the one at 00:00:00 is listed, the next day's is not.
    const QList<QStringList> monthly = ownRows(repChangesFrm->AdvStringGrid1, 1);
    ASSERT_EQ(monthly.size(), 2);
    EXPECT_EQ(monthly[0], (QStringList{QStringLiteral("1"), kB, QStringLiteral("گزارش عملکرد ماهانه"),
                                       QStringLiteral("1388/04/31"), QStringLiteral("1388/05/10 23:59:59")}));
    EXPECT_EQ(monthly[1], (QStringList{QStringLiteral("2"), kA, QStringLiteral("گزارش عملکرد ماهانه"),
                                       QStringLiteral("1388/04/31"), QStringLiteral("1388/05/10 00:00:00")}));
    EXPECT_EQ(repChangesFrm->AdvStringGrid1->item(0, 0)->textAlignment(), int(Qt::AlignCenter));
    const QList<QStringList> interim = ownRows(repChangesFrm->AdvStringGrid2, 1);
    ASSERT_EQ(interim.size(), 1);
    EXPECT_EQ(interim[0], (QStringList{QStringLiteral("1"), kB, QStringLiteral("گزارش صورتهای مالی میاندوره ای"),
                                       QStringLiteral("1388/03/31"), QStringLiteral("1388/05/10 01:00:00")}));
    EXPECT_EQ(messages().count(), 0);
}

TEST_F(ReportWindows, RangesInEitherOrderGiveTheSameRows)
{
    struct Case
    {
        const char *name;
        int from[3];
        int to[3];
        QStringList monthly;
    };
    const Case cases[] = {
        {"in order", {1388, 5, 10}, {1388, 5, 11}, {kC, kB, kA}},
        {"reversed", {1388, 5, 11}, {1388, 5, 10}, {kC, kB, kA}},
        // One day number for both days: the dates themselves decide the order.
        {"leap year in order", {1403, 12, 30}, {1404, 1, 1}, {kF, kE}},
        {"leap year reversed", {1404, 1, 1}, {1403, 12, 30}, {kF, kE}},
        {"new year's day alone", {1404, 1, 1}, {1404, 1, 1}, {kF}},
    };
    whileOpen(repChangesFrm, [] { mainFrm->Label13Click(); }, [&] {
        for (const Case &c : cases) {
            setRange(repChangesFrm, c.from[0], c.from[1], c.from[2], c.to[0], c.to[1], c.to[2]);
            QTest::mouseClick(repChangesFrm->Label4, Qt::LeftButton);
            EXPECT_EQ(symbolsIn(repChangesFrm->AdvStringGrid1, 1), c.monthly) << c.name;
            // The spin edits keep the dates as entered.
            EXPECT_EQ(repChangesFrm->SpinEdit3->value(), c.from[0]) << c.name;
        }
    });
}

TEST_F(ReportWindows, YearsPastTheDesignLimitFollowToday)
{
    setToday(dayOf(2027, 5, 1)); // 1406/02/11
    whileOpen(repChangesFrm, [] { mainFrm->Label13Click(); }, [] {
        for (QSpinBox *year : {repChangesFrm->SpinEdit3, repChangesFrm->SpinEdit6}) {
            EXPECT_EQ(year->value(), 1406);
            EXPECT_EQ(year->maximum(), 1406);
            EXPECT_EQ(year->minimum(), 1385);
        }
        EXPECT_EQ(repChangesFrm->t1, QStringLiteral("1406/02/11"));
    });
    setToday(dayOf(2024, 6, 1)); // 1403: the design limit stays
    whileOpen(repChangesFrm, [] { mainFrm->Label13Click(); },
              [] { EXPECT_EQ(repChangesFrm->SpinEdit3->maximum(), 1405); });
}

TEST_F(ReportWindows, DoubleClickHandsTheRowToTheHub)
{
    setToday(dayOf(2009, 8, 1));
    // A company the company list does not know: its row opens nothing.
    TestDatabase &db = ClientTestEnv::instance().database();
    const QString unknown = QStringLiteral("آزگزارشناشناس");
    ASSERT_TRUE(db.exec(QStringLiteral("INSERT INTO companies (namad, last_month_rep, last_month_upd) VALUES (:n, '', :u)"),
                        {{QStringLiteral("n"), unknown}, {QStringLiteral("u"), kDay + 7200}}));
    HubWatch hub;
    whileOpen(repChangesFrm, [] { mainFrm->Label13Click(); }, [&] {
        QTableWidget *monthly = repChangesFrm->AdvStringGrid1;
        const QStringList symbols = symbolsIn(monthly, 1);
        ASSERT_EQ(symbols, (QStringList{kB, unknown, kA}));
        for (int r = 0; r < monthly->rowCount(); ++r) {
            if (cell(monthly, r, 1) == kA)
                doubleClickRow(monthly, r, 2);
        }
        EXPECT_TRUE(hub.shown);
        EXPECT_EQ(hub.symbol, kA);
        EXPECT_EQ(propFrm->Label5->text(), kA);
        hub.shown = false;
        for (int r = 0; r < monthly->rowCount(); ++r) {
            if (cell(monthly, r, 1) == unknown)
                doubleClickRow(monthly, r, 1);
        }
        EXPECT_FALSE(hub.shown);
        EXPECT_EQ(mainFrm->namad_name, kA) << "the current company stays";
        // The interim tab hands over its own grid's row.
        repChangesFrm->PageControl1->setCurrentWidget(repChangesFrm->TabSheet2);
        doubleClickRow(repChangesFrm->AdvStringGrid2, 0, 1);
        EXPECT_TRUE(hub.shown);
        EXPECT_EQ(hub.symbol, cell(repChangesFrm->AdvStringGrid2, 0, 1));
    });
    db.exec(QStringLiteral("DELETE FROM companies WHERE namad = :n"), {{QStringLiteral("n"), unknown}});
    EXPECT_FALSE(DmServer->companyCTbl.Filtered());
}

TEST_F(ReportWindows, EscapeAndTheCloseSpotClose)
{
    // Each way closes the window itself, before the helper's own close.
    whileOpen(repChangesFrm, [] { mainFrm->Label13Click(); }, [] {
        QTest::keyClick(repChangesFrm, Qt::Key_Escape);
        EXPECT_FALSE(repChangesFrm->isVisible());
    });
    whileOpen(repChangesFrm, [] { mainFrm->Label13Click(); }, [] {
        QTest::mouseClick(repChangesFrm->Label5, Qt::LeftButton);
        EXPECT_FALSE(repChangesFrm->isVisible());
    });
}

// ---------------------------------------------------------------- the watch list's reports

class WatchListReports : public ReportWindows
{
protected:
    void SetUp() override
    {
        ReportWindows::SetUp();
        folder = ClientTestEnv::instance().dataFolder();
        // Another section of the file, which the list's save must keep.
        QFile f(QDir(folder).filePath(QStringLiteral("Basket.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[other]\r\nkept=1\r\n[myBasket]\r\nnamads=\r\n");
        f.close();
        // As after a start: the restore has read the file (saves follow from then on).
        mainFrm->restoreWatchList();
        Basket::loadSymbols(basket(), {kC, kB, QStringLiteral("آزگزارشنیست"), kA, kE});
        myQuarvelFrm->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        ReportWindows::TearDown();
        basket().EmptyDataSet();
    }
    static qdata::DataSet &basket() { return DmServer->myBasketVirTbl; }
    QString folder;
};

TEST_F(WatchListReports, SearchesListTheRangeInListOrder)
{
    whileOpen(myRepChangesFrm, [] { QTest::mouseClick(myQuarvelFrm->Label11, Qt::LeftButton); }, [&] {
        QTableWidget *grid = myRepChangesFrm->AdvStringGrid1;
        // Nothing runs before the show button.
        EXPECT_EQ(grid->columnCount(), 4);
        EXPECT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(cell(grid, 0, 0), QString());

        setRange(myRepChangesFrm, 1388, 5, 10, 1388, 5, 10);
        QTest::mouseClick(myRepChangesFrm->Label4, Qt::LeftButton);
        const QList<QStringList> rows = ownRows(grid, 0);
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(rows[0], (QStringList{kB, QStringLiteral("گزارش عملکرد ماهانه"), QStringLiteral("1388/04/31"),
                                        QStringLiteral("1388/05/10 23:59:59")}));
        EXPECT_EQ(rows[1], (QStringList{kA, QStringLiteral("گزارش عملکرد ماهانه"), QStringLiteral("1388/04/31"),
                                        QStringLiteral("1388/05/10 00:00:00")}));
        EXPECT_EQ(rows[2], (QStringList{kB, QStringLiteral("صورتهای مالی میاندوره ای"), QStringLiteral("1388/03/31"),
                                        QStringLiteral("1388/05/10 01:00:00")}));
        EXPECT_FALSE(myQuarvelFrm->Label2->isHidden());
        EXPECT_EQ(myQuarvelFrm->Label2->text(),
                  QStringLiteral("بروزرسانی ها در اطلاعات گزارش عملکرد ماهانه و صورتهای مالی میاندوره ای Tessavar من: 3 مورد"));
        EXPECT_EQ(myQuarvelFrm->mahane_changes, (QStringList{kB, kA}));
        EXPECT_EQ(myQuarvelFrm->fasli_changes, (QStringList{kB}));

        // Another range, reversed across the new year: only its reports.
        setRange(myRepChangesFrm, 1404, 1, 1, 1403, 12, 30);
        QTest::mouseClick(myRepChangesFrm->Label4, Qt::LeftButton);
        EXPECT_TRUE(myRepChangesFrm->isVisible());
        ASSERT_EQ(grid->rowCount(), 1);
        EXPECT_EQ(cell(grid, 0, 0), kE);
        EXPECT_EQ(cell(grid, 0, 3), QStringLiteral("1403/12/30 10:00:00"));
        EXPECT_EQ(myQuarvelFrm->Label2->text(),
                  QStringLiteral("بروزرسانی ها در اطلاعات گزارش عملکرد ماهانه و صورتهای مالی میاندوره ای Tessavar من: 1 مورد"));

        // A range without reports of the list: the titles alone, the label gone.
        setRange(myRepChangesFrm, 1388, 5, 20, 1388, 5, 25);
        QTest::mouseClick(myRepChangesFrm->Label4, Qt::LeftButton);
        EXPECT_EQ(grid->rowCount(), 0);
        EXPECT_TRUE(myQuarvelFrm->Label2->isHidden());
    });
    EXPECT_EQ(messages().count(), 0);

    // The search saved the list in its order, keeping the rest of the file.
    QStringList stored;
    ASSERT_TRUE(Basket::readIni(folder, &stored).ok);
    EXPECT_EQ(stored, (QStringList{kC, kB, QStringLiteral("آزگزارشنیست"), kA, kE}));
    const qui::IniFile ini(Basket::iniPath(folder));
    EXPECT_EQ(ini.value(QStringLiteral("other"), QStringLiteral("kept")), QStringLiteral("1"));
    EXPECT_FALSE(QFile::exists(Basket::iniPath(folder) + QStringLiteral(".new")));
}

TEST_F(WatchListReports, DoubleClickOpensTheClickedRowNotTheListsRow)
{
    // The list's current row is another company than the clicked report's.
    ASSERT_TRUE(basket().Locate(QStringLiteral("namad"), kC));
    HubWatch hub;
    whileOpen(myRepChangesFrm, [] { myQuarvelFrm->BitBtn4Click(); }, [&] {
        setRange(myRepChangesFrm, 1388, 5, 10, 1388, 5, 10);
        QTest::mouseClick(myRepChangesFrm->Label4, Qt::LeftButton);
        ASSERT_EQ(cell(myRepChangesFrm->AdvStringGrid1, 1, 0), kA);
        doubleClickRow(myRepChangesFrm->AdvStringGrid1, 1, 2);
        EXPECT_TRUE(hub.shown);
        EXPECT_EQ(hub.symbol, kA);
    });
}

TEST_F(WatchListReports, EmptyListOpensNoReportWindow)
{
    basket().EmptyDataSet();
    // Would the window open, this closes it from inside its modal loop.
    bool opened = false;
    QTimer guard;
    guard.setInterval(10);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (myRepChangesFrm->isVisible()) {
            opened = true;
            myRepChangesFrm->close();
        }
    });
    guard.start();
    myQuarvelFrm->BitBtn4Click();
    guard.stop();
    EXPECT_FALSE(opened);
}

} // namespace
