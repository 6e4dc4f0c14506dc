#pragma once

#include "platform/remote/error.h"
#include "platform/remote/value.h"

#include <QList>
#include <QString>
#include <QtGlobal>

// A server-method command: its text names the method as "Class.Method"
// ("TServerMethods1.GetTable"); prepare() checks it, execute() sends the
// parameters in order and hands back the result.
namespace qremote {

class Connection;

class ServerMethodCommand
{
public:
    static QString serverMethodType() { return QStringLiteral("DataSnap.ServerMethod"); }

    explicit ServerMethodCommand(Connection *connection);
    Q_DISABLE_COPY_MOVE(ServerMethodCommand)

    void setCommandType(const QString &type) { m_type = type; }
    QString commandType() const { return m_type; }
    void setText(const QString &text);
    QString text() const { return m_text; }

    bool prepare(Error *error = nullptr);
    bool isPrepared() const { return m_prepared; }

    // Prepares when needed, then calls the method with `params`.
    bool execute(const QList<Value> &params, Value *result, Error *error = nullptr);
    // Sends the call now, for an execute() of the same parameters soon after
    // to take its reply (Connection::start()); false when nothing was sent.
    bool start(const QList<Value> &params);

private:
    Connection *m_connection;
    QString m_type = serverMethodType();
    QString m_text;
    QString m_path;
    bool m_prepared = false;
};

} // namespace qremote
