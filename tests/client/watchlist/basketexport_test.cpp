/*
 * Checks Basket::exportTable and the saved workbooks. A fixture builds a screening table, a
 * one-company list and a basket of three symbols, saves the export as .xlsx and .xls, and reads
 * each file back through an external Python script. The script prints the file's cells, merges,
 * direction, fills and widths as JSON. A second test checks that exported rows follow the basket's
 * current index.
 */
#include "client/screening/basketexport.h"
#include "client/screening/basketlist.h"

#include "baskettestutil.h"

#include "platform/sheets/save.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

using namespace baskettest;

namespace {

// The mark character that the export writes as "*"; an empty value stays an empty cell.
const QString kMet(QChar(0x00A0));

QJsonObject readBack(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUARVEL_WATCHLIST_READEXPORT), path});
    // On a timeout or a non-zero exit the test fails and an empty object comes back, so later
    // checks fail on missing cells instead of crashing.
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "readexport.py: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

class BasketExport : public ::testing::TestWithParam<const char *>
{
protected:
    BasketExport()
    {
        // As the readback below shows, ttm_tick_calc lands in column C, ttm_plus_calc in D,
        // tadil_tick_calc in G and tadil_diff_calc in H, with the symbol in B and the row number
        // in A.
        tessavar.OpenWith(
            {{{QStringLiteral("namad"), qdata::FieldType::String, 20},
              {QStringLiteral("ttm_tick_calc"), qdata::FieldType::String, 20},
              {QStringLiteral("ttm_plus_calc"), qdata::FieldType::String, 20},
              {QStringLiteral("tadil_tick_calc"), qdata::FieldType::String, 20},
              {QStringLiteral("tadil_diff_calc"), qdata::FieldType::String, 20},
              {QStringLiteral("nav_calc"), qdata::FieldType::String, 20}},
             {{QStringLiteral("شپنا"), kMet, QString(), QStringLiteral("ندارد"), QStringLiteral("45"), QStringLiteral("1200")},
              {QStringLiteral("B"), QString(), kMet, kMet, QStringLiteral("-"), QStringLiteral("ندارد")}}});
        companies.OpenWith({{{QStringLiteral("namad"), qdata::FieldType::String, 20},
                             {QStringLiteral("name"), qdata::FieldType::String, 60}},
                            {{QStringLiteral("B"), QStringLiteral("Beta company")}}});
        declareBasket(basket);
        Basket::defineLookupFields(basket, &companies, &tessavar);
        // The symbols are loaded in list order without sorting, so rows 4 to 6 hold B, شپنا and Q.
        Basket::loadSymbols(basket, list("B شپنا Q"));
    }

    qdata::DataSet tessavar;
    qdata::DataSet companies;
    qdata::DataSet basket;
};

TEST_P(BasketExport, ReadsBackWithMarksAsStars)
{
    // The date goes into the title in A1 and the second argument into A2; each is merged across A
    // to K.
    const qsheets::TitledTable table = Basket::exportTable(basket, QStringLiteral("1403/05/01"), QStringLiteral("credit"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.") + QLatin1String(GetParam()));
    ASSERT_TRUE(qsheets::save(qsheets::titledTableWorkbook(table), path).ok());
    const QJsonObject book = readBack(path);
    const QJsonObject cells = book.value(QStringLiteral("cells")).toObject();
    auto cell = [&](const char *name) { return cells.value(QLatin1String(name)); };

    EXPECT_EQ(cell("A1").toString(), QStringLiteral("Tessavar من در تاریخ: 1403/05/01"));
    EXPECT_EQ(cell("A2").toString(), QStringLiteral("credit"));
    EXPECT_EQ(cell("A3").toString(), QStringLiteral("ردیف"));
    EXPECT_EQ(cell("K3").toString(), QStringLiteral("%"));
    EXPECT_FALSE(cells.contains(QStringLiteral("L3"))) << "no name, NAV or P/NAV columns";

    // Row 4: B in list order first.
    EXPECT_EQ(cell("A4").toDouble(), 1.0);
    EXPECT_EQ(cell("B4").toString(), QStringLiteral("B"));
    EXPECT_FALSE(cells.contains(QStringLiteral("C4"))) << "an empty mark stays an empty cell";
    EXPECT_EQ(cell("D4").toString(), QStringLiteral("*"));
    EXPECT_EQ(cell("G4").toString(), QStringLiteral("*"));
    EXPECT_EQ(cell("H4").toString(), QStringLiteral("-"));
    // Row 5.
    EXPECT_EQ(cell("A5").toDouble(), 2.0);
    EXPECT_EQ(cell("B5").toString(), QStringLiteral("شپنا"));
    EXPECT_EQ(cell("C5").toString(), QStringLiteral("*"));
    EXPECT_EQ(cell("G5").toString(), QStringLiteral("ندارد"));
    EXPECT_EQ(cell("H5").toString(), QStringLiteral("45"));
    // Row 6: a symbol the screening table lacks has only its number and name.
    EXPECT_EQ(cell("A6").toDouble(), 3.0);
    EXPECT_EQ(cell("B6").toString(), QStringLiteral("Q"));
    // These cells are checked as absent keys, the same as the empty mark in C4.
    for (const char *c : {"C6", "D6", "E6", "F6", "G6", "H6", "I6", "J6", "K6"})
        EXPECT_FALSE(cells.contains(QLatin1String(c))) << c;
    EXPECT_FALSE(cells.contains(QStringLiteral("A7")));

    const QJsonArray merges = book.value(QStringLiteral("merges")).toArray();
    EXPECT_TRUE(merges.contains(QStringLiteral("A1:K1")));
    EXPECT_TRUE(merges.contains(QStringLiteral("A2:K2")));
    EXPECT_TRUE(book.value(QStringLiteral("rtl")).toBool());
    EXPECT_EQ(book.value(QStringLiteral("fills")).toObject().value(QStringLiteral("A1")).toString(),
              QStringLiteral("FFFACD"));
    // Column widths in 256ths of a character; .xlsx keeps them in characters,
    // so a few 256ths may go astray there.
    const QJsonObject widths = book.value(QStringLiteral("widths")).toObject();
    // 1280 is 5 characters (5 × 256) and 3328 is 13; the tolerance of 16 allows one sixteenth of a
    // character for .xlsx rounding.
    const std::pair<const char *, int> wanted[] = {{"A", 1280}, {"B", 3328}, {"C", 3328}, {"D", 3328},
                                                   {"E", 3328}, {"F", 3328}, {"G", 3328}, {"H", 1820},
                                                   {"I", 3380}, {"J", 3380}, {"K", 1820}};
    for (const auto &[column, width] : wanted) {
        ASSERT_TRUE(widths.contains(QLatin1String(column))) << column;
        EXPECT_NEAR(widths.value(QLatin1String(column)).toInt(), width, 16) << column;
    }
}

// Each parameterised test runs once per file format, with GetParam() giving the file extension.
INSTANTIATE_TEST_SUITE_P(Formats, BasketExport, ::testing::Values("xlsx", "xls"));

TEST(BasketExportRows, FollowTheCurrentOrder)
{
    qdata::DataSet basket;
    declareBasket(basket);
    Basket::loadSymbols(basket, list("C A B"));
    // Indexing on the symbol reorders the basket from its load order C A B to A B C, and the
    // export follows that order.
    basket.SetIndexFieldNames(Basket::SymbolIndex);
    const qsheets::TitledTable t = Basket::exportTable(basket, QString(), QString());
    ASSERT_EQ(t.rows.size(), 3);
    QStringList symbols;
    for (const QList<QVariant> &row : t.rows)
        symbols << row.value(1).toString();
    EXPECT_EQ(symbols, list("A B C"));
    // Row numbers follow the exported order, so the third row, C, is numbered 3.
    EXPECT_EQ(t.rows[2].value(0).toInt(), 3);
    EXPECT_EQ(t.headers.size(), 11);
    // These are the same eleven widths as in the workbook test, exact here because no file is
    // written.
    EXPECT_EQ(t.columnWidths, (QList<int>{1280, 3328, 3328, 3328, 3328, 3328, 3328, 1820, 3380, 3380, 1820}));
}

} // namespace
