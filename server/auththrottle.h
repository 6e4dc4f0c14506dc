#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <mutex>

// Failed user codes per client address. When an address has failed `maxFailures`
// times within `windowSec`, it waits blockBaseSec before its next try; each
// further failure doubles the wait, up to blockMaxSec. A signed-in success clears
// the address. Thread-safe.
class AuthThrottle
{
public:
    struct Policy
    {
        int maxFailures = 5;
        int windowSec = 600;
        int blockBaseSec = 30;
        int blockMaxSec = 900;
    };

    explicit AuthThrottle(const Policy &policy);
    Q_DISABLE_COPY_MOVE(AuthThrottle)

    // Seconds the address must still wait before its next try; 0 when it may try.
    int blockedFor(const QString &address, qint64 nowSec);
    void recordFailure(const QString &address, qint64 nowSec);
    void recordSuccess(const QString &address);

private:
    struct Entry
    {
        int failures = 0;
        qint64 windowStart = 0;
        qint64 blockedUntil = 0;
    };
    void prune(qint64 nowSec);

    Policy m_policy;
    std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
    int m_sincePrune = 0;
};

// The user code of an "Authorization: Basic ..." header value (the user name; the
// password is ignored). Empty when the header is absent, not Basic, or the name
// is not 1 to 32 letters and digits.
QString userCodeFromAuthorization(const QString &header);
