#pragma once

#include <cstddef>

// Large buffers of results kept for the next result once freed. A decoded reply
// lives briefly (fetched, shown, replaced by the next one of about its size), and
// every fresh page of a new buffer costs a page fault when first written; a
// buffer taken from here has its pages in place. Bounded (a few blocks, some tens
// of megabytes); shared by all threads under a lock.
namespace qdata::blockcache {

// A block of at least `bytes` bytes, aligned for any cell type.
void *take(std::size_t bytes);
// Gives back a block from take().
void give(void *block) noexcept;
// Bytes now kept in the cache (for tests).
std::size_t keptBytes();

// A standard allocator over the cache, for the containers of a result.
template<class T>
struct Allocator
{
    using value_type = T;
    Allocator() = default;
    template<class U>
    Allocator(const Allocator<U> &) noexcept {}
    T *allocate(std::size_t n) { return static_cast<T *>(take(n * sizeof(T))); }
    void deallocate(T *p, std::size_t) noexcept { give(p); }
    template<class U>
    bool operator==(const Allocator<U> &) const noexcept { return true; }
};

} // namespace qdata::blockcache
