// The chart-kind dialog and the price chart window against the real server,
// on trades written by the test, opened as the hub opens them.
#include "clienttestenv.h"

#include "client/company/charttypefrm.h"
#include "client/company/chartviewerstart.h"
#include "client/company/oneviewfrm.h"
#include "client/company/propfrm.h"
#include "client/company/tsechartfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/startfrm.h"
#include "common/pdate.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/hotspot.h"
#include "platform/ui/waitbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

// Rows 0, 1, 3, 6, 7 and 800 days back, with closing 100 + d and adjusted 90 + d.
const QString kFew = QStringLiteral("خطآ");        // five rows in eight days, one older than two years
// Closing 2000 + d and adjusted 1900 + d, for d from 0 to 59.
const QString kDaily = QStringLiteral("خطب");      // sixty days in a row
// Days 1 and 2 store NULL and an empty string as tclose.
const QString kAdjusted = QStringLiteral("خطج");   // two days without an adjusted price
const QString kNone = QStringLiteral("خطد");       // no trades
// The same rows as kAdjusted; one test rewrites its day 0 on the server.
const QString kSwitch = QStringLiteral("خطه");     // as kAdjusted; its newest row changes on the server

QDate today()
{
    return QDate::currentDate();
}

// Noon of the given day as a Persian date string.
QString datePer(const QDate &day)
{
    return GerToPersian(DateTimeFromQDateTime(QDateTime(day, QTime(12, 0))));
}

QString datePer(int daysAgo)
{
    return datePer(today().addDays(-daysAgo));
}

// One drawn point in the form the tests compare.
struct Point
{
    double x;
    double y;   // -1: no price
    QString label;
    bool operator==(const Point &) const = default;
};

// gtest prints a Point with this in failure messages.
void PrintTo(const Point &p, std::ostream *os)
{
    *os << "(" << p.x << ", " << p.y << ", " << p.label.toStdString() << ")";
}

// A place without a value becomes y −1, which matches the Point convention.
std::vector<Point> points(const qchart::Series *s)
{
    std::vector<Point> out;
    for (int i = 0; i < s->count(); ++i)
        out.push_back({s->x(i), s->hasValue(i) ? s->y(i) : -1, s->axisLabel(i)});
    return out;
}

class PriceChart : public ::testing::Test
{
protected:
    // Written once for the suite. kAdjusted and kSwitch get the five rows d = 0..4 with closing
    // 600 + d and the adjusted value at the same index of the array, so day 0 is 510.5 and day 4
    // is 540.
    static void SetUpTestSuite()
    {
        TestDatabase &db = ClientTestEnv::instance().database();
        auto insert = [&db](const QString &symbol, int daysAgo, qint64 closing, const QVariant &tclose) {
            ASSERT_TRUE(db.exec(QStringLiteral("insert into trades (namad, intDate, date_per, closing_price, tclose) "
                                               "values (:n, :i, :d, :c, :t)"),
                                {{QStringLiteral("n"), symbol},
                                 {QStringLiteral("i"), PersianToInt(datePer(daysAgo))},
                                 {QStringLiteral("d"), datePer(daysAgo)},
                                 {QStringLiteral("c"), closing},
                                 {QStringLiteral("t"), tclose}}));
        };
        for (int d : {0, 1, 3, 6, 7, 800})
            insert(kFew, d, 100 + d, QString::number(90 + d));
        for (int d = 0; d < 60; ++d)
            insert(kDaily, d, 2000 + d, QString::number(1900 + d));
        const QVariant adjusted[] = {QStringLiteral("510.5"), QVariant(), QString(), QStringLiteral("530"),
                                     QStringLiteral("540")};
        for (int d = 0; d < 5; ++d) {
            insert(kAdjusted, d, 600 + d, adjusted[d]);
            insert(kSwitch, d, 600 + d, adjusted[d]);
        }
    }

    // The program makes the three windows and the tests reuse them. The program's now,
    // startFrm->interntetTime, is saved and set to noon today so every span is measured from a
    // known time.
    void SetUp() override
    {
        ClientTestEnv::instance().messages().clear();
        ASSERT_NE(tseChartFrm, nullptr) << "the program creates the price chart window";
        ASSERT_NE(chartTypeFrm, nullptr) << "the program creates the chart-kind dialog";
        ASSERT_NE(oneViewFrm, nullptr) << "the program creates the opener";
        w = tseChartFrm;
        savedNow = startFrm->interntetTime;
        setNow(today(), 0.5);
    }

    // Restores the program's now, the dialog's kind and the marks box, calling the box's handler
    // so the marks follow it, and then closes the window.
    void TearDown() override
    {
        startFrm->interntetTime = savedNow;
        chartTypeFrm->ComboBox2->setCurrentIndex(0);
        w->CheckBox1->setChecked(false);
        w->CheckBox1Click();
        w->close();
    }

    // Midnight of day plus a fraction of a day, in the same units as the program's now.
    static void setNow(const QDate &day, double fraction)
    {
        startFrm->interntetTime = DateTimeFromQDateTime(QDateTime(day, QTime(0, 0))) + fraction;
    }

    // What the hub does for the line chart: the opener's exec. `whileShown`
    // runs once the window is up; the window then closes through `close`.
    int openAsTheHubDoes(const QString &symbol, int dialogKind, const std::function<void()> &whileShown = {},
                         const std::function<void()> &close = {})
    {
        // The opener's exec is modal, so the window can only be inspected from inside its event
        // loop, which the watcher timer does.
        mainFrm->namad_name = symbol;
        chartTypeFrm->ComboBox2->setCurrentIndex(dialogKind);
        bool ran = false;
        QTimer watcher;
        watcher.setInterval(5);
        // The timer polls every 5 ms. `ran` stops a second run while the window is still closing,
        // and each run ends by closing the window so exec returns.
        QObject::connect(&watcher, &QTimer::timeout, [&] {
            if (!w->isVisible() || ran)
                return;
            ran = true;
            // Read while the window is up, since after closing it would tell nothing.
            shownMaximised = w->isMaximized();
            if (whileShown)
                whileShown();
            if (close)
                close();
            else
                w->close();
        });
        watcher.start();
        // Blocks until the window closes; the result lets tests check how it closed.
        const int result = oneViewFrm->exec();
        EXPECT_TRUE(ran) << "the price chart window showed";
        return result;
    }

    TtseChartFrm *w = nullptr;
    double savedNow = 0;
    bool shownMaximised = false;
};

} // namespace

TEST_F(PriceChart, FewRowsTheWeekKeepsOnlyDaysAfterItsBound)
{
    // 168 hours back from any time of the day is the same date.
    for (double fraction : {0.0005, 0.5, 0.9995}) {
        SCOPED_TRACE(fraction);
        setNow(today(), fraction);
        // The week's bound is the date seven days back. Day 7 is not strictly newer than it, so
        // the week keeps x 2..5 of the same five-row window.
        openAsTheHubDoes(kFew, 0);
        // Five rows in the last two years; the week looks at all of them and
        // keeps the six days before today and today: not the day 168 hours back.
        EXPECT_EQ(points(w->Series1), (std::vector<Point>{{2, 106, datePer(6)}, {3, 103, datePer(3)},
                                                           {4, 101, datePer(1)}, {5, 100, datePer(0)}}));
        // The month, three-month, six-month and year series each keep all five rows, with x
        // running from 1; the 800-day row is in none of them.
        const std::vector<Point> all = {{1, 107, datePer(7)}, {2, 106, datePer(6)}, {3, 103, datePer(3)},
                                        {4, 101, datePer(1)}, {5, 100, datePer(0)}};
        for (qchart::LineSeries *s : {w->Series2, w->Series3, w->Series4, w->Series5})
            EXPECT_EQ(points(s), all);
    }
    // The table holds the five rows, newest first.
    EXPECT_EQ(w->gridModel()->rowCount(), 5);
    EXPECT_EQ(w->gridModel()->index(0, 0).data().toString(), datePer(0));
    EXPECT_EQ(w->Label1->text(), kFew);
    EXPECT_TRUE(shownMaximised);
    // The window opens on TabSheet5 with the table box unchecked and the table hidden.
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet5);
    EXPECT_EQ(w->PageControl1->tabText(0), QStringLiteral("هفتگی"));
    EXPECT_FALSE(w->CheckBox4->isChecked());
    EXPECT_TRUE(w->PageControl2->isHidden());
    // No chart has a title, and all share the same left axis title.
    for (qchart::Chart *c : w->charts()) {
        EXPECT_TRUE(c->title().isEmpty());
        EXPECT_EQ(c->leftAxisTitle(), QStringLiteral("قیمت - ریال"));
    }
    EXPECT_EQ(w->DBChart5->bottomAxisLabels().first(), datePer(7));
    // A normal opening shows no message and leaves no wait box.
    EXPECT_TRUE(ClientTestEnv::instance().messages().texts().isEmpty());
    EXPECT_EQ(qui::activeHandle(), nullptr);
}

TEST_F(PriceChart, TheCapLimitsTheWalkWhenNowIsBehindTheRows)
{
    // The program's now stands ten days back: rows of the last ten days are
    // newer than every bound, so the week's seven rows are its newest seven.
    const QDate now = today().addDays(-10);
    // Now is noon ten days back, while the rows run from 0 to 59 days back.
    setNow(now, 0.5);
    openAsTheHubDoes(kDaily, 0);
    std::vector<Point> week;
    // The seven newest rows are days 6 down to 0: x is k for day 7 − k, with closing 2000 + day.
    for (int k = 1; k <= 7; ++k)
        week.push_back({double(k), double(2000 + 7 - k), datePer(7 - k)});
    EXPECT_EQ(points(w->Series1), week);
    // The month looks at its cap of 50 newest rows and keeps those after the
    // same day a month before now.
    const qint64 monthBound = PersianToInt(datePer(now.addMonths(-1)));
    std::vector<Point> month;
    // Over days 49..0, x is 50 − d, so day 49 is x 1 and day 0 is x 50; only the days after the
    // bound are kept.
    for (int d = 49; d >= 0; --d) {
        if (PersianToInt(datePer(d)) > monthBound)
            month.push_back({double(50 - d), double(2000 + d), datePer(d)});
    }
    // About 40 of the 50 rows fall after one month back, and month lengths decide the exact count;
    // these bounds check the expected list itself.
    ASSERT_GT(month.size(), 35u);
    ASSERT_LT(month.size(), 45u);
    EXPECT_EQ(points(w->Series2), month);
    // Three months back from now reach past the sixty rows.
    EXPECT_EQ(w->Series3->count(), 60);
    // Its first point is the oldest row, 59 days back.
    EXPECT_EQ(w->Series3->axisLabel(0), datePer(59));
}

// Kind 1 is adjusted, so Series5 draws tclose. Days 1 and 2 take an x with no value and no label,
// so their dates are missing from the bottom axis.
TEST_F(PriceChart, DaysWithoutAnAdjustedPriceAreEmptyPlacesButStayInTheTable)
{
    openAsTheHubDoes(kAdjusted, 1);
    EXPECT_EQ(w->ComboBox2->currentIndex(), 1);
    EXPECT_EQ(points(w->Series5), (std::vector<Point>{{1, 540, datePer(4)}, {2, 530, datePer(3)}, {3, -1, QString()},
                                                       {4, -1, QString()}, {5, 510.5, datePer(0)}}));
    const QStringList labels = w->DBChart5->bottomAxisLabels();
    EXPECT_FALSE(labels.contains(datePer(1)));
    EXPECT_FALSE(labels.contains(datePer(2)));
    EXPECT_TRUE(labels.contains(datePer(0)));
    // The table lists every row, newest first, with its adjusted price as stored.
    ASSERT_EQ(w->gridModel()->rowCount(), 5);
    const QStringList tclose = {QStringLiteral("510.5"), QString(), QString(), QStringLiteral("530"),
                                QStringLiteral("540")};
    // Column 0 is the date, 1 the closing price and 2 the tclose as stored; row r is r days back.
    for (int r = 0; r < 5; ++r) {
        EXPECT_EQ(w->gridModel()->index(r, 0).data().toString(), datePer(r));
        EXPECT_EQ(w->gridModel()->index(r, 1).data().toString(), QString::number(600 + r));
        EXPECT_EQ(w->gridModel()->index(r, 2).data().toString(), tclose[r]);
    }
    EXPECT_EQ(w->gridModel()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("قیمت تعدیل شده"));
}

// The window's own kind combo rebuilds from the rows already loaded, while each opening takes the
// dialog's kind and reads the server again.
TEST_F(PriceChart, TheWindowsKindRebuildsFromTheLoadedRowsAndTheDialogsKindWinsAtTheNextOpening)
{
    TestDatabase &db = ClientTestEnv::instance().database();
    openAsTheHubDoes(kSwitch, 0, [&] {
        EXPECT_EQ(w->Series5->y(4), 600);
        // Turns the marks on; TearDown turns them off.
        QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
        // The server's row changes; a change of kind in the window does not ask again.
        db.exec(QStringLiteral("update trades set tclose = '777' where namad = :n and intDate = :i"),
                {{QStringLiteral("n"), kSwitch}, {QStringLiteral("i"), PersianToInt(datePer(0))}});
        w->ComboBox2->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, the signal the window reacts to, so the signal
        // is emitted by hand with the same index.
        Q_EMIT w->ComboBox2->activated(1);
    });
    // Day 0 still shows its old 510.5, not the 777 written meanwhile.
    EXPECT_EQ(points(w->Series5).back(), (Point{5, 510.5, datePer(0)}));
    for (qchart::LineSeries *s : w->series())
        EXPECT_TRUE(s->labelsVisible()) << "the marks keep the box's state";
    EXPECT_FALSE(w->DBChart5->drawnLabels().isEmpty());

    // The dialog still says unadjusted: the next opening draws closing prices.
    openAsTheHubDoes(kSwitch, 0);
    // At opening, the window's combo follows the dialog again.
    EXPECT_EQ(w->ComboBox2->currentIndex(), 0);
    EXPECT_EQ(points(w->Series5).back(), (Point{5, 600, datePer(0)}));
    // Each opening reads the server again.
    openAsTheHubDoes(kSwitch, 1);
    EXPECT_EQ(points(w->Series5).back(), (Point{5, 777, datePer(0)}));
}

TEST_F(PriceChart, NoRowsDrawNothing)
{
    // kFew is opened first so there are points for the empty symbol to clear.
    openAsTheHubDoes(kFew, 0);
    ASSERT_GT(w->Series5->count(), 0);
    openAsTheHubDoes(kNone, 1);
    for (qchart::LineSeries *s : w->series())
        EXPECT_EQ(s->count(), 0);
    EXPECT_EQ(w->gridModel()->rowCount(), 0);
    EXPECT_TRUE(w->DBChart5->bottomAxisLabels().isEmpty());
    EXPECT_TRUE(ClientTestEnv::instance().messages().texts().isEmpty());
    // Even with nothing to draw, the chart still renders a picture.
    EXPECT_FALSE(w->DBChart5->picture().isNull());
}

TEST_F(PriceChart, TableBoxCloseSpotAndEsc)
{
    // The table box toggles PageControl2 and ends checked after three clicks. Esc on the chart
    // then closes the window, and exec returns Rejected.
    const int byEsc = openAsTheHubDoes(kFew, 0, [&] {
        QTest::mouseClick(w->CheckBox4, Qt::LeftButton);
        EXPECT_TRUE(w->PageControl2->isVisible());
        QTest::mouseClick(w->CheckBox4, Qt::LeftButton);
        EXPECT_FALSE(w->PageControl2->isVisible());
        QTest::mouseClick(w->CheckBox4, Qt::LeftButton);
    }, [&] { QTest::keyClick(w->DBChart1, Qt::Key_Escape); });
    EXPECT_EQ(byEsc, QDialog::Rejected);
    EXPECT_FALSE(w->isVisible());
    // The next opening hides the table again.
    openAsTheHubDoes(kFew, 0, [&] { EXPECT_FALSE(w->PageControl2->isVisible()); },
                     [&] { QTest::mouseClick(w->Label5, Qt::LeftButton); });
    // Clicking Label5 also closes the window, and the table was hidden at this opening although
    // the box was left checked.
    EXPECT_FALSE(w->isVisible());
}

// ---------------------------------------------------------------- the dialog

TEST_F(PriceChart, TheDialogsButtonsGiveItsTwoResultsAndEscLeavesItOpen)
{
    // The dialog starts at the year span and the unadjusted kind.
    TchartTypeFrm *d = chartTypeFrm;
    EXPECT_EQ(d->size(), QSize(500, 238));
    EXPECT_EQ(d->ComboBox1->currentText(), QStringLiteral("یک ساله"));
    EXPECT_EQ(d->ComboBox1->itemText(0), QStringLiteral("یک  هفته"));
    EXPECT_EQ(d->ComboBox2->currentText(), QStringLiteral("تعدیل نشده"));
    const struct
    {
        const char *what;
        std::function<void()> act;
        int result;
    } cases[] = {
        {"line chart", [d] { QTest::mouseClick(d->Label1, Qt::LeftButton); }, TchartTypeFrm::LineChart},
        {"candlestick", [d] { QTest::mouseClick(d->Label8, Qt::LeftButton); }, TchartTypeFrm::Candlestick},
        {"close box", [d] { d->close(); }, QDialog::Rejected},
        {"Esc, then the close box",
         [d] {
             QTest::keyClick(d, Qt::Key_Escape);
             QTest::keyClick(d->ComboBox2, Qt::Key_Escape);
             EXPECT_TRUE(d->isVisible()) << "Esc does not close the dialog";
             d->close();
         },
         QDialog::Rejected},
    };
    for (const auto &c : cases) {
        // A zero-delay timer runs the action once exec's loop has started.
        QTimer::singleShot(0, d, c.act);
        EXPECT_EQ(d->exec(), c.result) << c.what;
        EXPECT_FALSE(d->isVisible()) << c.what;
    }
    // The dialog's results equal the hub's chart kind values, so propFrm can use them directly.
    EXPECT_EQ(TchartTypeFrm::LineChart, TpropFrm::ChartKindPriceChart);
    EXPECT_EQ(TchartTypeFrm::Candlestick, TpropFrm::ChartKindWebPage);
}

// Button4Click runs the dialog. The watcher answers it with Label1, the line chart, and then reads
// and closes the price window once it shows.
TEST_F(PriceChart, TheHubsPriceHotSpotOpensTheLineChartsOfTheChosenKind)
{
    mainFrm->namad_name = kAdjusted;
    // The dialog's adjusted kind reaches the window, so day 4 draws 540, its tclose.
    chartTypeFrm->ComboBox2->setCurrentIndex(1);
    std::vector<Point> drawn;
    bool dialogAnswered = false;
    QTimer watcher;
    watcher.setInterval(5);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (chartTypeFrm->isVisible() && !dialogAnswered) {
            dialogAnswered = true;
            QTest::mouseClick(chartTypeFrm->Label1, Qt::LeftButton);
        } else if (w->isVisible()) {
            drawn = points(w->Series5);
            w->close();
        }
    });
    watcher.start();
    propFrm->Button4Click();
    // The timer is stopped before the locals it captures go out of scope.
    watcher.stop();
    EXPECT_TRUE(dialogAnswered);
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn.front(), (Point{1, 540, datePer(4)}));
}

TEST_F(PriceChart, TheCandlestickChoiceStartsTheChartViewerWithTheDialogsSpanAndKind)
{
    mainFrm->namad_name = kAdjusted;
    QList<QStringList> started;
    // The starter is swapped for one that records its arguments and reports success, so no
    // external viewer starts.
    ChartViewerStart::setStarter([&started](const QString &, const QStringList &args) {
        started.append(args);
        return true;
    });
    const struct
    {
        int span;
        int kind;
        const char *days;
        const char *real;
    } cases[] = {{2, 0, "90", "real"}, {0, 1, "7", ""}, {4, 0, "360", "real"}};
    // The span index maps to days as 2 → 90, 0 → 7 and 4 → 360; kind 0 passes "real" and kind 1
    // passes an empty argument.
    for (const auto &c : cases) {
        chartTypeFrm->ComboBox1->setCurrentIndex(c.span);
        chartTypeFrm->ComboBox2->setCurrentIndex(c.kind);
        QTimer::singleShot(0, chartTypeFrm, [] { QTest::mouseClick(chartTypeFrm->Label8, Qt::LeftButton); });
        propFrm->Button4Click();
        EXPECT_FALSE(w->isVisible()) << "the line charts stay closed";
    }
    // Drops the recording starter and puts the dialog's span back at index 4, the 360-day span
    // above.
    ChartViewerStart::setStarter({});
    chartTypeFrm->ComboBox1->setCurrentIndex(4);
    ASSERT_EQ(started.size(), 3);
    for (size_t i = 0; i < 3; ++i) {
        const QStringList &args = started[qsizetype(i)];
        ASSERT_EQ(args.size(), 7) << i;
        EXPECT_EQ(args[0], kAdjusted) << i;
        EXPECT_EQ(args[1], QString::fromUtf8(cases[i].days)) << i;
        EXPECT_EQ(args[2], QStringLiteral("no_url")) << i;
        EXPECT_EQ(args[3], QStringLiteral("offline")) << i;
        // The viewer gets the same database host that the client uses.
        EXPECT_EQ(args[4], DmServer->SQLConnection.hostName()) << i;
        EXPECT_EQ(args[5], QStringLiteral("Internet")) << i;
        EXPECT_EQ(args[6], QString::fromUtf8(cases[i].real)) << i;
    }
    EXPECT_TRUE(ClientTestEnv::instance().messages().texts().isEmpty());
}
