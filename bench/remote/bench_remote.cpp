// The remote path against its floors: one statement through quarvel-server and
// the client (GetTable*, decoded into a result), beside the same statement run
// with plain Connector/C (text protocol and a prepared statement) and with our
// MariaDB layer, all in one run, in turns. Statements: the whole screening table
// (700 rows x 48 columns in the full market) and the 500 latest trading days of
// one symbol. Given databases of the full market and of 2 and 4 times its size,
// it prints the ratio per size, so that growth is measured.
//
//   bench_remote --db-dir FOLDER [--databases quarvel,quarvel2x,quarvel4x] [--runs N]
//
// FOLDER: an instance of scripts/db-start; each database loaded by
// scripts/db-load --database NAME --size full|2x|4x (connect parameters in
// FOLDER/NAME.ini).

#include "benchstats.h"
#include "plainc.h"
#include "serverprocess.h"

#include "common/servermethods1client.h"
#include "common/statements.h"
#include "common/tessavarsql.h"
#include "platform/mysql/connection.h"
#include "platform/mysql/namedsql.h"
#include "platform/remote/connection.h"

#include <QCoreApplication>
#include <QDir>

#include <malloc.h>

#include <cstdio>

namespace {

int fail(const QString &why)
{
    std::fprintf(stderr, "bench_remote: %s\n", why.toLocal8Bit().constData());
    return 1;
}

qmysql::ConnectParams layerParams(const bench::DbParams &p)
{
    qmysql::ConnectParams c;
    c.host = QString::fromStdString(p.host);
    c.port = int(p.port);
    c.socket = QString::fromStdString(p.socket);
    c.user = QString::fromStdString(p.user);
    c.password = QString::fromStdString(p.password);
    c.database = QString::fromStdString(p.database);
    return c;
}

// The statement for plain C: '?' markers and the values in marker order.
plainc::Named plainStatement(const QString &sql, const qmysql::Params &params)
{
    const qmysql::NamedSql named(sql);
    plainc::Named out;
    out.sql = named.converted().toStdString();
    for (const QString &name : named.names()) {
        for (const auto &[n, v] : params) {
            if (n.compare(name, Qt::CaseInsensitive) == 0) {
                const bool number = v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
                out.values.push_back({number, v.toString().toStdString()});
                break;
            }
        }
    }
    return out;
}

struct Measure
{
    QString label;
    qint64 rows = 0;
    double text = 0, prepared = 0, layer = 0, remote = 0;
    // The remote call's phases (medians): the server's work up to the first
    // byte of the reply, the rest of the transfer, the client's decode.
    double server = 0, transfer = 0, decode = 0;
    qint64 replyBytes = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // Freed heap memory stays with this process: what one side frees never
    // decides whether the next one pays page faults, and plain Connector/C's
    // result buffers are always warm (its best case).
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    QCoreApplication app(argc, argv);
    QString dbDir;
    QStringList databases = {QStringLiteral("quarvel")};
    int runs = 15;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == QLatin1String("--db-dir"))
            dbDir = args[i + 1];
        else if (args[i] == QLatin1String("--databases"))
            databases = args[i + 1].split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (args[i] == QLatin1String("--runs"))
            runs = std::max(1, args[i + 1].toInt());
        else
            return fail(QStringLiteral("unknown argument %1").arg(args[i]));
    }
    if (dbDir.isEmpty())
        return fail(QStringLiteral("usage: bench_remote --db-dir FOLDER [--databases A,B,C] [--runs N]"));

    std::vector<Measure> screening;
    std::printf("%-30s %7s %9s %9s %9s %9s %8s %8s %8s\n", "statement", "rows", "text ms", "prep ms", "layer ms",
                "remote ms", "rem/text", "rem/prep", "lay/text");
    for (const QString &database : databases) {
        bench::DbParams db;
        if (!bench::readDbParams(QDir(dbDir).filePath(database + QStringLiteral(".ini")), &db))
            return fail(QStringLiteral("no connect parameters for %1 in %2").arg(database, dbDir));
        ServerProcess::Options options;
        options.database = layerParams(db);
        options.poolSize = 4;
        options.threads = 8;
        ServerProcess server(options);
        QString error;
        if (!server.start(&error))
            return fail(error);

        plainc::Client plain;
        std::string why;
        if (!plain.open(db.host, db.port, db.socket, db.user, db.password, db.database, &why))
            return fail(QString::fromStdString(why));
        qmysql::Connection layer;
        qmysql::Error dbError;
        if (!layer.open(options.database, &dbError))
            return fail(dbError.text());
        qremote::Connection conn;
        conn.setHostName(QStringLiteral("127.0.0.1"));
        conn.setPort(server.port());
        qremote::Error remoteError;
        if (!conn.open(&remoteError))
            return fail(remoteError.message);
        TServerMethods1Client client(&conn, false);

        // The symbol with the most trading days and the day number 500 days back.
        qdata::ResultSet pick;
        layer.query(QStringLiteral("select namad from trades group by namad order by count(*) desc, namad limit 1"), {}, &pick);
        const QString namad = pick.rows.value(0).value(0).toString();
        layer.query(QStringLiteral("select intDate from trades where namad=:namad order by intDate desc limit 1 offset 500"),
                    {{QStringLiteral("namad"), namad}}, &pick);
        const qint64 bound = pick.rows.value(0).value(0).toLongLong();

        struct Statement
        {
            QString label;
            QString sql;
            qmysql::Params params;
            bool tessavar;
        };
        const Statement statements[] = {
            {QStringLiteral("screening table (%1)").arg(database), tessavarStatement(QString()), {}, true},
            {QStringLiteral("trades since (%1)").arg(database), Statements::TradesSince,
             {{QStringLiteral("namad"), namad}, {QStringLiteral("intDate"), bound}}, false},
        };
        for (const Statement &s : statements) {
            const plainc::Named named = plainStatement(s.sql, s.params);
            QList<ParamPair> pairs;
            for (const auto &[n, v] : s.params)
                pairs.append({n, v.toString()});
            Measure m;
            m.label = s.label;
            qdata::ResultSet rs;
            long long plainRows = 0;
            std::vector<double> serverMs, transferMs, decodeMs;
            const std::vector<double> t = bench::inTurns(
                runs, {[&] { plainRows = plain.text(named); },
                       [&] { plainRows = plain.prepared(named); },
                       [&] { layer.query(s.sql, s.params, &rs); },
                       [&] {
                           rs = s.tessavar ? client.GetTableTessavar1(s.sql, pairs) : client.GetTable(s.sql, pairs);
                           m.rows = rs.rows.size();
                           const qremote::Connection::CallTimes &times = conn.lastCallTimes();
                           serverMs.push_back(times.serverMs);
                           transferMs.push_back(times.transferMs);
                           decodeMs.push_back(times.decodeMs);
                           m.replyBytes = times.replyBytes;
                       }});
            if (plainRows != m.rows)
                return fail(QStringLiteral("%1: plain C read %2 rows, the server sent %3").arg(s.label).arg(plainRows).arg(m.rows));
            m.text = t[0];
            m.prepared = t[1];
            m.layer = t[2];
            m.remote = t[3];
            m.server = bench::median(serverMs);
            m.transfer = bench::median(transferMs);
            m.decode = bench::median(decodeMs);
            std::printf("%-30s %7lld %9.2f %9.2f %9.2f %9.2f %8.2f %8.2f %8.2f\n", m.label.toUtf8().constData(),
                        (long long)m.rows, m.text, m.prepared, m.layer, m.remote, m.remote / m.text,
                        m.remote / m.prepared, m.layer / m.text);
            std::printf("%-30s %7s  phases of the remote call: server %.2f ms, transfer %.2f ms, decode %.2f ms "
                        "(%lld bytes)\n",
                        "", "", m.server, m.transfer, m.decode, (long long)m.replyBytes);
            if (s.tessavar)
                screening.push_back(m);
        }
        server.stop();
    }
    if (screening.size() > 1) {
        std::printf("\ngrowth of the screening call's ratio (remote/text) against the first size:\n");
        for (const Measure &m : screening)
            std::printf("  %6lld rows: ratio %.2f, %.0f%% of the first\n", (long long)m.rows, m.remote / m.text,
                        100.0 * (m.remote / m.text) / (screening[0].remote / screening[0].text));
    }
    std::printf("\ngoals: screening remote/text <= 1.5 at 700 rows, within 10%% of that at 2800 rows; "
                "trades remote/text <= 1.5\n");
    return 0;
}
