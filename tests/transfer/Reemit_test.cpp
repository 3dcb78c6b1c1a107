// Re-emission: every stored entity written back with the attribute lines it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <random>
#include <vector>

#include "tests/TestUtil.h"
#include "transfer/JwwGaibu.h"

using testutil::Lines;
using testutil::LinesOf;
using testutil::U;

namespace {

// Attr comes before wid in the parameters but after it in the record, so the braces swap the last
// two. Att(0, 3, 2, 1, 1) is group 0, layer 3, colour 2, line type 1, width 0 and bits 1.
TJwwEntAttr Att(int lgrp, int lay, int col, int ltp = 1, int attr = 0, int wid = 0) {
    return {0, lgrp, lay, col, ltp, wid, attr};
}

// Stores entities the way the reader does: EntNo entry, then the record.
struct Store {
    TJGdata jg;
    // Answers "go on" to each abort question, so a run reaches its end unless a test installs its
    // own callback.
    Store() { jg.abort = [] { return false; }; }

    TJwwEntLine& Line(TJwwEntAttr a, double x1, double y1, double x2, double y2, int crv = 0) {
        // The entry is made before the append, while EntLineN is still the index the new record
        // gets. The other builders keep the same order, each with its own kind number.
        jg.SetEntNo(1, jg.EntLineN);
        TJwwEntLine& e = jg.EntLine.Append(jg.EntLineN);
        e = {a, crv, x1, y1, x2, y2};
        return e;
    }
    TJwwEntCircle& Circle(TJwwEntAttr a, double cx, double cy, double r) {
        jg.SetEntNo(2, jg.EntCircN);
        TJwwEntCircle& e = jg.EntCirc.Append(jg.EntCircN);
        e = {a, cx, cy, r};
        return e;
    }
    TJwwEntArc& Arc(TJwwEntAttr a, double cx, double cy, double r, double he) {
        jg.SetEntNo(3, jg.EntArcN);
        TJwwEntArc& e = jg.EntArc.Append(jg.EntArcN);
        e = {a, cx, cy, r, 0, 90, he, 0};
        return e;
    }
    TJwwEntText& Text(TJwwEntAttr a, int cn, UnicodeString st, double mw = 3, double mh = 3) {
        jg.SetEntNo(4, jg.EntTextN);
        TJwwEntText& e = jg.EntText.Append(jg.EntTextN);
        e.att = a;
        e.cn = cn;
        e.mw = mw;
        e.mh = mh;
        e.x1 = 1; e.y1 = 2; e.x2 = 10; e.y2 = 0;
        e.fo = u"F";
        e.st = std::move(st);
        return e;
    }
    TJwwEntPnt& Point(TJwwEntAttr a, double x, double y) {
        jg.SetEntNo(5, jg.EntPntN);
        TJwwEntPnt& e = jg.EntPnt.Append(jg.EntPntN);
        e = {a, x, y};
        return e;
    }
    TJwwEntDim& Dim(TJwwEntAttr a, TJwwEntAttr lineAtt, UnicodeString st) {
        jg.SetEntNo(7, jg.EntDimN);
        TJwwEntDim& e = jg.EntDim.Append(jg.EntDimN);
        e.att = a;
        // The line runs from 0,0 to 30,40 and so is 50 long, which is the number a dimension with
        // empty text is expected to show.
        e.lin = {lineAtt, 0, 0, 0, 30, 40};
        e.txt.att = a;
        e.txt.no = 2;
        e.txt.cn = 2;
        e.txt.x1 = 10; e.txt.y1 = 5; e.txt.x2 = 1; e.txt.y2 = 0;
        e.txt.fo = u"F";
        e.txt.st = std::move(st);
        return e;
    }
    void Block() {
        jg.SetEntNo(8, jg.EntBlkN);
        jg.EntBlk.Append(jg.EntBlkN).nam = u"B";
    }
    TJwwEntSld2& Solid2(TJwwEntAttr a, int color) {
        jg.SetEntNo(9, jg.EntSld2N);
        TJwwEntSld2& e = jg.EntSld2.Append(jg.EntSld2N);
        e = {a, color, 0, 0, 1, 1};
        return e;
    }
    TJwwEntSld3& Solid3(TJwwEntAttr a, int color) {
        jg.SetEntNo(10, jg.EntSld3N);
        TJwwEntSld3& e = jg.EntSld3.Append(jg.EntSld3N);
        e = {a, color, 0, 0, 1, 0, 0, 1};
        return e;
    }

    // An argument of -1 keeps the entity's own value. The tests use a1 as layer group, a2 as
    // layer, a3 as colour, a6 and a7 for text, and a8 as the value that goes with colour 10. Tests
    // that run one store twice call StopJwwGaibu in between, so that the second run writes its
    // attribute lines afresh.
    Lines All(int a1 = -1, int a2 = -1, int a3 = -1, int a4 = -1, int a5 = -1, int a6 = -1,
              int a7 = -1, int a8 = 0) {
        jg.S_Init();
        jg.SendMem(u"hd");
        jg.S_EntAll(a1, a2, a3, a4, a5, a6, a7, a8);
        return LinesOf(jg);
    }
    // Same frame as All, but through the curve-keeping S_EntAllp, with only the first three
    // overrides open to the caller.
    Lines AllP(int a1 = -1, int a2 = -1, int a3 = -1) {
        jg.S_Init();
        jg.SendMem(u"hd");
        jg.S_EntAllp(a1, a2, a3, -1, -1, -1, -1, 0);
        return LinesOf(jg);
    }
};

TEST(Reemit, WorkedExample) {
    Store s;
    s.jg.CurLGrp = 0;
    s.jg.CurLay = 2;
    s.Line(Att(0, 2, 5), 0, 0, 100, 0);
    s.Circle(Att(0, 2, 5), 50, 50, 25);
    s.Line(Att(0, 3, 2, 1, 1), 0, 0, 0, 50);
    // An attribute line appears only when its value changes: the circle shares everything with the
    // first line and gets none, and the second line repeats neither lg0 nor lt1. At the end group
    // 0 is still in force, so only ly2 is needed to return to the current layer.
    EXPECT_EQ(s.All(), (Lines{u"hd", u"lg0", u"ly2", u"lc5", u"lt1", u"0 0 100 0", u"ci 50 50 25",
                              u"ly3", u"lc2", u"z1", u"0 0 0 50", u"ly2"}));
}

TEST(Reemit, EmptyStoreRestoresLayerAndBzComesFirst) {
    Store s;
    s.jg.CurLGrp = 4;
    s.jg.CurLay = 11;
    // Layers are written as one hexadecimal digit, so 11 becomes B. The two lines come even though
    // nothing is stored.
    EXPECT_EQ(s.All(), (Lines{u"hd", u"lg4", u"lyB"}));
    s.jg.StopJwwGaibu();
    s.jg.Zusun = true;
    EXPECT_EQ(s.All(), (Lines{u"hd", u"bz", u"lg4", u"lyB"}));
}

TEST(Reemit, BlocksAndUnknownKindsWriteNothing) {
    Store s;
    s.Line(Att(0, 0, 1), 0, 0, 1, 0);
    s.Block();
    // Kinds 0 and 16 have no record behind them. They must be passed over without touching the
    // attributes in force, or the second line would get attribute lines again.
    s.jg.SetEntNo(0, 0);
    s.jg.SetEntNo(16, 0);
    s.Line(Att(0, 0, 1), 0, 0, 2, 0);   // same attributes: no attribute line at all
    EXPECT_EQ(s.All(), (Lines{u"hd", u"lg0", u"ly0", u"lc1", u"lt1", u"0 0 1 0", u"0 0 2 0"}));
}

TEST(Reemit, LayerOverridesOutsideZeroToFifteenKeepTheEntitysOwn) {
    Store s;
    s.Line(Att(1, 2, 1), 0, 0, 1, 0);
    s.Text(Att(5, 6, 2), 1, u"t");
    // 20 lies above the range and -3 below it, so both ends are tried. The valid pair 3 and 15
    // further down replaces the layers of both entities.
    const Lines own = s.All(20, -3);
    s.jg.StopJwwGaibu();
    EXPECT_EQ(own, s.All());
    s.jg.StopJwwGaibu();
    EXPECT_EQ(s.All(3, 15), (Lines{u"hd", u"lg3", u"lyF", u"lc1", u"lt1", u"0 0 1 0", u"cn1", u"cc0",
                                   u"cn\"$F", u"ch 1 2 10 0 \"t", u"lg0", u"ly0"}));
}

TEST(Reemit, ArbitraryColourOverride) {
    Store s;
    s.Line(Att(0, 0, 3), 0, 0, 1, 0);
    s.Solid2(Att(0, 0, 3), 77);
    s.Point(Att(0, 0, 4), 1, 1);
    s.Solid3(Att(0, 0, 10), 66);
    s.Circle(Att(0, 0, 3), 0, 0, 1);
    // Colour 10 and its value are tracked together for solids: the line needs only lc10, while the
    // first solid needs lc10 255 although colour 10 is in force. The override value 255 also
    // replaces the solids' own 77 and 66, so the second solid needs no line. The point states its
    // colour through pn10 and leaves lc alone.
    EXPECT_EQ(s.All(-1, -1, 10, -1, -1, -1, -1, 255),
              (Lines{u"hd", u"lg0", u"ly0", u"lc10", u"lt1", u"0 0 1 0", u"lc10 255", u"sl 0 0 1 1",
                     u"pn10", u"pt 1 1", u"sl 0 0 1 0 0 1", u"ci 0 0 1"}));   // colour 10 already in force
}

TEST(Reemit, SolidOfColourTenUsesItsOwnValue) {
    Store s;
    s.Solid2(Att(0, 0, 10), 65280);
    s.Solid2(Att(0, 0, 10), 65280);
    s.Solid2(Att(0, 0, 4), 65280);     // value ignored for other colours
    EXPECT_EQ(s.All(), (Lines{u"hd", u"lg0", u"ly0", u"lc10 65280", u"sl 0 0 1 1", u"sl 0 0 1 1",
                              u"lc4", u"sl 0 0 1 1"}));
}

TEST(Reemit, TextColourOverrideWritesTypeZeroWithTheStoredSize) {
    Store s;
    s.Text(Att(0, 0, 2), 3, u"a", 3, 3);
    s.Text(Att(0, 0, 5), 3, u"b", 3, 3);
    s.Text(Att(0, 0, 5), 0, u"c", 2.5, 3);
    s.Text(Att(0, 0, 5), 3, u"   ");    // blank: its attribute lines stay, its line does not
    const Lines out = s.All(-1, -1, -1, -1, -1, 4, 7);
    // With a text colour override, type 3 turns into cn0 with width, height and colour 4. The
    // second text differs from the first only in its own colour, which is overridden, so it adds
    // just its ch line. The third changes the width to 2.5, and the blank one changes it back to
    // 3, hence the last cn0.
    EXPECT_EQ(out, (Lines{u"hd", u"lg0", u"ly0", u"cn0 3 3 0 4", u"cc7", u"cn\"$F", u"ch 1 2 10 0 \"a",
                          u"ch 1 2 10 0 \"b", u"cn0 2.5 3 0 4", u"ch 1 2 10 0 \"c", u"cn0 3 3 0 4"}));
}

TEST(Reemit, DimensionTakesLayerFromItselfColourFromItsLineTextTypeFromItsText) {
    Store s;
    s.jg.WidF = true;
    // Each part gets different values so that a mix-up shows: group 7 and layer 7 of the line part
    // and colour 9, type 9 and width 9 of the dimension must not appear in the output.
    TJwwEntDim& d = s.Dim(Att(2, 3, 9, 9, 0, 9), Att(7, 7, 6, 2, 0, 4), u"");
    d.txt.cc = 4;
    d.txt.cn = 0;
    d.txt.mw = 2;
    d.txt.mh = 2.5;
    d.txt.att.Col = 8;
    EXPECT_EQ(s.All(), (Lines{u"hd", u"lg2", u"ly3", u"lc6", u"lt2", u"lw4", u"cn0 2 2.5 0 8", u"cc4",
                              u"cn\"$F", u"msg", u"0 0 30 40", u"cs 10 5 1 0 \"50", u"lg0", u"ly0"}));
}

// Broke: the reader gives bits that stand before "msg" to the line part, and only the
// dimension's own bits were written, so a read-and-write lost them.
TEST(Reemit, DimensionWritesTheBitsOfBothParts) {
    Store s;
    s.Dim(Att(0, 0, 1, 1, 4), Att(0, 0, 1, 1, 1), u"x");
    const Lines out = s.All();
    // Bit value 1 is written as z1 and 4 as z3, here one from each part, and both must stand
    // before msg. No layer lines follow, because group 0 and layer 0 are already the current ones,
    // so the last five lines are the whole dimension.
    EXPECT_EQ(Lines(out.end() - 5, out.end()),
              (Lines{u"z1", u"z3", u"msg", u"0 0 30 40", u"cs 10 5 1 0 \"x"}));
}

// Broke: a degenerate entity's "z" lines stayed in the buffer and marked the next entity.
TEST(Reemit, BitsOfAnEntityThatIsNotWrittenAreTakenBack) {
    Store s;
    s.Circle(Att(0, 0, 1, 1, 3), 0, 0, 0);          // zero radius, bits z1 z2
    s.Circle(Att(0, 0, 2, 1, 0), 0, 0, 5);
    s.Line(Att(0, 0, 2, 1, 16), 1, 1, 1, 1);        // zero length, z5
    s.Text(Att(0, 0, 2, 1, 4), 1, u" ");            // blank text, z3
    s.Line(Att(0, 0, 2, 1, 8), 0, 0, 1, 1);
    // Only the bits are taken back. Colour, line type and text lines of the unwritten entities
    // stay, as lc1 and cn1 show, since later entities rely on them being in force. Of all the z
    // lines only z4 is left, from the one line that has a length.
    EXPECT_EQ(s.All(), (Lines{u"hd", u"lg0", u"ly0", u"lc1", u"lt1", u"lc2", u"ci 0 0 5", u"cn1",
                              u"cc0", u"cn\"$F", u"z4", u"0 0 1 1"}));
}

TEST(Reemit, AbortEmptiesTheBufferButLayerLinesFollow) {
    Store s;
    s.jg.CurLGrp = 1;
    s.jg.CurLay = 1;
    // The end point i + 1 keeps each line longer than zero, so all 250 would be written in a full
    // run.
    for (int i = 0; i < 250; ++i) s.Line(Att(1, 2, 1), 0, 0, i + 1, 0);
    int asked = 0;
    s.jg.abort = [&] { return ++asked == 3; };      // at entity 200
    EXPECT_EQ(s.All(), (Lines{u"ly1"}));            // lg1 was written before the abort, ly2 differs
    EXPECT_EQ(asked, 3);

    s.jg.StopJwwGaibu();
    s.jg.abort = [] { return true; };                // held from the start
    // Nothing was sent before this abort, so no layer is in force yet and both closing lines are
    // written.
    EXPECT_EQ(s.All(), (Lines{u"lg1", u"ly1"}));
    s.jg.StopJwwGaibu();
    EXPECT_EQ(s.AllP(), (Lines{u"lg1", u"ly1"}));

    s.jg.StopJwwGaibu();
    s.jg.abort = nullptr;                            // no question: never aborts
    // The sum is hd, the four lines lg1, ly2, lc1 and lt1, the 250 entities, and the closing ly1.
    EXPECT_EQ(s.All().size(), 1u + 4 + 250 + 1);
}

TEST(Reemit, CurvesAreWrittenAsBlocksAfterTheOtherEntities) {
    Store s;
    s.Line(Att(0, 0, 1), 0, 0, 1, 0, 1);
    s.Circle(Att(0, 0, 1), 0, 0, 1);
    s.Line(Att(0, 0, 1, 1, 2), 1, 0, 2, 0, 1);
    s.Line(Att(0, 0, 1), 5, 5, 6, 6, 3);
    s.Line(Att(0, 0, 1), 9, 9, 8, 8);               // no curve
    s.Line(Att(0, 0, 1), 6, 6, 7, 7, 3);
    s.Line(Att(0, 0, 3), 2, 0, 3, 0, 1);            // different colour inside the block
    // Blocks come in order of curve number, and each gathers its lines from anywhere in the
    // drawing: curve 1 includes the very last entity. Attribute changes for a block's first line
    // go before pl, later ones inside the block, and bits directly before their line.
    EXPECT_EQ(s.AllP(), (Lines{u"hd", u"lg0", u"ly0", u"lc1", u"lt1", u"ci 0 0 1", u"9 9 8 8",
                               u"pl", u"0 0 1 0", u"z2", u"1 0 2 0", u"lc3", u"2 0 3 0", u"#",
                               u"lc1", u"pl", u"5 5 6 6", u"6 6 7 7", u"#"}));
}

TEST(Reemit, CurveOfDegenerateLinesStillBracketsAndKeepsBitsOut) {
    Store s;
    s.Line(Att(0, 0, 1, 1, 1), 0, 0, 0, 0, 2);
    s.Line(Att(0, 0, 1, 1, 1), 1, 1, 1, 1, 2);
    s.Line(Att(0, 0, 1), 0, 0, 1, 1, 4);
    // Curve 2 consists of two zero-length lines, so its z1 lines vanish but pl and # remain as a
    // pair.
    EXPECT_EQ(s.AllP(), (Lines{u"hd", u"lg0", u"ly0", u"lc1", u"lt1", u"pl", u"#", u"pl", u"0 0 1 1", u"#"}));
}

TEST(Reemit, CurveKeepingWithoutCurvesWritesWhatTheFileOrderWrites) {
    Store s;
    s.jg.WidF = true;
    s.Line(Att(0, 0, 1), 0, 0, 1, 0);
    s.Text(Att(1, 2, 3), 4, U("文字"));
    s.Point(Att(1, 2, 6, 1, 0, 3), 0, 0);
    s.Dim(Att(3, 3, 1), Att(3, 3, 2), u"d");
    s.Solid3(Att(0, 0, 10), 5);
    s.Line(Att(0, 1, 2, 3, 1, 2), 0, 0, 1, 0);
    // Group, layer and colour all change from each circle to the next, so a difference in the
    // order of entities or in the attributes in force would show up at once.
    for (int i = 0; i < 300; ++i) s.Circle(Att(i % 16, i % 7, i % 9 + 1), i, 0, 1);
    const Lines all = s.All();
    s.jg.StopJwwGaibu();
    EXPECT_EQ(s.AllP(), all);
}

// The curve-keeping order as a plain scan: for each curve number in turn, every position of
// the drawing is looked at, and a curve line's block stays open while the entry behind the
// next line of the same curve is one of its lines. Lines and circles only, no overrides.
Lines CurvesByScanning(TJGdata& jg) {
    jg.S_Init();
    jg.SendMem(u"hd");
    // Number of the curve whose block is open, 0 when none is.
    int crv = 0;
    auto bitsThen = [&](int bits, auto write) {   // bits of an entity not written are taken back
        const int before = jg.t_MemN;
        jg.S_Attr(bits);
        const int after = jg.t_MemN;
        write();
        // An unchanged count means write() added nothing, as for a circle of radius 0, so the
        // buffer is cut back to where the bits began. The attribute lines were sent earlier and
        // survive the cut.
        if (jg.t_MemN == after) jg.t_Mem.Truncate(before);
    };
    // pos is not necessarily the line's own position: the entry at pos + 1 decides whether the
    // block stays open after this line.
    auto emitLine = [&](int pos, int no) {
        const TJwwEntLine& r = jg.EntLine[no];
        jg.S_LGrp(r.att.LGrp); jg.S_Lay(r.att.Lay); jg.S_Col(r.att.Col, 0); jg.S_Ltp(r.att.Ltp, 0);
        jg.S_Wid(r.att.Wid);
        if (r.CrvNo > 0 && r.CrvNo != crv) { jg.S_PLineStart(); crv = r.CrvNo; }
        bitsThen(r.att.Attr, [&] { jg.S_Line(r.x1, r.y1, r.x2, r.y2); });
        const bool continues = pos + 1 <= jg.EntN - 1 && jg.EntNo[pos + 1].yn == 1 && crv > 0 &&
                               jg.EntLine[jg.EntNo[pos + 1].no].CrvNo == crv;
        // Resetting crv makes the next curve line open a new block. A line without a curve arrives
        // with crv at 0 and so writes no #.
        if (!continues) { if (crv > 0) jg.S_PLineEnd(); crv = 0; }
    };
    int n = 0;
    for (int i = 0; i < jg.EntN; ++i) {
        const TJwwEntNo& e = jg.EntNo[i];
        if (e.yn == 2) {
            const TJwwEntCircle& r = jg.EntCirc[e.no];
            jg.S_LGrp(r.att.LGrp); jg.S_Lay(r.att.Lay); jg.S_Col(r.att.Col, 0); jg.S_Ltp(r.att.Ltp, 0);
            jg.S_Wid(r.att.Wid);
            bitsThen(r.att.Attr, [&] { jg.S_Circle(r.cx, r.cy, r.cr); });
        } else if (jg.EntLine[e.no].CrvNo <= 0) {
            emitLine(i, e.no);
        } else {
            // The highest curve number is the bound of the second pass; numbers without lines
            // simply match nothing there.
            n = std::max(n, jg.EntLine[e.no].CrvNo);
        }
    }
    for (int j = 1; j <= n; ++j) {
        crv = 0;
        for (int p = 0; p < jg.EntN; ++p) {
            if (jg.EntNo[p].yn != 1 || jg.EntLine[jg.EntNo[p].no].CrvNo != j) continue;
            int q = p + 1;
            while (q < jg.EntN && (jg.EntNo[q].yn != 1 || jg.EntLine[jg.EntNo[q].no].CrvNo != j)) ++q;
            // Passing q - 1 makes emitLine look at the curve's next line. With 7 entries and curve
            // 1 at 0, 2 and 6, the calls pass 1, 5 and then 8; 8 + 1 is past the last index 6, so
            // the block is closed.
            emitLine(q < jg.EntN ? q - 1 : jg.EntN + 1, jg.EntNo[p].no);
        }
    }
    jg.S_LGrp(jg.CurLGrp);
    jg.S_Lay(jg.CurLay);
    return LinesOf(jg);
}

TEST(Reemit, CurvesGatheredInOnePassWriteWhatAScanPerCurveWrites) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        Store s;
        s.jg.WidF = seed % 2 == 0;
        s.jg.CurLay = pick(0, 3);
        // Up to 200000 numbers for at most 400 entities leaves nearly all of them empty, while a
        // spread of 6 makes curves with many interleaved lines.
        const int spread = seed % 3 == 0 ? 200000 : 6;     // sparse curve numbers now and then
        const bool inFileOrder = seed % 4 == 1;             // as the host numbers them: already grouped
        int curve = 0;
        const int n = pick(0, 400);
        for (int i = 0; i < n; ++i) {
            const TJwwEntAttr a = Att(pick(0, 1), pick(0, 3), pick(1, 3), 1, pick(0, 4) == 0 ? pick(1, 31) : 0, pick(0, 1));
            if (pick(0, 5) == 0) {
                // Radius 0, like the zero-length lines below, produces entities that are not
                // written, so taking back their bits is covered too.
                s.Circle(a, i, 0, pick(0, 3));
            } else {
                const double x = pick(0, 9);
                if (inFileOrder && pick(0, 3) == 0) ++curve;
                // About a third of the lines get no curve, even between lines of one curve. The
                // random choice also yields -1 and 0, which count as no curve.
                const int crv = pick(0, 2) == 0 ? 0 : inFileOrder ? curve : pick(-1, spread);
                s.Line(a, x, 0, pick(0, 4) == 0 ? x : x + 1, 0, crv);
            }
        }
        TJGdata& jg = s.jg;
        const Lines scanned = CurvesByScanning(jg);
        jg.StopJwwGaibu();
        EXPECT_EQ(s.AllP(), scanned);
    }
}

TEST(Reemit, AbortIsAskedOncePerCurveInTheSecondPass) {
    Store s;
    for (int c = 1; c <= 5; ++c)
        for (int k = 0; k < 3; ++k) s.Line(Att(0, 0, 1), k, c, k + 1, c, c * 2);   // curves 2, 4 ... 10
    // Fifteen lines are few enough for a single question in the first pass. The next three belong
    // to curves 2, 4 and 6, and the last of them aborts.
    int asked = 0;
    s.jg.abort = [&] { return ++asked == 4; };     // first pass once, then the third curve
    EXPECT_EQ(s.AllP(), (Lines{}));                // lg and ly were written before: nothing left
    EXPECT_EQ(asked, 4);
}

}  // namespace
