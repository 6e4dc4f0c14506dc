/*
 * Counts login failures per client address in a sliding window and turns too many into a block
 * that doubles with each further failure. Both public calls take the one mutex, and prune() runs
 * under it. The file also pulls the user code out of a Basic Authorization header.
 */
#include "server/auththrottle.h"

#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>

AuthThrottle::AuthThrottle(const Policy &policy) : m_policy(policy) {}

int AuthThrottle::blockedFor(const QString &address, qint64 now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_entries.constFind(address);
    if (it == m_entries.constEnd() || it->blockedUntil <= now)
        return 0;
    return int(it->blockedUntil - now);
}

void AuthThrottle::forgetOld(Entry &e, qint64 now) const
{
    while (!e.failures.empty() && now - e.failures.front() >= m_policy.windowSec)
        e.failures.pop_front();
}

void AuthThrottle::recordFailure(const QString &address, qint64 now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (++m_sincePrune >= 1024)
        prune(now);
    Entry &e = m_entries[address];
    forgetOld(e, now);
    e.failures.push_back(now);
    const qsizetype over = qsizetype(e.failures.size()) - m_policy.maxFailures;
    if (over >= 0) {
        qint64 block = m_policy.blockBaseSec;
        // With the defaults (5, 30, 900), the fifth failure blocks 30 s, the sixth 60 and the
        // seventh 120. Doubling stops once block reaches blockMaxSec, and the min caps it at 900.
        for (qsizetype i = 0; i < over && block < m_policy.blockMaxSec; ++i)
            block *= 2;
        // Through max, a shorter block never cuts short one already running.
        e.blockedUntil = std::max(e.blockedUntil, now + std::min<qint64>(block, m_policy.blockMaxSec));
    }
}

void AuthThrottle::prune(qint64 now)
{
    m_sincePrune = 0;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        forgetOld(*it, now);
        // Only entries with no failure left in the window and no running block are dropped.
        if (it->blockedUntil <= now && it->failures.empty())
            it = m_entries.erase(it);
        else
            ++it;
    }
}

QString userCodeFromAuthorization(const QString &header)
{
    static const QRegularExpression code(QStringLiteral("^[A-Za-z0-9]{1,32}$"));
    const QString h = header.trimmed();
    if (!h.startsWith(QLatin1String("Basic "), Qt::CaseInsensitive))
        return QString();
    // A bad Base64 payload aborts decoding and leaves nothing that can match the pattern.
    const QByteArray decoded = QByteArray::fromBase64(h.mid(6).trimmed().toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
    const qsizetype colon = decoded.indexOf(':');
    const QString user = QString::fromUtf8(colon < 0 ? decoded : decoded.left(colon));
    return code.match(user).hasMatch() ? user : QString();
}
