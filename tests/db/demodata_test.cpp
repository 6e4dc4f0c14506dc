/*
 * Tests the demo SQL generator by collecting everything it streams to a sink and parsing the row
 * lines of its INSERT blocks. The tests check that a seed and day fix the output, that split parts
 * add up to the whole, the run summary, company scaling, Persian date parsing, and the demo
 * account code.
 */
#include "db/demodata.h"

#include "common/pdate.h"

#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <algorithm>

using demodata::DemoData;
using demodata::Options;

namespace {

QByteArray generate(const Options &o)
{
    QByteArray all;
    DemoData d(o);
    // The sink accepts each chunk by returning true and appends it, so the result is the full
    // script in order.
    EXPECT_TRUE(d.write([&](const QByteArray &chunk) {
        all += chunk;
        return true;
    }));
    return all;
}

// The row lines of every INSERT into `table`.
QList<QByteArray> rowsOf(const QByteArray &sql, const QByteArray &table)
{
    // Assumes one row per line: the INSERT head line opens a block, and the line ending in ");"
    // closes it.
    QList<QByteArray> rows;
    const QByteArray head = "INSERT INTO " + table + " (";
    bool inside = false;
    for (const QByteArray &line : sql.split('\n')) {
        if (line.startsWith(head)) {
            inside = true;
            continue;
        }
        if (!inside || line.isEmpty())
            continue;
        QByteArray row = line;
        const bool last = row.endsWith(");");
        // Only the final character is removed, so "(a,b)," and "(c,d);" both end in ")".
        if (row.endsWith(',') || row.endsWith(';'))
            row.chop(1);
        rows.append(row);
        if (last)
            inside = false;
    }
    return rows;
}

// A fixed day keeps the output independent of the clock. The default seed is 1405.
Options fixedDay(quint64 seed = 1405)
{
    Options o;
    o.seed = seed;
    o.today = DemoData::dayFromPersian(QStringLiteral("1405/09/24"));
    return o;
}

TEST(DemoData, SameSeedAndDayGiveTheSameSql)
{
    const QByteArray a = generate(fixedDay());
    EXPECT_GT(a.size(), 100000);
    EXPECT_EQ(a, generate(fixedDay()));
    // A different seed must change the output.
    EXPECT_NE(a, generate(fixedDay(7)));
}

TEST(DemoData, PartsTogetherAreTheWhole)
{
    const QByteArray whole = generate(fixedDay());
    QList<QByteArray> wholeTrades = rowsOf(whole, "trades");
    ASSERT_FALSE(wholeTrades.isEmpty());

    QList<QByteArray> partTrades;
    for (int k = 0; k < 3; ++k) {
        Options o = fixedDay();
        o.part = k;
        o.parts = 3;
        const QByteArray part = generate(o);
        const QList<QByteArray> rows = rowsOf(part, "trades");
        // The first part has no trade rows, and the other two carry all of them.
        EXPECT_EQ(rows.isEmpty(), k == 0) << "part " << k;
        partTrades += rows;
        // Only the first part carries the other tables, unchanged.
        for (const QByteArray table : {"companies", "tessavar", "season"}) {
            if (k == 0) {
                EXPECT_EQ(rowsOf(part, table), rowsOf(whole, table)) << table.constData();
            } else {
                EXPECT_TRUE(rowsOf(part, table).isEmpty()) << table.constData();
            }
        }
    }
    std::sort(wholeTrades.begin(), wholeTrades.end());
    std::sort(partTrades.begin(), partTrades.end());
    // Trade rows are compared after sorting, because the parts may order them differently from the
    // whole.
    EXPECT_EQ(partTrades, wholeTrades);
}

TEST(DemoData, SummaryCoversTheRequestedSpan)
{
    DemoData d(fixedDay());
    ASSERT_TRUE(d.write([](const QByteArray &) { return true; }));
    EXPECT_EQ(d.summary().companies, 30);
    EXPECT_EQ(d.summary().tradingDays, 60);
    // The last day reported is the fixed day given in the options.
    EXPECT_EQ(d.summary().lastDay, QStringLiteral("1405/09/24"));

    // A refusing sink ends the run with an error.
    DemoData refused(fixedDay());
    QString error;
    // A sink that returns false must make write fail and fill in the error text.
    EXPECT_FALSE(refused.write([](const QByteArray &) { return false; }, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DemoData, ScaleMultipliesTheCompanies)
{
    // The larger markets of the benchmarks: the same span, more companies, each
    // with its own symbol.
    for (int scale : {1, 2, 4}) {
        Options o = fixedDay();
        o.scale = scale;
        DemoData d(o);
        QByteArray sql;
        ASSERT_TRUE(d.write([&](const QByteArray &chunk) {
            sql += chunk;
            return true;
        }));
        EXPECT_EQ(d.summary().companies, 30 * scale);
        EXPECT_EQ(d.summary().tradingDays, 60);
        const QList<QByteArray> companies = rowsOf(sql, "companies");
        QList<QByteArray> symbols;
        for (const QByteArray &row : companies)
            symbols.append(row.mid(1, row.indexOf(',') - 1)); // the first value, namad
        ASSERT_EQ(symbols.size(), 30 * scale);
        std::sort(symbols.begin(), symbols.end());
        // After sorting, adjacent_find finds any symbol that appears twice.
        EXPECT_EQ(std::adjacent_find(symbols.begin(), symbols.end()), symbols.end()) << "a symbol twice at scale " << scale;
        EXPECT_EQ(rowsOf(sql, "tessavar").size(), 30 * scale);
    }
}

TEST(DemoData, PersianDatesToDays)
{
    // Each date must survive the round trip through the day number and GerToPersian unchanged.
    for (const char *date : {"1398/04/09", "1400/01/01", "1403/12/29", "1405/06/31", "1405/09/24"}) {
        const QString text = QString::fromLatin1(date);
        const qint64 day = DemoData::dayFromPersian(text);
        ASSERT_GT(day, 0) << date;
        EXPECT_EQ(GerToPersian(double(day)), text);
    }
    // Non-padded parts are accepted and mean the same day.
    EXPECT_EQ(DemoData::dayFromPersian(QStringLiteral("1405/9/3")), DemoData::dayFromPersian(QStringLiteral("1405/09/03")));
    // Out-of-range months or days, non-digits, the wrong separator and empty text all give -1.
    for (const char *bad : {"", "1405/13/01", "1405/00/10", "1405/09/32", "abcd/09/01", "1405-09-01"})
        EXPECT_EQ(DemoData::dayFromPersian(QString::fromLatin1(bad)), -1) << bad;
}

TEST(DemoData, DemoAccountCodeUsesTheCodeAlphabet)
{
    const QString code = QString::fromLatin1(demodata::DemoAccountCode);
    EXPECT_EQ(code.size(), 8);
    // Every character must come from this set, which has no zero digit.
    for (QChar c : code)
        EXPECT_TRUE(QStringLiteral("123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ").contains(c)) << c.toLatin1();
}

} // namespace
