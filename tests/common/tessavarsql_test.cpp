/*
 * Pins down the exact screening condition text built from each criteria combination, and the "one
 * period" flag that comes back with it. The tests then check how a condition becomes a full
 * statement, how condition text fills fixed parameter slots, that the enumeration of every control
 * state has no duplicates, and which multi-period percentages are accepted. Expected strings keep
 * their leading and doubled spaces because the comparison is byte-exact.
 */
#include "common/tessavarsql.h"

#include <gtest/gtest.h>

#include <QSet>
#include <functional>

namespace {

TessavarCriteria defaults()
{
    TessavarCriteria c;
    // Sets the six tick and plus flags and leaves period, percent, rection and pnav at their
    // defaults.
    c.ttmTick = c.ttmPlus = c.canslimTick = c.canslimPlus = c.tadilTick = c.tadilPlus = true;
    return c;
}

struct BuilderCase {
    const char *name;
    TessavarCriteria criteria;
    const char *condition;
    // The value the builder must write through its out-parameter, not an input.
    bool selectsOnePeriod;
};

// Starts from a default-constructed criteria, so each case lists only what it switches on.
TessavarCriteria with(std::function<void(TessavarCriteria &)> f)
{
    TessavarCriteria c;
    f(c);
    return c;
}

// Makes gtest print the case name in failure messages instead of the raw struct bytes.
void PrintTo(const BuilderCase &c, std::ostream *os)
{
    *os << c.name;
}

class MakeTessavarSqlTest : public ::testing::TestWithParam<BuilderCase> {};

TEST_P(MakeTessavarSqlTest, ProducesTheExactCondition)
{
    const auto &tc = GetParam();
    // Seeding the flag with the opposite of the expected value shows that the builder really
    // writes it, rather than passing because the variable was left untouched.
    bool onePeriod = !tc.selectsOnePeriod;
    EXPECT_EQ(make_tessavar_sql(tc.criteria, &onePeriod).toStdString(), tc.condition);
    EXPECT_EQ(onePeriod, tc.selectsOnePeriod);
}

// Only the empty and pnav-only cases expect the flag to be true. An unknown span such as "7"
// yields an empty condition yet the flag is false, unlike the empty default case. Span "3" expands
// to four quarter columns, and a multi-period percent of 50 selects column tadil_plus_50 for
// type_tolidi only.
INSTANTIATE_TEST_SUITE_P(
    Conditions, MakeTessavarSqlTest,
    ::testing::Values(
        BuilderCase{"none", TessavarCriteria(), "", true},
        BuilderCase{"defaults", defaults(),
                    " (ttm_tick=:prm1) and (TTM_diff1>=:TTM_diff1)  and ((canslim_percent1>=:canslim_percentV) and "
                    "(locate('-',canslim1)=0)) and (canslim_plus=:prm1) and ((((Tadil_diff>=:Tadil_diff)) and ( "
                    "((type_khadamati=:prm1) and (tadil_plus=:prm1)) or ((type_tolidi=:prm1) and (tadil_plus=:prm1)))) "
                    "or (tadil_tick=:prm2) or (tadil_tick=:prm3) or (tadil_tick=:prm4) or (tadil_tick=:prm5))",
                    false},
        BuilderCase{"total sales only", with([](auto &c) { c.tadilTick = true; }),
                    "(((Tadil_diff>=:Tadil_diff)) or (tadil_tick=:prm2) or (tadil_tick=:prm3) or (tadil_tick=:prm4) or "
                    "(tadil_tick=:prm5))",
                    false},
        BuilderCase{"pnav only", with([](auto &c) { c.chk_nav = true; }),
                    "( (pnav is null) or (pnav='') or ((cast(pnav as signed)<=:pnav) and ((tadil_tick=:prm2) or "
                    "(tadil_tick=:prm5))) )",
                    true},
        BuilderCase{"span 3", with([](auto &c) { c.canslimTick = true; c.canslimPeriod = "3"; }),
                    " ((canslim_percent1>=:canslim_percentV) and (canslim_percent2>=:canslim_percentV) and "
                    "(canslim_percent3>=:canslim_percentV) and (canslim_percent4>=:canslim_percentV) and "
                    "(locate('-',canslim1)=0) and (locate('-',canslim2)=0) and (locate('-',canslim3)=0) and "
                    "(locate('-',canslim4)=0))",
                    false},
        BuilderCase{"unknown span adds nothing", with([](auto &c) { c.canslimTick = true; c.canslimPeriod = "7"; }), "",
                    false},
        BuilderCase{"multi period price with volume",
                    with([](auto &c) { c.tadilPlus = true; c.onePrd = false; c.multiPrdPercent = "50"; c.rection = true; }),
                    "(((( ((type_khadamati=:prm1) and (tadil_plus=:prm1)) or ((type_tolidi=:prm1) and "
                    "(tadil_plus_50=:prm1)))) and ( ((type_tolidi=:prm1) and (rection_diff>=:rection_diff)) or "
                    "(type_khadamati=:prm1) )))",
                    false},
        BuilderCase{"ttm with tadil and pnav",
                    with([](auto &c) { c.ttmTick = true; c.tadilTick = true; c.chk_nav = true; }),
                    " (ttm_tick=:prm1) and (((Tadil_diff>=:Tadil_diff)) or ( ((pnav is null) or (pnav='') or "
                    "(cast(pnav as signed)<=:pnav)) and ((tadil_tick=:prm2) or (tadil_tick=:prm5)) ))",
                    false},
        BuilderCase{"canslim plus with pnav",
                    with([](auto &c) { c.canslimPlus = true; c.chk_nav = true; }),
                    "( (canslim_plus=:prm1)) and ( (pnav is null) or (pnav='') or ((cast(pnav as signed)<=:pnav) and "
                    "((tadil_tick=:prm2) or (tadil_tick=:prm5))) )",
                    false}),
    [](const auto &info) {
        // gtest parameter names may hold only letters, digits and underscores, so "total sales
        // only" becomes "total_sales_only". The unsigned char cast keeps isalnum defined for bytes
        // above 127.
        std::string n = info.param.name;
        for (char &ch : n)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return n;
    });

TEST(TessavarStatement, WithAndWithoutCondition)
{
    // With no condition there is no where line. Lines are joined with CRLF.
    EXPECT_EQ(tessavarStatement(QString()), QStringLiteral("select * from tessavar\r\norder by namad"));
    // The condition's single leading space is dropped after "where".
    EXPECT_EQ(tessavarStatement(QStringLiteral(" (ttm_tick=:prm1)")),
              QStringLiteral("select * from tessavar\r\nwhere (ttm_tick=:prm1)\r\norder by namad"));
}

TEST(TessavarPairs, PresentNamesGetValuesAbsentNamesAreEmptied)
{
    // Ten preset pairs show which slots the function overwrites, which it leaves alone, and which
    // it only renames.
    QList<ParamPair> pairs(10, ParamPair(QStringLiteral("old"), QStringLiteral("kept")));
    TessavarThresholds t;
    t.tadilDiff = 55;
    t.pnavLimit = 70;
    TessavarCriteria c;
    c.tadilTick = true;
    c.chk_nav = true;
    // With tadilTick and chk_nav the condition uses prm2 and prm5 but not prm3 or prm4 (see the
    // "ttm with tadil and pnav" case). That is why slots 2 and 3 get empty names below.
    setTessavarPairs(pairs, make_tessavar_sql(c), t);

    // Each parameter has a fixed slot: prm2 at 1, prm5 at 4, Tadil_diff at 7 and pnav at 9. Absent
    // names are emptied, but their values stay "kept".
    const QList<ParamPair> expected = {
        {"", "kept"}, {"prm2", "-1"}, {"", "kept"}, {"", "kept"}, {"prm5", "-5"},
        {"", "kept"}, {"", "kept"}, {"Tadil_diff", "55"}, {"", "kept"}, {"pnav", "70"}};
    EXPECT_EQ(pairs, expected);

    // Index 1 keeps its name and indexes 2 to 9 lose theirs. Values are not touched, as index 9
    // still holding 70 shows.
    clearTessavarPairNames(pairs);
    EXPECT_EQ(pairs[1].first, QStringLiteral("prm2"));
    for (int i = 2; i < 10; ++i)
        EXPECT_TRUE(pairs[i].first.isEmpty()) << i;
    EXPECT_EQ(pairs[9].second, QStringLiteral("70"));
}

TEST(TessavarPairs, NameSearchIsCaseSensitive)
{
    // "ttm_tick" in the condition must not count as the pair "TTM_diff1".
    QList<ParamPair> pairs;
    TessavarCriteria c;
    c.ttmTick = true;
    // The list starts empty, so the function must grow it to at least seven entries for indexes 0
    // and 6 to be readable.
    setTessavarPairs(pairs, make_tessavar_sql(c), TessavarThresholds());
    EXPECT_EQ(pairs[0], ParamPair("prm1", "1"));
    // Slot 6 is TTM_diff1's, and it stays empty because matching "ttm_" against "TTM_" must fail.
    EXPECT_TRUE(pairs[6].first.isEmpty());
}

TEST(EnumerateTessavarSql, CoversEveryControlStateOnce)
{
    const QStringList all = enumerateTessavarSql();
    // Equal set and list sizes mean that no statement is listed twice.
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    EXPECT_TRUE(all.contains(tessavarStatement(make_tessavar_sql(defaults()))));
    TessavarCriteria c = defaults();
    c.onePrd = false;
    c.multiPrdPercent = QStringLiteral("100");
    c.canslimPeriod = QStringLiteral("2");
    c.rection = true;
    c.chk_nav = true;
    EXPECT_TRUE(all.contains(tessavarStatement(make_tessavar_sql(c))));
    // A column name outside the ten allowed values never appears.
    for (const QString &sql : all)
        EXPECT_FALSE(sql.contains(QStringLiteral("tadil_plus_0="))) << sql.toStdString();
}

TEST(MultiPrdPercent, OnlyTheTenColumnValues)
{
    for (const char *ok : {"10", "20", "50", "100"})
        EXPECT_TRUE(isAllowedMultiPrdPercent(QString::fromLatin1(ok))) << ok;
    // The text check is strict: no surrounding spaces, sign, leading zero, exponent or trailing
    // text.
    for (const char *bad : {"0", "15", "110", "30;drop", " 30", "30 ", "", "+10", "010", "-10", "1e1"})
        EXPECT_FALSE(isAllowedMultiPrdPercent(QString::fromLatin1(bad))) << bad;
    // The spin box's value: the same ten values as numbers.
    QList<int> accepted;
    // Scanning from -20 to 120 covers both sides of the accepted range, so the integer overload
    // must accept exactly the multiples of ten from 10 to 100.
    for (int v = -20; v <= 120; ++v) {
        if (isAllowedMultiPrdPercent(v))
            accepted.append(v);
    }
    EXPECT_EQ(accepted, QList<int>({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

} // namespace
