// The chart viewer's window against quarvel-server on a private MariaDB, a
// local HTTP server serving price pages and a local network time server. The
// program runs in Tehran's time zone, as its users do.

#include "chartviewer/chartviewerfrm.h"
#include "chartviewer/viewerarguments.h"
#include "chartviewer/viewerchart.h"
#include "chartviewer/viewerexit.h"
#include "chartviewer/viewertexts.h"
#include "common/pdate.h"
#include "common/settings.h"
#include "common/sysfuncs.h"
#include "platform/mysql/connection.h"
#include "platform/sys/connectivity.h"
#include "platform/ui/charts/chart.h"
#include "platform/ui/charts/series.h"
#include "platform/ui/messagebox.h"
#include "platform/ui/waitbox.h"
#include "privatedb.h"
#include "serverprocess.h"
#include "sntpresponder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendar>
#include <QCandlestickSeries>
#include <QComboBox>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QScatterSeries>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

namespace {

// Before main, so that the clock, Qt and the server process all read it.
const bool kTehran = [] {
    setenv("TZ", "Asia/Tehran", 1);
    // tzset makes the C library reread TZ, so local-time conversions in this process use Tehran's
    // rules from here on.
    tzset();
    return true;
}();

const QString kUserCode = QStringLiteral("DEMXA1B2"); // the demo account of the demo data

// A day `daysBack` before today (Tehran), as the Persian date text that Qt's
// own Jalali calendar gives and its day number.
QString persian(const QDate &date)
{
    // Qt formats the Gregorian QDate in the Jalali calendar, so the text's year, month and day are
    // Persian ones.
    return date.toString(u"yyyy/MM/dd", QCalendar(QCalendar::System::Jalali));
}
QString persianDaysBack(int daysBack)
{
    // QDate::currentDate is the local date, which is Tehran's because TZ is set before main.
    return persian(QDate::currentDate().addDays(-daysBack));
}
qint64 dayNumberBack(int daysBack)
{
    // PersianToInt turns the Persian text into the day number stored in intDate, so seeded rows
    // and the program's lookups agree on one numbering.
    return PersianToInt(persianDaysBack(daysBack));
}

// One message box intercepted by the hook installed in SetUp, kept so that tests can check its
// kind and text.
struct Message
{
    qui::MessageKind kind;
    QString text;
};

// The price pages.
const char kPage[] = R"HTML(<!DOCTYPE html><html lang="fa"><head><meta charset="utf-8"><title>فولاد</title></head>
<body><div class="box"><table class="prices">
<tr><td>اولین قیمت</td><td id="PriceFirst">12,100</td></tr>
<tr><td>آخرین معامله</td><td id="Price1Val"><span class="up">12,500</span></td></tr>
<tr><td>بیشترین</td><td id="PriceMax">
  12,600</td></tr>
<tr><td>کمترین</td><td id="PriceMin">11,950</td></tr>
</table></div></body></html>)HTML";
// Has none of the element ids the viewer searches for, so the store is refused with a message
// naming PriceFirst.
const char kPageWithoutMarkers[] = R"HTML(<html><head><title>Service unavailable</title></head>
<body><h1>The service is being updated</h1><p>Please try again later.</p></body></html>)HTML";
// Each figure carries two thousands separators, to show that every separator is removed and not
// only the first.
const char kPageMillions[] = R"HTML(<html><body>
<span id="PriceFirst">1,230,000</span><span id="Price1Val">1,234,567</span>
<span id="PriceMax">1,250,000</span><span id="PriceMin">1,200,100</span></body></html>)HTML";

// The database connection, server process, HTTP server and temporary home are shared by the whole
// suite; the message hook, end handler and time responder are set again for each test.
class ViewerE2E : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Refers to kTehran, so the suite checks that the zone was set during static
        // initialisation.
        ASSERT_TRUE(kTehran);
        const qit::PrivateDb &db = qit::PrivateDb::instance();
        ASSERT_TRUE(db.ok()) << db.error().toStdString();
        // A direct connection, separate from the server process, used to seed rows and to read
        // back what the viewer stored.
        s_db = std::make_unique<qmysql::Connection>();
        qmysql::Error e;
        ASSERT_TRUE(s_db->open(db.server(), &e)) << e.message.toStdString();

        ServerProcess::Options options;
        // The server process works on the same database, so the rows seeded through s_db are the
        // ones it serves.
        options.database = db.server();
        s_server = std::make_unique<ServerProcess>(options);
        QString error;
        ASSERT_TRUE(s_server->start(&error)) << error.toStdString();

        s_http = std::make_unique<httplib::Server>();
        s_http->Get("/page", [](const httplib::Request &, httplib::Response &res) { res.set_content(kPage, "text/html; charset=utf-8"); });
        s_http->Get("/maintenance", [](const httplib::Request &, httplib::Response &res) {
            res.set_content(kPageWithoutMarkers, "text/html");
        });
        s_http->Get("/millions", [](const httplib::Request &, httplib::Response &res) { res.set_content(kPageMillions, "text/html"); });
        s_http->Get("/gone", [](const httplib::Request &, httplib::Response &res) { res.status = 404; });
        // Binding to any port avoids collisions; httplib returns -1 on failure, which the next
        // assertion catches.
        s_httpPort = s_http->bind_to_any_port("127.0.0.1");
        ASSERT_GT(s_httpPort, 0);
        // listen_after_bind blocks, so it runs on its own thread; the loop waits until it serves,
        // so the first page request is not refused.
        s_httpThread = std::thread([] { s_http->listen_after_bind(); });
        while (!s_http->is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));

        s_home = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_home->isValid());
        // Sends the program's data directory into the temporary home; the user code file below is
        // the demo account's, readable and writable by its owner only.
        qputenv("XDG_DATA_HOME", s_home->filePath(QStringLiteral("data")).toLocal8Bit());
        QDir().mkpath(s_home->filePath(QStringLiteral("data/Quarvel")));
        QFile code(s_home->filePath(QStringLiteral("data/Quarvel/usercode.qvl")));
        ASSERT_TRUE(code.open(QIODevice::WriteOnly));
        code.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        code.write(kUserCode.toLatin1() + '\n');
        code.close();

        // Runs after the server has started, so the rows exist before any viewer asks for them.
        seed();
    }

    static void TearDownTestSuite()
    {
        if (s_http) {
            // stop makes listen_after_bind return; joining without it would block forever.
            s_http->stop();
            if (s_httpThread.joinable())
                s_httpThread.join();
        }
        // Reset only after the join, because the thread reads s_http until it ends.
        s_http.reset();
        if (s_server)
            s_server->stop();
        s_server.reset();
        s_db.reset();
        s_home.reset();
    }

    void SetUp() override
    {
        m_messages.clear();
        // Every message box is recorded and answered with Ok, so no modal box blocks a test.
        qui::setMessageHook([this](qui::MessageKind kind, const QString &, const QString &text) {
            m_messages.append({kind, text});
            return QMessageBox::Ok;
        });
        m_ends = 0;
        // Counts the program's ends instead of letting it quit, so tests can check whether a
        // failure was fatal.
        setEndViewerHandler([this] { ++m_ends; });
        // Online tests see an internet connection unless a case overrides it; TearDown clears the
        // override.
        qsys::setConnectedOverride(true);
        // Reset for each test because RefusedStoresWriteNothingAndTheProgramGoesOn lowers it, and
        // a failed assertion there skips its own restore.
        SysFuncs::setTimeServerTimeoutMs(2000);
        setTime(QDateTime::currentMSecsSinceEpoch());
    }

    void TearDown() override
    {
        qui::setMessageHook({});
        setEndViewerHandler({});
        qsys::setConnectedOverride(std::nullopt);
        m_sntp.reset();
    }

    // The network time server answers `unixMs` (0: it never answers).
    void setTime(qint64 unixMs)
    {
        // Port 0 gives the responder a free port, so the settings file has to be rewritten with
        // the new port every time.
        m_sntp = std::make_unique<SntpResponder>(QStringLiteral("127.0.0.1"), 0, unixMs);
        ASSERT_TRUE(m_sntp->ok());
        writeSettings();
    }

    void writeSettings()
    {
        // The file is truncated on each write, which also removes any [Local] section a test has
        // appended.
        const QString path = s_home->filePath(QStringLiteral("quarvel.ini"));
        QFile ini(path);
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write(QStringLiteral("[Server]\nPort=%1\nConnectTimeoutMs=2000\nCallTimeoutMs=10000\n"
                                 "[ChartViewer]\nTimeServer=127.0.0.1\nTimeServerPort=%2\nPageTimeoutMs=5000\n")
                      .arg(s_server->port())
                      .arg(m_sntp->port())
                      .toUtf8());
        ini.close();
        Settings::setFile(path);
    }

    static QString pageUrl(const char *path)
    {
        // Gives a URL on the local HTTP server, such as the /page route with the bound port.
        return QStringLiteral("http://127.0.0.1:%1%2").arg(s_httpPort).arg(QLatin1String(path));
    }

    static QStringList args(const QString &symbol, const QString &period, const QString &page, bool online,
                            const QString &kind = QStringLiteral("real"), const QString &host = QStringLiteral("127.0.0.1"))
    {
        // Argument order: symbol, period, page, online or offline, host, connection kind, price
        // kind; TheLocalPathDrawsAndStoresOnTheLocalDatabase replaces index 5 with "Local".
        return {symbol, period, page, online ? QStringLiteral("online") : QStringLiteral("offline"), host,
                QStringLiteral("Internet"), kind};
    }

    static void exec(const QString &sql, const qmysql::Params &params = {})
    {
        qmysql::Error e;
        // ASSERT in a void helper returns only from the helper; the calling test goes on after the
        // failure is recorded.
        ASSERT_TRUE(s_db->execute(sql, params, nullptr, &e)) << e.message.toStdString() << "\n" << sql.toStdString();
    }
    static qdata::ResultSet query(const QString &sql, const qmysql::Params &params = {})
    {
        // EXPECT rather than ASSERT, because the helper returns a value; a failed query gives an
        // empty result set.
        qdata::ResultSet rs;
        qmysql::Error e;
        EXPECT_TRUE(s_db->query(sql, params, &rs, &e)) << e.message.toStdString();
        return rs;
    }

    // A day's row with every price column; empty texts stand for NULL.
    static void trade(const QString &symbol, int daysBack, const QVariant &first, const QVariant &max, const QVariant &min,
                      const QVariant &close, const QVariant &topen, const QVariant &thigh, const QVariant &tlow,
                      const QVariant &tclose)
    {
        // last_deal_price is first + 1 (kStore today: first 1, last 2), or NULL when first is
        // NULL; haghighi_net is 4000 + daysBack and PE is always "7.5", so tests can see whether
        // the store kept them.
        exec(QStringLiteral("insert into trades (namad, intDate, date_per, first_price, max_price, min_price, last_deal_price, "
                            "closing_price, topen, thigh, tlow, tclose, haghighi_net, PE) values (:namad, :intDate, :date_per, "
                            ":first, :max, :min, :last, :close, :topen, :thigh, :tlow, :tclose, :hn, :pe)"),
             {{QStringLiteral("namad"), symbol},
              {QStringLiteral("intDate"), dayNumberBack(daysBack)},
              {QStringLiteral("date_per"), persianDaysBack(daysBack)},
              {QStringLiteral("first"), first},
              {QStringLiteral("max"), max},
              {QStringLiteral("min"), min},
              {QStringLiteral("last"), first.isNull() ? QVariant() : QVariant(first.toLongLong() + 1)},
              {QStringLiteral("close"), close},
              {QStringLiteral("topen"), topen},
              {QStringLiteral("thigh"), thigh},
              {QStringLiteral("tlow"), tlow},
              {QStringLiteral("tclose"), tclose},
              {QStringLiteral("hn"), qint64(4000 + daysBack)},
              {QStringLiteral("pe"), QStringLiteral("7.5")}});
    }

    static void seed()
    {
        // A null QVariant, bound as NULL for the missing closing price.
        const QVariant null;
        // Periods: complete days at these distances from today.
        for (int back : {3, 7, 10, 40, 100, 200, 300, 400})
            trade(kPeriods, back, 1000 + back, 1100 + back, 900 + back, 1050 + back, "500", "550", "450", "525");
        // Price kinds: days with a missing close of one kind or the other.
        trade(kKinds, 6, 100, 120, 90, 110, "50", "60", "45", "55");
        // With the real kind this day is dropped for lack of a close; the adjusted kind keeps it.
        trade(kKinds, 5, 101, 121, 91, null, "50.5", "60.5", "45.5", "55.5");   // no closing price
        // The adjusted chart drops day 4 and day 3 below, while the real chart keeps both.
        trade(kKinds, 4, 102, 122, 92, 112, "51", "61", "46", "");              // adjusted close empty
        trade(kKinds, 3, 103, 123, 93, 113, null, null, null, null);            // no adjusted prices
        trade(kKinds, 2, 104, 124, 94, 114, "52", "62", "47", "57.25");
        trade(kKinds, 1, 105, 125, 95, 115, "52.5", "62.5", "47.5", "57.75");
        // Today's row before the store: the columns the store must keep.
        trade(kStore, 0, 1, 2, 1, 5000, "4800", "4950", "4700", "4900");
        // Yesterday's first price of 4000 is checked afterwards to show that the store touched
        // only today's row.
        trade(kStore, 1, 4000, 4100, 3900, 4050, "3900", "4000", "3800", "3950");
        // First 7 and max 8 are what the refused cases expect to find unchanged.
        trade(kRefused, 0, 7, 8, 6, 7700, "7600", "7800", "7500", "7650");
        // An adjusted price that is no number: the adjusted chart cannot be built.
        trade(kBroken, 2, 10, 12, 9, 11, "x", "12", "9", "11");
    }

    QList<ChartPoint> points(const TchartViewerFrm &w) { return w.drawnPoints(); }

    // Matches a substring in any recorded message, whatever its kind.
    bool messageContains(const QString &part) const
    {
        for (const Message &m : m_messages) {
            if (m.text.contains(part))
                return true;
        }
        return false;
    }

    qdata::ResultSet todayRow(const QString &symbol, int daysBack = 0)
    {
        // Callers read the columns by position: 0 first, 1 last deal, 2 min, 3 max, 4 date_per, 5
        // closing, 6 tclose, 7 topen, 8 haghighi_net, 9 PE; min comes before max.
        return query(QStringLiteral("select first_price, last_deal_price, min_price, max_price, date_per, closing_price, "
                                    "tclose, topen, haghighi_net, PE from trades where namad=:n and intDate=:d"),
                     {{QStringLiteral("n"), symbol}, {QStringLiteral("d"), dayNumberBack(daysBack)}});
    }

    static inline const QString kPeriods = QStringLiteral("آزمون");
    static inline const QString kKinds = QStringLiteral("کالا");
    static inline const QString kStore = QStringLiteral("فولاد");
    static inline const QString kRefused = QStringLiteral("شستا");
    static inline const QString kBroken = QStringLiteral("خراب");

    // Inline statics need no out-of-class definition and live until TearDownTestSuite resets them.
    static inline std::unique_ptr<qmysql::Connection> s_db;
    static inline std::unique_ptr<ServerProcess> s_server;
    static inline std::unique_ptr<httplib::Server> s_http;
    static inline std::thread s_httpThread;
    static inline int s_httpPort = 0;
    static inline std::unique_ptr<QTemporaryDir> s_home;

    // Replaced by each call to setTime, and released in TearDown.
    std::unique_ptr<SntpResponder> m_sntp;
    QList<Message> m_messages;
    int m_ends = 0;
};

void expectPoints(const QList<ChartPoint> &actual, const QList<ChartPoint> &expected, const std::string &what)
{
    // A size mismatch ends only this helper; the fields are compared exactly, with the labels as
    // text.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (qsizetype i = 0; i < actual.size(); ++i) {
        EXPECT_DOUBLE_EQ(actual[i].open, expected[i].open) << what << " point " << i;
        EXPECT_DOUBLE_EQ(actual[i].high, expected[i].high) << what << " point " << i;
        EXPECT_DOUBLE_EQ(actual[i].low, expected[i].low) << what << " point " << i;
        EXPECT_DOUBLE_EQ(actual[i].close, expected[i].close) << what << " point " << i;
        EXPECT_EQ(actual[i].label, expected[i].label) << what << " point " << i;
    }
}

QString label(int daysBack)
{
    // Drops the first two digits of the year, leaving yy/MM/dd as the chart labels show it.
    return persianDaysBack(daysBack).mid(2);
}

} // namespace

TEST_F(ViewerE2E, BothPriceKindsOldestFirstWithoutDaysLackingTheirClose)
{
    struct Case
    {
        const char *kind;
        QList<ChartPoint> expected;
    };
    // Real points skip day 5, which has no close; adjusted points skip day 4 (empty tclose) and
    // day 3 (no adjusted prices); both lists run oldest first.
    const Case cases[] = {
        {"real",
         {{100, 120, 90, 110, label(6)}, {102, 122, 92, 112, label(4)}, {103, 123, 93, 113, label(3)},
          {104, 124, 94, 114, label(2)}, {105, 125, 95, 115, label(1)}}},
        {"",
         {{50, 60, 45, 55, label(6)}, {50.5, 60.5, 45.5, 55.5, label(5)}, {52, 62, 47, 57.25, label(2)},
          {52.5, 62.5, 47.5, 57.75, label(1)}}},
    };
    for (const Case &c : cases) {
        TchartViewerFrm w(ViewerArguments::parse(args(kKinds, QStringLiteral("30"), QStringLiteral("no_url"), false,
                                                      QLatin1String(c.kind))),
                          false);
        w.FormShow();
        EXPECT_EQ(m_ends, 0) << c.kind;
        EXPECT_TRUE(m_messages.isEmpty()) << c.kind << ": " << (m_messages.isEmpty() ? "" : m_messages[0].text.toStdString());
        // The real kind selects index 0; the empty kind selects the adjusted list at index 1.
        EXPECT_EQ(w.ComboBox2->currentIndex(), *c.kind ? 0 : 1);
        EXPECT_EQ(w.chartKind(), ChartKind::Candlestick);
        expectPoints(points(w), c.expected, std::string("candlestick ") + c.kind);
        // Offline, no page is fetched, so today's figures box stays hidden.
        EXPECT_TRUE(w.GroupBox2->isHidden()) << "offline: no figures of today";

        // The other kind from the same rows.
        w.RadioButton6->setChecked(true);
        // Checking RadioButton6 redraws the same rows as OHLC bars, so the expected points are
        // unchanged.
        EXPECT_EQ(w.chartKind(), ChartKind::Ohlc);
        expectPoints(points(w), c.expected, std::string("ohlc ") + c.kind);
    }
}

TEST_F(ViewerE2E, ThePeriodArgumentChoosesTheDaysDrawn)
{
    // Rows lie 3, 7, 10, 40, 100, 200, 300 and 400 days back; a period draws
    // the days strictly after its start.
    struct Case { const char *period; int index; QList<int> daysBack; };
    // Each period maps to a list index; "45" and "" are no list entries and fall back to index 4,
    // the 360-day period, which still leaves out the row 400 days back.
    const Case cases[] = {
        {"7", 0, {3}},
        {"30", 1, {10, 7, 3}},
        {"90", 2, {40, 10, 7, 3}},
        {"180", 3, {100, 40, 10, 7, 3}},
        {"360", 4, {300, 200, 100, 40, 10, 7, 3}},
        {"45", 4, {300, 200, 100, 40, 10, 7, 3}},
        {"", 4, {300, 200, 100, 40, 10, 7, 3}},
    };
    for (const Case &c : cases) {
        TchartViewerFrm w(ViewerArguments::parse(args(kPeriods, QLatin1String(c.period), QStringLiteral("no_url"), false)), false);
        w.FormShow();
        EXPECT_EQ(w.ComboBox1->currentIndex(), c.index) << c.period;
        QList<ChartPoint> expected;
        for (int back : c.daysBack)
            expected.append({double(1000 + back), double(1100 + back), double(900 + back), double(1050 + back), label(back)});
        expectPoints(points(w), expected, std::string("period ") + c.period);
    }
}

TEST_F(ViewerE2E, OnlineStoresTodaysFourPricesAndKeepsTheRestOfTheRow)
{
    TchartViewerFrm w(ViewerArguments::parse(args(kStore, QStringLiteral("7"), pageUrl("/page"), true)), false);
    w.FormShow();
    // The streamed text is evaluated only when the assertion fails, so m_messages[0] is read only
    // when a message exists.
    ASSERT_TRUE(m_messages.isEmpty()) << m_messages[0].text.toStdString();
    EXPECT_EQ(m_ends, 0);
    EXPECT_FALSE(w.GroupBox2->isHidden());
    // The labels are Label7 max, Label8 min, Label9 first and Label10 last, with the separators
    // removed from the page's figures.
    EXPECT_EQ(w.Label7->text(), QStringLiteral("12600"));
    EXPECT_EQ(w.Label8->text(), QStringLiteral("11950"));
    EXPECT_EQ(w.Label9->text(), QStringLiteral("12100"));
    EXPECT_EQ(w.Label10->text(), QStringLiteral("12500"));

    const qdata::ResultSet rs = todayRow(kStore);
    ASSERT_EQ(rs.rows.size(), 1);
    const QList<QVariant> &r = rs.rows[0];
    EXPECT_EQ(r[0].toLongLong(), 12100);
    EXPECT_EQ(r[1].toLongLong(), 12500);
    EXPECT_EQ(r[2].toLongLong(), 11950);
    EXPECT_EQ(r[3].toLongLong(), 12600);
    EXPECT_EQ(r[4].toString(), persianDaysBack(0));
    // What the store does not write keeps its value.
    EXPECT_EQ(r[5].toLongLong(), 5000);
    EXPECT_EQ(r[6].toString(), QStringLiteral("4900"));
    EXPECT_EQ(r[7].toString(), QStringLiteral("4800"));
    EXPECT_EQ(r[8].toLongLong(), 4000);
    EXPECT_EQ(r[9].toString(), QStringLiteral("7.5"));
    // Yesterday's row is untouched, and today's chart shows today's figures.
    EXPECT_EQ(todayRow(kStore, 1).rows.value(0).value(0).toLongLong(), 4000);
    const QList<ChartPoint> drawn = points(w);
    // A 7-day period holds yesterday's row and today's; today's close is the kept closing price of
    // 5000, not the page's last deal.
    ASSERT_EQ(drawn.size(), 2);
    EXPECT_DOUBLE_EQ(drawn.last().open, 12100);
    EXPECT_DOUBLE_EQ(drawn.last().high, 12600);
    EXPECT_DOUBLE_EQ(drawn.last().close, 5000);
    EXPECT_EQ(drawn.last().label, label(0));
}

TEST_F(ViewerE2E, FiguresWithSeveralThousandsSeparatorsAreStoredWhole)
{
    // Not seeded, so the store inserts a new row instead of updating one.
    const QString symbol = QStringLiteral("میلیون");
    TchartViewerFrm w(ViewerArguments::parse(args(symbol, QStringLiteral("7"), pageUrl("/millions"), true)), false);
    w.FormShow();
    ASSERT_TRUE(m_messages.isEmpty()) << m_messages[0].text.toStdString();
    EXPECT_EQ(w.Label10->text(), QStringLiteral("1234567"));
    const qdata::ResultSet rs = todayRow(symbol);
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toLongLong(), 1230000);
    EXPECT_EQ(rs.rows[0][1].toLongLong(), 1234567);
    EXPECT_EQ(rs.rows[0][2].toLongLong(), 1200100);
    EXPECT_EQ(rs.rows[0][3].toLongLong(), 1250000);
    // Only the seven columns are written, so the new row's closing price stays NULL.
    EXPECT_TRUE(rs.rows[0][5].isNull()) << "a new row has no closing price";
}

TEST_F(ViewerE2E, RefusedStoresWriteNothingAndTheProgramGoesOn)
{
    struct Case
    {
        const char *what;
        const char *page;
        qint64 timeUnixMs;   // -1: now; 0: the time server does not answer
        const char *message;
    };
    // A network time of one day back, so the viewer sees a date that is not today's.
    const qint64 yesterday = QDateTime::currentDateTime().addDays(-1).toMSecsSinceEpoch();
    const Case cases[] = {
        {"page without markers", "/maintenance", -1, "PriceFirst"},
        {"page missing", "/gone", -1, "404"},
        {"network time of yesterday", "/page", yesterday, "not today's"},
        {"no network time", "/page", 0, "network time server did not answer"},
    };
    for (const Case &c : cases) {
        m_messages.clear();
        // A responder that never answers would otherwise cost the full 2000 ms; the timeout is
        // restored at the end of the loop.
        if (c.timeUnixMs == 0)
            SysFuncs::setTimeServerTimeoutMs(300);
        setTime(c.timeUnixMs < 0 ? QDateTime::currentMSecsSinceEpoch() : c.timeUnixMs);
        // The count is taken before each case so the check after it proves no row was added.
        const QString before = QStringLiteral("%1").arg(query(QStringLiteral("select count(*) from trades where namad=:n"),
                                                               {{QStringLiteral("n"), kRefused}}).rows[0][0].toLongLong());
        TchartViewerFrm w(ViewerArguments::parse(args(kRefused, QStringLiteral("30"), pageUrl(c.page), true)), false);
        w.FormShow();
        // Exactly one error box is expected; a refusal is not fatal, so the window stays and keeps
        // refreshing.
        ASSERT_EQ(m_messages.size(), 1) << c.what;
        EXPECT_EQ(m_messages[0].kind, qui::MessageKind::Error) << c.what;
        EXPECT_TRUE(m_messages[0].text.contains(QLatin1String(c.message))) << c.what << ": " << m_messages[0].text.toStdString();
        EXPECT_EQ(m_ends, 0) << c.what;
        EXPECT_TRUE(w.Timer1->isActive()) << c.what << ": the refresh goes on";
        // No wait popup is left open after the error.
        EXPECT_EQ(qui::activeHandle(), nullptr) << c.what << ": the wait popup is gone";
        const qdata::ResultSet rs = todayRow(kRefused);
        ASSERT_EQ(rs.rows.size(), 1) << c.what;
        // The seeded first 7 and max 8 show that the row was left unchanged.
        EXPECT_EQ(rs.rows[0][0].toLongLong(), 7) << c.what;
        EXPECT_EQ(rs.rows[0][3].toLongLong(), 8) << c.what;
        EXPECT_EQ(QStringLiteral("%1").arg(query(QStringLiteral("select count(*) from trades where namad=:n"),
                                                 {{QStringLiteral("n"), kRefused}}).rows[0][0].toLongLong()),
                  before)
            << c.what;
        SysFuncs::setTimeServerTimeoutMs(2000);
    }
}

TEST_F(ViewerE2E, ANetworkTimeJustAfterMidnightDatesTheRowWithTheNewDay)
{
    // Five minutes after today's midnight in Tehran, when the UTC date is still yesterday's.
    const QDateTime justAfter(QDate::currentDate(), QTime(0, 5));
    // In Tehran, 00:05 local time is still the previous UTC day, so a date taken from UTC would be
    // yesterday's.
    ASSERT_NE(justAfter.toUTC().date(), justAfter.date()) << "the case needs a zone ahead of UTC";
    setTime(justAfter.toMSecsSinceEpoch());
    const QString symbol = QStringLiteral("نیمه‌شب");
    TchartViewerFrm w(ViewerArguments::parse(args(symbol, QStringLiteral("7"), pageUrl("/page"), true)), false);
    w.FormShow();
    ASSERT_TRUE(m_messages.isEmpty()) << m_messages[0].text.toStdString();
    // The stored date comes from the network time read in local time, giving today's Persian date.
    EXPECT_EQ(GerToPersian(w.internetTime), persian(QDate::currentDate()));
    const qdata::ResultSet rs = query(QStringLiteral("select date_per, intDate from trades where namad=:n"),
                                      {{QStringLiteral("n"), symbol}});
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), persian(QDate::currentDate()));
    EXPECT_EQ(rs.rows[0][1].toLongLong(), PersianToInt(persian(QDate::currentDate())));
}

TEST_F(ViewerE2E, AFailedRefreshKeepsTheChartAndTheNextOneTriesAgain)
{
    TchartViewerFrm w(ViewerArguments::parse(args(kPeriods, QStringLiteral("30"), QStringLiteral("no_url"), false)), false);
    w.FormShow();
    const QList<ChartPoint> before = points(w);
    // A 30-day period holds the rows 10, 7 and 3 days back.
    ASSERT_EQ(before.size(), 3);
    ASSERT_TRUE(w.StatusBar1->currentMessage().isEmpty());

    s_server->stop();
    // The timer's slot is called directly instead of waiting two minutes; two calls show that
    // repeated failures change nothing.
    w.Timer1Timer();
    w.Timer1Timer();
    expectPoints(points(w), before, "after the failed refreshes");
    EXPECT_TRUE(w.StatusBar1->currentMessage().startsWith(ViewerTexts::RefreshFailedPrefix))
        << w.StatusBar1->currentMessage().toStdString();
    // A failed refresh reports only on the status bar, without a message box and without ending
    // the program.
    EXPECT_TRUE(m_messages.isEmpty()) << "no box for a refresh";
    EXPECT_EQ(m_ends, 0);
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(qui::activeHandle(), nullptr);

    QString error;
    ASSERT_TRUE(s_server->start(&error)) << error.toStdString();
    // Once the server is back, the next refresh clears the status bar message and draws the same
    // points.
    w.Timer1Timer();
    EXPECT_TRUE(w.StatusBar1->currentMessage().isEmpty()) << w.StatusBar1->currentMessage().toStdString();
    expectPoints(points(w), before, "after the server came back");
}

TEST_F(ViewerE2E, ClosingTheWindowStopsTheRefresh)
{
    TchartViewerFrm w(ViewerArguments::parse(args(kPeriods, QStringLiteral("30"), QStringLiteral("no_url"), false)), false);
    w.show();
    w.FormShow();
    ASSERT_TRUE(w.Timer1->isActive());
    // 120000 ms, a refresh every two minutes.
    EXPECT_EQ(w.Timer1->interval(), 120000);
    w.close(); // the close box and Alt+F4 arrive the same way
    EXPECT_FALSE(w.Timer1->isActive());
}

TEST_F(ViewerE2E, AListChangeWhoseBuildFailsKeepsTheChart)
{
    TchartViewerFrm w(ViewerArguments::parse(args(kBroken, QStringLiteral("30"), QStringLiteral("no_url"), false)), false);
    w.FormShow();
    const QList<ChartPoint> before = points(w);
    // kBroken has one row, 2 days back, whose adjusted open is "x".
    ASSERT_EQ(before.size(), 1);
    // Switching to the adjusted list makes the build fail, because that row's adjusted open is no
    // number.
    w.ComboBox2->setCurrentIndex(1); // adjusted: its open is no number
    expectPoints(points(w), before, "after the failed build");
    EXPECT_FALSE(w.StatusBar1->currentMessage().isEmpty());
    EXPECT_TRUE(m_messages.isEmpty());
    EXPECT_EQ(m_ends, 0);
}

TEST_F(ViewerE2E, FatalFailuresAtStartEndTheProgramWithTheirMessage)
{
    struct Case
    {
        const char *what;
        QStringList arguments;
        bool internet;
        qui::MessageKind kind;
        QString message;
    };
    const Case cases[] = {
        {"no server", args(kPeriods, QStringLiteral("30"), QStringLiteral("no_url"), false, QStringLiteral("real"),
                           QStringLiteral("127.0.0.9")),
         true, qui::MessageKind::Error, ViewerTexts::ServerFailed},
        {"no host", args(kPeriods, QStringLiteral("30"), QStringLiteral("no_url"), false, QStringLiteral("real"), QString()),
         true, qui::MessageKind::Error, ViewerTexts::ServerFailed},
        {"online without internet", args(kStore, QStringLiteral("7"), pageUrl("/page"), true), false,
         qui::MessageKind::Plain, ViewerTexts::NoInternet},
        // One year is the list's own choice, so the price kind's change builds first.
        {"first build fails", args(kBroken, QStringLiteral("360"), QStringLiteral("no_url"), false, QString()), true,
         qui::MessageKind::Error, ViewerTexts::BuildFailed},
    };
    for (const Case &c : cases) {
        m_messages.clear();
        m_ends = 0;
        // Set for each case; SetUp turns it back to true for the next test.
        qsys::setConnectedOverride(c.internet);
        TchartViewerFrm w(ViewerArguments::parse(c.arguments), false);
        w.FormShow();
        ASSERT_EQ(m_messages.size(), 1) << c.what;
        EXPECT_EQ(m_messages[0].kind, c.kind) << c.what;
        EXPECT_EQ(m_messages[0].text, c.message) << c.what;
        // Each fatal case calls the end handler once, stops the refresh timer and closes any wait
        // popup.
        EXPECT_EQ(m_ends, 1) << c.what;
        EXPECT_TRUE(w.ending()) << c.what;
        EXPECT_FALSE(w.Timer1->isActive()) << c.what;
        EXPECT_EQ(qui::activeHandle(), nullptr) << c.what;
    }
}

TEST_F(ViewerE2E, AClickShowsThePointsFourValues)
{
    TchartViewerFrm w(ViewerArguments::parse(args(kKinds, QStringLiteral("30"), QStringLiteral("no_url"), false)), false);
    // A shown window of fixed size gives the chart a real layout, so positions can be clicked.
    w.resize(1200, 800);
    w.show();
    w.FormShow();
    ASSERT_EQ(points(w).size(), 5);
    // CRLF line breaks inside the message; the values are day 4's: max 122, min 92, open 102,
    // close 112.
    const QString expected = QStringLiteral("%1 Point at %2 with value:\r\nMax=  122\r\nMin=  92\r\nOpen= 102\r\nClose=112");

    QCandlestickSeries *candles = w.candleSerie();
    ASSERT_NE(candles, nullptr);
    // Set 1 is the second-oldest candle, day 4, because day 5 has no close and is skipped.
    Q_EMIT candles->clicked(candles->sets().at(1));
    ASSERT_EQ(m_messages.size(), 1);
    EXPECT_EQ(m_messages[0].text, expected.arg(QStringLiteral("CandleStick"), label(4)));

    // The same day on the OHLC bars, clicked where the bar is drawn.
    w.RadioButton6->setChecked(true);
    ASSERT_NE(w.ohlcSerie(), nullptr);
    // Switching kinds removes the candlestick series and draws an OHLC series in its place.
    EXPECT_EQ(w.candleSerie(), nullptr);
    // Lets the chart finish its layout before the position of a point is read.
    QApplication::processEvents();
    const QPointF at = w.OhlcView->pointPosition(w.ohlcSerie(), 1);
    // The click lands two pixels below the point's drawn position.
    QTest::mouseClick(w.OhlcView->viewport(), Qt::LeftButton, {}, at.toPoint() + QPoint(0, 2));
    ASSERT_EQ(m_messages.size(), 2);
    EXPECT_EQ(m_messages[1].text, expected.arg(QStringLiteral("OHLC"), label(4)));
}

TEST_F(ViewerE2E, OhlcBarsCarryAMarkerAtEachDayAndTheLegendTheHigh)
{
    TchartViewerFrm w(ViewerArguments::parse(args(kKinds, QStringLiteral("30"), QStringLiteral("no_url"), false)), false);
    w.FormShow();
    w.RadioButton6->setChecked(true);
    QScatterSeries *markers = ViewerChart::ohlcMarkers(w.OhlcView);
    ASSERT_NE(markers, nullptr);
    const QList<ChartPoint> drawn = points(w);
    ASSERT_EQ(markers->count(), drawn.size());
    for (int i = 0; i < markers->count(); ++i) {
        // Each marker sits at its day's index on x and at that day's close on y.
        EXPECT_EQ(markers->at(i).x(), double(i));
        EXPECT_DOUBLE_EQ(markers->at(i).y(), drawn[i].close);
    }
    // The legend: the serie's text and the newest day's high in the money format.
    EXPECT_TRUE(w.ohlcSerie()->legendText().startsWith(QStringLiteral("OHLC: ")));
    // 125 is the newest day's high, from the row one day back.
    EXPECT_TRUE(w.ohlcSerie()->legendText().contains(QStringLiteral("125")));
}

TEST_F(ViewerE2E, TheLocalPathDrawsAndStoresOnTheLocalDatabase)
{
    // A symbol that only the local database has, with today's row carrying a
    // closing price the store must keep.
    const qmysql::ConnectParams local = qit::PrivateDb::instance().server(QStringLiteral("vuduvavu"));
    qmysql::Connection ldb;
    qmysql::Error e;
    ASSERT_TRUE(ldb.open(local, &e)) << e.message.toStdString();
    const QString symbol = QStringLiteral("محليب");
    // Rows at 0, 2, 3 and 30 days back; the 30-day row lies outside the 7-day period, and today's
    // row has a closing price of 5000 that must survive the store.
    for (int back : {0, 2, 3, 30}) {
        ASSERT_TRUE(ldb.execute(
            QStringLiteral("insert into trades (namad, intDate, date_per, first_price, max_price, min_price, "
                           "last_deal_price, closing_price) values (:n, :d, :p, :f, :h, :l, :c, :cl)"),
            {{QStringLiteral("n"), symbol}, {QStringLiteral("d"), dayNumberBack(back)},
             {QStringLiteral("p"), persianDaysBack(back)}, {QStringLiteral("f"), 100 + back},
             {QStringLiteral("h"), 120 + back}, {QStringLiteral("l"), 90 + back}, {QStringLiteral("c"), 110 + back},
             {QStringLiteral("cl"), 5000 + back}},
            nullptr, &e))
            << e.message.toStdString();
    }
    const QString passwordFile = s_home->filePath(QStringLiteral("local.password"));
    {
        QFile f(passwordFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        // The password lives in its own file, readable and writable by its owner only, which the
        // settings point to.
        f.write(local.password.toUtf8() + '\n');
    }
    {
        QFile ini(s_home->filePath(QStringLiteral("quarvel.ini")));
        ASSERT_TRUE(ini.open(QIODevice::Append));
        // Appended after the sections written by writeSettings, so the server and time settings
        // stay in place.
        ini.write(QStringLiteral("[Local]\nHost=%1\nPort=%2\nSocket=%3\nUser=%4\nDatabase=vuduvavu\nPasswordFile=%5\n")
                      .arg(local.host)
                      .arg(local.port)
                      .arg(local.socket, local.user, passwordFile)
                      .toUtf8());
    }
    Settings::setFile(s_home->filePath(QStringLiteral("quarvel.ini")));

    QStringList a = args(symbol, QStringLiteral("7"), pageUrl("/page"), true);
    // Index 5 is the connection kind; "Local" sends both the reads and the store to the local
    // database.
    a[5] = QStringLiteral("Local");
    TchartViewerFrm w(ViewerArguments::parse(a), false);
    w.FormShow();
    ASSERT_TRUE(m_messages.isEmpty()) << m_messages[0].text.toStdString();
    EXPECT_EQ(m_ends, 0);

    // Today's row: the seven columns written, the closing price kept.
    qdata::ResultSet rs;
    ASSERT_TRUE(ldb.query(QStringLiteral("select first_price, last_deal_price, min_price, max_price, date_per, "
                                         "closing_price from trades where namad=:n and intDate=:d"),
                          {{QStringLiteral("n"), symbol}, {QStringLiteral("d"), dayNumberBack(0)}}, &rs, &e));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toLongLong(), 12100);
    EXPECT_EQ(rs.rows[0][1].toLongLong(), 12500);
    EXPECT_EQ(rs.rows[0][2].toLongLong(), 11950);
    EXPECT_EQ(rs.rows[0][3].toLongLong(), 12600);
    EXPECT_EQ(rs.rows[0][4].toString(), persianDaysBack(0));
    // The seeded closing price of 5000 survives the store.
    EXPECT_EQ(rs.rows[0][5].toLongLong(), 5000);
    // The server's database never saw the symbol.
    EXPECT_TRUE(query(QStringLiteral("select namad from trades where namad=:n"), {{QStringLiteral("n"), symbol}})
                    .rows.isEmpty());

    // The week's days, oldest first, closed at the last deal price.
    expectPoints(points(w),
                 {{103, 123, 93, 113, label(3)}, {102, 122, 92, 112, label(2)}, {12100, 12600, 11950, 12500, label(0)}},
                 "local");

    // Rewrites the settings without the [Local] section, so later tests use the server again.
    writeSettings();
}
