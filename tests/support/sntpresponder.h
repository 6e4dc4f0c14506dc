#pragma once

#include <QString>
#include <QtGlobal>

#include <atomic>
#include <thread>

// A network time server on one loopback address for tests: it answers every
// request with a fixed Unix time, or stays silent.
class SntpResponder
{
public:
    // `port` 0 picks a free one. `answerUnixMs` 0: never answer.
    SntpResponder(const QString &address, quint16 port, qint64 answerUnixMs);
    ~SntpResponder();
    Q_DISABLE_COPY_MOVE(SntpResponder)

    bool ok() const { return m_fd >= 0; }
    quint16 port() const { return m_port; }
    int requests() const { return m_requests; }

private:
    void run();

    int m_fd = -1;
    quint16 m_port = 0;
    qint64 m_answerUnixMs;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_requests{0};
    std::thread m_thread;
};
