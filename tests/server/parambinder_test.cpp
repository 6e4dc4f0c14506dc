/*
 * Tests ParamBinder, which turns name/value text pairs from a request into typed query parameters
 * for a Statements::Statement. splitLists splits caret-separated name and value lists into Pairs.
 * namesArePlaceholders checks those names against the :name placeholders in the SQL text.
 * fromPairs binds the pairs into qmysql::Params, converting the statement's numericParams with
 * toNumber, and valueOf looks up one pair by name.
 */
#include "server/parambinder.h"

#include <gtest/gtest.h>

using ParamBinder::Pair;

namespace {

// Builds a statement whose numericParams list is the only part these tests vary; the name and SQL
// text are fixed.
Statements::Statement statementWithNumbers(const QStringList &numeric)
{
    Statements::Statement s;
    s.name = QStringLiteral("Test");
    s.text = QStringLiteral("select 1");
    s.numericParams = numeric;
    return s;
}

} // namespace

TEST(ParamBinderNumber, AcceptsOnlyWholeNumbers)
{
    struct Case { const char *text; bool ok; QMetaType::Type type; double value; };
    // Surrounding spaces and a leading sign are accepted. Integers bind as LongLong, so 14020101
    // stays an integer, and decimals or exponents bind as Double. Units, thousands separators,
    // trailing letters, hex, inf and a doubled sign are refused.
    const Case cases[] = {
        {"40", true, QMetaType::LongLong, 40},
        {" -5 ", true, QMetaType::LongLong, -5},
        {"+7", true, QMetaType::LongLong, 7},
        {"14020101", true, QMetaType::LongLong, 14020101},
        {"12.5", true, QMetaType::Double, 12.5},
        {".5", true, QMetaType::Double, 0.5},
        {"1e3", true, QMetaType::Double, 1000},
        {"50 %", false, QMetaType::UnknownType, 0},
        {"1,234", false, QMetaType::UnknownType, 0},
        {"12abc", false, QMetaType::UnknownType, 0},
        {"0x10", false, QMetaType::UnknownType, 0},
        {"inf", false, QMetaType::UnknownType, 0},
        {"--1", false, QMetaType::UnknownType, 0},
    };
    for (const Case &c : cases) {
        QVariant v;
        EXPECT_EQ(ParamBinder::toNumber(QLatin1String(c.text), &v), c.ok) << c.text;
        // On failure the test does not look at v.
        if (c.ok) {
            EXPECT_EQ(v.typeId(), c.type) << c.text;
            EXPECT_DOUBLE_EQ(v.toDouble(), c.value) << c.text;
        }
    }
}

TEST(ParamBinderPairs, EmptyNamesAreIgnoredAndNumbersBoundAsNumbers)
{
    // numericParams are lower case while the pairs say intDate and UPD1, so the numeric lookup has
    // to ignore letter case.
    const auto s = statementWithNumbers({QStringLiteral("intdate"), QStringLiteral("upd1")});
    // Five pairs go in and three come out. Both pairs with empty names are dropped, including the
    // one that has a value.
    const QList<Pair> pairs = {{QStringLiteral("namad"), QStringLiteral("فولاد")},
                               {QString(), QStringLiteral("stale value")},
                               {QStringLiteral("intDate"), QStringLiteral("14020101")},
                               {QStringLiteral("UPD1"), QString()},
                               {QString(), QString()}};
    qmysql::Params params;
    QString error;
    ASSERT_TRUE(ParamBinder::fromPairs(s, pairs, &params, &error)) << error.toStdString();
    // The output keeps input order: namad, intDate, UPD1.
    ASSERT_EQ(params.size(), 3);
    EXPECT_EQ(params[0].first, QStringLiteral("namad"));
    EXPECT_EQ(params[0].second.typeId(), QMetaType::QString);
    // The numeric parameter is found whatever the letter case of the pair's name.
    EXPECT_EQ(params[1].second.typeId(), QMetaType::LongLong);
    EXPECT_EQ(params[1].second.toLongLong(), 14020101);
    // An empty numeric value is NULL, not the number 0.
    EXPECT_TRUE(params[2].second.isNull());
}

TEST(ParamBinderPairs, TextForANumberIsAnError)
{
    // Text that is not a number must fail the whole bind rather than be passed on as a string.
    const auto s = statementWithNumbers({QStringLiteral("Tadil_diff")});
    qmysql::Params params;
    QString error;
    EXPECT_FALSE(ParamBinder::fromPairs(s, {{QStringLiteral("tadil_diff"), QStringLiteral("40 or 1=1")}}, &params, &error));
    // The error names the parameter using the pair's lower-case spelling.
    EXPECT_TRUE(error.contains(QStringLiteral("tadil_diff"))) << error.toStdString();
}

TEST(ParamBinderLists, SplitsAtCaretsAndRefusesUnequalCounts)
{
    struct Case { const char *names; const char *values; int pairs; };
    // pairs is the expected count, or -1 for a refused split. Both lists must split into the same
    // number of parts, so x with no names fails, and so do a missing value and a value holding an
    // extra caret. Two empty strings give zero pairs, but one name with an empty value gives one
    // pair.
    const Case cases[] = {
        {"vie^from_name^order_id2", "1^Quarvel^ABCD1234", 3},
        {"a", "", 1},              // one empty value
        {"a^b", "^", 2},           // two empty values
        {"", "", 0},
        {"vie^from_name^order_id2", "1^Quarvel", -1},
        {"a^b", "1^2^3", -1},      // a value with a caret in it
        {"", "x", -1},
    };
    for (const Case &c : cases) {
        QList<Pair> out;
        QString error;
        const bool ok = ParamBinder::splitLists(QLatin1String(c.names), QLatin1String(c.values), &out, &error);
        EXPECT_EQ(ok, c.pairs >= 0) << c.names << " / " << c.values;
        if (ok)
            EXPECT_EQ(out.size(), c.pairs) << c.names;
        else
            EXPECT_TRUE(out.isEmpty());
    }
    QList<Pair> out;
    QString error;
    // A trailing caret gives the last name an empty value instead of dropping that name.
    ASSERT_TRUE(ParamBinder::splitLists(QStringLiteral("vie^from_name^order_id2"), QStringLiteral("1^Quarvel^"), &out, &error));
    EXPECT_EQ(out[2], Pair(QStringLiteral("order_id2"), QString()));
}

TEST(ParamBinderLists, ValueOfFindsTheFirstNamedPairInAnyCase)
{
    const QList<Pair> pairs = {{QString(), QStringLiteral("x")},
                               {QStringLiteral("Order_ID"), QStringLiteral("ABCD1234")},
                               {QStringLiteral("order_id"), QStringLiteral("OTHER")}};
    QString v;
    // The first match in list order wins, so the value of Order_ID is returned and not OTHER.
    ASSERT_TRUE(ParamBinder::valueOf(pairs, QStringLiteral("order_id"), &v));
    EXPECT_EQ(v, QStringLiteral("ABCD1234"));
    // An empty name finds nothing, even though the first pair has an empty name.
    EXPECT_FALSE(ParamBinder::valueOf(pairs, QString(), &v));
    EXPECT_FALSE(ParamBinder::valueOf(pairs, QStringLiteral("order_id2"), &v));
}

TEST(ParamBinderLists, NamesMustBeExactlyThePlaceholders)
{
    // The SQL has three placeholders, :name, :family and :order_id, across CRLF line breaks.
    const QString sql = QStringLiteral("update accounts\r\nset name=:name, family=:family\r\nwhere order_id=:order_id");
    struct Case { const char *names; const char *values; const char *error; };
    // Each case gives text that the error must contain, or nullptr for success. Names may come in
    // any order and letter case, but every placeholder needs exactly one name. An empty name is
    // refused because dropping it would shift the values onto the wrong names. A missing, unknown
    // or repeated name is an error, and repeats are compared without case.
    const Case cases[] = {
        {"name^family^order_id", "a^b^c", nullptr},
        {"ORDER_ID^Name^family", "c^a^b", nullptr},            // any order, any letter case
        {"^name^family^order_id", "x^a^b^c", "empty"},         // would shift the values
        {"name^^order_id", "a^b^c", "empty"},
        {"name^family", "a^b", "no value for :order_id"},
        {"name^family^order_id^tel", "a^b^c^d", ":tel is not a parameter"},
        {"name^family^order_id^name", "a^b^c^d", ":name is given twice"},
        {"name^family^order_id^NAME", "a^b^c^d", "given twice"},
    };
    for (const Case &c : cases) {
        QList<Pair> pairs;
        QString error;
        // splitLists must succeed in every case, so any failure comes from namesArePlaceholders.
        ASSERT_TRUE(ParamBinder::splitLists(QLatin1String(c.names), QLatin1String(c.values), &pairs, &error)) << c.names;
        const bool ok = ParamBinder::namesArePlaceholders(sql, pairs, &error);
        EXPECT_EQ(ok, c.error == nullptr) << c.names << ": " << error.toStdString();
        if (c.error) {
            EXPECT_TRUE(error.contains(QLatin1String(c.error))) << c.names << ": " << error.toStdString();
        }
    }
}
