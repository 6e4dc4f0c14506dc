#pragma once

#include "platform/mysql/types.h"

#include <QtGlobal>

#include <atomic>

// One connection per calling thread, all with the same parameters: a thread's
// first call opens its connection, later calls get the same one, with the
// statements it keeps prepared (see Connection). Meant for a server whose
// worker threads each run one request at a time: no lock, no hand-over. A
// thread's connection closes when the thread ends.
namespace qmysql {

class Connection;

class ThreadConnections
{
public:
    explicit ThreadConnections(const ConnectParams &params);
    ~ThreadConnections();
    Q_DISABLE_COPY_MOVE(ThreadConnections)

    // The calling thread's connection, opened when it is not; null with the
    // error when it cannot be opened. Valid until the thread ends or this object
    // goes, whichever comes first; use it only from the calling thread.
    Connection *current(Error *error = nullptr);

    // Connections opened so far, over all threads (tests and logs).
    int opened() const { return m_opened.load(); }

private:
    ConnectParams m_params;
    quint64 m_id;                 // tells this object's connections from an older one's
    std::atomic<int> m_opened{0};
};

} // namespace qmysql
