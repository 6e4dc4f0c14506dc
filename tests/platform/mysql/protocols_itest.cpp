// A statement's result read over the text protocol (statements without
// parameters) against the same statement read prepared: the same dataset
// reply byte for byte, the same typed values, and a connection left clean
// whatever happens half-way.
#include "platform/mysql/connection.h"
#include "platform/mysql/statement.h"
#include "server/datasetstreamer.h"
#include "tests/integration/support/privatedb.h"

#include <gtest/gtest.h>

#include <mysql.h>

#include <QString>

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

using qmysql::Statement;

namespace {

// Collects every cell as Row::value() gives it, and the rows' count.
class ValuesVisitor final : public qmysql::RowVisitor
{
public:
    bool row(const qmysql::Row &row) override
    {
        QList<QVariant> cells;
        for (int i = 0; i < row.columnCount(); ++i)
            cells.append(row.value(i));
        rows.append(cells);
        return true;
    }
    QList<QList<QVariant>> rows;
};

class ProtocolsTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        const qit::PrivateDb &db = qit::PrivateDb::instance();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        qmysql::Connection c;
        qmysql::Error e;
        ASSERT_TRUE(c.open(db.root(QString()), &e)) << e.text().toStdString();
        // Zero dates need a lenient mode; the columns cover what the text
        // protocol carries: texts of every kind, integers, DECIMAL, BIT, dates.
        ASSERT_TRUE(c.executeScript(
            "DROP DATABASE IF EXISTS qmproto; CREATE DATABASE qmproto CHARACTER SET utf8mb4; USE qmproto; "
            "SET SESSION sql_mode = ''; "
            "CREATE TABLE awkward (id INT PRIMARY KEY, s VARCHAR(40), c CHAR(3), t TEXT, bl BLOB, "
            "e ENUM('a','ب'), ti TINYINT, iu INT UNSIGNED, bi BIGINT, bu BIGINT UNSIGNED, zf INT(6) ZEROFILL, "
            "dc DECIMAL(30,10), dn DECIMAL(5,2), b1 BIT(1), b12 BIT(12), d DATE, dt DATETIME(6), dt3 DATETIME(3), "
            "ts TIMESTAMP NULL DEFAULT NULL); "
            "INSERT INTO awkward VALUES "
            "(1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL), "
            "(2, '', '', '', '', 'a', 0, 0, 0, 0, 0, 0, 0, b'0', b'0', '0000-00-00', '0000-00-00 00:00:00', "
            " '0000-00-00 00:00:00', NULL), "
            "(3, 'نماد «خودرو» ی', 'ب', REPEAT('فارسی ', 400), x'00ff80c3', 'ب', -128, 4294967295, "
            " -9223372036854775808, 18446744073709551615, 42, -12345678901234567890.0123456789, -0.00, b'1', "
            " b'111111111111', '1000-01-01', '9999-12-31 23:59:59.999999', '2024-02-29 12:00:00.5', "
            " '2030-01-01 00:00:00'), "
            "(4, CONCAT('q\"b\\\\s/', CHAR(10, 13, 9, 8, 12)), 'x\\0y', CONCAT(REPEAT('\"', 70), CHAR(1), CHAR(31), CHAR(127)), "
            " 'plain', NULL, 127, 1, 9223372036854775807, 9223372036854775808, 7, 0.0000000001, 999.99, b'0', "
            " b'100000000001', '1899-12-30', '1899-12-31 06:00:00', '1970-01-01 00:00:00.001', "
            " '1970-01-01 00:00:01'), "
            "(5, '😀 \\u00e9 ‏‌', 'abc', 'x', x'e282', 'a', -1, 123, -1, 1, 0, 1, -1, NULL, NULL, '2000-01-01', "
            " '2000-01-01 00:00:00.000001', '2000-01-01 00:00:00', NULL); "
            "CREATE TABLE floats (id INT, db DOUBLE, fl FLOAT, tm TIME(2), yr YEAR); "
            "INSERT INTO floats VALUES (1, -0e0, -0e0, '-838:59:59.99', 1901), (2, 1.7976931348623157e308, 1.1, "
            " '00:00:00', 2155), (3, 4.9e-324, 3.4e38, '12:34:56.78', NULL), (4, 0.1e0 + 0.2e0, -1.5e-7, NULL, 0)",
            &e))
            << e.text().toStdString();
    }

    void SetUp() override
    {
        const qmysql::ConnectParams p = qit::PrivateDb::instance().root(QStringLiteral("qmproto"));
        mysql = mysql_init(nullptr);
        ASSERT_NE(mysql, nullptr);
        mysql_optionsv(mysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
        ASSERT_NE(mysql_real_connect(mysql, "localhost", p.user.toUtf8().constData(), p.password.toUtf8().constData(),
                                     "qmproto", 0, p.socket.toUtf8().constData(), 0),
                  nullptr)
            << mysql_error(mysql);
    }

    void TearDown() override
    {
        if (mysql)
            mysql_close(mysql);
    }

    // The dataset reply of one statement run through `st` (prepared first).
    static std::string reply(Statement &st, const QString &sql, const qmysql::Params &params = {})
    {
        const qmysql::NamedSql named(sql);
        qmysql::Error e;
        if (!st.execute(named, params, &e)) {
            ADD_FAILURE() << sql.toStdString() << ": " << e.text().toStdString();
            return {};
        }
        std::string out("{\"result\":");
        DatasetStreamer streamer(out);
        const bool ok = st.fetch(streamer, &e);
        st.finish();
        EXPECT_TRUE(ok) << e.text().toStdString();
        streamer.finish();
        out.push_back('}');
        return out;
    }

    static QList<QList<QVariant>> values(Statement &st, const QString &sql)
    {
        qmysql::Error e;
        ValuesVisitor v;
        EXPECT_TRUE(st.execute(qmysql::NamedSql(sql), {}, &e)) << e.text().toStdString();
        EXPECT_TRUE(st.fetch(v, &e)) << e.text().toStdString();
        st.finish();
        return v.rows;
    }

    bool prepare(Statement &st, const QString &sql)
    {
        qmysql::Error e;
        const bool ok = st.prepare(qmysql::NamedSql(sql).converted(), &e);
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << e.text().toStdString();
        return ok;
    }

    // The connection answers the next statement: nothing of the last is left.
    void expectClean()
    {
        ASSERT_EQ(mysql_query(mysql, "select 42"), 0) << mysql_error(mysql);
        MYSQL_RES *res = mysql_store_result(mysql);
        ASSERT_NE(res, nullptr) << mysql_error(mysql);
        MYSQL_ROW row = mysql_fetch_row(res);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row[0], "42");
        mysql_free_result(res);
    }

    MYSQL *mysql = nullptr;
};

TEST_F(ProtocolsTest, TextAndPreparedRepliesAreTheSameBytes)
{
    const QString statements[] = {
        QStringLiteral("select * from awkward order by id"),
        QStringLiteral("select * from awkward where id > 100"),   // no rows
        QStringLiteral("select s, id, c from awkward order by id desc"),
        QStringLiteral("select count(*), sum(dc), max(d), min(dt), null, '' from awkward"),
    };
    for (const QString &sql : statements) {
        SCOPED_TRACE(sql.toStdString());
        Statement text(mysql);
        Statement prepared(mysql, Statement::Protocol::Binary);
        ASSERT_TRUE(prepare(text, sql));
        ASSERT_TRUE(prepare(prepared, sql));
        EXPECT_TRUE(text.runsAsText());
        EXPECT_FALSE(prepared.runsAsText());
        // Twice: the second run has the first one's size as its hint.
        for (int run = 0; run < 2; ++run) {
            const std::string a = reply(text, sql);
            const std::string b = reply(prepared, sql);
            EXPECT_EQ(a, b);
            EXPECT_EQ(values(text, sql), values(prepared, sql));
        }
        expectClean();
    }
}

// The values the reply must hold, written out by hand.
TEST_F(ProtocolsTest, TextRepliesHoldTheValuesAsSent)
{
    Statement st(mysql);
    const QString sql = QStringLiteral("select s, c, bl, iu, bi, bu, zf, dc, dn, b1, b12, d, dt3 from awkward "
                                       "where id in (2, 3, 4) order by id");
    ASSERT_TRUE(prepare(st, sql));
    ASSERT_TRUE(st.runsAsText());
    const std::string json = reply(st, sql);
    const char *expected[] = {
        // Row 2: empty texts, zeros, zero dates as day 0.
        R"(["","","",0,0,0,0,0.0000000000,0.00,false,0,0,0])",
        // Row 3: Persian and guillemets as they are, invalid bytes replaced, the
        // unsigned BIGINT maximum read as a signed one, as prepared reads give it.
        "[\"نماد «خودرو» ی\",\"ب\",\"\\u0000\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\",4294967295,-9223372036854775808,-1,42,"
        "-12345678901234567890.0123456789,0.00,true,4095,-328716,45351.500005787035]",
        // Row 4: every escape; a zero-filled integer as its number.
        R"(["q\"b\\s/\n\r\t\b\f","x\u0000y","plain",1,9223372036854775807,-9223372036854775808,7,0.0000000001,999.99,)"
        R"(false,2049,0,25569.000000011572])",
    };
    for (const char *row : expected)
        EXPECT_NE(json.find(row), std::string::npos) << row << "\nin " << json;
}

// Floating-point, TIME and YEAR columns differ between the protocols (the text
// of a FLOAT is its short decimal form, not the value the prepared fetch
// widens): such statements stay prepared.
TEST_F(ProtocolsTest, FloatingPointColumnsStayPrepared)
{
    Statement st(mysql);
    const QString sql = QStringLiteral("select db, fl, tm, yr from floats order by id");
    ASSERT_TRUE(prepare(st, sql));
    EXPECT_FALSE(st.runsAsText());
    const std::string json = reply(st, sql);
    EXPECT_NE(json.find("[0,0,\"-838:59:59.99\",1901]"), std::string::npos) << json;
    EXPECT_NE(json.find("[1.7976931348623157e+308,1.100000023841858,\"00:00:00.00\",2155]"), std::string::npos) << json;
    EXPECT_NE(json.find("[0.30000000000000004,"), std::string::npos) << json;
    for (const char *sql2 : {"select db from floats", "select tm from floats", "select yr from floats",
                             "select id from floats where id = :id"}) {
        Statement s(mysql);
        ASSERT_TRUE(prepare(s, QString::fromLatin1(sql2)));
        EXPECT_FALSE(s.runsAsText()) << sql2;
    }
}

// A result the visitor stops reading, or that fails half-way, leaves the
// connection ready for the next statement; a failure half-way is a failure.
TEST_F(ProtocolsTest, StoppedAndFailedResultsLeaveTheConnectionClean)
{
    class StopAfter final : public qmysql::RowVisitor
    {
    public:
        explicit StopAfter(int n) : m_n(n) {}
        bool row(const qmysql::Row &) override { return ++seen < m_n; }
        int seen = 0;

    private:
        int m_n;
    };
    struct Case
    {
        const char *sql;
        qmysql::Params params;
        bool text;
    };
    const Case cases[] = {
        {"select seq, repeat('x', 100) from seq_1_to_20000", {}, true},
        {"select seq, repeat('x', 100) from seq_1_to_20000 where seq > :n", {{QStringLiteral("n"), 0}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        Statement st(mysql);
        ASSERT_TRUE(prepare(st, QString::fromLatin1(c.sql)));
        EXPECT_EQ(st.runsAsText(), c.text);
        qmysql::Error e;
        StopAfter stop(3);
        ASSERT_TRUE(st.execute(qmysql::NamedSql(QString::fromLatin1(c.sql)), c.params, &e));
        EXPECT_TRUE(st.fetch(stop, &e));
        st.finish();
        EXPECT_EQ(stop.seen, 3);
        expectClean();
        // The same statement runs again in full.
        ValuesVisitor all;
        ASSERT_TRUE(st.execute(qmysql::NamedSql(QString::fromLatin1(c.sql)), c.params, &e));
        EXPECT_TRUE(st.fetch(all, &e));
        st.finish();
        EXPECT_EQ(all.rows.size(), 20000);
    }

    // The server sends rows, then an error (a subquery with two rows at row
    // 15000): the fetch fails with the server's error, through both protocols.
    const Case failing[] = {
        {"select seq, if(seq = 15000, (select 1 union select 2), seq) from seq_1_to_20000", {}, true},
        {"select seq, if(seq = :n, (select 1 union select 2), seq) from seq_1_to_20000", {{QStringLiteral("n"), 15000}},
         false},
    };
    for (const Case &c : failing) {
        SCOPED_TRACE(c.sql);
        Statement st(mysql);
        ASSERT_TRUE(prepare(st, QString::fromLatin1(c.sql)));
        EXPECT_EQ(st.runsAsText(), c.text);
        qmysql::Error e;
        std::string out;
        DatasetStreamer streamer(out);
        ASSERT_TRUE(st.execute(qmysql::NamedSql(QString::fromLatin1(c.sql)), c.params, &e));
        EXPECT_FALSE(st.fetch(streamer, &e));
        st.finish();
        EXPECT_EQ(e.code, 1242) << e.text().toStdString();
        expectClean();
    }
}

// Rows whose texts grow most when escaped (control characters take six bytes
// each) and rows of many short cells, read into replies over both protocols,
// twice (the second run reserves what the first one took): each reply, parsed
// by a JSON library of its own, holds what Connector/C reads from the same
// statement, cell by cell.
TEST_F(ProtocolsTest, RepliesHoldWhatConnectorCReads)
{
    qmysql::Connection conn;
    qmysql::Error e;
    ASSERT_TRUE(conn.open(qit::PrivateDb::instance().root(QStringLiteral("qmproto")), &e)) << e.text().toStdString();
    ASSERT_TRUE(conn.executeScript(
        "DROP TABLE IF EXISTS wide; CREATE TABLE wide (id INT PRIMARY KEY, a TEXT, b VARCHAR(400), c TEXT, "
        "d DECIMAL(20,4), e CHAR(2), f VARCHAR(3), g INT); "
        "INSERT INTO wide SELECT seq, REPEAT(CONCAT(CHAR(1), CHAR(31)), seq * 7 % 300), "
        "REPEAT('\"\\\\', seq % 200), REPEAT('گ', seq * 13 % 500), seq * 1.25 - 900, "
        "IF(seq % 3 = 0, NULL, CHAR(48 + seq % 10)), SUBSTRING('a\"b', 1 + seq % 3), CAST(seq AS SIGNED) - 100 "
        "FROM seq_1_to_600",
        &e))
        << e.text().toStdString();

    const char *sqls[] = {"select * from wide order by id", "select * from wide where id > :n order by id"};
    for (const char *sqlText : sqls) {
        SCOPED_TRACE(sqlText);
        const QString sql = QString::fromLatin1(sqlText);
        // What Connector/C reads: each cell's bytes, or no value for a null.
        std::string plainSql(sqlText);
        if (const size_t at = plainSql.find(":n"); at != std::string::npos)
            plainSql.replace(at, 2, "0");
        ASSERT_EQ(mysql_query(mysql, plainSql.c_str()), 0) << mysql_error(mysql);
        MYSQL_RES *res = mysql_store_result(mysql);
        ASSERT_NE(res, nullptr);
        const unsigned width = mysql_num_fields(res);
        std::vector<std::vector<std::optional<std::string>>> want;
        while (MYSQL_ROW r = mysql_fetch_row(res)) {
            const unsigned long *lengths = mysql_fetch_lengths(res);
            std::vector<std::optional<std::string>> cells;
            for (unsigned i = 0; i < width; ++i)
                cells.push_back(r[i] ? std::optional<std::string>(std::string(r[i], lengths[i])) : std::nullopt);
            want.push_back(std::move(cells));
        }
        mysql_free_result(res);
        ASSERT_EQ(want.size(), 600u);

        Statement st(mysql);
        ASSERT_TRUE(prepare(st, sql));
        EXPECT_EQ(st.runsAsText(), !sql.contains(QLatin1String(":n")));
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            const std::string body = sql.contains(QLatin1String(":n")) ? reply(st, sql, {{QStringLiteral("n"), 0}})
                                                                       : reply(st, sql);
            const nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
            ASSERT_FALSE(j.is_discarded()) << body.substr(0, 200);
            const nlohmann::json &rows = j["result"]["rows"];
            ASSERT_EQ(rows.size(), want.size());
            for (size_t r = 0; r < want.size(); ++r) {
                ASSERT_EQ(rows[r].size(), width) << "row " << r;
                for (unsigned c = 0; c < width; ++c) {
                    const nlohmann::json &cell = rows[r][c];
                    const std::optional<std::string> &w = want[r][c];
                    if (!w) {
                        ASSERT_TRUE(cell.is_null()) << "row " << r << " column " << c;
                    } else if (cell.is_string()) {
                        ASSERT_EQ(cell.get<std::string>(), *w) << "row " << r << " column " << c;
                    } else {
                        // Numbers: the DECIMAL as its literal, the integer as its value.
                        ASSERT_TRUE(cell.is_number()) << "row " << r << " column " << c;
                        const size_t at = body.find(*w);
                        EXPECT_NE(at, std::string::npos) << *w;
                        EXPECT_EQ(cell.get<double>(), std::stod(*w)) << "row " << r << " column " << c;
                    }
                }
            }
        }
    }
}

// Texts longer than a prepared fetch's first buffer arrive whole, also after
// shorter ones and in rows after them.
TEST_F(ProtocolsTest, LongTextsOfAPreparedFetchArriveWhole)
{
    Statement st(mysql);
    const QString sql = QStringLiteral("select seq, repeat('ن', seq * seq * 7 % 3001) from seq_1_to_300 where seq > :n");
    ASSERT_TRUE(prepare(st, sql));
    ASSERT_FALSE(st.runsAsText());
    qmysql::Error e;
    ASSERT_TRUE(st.execute(qmysql::NamedSql(sql), {{QStringLiteral("n"), 0}}, &e));
    ValuesVisitor v;
    ASSERT_TRUE(st.fetch(v, &e)) << e.text().toStdString();
    st.finish();
    ASSERT_EQ(v.rows.size(), 300);
    for (qint64 seq = 1; seq <= 300; ++seq) {
        const QList<QVariant> &row = v.rows[int(seq - 1)];
        ASSERT_EQ(row[0].toLongLong(), seq);
        EXPECT_EQ(row[1].toString(), QString(int(seq * seq * 7 % 3001), QChar(0x0646))) << seq;
    }
}

// A kept statement whose table gains a floating-point column reads that run
// from the text it got, then goes prepared, with the value a prepared fetch gives.
TEST_F(ProtocolsTest, AChangedTableMovesAKeptStatementToPrepared)
{
    qmysql::Connection conn;
    qmysql::Error e;
    ASSERT_TRUE(conn.open(qit::PrivateDb::instance().root(QStringLiteral("qmproto")), &e)) << e.text().toStdString();
    ASSERT_TRUE(conn.executeScript("DROP TABLE IF EXISTS changing; CREATE TABLE changing (a INT); "
                                   "INSERT INTO changing VALUES (1)",
                                   &e));
    const QString sql = QStringLiteral("select * from changing");
    qdata::ResultSet rs;
    ASSERT_TRUE(conn.query(sql, {}, &rs, &e));
    ASSERT_EQ(rs.columns.size(), 1);
    ASSERT_TRUE(conn.executeScript("ALTER TABLE changing ADD COLUMN f FLOAT DEFAULT 1.1", &e));
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(conn.query(sql, {}, &rs, &e)) << e.text().toStdString();
        ASSERT_EQ(rs.columns.size(), 2);
        EXPECT_EQ(rs.columns[1].type, qdata::FieldType::Float);
        ASSERT_EQ(rs.rows.size(), 1);
        EXPECT_EQ(rs.rows[0][0].toLongLong(), 1);
        if (run == 0)
            EXPECT_FLOAT_EQ(float(rs.rows[0][1].toDouble()), 1.1f);
        else
            EXPECT_EQ(rs.rows[0][1].toDouble(), double(1.1f));
    }
}

} // namespace

namespace {

// Columns kept from one run of a statement to the next while the table stays
// as it was, and made again as soon as anything of a column changes: each
// step's columns as written by hand, and as the reply's fields read back.
TEST_F(ProtocolsTest, AKeptStatementsColumnsFollowItsTable)
{
    ASSERT_EQ(mysql_query(mysql, "DROP TABLE IF EXISTS shifting"), 0) << mysql_error(mysql);
    ASSERT_EQ(mysql_query(mysql, "CREATE TABLE shifting (a INT, b VARCHAR(10)) CHARACTER SET utf8mb4"), 0)
        << mysql_error(mysql);
    ASSERT_EQ(mysql_query(mysql, "INSERT INTO shifting VALUES (1, 'x')"), 0) << mysql_error(mysql);
    using F = qdata::FieldType;
    struct Step
    {
        const char *alter; // null: the table as it was
        QList<qdata::ColumnInfo> columns;
    };
    const Step steps[] = {
        {nullptr, {{"a", F::Integer, 0}, {"b", F::String, 10}}},
        {nullptr, {{"a", F::Integer, 0}, {"b", F::String, 10}}},
        {"ALTER TABLE shifting MODIFY b VARCHAR(20)", {{"a", F::Integer, 0}, {"b", F::String, 20}}},
        {"ALTER TABLE shifting CHANGE b c VARCHAR(20)", {{"a", F::Integer, 0}, {"c", F::String, 20}}},
        {"ALTER TABLE shifting CHANGE c C VARCHAR(20)", {{"a", F::Integer, 0}, {"C", F::String, 20}}},
        {"ALTER TABLE shifting MODIFY a INT UNSIGNED", {{"a", F::LargeInt, 0}, {"C", F::String, 20}}},
        {"ALTER TABLE shifting MODIFY C VARCHAR(20) CHARACTER SET latin1", {{"a", F::LargeInt, 0}, {"C", F::String, 20}}},
        {"ALTER TABLE shifting MODIFY C VARCHAR(30) CHARACTER SET latin1", {{"a", F::LargeInt, 0}, {"C", F::String, 30}}},
        {"ALTER TABLE shifting MODIFY a BIT(1)", {{"a", F::Boolean, 0}, {"C", F::String, 30}}},
        {"ALTER TABLE shifting MODIFY a BIT(2)", {{"a", F::LargeInt, 0}, {"C", F::String, 30}}},
        {"ALTER TABLE shifting ADD COLUMN نام VARCHAR(5)",
         {{"a", F::LargeInt, 0}, {"C", F::String, 30}, {"نام", F::String, 5}}},
        {"ALTER TABLE shifting DROP COLUMN a", {{"C", F::String, 30}, {"نام", F::String, 5}}},
        {nullptr, {{"C", F::String, 30}, {"نام", F::String, 5}}},
    };
    const auto wireName = [](F type) -> std::string {
        switch (type) {
        case F::String: return "string";
        case F::Integer: return "integer";
        case F::LargeInt: return "largeint";
        case F::Float: return "float";
        case F::Boolean: return "boolean";
        case F::DateTime: return "datetime";
        }
        return "?";
    };
    const QString sql = QStringLiteral("select * from shifting");
    Statement st(mysql);
    ASSERT_TRUE(prepare(st, sql));
    ASSERT_TRUE(st.runsAsText());
    const void *lastList = nullptr;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step &s = steps[i];
        SCOPED_TRACE(s.alter ? s.alter : "as it was");
        if (s.alter) {
            ASSERT_EQ(mysql_query(mysql, s.alter), 0) << mysql_error(mysql);
        }
        const std::string json = reply(st, sql);
        const QList<qdata::ColumnInfo> &got = st.columns();
        ASSERT_EQ(got.size(), s.columns.size());
        const auto fields = nlohmann::json::parse(json)["result"]["fields"];
        ASSERT_EQ(fields.size(), size_t(s.columns.size()));
        for (qsizetype c = 0; c < got.size(); ++c) {
            EXPECT_EQ(got[c].name, s.columns[c].name) << c;
            EXPECT_EQ(got[c].type, s.columns[c].type) << c;
            EXPECT_EQ(got[c].size, s.columns[c].size) << c;
            EXPECT_EQ(fields[size_t(c)]["name"].get<std::string>(), s.columns[c].name.toStdString()) << c;
            EXPECT_EQ(fields[size_t(c)]["type"].get<std::string>(), wireName(s.columns[c].type)) << c;
            EXPECT_EQ(fields[size_t(c)]["size"].get<int>(), s.columns[c].size) << c;
        }
        // The list itself stays while nothing changed.
        if (!s.alter && lastList) {
            EXPECT_EQ(got.constData(), lastList);
        }
        lastList = got.constData();
    }
    expectClean();
}

} // namespace
