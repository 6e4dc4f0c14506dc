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

using nlohmann::json;

namespace {

const QString kCompany = QStringLiteral(
    "select v.*, c.industry from company_view v left join companies c on c.namad=v.namad where v.inscode=:inscode");
const QString kPeers = QStringLiteral(
    "select v.* from company_view v join companies c on c.namad=v.namad "
    "where c.industry=:industry and v.inscode<>:inscode order by v.namad");

// A cell as JSON: numbers stay numbers, texts texts; null when the cell is null.
json cell(const qdata::ResultSet &rs, const QList<QVariant> &row, const char *column)
{
    for (qsizetype i = 0; i < rs.columns.size(); ++i) {
        if (rs.columns.at(i).name.compare(QLatin1String(column), Qt::CaseInsensitive) != 0)
            continue;
        const QVariant &v = row.at(i);
        if (v.isNull())
            return nullptr;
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

// Sets `key` unless the value is null (a missing member reads as empty text).
void put(json &obj, const char *key, json value)
{
    if (!value.is_null())
        obj[key] = std::move(value);
}

json companyData(const qdata::ResultSet &rs, const QList<QVariant> &row)
{
    json d = json::object();
    const auto c = [&](const char *column) { return cell(rs, row, column); };
    put(d, "symbol", c("namad"));
    put(d, "title", c("title"));
    put(d, "symbol_status", c("symbol_status"));
    put(d, "last_price_time", c("last_price_time"));
    json price = json::object();
    put(price, "close", c("price_close"));
    put(price, "close_percent", c("price_close_percent"));
    put(price, "open", c("price_open"));
    put(price, "final", c("price_final"));
    put(price, "final_percent", c("price_final_percent"));
    put(price, "yesterday_final", c("price_yesterday_final"));
    put(price, "day_max", c("price_day_max"));
    put(price, "day_min", c("price_day_min"));
    put(price, "mojaz_max", c("price_mojaz_max"));
    put(price, "mojaz_min", c("price_mojaz_min"));
    d["price"] = std::move(price);
    put(d, "trade_count", c("trade_count"));
    put(d, "trade_volume", c("trade_volume"));
    put(d, "trade_value", c("trade_value"));
    put(d, "month_vol_avg", c("month_vol_avg"));
    put(d, "BaseVol", c("base_vol"));
    put(d, "tedad_saham", c("tedad_saham"));
    put(d, "EPS", c("eps"));
    put(d, "PE", c("pe"));
    put(d, "SectorPE", c("sector_pe"));
    put(d, "PS", c("ps"));
    put(d, "saham_shenavar", c("saham_shenavar"));
    const json book = c("supply_demand");
    if (book.is_string()) {
        json parsed = json::parse(book.get<std::string>(), nullptr, false);
        if (parsed.is_array())
            d["Supply_and_Demand"] = std::move(parsed);
    }
    const auto side = [&](const char *prefix) {
        json s = json::object();
        for (const char *who : {"haghighi", "hoghoghi"}) {
            json w = json::object();
            put(w, "volume", c((std::string(prefix) + "_" + who + "_volume").c_str()));
            put(w, "count", c((std::string(prefix) + "_" + who + "_count").c_str()));
            s[who] = std::move(w);
        }
        return s;
    };
    d["kharid"] = side("kharid");
    d["foroosh"] = side("foroosh");
    return d;
}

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

CompanyService::~CompanyService()
{
    stop();
}

QString CompanyService::endpoint() const
{
    return QStringLiteral("%1:%2").arg(m_settings.restListen).arg(m_settings.restPort);
}

bool CompanyService::authorized(const std::string &header) const
{
    const std::string expected =
        "Basic " + QByteArray((m_settings.restUser + QLatin1Char(':') + m_settings.restPassword).toUtf8()).toBase64().toStdString();
    return header.size() == expected.size() && CRYPTO_memcmp(header.data(), expected.data(), header.size()) == 0;
}

CompanyService::Reply CompanyService::view(const QString &groupId, const QString &tseCode)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9]{1,30}$"));
    Reply r;
    if ((groupId != QLatin1String("0") && groupId != QLatin1String("1")) || !code.match(tseCode).hasMatch()) {
        r.status = 400;
        r.body = errorReply(400, "group_id must be 0 or 1 and tse_code an instrument code");
        return r;
    }
    qmysql::Error e;
    qmysql::Pool::Lease lease = m_pool.acquire(&e);
    qdata::ResultSet company;
    if (!lease || !lease->query(kCompany, {{QStringLiteral("inscode"), tseCode}}, &company, &e)) {
        r.status = 503;
        r.body = errorReply(503, "the company data are not available");
        return r;
    }
    if (company.rows.isEmpty()) {
        r.status = 404;
        r.body = errorReply(404, "no company with this tse_code");
        return r;
    }
    json data = companyData(company, company.rows.first());
    r.companies = 1;
    if (groupId == QLatin1String("0")) {
        const json industry = cell(company, company.rows.first(), "industry");
        json related = json::array();
        qdata::ResultSet peers;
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
            related.push_back(json{{"data", companyData(peers, row)}});
        r.companies += int(peers.rows.size());
        data["related_companies"] = std::move(related);
    }
    r.body = json{{"status", 200}, {"result", 1}, {"data", std::move(data)}}.dump();
    return r;
}

void CompanyService::handle(const httplib::Request &req, httplib::Response &res)
{
    const auto started = std::chrono::steady_clock::now();
    const QString peer = QString::fromStdString(req.remote_addr);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    int companies = -1;
    if (const int wait = m_throttle.blockedFor(peer, now); wait > 0) {
        res.status = 429;
        res.set_header("Retry-After", std::to_string(wait));
        res.set_content(errorReply(429, "too many failed sign-ins"), "application/json");
    } else if (!authorized(req.get_header_value("Authorization"))) {
        m_throttle.recordFailure(peer, now);
        res.status = 401;
        res.set_header("WWW-Authenticate", "Basic realm=\"quarvel\"");
        res.set_content(errorReply(401, "sign-in required"), "application/json");
    } else {
        const Reply r = view(QString::fromStdString(req.get_param_value("group_id")),
                             QString::fromStdString(req.get_param_value("tse_code")));
        res.status = r.status;
        companies = r.companies;
        res.set_content(r.body, "application/json; charset=utf-8");
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    m_log.request(peer, QStringLiteral("company/view"), QStringLiteral("-"), companies, ms, res.status);
}

bool CompanyService::start(QString *error)
{
    m_server = std::make_unique<httplib::SSLServer>(m_settings.restCertFile.toLocal8Bit().constData(),
                                                    m_settings.restKeyFile.toLocal8Bit().constData());
    if (!m_server->is_valid()) {
        *error = QStringLiteral("the certificate %1 or key %2 cannot be used").arg(m_settings.restCertFile, m_settings.restKeyFile);
        m_server.reset();
        return false;
    }
    const int threads = std::max(2, m_settings.threads / 4);
    m_server->new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    m_server->set_tcp_nodelay(true);
    m_server->set_payload_max_length(64 * 1024);
    m_server->set_read_timeout(m_settings.readTimeoutMs / 1000, (m_settings.readTimeoutMs % 1000) * 1000);
    m_server->set_write_timeout(m_settings.writeTimeoutMs / 1000, (m_settings.writeTimeoutMs % 1000) * 1000);
    m_server->Get("/quarvel/rest/company/view", [this](const httplib::Request &req, httplib::Response &res) { handle(req, res); });
    if (!m_server->bind_to_port(m_settings.restListen.toStdString(), m_settings.restPort)) {
        *error = QStringLiteral("cannot listen on %1").arg(endpoint());
        m_server.reset();
        return false;
    }
    httplib::SSLServer *s = m_server.get();
    m_thread = std::thread([s] { s->listen_after_bind(); });
    for (int i = 0; i < 500 && !s->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return true;
}

void CompanyService::stop()
{
    if (m_server)
        m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}
