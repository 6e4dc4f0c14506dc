/*
 * Builds one HttpListener for each configured listen address, all on the same port and configured
 * alike: a body-size cap, the 503 refusal body, a log line for dropped connections, a POST route
 * and a quick path for the remote method calls, a GET probe, and error and exception handlers.
 * Both method paths go through call(), which times ServerMethods::call() and writes one log line.
 * start() binds every address before starting any listener, and a failed bind stops the listeners
 * already bound.
 */
#include "server/methodserver.h"

#include "server/httplistener.h"
#include "server/requestlog.h"
#include "server/servermethods.h"
#include "server/serversettings.h"

#include "platform/remote/wire.h"

#include <chrono>

namespace {

const char kJson[] = "application/json; charset=utf-8";
const char kMethodPrefix[] = "/datasnap/rest/TServerMethods1/";
// The httplib route captures a name of ASCII letters, digits and underscores; any other name
// matches no route and gets a 404 from the error handler below.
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

void MethodServer::configure(HttpListener &server)
{
    server.set_payload_max_length(size_t(m_settings.maxRequestBytes));
    server.setRefusalBody(qremote::wire::encodeError("Too many connections from this address; try again later."));
    server.setDropObserver([this](const std::string &peer, int status) {
        // A refused connection is logged with "connect" as its method and others with "-"; rows
        // are -1 and the time is 0.
        m_log.request(QString::fromStdString(peer), status == 503 ? QStringLiteral("connect") : QStringLiteral("-"),
                      QStringLiteral("-"), -1, 0, status);
    });

    server.Post(kMethodPath, [this](const httplib::Request &req, httplib::Response &res) {
        // matches[1] is the method name captured by kMethodPath.
        ServerMethods::Outcome outcome = call(req.remote_addr, req.matches[1], req.body, req.get_header_value("Authorization"));
        res.status = outcome.status;
        res.set_content(std::move(outcome.body), kJson);
    });
    // The same calls, when they come as plain requests, without httplib's
    // parsing (see QuickPost); anything else still reaches the route above.
    server.setQuickPost(kMethodPrefix, kJson, [this](const QuickPost &post, const std::string &peer) {
        HttpListener::QuickReply reply;
        try {
            // The views of `post` are copied into strings for call(); the catch keeps the handler
            // from throwing, which QuickHandler forbids.
            ServerMethods::Outcome outcome = call(peer, std::string(post.name), std::string(post.body),
                                                  std::string(post.authorization));
            reply.status = outcome.status;
            reply.body = std::move(outcome.body);
        } catch (const std::exception &) {
            // As the exception handler below.
            reply.status = 500;
            reply.body = qremote::wire::encodeError("internal error");
        }
        return reply;
    });
    // Answers GET /datasnap and /datasnap/ with an empty 200 text reply.
    const auto probe = [](const httplib::Request &, httplib::Response &res) { res.set_content("", "text/plain"); };
    server.Get("/datasnap/?", probe);

    // Replies that no handler wrote (unknown paths, bodies over the limit, ...)
    // get an error text as well, and a log line.
    server.set_error_handler([this](const httplib::Request &req, httplib::Response &res) {
        if (HttpListener::currentRequestCutOff()) {
            // httplib's status for a cut-off request is replaced by 408, and the body is cleared
            // so the branch below writes the deadline text.
            res.status = 408;
            res.body.clear();
        }
        // A reply that already has a body is left as it is and not logged again here.
        if (res.body.empty()) {
            QString text;
            switch (res.status) {
            case 408:
                text = QStringLiteral("the request did not arrive within %1 ms").arg(m_settings.requestDeadlineMs);
                break;
            case 404: text = QStringLiteral("no such path"); break;
            case 413: text = QStringLiteral("the request is larger than %1 bytes").arg(m_settings.maxRequestBytes); break;
            case 405: text = QStringLiteral("method not allowed"); break;
            default: text = QStringLiteral("HTTP error %1").arg(res.status);
            }
            res.set_content(qremote::wire::encodeError(text.toStdString()), kJson);
            m_log.request(peerOf(req), QString::fromStdString(req.method), QStringLiteral("-"), -1, 0, res.status);
        }
    });
    // Every handler exception becomes a 500 with a fixed text; the exception itself is not logged.
    server.set_exception_handler([](const httplib::Request &, httplib::Response &res, std::exception_ptr) {
        res.status = 500;
        res.set_content(qremote::wire::encodeError("internal error"), kJson);
    });
}

ServerMethods::Outcome MethodServer::call(const std::string &peer, const std::string &method, const std::string &body,
                                          const std::string &authorization)
{
    const auto started = std::chrono::steady_clock::now();
    ServerMethods::Context context{QString::fromStdString(peer), QString::fromStdString(authorization)};
    ServerMethods::Outcome outcome = m_methods.call(method, body, context);
    // Wall time of the method call alone, in fractional milliseconds.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    // At most 64 characters of the method name reach the log; a shorter name is kept whole.
    m_log.request(peer, std::string_view(method).substr(0, 64), outcome.statement, outcome.rows, ms, outcome.status);
    return outcome;
}

bool MethodServer::start(QString *error)
{
    // schedulerThreads and backlog keep their Limits defaults.
    HttpListener::Limits limits;
    limits.threads = m_settings.threads;
    limits.maxConnectionsPerAddress = m_settings.maxConnectionsPerAddress;
    limits.requestDeadlineMs = m_settings.requestDeadlineMs;
    limits.readTimeoutMs = m_settings.readTimeoutMs;
    limits.writeTimeoutMs = m_settings.writeTimeoutMs;
    // The setting is in seconds: 15 gives 15000 ms.
    limits.keepAliveTimeoutMs = m_settings.keepAliveTimeoutSec * 1000;
    limits.keepAliveMaxRequests = m_settings.keepAliveMaxRequests;
    for (const QString &address : m_settings.listen) {
        auto server = std::make_unique<HttpListener>(limits);
        configure(*server);
        std::string why;
        if (!server->bindAndListen(address.toStdString(), m_settings.port, &why)) {
            *error = QStringLiteral("cannot listen on %1:%2 (%3)").arg(address).arg(m_settings.port).arg(QString::fromStdString(why));
            // Shuts down the listeners bound so far (none has started yet) and clears the
            // endpoints.
            stop();
            return false;
        }
        m_endpoints.append(QStringLiteral("%1:%2").arg(address).arg(m_settings.port));
        m_servers.push_back(std::move(server));
    }
    // Listeners start only once every address is bound.
    for (auto &server : m_servers)
        server->start();
    return true;
}

void MethodServer::stop()
{
    // Each listener joins its threads before the next is stopped; a second call finds nothing left
    // to stop.
    for (auto &server : m_servers)
        server->shutdown();
    m_servers.clear();
    m_endpoints.clear();
}

QStringList MethodServer::endpoints() const
{
    return m_endpoints;
}
