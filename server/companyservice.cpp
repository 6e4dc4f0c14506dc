/*
 * Serves the company view over HTTPS. start() parses the test faults, then builds the TLS server
 * with its thread pool, limits, timeouts and single GET route, binds it and runs the listen loop
 * on a thread of its own; stop() ends that loop and joins the thread. Each request goes through
 * handle(), which checks the per-peer sign-in throttle, then the Basic credentials, then any test
 * fault for the tse_code, and only after these calls view(). view() checks the parameters, runs
 * the company query and, for group 0, the peers query on one pooled connection, and shapes each
 * row with companyData(). handle() logs every request it serves with its status, company count and
 * time.
 */
#include "server/companyservice.h"

#include "server/requestlog.h"
#include "server/serversettings.h"

#include "platform/mysql/connection.h"
#include "platform/mysql/pool.h"

#include <QDateTime>
#include <QRegularExpression>

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <openssl/crypto.h>

#include <chrono>
#include <thread>

using nlohmann::json;

namespace {

// The left join keeps the company when it has no row in companies; industry is then null, and
// view() runs no peers query.
const QString kCompany = QStringLiteral(
    "select v.*, c.industry from company_view v left join companies c on c.inscode=v.inscode where v.inscode=:inscode");
// Peers share the company's industry, leave the company itself out, and are ordered by namad, so
// the related list keeps a stable order.
const QString kPeers = QStringLiteral(
    "select v.* from company_view v join companies c on c.inscode=v.inscode "
    "where c.industry=:industry and v.inscode<>:inscode order by v.namad");

// A cell as JSON: numbers stay numbers, texts texts; null when the cell is null.
json cell(const qdata::ResultSet &rs, const QList<QVariant> &row, const char *column)
{
    // Columns are matched by name, ignoring case, and the first match wins. A name that is not in
    // the result gives null, just like a null cell, so put() leaves that member out.
    for (qsizetype i = 0; i < rs.columns.size(); ++i) {
        if (rs.columns.at(i).name.compare(QLatin1String(column), Qt::CaseInsensitive) != 0)
            continue;
        const QVariant &v = row.at(i);
        if (v.isNull())
            return nullptr;
        // Integer and LargeInt cells become 64-bit integers and Float cells doubles. Every other
        // type, dates included, goes out as its QVariant text.
        switch (rs.columns.at(i).type) {
        case qdata::FieldType::Integer:
        case qdata::FieldType::LargeInt:
            return v.toLongLong();
        case qdata::FieldType::Float:
            return v.toDouble();
        default:
            return v.toString().toStdString();
        }
    }
    return nullptr;
}

// How one company's members are written: null columns left out (the usual
// way) or written as null, and numbers as they are or spoilt on purpose.
struct Writing
{
    // Set for the nulls fault: put() then writes null members instead of skipping them.
    bool nulls = false;
    // Set for the not_a_number fault: the members read through n in companyData() get kNotANumber,
    // whatever the cell holds.
    bool notANumber = false;
};

const char kNotANumber[] = "n/a";

// Sets `key` unless the value is null (a missing member reads as empty text).
void put(json &obj, const char *key, json value, const Writing &how = {})
{
    // how.nulls overrides the skip, so the member is written as JSON null. The default Writing{}
    // keeps the skip.
    if (!value.is_null() || how.nulls)
        obj[key] = std::move(value);
}

// The price, kharid and foroosh objects are always set, even when every member is skipped, so the
// client finds them as empty objects.
json companyData(const qdata::ResultSet &rs, const QList<QVariant> &row, const Writing &how)
{
    json d = json::object();
    const auto c = [&](const char *column) { return cell(rs, row, column); };
    // A member that the client reads as a number.
    const auto n = [&](const char *column) { return how.notANumber ? json(kNotANumber) : c(column); };
    put(d, "symbol", c("namad"), how);
    put(d, "title", c("title"), how);
    put(d, "symbol_status", c("symbol_status"), how);
    put(d, "last_price_time", c("last_price_time"), how);
    json price = json::object();
    put(price, "close", c("price_close"), how);
    put(price, "close_percent", c("price_close_percent"), how);
    put(price, "open", c("price_open"), how);
    put(price, "final", n("price_final"), how);
    put(price, "final_percent", c("price_final_percent"), how);
    put(price, "yesterday_final", c("price_yesterday_final"), how);
    put(price, "day_max", c("price_day_max"), how);
    put(price, "day_min", c("price_day_min"), how);
    put(price, "mojaz_max", c("price_mojaz_max"), how);
    put(price, "mojaz_min", c("price_mojaz_min"), how);
    d["price"] = std::move(price);
    put(d, "trade_count", n("trade_count"), how);
    put(d, "trade_volume", n("trade_volume"), how);
    put(d, "trade_value", n("trade_value"), how);
    put(d, "month_vol_avg", n("month_vol_avg"), how);
    put(d, "BaseVol", n("base_vol"), how);
    put(d, "tedad_saham", n("tedad_saham"), how);
    put(d, "EPS", c("eps"), how);
    put(d, "PE", c("pe"), how);
    put(d, "SectorPE", c("sector_pe"), how);
    put(d, "PS", c("ps"), how);
    put(d, "saham_shenavar", c("saham_shenavar"), how);
    // The column holds JSON text. Parsing with exceptions off gives a discarded value instead of
    // throwing. Only an array is kept; a text that is malformed or not an array leaves the member
    // out, even under nulls.
    const json book = c("supply_demand");
    if (book.is_string()) {
        json parsed = json::parse(book.get<std::string>(), nullptr, false);
        if (parsed.is_array())
            d["Supply_and_Demand"] = std::move(parsed);
    } else if (how.nulls) {
        d["Supply_and_Demand"] = nullptr;
    }
    // For prefix "kharid" this reads kharid_haghighi_volume, kharid_haghighi_count,
    // kharid_hoghoghi_volume and kharid_hoghoghi_count.
    const auto side = [&](const char *prefix) {
        json s = json::object();
        for (const char *who : {"haghighi", "hoghoghi"}) {
            json w = json::object();
            put(w, "volume", c((std::string(prefix) + "_" + who + "_volume").c_str()), how);
            put(w, "count", c((std::string(prefix) + "_" + who + "_count").c_str()), how);
            s[who] = std::move(w);
        }
        return s;
    };
    d["kharid"] = side("kharid");
    d["foroosh"] = side("foroosh");
    return d;
}

// Every error body mirrors the HTTP status, has result 0 and carries a message.
std::string errorReply(int status, const char *message)
{
    return json{{"status", status}, {"result", 0}, {"message", message}}.dump();
}

} // namespace

CompanyService::CompanyService(const ServerSettings &settings, qmysql::Pool &pool, RequestLog &log)
    : m_settings(settings),
      m_pool(pool),
      m_log(log),
      m_throttle({settings.maxFailures, settings.failureWindowSec, settings.blockBaseSec, settings.blockMaxSec})
{
}

// Each entry splits at its first colon, and both parts are trimmed: " A1 : slow " gives code "A1"
// with Slow. A second colon stays in the mode, so the lookup fails. A later entry for the same
// code replaces the earlier one.
bool CompanyService::parseFaults(const QStringList &entries, QHash<QString, Fault> *faults, QString *error)
{
    static const QHash<QString, Fault> modes = {
        {QStringLiteral("status500"), Fault::Status500},     {QStringLiteral("redirect"), Fault::Redirect},
        {QStringLiteral("invalid_json"), Fault::InvalidJson}, {QStringLiteral("no_status"), Fault::NoStatus},
        {QStringLiteral("result0"), Fault::Result0},
        {QStringLiteral("slow"), Fault::Slow},               {QStringLiteral("nulls"), Fault::Nulls},
        {QStringLiteral("not_a_number"), Fault::NotANumber},
    };
    // Cleared first, so no entries from an earlier call survive. A failed parse leaves the entries
    // that came before the bad one.
    faults->clear();
    for (const QString &entry : entries) {
        const QString code = entry.section(QLatin1Char(':'), 0, 0).trimmed();
        const QString mode = entry.section(QLatin1Char(':'), 1).trimmed();
        // The first entry with an empty code or an unknown mode stops the parse.
        if (code.isEmpty() || !modes.contains(mode)) {
            *error = QStringLiteral("rest/test_faults: \"%1\" is not code:mode with a known mode").arg(entry);
            return false;
        }
        faults->insert(code, modes.value(mode));
    }
    return true;
}

CompanyService::~CompanyService()
{
    // The listen thread must be joined before the members go: a std::thread that is still joinable
    // when destroyed ends the program.
    stop();
}

QString CompanyService::endpoint() const
{
    return QStringLiteral("%1:%2").arg(m_settings.restListen).arg(m_settings.restPort);
}

// The expected header is rebuilt on each call as "Basic " plus the base64 of user:password, and it
// must match exactly. Lengths are compared first; CRYPTO_memcmp then takes the same time wherever
// the bytes differ.
bool CompanyService::authorized(const std::string &header) const
{
    const std::string expected =
        "Basic " + QByteArray((m_settings.restUser + QLatin1Char(':') + m_settings.restPassword).toUtf8()).toBase64().toStdString();
    return header.size() == expected.size() && CRYPTO_memcmp(header.data(), expected.data(), header.size()) == 0;
}

CompanyService::Reply CompanyService::view(const QString &groupId, const QString &tseCode)
{
    // A static regex is compiled once. A code is 1 to 30 ASCII letters or digits.
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9]{1,30}$"));
    Reply r;
    // group_id must be exactly "0" or "1". A missing parameter arrives as empty text and gets a
    // 400.
    if ((groupId != QLatin1String("0") && groupId != QLatin1String("1")) || !code.match(tseCode).hasMatch()) {
        r.status = 400;
        r.body = errorReply(400, "group_id must be 0 or 1 and tse_code an instrument code");
        return r;
    }
    qmysql::Error e;
    // One lease serves both queries. A failed acquire or a failed query gives 503, not 404, so an
    // outage is not reported as a missing company.
    qmysql::Pool::Lease lease = m_pool.acquire(&e);
    qdata::ResultSet company;
    if (!lease || !lease->query(kCompany, {{QStringLiteral("inscode"), tseCode}}, &company, &e)) {
        r.status = 503;
        r.body = errorReply(503, "the company data are not available");
        return r;
    }
    // 404 only when the query succeeded and returned no rows.
    if (company.rows.isEmpty()) {
        r.status = 404;
        r.body = errorReply(404, "no company with this tse_code");
        return r;
    }
    // The fault is looked up by each row's own inscode, so nulls and not_a_number also apply when
    // that company appears as someone else's peer.
    const auto writing = [this](const qdata::ResultSet &rs, const QList<QVariant> &row) {
        const json code = cell(rs, row, "inscode");
        const Fault f = code.is_string() ? faultFor(QString::fromStdString(code.get<std::string>())) : Fault::None;
        return Writing{f == Fault::Nulls, f == Fault::NotANumber};
    };
    json data = companyData(company, company.rows.first(), writing(company, company.rows.first()));
    // Company plus peers, for the log: group 0 with three peers counts 4.
    r.companies = 1;
    if (groupId == QLatin1String("0")) {
        const json industry = cell(company, company.rows.first(), "industry");
        json related = json::array();
        qdata::ResultSet peers;
        // With a null industry, peers stays empty and related_companies is an empty array.
        if (industry.is_string()) {
            if (!lease->query(kPeers,
                              {{QStringLiteral("industry"), QString::fromStdString(industry.get<std::string>())},
                               {QStringLiteral("inscode"), tseCode}},
                              &peers, &e)) {
                r.status = 503;
                r.body = errorReply(503, "the company data are not available");
                return r;
            }
        }
        for (const QList<QVariant> &row : peers.rows)
            related.push_back(json{{"data", companyData(peers, row, writing(peers, row))}});
        r.companies += int(peers.rows.size());
        data["related_companies"] = std::move(related);
    }
    r.body = json{{"status", 200}, {"result", 1}, {"data", std::move(data)}}.dump();
    return r;
}

// companies stays -1 for replies that never reach view(): throttled, unauthorized and fault
// replies other than slow.
void CompanyService::handle(const httplib::Request &req, httplib::Response &res)
{
    const auto started = std::chrono::steady_clock::now();
    const QString peer = QString::fromStdString(req.remote_addr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int companies = -1;
    // The throttle comes before the credentials, so a blocked peer's sign-in is neither checked
    // nor counted. Retry-After carries the seconds left.
    if (const int wait = m_throttle.blockedFor(peer, now); wait > 0) {
        res.status = 429;
        res.set_header("Retry-After", std::to_string(wait));
        res.set_content(errorReply(429, "too many failed sign-ins"), "application/json");
    } else if (!authorized(req.get_header_value("Authorization"))) {
        // Only failed sign-ins feed the throttle.
        m_throttle.recordFailure(peer, now);
        res.status = 401;
        res.set_header("WWW-Authenticate", "Basic realm=\"quarvel\"");
        res.set_content(errorReply(401, "sign-in required"), "application/json");
    } else {
        const QString tseCode = QString::fromStdString(req.get_param_value("tse_code"));
        const Fault fault = faultFor(tseCode);
        // slow sleeps on the handler's pool thread. It then matches none of the branches below, so
        // the usual view() reply follows.
        if (fault == Fault::Slow)
            std::this_thread::sleep_for(std::chrono::milliseconds(m_settings.restTestSlowMs));
        if (fault == Fault::Status500) {
            res.status = 500;
            res.set_content(errorReply(500, "internal error"), "application/json");
        } else if (fault == Fault::Redirect) {
            // The request target, path and query, is appended to the configured base.
            res.set_redirect(m_settings.restTestRedirectTo.toStdString() + req.target);
        } else if (fault == Fault::InvalidJson) {
            // Deliberately cut off, so the body is not valid JSON.
            res.set_content("{\"status\":200,\"result\":1,\"data\":{\"title\":\"", "application/json; charset=utf-8");
        } else if (fault == Fault::NoStatus) {
            res.set_content(json{{"result", 1}, {"data", json::object()}}.dump(), "application/json; charset=utf-8");
        } else if (fault == Fault::Result0) {
            res.set_content(json{{"status", 200}, {"result", 0}, {"data", json::object()}}.dump(),
                            "application/json; charset=utf-8");
        } else {
            const Reply r = view(QString::fromStdString(req.get_param_value("group_id")), tseCode);
            res.status = r.status;
            companies = r.companies;
            res.set_content(r.body, "application/json; charset=utf-8");
        }
    }
    // Timed from handle() entry, so a slow fault's sleep is included.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    m_log.request(peer, QStringLiteral("company/view"), QStringLiteral("-"), companies, ms, res.status);
}

bool CompanyService::start(QString *error)
{
    // Faults are parsed first, so a bad entry fails start() before any certificate is loaded or
    // port opened.
    if (!parseFaults(m_settings.restTestFaults, &m_faults, error))
        return false;
    if (!m_faults.isEmpty())
        m_log.note(QStringLiteral("company-data service: test faults for %1 instrument codes").arg(m_faults.size()));
    m_server = std::make_unique<httplib::SSLServer>(m_settings.restCertFile.toLocal8Bit().constData(),
                                                    m_settings.restKeyFile.toLocal8Bit().constData());
    // is_valid() is false when the certificate or key cannot be loaded. The server is then
    // dropped, and start() reports the failure.
    if (!m_server->is_valid()) {
        *error = QStringLiteral("the certificate %1 or key %2 cannot be used").arg(m_settings.restCertFile, m_settings.restKeyFile);
        m_server.reset();
        return false;
    }
    // A quarter of the configured threads, at least 2: 10 gives 2, 16 gives 4.
    const int threads = std::max(2, m_settings.threads / 4);
    m_server->new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    m_server->set_tcp_nodelay(true);
    // Request payloads are capped at 64 KiB.
    m_server->set_payload_max_length(64 * 1024);
    // Milliseconds are split into seconds and microseconds: 2500 gives 2 s and 500000 µs.
    m_server->set_read_timeout(m_settings.readTimeoutMs / 1000, (m_settings.readTimeoutMs % 1000) * 1000);
    m_server->set_write_timeout(m_settings.writeTimeoutMs / 1000, (m_settings.writeTimeoutMs % 1000) * 1000);
    m_server->Get("/quarvel/rest/company/view", [this](const httplib::Request &req, httplib::Response &res) { handle(req, res); });
    // Binding happens before the thread starts, so a port that cannot be used is reported
    // synchronously here.
    if (!m_server->bind_to_port(m_settings.restListen.toStdString(), m_settings.restPort)) {
        *error = QStringLiteral("cannot listen on %1").arg(endpoint());
        m_server.reset();
        return false;
    }
    httplib::SSLServer *s = m_server.get();
    // The thread captures the raw pointer. stop() joins the thread before resetting m_server.
    m_thread = std::thread([s] { s->listen_after_bind(); });
    // Waits up to 500 × 2 ms, about one second, for the loop to run. start() returns true even if
    // it is not yet running.
    for (int i = 0; i < 500 && !s->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

// Stop, then join, then reset. Each step checks its own state, so this also runs after a failed
// start() or a second stop().
void CompanyService::stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}
