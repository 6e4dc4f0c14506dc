#include "client/screening/basketqvl.h"

#include "baskettestutil.h"

#include <gtest/gtest.h>

using namespace baskettest;
using qdata::ColumnInfo;
using qdata::FieldType;

namespace {

qdata::ResultSet table(const QList<ColumnInfo> &columns, const QList<QList<QVariant>> &rows)
{
    qdata::ResultSet t;
    t.columns = columns;
    t.rows = rows;
    return t;
}

const QList<ColumnInfo> kBasketColumns = {{QStringLiteral("namad"), FieldType::String, 20},
                                          {QStringLiteral("enabled"), FieldType::Boolean, 0},
                                          {QStringLiteral("url"), FieldType::String, 200},
                                          {QStringLiteral("Field00"), FieldType::String, 100}};

TEST(BasketQvl, WriterAndReaderAgreeOnEveryKindOfValue)
{
    const qdata::ResultSet in = table(
        {{QStringLiteral("namad"), FieldType::String, 20},
         {QStringLiteral("enabled"), FieldType::Boolean, 0},
         {QStringLiteral("n"), FieldType::Integer, 0},
         {QStringLiteral("x"), FieldType::Float, 0},
         {QStringLiteral("url"), FieldType::String, 200}},
        {{QStringLiteral("فولاد"), true, qint64(7), 1.5, QStringLiteral("a\tb\\c\nd\re")},
         {QVariant(), false, QVariant(), QVariant(), QStringLiteral("\\N")},
         {QStringLiteral(""), QVariant(), qint64(-3), -0.25, QString()}});
    const Basket::QvlResult out = Basket::parseQvl(Basket::formatQvl(in));
    ASSERT_TRUE(out.ok) << out.message.toStdString();
    ASSERT_EQ(out.table.columns.size(), in.columns.size());
    for (qsizetype c = 0; c < in.columns.size(); ++c) {
        EXPECT_EQ(out.table.columns[c].name, in.columns[c].name);
        EXPECT_EQ(out.table.columns[c].type, in.columns[c].type);
        EXPECT_EQ(out.table.columns[c].size, in.columns[c].size);
    }
    ASSERT_EQ(out.table.rows.size(), in.rows.size());
    for (qsizetype r = 0; r < in.rows.size(); ++r)
        for (qsizetype c = 0; c < in.columns.size(); ++c) {
            const QVariant &want = in.rows[r][c];
            const QVariant &got = out.table.rows[r][c];
            EXPECT_EQ(got.isNull(), want.isNull()) << "row " << r << " col " << c;
            if (!want.isNull()) {
                EXPECT_EQ(got.toString(), want.toString()) << "row " << r << " col " << c;
            }
        }
    // A text "\N" is not a null, an empty text is not a null.
    EXPECT_FALSE(out.table.rows[1][4].isNull());
    EXPECT_FALSE(out.table.rows[2][0].isNull());
}

TEST(BasketQvl, ReadsCrLfAndAByteOrderMark)
{
    const Basket::QvlResult r =
        Basket::parseQvl("\xEF\xBB\xBFQVL 1\r\nnamad\tField00\r\nB\t02\r\nA\t01\r\n");
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    EXPECT_EQ(Basket::qvlSymbols(r.table), list("A B"));
}

struct BadCase
{
    const char *name;
    const char *bytes;
    const char *line; // the message names the line
};

class BasketQvlBad : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(BasketQvlBad, IsRefusedWithItsLine)
{
    const Basket::QvlResult r = Basket::parseQvl(QByteArray(GetParam().bytes));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.message.startsWith(QLatin1String(GetParam().line))) << r.message.toStdString();
    EXPECT_TRUE(r.table.rows.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Files, BasketQvlBad,
    ::testing::Values(BadCase{"Empty", "", "line 1"},
                      BadCase{"OtherFormat", "<?xml version=\"1.0\"?><DATAPACKET/>", "line 1"},
                      BadCase{"NoFields", "QVL 1\n", "line 2"},
                      BadCase{"UnknownType", "QVL 1\nnamad:text\nA\n", "line 2"},
                      BadCase{"BadSize", "QVL 1\nnamad:string:x\nA\n", "line 2"},
                      BadCase{"TooFewValues", "QVL 1\nnamad\tField00\nA\t01\nB\n", "line 4"},
                      BadCase{"TooManyValues", "QVL 1\nnamad\nA\t01\n", "line 3"},
                      BadCase{"BadEscape", "QVL 1\nnamad\nA\\q\n", "line 3"},
                      BadCase{"TrailingBackslash", "QVL 1\nnamad\nA\\\n", "line 3"},
                      BadCase{"NotABoolean", "QVL 1\nnamad\tenabled:boolean\nA\tyes\n", "line 3"},
                      BadCase{"NotANumber", "QVL 1\nnamad\tn:integer\nA\t1x\n", "line 3"},
                      BadCase{"NotUtf8", "QVL 1\nnamad\n\xff\xfe\xfd\n", "line 1"}),
    [](const auto &info) { return std::string(info.param.name); });

struct OrderCase
{
    const char *name;
    QList<QList<QVariant>> rows;
    const char *symbols;
};

class BasketQvlOrder : public ::testing::TestWithParam<OrderCase>
{
};

TEST_P(BasketQvlOrder, GivesTheStoredOrder)
{
    bool ok = false;
    EXPECT_EQ(Basket::qvlSymbols(table(kBasketColumns, GetParam().rows), &ok), list(GetParam().symbols));
    EXPECT_TRUE(ok);
}

QList<QVariant> row(const char *namad, const QVariant &field00)
{
    return {namad ? QVariant(QString::fromUtf8(namad)) : QVariant(), true, QString(), field00};
}

INSTANTIATE_TEST_SUITE_P(
    Tables, BasketQvlOrder,
    ::testing::Values(
        OrderCase{"ByPosition", {row("C", "03"), row("A", "01"), row("B", "02")}, "A B C"},
        OrderCase{"PositionsAsNumbersNotText", {row("X", "100"), row("Y", "99"), row("Z", "9")}, "Z Y X"},
        OrderCase{"EqualPositionsKeepRowOrder", {row("B", "01"), row("A", "01"), row("C", "00")}, "C B A"},
        OrderCase{"UnreadablePositionsLastInRowOrder",
                  {row("N1", QVariant()), row("B", "02"), row("N2", "x"), row("A", "01")},
                  "A B N1 N2"},
        OrderCase{"RowsWithoutSymbolLeftOut", {row(nullptr, "01"), row("", "02"), row("A", "03")}, "A"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(BasketQvlSymbols, WithoutPositionsTheRowOrderStands)
{
    const qdata::ResultSet t = table({{QStringLiteral("NAMAD"), FieldType::String, 20}},
                                     {{QStringLiteral("C")}, {QStringLiteral("A")}, {QStringLiteral("B")}});
    EXPECT_EQ(Basket::qvlSymbols(t), list("C A B"));
}

TEST(BasketQvlSymbols, ATableWithoutSymbolsIsNotAList)
{
    bool ok = true;
    const qdata::ResultSet t = table({{QStringLiteral("url"), FieldType::String, 20}}, {{QStringLiteral("x")}});
    EXPECT_TRUE(Basket::qvlSymbols(t, &ok).isEmpty());
    EXPECT_FALSE(ok);
}

} // namespace
