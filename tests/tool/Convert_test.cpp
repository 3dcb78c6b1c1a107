// The layer-to-colour conversion: which kinds change with which options, the text rule,
// dimensions, solids of the arbitrary colour, and the output written for the host.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/FakeView.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::WriteBytes;

namespace {

// One entity of every kind on layer group 2, layer A, colour 3 (text type colours from hcc).
const std::string AllKinds =
    "hq\r\nhcc 1 2 3 4 5 6 7 8 9 1\r\nlg2\r\nlyA\r\nlc3\r\nlt1\r\n#\r\n"
    "0 0 10 0\r\n"                       // line
    "ci 0 0 5\r\n"                       // circle
    "ci 0 0 5 0 90 1 0\r\n"              // arc
    "pn3\r\npt 1 1\r\n"                  // point
    "pt 2 2 1 0 1\r\n"                   // marker
    "cn0 2 2 0 3\r\nch 0 0 1 0 \"free\r\n"   // free-size text, colour 3
    "msg\r\n0 0 10 0\r\ncs 5 1 1 0 \"10\r\n" // dimension
    "lc3\r\nsl 0 0 10 0 10 10\r\n"       // three-point solid, colour 3
    "lc10 255\r\nsl 0 0 10 0 10 10 0 10\r\n"   // four-point solid, arbitrary colour
    "BL 0 0 door\r\n";                   // block reference

struct Colours {
    int line, circ, arc, pnt, mark, text, dimLine, dimText, solid, arbitrary;
};

Colours Read(const TJGdata& jg) {
    return {jg.EntLine[0].att.Col, jg.EntCirc[0].att.Col, jg.EntArc[0].att.Col,
            jg.EntPnt[0].att.Col,  jg.EntMark[0].att.Col, jg.EntText[0].att.Col,
            jg.EntDim[0].lin.att.Col, jg.EntDim[0].txt.att.Col,
            jg.EntSld3[0].att.Col, jg.EntSld4[0].att.Col};
}

// Starts the form on a transfer file, with value v for layer group g, layer l of table 1.
void Start(Harness& h, const std::string& temp, int g, int l, const char16_t* v) {
    WriteBytes(h.Temp(), temp);
    h.form.FormShow();
    h.form.CellEdited(l + 1, g + 1, v);
    h.form.StoreTab(1);
}

}  // namespace

TEST(Convert, EachKindChangesOnlyWithItsOption) {
    struct Case {
        const char* label;
        const char* options;   // check boxes 1-5
        Colours expected;
    };
    const Case cases[] = {
        //                                   line circ arc pnt mark text dimL dimT sld arb
        {"no option",           "00000", {5, 5, 5, 3, 3, 3, 3, 3, 3, 10}},
        {"points and markers",  "10000", {5, 5, 5, 5, 5, 3, 3, 3, 3, 10}},
        {"texts",               "01000", {5, 5, 5, 3, 3, 5, 3, 3, 3, 10}},
        {"dimensions",          "00100", {5, 5, 5, 3, 3, 3, 5, 5, 3, 10}},
        {"solids",              "00010", {5, 5, 5, 3, 3, 3, 3, 3, 5, 10}},
        {"solids + arbitrary",  "00011", {5, 5, 5, 3, 3, 3, 3, 3, 5, 5}},
        {"arbitrary alone",     "00001", {5, 5, 5, 3, 3, 3, 3, 3, 3, 10}},
        {"all",                 "11111", {5, 5, 5, 5, 5, 5, 5, 5, 5, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        Start(h, AllKinds, 2, 10, u"5");
        for (int n = 1; n <= 5; ++n) h.form.SetOption(n, c.options[n - 1] == '1');
        ASSERT_TRUE(h.form.RunGaibuProc());

        const TJGdata& jg = *h.form.JG;
        Colours got = Read(jg);
        const int* e = &c.expected.line;
        const int* g = &got.line;
        for (int k = 0; k < 10; ++k) EXPECT_EQ(g[k], e[k]) << "field " << k;
        EXPECT_EQ(jg.EntSld4[0].Color, 255);   // the RGB value is never touched
        EXPECT_EQ(jg.EntBlk[0].att.Col, 10);   // blocks are never converted
        EXPECT_EQ(ReadBytes(h.Temp()).find("BL"), std::string::npos);
    }
}

TEST(Convert, ZeroKeepsTheColourAndOtherCellsDoNotApply) {
    Harness h;
    Start(h, AllKinds, 2, 9, u"5");   // a neighbouring cell: layer 9, not A
    for (int n = 1; n <= 5; ++n) h.form.SetOption(n, true);
    h.form.RunGaibuProc();
    Colours got = Read(*h.form.JG);
    EXPECT_EQ(got.line, 3);
    EXPECT_EQ(got.text, 3);
    EXPECT_EQ(got.arbitrary, 10);
    for (TEntKind k : AllEntKinds) EXPECT_EQ(h.form.Outcome.Recoloured[k], 0) << k;
}

TEST(Convert, TextOfATypeKeepsItOnlyForItsOwnColour) {
    struct Case {
        const char* label;
        const char* typeLine;   // the text-type line before the text
        const char16_t* value;
        int type, colour;
        double width;
    };
    const Case cases[] = {
        {"type colour",       "cn3",          u"4", 3, 4, 3},
        {"other colour",      "cn3",          u"6", 0, 6, 3},   // free size, keeps its size
        {"free size",         "cn0 2.5 3 0 2", u"6", 0, 6, 2.5},
        {"value 0",           "cn3",          u"0", 3, 4, 3},
        {"value out of rule", "cn3",          u"50", 3, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        // text type 3 is 3 wide, 3.5 high, spacing 0.5, colour 4
        Start(h,
              std::string("hq\r\nhcw 1 2 3 4 5 6 7 8 9 10\r\nhch 1 2 3.5 4 5 6 7 8 9 10\r\n"
                          "hcd 0 0 0.5 0 0 0 0 0 0 0\r\nhcc 1 2 4 4 5 6 7 8 9 1\r\n"
                          "lg1\r\nly1\r\n") +
                  c.typeLine + "\r\nch 0 0 1 0 \"abc\r\n",
              1, 1, c.value);
        h.form.SetOption(2, true);
        h.form.RunGaibuProc();
        const TJwwEntText& t = h.form.JG->EntText[0];
        EXPECT_EQ(t.cn, c.type);
        EXPECT_EQ(t.att.Col, c.colour);
        EXPECT_EQ(t.mw, c.width);
    }
}

TEST(Convert, DimensionPartsTakeTheColourOfTheirOwnLayers) {
    Harness h;
    Start(h, "hq\r\nhcc 1 1 1 1 1 1 1 1 1 1\r\nlg1\r\nly1\r\nmsg\r\n0 0 10 0\r\nly2\r\n"
             "cs 5 1 1 0 \"10\r\n",
          1, 1, u"5");
    h.form.CellEdited(3, 2, u"7");
    h.form.StoreTab(1);
    h.form.SetOption(3, true);
    h.form.RunGaibuProc();
    const TJwwEntDim& d = h.form.JG->EntDim[0];
    EXPECT_EQ(d.lin.att.Col, 5);
    EXPECT_EQ(d.txt.att.Col, 7);
    EXPECT_EQ(d.txt.cn, 0);          // type 1 has colour 1: the text becomes free size
    EXPECT_EQ(h.form.Outcome.Recoloured[KindDim], 1);
}

TEST(Convert, SxfColourIsWrittenAsItsNumber) {
    Harness h;
    Start(h, "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n0 0 10 0\r\n", 0, 0, u"356");
    h.form.Button1Click();
    EXPECT_EQ(ReadBytes(h.Temp()), "hd\r\nlg0\r\nly0\r\nlc356\r\nlt1\r\n0 0 10 0\r\n");
}

// Written with the plain re-emission, the lines of a curve came back as loose lines and the
// host lost the curve.
TEST(Convert, CurvesComeBackAsCurves) {
    Harness h;
    Start(h,
          "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n#\r\n"
          "pl\r\n0 0 10 0\r\n10 0 10 10\r\n#\r\nci 5 5 2\r\n",
          0, 0, u"3");
    h.form.Button1Click();
    EXPECT_EQ(ReadBytes(h.Temp()),
              "hd\r\nlg0\r\nly0\r\nlc3\r\nlt1\r\nci 5 5 2\r\npl\r\n0 0 10 0\r\n10 0 10 10\r\n#\r\n");
}

TEST(Convert, CountsRecolouredEntitiesByKind) {
    Harness h;
    Start(h, AllKinds, 2, 10, u"5");
    for (int n = 1; n <= 5; ++n) h.form.SetOption(n, true);
    h.form.RunGaibuProc();
    TKindCounts expected;
    for (TEntKind k : {KindLine, KindCircle, KindArc, KindText, KindPoint, KindMark, KindDim,
                       KindSolid3, KindSolid4})
        expected[k] = 1;
    for (TEntKind k : AllEntKinds) EXPECT_EQ(h.form.Outcome.Recoloured[k], expected[k]) << k;
}

