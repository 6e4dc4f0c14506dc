/*
 * Generates a demo database as SQL sent to a sink. write() builds the Persian calendar and the
 * trading days, simulates market and industry returns, creates companies with their quarterly and
 * monthly reports, and then emits each table through a SqlWriter. All randomness comes from Rng
 * streams forked from the one seeded Rng by fixed numbers, so equal options give equal rows.
 * writeTrades() must run before the other company tables, because it stores each company's
 * last-day prices, ratios and share count on the Company records they read. With several parts,
 * part 0 writes the reference and company tables and the other parts write trade rows.
 */
#include "demodata.h"

#include "demonames.h"
#include "rng.h"

#include "common/errors.h"
#include "common/pdate.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace demodata {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The stored forms of yeh and kaf are the Arabic letters.
QString arabic(const QString &s)
{
    // Both sides of later comparisons go through this mapping, as in c.market == arabic(...), so
    // the Persian and Arabic letter forms never cause a mismatch.
    QString r = s;
    r.replace(QChar(0x06CC), QChar(0x064A));
    r.replace(QChar(0x06A9), QChar(0x0643));
    return r;
}

QString arabic(const char *utf8)
{
    return arabic(QString::fromUtf8(utf8));
}

QString pad2(int v)
{
    // Only single digits gain a zero, so 5 gives "05". Values of 100 or more are written as they
    // are.
    return v < 10 ? QStringLiteral("0%1").arg(v) : QString::number(v);
}

QString persianText(int y, int m, int d)
{
    return QStringLiteral("%1/%2/%3").arg(y).arg(pad2(m), pad2(d));
}

qint64 roundTo(double v, double step)
{
    // Rounds to the nearest multiple of step. roundTo(12345, 10): llround(1234.5) is 1235, giving
    // 12350.
    return qint64(std::llround(v / step) * step);
}

QString intText(double v)
{
    return QString::number(qint64(std::llround(v)));
}

QString fixedText(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

double growthPercent(double now, double before)
{
    // Dividing by |before| keeps the sign meaningful when the base is a loss. Going from -100 to
    // -50 is +50%, and from 100 to 50 is -50%.
    if (!std::isfinite(now) || !std::isfinite(before) || before == 0)
        return NaN;
    return (now - before) / std::fabs(before) * 100.0;
}

// Persian calendar over a span of days, by the system's own conversion rules.
struct Calendar
{
    struct Day
    {
        int y = 0, m = 0, d = 0;
        QByteArray text;   // "yyyy/mm/dd"
        qint64 number = 0; // PersianToInt(text)
        int weekday = 0;   // Qt: 1 Monday .. 7 Sunday
    };

    qint64 first = 0;
    std::vector<Day> days;
    QHash<int, qint64> byPersian; // y*10000+m*100+d -> day

    // Builds one Day for each serial day (days since 1899-12-30) from `from` to `to`. The y, m and
    // d fields are sliced on the assumption that GerToPersian returns "yyyy/mm/dd". byPersian maps
    // the key back to the serial day, so 1402/07/15 becomes key 14020715.
    void build(qint64 from, qint64 to)
    {
        first = from;
        days.resize(size_t(to - from + 1));
        const QDate origin(1899, 12, 30);
        for (qint64 g = from; g <= to; ++g) {
            Day &day = days[size_t(g - from)];
            const QString p = GerToPersian(double(g));
            day.text = p.toLatin1();
            day.y = p.mid(0, 4).toInt();
            day.m = p.mid(5, 2).toInt();
            day.d = p.mid(8, 2).toInt();
            day.number = PersianToInt(p);
            // Turns the serial day into a Gregorian date only to obtain its weekday.
            const QDate q = origin.addDays(g);
            day.weekday = q.dayOfWeek();
            byPersian.insert(day.y * 10000 + day.m * 100 + day.d, g);
        }
    }
    // No range check. contains() is the test, and callers rely on the span built in
    // setupCalendar().
    const Day &at(qint64 g) const { return days[size_t(g - first)]; }
    bool contains(qint64 g) const { return g >= first && g < first + qint64(days.size()); }
    // The day of a Persian date; a day past the month's end falls back to its last day.
    qint64 dayOf(int y, int m, int d) const
    {
        // Counts down from the requested day, so asking for day 31 of a 30-day month gives day 30.
        // Returns -1 when no day of that month lies in the span.
        for (int dd = d; dd >= 1; --dd) {
            auto it = byPersian.constFind(y * 10000 + m * 100 + dd);
            if (it != byPersian.constEnd())
                return *it;
        }
        return -1;
    }
    // Fixed holidays of the Persian calendar, and the weekend (Thursday, Friday).
    bool isTradingDay(qint64 g) const
    {
        const Day &day = at(g);
        // In Qt's numbering 4 is Thursday and 5 is Friday.
        if (day.weekday == 4 || day.weekday == 5)
            return false;
        const int md = day.m * 100 + day.d;
        // Each entry is month*100+day, so 1122 means month 11, day 22.
        static const int holidays[] = {101, 102, 103, 104, 112, 113, 314, 315, 1122, 1229, 1230};
        return std::find(std::begin(holidays), std::end(holidays), md) == std::end(holidays);
    }
};

int lastDayOfMonth(int m)
{
    // Months 1 to 6 have 31 days and 7 to 11 have 30. Month 12 is taken as 29, and dayOf() falls
    // back to an earlier day whenever the asked day is missing.
    return m <= 6 ? 31 : (m <= 11 ? 30 : 29);
}

// Calendar month and year of fiscal month k (1..12) of fiscal year fy, where the
// fiscal year is named by the calendar year in which it ends.
void fiscalToCalendar(int fy, int firstMonth, int k, int *cy, int *cm)
{
    // Example: firstMonth 4 and k 12 give idx 14, so cm is 3. startYear is fy-1 and cy is fy: a
    // fiscal year that starts in month 4 ends in month 3 of the next calendar year.
    const int idx = firstMonth - 1 + k - 1;   // months after the start of calendar year fy or fy-1
    *cm = idx % 12 + 1;
    const int startYear = firstMonth == 1 ? fy : fy - 1;
    *cy = startYear + idx / 12;
}

struct Quarter
{
    int year = 0, period = 0;
    double sales = 0;        // million rials
    double net = 0;          // million rials
    qint64 endDay = 0;       // day of the quarter's last day
    qint64 pubDay = 0;       // publication day
    bool published = false;  // published by the last day of the data
    bool missing = false;    // never published
    double ttm = NaN;
    double growth = NaN;     // net - net of the same quarter a year before
    double canslim = NaN;    // growth in percent
};

struct ProductMonth
{
    double prod = NaN, sold = NaN, price = NaN;      // monthly quantities, price in rials
    double amount = 0;                                // million rials
    double cumProd = NaN, cumSold = NaN, cumAmount = 0;
    double priceGrowth = NaN;                         // percent against the month before
};

struct Month
{
    int year = 0, month = 0;        // fiscal year and month 1..12
    qint64 endDay = 0, pubDay = 0;
    QString endText;
    std::vector<ProductMonth> products;
    double total = 0, cumTotal = 0, totalGrowth = NaN;
};

struct Product
{
    QString name, unit;
    double weight = 1;
    double price = 0;
};

struct Event
{
    int dayIndex;      // trading-day index from which the new price applies
    double factor;     // price after / price before
    double split;      // 1 + bonus share ratio
};

struct Company
{
    int index = 0;
    QString namad, name, code, tseCode, insCode, market2, market, board, typeText, shenavar;
    int industry = 0;
    CompanyKind kind = CompanyKind::Producing;
    int firstMonth = 1;        // 0: unknown to the server
    int calcFirstMonth = 1;    // the month the generator uses
    QString companyType;
    double margin = 0.2, level = 0, beta = 1, sigma = 0.02, peTarget = 8;
    double shares = 0, price0 = 0;
    bool hasNav = false;
    double pnav0 = 0;
    int listedFrom = 0;        // first trading-day index
    // noMonthly means no monthly reports at all. lateMonthly means monthly data only from today's
    // year. stopsQuarters means nothing ending in the last 400 days is published.
    bool noMonthly = false, lateMonthly = false, stopsQuarters = false;
    std::vector<Quarter> quarters;
    std::vector<Product> products;
    std::vector<Month> months;
    std::vector<Event> events;
    // Last trading day, for the snapshot and the companies row.
    qint64 lastClose = 0, prevClose = 0, lastFirst = 0, lastMax = 0, lastMin = 0, lastDeal = 0;
    qint64 lastVolume = 0, lastValue = 0, lastCount = 0, avgVolume20 = 0;
    qint64 lastHk = 0, lastHkT = 0, lastHf = 0, lastHfT = 0, lastOk = 0, lastOkT = 0, lastOf = 0, lastOfT = 0;
    double lastPe = NaN, lastPs = NaN, lastNav = NaN;
    bool tradedLastDay = false;
};

// Screening values of a company as of a day.
struct Screen
{
    // Up to five TTM values of published quarters, newest first. ttmCount tells how many slots are
    // filled.
    double ttm[5] = {NaN, NaN, NaN, NaN, NaN};
    int ttmCount = 0;
    double ttmDiff1 = NaN, ttmDiff2 = NaN;
    bool ttmTick = false, ttmPlus = false;
    double canslimPct[4] = {NaN, NaN, NaN, NaN};
    double canslimVal[4] = {NaN, NaN, NaN, NaN};
    int canslimCount = 0;
    bool canslimTick = false, canslimPlus = false;
    QString tadilTick;
    double tadilDiff = NaN;
    bool tadilPlus = false;
    // Slot n-1 holds the result for the products making up the first n*10 percent of the year's
    // sales.
    bool tadilPlusN[10] = {};
    bool rection = false;
    double rectionDiff = NaN;
    double maxPrdDiff = NaN;
};

} // namespace

struct DemoData::Impl
{
    Options opt;
    Summary summary;
    Rng rng{1};
    Calendar cal;
    qint64 today = 0;                // last day of the data
    std::vector<qint64> tradingDays; // days, oldest first
    std::vector<double> market;      // market return per trading day
    std::vector<std::vector<double>> industryRet;
    std::vector<Company> companies;
    std::vector<int> industryRank;   // 1 = best
    // First fiscal year of the monthly sales data. setupCalendar() sets it from today's Persian
    // year.
    int forushFirstYear = 1401;

    // Every other stream is forked from rng by a fixed number. This keeps each stream independent
    // of how much the others consume.
    explicit Impl(const Options &o) : opt(o), rng(o.seed) {}

    void setupCalendar();
    void makeMarket();
    void makeCompanies();
    void makeQuarters(Company &c, Rng &r);
    void makeMonthly(Company &c, Rng &r);
    Screen screen(const Company &c, qint64 asOf) const;

    void writeReference(SqlWriter &w);
    void writeCompanies(SqlWriter &w);
    void writeSeason(SqlWriter &w);
    void writeForush(SqlWriter &w);
    void writeTrades(SqlWriter &w);
    void writeShakhes(SqlWriter &w);
    void writeFinance(SqlWriter &w);
    void writeMajma(SqlWriter &w);
    void writeTessavar(SqlWriter &w);
    void writeHistory(SqlWriter &w);
    void writeCompanyView(SqlWriter &w);
    void writeAccounts(SqlWriter &w);

    const Quarter *latestQuarter(const Company &c, qint64 asOf) const;
    double ttmAsOf(const Company &c, qint64 asOf, double *sales) const;
    QString persian(qint64 day) const { return QString::fromLatin1(cal.at(day).text); }
    qint64 dayNumber(qint64 day) const { return cal.at(day).number; }
};

void DemoData::Impl::setupCalendar()
{
    // A positive opt.today is a serial day. Otherwise the current date is used, so the output
    // depends on the run date.
    today = opt.today > 0 ? opt.today : qint64(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    // Quarterly data from fiscal 1396 needs the calendar back to 1394.
    const qint64 from = qint64(QDate(1899, 12, 30).daysTo(QDate(2015, 3, 1)));
    // The calendar reaches at least 3000 days back and 400 ahead of today. Quarter ends beyond it
    // make dayOf() return -1, and those quarters are skipped.
    cal.build(std::min(from, today - 3000), today + 400);

    const bool full = opt.size == Size::Full;
    const int wanted = full ? 0 : 60;
    // Full size takes every trading day of about five years. Otherwise it takes the days of the
    // last 200 and keeps only the newest 60.
    const qint64 start = full ? today - 5 * 365 : today - 200;
    for (qint64 g = start; g <= today; ++g) {
        if (cal.isTradingDay(g))
            tradingDays.push_back(g);
    }
    if (wanted > 0 && int(tradingDays.size()) > wanted)
        tradingDays.erase(tradingDays.begin(), tradingDays.end() - wanted);
    const Calendar::Day &last = cal.at(today);
    // Monthly data starts four Persian years before today's year at full size, and two years
    // before otherwise.
    forushFirstYear = full ? last.y - 4 : last.y - 2;
}

void DemoData::Impl::makeMarket()
{
    Rng r = rng.fork(1);
    const size_t n = tradingDays.size();
    market.resize(n);
    // A market that gains about 35% a year, with a few calmer and wilder stretches.
    for (size_t i = 0; i < n; ++i) {
        // phase completes a cycle about every 565 trading days (2π·90). It shifts both the mean
        // and the spread of the daily log returns.
        const double phase = std::sin(double(i) / 90.0);
        market[i] = r.normal(0.0011 + 0.0012 * phase, 0.009 + 0.004 * std::fabs(phase));
    }
    industryRet.assign(size_t(IndustryCount), std::vector<double>(n));
    for (int k = 0; k < IndustryCount; ++k) {
        Rng ri = rng.fork(100 + quint64(k));
        // Each industry has its own stream and drift, forked by 100+k, so its returns do not
        // depend on the market draws.
        const double drift = ri.normal(0, 0.0004);
        for (size_t i = 0; i < n; ++i)
            industryRet[size_t(k)][i] = ri.normal(drift, 0.006);
    }
    // Industries ranked by their return over the whole span.
    std::vector<std::pair<double, int>> perf;
    for (int k = 0; k < IndustryCount; ++k) {
        double s = 0;
        for (double v : industryRet[size_t(k)])
            s += v;
        // Sums are negated so the best industry sorts first. Equal sums go to the lower index.
        perf.push_back({-s, k});
    }
    std::sort(perf.begin(), perf.end());
    industryRank.assign(size_t(IndustryCount), 0);
    for (int i = 0; i < IndustryCount; ++i)
        industryRank[size_t(perf[size_t(i)].second)] = i + 1;
}

void DemoData::Impl::makeCompanies()
{
    const int count = (opt.size == Size::Full ? 700 : 30) * std::max(1, opt.scale);
    Rng r = rng.fork(2);
    QSet<QString> symbols;
    QSet<QString> names;
    static const char *const latin = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QSet<QString> codes;

    for (int i = 0; i < count; ++i) {
        Company c;
        c.index = i;
        // Every industry gets companies; the small market takes one per industry first.
        c.industry = i < IndustryCount ? i : r.range(0, IndustryCount - 1);
        const IndustryDef &ind = Industries[c.industry];
        c.kind = ind.kind;
        // Draws a stem and a place until both the symbol and the name are unused. From the 22nd
        // try on, one more place picked by the attempt number is appended to get past repeated
        // collisions.
        for (int attempt = 0;; ++attempt) {
            const StemDef &stem = ind.stems[r.range(0, 5)];
            const PlaceDef &place = Places[r.range(0, PlaceCount - 1)];
            QString symbol = arabic(QString::fromUtf8(stem.abbrev) + QString::fromUtf8(place.letters));
            QString name = arabic(QString::fromUtf8(stem.word) + QLatin1Char(' ') + QString::fromUtf8(place.name));
            if (attempt > 20) {
                symbol += arabic(QString::fromUtf8(Places[attempt % PlaceCount].letters));
                name += QLatin1Char(' ') + arabic(QString::fromUtf8(Places[attempt % PlaceCount].name));
            }
            if (!symbols.contains(symbol) && !names.contains(name)) {
                symbols.insert(symbol);
                names.insert(name);
                c.namad = symbol;
                c.name = name;
                break;
            }
        }
        // Four random capital letters, drawn again until no earlier company has them.
        do {
            c.code.clear();
            for (int k = 0; k < 4; ++k)
                c.code += QLatin1Char(latin[r.range(0, 25)]);
        } while (codes.contains(c.code));
        codes.insert(c.code);

        const double m = r.uniform();
        // The market split is about 45% main exchange, 37% second exchange and 18% base market.
        // Each choice sets market, market2, board and the code prefix together.
        if (m < 0.45) {
            c.market = arabic("بورس");
            c.market2 = arabic(r.chance(0.6) ? "بورس - بازار اول" : "بورس - بازار دوم");
            c.board = arabic(c.market2.endsWith(arabic("اول")) ? "بازار اول (تابلوی اصلی) بورس" : "بازار دوم بورس");
            c.tseCode = QStringLiteral("IRO1%10001").arg(c.code);
        } else if (m < 0.82) {
            c.market = arabic("فرابورس");
            c.market2 = arabic(r.chance(0.5) ? "فرابورس - بازار اول" : "فرابورس - بازار دوم");
            c.board = arabic("بازار دوم فرابورس");
            c.tseCode = QStringLiteral("IRO3%10001").arg(c.code);
        } else {
            c.market = arabic("پایه");
            c.market2 = arabic("بازار پایه فرابورس");
            c.board = arabic("بازار پایه فرابورس");
            c.tseCode = QStringLiteral("IRO7%10001").arg(c.code);
        }
        // A few symbols have no exchange code on record.
        if (r.chance(0.03))
            c.tseCode = QString();
        // Always 17 decimal digits: 10^16 plus a value below 89999999999999999.
        c.insCode = QString::number(10000000000000000LL + qint64(r.next() % 89999999999999999ULL));

        switch (c.kind) {
        case CompanyKind::Producing:
            // One producing or service company in ten keeps the Persian letters of its type text.
            // Banks, insurers and investment companies get no type text, which is written as null
            // later.
            c.typeText = r.chance(0.1) ? QStringLiteral("تولیدی") : arabic("تولیدی");
            c.companyType = QStringLiteral("1");
            break;
        case CompanyKind::Service:
            c.typeText = r.chance(0.1) ? QStringLiteral("خدماتی") : arabic("خدماتی");
            c.companyType = QStringLiteral("2");
            break;
        case CompanyKind::Bank:
            c.companyType = QStringLiteral("3");
            break;
        case CompanyKind::Insurance:
            c.companyType = QStringLiteral("4");
            break;
        case CompanyKind::Investment:
            c.companyType = QStringLiteral("5");
            break;
        }
        const double fm = r.uniform();
        // calcFirstMonth is 1 for about 78% of companies, otherwise 4, 7 or 10. About 2% then
        // publish firstMonth 0, meaning unknown, while generation still uses calcFirstMonth.
        c.calcFirstMonth = fm < 0.78 ? 1 : fm < 0.86 ? 4 : fm < 0.94 ? 7 : 10;
        c.firstMonth = r.chance(0.02) ? 0 : c.calcFirstMonth;
        c.margin = r.uniform(0.08, 0.35);
        c.level = std::pow(10.0, r.uniform(3.2, 6.6));
        c.beta = r.uniform(0.6, 1.4);
        c.sigma = r.uniform(0.012, 0.024);
        // Starting price between 1000 and about 50000, rounded to tens.
        c.price0 = double(roundTo(std::pow(10.0, r.uniform(3.0, 4.7)), 10));
        c.peTarget = r.uniform(4, 13);
        c.shenavar = fixedText(r.uniform(5, 60), 0);
        c.hasNav = c.kind == CompanyKind::Investment || r.chance(0.15);
        c.pnav0 = r.uniform(55, 120);
        c.noMonthly = (c.kind == CompanyKind::Producing || c.kind == CompanyKind::Service) && r.chance(0.04);
        c.lateMonthly = !c.noMonthly && r.chance(0.03);
        c.stopsQuarters = r.chance(0.03);
        // 8% of companies are listed later, from a trading-day index in the first half. They have
        // no trade rows before that day.
        c.listedFrom = r.chance(0.08) ? r.range(0, int(tradingDays.size()) / 2) : 0;

        // The per-company stream, forked by 1000+i, drives products, quarters and months. The
        // shared stream r only draws names, codes and parameters.
        Rng rc = rng.fork(1000 + quint64(i));
        if (c.kind == CompanyKind::Producing || c.kind == CompanyKind::Service) {
            std::vector<int> pool;
            for (int k = 0; k < 6; ++k) {
                if (ind.products[k].name)
                    pool.push_back(k);
            }
            // Two to five products (two or three for service firms), capped by what the industry
            // defines. A partial Fisher–Yates shuffle picks distinct ones, and the first pick gets
            // double weight.
            const int want = std::min<int>(int(pool.size()), rc.range(2, c.kind == CompanyKind::Service ? 3 : 5));
            for (int k = 0; k < want; ++k) {
                const int pick = rc.range(k, int(pool.size()) - 1);
                std::swap(pool[size_t(k)], pool[size_t(pick)]);
                const ProductDef &pd = ind.products[pool[size_t(k)]];
                Product p;
                p.name = arabic(pd.name);
                p.unit = arabic(pd.unit);
                p.weight = rc.uniform(0.3, 1.0) * (k == 0 ? 2.0 : 1.0);
                // A product without a price range stays unpriced, so its months carry amounts but
                // no quantities or prices.
                p.price = pd.priceHi > 0 ? rc.uniform(pd.priceLo, pd.priceHi) : 0;
                c.products.push_back(p);
            }
        }
        makeQuarters(c, rc);
        // Shares such that the first trading day's price is about peTarget times the
        // profit per share of the last four quarters.
        double firstTtm = ttmAsOf(c, tradingDays.front(), nullptr);
        if (!std::isfinite(firstTtm) || firstTtm <= 0)
            firstTtm = c.level * 4;
        // Example: first TTM 4000 (million rials), peTarget 8 and price0 10000 give 3.2e6 shares.
        // That rounds to 3e6 and is then raised to the 1e7 floor.
        c.shares = std::max(1e7, double(roundTo(firstTtm * 1e6 * c.peTarget / c.price0, 1e6)));
        // Monthly reports need products, so banks, insurers and investment companies have none.
        // The noMonthly producers and service firms are skipped too.
        if (!c.products.empty() && !c.noMonthly)
            makeMonthly(c, rc);
        companies.push_back(std::move(c));
    }
}

void DemoData::Impl::makeQuarters(Company &c, Rng &r)
{
    // Quarters run through the fiscal year after today's, so future quarters exist but stay
    // unpublished.
    const int lastYear = cal.at(today).y + 1;
    // 82% of companies report from fiscal 1396, and the rest from a year between 1397 and 1400.
    const int startYear = r.chance(0.82) ? 1396 : r.range(1397, 1400);
    double level = c.level;
    const double drift = r.normal(0.085, 0.035);
    // Four seasonal factors are normalised to average exactly 1, so seasonality reshapes a year
    // without changing its total level.
    double season[4];
    double sum = 0;
    for (double &s : season) {
        s = r.uniform(0.8, 1.2);
        sum += s;
    }
    for (double &s : season)
        s *= 4 / sum;
    const bool lossMaker = r.chance(0.05);
    // With 5% chance, the quarter at one position from 4 to 20 is never published, and the TTM and
    // growth values that need it stay NaN.
    const int missingIndex = r.chance(0.05) ? r.range(4, 20) : -1;

    for (int fy = startYear; fy <= lastYear; ++fy) {
        for (int q = 1; q <= 4; ++q) {
            Quarter qt;
            qt.year = fy;
            qt.period = q;
            int cy = 0, cm = 0;
            fiscalToCalendar(fy, c.calcFirstMonth, q * 3, &cy, &cm);
            qt.endDay = cal.dayOf(cy, cm, lastDayOfMonth(cm));
            if (qt.endDay < 0)
                continue;
            // Fourth-quarter reports come out 55 to 90 days after the quarter's end, and the
            // others 25 to 55 days after.
            qt.pubDay = qt.endDay + (q == 4 ? r.range(55, 90) : r.range(25, 55));
            level *= std::exp(r.normal(drift, 0.06));
            // Sales are level over margin, so net profit comes out near level times the season
            // factor.
            qt.sales = level * season[q - 1] / c.margin * (1 + r.normal(0, 0.04));
            double margin = c.margin * (1 + r.normal(0, 0.12));
            // A quarter is a loss with probability 45% for loss makers and 5% for others. The loss
            // uses a negative margin of 5% to 60% of the usual one.
            if (lossMaker ? r.chance(0.45) : r.chance(0.05))
                margin = -c.margin * r.uniform(0.05, 0.6);
            qt.net = std::round(qt.sales * margin);
            qt.sales = std::round(qt.sales);
            qt.missing = int(c.quarters.size()) == missingIndex;
            qt.published = !qt.missing && qt.pubDay <= today;
            // Companies that stop reporting leave every quarter ending in the last 400 days
            // unpublished.
            if (c.stopsQuarters && qt.endDay > today - 400)
                qt.published = false;
            c.quarters.push_back(qt);
        }
    }
    // TTM over four consecutive quarters, growth over the same quarter a year before;
    // a missing report leaves gaps.
    for (size_t i = 0; i < c.quarters.size(); ++i) {
        Quarter &q = c.quarters[i];
        // TTM needs the four quarters ending here, none of them missing. Growth compares with the
        // quarter four positions back.
        if (i >= 3) {
            bool ok = true;
            double s = 0;
            for (size_t k = i - 3; k <= i; ++k) {
                ok = ok && !c.quarters[k].missing;
                s += c.quarters[k].net;
            }
            if (ok && !q.missing)
                q.ttm = s;
        }
        if (i >= 4 && !c.quarters[i - 4].missing && !q.missing) {
            q.growth = q.net - c.quarters[i - 4].net;
            const double pct = growthPercent(q.net, c.quarters[i - 4].net);
            if (std::isfinite(pct))
                q.canslim = std::round(pct);
        }
    }
}

void DemoData::Impl::makeMonthly(Company &c, Rng &r)
{
    // lateMonthly companies start at today's Persian year, so they lack the previous year's months
    // that the tadil checks compare against.
    const int firstYear = c.lateMonthly ? cal.at(today).y : forushFirstYear;
    const int lastYear = cal.at(today).y + 1;
    std::vector<double> weights;
    for (const Product &p : c.products)
        weights.push_back(p.weight);
    std::vector<double> prices;
    for (const Product &p : c.products)
        prices.push_back(p.price);

    for (int fy = firstYear; fy <= lastYear; ++fy) {
        // The cumulative sums restart with each fiscal year.
        std::vector<double> cumProd(c.products.size(), 0), cumSold(c.products.size(), 0),
            cumAmount(c.products.size(), 0);
        double cumTotal = 0;
        for (int k = 1; k <= 12; ++k) {
            int cy = 0, cm = 0;
            fiscalToCalendar(fy, c.calcFirstMonth, k, &cy, &cm);
            Month mo;
            mo.year = fy;
            mo.month = k;
            mo.endDay = cal.dayOf(cy, cm, lastDayOfMonth(cm));
            if (mo.endDay < 0)
                continue;
            mo.pubDay = mo.endDay + r.range(5, 14);
            // The first month not yet published ends this year's loop. The next year's months end
            // later still, so they stop at once too.
            if (mo.pubDay > today)
                break;
            mo.endText = persianText(cy, cm, lastDayOfMonth(cm));
            // The month's sales follow the quarter's sales of the season table.
            double quarterSales = 0;
            const int q = (k - 1) / 3 + 1;
            for (const Quarter &qt : c.quarters) {
                if (qt.year == fy && qt.period == q)
                    quarterSales = qt.sales;
            }
            // Without sales for that quarter, the company's base level over its margin is used.
            if (quarterSales <= 0)
                quarterSales = c.level / c.margin;
            mo.total = 0;
            double wsum = 0;
            // Weights drift each month and carry over to the next, so the product mix changes
            // slowly.
            for (double &w : weights) {
                w *= std::exp(r.normal(0, 0.08));
                wsum += w;
            }
            // The month is about a third of the quarter's sales with 12% noise. Product amounts
            // are rounded separately, so mo.total can differ slightly from monthTotal.
            const double monthTotal = std::round(quarterSales / 3 * std::exp(r.normal(0, 0.12)));
            for (size_t p = 0; p < c.products.size(); ++p) {
                ProductMonth pm;
                pm.amount = std::round(monthTotal * weights[p] / wsum);
                if (prices[p] > 0) {
                    const double before = prices[p];
                    // Prices rise about 2.5% a month in log terms. Units sold are the amount in
                    // rials over the price, and production is 90% to 112% of units sold.
                    prices[p] *= std::exp(r.normal(0.025, 0.05));
                    pm.price = std::round(prices[p]);
                    pm.priceGrowth = growthPercent(prices[p], before);
                    pm.sold = std::round(pm.amount * 1e6 / pm.price);
                    pm.prod = std::round(pm.sold * r.uniform(0.9, 1.12));
                    cumProd[p] += pm.prod;
                    cumSold[p] += pm.sold;
                    pm.cumProd = cumProd[p];
                    pm.cumSold = cumSold[p];
                }
                cumAmount[p] += pm.amount;
                pm.cumAmount = cumAmount[p];
                mo.total += pm.amount;
                mo.products.push_back(pm);
            }
            cumTotal += mo.total;
            mo.cumTotal = cumTotal;
            // Growth is measured against the previous generated month, which across a year
            // boundary is the last month of the year before.
            if (!c.months.empty())
                mo.totalGrowth = growthPercent(mo.total, c.months.back().total);
            c.months.push_back(std::move(mo));
        }
    }
}

const Quarter *DemoData::Impl::latestQuarter(const Company &c, qint64 asOf) const
{
    const Quarter *best = nullptr;
    // Quarters are in time order, so the last match is the newest report published by asOf.
    // Returns null when there is none.
    for (const Quarter &q : c.quarters) {
        if (q.published && q.pubDay <= asOf)
            best = &q;
    }
    return best;
}

double DemoData::Impl::ttmAsOf(const Company &c, qint64 asOf, double *sales) const
{
    double ttm = NaN;
    if (sales)
        *sales = NaN;
    // Keeps the last published quarter with a finite TTM. *sales sums the sales of that quarter
    // and the three before it only when three exist; otherwise it stays NaN.
    for (size_t i = 0; i < c.quarters.size(); ++i) {
        const Quarter &q = c.quarters[i];
        if (q.published && q.pubDay <= asOf && std::isfinite(q.ttm)) {
            ttm = q.ttm;
            if (sales && i >= 3) {
                double s = 0;
                for (size_t k = i - 3; k <= i; ++k)
                    s += c.quarters[k].sales;
                *sales = s;
            }
        }
    }
    return ttm;
}

Screen DemoData::Impl::screen(const Company &c, qint64 asOf) const
{
    Screen s;
    // The published quarters as of the day, newest first.
    std::vector<const Quarter *> pub;
    for (auto it = c.quarters.rbegin(); it != c.quarters.rend(); ++it) {
        if (it->published && it->pubDay <= asOf)
            pub.push_back(&*it);
    }
    // Collects up to five finite TTM values, newest first. Published quarters without a TTM are
    // passed over rather than ending the scan.
    for (const Quarter *q : pub) {
        if (s.ttmCount == 5)
            break;
        if (std::isfinite(q->ttm))
            s.ttm[s.ttmCount++] = q->ttm;
    }
    if (s.ttmCount >= 2)
        s.ttmDiff1 = growthPercent(s.ttm[0], s.ttm[1]);
    if (s.ttmCount >= 3)
        s.ttmDiff2 = growthPercent(s.ttm[1], s.ttm[2]);
    // Example: TTMs 120, 100, 90, 110. The tick holds because 120 is positive and above 100, and
    // plus holds because 120 beats every other collected value.
    s.ttmTick = s.ttmCount >= 2 && s.ttm[0] > s.ttm[1] && s.ttm[0] > 0;
    if (s.ttmCount >= 2) {
        s.ttmPlus = true;
        for (int k = 1; k < s.ttmCount; ++k)
            s.ttmPlus = s.ttmPlus && s.ttm[0] > s.ttm[k];
    }
    // The four newest published quarters fill the CANSLIM slots whatever their TTM. canslimCount
    // counts those with a finite percent.
    for (size_t k = 0; k < 4 && k < pub.size(); ++k) {
        s.canslimPct[k] = pub[k]->canslim;
        s.canslimVal[k] = pub[k]->growth;
        if (std::isfinite(pub[k]->canslim))
            ++s.canslimCount;
    }
    // The tick needs at least 25% growth and a non-negative absolute change in net profit.
    s.canslimTick = std::isfinite(s.canslimPct[0]) && s.canslimPct[0] >= 25 && s.canslimVal[0] >= 0;
    if (!pub.empty()) {
        // The newest quarter is the best of the last four.
        s.canslimPlus = true;
        for (size_t k = 1; k < 4 && k < pub.size(); ++k)
            s.canslimPlus = s.canslimPlus && pub[0]->net > pub[k]->net;
        // Plus needs four published quarters and the newest net profit strictly above each of the
        // other three.
        s.canslimPlus = s.canslimPlus && pub.size() >= 4;
    }

    // Adjustment capacity from the monthly sales.
    const bool judgeable = c.kind == CompanyKind::Producing || c.kind == CompanyKind::Service;
    const Month *latest = nullptr;
    for (const Month &m : c.months) {
        if (m.pubDay <= asOf)
            latest = &m;
    }
    const Quarter *lastQ = pub.empty() ? nullptr : pub.front();
    // The tadil_tick codes are checked in this order. -1: the kind is not judged. -2: the first
    // month is unknown. -3: there is no quarter, or the newest ended over 270 days before asOf.
    // -5: no monthly report exists by asOf. -4: the same month of the previous year is missing.
    if (!judgeable) {
        s.tadilTick = QStringLiteral("-1");
        return s;
    }
    if (c.firstMonth == 0) {
        s.tadilTick = QStringLiteral("-2");
        return s;
    }
    if (!lastQ || lastQ->endDay < asOf - 270) {
        s.tadilTick = QStringLiteral("-3");
        return s;
    }
    if (!latest) {
        s.tadilTick = QStringLiteral("-5");
        return s;
    }
    const Month *sameLastYear = nullptr;
    const Month *previous = nullptr;
    for (const Month &m : c.months) {
        if (m.year == latest->year - 1 && m.month == latest->month)
            sameLastYear = &m;
        // previous ends as the month just before latest in the vector, found by comparing
        // addresses inside c.months.
        if (&m < latest)
            previous = &m;
    }
    if (!sameLastYear) {
        s.tadilTick = QStringLiteral("-4");
        return s;
    }
    // Rounded to two decimals, so 31.456 gives 31.46. A NaN growth fails the comparison below and
    // gives tick "0".
    s.tadilDiff = std::round(growthPercent(latest->cumTotal, sameLastYear->cumTotal) * 100) / 100;
    s.tadilTick = s.tadilDiff >= 25 ? QStringLiteral("1") : QStringLiteral("0");

    // Products in descending share of the year's sales.
    std::vector<size_t> order(c.products.size());
    for (size_t p = 0; p < order.size(); ++p)
        order[p] = p;
    // Products in descending order of year-to-date amount in the latest month. Products exist
    // here, because months are only generated for companies with products.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return latest->products[a].cumAmount > latest->products[b].cumAmount;
    });
    const size_t main = order.front();
    const bool priced = std::isfinite(latest->products[main].price);
    // Service companies, and companies whose main product has no price, are judged on total sales
    // growth against the previous month. The same result is used for every N.
    if (c.kind == CompanyKind::Service || !priced) {
        s.tadilPlus = std::isfinite(latest->totalGrowth) && latest->totalGrowth > 0;
        for (bool &b : s.tadilPlusN)
            b = s.tadilPlus;
    } else {
        s.tadilPlus = latest->products[main].priceGrowth > 0;
        // For each N, products are taken from the largest until their share reaches N*10%, and the
        // flag is true when every product taken has a rising price. With shares 60/30/10: N of 6
        // or less checks only the main product, 7 to 9 the first two, and 10 all three.
        for (int n = 1; n <= 10; ++n) {
            double share = 0;
            bool all = true;
            for (size_t p : order) {
                all = all && latest->products[p].priceGrowth > 0;
                share += latest->cumTotal > 0 ? latest->products[p].cumAmount / latest->cumTotal * 100 : 100;
                if (share >= n * 10)
                    break;
            }
            s.tadilPlusN[n - 1] = all;
        }
        const double soldNow = latest->products[main].cumSold;
        const double soldBefore = sameLastYear->products.size() > main ? sameLastYear->products[main].cumSold : NaN;
        // rection compares the main product's year-to-date units sold with the same month of the
        // previous year.
        s.rectionDiff = std::round(growthPercent(soldNow, soldBefore) * 100) / 100;
        s.rection = std::isfinite(s.rectionDiff) && s.rectionDiff > 0;
        if (previous && previous->products.size() > main)
            s.maxPrdDiff = growthPercent(latest->products[main].sold, previous->products[main].sold);
    }
    return s;
}

// ---------------------------------------------------------------------------

void DemoData::Impl::writeReference(SqlWriter &w)
{
    // The rate is the rank from makeMarket(), where 1 is the best industry.
    w.table("industries", "code, name, rate");
    for (int k = 0; k < IndustryCount; ++k) {
        w.row();
        w.str(Industries[k].code);
        w.str(arabic(Industries[k].name));
        w.str(QString::number(industryRank[size_t(k)]));
    }

    // Notices. The texts of message_type and show_type are the ones the client tests.
    const QString update = QStringLiteral("آپديت جديد");
    const QString onStart = QStringLiteral("ورود به نرم افزار");
    const QString stop = QStringLiteral("توقف براي مدت محدود");
    w.table("information", "enabled, show_type, message_type, message, other");
    w.row(); w.str("1"); w.str(onStart); w.str(update); w.str(LatestVersion);
    w.str("https://quarvel.example/download");
    w.row(); w.str("1"); w.str(QStringLiteral("صفحه اصلی")); w.str(QStringLiteral("اطلاعیه"));
    w.str(QStringLiteral("به نسخه نمایشی Tessavar سهام خوش آمدید. اطلاعات این نسخه ساختگی است و برای آشنایی با امکانات نرم افزار تهیه شده است."));
    w.str("");
    w.row(); w.str("0"); w.str(onStart); w.str(QStringLiteral("اطلاعیه"));
    w.str(QStringLiteral("بازار سرمایه فردا به مناسبت تعطیلی رسمی تعطیل است."));
    w.str("");
    w.row(); w.str("0"); w.str(onStart); w.str(stop);
    w.str(QStringLiteral("سرور در حال بروز رسانی است؛ لطفا یک ساعت دیگر مراجعه فرمایید."));
    w.str("");

    w.table("TimeServer", "NUM, server_url");
    w.row(); w.num(qint64(1)); w.str("time1.quarvel.example");
    w.row(); w.num(qint64(2)); w.str("time2.quarvel.example");
    w.row(); w.num(qint64(3)); w.str("127.0.0.1");

    struct Release { const char *version; int back; const char *notes; };
    static const Release releases[] = {
        {"2.0.0.0", 1400, "نسخه اول Tessavar با جدول غربالگری و تیک معیارها"},
        {"2.1.0.0", 1290, "افزودن فهرست نمادهای من و خروجی اکسل"},
        {"2.2.0.0", 1180, "نمودارهای قیمت و روند سودآوری"},
        {"2.3.0.0", 1060, "مقایسه جدول در دو تاریخ"},
        {"2.4.0.0", 950, "نمودار خرید و فروش حقیقی و حقوقی"},
        {"3.0.0.0", 820, "بازطراحی پنجره اصلی و شرکت"},
        {"3.1.0.0", 690, "نسبت های مالی و مقایسه گروهی آنها"},
        {"3.2.0.0", 520, "ارزش ذاتی در برابر قیمت"},
        {"3.3.0.0", 330, "گزارشهای رسیده و مجامع پیش رو"},
        {"3.3.5.0", 180, "بهبود سرعت بارگذاری و رفع اشکالات"},
        {"3.4.0.0", 40, "پشتیبانی آنلاین و گفتگو با کارشناسان"},
    };
    w.table("updates", "NUM, date, version, published, description");
    int num = 1;
    for (const Release &rel : releases) {
        w.row();
        w.num(qint64(num++));
        // Release dates are today minus the given number of days, held at the first calendar day
        // so that persian() stays in range.
        w.str(persian(std::max(cal.first, today - rel.back)));
        w.str(rel.version);
        w.str(QStringLiteral("منتشر شده"));
        w.str(QString::fromUtf8(rel.notes));
    }

    // Noon of today as Unix time stamps every server_state row.
    const qint64 unixNow = DateTimeToUnix(double(today) + 0.5);
    w.table("server_state", "name, value, updated_unix");
    w.row(); w.str("data_current"); w.str("1"); w.num(qint64(unixNow));
    w.row(); w.str("data_date"); w.str(QString::fromLatin1(cal.at(tradingDays.back()).text)); w.num(qint64(unixNow));
    w.row(); w.str("demo_seed"); w.str(QString::number(opt.seed)); w.num(qint64(unixNow));
}

void DemoData::Impl::writeCompanies(SqlWriter &w)
{
    w.table("companies",
            "namad, name, first_finance_month, industry, type, tse_code, code, eng_url, fa_url, inscode, market2, "
            "shenavar, last_month_rep, last_season_rep, last_closing_price, last_closing_price_percent, industry_rate, "
            "pe_position, nav, last_month_upd, last_season_upd");
    // A single stream for every row, so the arrival times depend on company order.
    Rng r = rng.fork(3);
    size_t index = 0;
    for (const Company &c : companies) {
        // A few companies' latest reports reach the system on the data's last
        // day, so that the latest-reports window has arrivals of today.
        const bool monthArrivesToday = index % 25 == 7;
        const bool seasonArrivesToday = index % 25 == 19;
        ++index;
        w.row();
        w.str(c.namad);
        w.str(c.name);
        // An unknown first month is written as null.
        if (c.firstMonth == 0)
            w.null();
        else
            w.num(qint64(c.firstMonth));
        w.str(arabic(Industries[c.industry].name));
        if (c.typeText.isEmpty())
            w.null();
        else
            w.str(c.typeText);
        w.strOrNull(c.tseCode);
        w.str(c.code);
        w.str(QStringLiteral("https://market-data.example/instrument/%1").arg(c.insCode));
        w.str(QStringLiteral("https://market-data.example/fa/instrument/%1").arg(c.insCode));
        w.str(c.insCode);
        w.str(c.market2);
        w.str(c.shenavar);
        const Month *lm = c.months.empty() ? nullptr : &c.months.back();
        const Quarter *lq = latestQuarter(c, today);
        w.strOrNull(lm ? lm->endText : QString());
        w.strOrNull(lq ? persian(lq->endDay) : QString());
        w.str(QString::number(c.lastClose));
        w.str(fixedText(growthPercent(double(c.lastClose), double(c.prevClose)), 2));
        w.str(QString::number(industryRank[size_t(c.industry)]));
        // P/E position is 0 when there is no positive P/E, 1 below 6, 2 below 12 and 3 otherwise.
        // For example, 8.5 gives "2".
        w.str(!std::isfinite(c.lastPe) || c.lastPe <= 0 ? "0" : c.lastPe < 6 ? "1" : c.lastPe < 12 ? "2" : "3");
        w.str(c.hasNav && std::isfinite(c.lastNav) ? intText(c.lastNav) : QString(""));
        // Arrival times: the publication day at a time between 8:00 and 22:00;
        // an arrival of today comes in the morning, before the data's noon.
        const auto arrival = [&](qint64 pubDay, bool arrivesToday) {
            const double hour = r.uniform(8, 22);
            if (arrivesToday)
                return qint64(DateTimeToUnix(double(today) + (8 + (hour - 8) * 4 / 14) / 24.0));
            return qint64(DateTimeToUnix(double(pubDay) + hour / 24.0));
        };
        if (lm)
            w.num(arrival(lm->pubDay, monthArrivesToday));
        else
            w.null();
        if (lq)
            w.num(arrival(lq->pubDay, seasonArrivesToday));
        else
            w.null();
    }
}

void DemoData::Impl::writeSeason(SqlWriter &w)
{
    w.table("season",
            "namad, year, period, value, net_benefit, TTM, CANSLIM, pub_intDate, pub_date_per, end_to_date, end_to_dateInt");
    for (const Company &c : companies) {
        for (size_t i = 0; i < c.quarters.size(); ++i) {
            const Quarter &q = c.quarters[i];
            if (!q.published)
                continue;
            w.row();
            w.str(c.namad);
            w.num(qint64(q.year));
            w.num(qint64(q.period));
            // The year's profit on the fourth quarter's row.
            QString annual;
            // The annual profit needs the four rows ending here to be present and of the same
            // fiscal year. Otherwise the column holds an empty string.
            if (q.period == 4 && i >= 3) {
                bool ok = true;
                double s = 0;
                for (size_t k = i - 3; k <= i; ++k) {
                    ok = ok && !c.quarters[k].missing && c.quarters[k].year == q.year;
                    s += c.quarters[k].net;
                }
                if (ok)
                    annual = intText(s);
            }
            w.str(annual.isNull() ? QString("") : annual);
            w.str(intText(q.net));
            w.str(std::isfinite(q.ttm) ? intText(q.ttm) : QString(""));
            if (std::isfinite(q.canslim))
                w.str(intText(q.canslim));
            else
                w.null();
            // Reports of the first year carry no publication date.
            if (q.year <= 1396) {
                w.null();
                w.str("");
            } else {
                const QString pub = persian(q.pubDay);
                w.num(PersianToInt(pub));
                w.str(pub);
            }
            const QString end = persian(q.endDay);
            w.str(end);
            w.num(PersianToInt(end));
        }
    }
}

void DemoData::Impl::writeForush(SqlWriter &w)
{
    w.table("forush",
            "namad, year, month, prd_name, unit, prd_percent, prd_percent_mah, tolid_mah, tolid_kol, forush_mah, "
            "forush_kol, nerkh_mah, nerkh_kol, mablagh_mah, mablagh_kol, nerkh_roshd_mah");
    // Unpriced products have NaN quantities, which are written as empty text rather than null.
    auto qty = [&](double v) {
        if (std::isfinite(v))
            w.str(intText(v));
        else
            w.str("");
    };
    for (const Company &c : companies) {
        for (const Month &m : c.months) {
            for (size_t p = 0; p < c.products.size(); ++p) {
                const ProductMonth &pm = m.products[p];
                w.row();
                w.str(c.namad);
                w.num(qint64(m.year));
                w.num(qint64(m.month));
                w.str(c.products[p].name);
                w.str(c.products[p].unit);
                // Shares of the year-to-date and monthly totals in percent with two decimals. A
                // zero total gives 0.
                w.num(m.cumTotal > 0 ? pm.cumAmount / m.cumTotal * 100 : 0.0, 2);
                w.num(m.total > 0 ? pm.amount / m.total * 100 : 0.0, 2);
                qty(pm.prod);
                qty(pm.cumProd);
                qty(pm.sold);
                qty(pm.cumSold);
                qty(pm.price);
                // Average year-to-date price: year-to-date amount in rials over year-to-date units
                // sold.
                qty(std::isfinite(pm.cumSold) && pm.cumSold > 0 ? pm.cumAmount * 1e6 / pm.cumSold : NaN);
                w.str(intText(pm.amount));
                w.str(intText(pm.cumAmount));
                if (std::isfinite(pm.priceGrowth))
                    w.num(pm.priceGrowth, 2);
                else
                    w.null();
            }
            // Each month ends with a total_mablagh row. It holds 100% for both shares, six empty
            // quantity and price columns, and then the monthly and year-to-date totals.
            w.row();
            w.str(c.namad);
            w.num(qint64(m.year));
            w.num(qint64(m.month));
            w.str("total_mablagh");
            w.str("");
            w.num(100.0, 2);
            w.num(100.0, 2);
            for (int k = 0; k < 6; ++k)
                w.str("");
            w.str(intText(m.total));
            w.str(intText(m.cumTotal));
            if (std::isfinite(m.totalGrowth))
                w.num(m.totalGrowth, 2);
            else
                w.null();
        }
    }
}

void DemoData::Impl::writeTrades(SqlWriter &w)
{
    w.table("trades",
            "namad, intDate, date_per, first_price, max_price, min_price, last_deal_price, closing_price, topen, thigh, "
            "tlow, tclose, haghighi_net, hoghughi_net, haghighi_kharid, haghighi_kharid_tedad, haghighi_forush, "
            "haghighi_forush_tedad, hoghughi_kharid, hoghughi_kharid_tedad, hoghughi_forush, hoghughi_forush_tedad, "
            "PE, PS, nav");
    const int n = int(tradingDays.size());
    struct DayRow
    {
        bool traded = false;
        qint64 first = 0, max = 0, min = 0, last = 0, close = 0, prev = 0;
        qint64 volume = 0, count = 0, hk = 0, hkT = 0, hf = 0, hfT = 0, ok = 0, okT = 0, of = 0, ofT = 0;
        double pe = NaN, ps = NaN, nav = NaN;
    };
    // rows is reused for each company, and adjust holds the current company's adjustment factor
    // for each day.
    std::vector<DayRow> rows(static_cast<size_t>(n));
    std::vector<double> adjust(static_cast<size_t>(n));

    for (Company &c : companies) {
        Rng r = rng.fork(50000 + quint64(c.index));
        // The daily limit is 3% on the base market and 5% elsewhere. Every price of the day is
        // held within the band around the day's base.
        const double limit = c.market == arabic("پایه") ? 0.03 : 0.05;
        double price = c.price0;
        double shares = c.shares;
        double pnav = c.pnav0;
        const double baseVolume = shares * r.uniform(0.0004, 0.0025);
        const double tradeSize = r.uniform(2000, 20000);
        int haltUntil = -1;
        // Dividend and bonus-share days: the first trading day after each annual meeting.
        c.events.clear();
        for (const Quarter &q : c.quarters) {
            if (q.period != 4 || !q.published)
                continue;
            // The same formula as the annual meeting day in writeMajma(), so price events line up
            // with the meetings listed there.
            const qint64 meeting = q.endDay + 60 + (c.index * 7 + q.year) % 60;
            const auto it = std::upper_bound(tradingDays.begin(), tradingDays.end(), meeting);
            // Events after the last trading day, or on or before the first, are dropped.
            if (it == tradingDays.end() || it == tradingDays.begin())
                continue;
            Event e;
            e.dayIndex = int(it - tradingDays.begin());
            e.factor = 1;
            // Bonus shares of 50% in about one year of seven, by the same test writeMajma() uses
            // for its extra meeting.
            e.split = (q.year * 31 + c.index) % 7 == 0 ? 1.5 : 1;
            c.events.push_back(e);
        }
        size_t nextEvent = 0;
        qint64 prevClose = qint64(price);

        for (int i = 0; i < n; ++i) {
            DayRow &d = rows[size_t(i)];
            d = DayRow();
            const qint64 day = tradingDays[size_t(i)];
            // Days before listing keep the default untraded row.
            if (i < c.listedFrom)
                continue;
            // A halt starts with 0.2% chance a day and lasts 3 to 25 trading days. Separately,
            // 1.2% of days are skipped one at a time.
            if (haltUntil < 0 && r.chance(0.002))
                haltUntil = i + r.range(3, 25);
            const bool halted = (haltUntil >= i) || r.chance(0.012);
            if (haltUntil >= 0 && haltUntil < i)
                haltUntil = -1;

            double base = double(prevClose);
            if (nextEvent < c.events.size() && c.events[nextEvent].dayIndex <= i) {
                // Dividend of 30% to 80% of the year's profit per share, then bonus shares.
                Event &e = c.events[nextEvent];
                double sales = 0;
                const double ttm = ttmAsOf(c, day, &sales);
                double dps = std::isfinite(ttm) && ttm > 0 ? ttm * 1e6 / shares * r.uniform(0.3, 0.8) : 0;
                // The dividend is capped at 35% of the price. Example: base 10000, dividend 2000
                // and split 1.5 give 5333.33, a factor of 0.5333.
                dps = std::min(dps, base * 0.35);
                const double after = (base - dps) / e.split;
                e.factor = after / base;
                shares *= e.split;
                base = after;
                ++nextEvent;
            }
            if (halted) {
                // On a halted day the base, possibly just adjusted by an event, carries forward
                // and no row is kept.
                prevClose = qint64(std::llround(base));
                continue;
            }
            double ret = c.beta * market[size_t(i)] + industryRet[size_t(c.industry)][size_t(i)]
                         + r.normal(0, c.sigma);
            {
                // Prices drift towards peTarget times the profit per share.
                double sales = 0;
                const double ttm = ttmAsOf(c, day, &sales);
                if (std::isfinite(ttm) && ttm > 0)
                    ret += 0.01 * std::log(ttm * 1e6 / shares * c.peTarget / base);
            }
            const double lo = base * (1 - limit);
            const double hi = base * (1 + limit);
            auto clampPrice = [&](double v) { return qint64(std::llround(std::clamp(v, lo, hi))); };
            price = std::clamp(base * std::exp(ret), lo, hi);
            d.traded = true;
            d.prev = qint64(std::llround(base));
            d.close = clampPrice(price);
            d.last = clampPrice(price * (1 + r.normal(0, 0.008)));
            d.first = clampPrice(base * (1 + r.normal(0, 0.01)));
            // High and low reach beyond the first, last and closing prices but are clamped back
            // into the limit band.
            d.max = clampPrice(double(std::max({d.first, d.last, d.close})) * (1 + std::fabs(r.normal(0, 0.006))));
            d.min = clampPrice(double(std::min({d.first, d.last, d.close})) * (1 - std::fabs(r.normal(0, 0.006))));
            const double move = std::fabs(double(d.close - d.prev)) / std::max<double>(1, double(d.prev));
            // Volume grows with the day's move: a 1% move multiplies it by 1.4. It is never below
            // 1000 shares.
            d.volume = std::max<qint64>(1000, qint64(baseVolume * std::exp(r.normal(0, 0.5)) * (1 + move * 40)));
            d.count = std::max<qint64>(1, qint64(double(d.volume) / tradeSize));
            // Individuals buy more on rising days.
            const double a = std::clamp(r.normal(0.74, 0.1), 0.15, 1.0);
            // a is the individuals' share of buying and b their share of selling. b falls on
            // rising days, making individuals net buyers. Institutions take the rest of each side.
            const double b = std::clamp(a - 3 * (double(d.close - d.prev) / double(d.prev)) + r.normal(0, 0.05), 0.1, 1.0);
            d.hk = qint64(double(d.volume) * a);
            d.hf = qint64(double(d.volume) * b);
            d.ok = d.volume - d.hk;
            d.of = d.volume - d.hf;
            d.hkT = std::max<qint64>(1, qint64(double(d.hk) / r.uniform(3000, 30000)));
            d.hfT = std::max<qint64>(1, qint64(double(d.hf) / r.uniform(3000, 30000)));
            d.okT = d.ok > 0 ? r.range(1, 12) : 0;
            d.ofT = d.of > 0 ? r.range(1, 12) : 0;
            double sales = 0;
            const double ttm = ttmAsOf(c, day, &sales);
            const double eps = std::isfinite(ttm) ? ttm * 1e6 / shares : NaN;
            // P/E is 0 when EPS is missing or not positive. P/S is infinite for investment
            // companies and whenever four quarters of sales are not available.
            d.pe = std::isfinite(eps) && eps > 0 ? double(d.close) / eps : 0;
            if (c.kind == CompanyKind::Investment || !std::isfinite(sales) || sales <= 0)
                d.ps = std::numeric_limits<double>::infinity();
            else
                d.ps = double(d.close) * shares / (sales * 1e6);
            if (c.hasNav) {
                pnav = std::clamp(pnav * std::exp(r.normal(0, 0.01)), 35.0, 170.0);
                d.nav = double(d.close) * 100 / pnav;
            }
            prevClose = d.close;
        }

        // Adjusted prices: each later event scales the earlier days.
        double f = 1;
        size_t ev = c.events.size();
        for (int i = n - 1; i >= 0; --i) {
            while (ev > 0 && c.events[ev - 1].dayIndex > i) {
                f *= c.events[ev - 1].factor;
                --ev;
            }
            adjust[size_t(i)] = f;
        }

        // The rows, and the values of the last day for the other tables.
        double volSum = 0;
        int volDays = 0;
        c.tradedLastDay = false;
        // With several parts, the first carries the other tables and the rest the trades.
        const bool emit = opt.parts <= 1 || (opt.part > 0 && 1 + c.index % (opt.parts - 1) == opt.part);
        for (int i = 0; i < n; ++i) {
            const DayRow &d = rows[size_t(i)];
            if (!d.traded)
                continue;
            // The 20-day average counts only traded days among the last 20 trading days.
            if (i >= n - 20) {
                volSum += double(d.volume);
                ++volDays;
            }
            c.lastClose = d.close;
            c.prevClose = d.prev;
            c.lastFirst = d.first;
            c.lastMax = d.max;
            c.lastMin = d.min;
            c.lastDeal = d.last;
            c.lastVolume = d.volume;
            c.lastValue = d.volume * d.close;
            c.lastCount = d.count;
            c.lastHk = d.hk; c.lastHkT = d.hkT; c.lastHf = d.hf; c.lastHfT = d.hfT;
            c.lastOk = d.ok; c.lastOkT = d.okT; c.lastOf = d.of; c.lastOfT = d.ofT;
            c.lastPe = d.pe;
            c.lastPs = d.ps;
            c.lastNav = d.nav;
            // True only when the last traded day is the final trading day.
            c.tradedLastDay = i == n - 1;
            if (!emit)
                continue;
            const Calendar::Day &day = cal.at(tradingDays[size_t(i)]);
            const double a = adjust[size_t(i)];
            w.row();
            w.str(c.namad);
            w.num(day.number);
            w.str(day.text);
            w.num(d.first);
            w.num(d.max);
            w.num(d.min);
            w.num(d.last);
            w.num(d.close);
            // The adjusted open, high, low and close are the raw prices times the day's factor,
            // rounded.
            w.numText(qint64(std::llround(double(d.first) * a)));
            w.numText(qint64(std::llround(double(d.max) * a)));
            w.numText(qint64(std::llround(double(d.min) * a)));
            w.numText(qint64(std::llround(double(d.close) * a)));
            w.num(d.hk - d.hf);
            w.num(d.ok - d.of);
            w.num(d.hk);
            w.num(d.hkT);
            w.num(d.hf);
            w.num(d.hfT);
            w.num(d.ok);
            w.num(d.okT);
            w.num(d.of);
            w.num(d.ofT);
            if (d.pe > 0)
                w.numText(d.pe, 2);
            else
                w.str("0");
            if (std::isinf(d.ps))
                w.str("inf");
            else
                w.numText(d.ps, 2);
            if (std::isfinite(d.nav))
                w.numText(qint64(std::llround(d.nav)));
            else
                w.null();
        }
        c.avgVolume20 = volDays > 0 ? qint64(volSum / volDays) : 0;
        // Keeps the share count after bonus issues for writeCompanyView().
        c.shares = shares;
        // A company that never traded keeps its starting price as both last and previous close.
        if (c.lastClose == 0) {
            c.lastClose = qint64(c.price0);
            c.prevClose = c.lastClose;
        }
    }
}

void DemoData::Impl::writeShakhes(SqlWriter &w)
{
    w.table("shakhes", "name, date, intDate, value");
    const int n = int(tradingDays.size());
    // Each index compounds exp(daily return) from its start value and writes one row per trading
    // day.
    auto series = [&](const QString &name, double start, auto ret) {
        double v = start;
        for (int i = 0; i < n; ++i) {
            v *= std::exp(ret(i));
            const Calendar::Day &day = cal.at(tradingDays[size_t(i)]);
            w.row();
            w.str(name);
            w.str(day.text);
            w.num(day.number);
            w.str(fixedText(v, 1));
        }
    };
    series(arabic("بورس"), 1850000, [&](int i) { return market[size_t(i)]; });
    series(arabic("فرابورس"), 21000, [&](int i) { return 0.9 * market[size_t(i)] + 0.0002; });
    double avgInd = 0;
    // Equal-weight index: 0.8 of the market return plus the mean industry return.
    series(arabic("هم وزن"), 640000, [&](int i) {
        avgInd = 0;
        for (int k = 0; k < IndustryCount; ++k)
            avgInd += industryRet[size_t(k)][size_t(i)];
        return 0.8 * market[size_t(i)] + avgInd / IndustryCount;
    });
    for (int k = 0; k < IndustryCount; ++k) {
        series(arabic(Industries[k].name), Industries[k].indexBase,
               [&](int i) { return market[size_t(i)] + industryRet[size_t(k)][size_t(i)]; });
    }
}

void DemoData::Impl::writeFinance(SqlWriter &w)
{
    w.table("finance",
            "NAMAD, year, period, CR, QR, ITR, OTPR, DPPR, ATR, FATR, GPMR, OPMR, NPMR, ORR, DR, CDSV, IRR, ROE");
    for (const Company &c : companies) {
        // One stream per company, forked by 70000 plus its index.
        Rng r = rng.fork(70000 + quint64(c.index));
        const bool producing = c.kind == CompanyKind::Producing;
        const bool financial = c.kind == CompanyKind::Bank || c.kind == CompanyKind::Insurance
                               || c.kind == CompanyKind::Investment;
        double cr = r.uniform(0.9, 2.5), qr = cr * r.uniform(0.4, 0.8), itr = r.uniform(40, 200);
        double irr = r.uniform(20, 150), dppr = r.uniform(30, 180), atr = r.uniform(0.3, 1.6);
        double fatr = r.uniform(0.6, 5), orr = r.uniform(25, 75), gross = r.uniform(1.3, 2.2);
        for (const Quarter &q : c.quarters) {
            if (!q.published)
                continue;
            // Ratios follow clamped random walks across the company's published quarters, in time
            // order.
            auto walk = [&](double &v, double sd, double lo, double hi) {
                v = std::clamp(v * std::exp(r.normal(0, sd)), lo, hi);
                return v;
            };
            auto put = [&](double v, int decimals, bool present = true) {
                // About 3% of values are written as null at random, and so is any ratio the
                // company's kind does not have.
                if (!present || r.chance(0.03))
                    w.null();
                else
                    w.str(fixedText(v, decimals));
            };
            // The margins come from the quarter. Net is profit over sales, operating is 5% to 30%
            // above net, and gross scales the operating margin, taken as no lower than zero.
            const double npmr = q.sales > 0 ? q.net / q.sales * 100 : 0;
            const double opmr = npmr * r.uniform(1.05, 1.3);
            const double gpmr = std::max(opmr, 0.0) * gross + r.uniform(1, 5);
            walk(orr, 0.05, 10, 90);
            const double dr = 100 - orr;
            w.row();
            w.str(c.namad);
            w.num(qint64(q.year));
            w.num(qint64(q.period));
            put(walk(cr, 0.06, 0.3, 5), 2);
            put(walk(qr, 0.07, 0.1, 4), 2);
            put(walk(itr, 0.08, 10, 400), 0, producing);
            put(irr + itr, 0, producing);
            put(walk(dppr, 0.08, 10, 400), 0, !financial);
            put(walk(atr, 0.06, 0.05, 3), 2);
            put(walk(fatr, 0.06, 0.1, 12), 2, !financial);
            put(gpmr, 2, !financial);
            put(opmr, 2, !financial);
            put(npmr, 2);
            put(orr, 2);
            put(dr, 2);
            // orr is clamped to 10–90, so this ratio lies between about 11 and 900.
            put(dr / orr * 100, 2);
            put(walk(irr, 0.08, 5, 300), 0, !financial || c.kind == CompanyKind::Insurance);
            put(std::isfinite(q.ttm) && c.level > 0 ? q.ttm / (c.level * 4 * 3) * 100 * r.uniform(0.8, 1.2) : NaN, 2,
                std::isfinite(q.ttm));
        }
    }
}

void DemoData::Impl::writeMajma(SqlWriter &w)
{
    w.table("majma", "namad, name, type, dastur, date, intDate, time, address, detail, url, url_pdf");
    static const char *const kinds[] = {"عادی سالیانه", "فوق العاده", "عادی بطور فوق العاده"};
    static const char *const times[] = {"09:00", "10:00", "10:30", "14:00", "15:30"};
    int serial = 1;
    // serial numbers the meeting rows across all companies. The time column and the notice text
    // both pick the time by serial % 5.
    auto meeting = [&](const Company &c, Rng &r, qint64 day, int kind, int agenda) {
        const QString date = persian(day);
        const QString hall = QString::fromUtf8(MeetingHalls[r.range(0, MeetingHallCount - 1)]);
        const QString agendaText = QString::fromUtf8(MeetingAgendas[agenda]);
        QString detail = QStringLiteral("به اطلاع کلیه سهامداران محترم شرکت %1 می رساند جلسه مجمع عمومی %2 "
                                        "صاحبان سهام شرکت در ساعت %3 روز %4 در محل %5 تشکیل می گردد. "
                                        "دستور جلسه: %6. ")
                             .arg(c.name, QString::fromUtf8(kinds[kind]), QString::fromUtf8(times[serial % 5]), date, hall,
                                  agendaText);
        detail += QStringLiteral("از کلیه سهامداران محترم یا نمایندگان قانونی آنان دعوت می شود با در دست داشتن "
                                 "برگه سهام یا گواهی موقت سهام و مدارک شناسایی و در مورد نمایندگان اشخاص حقوقی "
                                 "معرفی نامه کتبی، در جلسه حضور به هم رسانند. ضمنا صورتهای مالی و گزارش هیئت مدیره "
                                 "از ده روز قبل از تشکیل مجمع در محل دفتر شرکت جهت ملاحظه سهامداران آماده می باشد. "
                                 "هیئت مدیره شرکت");
        w.row();
        w.str(c.namad);
        w.str(c.name.left(60));
        w.str(QString::fromUtf8(kinds[kind]));
        w.str(agendaText.left(150));
        w.str(date);
        w.num(PersianToInt(date));
        w.str(QString::fromUtf8(times[serial % 5]));
        w.str(hall.left(200));
        w.str(detail);
        w.str(QStringLiteral("https://disclosure.example/Decision.aspx?LetterSerial=%1").arg(100000 + serial));
        w.str(QStringLiteral("https://disclosure.example/Attachment/%1.pdf").arg(100000 + serial));
        ++serial;
    };
    // Meetings are listed for fiscal years ending no more than 200 days before the first trading
    // day, up to 60 days after today.
    const qint64 from = tradingDays.front() - 200;
    for (const Company &c : companies) {
        Rng r = rng.fork(80000 + quint64(c.index));
        for (const Quarter &q : c.quarters) {
            if (q.period != 4 || q.endDay < from)
                continue;
            // The annual meeting falls two to four months after the year's end.
            const qint64 day = q.endDay + 60 + (c.index * 7 + q.year) % 60;
            if (day > today + 60)
                continue;
            meeting(c, r, day, 0, 0);
            // An extra meeting on the same day in the years where writeTrades() applies a bonus
            // issue.
            if ((q.year * 31 + c.index) % 7 == 0)
                meeting(c, r, day, 1, r.chance(0.5) ? 1 : 2);
        }
        // Some companies have an extraordinary meeting coming in the next month.
        if (c.index < 2 || r.chance(0.08))
            meeting(c, r, today + r.range(0, 30), 2, r.range(3, MeetingAgendaCount - 1));
    }
}

void DemoData::Impl::writeTessavar(SqlWriter &w)
{
    w.table("tessavar",
            "namad, TTM_diff1, TTM_diff2, TTM_tick, TTM_Plus, TTM_canCalculate, CANSLIM_percent1, CANSLIM_percent2, "
            "CANSLIM_percent3, CANSLIM_percent4, CANSLIM_tick, CANSLIM_Plus, CANSLIM_canCalculate, TTM1, TTM2, TTM3, "
            "TTM4, TTM5, CANSLIM1, CANSLIM2, CANSLIM3, CANSLIM4, tadil_tick, tadil_plus, tadil_diff, type_tolidi, "
            "type_khadamati, tadil_plus_10, tadil_plus_20, tadil_plus_30, tadil_plus_40, tadil_plus_50, tadil_plus_60, "
            "tadil_plus_70, tadil_plus_80, tadil_plus_90, tadil_plus_100, market, industry, rection, rection_diff, "
            "extra_ttm, extra_canslim, maxprd_cur_per_month_diff, companyType, nav, pnav, namad_type");
    auto flag = [&](bool b) { w.str(b ? "1" : "0"); };
    auto dec = [&](double v) {
        if (std::isfinite(v))
            w.num(v, 2);
        else
            w.null();
    };
    for (const Company &c : companies) {
        // Every company is screened as of today.
        const Screen s = screen(c, today);
        w.row();
        w.str(c.namad);
        dec(s.ttmDiff1);
        dec(s.ttmDiff2);
        flag(s.ttmTick);
        flag(s.ttmPlus);
        // TTM_canCalculate is 1 only with five TTM values, and CANSLIM_canCalculate only with four
        // finite percents.
        w.num(qint64(s.ttmCount == 5 ? 1 : 0));
        for (double v : s.canslimPct)
            dec(v);
        flag(s.canslimTick);
        flag(s.canslimPlus);
        w.num(qint64(s.canslimCount == 4 ? 1 : 0));
        for (double v : s.ttm) {
            if (std::isfinite(v))
                w.str(intText(v));
            else
                w.null();
        }
        for (double v : s.canslimVal) {
            if (std::isfinite(v))
                w.str(intText(v));
            else
                w.null();
        }
        w.str(s.tadilTick);
        flag(s.tadilPlus);
        dec(s.tadilDiff);
        flag(c.kind == CompanyKind::Producing);
        flag(c.kind == CompanyKind::Service);
        for (bool b : s.tadilPlusN)
            flag(b);
        w.str(c.market);
        w.str(arabic(Industries[c.industry].name).left(45));
        flag(s.rection);
        dec(s.rectionDiff);
        // extra_ttm and extra_canslim flag a newest value above the one before it.
        flag(std::isfinite(s.ttmDiff1) && std::isfinite(s.ttmDiff2) && s.ttmDiff1 > s.ttmDiff2);
        flag(std::isfinite(s.canslimPct[0]) && std::isfinite(s.canslimPct[1]) && s.canslimPct[0] > s.canslimPct[1]);
        if (std::isfinite(s.maxPrdDiff))
            w.str(fixedText(s.maxPrdDiff, 2));
        else
            w.null();
        w.str(c.companyType);
        const bool nav = c.hasNav && std::isfinite(c.lastNav) && c.lastNav > 0;
        w.str(nav ? intText(c.lastNav) : QString(""));
        // pnav is the close as a percentage of NAV: close 900 and NAV 1000 give 90.
        w.str(nav ? intText(double(c.lastClose) * 100 / c.lastNav) : QString(""));
        w.strOrNull(c.typeText.isEmpty() ? QString() : c.typeText);
    }
}

void DemoData::Impl::writeHistory(SqlWriter &w)
{
    // Recent days in full, then one day a week back to the start of the trades.
    std::vector<int> days;
    const int n = int(tradingDays.size());
    const bool full = opt.size == Size::Full;
    const int recent = full ? 20 : 5;
    // Offsets count back from the newest day. The newest is skipped, the next 20 (full) or 5 are
    // kept, then every fifth (full) or twentieth.
    for (int i = n - 1; i >= 0; --i) {
        const int back = n - 1 - i;
        if (back == 0)
            continue;   // today's list comes from the live table
        if (back <= recent || (full ? back % 5 == 0 : back % 20 == 0))
            days.push_back(i);
    }
    std::sort(days.begin(), days.end());
    w.table("tessavar_history", "date, quarvel, namad");
    for (int i : days) {
        const qint64 day = tradingDays[size_t(i)];
        // Older history predates the seventh criterion and has six characters.
        const bool seven = day > today - 365;
        for (const Company &c : companies) {
            if (i < c.listedFrom)
                continue;
            const Screen s = screen(c, day);
            const bool tolidi = c.kind == CompanyKind::Producing;
            const bool khadamati = c.kind == CompanyKind::Service;
            // These not-judged codes count as passing the fifth character. -4 and 0 do not.
            const bool tadilNotJudged = s.tadilTick == QLatin1String("-1") || s.tadilTick == QLatin1String("-2")
                                        || s.tadilTick == QLatin1String("-3") || s.tadilTick == QLatin1String("-5");
            // One character per criterion, with thresholds 10, 40, 40 and 10 where the live ticks
            // use 25.
            QString code;
            code += s.ttmTick ? '1' : '0';
            code += std::isfinite(s.ttmDiff1) && s.ttmDiff1 >= 10 ? '1' : '0';
            code += std::isfinite(s.canslimPct[0]) && s.canslimPct[0] >= 40 && s.canslimVal[0] >= 0 ? '1' : '0';
            code += s.canslimPlus ? '1' : '0';
            code += (std::isfinite(s.tadilDiff) && s.tadilDiff >= 40) || tadilNotJudged ? '1' : '0';
            code += (tolidi || khadamati) && s.tadilPlus ? '1' : '0';
            if (seven)
                code += (tolidi && std::isfinite(s.rectionDiff) && s.rectionDiff >= 10) || khadamati ? '1' : '0';
            w.row();
            w.str(cal.at(day).text);
            w.str(code);
            w.str(c.namad);
        }
    }
}

void DemoData::Impl::writeCompanyView(SqlWriter &w)
{
    w.table("company_view",
            "namad, inscode, title, symbol_status, last_price_time, price_close, price_close_percent, price_open, "
            "price_final, price_final_percent, price_yesterday_final, price_day_max, price_day_min, price_mojaz_max, "
            "price_mojaz_min, trade_count, trade_volume, trade_value, month_vol_avg, base_vol, tedad_saham, eps, pe, "
            "sector_pe, ps, saham_shenavar, supply_demand, kharid_haghighi_volume, kharid_haghighi_count, "
            "kharid_hoghoghi_volume, kharid_hoghoghi_count, foroosh_haghighi_volume, foroosh_haghighi_count, "
            "foroosh_hoghoghi_volume, foroosh_hoghoghi_count");
    // Mean P/E per industry over the companies with a positive one.
    std::vector<double> peSum(size_t(IndustryCount), 0);
    std::vector<int> peCount(size_t(IndustryCount), 0);
    for (const Company &c : companies) {
        if (std::isfinite(c.lastPe) && c.lastPe > 0) {
            peSum[size_t(c.industry)] += c.lastPe;
            ++peCount[size_t(c.industry)];
        }
    }
    const QString lastDay = QString::fromLatin1(cal.at(tradingDays.back()).text);
    for (const Company &c : companies) {
        Rng r = rng.fork(90000 + quint64(c.index));
        const double limit = c.market == arabic("پایه") ? 0.03 : 0.05;
        w.row();
        w.str(c.namad);
        w.str(c.insCode);
        w.str(c.name + QStringLiteral("-") + c.board);
        // Companies that traded on the last day get an open status, nine times in ten the first of
        // the two. Others get the stopped status.
        w.str(c.tradedLastDay ? arabic(r.chance(0.92) ? "مجاز" : "مجاز-محفوظ") : arabic("ممنوع-متوقف"));
        w.str(lastDay + QStringLiteral(" 12:29:59"));
        w.num(c.lastDeal);
        w.num(growthPercent(double(c.lastDeal), double(c.prevClose)), 2);
        w.num(c.lastFirst);
        w.num(c.lastClose);
        w.num(growthPercent(double(c.lastClose), double(c.prevClose)), 2);
        w.num(c.prevClose);
        w.num(c.lastMax);
        w.num(c.lastMin);
        // Allowed high and low are the previous close plus or minus the day's limit.
        w.num(roundTo(double(c.prevClose) * (1 + limit), 1));
        w.num(roundTo(double(c.prevClose) * (1 - limit), 1));
        w.num(c.lastCount);
        w.num(c.lastVolume);
        w.num(c.lastValue);
        w.num(c.avgVolume20);
        // Base volume is 0.08% of the shares, rounded to thousands.
        w.num(roundTo(c.shares * 0.0008, 1000));
        w.num(qint64(c.shares));
        // EPS is derived back from close over P/E, and 0 is written when there is no positive P/E.
        const double eps = c.lastPe > 0 ? double(c.lastClose) / c.lastPe : NaN;
        w.str(std::isfinite(eps) ? intText(eps) : QString("0"));
        w.str(c.lastPe > 0 ? fixedText(c.lastPe, 2) : QString("0"));
        const int ind = c.industry;
        w.str(peCount[size_t(ind)] > 0 ? fixedText(peSum[size_t(ind)] / peCount[size_t(ind)], 2) : QString("0"));
        w.str(std::isinf(c.lastPs) ? QString("inf") : fixedText(c.lastPs, 2));
        w.str(c.shenavar);
        // Order book: [row, supply count, demand count, demand price, supply price,
        // demand volume, supply volume], best prices first.
        QString book = QStringLiteral("[");
        const int rowsCount = r.range(3, 5);
        for (int k = 0; k < rowsCount; ++k) {
            // Level k sits 0.2% further from the close on each side per step. At a close of 10000,
            // level 1 shows 9980 and 10020.
            const qint64 demand = qint64(double(c.lastClose) * (1 - 0.002 * (k + 1)));
            const qint64 supply = qint64(double(c.lastClose) * (1 + 0.002 * (k + 1)));
            book += QStringLiteral("%1[%2,%3,%4,%5,%6,%7,%8]")
                        .arg(k ? QStringLiteral(",") : QString())
                        .arg(k + 1)
                        .arg(r.range(1, 40))
                        .arg(r.range(1, 40))
                        .arg(demand)
                        .arg(supply)
                        .arg(qint64(r.uniform(1000, 500000)))
                        .arg(qint64(r.uniform(1000, 500000)));
        }
        book += QLatin1Char(']');
        w.str(book);
        w.num(c.lastHk);
        w.num(c.lastHkT);
        w.num(c.lastOk);
        w.num(c.lastOkT);
        w.num(c.lastHf);
        w.num(c.lastHfT);
        w.num(c.lastOf);
        w.num(c.lastOfT);
    }
}

void DemoData::Impl::writeAccounts(SqlWriter &w)
{
    w.table("accounts", "order_id, name, family, tel, email, email_verified, phone_verified");
    w.row(); w.str(DemoAccountCode); w.str(arabic("کاربر")); w.str(arabic("نمایشی")); w.str("09120000000");
    w.str("demo@quarvel.example"); w.str("1"); w.str("1");
    w.row(); w.str("K7PQ2RTA"); w.str(arabic("سارا")); w.str(arabic("آزمایشی")); w.str("09121111111");
    w.str("sara@quarvel.example"); w.str("1"); w.str("0");
    w.row(); w.str("ZX4M8N2B"); w.str(arabic("علی")); w.str(arabic("نمونه")); w.str("09122222222");
    w.str("ali@quarvel.example"); w.str("0"); w.str("0");

    // A short support conversation of the demo user with one unread reply, and
    // an unread reply for another user.
    struct Line { const char *from; const char *to; const char *id1; const char *id2; const char *text; int back; const char *viewed; };
    const QString user = arabic("کاربر نمایشی");
    const Line lines[] = {
        {nullptr, "Quarvel", DemoAccountCode, "00000000", "سلام، نمودار ارزش ذاتی برای چه نمادهایی در دسترس است؟", 9, "0"},
        {"Quarvel", nullptr, "00000000", DemoAccountCode, "سلام، برای نمادهایی که ارزش ذاتی آنها محاسبه شده است. در جدول Tessavar ستون NAV را ببینید.", 8, "1"},
        {nullptr, "Quarvel", DemoAccountCode, "00000000", "متشکرم. گزارش ماهانه چه زمانی بروز می شود؟", 2, "0"},
        {"Quarvel", nullptr, "00000000", DemoAccountCode, "گزارشهای ماهانه هر روز پس از انتشار در کدال بروز می شوند.", 1, "0"},
        {"Quarvel", nullptr, "00000000", "K7PQ2RTA", "درخواست شما ثبت شد.", 3, "0"},
    };
    w.table("chat", "order_id1, from_name, order_id2, to_name, message, date, time, unix_time, version, viewed");
    for (const Line &l : lines) {
        // unix_time puts each line at 0.45 of the day, back days before today. The time text is
        // the fixed "10:48:00".
        const double when = double(today - l.back) + 0.45;
        w.row();
        w.str(l.id1);
        w.str(l.from ? QString::fromUtf8(l.from) : user);
        w.str(l.id2);
        w.str(l.to ? QString::fromUtf8(l.to) : user);
        w.str(arabic(l.text));
        w.str(persian(today - l.back));
        w.str("10:48:00");
        w.num(qint64(DateTimeToUnix(when)));
        // Only lines the user sent carry a version.
        w.str(l.from ? "" : LatestVersion);
        w.str(l.viewed);
    }
}

// ---------------------------------------------------------------------------

DemoData::DemoData(const Options &options) : d(std::make_unique<Impl>(options)) {}

DemoData::~DemoData() = default;

const Summary &DemoData::summary() const
{
    return d->summary;
}

// Parses "y/m/d" and normalises it to zero-padded text, then converts it with PersiantoGer. It
// then checks the guessed day and its neighbours up to two days away with GerToPersian so the
// result maps back exactly. Malformed text, out-of-range month or day, a conversion error or no
// match gives -1.
qint64 DemoData::dayFromPersian(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() != 3)
        return -1;
    bool ok1 = false, ok2 = false, ok3 = false;
    const int y = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2), dd = parts[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3 || m < 1 || m > 12 || dd < 1 || dd > 31)
        return -1;
    const QString norm = persianText(y, m, dd);
    QString greg;
    try {
        greg = PersiantoGer(norm, 0);
    } catch (const EConvertError &) {
        return -1;
    }
    const QDate g = QDate::fromString(greg, QStringLiteral("yyyy/MM/dd"));
    if (!g.isValid())
        return -1;
    const qint64 guess = QDate(1899, 12, 30).daysTo(g);
    // Both conversions follow the system's fixed rules; take the day whose Persian
    // text is the one asked for.
    for (qint64 delta : {0, -1, 1, -2, 2}) {
        if (GerToPersian(double(guess + delta)) == norm)
            return guess + delta;
    }
    return -1;
}

bool DemoData::write(const SqlWriter::Sink &sink, QString *error)
{
    Impl &m = *d;
    // The order is required. The trading days come first, market returns set the industry ranks,
    // and companies need both the trading days and the ranks' streams.
    m.setupCalendar();
    if (m.tradingDays.empty()) {
        if (error)
            *error = QStringLiteral("no trading day in the chosen span");
        return false;
    }
    m.makeMarket();
    m.makeCompanies();

    SqlWriter w(sink);
    // The session settings relax checks for bulk loading, and unique and foreign-key checks are
    // set back at the end.
    w.statement("SET NAMES utf8mb4");
    w.statement("SET unique_checks = 0");
    w.statement("SET foreign_key_checks = 0");
    // Every multi-row INSERT commits on its own, which keeps the undo log small.
    w.statement("SET autocommit = 1");
    // Only part 0 writes the reference and company-level tables. Trades are always simulated so
    // the last-day values exist.
    const bool others = m.opt.part == 0;
    if (others)
        m.writeReference(w);
    m.writeTrades(w);   // first: the other tables use the last day's prices
    if (others) {
        m.writeCompanies(w);
        m.writeSeason(w);
        m.writeForush(w);
        m.writeShakhes(w);
        m.writeFinance(w);
        m.writeMajma(w);
        m.writeTessavar(w);
        m.writeHistory(w);
        m.writeCompanyView(w);
        m.writeAccounts(w);
    }
    w.statement("SET unique_checks = 1");
    w.statement("SET foreign_key_checks = 1");
    const bool ok = w.finish();

    // The summary is filled even when the writer reports failure, with the row count it kept.
    m.summary.companies = int(m.companies.size());
    m.summary.tradingDays = int(m.tradingDays.size());
    m.summary.rows = w.rowsWritten();
    m.summary.firstDay = m.persian(m.tradingDays.front());
    m.summary.lastDay = m.persian(m.tradingDays.back());
    if (!ok && error)
        *error = QStringLiteral("the database refused the data");
    return ok;
}

} // namespace demodata
