#pragma once

#include "server/servermethods.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <memory>
#include <vector>

class HttpListener;
class RequestLog;
struct ServerSettings;

// The HTTP side of the server methods: one listener per address, each with its
// own worker threads, all on the same port (see HttpListener for the limits).
//   POST <context>rest/TServerMethods1/<method>   a call (see platform/remote/wire.h)
//   HEAD or GET <context>                          answers 200: the client's connect probe
class MethodServer
{
public:
    MethodServer(const ServerSettings &settings, ServerMethods &methods, RequestLog &log);
    ~MethodServer();
    Q_DISABLE_COPY_MOVE(MethodServer)

    // Binds every address and starts serving; false (and nothing listening) when
    // one address cannot be bound.
    bool start(QString *error);
    void stop();
    // "address:port" of each listening socket.
    QStringList endpoints() const;

private:
    void configure(HttpListener &server);
    // One call of a method, logged.
    ServerMethods::Outcome call(const std::string &peer, const std::string &method, const std::string &body,
                                const std::string &authorization);

    const ServerSettings &m_settings;
    ServerMethods &m_methods;
    RequestLog &m_log;
    std::vector<std::unique_ptr<HttpListener>> m_servers;
    QStringList m_endpoints;
};
