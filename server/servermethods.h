#pragma once

#include "server/auththrottle.h"
#include "server/serversettings.h"
#include "server/statementregistry.h"

#include <QString>
#include <string>

#include "platform/mysql/threadconnections.h"

// The methods of TServerMethods1 behind the HTTP layer: each takes the JSON body
// of a call and gives the status and JSON of the reply, with what the request
// log needs. Thread-safe: the connections served at once, in fibers of several
// threads, share one instance.
class ServerMethods
{
public:
    struct Context
    {
        QString peer;          // the client's address
        QString authorization; // the Authorization header, as sent
    };

    struct Outcome
    {
        int status = 200;
        std::string body;       // {"result": ...} or {"error": "..."}
        QString statement;      // catalog name of the statement, "-" for one outside it
        int rows = -1;          // rows sent or written; -1 when not a statement
    };

    // A call borrows one of its thread's database connections (each with its
    // prepared statements, kept from its first use) and gives it back when its
    // request is done; a connection is never used by two calls at once.
    ServerMethods(const ServerSettings &settings, const StatementRegistry &registry);
    Q_DISABLE_COPY_MOVE(ServerMethods)

    static bool isMethod(const std::string &name);
    Outcome call(const std::string &method, const std::string &body, const Context &context);

private:
    struct User
    {
        QString code;
        QString tel;
        QString email;
        bool telProven = false;   // phone_verified is "1"
        bool emailProven = false; // email_verified is "1"

        QString provenTel() const { return telProven ? tel.trimmed() : QString(); }
        QString provenEmail() const { return emailProven ? email.trimmed() : QString(); }
    };
    struct Call;

    void isServerUpdated(Call &c);
    void echoString(Call &c);
    void getServerTime(Call &c);
    void getTable(Call &c, int pairs);
    void modifyTableWithArray(Call &c);
    void sendSms(Call &c);
    void sendEmail(Call &c);

    // Resolves the caller's code; on failure fills the outcome (401, 429, 503).
    bool signIn(Call &c, User *user);
    // Signs the caller in when the statement needs it (filling `user`) and checks
    // the owner parameter.
    bool checkAccess(Call &c, const Statements::Statement &s, const QList<QPair<QString, QString>> &pairs, User *user);
    // The account statements' contact checks and "verified" flags.
    bool applyAccountRules(Call &c, const User &user, QList<QPair<QString, QString>> &pairs);
    // True when this user was sent a verification SMS to `tel` lately.
    bool verifySentLately(Call &c, const User &user, const QString &tel, bool *ok);
    int sentWithin(Call &c, const QString &code, const QString &kind, const QString &templateName, qint64 sinceUnix,
                   bool *ok);
    bool queue(Call &c, const QString &kind, const User &user, const QString &recipient, const QString &templateName,
               const QString &subject, const QString &body, bool html);

    const ServerSettings &m_settings;
    qmysql::ThreadConnections m_db;
    const StatementRegistry &m_registry;
    AuthThrottle m_throttle;
};
