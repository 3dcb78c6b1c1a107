// Memory for the blocks of a store's lists: taken from the system in runs, handed out front to
// back, and given back all at once when the store is emptied.
#pragma once

#include <cstddef>
#include <vector>

// The runs double from 2 MB to 64 MB, so that a drawing of a thousand entities takes one and a
// million entities about seven; a run's pages are taken as they are first touched, so the memory
// beyond what the blocks use is at most the page the last block ends in. All lists of one store
// share its arena, from one thread at a time, and the store's memory goes back to the system at
// once when it is emptied, however many threads filled it.
class TBlockArena {
public:
    TBlockArena() = default;
    TBlockArena(const TBlockArena&) = delete;
    TBlockArena& operator=(const TBlockArena&) = delete;
    ~TBlockArena() { Reset(); }

    // bytes of uninitialised memory aligned for any entry, valid until Reset; throws
    // std::bad_alloc when the system has none.
    void* Take(size_t bytes);
    // Every run goes back to the system: nothing taken before may be used any more.
    void Reset();
    // Whether stores take their blocks from an arena (true) or from the heap one at a time (false:
    // the plain path, which a test compares with).
    static bool Enabled;

private:
    struct TRun {
        char* base;
        size_t size;
    };
    std::vector<TRun> runs_;
    size_t used_ = 0;            // bytes of the last run handed out
};
