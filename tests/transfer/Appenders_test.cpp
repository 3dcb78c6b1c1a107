// Appenders: the attribute setters, the tests and replacement values of the entity appenders,
// the attribute overloads, and a drawing built by program surviving a write and a read.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <vector>

#include "tests/TestUtil.h"
#include "transfer/JwwGaibu.h"

// Checks what TJGdata holds after its A_ calls. The setters fill the working w_ fields, an
// appender copies them into a record in its kind's own list, and EntNo keeps the kind and list
// index of every entity in call order; the overloads take a TJwwEntAttr in place of the working
// fields. The round trip at the end builds a random drawing, selects and saves it, reads it into a
// second store and compares the two entity by entity. Each test builds its own stores. PrintTo
// stays outside the unnamed namespace because GoogleTest finds it by the argument's type when an
// attribute comparison fails.
void PrintTo(const TJwwEntAttr& a, std::ostream* os) {
    *os << "{IPNo " << a.IPNo << ", LGrp " << a.LGrp << ", Lay " << a.Lay << ", Col " << a.Col
        << ", Ltp " << a.Ltp << ", Wid " << a.Wid << ", Attr " << a.Attr << "}";
}

namespace {

using testutil::U;

// Adds the counters of the separate lists, blocks included. Compared with EntN it reveals a record
// that was appended without its entry in EntNo, or the other way round. A new kind of entity needs
// its counter here, or that comparison no longer holds.
int CountSum(const TJGdata& jg) {
    return jg.EntLineN + jg.EntCircN + jg.EntArcN + jg.EntTextN + jg.EntPntN + jg.EntMarkN +
           jg.EntDimN + jg.EntBlkN + jg.EntSld2N + jg.EntSld3N + jg.EntSld4N + jg.EntSldCN +
           jg.EntSldEN + jg.EntSldON + jg.EntSldGN;
}

// Gives each entity as kind number and index within that kind's list. The index starts at 0 for
// every kind, so the second line of a drawing is {1, 1} however many other entities lie between
// the two.
std::vector<std::pair<int, int>> Order(const TJGdata& jg) {
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < jg.EntN; ++i) v.emplace_back(jg.EntNo[i].yn, jg.EntNo[i].no);
    return v;
}

// Working attributes that differ from every default, so that a field taken from the wrong
// place shows.
void SetDistinctAttributes(TJGdata& jg) {
    jg.A_LGrp(3);
    jg.A_Lay(12);
    jg.A_Col(5, 0);
    jg.A_Ltp(4, 0);
    jg.A_Wid(7);
    jg.A_Attr(2);
    // Written directly, not through a setter. The records built afterwards are expected to carry
    // this 9 in IPNo.
    jg.w_IPNo = 9;
}

// Filled by position, in the order IPNo, LGrp, Lay, Col, Ltp, Wid, Attr. Change it together with
// the function above, since the tests compare whole records with it.
const TJwwEntAttr Distinct{9, 3, 12, 5, 4, 7, 2};   // what SetDistinctAttributes puts in force

// ---------------------------------------------------------------------------------------------
// Attribute setters

TEST(AttributeSetters, WidthTakesCurrentForMinusOneAndZeroOutsideRange) {
    // Only -1 asks for the current width, and the range of 0 to 30000 is applied after that
    // replacement: -1 with a current width of 40000 ends as 0, not 40000. A width of -2 is simply
    // out of range, so it gives 0 and not the current 3.
    struct Case { int wid; int curWid; int expect; };
    const Case cases[] = {
        {-1, 3, 3},          {-1, 40000, 0},  // the current width obeys the range too
        {30001, 0, 0},       {30000, 0, 30000}, {0, 5, 0}, {-2, 3, 0}, {17, 3, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "wid " << c.wid << ", CurWid " << c.curWid);
        TJGdata jg;
        jg.CurWid = c.curWid;
        jg.A_Wid(c.wid);
        EXPECT_EQ(jg.w_Wid, c.expect);
    }
}

TEST(AttributeSetters, CcValueOutsideZeroToEightIsZero) {
    const std::pair<int, int> cases[] = {{9, 0}, {8, 8}, {0, 0}, {5, 5}, {-1, 0}};
    for (auto [mbs, expect] : cases) {
        TJGdata jg;
        // Starts from 4, a value no row expects, so that the rows expecting 0 prove the setter
        // wrote the field and did not just leave it alone.
        jg.w_Mbs = 4;
        jg.A_Mbs(mbs);
        EXPECT_EQ(jg.w_Mbs, expect) << "mbs " << mbs;
    }
}

TEST(AttributeSetters, AttrKeepsFiveBitsAndDropsZ4UnderZ5) {
    // The value is first cut to its low five bits, then 8 is dropped if 16 is set. So 24 = 16 + 8
    // becomes 16, 31 becomes 23, and 33 keeps only 1. With all bits set, -1 acts like 31 and gives
    // 23. Without 16 the 8 survives, as 15 shows.
    const std::pair<int, int> cases[] = {
        {24, 16}, {8, 8}, {32, 0}, {9, 9}, {31, 23}, {15, 15}, {0, 0}, {-1, 23}, {33, 1},
    };
    for (auto [att, expect] : cases) {
        TJGdata jg;
        jg.A_Attr(att);
        EXPECT_EQ(jg.w_Attr, expect) << "att " << att;
    }
}

TEST(AttributeSetters, SolidColourIsRangedAndShownButLeavesTheColourNumber) {
    struct Case { const char* label; std::function<void(TJGdata&)> set; int expect; };
    // The packed value is red + green * 256 + blue * 65536. An out-of-range packed number becomes
    // 0 as a whole, but A_SColRGB ranges each part separately: (-1, 2, 3) loses only its red and
    // gives 512 + 196608 = 197120.
    const Case cases[] = {
        {"SCol in range",        [](TJGdata& j) { j.A_SCol(0x123456); }, 0x123456},
        {"SCol highest",         [](TJGdata& j) { j.A_SCol(16777215); }, 16777215},
        {"SCol 1000000 hex",     [](TJGdata& j) { j.A_SCol(16777216); }, 0},
        {"SCol negative",        [](TJGdata& j) { j.A_SCol(-1); }, 0},
        {"RGB red",              [](TJGdata& j) { j.A_SColRGB(255, 0, 0); }, 255},
        {"RGB green 1",          [](TJGdata& j) { j.A_SColRGB(0, 1, 0); }, 256},
        {"RGB blue",             [](TJGdata& j) { j.A_SColRGB(0, 0, 255); }, 16711680},
        {"RGB red 256",          [](TJGdata& j) { j.A_SColRGB(256, 0, 0); }, 0},
        {"RGB each on its own",  [](TJGdata& j) { j.A_SColRGB(-1, 2, 3); }, 2 * 256 + 3 * 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TJGdata jg;
        jg.A_Col(4, 0);
        // A start value that no row expects, so a row expecting 0 cannot pass on an untouched
        // field.
        jg.w_SlCol = 77;
        c.set(jg);
        EXPECT_EQ(jg.w_SlCol, c.expect);
        EXPECT_EQ(jg.aSCol, c.expect);
        // The solid colour is kept apart from the colour number: the 4 set through A_Col must
        // survive both solid colour setters.
        EXPECT_EQ(jg.w_Col, 4);
    }
}

TEST(AttributeSetters, FontEmptyOrAnglesStandForTheCurrentFont) {
    struct Case { UnicodeString fnt; UnicodeString expect; };
    // Only the empty string and exactly "<>" are replaced. A single blank and "<x>" are stored as
    // they come, so the setter may neither trim the name nor look at the angle brackets alone.
    const Case cases[] = {
        {u"<>", U("ＭＳ 明朝")}, {u"", U("ＭＳ 明朝")}, {u" ", u" "}, {u"<x>", u"<x>"},
        {U("游ゴシック"), U("游ゴシック")},
    };
    for (const Case& c : cases) {
        TJGdata jg;
        jg.CurFont = U("ＭＳ 明朝");
        jg.A_Font(c.fnt);
        EXPECT_EQ(testutil::U8(jg.w_Font), testutil::U8(c.expect)) << testutil::U8(c.fnt);
    }
}

TEST(AttributeSetters, ColourNumbersMapIndexesInModeOneAndSetTheDisplayColour) {
    // The point flag picks the setter. In mode 1 an index from 10 up is shifted by 91, as 10 to
    // 101 and 13 to 104 show, while 0 or a negative index takes the current colour 8. In mode 0
    // the number is stored as given, so 10 stays 10.
    struct Case { const char* label; bool point; int col; int mode; int expect; int display; };
    const Case cases[] = {
        {"standard",           false, 5, 0, 5, 192 + 192 * 65536},
        {"blue",               false, 6, 0, 6, 16711680},
        {"index 10 is SXF 101", false, 10, 1, 101, 0},
        {"index 13 is SXF 104", false, 13, 1, 104, 16711680},
        {"index 0 is current", false, 0, 1, 8, 255 + 128 * 65536},
        {"arbitrary colour",   false, 10, 0, 10, 0},
        {"point standard",     true, 4, 0, 4, 192 + 192 * 256},
        {"point index",        true, 11, 1, 102, 255},
        {"point current",      true, -3, 1, 8, 255 + 128 * 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TJGdata jg;
        jg.CurCol = 8;
        if (c.point) {
            jg.A_PCol(c.col, c.mode);
            EXPECT_EQ(jg.w_PtCol, c.expect);
            // The line colour and the point colour are separate fields. The setter for one must
            // leave the other at 1, the value it has in a new store.
            EXPECT_EQ(jg.w_Col, 1);
        } else {
            jg.A_Col(c.col, c.mode);
            EXPECT_EQ(jg.w_Col, c.expect);
            EXPECT_EQ(jg.w_PtCol, 1);
        }
        // Both setters write the same display field, so aCol shows whichever colour was set last.
        EXPECT_EQ(jg.aCol, c.display);
    }
}

TEST(AttributeSetters, LineTypeMapsIndexOnlyInModeOne) {
    // In mode 1 the indexes 10 to 18 move up by one and 19 becomes 31, while 0 takes the current
    // line type 6. Any other mode stores the number untouched: mode 2 behaves like mode 0, and
    // there 0 stays 0 without looking at the current type.
    struct Case { int ltp; int mode; int expect; };
    const Case cases[] = {{10, 1, 11}, {18, 1, 19}, {19, 1, 31}, {9, 1, 9}, {0, 1, 6},
                          {10, 0, 10}, {0, 0, 0},   {10, 2, 10}};
    for (const Case& c : cases) {
        TJGdata jg;
        jg.CurLtp = 6;
        jg.A_Ltp(c.ltp, c.mode);
        EXPECT_EQ(jg.w_Ltp, c.expect) << "ltp " << c.ltp << " mode " << c.mode;
    }
}

TEST(AttributeSetters, TextTypeOutsideZeroToTenFallsBackOnTheCurrentOne) {
    struct Case {
        const char* label; int mjs; int col; int mode; int curMjs;
        int wMjs; double w; double h; double d; int c;
    };
    // The current free size is 4.5 x 5.5, spacing 0.5, colour 3; the given one 1 x 2, 0.25.
    const Case cases[] = {
        {"type 12, current free size",   12, 6, 0, 0, 0, 4.5, 5.5, 0.5, 3},
        {"type -1, current type 4",      -1, 6, 0, 4, 4, 1, 2, 0.25, 6},
        {"type 0 keeps the given size",   0, 6, 0, 4, 0, 1, 2, 0.25, 6},
        {"type 10 stays",                10, 6, 0, 0, 10, 1, 2, 0.25, 6},
        {"colour index in mode 1",        3, 12, 1, 0, 3, 1, 2, 0.25, 103},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TJGdata jg;
        jg.CurMjs = c.curMjs;
        jg.CurMjsW = 4.5;
        jg.CurMjsH = 5.5;
        jg.CurMjsD = 0.5;
        jg.CurMjsC = 3;
        jg.A_Mjs(c.mjs, 1, 2, 0.25, c.col, c.mode);
        EXPECT_EQ(jg.w_Mjs, c.wMjs);
        EXPECT_EQ(jg.w_MjsW, c.w);
        EXPECT_EQ(jg.w_MjsH, c.h);
        EXPECT_EQ(jg.w_MjsD, c.d);
        EXPECT_EQ(jg.w_MjsC, c.c);
        // The display colour must follow the colour that was finally chosen, which in the first
        // row is the current 3 and not the 6 passed in.
        EXPECT_EQ(jg.aCol, jg.GetColorDisp(c.c));
    }
}

TEST(AttributeSetters, ChangeNoFlagNoCurrentSettingAndNoEntity) {
    TJGdata jg;
    jg.A_LGrp(20);     // unchecked, unlike the reader
    jg.A_Lay(-3);
    jg.A_Col(7, 0);
    jg.A_Ltp(2, 0);
    jg.A_Wid(5);
    jg.A_Mjs(0, 3, 3, 1, 4, 0);
    jg.A_Mbs(2);
    jg.A_Font(u"Arial");
    jg.A_PCol(3, 0);
    jg.A_SCol(99);
    jg.A_SColRGB(1, 2, 3);
    jg.A_Attr(1);
    EXPECT_EQ(jg.w_LGrp, 20);
    EXPECT_EQ(jg.w_Lay, -3);
    // Every setter above has run by now. A flag that turned false here would mean that a setter
    // had touched more than its working value.
    for (bool flag : {jg.w_FlgLGrp, jg.w_FlgLay, jg.w_FlgCol, jg.w_FlgLtp, jg.w_FlgWid,
                      jg.w_FlgMjs, jg.w_FlgMbs, jg.w_FlgFont, jg.w_FlgPCol, jg.w_FlgSCol})
        EXPECT_TRUE(flag);
    // The current settings are what a setter falls back on, so they must not take on the values
    // just set: the colour is still 1 after A_Col(7, 0).
    EXPECT_EQ(jg.CurLGrp, 0);
    EXPECT_EQ(jg.CurCol, 1);
    EXPECT_EQ(jg.CurLtp, 1);
    EXPECT_EQ(jg.CurWid, 0);
    EXPECT_EQ(jg.CurMjs, 1);
    EXPECT_TRUE(jg.CurFont.empty());
    EXPECT_EQ(jg.EntN, 0);
    EXPECT_EQ(jg.t_MemN, 0);
}

// ---------------------------------------------------------------------------------------------
// Entity appenders: what is rejected

// Each row makes one call on a fresh store and says whether one entity was stored. The
// tolerance is the long double nearest 1e-10, just below the double 1e-10.
TEST(Appenders, RejectDegenerateArgumentsWithExtendedPrecisionTolerance) {
    // The count is either 0 or 1. The calls are wrapped in functions because the appenders take
    // different arguments; rows that need the exact double 1e-10 capture it as e.
    struct Case { const char* label; std::function<void(TJGdata&)> call; int stored; };
    const double e = 1e-10;
    // A line or text direction counts as null only when both differences are within the tolerance,
    // so one coordinate apart is enough. A blank text is refused, but a dimension with a blank
    // text is stored. A_SolidC refuses the codes 1 and 3, A_SolidD refuses 5 and -1. The inner
    // radius of a ring must exceed the tolerance and stay below the outer radius by more than it:
    // with r = 1, 1 - 2e-10 passes and 1 - 5e-11 does not.
    const Case cases[] = {
        {"line, same points",        [](TJGdata& j) { j.A_Line(1, 1, 1, 1); }, 0},
        {"line, x 5e-11 apart",      [](TJGdata& j) { j.A_Line(0, 0, 5e-11, -5e-11); }, 0},
        {"line, x 1e-10 apart",      [e](TJGdata& j) { j.A_Line(0, 0, e, 0); }, 1},
        {"line, x 2e-10 apart",      [](TJGdata& j) { j.A_Line(0, 0, 2e-10, 0); }, 1},
        {"line, only y apart",       [](TJGdata& j) { j.A_Line(5, 5, 5, 5.001); }, 1},
        {"circle, radius 5e-11",     [](TJGdata& j) { j.A_Circle(0, 0, 5e-11); }, 0},
        {"circle, radius 0",         [](TJGdata& j) { j.A_Circle(0, 0, 0); }, 0},
        {"circle, radius -5",        [](TJGdata& j) { j.A_Circle(0, 0, -5); }, 0},
        {"circle, radius 1e-10",     [e](TJGdata& j) { j.A_Circle(0, 0, e); }, 1},
        {"circle, radius 2e-10",     [](TJGdata& j) { j.A_Circle(0, 0, 2e-10); }, 1},
        {"arc, radius 0",            [](TJGdata& j) { j.A_Arc(0, 0, 0, 0, 90, 1, 0); }, 0},
        {"arc, flatness 0",          [](TJGdata& j) { j.A_Arc(0, 0, 1, 0, 90, 0, 0); }, 1},
        {"point",                    [](TJGdata& j) { j.A_Ten(0, 0); }, 1},
        {"mark, factor 0, code 99",  [](TJGdata& j) { j.A_Mark(0, 0, 0, 0, 99); }, 1},
        {"text, null direction",     [](TJGdata& j) { j.A_Text(0, 1, 1, 0, 0, u"a"); }, 0},
        {"text, direction 5e-11",    [](TJGdata& j) { j.A_Text(0, 1, 1, 5e-11, -5e-11, u"a"); }, 0},
        {"text, direction x 1e-10",  [e](TJGdata& j) { j.A_Text(0, 1, 1, e, 0, u"a"); }, 1},
        {"text, direction y -1",     [](TJGdata& j) { j.A_Text(0, 1, 1, 0, -1, u"a"); }, 1},
        {"text, blanks and tabs",    [](TJGdata& j) { j.A_Text(0, 0, 0, 1, 0, u" \t  \t"); }, 0},
        {"text, ideographic space",  [](TJGdata& j) { j.A_Text(0, 0, 0, 1, 0, u"\u3000\r\n"); }, 0},
        {"text, empty",              [](TJGdata& j) { j.A_Text(0, 0, 0, 1, 0, u""); }, 0},
        {"dim, line of no length",   [](TJGdata& j) { j.A_Dim(2, 2, 2, 2, 0, 0, 1, 0, u"5"); }, 0},
        {"dim, null text direction", [](TJGdata& j) { j.A_Dim(0, 0, 3, 4, 0, 0, 0, 0, u"5"); }, 0},
        {"dim, blank text",          [](TJGdata& j) { j.A_Dim(0, 0, 3, 4, 0, 0, 1, 0, u" "); }, 1},
        {"solid2, same corners",     [](TJGdata& j) { j.A_Solid2(1, 2, 1, 2); }, 0},
        {"solid2",                   [](TJGdata& j) { j.A_Solid2(1, 2, 1, 3); }, 1},
        {"solid3, 1 = 2",            [](TJGdata& j) { j.A_Solid3(0, 0, 0, 0, 1, 1); }, 0},
        {"solid3, 2 = 3",            [](TJGdata& j) { j.A_Solid3(0, 0, 1, 1, 1, 1); }, 0},
        {"solid3, 3 = 1",            [](TJGdata& j) { j.A_Solid3(0, 0, 1, 1, 0, 0); }, 0},
        {"solid3",                   [](TJGdata& j) { j.A_Solid3(0, 0, 1, 1, 0, 1); }, 1},
        {"solidC, code 1",           [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 360, 1); }, 0},
        {"solidC, code 3",           [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 360, 3); }, 0},
        {"solidC, code 100",         [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 360, 100); }, 1},
        {"solidC, code 5",           [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 360, 5); }, 1},
        {"solidC, code 0",           [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 360, 0); }, 1},
        {"solidC, code -1",          [](TJGdata& j) { j.A_SolidC(0, 0, 1, 1, 0, 0, 360, -1); }, 1},
        {"solidC, radius 0",         [](TJGdata& j) { j.A_SolidC(0, 0, 0, 1, 0, 0, 360, 0); }, 0},
        {"solidC, flatness 5e-11",   [](TJGdata& j) { j.A_SolidC(0, 0, 1, 5e-11, 0, 0, 360, 0); }, 0},
        {"solidC, flatness 1e-10",   [e](TJGdata& j) { j.A_SolidC(0, 0, 1, e, 0, 0, 360, 0); }, 1},
        {"solidD, code 5",           [](TJGdata& j) { j.A_SolidD(0, 0, 1, 1, 0, 0, 360, 5); }, 0},
        {"solidD, code -1",          [](TJGdata& j) { j.A_SolidD(0, 0, 1, 1, 0, 0, 360, -1); }, 0},
        {"solidD, code 100",         [](TJGdata& j) { j.A_SolidD(0, 0, 1, 1, 0, 0, 360, 100); }, 1},
        {"solidD, code 0",           [](TJGdata& j) { j.A_SolidD(0, 0, 1, 1, 0, 0, 360, 0); }, 1},
        {"solidD, flatness -1e-11",  [](TJGdata& j) { j.A_SolidD(0, 0, 1, -1e-11, 0, 0, 360, 0); }, 0},
        {"solidO, ri = r",           [](TJGdata& j) { j.A_SolidO(0, 0, 2, 1, 0, 0, 360, 2); }, 0},
        {"solidO, ri 0",             [](TJGdata& j) { j.A_SolidO(0, 0, 2, 1, 0, 0, 360, 0); }, 0},
        {"solidO, ri 1e-10",         [e](TJGdata& j) { j.A_SolidO(0, 0, 2, 1, 0, 0, 360, e); }, 1},
        {"solidO, ri r - 5e-11",     [](TJGdata& j) { j.A_SolidO(0, 0, 1, 1, 0, 0, 360, 1 - 5e-11); }, 0},
        {"solidO, ri r - 2e-10",     [](TJGdata& j) { j.A_SolidO(0, 0, 1, 1, 0, 0, 360, 1 - 2e-10); }, 1},
        {"solidO, ri above r",       [](TJGdata& j) { j.A_SolidO(0, 0, 1, 1, 0, 0, 360, 3); }, 0},
        {"solidO, flatness 0",       [](TJGdata& j) { j.A_SolidO(0, 0, 2, 0, 0, 0, 360, 1); }, 0},
        {"solidG, ri = r",           [](TJGdata& j) { j.A_SolidG(0, 0, 2, 1, 0, 0, 360, 2); }, 0},
        {"solidG, radius 0",         [](TJGdata& j) { j.A_SolidG(0, 0, 0, 1, 0, 0, 360, -1); }, 0},
        {"solidG",                   [](TJGdata& j) { j.A_SolidG(0, 0, 2, -1, 0, 0, 360, 1); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TJGdata jg;
        c.call(jg);
        EXPECT_EQ(jg.EntN, c.stored);
        // Checked beside EntN so that a refused call cannot leave a record in a list without an
        // entry in EntNo.
        EXPECT_EQ(CountSum(jg), c.stored);
    }
}

TEST(Appenders, RejectedCallLeavesAStoreWithEntitiesUnchanged) {
    TJGdata jg;
    jg.A_Line(0, 0, 1, 0);
    jg.A_Solid3(0, 0, 1, 0, 0, 1);
    jg.A_Line(4, 4, 4, 4);
    // Corners 1 and 3 are opposite, so no triangle remains and nothing is stored.
    jg.A_Solid4(0, 0, 1, 1, 0, 0, 1, 0);        // corner 3 on corner 1
    // Corner 2 lies on corner 1, which leaves the triangle (0,0), (3,3), (3,3). A_Solid3 refuses
    // that in turn because its last two corners are equal, so the triangle count must still be 1
    // below.
    jg.A_Solid4(0, 0, 0, 0, 3, 3, 3, 3);        // reduces to a triangle of two equal corners
    jg.A_Text(0, 0, 0, 1, 0, u"   ");
    EXPECT_EQ(Order(jg), (std::vector<std::pair<int, int>>{{1, 0}, {10, 0}}));
    EXPECT_EQ(jg.EntLineN, 1);
    EXPECT_EQ(jg.EntSld3N, 1);
    EXPECT_EQ(jg.EntSld4N, 0);
    EXPECT_EQ(jg.EntTextN, 0);
}

// ---------------------------------------------------------------------------------------------
// Entity appenders: what is stored

TEST(Appenders, EachKindGoesToItsOwnListInTheOrderOfTheCalls) {
    TJGdata jg;
    jg.A_Line(0, 0, 1, 0);
    jg.A_Ten(1, 1);
    jg.A_Mark(1, 1, 1, 0, 1);
    jg.A_Circle(0, 0, 1);
    jg.A_Arc(0, 0, 1, 0, 90, 1, 0);
    jg.A_Text(0, 0, 0, 1, 0, u"t");
    jg.A_Dim(0, 0, 1, 0, 0, 0, 1, 0, u"");
    jg.A_Solid2(0, 0, 1, 1);
    jg.A_Solid3(0, 0, 1, 0, 0, 1);
    jg.A_Solid4(0, 0, 1, 0, 1, 1, 0, 1);
    jg.A_SolidC(0, 0, 1, 1, 0, 0, 360, 0);
    jg.A_SolidD(0, 0, 1, 1, 0, 0, 360, 0);
    jg.A_SolidO(0, 0, 2, 1, 0, 0, 360, 1);
    jg.A_SolidG(0, 0, 2, 1, 0, 0, 360, 1);
    jg.A_Line(0, 0, 0, 1);
    // The sixteenth call goes through A_Solid4 but ends in the triangle list, hence the last pair
    // {10, 1} in the expected order and not {11, 1}.
    jg.A_Solid4(0, 0, 1, 0, 1, 1, 0, 0);        // corner 4 on corner 1: a triangle
    // The kind numbers run from 1 to 15 without 8, which none of these calls produces. The second
    // line and the second triangle have index 1, because the index counts within the kind.
    EXPECT_EQ(Order(jg), (std::vector<std::pair<int, int>>{
                             {1, 0}, {5, 0}, {6, 0}, {2, 0}, {3, 0}, {4, 0}, {7, 0}, {9, 0},
                             {10, 0}, {11, 0}, {12, 0}, {13, 0}, {14, 0}, {15, 0}, {1, 1}, {10, 1}}));
    EXPECT_EQ(CountSum(jg), jg.EntN);
}

TEST(Appenders, GeometricKindsTakeTheWorkingAttributesAndTheirArguments) {
    TJGdata jg;
    SetDistinctAttributes(jg);
    // Differs from the line colour 5, so a record that took the point colour by mistake would not
    // equal Distinct.
    jg.A_PCol(6, 0);
    jg.A_SCol(0x00FF00);
    jg.A_Line(1.5, -2, 3, 4.25);
    jg.A_Circle(7, 8, 9);
    jg.A_Arc(1, 2, 3, 30, 60, -0.5, 15);
    jg.A_Solid2(1, 2, 3, 4);
    jg.A_Solid4(0, 0, 4, 0, 4, 3, 0, 3);
    jg.A_SolidD(1, 2, 3, 0.5, 10, 20, 30, 100);
    jg.A_SolidG(1, 2, 3, 0.5, 10, 20, 30, 2.5);

    const TJwwEntLine& l = jg.EntLine[0];
    EXPECT_EQ(l.att, Distinct);
    EXPECT_EQ(l.CrvNo, 0);
    // Exact comparison of doubles is right here: the appender copies its arguments and computes
    // nothing from them.
    EXPECT_EQ((std::vector<double>{l.x1, l.y1, l.x2, l.y2}), (std::vector<double>{1.5, -2, 3, 4.25}));
    const TJwwEntCircle& c = jg.EntCirc[0];
    EXPECT_EQ(c.att, Distinct);
    EXPECT_EQ((std::vector<double>{c.cx, c.cy, c.cr}), (std::vector<double>{7, 8, 9}));
    const TJwwEntArc& a = jg.EntArc[0];
    EXPECT_EQ(a.att, Distinct);
    EXPECT_EQ((std::vector<double>{a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka}),
              (std::vector<double>{1, 2, 3, 30, 60, -0.5, 15}));
    const TJwwEntSld2& s2 = jg.EntSld2[0];
    EXPECT_EQ(s2.att, Distinct);
    EXPECT_EQ(s2.Color, 0x00FF00);
    EXPECT_EQ((std::vector<double>{s2.x1, s2.y1, s2.x2, s2.y2}), (std::vector<double>{1, 2, 3, 4}));
    const TJwwEntSld4& s4 = jg.EntSld4[0];
    EXPECT_EQ(s4.att, Distinct);
    EXPECT_EQ(s4.Color, 0x00FF00);
    EXPECT_EQ((std::vector<double>{s4.x1, s4.y1, s4.x2, s4.y2, s4.x3, s4.y3, s4.x4, s4.y4}),
              (std::vector<double>{0, 0, 4, 0, 4, 3, 0, 3}));
    // A_SolidD stores into EntSldE, with the same record type that EntSldC uses. The name of the
    // appender does not match the name of the list.
    const TJwwEntSldC& sd = jg.EntSldE[0];
    EXPECT_EQ(sd.att, Distinct);
    EXPECT_EQ(sd.Color, 0x00FF00);
    EXPECT_EQ((std::vector<double>{sd.cx, sd.cy, sd.cr, sd.he, sd.ka, sd.sa, sd.da}),
              (std::vector<double>{1, 2, 3, 0.5, 10, 20, 30}));
    EXPECT_EQ(sd.fl, 100);
    // EntSldG uses the record type that adds the inner radius ri. It is shared with EntSldO.
    const TJwwEntSldD& sg = jg.EntSldG[0];
    EXPECT_EQ(sg.att, Distinct);
    EXPECT_EQ(sg.Color, 0x00FF00);
    EXPECT_EQ(sg.ri, 2.5);
}

TEST(Appenders, ArcFlatnessAndMarkFactorAndCodeAreReplaced) {
    struct ArcCase { double ah; double he; };
    // A flatness within the tolerance of 0 is replaced by 1, on either side of zero. A real
    // negative such as -0.5 is kept with its sign, and 1e-10 is just large enough to stay.
    for (ArcCase c : {ArcCase{0, 1}, {5e-11, 1}, {-1e-10 / 2, 1}, {1e-10, 1e-10}, {-0.5, -0.5}}) {
        TJGdata jg;
        jg.A_Arc(0, 0, 1, 0, 90, c.ah, 0);
        ASSERT_EQ(jg.EntArcN, 1);
        EXPECT_EQ(jg.EntArc[0].he, c.he) << "ah " << c.ah;
    }
    struct MarkCase { double abai; int acod; double bai; int cod; };
    // The factor follows the same rule as the arc's flatness: 0 and 1e-11 become 1, -2 stays. The
    // codes -7 and 11 are kept, while the next ones outward, -8 and 12, are both replaced by -3.
    const MarkCase marks[] = {
        {0, 12, 1, -3}, {2, -7, 2, -7}, {2, 11, 2, 11}, {2, -8, 2, -3}, {1e-11, 0, 1, 0},
        {-2, 5, -2, 5},
    };
    for (const MarkCase& c : marks) {
        TJGdata jg;
        jg.A_PCol(7, 0);
        // Set after the point colour and to another value, so the check for 7 below would fail if
        // the mark took the line colour.
        jg.A_Col(2, 0);
        jg.A_Mark(3, 4, c.abai, 45, c.acod);
        ASSERT_EQ(jg.EntMarkN, 1);
        const TJwwEntMark& m = jg.EntMark[0];
        EXPECT_EQ(m.bai, c.bai) << "abai " << c.abai;
        EXPECT_EQ(m.cod, c.cod) << "acod " << c.acod;
        EXPECT_EQ(m.att.Col, 7);      // the point colour, not the line colour
        EXPECT_EQ(m.px, 3);
        EXPECT_EQ(m.ang, 45);
    }
}

TEST(Appenders, PointTakesThePointColour) {
    TJGdata jg;
    SetDistinctAttributes(jg);
    jg.A_PCol(8, 0);
    jg.A_Ten(-1, 2.5);
    // A point differs from the other kinds only in its colour, so the whole record is compared
    // with just that field exchanged.
    TJwwEntAttr expect = Distinct;
    expect.Col = 8;
    EXPECT_EQ(jg.EntPnt[0].att, expect);
    EXPECT_EQ(jg.EntPnt[0].px, -1);
    EXPECT_EQ(jg.EntPnt[0].py, 2.5);
}

TEST(Appenders, AttrAndIndicatedPointStayInForceForEveryFollowingEntity) {
    TJGdata jg;
    jg.A_Attr(1);
    jg.w_IPNo = 7;
    jg.A_Line(0, 0, 1, 0);
    jg.A_Line(0, 0, 2, 0);
    // Both lines are checked because the danger is in the second: an appender that used up the
    // attribute bits or the indicated point would still give the first line the right values.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(jg.EntLine[i].att.Attr, 1);
        EXPECT_EQ(jg.EntLine[i].att.IPNo, 7);
    }
    EXPECT_EQ(jg.w_Attr, 1);
    EXPECT_EQ(jg.w_IPNo, 7);
}

TEST(Appenders, TextFillTakesTypeOrFreeSizeAndKeepsTheTextAsPassed) {
    TJGdata jg;
    SetDistinctAttributes(jg);
    // The fields are width, height, spacing and colour of text type 3. They differ from the 9s
    // passed to A_Mjs below, so the test can tell which source the record was filled from.
    jg.Mojisyu[3] = {4.5, 5.5, 0.25, 6};
    jg.A_Mbs(5);
    jg.A_Font(U("ＭＳ 明朝"));
    jg.A_Mjs(3, 9, 9, 9, 9, 0);
    jg.A_Text(10, 1, 2, 3, 0, U(" 寸 \"法\" = 1 "));
    // Type 0 has no entry to draw on here: size, spacing and colour must come from these
    // arguments.
    jg.A_Mjs(0, 2.5, 3.5, 0.5, 4, 0);
    jg.A_Text(9, 1, 2, 0, -1, u"b");

    const TJwwEntText& t = jg.EntText[0];
    EXPECT_EQ(t.no, 0);                          // 10 is no keyword: "ch"
    EXPECT_EQ(t.cc, 5);
    EXPECT_EQ(t.cn, 3);
    EXPECT_EQ((std::vector<double>{t.mw, t.mh, t.md}), (std::vector<double>{4.5, 5.5, 0.25}));
    EXPECT_EQ(t.att.Col, 6);
    // The direction (3, 0) is stored as passed and is not scaled to unit length.
    EXPECT_EQ((std::vector<double>{t.x1, t.y1, t.x2, t.y2}), (std::vector<double>{1, 2, 3, 0}));
    EXPECT_EQ(testutil::U8(t.fo), "ＭＳ 明朝");
    EXPECT_EQ(testutil::U8(t.st), " 寸 \"法\" = 1 ");
    // The colour comes from the text type, so it is put back before the remaining attributes are
    // compared in one go.
    TJwwEntAttr rest = t.att;
    rest.Col = Distinct.Col;
    EXPECT_EQ(rest, Distinct);

    const TJwwEntText& f = jg.EntText[1];
    EXPECT_EQ(f.no, 9);
    EXPECT_EQ(f.cn, 0);
    EXPECT_EQ((std::vector<double>{f.mw, f.mh, f.md}), (std::vector<double>{2.5, 3.5, 0.5}));
    EXPECT_EQ(f.att.Col, 4);

    // The values just outside 0 to 10 fall back to 0, as 10 did above, whereas 9 was kept.
    for (int ano : {-1, 11}) {
        jg.A_Text(ano, 0, 0, 1, 0, u"x");
        EXPECT_EQ(jg.EntText[jg.EntTextN - 1].no, 0) << "ano " << ano;
    }
}

TEST(Appenders, DimensionWithoutTextGetsTheLengthRoundedToTenDecimals) {
    // An empty m, or one of blanks and tabs, asks for the length from (0,0) to (x2,y2). It is
    // written without trailing zeros and without an exponent: 3 and 4 give "5", 1e-4 gives
    // "0.0001". For (1, 2) the root 2.23606797749... rounds to 2.2360679775.
    struct Case { double x2, y2; UnicodeString m; const char* text; };
    const Case cases[] = {
        {3, 4, u"", "5"},
        {1, 1, u"", "1.4142135624"},
        {1, 2, u" \t", "2.2360679775"},            // rounded up in the tenth decimal
        {0.1, 0.2, u"", "0.2236067977"},
        {123456.789, 0, u"", "123456.789"},
        {1e-4, 0, u"", "0.0001"},
        {3, 4, u" 5,000 ", " 5,000 "},            // a text given is kept as it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testutil::U8(c.m) + "|" + c.text);
        TJGdata jg;
        jg.A_Dim(0, 0, c.x2, c.y2, 1, 2, 1, 0, c.m);
        ASSERT_EQ(jg.EntDimN, 1);
        EXPECT_EQ(testutil::U8(jg.EntDim[0].txt.st), c.text);
    }
}

TEST(Appenders, DimensionTakesLineAndTextFromItsArguments) {
    TJGdata jg;
    SetDistinctAttributes(jg);
    // The 1s for size and colour must not reach the text, because type 3 takes them from
    // Mojisyu[3].
    jg.A_Mjs(3, 1, 1, 1, 1, 0);
    jg.A_Mbs(4);
    jg.A_Dim(0, 0, 3, 4, 10, 5, 1, 0, u"");

    const TJwwEntDim& d = jg.EntDim[0];
    // The attributes are held by the dimension, by its line and by its text. The first two are
    // equal; the text's colour comes from its type.
    EXPECT_EQ(d.att, Distinct);
    EXPECT_EQ(d.lin.att, Distinct);
    EXPECT_EQ(d.lin.CrvNo, 0);
    EXPECT_EQ((std::vector<double>{d.lin.x1, d.lin.y1, d.lin.x2, d.lin.y2}),
              (std::vector<double>{0, 0, 3, 4}));
    EXPECT_EQ(d.txt.no, 2);
    EXPECT_EQ(d.txt.cn, 3);
    EXPECT_EQ(d.txt.cc, 4);
    EXPECT_EQ(d.txt.att.Col, jg.Mojisyu[3].mc);
    EXPECT_EQ(d.txt.mw, jg.Mojisyu[3].mw);
    // The first pair is where the text stands and the second its direction, so the 10, 5 and the
    // 1, 0 of the call arrive unchanged.
    EXPECT_EQ((std::vector<double>{d.txt.x1, d.txt.y1, d.txt.x2, d.txt.y2}),
              (std::vector<double>{10, 5, 1, 0}));
    EXPECT_EQ(testutil::U8(d.txt.st), "5");
    EXPECT_EQ(d.txt.fo, jg.w_Font);
}

TEST(Appenders, FourPointSolidIsReducedByTheFirstCaseThatHolds) {
    // Corners: A (0,0), B (4,0), C (4,3), D (0,3); "A+" lies 5e-11 from A, so it coincides.
    struct Case {
        // p holds the four corners as x, y pairs. kind is 10 for a triangle, 11 for a four-point
        // solid and 0 when nothing is stored, and stored lists the expected corners.
        const char* label; std::vector<double> p; int kind; std::vector<double> stored;
    };
    // Neighbouring corners that coincide leave a triangle, opposite ones (3 = 1, 4 = 2) leave
    // nothing. The order matters when several hold: with 1 = 2 and 3 = 4 the first case picks
    // corners 1, 3, 4, and that triangle is refused because its last two are equal. Of two
    // coinciding corners the lower-numbered one is stored, so 4 = 1 keeps (0,0) and not (5e-11,
    // 5e-11).
    const Case cases[] = {
        {"1 = 2: triangle 1 3 4",   {0, 0, 5e-11, 0, 4, 3, 0, 3}, 10, {0, 0, 4, 3, 0, 3}},
        {"3 = 1: nothing",          {0, 0, 4, 0, 0, 5e-11, 0, 3}, 0, {}},
        {"4 = 1: triangle 1 2 3",   {0, 0, 4, 0, 4, 3, 5e-11, 5e-11}, 10, {0, 0, 4, 0, 4, 3}},
        {"3 = 2: triangle 1 2 4",   {0, 0, 4, 0, 4, 0, 0, 3}, 10, {0, 0, 4, 0, 0, 3}},
        {"4 = 2: nothing",          {0, 0, 4, 0, 4, 3, 4, 0}, 0, {}},
        {"4 = 3: triangle 1 2 3",   {0, 0, 4, 0, 4, 3, 4, 3}, 10, {0, 0, 4, 0, 4, 3}},
        {"1 = 2 and 3 = 4: nothing", {0, 0, 0, 0, 4, 3, 4, 3}, 0, {}},
        {"1 = 2 first, then 3 = 1", {0, 0, 0, 0, 0, 0, 4, 3}, 0, {}},
        {"corners 1e-10 apart are distinct", {0, 0, 1e-10, 0, 4, 3, 0, 3}, 11,
         {0, 0, 1e-10, 0, 4, 3, 0, 3}},
        {"all distinct",            {0, 0, 4, 0, 4, 3, 0, 3}, 11, {0, 0, 4, 0, 4, 3, 0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TJGdata jg;
        // An unusual colour value, to show that it also reaches the triangle made from a
        // four-point solid.
        jg.A_SCol(42);
        const std::vector<double>& p = c.p;
        jg.A_Solid4(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
        EXPECT_EQ(jg.EntN, c.kind ? 1 : 0);
        EXPECT_EQ(jg.EntSld3N, c.kind == 10 ? 1 : 0);
        EXPECT_EQ(jg.EntSld4N, c.kind == 11 ? 1 : 0);
        if (c.kind == 10) {
            const TJwwEntSld3& s = jg.EntSld3[0];
            EXPECT_EQ((std::vector<double>{s.x1, s.y1, s.x2, s.y2, s.x3, s.y3}), c.stored);
            EXPECT_EQ(s.Color, 42);
            EXPECT_EQ(jg.EntNo[0].yn, 10);
        } else if (c.kind == 11) {
            const TJwwEntSld4& s = jg.EntSld4[0];
            EXPECT_EQ((std::vector<double>{s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4}),
                      c.stored);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The overloads with attributes

// Each row stores one entity through its overload and returns the att of the stored record.
struct OverloadCase {
    const char* label;
    std::function<void(TJGdata&, const TJwwEntAttr&)> call;
    // Returns a reference to the last record of the list, so it may only be used after a call that
    // stored something and before the list grows again.
    std::function<const TJwwEntAttr&(TJGdata&)> stored;
};

// The table is built once and lives until the program ends, so handing out a reference is sound.
// The row "solid4 reduced" looks in the triangle list, because there the overload has to mark a
// record of another kind than its name says.
const std::vector<OverloadCase>& Overloads() {
    static const std::vector<OverloadCase> cases = {
        {"line", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Line(a, 0, 0, 1, 0); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntLine[j.EntLineN - 1].att; }},
        {"point", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Ten(a, 0, 0); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntPnt[j.EntPntN - 1].att; }},
        {"mark", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Mark(a, 0, 0, 1, 0, 1); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntMark[j.EntMarkN - 1].att; }},
        {"circle", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Circle(a, 0, 0, 1); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntCirc[j.EntCircN - 1].att; }},
        {"arc", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Arc(a, 0, 0, 1, 0, 90, 1, 0); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntArc[j.EntArcN - 1].att; }},
        {"text", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Text(a, 0, 0, 0, 1, 0, u"t"); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntText[j.EntTextN - 1].att; }},
        {"dimension", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Dim(a, 0, 0, 1, 0, 0, 0, 1, 0, u""); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntDim[j.EntDimN - 1].att; }},
        {"solid2", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Solid2(a, 0, 0, 1, 1); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntSld2[j.EntSld2N - 1].att; }},
        {"solid3", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Solid3(a, 0, 0, 1, 0, 0, 1); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntSld3[j.EntSld3N - 1].att; }},
        {"solid4", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Solid4(a, 0, 0, 1, 0, 1, 1, 0, 1); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntSld4[j.EntSld4N - 1].att; }},
        {"solid4 reduced", [](TJGdata& j, const TJwwEntAttr& a) { j.A_Solid4(a, 0, 0, 1, 0, 1, 1, 0, 0); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntSld3[j.EntSld3N - 1].att; }},
        {"solidC", [](TJGdata& j, const TJwwEntAttr& a) { j.A_SolidC(a, 0, 0, 1, 1, 0, 0, 360, 5); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntSldC[j.EntSldCN - 1].att; }},
        {"solidD", [](TJGdata& j, const TJwwEntAttr& a) { j.A_SolidD(a, 0, 0, 1, 1, 0, 0, 360, 0); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntSldE[j.EntSldEN - 1].att; }},
        {"solidO", [](TJGdata& j, const TJwwEntAttr& a) { j.A_SolidO(a, 0, 0, 2, 1, 0, 0, 360, 1); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntSldO[j.EntSldON - 1].att; }},
        {"solidG", [](TJGdata& j, const TJwwEntAttr& a) { j.A_SolidG(a, 0, 0, 2, 1, 0, 0, 360, 1); },
         [](TJGdata& j) -> const TJwwEntAttr& { return j.EntSldG[j.EntSldGN - 1].att; }},
    };
    return cases;
}

TEST(AttrOverloads, EveryKindStoresExactlyTheGivenAttributes) {
    // Differs from Distinct in every field, so any attribute taken from the working values shows
    // up. The bits 17 = 16 + 1 leave out 8, which A_Attr would drop beside 16.
    const TJwwEntAttr given{4, 14, 1, 104, 31, 250, 17};
    for (const OverloadCase& c : Overloads()) {
        SCOPED_TRACE(c.label);
        TJGdata jg;
        SetDistinctAttributes(jg);
        jg.A_PCol(8, 0);
        jg.A_Mjs(0, 2, 2, 0, 3, 0);       // free size: a text keeps the given colour
        c.call(jg, given);
        // Has to stop the row on failure, since reading the stored record uses the count minus one
        // as its index.
        ASSERT_EQ(jg.EntN, 1);
        EXPECT_EQ(c.stored(jg), given);
        EXPECT_EQ(jg.w_IPNo, 9);           // the working attributes stay as they were
        EXPECT_EQ(jg.w_Col, 5);
    }
}

TEST(AttrOverloads, RejectedCallTouchesNoEarlierRecord) {
    TJGdata jg;
    jg.A_Line(0, 0, 1, 0);
    jg.A_Solid3(0, 0, 1, 0, 0, 1);
    jg.A_Dim(0, 0, 1, 0, 0, 0, 1, 0, u"");
    // One copy serves for all three records, as no setter ran between the calls. An overload that
    // marked the last record of a list without checking that its call had stored one would
    // overwrite these.
    const TJwwEntAttr before = jg.EntLine[0].att;
    const TJwwEntAttr other{1, 2, 3, 4, 5, 6, 7};
    jg.A_Line(other, 2, 2, 2, 2);
    // Refused only at the second stage, after the reduction to a triangle, so the triangle list
    // has to be left alone as well.
    jg.A_Solid4(other, 0, 0, 0, 0, 3, 3, 3, 3);
    jg.A_Dim(other, 0, 0, 0, 0, 0, 0, 1, 0, u"");
    EXPECT_EQ(jg.EntN, 3);
    EXPECT_EQ(jg.EntLine[0].att, before);
    EXPECT_EQ(jg.EntSld3[0].att, before);
    EXPECT_EQ(jg.EntDim[0].att, before);
    EXPECT_EQ(jg.EntDim[0].lin.att, before);
}

TEST(AttrOverloads, TextTakesTheGivenColourButDimensionTextKeepsItsTypeColour) {
    TJwwEntAttr at{0, 1, 2, 5, 1, 0, 0};
    TJGdata jg;
    jg.A_Mjs(3, 1, 1, 1, 7, 0);
    jg.A_Text(at, 0, 0, 0, 1, 0, u"t");
    jg.A_Dim(at, 0, 0, 3, 4, 0, 0, 1, 0, u"");
    EXPECT_EQ(jg.EntText[0].att.Col, 5);
    const TJwwEntDim& d = jg.EntDim[0];
    EXPECT_EQ(d.att.Col, 5);
    EXPECT_EQ(d.lin.att.Col, 5);
    // The given colour 5 reaches the dimension and its line, but the text of a dimension shows the
    // colour of its text type. A text entity appended with the same attributes does take the 5.
    EXPECT_EQ(d.txt.att.Col, jg.Mojisyu[3].mc);
    TJwwEntAttr txt = d.txt.att;
    // With the colour evened out, everything else in the text's attributes must be what was given.
    txt.Col = at.Col;
    EXPECT_EQ(txt, at);

    jg.A_Mjs(0, 1, 1, 1, 7, 0);           // the free size has no type colour to keep
    jg.A_Dim(at, 0, 0, 3, 4, 0, 0, 1, 0, u"");
    EXPECT_EQ(jg.EntDim[1].txt.att.Col, 5);
}

// The att handed in lives in the very list that grows; it is copied before the append.
// Run under AddressSanitizer (-DT846_SANITIZE=ON) this also shows any read of freed memory.
TEST(AttrOverloads, AttOfARecordInTheGrowingListIsCopiedFirst) {
    TJGdata jg;
    const TJwwEntAttr first{0, 6, 7, 8, 9, 10, 4};
    jg.A_Line(first, 0, 0, 1, 0);
    for (int i = 1; i < 1000; ++i) {
        // Gives the following lines other layer groups than first has, so that reading the wrong
        // record would be noticed.
        jg.A_LGrp(i % 16);
        jg.A_Line(i, 0, i, 1);
    }
    // The list grows in blocks of 1000. It has to be exactly full here, otherwise the next append
    // would not move to a larger list and the test would miss its point.
    ASSERT_EQ(jg.EntLine.Length(), 1000);
    for (int i = 1000; i < 2000; ++i) jg.A_Line(jg.EntLine[0].att, i, 0, i, 1);
    ASSERT_EQ(jg.EntLineN, 2000);
    EXPECT_EQ(jg.EntLine.Length(), 2000);
    for (int i = 1000; i < 2000; ++i) ASSERT_EQ(jg.EntLine[i].att, first) << "line " << i;
    jg.A_Line(jg.EntLine[1999].att, 0, 0, 5, 5);     // the 2001st line opens a third block
    EXPECT_EQ(jg.EntLine[2000].att, first);
    EXPECT_EQ(jg.EntLine.Length(), 3000);

    // A four-point solid that becomes a triangle, given the att of the first triangle, while
    // the triangle list grows past its first block.
    for (int i = 0; i < 1000; ++i) jg.A_Solid3(first, i, 0, i + 1, 0, i, 1);
    // Corner 4 lies on corner 1, so this becomes triangle number 1001. The reference has to
    // survive two steps, the reduction and the growth of the very list it points into.
    jg.A_Solid4(jg.EntSld3[0].att, 0, 0, 1, 0, 1, 1, 0, 0);
    ASSERT_EQ(jg.EntSld3N, 1001);
    EXPECT_EQ(jg.EntSld3[1000].att, first);

    // And a dimension, whose record holds texts, given the att of its own first record.
    for (int i = 0; i < 1000; ++i) jg.A_Dim(first, 0, 0, i + 1, 0, 0, 0, 1, 0, u"");
    jg.A_Dim(jg.EntDim[0].att, 0, 0, 1, 1, 0, 0, 1, 0, u"x");
    ASSERT_EQ(jg.EntDimN, 1001);
    EXPECT_EQ(jg.EntDim[1000].att, first);
    EXPECT_EQ(jg.EntDim[1000].lin.att, first);
    // 2001 lines, 1001 triangles and 1001 dimensions; the four-point solid counts among the
    // triangles.
    EXPECT_EQ(jg.EntN, 2001 + 1001 + 1001);
}

// ---------------------------------------------------------------------------------------------
// A drawing built by program, written out and read back

// Values with two decimals are written with at most 15 digits and read back to the same double.
class TDrawingMaker {
public:
    // All draws come from this one generator, so adding or removing a draw changes everything
    // after it. The same seed repeats within one build, but the standard leaves the distribution's
    // method and the order of function arguments open, so no test may count on a particular
    // drawing.
    explicit TDrawingMaker(unsigned seed) : rng_(seed) {}

    // Both bounds can occur, which is why the index draws below end at the number of entries minus
    // one.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    double Coord() { return Int(-10000000, 10000000) / 100.0; }
    // From 0.01 to 1000.00 and never 0, so radii and sizes made with it stay clear of the
    // appenders' tolerance.
    double Size() { return Int(1, 100000) / 100.0; }
    bool Chance(int percent) { return Int(1, 100) <= percent; }

    // Colour numbers of the host: 1-9, the SXF colours, now and then the arbitrary colour 10.
    int Colour() {
        // Taken in 5 of 100 cases. The rest splits 60 to 40, so about 57 percent are 1-9 and 38
        // percent are 101-356.
        if (Chance(5)) return 10;
        return Chance(60) ? Int(1, 9) : Int(101, 356);
    }
    // Attribute bits as the writer writes them: z4 never together with z5.
    int Bits() {
        const int b = Int(0, 31);
        // Clears 8 when 16 is set, so 31 becomes 23, as A_Attr does. The overloads store the
        // record as given, so a forbidden pair would stay in the built drawing and not match what
        // is read back.
        return (b & 16) ? (b & ~8) : b;
    }
    // IPNo is 0 because it is not written, while lines, circles and arcs are later compared with
    // all their attributes. Inside braces the draws run from left to right in a fixed order.
    TJwwEntAttr Attr() { return {0, Int(0, 15), Int(0, 15), Colour(), Int(1, 40), Int(0, 30000), Bits()}; }

    UnicodeString Text() {
        // None of these is blank, so a text is not refused for its content. They cover what a
        // line-based text format can trip over: outer blanks, quotes, a tab, a lone "#",
        // half-width kana and a character outside the basic plane.
        static const char* const texts[] = {
            "abc", " lead and trail ", "日本語の文字", "quote \"inside\" = 2", "tab\tinside",
            "ｶﾀｶﾅ", "𠀋 surrogate", "#", "x",
        };
        return testutil::U(texts[Int(0, 8)]);
    }
    UnicodeString Font() {
        // The empty name and "<>" pass through A_Font as the current font. The last entry has
        // angle brackets around a name and is kept as it is.
        static const char* const fonts[] = {"ＭＳ 明朝", "Arial", "", "<>", "<ＭＳ ゴシック>"};
        return testutil::U(fonts[Int(0, 4)]);
    }

    // Changes a few working attributes through the setters.
    void SetSomeAttributes(TJGdata& jg) {
        switch (Int(0, 12)) {
        case 0: jg.A_LGrp(Int(0, 15)); jg.A_Lay(Int(0, 15)); break;
        case 1: jg.A_Lay(Int(0, 15)); break;
        case 2: jg.A_Col(Colour(), 0); break;
        // Index 265 is the upper end because the shift by 91 turns it into 356, the highest colour
        // number that Colour() draws.
        case 3: jg.A_Col(Int(1, 265), 1); break;
        case 4: jg.A_Ltp(Int(0, 30), Int(0, 1)); break;
        case 5: jg.A_Wid(Int(-1, 40)); break;
        // The types -1 and 11 lie just outside the valid range on purpose, so that the fallback on
        // the current type also gets into the drawing.
        case 6: jg.A_Mjs(Int(-1, 11), Size(), Size(), Int(0, 300) / 100.0, Int(1, 9), 0); break;
        case 7: jg.A_Mbs(Int(0, 9)); break;
        case 8: jg.A_Font(Font()); break;
        case 9: jg.A_PCol(Int(1, 9), 0); break;
        case 10: jg.A_SCol(Int(0, 0xFFFFFF)); break;
        case 11: jg.A_SColRGB(Int(0, 255), Int(0, 255), Int(0, 255)); break;
        default: jg.A_Attr(Int(0, 31)); break;
        }
    }

    // One entity of a random kind, through the overload now and then.
    void AddEntity(TJGdata& jg) {
        const bool withAttr = Chance(30);
        // Drawn even when no overload is used, which keeps the number of draws before the switch
        // the same for every entity.
        const TJwwEntAttr at = Attr();
        // Both radii are made from whole hundredths. Adding 1 to r could miss the double nearest
        // to the two-decimal number, and that value might not come back from 15 digits. The ring
        // is 1 wide, far above the tolerance.
        const int cents = Int(1, 100000);
        const double x = Coord(), y = Coord(), r = cents / 100.0, outer = (cents + 100) / 100.0;
        switch (Int(0, 13)) {
        case 0:
            if (withAttr) jg.A_Line(at, x, y, Coord(), Coord());
            else jg.A_Line(x, y, Coord(), Coord());
            break;
        case 1: withAttr ? jg.A_Ten(at, x, y) : jg.A_Ten(x, y); break;
        case 2:
            // A factor of 0 and the codes below -7 or above 11 are replaced when stored. The
            // comparison is between stored records, so the drawn values need not survive.
            if (withAttr) jg.A_Mark(at, x, y, Int(0, 300) / 100.0, Int(-180, 180), Int(-9, 13));
            else jg.A_Mark(x, y, Int(0, 300) / 100.0, Int(-180, 180), Int(-9, 13));
            break;
        case 3: withAttr ? jg.A_Circle(at, x, y, r) : jg.A_Circle(x, y, r); break;
        case 4:
            if (withAttr) jg.A_Arc(at, x, y, r, Int(0, 359), Int(0, 359), Int(-100, 100) / 100.0, Int(0, 90));
            else jg.A_Arc(x, y, r, Int(0, 359), Int(0, 359), Int(-100, 100) / 100.0, Int(0, 90));
            break;
        case 5:
            // A text of type 1-10 shows its type's colour whatever att.Col says, and the
            // transfer file carries only the type; a given colour goes with the free size.
            if (withAttr && jg.w_Mjs == 0) jg.A_Text(at, Int(0, 9), x, y, Size(), 0, Text());
            else jg.A_Text(Int(-1, 10), x, y, Int(-100, 100) / 100.0, Int(-100, 100) / 100.0, Text());
            break;
        case 6: {
            // Half of the dimensions go in without a text, so the length the store writes for them
            // makes the round trip too.
            const UnicodeString m = Chance(50) ? UnicodeString() : Text();
            if (withAttr) jg.A_Dim(at, x, y, Coord(), Coord(), Coord(), Coord(), 1, 0, m);
            else jg.A_Dim(x, y, Coord(), Coord(), Coord(), Coord(), 0, -1, m);
            break;
        }
        case 7:
            if (withAttr) jg.A_Solid2(at, x, y, Coord(), Coord());
            else jg.A_Solid2(x, y, Coord(), Coord());
            break;
        case 8:
            if (withAttr) jg.A_Solid3(at, x, y, Coord(), Coord(), Coord(), Coord());
            else jg.A_Solid3(x, y, Coord(), Coord(), Coord(), Coord());
            break;
        case 9: {
            // Now and then with coinciding corners, so that some become triangles.
            const double x2 = Chance(20) ? x : Coord(), y2 = Chance(20) ? y : Coord();
            // Corners 1 and 2 coincide only when both draws hit, about 4 in 100 (0.2 * 0.2). Those
            // solids end up in the triangle list.
            if (withAttr) jg.A_Solid4(at, x, y, x2, y2, Coord(), Coord(), Coord(), Coord());
            else jg.A_Solid4(x, y, x2, y2, Coord(), Coord(), Coord(), Coord());
            break;
        }
        case 10: {
            // Only codes that A_SolidC accepts; the refused 1 and 3 would just leave gaps.
            const int codes[] = {100, 5, 0, -1};
            const int cod = codes[Int(0, 3)];
            if (withAttr) jg.A_SolidC(at, x, y, r, Int(1, 100) / 100.0, Int(0, 90), Int(0, 359), Int(1, 360), cod);
            else jg.A_SolidC(x, y, r, Int(1, 100) / 100.0, Int(0, 90), Int(0, 359), Int(1, 360), cod);
            break;
        }
        case 11: {
            // The choice is narrower than for A_SolidC, because A_SolidD refuses 5 and -1.
            const int cod = Chance(50) ? 100 : 0;
            if (withAttr) jg.A_SolidD(at, x, y, r, Int(1, 100) / 100.0, Int(0, 90), Int(0, 359), Int(1, 360), cod);
            else jg.A_SolidD(x, y, r, Int(1, 100) / 100.0, Int(0, 90), Int(0, 359), Int(1, 360), cod);
            break;
        }
        case 12:
            if (withAttr) jg.A_SolidO(at, x, y, outer, 1, 0, Int(0, 359), Int(1, 360), r);
            else jg.A_SolidO(x, y, outer, 1, 0, Int(0, 359), Int(1, 360), r);
            break;
        default:
            if (withAttr) jg.A_SolidG(at, x, y, outer, -1, 0, Int(0, 359), Int(1, 360), r);
            else jg.A_SolidG(x, y, outer, -1, 0, Int(0, 359), Int(1, 360), r);
            break;
        }
    }

private:
    std::mt19937 rng_;
};

// The attributes that the transfer file carries for a kind. Each kind's lines carry only some
// of them (a text no line type, a triangle no width); the others take whatever the reader has
// in force, so they are left out of the comparison. The indicated point is never written.
struct TCarried { bool col, ltp, wid, attr = true; };

// Layer group and layer are compared for every kind, the rest as the flags say. attr is on unless
// a fourth value switches it off, so a three-value TCarried still checks the bits.
void ExpectSameAttr(const TJwwEntAttr& a, const TJwwEntAttr& b, TCarried c) {
    EXPECT_EQ(a.LGrp, b.LGrp);
    EXPECT_EQ(a.Lay, b.Lay);
    if (c.col) { EXPECT_EQ(a.Col, b.Col); }
    if (c.ltp) { EXPECT_EQ(a.Ltp, b.Ltp); }
    if (c.wid) { EXPECT_EQ(a.Wid, b.Wid); }
    if (c.attr) { EXPECT_EQ(a.Attr, b.Attr); }
}

// The doubles must be equal to the last bit, which holds because the drawn values have two
// decimals. The attributes are left to the caller, as a text entity and a dimension's text need
// different flags.
void ExpectSameText(const TJwwEntText& a, const TJwwEntText& b) {
    EXPECT_EQ(a.no, b.no);
    EXPECT_EQ(a.cc, b.cc);
    EXPECT_EQ(a.cn, b.cn);
    EXPECT_EQ((std::vector<double>{a.mw, a.mh, a.md, a.x1, a.y1, a.x2, a.y2}),
              (std::vector<double>{b.mw, b.mh, b.md, b.x1, b.y1, b.x2, b.y2}));
    EXPECT_EQ(testutil::U8(a.fo), testutil::U8(b.fo));
    EXPECT_EQ(testutil::U8(a.st), testutil::U8(b.st));
}

// A solid's colour value matters only under the arbitrary colour.
template <typename T>
void ExpectSameSolidColour(const T& a, const T& b) {
    EXPECT_EQ(a.att.Col, b.att.Col);
    // 10 is the arbitrary colour. Under any other number the two stores may hold different values
    // in Color without the solids being different.
    if (a.att.Col == 10) { EXPECT_EQ(a.Color, b.Color); }
}

// x is the drawing as built, y the one read back. The same index is used in both, so the caller
// must first have made sure that the order of kinds and indexes agrees.
void ExpectSameEntity(const TJGdata& x, const TJGdata& y, int yn, int no) {
    const TCarried noLtp{true, false, true}, colOnly{true, false, false};
    switch (yn) {
    case 1: {
        const TJwwEntLine &a = x.EntLine[no], &b = y.EntLine[no];
        // A line carries all its attributes, so the whole record is compared, with IPNo at 0 on
        // both sides. Circles and arcs are treated alike.
        EXPECT_EQ(a.att, b.att);
        EXPECT_EQ(b.CrvNo, 0);
        EXPECT_EQ((std::vector<double>{a.x1, a.y1, a.x2, a.y2}), (std::vector<double>{b.x1, b.y1, b.x2, b.y2}));
        break;
    }
    case 2: {
        const TJwwEntCircle &a = x.EntCirc[no], &b = y.EntCirc[no];
        EXPECT_EQ(a.att, b.att);
        EXPECT_EQ((std::vector<double>{a.cx, a.cy, a.cr}), (std::vector<double>{b.cx, b.cy, b.cr}));
        break;
    }
    case 3: {
        const TJwwEntArc &a = x.EntArc[no], &b = y.EntArc[no];
        EXPECT_EQ(a.att, b.att);
        EXPECT_EQ((std::vector<double>{a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka}),
                  (std::vector<double>{b.cx, b.cy, b.cr, b.sa, b.ea, b.he, b.ka}));
        break;
    }
    case 4:
        ExpectSameAttr(x.EntText[no].att, y.EntText[no].att, colOnly);
        ExpectSameText(x.EntText[no], y.EntText[no]);
        break;
    case 5: {
        const TJwwEntPnt &a = x.EntPnt[no], &b = y.EntPnt[no];
        ExpectSameAttr(a.att, b.att, noLtp);
        EXPECT_EQ((std::vector<double>{a.px, a.py}), (std::vector<double>{b.px, b.py}));
        break;
    }
    case 6: {
        const TJwwEntMark &a = x.EntMark[no], &b = y.EntMark[no];
        ExpectSameAttr(a.att, b.att, noLtp);
        EXPECT_EQ((std::vector<double>{a.px, a.py, a.bai, a.ang}), (std::vector<double>{b.px, b.py, b.bai, b.ang}));
        EXPECT_EQ(a.cod, b.cod);
        break;
    }
    case 7: {
        // The bits of a dimension are written ahead of "msg" from its att, but the reader gives
        // them to the line part only (the bare line uses them up before the "cs" text comes).
        const TJwwEntDim &a = x.EntDim[no], &b = y.EntDim[no];
        const TCarried dimBitsInLine{true, true, true, false};
        ExpectSameAttr(a.att, b.att, dimBitsInLine);
        EXPECT_EQ(a.lin.att, b.lin.att);
        // The bits skipped in the comparison above are checked here: those of the written
        // dimension must arrive in the line part of the one read.
        EXPECT_EQ(a.att.Attr, b.lin.att.Attr);
        EXPECT_EQ((std::vector<double>{a.lin.x1, a.lin.y1, a.lin.x2, a.lin.y2}),
                  (std::vector<double>{b.lin.x1, b.lin.y1, b.lin.x2, b.lin.y2}));
        ExpectSameAttr(a.txt.att, b.txt.att, dimBitsInLine);
        ExpectSameText(a.txt, b.txt);
        break;
    }
    case 9: {
        const TJwwEntSld2 &a = x.EntSld2[no], &b = y.EntSld2[no];
        ExpectSameAttr(a.att, b.att, noLtp);
        ExpectSameSolidColour(a, b);
        EXPECT_EQ((std::vector<double>{a.x1, a.y1, a.x2, a.y2}), (std::vector<double>{b.x1, b.y1, b.x2, b.y2}));
        break;
    }
    case 10: {
        const TJwwEntSld3 &a = x.EntSld3[no], &b = y.EntSld3[no];
        ExpectSameAttr(a.att, b.att, colOnly);
        ExpectSameSolidColour(a, b);
        EXPECT_EQ((std::vector<double>{a.x1, a.y1, a.x2, a.y2, a.x3, a.y3}),
                  (std::vector<double>{b.x1, b.y1, b.x2, b.y2, b.x3, b.y3}));
        break;
    }
    case 11: {
        const TJwwEntSld4 &a = x.EntSld4[no], &b = y.EntSld4[no];
        ExpectSameAttr(a.att, b.att, colOnly);
        ExpectSameSolidColour(a, b);
        EXPECT_EQ((std::vector<double>{a.x1, a.y1, a.x2, a.y2, a.x3, a.y3, a.x4, a.y4}),
                  (std::vector<double>{b.x1, b.y1, b.x2, b.y2, b.x3, b.y3, b.x4, b.y4}));
        break;
    }
    case 12:
    case 13: {
        const TJwwEntSldC &a = yn == 12 ? x.EntSldC[no] : x.EntSldE[no];
        const TJwwEntSldC &b = yn == 12 ? y.EntSldC[no] : y.EntSldE[no];
        // The kinds 12 and 13 share a record type but not what is written for them: only for 13 is
        // the width compared too.
        ExpectSameAttr(a.att, b.att, yn == 13 ? noLtp : colOnly);
        ExpectSameSolidColour(a, b);
        EXPECT_EQ((std::vector<double>{a.cx, a.cy, a.cr, a.he, a.ka, a.sa, a.da}),
                  (std::vector<double>{b.cx, b.cy, b.cr, b.he, b.ka, b.sa, b.da}));
        EXPECT_EQ(a.fl, b.fl);
        break;
    }
    case 14:
    case 15: {
        const TJwwEntSldD &a = yn == 14 ? x.EntSldO[no] : x.EntSldG[no];
        const TJwwEntSldD &b = yn == 14 ? y.EntSldO[no] : y.EntSldG[no];
        ExpectSameAttr(a.att, b.att, colOnly);
        ExpectSameSolidColour(a, b);
        EXPECT_EQ((std::vector<double>{a.cx, a.cy, a.cr, a.he, a.ka, a.sa, a.da, a.ri}),
                  (std::vector<double>{b.cx, b.cy, b.cr, b.he, b.ka, b.sa, b.da, b.ri}));
        break;
    }
    default:
        // Kind 8 and any unknown number end here, so an entity this function cannot compare fails
        // the test and does not slip through.
        ADD_FAILURE() << "unexpected kind " << yn;
    }
}

TEST(RoundTrip, DrawingBuiltByProgramIsWrittenAndReadBackAsTheSameEntities) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TJGdata built;
        built.MojiCode = true;        // UTF-8, so that every text survives
        built.WidF = true;            // the host handed widths over: they are written
        TDrawingMaker maker(seed);
        for (int i = 0; i < 2500; ++i) {
            if (maker.Chance(40)) maker.SetSomeAttributes(built);
            maker.AddEntity(built);
        }
        // Some of the 2500 calls are refused, for instance those with a null text direction. The
        // limit makes sure that the drawing is still large.
        ASSERT_GT(built.EntN, 2000);
        // A kind that never turned up would pass the comparison untested. The list holds every
        // kind the appenders produce, a triangle coming from either A_Solid3 or A_Solid4.
        for (int yn : {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15}) {
            bool found = false;
            for (int i = 0; i < built.EntN && !found; ++i) found = built.EntNo[i].yn == yn;
            EXPECT_TRUE(found) << "no entity of kind " << yn;
        }

        built.S_Init();
        // Has to come between S_Init and the save. The equal counts further down show that after
        // this call the whole drawing is written.
        built.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
        // Made anew for each seed, and it has to outlive the reading below.
        testutil::TempDir dir;
        const UnicodeString file = dir.File("JWC_TEMP.TXT");
        built.SaveTempFile(file);
        ASSERT_TRUE(std::filesystem::exists(dir / "JWC_TEMP.TXT"));

        // A fresh store, so whatever it holds afterwards comes from the file and not from the
        // drawing in memory.
        TJGdata back;
        back.OpenTempFile(file);
        EXPECT_TRUE(back.MojiCode);
        ASSERT_EQ(back.EntN, built.EntN);
        // Both checks must stop the test on failure, because the loop uses the indexes of the
        // built drawing in the lists of the one read back.
        ASSERT_EQ(Order(back), Order(built));
        for (int i = 0; i < built.EntN; ++i) {
            SCOPED_TRACE(testing::Message() << "entity " << i << ", kind " << built.EntNo[i].yn);
            ExpectSameEntity(built, back, built.EntNo[i].yn, built.EntNo[i].no);
            // Leaves the whole test, including the seeds not yet tried, since HasFailure stays
            // true once an expectation has failed.
            if (HasFailure()) return;  // one entity's story is enough
        }
    }
}

}  // namespace
