/*
 * Hands out blocks by moving an offset through the newest run. A request that does not fit opens
 * another run, and the old one's tail stays unused until Reset.
 */
#include "helpers/BlockArena.h"

#include <algorithm>
#include <new>

#include "helpers/Platform.h"

bool TBlockArena::Enabled = true;

namespace {
constexpr size_t kFirstRun = size_t{2} << 20, kLargestRun = size_t{64} << 20;
constexpr size_t kAlign = 64;   // a cache line, above every entry's alignment
}  // namespace

void* TBlockArena::Take(size_t bytes) {
    // Rounds up to a multiple of 64, so used_ stays one too: 1 becomes 64, 65 becomes 128.
    bytes = (bytes + kAlign - 1) & ~(kAlign - 1);
    if (runs_.empty() || runs_.back().size - used_ < bytes) {
        size_t size = runs_.empty() ? kFirstRun : std::min(runs_.back().size * 2, kLargestRun);
        while (size < bytes) size *= 2;
        runs_.reserve(runs_.size() + 1);             // so that the push below cannot throw
        void* const run = Platform::TakeRun(size);
        // Thrown before runs_ gains an entry or used_ changes.
        if (!run) throw std::bad_alloc();
        runs_.push_back({static_cast<char*>(run), size});
        used_ = 0;
    }
    void* const p = runs_.back().base + used_;
    used_ += bytes;
    return p;
}

void TBlockArena::Reset() {
    for (const TRun& r : runs_) Platform::GiveBackRun(r.base, r.size);
    runs_.clear();
    used_ = 0;
}
