// The preview's display list: geometry on paper, colour slots and palettes, culling.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/FakeView.h"
#include "tool/preview/Preview.h"

using testutil::U;

namespace {

// The header of a drawing (UTF-8 with its mark) whose layer groups all have scale 1, then the
// lines given.
std::string Drawing(const std::string& body, const std::string& scales = "1 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1") {
    // The escape \xBF ends at the h because h is no hex digit; text starting with 0-9 or a-f there
    // would be swallowed into it. The body starts on layer group 0, layer 0, with colour 1 and
    // line type 1 until it sets others itself.
    return "\xEF\xBB\xBFhq\r\nhs " + scales + "\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n" + body;
}

// The parsed drawing is a local and is gone when this returns, so the tests work from what the
// list itself holds.
TDisplayList Build(const std::string& bytes) {
    TJGdata jg;
    jg.ReadTempBytes(bytes);
    return TDisplayList::Build(jg);
}

// Corners on paper with y upwards: x1, y1 is the bottom left and x2, y2 the top right.
struct TBox { double x1, y1, x2, y2; };

// A primitive's box is stored as left, bottom, right, top. The tolerance is wider than the one for
// points; a test that needs the box to hold its points compares them directly instead.
void ExpectBox(const TPrim& p, TBox b, double tol = 1e-4) {
    EXPECT_NEAR(p.box[0], b.x1, tol);
    EXPECT_NEAR(p.box[1], b.y1, tol);
    EXPECT_NEAR(p.box[2], b.x2, tol);
    EXPECT_NEAR(p.box[3], b.y2, tol);
}

void ExpectPoint(TPaperPoint p, double x, double y, double tol = 1e-9) {
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

}  // namespace

// The numbers after ci are centre, radius, start, end, flatness and tilt. Flatness scales the
// radius across the tilted axis: radius 10 at flatness 0.5 and tilt 90 reaches 10 up and 5
// sideways.
TEST(PreviewGeometry, ArcsFollowFlatnessTiltAndAnglesInDegrees) {
    struct Case {
        const char* line;
        double sx, sy, ex, ey;   // first and last point
        TBox box;
    };
    // Start and end count from the tilted axis, so 285 to 15 at tilt 75 runs from 360 to 90
    // degrees, that is from (10, 0) to (0, 10). An end below the start goes on through 360: 270 to
    // 0 is a quarter turn, not three quarters backwards.
    const Case cases[] = {
        {"ci 0 0 10",                     10, 0, 10, 0,      {-10, -10, 10, 10}},     // circle
        {"ci 5 5 2",                      7, 5, 7, 5,        {3, 3, 7, 7}},
        {"ci 0 0 10 0 90 1 0",            10, 0, 0, 10,      {0, 0, 10, 10}},         // quarter
        {"ci 0 0 10 270 0 1 0",           0, -10, 10, 0,     {0, -10, 10, 0}},        // end below start
        {"ci 0 0 10 90 90 1 0",           0, 10, 0, 10,      {-10, -10, 10, 10}},     // equal: whole
        {"ci 0 0 10 285 15 1 75",         10, 0, 0, 10,      {0, 0, 10, 10}},         // angles from the tilted axis
        {"ci 0 0 10 0 180 0.5 0",         10, 0, -10, 0,     {-10, 0, 10, 5}},        // flat ellipse
        {"ci 0 0 10 0 360 0.5 90",        0, 10, 0, 10,      {-5, -10, 5, 10}},       // tilted ellipse
        {"ci 0 0 10 0 360 0 0",           10, 0, 10, 0,      {-10, 0, 10, 0}},        // flatness 0: a line
        {"ci 100 0 10 0 90 2 0",          110, 0, 100, 20,   {100, 0, 110, 20}},      // flatness above 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TDisplayList list = Build(Drawing(std::string(c.line) + "\r\n"));
        ASSERT_EQ(list.prims.size(), 1u);
        const TPrim& p = list.prims[0];
        // What p.first indexes depends on the kind, so the kind must be settled before arcs is
        // read with it.
        ASSERT_EQ(p.kind, TPrimKind::Arc);
        std::vector<TPaperPoint> pts;
        FlattenArc(list.arcs[static_cast<size_t>(p.first)], 0.01, pts);
        ASSERT_GE(pts.size(), 2u);
        ExpectPoint(pts.front(), c.sx, c.sy, 1e-9);
        ExpectPoint(pts.back(), c.ex, c.ey, 1e-9);
        ExpectBox(p, c.box);
        // No tolerance here: culling goes by the box, so a point outside it could vanish while
        // still in view.
        for (const TPaperPoint& q : pts) {   // the box holds every point drawn
            EXPECT_GE(q.x, p.box[0]);
            EXPECT_LE(q.x, p.box[2]);
            EXPECT_GE(q.y, p.box[1]);
            EXPECT_LE(q.y, p.box[3]);
        }
    }
}

TEST(PreviewGeometry, FlatteningKeepsToleranceAndStaysBounded) {
    // Angles in a TPaperArc are radians, unlike the degrees in the drawing's lines; 2 pi makes
    // this a whole circle of radius 100.
    const TPaperArc circle{0, 0, 100, 1, 0, 0, 2 * std::numbers::pi};
    for (double tol : {1.0, 0.1, 0.01}) {
        SCOPED_TRACE(tol);
        std::vector<TPaperPoint> pts;
        FlattenArc(circle, tol, pts);
        for (size_t i = 1; i < pts.size(); ++i) {   // chord midpoints stay within tol of the circle
            const double mx = (pts[i - 1].x + pts[i].x) / 2, my = (pts[i - 1].y + pts[i].y) / 2;
            // A chord strays furthest from the circle at its midpoint, by r * (1 - cos(half its
            // angle)). For radius 100 and tolerance 0.01 that allows about 0.028 radians a chord,
            // some 222 chords in all. The factor 1.0001 leaves room for rounding.
            EXPECT_LE(100 - std::hypot(mx, my), tol * 1.0001);
        }
        EXPECT_LT(pts.size(), 4000u);
    }
    // Taken literally, these tolerances ask for endless chords or make the step calculation
    // meaningless, and the huge radius makes it worse. The result must still be a drawable line of
    // at least two points and at most 4096 chords.
    for (double tol : {0.0, -1.0, 1e-300, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(tol);
        std::vector<TPaperPoint> pts;
        FlattenArc({0, 0, 1e11, 1, 0, 0, 2 * std::numbers::pi}, tol, pts);
        EXPECT_GE(pts.size(), 2u);
        EXPECT_LE(pts.size(), 4097u);
    }
}

TEST(PreviewGeometry, TextsStandOnTheirBasePointAlongTheirDirection) {
    // Free size: character width 1, height 2, spacing 0; "ABCD" is 4 half-width characters,
    // 2 mm long. The origin is the box's bottom-left corner, where the text starts.
    struct Case {
        const char* cc;
        const char* dir;
        double ox, oy;   // origin
        TBox box;
    };
    // The expected origins treat cc0 to cc8 as a 3 by 3 grid: the remainder by 3 moves the base
    // point along the text by half lengths, the quotient by 3 moves it up by half heights. For cc4
    // with direction 0 1, going back 1 along (0, 1) and 1 along the text's up direction (-1, 0)
    // gives the origin (1, -1).
    const Case cases[] = {
        {"cc0", "1 0",   0, 0,    {0, 0, 2, 2}},
        {"cc1", "1 0",   -1, 0,   {-1, 0, 1, 2}},
        {"cc2", "1 0",   -2, 0,   {-2, 0, 0, 2}},
        {"cc4", "1 0",   -1, -1,  {-1, -1, 1, 1}},
        {"cc6", "1 0",   0, -2,   {0, -2, 2, 0}},
        {"cc8", "1 0",   -2, -2,  {-2, -2, 0, 0}},
        {"cc0", "0 5",   0, 0,    {-2, 0, 0, 2}},      // upwards: the text's top points left
        {"cc4", "0 1",   1, -1,   {-1, -1, 1, 1}},
        {"cc0", "-7 0",  0, 0,    {-2, -2, 0, 0}},     // upside down
        {"cc9", "1 0",   0, 0,    {0, 0, 2, 2}},       // no base point: bottom left
        {"cc0", "0 0",   0, 0,    {0, 0, 2, 2}},       // no direction: along x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.cc) + " direction " + c.dir);
        // The cn0 and cc lines only set state for the ch after them, so one primitive is expected.
        // The direction's length must not count: "0 5" and "-7 0" still give a text 2 mm long.
        const TDisplayList list =
            Build(Drawing(std::string("cn0 1 2 0 2\r\n") + c.cc + "\r\nch 0 0 " + c.dir + " \"ABCD\r\n"));
        ASSERT_EQ(list.prims.size(), 1u);
        ASSERT_EQ(list.prims[0].kind, TPrimKind::Text);
        const TPaperText& t = list.texts[0];
        EXPECT_EQ(t.text, u"ABCD");
        EXPECT_DOUBLE_EQ(t.height, 2);
        EXPECT_DOUBLE_EQ(t.length, 2);
        ExpectPoint(t.Origin(), c.ox, c.oy);
        ExpectBox(list.prims[0], c.box);
    }
}

TEST(PreviewGeometry, TextLengthCountsFullWidthCharactersAndSpacing) {
    // Type 4: width 3, spacing 0.5. "1,820" is five half-width characters: 7.5 + 4 * 0.5.
    const std::string types = "hcw 1 1 1 3 1 1 1 1 1 1\r\nhch 1 1 1 3 1 1 1 1 1 1\r\nhcd 0 0 0 0.5 0 0 0 0 0 0\r\n";
    // Layer group 0 is at 1:100 here, yet the length stays 9.5: character sizes are already paper
    // millimetres and are not divided by the scale.
    EXPECT_DOUBLE_EQ(Build(Drawing(types + "cn4\r\nch 0 0 750 0 \"1,820\r\n", "100 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1")).texts[0].length, 9.5);
    // Six bytes but two characters: the full-width one takes 3, the half-width one 1.5, with one
    // spacing of 0.5 between them, so 5 in all. Counting bytes would give far more.
    const TDisplayList jp = Build(Drawing(types + "cn4\r\nch 0 0 1 0 \"\xE6\xB4\x8B\xEF\xBD\xB1\r\n"));  // 洋ｱ
    EXPECT_DOUBLE_EQ(jp.texts[0].length, 3 + 1.5 + 0.5);
}

TEST(PreviewGeometry, SolidsAreFilledByTheirKind) {
    struct Case {
        const char* line;
        TPrimKind kind;
        int count;   // points; 0 = do not check
        TBox box;
    };
    // The counts come from 128 chords to a full turn. A quarter has 32 chords and so 33 points,
    // plus the centre for a sector: 34. A half turn has 65, and a ring takes both arcs: 2 * 129 =
    // 258. A sector over the full turn needs no centre and stays at 129.
    const Case cases[] = {
        {"sl 0 0 10 0",                    TPrimKind::Polyline, 2, {0, 0, 10, 0}},     // no area: its line
        {"sl 0 0 10 0 0 10",               TPrimKind::Polygon, 3, {0, 0, 10, 10}},
        {"sl 0 0 10 0 10 10 0 10",         TPrimKind::Polygon, 4, {0, 0, 10, 10}},
        {"sc 0 0 10 1 0 0 90 100",         TPrimKind::Polygon, 129, {-10, -10, 10, 10}}, // whole disc
        {"sc 0 0 10 1 0 0 90 0",           TPrimKind::Polygon, 34, {0, 0, 10, 10}},     // sector: arc and centre
        {"se 0 0 10 1 0 0 180 5",          TPrimKind::Polygon, 65, {-10, 0, 10, 10}},   // segment: arc and chord
        {"sc 0 0 10 0.5 90 0 360 0",       TPrimKind::Polygon, 129, {-5, -10, 5, 10}},  // tilted ellipse
        {"so 0 0 10 1 0 0 360 5",          TPrimKind::Polygon, 258, {-10, -10, 10, 10}}, // ring
        {"sg 0 0 10 1 0 0 90 5",           TPrimKind::Polygon, 66, {0, 0, 10, 10}},     // quarter ring
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const TDisplayList list = Build(Drawing(std::string(c.line) + "\r\n"));
        ASSERT_EQ(list.prims.size(), 1u);
        EXPECT_EQ(list.prims[0].kind, c.kind);
        if (c.count) {
            EXPECT_EQ(list.prims[0].count, c.count);
        }
        ExpectBox(list.prims[0], c.box, 1e-3);
        // The two-point solid is drawn as a line but keeps the Solid kind, so it is still
        // recoloured as a solid.
        EXPECT_EQ(list.slots[static_cast<size_t>(list.prims[0].slot)].kind, TRecolourKind::Solid);
    }
    // The ring leaves its hole: the inner arc runs back at radius 5.
    const TDisplayList ring = Build(Drawing("so 0 0 10 1 0 0 360 5\r\n"));
    // With the outer arc's points first and the inner ones after, the last of the 258 points lies
    // on the inner circle at angle 0, hence (5, 0).
    ExpectPoint(ring.points.back(), 5, 0, 1e-9);
}

TEST(PreviewGeometry, DimensionsMarkersPointsAndBlocksAllShow) {
    // The lines from msg to # form one dimension. The two pt lines differ in their extra numbers:
    // the short one is a plain point, the long one a marker.
    const TDisplayList list = Build(Drawing(
        "msg\r\n0 0 30 0\r\ncn0 1 2 0 2\r\ncs 10 1 1 0 \"30\r\n#\r\n"
        "pt 5 5\r\npt 5 5 2 0 1\r\nBL 50 50 \"door\r\n"));
    // dimension: line and text; point; marker: two strokes; block: mark and name
    ASSERT_EQ(list.prims.size(), 7u);
    EXPECT_EQ(list.prims[0].kind, TPrimKind::Polyline);
    EXPECT_EQ(list.slots[static_cast<size_t>(list.prims[0].slot)].kind, TRecolourKind::DimLine);
    EXPECT_EQ(list.prims[1].kind, TPrimKind::Text);
    EXPECT_EQ(list.slots[static_cast<size_t>(list.prims[1].slot)].kind, TRecolourKind::DimText);
    // Line and text belong to one entity but use separate slots, so a palette can recolour one and
    // leave the other.
    EXPECT_EQ(list.prims[0].entity, list.prims[1].entity);
    EXPECT_EQ(list.prims[2].kind, TPrimKind::Dot);
    EXPECT_EQ(list.prims[3].entity, list.prims[4].entity);   // one marker, two strokes
    ExpectBox(list.prims[3], {3, 3, 7, 7});                  // size factor 2: 2 mm each way
    EXPECT_EQ(list.prims[6].kind, TPrimKind::Text);
    EXPECT_EQ(list.texts[static_cast<size_t>(list.prims[6].first)].text, u"door");
    EXPECT_EQ(list.slots[static_cast<size_t>(list.prims[6].slot)].kind, TRecolourKind::Block);
}

TEST(PreviewGeometry, RealSizeIsDividedByTheLayerGroupScaleUnlessBz) {
    // Group 0 at 1:100, 1 at 0 and 2 at -5 (no scale: drawn as they stand), 3 at 1:50.
    const std::string scales = "100 0 -5 50 1 1 1 1 1 1 1 1 1 1 1 1";
    // The same line four times, once for each of groups 0 to 3; the first needs no lg because the
    // header already selects group 0.
    const std::string body = "1000 0 2000 0\r\nlg1\r\n1000 0 2000 0\r\nlg2\r\n1000 0 2000 0\r\nlg3\r\n1000 0 2000 0\r\n";
    const TDisplayList scaled = Build(Drawing(body, scales));
    const TDisplayList bz = Build(Drawing("bz\r\n" + body, scales));
    // 1000 / 100 = 10 and 1000 / 50 = 20; a scale of zero or below must not divide, so those stay
    // at 1000.
    const double expected[] = {10, 1000, 1000, 20};
    ASSERT_EQ(scaled.prims.size(), 4u);
    ASSERT_EQ(bz.prims.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Each line adds two points, so line i starts at points[2 * i].
        EXPECT_DOUBLE_EQ(scaled.points[2 * i].x, expected[i]);
        EXPECT_DOUBLE_EQ(bz.points[2 * i].x, 1000);
    }
    // The left edge comes from group 0 (1000 / 100), the right edge from the groups without a
    // scale, which end at 2000.
    EXPECT_DOUBLE_EQ(scaled.extent.x1, 10);
    EXPECT_DOUBLE_EQ(scaled.extent.x2, 2000);
}

TEST(PreviewGeometry, BadNumbersAreLeftOutAndNothingElseIsLost) {
    TJGdata jg;
    // This second hs replaces the scales of the header: group 0 becomes 0.01, so its sizes are
    // multiplied by 100 and 1e307 passes the largest double.
    jg.ReadTempBytes(Drawing("hs 0.01 1 1 1 1 1 1 1 1 1 1 1 1 1 1 1\r\n"
                             "0 0 10 10\r\n"                         // fine
                             "1e307 0 0 0\r\n"                       // 1e307 / 0.01 overflows
                             "lg1\r\n1e300 0 0 0\r\n"                // 1e300 mm: no drawing's
                             "ci 0 0 1e300\r\n"
                             "ci 0 0 10 0 90 0 0\r\n"                 // flatness 0: fine
                             "cn0 1e300 1e300 0 2\r\nch 0 0 1 0 \"huge\r\n"
                             "ch 0 0 1e308 1e308 \"overflowing direction\r\n"
                             "ch 0 0 1 0 \"\r\n"));
    // NaN goes in through the adding methods directly, to reach the list without depending on how
    // the reader parses numbers.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    jg.A_Line(nan, 0, 1, 1);
    jg.A_Circle(0, nan, 5);
    jg.A_Arc(0, 0, 5, nan, 90, 1, 0);
    // Sets the character size for the text below, width 2 and spacing 0, and adds no entity. That
    // is why the expected list has twelve entries, and why 10000 full-width characters come to
    // 20000.
    jg.A_Mjs(0, 2, 2, 0, 1, 0);
    jg.A_Text(0, 1, 1, 1, 0, UnicodeString(10000, u'字'));
    const TDisplayList list = TDisplayList::Build(jg);
    // One flag per entity, set when at least one primitive names it. A skipped entity keeps its
    // number, so the ones after it do not shift.
    std::vector<bool> shown(static_cast<size_t>(jg.EntN));
    for (const TPrim& p : list.prims) shown[static_cast<size_t>(p.entity)] = true;
    // line, (skip, skip, skip), arc, huge text, text without direction, empty text, (skip x3), long text
    const std::vector<bool> expected = {true, false, false, false, true, true, true, true, false, false, false, true};
    EXPECT_EQ(shown, expected);
    // A single infinite or NaN coordinate let into the extent would spoil the fitting of the whole
    // drawing.
    for (double v : {list.extent.x1, list.extent.y1, list.extent.x2, list.extent.y2}) EXPECT_TRUE(std::isfinite(v));
    EXPECT_DOUBLE_EQ(list.texts.back().length, 20000);
}

TEST(PreviewGeometry, EveryEntityOfTheSampleShows) {
    TJGdata jg;
    ASSERT_TRUE(jg.OpenTempFile(testutil::TempDir::Str(std::filesystem::path(T846_FIXTURES) / ".." / ".." /
                                                     "samples" / "JWC_TEMP.TXT")));
    // Without a lower bound, a sample read as empty would pass the loop below without a single
    // check.
    ASSERT_GT(jg.EntN, 20);
    const TDisplayList list = TDisplayList::Build(jg);
    std::vector<bool> shown(static_cast<size_t>(jg.EntN));
    for (const TPrim& p : list.prims) shown[static_cast<size_t>(p.entity)] = true;
    for (int i = 0; i < jg.EntN; ++i) EXPECT_TRUE(shown[static_cast<size_t>(i)]) << "entity " << i;
}

namespace {

// A drawing with one entity of every colour-changing kind on layer group 1, layer 2.
const std::string kAllKinds = Drawing(
    "hcc 4 4 4 4 4 4 4 4 4 4\r\nlg1\r\nly2\r\nlc3\r\n0 0 10 0\r\nci 0 0 5\r\npn3\r\npt 1 1\r\npt 2 2 1 0 1\r\n"
    "cn1\r\nch 0 0 1 0 \"keeps type\r\ncn0 2 2 0 5\r\nch 0 5 1 0 \"free\r\n"
    "msg\r\n0 0 30 0\r\ncs 10 1 1 0 \"30\r\n#\r\n"
    "lc3\r\nBL 50 50 \"door\r\nsl 0 0 10 0 10 10\r\nlc10 255\r\nsl 20 0 30 0 30 10\r\n");

// The colour of every primitive under a palette.
std::vector<int> Colours(const TDisplayList& list, const std::vector<TSlotColour>& palette) {
    // Palette entries stand at the same index as the list's slots. The colours come out in
    // primitive order, so two lists of the same drawing can be compared item by item.
    std::vector<int> out;
    for (const TPrim& p : list.prims) out.push_back(palette[static_cast<size_t>(p.slot)].col);
    return out;
}

}  // namespace

TEST(PreviewPalette, GivesWhatTheConversionWrites) {
    // For every set of options and two tables, each primitive's colour under the palette is
    // the colour its entity has after the real conversion.
    for (int bits = 0; bits < 32; ++bits) {
        for (int value : {4, 8}) {
            SCOPED_TRACE("options " + std::to_string(bits) + ", value " + std::to_string(value));
            Harness h;
            // The drawing must be on disk before FormShow, because the list is built from the
            // form's data straight after it.
            testutil::WriteBytes(h.Temp(), kAllKinds);
            h.form.FormShow();
            for (int n = 1; n <= 5; ++n) h.form.SetOption(n, (bits >> (n - 1)) & 1);
            // Group 1, layer 2 is where kAllKinds puts its entities; an entry anywhere else would
            // leave them unchanged.
            h.form.LayTbl[1].lay[1][2] = value;
            h.form.LayN = 1;
            // Build this list and its palette before RunGaibuProc, which changes the colours in
            // the same data. The list built afterwards shows the converted colours as the
            // entities' own, through PaletteBefore.
            const TDisplayList before = TDisplayList::Build(*h.form.JG);
            const auto palette = before.Palette(h.form.LayTbl[1].lay, h.form.ShownOptions());
            h.form.RunGaibuProc();
            const TDisplayList after = TDisplayList::Build(*h.form.JG);
            EXPECT_EQ(Colours(before, palette), Colours(after, after.PaletteBefore()));
        }
    }
}

TEST(PreviewPalette, FollowsTableAndOptionsWithoutRebuildingTheList) {
    TJGdata jg;
    jg.ReadTempBytes(kAllKinds);
    const TDisplayList list = TDisplayList::Build(jg);
    // A copy to compare with at the end: changing table or options should yield a new palette
    // while the primitives and their slot numbers stay put.
    const std::vector<TPrim> prims = list.prims;
    TLayerTable table;
    TRecolourOptions all{true, true, true, true, true};
    EXPECT_EQ(list.Palette(table.lay, all)[0].col, 3);   // an empty table changes nothing
    table.lay[1][2] = 8;
    const auto palette = list.Palette(table.lay, all);
    for (const TSlotColour& c : palette) {
        // c is a reference into the palette, so its distance from data() is the slot's index; with
        // a copy in the loop this subtraction would be meaningless. Blocks keep colour 3 even with
        // all options on.
        EXPECT_EQ(c.col, list.slots[&c - palette.data()].kind == TRecolourKind::Block ? 3 : 8);
        if (c.col == 8) {
            // Red is in the lowest byte, then green, then blue: 255, 0 and 128 here make 8388863.
            EXPECT_EQ(c.rgb, 255 + 0 * 256 + 128 * 65536);   // screen colour of 8
        }
    }
    // With no option on, Plain slots still follow the table and all other kinds keep their own
    // colour.
    const auto linesOnly = list.Palette(table.lay, {});
    for (size_t i = 0; i < list.slots.size(); ++i) {
        const TColourSlot& s = list.slots[i];
        EXPECT_EQ(linesOnly[i].col, s.kind == TRecolourKind::Plain ? 8 : s.col);
    }
    // The solid of the arbitrary colour keeps its colour value while it is not converted.
    const auto noArbitrary = list.Palette(table.lay, {false, false, false, true, false});
    // Shows that the loop did meet a slot of colour 10; otherwise it would pass having checked
    // nothing.
    bool seen = false;
    for (size_t i = 0; i < list.slots.size(); ++i) {
        if (list.slots[i].col != 10) continue;
        seen = true;
        EXPECT_EQ(noArbitrary[i].col, 10);
        EXPECT_EQ(noArbitrary[i].rgb, 255);
    }
    EXPECT_TRUE(seen);
    EXPECT_EQ(list.prims.size(), prims.size());
    for (size_t i = 0; i < prims.size(); ++i) EXPECT_EQ(list.prims[i].slot, prims[i].slot);
}

TEST(PreviewPalette, ScreenColoursOfColourNumbers) {
    // The colour table needs no entities, so an empty drawing will do.
    const TDisplayList list = Build(Drawing(""));
    struct Case { int col, rgb; };
    const Case cases[] = {
        {1, 0 + 192 * 256 + 192 * 65536}, {2, 0},     {8, 255 + 128 * 65536}, {9, 255 + 128 * 256 + 255 * 65536},
        {101, 0},  {102, 255},  {108, 0},  {116, 128 + 128 * 256 + 128 * 65536},
        {117, kNeutralGrey}, {356, kNeutralGrey}, {0, kNeutralGrey}, {-1, kNeutralGrey}, {50, kNeutralGrey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.col);
        // The second argument is the arbitrary colour's value. 12345 must not show up for these
        // numbers; it counts for colour 10 alone, and there a negative value becomes 0.
        EXPECT_EQ(list.DisplayRgb(c.col, 12345), c.rgb);
    }
    EXPECT_EQ(list.DisplayRgb(10, 12345), 12345);
    EXPECT_EQ(list.DisplayRgb(10, -1), 0);
}

TEST(PreviewCulling, LeavesOutWhatIsOffTheBitmapAndShrinksSubPixelDetail) {
    // Paper 0-100 mm on a bitmap of 100 x 100 pixels: one pixel per millimetre.
    const TDisplayList list = Build(Drawing(
        "0 0 100 100\r\n"          // 0: across the view
        "200 200 300 300\r\n"      // 1: outside
        "50 50 50.5 50.2\r\n"      // 2: below a pixel
        "cn0 1 1 0 2\r\nch 10 10 1 0 \"small\r\n"     // 3: 1 px high
        "cn0 5 5 0 2\r\nch 10 20 1 0 \"large\r\n"     // 4: 5 px high
        "-50 50 -1 50\r\n"));      // 5: left of the view
    TViewTransform view;
    // left and top are the paper position of the bitmap's top left corner. Paper y runs up and
    // pixel y down, so y = 100 is the top row.
    view.left = 0;
    view.top = 100;
    view.scale = 1;
    view.width = view.height = 100;
    std::vector<TVisiblePrim> out;
    VisiblePrims(list, view, out);
    // Six primitives less the two outside the view. The rest keep their drawing order, and each
    // holds its index into prims, hence 0, 2, 3, 4.
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].prim, 0);
    EXPECT_EQ(out[0].detail, TDetail::Full);
    EXPECT_EQ(out[1].prim, 2);
    EXPECT_EQ(out[1].detail, TDetail::Dot);
    EXPECT_EQ(out[2].prim, 3);
    EXPECT_EQ(out[2].detail, TDetail::Bar);
    EXPECT_EQ(out[3].prim, 4);
    EXPECT_EQ(out[3].detail, TDetail::Full);

    // Zoomed out a thousand times everything is a dot; a transform gone wrong shows nothing.
    view.scale = 0.001;
    // The same vector is used again, so the call has to empty it first; the last check would
    // otherwise find the entries of this one. At this scale the longest line, about 141 mm, is
    // 0.14 pixels.
    VisiblePrims(list, view, out);
    for (const TVisiblePrim& v : out) EXPECT_EQ(v.detail, TDetail::Dot);
    view.scale = std::numeric_limits<double>::quiet_NaN();
    VisiblePrims(list, view, out);
    EXPECT_TRUE(out.empty());
}

TEST(PreviewCulling, FitShowsTheWholeExtentCentred) {
    TPaperBox box{0, 0, 200, 100};
    const TViewTransform v = TViewTransform::Fit(box, 420, 320, 10);
    // The margin of 10 comes off both sides: 420 - 20 = 400 and 320 - 20 = 300. The smaller of the
    // two scales wins, or the drawing would run off the bitmap across.
    EXPECT_DOUBLE_EQ(v.scale, 2);   // 400 / 200 across; 300 / 100 would allow 3
    EXPECT_DOUBLE_EQ(v.Px(0), 10);
    EXPECT_DOUBLE_EQ(v.Px(200), 410);
    EXPECT_DOUBLE_EQ(v.Py(50), 160);   // centre stays centre, y upwards
    EXPECT_GT(v.Py(0), v.Py(100));
    // An empty box, no width and a negative height, as a window may have while shrunk to nothing:
    // the scale must not end up as a division by zero.
    const TViewTransform empty = TViewTransform::Fit(TPaperBox{}, 0, -5, 10);
    EXPECT_TRUE(std::isfinite(empty.scale));
    EXPECT_GE(empty.width, 1);
}

TEST(PreviewLineTypes, DashedWhereTheTypeAsksForIt) {
    // Types 1 and 11 are solid, and so are numbers outside the known ones such as 0 and 40; an
    // empty pattern means no dashes.
    EXPECT_TRUE(DashPattern(DashOf(1)).empty());
    EXPECT_TRUE(DashPattern(DashOf(11)).empty());
    EXPECT_TRUE(DashPattern(DashOf(0)).empty());
    EXPECT_TRUE(DashPattern(DashOf(40)).empty());
    for (int ltp = 2; ltp <= 9; ++ltp) {
        SCOPED_TRACE(ltp);
        const auto dash = DashPattern(DashOf(ltp));
        // Fatal because an empty pattern would pass the even-length check below. The lengths
        // alternate between dash and gap, so they must come in pairs.
        ASSERT_FALSE(dash.empty());
        EXPECT_EQ(dash.size() % 2, 0u);
        // Types 12 to 19 repeat 2 to 9 at twice the length, element by element.
        const auto twice = DashPattern(DashOf(ltp + 10));
        ASSERT_EQ(twice.size(), dash.size());
        for (size_t i = 0; i < dash.size(); ++i) EXPECT_FLOAT_EQ(twice[i], 2 * dash[i]);
    }
    const TDisplayList list = Build(Drawing("lt2\r\n0 0 1 0\r\nci 0 0 5\r\nlt1\r\n0 0 1 0\r\n"));
    // The line type holds until the next lt, so the circle is dashed like the line before it, and
    // the last line is solid again with dash 0.
    EXPECT_EQ(list.prims[0].dash, DashOf(2));
    EXPECT_EQ(list.prims[1].dash, DashOf(2));
    EXPECT_EQ(list.prims[2].dash, 0);
}
