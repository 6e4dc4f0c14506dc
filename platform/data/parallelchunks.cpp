#include "parallelchunks.h"

#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace qdata {

namespace {

// Shared with the helpers: one that starts after the last range was handed out
// finds nothing to do and touches nothing but this.
struct Pass
{
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> done{0};
    std::size_t count = 0;
    std::size_t chunk = 1;
    std::size_t chunks = 0;
    const std::function<void(std::size_t, std::size_t)> *work = nullptr; // valid while ranges remain
    std::mutex mutex;
    std::condition_variable finished;

    void run()
    {
        for (;;) {
            const std::size_t c = next.fetch_add(1, std::memory_order_relaxed);
            if (c >= chunks)
                return;
            const std::size_t begin = c * chunk;
            (*work)(begin, std::min(count, begin + chunk));
            if (done.fetch_add(1, std::memory_order_acq_rel) + 1 == chunks) {
                const std::lock_guard<std::mutex> lock(mutex);
                finished.notify_all();
            }
        }
    }
};

} // namespace

int chunkHelpers(std::size_t count, std::size_t chunk)
{
    // Below eight ranges the threads' wake-up costs about what they would save.
    const std::size_t chunks = chunk == 0 ? 0 : (count + chunk - 1) / chunk;
    if (chunks < 8)
        return 0;
    const int processors = std::max(1, QThread::idealThreadCount());
    return int(std::min<std::size_t>({chunks - 1, std::size_t(processors - 1), 3}));
}

void forChunks(std::size_t count, std::size_t chunk, int helpers,
               const std::function<void(std::size_t begin, std::size_t end)> &work)
{
    if (count == 0)
        return;
    chunk = std::max<std::size_t>(chunk, 1);
    if (helpers <= 0 || count <= chunk) {
        for (std::size_t begin = 0; begin < count; begin += chunk)
            work(begin, std::min(count, begin + chunk));
        return;
    }
    auto pass = std::make_shared<Pass>();
    pass->count = count;
    pass->chunk = chunk;
    pass->chunks = (count + chunk - 1) / chunk;
    pass->work = &work;
    QThreadPool *pool = QThreadPool::globalInstance();
    for (int i = 0; i < helpers; ++i) {
        // Only idle threads: a queued helper would only find the work done.
        if (!pool->tryStart([pass] { pass->run(); }))
            break;
    }
    pass->run();
    std::unique_lock<std::mutex> lock(pass->mutex);
    pass->finished.wait(lock, [&] { return pass->done.load(std::memory_order_acquire) == pass->chunks; });
}

} // namespace qdata
