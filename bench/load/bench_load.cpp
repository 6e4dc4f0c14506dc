// Many clients at once: the same clients, each on its own persistent
// connection, sending the start notices query (every client sends it at
// start-up) through quarvel-server, and directly to MariaDB with plain
// Connector/C (text protocol and a prepared statement), in turns. Prints the
// throughput, the median and 99th-percentile latency and the errors of each.
//
//   bench_load --db-dir FOLDER [--database NAME] [--clients N] [--seconds S] [--rounds R]
//
// FOLDER: an instance of scripts/db-start with NAME (default quarvel) loaded by
// scripts/db-load.

#include "benchstats.h"
#include "plainc.h"
#include "serverprocess.h"

#include "common/servermethods1client.h"
#include "common/statements.h"
#include "platform/mysql/namedsql.h"
#include "platform/remote/connection.h"

#include <QCoreApplication>
#include <QDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int fail(const QString &why)
{
    std::fprintf(stderr, "bench_load: %s\n", why.toLocal8Bit().constData());
    return 1;
}

struct Outcome
{
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    int errors = 0;
};

// Runs `clients` threads for `seconds`; each calls setup() once (false counts
// an error and ends the thread) and then request() in a loop, timing each.
Outcome hammer(int clients, int seconds, const std::function<std::function<bool()>(int)> &makeClient)
{
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> errors{0};
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    Clock::time_point end;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::function<bool()> request = makeClient(c);
            ++ready;
            if (!request) {
                ++errors;
                return;
            }
            while (!go.load())
                std::this_thread::yield();
            auto &mine = latencies[size_t(c)];
            mine.reserve(100000);
            while (Clock::now() < end) {
                const auto start = Clock::now();
                if (request())
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                else
                    ++errors;
            }
        });
    }
    while (ready.load() < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto started = Clock::now();
    end = started + std::chrono::seconds(seconds);
    go = true;
    for (std::thread &t : threads)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<double> all;
    for (const auto &l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    Outcome o;
    o.perSecond = double(all.size()) / elapsed;
    o.p50 = bench::percentile(all, 0.5);
    o.p99 = bench::percentile(all, 0.99);
    o.errors = errors.load();
    return o;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString dbDir;
    QString database = QStringLiteral("quarvel");
    int clients = 64;
    int seconds = 3;
    int rounds = 3;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db-dir"))
            dbDir = args[i + 1];
        else if (args[i] == QLatin1String("--database"))
            database = args[i + 1];
        else if (args[i] == QLatin1String("--clients"))
            clients = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--seconds"))
            seconds = std::max(1, args[i + 1].toInt());
        else if (args[i] == QLatin1String("--rounds"))
            rounds = std::max(1, args[i + 1].toInt());
        else
            return fail(QStringLiteral("unknown argument %1").arg(args[i]));
    }
    if (dbDir.isEmpty())
        return fail(QStringLiteral("usage: bench_load --db-dir FOLDER [--database NAME] [--clients N] [--seconds S] [--rounds R]"));
    bench::DbParams db;
    if (!bench::readDbParams(QDir(dbDir).filePath(database + QStringLiteral(".ini")), &db))
        return fail(QStringLiteral("no connect parameters for %1 in %2").arg(database, dbDir));

    ServerProcess::Options options;
    options.database.host = QString::fromStdString(db.host);
    options.database.port = int(db.port);
    options.database.socket = QString::fromStdString(db.socket);
    options.database.user = QString::fromStdString(db.user);
    options.database.password = QString::fromStdString(db.password);
    options.database.database = QString::fromStdString(db.database);
    options.threads = 128;                  // the server's defaults
    options.poolSize = 8;
    options.maxConnectionsPerAddress = 4 * clients; // every client comes from one address
    ServerProcess server(options);
    QString error;
    if (!server.start(&error))
        return fail(error);

    const QString sql = Statements::InformationStartNotices;
    const QList<TServerMethods1Client::ParamPair> pairs = {{QStringLiteral("enabled"), QStringLiteral("1")},
                                    {QStringLiteral("show_type"), QStringLiteral("ورود به نرم افزار")},
                                    {QStringLiteral("message_type"), QStringLiteral("آپديت جديد")}};
    plainc::Named named;
    {
        const qmysql::NamedSql n(sql);
        named.sql = n.converted().toStdString();
        for (const QString &name : n.names()) {
            for (const TServerMethods1Client::ParamPair &p : pairs) {
                if (p.first == name)
                    named.values.push_back({false, p.second.toStdString()});
            }
        }
    }

    const auto throughServer = [&](int) -> std::function<bool()> {
        auto conn = std::make_shared<qremote::Connection>();
        conn->setHostName(QStringLiteral("127.0.0.1"));
        conn->setPort(server.port());
        if (!conn->open())
            return {};
        auto client = std::make_shared<TServerMethods1Client>(conn.get(), false);
        return [conn, client, &sql, &pairs] {
            try {
                client->GetTable(sql, pairs);
                return true;
            } catch (const EServerMethodError &) {
                return false;
            }
        };
    };
    const auto direct = [&](bool prepared) {
        return [&, prepared](int) -> std::function<bool()> {
            auto c = std::make_shared<plainc::Client>();
            std::string why;
            if (!c->open(db.host, db.port, db.socket, db.user, db.password, db.database, &why))
                return {};
            return [c, &named, prepared] { return (prepared ? c->prepared(named) : c->text(named)) >= 0; };
        };
    };

    struct Mode
    {
        const char *name;
        std::function<std::function<bool()>(int)> make;
        std::vector<Outcome> runs;
    };
    Mode modes[] = {{"through the server", throughServer, {}},
                    {"MariaDB, text protocol", direct(false), {}},
                    {"MariaDB, prepared", direct(true), {}}};
    hammer(clients, 1, throughServer); // warm-up
    for (int r = 0; r < rounds; ++r) {
        for (Mode &m : modes)
            m.runs.push_back(hammer(clients, seconds, m.make));
    }
    std::printf("%d clients, %d rounds of %d s in turns (medians of the rounds)\n", clients, rounds, seconds);
    std::printf("%-24s %10s %9s %9s %8s %8s\n", "", "req/s", "p50 ms", "p99 ms", "p99/p50", "errors");
    std::vector<double> rates(std::size(modes));
    for (size_t i = 0; i < std::size(modes); ++i) {
        std::vector<double> perSecond, p50, p99;
        int errors = 0;
        for (const Outcome &o : modes[i].runs) {
            perSecond.push_back(o.perSecond);
            p50.push_back(o.p50);
            p99.push_back(o.p99);
            errors += o.errors;
        }
        rates[i] = bench::median(perSecond);
        const double m50 = bench::median(p50), m99 = bench::median(p99);
        std::printf("%-24s %10.0f %9.3f %9.3f %8.2f %8d\n", modes[i].name, rates[i], m50, m99, m50 > 0 ? m99 / m50 : 0,
                    errors);
    }
    std::printf("server / prepared: %.2f   server / text: %.2f\n", rates[0] / rates[2], rates[0] / rates[1]);
    std::printf("goals: server >= 0.5x prepared, p99 <= 3x p50, no errors\n");
    server.stop();
    return 0;
}
