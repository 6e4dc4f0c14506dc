#include "platform/data/blockcache.h"

#include <sys/mman.h>

#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

namespace qdata::blockcache {

namespace {

// Each block starts with a header that holds its usable size.
constexpr std::size_t kHeader = 16;
// Smaller blocks come from and go to the heap as they are.
constexpr std::size_t kMinKept = 64 * 1024;
constexpr std::size_t kMaxBlocks = 32;
constexpr std::size_t kMaxKeptBytes = 48u * 1024 * 1024;

struct Cache
{
    std::mutex lock;
    std::vector<char *> blocks; // oldest first
    std::size_t kept = 0;
};

Cache &cache()
{
    static Cache *c = new Cache; // never destroyed: results may be freed during exit
    return *c;
}

std::size_t &sizeOf(char *block)
{
    return *reinterpret_cast<std::size_t *>(block);
}

// Large blocks are mapped pages of their own, so that keeping them takes
// nothing from the heap that the rest of the process allocates from.
char *allocate(std::size_t bytes)
{
    if (bytes < kMinKept) {
        char *block = static_cast<char *>(std::malloc(bytes + kHeader));
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    void *block = mmap(nullptr, bytes + kHeader, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    return static_cast<char *>(block);
}

void release(char *block)
{
    const std::size_t size = sizeOf(block);
    if (size < kMinKept)
        std::free(block);
    else
        munmap(block, size + kHeader);
}

} // namespace

void *take(std::size_t bytes)
{
    if (bytes >= kMinKept) {
        Cache &c = cache();
        const std::lock_guard<std::mutex> guard(c.lock);
        // The smallest kept block that fits and is not far larger than asked for.
        std::size_t best = c.blocks.size();
        for (std::size_t i = 0; i < c.blocks.size(); ++i) {
            const std::size_t size = sizeOf(c.blocks[i]);
            if (size >= bytes && size <= bytes * 2 + kMinKept
                && (best == c.blocks.size() || size < sizeOf(c.blocks[best])))
                best = i;
        }
        if (best != c.blocks.size()) {
            char *block = c.blocks[best];
            c.blocks.erase(c.blocks.begin() + std::ptrdiff_t(best));
            c.kept -= sizeOf(block);
            return block + kHeader;
        }
    }
    if (bytes >= kMinKept) // whole pages
        bytes = (bytes + kHeader + 4095) / 4096 * 4096 - kHeader;
    char *block = allocate(bytes);
    sizeOf(block) = bytes;
    return block + kHeader;
}

void give(void *p) noexcept
{
    if (!p)
        return;
    char *block = static_cast<char *>(p) - kHeader;
    const std::size_t size = sizeOf(block);
    if (size < kMinKept || size > kMaxKeptBytes) {
        release(block);
        return;
    }
    Cache &c = cache();
    std::vector<char *> evicted;
    {
        const std::lock_guard<std::mutex> guard(c.lock);
        // The oldest blocks make room.
        while (!c.blocks.empty() && (c.blocks.size() >= kMaxBlocks || c.kept + size > kMaxKeptBytes)) {
            c.kept -= sizeOf(c.blocks.front());
            evicted.push_back(c.blocks.front());
            c.blocks.erase(c.blocks.begin());
        }
        try {
            c.blocks.push_back(block);
            c.kept += size;
            block = nullptr;
        } catch (...) {
        }
    }
    for (char *e : evicted)
        release(e);
    if (block)
        release(block);
}

std::size_t keptBytes()
{
    Cache &c = cache();
    const std::lock_guard<std::mutex> guard(c.lock);
    return c.kept;
}

} // namespace qdata::blockcache
