#pragma once

#include "platform/net/neterror.h"

#include <QtGlobal>

typedef void CURL;

namespace qnet {

// Starts libcurl's global set-up (its TLS library's among it) on a worker of
// Qt's global thread pool, so that the first session or connection finds it
// done. Only where this libcurl's set-up is thread-safe; elsewhere the first
// user sets it up as before. True when it started.
bool prepareCurl();

// One libcurl easy handle with its error buffer, freed on destruction. The
// library is initialised once per process before the first handle.
class CurlSession
{
public:
    CurlSession();
    ~CurlSession();
    Q_DISABLE_COPY_MOVE(CurlSession)

    CURL *handle() const { return m_handle; }
    bool valid() const { return m_handle != nullptr; }

    // Sets the common options: no signals, time-outs, TCP keep-alive.
    void setTimeouts(int connectTimeoutMs, int totalTimeoutMs);

    // Runs the transfer; translates a failure into a NetError with libcurl's
    // own detailed text.
    NetError perform();

private:
    CURL *m_handle = nullptr;
    char m_errorBuffer[256] = {};
};

} // namespace qnet
