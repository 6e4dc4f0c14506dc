// Many clients at once: the same clients, each on its own persistent
// connection, sending the start notices query (every client sends it at
// start-up) through quarvel-server, and directly to MariaDB with plain
// Connector/C (text protocol and a prepared statement), in turns. Prints the
// throughput, the median and 99th-percentile latency and the errors of each.
// A fourth row sends the same call's bytes through the server from a bare
// socket (no libcurl, no decode): what the server itself takes, beside what
// our client adds; the goal is on the first row.
//
//   bench_load --db-dir FOLDER [--database NAME] [--clients N] [--seconds S] [--rounds R]
//              [--modes server,text,prepared,bare]
//
// --modes runs only the rows named (for profiling one side); the ratios need
// all four.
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Reports the reason on standard error and returns 1, so that main can end with `return fail(...)`
// and give a non-zero exit status.
int fail(const QString &why)
{
    std::fprintf(stderr, "bench_load: %s\n", why.toLocal8Bit().constData());
    return 1;
}

// One timed run of one mode; p50 and p99 are in milliseconds, because hammer records each latency
// in milliseconds.
struct Outcome
{
    double perSecond = 0;
    double p50 = 0;
    double p99 = 0;
    int errors = 0;
    double cpuUsPerCall = 0; // the calling threads' own CPU time per call
};

// CPU time used by the calling thread alone, in microseconds: for example 2 s and 500000 ns gives
// 2000000 + 500 = 2000500 µs.
double threadCpuUs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// Runs `clients` threads for `seconds`; each calls setup() once (false counts
// an error and ends the thread) and then request() in a loop, timing each.
Outcome hammer(int clients, int seconds, const std::function<std::function<bool()>(int)> &makeClient)
{
    // Counts the threads whose setup has finished, whether it worked or not, so that main never
    // waits for a thread that has already quit.
    std::atomic<int> ready{0};
    std::atomic<bool> go{false};
    std::atomic<int> errors{0};
    // One latency vector per thread, so the timed loop shares nothing and needs no lock; the
    // vectors are merged only after every thread has been joined.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(clients));
    std::vector<double> cpuUs(static_cast<size_t>(clients));
    std::vector<std::thread> threads;
    // Written by main before it sets go, and read by the threads only after they see go as true,
    // so the atomic flag makes the deadline visible to them.
    Clock::time_point end;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            std::function<bool()> request = makeClient(c);
            // Counted before the failure check: a client whose setup fails is still ready, and it
            // adds one error.
            ++ready;
            if (!request) {
                ++errors;
                return;
            }
            while (!go.load())
                std::this_thread::yield();
            auto &mine = latencies[size_t(c)];
            // Reserves room up front so that push_back rarely reallocates inside the timed loop.
            mine.reserve(100000);
            const double cpuStart = threadCpuUs();
            while (Clock::now() < end) {
                const auto start = Clock::now();
                // Only successful calls are timed and counted toward throughput; a failed call
                // counts only as an error.
                if (request())
                    mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                else
                    ++errors;
            }
            cpuUs[size_t(c)] = threadCpuUs() - cpuStart;
        });
    }
    // Every connection is open before the clock starts, so setup cost stays out of the measured
    // time.
    while (ready.load() < clients)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto started = Clock::now();
    end = started + std::chrono::seconds(seconds);
    go = true;
    for (std::thread &t : threads)
        t.join();
    // Measured after the joins, so it includes the last call that each thread started before the
    // deadline.
    const double elapsed = std::chrono::duration<double>(Clock::now() - started).count();
    std::vector<double> all;
    for (const auto &l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    Outcome o;
    // Successful calls over wall time: for example 30000 calls in 3.0 s gives 10000 req/s.
    o.perSecond = double(all.size()) / elapsed;
    o.p50 = bench::percentile(all, 0.5);
    o.p99 = bench::percentile(all, 0.99);
    o.errors = errors.load();
    double cpu = 0;
    for (double us : cpuUs)
        cpu += us;
    // CPU time is shared over failed calls as well: 600000 µs over 29990 successes plus 10 errors
    // gives 20 µs per call. No calls at all gives 0.
    const size_t calls = all.size() + size_t(o.errors);
    o.cpuUsPerCall = calls ? cpu / double(calls) : 0;
    return o;
}

// One keep-alive HTTP/1.1 connection that sends a fixed request and reads
// each reply whole (headers and a Content-Length body). A reply that closes
// the connection (the server's limit of requests per connection) is followed
// by a new one, as an HTTP client does.
class BareHttp
{
public:
    // Closes the socket only if open ever created one; -1 marks that none is held.
    ~BareHttp()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // Closes any earlier socket and connects a new one to the local host on the same port; call
    // uses it again after a closing reply.
    bool open(int port)
    {
        m_port = port;
        if (m_fd >= 0)
            ::close(m_fd);
        // If socket fails, m_fd is -1 and connect then fails, so open returns false.
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(uint16_t(port));
        ::inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
        const int on = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        return ::connect(m_fd, reinterpret_cast<sockaddr *>(&to), sizeof to) == 0;
    }
    // True on a 200 reply with a dataset in it.
    bool call(const std::string &request)
    {
        // MSG_NOSIGNAL makes a write to a closed peer return an error instead of raising SIGPIPE;
        // a short or failed send counts as a failed call.
        if (::send(m_fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
            return false;
        // Each call starts with an empty buffer and reads exactly one reply.
        m_in.clear();
        size_t bodyAt = std::string::npos;
        size_t length = 0;
        char buf[16384];
        for (;;) {
            if (bodyAt == std::string::npos) {
                const size_t end = m_in.find("\r\n\r\n");
                if (end != std::string::npos) {
                    // The body starts just after the blank line: headers ending at offset 120 give
                    // bodyAt 124.
                    bodyAt = end + 4;
                    const size_t at = m_in.find("Content-Length: ");
                    // The header search is case-sensitive and must land within the headers; a
                    // reply without it fails the call.
                    if (at == std::string::npos || at > end)
                        return false;
                    // Reads the number that follows the 16-character "Content-Length: ".
                    length = std::strtoul(m_in.c_str() + at + 16, nullptr, 10);
                }
            }
            // The reply is complete once bodyAt plus length bytes are in: with bodyAt 124 and
            // length 300, that is 424 bytes.
            if (bodyAt != std::string::npos && m_in.size() >= bodyAt + length) {
                const size_t closing = m_in.find("Connection: close\r\n");
                // Reconnects now, so that the next call does not write to a connection the server
                // has closed; if the reconnect fails, this call fails.
                if (closing != std::string::npos && closing < bodyAt && !open(m_port))
                    return false;
                // Compares the 12-character status prefix, then looks for the "rows" key only in
                // the body.
                return m_in.compare(0, 12, "HTTP/1.1 200") == 0 && m_in.find("\"rows\"", bodyAt) != std::string::npos;
            }
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            // A closed connection (0) or a read error ends the call as a failure.
            if (n <= 0)
                return false;
            m_in.append(buf, size_t(n));
        }
    }

private:
    int m_fd = -1;
    int m_port = 0;
    std::string m_in;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QString dbDir;
    QString database = QStringLiteral("quarvel");
    int clients = 64;
    int seconds = 3;
    int rounds = 3;
    QStringList only;
    const QStringList args = app.arguments();
    // Arguments are read in flag-and-value pairs; a last flag with no value after it is ignored.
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
        else if (args[i] == QLatin1String("--modes"))
            only = args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else
            return fail(QStringLiteral("unknown argument %1").arg(args[i]));
    }
    if (dbDir.isEmpty())
        return fail(QStringLiteral("usage: bench_load --db-dir FOLDER [--database NAME] [--clients N] [--seconds S] [--rounds R]"));
    bench::DbParams db;
    // Connect parameters are read from FOLDER/NAME.ini.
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
    // With the default 64 clients this allows 256 connections.
    options.maxConnectionsPerAddress = 4 * clients; // every client comes from one address
    ServerProcess server(options);
    QString error;
    if (!server.start(&error))
        return fail(error);

    const QString sql = Statements::InformationStartNotices;
    const QList<TServerMethods1Client::ParamPair> pairs = {{QStringLiteral("enabled"), QStringLiteral("1")},
                                    {QStringLiteral("show_type"), QStringLiteral("ورود به نرم افزار")},
                                    {QStringLiteral("message_type"), QStringLiteral("آپديت جديد")}};
    // Statement for plain C: the converted SQL and the values in the order of the names it found.
    // A name with no pair adds no value, and the false flag sends each value as text.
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

    // Each client gets its own connection. The returned function holds both shared pointers, so
    // the connection that client points to lives as long as the function does. A failed open
    // returns an empty function, which hammer counts as an error.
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
    // The request our client sends for the same call, as bytes.
    std::string bareRequest;
    {
        // The parameter array is the SQL, then six name/value slots. The three given pairs fill
        // the first slots and empty strings fill the rest, making 13 entries.
        QJsonArray params{sql};
        for (int i = 0; i < 6; ++i) {
            const bool given = i < pairs.size();
            params.append(given ? pairs[i].first : QString());
            params.append(given ? pairs[i].second : QString());
        }
        const QByteArray body = QJsonDocument(QJsonObject{{QStringLiteral("params"), params}}).toJson(QJsonDocument::Compact);
        // Content-Length is the size of the compact UTF-8 body in bytes.
        bareRequest = "POST /datasnap/rest/TServerMethods1/GetTable HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.port())
                      + "\r\nAccept: application/json\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: "
                      + std::to_string(body.size()) + "\r\n\r\n" + body.toStdString();
    }
    const auto bare = [&](int) -> std::function<bool()> {
        auto c = std::make_shared<BareHttp>();
        if (!c->open(server.port()))
            return {};
        return [c, &bareRequest] { return c->call(bareRequest); };
    };
    // A factory of factories: one flag picks the text protocol or the prepared statement for every
    // client. A negative return counts as a failed call.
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
        const char *key;
        const char *name;
        std::function<std::function<bool()>(int)> make;
        std::vector<Outcome> runs;
    };
    // The order matters: the ratios later use rates[0], [1], [2] and [3] as server, text, prepared
    // and bare.
    Mode modes[] = {{"server", "through the server", throughServer, {}},
                    {"text", "MariaDB, text protocol", direct(false), {}},
                    {"prepared", "MariaDB, prepared", direct(true), {}},
                    {"bare", "server, bare socket", bare, {}}};
    // An empty --modes list runs every mode.
    const auto runs = [&only](const Mode &m) { return only.isEmpty() || only.contains(QLatin1String(m.key)); };
    for (const QString &key : only) {
        // Every name in --modes is checked before any run, so a misspelled mode fails at once.
        if (std::none_of(std::begin(modes), std::end(modes), [&key](const Mode &m) { return key == QLatin1String(m.key); }))
            return fail(QStringLiteral("unknown mode %1").arg(key));
    }
    // One second through the server with the same number of clients, whatever --modes says; its
    // result is thrown away.
    hammer(clients, 1, throughServer); // warm-up
    // Each round runs every selected mode once, so slow drift in the machine falls on all modes
    // alike instead of on one.
    for (int r = 0; r < rounds; ++r) {
        for (Mode &m : modes) {
            if (runs(m))
                m.runs.push_back(hammer(clients, seconds, m.make));
        }
    }
    std::printf("%d clients, %d rounds of %d s in turns (medians of the rounds)\n", clients, rounds, seconds);
    std::printf("%-24s %10s %9s %9s %8s %8s %12s\n", "", "req/s", "p50 ms", "p99 ms", "p99/p50", "errors",
                "client µs");
    // Modes that are skipped stay at 0 here.
    std::vector<double> rates(std::size(modes));
    for (size_t i = 0; i < std::size(modes); ++i) {
        if (!runs(modes[i]))
            continue;
        std::vector<double> perSecond, p50, p99, cpu;
        int errors = 0;
        for (const Outcome &o : modes[i].runs) {
            perSecond.push_back(o.perSecond);
            cpu.push_back(o.cpuUsPerCall);
            p50.push_back(o.p50);
            p99.push_back(o.p99);
            errors += o.errors;
        }
        // Each figure is the median over the rounds, while errors are summed over all rounds.
        rates[i] = bench::median(perSecond);
        const double m50 = bench::median(p50), m99 = bench::median(p99);
        // The tail ratio is printed as 0 when the median latency is 0, for example when no call
        // succeeded.
        std::printf("%-24s %10.0f %9.3f %9.3f %8.2f %8d %12.1f\n", modes[i].name, rates[i], m50, m99,
                    m50 > 0 ? m99 / m50 : 0, errors, bench::median(cpu));
    }
    // Without all four rows some rates are 0, so the ratios would be meaningless; the program
    // stops here.
    if (!only.isEmpty()) {
        server.stop();
        return 0;
    }
    // For example, 8000 req/s through the server against 12000 req/s prepared prints 0.67.
    std::printf("server / prepared: %.2f   server / text: %.2f   (bare socket / prepared: %.2f)\n", rates[0] / rates[2],
                rates[0] / rates[1], rates[3] / rates[2]);
    std::printf("goals: server >= 0.5x prepared, p99 <= 3x p50, no errors\n");
    server.stop();
    return 0;
}
