// One remote call against the same statement run directly through the MariaDB
// layer (the whole screening table, 500 trading days of one symbol), and the
// server under 16 and 64 concurrent clients.
//
//   bench_server [--db-dir FOLDER] [--iterations N] [--seconds S]
//
// FOLDER: an instance made by scripts/db-start and scripts/db-load (full data);
// without it a private instance with the full demo data is made first.

#include "serverprocess.h"
#include "testdatabase.h"

#include "common/servermethods1client.h"
#include "common/statements.h"
#include "common/tessavarsql.h"
#include "platform/mysql/connection.h"
#include "platform/remote/connection.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds from `t` to now on the steady clock, so changes to the wall clock do not affect the
// figures.
double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Takes `v` by value and sorts that copy. Picks the nearest rank: index p·(n−1) rounded half up,
// capped at the last element. An empty list gives 0.
double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    // For 10 values and p = 0.99, the index is 8.91 + 0.5 = 9.41, which truncates to 9, the
    // largest value. For p = 0.5 it is 4.5 + 0.5 = 5, the upper of the two middle values.
    const size_t i = std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5));
    return v[i];
}

// Median milliseconds of `n` runs of `f` after two warm-up runs.
double median(int n, const std::function<void()> &f)
{
    f();
    f();
    std::vector<double> t;
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        f();
        t.push_back(msSince(start));
    }
    // With the default 30 runs this picks index 15, the upper of the two middle times. It does not
    // average them as bench::median does.
    return percentile(t, 0.5);
}

// Reads the [database] keys of quarvel.ini in `dir`. A key that is absent gives an empty string,
// or port 0.
qmysql::ConnectParams paramsFrom(const QString &dir)
{
    QSettings ini(QDir(dir).filePath(QStringLiteral("quarvel.ini")), QSettings::IniFormat);
    qmysql::ConnectParams p;
    p.host = ini.value(QStringLiteral("database/host")).toString();
    p.port = ini.value(QStringLiteral("database/port")).toInt();
    p.socket = ini.value(QStringLiteral("database/socket")).toString();
    p.user = ini.value(QStringLiteral("database/user")).toString();
    p.password = ini.value(QStringLiteral("database/password")).toString();
    p.database = ini.value(QStringLiteral("database/name")).toString();
    return p;
}

// Returns 1 so that main can end with `return fail(...)` in one step.
int fail(const QString &why)
{
    std::fprintf(stderr, "bench_server: %s\n", why.toLocal8Bit().constData());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString dbDir;
    int iterations = 30;
    int seconds = 3;
    const QStringList args = app.arguments();
    // Steps two at a time because every flag takes a value. A flag left last without a value is
    // ignored. An unknown flag stops the program.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db-dir"))
            dbDir = args[i + 1];
        else if (args[i] == QLatin1String("--iterations"))
            iterations = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--seconds"))
            seconds = std::max(1, args[i + 1].toInt());
        else
            return fail(QStringLiteral("unknown argument %1").arg(args[i]));
    }

    // Declared at function scope, not inside the branch, so the private instance outlives every
    // measurement below.
    TestDatabase own;
    qmysql::ConnectParams db;
    QString error;
    if (dbDir.isEmpty()) {
        std::printf("making a private database with the full demo data...\n");
        if (!own.start(&error, QStringLiteral("full")))
            return fail(error);
        db = own.serverAccount();
    } else {
        db = paramsFrom(dbDir);
    }

    ServerProcess::Options options;
    options.database = db;
    options.poolSize = 16;
    options.threads = 128; // the server's default
    options.maxConnectionsPerAddress = 128; // every client of the benchmark comes from one address
    ServerProcess server(options);
    if (!server.start(&error))
        return fail(error);

    // The direct MariaDB connection is the baseline. Each remote figure is divided by its direct
    // counterpart.
    qmysql::Connection direct;
    qmysql::Error dbError;
    if (!direct.open(db, &dbError))
        return fail(dbError.text());
    // A single persistent remote connection to the server just started on loopback, shared by the
    // sequential measurements in parts 1 and 2.
    qremote::Connection conn;
    conn.setHostName(QStringLiteral("127.0.0.1"));
    conn.setPort(server.port());
    qremote::Error remoteError;
    if (!conn.open(&remoteError))
        return fail(remoteError.message);

    // 1. The whole screening table.
    const QString screening = tessavarStatement(QString());
    // `rs` is reused by both lambdas. Only the direct run records the row count.
    qdata::ResultSet rs;
    int screeningRows = 0;
    const double screeningDirect = median(iterations, [&] {
        direct.query(screening, {}, &rs, nullptr);
        screeningRows = int(rs.rows.size());
    });
    // A new client object is built inside the timed lambda on every run, so its construction
    // counts toward the remote time.
    const double screeningRemote = median(iterations, [&] {
        TServerMethods1Client client(&conn);
        rs = client.GetTableTessavar1(screening);
    });

    // 2. The 500 latest trading days of the symbol with the most.
    qdata::ResultSet pick;
    // The symbol with the most trade rows. Ties go to the name that sorts first.
    direct.query(QStringLiteral("select namad from trades group by namad order by count(*) desc, namad limit 1"), {}, &pick);
    const QString namad = pick.rows.value(0).value(0).toString();
    // Offset 500 returns the date of the 501st newest row. If the symbol has 500 rows or fewer,
    // `rows.value(0)` falls back to an empty value, and `bound` is empty.
    direct.query(QStringLiteral("select intDate from trades where namad=:namad order by intDate desc limit 1 offset 500"),
                 {{QStringLiteral("namad"), namad}}, &pick);
    const QString bound = pick.rows.value(0).value(0).toString();
    // The direct query binds intDate as an integer (an empty bound becomes 0). The remote call
    // below passes the same bound as text.
    const qmysql::Params tradeParams = {{QStringLiteral("namad"), namad}, {QStringLiteral("intDate"), bound.toLongLong()}};
    int tradeRows = 0;
    const double tradesDirect = median(iterations, [&] {
        direct.query(Statements::TradesSince, tradeParams, &rs, nullptr);
        tradeRows = int(rs.rows.size());
    });
    const double tradesRemote = median(iterations, [&] {
        TServerMethods1Client client(&conn);
        rs = client.GetTable(Statements::TradesSince, {{QStringLiteral("namad"), namad}, {QStringLiteral("intDate"), bound}});
    });

    std::printf("\n%-34s %10s %10s %8s\n", "statement", "direct ms", "remote ms", "ratio");
    std::printf("%-34s %10.2f %10.2f %8.2f\n",
                QStringLiteral("screening table (%1 rows)").arg(screeningRows).toUtf8().constData(), screeningDirect,
                screeningRemote, screeningRemote / screeningDirect);
    std::printf("%-34s %10.2f %10.2f %8.2f\n", QStringLiteral("trades (%1 rows)").arg(tradeRows).toUtf8().constData(),
                tradesDirect, tradesRemote, tradesRemote / tradesDirect);

    // 3. Concurrent clients, each on its own persistent connection, sending the
    // start notices query (every client sends it at start-up).
    std::printf("\n%-8s %10s %10s %10s %8s\n", "clients", "req/s", "p50 ms", "p99 ms", "errors");
    // Each round measures the latency and throughput of 1, 16 and 64 clients in turn.
    for (int clients : {1, 16, 64}) {
        // Threads spin on `go` until main releases them together, so no client starts its window
        // early.
        std::atomic<bool> go{false};
        std::atomic<int> errors{0};
        std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
        std::vector<std::thread> threads;
        // The deadline is computed only after the connect pause, so connecting is not counted in
        // the `seconds` window.
        const auto until = [&] { return Clock::now() + std::chrono::seconds(seconds); };
        // Written at `end = until()` before `go` is set. Threads read it only after they see `go`,
        // so each one sees the final deadline.
        Clock::time_point end;
        for (int c = 0; c < clients; ++c) {
            // `c` is captured by value because the loop variable changes as threads start. Each
            // thread writes only its own `latencies[c]`, so no lock is needed.
            threads.emplace_back([&, c] {
                qremote::Connection own;
                own.setHostName(QStringLiteral("127.0.0.1"));
                own.setPort(server.port());
                // A thread that cannot connect counts one error and returns. It adds no latency
                // samples.
                if (!own.open()) {
                    ++errors;
                    return;
                }
                while (!go.load())
                    std::this_thread::yield();
                while (Clock::now() < end) {
                    const auto start = Clock::now();
                    try {
                        TServerMethods1Client client(&own);
                        client.GetTable(Statements::InformationStartNotices,
                                        {{QStringLiteral("enabled"), QStringLiteral("1")},
                                         {QStringLiteral("show_type"), QStringLiteral("ورود به نرم افزار")},
                                         {QStringLiteral("message_type"), QStringLiteral("آپديت جديد")}});
                        // Only successful calls are timed. A server method error counts as an
                        // error and the loop goes on.
                        latencies[size_t(c)].push_back(msSince(start));
                    } catch (const EServerMethodError &) {
                        ++errors;
                    }
                }
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // let every client connect
        end = until();
        const auto started = Clock::now();
        go = true;
        for (std::thread &t : threads)
            t.join();
        // Elapsed runs from release to the last join, so it includes requests that were still in
        // flight at the deadline. For example, 30000 successes over 3.02 s print as about 9934
        // req/s.
        const double elapsed = msSince(started) / 1000.0;
        std::vector<double> all;
        for (const auto &l : latencies)
            all.insert(all.end(), l.begin(), l.end());
        std::printf("%-8d %10.0f %10.3f %10.3f %8d\n", clients, double(all.size()) / elapsed, percentile(all, 0.5),
                    percentile(all, 0.99), errors.load());
    }
    server.stop();
    return 0;
}
