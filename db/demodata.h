#pragma once

#include "sqlwriter.h"

#include <QString>
#include <memory>

// Deterministic demo market for the database: industries, companies in the three
// markets, daily trades, quarterly results with TTM and growth, monthly sales per
// product, ratios, meetings, indices, the screening table derived from those
// quarters and sales, its history, notices, versions and a demo account.
//
// The same seed, size and last day give the same SQL. Dates run back from the
// last day (by default today), so that the windows' "last year" queries find
// rows; day numbers are PersianToInt() of the Persian date texts.
namespace demodata {

enum class Size { Small, Full };

struct Options
{
    Size size = Size::Small;
    // Companies (and with them every per-company table) times this: 2 and 4
    // give markets twice and four times the size, for measuring growth.
    int scale = 1;
    quint64 seed = 1405;
    qint64 today = 0;   // days since 1899-12-30 of the last day; 0: the local date
    // Splits the output for loading over several connections: part 0 of n holds
    // every table but trades, parts 1..n-1 share the trades by company.
    int part = 0;
    int parts = 1;
};

struct Summary
{
    int companies = 0;
    int tradingDays = 0;
    qint64 rows = 0;
    QString firstDay;   // Persian date of the first trading day
    QString lastDay;    // Persian date of the last trading day
};

// The demo user's eight-character code and the latest version announced.
inline constexpr char DemoAccountCode[] = "DEMXA1B2";
inline constexpr char LatestVersion[] = "3.4.0.0";

class DemoData
{
public:
    explicit DemoData(const Options &options);
    ~DemoData();
    DemoData(const DemoData &) = delete;
    DemoData &operator=(const DemoData &) = delete;

    // Writes INSERT statements for every table of db/schema.sql (which must be
    // loaded first) to the sink. False when the sink refused a chunk.
    bool write(const SqlWriter::Sink &sink, QString *error = nullptr);
    const Summary &summary() const;

    // Persian "yyyy/mm/dd" to days since 1899-12-30; -1 when it is not a date.
    static qint64 dayFromPersian(const QString &text);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace demodata
