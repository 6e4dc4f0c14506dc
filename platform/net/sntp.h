#pragma once

#include "platform/net/neterror.h"

#include <QString>

namespace qnet {

struct SntpResult
{
    NetError error;
    double dateTime = 0;   // server time, local, days since 30/12/1899; 0 on failure
    qint64 unixMs = 0;     // the same instant as Unix milliseconds (UTC)
    int stratum = 0;

    bool ok() const { return error.ok(); }
};

// Asks one (S)NTP server for the time over UDP and waits at most `timeoutMs`.
// A reply counts only when it is a server reply (mode 4) of version 1 to 4 from a
// synchronised server (stratum 1 to 15, no alarm) that echoes our transmit
// timestamp; anything else is ignored while the wait lasts. The result is
// corrected by half the round trip. The computer's clock is never changed.
SntpResult sntpRequest(const QString &host, quint16 port = 123, int timeoutMs = 5000);

// The server's local date-time as a day number (days since 30/12/1899), or 0
// when no valid answer came.
double sntpQuery(const QString &host, quint16 port = 123, int timeoutMs = 5000);

} // namespace qnet
