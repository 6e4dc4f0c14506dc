// The profit-trend and quarterly-growth windows against the real server, on
// the offscreen platform.
#include "clienttestenv.h"

#include "client/company/canslimfrm.h"
#include "client/company/propfrm.h"
#include "client/company/ttmfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/colors.h"
#include "platform/ui/hotspot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Symbols of this program's own companies.
const QString kTrend = QStringLiteral("روندآ");       // eight quarters with a zero and a non-number
const QString kNoTtm = QStringLiteral("روندب");       // rows without TTM
const QString kSorted = QStringLiteral("روندج");      // TTMs that sort differently as text
const QString kGrowth = QStringLiteral("رشدآ");       // seven years, 1397 to 1403
const QString kTenYears = QStringLiteral("رشدب");     // 1396 to 1405
const QString kOld = QStringLiteral("رشدج");          // only 1395

// One season row to insert. namad points at one of the namespace-scope symbols, which outlive the
// rows.
struct SeasonRow
{
    const QString *namad;
    int year;
    int period;
    const char *net;       // nullptr: null
    const char *ttm;
    const char *canslim;   // nullptr: null
    const char *value;
};

QString quoted(const char *text)
{
    // nullptr becomes SQL NULL and anything else single-quoted text. Nothing is escaped, so no
    // fixture text may contain a single quote.
    return text ? QStringLiteral("'%1'").arg(QString::fromUtf8(text)) : QStringLiteral("NULL");
}

class ChartWindows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        static bool inserted = false;
        // Same once-only guard as in the browser tests. FromHub inherits this function, and gtest
        // calls it again for that suite.
        if (std::exchange(inserted, true))
            return;
        ClientTestEnv &env = ClientTestEnv::instance();
        TestDatabase &db = env.database();
        QList<SeasonRow> rows = {
            {&kTrend, 1400, 1, "10", "1000", nullptr, ""},
            {&kTrend, 1400, 2, "10", "1250", nullptr, ""},
            {&kTrend, 1400, 3, "10", "0", nullptr, ""},
            {&kTrend, 1400, 4, "10", "1500", nullptr, "40"},
            {&kTrend, 1401, 1, "10", "12x", "5", ""},
            {&kTrend, 1401, 2, "10", "2000", "5", ""},
            {&kTrend, 1401, 3, "10", "2500", "5", ""},
            {&kTrend, 1401, 4, "10", "", "5", ""},   // not in the trend
            {&kNoTtm, 1401, 1, "10", "", "5", ""},
            {&kNoTtm, 1401, 2, "10", "", "5", ""},
            {&kSorted, 1400, 1, "1", "9", nullptr, ""},
            {&kSorted, 1400, 2, "1", "100", nullptr, ""},
            {&kSorted, 1400, 3, "1", "-5", nullptr, ""},
            {&kSorted, 1400, 4, "1", "10", nullptr, ""},
            {&kOld, 1395, 1, "100", "", nullptr, ""},
            {&kOld, 1395, 2, "100", "", nullptr, ""},
        };
        // Seven years; 1399 without its third quarter; the first year without
        // growth; a loss in 1401; the annual profit of 1398 is 0.
        const char *annual[] = {"4000", "0", "5200", "6000", "-800", "7000", "9000"};
        // kGrowth gets 27 rows: seven years of four quarters, minus 1399's third. net is 1000 ×
        // (year − 1396) + quarter, for example 1397 Q1 → 1001 and 1398 Q2 → 2002. 1401 Q2 is
        // overridden with the loss.
        for (int y = 1397; y <= 1403; ++y) {
            for (int q = 1; q <= 4; ++q) {
                if (y == 1399 && q == 3)
                    continue;
                // Static so the texts outlive this loop, because rows keeps raw pointers into them
                // until the inserts below.
                static QList<QByteArray> texts;
                texts.append(y == 1401 && q == 2 ? QByteArray("-1234567") : QByteArray::number(1000 * (y - 1396) + q));
                // Growth is quarter × 3, so Q2 gives "6". 1397 stays null and 1401 Q2 is -40.
                texts.append(y == 1397 ? QByteArray() : y == 1401 && q == 2 ? QByteArray("-40") : QByteArray::number(q * 3));
                const char *canslim = y == 1397 ? nullptr : texts.last().constData();
                // texts[size − 2] is the net text appended first in this iteration. Only the
                // fourth quarter carries the annual profit.
                rows.append({&kGrowth, y, q, texts[texts.size() - 2].constData(), "", canslim,
                             q == 4 ? annual[y - 1397] : ""});
            }
        }
        // kTenYears has one first-quarter row per year from 1396 to 1405, all with growth 10.
        for (int y = 1396; y <= 1405; ++y)
            rows.append({&kTenYears, y, 1, "500", "", "10", ""});
        for (const SeasonRow &r : rows) {
            db.exec(QStringLiteral("INSERT INTO season (namad, year, period, value, net_benefit, TTM, CANSLIM) "
                                   "VALUES ('%1', %2, %3, %4, %5, %6, %7)")
                        .arg(*r.namad)
                        .arg(r.year)
                        .arg(r.period)
                        .arg(quoted(r.value), quoted(r.net), quoted(r.ttm), quoted(r.canslim)));
        }
        // Only these three symbols get a company row. The others exist only in season.
        for (const QString *namad : {&kTrend, &kGrowth, &kOld}) {
            db.exec(QStringLiteral("INSERT INTO companies (namad, name, industry, type, inscode, shenavar)"
                                   " VALUES ('%1', 'نام %1', 'صنعت', 'tolidi', ' 55 ', '')")
                        .arg(*namad));
        }
        env.reloadCompanies();
    }

    void SetUp() override
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        env.messages().clear();
        ASSERT_NE(ttmFrm, nullptr) << "the program creates the trend window";
        ASSERT_NE(canslimFrm, nullptr) << "the program creates the growth window";
    }

    void TearDown() override
    {
        ttmFrm->close();
        canslimFrm->close();
        // Lets the closes and any queued work finish before the next test.
        QApplication::processEvents();
    }

    // Shows a window for `symbol` as the hub would (without the modal loop).
    static void open(QDialog *window, const QString &symbol)
    {
        mainFrm->namad_name = symbol;
        window->show();
        QApplication::processEvents();
    }

    static QStringList labelTexts(const qchart::Chart *chart)
    {
        QStringList out;
        // The text of each value label the chart actually drew, in drawing order.
        for (const auto &l : chart->drawnLabels())
            out.append(l.text);
        return out;
    }

    // Every column and the row numbers fit in the trend's grid: nothing to scroll sideways.
    static void expectGridFits(TttmFrm *w)
    {
        QApplication::processEvents();
        const QTableView *g = w->DBGrid1;
        EXPECT_LE(g->horizontalHeader()->length(), g->viewport()->width())
            << g->columnWidth(0) << ' ' << g->columnWidth(1) << ' ' << g->columnWidth(2);
        // A maximum of 0 means the horizontal scroll bar has nowhere to go.
        EXPECT_EQ(g->horizontalScrollBar()->maximum(), 0);
        // The row-number header is at least as wide as it asks to be, so its numbers are not
        // clipped.
        EXPECT_GE(g->verticalHeader()->width(), g->verticalHeader()->sizeHint().width());
        // The columns keep their widths whatever the font's widest glyph.
        EXPECT_LE(g->horizontalHeader()->minimumSectionSize(), 50);
        EXPECT_EQ(g->columnWidth(0), 50);
        EXPECT_EQ(g->columnWidth(1), 50);
        EXPECT_EQ(g->columnWidth(2), 70);
    }

    static QStringList gridColumn(TttmFrm *w, int column)
    {
        // Reads one column of the grid's model in its current row order.
        QStringList out;
        for (int r = 0; r < w->gridModel()->rowCount(); ++r)
            out.append(w->gridModel()->index(r, column).data().toString());
        return out;
    }
};

// ---------------------------------------------------------------- the profit trend

TEST_F(ChartWindows, TrendDrawsTheQuartersWithTTM)
{
    // kTrend has eight rows. The 1401 Q4 row with an empty TTM is left out, giving seven points.
    // "12x" stays as point 4 but without a value.
    open(ttmFrm, kTrend);
    TttmFrm *w = ttmFrm;
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->Label1->text(), kTrend);
    EXPECT_EQ(w->DBChart1->title(), QStringLiteral("روند سود آوری شرکت ") + kTrend);
    EXPECT_EQ(w->DBChart1->bottomAxisTitle(), QStringLiteral("سال مالی - به تفکیک فصل "));
    EXPECT_EQ(w->DBChart1->leftAxisTitle(), QStringLiteral("سود - میلیون ریال"));
    EXPECT_EQ(w->Series1->color(), QColor(0, 0, 255));
    EXPECT_EQ(w->Series1->penWidth(), 4);
    EXPECT_EQ(w->Series1->markerSize(), 3);
    const qchart::LineSeries *s = w->Series1;
    ASSERT_EQ(s->count(), 7);
    // -1 here only marks the point expected to be a gap.
    const double values[] = {1000, 1250, 0, 1500, -1, 2000, 2500};
    for (int i = 0; i < 7; ++i) {
        if (values[i] < 0) {
            EXPECT_FALSE(s->hasValue(i)) << "a TTM that is not a number is a gap";
        } else {
            EXPECT_EQ(s->y(i), values[i]) << i;
        }
    }
    // The gap keeps its axis label.
    EXPECT_EQ(s->axisLabel(4), QStringLiteral("1401[1]"));
    EXPECT_TRUE(w->DBChart1->bottomAxisLabels().contains(QStringLiteral("1401[1]")));
    // One label per point that has a value, with thousands separators. The gap gets none, so there
    // are six.
    EXPECT_EQ(labelTexts(w->DBChart1), (QStringList{QStringLiteral("1,000"), QStringLiteral("1,250"),
                                                    QStringLiteral("0"), QStringLiteral("1,500"),
                                                    QStringLiteral("2,000"), QStringLiteral("2,500")}));
    EXPECT_TRUE(ClientTestEnv::instance().messages().texts().isEmpty());
}

TEST_F(ChartWindows, TrendWithoutTTMShowsTheErrorAndCloses)
{
    open(ttmFrm, kNoTtm);
    // kNoTtm has no row with a TTM, so the window reports an error and closes.
    EXPECT_EQ(ClientTestEnv::instance().messages().texts(),
              QStringList{QStringLiteral("اطلاعات فصلی این شرکت در دست نمی باشد.   ")});
    EXPECT_EQ(ClientTestEnv::instance().messages().last().kind, qui::MessageKind::Error);
    // The close is checked only after pending events have run.
    QApplication::processEvents();
    EXPECT_FALSE(ttmFrm->isVisible());
    EXPECT_EQ(ttmFrm->Series1->count(), 0);
    EXPECT_TRUE(ttmFrm->DBChart1->drawnLabels().isEmpty());
}

TEST_F(ChartWindows, TrendHintFollowsThePointer)
{
    open(ttmFrm, kTrend);
    TttmFrm *w = ttmFrm;
    qchart::Chart *chart = w->DBChart1;
    // Moves the mouse onto a point, or to (−50, −50), which is off every point, then returns the
    // chart's hint. The hint is the growth from a point to the next one: (next − this) / this.
    auto hover = [&](int point) {
        const QPointF at = point >= 0 ? chart->pointPosition(w->Series1, point) : QPointF(-50, -50);
        QTest::mouseMove(chart->viewport(), at.toPoint());
        chart->hoverAt(at);
        return chart->hint();
    };
    // (1250 - 1000) / 1000
    EXPECT_EQ(hover(0), QStringLiteral("رشد: %25"));
    EXPECT_EQ(w->ii, 0);
    // (0 - 1250) / 1250
    EXPECT_EQ(hover(1), QStringLiteral("رشد: %-100"));
    // A quarter with TTM 0 has no growth to give: the hint stays.
    EXPECT_EQ(hover(2), QStringLiteral("رشد: %-100"));
    // ii follows the hovered point even when the hint does not change.
    EXPECT_EQ(w->ii, 2);
    // The next TTM is not a number: the hint stays too.
    EXPECT_EQ(hover(3), QStringLiteral("رشد: %-100"));
    // Off every point, then back to the first point: computed again.
    hover(-1);
    EXPECT_EQ(w->ii, -1);
    EXPECT_EQ(chart->hovered(), qchart::ChartHit{});
    EXPECT_EQ(hover(0), QStringLiteral("رشد: %25"));
    // (2500 - 2000) / 2000, then the last point keeps it.
    EXPECT_EQ(hover(5), QStringLiteral("رشد: %25"));
    EXPECT_EQ(hover(6), QStringLiteral("رشد: %25"));
    // The last point has no next value, and point 3's next is the gap, so neither yields a hint.
    EXPECT_EQ(w->hintFor(6), std::nullopt);
    EXPECT_EQ(w->hintFor(3), std::nullopt);
}

TEST_F(ChartWindows, TrendSortsByTTMAsNumbers)
{
    open(ttmFrm, kSorted);
    TttmFrm *w = ttmFrm;
    // Stored order is 9, 100, -5, 10. Sorted as text it would be -5, 10, 100, 9; sorted as numbers
    // it is -5, 9, 10, 100.
    EXPECT_EQ(gridColumn(w, 2), (QStringList{"9", "100", "-5", "10"}));
    w->DBGrid1TitleClick(2);
    EXPECT_EQ(gridColumn(w, 2), (QStringList{"-5", "9", "10", "100"}));
    QList<double> ys;
    QStringList labels;
    for (int i = 0; i < w->Series1->count(); ++i) {
        ys.append(w->Series1->y(i));
        labels.append(w->Series1->axisLabel(i));
    }
    // The series is rebuilt in the grid's order, and each point keeps its own quarter label.
    EXPECT_EQ(ys, (QList<double>{-5, 9, 10, 100}));
    EXPECT_EQ(labels, (QStringList{"1400[3]", "1400[1]", "1400[4]", "1400[2]"}));
    // The quarter column does not sort.
    w->DBGrid1TitleClick(1);
    EXPECT_EQ(gridColumn(w, 2), (QStringList{"-5", "9", "10", "100"}));
    // Column 0 brings back the stored order.
    w->DBGrid1TitleClick(0);
    EXPECT_EQ(gridColumn(w, 2), (QStringList{"9", "100", "-5", "10"}));
    // The shared rows return to their order when the window closes.
    w->DBGrid1TitleClick(2);
    w->close();
    // The season dataset is shared, so closing must clear its sort.
    EXPECT_TRUE(DmServer->SeasonClientDataSet.IndexFieldNames().isEmpty());
}

TEST_F(ChartWindows, TrendCheckBoxes)
{
    open(ttmFrm, kTrend);
    TttmFrm *w = ttmFrm;
    EXPECT_TRUE(w->CheckBox1->isChecked());
    EXPECT_FALSE(w->CheckBox2->isChecked());
    EXPECT_FALSE(w->DBGrid1->isVisible());
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    EXPECT_TRUE(w->DBChart1->drawnLabels().isEmpty());
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    // CheckBox1 toggles the value labels, six of them when shown.
    EXPECT_EQ(w->DBChart1->drawnLabels().size(), 6);
    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
    EXPECT_TRUE(w->DBGrid1->isVisible());
    // CheckBox2 shows the grid with the seven trend rows. The quarter column holds a word, not the
    // number.
    EXPECT_EQ(w->gridModel()->rowCount(), 7);
    EXPECT_EQ(w->gridModel()->index(0, 1).data().toString(), QStringLiteral("اول"));
    // The grid lies beside the chart, at the right edge.
    EXPECT_GT(w->DBGrid1->mapTo(w, QPoint(0, 0)).x(), w->DBChart1->mapTo(w, QPoint(0, 0)).x());
    expectGridFits(w);
    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
    EXPECT_FALSE(w->DBGrid1->isVisible());
}

TEST_F(ChartWindows, TrendSavesItsPictureAndCloses)
{
    open(ttmFrm, kTrend);
    TttmFrm *w = ttmFrm;
    QTemporaryDir dir;
    // The chooser returns a .bmp name, yet the file read back is trend.jpg in JPEG format. Its
    // size is the chart's in device pixels.
    w->pictureFileChooser = [&] { return dir.filePath(QStringLiteral("trend.bmp")); };
    QTest::mouseClick(w->Button1, Qt::LeftButton);
    // Cleared before dir goes out of scope, since the lambda refers to it.
    w->pictureFileChooser = nullptr;
    QImageReader reader(dir.filePath(QStringLiteral("trend.jpg")));
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    const QImage picture = reader.read();
    EXPECT_EQ(picture.size(), w->DBChart1->size() * w->DBChart1->devicePixelRatioF());

    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    open(w, kTrend);
    // Escape closes the window, and so does a click on Label5.
    QTest::mouseClick(w->Label5, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}

// ---------------------------------------------------------------- quarterly growth

TEST_F(ChartWindows, GrowthTableAndCharts)
{
    open(canslimFrm, kGrowth);
    TcanslimFrm *w = canslimFrm;
    QTableWidget *g = w->AdvStringGrid1;
    // Both helpers take the column first and the row second, matching the table's cell order.
    auto text = [&](int c, int r) { return g->item(r, c)->text(); };
    auto colour = [&](int c, int r) { return g->item(r, c)->background().color(); };
    const QColor green = qchart::fromBgr(0x2FFFAD), pink = qchart::fromBgr(0xCBC0FF);
    // One label column plus nine year columns, by twelve rows.
    EXPECT_EQ(g->columnCount(), 10);
    EXPECT_EQ(g->rowCount(), 12);
    EXPECT_EQ(w->Label1->text(), kGrowth);
    EXPECT_EQ(text(0, 2), QStringLiteral("عملکرد 3 ماهه اول"));
    EXPECT_EQ(text(0, 11), QStringLiteral("درصد پیشرفت سود سالانه"));

    // Seven years, in yellow, and nothing beyond them.
    for (int y = 0; y < 7; ++y) {
        // Row 1 holds the years, each on the yellow background.
        EXPECT_EQ(text(y + 1, 1), QString::number(1397 + y));
        EXPECT_EQ(colour(y + 1, 1), qchart::fromBgr(0xFFFF));
    }
    EXPECT_TRUE(text(8, 1).isEmpty());
    // The first year has no growth: white cells, empty growth.
    EXPECT_EQ(text(1, 2), QStringLiteral("1,001"));
    EXPECT_EQ(colour(1, 2), QColor(Qt::white));
    EXPECT_TRUE(text(1, 3).isEmpty());
    // Later years: the growth beside the profit, and the profit in green.
    EXPECT_EQ(text(2, 4), QStringLiteral("2,002"));
    EXPECT_EQ(text(2, 5), QStringLiteral("%6"));
    EXPECT_EQ(colour(2, 4), green);
    // 1399 without its third quarter.
    EXPECT_TRUE(text(3, 6).isEmpty());
    EXPECT_TRUE(text(3, 7).isEmpty());
    EXPECT_EQ(colour(3, 6), QColor(Qt::white));
    // A loss with negative growth, in pink.
    EXPECT_EQ(text(5, 4), QStringLiteral("-1,234,567"));
    EXPECT_EQ(colour(5, 4), pink);
    // Annual rows: black with white text; no growth for the first year and for
    // the year after a profit of 0.
    EXPECT_EQ(text(1, 10), QStringLiteral("4,000"));
    EXPECT_EQ(colour(1, 10), QColor(Qt::black));
    EXPECT_EQ(g->item(10, 1)->foreground().color(), QColor(Qt::white));
    EXPECT_TRUE(text(1, 11).isEmpty());
    // 1398's annual 0 against 4,000 gives (0 − 4000) / 4000 = −100%, pink. 1399 has no growth
    // because it would divide by 0.
    EXPECT_EQ(text(2, 11), QStringLiteral("%-100"));
    EXPECT_EQ(colour(2, 11), pink);
    EXPECT_TRUE(text(3, 11).isEmpty());
    // (6000 − 5200) / 5200 = 15.3846…, shown to two decimals.
    EXPECT_EQ(text(4, 11), QStringLiteral("%15.38"));   // 5,200 to 6,000
    EXPECT_EQ(colour(4, 11), green);

    // Each quarter chart: seven bars in the position colours, labelled by year.
    const quint32 colours[] = {0x8B0000, 0xFF, 0x228B22, 0xFFFF, 0xFF0000, 0x8000, 0xFF};
    for (int k = 1; k <= 5; ++k) {
        const qchart::BarSeries *s = w->MySeries[size_t(k)];
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->count(), 7) << k;
        for (int i = 0; i < 7; ++i) {
            EXPECT_EQ(qchart::toBgr(s->pointColor(i)), colours[i]) << k << " " << i;
            EXPECT_EQ(s->axisLabel(i), QString::number(1397 + i));
        }
    }
    EXPECT_EQ(w->quarterCharts[0]->title(), QStringLiteral("عملکرد 3 ماهه اول"));
    EXPECT_EQ(w->DBChart2->title(), QStringLiteral("عملکرد سالانه"));
    EXPECT_EQ(w->DBChart2->leftAxisTitle(), QStringLiteral("میلیون ریال"));

    // Marks: the first year's profit with "_" in the default colour; a year
    // without the quarter has a flat bar and no mark; the loss is pink.
    const qchart::BarSeries *q1 = w->MySeries[1];
    // The series label uses a plain newline where the table's mark uses CRLF.
    EXPECT_EQ(q1->labelText(0), QStringLiteral("1,001\nرشد:_"));
    EXPECT_EQ(q1->pointLabelBackground(0), q1->labelBackground());
    EXPECT_EQ(q1->labelText(1), QStringLiteral("2,001\nرشد:%3"));
    EXPECT_EQ(q1->pointLabelBackground(1), green);
    const qchart::BarSeries *q3 = w->MySeries[3];
    // Index 2 is 1399. Its missing Q3 becomes a flat bar with its label hidden.
    EXPECT_EQ(q3->y(2), 0);
    EXPECT_FALSE(q3->labelShown(2));
    const qchart::BarSeries *q2 = w->MySeries[2];
    // Index 4 is 1401, the loss.
    EXPECT_EQ(q2->y(4), -1234567);
    EXPECT_EQ(q2->pointLabelBackground(4), pink);
    QStringList q2Drawn;
    for (const auto &l : w->quarterCharts[1]->drawnLabels())
        q2Drawn.append(l.text);
    EXPECT_TRUE(q2Drawn.contains(QStringLiteral("-1,234,567\nرشد:%-40")));
    EXPECT_EQ(w->MySeries[5]->y(0), 4000);

    // One drawn bar: the first year's bar of the first quarter is dark blue.
    qchart::Chart *chart = w->quarterCharts[0];
    const QImage picture = chart->picture();
    // Samples bar 3 (1400) at 90% of the way from its top down to the plot's bottom, scaled to the
    // picture's device pixels. The colour must be within a summed channel difference of 30 from
    // the fourth position colour.
    const QPointF top = chart->pointPosition(q1, 3);
    const QPointF base = chart->pointPosition(q1, 3) + QPointF(0, 1);
    const double bottom = chart->qtChart()->plotArea().bottom();
    const QPoint inside = QPointF(base.x(), top.y() + 0.9 * (bottom - top.y())).toPoint();
    const QColor drawn = picture.pixelColor(inside * picture.devicePixelRatio());
    const QColor yellow = qchart::fromBgr(0xFFFF);
    EXPECT_LE(std::abs(drawn.red() - yellow.red()) + std::abs(drawn.green() - yellow.green())
                  + std::abs(drawn.blue() - yellow.blue()),
              30)
        << drawn.name().toStdString();
    EXPECT_TRUE(ClientTestEnv::instance().messages().texts().isEmpty());
}

TEST_F(ChartWindows, GrowthTenthYearOnlyInTheCharts)
{
    open(canslimFrm, kTenYears);
    TcanslimFrm *w = canslimFrm;
    // Ten years: the grid stops at 1404 in column 9, while the charts also carry 1405 as a tenth
    // black bar.
    EXPECT_EQ(w->AdvStringGrid1->item(1, 9)->text(), QStringLiteral("1404"));
    ASSERT_EQ(w->MySeries[1]->count(), 10);
    EXPECT_EQ(w->MySeries[1]->axisLabel(9), QStringLiteral("1405"));
    EXPECT_EQ(w->MySeries[1]->pointColor(9), QColor(Qt::black));
    EXPECT_EQ(w->MySeries[1]->y(9), 500);
}

TEST_F(ChartWindows, GrowthMarksStandOnEnd)
{
    open(canslimFrm, kGrowth);
    TcanslimFrm *w = canslimFrm;
    EXPECT_FALSE(w->CheckBox3->isChecked());
    auto upright = [&] {
        int up = 0, flat = 0;
        for (qchart::Chart *c : {w->quarterCharts[0], w->quarterCharts[1], w->quarterCharts[2], w->quarterCharts[3],
                                 w->DBChart2}) {
            for (const auto &l : c->drawnLabels())
                (l.box.height() > l.box.width() ? up : flat)++;
        }
        return std::pair{up, flat};
    };
    EXPECT_EQ(upright().first, 0);
    QTest::mouseClick(w->CheckBox3, Qt::LeftButton);
    EXPECT_EQ(upright().second, 0);
    EXPECT_GT(upright().first, 20);
    QTest::mouseClick(w->CheckBox3, Qt::LeftButton);
    EXPECT_EQ(upright().first, 0);
    // The table panel follows CheckBox2.
    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
    EXPECT_FALSE(w->BottomPanel->isVisible());
    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
    EXPECT_TRUE(w->BottomPanel->isVisible());
}

TEST_F(ChartWindows, GrowthTableZoom)
{
    open(canslimFrm, kGrowth);
    TcanslimFrm *w = canslimFrm;
    // Enlarged first, so that zooming in has room.
    w->resize(1200, 1000);
    QApplication::processEvents();
    const int before = w->AdvStringGrid1->columnWidth(0);
    const int rowBefore = w->AdvStringGrid1->rowHeight(0);
    w->BitBtn1Click();
    // Each zoom-in scales column widths and row heights by 1.1 and sets the font to 0.4 of the row
    // height. For example, a 30-pixel row becomes 33 with a 13-point font.
    EXPECT_EQ(w->AdvStringGrid1->columnWidth(0), qRound(before * 1.1));
    EXPECT_EQ(w->AdvStringGrid1->rowHeight(0), qRound(rowBefore * 1.1));
    EXPECT_EQ(w->AdvStringGrid1->font().pointSize(), qRound(w->AdvStringGrid1->rowHeight(0) * 0.4));
    int height = 0;
    for (int r = 0; r < 12; ++r)
        height += w->AdvStringGrid1->rowHeight(r) + 2;
    // The panel's height is the sum of row heights plus 2 per row.
    EXPECT_EQ(w->BottomPanel->height(), height);
    // Shrinking stops at a third of the room below the bars.
    for (int i = 0; i < 30; ++i)
        w->BitBtn2Click();
    QApplication::processEvents();
    const int room = w->height() - w->HeaderPanel->height() - w->ToolPanel->height();
    // After thirty shrink steps the panel reaches its floor of a third of the room. The second
    // check allows it to be at most about ten pixels under 0.3 × room.
    EXPECT_LT(w->BottomPanel->height() * 3, room);
    EXPECT_GT(w->BottomPanel->height() * 3, room * 0.9 - 30);
}

TEST_F(ChartWindows, GrowthPercentOfTheScreening)
{
    // The screening percent defaults to 25, stays hidden in the window, and reaches the main form
    // as text through canslimPercentSource.
    EXPECT_EQ(canslimFrm->SpinEdit1->value(), 25);
    EXPECT_FALSE(canslimFrm->SpinEdit1->isVisibleTo(canslimFrm));
    ASSERT_TRUE(bool(mainFrm->canslimPercentSource));
    EXPECT_EQ(mainFrm->canslimPercentSource(), QStringLiteral("25"));
}

// ---------------------------------------------------------------- from the hub

class FromHub : public ChartWindows
{
protected:
    // Shows the hub for `symbol`, clicks `spot` and returns what `window`
    // showed while it was open (it is closed at once).
    template<class Look>
    bool clickWhileOpen(const QString &symbol, qui::HotSpot *spot, QDialog *window, Look look)
    {
        // Label5 carries the hub's symbol, as the choosing test in the browser tests shows.
        propFrm->Label5->setText(symbol);
        propFrm->show();
        QApplication::processEvents();
        bool seen = false;
        // Queued before the click. If the click opens the window modally, the zero timer fires
        // inside its exec loop, records the window, runs look and closes it, which lets exec
        // return. Using window as the context drops the call if the window is destroyed.
        QTimer::singleShot(0, window, [&] {
            seen = window->isVisible();
            if (seen)
                look();
            window->close();
        });
        QTest::mouseClick(spot, Qt::LeftButton);
        // A window that did not open leaves the look pending: run it now.
        QApplication::processEvents();
        propFrm->close();
        return seen;
    }
};

TEST_F(FromHub, TrendAndGrowthOpenMaximised)
{
    bool maximised = false;
    int points = 0;
    // Label4 opens the trend and Label6 the growth window, both maximised with their full data.
    EXPECT_TRUE(clickWhileOpen(kTrend, propFrm->Label4, ttmFrm, [&] {
        maximised = ttmFrm->windowState() & Qt::WindowMaximized;
        points = ttmFrm->Series1->count();
    }));
    EXPECT_TRUE(maximised);
    EXPECT_EQ(points, 7);

    int years = 0;
    EXPECT_TRUE(clickWhileOpen(kGrowth, propFrm->Label6, canslimFrm, [&] {
        maximised = canslimFrm->windowState() & Qt::WindowMaximized;
        years = canslimFrm->table().yearCount();
    }));
    EXPECT_TRUE(maximised);
    EXPECT_EQ(years, 7);
    EXPECT_TRUE(ClientTestEnv::instance().messages().texts().isEmpty());
}

TEST_F(FromHub, GrowthCheckAgreesWithTheWindowsYears)
{
    // Only 1395: the window would have nothing to draw, so the hub refuses.
    EXPECT_FALSE(clickWhileOpen(kOld, propFrm->Label6, canslimFrm, [] {}));
    EXPECT_EQ(ClientTestEnv::instance().messages().texts(),
              QStringList{QStringLiteral("اطلاعات فصلی این شرکت در دسترس نمی باشد.        ")});
}

TEST_F(FromHub, DemoCompanyHasRealCharts)
{
    // None of this file's fixture symbols passes this filter (kTrend has only seven rows with a
    // TTM), so the symbol comes from the database's own data.
    const qdata::ResultSet r = ClientTestEnv::instance().database().query(QStringLiteral(
        "select namad from season where TTM <> '' and year > 1395 and net_benefit <> '' group by namad "
        "having count(*) > 8 order by namad limit 1"));
    ASSERT_FALSE(r.rows.isEmpty());
    const QString symbol = r.rows[0][0].toString();
    int points = 0, bars = 0;
    clickWhileOpen(symbol, propFrm->Label4, ttmFrm, [&] {
        points = ttmFrm->Series1->count();
        QTest::mouseClick(ttmFrm->CheckBox2, Qt::LeftButton);
        ChartWindows::expectGridFits(ttmFrm);   // more rows than nine: two-digit row numbers
        QTest::mouseClick(ttmFrm->CheckBox2, Qt::LeftButton);
    });
    clickWhileOpen(symbol, propFrm->Label6, canslimFrm, [&] { bars = canslimFrm->MySeries[1]->count(); });
    // Checks only that real data draws more than a handful of points and at least two bars.
    EXPECT_GT(points, 4) << symbol.toStdString();
    EXPECT_GE(bars, 2) << symbol.toStdString();
}

} // namespace
