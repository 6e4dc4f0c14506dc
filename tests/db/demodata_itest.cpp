/*
 * Integration tests that run against the generated demo content in two private database servers,
 * one per test parameter. SetUp opens a connection for the parameter. query runs a statement with
 * named parameters and records a failure without stopping the test, and count reduces a one-row
 * result to its first cell. The tests check referential integrity between tables, letter forms in
 * names, day numbers against date texts, price and flow identities, the screening table against
 * its quarterly and monthly sources, the notice and demo-account rows, and that statements written
 * in the client's form return rows.
 */
#include "common/pdate.h"
#include "platform/mysql/connection.h"
#include "tests/integration/support/privatedb.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QHash>
#include <QSet>

#include <cmath>

using qmysql::Params;

namespace {

class DemoDatabase : public ::testing::TestWithParam<const char *>
{
protected:
    // The ASSERTs here abort the test before any query runs on an unopened connection.
    void SetUp() override
    {
        const qit::PrivateDb &db = qit::PrivateDb::instance();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        qmysql::Error e;
        ASSERT_TRUE(conn.open(db.server(QString::fromLatin1(GetParam())), &e)) << e.text().toStdString();
    }

    qdata::ResultSet query(const char *sql, const Params &params = {})
    {
        qdata::ResultSet rs;
        qmysql::Error e;
        // EXPECT rather than ASSERT lets the remaining statements of a test still run after one
        // fails. The returned set is then empty.
        EXPECT_TRUE(conn.query(QString::fromUtf8(sql), params, &rs, &e)) << sql << ": " << e.text().toStdString();
        return rs;
    }

    qint64 count(const char *sql, const Params &params = {})
    {
        const qdata::ResultSet rs = query(sql, params);
        // Any result that is not exactly one row becomes -1. No expected count is -1, so a failed
        // query also fails the comparison that uses it.
        return rs.rows.size() == 1 ? rs.rows[0][0].toLongLong() : -1;
    }

    qmysql::Connection conn;
};

TEST_P(DemoDatabase, EverySymbolIsACompany)
{
    // The local database holds one company more, which the server never has.
    const bool local = qstrcmp(GetParam(), "vuduvavu") == 0;
    // The second parameter is the local database, which has 31 companies.
    EXPECT_EQ(count("select count(*) from companies"), local ? 31 : 30);
    EXPECT_EQ(count("select count(*) from companies where namad = 'محلي'"), local ? 1 : 0);
    // Each left join with an "is null" filter counts orphan rows. The first eight find child rows
    // whose symbol has no company. The last two go the other way: a company without a screening
    // row, or a company whose industry is missing.
    for (const char *sql : {
             "select count(*) from tessavar t left join companies c on c.namad = t.namad where c.namad is null",
             "select count(*) from season t left join companies c on c.namad = t.namad where c.namad is null",
             "select count(*) from trades t left join companies c on c.namad = t.namad where c.namad is null",
             "select count(*) from forush t left join companies c on c.namad = t.namad where c.namad is null",
             "select count(*) from finance t left join companies c on c.namad = t.NAMAD where c.namad is null",
             "select count(*) from majma t left join companies c on c.namad = t.namad where c.namad is null",
             "select count(*) from tessavar_history t left join companies c on c.namad = t.namad where c.namad is null",
             "select count(*) from company_view t left join companies c on c.namad = t.namad where c.namad is null",
             "select count(*) from companies c left join tessavar t on c.namad = t.namad where t.namad is null",
             "select count(*) from companies c left join industries i on c.industry = i.name where i.name is null",
         }) {
        // Streaming the statement into the message names the failing join.
        EXPECT_EQ(count(sql), 0) << sql;
    }
}

// Symbols and names use the Arabic yeh and kaf only.
TEST_P(DemoDatabase, SymbolsUseArabicLetters)
{
    const qdata::ResultSet rs = query("select namad, name, industry from companies");
    for (const QList<QVariant> &row : rs.rows) {
        for (const QVariant &v : row) {
            const QString s = v.toString();
            // Any name, symbol or industry containing either of these two code points fails.
            EXPECT_FALSE(s.contains(QChar(0x06CC)) || s.contains(QChar(0x06A9))) << s.toStdString();
        }
    }
}

TEST_P(DemoDatabase, DayNumbersAreThoseOfTheDateTexts)
{
    // Each statement pairs a date text with its stored day number. The season publication query
    // skips empty dates, which have no number.
    for (const char *sql : {"select distinct date_per, intDate from trades",
                            "select distinct date, intDate from shakhes",
                            "select end_to_date, end_to_dateInt from season",
                            "select pub_date_per, pub_intDate from season where pub_date_per <> ''",
                            "select date, intDate from majma"}) {
        const qdata::ResultSet rs = query(sql);
        // An empty table would give zero mismatches and pass silently, so emptiness stops the
        // test.
        ASSERT_FALSE(rs.rows.isEmpty()) << sql;
        int wrong = 0;
        for (const QList<QVariant> &row : rs.rows) {
            if (PersianToInt(row[0].toString()) != row[1].toLongLong())
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << sql;
    }
    // Trading days end on the last trading day up to today and skip the weekend.
    const qdata::ResultSet days = query("select distinct date_per from trades order by intDate");
    // Exactly 60 distinct trading days are expected.
    ASSERT_EQ(days.rows.size(), 60);
    // Today as a day count from 1899-12-30, the form GerToPersian takes.
    const qint64 today = QDate(1899, 12, 30).daysTo(QDate::currentDate());
    // Both bounds are compared through PersianToInt, which puts the last trading day between four
    // days ago and today.
    EXPECT_LE(PersianToInt(days.rows.last()[0].toString()), PersianToInt(GerToPersian(double(today))));
    EXPECT_GE(PersianToInt(days.rows.last()[0].toString()), PersianToInt(GerToPersian(double(today - 4))));
}

TEST_P(DemoDatabase, PricesAreConsistent)
{
    // Each day's minimum must be at or below the first, last-deal and closing prices, and its
    // maximum at or above them.
    EXPECT_EQ(count("select count(*) from trades where not (min_price <= least(first_price, last_deal_price, closing_price) "
                    "and max_price >= greatest(first_price, last_deal_price, closing_price))"),
              0);
    // The individual and institutional net flows must cancel out, and the individual net must
    // equal buys minus sells.
    EXPECT_EQ(count("select count(*) from trades where haghighi_net + hoghughi_net <> 0 "
                    "or haghighi_kharid - haghighi_forush <> haghighi_net"),
              0);
    EXPECT_EQ(count("select count(*) from trades where tclose is null or tclose = ''"), 0);
}

// The screening row repeats the newest published quarters and monthly sales.
TEST_P(DemoDatabase, ScreeningFollowsQuartersAndSales)
{
    // Columns are 0 symbol, 1 TTM1, 2 CANSLIM_percent1, 3 CANSLIM1, 4 the newest non-empty season
    // TTM, and 5 the newest season CANSLIM. Newest means highest year, then highest period.
    const qdata::ResultSet rs = query(
        "select t.namad, t.TTM1, t.CANSLIM_percent1, t.CANSLIM1, "
        " (select s.TTM from season s where s.namad = t.namad and s.TTM <> '' order by s.year desc, s.period desc limit 1),"
        " (select s.CANSLIM from season s where s.namad = t.namad order by s.year desc, s.period desc limit 1)"
        " from tessavar t");
    ASSERT_EQ(rs.rows.size(), qstrcmp(GetParam(), "vuduvavu") == 0 ? 31 : 30);
    for (const QList<QVariant> &row : rs.rows) {
        SCOPED_TRACE(row[0].toString().toStdString());
        EXPECT_EQ(row[1].toString(), row[4].toString());
        // A company with no season row has no CANSLIM source, so its percentage must be null as
        // well.
        if (row[5].isNull()) {
            EXPECT_TRUE(row[2].isNull());
        } else {
            EXPECT_DOUBLE_EQ(row[2].toDouble(), row[5].toDouble());
            // The growth value has the sign of its percentage (which is rounded).
            if (row[2].toDouble() != 0) {
                // A zero percentage is skipped because, after rounding, it does not fix a sign.
                EXPECT_EQ(row[3].toString().startsWith(QLatin1Char('-')), row[2].toDouble() < 0);
            }
        }
    }

    // tadil_diff is the growth of the year's sales to the latest month over the
    // same month of the year before.
    const qdata::ResultSet tadil = query(
        "select t.namad, t.tadil_diff, f.mablagh_kol, p.mablagh_kol from tessavar t "
        "join forush f on f.namad = t.namad and f.prd_name = 'total_mablagh' "
        " and f.year * 100 + f.month = (select max(year * 100 + month) from forush x where x.namad = t.namad) "
        "join forush p on p.namad = t.namad and p.prd_name = 'total_mablagh' and p.year = f.year - 1 and p.month = f.month "
        "where t.tadil_tick in ('0', '1')");
    // f is the newest month (year*100+month, so 1405/09 gives 140509) and p is the same month one
    // year earlier. Only rows with tick 0 or 1 are joined.
    ASSERT_FALSE(tadil.rows.isEmpty());
    for (const QList<QVariant> &row : tadil.rows) {
        const double now = row[2].toDouble(), before = row[3].toDouble();
        // For example, now 150 and before 100 give 50. Dividing by the absolute previous value
        // keeps the sign of the change even when that value is negative.
        EXPECT_NEAR(row[1].toDouble(), (now - before) / std::fabs(before) * 100, 0.01) << row[0].toString().toStdString();
    }

    // Only these seven tick values may appear.
    EXPECT_EQ(count("select count(*) from tessavar where tadil_tick not in ('1','0','-1','-2','-3','-4','-5')"), 0);
    // Only ticks 0 and 1 may carry a sales difference.
    EXPECT_EQ(count("select count(*) from tessavar where tadil_tick not in ('0','1') and tadil_diff is not null"), 0);
    EXPECT_EQ(count("select count(*) from tessavar where market not in ('بورس', 'فرابورس', 'پايه')"), 0);
    // Each type flag must agree with the company type, and each type is accepted in either of the
    // two spellings listed.
    EXPECT_EQ(count("select count(*) from tessavar t join companies c on c.namad = t.namad where "
                    "(t.type_tolidi = '1') <> (c.type in ('توليدي', 'تولیدی')) or "
                    "(t.type_khadamati = '1') <> (c.type in ('خدماتي', 'خدماتی'))"),
              0);
    // Concatenating the flags lets one pattern find any character other than 0 or 1.
    EXPECT_EQ(count("select count(*) from tessavar where concat(TTM_tick, TTM_Plus, CANSLIM_tick, CANSLIM_Plus, "
                    "tadil_plus, rection, type_tolidi, type_khadamati) regexp '[^01]'"),
              0);
    // nav and pnav are either both empty or both filled.
    EXPECT_EQ(count("select count(*) from tessavar where (nav = '') <> (pnav = '')"), 0);
    // History codes are six or seven binary digits.
    EXPECT_EQ(count("select count(*) from tessavar_history where quarvel not regexp '^[01]{6,7}$'"), 0);
    // Every history date must be a trading date.
    EXPECT_EQ(count("select count(*) from tessavar_history h where not exists "
                    "(select 1 from trades t where t.date_per = h.date)"),
              0);
}

TEST_P(DemoDatabase, NoticesVersionAndDemoAccount)
{
    const qdata::ResultSet update = query("select * from information\r\nwhere (enabled=:enabled) and (message_type=:message_type)",
                                          {{"enabled", QStringLiteral("1")}, {"message_type", QStringLiteral("آپديت جديد")}});
    // Exactly one enabled update notice is expected, and one of its cells must hold the version
    // text.
    ASSERT_EQ(update.rows.size(), 1);
    EXPECT_TRUE(update.rows[0].contains(QVariant(QStringLiteral("3.4.0.0"))));
    // No other enabled notice may be shown with this show type.
    EXPECT_EQ(count("select count(*) from information\r\nwhere (enabled=:enabled) and (show_type=:show_type) and "
                    "(message_type<>:message_type)",
                    {{"enabled", QStringLiteral("1")}, {"show_type", QStringLiteral("ورود به نرم افزار")},
                     {"message_type", QStringLiteral("آپديت جديد")}}),
              0);
    EXPECT_EQ(count("select count(*) from information where (enabled=:enabled) and (message_type=:message_type)",
                    {{"enabled", QStringLiteral("1")}, {"message_type", QStringLiteral("توقف براي مدت محدود")}}),
              0);
    // The demo account exists once, and exactly one unviewed message addressed to it is expected.
    EXPECT_EQ(count("select count(*) from accounts where order_id=:order_id", {{"order_id", QStringLiteral("DEMXA1B2")}}), 1);
    EXPECT_EQ(count("select count(*) from chat\r\nwhere (from_name=:from_name) and (viewed=:viewed) and (order_id2=:order_id2)",
                    {{"from_name", QStringLiteral("Quarvel")}, {"viewed", QStringLiteral("0")},
                     {"order_id2", QStringLiteral("DEMXA1B2")}}),
              1);
    // These server-state, time-server and update rows must be present for the statements below to
    // return rows.
    EXPECT_EQ(count("select count(*) from server_state where name = 'data_current' and value = '1'"), 1);
    EXPECT_GE(count("select count(*) from TimeServer"), 1);
    EXPECT_GE(count("select count(*) from updates"), 1);
}

// Statements of the client run on the schema and find data.
TEST_P(DemoDatabase, ClientStatementsFindRows)
{
    // Picks a symbol that has a tick of 1, a computable TTM and finance rows, so each per-symbol
    // statement below has data.
    const qdata::ResultSet any = query("select namad from tessavar where tadil_tick = '1' and TTM_canCalculate = 1 "
                                       "and exists (select 1 from finance f where f.NAMAD = tessavar.namad) limit 1");
    ASSERT_EQ(any.rows.size(), 1);
    const QString namad = any.rows[0][0].toString();
    // Today as the PersianToInt value of today's date text. Windows such as today - 365 are
    // subtracted from it.
    const qint64 today = PersianToInt(GerToPersian(double(QDate(1899, 12, 30).daysTo(QDate::currentDate()))));
    // Adding one day passes the start of tomorrow, so the range unixNow - 86400 + 1 to unixNow - 1
    // below covers today's seconds except its first.
    const qint64 unixNow = DateTimeToUnix(double(QDate(1899, 12, 30).daysTo(QDate::currentDate())) + 1);

    struct Case
    {
        const char *sql;
        Params params;
        // When false, the case checks only that the statement runs, since query still fails the
        // test on an error.
        bool expectRows;
    };
    // The single-symbol parameter set used by the sales query.
    const Params sym{{"namad", namad}};
    const Case cases[] = {
        {"select namad,name,first_finance_month,industry,type,tse_code,code,eng_url,fa_url,inscode,market2,shenavar,"
         "last_month_rep,last_season_rep,last_closing_price,last_closing_price_percent,industry_rate, pe_position,nav "
         "from companies\r\norder by namad asc", {}, true},
        {"select * from industries\r\norder by name", {}, true},
        {"select * from TimeServer\r\norder by NUM", {}, true},
        {"select * from updates\r\norder by NUM desc", {}, true},
        {"select * from SEASON\r\nwhere (NAMAD=:namad and (net_benefit<>:net_benefit))  AND (year>1394)\r\norder by YEAR,PERIOD",
         {{"namad", namad}, {"net_benefit", QString("")}}, true},
        {"select * from SEASON\r\nwhere (NAMAD=:namad) and (TTM<>:ttm) \r\norder by YEAR,PERIOD",
         {{"namad", namad}, {"ttm", QString("")}}, true},
        {"select * from (SELECT * FROM season where (namad=:namad) and (end_to_dateInt>:end_to_dateInt) and "
         "(pub_date_per<>:pub_date_per) ORDER BY end_to_dateint DESC)\r\nsub ORDER BY end_to_dateint ASC",
         {{"namad", namad}, {"end_to_dateInt", today - 730}, {"pub_date_per", QString("")}}, true},
        {"select * from forush\r\nwhere (namad=:namad)\r\norder by year DESC, month DESC", sym, true},
        {"select * from forush\r\nwhere (namad=:namad) and (prd_name=:prd_name)\r\norder by year, month",
         {{"namad", namad}, {"prd_name", QStringLiteral("total_mablagh")}}, true},
        {"select max(closing_price) as max_last_price, \r\nmin(closing_price) as min_last_price, \r\nsum(haghighi_net) as "
         "sum_haghighi_net from (SELECT * FROM trades where (namad=:namad) and (intDate>:intDate) ORDER BY intDate DESC)"
         "\r\nsub ORDER BY intDate ASC",
         {{"namad", namad}, {"intDate", today - 365}}, true},
        {"select *, max(closing_price) as max_last_price, \r\nmin(closing_price) as min_last_price \r\n from (SELECT * FROM "
         "trades where (namad=:namad) and (intDate>:intDate) ORDER BY intDate DESC)\r\nsub ORDER BY intDate ASC",
         {{"namad", namad}, {"intDate", today - 365}}, true},
        {"select first_price,max_price,min_price,last_deal_price,closing_price,topen,tclose,thigh,tlow, date_per,intDate,"
         "date_per,intDate from trades\r\nwhere (namad=:namad) and (intDate>:intDate) \r\norder by intdate DESC",
         {{"namad", namad}, {"intDate", today - 30}}, true},
        {"select * from (SELECT * FROM shakhes where (name=:name) and (intDate>:intDate) and (date<>:date) ORDER BY "
         "intDate DESC)\r\nsub ORDER BY intDate ASC",
         {{"name", QStringLiteral("بورس")}, {"intDate", today - 365}, {"date", QString("")}}, true},
        {"select * from majma\r\nwhere namad=:namad\r\norder by intDate, time", {{"namad", QString()}}, false},
        {"select * from majma where intDate>=:intdate", {{"intDate", today}}, true},
        {"select * from finance\r\nwhere (NAMAD=:namad) and (year<>:emp) and (period<>:emp)\r\norder by YEAR desc,PERIOD desc",
         {{"namad", namad}, {"emp", QString("")}}, true},
        {"select * from tessavar\r\nwhere (((Tadil_diff>=:Tadil_diff)) or (tadil_tick=:prm2) or (tadil_tick=:prm3) or "
         "(tadil_tick=:prm4) or (tadil_tick=:prm5))\r\norder by namad",
         {{"Tadil_diff", QStringLiteral("40")}, {"prm2", QStringLiteral("-1")}, {"prm3", QStringLiteral("-2")},
          {"prm4", QStringLiteral("-3")}, {"prm5", QStringLiteral("-5")}}, true},
        {"select * from tessavar\r\nwhere (pnav is null) or (pnav='') or ((cast(pnav as signed)<=:pnav) and "
         "((tadil_tick=:prm2) or (tadil_tick=:prm5)))\r\norder by namad",
         {{"pnav", QStringLiteral("50 %")}, {"prm2", QStringLiteral("-1")}, {"prm5", QStringLiteral("-5")}}, true},
        {"select * from tessavar_history\r\nwhere ((date=:date1) or (date=:date2)) and ((quarvel LIKE :quarvel) or "
         "(quarvel LIKE left(:quarvel,6)))",
         {{"date1", GerToPersian(double(QDate(1899, 12, 30).daysTo(QDate::currentDate())) - 30)},
          {"date2", QString::fromLatin1("")}, {"quarvel", QStringLiteral("_______")}}, false},
        {"select * from companies\r\nwhere ((last_season_upd>=:upd1) and (last_season_upd<=:upd2)) or "
         "((last_month_upd>=:upd1) and (last_month_upd<=:upd2))",
         {{"upd1", unixNow - 90 * 86400}, {"upd2", unixNow}}, true},
        // The latest-reports window opens on today's arrivals, of both kinds.
        {"select * from companies\r\nwhere ((last_month_upd>=:upd1) and (last_month_upd<=:upd2))\r\norder by last_month_upd desc",
         {{"upd1", unixNow - 86400 + 1}, {"upd2", unixNow - 1}}, true},
        {"select * from companies\r\nwhere ((last_season_upd>=:upd1) and (last_season_upd<=:upd2))\r\norder by last_season_upd desc",
         {{"upd1", unixNow - 86400 + 1}, {"upd2", unixNow - 1}}, true},
    };
    // SCOPED_TRACE tags any failure inside the loop with the statement text.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        const qdata::ResultSet rs = query(c.sql, c.params);
        if (c.expectRows) {
            EXPECT_FALSE(rs.rows.isEmpty());
        }
    }

    // The default screening condition, with the values the client sends.
    const qdata::ResultSet screen = query(
        "select * from tessavar\r\nwhere (ttm_tick=:prm1) and (TTM_diff1>=:TTM_diff1)  and ((canslim_percent1>=:canslim_percentV) "
        "and (locate('-',canslim1)=0)) and (canslim_plus=:prm1) and ((((Tadil_diff>=:Tadil_diff)) and ( ((type_khadamati=:prm1) "
        "and (tadil_plus=:prm1)) or ((type_tolidi=:prm1) and (tadil_plus=:prm1)))) or (tadil_tick=:prm2) or (tadil_tick=:prm3) "
        "or (tadil_tick=:prm4) or (tadil_tick=:prm5))\r\norder by namad",
        {{"prm1", QStringLiteral("1")}, {"prm2", QStringLiteral("-1")}, {"prm3", QStringLiteral("-2")},
         {"prm4", QStringLiteral("-3")}, {"prm5", QStringLiteral("-5")}, {"canslim_percentV", QStringLiteral("40")},
         {"TTM_diff1", QStringLiteral("10")}, {"Tadil_diff", QStringLiteral("40")}});
    // A numeric comparison is what makes this hold. As text, "9" sorts after "10" and would pass
    // the filter, while 9 >= 10 fails.
    for (const QList<QVariant> &row : screen.rows) {
        EXPECT_GE(row[1].toDouble(), 10.0);   // TTM_diff1 compared as a number
    }
}

// Every test runs once against each server.
INSTANTIATE_TEST_SUITE_P(Databases, DemoDatabase, ::testing::Values("quarvel", "vuduvavu"));

} // namespace
