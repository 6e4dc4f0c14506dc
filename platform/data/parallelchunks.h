#pragma once

#include <cstddef>
#include <functional>

namespace qdata {

// Runs work(begin, end) over [0, count) in ranges of `chunk` items, on the
// calling thread and on up to `helpers` idle threads of Qt's global pool, and
// returns when every range has run. The ranges are handed out in order but run
// at once and finish in any order, so work must touch only what its range owns.
// With no idle pool thread (or a count of at most one chunk) everything runs on
// the calling thread, in order. work must not throw.
void forChunks(std::size_t count, std::size_t chunk, int helpers,
               const std::function<void(std::size_t begin, std::size_t end)> &work);

// The helpers a pass over `count` items of `chunk` takes on this machine: none
// below eight chunks, at most one per further processor and at most three.
int chunkHelpers(std::size_t count, std::size_t chunk);

} // namespace qdata
