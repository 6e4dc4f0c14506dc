/*
 * Tests for qmysql::NamedSql, which rewrites SQL written with :name placeholders into text with ?
 * in their place and lists the names in the order they appear, and for qmysql::sameParamName, the
 * comparison that matches a parameter to a placeholder name. The parameterised suite runs each
 * Case through NamedSql and checks the converted text and the name list together. A name appears
 * once per occurrence, so values are bound by position. Quoted texts, backticks, comments, a
 * double colon and a lone colon are left as they are.
 */
#include "platform/mysql/namedsql.h"

#include <gtest/gtest.h>

namespace {

// name only labels the case in test output; names is the expected list in order of appearance,
// empty where nothing is converted.
struct Case
{
    const char *name;
    const char *sql;
    const char *converted;
    std::vector<const char *> names;
};

class NamedSqlTest : public ::testing::TestWithParam<Case>
{
};

TEST_P(NamedSqlTest, ConvertsPlaceholdersOutsideLiteralsAndComments)
{
    const Case &c = GetParam();
    const qmysql::NamedSql n(QString::fromUtf8(c.sql));
    EXPECT_EQ(n.converted().toStdString(), std::string(c.converted));
    std::vector<std::string> got;
    for (const QString &s : n.names())
        got.push_back(s.toStdString());
    std::vector<std::string> want(c.names.begin(), c.names.end());
    EXPECT_EQ(got, want);
}

// In "double dash without blank is an operator", -- followed by no blank does not start a comment,
// so :g is converted. In "unterminated quote", everything after the opening quote counts as inside
// the literal, so nothing is converted.
const Case cases[] = {
    {"plain", "select * from t where a=:a and b = :B_2", "select * from t where a=? and b = ?", {"a", "B_2"}},
    {"repeated", "where (ttm_tick=:prm1) and (canslim_plus=:prm1)", "where (ttm_tick=?) and (canslim_plus=?)",
     {"prm1", "prm1"}},
    {"single quotes", "select ':x', 'it''s :y', 'a\\':z' from t where c=:c",
     "select ':x', 'it''s :y', 'a\\':z' from t where c=?", {"c"}},
    {"double quotes", "select \":x\" , \"say \"\":y\"\"\" where d=:d", "select \":x\" , \"say \"\":y\"\"\" where d=?",
     {"d"}},
    {"backticks", "select `a:b` from t where e=:e", "select `a:b` from t where e=?", {"e"}},
    {"line comments", "select 1 -- :no\n, 2 # :neither\nwhere f=:f", "select 1 -- :no\n, 2 # :neither\nwhere f=?",
     {"f"}},
    {"double dash without blank is an operator", "select 3--:g", "select 3--?", {"g"}},
    {"block comment", "select /* :no */ :h", "select /* :no */ ?", {"h"}},
    {"double colon and lone colon", "select a::b, ': ', x : y, :", "select a::b, ': ', x : y, :", {}},
    {"name ends at punctuation", "values (:order_id1, :from_name)", "values (?, ?)", {"order_id1", "from_name"}},
    {"left of a parameter", "quarvel LIKE left(:quarvel,6)", "quarvel LIKE left(?,6)", {"quarvel"}},
    {"unterminated quote", "select ':x", "select ':x", {}},
    {"persian text kept", "select 'نماد :x' , :y", "select 'نماد :x' , ?", {"y"}},
    {"crlf", "select * from information\r\nwhere (enabled=:enabled)", "select * from information\r\nwhere (enabled=?)",
     {"enabled"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, NamedSqlTest, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             // gtest accepts only letters, digits and underscores in a test name,
                             // so "single quotes" becomes single_quotes.
                             std::string n = info.param.name;
                             for (char &ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

} // namespace

// A parameter stands for a placeholder whose name it spells in any case; the
// names beyond ASCII fold as Unicode has them (the Kelvin sign is a K).
TEST(ParamName, ComparesWithoutCase)
{
    struct NameCase
    {
        const char16_t *a;
        const char16_t *b;
        bool same;
    };
    const NameCase cases[] = {
        {u"enabled", u"enabled", true},
        {u"enabled", u"ENABLED", true},
        {u"Show_Type", u"show_type", true},
        {u"order_id1", u"ORDER_ID1", true},
        {u"enabled", u"enable", false},
        {u"enable", u"enabled", false},
        {u"id", u"id2", false},
        {u"id1", u"id2", false},
        {u"a_b", u"a-b", false},
        {u"a@", u"a`", false}, // 0x40 and 0x60 are no letters
        {u"[", u"{", false},
        {u"", u"", true},
        {u"x", u"", false},
        {u"نام", u"نام", true},
        {u"نام", u"نام2", false},
        {u"Ärger", u"äRGER", true},
        {u"kelvin", u"\u212Aelvin", true},
        {u"k", u"k\u0301", false},
        {u"straße", u"STRASSE", false}, // no one-to-many folding
        {u"ab\u00c9", u"AB\u00e9", true},
        {u"ab\u00c9", u"AC\u00e9", false},
    };
    // Each pair is checked in both orders, so the comparison must give the same answer whichever
    // side holds which name.
    for (const NameCase &c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_EQ(qmysql::sameParamName(a, b), c.same) << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(qmysql::sameParamName(b, a), c.same) << b.toStdString() << " / " << a.toStdString();
    }
}
