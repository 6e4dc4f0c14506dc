/*
 * Client side of the TServerMethods1 remote methods. Each public method packs its arguments into
 * qremote::Values and runs them through call(), which takes the prepared command for that method
 * from m_commands, creating it on first use. The method then checks the answer's type before
 * returning it. Transport and server failures become EServerMethodError through raise(). Arguments
 * refused before sending get the Refused kind, and answers of the wrong type get the Protocol
 * kind. The dataset methods pad their name/value pairs to a fixed count, and ModifyTableWithArray
 * joins its names and values with "^".
 */
#include "common/servermethods1client.h"

#include "platform/remote/connection.h"
#include "platform/remote/error.h"
#include "platform/remote/servermethodcommand.h"
#include "platform/remote/value.h"

namespace {

// Indexed by the Method value, so the order here has to follow the enumerators' values; each text
// is appended to "TServerMethods1." to name the server method.
const char *const kMethodNames[] = {
    "isServerUpdated", "EchoString", "GetServerTime", "GetTable", "GetTableTessavar1",
    "ModifyTableWithArray", "send_SMS", "send_email",
};

[[noreturn]] void raise(const qremote::Error &e)
{
    using K = EServerMethodError::Kind;
    // Protocol is the starting value and also covers None, so a failure reported without a kind
    // still raises an error of some kind.
    K kind = K::Protocol;
    switch (e.kind) {
    case qremote::Error::Kind::NotConnected: kind = K::NotConnected; break;
    case qremote::Error::Kind::Transport: kind = K::Transport; break;
    case qremote::Error::Kind::Server: kind = K::Server; break;
    case qremote::Error::Kind::Protocol:
    case qremote::Error::Kind::None: kind = K::Protocol; break;
    }
    // The socket error and HTTP status are copied into the exception as they were reported.
    throw EServerMethodError(kind, e.message, e.socketError, e.httpStatus);
}

[[noreturn]] void raiseWrongResult(const char *method, const qremote::Value &v)
{
    throw EServerMethodError(EServerMethodError::Kind::Protocol,
                             QStringLiteral("TServerMethods1.%1 answered with a %2.")
                                 .arg(QLatin1String(method), v.typeName()));
}

const QString kCaret = QStringLiteral("^");

} // namespace

TServerMethods1Client::TServerMethods1Client(qremote::Connection *connection, bool instanceOwner)
    : m_connection(connection), m_instanceOwner(instanceOwner)
{
    // A client cannot be built without a live connection, so later methods can rely on
    // m_connection being non-null.
    if (!m_connection || !m_connection->isConnected())
        throw EServerMethodError(EServerMethodError::Kind::NotConnected, qremote::notConnectedMessage());
}

TServerMethods1Client::~TServerMethods1Client() = default;

qremote::ServerMethodCommand *TServerMethods1Client::command(Method m)
{
    // Each method's slot is filled on first use. The command is stored only after prepare
    // succeeds, so a failed prepare throws, drops the created command, and is tried again on the
    // next call.
    std::unique_ptr<qremote::ServerMethodCommand> &cmd = m_commands[m];
    if (!cmd) {
        auto created = m_connection->createCommand();
        created->setCommandType(qremote::ServerMethodCommand::serverMethodType());
        created->setText(QStringLiteral("TServerMethods1.") + QLatin1String(kMethodNames[m]));
        qremote::Error error;
        if (!created->prepare(&error))
            raise(error);
        cmd = std::move(created);
    }
    return cmd.get();
}

qremote::Value TServerMethods1Client::call(Method m, const QList<qremote::Value> &params)
{
    qremote::Value result;
    qremote::Error error;
    // execute fills either the result or the error; a failure is turned into an exception, so
    // callers never get an empty result from a failed call.
    if (!command(m)->execute(params, &result, &error))
        raise(error);
    return result;
}

bool TServerMethods1Client::isServerUpdated()
{
    const qremote::Value v = call(IsServerUpdated, {});
    // A Boolean answer is required; any other type raises a Protocol error that names the method
    // and the type it received.
    if (v.type() != qremote::Value::Type::Boolean)
        raiseWrongResult(kMethodNames[IsServerUpdated], v);
    return v.toBool();
}

QString TServerMethods1Client::EchoString(const QString &Value)
{
    const qremote::Value v = call(EchoStringM, {qremote::Value(Value)});
    if (v.type() != qremote::Value::Type::String)
        raiseWrongResult(kMethodNames[EchoStringM], v);
    return v.toString();
}

double TServerMethods1Client::GetServerTime()
{
    const qremote::Value v = call(GetServerTimeM, {});
    if (v.type() != qremote::Value::Type::Number)
        raiseWrongResult(kMethodNames[GetServerTimeM], v);
    return v.toNumber();
}

QList<qremote::Value> TServerMethods1Client::datasetParams(Method m, const QString &sqlText,
                                                           const QList<ParamPair> &pairs, int pairCount)
{
    // More pairs than the method takes are refused before anything is sent.
    if (pairs.size() > pairCount)
        throw EServerMethodError(EServerMethodError::Kind::Refused,
                                 QStringLiteral("TServerMethods1.%1 takes at most %2 parameter pairs.")
                                     .arg(QLatin1String(kMethodNames[m]))
                                     .arg(pairCount));
    QList<qremote::Value> params;
    params.reserve(1 + 2 * pairCount);
    params.append(qremote::Value(sqlText));
    // Missing pairs are filled with empty ones, so the server always receives 1 + 2 × pairCount
    // values. For example, GetTable with two pairs sends the SQL text, those two pairs and four
    // empty pairs: 13 values.
    for (int i = 0; i < pairCount; ++i) {
        const ParamPair p = i < pairs.size() ? pairs.at(i) : ParamPair();
        params.append(qremote::Value(p.first));
        params.append(qremote::Value(p.second));
    }
    return params;
}

qdata::ResultSet TServerMethods1Client::dataset(Method m, const QString &sqlText, const QList<ParamPair> &pairs,
                                                int pairCount)
{
    qremote::Value v = call(m, datasetParams(m, sqlText, pairs, pairCount));
    if (v.type() != qremote::Value::Type::Dataset)
        raiseWrongResult(kMethodNames[m], v);
    return v.takeDataset();
}

qdata::ResultSet TServerMethods1Client::GetTable(const QString &sqlText,
                                                 const QString &param1, const QString &paramVal1,
                                                 const QString &param2, const QString &paramVal2,
                                                 const QString &param3, const QString &paramVal3,
                                                 const QString &param4, const QString &paramVal4,
                                                 const QString &param5, const QString &paramVal5,
                                                 const QString &param6, const QString &paramVal6)
{
    // All six pairs are passed even when they are empty; they reach the server as empty names and
    // values, the same as the padding in datasetParams.
    return dataset(GetTableM, sqlText,
                   {{param1, paramVal1}, {param2, paramVal2}, {param3, paramVal3},
                    {param4, paramVal4}, {param5, paramVal5}, {param6, paramVal6}},
                   6);
}

qdata::ResultSet TServerMethods1Client::GetTable(const QString &sqlText, const QList<ParamPair> &pairs)
{
    return dataset(GetTableM, sqlText, pairs, 6);
}

qdata::ResultSet TServerMethods1Client::GetTableTessavar1(const QString &sqlText,
                                                          const QString &param1, const QString &paramVal1,
                                                          const QString &param2, const QString &paramVal2,
                                                          const QString &param3, const QString &paramVal3,
                                                          const QString &param4, const QString &paramVal4,
                                                          const QString &param5, const QString &paramVal5,
                                                          const QString &param6, const QString &paramVal6,
                                                          const QString &param7, const QString &paramVal7,
                                                          const QString &param8, const QString &paramVal8,
                                                          const QString &param9, const QString &paramVal9,
                                                          const QString &param10, const QString &paramVal10)
{
    // Ten pairs here, the limit for GetTableTessavar1, against six for GetTable.
    return dataset(GetTableTessavar1M, sqlText,
                   {{param1, paramVal1}, {param2, paramVal2}, {param3, paramVal3}, {param4, paramVal4},
                    {param5, paramVal5}, {param6, paramVal6}, {param7, paramVal7}, {param8, paramVal8},
                    {param9, paramVal9}, {param10, paramVal10}},
                   10);
}

qdata::ResultSet TServerMethods1Client::GetTableTessavar1(const QString &sqlText, const QList<ParamPair> &pairs)
{
    return dataset(GetTableTessavar1M, sqlText, pairs, 10);
}

bool TServerMethods1Client::startDataset(Method m, const QString &sqlText, const QList<ParamPair> &pairs,
                                         int pairCount)
{
    // Too many pairs give false rather than an exception, because the size check short-circuits
    // before datasetParams could raise. Preparing the command can still raise. Otherwise the
    // result is whatever the command's start returns.
    return pairs.size() <= pairCount && command(m)->start(datasetParams(m, sqlText, pairs, pairCount));
}

bool TServerMethods1Client::startGetTable(const QString &sqlText, const QList<ParamPair> &pairs)
{
    return startDataset(GetTableM, sqlText, pairs, 6);
}

bool TServerMethods1Client::startGetTableTessavar1(const QString &sqlText, const QList<ParamPair> &pairs)
{
    return startDataset(GetTableTessavar1M, sqlText, pairs, 10);
}

QString TServerMethods1Client::caretRefusedMessage(const QString &paramName)
{
    return QStringLiteral("The value of parameter \"%1\" contains \"^\", which separates the values of "
                          "ModifyTableWithArray; it cannot be sent.")
        .arg(paramName);
}

void TServerMethods1Client::ModifyTableWithArray(const QString &sqlText, const QString &param,
                                                 const QString &paramVal)
{
    // Both counts are the number of separators plus one. Names "a^b" with values "1^2" give 2 and
    // 2; values "1^2^3" give 3 and are refused. An empty name string counts 0, and its values
    // count 0 only when they are empty too.
    const int names = param.isEmpty() ? 0 : int(param.count(kCaret)) + 1;
    const int values = param.isEmpty() && paramVal.isEmpty() ? 0 : int(paramVal.count(kCaret)) + 1;
    if (names != values)
        throw EServerMethodError(EServerMethodError::Kind::Refused,
                                 QStringLiteral("ModifyTableWithArray: %1 parameter names but %2 values; "
                                                "a value may not contain \"^\".")
                                     .arg(names)
                                     .arg(values));
    // The server's answer is not read; only a failed call raises.
    call(ModifyTableWithArrayM, {qremote::Value(sqlText), qremote::Value(param), qremote::Value(paramVal)});
}

void TServerMethods1Client::ModifyTableWithArray(const QString &sqlText, const QStringList &names,
                                                 const QStringList &values)
{
    // Names and values are paired by position, so the two lists must have the same length.
    if (names.size() != values.size())
        throw EServerMethodError(EServerMethodError::Kind::Refused,
                                 QStringLiteral("ModifyTableWithArray: %1 parameter names but %2 values.")
                                     .arg(names.size())
                                     .arg(values.size()));
    for (qsizetype i = 0; i < values.size(); ++i) {
        // A "^" inside a name or value would read as a separator once the lists are joined below,
        // shifting every later pair, so it is refused with a message that names the parameter it
        // belongs to.
        if (names.at(i).contains(kCaret) || values.at(i).contains(kCaret))
            throw EServerMethodError(EServerMethodError::Kind::Refused, caretRefusedMessage(names.at(i)));
    }
    call(ModifyTableWithArrayM,
         {qremote::Value(sqlText), qremote::Value(names.join(kCaret)), qremote::Value(values.join(kCaret))});
}

QString TServerMethods1Client::send_SMS(const QString &templateName, const QString &mobile,
                                        const QString &param1, const QString &param2, const QString &param3)
{
    const qremote::Value v = call(SendSms, {qremote::Value(templateName), qremote::Value(mobile),
                                            qremote::Value(param1), qremote::Value(param2),
                                            qremote::Value(param3)});
    // A String answer is required; its text is returned unchanged.
    if (v.type() != qremote::Value::Type::String)
        raiseWrongResult(kMethodNames[SendSms], v);
    return v.toString();
}

void TServerMethods1Client::send_email(const QString &FromName, const QString &FromAddress,
                                       const QString &ToAddresses, const QString &CCAddresses,
                                       const QString &BCCAddresses, const QString &Subject,
                                       const QString &EmailBody, bool IsBodyHtml, const QStringList *Attachments)
{
    // Without attachments, a default-constructed Value fills the last slot, so the server always
    // receives nine arguments; the answer is ignored.
    call(SendEmail, {qremote::Value(FromName), qremote::Value(FromAddress), qremote::Value(ToAddresses),
                     qremote::Value(CCAddresses), qremote::Value(BCCAddresses), qremote::Value(Subject),
                     qremote::Value(EmailBody), qremote::Value(IsBodyHtml),
                     Attachments ? qremote::Value(*Attachments) : qremote::Value()});
}
