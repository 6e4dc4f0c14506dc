// Times the dataset operations that the screens repeat on the company list
// (700 rows) and the screening table (700 rows x 80 columns), each against a
// plain loop over the same rows that does the same work by hand (the indexes:
// a std::stable_sort by the same doubles, and by collator keys of the same texts).

#include "platform/data/dataset.h"
#include "platform/data/resultset.h"

#include <QCollator>
#include <QCollatorSortKey>
#include <QElapsedTimer>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace qdata;

namespace {

// Every generated table has this many rows, and the plain loops walk the same rows, so each pair
// of timings covers equal work.
constexpr int kRows = 700;
constexpr int kScreeningColumns = 80;
// A one-character mark written into the tick calc fields when a condition holds; they get an empty
// string otherwise.
const QString kTick(QChar(0xA0));

// Builds a code of exactly four letters followed by the row number in decimal, so all kRows codes
// differ. For i = 0, n starts at 7 and the first letter is letters[7]. Because the alphabet has
// more than seven letters, 7 / size is 0, so the other three are letters[0]. The result is those
// four letters and "0".
QString symbol(int i)
{
    static const QString letters = QString::fromUtf8("ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهي");
    QString s;
    for (int n = i + 7; s.size() < 4; n /= letters.size())
        s.append(letters.at(n % letters.size()));
    return s + QString::number(i);
}

// Nineteen text columns of width 50, filled from a fixed seed so every run sees the same data.
// Column 0 holds symbol(i) and column 3 holds one of forty industry names; the rest are filler of
// the form v<row>_<random>.
ResultSet companyList()
{
    ResultSet rs;
    for (const char *c : {"namad", "name", "first_finance_month", "industry", "type", "tse_code", "code", "eng_url",
                          "fa_url", "inscode", "market2", "shenavar", "last_month_rep", "last_season_rep",
                          "last_closing_price", "last_closing_price_percent", "industry_rate", "pe_position", "nav"})
        rs.columns.append({QString::fromLatin1(c), FieldType::String, 50});
    std::mt19937 rng(7);
    for (int i = 0; i < kRows; ++i) {
        QVariantList row;
        for (qsizetype c = 0; c < rs.columns.size(); ++c)
            row.append(QStringLiteral("v%1_%2").arg(i).arg(rng() % 1000));
        row[0] = symbol(i);
        row[3] = QStringLiteral("industry%1").arg(rng() % 40);
        rs.rows.append(row);
    }
    return rs;
}

// The screening table's text columns: flags, percentages and codes.
ResultSet screening()
{
    ResultSet rs;
    QStringList names = {QStringLiteral("namad"), QStringLiteral("market"), QStringLiteral("industry"),
                         QStringLiteral("ttm_tick"), QStringLiteral("ttm_plus"), QStringLiteral("canslim_plus"),
                         QStringLiteral("tadil_tick"), QStringLiteral("tadil_diff"), QStringLiteral("rection"),
                         QStringLiteral("rection_diff"), QStringLiteral("type_tolidi"), QStringLiteral("type_khadamati"),
                         QStringLiteral("nav"), QStringLiteral("pnav")};
    // Puts canslim_percent1..4 at columns 14, 16, 18 and 20, with canslim1..4 after each.
    // plainMarks relies on columns 14 and 16.
    for (int q = 1; q <= 4; ++q) {
        names.append(QStringLiteral("canslim_percent%1").arg(q));
        names.append(QStringLiteral("canslim%1").arg(q));
    }
    // 22 named columns so far, so extra22 to extra79 pad the table out to 80.
    while (names.size() < kScreeningColumns)
        names.append(QStringLiteral("extra%1").arg(names.size()));
    for (const QString &n : std::as_const(names))
        rs.columns.append({n, FieldType::String, 16});
    const QStringList markets = {QString::fromUtf8("بورس"), QString::fromUtf8("فرابورس"), QString::fromUtf8("پايه")};
    std::mt19937 rng(11);
    for (int i = 0; i < kRows; ++i) {
        QVariantList row;
        row.reserve(kScreeningColumns);
        row.append(symbol(i));
        row.append(markets.at(int(rng() % 3)));
        row.append(QStringLiteral("industry%1").arg(rng() % 40));
        // Columns 0 to 2 are already filled, so the generated values start at 3. The _diff and
        // canslim_percent columns get "_" one time in ten, otherwise an integer from -50 to 149.
        // tadil_tick gets -5 to 1 and every other column gets "0" or "1". The conditional
        // evaluates only the chosen branch, so "_" uses one rng() call and a number uses two.
        for (int c = 3; c < kScreeningColumns; ++c) {
            if (names.at(c).endsWith(QLatin1String("_diff")) || names.at(c).startsWith(QLatin1String("canslim_percent")))
                row.append(rng() % 10 == 0 ? QStringLiteral("_") : QString::number(int(rng() % 200) - 50));
            else if (names.at(c) == QLatin1String("tadil_tick"))
                row.append(QString::number(int(rng() % 7) - 5));
            else
                row.append(QString::number(rng() % 2));
        }
        rs.rows.append(row);
    }
    return rs;
}

// Fresh copies of a result, one per timed open, as a source delivers them:
// reopening from one shared result would time Qt's copy-on-write instead.
struct Pool
{
    // Makes count deep copies. Each value is rebuilt through toString() into a new QVariant, so no
    // copy shares row storage with rs or with another copy.
    Pool(const ResultSet &rs, int count)
    {
        for (int i = 0; i < count; ++i) {
            ResultSet copy;
            copy.columns = rs.columns;
            for (const QVariantList &row : rs.rows) {
                QVariantList r;
                r.reserve(row.size());
                for (const QVariant &v : row)
                    r.append(QVariant(v.toString()));
                copy.rows.append(std::move(r));
            }
            results.push_back(std::move(copy));
        }
    }
    // Moves out the next unused copy. at() throws once more than count copies are taken, so each
    // pool must hold one copy per timed call plus one for the warm-up.
    ResultSet take() { return std::move(results.at(next++)); }
    std::vector<ResultSet> results;
    size_t next = 0;
};

// Calls fn once untimed, then reps times timed. It returns the element at index reps/2 of the
// sorted times, with no averaging. With reps = 50 this is the 26th smallest of the 50 times.
double medianMicros(const std::function<void()> &fn, int reps)
{
    std::vector<double> t;
    t.reserve(size_t(reps));
    fn(); // warm-up
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer timer;
        timer.start();
        fn();
        t.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::nth_element(t.begin(), t.begin() + reps / 2, t.end());
    return t[size_t(reps / 2)];
}

// The ratio column is op divided by plain, printed as 0 when the plain time is 0. For example, 300
// us against 100 us prints 3.0x.
void report(const char *what, double op, double plain)
{
    std::printf("%-46s %10.1f us %10.1f us %8.1fx\n", what, op, plain, plain > 0 ? op / plain : 0.0);
}

// The screening marks, written once by field name (as a port of the events
// would) and once with the fields resolved ahead of the loop.
void declareScreeningFields(DataSet &ds)
{
    // Declares one string field per screening column, in column order, so an opened result maps
    // onto them. Then eleven extra fields hold the marks: eight string and two float internal calc
    // fields, plus nav_calc. marksByName and the resolved event look these up by name.
    const ResultSet rs = screening();
    for (const ColumnInfo &c : rs.columns)
        ds.AddField(FieldDef::string(c.name, c.size));
    for (const char *n : {"ttm_tick_calc", "ttm_plus_calc", "canslim_tick_calc", "tadil_tick_calc", "rection_calc",
                          "type_calc", "tadil_diff_calc", "rection_diff_calc"})
        ds.AddField(FieldDef::internalCalc(QString::fromLatin1(n), FieldType::String, 20));
    ds.AddField(FieldDef::internalCalc(QStringLiteral("rection_diff_calc2"), FieldType::Float));
    ds.AddField(FieldDef::internalCalc(QStringLiteral("tadil_diff_calc2"), FieldType::Float));
    ds.AddField(FieldDef::calculated(QStringLiteral("nav_calc"), FieldType::String, 20));
}

// Every read and write goes through FieldByName, so each row pays one name lookup per access. For
// example, ttm_tick is looked up once, while tadil_diff is looked up two or three times.
void marksByName(DataSet &d)
{
    const auto f = [&d](const char *n) { return d.FieldByName(n); };
    const bool ttm = f("ttm_tick")->AsString() == QLatin1String("1");
    f("ttm_tick_calc")->SetAsString(ttm ? kTick : QString());
    f("ttm_plus_calc")->SetAsString(ttm && f("ttm_plus")->AsString() == QLatin1String("1") ? kTick : QString());
    // Both percentages must be present (not "_") and at least 40. For "45" and "_", the second
    // fails and canslim is false. Once it is false, && skips the AsFloat call.
    bool canslim = true;
    for (const char *p : {"canslim_percent1", "canslim_percent2"}) {
        const QString v = f(p)->AsString();
        canslim = canslim && v != QLatin1String("_") && f(p)->AsFloat() >= 40;
    }
    f("canslim_tick_calc")->SetAsString(canslim ? kTick : QString());
    const QString tadil = f("tadil_diff")->AsString();
    f("tadil_tick_calc")->SetAsString(tadil != QLatin1String("_") && f("tadil_diff")->AsFloat() >= 40 ? kTick : QString());
    f("rection_calc")->SetAsString(f("rection")->AsString() == QLatin1String("1") ? kTick : QString());
    f("type_calc")->SetAsString(f("type_khadamati")->AsString() == QLatin1String("1") ? QStringLiteral("s") : QStringLiteral("p"));
    // An empty text shows as "-". A "_" is copied through as it stands, while the float shadow
    // below turns it into 0.
    f("tadil_diff_calc")->SetAsString(tadil.isEmpty() ? QStringLiteral("-") : tadil);
    const QString rection = f("rection_diff")->AsString();
    f("rection_diff_calc")->SetAsString(rection.isEmpty() ? QStringLiteral("-") : rection);
    f("rection_diff_calc2")->SetAsFloat(rection == QLatin1String("_") ? 0 : f("rection_diff")->AsFloat());
    f("tadil_diff_calc2")->SetAsFloat(tadil == QLatin1String("_") ? 0 : f("tadil_diff")->AsFloat());
    f("nav_calc")->SetAsString(f("nav")->AsString());
}

// The same marks on the raw rows, by column number: what the layer is measured against.
int plainMarks(ResultSet rs)
{
    // The counted marks are returned so the work feeds the sink and is not discarded.
    int marks = 0;
    // Takes rs by value, so the appends below change only the pooled copy. Each row grows by three
    // values, matching the two float calc fields and nav_calc.
    for (QVariantList &row : rs.rows) {
        const bool ttm = row[3].toString() == QLatin1String("1");
        marks += ttm;
        marks += ttm && row[4].toString() == QLatin1String("1");
        bool canslim = true;
        // Columns 14 and 16 are canslim_percent1 and canslim_percent2 in the order screening()
        // builds.
        for (int c : {14, 16}) {
            const QString v = row[c].toString();
            canslim = canslim && v != QLatin1String("_") && v.toDouble() >= 40;
        }
        marks += canslim;
        const QString tadil = row[7].toString();
        marks += tadil != QLatin1String("_") && tadil.toDouble() >= 40;
        marks += row[8].toString() == QLatin1String("1");
        marks += row[11].toString() == QLatin1String("1");
        const QString rection = row[9].toString();
        row.append(rection == QLatin1String("_") ? 0.0 : rection.toDouble());
        row.append(tadil == QLatin1String("_") ? 0.0 : tadil.toDouble());
        row.append(row[12]);
    }
    return marks;
}

} // namespace

int main()
{
    const int reps = 50;
    // Each timed lambda adds its result here. Because the variable is volatile and main's exit
    // code reads it, the loops' work cannot be optimised away.
    volatile int sink = 0;
    std::printf("%-46s %13s %13s %9s\n", "operation", "dataset", "plain loop", "ratio");

    // ---- company list
    const ResultSet companies = companyList();
    DataSet companyCTbl(QStringLiteral("companyCTbl"));
    companyCTbl.AddIndex(QStringLiteral("industry"), QStringLiteral("industry"));
    // The first open makes the field set exist before namad is looked up and before the filter
    // reads it.
    companyCTbl.OpenWith(companies);
    QString key = symbol(500);
    const Field *namad = companyCTbl.FieldByName("namad");
    // The filter passes only rows whose namad equals key. Since every code is unique, symbol(500)
    // matches exactly one row.
    companyCTbl.SetOnFilterRecord([&key, namad](DataSet &) { return namad->AsString() == key; });

    // The shared floor for the company-list filter and locate cases: one pass over the raw rows
    // comparing column 0 with key.
    const double plainScan = medianMicros([&] {
        int n = 0;
        for (const QVariantList &row : companies.rows)
            n += row[0].toString() == key;
        sink = sink + n;
    }, reps);
    {
        // Each pool is sized for reps timed calls plus medianMicros's warm-up.
        Pool pool(companies, reps + 1);
        Pool plainPool(companies, reps + 1);
        report("company list: open (700 x 19)", medianMicros([&] { companyCTbl.OpenWith(pool.take()); }, reps),
               medianMicros([&] {
                   // take the rows and read every value once
                   ResultSet rs = plainPool.take();
                   qsizetype n = 0;
                   for (const QVariantList &row : rs.rows)
                       for (const QVariant &v : row)
                           n += v.isNull() ? 0 : 1;
                   sink = sink + int(n);
               }, reps));
    }
    namad = companyCTbl.FieldByName("namad");
    // Each repetition turns the filter off and back on, so the dataset timing includes both
    // transitions.
    report("company list: filter off/on (hand-off)", medianMicros([&] {
        companyCTbl.SetFiltered(false);
        companyCTbl.SetFiltered(true);
    }, reps), plainScan);
    companyCTbl.SetFiltered(false);
    report("company list: locate, partial key", medianMicros([&] {
        // The first three letters of symbol(500) form the search key. Other rows may share that
        // prefix, so the row found need not be row 500.
        sink = sink + companyCTbl.Locate(QStringLiteral("namad"), key.left(3), LocateOption::PartialKey);
    }, reps), plainScan);
    report("company list: locate, exact, last row", medianMicros([&] {
        // Searches for symbol(699), the key of the final row, against the floor that reads every
        // row.
        sink = sink + companyCTbl.Locate(QStringLiteral("namad"), symbol(kRows - 1));
    }, reps), plainScan);
    // Alternates between the named index declared on industry and an index given by field names on
    // namad, so every call switches the order.
    report("company list: index namad <-> industry", medianMicros([&] {
        companyCTbl.SetIndexName(QStringLiteral("industry"));
        companyCTbl.SetIndexFieldNames(QStringLiteral("namad"));
    }, reps), plainScan);

    // ---- screening table
    const ResultSet rows = screening();
    DataSet tessavar(QStringLiteral("TessavarClientDataSet"));
    declareScreeningFields(tessavar);
    tessavar.SetOnCalcFields(marksByName);
    // The screening pools hold 2 * reps + 2 copies because both screening open cases draw from the
    // same pool, each taking reps + 1.
    Pool plainPool(rows, 2 * reps + 2);
    const double plainOpen = medianMicros([&] { sink = sink + plainMarks(plainPool.take()); }, reps);
    Pool pool(rows, 2 * reps + 2);
    report("screening: open + calc by FieldByName (700x80)", medianMicros([&] { tessavar.OpenWith(pool.take()); }, reps),
           plainOpen);

    // The same event with its fields resolved once.
    std::vector<Field *> fs;
    const auto at = [&tessavar](const char *n) { return tessavar.FieldByName(n); };
    // The event reads fs by reference. It is installed while fs is still empty, so the loop below
    // must fill fs before the next open fires it.
    tessavar.SetOnCalcFields([&fs](DataSet &) {
        const bool ttm = fs[0]->AsString() == QLatin1String("1");
        fs[1]->SetAsString(ttm ? kTick : QString());
        fs[2]->SetAsString(ttm && fs[3]->AsString() == QLatin1String("1") ? kTick : QString());
        const bool canslim = fs[4]->AsString() != QLatin1String("_") && fs[4]->AsFloat() >= 40 &&
                             fs[5]->AsString() != QLatin1String("_") && fs[5]->AsFloat() >= 40;
        fs[6]->SetAsString(canslim ? kTick : QString());
        const QString tadil = fs[7]->AsString();
        fs[8]->SetAsString(tadil != QLatin1String("_") && fs[7]->AsFloat() >= 40 ? kTick : QString());
        fs[9]->SetAsString(fs[10]->AsString() == QLatin1String("1") ? kTick : QString());
        fs[11]->SetAsString(fs[12]->AsString() == QLatin1String("1") ? QStringLiteral("s") : QStringLiteral("p"));
        fs[13]->SetAsString(tadil.isEmpty() ? QStringLiteral("-") : tadil);
        const QString rection = fs[14]->AsString();
        fs[15]->SetAsString(rection.isEmpty() ? QStringLiteral("-") : rection);
        fs[16]->SetAsFloat(rection == QLatin1String("_") ? 0 : fs[14]->AsFloat());
        fs[17]->SetAsFloat(tadil == QLatin1String("_") ? 0 : fs[7]->AsFloat());
        fs[18]->SetAsString(fs[19]->AsString());
    });
    // The order of these names fixes the fs indices the event uses. For example, fs[7] is
    // tadil_diff and fs[16] is rection_diff_calc2; reordering this list changes which field each
    // line writes.
    for (const char *n : {"ttm_tick", "ttm_tick_calc", "ttm_plus_calc", "ttm_plus", "canslim_percent1",
                          "canslim_percent2", "canslim_tick_calc", "tadil_diff", "tadil_tick_calc", "rection_calc",
                          "rection", "type_calc", "type_khadamati", "tadil_diff_calc", "rection_diff",
                          "rection_diff_calc", "rection_diff_calc2", "tadil_diff_calc2", "nav_calc", "nav"})
        fs.push_back(at(n));
    report("screening: open + calc, fields resolved once", medianMicros([&] { tessavar.OpenWith(pool.take()); }, reps),
           plainOpen);

    const Field *market = tessavar.FieldByName("market");
    const Field *industry = tessavar.FieldByName("industry");
    const Field *tadilTick = tessavar.FieldByName("tadil_tick");
    const QString bourse = QString::fromUtf8("بورس"), fara = QString::fromUtf8("فرابورس");
    // A row passes only if its market is one of the two named markets, its industry is null or
    // industry7, and its tadil_tick is neither -1 nor -5.
    tessavar.SetOnFilterRecord([&](DataSet &) {
        const QString m = market->AsString();
        if (m != bourse && m != fara)
            return false;
        if (!industry->IsNull() && industry->AsString() != QLatin1String("industry7"))
            return false;
        const QString t = tadilTick->AsString();
        return t != QLatin1String("-1") && t != QLatin1String("-5");
    });
    // The same test on raw columns 1, 2 and 6, which are market, industry and tadil_tick.
    const double plainFilter = medianMicros([&] {
        int n = 0;
        for (const QVariantList &row : rows.rows) {
            const QString m = row[1].toString();
            const QString t = row[6].toString();
            n += (m == bourse || m == fara) && row[2].toString() == QLatin1String("industry7") &&
                 t != QLatin1String("-1") && t != QLatin1String("-5");
        }
        sink = sink + n;
    }, reps);
    report("screening: filter off/on (market, industry)", medianMicros([&] {
        tessavar.SetFiltered(false);
        tessavar.SetFiltered(true);
    }, reps), plainFilter);
    tessavar.SetFiltered(false);
    // The index floors: a std::stable_sort of the row numbers by the same
    // doubles (taken out beforehand), and by collator keys made from the same
    // texts (making the keys counted, as the index must make them too).
    std::vector<double> shadow;
    QStringList names;
    {
        const Field *diff = tessavar.FieldByName("rection_diff_calc2");
        const Field *namadField = tessavar.FieldByName("namad");
        // Reads the computed float shadow and the code from every row in the dataset's current
        // order. These become the inputs that the plain sorts are measured on.
        for (tessavar.First(); !tessavar.Eof(); tessavar.Next()) {
            shadow.push_back(diff->AsFloat());
            names.append(namadField->AsString());
        }
    }
    // Sorts the row numbers 0..n-1 by the given comparator. A stable sort keeps equal keys in row
    // order, such as the many zeros from "_".
    const auto sortFloor = [&](auto &&less) {
        std::vector<int> idx(shadow.size());
        for (size_t i = 0; i < idx.size(); ++i)
            idx[i] = int(i);
        std::stable_sort(idx.begin(), idx.end(), less);
        sink = sink + idx.front();
    };
    // Each repetition builds the index and then clears it, so the next repetition starts from the
    // unindexed order again.
    report("screening: index on a numeric shadow field", medianMicros([&] {
        tessavar.SetIndexFieldNames(QStringLiteral("rection_diff_calc2"));
        tessavar.SetIndexFieldNames(QString());
    }, reps), medianMicros([&] { sortFloor([&](int a, int b) { return shadow[size_t(a)] < shadow[size_t(b)]; }); }, reps));
    // The text keys are built by a collator for the Persian (Iran) locale, because the codes use
    // that alphabet.
    QCollator collator(QLocale(QLocale::Persian, QLocale::Iran));
    report("screening: index on a text field", medianMicros([&] {
        tessavar.SetIndexFieldNames(QStringLiteral("namad"));
        tessavar.SetIndexFieldNames(QString());
    }, reps), medianMicros([&] {
        std::vector<QCollatorSortKey> keys;
        keys.reserve(size_t(names.size()));
        for (const QString &n : std::as_const(names))
            keys.push_back(collator.sortKey(n));
        sortFloor([&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    }, reps));
    report("screening: locate, partial key", medianMicros([&] {
        sink = sink + tessavar.Locate(QStringLiteral("namad"), symbol(650).left(3), LocateOption::PartialKey);
    }, reps), plainScan);
    // Reads the same three fields that the screening filter reads, through the dataset cursor. The
    // plain side reads columns 1, 2 and 6 of the raw rows.
    report("screening: walk all rows reading 3 fields", medianMicros([&] {
        int n = 0;
        for (tessavar.First(); !tessavar.Eof(); tessavar.Next())
            n += int(market->AsString().size() + industry->AsString().size() + tadilTick->AsString().size());
        sink = sink + n;
    }, reps), medianMicros([&] {
        int n = 0;
        for (const QVariantList &row : rows.rows)
            n += int(row[1].toString().size() + row[2].toString().size() + row[6].toString().size());
        sink = sink + n;
    }, reps));
    // Returns 0 unless the accumulated sink happens to equal -1. Reading sink here is what keeps
    // the timed loops' results live.
    return sink == -1;
}
