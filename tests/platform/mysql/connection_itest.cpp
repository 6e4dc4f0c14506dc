/*
 * Integration tests for qmysql::Connection against the server that qit::PrivateDb provides. The
 * suite drops and recreates the qmtest database once through the root account. Each test then gets
 * a fresh fixture whose conn is opened on qmtest, so tables made by one test stay visible to later
 * ones and each test must use its own table name. The cases cover named-parameter binding, typed
 * result columns, streaming through column and row callbacks, server error reporting, affected
 * rows and insert ids, multi-statement scripts, reconnection after a killed link and the reuse of
 * prepared statements.
 */
#include "platform/mysql/connection.h"
#include "tests/integration/support/privatedb.h"

#include <gtest/gtest.h>

#include <QString>

using qdata::FieldType;
using qmysql::Connection;
using qmysql::Params;

namespace {

QString text(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

class ConnectionTest : public ::testing::Test
{
protected:
    // Runs once before any test of the suite. Root is opened with an empty database name because
    // qmtest may not exist yet, and the script goes through executeScript since it holds two
    // statements.
    static void SetUpTestSuite()
    {
        const qit::PrivateDb &db = qit::PrivateDb::instance();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        Connection c;
        qmysql::Error e;
        ASSERT_TRUE(c.open(db.root(QString()), &e)) << e.text().toStdString();
        ASSERT_TRUE(c.executeScript("DROP DATABASE IF EXISTS qmtest; CREATE DATABASE qmtest CHARACTER SET utf8mb4", &e))
            << e.text().toStdString();
    }

    // A new fixture is built for each test, so conn is a fresh connection opened on qmtest every
    // time. ASSERT stops the test if the private server is not available.
    void SetUp() override
    {
        const qit::PrivateDb &db = qit::PrivateDb::instance();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        qmysql::Error e;
        ASSERT_TRUE(conn.open(db.root(QStringLiteral("qmtest")), &e)) << e.text().toStdString();
    }

    // Runs a query and returns the first column of its first row. Anything other than exactly one
    // non-empty row yields a marker string, so comparisons fail with a readable value instead of
    // indexing out of range.
    QVariant scalar(const QString &sql, const Params &params = {})
    {
        qdata::ResultSet rs;
        qmysql::Error e;
        EXPECT_TRUE(conn.query(sql, params, &rs, &e)) << sql.toStdString() << ": " << e.text().toStdString();
        if (rs.rows.size() != 1 || rs.rows[0].isEmpty())
            return QVariant(QStringLiteral("<no single value>"));
        return rs.rows[0][0];
    }

    // Goes through executeScript, so several semicolon-separated statements may be passed at once.
    void exec(const QByteArray &script)
    {
        qmysql::Error e;
        ASSERT_TRUE(conn.executeScript(script, &e)) << e.text().toStdString();
    }

    Connection conn;
};

TEST_F(ConnectionTest, BindsNamedParameters)
{
    struct Case
    {
        const char *what;
        const char *sql;
        Params params;
        QVariant expected;
    };
    // Each case runs through scalar, and integer results come back as qint64. For example, :a + :A
    // with a=2 binds both occurrences and gives 4. Of the pairs a and A the first is used, and the
    // empty name is skipped.
    const Case cases[] = {
        {"names match regardless of case", "select :Name", {{"name", QStringLiteral("x")}}, QStringLiteral("x")},
        {"every occurrence is bound", "select :a + :A", {{"a", 2}}, qint64(4)},
        {"placeholder in a literal is text", "select concat(':a', '-', :a)", {{"a", QStringLiteral("v")}},
         QStringLiteral(":a-v")},
        {"placeholder in a comment is ignored", "select /* :b */ :a -- :c\n", {{"a", 7}}, qint64(7)},
        {"empty names ignored, first pair wins", "select :a",
         {{"", QStringLiteral("empty")}, {"a", QStringLiteral("first")}, {"A", QStringLiteral("second")}},
         QStringLiteral("first")},
        {"null value", "select :a is null", {{"a", QVariant()}}, qint64(1)},
        {"double value", "select :a * 2", {{"a", 1.25}}, 2.5},
        {"64-bit value", "select :a + 1", {{"a", qint64(9000000000000LL)}}, qint64(9000000000001LL)},
        {"persian text round trip", "select :a", {{"a", text("نماد فولاد ي ك")}}, text("نماد فولاد ي ك")},
        {"unused pairs are fine", "select 1", {{"x", 5}}, qint64(1)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QVariant v = scalar(QString::fromUtf8(c.sql), c.params);
        if (c.expected.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(v.toDouble(), c.expected.toDouble());
        else
            EXPECT_EQ(v, c.expected) << v.toString().toStdString();
    }
}

TEST_F(ConnectionTest, MissingValueIsAnErrorAndNothingRuns)
{
    exec("CREATE TABLE missing (a INT, b INT)");
    qmysql::Error e;
    // The pair with an empty name supplies nothing, so :b stays unbound. The call fails before
    // anything runs, which the count of zero below confirms, and the same error is kept in
    // lastError.
    EXPECT_FALSE(conn.execute(QStringLiteral("insert into missing values (:a, :b)"), {{"a", 1}, {"", 2}}, nullptr, &e));
    EXPECT_EQ(e.code, qmysql::ErrMissingParameter);
    EXPECT_TRUE(e.message.contains(QLatin1String(":b"))) << e.message.toStdString();
    EXPECT_EQ(conn.lastError().code, qmysql::ErrMissingParameter);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from missing")), qint64(0));
}

// A number bound as a number compares as a number even against a text column;
// the same value bound as text compares as text ('9.5' >= '10').
TEST_F(ConnectionTest, NumericParametersCompareAsNumbers)
{
    exec("CREATE TABLE nums (t VARCHAR(10), d DECIMAL(10,2)); "
         "INSERT INTO nums VALUES ('9.5', 9.5), ('10', 10), ('100', 100)");
    auto count = [&](const char *sql, const QVariant &v) {
        return scalar(QString::fromUtf8(sql), {{"x", v}}).toLongLong();
    };
    // With 10 bound as a number, '9.5' is below it while '10' and '100' match, giving 2. Bound as
    // text, all three rows match because the comparison goes character by character. The DECIMAL
    // column compares numerically whether 10 comes as text or as a double, giving 2 both times.
    EXPECT_EQ(count("select count(*) from nums where t >= :x", 10), 2);
    EXPECT_EQ(count("select count(*) from nums where t >= :x", QStringLiteral("10")), 3);
    EXPECT_EQ(count("select count(*) from nums where d >= :x", QStringLiteral("10")), 2);
    EXPECT_EQ(count("select count(*) from nums where d >= :x", 10.0), 2);

    qdata::ResultSet rs;
    // Ordering by the decimal column puts '100' first, which descending text order of t would not,
    // since '9.5' sorts above it as text.
    ASSERT_TRUE(conn.query(QStringLiteral("select t from nums order by d desc"), {}, &rs));
    ASSERT_EQ(rs.rows.size(), 3);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("100"));
}

TEST_F(ConnectionTest, ResultColumnsAreTypedAndKeepNulls)
{
    exec("CREATE TABLE typed (ti TINYINT, si SMALLINT, i INT, bi BIGINT, iu INT UNSIGNED, dc DECIMAL(12,2), "
         "db DOUBLE, vc VARCHAR(30), tx TEXT, dt DATE, dtm DATETIME, b BIT(1)); "
         "INSERT INTO typed VALUES (-5, 300, 70000, 9000000000000, 4000000000, 12.50, 0.25, 'نماد', 'long', "
         "'1899-12-31', '2000-01-01 12:00:00', b'1'); "
         "INSERT INTO typed VALUES (NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL)");
    qdata::ResultSet rs;
    qmysql::Error e;
    // Ordering by i is null puts the row of values first and the all-NULL row second.
    ASSERT_TRUE(conn.query(QStringLiteral("select * from typed order by i is null"), {}, &rs, &e))
        << e.text().toStdString();
    struct Col
    {
        const char *name;
        FieldType type;
        int size;
        QVariant value;
    };
    // INT UNSIGNED becomes LargeInt because 4000000000 exceeds the signed 32-bit maximum of
    // 2147483647, and DECIMAL becomes Float. Date columns come back as day counts with the time of
    // day as a fraction: the DATE value gives 1.0 and the DATETIME at noon gives 36526.5.
    const Col cols[] = {
        {"ti", FieldType::Integer, 0, qint64(-5)},
        {"si", FieldType::Integer, 0, qint64(300)},
        {"i", FieldType::Integer, 0, qint64(70000)},
        {"bi", FieldType::LargeInt, 0, qint64(9000000000000LL)},
        {"iu", FieldType::LargeInt, 0, qint64(4000000000LL)},
        {"dc", FieldType::Float, 0, 12.5},
        {"db", FieldType::Float, 0, 0.25},
        {"vc", FieldType::String, 30, text("نماد")},
        {"tx", FieldType::String, 65535, QStringLiteral("long")},
        {"dt", FieldType::DateTime, 0, 1.0},
        {"dtm", FieldType::DateTime, 0, 36526.5},
        {"b", FieldType::Boolean, 0, true},
    };
    ASSERT_EQ(rs.columns.size(), int(std::size(cols)));
    ASSERT_EQ(rs.rows.size(), 2);
    for (int i = 0; i < rs.columns.size(); ++i) {
        SCOPED_TRACE(cols[i].name);
        EXPECT_EQ(rs.columns[i].name, QString::fromLatin1(cols[i].name));
        EXPECT_EQ(rs.columns[i].type, cols[i].type);
        // Size is checked only for string columns, so the 0 in the other entries is never
        // compared. TEXT is expected to report 65535.
        if (cols[i].type == FieldType::String) {
            EXPECT_EQ(rs.columns[i].size, cols[i].size);
        }
        if (cols[i].value.typeId() == QMetaType::Double)
            EXPECT_DOUBLE_EQ(rs.rows[0][i].toDouble(), cols[i].value.toDouble());
        else
            EXPECT_EQ(rs.rows[0][i], cols[i].value);
        EXPECT_TRUE(rs.rows[1][i].isNull());
    }
}

TEST_F(ConnectionTest, DuplicateColumnNamesAndEmptyResults)
{
    qdata::ResultSet rs;
    // Both columns keep the same name a rather than being renamed.
    ASSERT_TRUE(conn.query(QStringLiteral("select 1 as a, 'x' as a from dual where :n = 0"), {{"n", 0}}, &rs));
    ASSERT_EQ(rs.columns.size(), 2);
    EXPECT_EQ(rs.columns[0].name, rs.columns[1].name);
    ASSERT_EQ(rs.rows.size(), 1);

    // A false condition still reports both columns, with no rows.
    ASSERT_TRUE(conn.query(QStringLiteral("select 1 as a, 'x' as b from dual where :n = 1"), {{"n", 0}}, &rs));
    EXPECT_EQ(rs.columns.size(), 2);
    EXPECT_TRUE(rs.rows.isEmpty());
}

// The streamed rows are the rows of the collected result, value for value.
TEST_F(ConnectionTest, StreamingEqualsResultSet)
{
    const qit::PrivateDb &db = qit::PrivateDb::instance();
    Connection demo;
    // demo opens the server account on its default database, not qmtest, so these tables must
    // already hold rows there. The m pair is passed to every query, and the first two simply leave
    // it unused.
    ASSERT_TRUE(demo.open(db.server()));
    for (const char *sql : {"select * from tessavar order by namad", "select * from trades order by namad, intDate",
                            "select * from forush where month = :m order by id"}) {
        SCOPED_TRACE(sql);
        const Params params{{"m", 3}};
        qdata::ResultSet rs;
        ASSERT_TRUE(demo.query(QString::fromUtf8(sql), params, &rs));
        ASSERT_FALSE(rs.rows.isEmpty());

        QList<qdata::ColumnInfo> columns;
        qsizetype rowIndex = 0;
        qsizetype mismatches = 0;
        ASSERT_TRUE(demo.stream(
            QString::fromUtf8(sql), params,
            [&](const QList<qdata::ColumnInfo> &c) {
                columns = c;
                return true;
            },
            [&](const qmysql::Row &row) {
                // Returning false stops the stream if it yields more rows than the collected
                // result holds.
                if (rowIndex >= rs.rows.size())
                    return false;
                for (int i = 0; i < row.columnCount(); ++i) {
                    const QVariant &want = rs.rows[rowIndex][i];
                    // Value and nullness are compared separately, and string columns are checked
                    // again through row.string().
                    if (row.value(i) != want || row.isNull(i) != want.isNull())
                        ++mismatches;
                    if (row.column(i).type == FieldType::String && !row.isNull(i)
                        && row.string(i) != want.toString())
                        ++mismatches;
                }
                ++rowIndex;
                return true;
            }));
        EXPECT_EQ(rowIndex, rs.rows.size());
        EXPECT_EQ(mismatches, 0);
        ASSERT_EQ(columns.size(), rs.columns.size());
        for (int i = 0; i < columns.size(); ++i) {
            EXPECT_EQ(columns[i].name, rs.columns[i].name);
            EXPECT_EQ(columns[i].type, rs.columns[i].type);
            EXPECT_EQ(columns[i].size, rs.columns[i].size);
        }
    }
}

TEST_F(ConnectionTest, StreamingStopsWhenTheVisitorSaysSo)
{
    int seen = 0;
    // The column callback is empty. The row callback returns true after rows 1 and 2 and false
    // after row 3, so seen ends at 3, and stream still returns true when the visitor asks it to
    // stop.
    ASSERT_TRUE(conn.stream(QStringLiteral("select seq from seq_1_to_100"), {}, {}, [&](const qmysql::Row &) {
        return ++seen < 3;
    }));
    EXPECT_EQ(seen, 3);
    // The connection is clean for the next statement.
    EXPECT_EQ(scalar(QStringLiteral("select 42")), qint64(42));
}

TEST_F(ConnectionTest, DecimalLiteralIsKeptForStreaming)
{
    QByteArray literal;
    double number = 0;
    bool decimal = false;
    // The value is bound as text and cast on the server. utf8(0) then gives the server's literal
    // with both decimal places, while number(0) gives its double.
    ASSERT_TRUE(conn.stream(QStringLiteral("select cast(:v as decimal(10,2))"), {{"v", QStringLiteral("12.5")}}, {},
                            [&](const qmysql::Row &row) {
                                literal = row.utf8(0).toByteArray();
                                number = row.number(0);
                                decimal = row.isDecimal(0);
                                return true;
                            }));
    EXPECT_TRUE(decimal);
    EXPECT_EQ(literal, QByteArray("12.50"));
    EXPECT_DOUBLE_EQ(number, 12.5);
}

TEST_F(ConnectionTest, ServerErrorsComeBackWithTextAndNumber)
{
    struct Case
    {
        const char *sql;
        int code;
        const char *fragment;
    };
    const Case cases[] = {
        {"selec 1", 1064, "SQL syntax"},
        {"select * from no_such_table", 1146, "doesn't exist"},
        {"select no_such_column from dual", 1054, "no_such_column"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql);
        qdata::ResultSet rs;
        qmysql::Error e;
        // Each statement fails on the server. The error carries the server number, a message and
        // an SQL state, and text() includes the number. The connection stays open, as the final
        // select shows.
        EXPECT_FALSE(conn.query(QString::fromUtf8(c.sql), {}, &rs, &e));
        EXPECT_EQ(e.code, c.code);
        EXPECT_TRUE(e.message.contains(QLatin1String(c.fragment))) << e.message.toStdString();
        EXPECT_FALSE(e.sqlState.isEmpty());
        EXPECT_TRUE(e.text().contains(QString::number(c.code)));
        EXPECT_TRUE(conn.isOpen());
    }
    EXPECT_EQ(scalar(QStringLiteral("select 1")), qint64(1));
}

TEST_F(ConnectionTest, ExecuteReportsAffectedRowsAndInsertId)
{
    exec("CREATE TABLE ids (id INT AUTO_INCREMENT PRIMARY KEY, v VARCHAR(10))");
    qmysql::ExecResult r;
    // Two rows go in from one statement, and lastInsertId is the first generated id of the batch,
    // 1, not 2. The next single insert therefore gets 3. The update then changes both 'a' rows and
    // reports an insert id of 0.
    ASSERT_TRUE(conn.execute(QStringLiteral("insert into ids (v) values (:v), (:v)"), {{"v", QStringLiteral("a")}}, &r));
    EXPECT_EQ(r.affectedRows, 2);
    EXPECT_EQ(r.lastInsertId, 1);
    ASSERT_TRUE(conn.execute(QStringLiteral("insert into ids (v) values (:v)"), {{"v", QStringLiteral("b")}}, &r));
    EXPECT_EQ(r.lastInsertId, 3);
    ASSERT_TRUE(conn.execute(QStringLiteral("update ids set v=:n where v=:o"),
                             {{"n", QStringLiteral("c")}, {"o", QStringLiteral("a")}}, &r));
    EXPECT_EQ(r.affectedRows, 2);
    EXPECT_EQ(r.lastInsertId, 0);
}

TEST_F(ConnectionTest, ScriptStopsAtTheFirstFailingStatement)
{
    exec("CREATE TABLE script (v INT)");
    qmysql::Error e;
    // Statements run in order: the first insert succeeds, the second fails with 1146 and the third
    // never runs, leaving only 1 in the table.
    EXPECT_FALSE(conn.executeScript("INSERT INTO script VALUES (1); INSERT INTO nowhere VALUES (2); "
                                    "INSERT INTO script VALUES (3)",
                                    &e));
    EXPECT_EQ(e.code, 1146);
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(v) from script")), QStringLiteral("1"));
    // Single statements never run as several.
    EXPECT_FALSE(conn.execute(QStringLiteral("insert into script values (4); insert into script values (5)"), {}));
    // Neither of the two inserts ran, so the table still holds its single row.
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from script")), qint64(1));
}

TEST_F(ConnectionTest, LongTextsArriveWhole)
{
    exec("CREATE TABLE longtext_t (t MEDIUMTEXT)");
    // Each of the 200000 characters takes two bytes in UTF-8, about 400000 bytes in all. That is
    // more than TEXT's 65535, hence MEDIUMTEXT. Ordering by length puts 'short' first.
    const QString big = QString(200000, QChar(0x0646));
    ASSERT_TRUE(conn.execute(QStringLiteral("insert into longtext_t values (:t), ('short')"), {{"t", big}}));
    qdata::ResultSet rs;
    ASSERT_TRUE(conn.query(QStringLiteral("select t from longtext_t order by length(t)"), {}, &rs));
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("short"));
    EXPECT_EQ(rs.rows[1][0].toString(), big);
}

TEST_F(ConnectionTest, ReconnectsAfterTheServerDroppedTheLink)
{
    // A second connection kills conn's server thread by its id, so the next ping fails. scalar
    // then runs on a new link, seen by a different connection_id, and afterwards reconnect() and
    // ping() both succeed.
    const qint64 id = scalar(QStringLiteral("select connection_id()")).toLongLong();
    Connection killer;
    ASSERT_TRUE(killer.open(qit::PrivateDb::instance().root()));
    ASSERT_TRUE(killer.execute(QStringLiteral("kill :id"), {{"id", id}}));
    EXPECT_FALSE(conn.ping());
    // The next statement opens a new link and runs.
    const qint64 id2 = scalar(QStringLiteral("select connection_id()")).toLongLong();
    EXPECT_NE(id2, id);
    EXPECT_TRUE(conn.isOpen());
    EXPECT_TRUE(conn.reconnect());
    EXPECT_TRUE(conn.ping());
}

TEST_F(ConnectionTest, AStatementRunAgainIsPreparedOnce)
{
    const QString status = QStringLiteral("show session status like 'Com_stmt_prepare'");
    const auto prepares = [&] {
        qdata::ResultSet rs;
        EXPECT_TRUE(conn.query(status, {}, &rs));
        // The counter's value sits in the second column of the one matching row, and value()
        // yields 0 if that row is missing.
        return rs.rows.value(0).value(1).toLongLong();
    };
    prepares(); // the status statement itself is kept from here on
    const qint64 before = prepares();
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(scalar(QStringLiteral("select :n + 1"), {{"n", i}}).toLongLong(), i + 1);
    // Five runs of the same SQL with different values prepare it once, so the counter rises by
    // exactly 1 between before and this call.
    EXPECT_EQ(prepares() - before, 1) << "five runs, one prepare";
}

TEST_F(ConnectionTest, KeptStatementsSurviveAChangedTableAndALostLink)
{
    exec("CREATE TABLE kept_t (a INT); INSERT INTO kept_t VALUES (1)");
    qdata::ResultSet rs;
    // The same SQL runs again after the table gains a column. The kept statement must report two
    // columns and the default 'x' in the new one.
    ASSERT_TRUE(conn.query(QStringLiteral("select * from kept_t"), {}, &rs));
    ASSERT_EQ(rs.columns.size(), 1);
    exec("ALTER TABLE kept_t ADD COLUMN b VARCHAR(5) DEFAULT 'x'");
    ASSERT_TRUE(conn.query(QStringLiteral("select * from kept_t"), {}, &rs)) << conn.lastError().text().toStdString();
    ASSERT_EQ(rs.columns.size(), 2) << "the new column is seen";
    EXPECT_EQ(rs.rows.value(0).value(1).toString(), QStringLiteral("x"));

    // The link dies under a kept read: the read runs again on a new link.
    const qint64 id = scalar(QStringLiteral("select connection_id()")).toLongLong();
    Connection killer;
    ASSERT_TRUE(killer.open(qit::PrivateDb::instance().root()));
    ASSERT_TRUE(killer.execute(QStringLiteral("kill :id"), {{"id", id}}));
    // The killed link is replaced and the read succeeds, shown by a new connection_id.
    EXPECT_NE(scalar(QStringLiteral("select connection_id()")).toLongLong(), id);
    // A kept write on a dead link is not run twice: it fails, and the next runs.
    const QString insert = QStringLiteral("insert into kept_t (a) values (:a)");
    // The insert of 2 runs on the current link and keeps the statement before that link is killed.
    ASSERT_TRUE(conn.execute(insert, {{"a", 2}}));
    const qint64 id2 = scalar(QStringLiteral("select connection_id()")).toLongLong();
    ASSERT_TRUE(killer.execute(QStringLiteral("kill :id"), {{"id", id2}}));
    qmysql::Error e;
    // With the link gone, the kept insert fails with a lost-connection error rather than being
    // retried, so 3 never lands. 4 then runs on a new link, leaving 1,2,4.
    EXPECT_FALSE(conn.execute(insert, {{"a", 3}}, nullptr, &e));
    EXPECT_TRUE(e.isConnectionLost()) << e.text().toStdString();
    ASSERT_TRUE(conn.execute(insert, {{"a", 4}}));
    EXPECT_EQ(scalar(QStringLiteral("select group_concat(a order by a) from kept_t")).toString(), QStringLiteral("1,2,4"));
}

TEST(ConnectionOpen, FailuresAreReported)
{
    const qit::PrivateDb &db = qit::PrivateDb::instance();
    ASSERT_TRUE(db.ok()) << db.error().toStdString();

    // Only the password differs from the working server parameters. The login fails with 1045, the
    // connection stays closed and describe() must not show the password.
    qmysql::ConnectParams wrong = db.server();
    wrong.password = QStringLiteral("not the password");
    Connection c;
    qmysql::Error e;
    EXPECT_FALSE(c.open(wrong, &e));
    EXPECT_EQ(e.code, 1045);
    EXPECT_FALSE(c.isOpen());
    EXPECT_FALSE(wrong.describe().contains(wrong.password));

    Connection never;
    // A connection that was never opened fails with ErrNotOpen even though no result set is given.
    EXPECT_FALSE(never.query(QStringLiteral("select 1"), {}, nullptr, &e));
    EXPECT_EQ(e.code, qmysql::ErrNotOpen);

    // The server's account reaches both databases over TCP but may not change tables.
    for (const char *database : {"quarvel", "vuduvavu"}) {
        SCOPED_TRACE(database);
        // For each database the read of companies succeeds and the drop is refused with code 1142.
        Connection server;
        ASSERT_TRUE(server.open(db.server(QString::fromLatin1(database)), &e)) << e.text().toStdString();
        qdata::ResultSet rs;
        EXPECT_TRUE(server.query(QStringLiteral("select count(*) from companies"), {}, &rs));
        EXPECT_FALSE(server.execute(QStringLiteral("drop table companies"), {}, nullptr, &e));
        EXPECT_EQ(e.code, 1142);
    }
}

} // namespace
