// The rules of the at-a-glance window and the peer comparison, and the
// company-data account from the settings, without a server.
#include "client/company/comdiffgrid.h"
#include "client/company/companydata.h"
#include "client/company/companyinfofill.h"
#include "common/errors.h"
#include "common/settings.h"
#include "platform/json/jsonvalue.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Parses `text` into a JSON value for the cases below. A parse failure is recorded but the test
// goes on with whatever `v` holds, and the failing text is printed with the failure.
qjson::Value json(const char *text)
{
    qjson::Value v;
    EXPECT_TRUE(qjson::parse(QByteArray(text), &v)) << text;
    return v;
}

// Each case is an input and the text glance::N must give for it. An empty input gives an empty
// text, and 1500 stays as written. 1500000 becomes 1.5 with the million word, 2250000000 becomes
// 2.25 with the billion word, and 3000000000000 becomes 3 with the thousand-billion words. The
// trailing zeros of the scaled number are dropped.
TEST(GlanceRules, NumbersInMillionsAndBillions)
{
    struct Case { QString in; QString out; };
    const Case cases[] = {
        {QString(), QString()},
        {QStringLiteral("1500"), QStringLiteral("1500")},
        {QStringLiteral("1500000"), QStringLiteral("1.5 میلیون")},
        {QStringLiteral("2250000000"), QStringLiteral("2.25 میلیارد")},
        {QStringLiteral("3000000000000"), QStringLiteral("3 هزار میلیارد")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(glance::N(c.in), c.out) << c.in.toStdString();
    // A value that does not convert to a number raises EConvertError instead of coming back
    // unchanged.
    EXPECT_THROW(glance::N(QStringLiteral("n/a")), EConvertError);
}

// The title is split at its first dash, and both parts are trimmed. The name comes first, then the
// market, then the industry label. With two dashes, the rest after the first one stays in the
// market, as in the second case. A title without a dash gives an empty name and the whole title as
// the market. An empty title still gives both separators.
TEST(GlanceRules, TitleLine)
{
    struct Case { QString title; QString line; };
    const Case cases[] = {
        {QStringLiteral("فولاد مباركه-بورس"), QStringLiteral("فولاد مباركه | بورس | صنعت: فلزات")},
        {QStringLiteral(" ملي مس - فرابورس - دوم "), QStringLiteral("ملي مس | فرابورس - دوم | صنعت: فلزات")},
        {QStringLiteral("بی خط تیره"), QStringLiteral(" | بی خط تیره | صنعت: فلزات")},
        {QString(), QStringLiteral(" |  | صنعت: فلزات")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(glance::titleLine(c.title, QStringLiteral("فلزات")), c.line) << c.title.toStdString();
}

// The line shows the month before the fiscal start month, with that month's last day. Months 2 to
// 7 give a 31-day month, 8 to 12 a 30-day month, and both 1 and 13 give 12/29. An empty month and
// 0 give no line at all.
TEST(GlanceRules, FiscalYearLine)
{
    struct Case { const char *month; QString line; };
    const Case cases[] = {
        {"", QString()},
        {"1", QStringLiteral("سال مالی: 12/29")},
        {"2", QStringLiteral("سال مالی: 01/31")},
        {"7", QStringLiteral("سال مالی: 06/31")},
        {"8", QStringLiteral("سال مالی: 07/30")},
        {"12", QStringLiteral("سال مالی: 11/30")},
        {"13", QStringLiteral("سال مالی: 12/29")},
        {"0", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(glance::fiscalYearLine(QString::fromLatin1(c.month)), c.line) << c.month;
}

TEST(GlanceRules, PriceToNavRoundsHalvesToEvenAndPicksTheBand)
{
    struct Case { const char *finalPrice; const char *nav; QString text; QColor colour; };
    const Case cases[] = {
        {"1050", "2100", QStringLiteral("P/NAV: %50"), QColor(0, 255, 0)},      // 50: lime
        {"1011", "2000", QStringLiteral("P/NAV: %51"), QColor(0, 128, 0)},      // 50.55 -> 51: green
        {"1700", "2000", QStringLiteral("P/NAV: %85"), QColor(0, 128, 0)},      // 85: green
        {"1710", "2000", QStringLiteral("P/NAV: %86"), QColor(255, 165, 0)},    // 85.5 -> 86: orange
        {"1690", "2000", QStringLiteral("P/NAV: %84"), QColor(0, 128, 0)},      // 84.5 -> 84
        {"2010", "2000", QStringLiteral("P/NAV: %100"), QColor(255, 165, 0)},   // 100.5 -> 100: orange
        {"2030", "2000", QStringLiteral("P/NAV: %102"), QColor(255, 0, 0)},     // 101.5 -> 102: red
        {"1050", "0", QStringLiteral("P/NAV: -"), QColor()},
        {"", "2000", QStringLiteral("P/NAV: -"), QColor()},
    };
    for (const Case &c : cases) {
        const glance::PriceToNav r = glance::priceToNav(QString::fromLatin1(c.finalPrice), QString::fromLatin1(c.nav));
        EXPECT_EQ(r.text, c.text) << c.finalPrice << "/" << c.nav;
        EXPECT_EQ(r.colour, c.colour) << c.finalPrice << "/" << c.nav;
    }
    // Unlike the text "0", which gives the dash, "0.0" passes the zero check and reaches the
    // division, so it raises EZeroDivide. Texts that are not numbers raise EConvertError.
    EXPECT_THROW(glance::priceToNav(QStringLiteral("n/a"), QStringLiteral("2000")), EConvertError);
    EXPECT_THROW(glance::priceToNav(QStringLiteral("1050"), QStringLiteral("x")), EConvertError);
    EXPECT_THROW(glance::priceToNav(QStringLiteral("1050"), QStringLiteral("0.0")), EZeroDivide);
}

// These cases show the colour rules. "مجاز-محفوظ" is green and "ممنوع-متوقف" red, and a negative
// change is red while a positive one is green.
TEST(GlanceRules, TextsAndColours)
{
    EXPECT_EQ(glance::statusColour(QStringLiteral("مجاز-محفوظ")), QColor(0, 128, 0));
    EXPECT_EQ(glance::statusColour(QStringLiteral("ممنوع-متوقف")), QColor(255, 0, 0));
    EXPECT_EQ(glance::changeColour(QStringLiteral("-1.25")), QColor(255, 0, 0));
    EXPECT_EQ(glance::changeColour(QStringLiteral("0.5")), QColor(0, 128, 0));
    // Each case gives the free-float value, its label and its grid cell. The empty value and the
    // two-quote marker both give "-" in the label and an empty cell. A single quote is not treated
    // as the marker, so it is shown with a percent sign like any number.
    struct Case { QString value; QString label; QString cell; };
    const Case floats[] = {
        {QStringLiteral("''"), QStringLiteral("سهام شناور: -"), QString()},
        {QString(), QStringLiteral("سهام شناور: -"), QString()},
        {QStringLiteral("'"), QStringLiteral("سهام شناور: '%"), QStringLiteral("'%")},
        {QStringLiteral("35"), QStringLiteral("سهام شناور: 35%"), QStringLiteral("35%")},
    };
    for (const Case &c : floats) {
        EXPECT_EQ(glance::freeFloatLabel(c.value), c.label) << c.value.toStdString();
        EXPECT_EQ(glance::freeFloatCell(c.value), c.cell) << c.value.toStdString();
    }
    // The check is case-sensitive: only lowercase "inf" is blanked, and "INF" or a number text
    // passes through unchanged.
    EXPECT_EQ(glance::priceToSales(QStringLiteral("inf")), QString());
    EXPECT_EQ(glance::priceToSales(QStringLiteral("INF")), QStringLiteral("INF"));
    EXPECT_EQ(glance::priceToSales(QStringLiteral("2.50")), QStringLiteral("2.50"));
    // The symbol is trimmed, and the Persian kaf and yeh letters are replaced by their Arabic
    // forms before it is stored.
    EXPECT_EQ(glance::storedSymbol(QStringLiteral(" کیمیا ")), QStringLiteral("كيميا"));
}

TEST(GlanceRules, OrderBook)
{
    // e0 is not shown; e1 supply count, e2 demand count, e3 demand price,
    // e4 supply price, e5 demand volume, e6 supply volume; e7 and on ignored.
    const qjson::Value five = json("[[1,11,12,13,14,15,16,99],[2,21,22,23,24,25,26],[3,31,32,33,34,35,36],"
                                   "[4,41,42,43,44,45,46],[5,51,52,53,54,55,56]]");
    const glance::OrderBook b = glance::orderBook(&five);
    // Only the first three levels are read, so the fourth and fifth arrays of `five` are ignored.
    // For level n, the texts have the digits n2, n5, n3 for demand and n4, n6, n1 for supply.
    for (int n = 0; n < 3; ++n) {
        const QString t = QString::number(n + 1);
        EXPECT_EQ(b.demand[size_t(n)], (std::array<QString, 3>{t + "2", t + "5", t + "3"})) << n;
        EXPECT_EQ(b.supply[size_t(n)], (std::array<QString, 3>{t + "4", t + "6", t + "1"})) << n;
    }
    // An element that is not an array ends the book; a short one fills what it has.
    const qjson::Value broken = json("[[1,11,12],\"x\",[3,31,32,33,34,35,36]]");
    // The short first level fills only the demand count and supply count it has. The string at
    // index 1 stops the reading, so the valid third array never reaches level 2.
    const glance::OrderBook s = glance::orderBook(&broken);
    EXPECT_EQ(s.demand[0], (std::array<QString, 3>{"12", "", ""}));
    EXPECT_EQ(s.supply[0], (std::array<QString, 3>{"", "", "11"}));
    EXPECT_EQ(s.demand[2], (std::array<QString, 3>{}));
    // A root that is an object, or a null pointer, gives an empty book without raising.
    const qjson::Value notArray = json("{\"a\":1}");
    EXPECT_EQ(glance::orderBook(&notArray).demand[0], (std::array<QString, 3>{}));
    EXPECT_EQ(glance::orderBook(nullptr).supply[0], (std::array<QString, 3>{}));
}

// One reply is turned into the company's own row and into a peer row. `true` selects the row for
// the viewed company.
TEST(PeerRows, CompanyAndPeerRows)
{
    const qjson::Value data = json(
        "{\"symbol\":\" تستی \",\"title\":\"تست يكم-فرابورس\",\"symbol_status\":\"مجاز-محفوظ\","
        "\"price\":{\"final\":1010,\"final_percent\":-1.5,\"close\":1000,\"close_percent\":2.25},"
        "\"trade_count\":120,\"trade_value\":2250000000,\"trade_volume\":1500000,\"month_vol_avg\":\"\","
        "\"BaseVol\":900,\"tedad_saham\":3000000000000,\"saham_shenavar\":\"''\",\"EPS\":\"inf\",\"PE\":\"7.50\","
        "\"SectorPE\":\"6.1\",\"PS\":\"inf\"}");
    // The company row takes the final price and final percent. The numbers are scaled as by
    // glance::N, and the symbol is stored as by glance::storedSymbol. An empty monthly average
    // gives an empty cell, and so does the two-quote free float. The "inf" values are kept as they
    // are.
    const peers::Row company = peers::row(data, true);
    const QString expected[] = {
        QStringLiteral("تستي"), QStringLiteral("فرابورس"), QStringLiteral("مجاز-محفوظ"), QStringLiteral("1010"),
        QStringLiteral("-1.5"), QStringLiteral("120"), QStringLiteral("2.25 میلیارد"), QStringLiteral("1.5 میلیون"),
        QString(), QStringLiteral("900"), QStringLiteral("3 هزار میلیارد"), QString(), QStringLiteral("inf"),
        QStringLiteral("7.50"), QStringLiteral("6.1"), QStringLiteral("inf"),
    };
    // The table of expected texts has one entry for each of the peers::ColumnCount columns.
    for (int c = 0; c < peers::ColumnCount; ++c)
        EXPECT_EQ(company[size_t(c)].text, expected[c]) << c;
    EXPECT_EQ(company[2].colour, QColor(255, 0, 0));   // not exactly "مجاز"
    EXPECT_EQ(company[4].colour, QColor(255, 0, 0));
    EXPECT_EQ(company[7].sortValue, 1500000.0);       // sorts by the number, not the words

    // A peer row takes the close price and close percent instead of the final ones. The positive
    // 2.25 is green.
    const peers::Row peer = peers::row(data, false);
    EXPECT_EQ(peer[3].text, QStringLiteral("1000"));
    EXPECT_EQ(peer[4].text, QStringLiteral("2.25"));
    EXPECT_EQ(peer[4].colour, QColor(0, 128, 0));

    // Only the exact status "مجاز" is drawn in black, and a plain free-float number gets a percent
    // sign in its cell.
    const peers::Row allowed = peers::row(json("{\"symbol_status\":\"مجاز\",\"saham_shenavar\":\"12\"}"), false);
    EXPECT_EQ(allowed[2].colour, QColor(0, 0, 0));
    EXPECT_EQ(allowed[11].text, QStringLiteral("12%"));
    // A volume that is not a number raises EConvertError while the row is built, instead of
    // leaving the cell empty.
    EXPECT_THROW(peers::row(json("{\"trade_volume\":\"n/a\"}"), false), EConvertError);
}

// A reply counts as refused when its result is 0, as a number or as the text "0", or when its data
// title starts with "Error". Input that is not JSON counts as refused only when the raw text
// contains "Error". A missing or non-numeric result is not a refusal.
TEST(PeerRows, RefusedReplies)
{
    struct Case { const char *text; bool refused; };
    const Case cases[] = {
        {"{\"status\":200,\"result\":1,\"data\":{}}", false},
        {"{\"status\":200,\"result\":0,\"data\":{}}", true},
        {"{\"result\":\"0\"}", true},
        {"{\"result\":2,\"data\":{\"title\":\"Error-بورس\"}}", true},
        {"{\"result\":1,\"data\":{\"title\":\"error\"}}", false},   // the test is case-sensitive
        {"{\"data\":{}}", false},                                 // no result
        {"{\"result\":\"x\"}", false},
        {"not json", false},
        {"not json Error", true},
    };
    for (const Case &c : cases) {
        qjson::Value root;
        // The parse result is ignored on purpose: for the non-JSON cases, `root` stays unparsed
        // and only the raw text decides.
        qjson::parse(QByteArray(c.text), &root);
        EXPECT_EQ(peers::refused(QString::fromUtf8(c.text), root), c.refused) << c.text;
    }
}

// The company path and query are added to the base. A trailing slash on the base is not doubled.
// The exchange code is percent-encoded, so `&`, `=` and `#` inside it cannot add or override query
// parameters.
TEST(CompanyDataRequest, Address)
{
    struct Case { QString base; int group; QString code; QString url; };
    const Case cases[] = {
        {QStringLiteral("https://data.example:8443"), 1, QStringLiteral("46348559193224090"),
         QStringLiteral("https://data.example:8443/quarvel/rest/company/view?group_id=1&tse_code=46348559193224090")},
        {QStringLiteral("https://data.example/api/"), 0, QStringLiteral("7"),
         QStringLiteral("https://data.example/api/quarvel/rest/company/view?group_id=0&tse_code=7")},
        {QStringLiteral("https://data.example"), 1, QStringLiteral("1&group_id=0#x"),
         QStringLiteral("https://data.example/quarvel/rest/company/view?group_id=1&tse_code=1%26group_id%3D0%23x")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(companyDataUrl(c.base, c.group, c.code), c.url) << c.code.toStdString();
}

// Writes settings and password files into a temporary directory, which is removed together with
// the fixture.
class CompanyDataAccountTest : public ::testing::Test
{
protected:
    // Writes `text` to `name` in the temporary directory and returns its full path. The
    // permissions are set after the file is closed, so the file itself was written with the usual
    // mode.
    QString file(const char *name, const QByteArray &text, QFile::Permissions perms)
    {
        const QString path = dir.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        f.setPermissions(perms);
        return path;
    }
    // Clears the settings file, so that later tests do not read a path inside a directory that no
    // longer exists.
    void TearDown() override { Settings::setFile(QString()); }

    QTemporaryDir dir;
    // Read and write for the owner only. `worldReadable` adds read for the group and for others.
    const QFile::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    const QFile::Permissions worldReadable = ownerOnly | QFile::ReadGroup | QFile::ReadOther;
};

// These cases define where a password may come from. A password file is used only when its mode is
// owner-only, and a missing file fails. An inline password is used only when the settings file
// itself is owner-only. A plain http base, user information in the base address, or no base
// address at all fails, whatever the password.
TEST_F(CompanyDataAccountTest, PasswordOnlyFromPrivateFiles)
{
    const QString secret = QStringLiteral("top-secret-7");
    file("private.pw", secret.toUtf8() + "\n", ownerOnly);
    file("open.pw", secret.toUtf8() + "\n", worldReadable);
    struct Case { const char *name; QByteArray ini; QFile::Permissions perms; bool ok; };
    const Case cases[] = {
        {"file.ini", "[CompanyData]\nBaseAddress=https://h:1\nUser=u\nPasswordFile=private.pw\nCaFile=ca.pem\n", worldReadable, true},
        {"openfile.ini", "[CompanyData]\nBaseAddress=https://h:1\nUser=u\nPasswordFile=open.pw\n", worldReadable, false},
        {"missing.ini", "[CompanyData]\nBaseAddress=https://h:1\nUser=u\nPasswordFile=none.pw\n", worldReadable, false},
        {"inline.ini", "[CompanyData]\nBaseAddress=https://h:1\nUser=u\nPassword=top-secret-7\n", ownerOnly, true},
        {"openinline.ini", "[CompanyData]\nBaseAddress=https://h:1\nUser=u\nPassword=top-secret-7\n", worldReadable, false},
        {"http.ini", "[CompanyData]\nBaseAddress=http://h:1\nUser=u\nPasswordFile=private.pw\n", worldReadable, false},
        {"userinfo.ini", "[CompanyData]\nBaseAddress=https://u:p@h:1\nUser=u\n", worldReadable, false},
        {"none.ini", "[CompanyData]\nUser=u\n", worldReadable, false},
    };
    for (const Case &c : cases) {
        // Each case points the settings at its own file before a new account is read, so no values
        // carry over from the previous case.
        Settings::setFile(file(c.name, c.ini, c.perms));
        CompanyDataAccount a;
        QString error;
        EXPECT_EQ(readCompanyDataAccount(&a, &error), c.ok) << c.name << ": " << error.toStdString();
        // Whether the read succeeds or fails, its error text must never contain the password.
        EXPECT_FALSE(error.contains(secret)) << c.name;
        if (c.ok) {
            EXPECT_EQ(a.password, secret) << c.name;
            EXPECT_EQ(a.user, QStringLiteral("u"));
        }
    }
    // Relative paths lie beside the settings file; time-outs have defaults that end.
    Settings::setFile(dir.filePath(QStringLiteral("file.ini")));
    CompanyDataAccount a;
    QString error;
    // Reads the first case's settings again, this time to check the derived fields rather than the
    // result.
    ASSERT_TRUE(readCompanyDataAccount(&a, &error));
    EXPECT_EQ(a.caFile, dir.filePath(QStringLiteral("ca.pem")));
    EXPECT_GT(a.connectTimeoutMs, 0);
    EXPECT_GT(a.timeoutMs, 0);
}

TEST_F(CompanyDataAccountTest, AFailedRequestSaysWhyWithoutThePassword)
{
    Settings::setFile(file("http.ini", "[CompanyData]\nBaseAddress=http://h:1\nUser=u\nPassword=pw\n", ownerOnly));
    // The http base is refused while the account is read, so this call fails before any connection
    // is made. Its error names https as the reason.
    const CompanyDataReply r = requestCompanyData(1, QStringLiteral("1"));
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QStringLiteral("https"))) << r.error.toStdString();
}

} // namespace
