/*
 * Thin wrappers. Connectivity is answered by the platform check, and the time query uses a port
 * and a time-out held in two file-level values, which the SysFuncs setters change for all later
 * calls.
 */
#include "common/sysfuncs.h"

#include "platform/net/sntp.h"
#include "platform/sys/connectivity.h"

namespace {

quint16 g_port = 123;
int g_timeoutMs = 5000;

} // namespace

bool IsConnected()
{
    return qsys::IsConnected();
}

double GetInternetTime(const QString &server)
{
    return qnet::sntpQuery(server.trimmed(), g_port, g_timeoutMs);
}

namespace SysFuncs {

void setTimeServerPort(quint16 port)
{
    g_port = port;
}

quint16 timeServerPort()
{
    return g_port;
}

void setTimeServerTimeoutMs(int timeoutMs)
{
    g_timeoutMs = timeoutMs;
}

int timeServerTimeoutMs()
{
    return g_timeoutMs;
}

} // namespace SysFuncs
