// The conversion as a function of a store, a table and the options: over generated drawings it
// changes exactly the entities the selection's counts say it changes, by kind, and nothing twice.
#include "tool/rules/Recolour.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/tool/rules/DrawingGen.h"
#include "tool/rules/SelectionCounts.h"
#include "transfer/EntKinds.h"

namespace {

int Sum(const TKindCounts& n) {
    int s = 0;
    for (int k : n) s += k;
    return s;
}

// The circular solids the drawing generator leaves out, on the layers and colours it uses.
std::string CircularSolids(std::mt19937& rng) {
    static const char* const Lines[] = {"sc 0 0 5 1 0 0 90 0", "se 0 0 5 1 0 0 90 100",
                                        "so 0 0 5 1 0 0 90 2", "sg 0 0 5 1 0 0 90 2"};
    static const char* const Colours[] = {"lc1", "lc5", "lc10 255", "lc101"};
    std::string s;
    for (int i = 0; i < 6; ++i) {
        s += std::string("ly") + "0123"[rng() % 4] + "\r\n" + Colours[rng() % 4] + "\r\n";
        s += std::string(Lines[rng() % 4]) + "\r\n";
    }
    return s;
}

std::unique_ptr<TJGdata> Read(const std::string& drawing) {
    auto jg = std::make_unique<TJGdata>();
    jg->ReadTempBytes(drawing);
    return jg;
}

}  // namespace

TEST(Recolour, ChangesWhatTheCountsSayOverGeneratedDrawings) {
    std::mt19937 rng(25);
    static const int Values[] = {0, 0, 0, 1, 2, 3, 5, 9, 101, 356};
    for (unsigned seed = 1; seed <= 80; ++seed) {
        SCOPED_TRACE(seed);
        const std::string drawing = testutil::TDrawingGen(seed).Make() + CircularSolids(rng);
        const TSelectionCounts counts(*Read(drawing));
        for (int round = 0; round < 6; ++round) {
            SCOPED_TRACE(round);
            TTableValues lay{};
            for (auto& row : lay)
                for (int& v : row) v = Values[rng() % std::size(Values)];
            const TRecolourOptions o{(rng() & 1) != 0, (rng() & 1) != 0, (rng() & 1) != 0,
                                     (rng() & 1) != 0, (rng() & 1) != 0};
            auto jg = Read(drawing);
            const TKindCounts changed = Recolour(*jg, lay, o);
            EXPECT_EQ(Sum(changed), counts.Changed(lay, o));
            EXPECT_EQ(changed[KindBlock], 0);
            // By kind: a kind the options leave out changes nothing.
            for (TEntKind k : AllEntKinds) {
                const TRecolourKind how = KindRow(k).recolour;
                const bool left = how == TRecolourKind::Solid ? !o.solids : !Converts(how, 0, o);
                if (left) {
                    EXPECT_EQ(changed[k], 0) << k;
                }
            }
            // Afterwards the same table changes nothing more, by the counts and by itself.
            EXPECT_EQ(TSelectionCounts(*jg).Changed(lay, o), 0);
            EXPECT_EQ(Sum(Recolour(*jg, lay, o)), 0);
        }
    }
}
