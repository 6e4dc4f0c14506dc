// The chart viewer's pieces without a server: the command line, the periods,
// the tag search of the price page, the rows into points, today's row and the
// texts of the chart's events.

#include "chartviewer/chartpoints.h"
#include "chartviewer/periods.h"
#include "chartviewer/pricepage.h"
#include "chartviewer/tagsearch.h"
#include "chartviewer/todayrow.h"
#include "chartviewer/viewerarguments.h"
#include "chartviewer/viewerchart.h"
#include "common/errors.h"
#include "common/pdate.h"
#include "platform/data/resultset.h"

#include <gtest/gtest.h>

#include <QDate>

#include <cmath>

namespace {

// Turns a QString into UTF-8 std::string so it can be streamed into a gtest failure message.
std::string s(const QString &text)
{
    return text.toStdString();
}

} // namespace

// The positional arguments are symbol, period, page address, online flag, host, local flag and
// real flag. Each flag matches one exact spelling, case and all: "online", "Local" and "real" set
// it, while "Online", "local", "Internet" and "Real" leave it false. Any argument past the end of
// the list reads as empty text or false, down to an empty list.
TEST(ViewerArguments, SevenPositionalArgumentsMissingOnesEmpty)
{
    // One row of the table: the argument list and every field that parse should produce from it.
    struct Case
    {
        QStringList args;
        const char *symbol, *period, *page;
        bool online;
        const char *host;
        bool local, real;
    };
    const Case cases[] = {
        {{"فولاد", "30", "https://prices.example/p", "online", "srv.example", "Internet", "real"},
         "فولاد", "30", "https://prices.example/p", true, "srv.example", false, true},
        {{"خودرو", "7", "no_url", "offline", "10.0.0.1", "Local"}, "خودرو", "7", "no_url", false, "10.0.0.1", true, false},
        {{"X", "360", "u", "Online", "h", "local", "Real"}, "X", "360", "u", false, "h", false, false},
        {{"X"}, "X", "", "", false, "", false, false},
        {{}, "", "", "", false, "", false, false},
    };
    for (const Case &c : cases) {
        const ViewerArguments a = ViewerArguments::parse(c.args);
        // The joined arguments label each failure, so a wrong field points at its row of the
        // table.
        const std::string at = s(c.args.join(QLatin1Char(' ')));
        EXPECT_EQ(a.symbol, QString::fromUtf8(c.symbol)) << at;
        EXPECT_EQ(a.period, QString::fromUtf8(c.period)) << at;
        EXPECT_EQ(a.pageAddress, QString::fromUtf8(c.page)) << at;
        EXPECT_EQ(a.online, c.online) << at;
        EXPECT_EQ(a.host, QString::fromUtf8(c.host)) << at;
        EXPECT_EQ(a.local(), c.local) << at;
        EXPECT_EQ(a.real, c.real) << at;
    }
}

// The match is on the exact text, not on the number. Only "7", "30", "90", "180" and "360" give
// the indices 0 to 4. "07", " 30", "365", an empty string and letters all give -1. The five labels
// come back in the same order as those indices.
TEST(Periods, ArgumentsChooseTheListItems)
{
    struct Case { const char *days; int index; };
    const Case cases[] = {{"7", 0}, {"30", 1}, {"90", 2}, {"180", 3}, {"360", 4},
                          {"365", -1}, {"", -1}, {"07", -1}, {" 30", -1}, {"abc", -1}};
    for (const Case &c : cases)
        EXPECT_EQ(Periods::indexFromArgument(QLatin1String(c.days)), c.index) << c.days;
    EXPECT_EQ(Periods::items(), (QStringList{QStringLiteral("یک  هفته"), QStringLiteral("یک ماهه"),
                                             QStringLiteral("سه ماهه"), QStringLiteral("شش ماهه"),
                                             QStringLiteral("یک ساله")}));
}

// The week goes back seven days and keeps the time of day. The months step back by calendar
// months, and a day that the target month lacks becomes that month's last day. So 31 March 2024
// minus a month is 29 February, but in 2023 it is 28 February. Three months from 31 May and six
// from 31 August both land on 29 February 2024. A year from 29 February 2024 gives 28 February
// 2023. An index outside the list counts as a year.
TEST(Periods, StartsCountBackHoursOrCalendarMonths)
{
    // The whole part is the day that EncodeDate gives and the fraction is hour/24, so 9 o'clock
    // adds 0.375 and half past midnight adds 0.5/24.
    const auto at = [](int y, int m, int d, double hour) { return EncodeDate(y, m, d) + hour / 24; };
    struct Case { double now; int index; double start; };
    const Case cases[] = {
        {at(2024, 5, 15, 9), Periods::Week, at(2024, 5, 8, 9)},
        {at(2024, 5, 15, 0.5), Periods::Week, at(2024, 5, 8, 0.5)},
        {at(2024, 5, 15, 9), Periods::Month, at(2024, 4, 15, 9)},
        {at(2024, 3, 31, 12), Periods::Month, at(2024, 2, 29, 12)},   // the shorter month's last day
        {at(2023, 3, 31, 12), Periods::Month, at(2023, 2, 28, 12)},
        {at(2024, 5, 31, 6), Periods::ThreeMonths, at(2024, 2, 29, 6)},
        {at(2024, 8, 31, 6), Periods::SixMonths, at(2024, 2, 29, 6)},
        {at(2024, 2, 29, 6), Periods::Year, at(2023, 2, 28, 6)},
        {at(2024, 1, 10, 6), Periods::Year, at(2023, 1, 10, 6)},
        {at(2024, 1, 10, 6), 9, at(2023, 1, 10, 6)},                  // outside the list: a year
    };
    // A tolerance of 1e-9 days absorbs the rounding of the hour fractions. The message shows the
    // index and the date as text.
    for (const Case &c : cases)
        EXPECT_NEAR(Periods::start(c.now, c.index), c.start, 1e-9) << c.index << " " << QDateTimeFromDateTime(c.now).toString().toStdString();
}

TEST(Periods, DayNumberIsThatOfThePersianDate)
{
    // 2024-03-20 is 1 Farvardin 1403; the time of day does not count.
    EXPECT_EQ(Periods::dayNumber(EncodeDate(2024, 3, 20) + 0.99), PersianToInt(QStringLiteral("1403/01/01")));
    // Just after midnight on 19 March is the last day of the previous Persian year, so the day
    // number steps back across the year boundary.
    EXPECT_EQ(Periods::dayNumber(EncodeDate(2024, 3, 19) + 0.01), PersianToInt(QStringLiteral("1402/12/29")));
}

// The value is the text between the '>' after the marker and the next '<'. Text that is not blank
// is returned as it is, spaces included. When that text is empty or only blanks, the text of the
// following tag is used, and if that is empty too the result is "". The closing quote is part of
// the marker, so "PriceMaxOld" never matches. A marker that is not found makes the search start at
// the beginning of the page. A value with no following '<' gives "".
TEST(TagSearch, ValueAfterTheMarker)
{
    struct Case { const char *html; const char *marker; const char *value; };
    const Case cases[] = {
        {R"(<td id="PriceMax">12,500</td>)", "PriceMax\"", "12,500"},
        {R"(<b id="PriceMin"> 9 </b>)", "PriceMin\"", " 9 "},                                  // untrimmed
        {R"(<td id="PriceMax"><span>12,500</span></td>)", "PriceMax\"", "12,500"},             // empty: the next one
        {"<td id=\"PriceMax\">  \n <span>7</span>", "PriceMax\"", "7"},                         // blanks only: the next one
        {R"(<td id="PriceMax"></td><td></td>)", "PriceMax\"", ""},                              // both empty
        {R"(<p>first</p><i id="PriceMax">3</i>)", "PriceMax\"", "3"},                           // not the text before it
        {R"(<p>first</p><i id="Other">3</i>)", "PriceMax\"", "first"},                          // missing: from the start
        {R"(<i id="PriceMaxOld">1</i><i id="PriceMax">2</i>)", "PriceMax\"", "2"},              // the quote belongs to the marker
        {R"(<i id="PriceMax">no closing)", "PriceMax\"", ""},
        {"PriceMax\" and no tags", "PriceMax\"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tagValue(QString::fromUtf8(c.html), QString::fromUtf8(c.marker)), QString::fromUtf8(c.value)) << c.html;
}

// Each of the four ids is found the way tagValue finds it: "1,234,567" sits inside a nested span
// and is still read. Unlike a bare tagValue, the surrounding newline and spaces are trimmed and
// the thousands commas removed, so "\n  12,600 " becomes "12600".
TEST(PricePage, TheFourValuesWithoutThousandsSeparators)
{
    const QString page = QStringLiteral(
        "<html><body><table>"
        "<tr><td>اولین</td><td id=\"PriceFirst\">12,100</td></tr>"
        "<tr><td>آخرین</td><td id=\"Price1Val\"><span class=\"v\">1,234,567</span></td></tr>"
        "<tr><td>بیشترین</td><td id=\"PriceMax\">\n  12,600 </td></tr>"
        "<tr><td>کمترین</td><td id=\"PriceMin\">11,950</td></tr>"
        "</table></body></html>");
    const TodayPrices p = PricePage::parse(page);
    EXPECT_EQ(p.first, QStringLiteral("12100"));
    EXPECT_EQ(p.last, QStringLiteral("1234567"));
    EXPECT_EQ(p.max, QStringLiteral("12600"));
    EXPECT_EQ(p.min, QStringLiteral("11950"));
}

// In each case the fields before the one named are valid, which shows that the check runs in the
// order first, last, max, min and reports the first field that fails. A dash, a zero and an empty
// cell all count as missing. The error text names the field and says that nothing was stored.
TEST(PricePage, APageWithoutTheFiguresIsRefused)
{
    struct Case { const char *page; const char *names; };
    const Case cases[] = {
        {"<html><head><title>Maintenance</title></head><body>Back soon</body></html>", "PriceFirst"},
        {R"(<td id="PriceFirst">100</td><td id="Price1Val">-</td>)", "Price1Val"},
        {R"(<td id="PriceFirst">100</td><td id="Price1Val">101</td><td id="PriceMax">0</td>)", "PriceMax"},
        {R"(<td id="PriceFirst">100</td><td id="Price1Val">101</td><td id="PriceMax">102</td><td id="PriceMin"></td>)", "PriceMin"},
    };
    for (const Case &c : cases) {
        // parse must throw; getting to ADD_FAILURE means the page was accepted.
        try {
            PricePage::parse(QString::fromUtf8(c.page));
            ADD_FAILURE() << "accepted: " << c.page;
        } catch (const QuarvelError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.names))) << s(e.message());
            EXPECT_TRUE(e.message().contains(QStringLiteral("not stored"))) << s(e.message());
        }
    }
}

TEST(PricePage, OnlyHttpAddressesWithoutCredentialsAreFetched)
{
    for (const char *address : {"ftp://prices.example/p", "file:///etc/passwd", "no_url", "", "http://user:pw@prices.example/p",
                                "javascript:alert(1)", "http:///nohost"}) {
        try {
            PricePage::fetch(QLatin1String(address));
            ADD_FAILURE() << "fetched: " << address;
        } catch (const QuarvelError &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("not an http or https address"))) << address;
            EXPECT_FALSE(e.message().contains(QStringLiteral("pw@"))) << address;
        }
    }
}

namespace {

// A result as the server sends the viewer's query: newest first.
qdata::ResultSet serverRows()
{
    using qdata::FieldType;
    // The columns mirror the viewer's query: five integer prices, then the adjusted prices and the
    // Persian date as strings.
    qdata::ResultSet rs;
    for (const char *name : {"first_price", "max_price", "min_price", "last_deal_price", "closing_price"})
        rs.columns.append({QLatin1String(name), FieldType::LargeInt, 0});
    for (const char *name : {"topen", "tclose", "thigh", "tlow", "date_per"})
        rs.columns.append({QLatin1String(name), FieldType::String, 15});
    // The arguments follow the column order: first, max, min, last deal, closing, then the four
    // adjusted values and the date. Columns that may be null take a QVariant.
    const auto row = [](qint64 o, qint64 h, qint64 l, qint64 last, QVariant close, QVariant topen, QVariant tclose,
                        QVariant thigh, QVariant tlow, const char *date) {
        return QList<QVariant>{o, h, l, last, close, topen, tclose, thigh, tlow, QString::fromLatin1(date)};
    };
    // A default QVariant is null; it stands for a column the server left empty.
    const QVariant null;
    // The rows run newest first, as the server returns them, and the ordering step under test
    // reverses them.
    rs.rows = {
        row(130, 140, 125, 138, qint64(137), "65.5", "68.5", "70", "62.5", "1403/02/05"),
        row(120, 131, 119, 129, null, "60", "64.25", "65.5", "59.5", "1403/02/04"),    // no closing price
        row(110, 122, 108, 121, qint64(120), "55", "", "61", "54", "1403/02/03"),      // adjusted close empty
        row(100, 112, 99, 111, qint64(110), null, null, null, null, "1403/02/02"),     // no adjusted prices
        row(90, 101, 88, 100, qint64(99), "45", "50", "50.5", "44", "1403/02/01"),
    };
    return rs;
}

void expectPoints(const QList<ChartPoint> &actual, const QList<ChartPoint> &expected, const char *what)
{
    // ASSERT stops the check on a size mismatch, so the indexing below never runs past either
    // list. The doubles are compared within a few ULPs.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].open, expected[i].open) << what << " " << i;
        EXPECT_DOUBLE_EQ(actual[i].high, expected[i].high) << what << " " << i;
        EXPECT_DOUBLE_EQ(actual[i].low, expected[i].low) << what << " " << i;
        EXPECT_DOUBLE_EQ(actual[i].close, expected[i].close) << what << " " << i;
        EXPECT_EQ(actual[i].label, expected[i].label) << what << " " << i;
    }
}

} // namespace

// Unadjusted points take first, max, min and closing_price, so the newest close is 137, not the
// last deal 138. The row with a null closing price (1403/02/04) is dropped. Adjusted points parse
// topen, thigh, tlow and tclose from text. They drop the row with an empty tclose and the row with
// null adjusted values, but keep 1403/02/04. Labels lose the first two digits of the year, so
// "1403/02/01" becomes "03/02/01". Both results run oldest first.
TEST(ChartPoints, ServerRowsOldestFirstInEitherPriceKind)
{
    expectPoints(ChartPoints::fromServerRows(serverRows(), PriceKind::Unadjusted),
                 {{90, 101, 88, 99, "03/02/01"}, {100, 112, 99, 110, "03/02/02"}, {110, 122, 108, 120, "03/02/03"},
                  {130, 140, 125, 137, "03/02/05"}},
                 "unadjusted");
    expectPoints(ChartPoints::fromServerRows(serverRows(), PriceKind::Adjusted),
                 {{45, 50.5, 44, 50, "03/02/01"}, {60, 65.5, 59.5, 64.25, "03/02/04"}, {65.5, 70, 62.5, 68.5, "03/02/05"}},
                 "adjusted");
}

// Upper-case column names still match, so the lookup ignores case. An empty result gives an empty
// list for either kind.
TEST(ChartPoints, ColumnNamesInAnyCaseAndAnEmptyResult)
{
    qdata::ResultSet rs = serverRows();
    for (qdata::ColumnInfo &c : rs.columns)
        c.name = c.name.toUpper();
    EXPECT_EQ(ChartPoints::fromServerRows(rs, PriceKind::Unadjusted).size(), 4);
    rs.rows.clear();
    EXPECT_TRUE(ChartPoints::fromServerRows(rs, PriceKind::Adjusted).isEmpty());
}

TEST(ChartPoints, AnAdjustedValueThatIsNoNumberFails)
{
    qdata::ResultSet rs = serverRows();
    // Index 5 is topen, because the five integer price columns come first.
    rs.rows[0][5] = QStringLiteral("n/a"); // topen of the newest day
    EXPECT_THROW(ChartPoints::fromServerRows(rs, PriceKind::Adjusted), EConvertError);
    // The unadjusted chart does not read it.
    EXPECT_EQ(ChartPoints::fromServerRows(rs, PriceKind::Unadjusted).size(), 4);
    // The column and each row's value at index 4 are removed together, so the values stay aligned
    // with the columns. Without closing_price the unadjusted chart cannot be built and throws.
    rs.columns.removeAt(4); // closing_price
    for (auto &row : rs.rows)
        row.removeAt(4);
    EXPECT_THROW(ChartPoints::fromServerRows(rs, PriceKind::Unadjusted), QuarvelError);
}

// The prices are given in the order first, last, max, min, which gives first 100, last 104, max
// 108 and min 97. The values follow names(): symbol, max, min, first, last, then the Persian date
// and its day number. 5.0/1440 is five minutes past midnight. A network time of 0 is refused.
TEST(TodayRow, StoredWithTheDateOfTheNetworkTime)
{
    const TodayPrices prices{QStringLiteral("100"), QStringLiteral("104"), QStringLiteral("108"), QStringLiteral("97")};
    // 2024-03-20 00:05 is 1 Farvardin 1403.
    const TodayRow row = TodayRow::make(QStringLiteral("فولاد"), prices, EncodeDate(2024, 3, 20) + 5.0 / 1440);
    EXPECT_EQ(row.datePer, QStringLiteral("1403/01/01"));
    EXPECT_EQ(row.intDate, PersianToInt(QStringLiteral("1403/01/01")));
    EXPECT_EQ(TodayRow::names().join(QLatin1Char('^')),
              QStringLiteral("namad^max_price^min_price^first_price^last_deal_price^date_per^intdate"));
    EXPECT_EQ(row.values(), (QStringList{QStringLiteral("فولاد"), QStringLiteral("108"), QStringLiteral("97"),
                                         QStringLiteral("100"), QStringLiteral("104"), QStringLiteral("1403/01/01"),
                                         QString::number(PersianToInt(QStringLiteral("1403/01/01")))}));
    EXPECT_THROW(TodayRow::make(QStringLiteral("فولاد"), prices, 0), QuarvelError);
}

// The message is "<legend> Point at <label> with value:" followed by Max, Min, Open and Close
// lines joined by CRLF, with no CRLF after the last one. An empty label is replaced by the index,
// here 7. Numbers are printed in their shortest form, such as 12600.4. The legend shows the price
// as currency in the given locale with no decimals, rounding 1234567.4 down to $1,234,567 and
// 999.6 up to $1,000.
TEST(ViewerChart, TextsOfTheChartEvents)
{
    const ChartPoint p{12100, 12600.4, 11950, 12500.5, QStringLiteral("03/01/15")};
    EXPECT_EQ(ViewerChart::clickMessage(QStringLiteral("CandleStick"), p.label, 3, p),
              QStringLiteral("CandleStick Point at 03/01/15 with value:\r\nMax=  12600.4\r\nMin=  11950\r\n"
                             "Open= 12100\r\nClose=12500.5"));
    EXPECT_EQ(ViewerChart::clickMessage(QStringLiteral("OHLC"), QString(), 7, p),
              QStringLiteral("OHLC Point at 7 with value:\r\nMax=  12600.4\r\nMin=  11950\r\nOpen= 12100\r\nClose=12500.5"));
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(ViewerChart::legendText(QStringLiteral("CandleStick"), 1234567.4, us), QStringLiteral("CandleStick: $1,234,567"));
    EXPECT_EQ(ViewerChart::legendText(QStringLiteral("OHLC"), 999.6, us), QStringLiteral("OHLC: $1,000"));
    EXPECT_EQ(ViewerChart::legendOf(ChartKind::Ohlc), QStringLiteral("OHLC"));
    EXPECT_EQ(ViewerChart::legendOf(ChartKind::Candlestick), QStringLiteral("CandleStick"));
}

// Markers go only on whole numbers, zero and negatives included. Fractions, NaN and infinity get
// none.
TEST(ViewerChart, MarkersOnlyAtWholeNumbers)
{
    struct Case { double x; bool marker; };
    const Case cases[] = {{0, true}, {3, true}, {-2, true}, {2.5, false}, {0.001, false}, {NAN, false}, {INFINITY, false}};
    for (const Case &c : cases)
        EXPECT_EQ(ViewerChart::hasMarker(c.x), c.marker) << c.x;
}
