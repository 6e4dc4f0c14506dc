// The comparison charts against the real server, on trades, quarterly
// reports and index values written by the test (the demo's own rows of the
// three market indices are replaced).
#include "clienttestenv.h"

#include "client/company/ttmpricefrm.h"
#include "client/core/chainopen.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/errors.h"
#include "common/pdate.h"
#include "common/statements.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/waitbox.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

namespace {

// The seven test symbols each isolate one case. Each row, report and index value is placed a whole
// number of days back from today, so the one-year span and its bound at 365 days stay fixed
// relative to the rows on every run.
const QString kMain = QStringLiteral("سنجشآ");        // every series; its industry has index values
const QString kSecondary = QStringLiteral("سنجشب");   // secondary market, industry "-"
const QString kFlat = QStringLiteral("سنجشج");        // P/E, P/S and profit that never change
const QString kSame = QStringLiteral("سنجشد");        // one closing price all year
const QString kLong = QStringLiteral("سنجشه");        // 350 adjusted prices in two years
const QString kBroken = QStringLiteral("سنجشو");      // a P/E that is no number
const QString kQuiet = QStringLiteral("سنجشز");       // no trades
const QString kIndustry = QStringLiteral("صنعت سنجش");

QString datePer(int daysAgo)
{
    // The day is built at noon of the local date and converted to a Persian date string. The same
    // string goes into date_per and into the points' expected axis labels, so the two always
    // agree.
    return GerToPersian(DateTimeFromQDateTime(QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(12, 0))));
}

// Day numbers as the window counts them: today's, minus whole days.
qint64 dayNumber(int daysAgo)
{
    // This assumes Persian day numbers are consecutive integers. With that, 10 days ago is today's
    // number minus 10, the same value that is written to intDate.
    return PersianToInt(datePer(0)) - daysAgo;
}

// One row of the trades table. A null QVariant for tclose, pe or ps inserts a null. A string
// inserts that exact text, so empty, "inf" and non-numeric cases reach the window as stored.
struct Trade
{
    // A pointer to one of the symbol constants above, so the brace lists can name them without
    // copying.
    const QString *symbol;
    int daysAgo;
    qint64 closing;
    QVariant tclose, pe, ps;
    // Written as haghighi_net. Its negation is written as hoghughi_net, and the running-sum test
    // adds these values up.
    qint64 haghighi;
};

// Compared with the defaulted ==, so x and y must match exactly. The expected y values are whole
// numbers, such as 1333 for a mapped P/E.
struct Point
{
    double x;
    double y;
    QString label;
    bool operator==(const Point &) const = default;
};

void PrintTo(const Point &p, std::ostream *os)
{
    *os << "(" << p.x << ", " << p.y << ", " << p.label.toStdString() << ")";
}

// Reads every point of a series in order, with its x, y and axis label, so a whole series can be
// compared with one EXPECT_EQ.
std::vector<Point> points(const qchart::Series *s)
{
    std::vector<Point> out;
    for (int i = 0; i < s->count(); ++i)
        out.push_back({s->x(i), s->y(i), s->axisLabel(i)});
    return out;
}

Point at(int daysAgo, double y)
{
    // x is the day number and the label is the Persian date of that day. Only y differs between
    // series at the same date.
    return {double(dayNumber(daysAgo)), y, datePer(daysAgo)};
}

QVariant text(const char *t)
{
    // A null pointer gives a null QVariant, which stores SQL null. "" gives an empty string. Cases
    // rely on telling these two apart.
    return t ? QVariant(QString::fromUtf8(t)) : QVariant();
}

class Comparison : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // The rows are written once for the whole suite and shared by every test. Each test only
        // reads them.
        TestDatabase &db = ClientTestEnv::instance().database();
        // kMain has closing prices 1000..2000 inside the span. Its 365-day row carries 9999 and
        // 5000. The fact that max_p stays 2000 shows that the bound row is left out.
        QList<Trade> trades = {
            // On the bound: in no series and in no range.
            {&kMain, 365, 9999, text("5000"), text("99"), text("99"), 0},
            {&kMain, 300, 1000, text("900"), text("0"), text("inf"), 10},
            {&kMain, 200, 2000, text(nullptr), text("5"), text("0"), -4},
            {&kMain, 150, 1800, text(""), text(""), text(""), 6},
            {&kMain, 100, 1500, text("950.5"), text("10"), text("2"), 3},
            {&kMain, 10, 1200, text("1000"), text("15"), text("4"), 1},
            {&kSecondary, 300, 400, text("40"), text("1"), text("1"), 0},
            {&kSecondary, 10, 600, text("60"), text("2"), text("2"), 0},
            {&kFlat, 300, 1000, text(nullptr), text("7"), text("3"), 0},
            {&kFlat, 10, 3000, text("55"), text("7"), text("3"), 0},
            {&kSame, 300, 800, text("10"), text("1"), text(nullptr), 0},
            {&kSame, 10, 800, text("20"), text("2"), text(nullptr), 0},
            {&kBroken, 10, 500, text("50"), text("abc"), text("1"), 0},
        };
        // kLong gets 350 rows, on even days 0..698. Days divisible by 4 have a ".5" adjusted
        // price: for example, day 4 stores "5004.5" and day 2 stores "5002".
        for (int d = 0; d < 700; d += 2) {
            // Holds each formatted number. text() converts the bytes to a QString at once, so the
            // stored rows take their value from the list's last element.
            static QList<QByteArray> prices;
            prices.append(QByteArray::number(5000 + d) + (d % 4 == 0 ? ".5" : ""));
            trades.append({&kLong, d, 5000 + d, text(prices.last().constData()), text("3"), text("1"), 0});
        }
        for (const Trade &t : trades) {
            ASSERT_TRUE(db.exec(QStringLiteral("insert into trades (namad, intDate, date_per, closing_price, tclose, PE, "
                                               "PS, haghighi_net, hoghughi_net) values (:n, :i, :d, :c, :t, :pe, :ps, "
                                               ":h, :o)"),
                                {{QStringLiteral("n"), *t.symbol},
                                 {QStringLiteral("i"), dayNumber(t.daysAgo)},
                                 {QStringLiteral("d"), datePer(t.daysAgo)},
                                 {QStringLiteral("c"), t.closing},
                                 {QStringLiteral("t"), t.tclose},
                                 {QStringLiteral("pe"), t.pe},
                                 {QStringLiteral("ps"), t.ps},
                                 {QStringLiteral("h"), t.haghighi},
                                 {QStringLiteral("o"), -t.haghighi}}));
        }

        // Quarterly reports for the profit series. end_to_dateInt places each report on its day,
        // and a TTM string or publication date may be empty.
        const struct
        {
            const QString *symbol;
            int year, period, daysAgo;
            const char *ttm;
            const char *published;
        } reports[] = {
            {&kMain, 1390, 1, 500, "-5000", "1390/05/01"},   // ends before the bound
            {&kMain, 1390, 2, 250, "100", "1390/08/01"},
            {&kMain, 1390, 3, 160, "300", "1390/11/01"},
            {&kMain, 1390, 4, 70, "200", "1391/02/01"},
            {&kMain, 1391, 1, 50, "9999", ""},               // not published
            {&kMain, 1391, 2, 40, "", "1391/08/01"},         // no TTM
            {&kFlat, 1390, 1, 100, "500", "1390/05/01"},     // one report in the year
        };
        // The kMain TTMs that are drawn are 100, 300 and 200, mapped onto 1000..2000. The -5000
        // report before the bound, the unpublished 9999 report and the empty one must not widen
        // that range.
        for (const auto &r : reports) {
            ASSERT_TRUE(db.exec(QStringLiteral("insert into season (namad, year, period, TTM, pub_date_per, end_to_date, "
                                               "end_to_dateInt) values (:n, :y, :p, :t, :pub, :d, :i)"),
                                {{QStringLiteral("n"), *r.symbol},
                                 {QStringLiteral("y"), r.year},
                                 {QStringLiteral("p"), r.period},
                                 {QStringLiteral("t"), QString::fromUtf8(r.ttm)},
                                 {QStringLiteral("pub"), QString::fromUtf8(r.published)},
                                 {QStringLiteral("d"), datePer(r.daysAgo)},
                                 {QStringLiteral("i"), dayNumber(r.daysAgo)}}));
        }

        // Removes any existing rows under the three index names, so each index series is built
        // only from the values inserted below.
        ASSERT_TRUE(db.exec(QStringLiteral("delete from shakhes where name in ('بورس', 'فرابورس', 'هم وزن')")));
        // The 365-day value 5 lies on the bound and is never drawn. The empty 150-day value draws
        // nothing. The single equal-weight value has no range, and the industry index uses
        // kIndustry's name.
        const struct
        {
            const char *name;
            int daysAgo;
            const char *value;
        } indices[] = {
            {"بورس", 365, "5"},   {"بورس", 300, "987.6"},   {"بورس", 200, "900"},
            {"بورس", 150, ""},    {"بورس", 10, "1100.25"},  {"فرابورس", 300, "50"},
            {"فرابورس", 10, "70.9"}, {"هم وزن", 100, "640000.5"}, {"صنعت سنجش", 300, "10"},
            {"صنعت سنجش", 200, "20"}, {"صنعت سنجش", 10, "30"},
        };
        // Values are stored as text, so "987.6" and "1100.25" reach the window as strings. The
        // expectations use their whole parts.
        for (const auto &i : indices) {
            ASSERT_TRUE(db.exec(QStringLiteral("insert into shakhes (name, date, intDate, value) values (:n, :d, :i, :v)"),
                                {{QStringLiteral("n"), QString::fromUtf8(i.name)},
                                 {QStringLiteral("d"), datePer(i.daysAgo)},
                                 {QStringLiteral("i"), dayNumber(i.daysAgo)},
                                 {QStringLiteral("v"), QString::fromUtf8(i.value)}}));
        }
    }

    void SetUp() override
    {
        // Clears the captured message boxes, so each test sees only the messages its own actions
        // raise.
        ClientTestEnv::instance().messages().clear();
        // The window is the program's single global instance. Each test reuses it, so TearDown
        // must restore whatever a test changes.
        ASSERT_NE(TtmPriceFrm, nullptr) << "the program creates the comparison window";
        w = TtmPriceFrm;
    }

    void TearDown() override
    {
        // Closing and then processing events lets any close-time handling run before the next test
        // opens the window again.
        w->close();
        QApplication::processEvents();
        // Signals are blocked, so resetting the span list to its first entry does not reload the
        // window while it is closed.
        const QSignalBlocker quiet(w->ComboBox4);
        w->ComboBox4->setCurrentIndex(0);
        w->CheckBox1->setChecked(false);
    }

    // The window reads the symbol, market and industry from mainFrm, so these must be set before
    // show(). The defaults are a first-market company in kIndustry.
    void open(const QString &symbol, const QString &market2 = QStringLiteral("بورس - بازار اول"),
              const QString &industry = kIndustry)
    {
        mainFrm->namad_name = symbol;
        mainFrm->namad_market2 = market2;
        mainFrm->namad_industry = industry;
        w->show();
    }

    // Points to the global window and is set in each SetUp. The fixture never deletes it.
    TTtmPriceFrm *w = nullptr;
};

} // namespace

TEST_F(Comparison, EverySeriesOnThePriceScale)
{
    open(kMain);
    // The price scale is 1000..2000. The 9999 on the bound is outside the span, and every other
    // series is mapped onto this range.
    EXPECT_EQ(w->max_p, 2000);
    EXPECT_EQ(w->min_p, 1000);
    const struct
    {
        const char *what;
        qchart::LineSeries *series;
        std::vector<Point> expected;
    } cases[] = {
        {"closing price as it is", w->Series1, {at(300, 1000), at(200, 2000), at(150, 1800), at(100, 1500), at(10, 1200)}},
        // TTM 100..300; the unpublished report and the one without TTM are out.
        {"profit at the ends of the periods", w->Series2, {at(250, 1000), at(160, 2000), at(70, 1500)}},
        // Whole parts 987, 900, 1100 of 900..1100; an empty value draws nothing.
        {"overall index", w->Series3, {at(300, 1435), at(200, 1000), at(10, 2000)}},
        {"industry index", w->Series4, {at(300, 1000), at(200, 1500), at(10, 2000)}},
        // A single value has no range: the middle of the price scale.
        {"equal-weight index", w->Series5, {at(100, 1500)}},
        // 900..1000; 950.5 lies at 1505.
        {"adjusted price", w->Series6, {at(300, 1000), at(100, 1505), at(10, 2000)}},
        // "0" widens 0..15 but draws no point.
        {"P/E", w->Series7, {at(200, 1333), at(100, 1667), at(10, 2000)}},
        // "inf" is out of the range, "0" only widens it: 0..4.
        {"P/S", w->Series8, {at(100, 1500), at(10, 2000)}},
    };
    // The description is printed with any failing case, so a mismatch names the series.
    for (const auto &c : cases)
        EXPECT_EQ(points(c.series), c.expected) << c.what;
    EXPECT_EQ(w->pe.min, 0);
    EXPECT_EQ(w->pe.max, 15);
    EXPECT_EQ(w->ps.min, 0);
    EXPECT_EQ(w->ps.max, 4);
    // Holds the stored tclose texts in date order, including "950.5". Marks on the chart take
    // their text from here, not from mapped y values.
    EXPECT_EQ(w->TadilMark, (QStringList{QStringLiteral("900"), QStringLiteral("950.5"), QStringLiteral("1000")}));

    EXPECT_EQ(w->Label1->text(), kMain);
    EXPECT_EQ(w->DBChart1->title(), QStringLiteral("تطبیق نمودار قیمت روزانه سهام، سودآوری و سایر شاخصها ") + kMain);
    // The tooltip follows the company's market: a first-market symbol gets the first index name
    // here.
    EXPECT_EQ(w->CheckBox5->toolTip(), QStringLiteral("مشاهده شاخص کل بورس"));
    EXPECT_FALSE(w->CheckBox6->isHidden());
    EXPECT_EQ(w->CheckBox6->toolTip(), QStringLiteral("مشاهده شاخص صنعت ") + kIndustry);
    EXPECT_EQ(w->Label3->text(), QStringLiteral("(") + kIndustry + QStringLiteral(")"));
    EXPECT_EQ(w->Series4->legendText(), QStringLiteral("شاخص صنعت:\r\n") + kIndustry);
    // The pen width is checked on every series the window reports, drawn or hidden.
    for (qchart::LineSeries *s : w->series())
        EXPECT_EQ(s->penWidth(), 3);
    // The closing price and the profit show at first; the tables wait for their box.
    EXPECT_TRUE(w->Series1->isVisible());
    EXPECT_TRUE(w->Series2->isVisible());
    EXPECT_FALSE(w->Series6->isVisible());
    // The tables stay hidden, yet both grids already hold the loaded rows. That is 5 trades within
    // the span and the 4 reports with a TTM and a publication date.
    EXPECT_FALSE(w->PageControl1->isVisible());
    EXPECT_EQ(w->priceGrid()->rowCount(), 5);
    EXPECT_EQ(w->profitGrid()->rowCount(), 4);
    // Bottom-axis labels are Persian dates, so the oldest in-span trade's date must appear among
    // them.
    EXPECT_TRUE(w->DBChart1->bottomAxisLabels().contains(datePer(300)));
    // No wait box is left open once the load finishes.
    EXPECT_EQ(qui::activeHandle(), nullptr);
    EXPECT_TRUE(ClientTestEnv::instance().messages().texts().isEmpty());
}

TEST_F(Comparison, MarketIndustryAndRangesOfEachCompany)
{
    // A secondary-market company: that market's index and hint; an industry
    // without index rows hides its box and draws nothing.
    open(kSecondary, QStringLiteral("فرابورس - بازار دوم"), QStringLiteral("-"));
    // The secondary index values 50..70.9 use whole parts, so 50..70 maps onto the price range
    // 400..600.
    EXPECT_EQ(points(w->Series3), (std::vector<Point>{at(300, 400), at(10, 600)}));
    EXPECT_EQ(w->CheckBox5->toolTip(), QStringLiteral("مشاهده شاخص کل فرابورس"));
    EXPECT_TRUE(w->CheckBox6->isHidden());
    EXPECT_EQ(w->Series4->count(), 0);
    // The legend text still shows the industry name "-" after the line break, even though the
    // series is empty.
    EXPECT_EQ(w->Series4->legendText(), QStringLiteral("شاخص صنعت:\r\n-"));
    // The window is closed between companies, so each open() is a fresh load of a new symbol.
    w->close();

    // Flat P/E, P/S and a single report stand at the middle of 1000..3000; the
    // ranges start afresh for each company.
    open(kFlat);
    // Both ends are 7. If the range kept kMain's 0..15, the P/E would map to 1000 + 7 / 15 * 2000
    // rather than 2000.
    EXPECT_EQ(w->pe.min, 7);
    EXPECT_EQ(w->pe.max, 7);
    // With a zero-width range, each point takes the middle of 1000..3000, which is 2000.
    EXPECT_EQ(points(w->Series7), (std::vector<Point>{at(300, 2000), at(10, 2000)}));
    EXPECT_EQ(points(w->Series8), (std::vector<Point>{at(300, 2000), at(10, 2000)}));
    EXPECT_EQ(points(w->Series2), (std::vector<Point>{at(100, 2000)}));
    // The 300-day tclose is null, so only the 10-day "55" is drawn, again at the middle, 2000.
    EXPECT_EQ(points(w->Series6), (std::vector<Point>{at(10, 2000)}));
    w->close();

    // One closing price all year: every series lies on it.
    open(kSame);
    // max_p and min_p are both 800, so the price scale has no width.
    EXPECT_EQ(w->max_p, w->min_p);
    EXPECT_EQ(points(w->Series7), (std::vector<Point>{at(300, 800), at(10, 800)}));
    EXPECT_EQ(points(w->Series6), (std::vector<Point>{at(300, 800), at(10, 800)}));
    // Every P/S is null, so nothing is drawn even though the other series are filled.
    EXPECT_EQ(w->Series8->count(), 0);
    // Rendering a chart whose scale has no width still yields an image, and no message box is
    // raised.
    EXPECT_FALSE(w->DBChart1->picture().isNull());
    EXPECT_TRUE(ClientTestEnv::instance().messages().texts().isEmpty());
}

TEST_F(Comparison, TwoYearsOfAdjustedPricesKeepAMarkEach)
{
    open(kLong);
    // Every second day: 183 days after the bound of one year.
    ASSERT_EQ(w->Series6->count(), 183);
    // The second span entry covers all 350 rows, from 698 days ago to today. TearDown puts it back
    // to the first entry.
    w->ComboBox4->setCurrentIndex(1);
    ASSERT_EQ(w->Series6->count(), 350);
    ASSERT_EQ(w->TadilMark.size(), 350);
    w->CheckBox1->setChecked(true);
    // Setting the checkbox does not call the handler by itself, so the click handler is called
    // directly. The marks then go to the adjusted price, not the closing price.
    w->CheckBox1Click();
    EXPECT_TRUE(w->Series6->labelsVisible());
    EXPECT_FALSE(w->Series1->labelsVisible());
    for (int i = 0; i < 350; ++i) {
        // Point 0 is the oldest row, 698 days ago, and point 349 is today, so i maps to d = 698 -
        // 2i.
        const int d = 698 - 2 * i;
        const QString stored = QString::number(5000 + d) + (d % 4 == 0 ? QStringLiteral(".5") : QString());
        ASSERT_EQ(w->Series6->labelText(i), stored) << i;
        ASSERT_EQ(w->TadilMark[i], stored) << i;
    }
    // The marks follow the list: the closing price shows its own values.
    w->ComboBox1->setCurrentIndex(1);
    EXPECT_FALSE(w->Series6->labelsVisible());
    EXPECT_TRUE(w->Series1->labelsVisible());
    // Today's closing price is 5000, shown with a thousands separator rather than as stored.
    EXPECT_EQ(w->Series1->labelText(349), QStringLiteral("5,000"));
    w->ComboBox1->setCurrentIndex(0);
    // Controls of the shared trade rows are on again after the span's reload.
    EXPECT_FALSE(DmServer->Trade2ClientDataSet.ControlsDisabled());
}

TEST_F(Comparison, MarksShowTheStoredAdjustedPricesOnTheMappedLine)
{
    open(kMain);
    w->CheckBox1->setChecked(true);
    w->CheckBox1Click();
    w->CheckBox8->setChecked(true);
    // CheckBox8 shows the adjusted price series. SeriesBoxClick applies the boxes, as a user's
    // click would.
    w->SeriesBoxClick();
    QStringList texts;
    // Only the labels actually drawn for Series6 are collected, in drawing order.
    for (const auto &l : w->DBChart1->drawnLabels()) {
        if (l.series == w->Series6)
            texts.append(l.text);
    }
    EXPECT_EQ(texts, (QStringList{QStringLiteral("900"), QStringLiteral("950.5"), QStringLiteral("1000")}));
    // The second mark reads "950.5" while it sits at the mapped y of 1505 on the 1000..2000 scale.
    EXPECT_EQ(w->Series6->y(1), 1505);
}

TEST_F(Comparison, SeriesBoxesAndTheLegend)
{
    open(kMain);
    // With the default boxes, the legend shows checkboxes.
    EXPECT_EQ(w->DBChart1->legendMode(), qchart::Chart::Legend::CheckBoxes);
    // Only the closing price: no legend.
    for (QCheckBox *b : {w->CheckBox2, w->CheckBox5, w->CheckBox6, w->CheckBox7, w->CheckBox8})
        b->setChecked(false);
    w->CheckBox3->setChecked(true);
    w->SeriesBoxClick();
    // With only the closing price chosen, the legend is hidden. Adding any other series, as below,
    // brings it back.
    EXPECT_EQ(w->DBChart1->legendMode(), qchart::Chart::Legend::Hidden);
    EXPECT_TRUE(w->Series1->isVisible());
    EXPECT_FALSE(w->Series2->isVisible());
    w->CheckBox5->setChecked(true);
    w->SeriesBoxClick();
    EXPECT_EQ(w->DBChart1->legendMode(), qchart::Chart::Legend::CheckBoxes);
    EXPECT_TRUE(w->Series3->isVisible());
    // P/E and P/S have no box: the legend keeps their state.
    EXPECT_FALSE(w->Series7->isVisible());
    // Back to the first state for the other tests.
    for (qchart::LineSeries *s : w->series())
        s->setVisible(s == w->Series1 || s == w->Series2);
    w->CheckBox2->setChecked(true);
    w->CheckBox3->setChecked(false);
    w->CheckBox5->setChecked(false);
    w->CheckBox8->setChecked(true);
}

TEST_F(Comparison, PriceTableSortGoesBackToDateOrderWhenTheWindowCloses)
{
    open(kMain);
    // A real click toggles CheckBox4, which shows the tables. The last line of the test clicks it
    // again to hide them.
    QTest::mouseClick(w->CheckBox4, Qt::LeftButton);
    EXPECT_TRUE(w->PageControl1->isVisible());
    qdata::DataSet &trades = DmServer->Trade2ClientDataSet;
    // The title click on column 1 sorts the shared trades by closing price. First and last then
    // read 1000 and 2000 among the in-span rows.
    w->DBGrid1TitleClick(1);
    EXPECT_EQ(trades.IndexFieldNames(), QStringLiteral("closing_price"));
    trades.First();
    EXPECT_EQ(trades.FieldByName(u"closing_price")->AsLargeInt(), 1000);
    trades.Last();
    EXPECT_EQ(trades.FieldByName(u"closing_price")->AsLargeInt(), 2000);
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    // Closing the window clears the sort, so the rows return to date order, ending with the 10-day
    // trade.
    EXPECT_TRUE(trades.IndexFieldNames().isEmpty());
    trades.Last();
    EXPECT_EQ(trades.FieldByName(u"intDate")->AsLargeInt(), dayNumber(10));
    QTest::mouseClick(w->CheckBox4, Qt::LeftButton);
}

TEST_F(Comparison, AFailedLoadLeavesTheTradeSumsComputedAfterwards)
{
    open(kMain);
    // The symbol is switched without reopening, so load() reads kBroken's P/E "abc" and throws
    // during conversion.
    mainFrm->namad_name = kBroken;
    EXPECT_THROW(w->load(), EConvertError);
    // Even after the exception, the wait box is gone and the trade set's controls are enabled
    // again.
    EXPECT_EQ(qui::activeHandle(), nullptr);
    EXPECT_FALSE(DmServer->Trade2ClientDataSet.ControlsDisabled());
    // The trading-flow window's reading of the same rows gets its running sums.
    qdata::DataSet &trades = DmServer->Trade2ClientDataSet;
    // The trade set must still carry its calculated-fields handler, which the running sums below
    // depend on.
    ASSERT_TRUE(bool(trades.OnCalcFields()));
    // Rows after the 365-day bound, oldest first. The haghighi values 10, -4, 6, 3 and 1 add up to
    // the running sums 10, 6, 12, 15 and 16.
    openChain(trades, DmServer->Trade2ServerMethod, Statements::TradesSince,
              {{QStringLiteral("namad"), kMain}, {QStringLiteral("intDate"), QString::number(dayNumber(365))}});
    std::vector<double> sums;
    for (trades.First(); !trades.Eof(); trades.Next())
        sums.push_back(trades.FieldByName(u"calc_haghighi")->AsFloat());
    EXPECT_EQ(sums, (std::vector<double>{10, 6, 12, 15, 16}));
}

TEST_F(Comparison, NoTradesInTheSpanSaysSoAndCloses)
{
    open(kQuiet);
    // A symbol with no trades raises exactly one message box, with this text, including its
    // spacing.
    EXPECT_EQ(ClientTestEnv::instance().messages().texts(),
              QStringList{QStringLiteral("اطلاعاتی از معاملات  این شرکت در بازه زمانی مورد نظر موجود نیست.   ")});
    // The window closes only once pending events are processed.
    QApplication::processEvents();
    EXPECT_FALSE(w->isVisible());
    // Every series is left empty, so nothing from the previous company's load remains drawn.
    for (qchart::LineSeries *s : w->series())
        EXPECT_EQ(s->count(), 0);
    EXPECT_EQ(qui::activeHandle(), nullptr);
}

TEST_F(Comparison, SavePictureWritesTheChartAsJpeg)
{
    open(kMain);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The chooser names a .png file. The window writes the picture with a .jpg suffix, in JPEG
    // format, and never creates the .png.
    w->pictureFileChooser = [&dir] { return dir.filePath(QStringLiteral("chart.png")); };
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    // Resetting the chooser keeps later tests from writing into this temporary directory after it
    // is removed.
    w->pictureFileChooser = {};
    QImageReader reader(dir.filePath(QStringLiteral("chart.jpg")));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage picture = reader.read();
    ASSERT_FALSE(picture.isNull());
    // The saved image has exactly the chart's widget size.
    EXPECT_EQ(picture.size(), w->DBChart1->size());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("chart.png"))));
}
