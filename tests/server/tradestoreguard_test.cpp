/*
 * Tests the guard that binds the parameters of the catalog statement storing today's trade prices.
 * Helpers build the seven name/value pairs a client sends, and pull one bound value out of the
 * resulting parameter list. The tests check which statement the guard covers, how it parses
 * prices, which inputs it refuses and with what message, that names match in any letter case, and
 * which columns its upsert overwrites.
 */
#include "server/tradestoreguard.h"

#include "common/pdate.h"

#include <QDate>
#include "common/statements.h"

#include <gtest/gtest.h>

namespace {

using Pairs = QList<QPair<QString, QString>>;

// 2024-03-20 is 1 Farvardin 1403 (at 09:36).
const double kToday = 45371.4;
const QString kTodayText = QStringLiteral("1403/01/01");

// Builds the pairs in a fixed order: symbol first, prices at indexes 1 to 4, then date, then day
// number. The refusal cases rely on this order to replace or drop one entry with mid(). The
// defaults give a row dated today with the matching day number.
Pairs storePairs(const QString &first, const QString &last, const QString &min, const QString &max,
                 const QString &date = kTodayText, const QString &day = QString::number(PersianToInt(kTodayText)))
{
    return {{QStringLiteral("namad"), QStringLiteral("فولاد")}, {QStringLiteral("max_price"), max},
            {QStringLiteral("min_price"), min},                 {QStringLiteral("first_price"), first},
            {QStringLiteral("last_deal_price"), last},          {QStringLiteral("date_per"), date},
            {QStringLiteral("intdate"), day}};
}

// Returns the first parameter with exactly that name, or an invalid QVariant when none exists, so
// a missing binding fails the comparison instead of crashing.
QVariant param(const qmysql::Params &params, const char *name)
{
    for (const qmysql::Param &p : params) {
        if (p.first == QLatin1String(name))
            return p.second;
    }
    return {};
}

} // namespace

TEST(TradeStoreGuard, OnlyTheCatalogStoreOfTodaysPricesIsGuarded)
{
    ASSERT_EQ(QDate(1899, 12, 30).addDays(qint64(kToday)), QDate(2024, 3, 20));
    const Statements::Statement *store = Statements::findByName(QStringLiteral("TradesStoreToday"));
    ASSERT_NE(store, nullptr);
    EXPECT_TRUE(TradeStoreGuard::applies(*store));
    EXPECT_FALSE(TradeStoreGuard::applies(*Statements::findByName(QStringLiteral("ChatInsert"))));
}

TEST(TradeStoreGuard, FiguresAreReadWithoutAnyThousandsSeparator)
{
    qmysql::Params params;
    QString error;
    ASSERT_TRUE(TradeStoreGuard::bind(storePairs(QStringLiteral("1,200,000"), QStringLiteral(" 1,234,567 "),
                                                 QStringLiteral("999"), QStringLiteral("1,250,000.5")),
                                      kToday, &params, &error))
        << error.toStdString();
    // Whole figures bind as qint64 with the commas and surrounding spaces dropped, so " 1,234,567
    // " becomes 1234567, while a fractional figure such as max_price binds as a double.
    EXPECT_EQ(param(params, "first_price"), QVariant(qint64(1200000)));
    EXPECT_EQ(param(params, "last_deal_price"), QVariant(qint64(1234567)));
    EXPECT_EQ(param(params, "min_price"), QVariant(qint64(999)));
    EXPECT_EQ(param(params, "max_price"), QVariant(1250000.5));
    EXPECT_EQ(param(params, "namad"), QVariant(QStringLiteral("فولاد")));
    EXPECT_EQ(param(params, "date_per"), QVariant(kTodayText));
    EXPECT_EQ(param(params, "intdate").toLongLong(), PersianToInt(kTodayText));
}

TEST(TradeStoreGuard, RefusesWhatIsNotTodaysPrices)
{
    const QString ok = QStringLiteral("1,000");
    const QString day = QString::number(PersianToInt(kTodayText));
    struct Case { const char *what; Pairs pairs; const char *mentions; };
    // Each case breaks one thing. The mentions field is text the error must contain, naming the
    // offending field or the date rule. "missing price" joins entries 0 to 2 with entries 4
    // onward, dropping index 3, first_price.
    const Case cases[] = {
        {"letters", storePairs(QStringLiteral("abc"), ok, ok, ok), "first_price"},
        {"page text", storePairs(ok, QStringLiteral("<html><head>"), ok, ok), "last_deal_price"},
        {"empty", storePairs(ok, ok, QString(), ok), "min_price"},
        {"zero", storePairs(ok, ok, ok, QStringLiteral("0")), "max_price"},
        {"zero with separators", storePairs(ok, ok, ok, QStringLiteral("0,000")), "max_price"},
        {"negative", storePairs(QStringLiteral("-1,000"), ok, ok, ok), "first_price"},
        {"Persian digits", storePairs(QStringLiteral("۱۲۳"), ok, ok, ok), "first_price"},
        {"yesterday", storePairs(ok, ok, ok, ok, QStringLiteral("1402/12/29"), day), "not today's"},
        {"no date", storePairs(ok, ok, ok, ok, QString(), day), "not today's"},
        {"day number of another day", storePairs(ok, ok, ok, ok, kTodayText, QString::number(PersianToInt(kTodayText) - 1)), "intdate"},
        {"day number not a number", storePairs(ok, ok, ok, ok, kTodayText, QStringLiteral("x")), "intdate"},
        {"empty symbol", Pairs{{QStringLiteral("namad"), QStringLiteral(" ")}} + storePairs(ok, ok, ok, ok).mid(1), "symbol"},
        {"missing price", storePairs(ok, ok, ok, ok).mid(0, 3) + storePairs(ok, ok, ok, ok).mid(4), "first_price"},
    };
    for (const Case &c : cases) {
        qmysql::Params params;
        QString error;
        EXPECT_FALSE(TradeStoreGuard::bind(c.pairs, kToday, &params, &error)) << c.what;
        EXPECT_TRUE(error.contains(QLatin1String(c.mentions))) << c.what << ": " << error.toStdString();
        EXPECT_TRUE(error.startsWith(QStringLiteral("Today's prices are refused"))) << c.what;
    }
}

TEST(TradeStoreGuard, NamesMatchInAnyLetterCase)
{
    Pairs pairs = storePairs(QStringLiteral("10"), QStringLiteral("11"), QStringLiteral("9"), QStringLiteral("12"));
    // Upper-casing every key (NAMAD, MAX_PRICE and the rest) must still bind under the lower-case
    // names the param helper looks for.
    for (auto &p : pairs)
        p.first = p.first.toUpper();
    qmysql::Params params;
    QString error;
    EXPECT_TRUE(TradeStoreGuard::bind(pairs, kToday, &params, &error)) << error.toStdString();
    EXPECT_EQ(param(params, "max_price"), QVariant(qint64(12)));
}

TEST(TradeStoreGuard, TheUpsertWritesOnlyTheSevenColumns)
{
    const QString text = TradeStoreGuard::upsertText().toLower();
    EXPECT_TRUE(text.startsWith(QStringLiteral("insert into trades")));
    EXPECT_FALSE(text.contains(QStringLiteral("replace")));
    // section(..., 1) keeps only the text after the update clause, so column names in the insert
    // list do not count; an empty result means the clause is absent.
    const QString update = text.section(QStringLiteral("on duplicate key update"), 1);
    ASSERT_FALSE(update.isEmpty());
    for (const char *other : {"closing_price", "topen", "thigh", "tlow", "tclose", "haghighi", "pe=", "ps=", "nav"})
        EXPECT_FALSE(update.contains(QLatin1String(other))) << other;
}
