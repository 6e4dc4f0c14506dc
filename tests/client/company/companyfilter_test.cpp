/*
 * Checks which registered window decides the filter on the company list. Each case registers
 * windows with a callback that says whether the window is showing and one that gives its key, and
 * may show a hub window built on the stack. It then switches the filter on companyCTbl off and on
 * and compares the symbols that remain. Across the cases the first showing window in a fixed
 * priority decides, hidden windows are skipped, and with no showing window every row is accepted.
 * clearFilterKeys runs in both SetUp and TearDown so that registrations never carry over into
 * another case.
 */
#include "hubtestutil.h"

#include "client/company/propfrm.h"
#include "client/screening/companyfilterkeys.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QCoreApplication>
#include <QLabel>

using companyfilter::FilterKeyWindow;
using hubtest::column;
using hubtest::companies;

namespace {

struct FilterCase
{
    const char *name;
    QList<QPair<FilterKeyWindow, QString>> showing;  // registered, showing windows and their keys
    QList<FilterKeyWindow> hidden;                   // registered but not showing
    bool hubShowing;
    QStringList accepted;
};

// Lets gtest print the case name in failure output instead of the struct's raw bytes.
void PrintTo(const FilterCase &c, std::ostream *os)
{
    *os << c.name;
}

class CompanyFilterOrder : public ::testing::TestWithParam<FilterCase>
{
protected:
    void SetUp() override
    {
        companyfilter::clearFilterKeys();
        // AB is a prefix of ABC, so the cases can tell a match inside a symbol from an equal
        // match.
        program.openCompanies(companies({{"AB"}, {"ABC"}, {"XY"}, {"ZZ"}}));
        // An empty answer with namad and intDate columns is queued for this server method.
        program.answer(program.dm().majmaClientDataSet, program.dm().majmaServerMethod,
                       hubtest::result({hubtest::col("namad"), hubtest::col("intDate", qdata::FieldType::Integer)}, {}));
        // XY is the current company that the hub cases expect as their only row.
        program.main().namad_name = QStringLiteral("XY");
    }
    void TearDown() override
    {
        companyfilter::clearFilterKeys();
        // The hub is stack-local to each test, so the global pointer is cleared before it can
        // dangle.
        propFrm = nullptr;
    }

    hubtest::Program program;
};

TEST_P(CompanyFilterOrder, FirstShowingWindowDecides)
{
    const FilterCase &c = GetParam();
    for (const auto &[window, key] : c.showing) {
        // The key is copied into k so the key callback owns its own string.
        const QString k = key;
        companyfilter::registerFilterKey(window, [] { return true; }, [k] { return k; });
    }
    for (FilterKeyWindow window : c.hidden)
        companyfilter::registerFilterKey(window, [] { return false; }, [] { return QStringLiteral("ZZ"); });

    TpropFrm hub;
    propFrm = &hub;
    hub.Label5->setText(QStringLiteral("XY"));
    if (c.hubShowing)
        hub.show();

    qdata::DataSet &list = program.dm().companyCTbl;
    list.SetFiltered(false);
    // Turning the filter off and then on makes every row pass the filter again under the current
    // registrations.
    list.SetFiltered(true);
    EXPECT_EQ(column(list, "namad"), c.accepted);
    list.SetFiltered(false);
}

// The browser key matches inside a symbol and is case sensitive, and an empty browser key accepts
// nothing. The two-date key needs an exact match, so "A" accepts none.
const FilterCase kFilterCases[] = {
    {"NoWindowAcceptsAll", {}, {}, false, {"AB", "ABC", "XY", "ZZ"}},
    {"ScreeningRow", {{FilterKeyWindow::Screening, "ZZ"}}, {}, false, {"ZZ"}},
    {"HubOverScreeningUsesCurrentCompany", {{FilterKeyWindow::Screening, "ZZ"}}, {}, true, {"XY"}},
    {"BrowserOverHubMatchesInside", {{FilterKeyWindow::CompanyBrowser, "AB"}}, {}, true, {"AB", "ABC"}},
    {"BrowserEmptySearchAcceptsNone", {{FilterKeyWindow::CompanyBrowser, ""}}, {}, false, {}},
    {"BrowserSearchIsCaseSensitive", {{FilterKeyWindow::CompanyBrowser, "b"}}, {}, false, {}},
    {"PeerOverHub", {{FilterKeyWindow::PeerComparison, "ZZ"}}, {}, true, {"ZZ"}},
    {"SalesOverTwoDate", {{FilterKeyWindow::MonthlySales, "XY"}, {FilterKeyWindow::TwoDateComparison, "AB"}}, {}, false,
     {"XY"}},
    {"HiddenScreeningSkipped", {{FilterKeyWindow::WatchList, "AB"}}, {FilterKeyWindow::Screening}, false, {"AB"}},
    {"ScreeningBeforeWatchList", {{FilterKeyWindow::Screening, "ABC"}, {FilterKeyWindow::WatchList, "AB"}}, {}, false,
     {"ABC"}},
    {"ReportArrivalsBeforeOwnList",
     {{FilterKeyWindow::ReportArrivals, "ABC"}, {FilterKeyWindow::OwnReportArrivals, "ZZ"}}, {}, false, {"ABC"}},
    {"OwnListAlone", {{FilterKeyWindow::OwnReportArrivals, "ZZ"}}, {}, false, {"ZZ"}},
    // The list's report window opens over the watch list: its row decides.
    {"OwnListOverWatchList", {{FilterKeyWindow::WatchList, "AB"}, {FilterKeyWindow::OwnReportArrivals, "ZZ"}}, {},
     false, {"ZZ"}},
    {"EqualityNotInside", {{FilterKeyWindow::TwoDateComparison, "A"}}, {}, false, {}},
    {"OnlyHiddenWindowsAcceptAll", {}, {FilterKeyWindow::Screening, FilterKeyWindow::CompanyBrowser}, false,
     {"AB", "ABC", "XY", "ZZ"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, CompanyFilterOrder, ::testing::ValuesIn(kFilterCases),
                         [](const auto &info) { return std::string(info.param.name); });

// While Screening is registered with ZZ, AB is rejected. Once it is unregistered, no window
// decides and AB is accepted.
TEST(CompanyFilterKeys, UnregisteredWindowNoLongerDecides)
{
    companyfilter::clearFilterKeys();
    companyfilter::registerFilterKey(FilterKeyWindow::Screening, [] { return true; }, [] { return QStringLiteral("ZZ"); });
    EXPECT_FALSE(companyfilter::acceptsSymbol(QStringLiteral("AB")));
    companyfilter::unregisterFilterKey(FilterKeyWindow::Screening);
    EXPECT_TRUE(companyfilter::acceptsSymbol(QStringLiteral("AB")));
}

} // namespace
