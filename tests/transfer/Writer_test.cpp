// The command writer: the lines each operation writes, what it leaves out, and saving.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "helpers/TextFile.h"
#include "tests/TestUtil.h"
#include "transfer/JwwGaibu.h"

using testutil::Lines;
using testutil::LinesOf;
using testutil::U;

namespace {

// A store ready to write, as after reading a transfer file and S_Init.
struct Writer : ::testing::Test {
    TJGdata jg;
    void SetUp() override { jg.S_Init(); }
    Lines Take() {
        Lines l = LinesOf(jg);
        jg.StopJwwGaibu();
        return l;
    }
};

TEST_F(Writer, RepeatedLayerIsLeftOutButNewGroupForcesLayer) {
    jg.S_LGrp(0);
    jg.S_LGrp(0);
    EXPECT_EQ(Take(), (Lines{u"lg0"}));   // written once although w_LGrp was already 0

    jg.S_LGrp(3); jg.S_Lay(5); jg.S_LGrp(3); jg.S_Lay(5);
    EXPECT_EQ(Take(), (Lines{u"lg3", u"ly5"}));

    jg.S_LGrp(4); jg.S_Lay(5);
    EXPECT_EQ(Take(), (Lines{u"lg4", u"ly5"}));
}

TEST_F(Writer, LayerGroupAndLayerAreOneUpperCaseHexDigit) {
    jg.S_LGrp(10); jg.S_Lay(15); jg.S_LGrp(-1); jg.S_Lay(16);
    EXPECT_EQ(Take(), (Lines{u"lgA", u"lyF", u"lgFFFFFFFF", u"ly10"}));
}

TEST_F(Writer, ColourLinesAndTheArbitraryColour) {
    jg.CurCol = 6;
    jg.S_Col(5, 0); jg.S_Col(10, 1); jg.S_Col(0, 1); jg.S_Col(6, 0);
    EXPECT_EQ(Take(), (Lines{u"lc5", u"lc101", u"lc6"}));

    jg.S_Col(5, 0); jg.S_SCol(255); jg.S_SCol(255); jg.S_Col(5, 0);
    EXPECT_EQ(Take(), (Lines{u"lc5", u"lc10 255", u"lc5"}));

    jg.S_SColRGB(0, 1, 0); jg.S_SColRGB(0, 0, 1); jg.S_SColRGB(300, 0, 0); jg.S_SColRGB(-1, 2, 0);
    EXPECT_EQ(Take(), (Lines{u"lc10 256", u"lc10 65536", u"lc10 0", u"lc10 512"}));

    jg.S_SCol(-1); jg.S_SCol(16777216); jg.S_SCol(16777215);
    EXPECT_EQ(Take(), (Lines{u"lc10 0", u"lc10 16777215"}));
}

// Broke: a bare "lc10" cleared the arbitrary-colour flag, so a solid whose value equalled the
// one written long before got no value line after it, and the host's value was unknown.
TEST_F(Writer, BareColourTenForcesTheNextArbitraryColourValue) {
    jg.S_SCol(255); jg.S_Col(5, 0); jg.S_Col(10, 0); jg.S_SCol(255); jg.S_SCol(255);
    EXPECT_EQ(Take(), (Lines{u"lc10 255", u"lc5", u"lc10", u"lc10 255"}));

    jg.S_Col(3, 0); jg.S_Col(10, 0); jg.S_SCol(255); jg.S_SCol(255);
    EXPECT_EQ(Take(), (Lines{u"lc3", u"lc10", u"lc10 255"}));
}

TEST_F(Writer, LineTypeAndWidth) {
    jg.S_Ltp(2, 0); jg.S_Ltp(2, 0); jg.S_Ltp(10, 1);
    EXPECT_EQ(Take(), (Lines{u"lt2", u"lt11"}));

    jg.WidF = false;
    jg.S_Wid(5);
    EXPECT_EQ(Take(), Lines{});
    EXPECT_TRUE(jg.w_FlgWid);   // nothing changed either

    jg.WidF = true;
    jg.CurWid = 7;
    jg.S_Wid(-1); jg.S_Wid(7); jg.S_Wid(40000); jg.S_Wid(-2); jg.S_Wid(30000);
    EXPECT_EQ(Take(), (Lines{u"lw7", u"lw0", u"lw30000"}));
}

TEST_F(Writer, TextTypeLines) {
    jg.S_Mjs(3, 9, 9, 9, 9, 0); jg.S_Mjs(3, 1, 1, 1, 1, 0);
    EXPECT_EQ(Take(), (Lines{u"cn3"}));

    jg.S_Mjs(0, 3.5, 3.5, 0, 2, 0); jg.S_Mjs(0, 3.5, 3.5, 0, 2, 0); jg.S_Mjs(0, 3.5, 4, 0, 2, 0);
    jg.S_Mjs(0, 3.5, 4, 0, 5, 0);
    EXPECT_EQ(Take(), (Lines{u"cn0 3.5 3.5 0 2", u"cn0 3.5 4 0 2", u"cn0 3.5 4 0 5"}));

    jg.S_Mjs(4, 0, 0, 0, 0, 0);   // a type 1-10 keeps the free size in force
    jg.S_Mjs(0, 3.5, 4, 0, 5, 0);
    EXPECT_EQ(Take(), (Lines{u"cn4", u"cn0 3.5 4 0 5"}));
}

TEST_F(Writer, TextTypeOutOfRangeFallsBackToTheHostsType) {
    jg.CurMjs = 4;
    jg.S_Mjs(12, 1, 1, 1, 1, 0);
    EXPECT_EQ(Take(), (Lines{u"cn4"}));

    jg.CurMjs = 0;
    jg.CurMjsW = 2.5; jg.CurMjsH = 3; jg.CurMjsD = 0.5; jg.CurMjsC = 6;
    jg.S_Mjs(-1, 9, 9, 9, 9, 0);
    EXPECT_EQ(Take(), (Lines{u"cn0 2.5 3 0.5 6"}));
}

TEST_F(Writer, BasePointAndFont) {
    jg.S_Mbs(9); jg.S_Mbs(0); jg.S_Mbs(8); jg.S_Mbs(-1);
    EXPECT_EQ(Take(), (Lines{u"cc0", u"cc8", u"cc0"}));

    jg.CurFont = u"";
    jg.S_Font(u"");
    EXPECT_EQ(Take(), (Lines{u"cn\"$"}));

    jg.CurFont = U("ＭＳ 明朝");
    jg.S_Font(u"<>"); jg.S_Font(U("ＭＳ 明朝")); jg.S_Font(u"Arial"); jg.S_Font(u"arial");
    EXPECT_EQ(Take(), (Lines{U("cn\"$ＭＳ 明朝"), u"cn\"$Arial", u"cn\"$arial"}));
}

TEST_F(Writer, FirstLineOfEveryAttributeIsWrittenAfterInit) {
    jg.WidF = true;
    jg.S_LGrp(0); jg.S_Lay(0); jg.S_Col(1, 0); jg.S_Ltp(1, 0); jg.S_Wid(0); jg.S_Mjs(1, 0, 0, 0, 0, 0);
    jg.S_Mbs(0); jg.S_Font(U("<ＭＳ ゴシック>")); jg.S_PCol(1, 0);
    EXPECT_EQ(Take(), (Lines{u"lg0", u"ly0", u"lc1", u"lt1", u"lw0", u"cn1", u"cc0",
                             U("cn\"$<ＭＳ ゴシック>"), u"pn1"}));
    jg.S_Init();   // forces every attribute again
    jg.S_PCol(1, 0); jg.S_PCol(1, 0);
    EXPECT_EQ(Take(), (Lines{u"pn1"}));
}

TEST_F(Writer, AttributeBitsAreNeverLeftOutAndZ5BeatsZ4) {
    jg.S_Attr(24); jg.S_Attr(9); jg.S_Attr(0); jg.S_Attr(7);
    EXPECT_EQ(Take(), (Lines{u"z5", u"z1", u"z4", u"z1", u"z2", u"z3"}));
    jg.S_Attr(true, false, false, true, true);
    jg.S_Attr(0, 5, 0, -1, 0);
    EXPECT_EQ(Take(), (Lines{u"z1", u"z5", u"z2", u"z4"}));
}

TEST_F(Writer, EntityLinesAndTheirDegenerateForms) {
    jg.S_Line(1, 1, 1, 1);
    jg.S_Line(0, 0, 5e-11, -5e-11);          // within the tolerance: coincide
    jg.S_Line(0, 0, 100, 0.5);
    jg.S_Line(0.00001, -12.25, 1e15, 1.0 / 3);
    jg.S_Circle(0, 0, 0); jg.S_Circle(0, 0, -1); jg.S_Circle(1, 2, 3);
    jg.S_Arc(0, 0, 5, 0, 90, 0, 0); jg.S_Arc(0, 0, 5, 0, 90, 1, 0); jg.S_Arc(0, 0, 1e-10, 0, 90, 1, 0);
    jg.S_Ten(1.5, -2);
    jg.S_Mark(0, 0, 0, 0, 20); jg.S_Mark(1, 2, 2.5, 45, -7); jg.S_Mark(1, 2, -1, 0, 12);
    EXPECT_EQ(Take(), (Lines{u"0 0 100 0.5", u"1E-5 -12.25 1E15 0.333333333333333", u"ci 1 2 3",
                             u"ci 0 0 5 0 90 1 0", u"pt 1.5 -2", u"pt 0 0 1 0 -3", u"pt 1 2 2.5 45 -7",
                             u"pt 1 2 -1 0 -3"}));
}

TEST_F(Writer, TextLines) {
    const UnicodeString m = U("寸法 \"=\" ａ");
    jg.S_Text(1, 0, 0, 0, 0, m);                    // zero vector
    jg.S_Text(42, 1, 2, 3, 0, m);                   // unknown keyword number: "ch"
    jg.S_Text(0, 1, 2, 0, 3, m);
    for (int no = 1; no <= 9; ++no) jg.S_Text(no, 0, 0, 1, 0, u"x");
    jg.S_Text(1, 0, 0, 1, 0, U(" \t　\x01"));       // blanks, tab, ideographic space, control
    jg.S_Text(1, 0, 0, 1, 0, u"");
    jg.S_Text(1, 0, 0, 1, 0, U("　ｱ "));             // half-width katakana is text
    EXPECT_EQ(Take(), (Lines{U("ch 1 2 3 0 \"寸法 \"=\" ａ"), U("ch 1 2 0 3 \"寸法 \"=\" ａ"),
                             u"cv 0 0 1 0 \"x", u"cs 0 0 1 0 \"x", u"cr 0 0 1 0 \"x", u"co 0 0 1 0 \"x",
                             u"cp 0 0 1 0 \"x", u"ct 0 0 1 0 \"x", u"ck 0 0 1 0 \"x", u"cz 0 0 1 0 \"x",
                             u"c2 0 0 1 0 \"x", U("cv 0 0 1 0 \"　ｱ ")}));
}

TEST_F(Writer, DimensionWritesThreeLinesAndMeasuresABlankText) {
    jg.S_Dim(0, 0, 30, 40, 10, 5, 1, 0, u"");
    jg.S_Dim(0, 0, 1, 1, 0, 0, 1, 0, U("　"));
    jg.S_Dim(0, 0, 0, 0, 10, 5, 1, 0, u"x");        // zero-length line
    jg.S_Dim(0, 0, 1, 0, 10, 5, 0, 0, u"x");        // zero text vector
    jg.S_Dim(-1, 2, 3, 4, 5, 6, 7, 8, U("１２ mm"));
    EXPECT_EQ(Take(), (Lines{u"msg", u"0 0 30 40", u"cs 10 5 1 0 \"50",
                             u"msg", u"0 0 1 1", u"cs 0 0 1 0 \"1.4142135624",
                             u"msg", u"-1 2 3 4", U("cs 5 6 7 8 \"１２ mm")}));
}

TEST_F(Writer, SolidsAndTheirReductions) {
    // P1 (0,0), P2 (10,0), P3 (10,10), P4 (0,10)
    jg.S_Solid4(0, 0, 10, 0, 10, 10, 0, 10);
    jg.S_Solid4(0, 0, 0, 0, 10, 10, 0, 10);          // P2 = P1: P1 P3 P4
    jg.S_Solid4(0, 0, 10, 0, 0, 0, 0, 10);           // P3 = P1: nothing
    jg.S_Solid4(0, 0, 10, 0, 10, 10, 0, 0);          // P4 = P1: P1 P2 P3
    jg.S_Solid4(0, 0, 10, 0, 10, 0, 0, 10);          // P3 = P2: P1 P2 P4
    jg.S_Solid4(0, 0, 10, 0, 10, 10, 10, 0);         // P4 = P2: nothing
    jg.S_Solid4(0, 0, 10, 0, 10, 10, 10, 10);        // P4 = P3: P1 P2 P3
    jg.S_Solid4(0, 0, 0, 0, 0, 0, 0, 10);            // P2 = P1, then P1 = P3 in the triangle: nothing
    jg.S_Solid3(0, 0, 1, 1, 0, 0);
    jg.S_Solid3(0, 0, 1, 1, 2, 0);
    jg.S_Solid2(1, 1, 1, 1);
    jg.S_Solid2(1, 1, 2, 2);
    EXPECT_EQ(Take(), (Lines{u"sl 0 0 10 0 10 10 0 10", u"sl 0 0 10 10 0 10", u"sl 0 0 10 0 10 10",
                             u"sl 0 0 10 0 0 10", u"sl 0 0 10 0 10 10", u"sl 0 0 1 1 2 0",
                             u"sl 1 1 2 2"}));
}

TEST_F(Writer, CircularSolidsCheckRadiusFlatnessCodeAndRing) {
    for (int cod : {0, 5, 100, -1, 3}) jg.S_SolidC(0, 0, 2, 1, 0, 0, 360, cod);
    for (int cod : {0, 100, 5, -1}) jg.S_SolidD(0, 0, 2, 1, 0, 0, 360, cod);
    jg.S_SolidC(0, 0, 0, 1, 0, 0, 360, 0);
    jg.S_SolidD(0, 0, 2, 0, 0, 0, 360, 0);
    jg.S_SolidO(0, 0, 2, 1, 0, 0, 360, 1);
    jg.S_SolidO(0, 0, 2, 1, 0, 0, 360, 2);             // ri = r
    jg.S_SolidO(0, 0, 2, 1, 0, 0, 360, 0);             // no inner radius
    jg.S_SolidG(0, 0, 2, 0.5, 10, 0, 90, 1.5);
    jg.S_SolidG(0, 0, 2, 0, 10, 0, 90, 1.5);           // flatness 0
    EXPECT_EQ(Take(), (Lines{u"sc 0 0 2 1 0 0 360 0", u"sc 0 0 2 1 0 0 360 5", u"sc 0 0 2 1 0 0 360 100",
                             u"sc 0 0 2 1 0 0 360 -1", u"se 0 0 2 1 0 0 360 0", u"se 0 0 2 1 0 0 360 100",
                             u"so 0 0 2 1 0 0 360 1", u"sg 0 0 2 0.5 10 0 90 1.5"}));
}

TEST_F(Writer, DegenerateEntityChangesNothing) {
    jg.S_Col(5, 0);
    const Lines before = LinesOf(jg);
    jg.S_Line(0, 0, 0, 0);
    jg.S_Circle(0, 0, 0);
    jg.S_Text(0, 0, 0, 1, 0, u" ");
    jg.S_SolidC(0, 0, 1, 1, 0, 0, 360, 7);
    EXPECT_EQ(LinesOf(jg), before);
    EXPECT_EQ(jg.w_Col, 5);
}

TEST_F(Writer, PolylineOfOneSegmentIsAPlainLine) {
    jg.S_PLine();
    EXPECT_EQ(Take(), Lines{});
    jg.S_PLineSet(0, 0, 1, 0);
    jg.S_PLine();
    EXPECT_EQ(Take(), (Lines{u"0 0 1 0"}));
    jg.S_PLineSet(1, 0, 1, 0);                         // zero length: dropped inside the brackets
    jg.S_PLineSet(1, 0, 1, 1);
    EXPECT_EQ(jg.t_PLineN, 3);
    EXPECT_EQ(jg.t_PLine.size(), 3u);
    jg.S_PLine();
    jg.S_PLine();                                      // the segments stay until reset
    EXPECT_EQ(Take(), (Lines{u"pl", u"0 0 1 0", u"1 0 1 1", u"#", u"pl", u"0 0 1 0", u"1 0 1 1", u"#"}));
    jg.S_PLineReset();
    jg.S_PLine();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_EQ(jg.t_PLineN, 0);
}

TEST_F(Writer, HeaderLinesAndSendMem) {
    jg.AreaX1 = -1.5; jg.AreaY1 = 0; jg.AreaX2 = 420; jg.AreaY2 = 297.25;
    jg.S_Area();
    jg.S_Comment(U("メモ \"1\""));
    jg.SendMem(u"hd");
    jg.SendMem(u"");
    EXPECT_EQ(Take(), (Lines{u"hn -1.5 0 420 297.25", U("h#メモ \"1\""), u"hd", u""}));
}

TEST_F(Writer, BufferCountGrowsInBlocksAndStopKeepsAttributes) {
    EXPECT_EQ(jg.t_Mem.Length(), 0);
    jg.S_LGrp(2);
    EXPECT_EQ(jg.t_MemN, 1);
    EXPECT_EQ(jg.t_Mem.Length(), 1000);
    for (int i = 1; i < 1000; ++i) jg.SendMem(u"x");
    EXPECT_EQ(jg.t_Mem.Length(), 1000);
    jg.SendMem(u"x");
    EXPECT_EQ(jg.t_MemN, 1001);
    EXPECT_EQ(jg.t_Mem.Length(), 2000);

    jg.StopJwwGaibu();
    EXPECT_EQ(jg.t_MemN, 0);
    jg.S_LGrp(2);            // still suppressed against the line thrown away
    jg.S_Lay(0);             // forced by the group line before the stop
    EXPECT_EQ(LinesOf(jg), (Lines{u"ly0"}));
}

TEST_F(Writer, TruncateDropsTrailingLinesOnly) {
    jg.SendMem(U("一")); jg.SendMem(u"two"); jg.SendMem(U("三 \""));
    jg.t_Mem.Truncate(5);
    EXPECT_EQ(jg.t_MemN, 3);
    jg.t_Mem.Truncate(1);
    jg.SendMem(u"four");
    EXPECT_EQ(LinesOf(jg), (Lines{U("一"), u"four"}));
    EXPECT_EQ(jg.t_Mem.Bytes().size(), jg.t_Mem.Utf8() ? 3u + 2 + 4 + 2 : 2u + 2 + 4 + 2);
    const std::string closed = jg.t_Mem.Bytes();
    jg.t_Mem.Begin() += "open line";      // a line begun but never ended goes too
    jg.t_Mem.Truncate(jg.t_MemN);
    EXPECT_EQ(jg.t_Mem.Bytes(), closed);
}

// Lines over many blocks, one longer than a block among them: every line reads back from its
// block, the pieces join to the bytes, and a cut back into an earlier block, an open line
// included, leaves exactly the lines before it for the lines to come.
TEST(OutBuffer, LinesOverManyBlocksReadBackAndCutAnywhere) {
    TOutBuffer out;
    std::vector<std::string> want;
    const auto add = [&](const std::string& line) {
        out.Add(UnicodeString(line.begin(), line.end()));
        want.push_back(line);
    };
    for (int k = 0; k < 150000; ++k) {
        add("line " + std::to_string(k) + std::string(static_cast<size_t>(k % 90), static_cast<char>('a' + k % 26)));
        if (k == 70000) add(std::string(size_t(5) << 20, 'L'));   // more than the largest block
    }
    const auto joined = [&want] {
        std::string j;
        for (const std::string& l : want) j += l + "\r\n";
        return j;
    };
    EXPECT_GT(out.Pieces().size(), 4u);
    EXPECT_TRUE(out.Bytes() == joined());
    ASSERT_EQ(out.Count(), static_cast<int>(want.size()));
    for (int i = 0; i < out.Count(); i += 997)
        ASSERT_EQ(out[i], UnicodeString(want[i].begin(), want[i].end())) << i;
    EXPECT_EQ(out[70001].size(), size_t(5) << 20);

    for (const int cut : {120000, 70002, 70001, 1000, 1, 0}) {
        out.Begin() += "a line never ended";
        out.Truncate(cut);
        want.resize(static_cast<size_t>(cut));
        add("after " + std::to_string(cut));
        ASSERT_TRUE(out.Bytes() == joined()) << cut;
        ASSERT_EQ(out[cut], UnicodeString(want.back().begin(), want.back().end())) << cut;
    }
}

// A buffer filled again and again behind a streaming one: its own lines and the taken ones
// reach the sink in order, whole, and the taken buffer fills its same blocks again; an output
// kept in memory takes the blocks instead.
TEST(OutBuffer, TakenLinesGoOutInOrderAndTheirBlocksAreFilledAgain) {
    for (const bool streaming : {true, false}) {
        SCOPED_TRACE(streaming ? "streaming" : "kept in memory");
        TOutBuffer out, chunk;
        std::string sent, want;
        if (streaming) out.StreamTo([&sent](std::string_view bytes) { sent += bytes; });
        int lines = 0;
        const char* firstBlock = nullptr;
        for (int round = 0; round < 6; ++round) {
            out.Add(u"own " + UnicodeString(1, static_cast<char16_t>(u'0' + round)));
            want += "own " + std::to_string(round) + "\r\n";
            for (int k = 0; k < 3000 * (round + 1); ++k) {   // over several blocks
                const std::string line = std::to_string(round) + " " + std::to_string(k) + std::string(static_cast<size_t>(k % 40), 'x');
                chunk.Add(UnicodeString(line.begin(), line.end()));
                want += line + "\r\n";
            }
            lines += 1 + 3000 * (round + 1);
            if (streaming && round > 0) {
                EXPECT_EQ(chunk.Pieces().front().data(), firstBlock) << "its first block again";
            }
            firstBlock = chunk.Pieces().front().data();
            out.TakeLines(chunk);
            EXPECT_EQ(chunk.Count(), 0);
            EXPECT_EQ(out.Count(), lines);
        }
        out.Settle();
        EXPECT_TRUE((streaming ? sent + out.Bytes() : out.Bytes()) == want);
    }
}

// ---------------------------------------------------------------------------------------------
// Saving

struct Save : Writer {
    testutil::TempDir dir;
    UnicodeString fn = dir.File("JWC_TEMP.TXT");
    std::string Saved() { return testutil::ReadBytes(dir / "JWC_TEMP.TXT"); }
    size_t FilesInDir() { return std::distance(std::filesystem::directory_iterator(dir.Path()), {}); }
    void TearDown() override { g_FileFaults = {}; }
};

TEST_F(Save, EmptyBufferWritesHq) {
    EXPECT_TRUE(jg.SaveTempFile(fn));
    EXPECT_EQ(Saved(), "hq\r\n");
    jg.MojiCode = true;
    EXPECT_TRUE(jg.SaveTempFile(fn));
    EXPECT_EQ(Saved(), "\xEF\xBB\xBFhq\r\n");
    EXPECT_EQ(jg.t_MemN, 0);
}

TEST_F(Save, Utf8WithMarkWhenTheInputHadOne) {
    jg.MojiCode = true;
    jg.SendMem(u"hd");
    jg.S_Text(0, 0, 0, 1, 0, U("日本 \"語"));
    EXPECT_TRUE(jg.SaveTempFile(fn));
    EXPECT_EQ(Saved(), "\xEF\xBB\xBFhd\r\nch 0 0 1 0 \"\xE6\x97\xA5\xE6\x9C\xAC \"\xE8\xAA\x9E\r\n");
    EXPECT_TRUE(jg.SaveTempFile(fn));   // again: the same file, the buffer untouched
    EXPECT_EQ(Saved().size(), 3u + 4 + 25);
    EXPECT_EQ(jg.t_MemN, 2);
}

TEST_F(Save, AnsiCodePageWithoutMarkOtherwise) {
    jg.SendMem(u"hd");
    jg.S_Text(0, 0, 0, 1, 0, U("日本ソ"));     // ソ has a second byte 5C in code page 932
    jg.SendMem(u"cs 1 2 3 4 \"a\"");
    jg.SendMem(u"next");
    EXPECT_TRUE(jg.SaveTempFile(fn));
    EXPECT_EQ(Saved(), "hd\r\nch 0 0 1 0 \"\x93\xFA\x96\x7B\x83\x5C\r\ncs 1 2 3 4 \"a\"\r\nnext\r\n");
}

TEST_F(Save, EncodingFollowsMojiCodeEvenWhenItChangesAfterWriting) {
    jg.SendMem(U("日"));                        // written while MojiCode was false
    jg.MojiCode = true;
    EXPECT_TRUE(jg.SaveTempFile(fn));
    EXPECT_EQ(Saved(), "\xEF\xBB\xBF\xE6\x97\xA5\r\n");
    jg.MojiCode = false;
    EXPECT_TRUE(jg.SaveTempFile(fn));
    EXPECT_EQ(Saved(), "\x93\xFA\r\n");
}

// The host's file stays as the host wrote it: "hq" first makes the host change nothing.
TEST_F(Save, FailedWriteKeepsThePreviousFileAndLeavesNoTemporaryFile) {
    using Platform::TFileFailure;
    struct Case { const char* label; TFileFaults faults; bool oldFile; TFileFailure reason; };
    const Case cases[] = {
        {"write fails, no old file", {0, false}, false, TFileFailure::DiskFull},
        {"write fails half way, old file", {5, false}, true, TFileFailure::DiskFull},
        {"rename fails, old file", {-1, true}, true, TFileFailure::AccessDenied},
    };
    const std::string host = "hq\r\nlg0\r\n0 0 1 1\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::filesystem::remove(dir / "JWC_TEMP.TXT");
        if (c.oldFile) testutil::WriteBytes(dir / "JWC_TEMP.TXT", host);
        jg.StopJwwGaibu();
        jg.SendMem(u"hd");
        jg.S_Line(0, 0, 1, 1);
        Platform::SetLastFileError(0);
        g_FileFaults = c.faults;
        EXPECT_FALSE(jg.SaveTempFile(fn));
        g_FileFaults = {};
        EXPECT_EQ(Platform::LastFileError(), Platform::FailureCode(c.reason));
        EXPECT_EQ(std::filesystem::exists(dir / "JWC_TEMP.TXT"), c.oldFile);
        if (c.oldFile) { EXPECT_EQ(Saved(), host); }
        EXPECT_EQ(FilesInDir(), c.oldFile ? 1u : 0u);
        EXPECT_EQ(LinesOf(jg), (Lines{u"hd", u"0 0 1 1"}));
    }
}

TEST_F(Save, UnwritableFolderFails) {
    EXPECT_FALSE(jg.SaveTempFile(dir.File("missing") + u"/JWC_TEMP.TXT"));
    EXPECT_FALSE(jg.SaveTempFile(u""));
}

// A large output streamed into the temporary file as it is produced: while it is written the
// host's file is as the host left it beside one temporary file; the file saved is the one the
// whole buffer gives, mark and encoding included, and the buffer holds no more than a few
// blocks of it at any time.
TEST_F(Save, StreamedOutputIsTheFileTheWholeBufferGives) {
    const std::string host = "hq\r\nlg0\r\n";
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "code page");
        const auto write = [](TJGdata& w) {
            w.SendMem(u"hd");
            for (int i = 0; i < 400000; ++i) {
                if (i % 1000 == 0) w.S_Text(0, i, 0, 1, 0, U("寸法 ") + IntToStrS(i));
                w.S_Line(i * 0.001, 0.5, i + 1.25, -3);
                w.t_Mem.Settle();
            }
        };
        TJGdata whole;
        whole.MojiCode = utf8;
        write(whole);
        ASSERT_TRUE(whole.SaveTempFile(fn));
        const std::string want = Saved();
        ASSERT_GT(want.size(), size_t(8) << 20);

        testutil::WriteBytes(dir / "JWC_TEMP.TXT", host);
        jg.MojiCode = utf8;
        ASSERT_TRUE(jg.BeginTempFile(fn));
        write(jg);
        EXPECT_EQ(Saved(), host);
        EXPECT_EQ(FilesInDir(), 2u);
        EXPECT_LT(jg.t_Mem.Bytes().size(), size_t(8) << 20);
        EXPECT_EQ(jg.t_MemN, whole.t_MemN);
        EXPECT_EQ(jg.t_Mem[jg.t_MemN - 1], whole.t_Mem[whole.t_MemN - 1]);
        ASSERT_TRUE(jg.SaveTempFile(fn));
        EXPECT_TRUE(Saved() == want);
        EXPECT_EQ(FilesInDir(), 1u);
        EXPECT_EQ(jg.t_MemN, 0);   // what was streamed is gone from the buffer
    }
}

// A streamed output that cannot be finished leaves the host's file and no temporary file: a
// write failing half way, Escape (the output stopped), the save asked for another file.
TEST_F(Save, AStreamedOutputThatFailsOrStopsLeavesTheHostsFile) {
    const std::string host = "hq\r\nlg0\r\n0 0 1 1\r\n";
    enum class TEnd { WriteFails, Stopped, OtherName };
    for (const TEnd end : {TEnd::WriteFails, TEnd::Stopped, TEnd::OtherName}) {
        SCOPED_TRACE(static_cast<int>(end));
        testutil::WriteBytes(dir / "JWC_TEMP.TXT", host);
        if (end == TEnd::WriteFails) g_FileFaults.failWriteAfter = 3 << 20;
        ASSERT_TRUE(jg.BeginTempFile(fn));
        jg.SendMem(u"hd");
        for (int i = 0; i < 300000; ++i) {
            jg.S_Line(0, 0, i + 1, 1);
            jg.t_Mem.Settle();
        }
        Platform::SetLastFileError(0);
        if (end == TEnd::Stopped) {
            jg.StopJwwGaibu();
            EXPECT_EQ(FilesInDir(), 1u);
            EXPECT_TRUE(jg.SaveTempFile(fn));   // the empty output: "hq", the host changes nothing
            EXPECT_EQ(Saved(), "hq\r\n");
            continue;
        }
        EXPECT_FALSE(jg.SaveTempFile(end == TEnd::OtherName ? dir.File("OTHER.TXT") : fn));
        g_FileFaults = {};
        EXPECT_EQ(Platform::LastFileError(), Platform::FailureCode(end == TEnd::WriteFails
                                                                       ? Platform::TFileFailure::DiskFull
                                                                       : Platform::TFileFailure::AccessDenied));
        EXPECT_EQ(Saved(), host);
        EXPECT_EQ(FilesInDir(), 1u);
        EXPECT_EQ(jg.t_MemN, 0);
    }
}

}  // namespace
