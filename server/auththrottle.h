#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <deque>
#include <mutex>

// Failed user codes per client address, counted in a sliding window: every
// failure of the last `windowSec` seconds counts, whatever succeeded in between.
// When an address has `maxFailures` of them, it waits blockBaseSec before its next
// try; each further failure in the window doubles the wait, up to blockMaxSec.
// Thread-safe.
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

private:
    struct Entry
    {
        std::deque<qint64> failures; // times of the failures within the window, oldest first
        qint64 blockedUntil = 0;
    };
    void forgetOld(Entry &e, qint64 nowSec) const;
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
