/*
 * Runs the methods a client calls by name: it checks the method and its JSON parameters, runs
 * registered SQL statements, queues SMS and e-mail in an outbox table, and fills an Outcome with
 * status, body, statement name and row count. call() parses the parameters and dispatches to one
 * handler per method. Each handler writes its result or failure into the Call, whose fail() sets
 * the status and an error body. Handlers that need a user go through signIn, which looks the code
 * up in accounts and throttles wrong codes per peer.
 */
#include "server/servermethods.h"

#include "server/callparams.h"
#include "server/datasetstreamer.h"
#include "server/outboxpolicy.h"
#include "server/parambinder.h"
#include "server/tradestoreguard.h"
#include "server/writerules.h"

#include "platform/mysql/connection.h"
#include "platform/remote/wire.h"

#include "common/pdate.h"

#include <QDateTime>

#include <algorithm>
#include <cstring>

#include <nlohmann/json.hpp>

using nlohmann::json;
using Pairs = QList<QPair<QString, QString>>;

namespace {

// Statements of the server's own, never sent by a client.
const QString kAccountByCode = QStringLiteral(
    "select order_id, tel, email, phone_verified, email_verified from accounts where order_id=:order_id");
// The flag read when the settings take data currency from the database: isServerUpdated compares
// its trimmed text to "1".
const QString kDataCurrent = QStringLiteral("select value from server_state where name='data_current'");
// Counts a user's outbox rows of one kind since a time; an empty :template counts every template,
// which is what sendEmail passes.
const QString kOutboxCount = QStringLiteral(
    "select count(*) from outbox where order_id=:order_id and kind=:kind and created_unix>:since "
    "and (:template='' or template=:template)");
// Counts the verification SMS this user sent to one number since a time; applyAccountRules uses it
// to accept a phone_verified flag.
const QString kVerifySentTo = QStringLiteral(
    "select count(*) from outbox where order_id=:order_id and kind='sms' and template=:template "
    "and recipient=:recipient and created_unix>:since");
const QString kOutboxInsert = QStringLiteral(
    "insert into outbox (kind, order_id, recipient, template, subject, body, is_html, remote_addr, created_unix) "
    "values (:kind, :order_id, :recipient, :template, :subject, :body, :is_html, :remote_addr, :created_unix)");

// Starting capacity of a GetTable reply, so small result sets stream without the string
// reallocating.
constexpr int kDatasetReserve = 64 * 1024;

QString str(const json &j)
{
    // get_ref throws when the value is not a string; handlers call str() only on parameters
    // expect() has checked as strings, and call() turns any such throw into a 500.
    const std::string &s = j.get_ref<const std::string &>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string resultString(const QString &text)
{
    std::string out("{\"result\":");
    qremote::wire::appendString(out, text);
    out.push_back('}');
    return out;
}

qint64 nowUnix()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace

struct ServerMethods::Call
{
    const std::string &method;
    const Context &context;
    json params;
    Outcome out;

    // fail() overwrites both status and body, so a handler must return after it; a later write to
    // out.body would replace the error.
    void fail(int status, const QString &message)
    {
        out.status = status;
        out.body = qremote::wire::encodeError(message.toStdString());
    }
    // Status and text for a failed database call.
    void failDb(const qmysql::Error &e)
    {
        // Missing or unsupported values are the caller's fault (400); a lost connection, an
        // exhausted pool, an unopened database and the listed server codes mean the database
        // cannot be reached now (503); any other code gives a 500 that names only the number.
        if (e.code == qmysql::ErrMissingParameter || e.code == qmysql::ErrUnsupportedValue)
            fail(400, e.message);
        else if (e.isConnectionLost() || e.code == qmysql::ErrPoolExhausted || e.code == qmysql::ErrNotOpen
                 || e.code == 1040 || e.code == 1045 || e.code == 2002 || e.code == 2003)
            fail(503, QStringLiteral("The database is not available; try again later."));
        else
            fail(500, QStringLiteral("database error %1").arg(e.code));
    }
    // True when params holds `count` values, each a string unless `kinds` says
    // otherwise ('s' string, 'b' Boolean, 'l' list of strings or null).
    bool expect(const char *kinds)
    {
        const size_t count = std::strlen(kinds);
        // A params that is not an array counts as 0 parameters. Example: expect("ss") with ["a"]
        // fails with 2 parameters, not 1.
        if (!params.is_array() || params.size() != count) {
            fail(400, QStringLiteral("TServerMethods1.%1 takes %2 parameters, not %3")
                          .arg(QString::fromStdString(method))
                          .arg(count)
                          .arg(params.is_array() ? qsizetype(params.size()) : 0));
            return false;
        }
        for (size_t i = 0; i < count; ++i) {
            const json &p = params[i];
            bool ok = false;
            switch (kinds[i]) {
            case 's': ok = p.is_string(); break;
            case 'b': ok = p.is_boolean(); break;
            case 'l':
                // 'l' takes null, or an array whose elements are all strings; an empty array
                // passes.
                ok = p.is_null() || (p.is_array() && std::all_of(p.begin(), p.end(), [](const json &e) { return e.is_string(); }));
                break;
            }
            if (!ok) {
                fail(400, QStringLiteral("parameter %1 of TServerMethods1.%2 has the wrong type")
                              .arg(i + 1)
                              .arg(QString::fromStdString(method)));
                return false;
            }
        }
        return true;
    }
};

ServerMethods::ServerMethods(const ServerSettings &settings, const StatementRegistry &registry)
    : m_settings(settings),
      m_db(settings.database),
      m_registry(registry),
      m_throttle({settings.maxFailures, settings.failureWindowSec, settings.blockBaseSec, settings.blockMaxSec})
{
}

bool ServerMethods::isMethod(const std::string &name)
{
    static const char *const names[] = {"isServerUpdated", "EchoString", "GetServerTime", "GetTable",
                                        "GetTableTessavar1", "ModifyTableWithArray", "send_SMS", "send_email"};
    return std::any_of(std::begin(names), std::end(names), [&](const char *n) { return name == n; });
}

ServerMethods::Outcome ServerMethods::call(const std::string &method, const std::string &body, const Context &context)
{
    Call c{method, context, json(), Outcome()};
    // Unknown names are refused before the body is parsed, and the name is cut to 64 characters in
    // the message.
    if (!isMethod(method)) {
        c.fail(404, QStringLiteral("unknown method TServerMethods1.%1").arg(QString::fromStdString(method).left(64)));
        return c.out;
    }
    // quickCallParams is tried first; only when it declines is the whole body parsed as JSON, and
    // then it must be an object with a params member.
    if (!quickCallParams(body, &c.params)) {
        json request = json::parse(body, nullptr, false);
        if (request.is_discarded() || !request.is_object() || !request.contains("params")) {
            c.fail(400, QStringLiteral("the request is not {\"params\": [...]}"));
            return c.out;
        }
        c.params = std::move(request["params"]);
    }
    try {
        if (method == "isServerUpdated")
            isServerUpdated(c);
        else if (method == "EchoString")
            echoString(c);
        else if (method == "GetServerTime")
            getServerTime(c);
        else if (method == "GetTable")
            getTable(c, 6);
        else if (method == "GetTableTessavar1")
            getTable(c, 10);
        else if (method == "ModifyTableWithArray")
            modifyTableWithArray(c);
        else if (method == "send_SMS")
            sendSms(c);
        else if (method == "send_email")
            sendEmail(c);
    } catch (const std::exception &) {
        // Any standard exception from a handler, such as a JSON type error, becomes a 500 with no
        // detail.
        c.fail(500, QStringLiteral("internal error"));
    }
    return c.out;
}

void ServerMethods::isServerUpdated(Call &c)
{
    if (!c.expect(""))
        return;
    bool answer = false;
    qmysql::Error e;
    qmysql::Connection *db = m_db.current(&e);
    // False when the database cannot be reached or pinged, whatever dataCurrent says; with "db" it
    // is true only when the first value of the first row trims to "1", otherwise the setting
    // itself must be "1".
    if (db && db->ping(&e)) {
        if (m_settings.dataCurrent == QLatin1String("db")) {
            qdata::ResultSet rs;
            answer = db->query(kDataCurrent, {}, &rs, &e) && !rs.rows.isEmpty()
                     && rs.rows.first().first().toString().trimmed() == QLatin1String("1");
        } else {
            answer = m_settings.dataCurrent == QLatin1String("1");
        }
    }
    c.out.body = answer ? "{\"result\":true}" : "{\"result\":false}";
}

void ServerMethods::echoString(Call &c)
{
    if (!c.expect("s"))
        return;
    c.out.body = resultString(str(c.params[0]));
}

void ServerMethods::getServerTime(Call &c)
{
    if (!c.expect(""))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    // Whole days since the base date plus the local time of day as a fraction. Example: at noon,
    // 43200000 / 86400000 adds 0.5.
    const double days = double(QDate(1899, 12, 30).daysTo(now.date())) + now.time().msecsSinceStartOfDay() / 86400000.0;
    std::string out("{\"result\":");
    qremote::wire::appendNumber(out, days);
    out.push_back('}');
    c.out.body = std::move(out);
}

bool ServerMethods::signIn(Call &c, User *user)
{
    const QString code = userCodeFromAuthorization(c.context.authorization);
    const qint64 now = nowUnix();
    // The throttle is checked before the database, so a blocked peer never reaches the accounts
    // query.
    const int wait = m_throttle.blockedFor(c.context.peer, now);
    if (wait > 0) {
        c.fail(429, QStringLiteral("Too many wrong user codes from this address; try again in %1 seconds.").arg(wait));
        return false;
    }
    if (code.isEmpty()) {
        c.fail(401, QStringLiteral("This needs a signed-in user."));
        return false;
    }
    qmysql::Error e;
    qmysql::Connection *db = m_db.current(&e);
    qdata::ResultSet rs;
    if (!db || !db->query(kAccountByCode, {{QStringLiteral("order_id"), code}}, &rs, &e)) {
        c.failDb(e);
        return false;
    }
    // Only an unknown code counts as a failure for the throttle; a missing code and database
    // errors do not.
    if (rs.rows.isEmpty()) {
        m_throttle.recordFailure(c.context.peer, now);
        c.fail(401, QStringLiteral("The user code is not known."));
        return false;
    }
    const QList<QVariant> &row = rs.rows.first();
    user->code = row.value(0).toString();
    user->tel = row.value(1).toString();
    user->email = row.value(2).toString();
    // A flag counts as proven only when its text is exactly "1".
    user->telProven = row.value(3).toString() == QLatin1String("1");
    user->emailProven = row.value(4).toString() == QLatin1String("1");
    return true;
}

bool ServerMethods::checkAccess(Call &c, const Statements::Statement &s, const Pairs &pairs, User *user)
{
    if (s.access == Statements::Access::Open)
        return true;
    if (!signIn(c, user))
        return false;
    // Owner statements also need the owner parameter to equal the user's code, letter case aside;
    // a missing owner parameter is refused too.
    if (s.access == Statements::Access::Owner) {
        QString owner;
        if (!ParamBinder::valueOf(pairs, s.ownerParam, &owner)
            || owner.compare(user->code, Qt::CaseInsensitive) != 0) {
            c.fail(403, QStringLiteral("This statement may only be run for the signed-in user's own code."));
            return false;
        }
    }
    return true;
}

void ServerMethods::getTable(Call &c, int pairCount)
{
    // The statement text and pairCount name/value pairs, all strings: GetTable takes 13
    // parameters, GetTableTessavar1 takes 21.
    std::string kinds(size_t(1 + 2 * pairCount), 's');
    if (!c.expect(kinds.c_str()))
        return;
    const QString sql = str(c.params[0]);
    // The client sends SQL text; only text the registry knows runs, and GetTable refuses write
    // statements.
    const Statements::Statement *s = m_registry.find(sql);
    c.out.statement = s ? s->name : QStringLiteral("-");
    if (!s || s->write) {
        c.fail(403, QStringLiteral("statement not allowed"));
        return;
    }
    Pairs pairs;
    for (int i = 0; i < pairCount; ++i)
        pairs.append({str(c.params[size_t(1 + 2 * i)]), str(c.params[size_t(2 + 2 * i)])});
    QString why;
    qmysql::Params params;
    // Binding happens before sign-in, so a malformed number gets a 400 even from a caller who
    // would be refused access.
    if (!ParamBinder::fromPairs(*s, pairs, &params, &why)) {
        c.fail(400, why);
        return;
    }
    User user;
    if (!checkAccess(c, *s, pairs, &user))
        return;

    qmysql::Error e;
    qmysql::Connection *db = m_db.current(&e);
    if (!db) {
        c.failDb(e);
        return;
    }
    std::string body;
    body.reserve(kDatasetReserve);
    body.append("{\"result\":");
    DatasetStreamer streamer(body);
    // Rows stream straight into the reply after {"result":; finish() and the closing brace come
    // only on success.
    if (!db->stream(s->text, params, streamer, &e)) {
        c.failDb(e);
        return;
    }
    streamer.finish();
    body.push_back('}');
    c.out.rows = streamer.rowCount();
    c.out.body = std::move(body);
}

void ServerMethods::modifyTableWithArray(Call &c)
{
    if (!c.expect("sss"))
        return;
    const Statements::Statement *s = m_registry.find(str(c.params[0]));
    c.out.statement = s ? s->name : QStringLiteral("-");
    if (!s || !s->write) {
        c.fail(403, QStringLiteral("statement not allowed"));
        return;
    }
    Pairs pairs;
    QString why;
    // Pair counts and names are checked against the placeholders before sign-in; when any check
    // fails, nothing is written.
    if (!ParamBinder::splitLists(str(c.params[1]), str(c.params[2]), &pairs, &why)
        || !ParamBinder::namesArePlaceholders(s->text, pairs, &why)) {
        c.fail(400, QStringLiteral("ModifyTableWithArray: ") + why);
        return;
    }
    User user;
    if (!checkAccess(c, *s, pairs, &user))
        return;
    // Extra rules are chosen by comparing the registered statement text exactly; a chat insert
    // that WriteRules refuses gets a 403 with its reason.
    if (s->text == Statements::ChatInsert) {
        why = WriteRules::refuseChatInsert(pairs);
        if (!why.isNull()) {
            c.fail(403, QStringLiteral("ModifyTableWithArray: ") + why);
            return;
        }
    }
    if ((s->text == Statements::AccountsSave || s->text == Statements::AccountsVerifyPhone)
        && !applyAccountRules(c, user, pairs))
        return;
    qmysql::Params params;
    // Today's prices from the chart viewer run as a checked upsert.
    const bool tradeStore = TradeStoreGuard::applies(*s);
    // A trade-store write is bound by TradeStoreGuard with the current date-time and runs as its
    // upsert text instead of the registered one; its errors keep their own wording, without the
    // method prefix.
    if (tradeStore ? !TradeStoreGuard::bind(pairs, DateTimeFromQDateTime(QDateTime::currentDateTime()), &params, &why)
                   : !ParamBinder::fromPairs(*s, pairs, &params, &why)) {
        c.fail(400, tradeStore ? why : QStringLiteral("ModifyTableWithArray: ") + why);
        return;
    }
    qmysql::Error e;
    qmysql::Connection *db = m_db.current(&e);
    qmysql::ExecResult result;
    if (!db || !db->execute(tradeStore ? TradeStoreGuard::upsertText() : s->text, params, &result, &e)) {
        c.failDb(e);
        return;
    }
    // The affected row count goes into the Outcome; the client gets a null result.
    c.out.rows = int(result.affectedRows);
    c.out.body = "{\"result\":null}";
}

bool ServerMethods::applyAccountRules(Call &c, const User &user, Pairs &pairs)
{
    const QString why = WriteRules::refuseContacts(pairs);
    if (!why.isNull()) {
        c.fail(400, QStringLiteral("ModifyTableWithArray: ") + why);
        return false;
    }
    // The client draws and compares the SMS code itself, so its "1" is taken only
    // for the proven number on record or a number this user just sent a code to.
    const QString tel = WriteRules::value(pairs, QStringLiteral("tel"));
    const QString phoneAsked = WriteRules::value(pairs, QStringLiteral("phone_verified"));
    // A tel equal to the proven number on record keeps its proven state; otherwise a "1" needs a
    // recent verification SMS to that exact number.
    bool telProven = tel == user.provenTel();
    if (phoneAsked == QLatin1String("1") && !telProven) {
        bool ok = false;
        telProven = verifySentLately(c, user, tel, &ok);
        if (!ok)
            return false;
    }
    // The client's phone_verified value is replaced by storedFlag of the value it asked for and
    // the proof found here.
    WriteRules::setValue(pairs, QStringLiteral("phone_verified"), WriteRules::storedFlag(phoneAsked, telProven));
    // No e-mail is proven here: only the proven address on record keeps its flag.
    const QString email = WriteRules::value(pairs, QStringLiteral("email"));
    // email_verified is rewritten the same way, with proof only for a non-empty address equal to
    // the proven one.
    WriteRules::setValue(pairs, QStringLiteral("email_verified"),
                         WriteRules::storedFlag(WriteRules::value(pairs, QStringLiteral("email_verified")),
                                                !email.isEmpty() && email == user.provenEmail()));
    return true;
}

bool ServerMethods::verifySentLately(Call &c, const User &user, const QString &tel, bool *ok)
{
    qmysql::Error e;
    qmysql::Connection *db = m_db.current(&e);
    qdata::ResultSet rs;
    *ok = db && db->query(kVerifySentTo,
                                {{QStringLiteral("order_id"), user.code},
                                 {QStringLiteral("template"), OutboxPolicy::verifyTemplate()},
                                 {QStringLiteral("recipient"), tel},
                                 {QStringLiteral("since"), nowUnix() - m_settings.verifyValidSec}},
                                &rs, &e);
    if (!*ok) {
        c.failDb(e);
        return false;
    }
    // The window reaches verifyValidSec seconds back from now; any matching outbox row counts as
    // proof.
    return !rs.rows.isEmpty() && rs.rows.first().value(0).toLongLong() > 0;
}

int ServerMethods::sentWithin(Call &c, const QString &code, const QString &kind, const QString &templateName,
                              qint64 since, bool *ok)
{
    qmysql::Error e;
    qmysql::Connection *db = m_db.current(&e);
    qdata::ResultSet rs;
    *ok = db && db->query(kOutboxCount,
                                {{QStringLiteral("order_id"), code}, {QStringLiteral("kind"), kind},
                                 {QStringLiteral("since"), since}, {QStringLiteral("template"), templateName}},
                                &rs, &e);
    if (!*ok) {
        c.failDb(e);
        return 0;
    }
    // On a query error the count is 0 and *ok is false, so callers must check ok before using the
    // count.
    return rs.rows.isEmpty() ? 0 : int(rs.rows.first().value(0).toLongLong());
}

bool ServerMethods::queue(Call &c, const QString &kind, const User &user, const QString &recipient,
                          const QString &templateName, const QString &subject, const QString &body, bool html)
{
    qmysql::Error e;
    qmysql::Connection *db = m_db.current(&e);
    qmysql::ExecResult result;
    // An empty template or subject is stored as NULL; each row also records the peer address and
    // the current Unix time.
    const qmysql::Params params = {
        {QStringLiteral("kind"), kind},
        {QStringLiteral("order_id"), user.code},
        {QStringLiteral("recipient"), recipient},
        {QStringLiteral("template"), templateName.isEmpty() ? QVariant() : QVariant(templateName)},
        {QStringLiteral("subject"), subject.isEmpty() ? QVariant() : QVariant(subject)},
        {QStringLiteral("body"), body},
        {QStringLiteral("is_html"), html ? 1 : 0},
        {QStringLiteral("remote_addr"), c.context.peer},
        {QStringLiteral("created_unix"), nowUnix()},
    };
    if (!db || !db->execute(kOutboxInsert, params, &result, &e)) {
        c.failDb(e);
        return false;
    }
    c.out.rows = int(result.affectedRows);
    return true;
}

void ServerMethods::sendSms(Call &c)
{
    if (!c.expect("sssss"))
        return;
    User user;
    if (!signIn(c, &user))
        return;
    const QString templateName = str(c.params[0]);
    const QString mobile = str(c.params[1]).trimmed();
    const QString refused = OutboxPolicy::refuseSms(templateName, mobile, user.provenTel());
    if (!refused.isNull()) {
        c.fail(403, refused);
        return;
    }
    if (templateName == OutboxPolicy::verifyTemplate()) {
        bool ok = false;
        // Only verification SMS are limited per hour: at most verifySmsPerHour in the last 3600
        // seconds. Example: with a limit of 3 and 3 already sent, the fourth is refused.
        const int sent = sentWithin(c, user.code, QStringLiteral("sms"), templateName, nowUnix() - 3600, &ok);
        if (!ok)
            return;
        if (sent >= m_settings.verifySmsPerHour) {
            c.fail(429, QStringLiteral("Too many verification messages this hour; try again later."));
            return;
        }
    }
    QStringList parts;
    // Parameters 3 to 5 are joined with newlines into the body, skipping empty ones.
    for (size_t i = 2; i < 5; ++i) {
        if (!str(c.params[i]).isEmpty())
            parts.append(str(c.params[i]));
    }
    if (!queue(c, QStringLiteral("sms"), user, mobile, templateName, QString(), parts.join(QLatin1Char('\n')), false))
        return;
    c.out.body = resultString(QStringLiteral("queued"));
}

void ServerMethods::sendEmail(Call &c)
{
    // FromName, FromAddress, To, CC, BCC, Subject, Body, IsBodyHtml[, Attachments]
    if (c.params.is_array() && c.params.size() == 8)
        c.params.push_back(nullptr);
    // With the padding above, eight parameters count as nine with a null attachment list; any
    // non-empty attachment list is refused next.
    if (!c.expect("sssssssbl"))
        return;
    if (c.params[8].is_array() && !c.params[8].empty()) {
        c.fail(400, QStringLiteral("attachments are not accepted"));
        return;
    }
    User user;
    if (!signIn(c, &user))
        return;
    const QString badSubject = OutboxPolicy::refuseSubject(str(c.params[5]));
    if (!badSubject.isNull()) {
        c.fail(400, badSubject);
        return;
    }
    const QString refused = OutboxPolicy::refuseEmail(str(c.params[2]), str(c.params[3]), str(c.params[4]),
                                                      m_settings.supportRecipients, user.provenEmail());
    if (!refused.isNull()) {
        c.fail(403, refused);
        return;
    }
    bool ok = false;
    // Every e-mail of the user in the last hour counts against mailPerHour, whatever its template.
    const int sent = sentWithin(c, user.code, QStringLiteral("email"), QString(), nowUnix() - 3600, &ok);
    if (!ok)
        return;
    if (sent >= m_settings.mailPerHour) {
        c.fail(429, QStringLiteral("Too many e-mails this hour; try again later."));
        return;
    }
    // The stored recipient is every To, CC and BCC address joined by commas, so CC and BCC are not
    // kept apart.
    const QStringList recipients = OutboxPolicy::splitAddresses(str(c.params[2])) + OutboxPolicy::splitAddresses(str(c.params[3]))
                                   + OutboxPolicy::splitAddresses(str(c.params[4]));
    if (!queue(c, QStringLiteral("email"), user, recipients.join(QLatin1Char(',')), QString(), str(c.params[5]),
               str(c.params[6]), c.params[7].get<bool>()))
        return;
    c.out.body = "{\"result\":null}";
}
