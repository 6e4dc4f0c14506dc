#include "platform/fiber/scheduler.h"

#include "platform/fiber/context.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <cxxabi.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace qfiber {

namespace {

using Clock = std::chrono::steady_clock;

constexpr uint64_t kWakeKey = ~uint64_t(0);
// A kept stack keeps this much of its top in memory; what a deep call touched
// below it goes back to the system.
constexpr size_t kStackKeptBytes = 64 * 1024;

// The C++ runtime's per-thread record of exceptions being handled (Itanium
// C++ ABI): each fiber keeps its own, so that a fiber switched away from while
// handling an exception does not mix its record with another fiber's.
struct EhGlobals
{
    void *caughtExceptions = nullptr;
    unsigned int uncaughtExceptions = 0;
};

EhGlobals *ehGlobals()
{
    return reinterpret_cast<EhGlobals *>(abi::__cxa_get_globals());
}

struct Hold
{
    void (*release)(void *);
    void *arg;
};

struct Flush
{
    void (*run)(void *);
    void *arg;
};

struct Slots
{
    std::deque<std::pair<const void *, void *>> slots; // references stay valid as it grows
    std::vector<Hold> held;

    void *&slot(const void *key)
    {
        for (auto &s : slots) {
            if (s.first == key)
                return s.second;
        }
        slots.emplace_back(key, nullptr);
        return slots.back().second;
    }
    void releaseHeld()
    {
        // A release may hold something again; take the list first.
        while (!held.empty()) {
            std::vector<Hold> now;
            now.swap(held);
            for (const Hold &h : now)
                h.release(h.arg);
        }
    }
};

thread_local Slots t_threadSlots;

} // namespace

struct Fiber
{
    Scheduler::Impl *owner = nullptr;
    Context context;
    Stack stack;
    std::function<void()> task;
    Slots slots;
    // The wait in progress.
    int waitingFd = -1;
    uint32_t revents = 0;
    bool timedOut = false;
    bool hasTimer = false;
    std::multimap<Clock::time_point, Fiber *>::iterator timer;
    bool done = false;
    // Kept across switches.
    int savedErrno = 0;
    EhGlobals eh;
};

struct Scheduler::Impl
{
    Scheduler *self = nullptr;
    Options options;
    int epollFd = -1;
    int wakeFd = -1;
    Context schedulerContext;
    Fiber *running = nullptr;
    std::deque<Fiber *> ready;
    std::multimap<Clock::time_point, Fiber *> timers;
    // By descriptor. A descriptor stays in the epoll set, edge-triggered,
    // from its first wait until it is closed: a wait after the caller found
    // it drained needs no system call of its own (see waitFdAfterDrain()).
    struct FdState
    {
        Fiber *waiter = nullptr;
        uint32_t wanted = 0; // the waiter's events
        uint32_t mask = 0;   // the events it was last added or modified with (0: none)
        uint32_t seen = 0;   // EPOLLIN/EPOLLOUT edges reported since a wait last took them
        // The ends reported since the descriptor's last plain wait: the
        // peer's end of stream or hang-up, a reading side shut here, an
        // error. They are states of a stream that last, not arrivals, and
        // the edge that carries one often carries the last bytes too: once
        // the caller drained those, no new edge will come, so a wait after
        // the drain ends on them at once.
        uint32_t ended = 0;
    };
    std::vector<FdState> fds;
    std::vector<Stack> spareStacks;
    // flushAtRoundEnd(): the flushes asked for in this round, and the fibers
    // waiting for them.
    std::vector<Flush> roundFlushes;
    std::vector<Fiber *> flushWaiters;

    std::mutex spawnMutex;
    std::vector<std::function<void()>> spawned;
    bool stopping = false; // under spawnMutex

    static void fiberMain(void *arg);
    void start(std::function<void()> task);
    void resume(Fiber *f);
    void suspend();
    void wake(Fiber *f);
    void takeSpawned();
    bool arm(int fd, uint32_t want);
    int wait(int fd, short events, int timeoutMs, bool drained);
    void runRoundFlushes();
};

namespace {

thread_local Scheduler::Impl *t_current = nullptr; // set while a fiber of it runs

int plainPoll(int fd, short events, int timeoutMs)
{
    pollfd p{fd, events, 0};
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const int n = ::poll(&p, 1, timeoutMs);
        if (n > 0)
            return p.revents;
        if (n == 0) {
            errno = ETIMEDOUT;
            return 0;
        }
        if (errno != EINTR)
            return -1;
        if (timeoutMs > 0)
            timeoutMs = int(std::max<long long>(
                0, std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count()));
    }
}

constexpr uint32_t kEnds = EPOLLHUP | EPOLLRDHUP | EPOLLERR;

// The ends that make a wait for `want` end: the peer's end of stream only
// ends a wait to read (the writing side stays open).
uint32_t endsFor(uint32_t want)
{
    return EPOLLHUP | EPOLLERR | ((want & EPOLLIN) ? EPOLLRDHUP : 0);
}

uint32_t toEpoll(short events)
{
    uint32_t e = 0;
    if (events & POLLIN)
        e |= EPOLLIN;
    if (events & POLLOUT)
        e |= EPOLLOUT;
    return e;
}

short fromEpoll(uint32_t e)
{
    short r = 0;
    if (e & EPOLLIN)
        r |= POLLIN;
    if (e & EPOLLOUT)
        r |= POLLOUT;
    if (e & EPOLLERR)
        r |= POLLERR;
    if (e & EPOLLHUP)
        r |= POLLHUP;
    if (e & EPOLLRDHUP)
        r |= POLLRDHUP;
    return r;
}

} // namespace

void Scheduler::Impl::fiberMain(void *arg)
{
    auto *f = static_cast<Fiber *>(arg);
    {
        // Exceptions that leave a task end the program, as on a thread.
        std::function<void()> task = std::move(f->task);
        try {
            task();
        } catch (...) {
            std::terminate();
        }
    }
    f->slots.releaseHeld();
    f->done = true;
    f->owner->suspend();
    std::terminate(); // never resumed
}

void Scheduler::Impl::start(std::function<void()> task)
{
    Stack stack;
    if (!spareStacks.empty()) {
        stack = std::move(spareStacks.back());
        spareStacks.pop_back();
    } else {
        stack = Stack(options.stackBytes);
    }
    if (!stack.isValid()) {
        self->m_fibers.fetch_sub(1, std::memory_order_relaxed);
        return;
    }
    auto *f = new Fiber();
    f->owner = this;
    f->stack = std::move(stack);
    f->task = std::move(task);
    makeContext(&f->context, f->stack, &Impl::fiberMain, f);
    ready.push_back(f);
}

void Scheduler::Impl::resume(Fiber *f)
{
    // The thread's errno and exception record belong to the fiber while it runs.
    EhGlobals *eh = ehGlobals();
    const EhGlobals threadEh = *eh;
    const int threadErrno = errno;
    *eh = f->eh;
    errno = f->savedErrno;
    running = f;
    t_current = this;
    switchContext(&schedulerContext, &f->context);
    t_current = nullptr;
    running = nullptr;
    f->savedErrno = errno;
    f->eh = *eh;
    *eh = threadEh;
    errno = threadErrno;
    if (f->done) {
        if (int(spareStacks.size()) < options.keptStacks) {
            f->stack.release(kStackKeptBytes);
            spareStacks.push_back(std::move(f->stack));
        }
        delete f;
        self->m_fibers.fetch_sub(1, std::memory_order_relaxed);
    }
}

void Scheduler::Impl::suspend()
{
    switchContext(&running->context, &schedulerContext);
}

void Scheduler::Impl::wake(Fiber *f)
{
    if (f->hasTimer) {
        timers.erase(f->timer);
        f->hasTimer = false;
    }
    if (f->waitingFd >= 0) {
        fds[size_t(f->waitingFd)].waiter = nullptr;
        f->waitingFd = -1;
    }
    ready.push_back(f);
}

void Scheduler::Impl::takeSpawned()
{
    uint64_t n = 0;
    [[maybe_unused]] const ssize_t r = ::read(wakeFd, &n, sizeof(n));
    std::vector<std::function<void()>> tasks;
    {
        std::lock_guard<std::mutex> lock(spawnMutex);
        tasks.swap(spawned);
    }
    for (auto &t : tasks)
        start(std::move(t));
}

bool Scheduler::Impl::arm(int fd, uint32_t want)
{
    FdState &st = fds[size_t(fd)];
    epoll_event ev{};
    ev.events = want | EPOLLRDHUP | EPOLLET;
    ev.data.u64 = uint64_t(fd);
    // Adding or modifying reports the descriptor at the next epoll_wait() if
    // it is ready now, so this wait sees the state as it is, not only what
    // arrives later. What was seen before no longer counts, ends included:
    // one still there is reported again. A descriptor closed since it was
    // added has left the set (and its number may be another socket's now,
    // which so starts clean): modify, else add.
    st.seen = 0;
    st.ended = 0;
    if (st.mask != 0 && ::epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &ev) == 0) {
        st.mask = want;
        return true;
    }
    if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &ev) == 0
        || (errno == EEXIST && ::epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &ev) == 0)) {
        st.mask = want;
        return true;
    }
    st.mask = 0;
    return false;
}

int Scheduler::Impl::wait(int fd, short events, int timeoutMs, bool drained)
{
    Fiber *f = running;
    if (fd >= 0) {
        if (timeoutMs == 0)
            return plainPoll(fd, events, 0);
        if (size_t(fd) >= fds.size())
            fds.resize(size_t(fd) + 1);
        FdState &st = fds[size_t(fd)];
        if (st.waiter != nullptr) {
            errno = EBUSY; // one fiber per descriptor at a time
            return -1;
        }
        const uint32_t want = toEpoll(events);
        if (drained && st.mask != 0 && (st.mask & want) == want) {
            // Drained since the caller's last wait, which left the descriptor in
            // the set: every byte or room that came since has been or will be
            // reported as an edge. One seen already ends the wait at once, as
            // does an end seen at any time (with the last bytes, maybe): then
            // a read or write no longer blocks.
            const uint32_t ends = st.ended & endsFor(want);
            const uint32_t got = (st.seen & want) | ends;
            if (got != 0) {
                st.seen &= ~want;
                return fromEpoll(got | (ends != 0 ? want : 0));
            }
        } else if (!arm(fd, want)) {
            // Not a descriptor epoll takes (a regular file is always ready).
            if (errno == EPERM)
                return plainPoll(fd, events, 0);
            return -1;
        }
        st.waiter = f;
        st.wanted = want;
        f->waitingFd = fd;
    }
    f->revents = 0;
    f->timedOut = false;
    if (timeoutMs >= 0) {
        f->timer = timers.emplace(Clock::now() + std::chrono::milliseconds(timeoutMs), f);
        f->hasTimer = true;
    }
    suspend();
    if (f->timedOut) {
        errno = ETIMEDOUT;
        return 0;
    }
    return fromEpoll(f->revents);
}

void Scheduler::Impl::runRoundFlushes()
{
    // A resumed fiber may ask again (another line): that flush runs in the
    // next pass, still before the wait for descriptors.
    while (!roundFlushes.empty()) {
        std::vector<Flush> flushes;
        flushes.swap(roundFlushes);
        std::vector<Fiber *> waiting;
        waiting.swap(flushWaiters);
        for (const Flush &f : flushes)
            f.run(f.arg);
        for (Fiber *f : waiting)
            resume(f);
    }
}

Scheduler::Scheduler() : Scheduler(Options()) {}

Scheduler::Scheduler(const Options &options) : d(std::make_unique<Impl>())
{
    d->self = this;
    d->options = options;
    d->epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    d->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.u64 = kWakeKey;
    ::epoll_ctl(d->epollFd, EPOLL_CTL_ADD, d->wakeFd, &ev);
}

Scheduler::~Scheduler()
{
    // Tasks never started are dropped; fibers still alive (run() not called
    // to the end) keep their stacks mapped rather than free memory in use.
    if (d->wakeFd >= 0)
        ::close(d->wakeFd);
    if (d->epollFd >= 0)
        ::close(d->epollFd);
}

bool Scheduler::spawn(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(d->spawnMutex);
        if (d->stopping)
            return false;
        d->spawned.push_back(std::move(task));
        m_fibers.fetch_add(1, std::memory_order_relaxed);
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(d->wakeFd, &one, sizeof(one));
    return true;
}

void Scheduler::stop()
{
    {
        std::lock_guard<std::mutex> lock(d->spawnMutex);
        d->stopping = true;
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(d->wakeFd, &one, sizeof(one));
}

Scheduler *Scheduler::current()
{
    return t_current ? t_current->self : nullptr;
}

void Scheduler::run()
{
    Impl &s = *d;
    constexpr int kEvents = 256;
    epoll_event events[kEvents];
    for (;;) {
        // Fibers made ready while these run wait for the next round, after
        // the descriptors and timers were looked at again.
        for (size_t n = s.ready.size(); n > 0 && !s.ready.empty(); --n) {
            Fiber *f = s.ready.front();
            s.ready.pop_front();
            s.resume(f);
        }
        s.runRoundFlushes();
        int timeoutMs = 0;
        if (s.ready.empty()) {
            bool stopping;
            {
                std::lock_guard<std::mutex> lock(s.spawnMutex);
                stopping = s.stopping && s.spawned.empty();
            }
            if (stopping && m_fibers.load(std::memory_order_relaxed) == 0)
                break;
            timeoutMs = -1;
            if (!s.timers.empty()) {
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(s.timers.begin()->first - Clock::now());
                timeoutMs = int(std::clamp<long long>(left.count(), 0, 24 * 3600 * 1000));
            }
        }
        const int got = ::epoll_wait(s.epollFd, events, kEvents, timeoutMs);
        for (int i = 0; i < got; ++i) {
            const uint64_t key = events[i].data.u64;
            if (key == kWakeKey) {
                s.takeSpawned();
            } else if (key < s.fds.size()) {
                // An edge that no wait asks for now is kept for the next; an
                // end is kept whether a wait took it or not.
                Impl::FdState &st = s.fds[key];
                const uint32_t e = events[i].events;
                st.ended |= e & kEnds;
                Fiber *f = st.waiter;
                if (f != nullptr && (e & (st.wanted | endsFor(st.wanted))) != 0) {
                    f->revents = e;
                    st.seen |= e & ~st.wanted & (EPOLLIN | EPOLLOUT);
                    s.wake(f);
                } else {
                    st.seen |= e & (EPOLLIN | EPOLLOUT);
                }
            }
        }
        // Timers fire also while fibers keep the thread busy.
        if (!s.timers.empty()) {
            const auto now = Clock::now();
            while (!s.timers.empty() && s.timers.begin()->first <= now) {
                Fiber *f = s.timers.begin()->second;
                f->timedOut = true;
                s.wake(f);
            }
        }
    }
    // Stacks kept for new fibers go with the loop.
    s.spareStacks.clear();
}

std::vector<int> usableCpus()
{
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof(set), &set) == 0) {
        for (int c = 0; c < CPU_SETSIZE; ++c) {
            if (CPU_ISSET(c, &set))
                cpus.push_back(c);
        }
    }
    if (cpus.empty()) {
        for (int c = 0; c < int(std::max(1u, std::thread::hardware_concurrency())); ++c)
            cpus.push_back(c);
    }
    return cpus;
}

bool pinThisThread(int cpu)
{
    if (cpu < 0 || cpu >= CPU_SETSIZE)
        return false;
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    return ::pthread_setaffinity_np(::pthread_self(), sizeof(set), &set) == 0;
}

int waitFd(int fd, short events, int timeoutMs)
{
    if (!t_current)
        return plainPoll(fd, events, timeoutMs < 0 ? -1 : timeoutMs);
    return t_current->wait(fd, events, timeoutMs < 0 ? -1 : timeoutMs, false);
}

int waitFdAfterDrain(int fd, short events, int timeoutMs)
{
    if (!t_current)
        return plainPoll(fd, events, timeoutMs < 0 ? -1 : timeoutMs);
    return t_current->wait(fd, events, timeoutMs < 0 ? -1 : timeoutMs, true);
}

void sleepFor(std::chrono::milliseconds ms)
{
    if (!t_current) {
        std::this_thread::sleep_for(ms);
        return;
    }
    t_current->wait(-1, 0, int(std::max<long long>(ms.count(), 0)), false);
}

void yield()
{
    if (!t_current)
        return;
    Scheduler::Impl *s = t_current;
    s->ready.push_back(s->running);
    s->suspend();
}

void flushAtRoundEnd(void (*flush)(void *), void *arg)
{
    if (!t_current) {
        flush(arg);
        return;
    }
    Scheduler::Impl *s = t_current;
    const bool asked = std::any_of(s->roundFlushes.begin(), s->roundFlushes.end(),
                                   [&](const Flush &f) { return f.run == flush && f.arg == arg; });
    if (!asked)
        s->roundFlushes.push_back({flush, arg});
    s->flushWaiters.push_back(s->running);
    s->suspend();
}

bool inFiber()
{
    return t_current != nullptr;
}

void *&localSlot(const void *key)
{
    return t_current ? t_current->running->slots.slot(key) : t_threadSlots.slot(key);
}

void holdUntilRelease(void (*release)(void *), void *arg)
{
    Slots &s = t_current ? t_current->running->slots : t_threadSlots;
    s.held.push_back({release, arg});
}

void releaseHeld()
{
    Slots &s = t_current ? t_current->running->slots : t_threadSlots;
    s.releaseHeld();
}

} // namespace qfiber
