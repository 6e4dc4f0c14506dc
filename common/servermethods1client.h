#pragma once

#include "common/errors.h"
#include "platform/data/resultset.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <memory>

namespace qremote {
class Connection;
class ServerMethodCommand;
class Value;
struct Error;
} // namespace qremote

// A failed server-method call. The message is the text the program-wide handler
// shows; transport failures carry their Windows socket error number in it.
class EServerMethodError : public QuarvelError
{
public:
    enum class Kind { NotConnected, Transport, Server, Protocol, Refused };
    EServerMethodError(Kind kind, const QString &message, int socketError = 0, int httpStatus = 0)
        : QuarvelError(message), m_kind(kind), m_socketError(socketError), m_httpStatus(httpStatus)
    {
    }
    Kind kind() const { return m_kind; }
    int socketError() const { return m_socketError; }
    int httpStatus() const { return m_httpStatus; }

private:
    Kind m_kind;
    int m_socketError;
    int m_httpStatus;
};

// The client of the server methods of TServerMethods1. A client is created on an
// open connection, used for one or a few calls, and freed. Each method creates its
// command at its first call and keeps it; the destructor frees them. Failures
// raise EServerMethodError.
class TServerMethods1Client
{
public:
    using ParamPair = QPair<QString, QString>;

    // Raises "Connection cannot be nil.  Make sure the connection has been opened."
    // when `connection` is null or closed.
    explicit TServerMethods1Client(qremote::Connection *connection, bool instanceOwner = true);
    ~TServerMethods1Client();
    Q_DISABLE_COPY_MOVE(TServerMethods1Client)

    bool instanceOwner() const { return m_instanceOwner; }

    bool isServerUpdated();
    QString EchoString(const QString &Value);
    // The server's local time: days since 1899-12-30, the time of day in the fraction.
    double GetServerTime();

    // `sqlText` with six parameter name/value pairs; an empty name is an unused pair.
    qdata::ResultSet GetTable(const QString &sqlText,
                              const QString &param1, const QString &paramVal1,
                              const QString &param2, const QString &paramVal2,
                              const QString &param3, const QString &paramVal3,
                              const QString &param4, const QString &paramVal4,
                              const QString &param5, const QString &paramVal5,
                              const QString &param6, const QString &paramVal6);
    // The same with the pairs as a list of at most six; missing pairs go empty.
    qdata::ResultSet GetTable(const QString &sqlText, const QList<ParamPair> &pairs = {});

    // `sqlText` with ten pairs (the screening query).
    qdata::ResultSet GetTableTessavar1(const QString &sqlText,
                                       const QString &param1, const QString &paramVal1,
                                       const QString &param2, const QString &paramVal2,
                                       const QString &param3, const QString &paramVal3,
                                       const QString &param4, const QString &paramVal4,
                                       const QString &param5, const QString &paramVal5,
                                       const QString &param6, const QString &paramVal6,
                                       const QString &param7, const QString &paramVal7,
                                       const QString &param8, const QString &paramVal8,
                                       const QString &param9, const QString &paramVal9,
                                       const QString &param10, const QString &paramVal10);
    qdata::ResultSet GetTableTessavar1(const QString &sqlText, const QList<ParamPair> &pairs = {});
    // Send those calls now: a GetTable() or GetTableTessavar1() of the same
    // text and pairs soon after, on the same connection, takes the reply
    // instead of asking again (qremote::Connection::start()). False when
    // nothing was sent; a call that could not be sent is simply made later.
    bool startGetTable(const QString &sqlText, const QList<ParamPair> &pairs);
    bool startGetTableTessavar1(const QString &sqlText, const QList<ParamPair> &pairs);

    // A statement without rows; `param` and `paramVal` are "^"-joined lists. A
    // value list whose element count differs from the names' is refused here.
    void ModifyTableWithArray(const QString &sqlText, const QString &param, const QString &paramVal);
    // Joins names and values with "^". A value that holds "^" cannot travel and is
    // refused before anything is sent.
    void ModifyTableWithArray(const QString &sqlText, const QStringList &names, const QStringList &values);

    QString send_SMS(const QString &templateName, const QString &mobile,
                     const QString &param1, const QString &param2, const QString &param3);
    // `Attachments` may be null (sent as null).
    void send_email(const QString &FromName, const QString &FromAddress, const QString &ToAddresses,
                    const QString &CCAddresses, const QString &BCCAddresses, const QString &Subject,
                    const QString &EmailBody, bool IsBodyHtml, const QStringList *Attachments = nullptr);

    // The message of a refused "^" value, and the check behind it.
    static QString caretRefusedMessage(const QString &paramName);

private:
    enum Method { IsServerUpdated, EchoStringM, GetServerTimeM, GetTableM, GetTableTessavar1M,
                  ModifyTableWithArrayM, SendSms, SendEmail, MethodCount };

    qremote::ServerMethodCommand *command(Method m);
    qremote::Value call(Method m, const QList<qremote::Value> &params);
    qdata::ResultSet dataset(Method m, const QString &sqlText, const QList<ParamPair> &pairs, int pairCount);
    bool startDataset(Method m, const QString &sqlText, const QList<ParamPair> &pairs, int pairCount);
    static QList<qremote::Value> datasetParams(Method m, const QString &sqlText, const QList<ParamPair> &pairs,
                                               int pairCount);

    qremote::Connection *m_connection;
    bool m_instanceOwner;
    std::unique_ptr<qremote::ServerMethodCommand> m_commands[MethodCount];
};
