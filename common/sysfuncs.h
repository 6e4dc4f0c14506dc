#pragma once

#include <QString>

// The two system functions that quarvel and zentorav both call.

// True unless the system reports no network connection.
bool IsConnected();

// The date-time (days since 30/12/1899, local time) that the network time
// server on `server` gives, or 0 when it does not answer within the time-out
// (5000 ms). The computer's clock is left alone.
double GetInternetTime(const QString &server);

namespace SysFuncs {

// The UDP port and the answer time that GetInternetTime uses (123 and 5000 ms);
// tests point them at a local responder.
void setTimeServerPort(quint16 port);
quint16 timeServerPort();
void setTimeServerTimeoutMs(int timeoutMs);
int timeServerTimeoutMs();

} // namespace SysFuncs
