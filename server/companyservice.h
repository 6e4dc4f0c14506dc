#pragma once

#include "server/auththrottle.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <thread>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}
namespace qmysql {
class Pool;
}
class RequestLog;
struct ServerSettings;

// The company-data service over HTTPS:
//   GET /quarvel/rest/company/view?group_id=G&tse_code=INSCODE
// with HTTP Basic credentials (settings rest/user and rest/password). Group 1 gives
// the company's market snapshot, group 0 the company with the others of its
// industry under data.related_companies. Built from the table company_view.
class CompanyService
{
public:
    CompanyService(const ServerSettings &settings, qmysql::Pool &pool, RequestLog &log);
    ~CompanyService();
    Q_DISABLE_COPY_MOVE(CompanyService)

    bool start(QString *error);
    void stop();
    QString endpoint() const;

    // The reply of a request (status and JSON), without the HTTP layer.
    struct Reply
    {
        int status = 200;
        std::string body;
        int companies = 0;
    };
    Reply view(const QString &groupId, const QString &tseCode);

private:
    void handle(const httplib::Request &req, httplib::Response &res);
    bool authorized(const std::string &header) const;

    const ServerSettings &m_settings;
    qmysql::Pool &m_pool;
    RequestLog &m_log;
    AuthThrottle m_throttle;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
};
