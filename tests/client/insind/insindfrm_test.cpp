// The trading-flow window against the real server, on trades written by the test.
#include "clienttestenv.h"

#include "client/company/insindfrm.h"
#include "client/company/propfrm.h"
#include "client/company/propqueries.h"
#include "client/company/proptradeflow.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/pdate.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

#include <optional>

namespace {

// One trading day of kSymbol; SetUpTestSuite binds these fields to the columns of a single trades
// row.
struct Day
{
    // Days back from today; datePer turns it into the Persian date string, and PersianToInt turns
    // that string into the row's integer date.
    int daysAgo;
    // nullopt writes NULL into both haghighi_net and hoghughi_net; a value is written as itself
    // and as its negation, so the two nets of a day always cancel.
    std::optional<qint64> haghighiNet;
    // Bound through :c to both closing_price and last_deal_price, which is why the grid sort on
    // last_deal_price further down sees these same numbers.
    qint64 closing;
    // An empty string is written as NULL, not as empty text, so day 5 has no adjusted price at
    // all.
    QString tclose;
    // Individual bought volume and buyers, sold volume and sellers.
    qint64 kharid, kharidTedad, forush, forushTedad;
};

// Oldest first. Day 4 has no individual net volume (not drawn, not in the
// ranges or the correlation, but its weights count); day 3 has no buyers.
const Day kDays[] = {
    {7, 100, 1000, QStringLiteral("900"), 5000, 10, 3000, 6},
    {6, -50, 1010, QStringLiteral("905"), 4000, 8, 2000, 4},
    {5, 200, 1050, QString(), 9000, 0, 100, 2},
    {4, std::nullopt, 1060, QStringLiteral("920"), 1000, 4, 1000, 4},
    {3, 30, 1040, QStringLiteral("930"), 9, 4, 5, 2},
    {2, -80, 1020, QStringLiteral("910"), 700, 7, 300, 3},
    {1, 120, 1100, QStringLiteral("950"), 100, 3, 200, 3},
};

// Noon of the local day daysAgo back, as the Persian date string the rows and the assertions both
// compare against.
QString datePer(int daysAgo)
{
    return GerToPersian(DateTimeFromQDateTime(QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(12, 0))));
}

class TradingFlows : public ::testing::Test
{
protected:
    // Runs once before the suite's tests, so every test reads the same rows and none may depend on
    // rows written by another test.
    static void SetUpTestSuite()
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        TestDatabase &db = env.database();
        for (const Day &d : kDays) {
            // Computed once per row so date_per and intDate always name the same day.
            const QString date = datePer(d.daysAgo);
            // Institutional volumes are written only for the two newest days; the others get NULL,
            // which leaves the bar series two valid days.
            ASSERT_TRUE(db.exec(
                QStringLiteral("insert into trades (namad, intDate, date_per, closing_price, last_deal_price, tclose, "
                               "haghighi_net, hoghughi_net, haghighi_kharid, haghighi_kharid_tedad, haghighi_forush, "
                               "haghighi_forush_tedad, hoghughi_kharid, hoghughi_kharid_tedad, hoghughi_forush, "
                               "hoghughi_forush_tedad) values (:n, :i, :d, :c, :c, :t, :h, :o, :k, :kt, :f, :ft, "
                               ":k2, :kt2, :f2, :ft2)"),
                {{QStringLiteral("n"), kSymbol},
                 {QStringLiteral("i"), PersianToInt(date)},
                 {QStringLiteral("d"), date},
                 {QStringLiteral("c"), d.closing},
                 {QStringLiteral("t"), d.tclose.isEmpty() ? QVariant() : QVariant(d.tclose)},
                 {QStringLiteral("h"), d.haghighiNet ? QVariant(*d.haghighiNet) : QVariant()},
                 {QStringLiteral("o"), d.haghighiNet ? QVariant(-*d.haghighiNet) : QVariant()},
                 {QStringLiteral("k"), d.kharid},
                 {QStringLiteral("kt"), d.kharidTedad},
                 {QStringLiteral("f"), d.forush},
                 {QStringLiteral("ft"), d.forushTedad},
                 // Institutions: two valid days only.
                 {QStringLiteral("k2"), d.daysAgo <= 2 ? QVariant(600) : QVariant()},
                 {QStringLiteral("kt2"), d.daysAgo <= 2 ? QVariant(3) : QVariant()},
                 {QStringLiteral("f2"), d.daysAgo <= 2 ? QVariant(50) : QVariant()},
                 {QStringLiteral("ft2"), d.daysAgo <= 2 ? QVariant(4) : QVariant()}}));
        }
        // A company whose price never moved in the year, and one whose last
        // trade is a month old.
        for (int ago : {3, 2, 1})
            ASSERT_TRUE(db.exec(QStringLiteral("insert into trades (namad, intDate, date_per, closing_price, tclose, "
                                               "haghighi_net, hoghughi_net) values (:n, :i, :d, 500, '500', :h, 0)"),
                                {{QStringLiteral("n"), kFlat},
                                 {QStringLiteral("i"), PersianToInt(datePer(ago))},
                                 {QStringLiteral("d"), datePer(ago)},
                                 {QStringLiteral("h"), ago * 10}}));
        // kQuiet's only trade is 30 days old: outside the week span but inside the month span, as
        // the test of an empty week relies on.
        ASSERT_TRUE(db.exec(QStringLiteral("insert into trades (namad, intDate, date_per, closing_price, haghighi_net, "
                                           "hoghughi_net) values (:n, :i, :d, 700, 5, -5)"),
                            {{QStringLiteral("n"), kQuiet},
                             {QStringLiteral("i"), PersianToInt(datePer(30))},
                             {QStringLiteral("d"), datePer(30)}}));
    }

    // The window is created on first use and then reused, so what it keeps between openings (the
    // span combo, the check boxes) carries from test to test unless a test puts it back.
    void SetUp() override
    {
        ClientTestEnv::instance().messages().clear();
        if (!InsIndFrm)
            InsIndFrm = new TInsIndFrm(mainFrm);
        w = InsIndFrm;
    }

    // Closing between tests lets the next open() show the window afresh.
    void TearDown() override { w->close(); }

    // What the hub does before it opens the window, then the opening.
    bool open(const QString &symbol)
    {
        mainFrm->namad_name = symbol;
        // The precompute the hub runs; when it fails the window is not shown and open() returns
        // false, which each test asserts against.
        if (!propFrm->tradingFlowPrecompute())
            return false;
        w->show();
        return true;
    }

    // The y of each point in series order, which for these charts is oldest first.
    static std::vector<double> ys(const qchart::Series *series)
    {
        std::vector<double> v;
        for (int i = 0; i < series->count(); ++i)
            v.push_back(series->y(i));
        return v;
    }

    static inline const QString kSymbol = QStringLiteral("جریانی");
    static inline const QString kFlat = QStringLiteral("ثابتی");
    static inline const QString kQuiet = QStringLiteral("آرامی");
    TInsIndFrm *w = nullptr;
};

} // namespace

// Worked from kDays without day 4, which has no net: 100 − 50 + 200 + 30 − 80 + 120 = 320; the
// year's closing prices run from 1000 to 1100, and day 4's 1060 lies inside that range anyway.
TEST_F(TradingFlows, TheYearsLinesAgainstPrice)
{
    ASSERT_TRUE(open(kSymbol));
    EXPECT_EQ(InsIndValues().sum_haghighi_net, 320);
    EXPECT_EQ(InsIndValues().max_p, 1100);
    EXPECT_EQ(InsIndValues().min_p, 1000);
    EXPECT_EQ(w->ComboBox3->currentIndex(), 4);
    EXPECT_EQ(w->Label1->text(), kSymbol);
    EXPECT_EQ(w->DBChart1->title(), QStringLiteral("سهامداران حقیقی و حقوقی ") + kSymbol);

    // Running individual totals; the institutional line mirrored inside 50..320.
    EXPECT_EQ(ys(w->LineSeries1), (std::vector<double>{100, 50, 250, 280, 200, 320}));
    // Each value is mirrored as 50 + 320 − v, so 100 gives 270 and 280 gives 90.
    EXPECT_EQ(ys(w->LineSeries2), (std::vector<double>{270, 320, 120, 90, 170, 50}));
    // Closing prices from the year's 1000..1100 onto 50..320.
    EXPECT_EQ(ys(w->LineSeries3), (std::vector<double>{50, 77, 185, 158, 104, 320}));
    // Adjusted prices from this span's 900..950; the day without one has no point.
    EXPECT_EQ(ys(w->LineSeries4), (std::vector<double>{50, 77, 212, 104, 320}));
    // Both price lines map onto the totals' 50..320 by 50 + (p − low) / (high − low) × 270:
    // adjusted 930 gives 50 + 30 / 50 × 270 = 212, and closing 1040 gives 50 + 40 / 100 × 270 =
    // 158.
    EXPECT_EQ(w->max_t_, 950);
    EXPECT_EQ(w->min_t_, 900);
    // There are six points for seven days, because the day without a net takes no place on the x
    // axis.
    ASSERT_EQ(w->LineSeries1->count(), 6);
    EXPECT_EQ(w->LineSeries1->axisLabel(0), datePer(7));
    // x carries the row's integer date; the axis label carries the Persian date string.
    EXPECT_EQ(w->LineSeries1->x(5), PersianToInt(datePer(1)));
    // Point labels are off on the first three lines when the window opens.
    for (const qchart::LineSeries *line : {w->LineSeries1, w->LineSeries2, w->LineSeries3})
        EXPECT_FALSE(line->labelsVisible());

    // 0.848 by python3's statistics.correlation on the six (price, total) pairs.
    EXPECT_EQ(w->Label7->text(), QStringLiteral("    ضریب همبستگی بین تغییرات حقیقی و قیمت سهام: 0.85 (نشان دهنده همبستگی قوی)"));
}

// Series4 is bought volume per individual buyer and Series5 is sold volume per seller. Day 5, with
// no buyers, is left out of both, but day 4, without a net, stays. Day 3 gives 9 / 4 = 2.25, shown
// as 2.3, and 5 / 2 = 2.5.
TEST_F(TradingFlows, OrderWeightsOfBothKindsOfHolder)
{
    ASSERT_TRUE(open(kSymbol));
    EXPECT_EQ(ys(w->Series4), (std::vector<double>{500, 500, 250, 2.3, 100, 33.3}));
    EXPECT_EQ(ys(w->Series5), (std::vector<double>{500, 500, 250, 2.5, 100, 66.7}));
    EXPECT_EQ(w->Series4->axisLabel(2), datePer(4));
    // Here x counts positions from 1 rather than carrying the date.
    EXPECT_EQ(w->Series4->x(0), 1);
    EXPECT_EQ(w->Series4->x(5), 6);
    // Institutions on their two valid days give 600 / 3 = 200 per buyer and 50 / 4 = 12.5 per
    // seller.
    EXPECT_EQ(ys(w->BarSeries1), (std::vector<double>{200, 200}));
    EXPECT_EQ(ys(w->BarSeries2), (std::vector<double>{12.5, 12.5}));
    // A point's label is its value with one decimal.
    EXPECT_EQ(w->Series4->labelText(3), QStringLiteral("2.3"));
}

// kFlat's nets are 30, 20 and 10 from oldest to newest, so its running totals are 30, 50 and 60,
// and every closing price is 500.
TEST_F(TradingFlows, AFlatYearDrawsThePriceAtTheMiddle)
{
    ASSERT_TRUE(open(kFlat));
    // With equal bounds there is no range to scale the price onto, so the window places it at the
    // middle of the totals instead.
    EXPECT_EQ(InsIndValues().max_p, InsIndValues().min_p);
    // Totals 30, 50, 60: the flat prices stand at (30 + 60) / 2.
    EXPECT_EQ(ys(w->LineSeries1), (std::vector<double>{30, 50, 60}));
    EXPECT_EQ(ys(w->LineSeries3), (std::vector<double>{45, 45, 45}));
    EXPECT_EQ(ys(w->LineSeries4), (std::vector<double>{45, 45, 45}));
    // A price that never moves does not vary: r is 0.
    EXPECT_TRUE(w->Label7->text().endsWith(QStringLiteral(": 0 (نشان دهنده همبستگی ضعیف)"))) << w->Label7->text().toStdString();
}

// kSymbol is opened first so the charts and Label7 hold values that the empty reload must remove.
TEST_F(TradingFlows, AWeekWithoutTradesLeavesEmptyChartsAndNoOldValues)
{
    ASSERT_TRUE(open(kSymbol));
    ASSERT_FALSE(w->Label7->text().isEmpty());
    mainFrm->namad_name = kQuiet;
    ClientTestEnv::instance().messages().clear();
    // ComboBox3Change is called directly to reload for the week span, since setCurrentIndex alone
    // is not relied on to do it.
    w->ComboBox3->setCurrentIndex(0);
    w->ComboBox3Change();
    EXPECT_EQ(ClientTestEnv::instance().messages().last().text,
              QStringLiteral("اطلاعاتی از معاملات  این شرکت در بازه زمانی مورد نظر موجود نیست.   "));
    // An empty span reports a message but leaves the window open.
    EXPECT_TRUE(w->isVisible());
    for (const qchart::Series *series : {static_cast<qchart::Series *>(w->LineSeries1), static_cast<qchart::Series *>(w->LineSeries4),
                                         static_cast<qchart::Series *>(w->Series4), static_cast<qchart::Series *>(w->BarSeries2)})
        EXPECT_EQ(series->count(), 0);
    EXPECT_TRUE(w->Label7->text().isEmpty());
    // The month span finds the quiet company's trade.
    w->ComboBox3->setCurrentIndex(2);
    w->ComboBox3Change();
    EXPECT_EQ(w->LineSeries1->count(), 1);
}

// LineSeries3 starts hidden and the legend starts as check boxes. Turning off the individual and
// institutional lines leaves only LineSeries4 showing, and the legend hides. Showing the closing
// line brings the check boxes back, and they stay after boxes 2, 3 and 4 are all flipped again.
TEST_F(TradingFlows, SeriesBoxesAndTheLegend)
{
    ASSERT_TRUE(open(kSymbol));
    EXPECT_FALSE(w->LineSeries3->isVisible());
    EXPECT_EQ(w->DBChart1->legendMode(), qchart::Chart::Legend::CheckBoxes);
    // Each click toggles one box through its own handler.
    for (QCheckBox *box : {w->CheckBox2, w->CheckBox3})
        QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(w->LineSeries1->isVisible());
    EXPECT_FALSE(w->LineSeries2->isVisible());
    EXPECT_TRUE(w->LineSeries4->isVisible());
    EXPECT_EQ(w->DBChart1->legendMode(), qchart::Chart::Legend::Hidden);
    QTest::mouseClick(w->CheckBox4, Qt::LeftButton);
    EXPECT_TRUE(w->LineSeries3->isVisible());
    EXPECT_EQ(w->DBChart1->legendMode(), qchart::Chart::Legend::CheckBoxes);
    for (QCheckBox *box : {w->CheckBox2, w->CheckBox3, w->CheckBox4})
        QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(w->DBChart1->legendMode(), qchart::Chart::Legend::CheckBoxes);
}

// The grid is a view over DmServer's shared Trade2ClientDataSet, so any sort it sets is seen by
// every other user of that dataset until the window undoes it.
TEST_F(TradingFlows, GridSortAndTheSharedDatasetsOrder)
{
    ASSERT_TRUE(open(kSymbol));
    EXPECT_FALSE(w->DBGrid1->isVisible());
    QTest::mouseClick(w->CheckBox5, Qt::LeftButton);
    EXPECT_TRUE(w->DBGrid1->isVisible());
    qdata::DataSet &trades = DmServer->Trade2ClientDataSet;
    EXPECT_EQ(w->gridModel()->dataSet(), &trades);
    // Title 1 sorts by last_deal_price. The seven prices ascend 1000, 1010, 1020, 1040, 1050,
    // 1060, 1100, so record 5, counted from 1, is 1050.
    w->DBGrid1TitleClick(1);
    trades.First();
    EXPECT_EQ(trades.FieldByName(u"last_deal_price")->AsLargeInt(), 1000);
    trades.Last();
    EXPECT_EQ(trades.FieldByName(u"last_deal_price")->AsLargeInt(), 1100);
    trades.SetRecNo(5);
    EXPECT_EQ(trades.FieldByName(u"last_deal_price")->AsLargeInt(), 1050);
    w->DBGrid1TitleClick(2);   // other titles do nothing
    EXPECT_EQ(trades.IndexFieldNames(), QStringLiteral("last_deal_price"));
    // Esc closes the window and drops the index, which returns the dataset to the server's order,
    // oldest day first.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(trades.IndexFieldNames().isEmpty());
    trades.First();
    EXPECT_EQ(trades.FieldByName(u"date_per")->AsString(), datePer(7));
    // The box is unchecked again because the reused window keeps it, and the next test expects the
    // grid hidden.
    QTest::mouseClick(w->CheckBox5, Qt::LeftButton);
}

// activeChart follows the current page of PageControl1: page 0 gives DBChart1 and page 2 gives
// DBChart3.
TEST_F(TradingFlows, ThePageDecidesTheChartOfTheTools)
{
    ASSERT_TRUE(open(kSymbol));
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
    EXPECT_EQ(w->activeChart(), w->DBChart1);
    w->PageControl1->setCurrentIndex(2);
    EXPECT_EQ(w->activeChart(), w->DBChart3);
    const QString file = ClientTestEnv::instance().tempDir() + QStringLiteral("/flows.png");
    // The file dialog is replaced by a fixed name.
    w->pictureFileChooser = [&] { return file; };
    w->Button1Click();
    // The chooser answers with a .png name, yet the saved picture is read back from the .jpg name
    // of the same base, at the size of the chart on the current page.
    QImage saved(ClientTestEnv::instance().tempDir() + QStringLiteral("/flows.jpg"));
    EXPECT_EQ(saved.size(), w->DBChart3->size());
    // Reopening starts again on the first page.
    w->close();
    ASSERT_TRUE(open(kSymbol));
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
}
