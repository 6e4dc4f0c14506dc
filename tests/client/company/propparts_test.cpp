/*
 * Parameterised tests for three small helpers of the company hub. The first joins the latest
 * monthly and interim report dates into one line. The second builds market-data and disclosure web
 * addresses and sits beside a replaceable page opener. The third takes the trading-flow range from
 * a query's first row. Each table of cases runs through one TEST_P body, and the instantiation's
 * name generator turns each case's name into the test name. The opener test installs a counting
 * callback and clears it with an empty one before it returns.
 */
#include "hubtestutil.h"

#include "client/company/propreport.h"
#include "client/company/proptradeflow.h"
#include "client/company/propweb.h"

#include <gtest/gtest.h>

#include <ostream>

using hubtest::col;
using hubtest::null;
using hubtest::result;
using qdata::FieldType;

namespace {

struct ReportCase
{
    const char *name;
    const char *mah;
    const char *fasl;
    const char *line;
};

// Lets gtest print a failing case by its name instead of its raw bytes; gtest finds it through
// argument-dependent lookup in this namespace.
void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.name;
}

class ReportLine : public ::testing::TestWithParam<ReportCase>
{
};

TEST_P(ReportLine, JoinsTheKnownDates)
{
    const ReportCase &c = GetParam();
    // Both dates and the expected line go through UTF-8 conversion because the labels are Persian
    // text; in the Neither case the line is empty, not two labels with blank dates.
    EXPECT_EQ(reportDatesLine(QString::fromUtf8(c.mah), QString::fromUtf8(c.fasl)), QString::fromUtf8(c.line));
}

// Each known date adds its own labelled part. When both are present, the monthly part comes first
// and the two are joined by a bar with two spaces on each side.
const ReportCase kReportCases[] = {
    {"Both", "1402/05/01", "1402/04/31",
     "آخرین گزارش عملکرد ماهانه: 1402/05/01  |  آخرین اطلاعات و صورتهای مالی میاندوره ای: 1402/04/31"},
    {"MonthlyOnly", "1402/05/01", "", "آخرین گزارش عملکرد ماهانه: 1402/05/01"},
    {"InterimOnly", "", "1402/04/31", "آخرین اطلاعات و صورتهای مالی میاندوره ای: 1402/04/31"},
    {"Neither", "", "", ""},
};

// The case name becomes the test's name, so names must stay unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ReportLine, ::testing::ValuesIn(kReportCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- web pages

enum class Page { Company, Chart, Reports };

// One address case: the builder to call, the configured site, the code or symbol passed in, and
// the exact result expected in fully encoded form.
struct WebCase
{
    const char *name;
    Page page;
    const char *site;
    const char *part;     // instrument code or symbol
    const char *address;  // empty: nothing is opened
};

void PrintTo(const WebCase &c, std::ostream *os)
{
    *os << c.name;
}

class WebPages : public ::testing::TestWithParam<WebCase>
{
};

TEST_P(WebPages, BuildsOnlySafeAddresses)
{
    const WebCase &c = GetParam();
    const QString site = QString::fromUtf8(c.site);
    const QString part = QString::fromUtf8(c.part);
    QUrl url;
    switch (c.page) {
    case Page::Company: url = marketDataCompanyPage(site, part); break;
    case Page::Chart: url = marketDataChartPage(site, part); break;
    case Page::Reports: url = disclosureReportList(site, part); break;
    }
    // Comparing the FullyEncoded form checks the percent-encoding exactly. A refused input yields
    // an empty QUrl, whose string is empty, which matches the cases with a blank address.
    EXPECT_EQ(url.toString(QUrl::FullyEncoded), QString::fromUtf8(c.address));
}

// Fixed query tail that the report-list builder appends after the encoded symbol; both report
// expectations share it, so they differ only in the symbol part.
const char kReportTail[] =
    "&Isic=272006&AuditorRef=-1&PageNumber=1&Audited&NotAudited&IsNotAudited=false&Childs=false&Mains"
    "&Publisher=false&CompanyState=-1&Category=-1&CompanyType=-1&Consolidatable&NotConsolidatable";

const std::string kFoladReports = std::string("https://codal.example/ReportList.aspx?search&Symbol=%D9%81%D9%88%D9%84%D8%A7%D8%AF") + kReportTail;
// The & and # in the symbol must come out as %26 and %23, so they stay inside the Symbol value
// instead of starting another query item or a fragment.
const std::string kAmpReports = std::string("https://codal.example/ReportList.aspx?search&Symbol=A%26B%23C") + kReportTail;

// Company and chart pages differ only in the ParTree value. The site may end in a slash or carry a
// path, and the code is trimmed of spaces. A non-digit code, an empty code, an ftp or javascript
// scheme, or an empty site gives no address.
const WebCase kWebCases[] = {
    {"CompanyPage", Page::Company, "https://tse.example", "46348559193224090",
     "https://tse.example/Loader.aspx?ParTree=151311&i=46348559193224090"},
    {"ChartPage", Page::Chart, "http://tse.example/", " 778253364357513 ",
     "http://tse.example/Loader.aspx?ParTree=151323&i=778253364357513"},
    {"SiteWithPath", Page::Company, "https://tse.example/tsev2", "1", "https://tse.example/tsev2/Loader.aspx?ParTree=151311&i=1"},
    {"CodeWithLettersRefused", Page::Company, "https://tse.example", "123&x=1", ""},
    {"EmptyCodeRefused", Page::Chart, "https://tse.example", "", ""},
    {"OtherSchemeRefused", Page::Company, "ftp://tse.example", "1", ""},
    {"ScriptRefused", Page::Company, "javascript:alert(1)", "1", ""},
    {"NoSiteSetting", Page::Company, "", "1", ""},
    {"ReportList", Page::Reports, "https://codal.example", "فولاد", kFoladReports.c_str()},
    {"SymbolCannotAddQueryParts", Page::Reports, "https://codal.example", "A&B#C", kAmpReports.c_str()},
    {"EmptySymbolRefused", Page::Reports, "https://codal.example", " ", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, WebPages, ::testing::ValuesIn(kWebCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WebPageOpener, EmptyAddressOpensNothing)
{
    int opened = 0;
    // The callback counts its calls and reports success; openWebPage must not reach it for an
    // empty QUrl, so the count ends at one after the single real address.
    setWebPageOpener([&opened](const QUrl &) { return ++opened > 0; });
    EXPECT_FALSE(openWebPage(QUrl()));
    EXPECT_TRUE(openWebPage(QUrl(QStringLiteral("https://tse.example/"))));
    EXPECT_EQ(opened, 1);
    // Clears the callback so later tests cannot reach this lambda, whose captured counter dies
    // when the test returns.
    setWebPageOpener({});
}

// ---------------------------------------------------------------- trading-flow range

struct RangeCase
{
    const char *name;
    QVariantList row;  // sum_haghighi_net, max_last_price, min_last_price
    // Expected return of takeTradeFlowRange; when it is false, all three outputs must keep the -1
    // they were seeded with.
    bool taken;
    double sum;
    qint64 maxP;
    qint64 minP;
};

void PrintTo(const RangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class TradeFlowRange : public ::testing::TestWithParam<RangeCase>
{
};

TEST_P(TradeFlowRange, TakesAllThreeOrNothing)
{
    const RangeCase &c = GetParam();
    qdata::DataSet ds;
    // The columns are declared in a different order from the case row, so the reader has to find
    // each field by name rather than by position.
    ds.OpenWith(result({col("max_last_price", FieldType::Integer), col("min_last_price", FieldType::Integer),
                        col("sum_haghighi_net", FieldType::Float)},
                       {{c.row.value(1), c.row.value(2), c.row.value(0)}}));
    TradeFlowNormalisers values;
    // Seeding every output with -1 shows which ones the call wrote: a refused row must leave all
    // three untouched.
    values.sum_haghighi_net = -1;
    values.max_p = -1;
    values.min_p = -1;
    EXPECT_EQ(takeTradeFlowRange(ds, values), c.taken);
    EXPECT_EQ(values.sum_haghighi_net, c.sum);
    EXPECT_EQ(values.max_p, c.maxP);
    EXPECT_EQ(values.min_p, c.minP);
}

// LargeSum checks that prices beyond the 32-bit range come through as qint64. A null in any one of
// the three columns refuses the whole row.
const RangeCase kRangeCases[] = {
    {"AllPresent", {12.0, qint64(5400), qint64(3100)}, true, 12, 5400, 3100},
    {"LargeSum", {9.5e12, qint64(3000000000), qint64(2500000000)}, true, 9.5e12, 3000000000, 2500000000},
    {"NullSum", {null(), qint64(5400), qint64(3100)}, false, -1, -1, -1},
    {"NullMaximum", {12.0, null(), qint64(3100)}, false, -1, -1, -1},
    {"NullMinimum", {12.0, qint64(5400), null()}, false, -1, -1, -1},
};

INSTANTIATE_TEST_SUITE_P(Cases, TradeFlowRange, ::testing::ValuesIn(kRangeCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(TradeFlowRangeEmpty, NoRowTakesNothing)
{
    qdata::DataSet ds;
    // The set has a single column and no rows, so there is no first row to read; the call must
    // return false and leave max_p at 7.
    ds.OpenWith(result({col("sum_haghighi_net", FieldType::Float)}, {}));
    TradeFlowNormalisers values;
    values.max_p = 7;
    EXPECT_FALSE(takeTradeFlowRange(ds, values));
    EXPECT_EQ(values.max_p, 7);
}

} // namespace
