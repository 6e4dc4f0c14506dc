// The monthly production and sales window against the real server, on sales
// rows written by the test.
#include "clienttestenv.h"

#include "client/company/forushfrm.h"
#include "client/company/forushgriddelegate.h"
#include "client/company/forushlabels.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

namespace {

const QString kMaker = QStringLiteral("فروشی");      // producing, fiscal year from دی
const QString kService = QStringLiteral("خدمتی");    // service company
const QString kNoStart = QStringLiteral("بی‌ماهی");  // no fiscal start month
// kTotal is the product name of the company-wide monthly rows. Sheet, bar and scrap are products
// of the producing company.
const QString kTotal = QStringLiteral("total_mablagh");
const QString kSheet = QStringLiteral("ورق");
const QString kBar = QStringLiteral("میلگرد");
const QString kScrap = QStringLiteral("ضایعات");

struct Row
{
    QString namad;
    int year;
    int month;
    QString product;
    QString mablaghMah;
    QString mablaghKol;
    QString tolidMah;
    QString nerkhMah;
    QString percent;
};

// The company's monthly amount in the fixture: recognisable by year and month.
int amount(int year, int month)
{
    // For example, 1403 month 8 gives 1308 and 1398 month 3 gives 803. The chart checks below
    // match these values.
    return (year - 1390) * 100 + month;
}

// The producing company reports 1398 to 1403, all twelve months except 1403, which has eight. Each
// month has a total row and a sheet row, and 1403 also has a bar row. One scrap row is added in
// 1403 month 8. The service and no-start companies follow.
std::vector<Row> fixture()
{
    std::vector<Row> rows;
    for (int year = 1398; year <= 1403; ++year) {
        const int months = year == 1403 ? 8 : 12;
        for (int m = 1; m <= months; ++m) {
            // 1401 month 5 carries -50 instead of 1105. The chart and the grid colour both check
            // this value.
            const QString mah = year == 1401 && m == 5 ? QStringLiteral("-50") : QString::number(amount(year, m));
            // The cumulative amount is the monthly amount times the month, e.g. 803 * 3 = 2409 for
            // 1398 month 3.
            rows.push_back({kMaker, year, m, kTotal, mah, QString::number(amount(year, m) * m), {}, {}, {}});
            // Production is missing in 1403's second month.
            const QString tolid = year == 1403 && m == 2 ? QString() : QString::number(year * 10 + m);
            // The sheet's cumulative amount is m * 2 and the bar's is m * 4, so month 8 gives 16
            // and 32, a 33.3% sheet share. Production is year * 10 + month, e.g. 14031.
            rows.push_back({kMaker, year, m, kSheet, QString::number(m), QString::number(m * 2), tolid,
                            QString::number(1000 + m), QStringLiteral("60")});
            if (year == 1403)
                rows.push_back({kMaker, year, m, kBar, QString::number(m * 3), QString::number(m * 4),
                                QString::number(m), QString::number(2000 + m), QStringLiteral("40")});
        }
    }
    // Negative amounts with a 0 percent give the scrap no pie slice.
    rows.push_back({kMaker, 1403, 8, kScrap, QStringLiteral("-1"), QStringLiteral("-5"), {}, {}, QStringLiteral("0")});
    // The service company reports 1402's twelve months: the latest is month 12, not 9.
    for (int m = 1; m <= 12; ++m) {
        rows.push_back({kService, 1402, m, kTotal, QString::number(m * 10), QString::number(m * 100), {}, {}, {}});
        // The service product's month 2 amount is empty. Its cumulative amount in month 12 is 12 *
        // 70 = 840.
        rows.push_back({kService, 1402, m, QStringLiteral("خدمات"), m == 2 ? QString() : QString::number(m * 7),
                        QString::number(m * 70), {}, {}, QStringLiteral("100")});
    }
    for (int m = 1; m <= 3; ++m)
        rows.push_back({kNoStart, 1403, m, kTotal, QString::number(m), QString::number(m), {}, {}, {}});
    return rows;
}

// -1 marks a point without a value, so gaps appear in the compared vector.
std::vector<double> values(const qchart::Series *series)
{
    std::vector<double> v;
    for (int i = 0; i < series->count(); ++i)
        v.push_back(series->hasValue(i) ? series->y(i) : -1);
    return v;
}

class MonthlySales : public ::testing::Test
{
protected:
    // Runs once for the suite, since every test reads the same rows. The producing company's
    // fiscal start is month 10, the service company's is 1, and the third company's is null.
    static void SetUpTestSuite()
    {
        ClientTestEnv &env = ClientTestEnv::instance();
        TestDatabase &db = env.database();
        const struct
        {
            QString namad;
            QVariant first;
            QString type;
        } companies[] = {{kMaker, 10, QStringLiteral("تولیدی")},
                         {kService, 1, QStringLiteral("خدماتي")},
                         {kNoStart, QVariant(), QStringLiteral("تولیدی")}};
        for (const auto &c : companies)
            ASSERT_TRUE(db.exec(QStringLiteral("insert into companies (namad, name, first_finance_month, type) "
                                               "values (:n, :n, :f, :t)"),
                                {{QStringLiteral("n"), c.namad}, {QStringLiteral("f"), c.first}, {QStringLiteral("t"), c.type}}));
        // The same percent is bound to both percent columns, and an empty percent is bound as a
        // null QVariant. The unit is fixed for every row.
        for (const Row &r : fixture())
            ASSERT_TRUE(db.exec(QStringLiteral("insert into forush (namad, year, month, prd_name, unit, prd_percent, "
                                               "prd_percent_mah, mablagh_mah, mablagh_kol, tolid_mah, nerkh_mah) "
                                               "values (:n, :y, :m, :p, 'تن', :pc, :pc, :mm, :mk, :t, :r)"),
                                {{QStringLiteral("n"), r.namad},
                                 {QStringLiteral("y"), r.year},
                                 {QStringLiteral("m"), r.month},
                                 {QStringLiteral("p"), r.product},
                                 {QStringLiteral("pc"), r.percent.isEmpty() ? QVariant() : QVariant(r.percent)},
                                 {QStringLiteral("mm"), r.mablaghMah},
                                 {QStringLiteral("mk"), r.mablaghKol},
                                 {QStringLiteral("t"), r.tolidMah},
                                 {QStringLiteral("r"), r.nerkhMah}}));
        // Reloading lets the client see the companies just inserted.
        env.reloadCompanies();
    }

    // forushFrm is one shared window, so each test clears the messages and later undoes the
    // toggles it made.
    void SetUp() override
    {
        ClientTestEnv::instance().messages().clear();
        ASSERT_NE(forushFrm, nullptr);
        w = forushFrm;
    }

    void TearDown() override { w->close(); }

    // The window reads the company from mainFrm's fields, so they are set before show.
    void open(const QString &symbol, const QString &type)
    {
        mainFrm->namad_name = symbol;
        mainFrm->namad_type = type;
        w->show();
    }

    // Shows the product page for `product`.
    void products(const QString &product)
    {
        // findText gives -1 for an unknown product, which leaves the combo empty. Tab 3 is the
        // product page, the same page a pie slice opens.
        w->ComboBoxEx1->setCurrentIndex(w->ComboBoxEx1->findText(product));
        w->PageControl1->setCurrentIndex(3);
    }

    static QStringList legendTexts(const qchart::Chart *chart)
    {
        QStringList t;
        for (int i = 0; i < chart->seriesCount(); ++i)
            t << chart->series(i)->legendText();
        return t;
    }

    static std::vector<bool> shown(const qchart::Chart *chart)
    {
        std::vector<bool> v;
        for (int i = 0; i < chart->seriesCount(); ++i)
            v.push_back(chart->series(i)->isVisible());
        return v;
    }

    TforushFrm *w = nullptr;
};

// One legend title per fiscal year from `from` to `to` inclusive, e.g. 1398 to 1403 gives six.
QStringList yearTitles(int from, int to)
{
    QStringList t;
    for (int y = from; y <= to; ++y)
        t << QStringLiteral("سال مالی: %1").arg(y);
    return t;
}

} // namespace

TEST_F(MonthlySales, YearBarsOnFiscalMonths)
{
    open(kMaker, QStringLiteral("تولیدی"));
    // The window takes the start month from the company's first_finance_month.
    EXPECT_EQ(w->first_month, 10);
    EXPECT_EQ(w->PageControl1->currentIndex(), 0);
    EXPECT_TRUE(w->PageControl1->isTabVisible(0));
    EXPECT_FALSE(w->Label2->isVisible());
    EXPECT_FALSE(w->ComboBoxEx2->isHidden());
    EXPECT_TRUE(w->ComboBoxEx3->isHidden());
    EXPECT_EQ(w->Label1->text(), kMaker);
    EXPECT_EQ(w->DBChart1->title(), QStringLiteral("فروش کل ماهانه شرکت ") + kMaker);

    // Both monthly charts have one series per year from 1398 to 1403. Only the last two are shown,
    // and colours follow yearColor 1 to 6 in order.
    for (qchart::Chart *chart : {w->DBChart1, w->DBChart4}) {
        ASSERT_EQ(chart->seriesCount(), 6);
        EXPECT_EQ(legendTexts(chart), yearTitles(1398, 1403));
        EXPECT_EQ(shown(chart), (std::vector<bool>{false, false, false, false, true, true}));
        for (int n = 1; n <= 6; ++n)
            EXPECT_EQ(chart->series(n - 1)->color(), forush::yearColor(n));
    }
    // 1403 reported months 1 to 8: months 9 to 12 and the 13th label draw nothing.
    const qchart::Series *last = w->DBChart1->series(5);
    // Thirteen points: twelve fiscal months plus a thirteenth that repeats the first label.
    ASSERT_EQ(last->count(), 13);
    EXPECT_EQ(values(last), (std::vector<double>{1301, 1302, 1303, 1304, 1305, 1306, 1307, 1308, -1, -1, -1, -1, -1}));
    // DBChart4 plots the cumulative amount: 1398 month 3 gives 2409.
    EXPECT_EQ(w->DBChart4->series(0)->y(2), amount(1398, 3) * 3);
    // Series 3 is 1401 and point 4 is its fifth month, the -50 row.
    EXPECT_EQ(w->DBChart1->series(3)->y(4), -50);
    QStringList labels;
    for (int i = 0; i < last->count(); ++i)
        labels << last->axisLabel(i);
    EXPECT_EQ(labels.first(), QStringLiteral("دی"));
    // With the year starting at month 10, point 3 is month 1.
    EXPECT_EQ(labels.at(3), QStringLiteral("فروردین"));
    EXPECT_EQ(labels.last(), QStringLiteral("دی"));
    EXPECT_TRUE(w->FootLabel->text().startsWith(QStringLiteral("سه ماهه اول: دی،بهمن،اسفند")));
}

TEST_F(MonthlySales, LatestReportSharesAndProducts)
{
    open(kMaker, QStringLiteral("تولیدی"));
    EXPECT_EQ(w->latestYear(), 1403);
    QStringList products;
    for (int i = 0; i < w->ComboBoxEx1->count(); ++i)
        products << w->ComboBoxEx1->itemText(i);
    EXPECT_EQ(products, (QStringList{kSheet, kBar, kScrap}));
    // The scrap's negative amount has no slice; the legend shows each share.
    ASSERT_EQ(w->PieSeries1->count(), 2);
    // The scrap's -5 is left out, so the shares are 16 and 32 of 48, giving the 33.3% in the
    // label.
    EXPECT_EQ(w->PieSeries1->slices().at(0)->value(), 16);   // 8 * 2
    EXPECT_EQ(w->PieSeries1->slices().at(1)->value(), 32);   // 8 * 4
    EXPECT_EQ(w->PieSeries1->slices().at(0)->label(), kSheet + QStringLiteral(" (33.3%)"));
    // PieSeries2 uses the monthly amount of month 8: 8 * 3 = 24.
    EXPECT_EQ(w->PieSeries2->slices().at(1)->value(), 24);

    // A slice opens the product page on its product.
    w->PageControl1->setCurrentIndex(2);
    w->sliceClicked(w->PieSeries1->slices().at(1));
    EXPECT_EQ(w->PageControl1->currentIndex(), 3);
    EXPECT_EQ(w->ComboBoxEx1->currentText(), kBar);
    // Only 1403 has rows: an empty line for 1402 beside it.
    EXPECT_EQ(legendTexts(w->DBChart2), yearTitles(1403, 1403) + yearTitles(1402, 1402));
    EXPECT_EQ(w->DBChart2->series(1)->color(), forush::yearColor(2));
    QStringList years;
    for (int i = 0; i < w->ComboBoxEx4->count(); ++i)
        years << w->ComboBoxEx4->itemText(i);
    // The year list holds each listed year and then the all-years entry, which is selected at
    // index 2.
    EXPECT_EQ(years, yearTitles(1403, 1403) + yearTitles(1402, 1402) + QStringList{QStringLiteral("کل سالهای مالی")});
    EXPECT_EQ(w->ComboBoxEx4->currentIndex(), 2);
    // The price measure (chosen at start), monthly.
    EXPECT_EQ(w->DBChart2->series(0)->y(0), 2001);
    EXPECT_EQ(w->DBChart2->title(), QStringLiteral("نرخ فروش محصول- ماهانه  \r\n«") + kBar + QStringLiteral("»"));
    EXPECT_EQ(w->DBChart2->leftAxisTitle(), QStringLiteral("نرخ فروش - ریال"));
}

TEST_F(MonthlySales, ProductLinesKeepTheUsersChoiceOfYears)
{
    open(kMaker, QStringLiteral("تولیدی"));
    products(kSheet);
    ASSERT_EQ(w->DBChart2->seriesCount(), 6);
    EXPECT_EQ(shown(w->DBChart2), (std::vector<bool>{false, false, false, false, true, true}));
    // The user shows 1400 and hides 1403 in the legend, then picks production.
    w->DBChart2->series(2)->setVisible(true);
    w->DBChart2->series(5)->setVisible(false);
    // Index 2 is the production measure. The user's shown and hidden years survive the change.
    w->ComboBoxEx2->setCurrentIndex(2);
    EXPECT_EQ(shown(w->DBChart2), (std::vector<bool>{false, false, true, false, true, false}));
    EXPECT_EQ(w->DBChart2->leftAxisTitle(), QStringLiteral("میزان تولید - تن"));
    // A month without production figures drops to 0.
    EXPECT_EQ(w->DBChart2->series(5)->y(1), 0);
    EXPECT_EQ(w->DBChart2->series(5)->y(0), 14031);
    // Cumulative view; then one year of the year list.
    QTest::mouseClick(w->RadioButton2, Qt::LeftButton);
    EXPECT_TRUE(w->DBChart2->title().startsWith(QStringLiteral("میزان تولید- کل ")));
    w->ComboBoxEx4->setCurrentIndex(1);
    // The handler runs after the index is set. One chosen year leaves a single series shown.
    w->ComboBoxEx4Change();
    EXPECT_EQ(shown(w->DBChart2), (std::vector<bool>{false, true, false, false, false, false}));
    // Monthly view and measure index 1 are restored, because the shared window carries them into
    // the next test.
    w->RadioButton1->setChecked(true);
    w->ComboBoxEx2->setCurrentIndex(1);
}

TEST_F(MonthlySales, AServiceCompany)
{
    open(kService, QStringLiteral("خدماتي"));
    // A service company shows Label2, and ComboBoxEx3 takes ComboBoxEx2's place.
    EXPECT_TRUE(w->Label2->isVisible());
    EXPECT_TRUE(w->ComboBoxEx2->isHidden());
    EXPECT_FALSE(w->ComboBoxEx3->isHidden());
    // Months ordered as numbers: the latest report is month 12.
    EXPECT_EQ(w->latestYear(), 1402);
    ASSERT_EQ(w->PieSeries1->count(), 1);
    // The service product's cumulative amount in month 12 is 12 * 70.
    EXPECT_EQ(w->PieSeries1->slices().at(0)->value(), 840);
    products(QStringLiteral("خدمات"));
    ASSERT_GE(w->DBChart2->seriesCount(), 1);
    const qchart::Series *line = w->DBChart2->series(0);
    // An empty amount leaves a gap and the window goes on.
    EXPECT_EQ(values(line).at(0), 7);
    EXPECT_FALSE(line->hasValue(1));
    EXPECT_EQ(values(line).at(11), 84);
    EXPECT_EQ(w->DBChart2->title(), QStringLiteral("مبلغ فروش محصول- ماهانه \r\n«خدمات»"));
}

TEST_F(MonthlySales, NoFiscalStartHidesTheMonthlyPage)
{
    open(kNoStart, QStringLiteral("تولیدی"));
    // Without a fiscal start, first_month is -1 and the monthly tab is hidden. The window opens on
    // tab 1, and DBChart4's single series is labelled with numbers.
    EXPECT_EQ(w->first_month, -1);
    EXPECT_FALSE(w->PageControl1->isTabVisible(0));
    EXPECT_EQ(w->PageControl1->currentIndex(), 1);
    ASSERT_EQ(w->DBChart4->seriesCount(), 1);
    EXPECT_EQ(w->DBChart4->series(0)->axisLabel(0), QStringLiteral("1"));
}

TEST_F(MonthlySales, GridToolsAndClosing)
{
    open(kMaker, QStringLiteral("تولیدی"));
    // CheckBox2 shows the grid, and the last line of the test clicks it again to hide the grid.
    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
    EXPECT_TRUE(w->DBGrid1->isVisible());
    // The company totals of every year, a negative month on yellow.
    qdata::DataSet *ds = w->gridModel()->dataSet();
    ASSERT_NE(ds, nullptr);
    // The grid holds the producing company's total rows: five full years plus 1403's eight months,
    // 68 in all.
    EXPECT_EQ(ds->RecordCount(), 5 * 12 + 8);
    int negative = -1;
    for (int row = 0; row < w->gridModel()->rowCount(); ++row) {
        if (w->gridModel()->index(row, 3).data().toString() == QLatin1String("-50"))
            negative = row;
    }
    ASSERT_GE(negative, 0);
    // Resizing and scrolling make the cell visible before the viewport is grabbed.
    w->resize(1400, 900);
    w->DBGrid1->scrollTo(w->gridModel()->index(negative, 3));
    QApplication::processEvents();
    const QRect cell = w->DBGrid1->visualRect(w->gridModel()->index(negative, 3));
    const QImage grid = w->DBGrid1->viewport()->grab().toImage();
    // A pixel two inside the cell's corner must be yellow, while the neighbouring column's cell
    // must not be.
    EXPECT_EQ(QColor(grid.pixel(cell.left() + 2, cell.top() + 2)), QColor(Qt::yellow));
    const QRect other = w->DBGrid1->visualRect(w->gridModel()->index(negative, 2));
    EXPECT_NE(QColor(grid.pixel(other.left() + 2, other.top() + 2)), QColor(Qt::yellow));

    // CheckBox1 hides value labels on the bars and the pie, and the second click shows them again.
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);
    EXPECT_FALSE(w->DBChart1->series(5)->labelsVisible());
    EXPECT_FALSE(w->PieSeries1->slices().at(0)->isLabelVisible());
    QTest::mouseClick(w->CheckBox1, Qt::LeftButton);

    w->PageControl1->setCurrentIndex(2);
    ClientTestEnv::instance().messages().clear();
    // On tab 2 the colour button only shows a message.
    w->Button2Click();
    EXPECT_EQ(ClientTestEnv::instance().messages().last().text, QStringLiteral("امکان تغییر رنگهای این نمودار وجود ندارد.   "));
    QTest::mouseClick(w->RadioButton3, Qt::LeftButton);
    // RadioButton3 makes DBChart5 the active chart.
    EXPECT_EQ(w->activeChart(), w->DBChart5);
    QTest::mouseClick(w->RadioButton4, Qt::LeftButton);

    // Escape closes the window. Closing drops the chart series and clears MySeries.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(w->DBChart1->seriesCount(), 0);
    EXPECT_EQ(w->MySeries[1], nullptr);
    QTest::mouseClick(w->CheckBox2, Qt::LeftButton);
}

// A value counts as negative only when a number follows a leading minus. A leading blank is
// allowed, while zero, positive, empty and a lone minus all fail.
TEST(ForushGrid, NegativeAmounts)
{
    EXPECT_TRUE(ForushGridDelegate::isNegativeAmount(QStringLiteral("-50")));
    EXPECT_TRUE(ForushGridDelegate::isNegativeAmount(QStringLiteral(" -0.5")));
    EXPECT_FALSE(ForushGridDelegate::isNegativeAmount(QStringLiteral("0")));
    EXPECT_FALSE(ForushGridDelegate::isNegativeAmount(QStringLiteral("120")));
    EXPECT_FALSE(ForushGridDelegate::isNegativeAmount(QString()));
    EXPECT_FALSE(ForushGridDelegate::isNegativeAmount(QStringLiteral("-")));
}
