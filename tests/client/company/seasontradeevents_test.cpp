/*
 * Tests the computed fields and the filter that the hub's data module attaches to three client
 * datasets. Season rows get a label, a quarter ordinal and integer copies of TTM and CANSLIM.
 * Trade rows get running sums of the two net columns and the running haghighi sum divided by the
 * stored sum_haghighi_net. Meeting rows are accepted according to the state of the meetings
 * window's controls. Each test opens a hand-built result set into a dataset owned by a
 * hubtest::Program and reads the fields back as text, with "<null>" for a null. The trade tests
 * depend on the program-wide InsIndValues and the registered Nav window, and the meeting tests on
 * the registered Majma window and propFrm, so their fixtures reset these in TearDown.
 */
#include "hubtestutil.h"

#include "client/company/propfrm.h"
#include "client/company/prophubwindows.h"
#include "client/company/proptradeflow.h"
#include "common/pdate.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QComboBox>
#include <QDateTime>
#include <QDialog>
#include <QLineEdit>

using hubtest::col;
using hubtest::column;
using hubtest::null;
using hubtest::result;
using qdata::FieldType;

namespace {

// ---------------------------------------------------------------- quarterly fields

struct SeasonCase
{
    const char *name;
    QVariantList row;  // year, period, TTM, CANSLIM
    const char *label;
    const char *ordinal;
    const char *intTtm;
    const char *intCanslim;
};

void PrintTo(const SeasonCase &c, std::ostream *os)
{
    *os << c.name;
}

class SeasonFields : public ::testing::TestWithParam<SeasonCase>
{
protected:
    // Owns the data module whose SeasonClientDataSet each case opens.
    hubtest::Program program;
};

TEST_P(SeasonFields, ComputedAsRowsArrive)
{
    const SeasonCase &c = GetParam();
    qdata::DataSet &ds = program.dm().SeasonClientDataSet;
    QVariantList row = {QStringLiteral("X")};
    row.append(c.row);
    // The namad column is put in front, so each case row supplies only year, period, TTM and
    // CANSLIM.
    ds.OpenWith(result({col("namad"), col("year"), col("period"), col("TTM"), col("CANSLIM")}, {row}));
    EXPECT_EQ(column(ds, "label"), QStringList{QString::fromUtf8(c.label)});
    EXPECT_EQ(column(ds, "period_calc"), QStringList{QString::fromUtf8(c.ordinal)});
    EXPECT_EQ(column(ds, "int_TTM"), QStringList{QString::fromUtf8(c.intTtm)});
    EXPECT_EQ(column(ds, "int_CANSLIM"), QStringList{QString::fromUtf8(c.intCanslim)});
}

// The label is the year followed by the raw period in brackets, even when the period is unusable,
// and an ordinal exists only for periods 1 to 4. Empty or unconvertible text gives null; int_TTM
// refuses the fraction 12.5, while int_CANSLIM rounds 12.6 to 13.
const SeasonCase kSeasonCases[] = {
    {"ThirdQuarter", {"1402", "3", "1500", "12"}, "1402[3]", "سوم", "1500", "12"},
    {"FirstQuarterWithoutProfit", {"1402", "1", null(), ""}, "1402[1]", "اول", "<null>", "<null>"},
    {"SecondQuarter", {"1399", "2", "", "-3"}, "1399[2]", "دوم", "<null>", "-3"},
    {"LargeTtm", {"1401", "4", "9000000000", "-7"}, "1401[4]", "چهارم", "9000000000", "-7"},
    {"PeriodOutsideOneToFour", {"1401", "5", "100", "12.6"}, "1401[5]", "<null>", "100", "13"},
    {"UnconvertibleValues", {"1401", "x", "12.5", "z"}, "1401[x]", "<null>", "<null>", "<null>"},
};

INSTANTIATE_TEST_SUITE_P(Cases, SeasonFields, ::testing::ValuesIn(kSeasonCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(SeasonFieldsColumns, AbsentColumnsReadNull)
{
    hubtest::Program program;
    qdata::DataSet &ds = program.dm().SeasonClientDataSet;
    // The persistent fields are declared, so absent columns read null.
    ds.OpenWith(result({col("namad"), col("TTM")}, {{"X", "77"}}));
    EXPECT_EQ(column(ds, "int_TTM"), QStringList{"77"});
    // With year and period absent, the label is just the brackets and the ordinal is null.
    EXPECT_EQ(column(ds, "label"), QStringList{"[]"});
    EXPECT_EQ(column(ds, "period_calc"), QStringList{"<null>"});
}

// ---------------------------------------------------------------- trade sums

struct TradeCase
{
    const char *name;
    QList<QVariantList> rows;  // haghighi_net, hoghughi_net
    double divisor;
    QStringList haghighi;
    QStringList hoghughi;
    QStringList normalised;
};

void PrintTo(const TradeCase &c, std::ostream *os)
{
    *os << c.name;
}

class TradeFixture : public ::testing::Test
{
protected:
    // InsIndValues is program-wide, so each trade test resets it to a default TradeFlowNormalisers
    // to keep its divisor from reaching the next test.
    void TearDown() override { InsIndValues() = TradeFlowNormalisers(); }
    void open(const QList<QVariantList> &rows)
    {
        qdata::ResultSet rs = result({col("namad"), col("intDate", FieldType::Integer), col("haghighi_net"),
                                      col("hoghughi_net")},
                                     {});
        // Each row gets the next intDate counting up from 1000, so the rows are distinct days in
        // the order they are opened.
        qint64 day = 1000;
        for (const QVariantList &r : rows)
            rs.rows.append({QStringLiteral("X"), day++, r.value(0), r.value(1)});
        program.dm().Trade2ClientDataSet.OpenWith(rs);
    }
    hubtest::Program program;
};

class TradeSums : public TradeFixture, public ::testing::WithParamInterface<TradeCase>
{
};

TEST_P(TradeSums, RunInRowOrder)
{
    const TradeCase &c = GetParam();
    // The divisor is set before the dataset opens because the fields are computed as the rows
    // arrive.
    InsIndValues().sum_haghighi_net = c.divisor;
    open(c.rows);
    qdata::DataSet &ds = program.dm().Trade2ClientDataSet;
    EXPECT_EQ(column(ds, "calc_haghighi"), c.haghighi);
    EXPECT_EQ(column(ds, "calc_hoghughi"), c.hoghughi);
    EXPECT_EQ(column(ds, "norm_haghighi"), c.normalised);
}

// Each net column sums as it runs, and norm_haghighi is the running haghighi sum over the divisor:
// 10/12 gives 0.833333333333333, then 6/12 gives 0.5 and 12/12 gives 1. A zero divisor gives null.
// A fraction or a null in a row nulls both of that row's sums and leaves both of its values out of
// later totals: 10 + 6 = 16 and 1 + 3 = 4.
const TradeCase kTradeCases[] = {
    {"RunningAndNormalised", {{"10", "1"}, {"-4", "2"}, {"6", "3"}}, 12,
     {"10", "6", "12"}, {"1", "3", "6"}, {"0.833333333333333", "0.5", "1"}},
    {"ZeroDivisorGivesNoValue", {{"10", "1"}, {"-4", "2"}}, 0, {"10", "6"}, {"1", "3"}, {"<null>", "<null>"}},
    {"AboveThirtyTwoBits", {{"3000000000", "-3000000000"}, {"3000000000", "1"}}, 6e9,
     {"3000000000", "6000000000"}, {"-3000000000", "-2999999999"}, {"0.5", "1"}},
    {"FractionSkipsOnlyItsRow", {{"10", "1"}, {"1.5", "2"}, {"6", "3"}}, 0,
     {"10", "<null>", "16"}, {"1", "<null>", "4"}, {"<null>", "<null>", "<null>"}},
    {"NullIndividualSkipsItsRow", {{"10", "1"}, {null(), "2"}, {"6", "3"}}, 0,
     {"10", "<null>", "16"}, {"1", "<null>", "4"}, {"<null>", "<null>", "<null>"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TradeSums, ::testing::ValuesIn(kTradeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TradeFixture, FirstRowRestartsEvenWhenItIsUnusable)
{
    open({{"10", "1"}, {"2", "2"}});
    // The second open starts the sums over at its first row even when that row is unusable, so 5
    // is not added onto the 12 left by the first open.
    open({{"x", "1"}, {"5", "2"}});
    EXPECT_EQ(column(program.dm().Trade2ClientDataSet, "calc_haghighi"), (QStringList{"<null>", "5"}));
}

TEST_F(TradeFixture, NothingWhileTheIntrinsicValueWindowShows)
{
    QDialog nav;
    // While a registered Nav dialog is visible, every computed sum is null; hiding it lets the
    // same rows compute normally.
    registerHubWindow(HubWindow::Nav, &nav);
    nav.show();
    open({{"10", "1"}, {"-4", "2"}});
    EXPECT_EQ(column(program.dm().Trade2ClientDataSet, "calc_haghighi"), (QStringList{"<null>", "<null>"}));
    nav.hide();
    open({{"10", "1"}, {"-4", "2"}});
    EXPECT_EQ(column(program.dm().Trade2ClientDataSet, "calc_haghighi"), (QStringList{"10", "6"}));
    // Unregisters the dialog, which is destroyed when the test returns, so later tests do not find
    // it.
    registerHubWindow(HubWindow::Nav, nullptr);
}

// ---------------------------------------------------------------- meetings filter

// A stand-in for the meetings window: the three controls the filter reads.
class MeetingsWindow : public QDialog
{
public:
    MeetingsWindow()
    {
        list = new QComboBox(this);
        list->setObjectName(QStringLiteral("ComboBox1"));
        // Index 0 lists every meeting and index 1 only the coming ones, as the VisibleAll and
        // VisibleComing cases show.
        list->addItems({QStringLiteral("    نمایش لیست کلیه مجامع"), QStringLiteral("    نمایش لیست مجامع آینده")});
        edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit1"));
        dates = new QComboBox(this);
        dates->setObjectName(QStringLiteral("ComboBoxEx1"));
    }
    QComboBox *list;
    QLineEdit *edit;
    QComboBox *dates;
};

// None registers no window. Hidden registers it with the list hidden, which the case names tie to
// use from the main window. The Visible states show the list with either item, and the last also
// shows the hub.
enum class Window { None, Hidden, VisibleAll, VisibleComing, VisibleAllUnderHub };

struct MeetingCase
{
    const char *name;
    Window window;
    const char *symbolSearch;
    bool dateOfTomorrow;
    QStringList accepted;
};

void PrintTo(const MeetingCase &c, std::ostream *os)
{
    *os << c.name;
}

QString persianDate(int daysFromToday)
{
    // Today's Persian date moved by the given number of days, so the rows and the date choice stay
    // relative to the day the test runs.
    return GerToPersian(DateTimeFromQDateTime(QDateTime::currentDateTime().addDays(daysFromToday)));
}

class MeetingsFilter : public ::testing::TestWithParam<MeetingCase>
{
protected:
    void SetUp() override
    {
        // intDate holds the integer form of the same Persian date, giving today, yesterday and
        // tomorrow for the three dated rows; CCC has neither a date nor an intDate.
        const qint64 today = PersianToInt(persianDate(0));
        qdata::ResultSet rs = result({col("namad"), col("date"), col("intDate", FieldType::Integer)}, {});
        rs.rows.append({QStringLiteral("AAA"), persianDate(0), today});
        rs.rows.append({QStringLiteral("BBB"), persianDate(-1), today - 1});
        rs.rows.append({QStringLiteral("ABC"), persianDate(1), today + 1});
        rs.rows.append({QStringLiteral("CCC"), QString(), QVariant()});
        program.dm().majmaClientDataSet.OpenWith(rs);
    }
    void TearDown() override
    {
        // Both globals point at objects that live in the test body, so they are cleared before the
        // next test can reach them.
        registerHubWindow(HubWindow::Majma, nullptr);
        propFrm = nullptr;
    }
    hubtest::Program program;
};

TEST_P(MeetingsFilter, AcceptsByTheMeetingsWindowState)
{
    const MeetingCase &c = GetParam();
    MeetingsWindow meetings;
    TpropFrm hub;
    // With Window::None nothing is registered, and the filter still accepts only the coming
    // meetings.
    if (c.window != Window::None) {
        registerHubWindow(HubWindow::Majma, &meetings);
        meetings.list->setVisible(c.window != Window::Hidden);
        meetings.list->setCurrentIndex(c.window == Window::VisibleComing ? 1 : 0);
        meetings.edit->setText(QString::fromUtf8(c.symbolSearch));
        // The empty first date choice adds no date condition; the second is tomorrow, which only
        // ABC matches.
        meetings.dates->addItems({QString(), persianDate(1)});
        meetings.dates->setCurrentIndex(c.dateOfTomorrow ? 1 : 0);
    }
    if (c.window == Window::VisibleAllUnderHub) {
        propFrm = &hub;
        DmServer = nullptr; // the hub's own queries stay out of this test
        hub.show();
        DmServer = &program.dm();
    }
    qdata::DataSet &ds = program.dm().majmaClientDataSet;
    // Turning the filter off and on makes the dataset test every row again under the state just
    // set.
    ds.SetFiltered(false);
    ds.SetFiltered(true);
    EXPECT_EQ(column(ds, "namad"), c.accepted);
}

// The symbol search is a case-sensitive substring match on namad. With both a symbol and a date
// set, a row must match both, and AAA's meeting is today rather than tomorrow, so none pass. Past
// and undated meetings appear only when the full list is chosen while the hub is not shown.
const MeetingCase kMeetingCases[] = {
    {"NoWindowYetShowsComing", Window::None, "", false, {"AAA", "ABC"}},
    {"FromMainWindowEveryComingMeeting", Window::Hidden, "", false, {"AAA", "ABC"}},
    {"FromMainWindowSymbolInside", Window::Hidden, "B", false, {"ABC"}},
    {"FromMainWindowSymbolCaseSensitive", Window::Hidden, "b", false, {}},
    {"FromMainWindowDateChoice", Window::Hidden, "", true, {"ABC"}},
    {"FromMainWindowBothTexts", Window::Hidden, "AA", true, {}},
    {"ListAllWithoutHub", Window::VisibleAll, "", false, {"AAA", "BBB", "ABC", "CCC"}},
    {"ListComing", Window::VisibleComing, "", false, {"AAA", "ABC"}},
    {"HubShowingKeepsComing", Window::VisibleAllUnderHub, "", false, {"AAA", "ABC"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, MeetingsFilter, ::testing::ValuesIn(kMeetingCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
