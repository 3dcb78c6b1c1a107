// The arena a store's blocks come from: aligned pieces that never overlap, runs that grow, and
// memory that may be used again after a reset.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "helpers/BlockArena.h"

namespace {

TEST(BlockArena, PiecesAreAlignedApartAndKeepWhatIsWrittenIntoThem) {
    TBlockArena arena;
    // Sizes of every kind's block, one larger than the first run, and odd ones.
    const size_t sizes[] = {64000, 256000, 1, 88000, size_t{5} << 20, 100, 160000, 3000000, 48000};
    struct TPiece { unsigned char* p; size_t n; unsigned char mark; };
    std::vector<TPiece> pieces;
    for (int round = 0; round < 12; ++round) {
        for (const size_t n : sizes) {
            auto* p = static_cast<unsigned char*>(arena.Take(n));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u) << n;
            const auto mark = static_cast<unsigned char>(pieces.size() * 7 + 1);
            std::memset(p, mark, n);
            pieces.push_back({p, n, mark});
        }
    }
    // Any overlap would have overwritten an earlier piece's first or last byte.
    for (const TPiece& piece : pieces) {
        EXPECT_EQ(piece.p[0], piece.mark);
        EXPECT_EQ(piece.p[piece.n - 1], piece.mark);
    }
    arena.Reset();
    auto* again = static_cast<unsigned char*>(arena.Take(1000));
    std::memset(again, 0x5A, 1000);
    EXPECT_EQ(again[999], 0x5A);
}

}  // namespace
