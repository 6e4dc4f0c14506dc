#pragma once

#include "platform/mysql/types.h"

#include <QtGlobal>

#include <atomic>

// Connections with the same parameters, one per calling thread: a thread's
// first call opens its connection, later calls get the same one, with the
// statements it keeps prepared (see Connection). Meant for a server whose
// threads each run one request at a time: no lock, no hand-over. A thread's
// connections close when the thread ends.
//
// A fiber (platform/fiber) is served as a thread of its own for the length of
// its current task: its first call takes an idle connection of its thread (or
// opens one), and qfiber::releaseHeld() or the fiber's end gives it back, so
// that fibers waiting for MariaDB on one thread each hold their own.
namespace qmysql {

class Connection;

class ThreadConnections
{
public:
    explicit ThreadConnections(const ConnectParams &params);
    ~ThreadConnections();
    Q_DISABLE_COPY_MOVE(ThreadConnections)

    // The calling thread's (or fiber's) connection, opened when it is not; null
    // with the error when it cannot be opened. Valid until the thread ends or
    // this object goes, whichever comes first (in a fiber: until its task is
    // done); use it only from the calling thread or fiber.
    Connection *current(Error *error = nullptr);

    // Connections opened so far, over all threads (tests and logs).
    int opened() const { return m_opened.load(); }

private:
    ConnectParams m_params;
    quint64 m_id;                 // tells this object's connections from an older one's
    std::atomic<int> m_opened{0};
};

} // namespace qmysql
