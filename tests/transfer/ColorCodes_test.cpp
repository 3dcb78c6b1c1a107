// Colour and line-type numbering: index mappings (through the writer's mode 1) and display colours.
#include <gtest/gtest.h>

#include "tests/TestUtil.h"
#include "transfer/JwwGaibu.h"

namespace {

// The line the writer wrote last, as text.
UnicodeString LastLine(const TJGdata& jg) { return jg.t_MemN ? jg.t_Mem[jg.t_MemN - 1] : u""; }

TEST(ColorCodes, ColourIndexMapsToHostNumbersWithoutUpperBound) {
    struct Case { int index; const char16_t* line; };
    const Case cases[] = {
        {-5, u"lc7"},     // 0 or less: the colour the host had in force (CurCol)
        {0, u"lc7"},
        {1, u"lc1"},
        {9, u"lc9"},
        {10, u"lc101"},   // index 10 is the first SXF colour, not the arbitrary colour
        {25, u"lc116"},
        {265, u"lc356"},
        {300, u"lc391"},  // no clamping
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TJGdata jg;
        jg.CurCol = 7;
        jg.S_Init();
        jg.S_Col(c.index, 1);
        EXPECT_EQ(LastLine(jg), c.line);
        jg.S_PCol(c.index, 1);   // the point colour maps the same way
        EXPECT_EQ(LastLine(jg), u"pn" + UnicodeString(c.line).substr(2));
    }
}

TEST(ColorCodes, LineTypeIndexSkipsTheHostsGaps) {
    struct Case { int index; const char16_t* line; };
    const Case cases[] = {
        {-1, u"lt4"}, {0, u"lt4"},   // CurLtp
        {1, u"lt1"},  {9, u"lt9"},
        {10, u"lt11"}, {18, u"lt19"},
        {19, u"lt31"}, {40, u"lt52"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        TJGdata jg;
        jg.CurLtp = 4;
        jg.S_Init();
        jg.S_Ltp(c.index, 1);
        EXPECT_EQ(LastLine(jg), c.line);
    }
}

TEST(ColorCodes, ModeOtherThanOnePassesHostNumbersUnchanged) {
    TJGdata jg;
    jg.S_Init();
    jg.S_Col(10, 0);
    jg.S_Col(10, 2);     // same number again: suppressed
    jg.S_Ltp(12, 0);
    jg.S_Mjs(0, 2, 2, 0, 12, 1);   // mode 1 maps the text colour too
    EXPECT_EQ(jg.t_MemN, 3);
    EXPECT_EQ(jg.t_Mem[0], u"lc10");
    EXPECT_EQ(jg.t_Mem[1], u"lt12");
    EXPECT_EQ(jg.t_Mem[2], u"cn0 2 2 0 103");
}

TEST(ColorCodes, DisplayColourComesFromTheFixedTable) {
    struct Case { int col; int value; };
    const Case cases[] = {
        {1, 192 * 256 + 192 * 65536},
        {2, 0},
        {3, 192 * 256},
        {4, 192 + 192 * 256},
        {5, 192 + 192 * 65536},
        {6, 16711680},
        {7, 128 * 256 + 128 * 65536},
        {8, 255 + 128 * 65536},
        {9, 255 + 128 * 256 + 255 * 65536},
        {101, 0},
        {102, 255},
        {103, 255 * 256},
        {104, 16711680},
        {105, 255 + 255 * 256},
        {106, 255 + 255 * 65536},
        {107, 255 * 256 + 255 * 65536},
        {108, 0},                          // black like 101, not white
        {109, 192 + 128 * 65536},
        {110, 192 + 128 * 256 + 64 * 65536},
        {111, 255 + 128 * 256},
        {112, 128 + 192 * 256 + 128 * 65536},
        {113, 128 * 256 + 255 * 65536},
        {114, 128 + 64 * 256 + 255 * 65536},
        {115, 192 + 192 * 256 + 192 * 65536},
        {116, 128 + 128 * 256 + 128 * 65536},
        {0, 0}, {10, 0}, {100, 0}, {117, 0}, {356, 0}, {-1, 0},
    };
    TJGdata jg;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        EXPECT_EQ(jg.GetColorDisp(c.col), c.value);
    }
}

}  // namespace
