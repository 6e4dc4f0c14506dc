#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

// Fibers: one Scheduler per thread runs many fibers, each with its own stack,
// and switches between them in user space. A fiber runs until it would block:
// waitFd() registers the descriptor with the scheduler's epoll set (and a
// timer for its time-out) and switches to the next fiber that is ready; when
// none is, the scheduler waits in epoll_wait() for all of them at once. A
// descriptor stays in the set, edge-triggered, until it is closed; the ends
// of a stream it reports (the peer's end or hang-up, a reading side shut, an
// error) last until the descriptor's next plain wait.
//
// Outside a fiber the same calls block the thread as poll() and a sleep do,
// so code that uses them works on any thread.
//
// A fiber only runs on the thread of its scheduler, so state it shares with
// other fibers of that thread needs no lock; but a fiber must not hold a lock
// (or anything one thread may use only once at a time) across a wait.
namespace qfiber {

// Waits up to `timeoutMs` (negative: without a limit) until `fd` is ready for
// `events` (POLLIN and/or POLLOUT). Returns the poll() events that came (> 0),
// 0 on time-out (errno ETIMEDOUT), -1 on failure (errno set).
int waitFd(int fd, short events, int timeoutMs);
// As waitFd(), without a system call where it can, for a caller that waited
// on `fd` in this fiber's scheduler before (since the descriptor was opened)
// and since its last wait found it drained for `events`: a read or write that
// would have blocked, or a read that took less than it asked for. Then only
// what arrives (or frees room) after that point ends the wait, which the
// scheduler learns from its epoll set without asking again; an end of the
// stream seen since the last plain wait (with the last bytes, maybe) ends the
// wait at once. For stream sockets. A caller that cannot be sure of both
// calls waitFd().
int waitFdAfterDrain(int fd, short events, int timeoutMs);
// Sleeps for `ms`; in a fiber, lets the others run meanwhile.
void sleepFor(std::chrono::milliseconds ms);
// In a fiber: lets the other ready fibers run first. Elsewhere: nothing.
void yield();
// In a fiber: suspends it until its scheduler has run the fibers that are
// ready in this round, then runs `flush(arg)` once for all the fibers that
// asked for the same pair in it, and resumes them, in the order they asked,
// before the scheduler waits for descriptors again. Many fibers' writes of one
// kind (log lines) so leave in one system call, and each caller still returns
// only once its own is done. Outside a fiber: runs `flush(arg)` at once.
void flushAtRoundEnd(void (*flush)(void *), void *arg);
// True when the caller runs in a fiber.
bool inFiber();

// A slot per key that each fiber holds on its own, and outside fibers each
// thread: for what thread_local held while one thread served one connection
// at a time.
void *&localSlot(const void *key);

// What the running fiber holds until its current task is done (a database
// connection borrowed from its thread): `release(arg)` runs at the next
// releaseHeld() in this fiber, or when the fiber ends. Outside a fiber it runs
// when the thread calls releaseHeld().
void holdUntilRelease(void (*release)(void *), void *arg);
void releaseHeld();

// The processors this process may run on (its affinity mask), in order.
std::vector<int> usableCpus();
// Keeps the calling thread on processor `cpu`; false when the system refuses.
bool pinThisThread(int cpu);

class Scheduler final
{
public:
    struct Options
    {
        // Each fiber's stack, mapped on demand: as large as a thread's, as
        // std::regex (httplib's routes) recurses once per character matched.
        size_t stackBytes = 8 * 1024 * 1024;
        int keptStacks = 64;             // stacks of ended fibers kept for new ones
    };
    Scheduler();
    explicit Scheduler(const Options &options);
    ~Scheduler();
    Scheduler(const Scheduler &) = delete;
    Scheduler &operator=(const Scheduler &) = delete;

    // Starts `task` in a new fiber of this scheduler; callable from any thread.
    // False when the scheduler was stopped or no stack could be mapped.
    bool spawn(std::function<void()> task);
    // Runs the fibers on the calling thread until stop() was called and every
    // fiber has ended.
    void run();
    // Makes run() return once its fibers have ended; callable from any thread.
    // Fibers are not interrupted: their owner ends their waits (a server
    // shuts the sockets its fibers serve).
    void stop();

    // Fibers alive now (started and not ended).
    int fibers() const { return m_fibers.load(std::memory_order_relaxed); }

    // The scheduler of the running fiber; null outside fibers.
    static Scheduler *current();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
    std::atomic<int> m_fibers{0};
};

} // namespace qfiber
