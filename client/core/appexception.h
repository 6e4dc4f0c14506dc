#pragma once

#include <QString>

// The program-wide handler of unhandled failures (installed as the route of
// qui::Application). A message that names a socket failure, or "nil" (a call
// on a closed connection), opens the lost-connection dialog: OK reconnects the
// data connection, Cancel ends the program. Any other message is shown in the
// generic error box and the program goes on. An open wait box is closed.
void AppException(const QString &message);

// The substring test that tells a lost connection.
bool isLostConnectionMessage(const QString &message);

// The generic box's text for a failure message.
QString genericErrorText(const QString &message);
