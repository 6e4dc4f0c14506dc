#include "types.h"

namespace qmysql {

QString ConnectParams::describe() const
{
    QString where = socket.isEmpty() ? QStringLiteral("%1:%2").arg(host).arg(port) : socket;
    return QStringLiteral("%1@%2/%3").arg(user, where, database);
}

bool Error::isConnectionLost() const
{
    switch (code) {
    case 2002: // cannot connect through the socket
    case 2003: // cannot connect to the host
    case 2006: // server has gone away
    case 2013: // lost connection during the query
    case 2055: // lost connection while reading
    case 4031: // disconnected by the server for inactivity
        return true;
    default:
        return false;
    }
}

QString Error::text() const
{
    if (code == 0)
        return message;
    return QStringLiteral("%1 (%2)").arg(message).arg(code);
}

} // namespace qmysql
