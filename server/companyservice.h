#pragma once

#include "server/auththrottle.h"

#include <QHash>
#include <QString>
#include <QStringList>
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
// industry under data.related_companies. Built from the table company_view,
// joined to the company list by instrument code (the service may spell a
// symbol with other letters than the list).
//
// For tests only, the setting rest/test_faults makes the replies for some
// instrument codes go wrong on purpose, one mode per code ("code:mode"):
//   status500     HTTP 500
//   redirect      302 to the same target on rest/test_redirect_to (another host)
//   invalid_json  200 with a text that holds "status":200 but is not JSON
//   no_status     200 with JSON that lacks "status":200
//   result0       200 with "result":0 (a refused peers reply)
//   slow          the usual reply after rest/test_slow_ms
//   nulls         the company's null columns as JSON null instead of left out
//   not_a_number  the company's counts, volumes, values and final price as a
//                 text that is no number
// nulls and not_a_number apply wherever the company appears, also as a peer.
class CompanyService
{
public:
    enum class Fault { None, Status500, Redirect, InvalidJson, NoStatus, Result0, Slow, Nulls, NotANumber };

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

    // The test faults of the settings, by instrument code; false and `error`
    // set when an entry is not "code:mode" with a known mode.
    static bool parseFaults(const QStringList &entries, QHash<QString, Fault> *faults, QString *error);
    Fault faultFor(const QString &tseCode) const { return m_faults.value(tseCode, Fault::None); }

private:
    void handle(const httplib::Request &req, httplib::Response &res);
    bool authorized(const std::string &header) const;

    const ServerSettings &m_settings;
    qmysql::Pool &m_pool;
    RequestLog &m_log;
    AuthThrottle m_throttle;
    QHash<QString, Fault> m_faults;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
};
