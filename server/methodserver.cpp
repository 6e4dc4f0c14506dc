#include "server/methodserver.h"

#include "server/requestlog.h"
#include "server/servermethods.h"
#include "server/serversettings.h"

#include "platform/remote/wire.h"

#include <httplib.h>

#include <chrono>
#include <thread>

namespace {

const char kJson[] = "application/json; charset=utf-8";
const char kMethodPath[] = R"(/datasnap/rest/TServerMethods1/([A-Za-z0-9_]+))";

QString peerOf(const httplib::Request &req)
{
    return QString::fromStdString(req.remote_addr);
}

} // namespace

MethodServer::MethodServer(const ServerSettings &settings, ServerMethods &methods, RequestLog &log)
    : m_settings(settings), m_methods(methods), m_log(log)
{
}

MethodServer::~MethodServer()
{
    stop();
}

void MethodServer::configure(httplib::Server &server)
{
    const int threads = m_settings.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(size_t(threads)); };
    server.set_tcp_nodelay(true);
    server.set_payload_max_length(size_t(m_settings.maxRequestBytes));
    server.set_read_timeout(m_settings.readTimeoutMs / 1000, (m_settings.readTimeoutMs % 1000) * 1000);
    server.set_write_timeout(m_settings.writeTimeoutMs / 1000, (m_settings.writeTimeoutMs % 1000) * 1000);
    server.set_keep_alive_timeout(m_settings.keepAliveTimeoutSec);
    server.set_keep_alive_max_count(size_t(m_settings.keepAliveMaxRequests));

    server.Post(kMethodPath, [this](const httplib::Request &req, httplib::Response &res) {
        const auto started = std::chrono::steady_clock::now();
        const std::string method = req.matches[1];
        ServerMethods::Context context{peerOf(req), QString::fromStdString(req.get_header_value("Authorization"))};
        ServerMethods::Outcome outcome = m_methods.call(method, req.body, context);
        res.status = outcome.status;
        res.set_content(std::move(outcome.body), kJson);
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        m_log.request(context.peer, QString::fromStdString(method).left(64), outcome.statement, outcome.rows, ms,
                      outcome.status);
    });
    const auto probe = [](const httplib::Request &, httplib::Response &res) { res.set_content("", "text/plain"); };
    server.Get("/datasnap/?", probe);

    // Replies that no handler wrote (unknown paths, bodies over the limit, ...)
    // get an error text as well, and a log line.
    server.set_error_handler([this](const httplib::Request &req, httplib::Response &res) {
        if (res.body.empty()) {
            QString text;
            switch (res.status) {
            case 404: text = QStringLiteral("no such path"); break;
            case 413: text = QStringLiteral("the request is larger than %1 bytes").arg(m_settings.maxRequestBytes); break;
            case 405: text = QStringLiteral("method not allowed"); break;
            default: text = QStringLiteral("HTTP error %1").arg(res.status);
            }
            res.set_content(qremote::wire::encodeError(text.toStdString()), kJson);
            m_log.request(peerOf(req), QString::fromStdString(req.method), QStringLiteral("-"), -1, 0, res.status);
        }
    });
    server.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        res.status = 500;
        res.set_content(qremote::wire::encodeError("internal error"), kJson);
    });
}

bool MethodServer::start(QString *error)
{
    for (const QString &address : m_settings.listen) {
        auto server = std::make_unique<httplib::Server>();
        configure(*server);
        if (!server->bind_to_port(address.toStdString(), m_settings.port)) {
            *error = QStringLiteral("cannot listen on %1:%2").arg(address).arg(m_settings.port);
            stop();
            return false;
        }
        m_endpoints.append(QStringLiteral("%1:%2").arg(address).arg(m_settings.port));
        m_servers.push_back(std::move(server));
    }
    for (auto &server : m_servers) {
        httplib::Server *s = server.get();
        m_threads.emplace_back([s] { s->listen_after_bind(); });
    }
    // stop() only reaches a server that runs: wait until each one does.
    for (auto &server : m_servers) {
        for (int i = 0; i < 500 && !server->is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void MethodServer::stop()
{
    for (auto &server : m_servers)
        server->stop();
    for (std::thread &t : m_threads) {
        if (t.joinable())
            t.join();
    }
    m_threads.clear();
    m_servers.clear();
    m_endpoints.clear();
}

QStringList MethodServer::endpoints() const
{
    return m_endpoints;
}
