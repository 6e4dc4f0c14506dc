// The intrinsic-value window against the real server, on trades written by the test.
#include "clienttestenv.h"

#include "client/company/navfrm.h"
#include "client/core/dmserver.h"
#include "client/core/forms.h"
#include "client/core/mainfrm.h"
#include "common/errors.h"
#include "common/pdate.h"
#include "platform/data/dataset.h"
#include "platform/data/datasetmodel.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/waitbox.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QDate>
#include <QTableView>
#include <QTest>

namespace {

// Five rows fall within the default span, and one row 200 days back is reached only by the year
// span.
const QString kSymbol = QStringLiteral("ذاتی");
// Two days with a value, where the newer one has no adjusted price.
const QString kBroken = QStringLiteral("ناقصی");

// Noon of the local day daysAgo back, as a Persian date string.
QString datePer(int daysAgo)
{
    return GerToPersian(DateTimeFromQDateTime(QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(12, 0))));
}

// nav and tclose are QVariant so a row can carry either NULL or an empty string, which the tests
// tell apart.
struct Day
{
    int daysAgo;
    QVariant nav;
    qint64 closing;
    QVariant tclose;
};

class IntrinsicValue : public ::testing::Test
{
protected:
    // Written once for the suite. Day 4 stores NULL as nav and day 3 stores an empty string, and
    // neither takes a point on the value chart.
    static void SetUpTestSuite()
    {
        TestDatabase &db = ClientTestEnv::instance().database();
        const Day days[] = {
            {200, QStringLiteral("1400"), 990, QStringLiteral("890")},   // only in the year
            {5, QStringLiteral("1500"), 1000, QStringLiteral("900")},
            {4, QVariant(), 1010, QStringLiteral("910")},                // no value: no position
            {3, QString(), 1020, QStringLiteral("920")},                 // empty: no position
            {2, QStringLiteral("1650.5"), 1030, QStringLiteral("930")},
            {1, QStringLiteral("1700"), 1040, QStringLiteral("940")},
        };
        for (const Day &d : days)
            ASSERT_TRUE(db.exec(QStringLiteral("insert into trades (namad, intDate, date_per, closing_price, tclose, nav, "
                                               "haghighi_net, hoghughi_net) values (:n, :i, :d, :c, :t, :v, 10, -10)"),
                                {{QStringLiteral("n"), kSymbol},
                                 {QStringLiteral("i"), PersianToInt(datePer(d.daysAgo))},
                                 {QStringLiteral("d"), datePer(d.daysAgo)},
                                 {QStringLiteral("c"), d.closing},
                                 {QStringLiteral("t"), d.tclose},
                                 {QStringLiteral("v"), d.nav}}));
        // A value without an adjusted price after a good day.
        for (int ago : {2, 1})
            ASSERT_TRUE(db.exec(QStringLiteral("insert into trades (namad, intDate, date_per, closing_price, tclose, nav) "
                                               "values (:n, :i, :d, 800, :t, '1200')"),
                                {{QStringLiteral("n"), kBroken},
                                 {QStringLiteral("i"), PersianToInt(datePer(ago))},
                                 {QStringLiteral("d"), datePer(ago)},
                                 {QStringLiteral("t"), ago == 2 ? QVariant(QStringLiteral("700")) : QVariant()}}));
    }

    // NAVFrm must already exist when the tests run; this suite does not create it.
    void SetUp() override
    {
        ASSERT_NE(NAVFrm, nullptr);
        w = NAVFrm;
    }

    // The span choice survives closing, so it is put back to index 3, the span each test expects
    // at opening.
    void TearDown() override
    {
        w->close();
        w->ComboBox3->setCurrentIndex(3);
    }

    static std::vector<double> ys(const qchart::Series *s)
    {
        std::vector<double> v;
        for (int i = 0; i < s->count(); ++i)
            v.push_back(s->y(i));
        return v;
    }

    TNAVFrm *w = nullptr;
};

} // namespace

// Index 3 leaves out the 200-day row. Of the five remaining days, days 4 and 3 have no usable
// value, which leaves three points at x 1, 2 and 3 with the dates of days 5, 2 and 1; the three
// series share these positions.
TEST_F(IntrinsicValue, HalfAYearOfValuesOverBothPrices)
{
    mainFrm->namad_name = kSymbol;
    w->show();
    EXPECT_EQ(w->ComboBox3->currentIndex(), 3);
    EXPECT_EQ(w->Label1->text(), kSymbol);
    EXPECT_EQ(w->DBChart1->title(), QStringLiteral("ارزش ذاتی سهام ") + kSymbol);
    // Days without a value take no position; each point keeps its own date.
    EXPECT_EQ(ys(w->Series1), (std::vector<double>{1500, 1650.5, 1700}));
    EXPECT_EQ(ys(w->Series2), (std::vector<double>{1000, 1030, 1040}));
    EXPECT_EQ(ys(w->Series3), (std::vector<double>{900, 930, 940}));
    EXPECT_EQ(w->Series1->x(2), 3);
    EXPECT_EQ(w->Series1->axisLabel(1), datePer(2));
    EXPECT_EQ(w->Series3->axisLabel(2), datePer(1));
    // The closing prices wait for the legend; both bar series half transparent.
    EXPECT_FALSE(w->Series2->isVisible());
    EXPECT_TRUE(w->Series3->isVisible());
    EXPECT_EQ(w->Series2->color().alpha(), 128);
    EXPECT_EQ(w->Series3->color(), QColor(0, 255, 255, 128));
    EXPECT_EQ(w->Series1->color(), QColor(255, 0, 0));
    // While the window shows, the trade rows stay as the server sent them.
    const qdata::DataSet &trades = DmServer->Trade2ClientDataSet;
    // The shared dataset still holds all five rows of the span, including the two without a value.
    EXPECT_EQ(trades.RecordCount(), 5);
    // calc_haghighi stays NULL because the window writes nothing into the shared rows.
    EXPECT_TRUE(trades.FieldByName(u"calc_haghighi")->IsNull());
}

// Index 4 is the year: FormShow reloads and puts the 200-day row's 1400 in front.
TEST_F(IntrinsicValue, TheYearReloadsAndTheChoiceStays)
{
    mainFrm->namad_name = kSymbol;
    w->show();
    w->ComboBox3->setCurrentIndex(4);
    w->FormShow();
    EXPECT_EQ(ys(w->Series1), (std::vector<double>{1400, 1500, 1650.5, 1700}));
    // Closing and showing again keeps index 4 and draws the same four points.
    w->close();
    w->show();
    EXPECT_EQ(w->ComboBox3->currentIndex(), 4);
    EXPECT_EQ(w->Series1->count(), 4);
}

// The first show fills the series for kSymbol. The reload for kBroken then reaches day 1, whose
// value has no adjusted price, and raises EConvertError.
TEST_F(IntrinsicValue, AValueWithoutAnAdjustedPriceStopsTheFillCleanly)
{
    mainFrm->namad_name = kSymbol;
    w->show();
    mainFrm->namad_name = kBroken;
    EXPECT_THROW(w->FormShow(), EConvertError);
    // The series end empty rather than holding kSymbol's points or kBroken's first good day.
    for (const qchart::Series *s : {static_cast<qchart::Series *>(w->Series1), static_cast<qchart::Series *>(w->Series3)})
        EXPECT_EQ(s->count(), 0);
    // The throw leaves no wait box open.
    EXPECT_EQ(qui::activeHandle(), nullptr);
}

// Title 1 sorts the shared dataset by closing_price, and title 3 leaves that order in place.
TEST_F(IntrinsicValue, GridSortEscAndTheSharedOrder)
{
    mainFrm->namad_name = kSymbol;
    w->show();
    QTest::mouseClick(w->CheckBox5, Qt::LeftButton);
    EXPECT_TRUE(w->DBGrid1->isVisible());
    qdata::DataSet &trades = DmServer->Trade2ClientDataSet;
    w->DBGrid1TitleClick(1);
    EXPECT_EQ(trades.IndexFieldNames(), QStringLiteral("closing_price"));
    w->DBGrid1TitleClick(3);
    EXPECT_EQ(trades.IndexFieldNames(), QStringLiteral("closing_price"));
    // Esc closes the window and clears the index on the shared dataset.
    QTest::keyClick(w, Qt::Key_Escape);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(trades.IndexFieldNames().isEmpty());
    // The box is unchecked for the next test because the window is reused.
    QTest::mouseClick(w->CheckBox5, Qt::LeftButton);
}
