/*
 * Turns a "Class.Method" command text into a server path once, in prepare(), and posts the encoded
 * parameters there through the connection. setText() clears the prepared flag, so the next
 * execute() or start() parses the new text again.
 */
#include "platform/remote/servermethodcommand.h"

#include "platform/remote/connection.h"
#include "platform/remote/wire.h"

#include <QRegularExpression>

namespace qremote {

ServerMethodCommand::ServerMethodCommand(Connection *connection) : m_connection(connection) {}

void ServerMethodCommand::setText(const QString &text)
{
    m_text = text;
    m_prepared = false;
}

bool ServerMethodCommand::prepare(Error *error)
{
    static const QRegularExpression name(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\.([A-Za-z_][A-Za-z0-9_]*)$"));
    const QRegularExpressionMatch m = name.match(m_text);
    // A command type other than serverMethodType() fails here even when the text itself matches.
    if (m_type != serverMethodType() || !m.hasMatch()) {
        if (error) {
            error->kind = Error::Kind::Protocol;
            error->message = QStringLiteral("\"%1\" is not a server method.").arg(m_text);
        }
        return false;
    }
    // E.g. "TServerMethods1.GetTable" becomes "TServerMethods1/GetTable"; a third dotted part or a
    // leading digit fails the match instead.
    m_path = m.captured(1) + QLatin1Char('/') + m.captured(2);
    m_prepared = true;
    return true;
}

bool ServerMethodCommand::execute(const QList<Value> &params, Value *result, Error *error)
{
    if (!m_connection) {
        if (error) {
            error->kind = Error::Kind::NotConnected;
            error->message = notConnectedMessage();
        }
        return false;
    }
    if (!m_prepared && !prepare(error))
        return false;
    return m_connection->post(m_path, wire::encodeCall(params), result, error);
}

bool ServerMethodCommand::start(const QList<Value> &params)
{
    // Unlike execute(), no Error is filled in: a missing connection or bad text shows only as
    // false.
    if (!m_connection || (!m_prepared && !prepare()))
        return false;
    return m_connection->start(m_path, wire::encodeCall(params));
}

} // namespace qremote
