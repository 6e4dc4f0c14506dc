/*
 * Tests Basket's in-memory list operations on a qdata::DataSet set up by declareBasket. It covers
 * loading symbols with zero-padded positions in Field00, the comma-delimited membership string,
 * and appending, deleting and moving rows. It also covers removing rows without a symbol, saving
 * to the INI file, and defining lookup columns joined to company and screening tables. The
 * BasketList fixture holds the table and the membership string namads, which appendSymbol both
 * checks and extends. Positions, not symbol names, set the list order, so most tests check order()
 * together with expectSoundPositions, which requires positions to be unique and strictly rising
 * down the rows.
 */
#include "client/screening/basketlist.h"

#include "baskettestutil.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

using namespace baskettest;

namespace {

// Each test gets a table declared but not opened, and an empty membership string.
class BasketList : public ::testing::Test
{
protected:
    BasketList() { declareBasket(basket); }

    void load(const char *symbols) { Basket::loadSymbols(basket, list(symbols)); }
    QStringList order() const { return Basket::symbols(basket); }
    // The Field00 text of every row, in the table's current order.
    QStringList positions() const { return fieldValues(basket, "Field00"); }
    QString current() const { return basket.FieldByName("namad")->AsString(); }
    // Appends through appendSymbol with url "u", passing namads so the call can both refuse a
    // member and record a new one.
    bool add(const QString &symbol) { return Basket::appendSymbol(basket, namads, symbol, QStringLiteral("u")); }
    // Collects bookmarks for all target rows before any deletion, so deleteRows gets every row at
    // once and no row number shifts while the scan runs.
    void deleteSymbols(const QStringList &symbols)
    {
        QList<qdata::Bookmark> marks;
        for (int r = 0; r < basket.RecordCount(); ++r)
            if (symbols.contains(basket.ValueAt(r, basket.FieldIndex("namad")).toString()))
                marks << basket.BookmarkAt(r);
        Basket::deleteRows(basket, marks);
    }
    // An ASSERT in a void helper returns only from the helper, so the calling test carries on with
    // whatever row is current.
    void goTo(const char *symbol) { ASSERT_TRUE(basket.Locate(QStringLiteral("namad"), QString::fromUtf8(symbol))); }
    // Positions that are unique and in the order of the rows.
    void expectSoundPositions() const
    {
        const QStringList p = positions();
        // Building a set from the positions shows whether any position repeats.
        EXPECT_EQ(QSet<QString>(p.begin(), p.end()).size(), p.size()) << "two rows share a position";
        for (qsizetype i = 1; i < p.size(); ++i)
            EXPECT_LT(p[i - 1].toInt(), p[i].toInt()) << "row " << i;
    }

    qdata::DataSet basket;
    // Membership string in the form membership returns, such as ",AB,C,"; tests set it before
    // calling add.
    QString namads;
};

struct PositionCase
{
    int position;
    int count;
    const char *text;
};

class PositionText : public ::testing::TestWithParam<PositionCase>
{
};

TEST_P(PositionText, IsPaddedToTheListsWidth)
{
    EXPECT_EQ(Basket::positionText(GetParam().position, GetParam().count), QLatin1String(GetParam().text));
}

// The width is the digit count of count, at least two, and a wider position is never cut: 1 of 1
// gives 01, 1 of 100 gives 001, 100 of 5 gives 100, and 7 of 1000 gives 0007.
INSTANTIATE_TEST_SUITE_P(Values, PositionText,
                         ::testing::Values(PositionCase{1, 1, "01"}, PositionCase{9, 9, "09"},
                                           PositionCase{99, 99, "99"}, PositionCase{1, 100, "001"},
                                           PositionCase{100, 100, "100"}, PositionCase{100, 5, "100"},
                                           PositionCase{7, 1000, "0007"}));

TEST_F(BasketList, LoadNumbersTheRowsInOrder)
{
    // The rows are given in non-alphabetical order, so order() can only match if positions, not
    // symbol names, decide it.
    load("C A B");
    EXPECT_EQ(order(), list("C A B"));
    EXPECT_EQ(positions(), list("01 02 03"));
    // After a load the table is indexed by position, named in lower case, and the first loaded
    // symbol is current.
    EXPECT_EQ(basket.IndexFieldNames(), QStringLiteral("field00"));
    EXPECT_EQ(current(), QStringLiteral("C"));
}

TEST_F(BasketList, MembershipIsExactOnTheWholeSymbol)
{
    load("AB C");
    namads = Basket::membership(basket);
    // Symbols are joined with commas and wrapped in commas at both ends, so a whole symbol can be
    // matched between two commas.
    EXPECT_EQ(namads, QStringLiteral(",AB,C,"));
    struct
    {
        const char *symbol;
        bool member;
    } cases[] = {{"AB", true}, {"C", true}, {"A", false}, {"B", false}, {"ABC", false}, {"", false}, {",", false}};
    for (const auto &c : cases)
        EXPECT_EQ(Basket::isMember(namads, QString::fromUtf8(c.symbol)), c.member) << c.symbol;
    // A null membership string contains nothing.
    EXPECT_FALSE(Basket::isMember(QString(), QStringLiteral("AB")));
}

TEST_F(BasketList, EmptyListMembershipIsAComma)
{
    // With no rows, whether the table is closed or loaded empty, membership is a single comma
    // rather than an empty string.
    EXPECT_EQ(Basket::membership(basket), QStringLiteral(","));
    load("");
    EXPECT_EQ(Basket::membership(basket), QStringLiteral(","));
}

TEST_F(BasketList, AppendOpensTheTableAndSkipsMembers)
{
    // appendSymbol must open a closed table itself before adding the first row.
    ASSERT_FALSE(basket.Active());
    namads = QStringLiteral(",");
    EXPECT_TRUE(add(QStringLiteral("A")));
    EXPECT_TRUE(basket.Active());
    EXPECT_TRUE(add(QStringLiteral("B")));
    // A symbol already in namads and an empty symbol are both refused with false and add no row.
    EXPECT_FALSE(add(QStringLiteral("A")));
    EXPECT_FALSE(add(QString()));
    EXPECT_EQ(order(), list("A B"));
    EXPECT_EQ(namads, QStringLiteral(",A,B,"));
    basket.Last();
    EXPECT_TRUE(basket.FieldByName("enabled")->AsBoolean());
    EXPECT_EQ(basket.FieldByName("url")->AsString(), QStringLiteral("u"));
    // A new row is enabled, carries the url passed in, and takes the next position.
    EXPECT_EQ(basket.FieldByName("Field00")->AsString(), QStringLiteral("02"));
}

TEST_F(BasketList, RowsAddedAfterDeletionsComeLastWithTheirOwnPosition)
{
    load("A B C D");
    namads = Basket::membership(basket);
    deleteSymbols(list("B"));
    // Three rows left, positions 01 03 04: a new row must not take "04" too.
    ASSERT_TRUE(add(QStringLiteral("E")));
    ASSERT_TRUE(add(QStringLiteral("F")));
    EXPECT_EQ(order(), list("A C D E F"));
    // Two appends in a row show that the second also gets a fresh position, after the first new
    // one.
    expectSoundPositions();
}

TEST_F(BasketList, MoreThan99RowsKeepTheirOrder)
{
    load("");
    namads = QStringLiteral(",");
    QStringList want;
    for (int i = 0; i < 120; ++i) {
        // Names that do not sort in list order, so that only positions keep it.
        const QString s = QStringLiteral("S%1").arg((i * 37) % 120, 3, 10, QLatin1Char('0'));
        want << s;
        ASSERT_TRUE(add(s));
    }
    EXPECT_EQ(order(), want);
    expectSoundPositions();
    // Past 99 rows the positions widen to three digits, starting from the first row.
    EXPECT_EQ(positions().first(), QStringLiteral("001"));
    // A move at the far end still exchanges only its two rows.
    basket.Last();
    ASSERT_TRUE(Basket::moveCurrent(basket, Basket::MoveDirection::Up));
    want.swapItemsAt(118, 119);
    EXPECT_EQ(order(), want);
    // RecNo counts from one here, so 119 is the second to last of 120 rows and the moved row stays
    // current.
    EXPECT_EQ(basket.RecNo(), 119);
}

TEST_F(BasketList, ALoadOfMoreThan99RowsKeepsItsOrder)
{
    QStringList want;
    for (int i = 0; i < 105; ++i)
        want << QStringLiteral("Z%1").arg(104 - i);
    Basket::loadSymbols(basket, want);
    EXPECT_EQ(order(), want);
    expectSoundPositions();
}

struct MoveCase
{
    const char *name;
    const char *start;
    const char *deleted;    // deleted before the move
    const char *row;        // the row moved
    Basket::MoveDirection direction;
    // Whether moveCurrent should return true, meaning a move took place.
    bool moved;
    const char *result;
};

class BasketMove : public BasketList, public ::testing::WithParamInterface<MoveCase>
{
};

TEST_P(BasketMove, ExchangesOnlyTheTwoRows)
{
    const MoveCase &c = GetParam();
    load(c.start);
    deleteSymbols(list(c.deleted));
    goTo(c.row);
    EXPECT_EQ(Basket::moveCurrent(basket, c.direction), c.moved);
    EXPECT_EQ(order(), list(c.result));
    EXPECT_EQ(current(), QString::fromUtf8(c.row)) << "the moved row stays current";
    expectSoundPositions();
}

using D = Basket::MoveDirection;
// Up on the first row and Down on the last return false and leave the order as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasketMove,
    ::testing::Values(MoveCase{"ThirdOfFiveUp", "A B C D E", "", "C", D::Up, true, "A C B D E"},
                      MoveCase{"SecondDown", "A B C", "", "B", D::Down, true, "A C B"},
                      MoveCase{"FirstUp", "A B C", "", "A", D::Up, false, "A B C"},
                      MoveCase{"LastDown", "A B C", "", "C", D::Down, false, "A B C"},
                      MoveCase{"AfterDeletionsUp", "A B C D", "B C", "D", D::Up, true, "D A"},
                      MoveCase{"AfterDeletionsDown", "A B C D E F", "B D", "C", D::Down, true, "A E C F"},
                      MoveCase{"AfterDeletingTheFirst", "A B C D", "A", "C", D::Up, true, "C B D"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(BasketList, MoveWhileSortedBySymbolReturnsToPositionOrder)
{
    load("C A B");
    basket.SetIndexFieldNames(Basket::SymbolIndex);
    ASSERT_EQ(order(), list("A B C"));
    goTo("B"); // second by symbol, last by position
    // The move first switches back to the position index, so B moves past A by position, turning C
    // A B into C B A, instead of moving in symbol order.
    EXPECT_TRUE(Basket::moveCurrent(basket, D::Up));
    EXPECT_EQ(basket.IndexFieldNames(), QStringLiteral("field00"));
    EXPECT_EQ(order(), list("C B A"));
    EXPECT_EQ(current(), QStringLiteral("B"));
}

TEST_F(BasketList, MoveOnAnEmptyOrClosedListDoesNothing)
{
    // moveCurrent returns false both on a closed table and on an open one with no rows.
    EXPECT_FALSE(Basket::moveCurrent(basket, D::Up));
    load("");
    EXPECT_FALSE(Basket::moveCurrent(basket, D::Down));
}

TEST_F(BasketList, DeletingRowsKeepsTheOthersInOrder)
{
    load("A B C D");
    deleteSymbols(list("B D"));
    EXPECT_EQ(order(), list("A C"));
}

TEST_F(BasketList, RemoveEmptyRows)
{
    load("A B C");
    basket.Append();
    // Left without a symbol value at all.
    basket.Post(); // a row without a symbol
    basket.Append();
    basket.FieldByName("namad")->SetAsString(QString());
    basket.FieldByName("Field00")->SetAsString(QStringLiteral("05"));
    basket.Post(); // a row with an empty symbol
    ASSERT_EQ(basket.RecordCount(), 5);
    // The table holds one row without a symbol and one with an empty symbol; each call returns how
    // many rows it removed, and together the two calls leave only A B C.
    EXPECT_EQ(Basket::removeEmptyRows(basket, false), 1);
    EXPECT_EQ(basket.RecordCount(), 4);
    EXPECT_EQ(Basket::removeEmptyRows(basket, true), 1);
    EXPECT_EQ(order(), list("A B C"));
}

TEST_F(BasketList, SaveWritesTheCurrentOrderAndKeepsTheRow)
{
    QTemporaryDir dir;
    load("C A B");
    basket.SetIndexFieldNames(Basket::SymbolIndex);
    // With the index on symbol, the order is A B C and record 2 is B.
    basket.SetRecNo(2);
    basket.Append();
    basket.Post(); // no symbol: removed by the save
    basket.SetRecNo(2);
    // The save removes the blank row and writes the rows in the table's current order, which here
    // is symbol order.
    ASSERT_TRUE(Basket::saveList(basket, dir.path()).ok);
    QStringList stored;
    ASSERT_TRUE(Basket::readIni(dir.path(), &stored).ok);
    EXPECT_EQ(stored, list("A B C"));
    EXPECT_EQ(basket.RecordCount(), 3);
    // The save leaves the same record number current after the blank row is gone.
    EXPECT_EQ(basket.RecNo(), 2);
}

TEST_F(BasketList, SavingAClosedTableNeverWritesAnEmptyList)
{
    QTemporaryDir dir;
    load("A B");
    basket.Close();
    // The table is closed at save time, yet the save writes the two rows it held rather than an
    // empty list.
    ASSERT_TRUE(Basket::saveList(basket, dir.path()).ok);
    QStringList stored;
    ASSERT_TRUE(Basket::readIni(dir.path(), &stored).ok);
    EXPECT_EQ(stored, list("A B"));
}

TEST_F(BasketList, SymbolsEnterTrimmedAndEmptyOnesNotAtAllSoSavesSucceed)
{
    QTemporaryDir dir;
    // Leading and trailing blanks are trimmed on load, and null or blanks-only entries take no row
    // and no position.
    Basket::loadSymbols(basket, {QStringLiteral(" A "), QString(), QStringLiteral("   "), QStringLiteral("\tB")});
    EXPECT_EQ(order(), list("A B"));
    EXPECT_EQ(positions(), list("01 02"));
    namads = Basket::membership(basket);
    EXPECT_TRUE(add(QStringLiteral(" C  ")));
    EXPECT_FALSE(add(QStringLiteral("  ")));
    // Append trims too, so a blanks-only symbol is refused and a trimmed duplicate is found in
    // namads.
    EXPECT_FALSE(add(QStringLiteral(" A"))) << "a member with blanks around it is still a member";
    EXPECT_EQ(order(), list("A B C"));
    EXPECT_EQ(namads, QStringLiteral(",A,B,C,"));
    const Basket::FileResult saved = Basket::saveList(basket, dir.path());
    ASSERT_TRUE(saved.ok) << saved.message.toStdString();
    // Because no empty symbol ever got in, the saved value has no empty piece.
    EXPECT_EQ(readFile(dir.filePath(QStringLiteral("Basket.ini"))), QByteArray("[myBasket]\nnamads=A;B;C;\n"));
}

TEST(BasketLookups, JoinTheListToTheCompaniesAndTheScreening)
{
    qdata::DataSet companies;
    companies.OpenWith({{{QStringLiteral("namad"), qdata::FieldType::String, 20},
                         {QStringLiteral("name"), qdata::FieldType::String, 60},
                         {QStringLiteral("industry"), qdata::FieldType::String, 60}},
                        {{QStringLiteral("A"), QStringLiteral("Alpha"), QStringLiteral("I1")},
                         {QStringLiteral("B"), QStringLiteral("Beta"), QVariant()}}});
    qdata::DataSet tessavar;
    // A non-breaking space used as the mark in the screening table, which the lookup must hand
    // back unchanged.
    const QString met(QChar(0x00A0));
    tessavar.OpenWith({{{QStringLiteral("namad"), qdata::FieldType::String, 20},
                        {QStringLiteral("ttm_tick_calc"), qdata::FieldType::String, 20},
                        {QStringLiteral("pnav_calc"), qdata::FieldType::String, 20}},
                       {{QStringLiteral("A"), met, QStringLiteral("35")}}});
    qdata::DataSet basket;
    declareBasket(basket);
    Basket::defineLookupFields(basket, &companies, &tessavar);
    // A second call must not add the lookup columns again.
    Basket::defineLookupFields(basket, &companies, &tessavar); // a second start keeps one set
    const char *names[] = {"Name", "industry", "TtmTick", "TtmPlus", "CanTick", "CanPlus", "TadilTick",
                           "TadilPlus", "rection", "tadil_diff", "rection_diff", "Nav", "PNav"};
    for (const char *n : names) {
        const qdata::Field *f = basket.FindField(QLatin1String(n));
        ASSERT_NE(f, nullptr) << n;
        EXPECT_EQ(f->Kind(), qdata::FieldKind::Lookup) << n;
    }
    // The table keeps thirteen declared columns plus thirteen lookup columns after both calls.
    EXPECT_EQ(basket.FieldCount(), 13 + 13);

    Basket::loadSymbols(basket, list("A B Q"));
    // Field names are looked up without regard to case here, as "TTMtick" and "pnav" show.
    auto value = [&](int row, const char *field) { return basket.ValueAt(row, basket.FieldIndex(QLatin1String(field))); };
    EXPECT_EQ(value(0, "name").toString(), QStringLiteral("Alpha"));
    EXPECT_EQ(value(0, "TTMtick").toString(), met);
    EXPECT_EQ(value(0, "pnav").toString(), QStringLiteral("35"));
    // A null source value stays null through the lookup.
    EXPECT_TRUE(value(1, "industry").isNull());
    EXPECT_TRUE(value(1, "ttmtick").isNull()) << "a symbol missing from the screening table has no mark";
    // A symbol absent from a source table gives null in every column looked up from it.
    EXPECT_TRUE(value(2, "name").isNull()) << "a symbol missing from the company list has no name";
}

} // namespace
