/*
 * Tests how the current row of the company list is copied into the main window's fields and handed
 * on to the hub. A parameterised table feeds single rows through readCurrentCompany under
 * different CopyRules and compares all thirteen fields. Other tests check that copyCurrentCompany
 * under hubChoice keeps the chosen symbol. They also check that selectCurrentCompany finds the row
 * named by the registered screening key and leaves the list unfiltered, even when the key throws.
 * Each test owns a hubtest::Program, which installs mainFrm and DmServer and answers the company
 * query from memory.
 */
#include "hubtestutil.h"

#include "client/company/propfrm.h"
#include "client/screening/companyfilterkeys.h"
#include "client/screening/companyhandoff.h"

#include <gtest/gtest.h>

#include <ostream>

#include <QLabel>

#include <stdexcept>

using companyfilter::FilterKeyWindow;
using hubtest::companies;
using hubtest::null;

namespace {

// namad, name, industry, type, tse_code, code, eng_url, inscode, market2,
// shenavar, last_month_rep, last_season_rep, industry_rate, nav
struct CopyCase
{
    // Becomes the gtest parameter name through the generator at INSTANTIATE_TEST_SUITE_P, so every
    // case needs a distinct name made of letters, digits or underscores.
    const char *name;
    // Fourteen values in the column order listed above; the cases alter index 2 (industry), 7
    // (inscode) and 9 (shenavar).
    QVariantList row;
    CopyRules rules;
    CurrentCompany expected;
};

// Lets gtest print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const CopyCase &c, std::ostream *os)
{
    *os << c.name;
}

// The arguments go into the brace list in this order, so it must match CurrentCompany's members;
// nav and rate come before code here, unlike the row, and mah and fasl (the two report columns)
// come last.
CurrentCompany company(const char *namad, const char *type, const char *tse, const char *nav, const char *rate,
                       const char *code, const char *url, const char *ins, const char *shenavar,
                       const char *industry, const char *market2, const char *mah, const char *fasl)
{
    // Literals hold Persian text, so each is read as UTF-8 into a QString.
    auto s = [](const char *t) { return QString::fromUtf8(t); };
    return {s(namad), s(type), s(tse), s(nav), s(rate), s(code), s(url), s(ins), s(shenavar), s(industry),
            s(market2), s(mah), s(fasl)};
}

// Every column filled; the other cases are this row with one value changed through with().
const QVariantList kFull = {"فولاد", "فولاد مبارکه", "فلزات اساسی", "1", "46348559", "IRO1FOLD0001",
                            "http://example.org/f", "46348559193224090", "بورس", "25", "1402/05/01",
                            "1402/04/31", "3", "1200"};

class CopyRulesTable : public ::testing::TestWithParam<CopyCase>
{
protected:
    // A fresh Program per parameter, so no case sees another's company list or main-window fields.
    hubtest::Program program;
};

TEST_P(CopyRulesTable, ReadsTheThirteenFields)
{
    const CopyCase &c = GetParam();
    // The reference is taken before openCompanies, which opens this same dataset from the given
    // rows.
    qdata::DataSet &list = program.dm().companyCTbl;
    program.openCompanies(companies({c.row}));
    // Puts the cursor on the only row, since readCurrentCompany reads the current record.
    list.First();
    EXPECT_EQ(readCurrentCompany(list, c.rules), c.expected);
}

// The row is taken by value, so kFull itself never changes; index must lie within the row.
QVariantList with(QVariantList row, int index, const QVariant &value)
{
    row[index] = value;
    return row;
}

// Shenavar reads "-" when null or empty, under both reference and watchList; a null industry reads
// "-" only under reference, and an empty one under watchList and browser; an empty industry stays
// empty. The last case shows every other null column read as an empty string.
const CopyCase kCopyCases[] = {
    {"AllPresent", kFull, CopyRules::reference(),
     company("فولاد", "1", "46348559", "1200", "3", "IRO1FOLD0001", "http://example.org/f", "46348559193224090", "25",
             "فلزات اساسی", "بورس", "1402/05/01", "1402/04/31")},
    {"InsCodeTrimmed", with(kFull, 7, "  4634  "), CopyRules::reference(),
     company("فولاد", "1", "46348559", "1200", "3", "IRO1FOLD0001", "http://example.org/f", "4634", "25",
             "فلزات اساسی", "بورس", "1402/05/01", "1402/04/31")},
    {"NullShenavarIsDash", with(kFull, 9, null()), CopyRules::watchList(),
     company("فولاد", "1", "46348559", "1200", "3", "IRO1FOLD0001", "http://example.org/f", "46348559193224090", "-",
             "فلزات اساسی", "بورس", "1402/05/01", "1402/04/31")},
    {"EmptyShenavarIsDash", with(kFull, 9, ""), CopyRules::reference(),
     company("فولاد", "1", "46348559", "1200", "3", "IRO1FOLD0001", "http://example.org/f", "46348559193224090", "-",
             "فلزات اساسی", "بورس", "1402/05/01", "1402/04/31")},
    {"NullIndustryDashFromScreening", with(kFull, 2, null()), CopyRules::reference(),
     company("فولاد", "1", "46348559", "1200", "3", "IRO1FOLD0001", "http://example.org/f", "46348559193224090", "25",
             "-", "بورس", "1402/05/01", "1402/04/31")},
    {"NullIndustryEmptyFromWatchList", with(kFull, 2, null()), CopyRules::watchList(),
     company("فولاد", "1", "46348559", "1200", "3", "IRO1FOLD0001", "http://example.org/f", "46348559193224090", "25",
             "", "بورس", "1402/05/01", "1402/04/31")},
    {"NullIndustryEmptyFromBrowser", with(kFull, 2, null()), CopyRules::browser(),
     company("فولاد", "1", "46348559", "1200", "3", "IRO1FOLD0001", "http://example.org/f", "46348559193224090", "25",
             "", "بورس", "1402/05/01", "1402/04/31")},
    {"EmptyIndustryStaysEmpty", with(kFull, 2, ""), CopyRules::reference(),
     company("فولاد", "1", "46348559", "1200", "3", "IRO1FOLD0001", "http://example.org/f", "46348559193224090", "25",
             "", "بورس", "1402/05/01", "1402/04/31")},
    {"OtherNullsEmpty", {"ZZ", null(), null(), null(), null(), null(), null(), null(), null(), null(), null(), null(),
                         null(), null()},
     CopyRules::reference(), company("ZZ", "", "", "", "", "", "", "", "-", "-", "", "", "")},
};

// The generator returns each case's name, so a failure is reported as, for example,
// Cases/CopyRulesTable.InsCodeTrimmed/…
INSTANTIATE_TEST_SUITE_P(Cases, CopyRulesTable, ::testing::ValuesIn(kCopyCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(CopyCurrentCompany, HubChoiceKeepsTheSymbol)
{
    hubtest::Program program;
    program.openCompanies(companies({kFull}));
    // The hub lives on the stack and is published through the global propFrm so the copy can
    // update its Label5; the global is cleared at the end.
    TpropFrm hub;
    propFrm = &hub;
    hub.Label5->setText(QStringLiteral("chosen"));
    program.main().namad_name = QStringLiteral("chosen");

    // hubChoice leaves namad_name and Label5 as they were but still copies the TSE code from the
    // row.
    ASSERT_TRUE(copyCurrentCompany(program.dm().companyCTbl, CopyRules::hubChoice()));
    EXPECT_EQ(program.main().namad_name, QStringLiteral("chosen"));
    EXPECT_EQ(hub.Label5->text(), QStringLiteral("chosen"));
    EXPECT_EQ(program.main().namad_TSECode, QStringLiteral("46348559"));

    // reference overwrites both with the row's namad.
    ASSERT_TRUE(copyCurrentCompany(program.dm().companyCTbl, CopyRules::reference()));
    EXPECT_EQ(program.main().namad_name, QStringLiteral("فولاد"));
    EXPECT_EQ(hub.Label5->text(), QStringLiteral("فولاد"));
    propFrm = nullptr;
}

class SelectCurrentCompany : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Keys registered by an earlier test would otherwise answer here.
        companyfilter::clearFilterKeys();
        // Short rows end in nulls, so AB has a null industry and XY has "صنعت".
        program.openCompanies(companies({{"AB", "a", null(), "1", "11"}, {"XY", "x", "صنعت", "2", "22"}}));
    }
    void TearDown() override { companyfilter::clearFilterKeys(); }
    // Registers a Screening key whose first callback always returns true and whose second returns
    // key.
    void screeningKey(const QString &key)
    {
        companyfilter::registerFilterKey(FilterKeyWindow::Screening, [] { return true; }, [key] { return key; });
    }

    hubtest::Program program;
};

TEST_F(SelectCurrentCompany, CopiesTheRowOfTheKeyAndSwitchesTheFilterOff)
{
    screeningKey(QStringLiteral("XY"));
    ASSERT_TRUE(selectCurrentCompany());
    EXPECT_EQ(program.main().namad_name, QStringLiteral("XY"));
    EXPECT_EQ(program.main().namad_TSECode, QStringLiteral("22"));
    EXPECT_EQ(program.main().namad_industry, QStringLiteral("صنعت"));
    // After the copy the filter is off and both companies are visible again.
    EXPECT_FALSE(program.dm().companyCTbl.Filtered());
    EXPECT_EQ(program.dm().companyCTbl.RecordCount(), 2);
}

TEST_F(SelectCurrentCompany, UnknownSymbolChangesNothing)
{
    program.main().namad_name = QStringLiteral("AB");
    program.main().namad_TSECode = QStringLiteral("11");
    screeningKey(QStringLiteral("NOPE"));
    EXPECT_FALSE(selectCurrentCompany());
    // handOffToHub also reports failure for an unknown symbol, without showing any message.
    EXPECT_FALSE(handOffToHub());
    EXPECT_EQ(program.main().namad_name, QStringLiteral("AB"));
    EXPECT_EQ(program.main().namad_TSECode, QStringLiteral("11"));
    EXPECT_FALSE(program.dm().companyCTbl.Filtered());
    EXPECT_TRUE(program.messages.isEmpty());
}

TEST_F(SelectCurrentCompany, FailingKeyLeavesTheListUnfiltered)
{
    // The key callback throws, so selectCurrentCompany cannot learn which symbol to find.
    companyfilter::registerFilterKey(FilterKeyWindow::Screening, [] { return true; },
                                     []() -> QString { throw std::runtime_error("key unavailable"); });
    EXPECT_ANY_THROW(selectCurrentCompany());
    qdata::DataSet &list = program.dm().companyCTbl;
    // Even after the exception the list is neither filtered nor shrunk.
    EXPECT_FALSE(list.Filtered());
    EXPECT_EQ(list.RecordCount(), 2);
    // Lookups into the list keep seeing every company.
    EXPECT_EQ(list.Lookup(QStringLiteral("namad"), QStringLiteral("XY"), QStringLiteral("tse_code")).toString(),
              QStringLiteral("22"));
}

TEST_F(SelectCurrentCompany, WatchListRulesLeaveNullIndustryEmpty)
{
    // AB has a null industry, so the two rule sets give different values for the same row.
    screeningKey(QStringLiteral("AB"));
    ASSERT_TRUE(selectCurrentCompany(CopyRules::watchList()));
    EXPECT_EQ(program.main().namad_industry, QString());
    ASSERT_TRUE(selectCurrentCompany(CopyRules::reference()));
    EXPECT_EQ(program.main().namad_industry, QStringLiteral("-"));
}

} // namespace
