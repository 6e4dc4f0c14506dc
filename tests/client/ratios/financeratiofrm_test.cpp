// The financial-ratio window against the real server, on finance rows written
// by the test; and the enlargement window it fills.
#include "clienttestenv.h"

#include "client/company/financeratiofrm.h"
#include "client/company/financeratiotable.h"
#include "client/company/propfrm.h"
#include "client/core/chartviewerfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "client/core/titlepanel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/hotspot.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

// Every finance row inserted by the suite uses this symbol.
const QString kSymbol = QStringLiteral("نسبتی");
// The expected message text for a ratio without values: the sentence followed by 17 spaces.
const QString kNoRatioText = QStringLiteral("نسبت مالی انتخاب شده برای این شرکت موجود نمی باشد.") + QString(17, QLatin1Char(' '));

// The current ratio of a period: recognisable by year and quarter.
double cr(int year, int period)
{
    // Encodes the period in the value: 1402-2 gives 4 * 10 + 2 + 0.5 = 42.5, and 1401-3 gives
    // 33.5. A shown value therefore identifies its row.
    return (year - 1398) * 10 + period + 0.5;
}

// Converts to std::string, so a failed comparison of Persian text prints readable values.
std::string s(const QString &t)
{
    return t.toStdString();
}

class FinancialRatios : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Thirteen rows are written, from 1399-1 to 1402-2. Ratios 5 to 15 are the constant texts
        // '5'..'15', so only CR, QR and ITR vary.
        TestDatabase &db = ClientTestEnv::instance().database();
        // 1399-1 .. 1402-2 without 1401-4. QR is null in 1402-1; ITR is not a
        // number in 1402-2; CDSV has no value at all.
        for (int year = 1399; year <= 1402; ++year) {
            for (int period = 1; period <= 4; ++period) {
                // Leaves out 1401-4, so every step of the period walk meets a gap.
                if ((year == 1402 && period > 2) || (year == 1401 && period == 4))
                    continue;
                const bool newest = year == 1402 && period == 2;
                ASSERT_TRUE(db.exec(
                    QStringLiteral("insert into finance (NAMAD, year, period, CR, QR, ITR, OTPR, DPPR, ATR, FATR, GPMR, "
                                   "OPMR, NPMR, ORR, DR, IRR, ROE) values (:n, :y, :p, :cr, :qr, :itr, '5', '6', '7', "
                                   "'8', '9', '10', '11', '12', '13', '14', '15')"),
                    {{QStringLiteral("n"), kSymbol},
                     {QStringLiteral("y"), year},
                     {QStringLiteral("p"), period},
                     {QStringLiteral("cr"), QString::number(cr(year, period))},
                     {QStringLiteral("qr"), year == 1402 && period == 1 ? QVariant() : QVariant(QStringLiteral("2"))},
                     {QStringLiteral("itr"), newest ? QStringLiteral("abc") : QStringLiteral("3")}}));
            }
        }
    }

    void SetUp() override
    {
        ClientTestEnv::instance().messages().clear();
        ASSERT_NE(financeRatioFrm, nullptr);
        w = financeRatioFrm;
        mainFrm->namad_name = kSymbol;
        // The ratios are loaded for kSymbol before the window is shown. The test stops if loading
        // fails.
        ASSERT_TRUE(propFrm->loadRatios());
        w->show();
    }

    void TearDown() override { w->close(); }

    static QStringList labelsOf(const qchart::Series *series)
    {
        QStringList t;
        for (int i = 0; i < series->count(); ++i)
            t << series->axisLabel(i);
        return t;
    }

    // Reads cells 1..cells of a grid row. Column 0 holds the row's period label.
    QStringList gridRow(int row, int cells) const
    {
        QStringList t;
        for (int c = 1; c <= cells; ++c)
            t << w->AdvStringGrid1->item(row, c)->text();
        return t;
    }

    // The global ratio window. PeriodGridZoomLimitsAndFont replaces it with a fresh instance.
    TfinanceRatioFrm *w = nullptr;
};

} // namespace

TEST_F(FinancialRatios, OpeningShowsTheList)
{
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet2);
    EXPECT_FALSE(w->Panel16->isVisible());
    EXPECT_FALSE(w->Panel17->isVisible());
    EXPECT_FALSE(w->CheckBox2->isEnabled());
    EXPECT_EQ(w->ratio_Num, 1);
    EXPECT_EQ(w->ComboBoxEx1->currentIndex(), 0);
    // The comparison basis starts at index 3. ComparisonOfEachGroup changes it for its cases.
    EXPECT_EQ(w->ComboBoxEx2->currentIndex(), 3);
    // IsData is true while the chosen ratio has values, and the tabs can be changed only while it
    // holds.
    EXPECT_TRUE(w->IsData);
    EXPECT_EQ(ClientTestEnv::instance().messages().count(), 0);
}

TEST_F(FinancialRatios, PeriodGridWalksBackByStep)
{
    // Ratio 1 is CR. The click moves to the trend tab and shows the period grid.
    w->ratioClick(1);
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet1);
    EXPECT_TRUE(w->Panel16->isVisible());
    // Each label row steps back from 1402-2 by its period length: 1 quarter over 9 cells, 2 over
    // 7, 3 over 5 and 4 over 4. Missing 1401-4 still gets a label.
    EXPECT_EQ(gridRow(1, 9), (QStringList{"1402-2", "1402-1", "1401-4", "1401-3", "1401-2", "1401-1", "1400-4", "1400-3", "1400-2"}));
    EXPECT_EQ(gridRow(3, 7), (QStringList{"1402-2", "1401-4", "1401-2", "1400-4", "1400-2", "1399-4", "1399-2"}));
    EXPECT_EQ(gridRow(5, 5), (QStringList{"1402-2", "1401-3", "1400-4", "1400-1", "1399-2"}));
    EXPECT_EQ(gridRow(7, 4), (QStringList{"1402-2", "1401-2", "1400-2", "1399-2"}));
    // Values under their labels; the missing period keeps its label only.
    EXPECT_EQ(w->AdvStringGrid1->item(2, 1)->text(), QStringLiteral("42.5"));
    // Cell 3 is 1401-4, which has no row, so only its label shows. Cell 4 is 1401-3, whose value
    // is cr = 33.5.
    EXPECT_TRUE(w->AdvStringGrid1->item(2, 3)->text().isEmpty());
    EXPECT_EQ(w->AdvStringGrid1->item(2, 4)->text(), QStringLiteral("33.5"));
    EXPECT_TRUE(w->AdvStringGrid1->item(8, 5)->text().isEmpty());   // past the four cells
    EXPECT_EQ(w->AdvStringGrid1->item(1, 0)->text(), QStringLiteral("دوره سه ماهه"));
    EXPECT_EQ(w->AdvStringGrid1->item(7, 0)->text(), QStringLiteral("دوره دوازده ماهه"));
    // The colour pair checks that a label row's cells are yellow and a value row's cells are
    // white.
    EXPECT_EQ(w->AdvStringGrid1->item(1, 2)->background().color(), QColor(Qt::yellow));
    EXPECT_EQ(w->AdvStringGrid1->item(2, 2)->background().color(), QColor(Qt::white));
}

TEST_F(FinancialRatios, TrendChartsWithGapsThatKeepTheirLabels)
{
    w->ratioClick(1);
    const qchart::Chart *charts[] = {w->DBChart10, w->DBChart11, w->DBChart12, w->DBChart13};
    // Points per chart: 6 quarterly (1401-1..1402-2, with the gap), then 6, 4 and 3 for the longer
    // steps.
    const int points[] = {6, 6, 4, 3};
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(charts[i]->seriesCount(), 1);
        EXPECT_EQ(charts[i]->series(0)->count(), points[i]) << i;
        EXPECT_EQ(charts[i]->series(0)->color(), ratios::trendColor(i + 1));
    }
    EXPECT_EQ(s(w->DBChart10->title()), "نسبت جاری بر اساس عملکرد سه ماهه");
    EXPECT_EQ(s(w->DBChart13->title()), "نسبت جاری بر اساس عملکرد دوازده ماهه");
    EXPECT_TRUE(w->DBChart10->leftAxisTitle().isEmpty());
    const qchart::Series *quarterly = w->DBChart10->series(0);
    EXPECT_EQ(labelsOf(quarterly), (QStringList{"1401-1", "1401-2", "1401-3", "1401-4", "1402-1", "1402-2"}));
    // Index 3 is 1401-4. It keeps its axis label but has no value and no value label.
    EXPECT_FALSE(quarterly->hasValue(3));
    EXPECT_TRUE(quarterly->labelText(3).isEmpty());
    EXPECT_EQ(quarterly->y(0), cr(1401, 1));
    EXPECT_EQ(quarterly->y(5), cr(1402, 2));
    EXPECT_EQ(quarterly->labelText(5), QStringLiteral("42.5"));
    // The twelve-month chart steps back by four quarters from 1402-2, giving 1402-2, 1401-2 and
    // 1400-2, shown oldest first.
    EXPECT_EQ(labelsOf(w->DBChart13->series(0)), (QStringList{"1400-2", "1401-2", "1402-2"}));
    EXPECT_EQ(s(w->PageControl1->tabText(1)), "نسبت جاری");

    // A null value and a text that is no number both leave gaps; the fill goes on.
    w->ratioClick(2);
    EXPECT_EQ(s(w->DBChart10->leftAxisTitle()), "مرتبه");
    // Ratio 2 is QR, whose 1402-1 row is null. Quarterly index 4 becomes a gap and the later
    // points are still filled.
    EXPECT_FALSE(w->DBChart10->series(0)->hasValue(4));
    w->ratioClick(3);
    // For ratio 3, the text "abc" at 1402-2 becomes a gap at index 5, while 1402-1 still holds its
    // value 3.
    EXPECT_FALSE(w->DBChart10->series(0)->hasValue(5));
    EXPECT_EQ(w->DBChart10->series(0)->y(4), 3);
    EXPECT_EQ(w->DBChart13->series(0)->count(), 3);
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet1);
}

TEST_F(FinancialRatios, ComparisonOfEachGroup)
{
    struct Case
    {
        int group;
        int basis;
        int series;
        int points;
    };
    // Each case lists a group, a basis index, the expected series count and the expected points
    // per series. The basis is set before the group, and the chart is checked after the group
    // changes.
    const Case cases[] = {{0, 3, 2, 3}, {1, 0, 6, 12}, {2, 1, 4, 6}, {3, 2, 3, 4}};
    for (const Case &c : cases) {
        w->ComboBoxEx2->setCurrentIndex(c.basis);
        w->ComboBoxEx1->setCurrentIndex(c.group);
        ASSERT_EQ(w->DBChart2->seriesCount(), c.series) << c.group;
        for (int q = 1; q <= c.series; ++q) {
            // Series are coloured by position, and each legend shows the group's ratio name at
            // that position.
            EXPECT_EQ(w->DBChart2->series(q - 1)->color(), ratios::comparisonColor(q));
            EXPECT_EQ(w->DBChart2->series(q - 1)->count(), c.points);
            EXPECT_EQ(w->DBChart2->series(q - 1)->legendText(),
                      ratios::ratio(ratios::groupRatios(ratios::Group(c.group)).at(size_t(q - 1))).name);
        }
    }
    // The title reflects the last case, group 3 with basis 2.
    EXPECT_EQ(s(w->DBChart2->title()), "نسبت های اهرمی بر اساس عملکرد نه ماهه");
    // The activity group's first series is the collection period.
    w->ComboBoxEx1->setCurrentIndex(1);
    EXPECT_EQ(s(w->DBChart2->series(0)->legendText()), "نسبت دوره وصول مطالبات");
    // The sixth series of the activity group takes comparisonColor(6), which the test expects to
    // be purple.
    EXPECT_EQ(w->DBChart2->series(5)->color(), QColor(0x80, 0, 0x80));
    EXPECT_EQ(ClientTestEnv::instance().messages().count(), 0);
}

TEST_F(FinancialRatios, ARatioWithoutValuesLocksTheTabs)
{
    // Ratio 13 finds no values in these rows, so IsData turns false and the list tab stays
    // current.
    w->ratioClick(13);
    EXPECT_FALSE(w->IsData);
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet2);
    EXPECT_EQ(ClientTestEnv::instance().messages().last().text, kNoRatioText);
    // A click on another tab is refused with the same box, and nothing changes.
    ClientTestEnv::instance().messages().clear();
    QTabBar *tabs = w->PageControl1->tabBar();
    // Clicking tab 2 while IsData is false raises the same message once and leaves the tab
    // unchanged. PageControl1Changing returns false to refuse the change.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet2);
    EXPECT_EQ(ClientTestEnv::instance().messages().count(), 1);
    EXPECT_FALSE(w->PageControl1Changing());
    // A ratio with values opens the tabs again.
    w->ratioClick(4);
    EXPECT_TRUE(w->IsData);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(w->PageControl1->currentWidget(), w->TabSheet3);
    // Moving to tab 3 neither enables CheckBox2 nor shows the period grid panel.
    EXPECT_FALSE(w->CheckBox2->isEnabled());
    EXPECT_FALSE(w->Panel17->isVisible());
}

TEST_F(FinancialRatios, PeriodGridZoomLimitsAndFont)
{
    // The fixed window size gives a known height below the bars, which sets the zoom limits.
    w->resize(1200, 900);
    w->ratioClick(1);
    QApplication::processEvents();
    ASSERT_EQ(w->AdvStringGrid1->rowHeight(0), 22);
    // A zoom of 1.1 scales the row height from 22 to 24.2, kept as 24. Nine rows of 24 plus 2 give
    // a panel height of 234.
    w->gridZoom(1.1);
    EXPECT_EQ(w->AdvStringGrid1->rowHeight(0), 24);
    EXPECT_EQ(w->AdvStringGrid1->columnWidth(0), 110);
    EXPECT_EQ(w->AdvStringGrid1->font().pointSize(), 10);
    EXPECT_EQ(w->Panel17->height(), 9 * (24 + 2));
    // Enlarging stops once the panel passes two fifths of the height below the bars.
    const int available = w->height() - w->Panel15->height() - w->Panel8->height();
    // Twenty steps are more than the limit allows. Growth stops at the first step that passes 2/5
    // of the available height, so at most one 1.1 step plus 20 pixels overshoots.
    for (int i = 0; i < 20; ++i)
        w->BitBtn1Click();
    EXPECT_GT(w->Panel17->height(), 2.0 * available / 5);
    EXPECT_LT(w->Panel17->height(), 1.1 * 2.0 * available / 5 + 20);
    // Shrinking stops once the panel drops below 1/5 of the available height, within one 0.9 step
    // and 20 pixels.
    for (int i = 0; i < 40; ++i)
        w->BitBtn2Click();
    EXPECT_LT(w->Panel17->height(), available / 5.0);
    EXPECT_GT(w->Panel17->height(), 0.9 * available / 5.0 - 20);
    // Back to the design size for the other cases.
    w->close();
    // The zoom stays with the instance, so the window is recreated and the global pointer
    // replaced, returning the later tests to the design size.
    delete financeRatioFrm;
    financeRatioFrm = new TfinanceRatioFrm(mainFrm);
    w = financeRatioFrm;
    w->show();
}

TEST_F(FinancialRatios, DoubleClickEnlargesTheQuarterlyChart)
{
    ASSERT_NE(chartViewerFrm, nullptr);
    w->ratioClick(1);
    // placeCopy gives the viewer its own chart built from DBChart10. The loop below compares it
    // point by point, including the gaps.
    chartViewerFrm->placeCopy(*w->DBChart10);
    const qchart::Chart *copy = chartViewerFrm->chart();
    ASSERT_NE(copy, nullptr);
    ASSERT_EQ(copy->seriesCount(), 1);
    const qchart::Series *original = w->DBChart10->series(0);
    const qchart::Series *copied = copy->series(0);
    ASSERT_EQ(copied->count(), original->count());
    for (int i = 0; i < original->count(); ++i) {
        EXPECT_EQ(copied->hasValue(i), original->hasValue(i));
        EXPECT_EQ(copied->y(i), original->y(i));
        EXPECT_EQ(copied->axisLabel(i), original->axisLabel(i));
    }
    // The copy hides value labels while the original keeps them shown.
    EXPECT_FALSE(copied->labelsVisible());
    EXPECT_TRUE(original->labelsVisible());
    EXPECT_EQ(copied->color(), original->color());
    EXPECT_EQ(copy->title(), w->DBChart10->title());
    // Under the shared title panel: the chart's title, the close spot at its left end.
    EXPECT_EQ(chartViewerFrm->Panel1->title(), w->DBChart10->title());
    EXPECT_EQ(chartViewerFrm->Label5->parentWidget(), chartViewerFrm->Panel1);
    chartViewerFrm->layout()->activate();
    EXPECT_EQ(chartViewerFrm->Panel1->height(), TTitlePanel::PanelHeight);
    // The copied chart starts just below the title panel, at y equal to PanelHeight.
    EXPECT_EQ(copy->mapTo(chartViewerFrm, QPoint(0, 0)).y(), TTitlePanel::PanelHeight);
    // A second copy replaces the first.
    const QPointer<const qchart::Chart> first = copy;
    // Placing another copy removes the first after events are processed, which the QPointer shows
    // by becoming null.
    chartViewerFrm->placeCopy(*w->DBChart10);
    QApplication::processEvents();
    EXPECT_TRUE(first.isNull());

    // The double click itself opens the window; Esc closes it.
    QTimer::singleShot(0, [] {
        EXPECT_TRUE(chartViewerFrm->isVisible());
        QTest::keyClick(chartViewerFrm, Qt::Key_Escape);
    });
    QTest::mouseDClick(w->DBChart10->viewport(), Qt::LeftButton);
    EXPECT_FALSE(chartViewerFrm->isVisible());
    // The close spot closes it too.
    QTimer::singleShot(0, [] {
        EXPECT_TRUE(chartViewerFrm->isVisible());
        QTest::mouseClick(chartViewerFrm->Label5, Qt::LeftButton);
    });
    QTest::mouseDClick(w->DBChart10->viewport(), Qt::LeftButton);
    EXPECT_FALSE(chartViewerFrm->isVisible());
}

TEST_F(FinancialRatios, AMissingGroupGuideNamesTheFile)
{
    // Label22 opens a group's guide file. When the file is missing, the message names
    // MFaaliat.pdf.
    QTest::mouseClick(w->Label22, Qt::LeftButton);
    EXPECT_EQ(s(ClientTestEnv::instance().messages().last().text),
              "فایل زیر پیدا نشد، کنترل بفرمایید:\r\n\r\nMFaaliat.pdf\r\n");
}

TEST_F(FinancialRatios, EscAndBothCloseSpots)
{
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    w->show();
    // Label21 and Label5 each close the window. It is shown again before each click.
    QTest::mouseClick(w->Label21, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
    w->show();
    QTest::mouseClick(w->Label5, Qt::LeftButton);
    EXPECT_FALSE(w->isVisible());
}
