// The transfer-file reader: tokeniser, dispatch rows, attributes, curves, dimensions, points,
// solids, encodings and hostile input.
#include "transfer/JwwGaibu.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/TestUtil.h"

using testutil::U;

namespace {

using Lines = std::vector<std::string>;

// Lines joined with CR LF, read as the host's file: no mark, so the ANSI code page applies.
std::unique_ptr<TJGdata> Read(const Lines& lines, const std::string& mark = "") {
    // The mark comes before the first line and each line gets a line end, the last one included.
    // Tests that need a missing final line end must build their bytes themselves.
    std::string bytes = mark;
    for (const std::string& l : lines) bytes += l + "\r\n";
    // Each call makes a new store, so no attribute or held line carries over from an earlier read.
    auto d = std::make_unique<TJGdata>();
    d->ReadTempBytes(bytes);
    return d;
}

// UTF-8 test lines behind a UTF-8 mark, for texts beyond ASCII.
std::unique_ptr<TJGdata> ReadUtf8(const Lines& lines) { return Read(lines, "\xEF\xBB\xBF"); }

// Bytes of a literal, embedded NULs included.
template <size_t N>
std::string Bytes(const char (&s)[N]) { return std::string(s, N - 1); }

std::string Utf16Le(std::u16string_view s) {
    // The mark FF FE announces the low byte first: 'A' becomes 41 00. Units are copied one by one
    // without a check, so a lone surrogate can be passed in on purpose.
    std::string b = "\xFF\xFE";
    for (char16_t c : s) {
        b += static_cast<char>(c & 0xFF);
        b += static_cast<char>(c >> 8);
    }
    return b;
}

int KindCount(const TJGdata& d, int yn) {
    // The position in this table is the kind number used in EntNo, so the order must not change;
    // slot 0 is a filler because kinds start at 1.
    const int counts[16] = {0, d.EntLineN, d.EntCircN, d.EntArcN, d.EntTextN, d.EntPntN, d.EntMarkN,
                            d.EntDimN, d.EntBlkN, d.EntSld2N, d.EntSld3N, d.EntSld4N, d.EntSldCN,
                            d.EntSldEN, d.EntSldON, d.EntSldGN};
    return yn >= 1 && yn <= 15 ? counts[yn] : -1;
}

// The kinds of EntNo in order, e.g. {1, 4}.
std::vector<int> Kinds(const TJGdata& d) {
    std::vector<int> k;
    for (int i = 0; i < d.EntN; ++i) k.push_back(d.EntNo[i].yn);
    return k;
}

// EntN is the sum of the kind counts and every order entry points at a stored entity.
void ExpectConsistent(const TJGdata& d) {
    // With the sum equal to EntN and no entity pointed at twice, each stored entity appears
    // exactly once in the file order.
    int sum = 0;
    for (int yn = 1; yn <= 15; ++yn) sum += KindCount(d, yn);
    EXPECT_EQ(d.EntN, sum);
    // One flag for each stored entity, by kind; index 0 stays empty.
    std::vector<std::vector<bool>> seen(16);
    for (int yn = 1; yn <= 15; ++yn) seen[yn].assign(KindCount(d, yn), false);
    for (int i = 0; i < d.EntN; ++i) {
        const TJwwEntNo e = d.EntNo[i];
        // These two are ASSERTs because the values index the flags just below. A failure leaves
        // only this helper, and the calling test goes on.
        ASSERT_TRUE(e.yn >= 1 && e.yn <= 15) << i;
        ASSERT_TRUE(e.no >= 0 && e.no < KindCount(d, e.yn)) << i;
        EXPECT_FALSE(seen[e.yn][e.no]) << i;
        seen[e.yn][e.no] = true;
    }
}

// The store is as created: nothing read, defaults kept.
void ExpectUntouched(const TJGdata& d) {
    EXPECT_EQ(d.EntN, 0);
    EXPECT_FALSE(d.MojiCode);
    // In a new store these flags are true, and a line of the matching attribute clears its flag:
    // "lgA 2" makes w_FlgLGrp false.
    EXPECT_TRUE(d.w_FlgLGrp && d.w_FlgLay && d.w_FlgCol && d.w_FlgLtp && d.w_FlgWid && d.w_FlgMjs);
    EXPECT_EQ(d.w_Col, 1);
    EXPECT_EQ(d.w_Font, U("<ＭＳ ゴシック>"));
    EXPECT_TRUE(d.ZumenFile.empty());
    EXPECT_EQ(d.ZumenXsize, 1189.0);
    EXPECT_EQ(d.IPointN, 0);
    EXPECT_FALSE(d.Zusun);
}

// One input and what must hold for the store read from it; the label names the case when it fails.
struct Case {
    const char* label;
    Lines lines;
    std::function<void(const TJGdata&)> check;
};

void RunCases(const std::vector<Case>& cases, bool utf8 = false) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A store of its own for each case keeps the cases independent of their order.
        auto d = utf8 ? ReadUtf8(c.lines) : Read(c.lines);
        // An ASSERT inside the check leaves only that lambda, so the consistency test below still
        // runs and so do the cases after it.
        c.check(*d);
        ExpectConsistent(*d);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Tokeniser, seen through the rows it feeds.

TEST(ReaderTokens, SplitsAtBlanksAndTabsAndCountsATrailingEmptyToken) {
    // A run of blanks and tabs separates once and leading ones are skipped, yet a blank at the end
    // of the line opens one more, empty token.
    RunCases({
        {"blanks, tabs, runs and leading blanks", {"  ci\t1  \t2   3"}, [](const TJGdata& d) {
             ASSERT_EQ(d.EntCircN, 1);
             EXPECT_EQ(d.EntCirc[0].cx, 1.0);
             EXPECT_EQ(d.EntCirc[0].cy, 2.0);
             EXPECT_EQ(d.EntCirc[0].cr, 3.0);
         }},
        {"a trailing blank makes n = 5", {"ci 1 2 3 "}, [](const TJGdata& d) {
             // Five tokens fit neither the circle, which takes four, nor the arc, which takes
             // eight, so nothing is stored.
             EXPECT_EQ(d.EntN, 0);
         }},
        {"layer-group line ending in a blank sets the state 0", {"lg5 7", "lg5 "}, [](const TJGdata& d) {
             // The first line sets the state to 7, so the 0 shows that the empty last token was
             // read as a value and not passed over.
             EXPECT_EQ(d.LGrpStat[5], 0);
         }},
    });
}

TEST(ReaderTokens, IdeographicSpaceIsAnOrdinaryCharacter) {
    RunCases({
        {"ci 1 2<U+3000>3 4 is a circle of four tokens", {"ci 1 2　3 4"}, [](const TJGdata& d) {
             ASSERT_EQ(d.EntCircN, 1);
             // The line still has four tokens, so it remains a circle; the number that cannot be
             // read becomes 0 and does not reject the line.
             EXPECT_EQ(d.EntCirc[0].cy, 0.0);   // "2　3" is no number
             EXPECT_EQ(d.EntCirc[0].cr, 4.0);
         }},
    }, true);
}

TEST(ReaderTokens, QuoteOrEqualsSignMakesTheRestOfTheLineOneToken) {
    RunCases({
        {"text keeps blanks, tabs, quotes and equals signs",
         {"ch 1 2 3 4 \"a  \"b\"=c\td "}, [](const TJGdata& d) {
             ASSERT_EQ(d.EntTextN, 1);
             // The quote that opens the text is dropped; from there on blanks, tabs and further
             // quotes belong to the text.
             EXPECT_EQ(d.EntText[0].st, u"a  \"b\"=c\td ");
         }},
        {"an equals sign stays in the token", {"ch 1 2 3 4 x=y \"z"}, [](const TJGdata& d) {
             ASSERT_EQ(d.EntTextN, 1);
             // The equals sign has already made the rest one token, so the later quote stays in
             // the text.
             EXPECT_EQ(d.EntText[0].st, u"x=y \"z");
         }},
        {"a quote inside a token joins both halves", {"cn\"$Arial Narrow"}, [](const TJGdata& d) {
             EXPECT_EQ(d.w_Font, u"Arial Narrow");
         }},
        {"file= keeps the whole path", {"file=C:\\My Drawings\\a b.jww"}, [](const TJGdata& d) {
             EXPECT_EQ(d.ZumenFile, u"C:\\My Drawings\\a b.jww");
         }},
        {"file= anywhere in t0 drops the first five characters", {"xfile=abc"}, [](const TJGdata& d) {
             // The characters dropped are "xfile": the cut is made by count from the start of the
             // token, not at the place where "file=" was found.
             EXPECT_EQ(d.ZumenFile, u"=abc");
         }},
        {"an empty text", {"ch 1 2 3 4 \""}, [](const TJGdata& d) {
             ASSERT_EQ(d.EntTextN, 1);
             EXPECT_TRUE(d.EntText[0].st.empty());
         }},
    });
}

TEST(ReaderTokens, EmptyAndBlankLinesChangeNothing) {
    // The first four lines hold no usable token. That w_FlgLGrp is still true shows that no
    // attribute row took them for its own.
    auto d = Read({"", "   ", "\t", "\"", "ci 0 0 5"});
    ASSERT_EQ(d->EntN, 1);
    EXPECT_EQ(d->EntNo[0].yn, 2);
    EXPECT_EQ(d->w_Attr, 0);
    EXPECT_TRUE(d->w_FlgLGrp);
}

TEST(ReaderTokens, OnlyTheFirst400TokensCount) {
    // "lgn" joins t1 ... t(n-1): with 450 further tokens only 399 are kept.
    std::string line = "lgnN";
    // With "lgnN" as the first token there are 451, so the last 51 are cut off. No "lg" line comes
    // before, so the name goes to group 0.
    for (int i = 0; i < 450; ++i) line += " a";
    auto d = Read({line});
    UnicodeString expected = u"N";
    for (int i = 0; i < 399; ++i) expected += u" a";
    EXPECT_EQ(d->LGrpName[0], expected);

    // Exactly 400 tokens followed by a blank: still 400.
    std::string exact = "lgnM";
    for (int i = 0; i < 399; ++i) exact += " b";
    d = Read({exact + "   "});
    // "M" and 399 times " b" make 799 characters. An empty token for the trailing blanks would
    // have added one more blank to the name.
    EXPECT_EQ(d->LGrpName[0].size(), 1u + 2 * 399);
}

// ---------------------------------------------------------------------------------------------
// Header rows 1-13.

TEST(ReaderRows, DrawingSettings) {
    // Most of these rows are chosen by keyword and number of values together, so the cases come in
    // pairs: the right count takes effect, a wrong one changes nothing or falls to another row.
    RunCases({
        {"hk", {"hk 45.5"}, [](const TJGdata& d) { EXPECT_EQ(d.Jikukaku, 45.5); }},
        {"hk without a value", {"hk"}, [](const TJGdata& d) { EXPECT_EQ(d.Jikukaku, 0.0); }},
        {"hs sets sixteen scales",
         {"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16.5"}, [](const TJGdata& d) {
             // The first value belongs to group 0, so group g has scale g + 1 here.
             for (int g = 0; g < 15; ++g) EXPECT_EQ(d.LGrpScale[g], g + 1.0);
             EXPECT_EQ(d.LGrpScale[15], 16.5);
         }},
        {"hs with fewer than 16 values is no scale line", {"hs 5 6 7 8 9"}, [](const TJGdata& d) {
             // Five values make six tokens, which match neither the scale row nor a bare line; the
             // default scale 1 stays.
             EXPECT_EQ(d.LGrpScale[0], 1.0);
             EXPECT_EQ(d.EntN, 0);
         }},
        {"hs with three values is a bare line", {"hs 5 6 7"}, [](const TJGdata& d) {
             ASSERT_EQ(d.EntLineN, 1);
             // Any line of four tokens that no other row claims is a bare line. "hs" is then read
             // as the first coordinate and, being no number, gives 0.
             EXPECT_EQ(d.EntLine[0].x1, 0.0);
             EXPECT_EQ(d.EntLine[0].y1, 5.0);
             EXPECT_EQ(d.EntLine[0].x2, 6.0);
             EXPECT_EQ(d.EntLine[0].y2, 7.0);
             EXPECT_EQ(d.LGrpScale[0], 1.0);
         }},
        {"hzs", {"hzs 420 297"}, [](const TJGdata& d) {
             EXPECT_EQ(d.ZumenXsize, 420.0);
             EXPECT_EQ(d.ZumenYsize, 297.0);
         }},
        {"text types",
         {"hcw 1 2 3 4 5 6 7 8 9 10", "hch 11 12 13 14 15 16 17 18 19 20",
          "hcd 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1", "hcc 1 2 3 4 5 6 7 8 9 x"}, [](const TJGdata& d) {
             // Text types count from 1, so the first value goes to index 1 and the tenth to index
             // 10.
             EXPECT_EQ(d.Mojisyu[1].mw, 1.0);
             EXPECT_EQ(d.Mojisyu[10].mw, 10.0);
             EXPECT_EQ(d.Mojisyu[1].mh, 11.0);
             EXPECT_EQ(d.Mojisyu[10].mh, 20.0);
             EXPECT_DOUBLE_EQ(d.Mojisyu[3].md, 0.3);
             EXPECT_EQ(d.Mojisyu[9].mc, 9);
             EXPECT_EQ(d.Mojisyu[10].mc, 0);   // malformed integer
         }},
        {"hcw with nine values is ignored", {"hcw 1 2 3 4 5 6 7 8 9"}, [](const TJGdata& d) {
             // 3 is the width the type has in a new store.
             EXPECT_EQ(d.Mojisyu[1].mw, 3.0);
         }},
        {"bz", {"bz"}, [](const TJGdata& d) { EXPECT_TRUE(d.Zusun); }},
        {"hn", {"hn -1 -2 3.5 4e2"}, [](const TJGdata& d) {
             EXPECT_EQ(d.AreaX1, -1.0);
             EXPECT_EQ(d.AreaY1, -2.0);
             EXPECT_EQ(d.AreaX2, 3.5);
             EXPECT_EQ(d.AreaY2, 400.0);
         }},
        {"hrgb with eight values", {"hrgb 1 2 3 4 5 6 7 255"}, [](const TJGdata& d) {
             EXPECT_EQ(d.RGB[0], 1);
             EXPECT_EQ(d.RGB[7], 255);
             EXPECT_EQ(d.RGB[8], 0);
         }},
        {"hrgb with seven values is ignored", {"hrgb 1 2 3 4 5 6 7"}, [](const TJGdata& d) {
             EXPECT_EQ(d.RGB[0], 0);
         }},
        {"group and layer names",
         {"lg3", "lgnFirst   floor", "ly5", "lynWall x", "lgn"}, [](const TJGdata& d) {
             EXPECT_EQ(d.LGrpName[3], u"");           // the last "lgn" line clears it
             // Layer names of all groups share one table with sixteen entries for each group:
             // group 3, layer 5 is entry 53.
             EXPECT_EQ(d.LayName[3 * 16 + 5], u"Wall x");
         }},
        {"group name with blanks", {"lg3", "lgnFirst   floor"}, [](const TJGdata& d) {
             // The name is joined again from its tokens with single blanks, so the three blanks
             // shrink to one. A quote before the name would have kept them.
             EXPECT_EQ(d.LGrpName[3], u"First floor");
         }},
    });
}

TEST(ReaderRows, HrgbWithMoreValuesThanTheTableFillsOnlyTheTable) {
    // 399 values are the most a line can carry, since the keyword is the first of the 400 tokens.
    // The table takes 356 of them, and the rest must not be written behind it.
    std::string line = "hrgb";
    for (int i = 1; i <= 399; ++i) { line += ' '; line += std::to_string(i); }
    auto d = Read({line});
    for (int k = 0; k < 356; ++k) ASSERT_EQ(d->RGB[k], k + 1) << k;
    // The members behind the table are untouched.
    EXPECT_FALSE(d->Zusun);
    EXPECT_EQ(d->AreaX1, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Attribute lines and current settings.

TEST(ReaderAttributes, LayerGroupAndLayer) {
    // Two sets of values run side by side: the w_ ones follow the latest line and go to the
    // entities, the Cur ones keep what the first line of their sort set.
    RunCases({
        {"hex letter selects group 10", {"lgA 2"}, [](const TJGdata& d) {
             EXPECT_EQ(d.w_LGrp, 10);
             EXPECT_EQ(d.CurLGrp, 10);
             EXPECT_EQ(d.LGrpStat[10], 2);
             EXPECT_FALSE(d.w_FlgLGrp);
         }},
        {"non-hex letter selects group 0", {"lgA", "lgZ 3"}, [](const TJGdata& d) {
             EXPECT_EQ(d.w_LGrp, 0);
             // The state given with the bad letter is stored as well, at group 0.
             EXPECT_EQ(d.LGrpStat[0], 3);
             EXPECT_EQ(d.CurLGrp, 10);                // the first line set it
         }},
        {"lower-case hex and no digit", {"lgf 1", "lg"}, [](const TJGdata& d) {
             EXPECT_EQ(d.LGrpStat[15], 1);
             EXPECT_EQ(d.w_LGrp, 0);
             EXPECT_EQ(d.CurLGrp, 15);
         }},
        {"layer state goes to group * 16 + layer", {"lg2", "lyB 4", "ly3"}, [](const TJGdata& d) {
             // Group 2 and layer B, which is 11, give entry 43. The state depends on the group in
             // force, so "lg" has to come before "ly".
             EXPECT_EQ(d.LayStat[2 * 16 + 11], 4);
             EXPECT_EQ(d.w_Lay, 3);
             EXPECT_EQ(d.CurLay, 11);
         }},
    });
}

TEST(ReaderAttributes, ColourLineTypeWidthAndPointColour) {
    RunCases({
        {"second lc changes w_Col but not CurCol", {"lc3", "lc7"}, [](const TJGdata& d) {
             // CurCol is fixed by the first "lc"; a later one changes only the colour given to
             // entities.
             EXPECT_EQ(d.CurCol, 3);
             EXPECT_EQ(d.w_Col, 7);
         }},
        {"lc10 carries the arbitrary colour", {"lc10 16777215"}, [](const TJGdata& d) {
             EXPECT_EQ(d.w_Col, 10);
             EXPECT_EQ(d.w_SlCol, 16777215);
         }},
        {"another colour's value is not an arbitrary colour", {"lc5 99"}, [](const TJGdata& d) {
             // Only colour 10 reads a second value; with any other it is passed over and the
             // arbitrary colour stays as it was.
             EXPECT_EQ(d.w_SlCol, 0);
         }},
        {"negative line type", {"lt-2", "lt6"}, [](const TJGdata& d) {
             EXPECT_EQ(d.CurLtp, -2);
             EXPECT_EQ(d.w_Ltp, 6);
         }},
        {"width sets WidF", {"lw3", "lw5"}, [](const TJGdata& d) {
             EXPECT_EQ(d.CurWid, 3);
             EXPECT_EQ(d.w_Wid, 5);
             // WidF records that the file has width lines at all.
             EXPECT_TRUE(d.WidF);
         }},
        {"point colour reaches points", {"pn4", "pt 1 2"}, [](const TJGdata& d) {
             EXPECT_EQ(d.w_PtCol, 4);
             ASSERT_EQ(d.EntPntN, 1);
             // Points take their colour from "pn" and not from "lc".
             EXPECT_EQ(d.EntPnt[0].att.Col, 4);
         }},
        {"reader never touches the last four flags", {"lc2", "cc3", "cn\"$A", "pn3", "lc10 5"},
         [](const TJGdata& d) {
             // Each of the four settings has a line in this input, and still its flag stays true.
             EXPECT_TRUE(d.w_FlgMbs && d.w_FlgFont && d.w_FlgPCol && d.w_FlgSCol);
         }},
    });
}

TEST(ReaderAttributes, TextTypeFontBasePointAndBits) {
    RunCases({
        {"first cn0 with four values sets the current free size",
         {"cn0 1.5 2.5 0.5 6", "cn4", "cn0 9 9 9 9"}, [](const TJGdata& d) {
             // The current free size comes from the first "cn0" and the third line no longer
             // changes it, while the w_ values do follow that line.
             EXPECT_EQ(d.CurMjs, 0);
             EXPECT_EQ(d.CurMjsW, 1.5);
             EXPECT_EQ(d.CurMjsH, 2.5);
             EXPECT_EQ(d.CurMjsD, 0.5);
             EXPECT_EQ(d.CurMjsC, 6);
             EXPECT_EQ(d.w_Mjs, 0);
             EXPECT_EQ(d.w_MjsW, 9.0);
             EXPECT_EQ(d.w_MjsC, 9);
         }},
        {"cn0 with too few values keeps the size", {"cn0 1 2"}, [](const TJGdata& d) {
             // The type is set even though the size is not: both sizes keep the default width 2.
             EXPECT_EQ(d.CurMjs, 0);
             EXPECT_EQ(d.w_Mjs, 0);
             EXPECT_EQ(d.w_MjsW, 2.0);
             EXPECT_EQ(d.CurMjsW, 2.0);
         }},
        {"cn5 with values is no free size", {"cn5 7 7 7 7"}, [](const TJGdata& d) {
             EXPECT_EQ(d.w_Mjs, 5);
             EXPECT_EQ(d.w_MjsW, 2.0);
         }},
        {"CurFont takes the first non-empty font", {"cn\"$", "cn\"$B", "cn\"$C"}, [](const TJGdata& d) {
             // The first line has an empty name and does not count, so the second one sets
             // CurFont.
             EXPECT_EQ(d.CurFont, u"B");
             EXPECT_EQ(d.w_Font, u"C");
         }},
        {"cc digits 0-8; 9 or other give 0", {"cc5"}, [](const TJGdata& d) { EXPECT_EQ(d.w_Mbs, 5); }},
        {"cc9", {"cc5", "cc9"}, [](const TJGdata& d) { EXPECT_EQ(d.w_Mbs, 0); }},
        {"ccx", {"cc5", "ccx"}, [](const TJGdata& d) { EXPECT_EQ(d.w_Mbs, 0); }},
        {"cc", {"cc5", "cc"}, [](const TJGdata& d) { EXPECT_EQ(d.w_Mbs, 0); }},
        {"z bits add up for the next entity only", {"z1", "z3", "z3", "z5", "ci 0 0 1", "ci 0 0 2"},
         [](const TJGdata& d) {
             // "z" with digit n sets bit n - 1: z1 gives 1, z3 gives 4, z5 gives 16, together 21.
             // Bits are or-ed, so the repeated z3 counts once, and the first circle uses them up.
             ASSERT_EQ(d.EntCircN, 2);
             EXPECT_EQ(d.EntCirc[0].att.Attr, 1 | 4 | 16);
             EXPECT_EQ(d.EntCirc[1].att.Attr, 0);
         }},
        {"z6 and Z1 are not bits", {"z6", "Z1"}, [](const TJGdata& d) { EXPECT_EQ(d.w_Attr, 0); }},
    });
}

TEST(ReaderAttributes, FontNamesBeyondAscii) {
    auto d = ReadUtf8({"cn\"$ＭＳ 明朝", "cn\"$<ＭＳ ゴシック>"});
    EXPECT_EQ(d->CurFont, U("ＭＳ 明朝"));
    // The angle brackets belong to the name and are kept.
    EXPECT_EQ(d->w_Font, U("<ＭＳ ゴシック>"));
}

// ---------------------------------------------------------------------------------------------
// Entities and their fields, in file order.

TEST(ReaderEntities, EveryKindIsStoredInFileOrder) {
    // The lines are arranged so that the kinds come out in the order 1 to 15. The attributes set
    // at the top stay in force unless a later line replaces them.
    auto d = Read({
        "lg1", "ly2", "lc3", "lt4", "lw5",
        "1 2 3 4",                                   // line
        "ci 10 20 5",                                // circle
        "ci 10 20 5 0.5 1.5 0.8 0.25",               // arc
        "cn2", "cc4", "ch 1 2 3 4 \"Hello world",    // text
        "pn6", "pt 7 8",                             // point
        "pt 7 8 1.5 90 3",                           // mark
        "msg", "0 0 10 0", "cs 4 1 6 1 \"10",        // dimension
        "BL 5 6 door",                               // block
        "lc10 255", "sl 0 0 1 1",                    // two-point solid
        "sl 0 0 1 0 1 1",                            // three-point solid
        "sl 0 0 1 0 1 1 0 1",                        // four-point solid
        "sc 1 2 3 4 5 6 7 8",
        "se 1 2 3 4 5 6 7 9",
        "so 1 2 3 4 5 6 7 0.5",
        "sg 1 2 3 4 5 6 7 0.75",
    });
    ExpectConsistent(*d);
    EXPECT_EQ(Kinds(*d), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

    const TJwwEntLine& l = d->EntLine[0];
    EXPECT_EQ(l.att.LGrp, 1);
    EXPECT_EQ(l.att.Lay, 2);
    EXPECT_EQ(l.att.Col, 3);
    EXPECT_EQ(l.att.Ltp, 4);
    EXPECT_EQ(l.att.Wid, 5);
    // 0 means that the line belongs to no curve.
    EXPECT_EQ(l.CrvNo, 0);
    EXPECT_EQ(l.x1, 1.0);
    EXPECT_EQ(l.y2, 4.0);

    EXPECT_EQ(d->EntCirc[0].cr, 5.0);
    const TJwwEntArc& a = d->EntArc[0];
    EXPECT_EQ(a.cx, 10.0);
    EXPECT_EQ(a.sa, 0.5);
    EXPECT_EQ(a.ea, 1.5);
    EXPECT_DOUBLE_EQ(a.he, 0.8);
    EXPECT_EQ(a.ka, 0.25);

    const TJwwEntText& t = d->EntText[0];
    // no is the number of the keyword, 0 for "ch"; cc comes from the "cc4" line and cn from "cn2".
    EXPECT_EQ(t.no, 0);
    EXPECT_EQ(t.cc, 4);
    EXPECT_EQ(t.cn, 2);
    EXPECT_EQ(t.mw, 3.0);
    EXPECT_EQ(t.att.Col, 2);                         // the text type's colour
    EXPECT_EQ(t.att.Ltp, 4);
    EXPECT_EQ(t.x1, 1.0);
    EXPECT_EQ(t.y2, 4.0);
    EXPECT_EQ(t.fo, U("<ＭＳ ゴシック>"));
    EXPECT_EQ(t.st, u"Hello world");

    // The colour is that of "pn6", although "lc3" is still in force.
    EXPECT_EQ(d->EntPnt[0].att.Col, 6);
    EXPECT_EQ(d->EntPnt[0].px, 7.0);
    const TJwwEntMark& m = d->EntMark[0];
    EXPECT_EQ(m.att.Col, 6);
    EXPECT_EQ(m.bai, 1.5);
    EXPECT_EQ(m.ang, 90.0);
    EXPECT_EQ(m.cod, 3);

    const TJwwEntDim& dim = d->EntDim[0];
    // A dimension carries three sets of attributes: its own, those of its line and those of its
    // text, whose colour comes from the text type.
    EXPECT_EQ(dim.att.Col, 3);
    EXPECT_EQ(dim.lin.x2, 10.0);
    EXPECT_EQ(dim.lin.att.Col, 3);
    EXPECT_EQ(dim.txt.no, 2);
    EXPECT_EQ(dim.txt.att.Col, 2);
    EXPECT_EQ(dim.txt.st, u"10");
    EXPECT_EQ(dim.txt.x1, 4.0);

    EXPECT_EQ(d->EntBlk[0].nam, u"door");
    EXPECT_EQ(d->EntBlk[0].py, 6.0);

    // "lc10 255" stays in force to the end, so all solids that follow have colour 10 and the value
    // 255.
    EXPECT_EQ(d->EntSld2[0].att.Col, 10);
    EXPECT_EQ(d->EntSld2[0].Color, 255);
    EXPECT_EQ(d->EntSld2[0].x2, 1.0);
    EXPECT_EQ(d->EntSld3[0].Color, 255);
    EXPECT_EQ(d->EntSld4[0].y4, 1.0);
    const TJwwEntSldC& sc = d->EntSldC[0];
    EXPECT_EQ(sc.Color, 255);
    EXPECT_EQ(sc.cx, 1.0);
    EXPECT_EQ(sc.he, 4.0);
    EXPECT_EQ(sc.ka, 5.0);
    EXPECT_EQ(sc.sa, 6.0);
    EXPECT_EQ(sc.da, 7.0);
    EXPECT_EQ(sc.fl, 8);
    // The eighth value means a code for "sc" and "se" but an inner radius for "so" and "sg".
    EXPECT_EQ(d->EntSldE[0].fl, 9);
    EXPECT_EQ(d->EntSldO[0].ri, 0.5);
    EXPECT_EQ(d->EntSldG[0].ri, 0.75);
}

TEST(ReaderEntities, TokenCountsDecideTheRow) {
    // The number of tokens is tested along with the keyword. A known keyword with a wrong count is
    // not an error: it is ignored, or becomes a bare line if there are exactly four tokens.
    RunCases({
        {"ci with 4..6 values is ignored", {"ci 1 2 3 4", "ci 1 2 3 4 5", "ci 1 2 3 4 5 6"},
         [](const TJGdata& d) { EXPECT_EQ(d.EntN, 0); }},
        {"pt with three values is a bare line", {"pt 1 2 3"}, [](const TJGdata& d) {
             ASSERT_EQ(d.EntLineN, 1);
             EXPECT_EQ(d.EntLine[0].x1, 0.0);
             EXPECT_EQ(d.EntLine[0].y1, 1.0);
             EXPECT_EQ(d.EntLine[0].x2, 2.0);
             EXPECT_EQ(d.EntLine[0].y2, 3.0);
         }},
        {"pt with four values is ignored", {"pt 1 2 3 4"}, [](const TJGdata& d) { EXPECT_EQ(d.EntN, 0); }},
        {"a text keyword with four values is ignored, with three a bare line",
         {"ch 1 2 3 4", "cv 1 2 3"}, [](const TJGdata& d) {
             EXPECT_EQ(Kinds(d), std::vector<int>{1});
         }},
        {"every text keyword has its number",
         {"ch 0 0 1 0 \"a", "cv 0 0 1 0 \"a", "cs 0 0 1 0 \"a", "cr 0 0 1 0 \"a", "co 0 0 1 0 \"a",
          "cp 0 0 1 0 \"a", "ct 0 0 1 0 \"a", "ck 0 0 1 0 \"a", "cz 0 0 1 0 \"a", "c2 0 0 1 0 \"a",
          "c3 0 0 1 0 \"a", "CH 0 0 1 0 \"a"}, [](const TJGdata& d) {
             // Twelve lines give ten texts: "c3" is no keyword and "CH" is not taken for "ch",
             // because case matters.
             ASSERT_EQ(d.EntTextN, 10);
             for (int k = 0; k < 10; ++k) EXPECT_EQ(d.EntText[k].no, k);
         }},
        {"BL with two values is ignored, sl with four is a bare line, with five ignored",
         {"BL 1 2", "sl 1 2 3", "sl 1 2 3 4 5", "sl 1 2 3 4 5 6 7"}, [](const TJGdata& d) {
             EXPECT_EQ(Kinds(d), std::vector<int>{1});
         }},
        {"circular solids need eight values", {"sc 1 2 3 4 5 6 7", "so 1 2 3 4 5 6 7"},
         [](const TJGdata& d) { EXPECT_EQ(d.EntN, 0); }},
        {"unknown keyword with three values is a bare line, with more ignored",
         {"xx 1 2 3", "yy 1 2 3 4"}, [](const TJGdata& d) {
             ASSERT_EQ(d.EntLineN, 1);
             EXPECT_EQ(d.EntLine[0].x1, 0.0);
         }},
    });
}

TEST(ReaderEntities, TextSizeComesFromTheTypeOrTheFreeSize) {
    RunCases({
        {"type 1-10 copies the table", {"hcw 1 2 3 4 5 6 7 8 9 10", "hcc 1 2 3 4 5 6 7 8 9 10",
                                        "cn7", "ch 0 0 1 0 \"a"}, [](const TJGdata& d) {
             ASSERT_EQ(d.EntTextN, 1);
             EXPECT_EQ(d.EntText[0].cn, 7);
             // Width and colour come from the seventh values of "hcw" and "hcc"; the height is the
             // default 3, since no "hch" line was given.
             EXPECT_EQ(d.EntText[0].mw, 7.0);
             EXPECT_EQ(d.EntText[0].mh, 3.0);
             EXPECT_EQ(d.EntText[0].att.Col, 7);
         }},
        {"type 0 takes the free size", {"cn0 4 5 0.5 9", "ch 0 0 1 0 \"a"}, [](const TJGdata& d) {
             ASSERT_EQ(d.EntTextN, 1);
             EXPECT_EQ(d.EntText[0].mw, 4.0);
             EXPECT_EQ(d.EntText[0].mh, 5.0);
             EXPECT_EQ(d.EntText[0].md, 0.5);
             EXPECT_EQ(d.EntText[0].att.Col, 9);
         }},
        {"type 11 takes the free size too", {"cn11", "ch 0 0 1 0 \"a"}, [](const TJGdata& d) {
             // The table ends at type 10, so type 11 falls back to the free size, here its default
             // width 2 and colour 1.
             EXPECT_EQ(d.EntText[0].mw, 2.0);
             EXPECT_EQ(d.EntText[0].att.Col, 1);
         }},
    });
}

TEST(ReaderEntities, BlockNameAndTextsBeyondAscii) {
    auto d = ReadUtf8({"BL 1 2 扉ｱ", "ch 0 0 1 0 \"寸法 ソ\"=表"});
    ASSERT_EQ(d->EntBlkN, 1);
    EXPECT_EQ(d->EntBlk[0].nam, U("扉ｱ"));
    ASSERT_EQ(d->EntTextN, 1);
    EXPECT_EQ(d->EntText[0].st, U("寸法 ソ\"=表"));
}

// ---------------------------------------------------------------------------------------------
// Curves.

TEST(ReaderCurves, LinesAfterPlCarryTheCurveNumberUntilTheCurveCloses) {
    // crv lists the curve number of each stored line in order, with 0 for a line outside any
    // curve.
    struct CurveCase { const char* label; Lines lines; std::vector<int> crv; };
    // Settings, indicated points and "z" leave a curve open; attribute lines, other entities, "#"
    // and "msg" close it. In the "msg" case the list has a single entry because the first line
    // went into the dimension.
    const CurveCase cases[] = {
        {"z1 keeps it open, lc closes it", {"pl", "0 0 1 0", "z1", "1 0 1 1", "lc2", "1 1 0 1"}, {1, 1, 0}},
        {"next pl opens curve 2, # closes", {"pl", "0 0 1 0", "pl", "1 0 1 1", "#", "1 1 0 1"}, {1, 2, 0}},
        {"header and point lines keep it open", {"pl", "0 0 1 0", "hk 3", "hp5 1 1", "hhp3", "1 0 1 1"}, {1, 1}},
        {"another entity closes it", {"pl", "0 0 1 0", "ci 0 0 1", "1 0 1 1"}, {1, 0}},
        {"attribute lines close it", {"pl", "ly1", "0 0 1 0", "pl", "cc1", "0 0 1 0", "pl", "pn2", "0 0 1 0"},
         {0, 0, 0}},
        {"msg closes it", {"pl", "msg", "0 0 1 0", "cs 0 0 1 0 \"1", "0 0 1 0"}, {0}},
    };
    for (const CurveCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto d = Read(c.lines);
        std::vector<int> crv;
        for (int i = 0; i < d->EntLineN; ++i) crv.push_back(d->EntLine[i].CrvNo);
        EXPECT_EQ(crv, c.crv);
    }
}

// ---------------------------------------------------------------------------------------------
// Dimensions, with the held line never lost.

TEST(ReaderDimensions, MsgLineAndCsMakeOneDimension) {
    // After "msg" the next line is held back until "cs" brings the text. The "lc4" in between
    // still counts for that line, because its attributes are taken when it is read.
    auto d = Read({"lc3", "z2", "msg", "lc4", "10 0 20 0", "cs 12 1 18 1 \"10", "5 5 6 6"});
    EXPECT_EQ(Kinds(*d), (std::vector<int>{7, 1}));
    const TJwwEntDim& dim = d->EntDim[0];
    EXPECT_EQ(dim.lin.x1, 10.0);
    EXPECT_EQ(dim.lin.x2, 20.0);
    EXPECT_EQ(dim.lin.att.Col, 4);
    EXPECT_EQ(dim.lin.att.Attr, 2);                  // the bits went to the line read after them
    EXPECT_EQ(dim.att.Attr, 0);
    EXPECT_EQ(dim.lin.CrvNo, 0);
    EXPECT_EQ(dim.txt.st, u"10");
    // The flag is down again after "cs", which is why the last line is stored as an ordinary one.
    EXPECT_FALSE(d->w_DimFl);
    EXPECT_EQ(d->EntLine[0].x1, 5.0);                // the dimension is closed again
}

TEST(ReaderDimensions, AHeldLineIsNeverDropped) {
    // kinds is the expected file order; lineX1 tells by their first coordinate which lines were
    // released.
    struct DimCase { const char* label; Lines lines; std::vector<int> kinds; std::vector<double> lineX1; };
    // The reader holds one line at a time: a further line releases the one before it, so of lines
    // starting at 1, 3 and 5 the first two are stored and the last joins the dimension. Another
    // entity or the end of the file releases the held line ahead of itself.
    const DimCase cases[] = {
        {"closed by another text: line, then text",
         {"msg", "1 0 2 0", "ch 0 0 1 0 \"a"}, {1, 4}, {1}},
        {"a second line keeps the first as a line",
         {"msg", "1 0 2 0", "3 0 4 0", "cs 0 0 1 0 \"a"}, {1, 7}, {1}},
        {"three lines keep the first two",
         {"msg", "1 0 2 0", "3 0 4 0", "5 0 6 0", "cs 0 0 1 0 \"a"}, {1, 1, 7}, {1, 3}},
        {"closed by #", {"msg", "1 0 2 0", "#", "7 0 8 0"}, {1, 1}, {1, 7}},
        {"closed by pl", {"msg", "1 0 2 0", "pl", "7 0 8 0"}, {1, 1}, {1, 7}},
        {"closed by the end of the file", {"msg", "1 0 2 0"}, {1}, {1}},
        {"closed by a point", {"msg", "1 0 2 0", "pt 1 2"}, {1, 5}, {1}},
        {"closed by a solid", {"msg", "1 0 2 0", "sl 0 0 1 1"}, {1, 9}, {1}},
        {"a second msg does not release it", {"msg", "1 0 2 0", "msg", "cs 0 0 1 0 \"a"}, {7}, {}},
        {"attribute lines do not release it", {"msg", "1 0 2 0", "lc5", "z1", "cs 0 0 1 0 \"a"}, {7}, {}},
        {"a line stored after the dimension is an ordinary line",
         {"msg", "1 0 2 0", "cs 0 0 1 0 \"a", "9 0 9 1"}, {7, 1}, {9}},
    };
    for (const DimCase& c : cases) {
        SCOPED_TRACE(c.label);
        auto d = Read(c.lines);
        ExpectConsistent(*d);
        EXPECT_EQ(Kinds(*d), c.kinds);
        std::vector<double> x1;
        for (int i = 0; i < d->EntLineN; ++i) x1.push_back(d->EntLine[i].x1);
        EXPECT_EQ(x1, c.lineX1);
    }
}

TEST(ReaderDimensions, AReleasedLineKeepsTheAttributesItWasReadWith) {
    // Colour 3, point 4 and bit 1 are fixed when the line is read. The later "lc5" reaches only
    // the circle, although the line is stored just before it.
    auto d = Read({"pl", "lc3", "hhp4", "z1", "msg", "1 0 2 0", "lc5", "ci 0 0 1"});
    ASSERT_EQ(Kinds(*d), (std::vector<int>{1, 2}));
    const TJwwEntLine& l = d->EntLine[0];
    EXPECT_EQ(l.att.Col, 3);
    EXPECT_EQ(l.att.IPNo, 4);
    EXPECT_EQ(l.att.Attr, 1);
    // "pl" had opened a curve, but "msg" closed it before the line was read.
    EXPECT_EQ(l.CrvNo, 0);
    EXPECT_EQ(d->EntCirc[0].att.Col, 5);
    EXPECT_EQ(d->EntCirc[0].att.IPNo, 0);
    // The held line has used up the point number and the bits, so nothing is left for the circle.
    EXPECT_EQ(d->EntCirc[0].att.Attr, 0);
}

TEST(ReaderDimensions, CsWithoutALineUsesWhatTheHeldLineHolds) {
    // The held line is not cleared once it has been used: the first dimension finds the default
    // line, the third finds the line of the second again.
    auto d = Read({"msg", "cs 0 0 1 0 \"a", "msg", "3 3 4 4", "cs 0 0 1 0 \"b", "msg", "cs 0 0 1 0 \"c"});
    ASSERT_EQ(d->EntDimN, 3);
    EXPECT_EQ(d->EntLineN, 0);
    EXPECT_EQ(d->EntDim[0].lin.x1, 0.0);             // the store's default (0,0)-(1,0)
    EXPECT_EQ(d->EntDim[0].lin.x2, 1.0);
    EXPECT_EQ(d->EntDim[0].lin.att.Col, 1);
    EXPECT_EQ(d->EntDim[0].lin.att.Ltp, 1);
    EXPECT_EQ(d->EntDim[2].lin.x1, 3.0);             // the last line read, used again
}

// ---------------------------------------------------------------------------------------------
// Indicated points.

TEST(ReaderPoints, IndicatedPointLines) {
    // k is the number in the keyword and also the index of the point; sta is what the ending after
    // the number must give.
    struct PtCase { const char* line; int k; int sta; };
    // No ending gives 0, "-" 1, "ln" 2, "ci" 3 and "ch" 4.
    const PtCase cases[] = {
        {"hp5 1.5 2.5", 5, 0}, {"hp6- 1.5 2.5", 6, 1}, {"hp7ln 1.5 2.5", 7, 2},
        {"hp8ci 1.5 2.5", 8, 3}, {"hp9ch 1.5 2.5", 9, 4}, {"hp99 1.5 2.5", 99, 0},
    };
    for (const PtCase& c : cases) {
        SCOPED_TRACE(c.line);
        auto d = Read({c.line});
        EXPECT_EQ(d->IPointN, 1);
        const TJwwIndPoint& p = d->IPoints[c.k];
        EXPECT_TRUE(p.flg);
        EXPECT_EQ(p.x, 1.5);
        EXPECT_EQ(p.y, 2.5);
        EXPECT_EQ(p.sta, c.sta);
    }
    // No effect: number out of range, malformed, or too few values.
    for (const char* line : {"hp100 1 2", "hp0 1 2", "hp 1 2", "hpx 1 2", "hp5 1",
                             "hp1-ch 1 2"}) {
        SCOPED_TRACE(line);
        auto d = Read({line});
        EXPECT_EQ(d->IPointN, 0);
        for (const TJwwIndPoint& p : d->IPoints) EXPECT_FALSE(p.flg);
    }
    // A number given twice counts twice; the later point wins.
    auto d = Read({"hp5 1 2", "hp5 3 4"});
    // IPointN counts the lines accepted, not the different points, so it can be larger than the
    // number of flags set.
    EXPECT_EQ(d->IPointN, 2);
    EXPECT_EQ(d->IPoints[5].x, 3.0);
}

TEST(ReaderPoints, HhpGoesToTheNextEntityOnly) {
    struct HhpCase { const char* line; int ipno; };
    // The endings do not change the number; a malformed line leaves 0, which is also what an
    // entity without a point has.
    for (const HhpCase& c : {HhpCase{"hhp7", 7}, HhpCase{"hhp12ln", 12}, HhpCase{"hhp3ci", 3},
                             HhpCase{"hhp4ch", 4}, HhpCase{"hhpx", 0}}) {
        SCOPED_TRACE(c.line);
        // Two entities, so that the second shows the number is used up by the first.
        auto d = Read({c.line, "0 0 1 1", "ci 0 0 1"});
        ASSERT_EQ(d->EntN, 2);
        EXPECT_EQ(d->EntLine[0].att.IPNo, c.ipno);
        EXPECT_EQ(d->EntCirc[0].att.IPNo, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Solid reduction.

TEST(ReaderSolids, RepeatedPointsReduceTheSolid) {
    struct SolidCase {
        const char* line;
        int kind;                      // 9, 10 or 11
        std::vector<double> pts;       // x1 y1 x2 y2 ...
    };
    // A repeated corner is dropped and the others keep their order; the number of different
    // corners left decides the kind. For "0 0 1 0 0 0 1 1" the third repeats the first, which
    // leaves 0 0, 1 0 and 1 1, a three-point solid.
    const SolidCase cases[] = {
        {"sl 0 0 5 5", 9, {0, 0, 5, 5}},
        // three points
        {"sl 0 0 0 0 1 1", 9, {0, 0, 1, 1}},
        {"sl 0 0 1 1 1 1", 9, {0, 0, 1, 1}},
        {"sl 0 0 1e-13 0 1 1", 9, {0, 0, 1, 1}},           // within 1e-12 is the same point
        {"sl 0 0 1e-11 0 1 1", 10, {0, 0, 1e-11, 0, 1, 1}},
        {"sl 0 0 1 0 1 1", 10, {0, 0, 1, 0, 1, 1}},
        // four points
        {"sl 0 0 0 0 0 0 2 2", 9, {0, 0, 2, 2}},
        {"sl 0 0 1 1 1 1 1 1", 9, {0, 0, 1, 1}},
        {"sl 0 0 0 0 1 1 1 1", 9, {0, 0, 1, 1}},
        {"sl 0 0 1 0 1 1 0 0", 10, {0, 0, 1, 0, 1, 1}},     // P4 = P1
        {"sl 0 0 1 0 1 1 1 0", 10, {0, 0, 1, 0, 1, 1}},     // P4 = P2
        {"sl 0 0 1 0 0 0 1 1", 10, {0, 0, 1, 0, 1, 1}},     // P3 = P1
        {"sl 0 0 1 0 1 0 1 1", 10, {0, 0, 1, 0, 1, 1}},     // P3 = P2
        {"sl 0 0 0 0 1 0 1 1", 10, {0, 0, 1, 0, 1, 1}},     // P2 = P1
        {"sl 0 0 1 0 1 1 0 1", 11, {0, 0, 1, 0, 1, 1, 0, 1}},
        {"sl 0 0 1 0 1 1 0 1 9 9", 11, {0, 0, 1, 0, 1, 1, 0, 1}},   // extra values ignored
    };
    for (const SolidCase& c : cases) {
        SCOPED_TRACE(c.line);
        // The colour is set first to show that it survives the change from one kind to another.
        auto d = Read({"lc10 777", c.line});
        ASSERT_EQ(Kinds(*d), std::vector<int>{c.kind});
        std::vector<double> got;
        int color = 0;
        if (c.kind == 9) {
            const TJwwEntSld2& s = d->EntSld2[0];
            got = {s.x1, s.y1, s.x2, s.y2};
            color = s.Color;
        } else if (c.kind == 10) {
            const TJwwEntSld3& s = d->EntSld3[0];
            got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
            color = s.Color;
        } else {
            const TJwwEntSld4& s = d->EntSld4[0];
            got = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
            color = s.Color;
        }
        // Comparing whole vectors checks the number of coordinates too.
        EXPECT_EQ(got, c.pts);
        EXPECT_EQ(color, 777);
    }
}

// ---------------------------------------------------------------------------------------------
// Files and encodings.

TEST(ReaderFiles, EveryEncodingReadsTheSameDrawing) {
    // mojiCode is true only for the file with the UTF-8 mark; the UTF-16 files are decoded too but
    // leave it false.
    struct EncCase { const char* file; bool mojiCode; };
    const EncCase cases[] = {
        {"reader_cp932.txt", false},       // ソ and 表 carry the trail byte 5C
        {"reader_utf8bom.txt", true},      // mixed CR LF, LF and CR line ends
        {"reader_utf16le.txt", false},     // LF
        {"reader_utf16be.txt", false},     // CR
    };
    for (const EncCase& c : cases) {
        SCOPED_TRACE(c.file);
        TJGdata d;
        ASSERT_TRUE(d.OpenTempFile(testutil::TempDir::Str(testutil::Fixture(c.file))));
        EXPECT_EQ(d.MojiCode, c.mojiCode);
        EXPECT_EQ(d.ZumenFile, U("C:\\図面\\テスト ソ.jww"));
        EXPECT_EQ(d.w_LGrp, 2);
        EXPECT_EQ(d.w_Lay, 3);
        EXPECT_EQ(d.w_Col, 5);
        EXPECT_EQ(d.CurFont, U("ＭＳ 明朝"));
        ASSERT_EQ(Kinds(d), (std::vector<int>{4, 1}));
        EXPECT_EQ(d.EntText[0].st, U("ソ表示 ｱｲｳ"));
        EXPECT_EQ(d.EntText[0].fo, U("ＭＳ 明朝"));
        EXPECT_EQ(d.EntText[0].att.Col, 2);
        EXPECT_EQ(d.EntLine[0].x1, 10.0);
        EXPECT_EQ(d.EntLine[0].y2, 40.0);
        EXPECT_EQ(d.EntLine[0].att.Col, 5);
    }
}

TEST(ReaderFiles, Utf8WithoutTheMarkIsReadInTheAnsiCodePage) {
    auto d = Read({"lc5", "ch 0 0 1 0 \"図面", "1 2 3 4"});
    EXPECT_FALSE(d->MojiCode);
    EXPECT_EQ(d->w_Col, 5);
    EXPECT_EQ(Kinds(*d), (std::vector<int>{4, 1}));
    // Only the text is garbled: the ASCII lines around it read the same in both encodings.
    EXPECT_NE(d->EntText[0].st, U("図面"));
    auto marked = ReadUtf8({"ch 0 0 1 0 \"図面"});
    EXPECT_TRUE(marked->MojiCode);
    EXPECT_EQ(marked->EntText[0].st, U("図面"));
}

TEST(ReaderFiles, FileThatCannotBeReadLeavesTheStoreAsCreated) {
    testutil::TempDir dir;
    // A directory under the expected file name exists but cannot be read as a file, which is a
    // different failure from a missing one.
    std::filesystem::create_directory(dir / "JWC_TEMP.TXT");
    for (const UnicodeString& path : {dir.File("JWC_TEMP.TXT"), dir.File("missing.txt"), UnicodeString()}) {
        SCOPED_TRACE(testutil::U8(path));
        TJGdata d;
        // Set beforehand so that the check below shows a failed open puts it back to false.
        d.MojiCode = true;
        EXPECT_FALSE(d.OpenTempFile(path));
        ExpectUntouched(d);
    }
}

TEST(ReaderFiles, EmptyFileIsReadInFull) {
    testutil::TempDir dir;
    testutil::WriteBytes(dir / "empty.txt", "");
    testutil::WriteBytes(dir / "mark.txt", "\xEF\xBB\xBF");
    TJGdata d;
    // An empty file is a success without entities, unlike a file that cannot be opened, which
    // returns false.
    EXPECT_TRUE(d.OpenTempFile(dir.File("empty.txt")));
    EXPECT_EQ(d.EntN, 0);
    EXPECT_FALSE(d.MojiCode);
    TJGdata m;
    EXPECT_TRUE(m.OpenTempFile(dir.File("mark.txt")));
    // The mark alone is enough to set the encoding, even with no line behind it.
    EXPECT_TRUE(m.MojiCode);
    EXPECT_EQ(m.EntN, 0);
}

TEST(ReaderFiles, HeldDimensionLineSurvivesTheEndOfAFile) {
    testutil::TempDir dir;
    // Two endings at once: the last line has no line end, and it is held for a dimension whose
    // text never comes.
    testutil::WriteBytes(dir / "JWC_TEMP.TXT", "hd\r\nmsg\r\n1 2 3 4");   // no final line end
    TJGdata d;
    ASSERT_TRUE(d.OpenTempFile(dir.File("JWC_TEMP.TXT")));
    ASSERT_EQ(Kinds(d), std::vector<int>{1});
    EXPECT_EQ(d.EntLine[0].y2, 4.0);
}

// What the reader made of a drawing, in one text: settings, kinds, lines, texts and names.
UnicodeString Summary(const TJGdata& d) {
    // Takes in only part of the store. A field that is not listed here can differ between two
    // reads without the tests below noticing.
    UnicodeString s = d.ZumenFile + u"|" + FloatToStrS(d.Jikukaku) + u"|" + d.LGrpName[10] + u"|" +
                      d.w_Font + u"|" + IntToStrS(d.w_SlCol) + u"|" + IntToStrS(d.w_Ltp) + u"|" +
                      IntToStrS(d.w_Mbs) + u"|" + IntToStrS(d.IPointN) + u"|" + IntToStrS(d.w_Mjs) +
                      u"|" + FloatToStrS(d.w_MjsH) + u"|";
    for (int i = 0; i < d.EntN; ++i) s += IntToStrS(d.EntNo[i].yn) + u",";
    for (int i = 0; i < d.EntLineN; ++i)
        s += FloatToStrS(d.EntLine[i].x1) + u"/" + FloatToStrS(d.EntLine[i].y2) + u"/" +
             IntToStrS(d.EntLine[i].CrvNo) + u";";
    for (int i = 0; i < d.EntTextN; ++i) s += d.EntText[i].st + u";";
    for (int i = 0; i < d.EntDimN; ++i) s += d.EntDim[i].txt.st + u";";
    for (int i = 0; i < d.EntBlkN; ++i) s += d.EntBlk[i].nam + u";";
    for (int i = 0; i < d.EntCircN; ++i) s += FloatToStrS(d.EntCirc[i].cr) + u";";
    for (int i = 0; i < d.EntPntN; ++i) s += FloatToStrS(d.EntPnt[i].py) + u";";
    return s;
}

// ASCII lines of 8-bit files are parsed from the raw bytes, all others after decoding: both
// paths must read every line alike.
TEST(ReaderFiles, RawAndDecodedLinesReadAlike) {
    // 421 tokens, so both paths have to cut at the same place.
    std::string many = "lgnM";
    for (int i = 0; i < 420; ++i) many += " x";
    const Lines lines = {
        "file=C:\\a b\\c=d.jww", "hk 1.5", "hs 1 2 3", "lgA 2", "lgn\"Name one", many, "lyf",
        "lc10 123", "lt-1", "lw2", "cn\"$Font  Name", "cn0 1 2 3 4", "cc7", "z2", "pn5", "hp12ln 1 2",
        "hhp3ch", "pl", "\t1  2\t3 4", "1 2 3 4 ", "ci 1 2 3", "msg", "0 0 1 1", "cs 1 2 3 4 \"a=b \"c\"",
        "msg", "5 5 6 6", "ch 1 2 3 4 x=y", "pt 1 2", "pt 1 2 3 4 5", "BL 1 2 n\"m", "sl 0 0 0 0 1 1 1 1",
        "sc 1 2 3 4 5 6 7 8", "sg 1 2 3 4 5 6 7 8", "=", "\"", "ab\"cd ef", "x=", "msg", "7 7 8 8",
    };
    std::u16string wide;
    // Widening each byte to one unit is right only because these lines are pure ASCII.
    for (const std::string& l : lines) wide += UnicodeString(l.begin(), l.end()) + u"\r\n";
    TJGdata decoded;
    // Reading as UTF-16 forces decoding, while the same lines given to Read as 8-bit ASCII are
    // parsed from the bytes.
    decoded.ReadTempBytes(Utf16Le(wide));
    auto raw = Read(lines);
    EXPECT_EQ(testutil::U8(Summary(*raw)), testutil::U8(Summary(decoded)));
    // The first 1 is "hs 1 2 3" taken as a bare line. The 1 before the 4 is the line held after
    // the second "msg" and released by the text; the last 1 is the line held at the end. "1 2 3 4
    // " is missing because its trailing blank makes five tokens.
    EXPECT_EQ(Kinds(decoded), (std::vector<int>{1, 1, 2, 7, 1, 4, 5, 6, 8, 9, 12, 15, 1}));
    EXPECT_EQ(decoded.LGrpName[10].size(), 1u + 2 * 399);   // many: 400 tokens, by both paths
}

// The same on generated lines: blanks, tabs, quotes, equals signs and control characters at
// every place, tokens across eight-byte boundaries and lines across 64 and 128 bytes, every kind
// of line end, now and then a line of more than 400 tokens or without a final line end.
TEST(ReaderFiles, RawAndDecodedReadAlikeOnGeneratedLines) {
    const char* const starts[] = {"", "ci ", "ch ", "pt ", "lg", "ly", "lc", "lgn", "cn", "msg", "pl", "#",
                                  "sl ", "sc ", "BL ", "hk ", "hp3 ", "file=", "cs ", "z1", " ", "\t"};
    // The literal is split after \x0b because a hex escape takes in all hex digits that follow, so
    // the 0 to 9 would become part of it.
    const char pieces[] = " \t\"=\x01\x0b" "0123456789.-+eExyz";
    const char* const ends[] = {"\r\n", "\n", "\r"};
    uint32_t state = 2024;
    // Unsigned arithmetic wraps at 32 bits by definition. The low eight bits are shifted out
    // because they repeat after short periods.
    auto next = [&] { state = state * 1664525u + 1013904223u; return state >> 8; };
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        std::string bytes;
        for (int line = 0; line < 200; ++line) {
            std::string l = starts[next() % (sizeof starts / sizeof *starts)];
            // Mostly below 40 characters, fairly often up to 139 to cross 64 and 128 bytes, and
            // one time in fifty up to 1999 to pass the limit of tokens.
            const int len = static_cast<int>(next() % (next() % 50 == 0 ? 2000 : next() % 3 == 0 ? 140 : 40));
            for (int k = 0; k < len; ++k)
                l += next() % 3 == 0 ? pieces[next() % (sizeof pieces - 1)] : static_cast<char>('0' + next() % 10);
            // One line in eight is replaced by four proper numbers, so that entities are certain
            // to occur among the noise.
            if (next() % 8 == 0) l = "1.25 -3 " + std::to_string(next() % 100000) + ".0625 7";
            bytes += l;
            // In odd rounds the last line has no line end.
            if (line < 199 || round % 2 == 0) bytes += ends[next() % 3];
        }
        // Valid because start words, pieces and digits are all ASCII; a byte of 0x80 or more would
        // not become the matching character.
        std::u16string wide(bytes.begin(), bytes.end());
        TJGdata raw, decoded;
        raw.ReadTempBytes(bytes);
        decoded.ReadTempBytes(Utf16Le(wide));
        ASSERT_EQ(testutil::U8(Summary(raw)), testutil::U8(Summary(decoded)));
    }
}

// A large file is taken from the file mapped in place: the store is the one its bytes give,
// with the mark, the last line without a line end and the dimension line held at the end.
TEST(ReaderFiles, ALargeFileReadsAsItsBytes) {
    std::string bytes = "\xEF\xBB\xBFhd\r\n";
    // The loop is ended by size, at 3 MiB, not by a count.
    for (int i = 0; bytes.size() < (size_t(3) << 20); ++i) {
        bytes += "lc" + std::to_string(1 + i % 9) + "\r\n" + std::to_string(i) + ".5 -2 3 " + std::to_string(i % 77) + "\r\n";
        // Now and then a text that is not ASCII, ended by LF alone, so that decoded lines lie
        // between raw ones.
        if (i % 50 == 0) bytes += "ch 1 2 3 4 \"\xE5\x9B\xB3 " + std::to_string(i) + "\n";
    }
    bytes += "msg\r\n1 2 3 4";
    testutil::TempDir dir;
    testutil::WriteBytes(dir / "JWC_TEMP.TXT", bytes);
    TJGdata fromFile, fromBytes;
    ASSERT_TRUE(fromFile.OpenTempFile(dir.File("JWC_TEMP.TXT")));
    fromBytes.ReadTempBytes(bytes);
    EXPECT_TRUE(fromFile.MojiCode);
    // At roughly 22 bytes for each colour and line pair, 3 MiB hold well over 100000 lines.
    EXPECT_GT(fromFile.EntN, 100000);
    // The last stored line must be the one held after "msg", released when the file ended.
    EXPECT_EQ(fromFile.EntLine[fromFile.EntLineN - 1].y2, 4.0);
    EXPECT_EQ(testutil::U8(Summary(fromFile)), testutil::U8(Summary(fromBytes)));
}

// ---------------------------------------------------------------------------------------------
// Hostile input: never a crash, a hang or a lost line behind the damage.

TEST(ReaderBadInput, InvalidSequencesAreReplacedAndTheRestIsRead) {
    struct BadCase { const char* label; std::string bytes; };
    // The damage is always in the text of the first line; the second line must still be found and
    // read.
    const BadCase cases[] = {
        {"invalid UTF-8", "\xEF\xBB\xBF" "ch 0 0 1 0 \"a\xFF\xC3(b\xE3\x81\r\n1 2 3 4\r\n"},
        {"invalid CP932", "ch 0 0 1 0 \"a\x81\x20" "b\x85\xFF\xA0\r\n1 2 3 4\r\n"},
        {"lead byte at the line end", "ch 0 0 1 0 \"a\x83\r\n1 2 3 4\r\n"},
        {"NUL bytes", Bytes("ch 0 0 1 0 \"a\0b\0\r\n1 2 3 4\r\n")},
        {"lone surrogate and an odd last byte in UTF-16",
         Utf16Le(u"ch 0 0 1 0 \"a\xD800" u"b\n1 2 3 4\n") + "X"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.label);
        TJGdata d;
        d.ReadTempBytes(c.bytes);
        ExpectConsistent(d);
        ASSERT_EQ(Kinds(d), (std::vector<int>{4, 1}));
        // Only the first character is compared, because what follows it depends on how each
        // encoding replaces the damage.
        EXPECT_EQ(d.EntText[0].st.substr(0, 1), u"a");
        EXPECT_EQ(d.EntLine[0].x1, 1.0);
        EXPECT_EQ(d.EntLine[0].y2, 4.0);
    }
}

TEST(ReaderBadInput, MegabyteLinesAreReadWhole) {
    const std::string text(2'000'000, 'x');
    std::string many;
    // Half a million tokens: the line is cut to 400, matches no row and stores nothing, as does
    // the line of blanks after it.
    for (int i = 0; i < 500'000; ++i) many += "1 ";
    auto d = Read({"ch 0 0 1 0 \"" + text, many, std::string(1'000'000, ' '), "1 2 3 4"});
    ASSERT_EQ(Kinds(*d), (std::vector<int>{4, 1}));
    // The limit is on tokens, not on length: two million characters behind one quote are a single
    // token and are kept whole.
    EXPECT_EQ(d->EntText[0].st.size(), text.size());
}

TEST(ReaderBadInput, ArbitraryBytesNeverBreakTheStore) {
    // A fixed pseudo-random stream, biased towards the bytes the reader cares about.
    const char alphabet[] = " \t\r\n\"=0123456789.-+eEchsilgpnyctwzmBLH#$\x81\x83\x5C\xE3\xEF\xBB\xBF\xFF\xFE";
    uint32_t state = 12345;
    // The fixed start value makes a failing round repeatable by its number.
    auto next = [&] { state = state * 1664525u + 1013904223u; return state >> 8; };
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        std::string bytes;
        const int len = static_cast<int>(next() % 20000);
        for (int i = 0; i < len; ++i)
            bytes += (next() % 4 == 0) ? static_cast<char>(next() & 0xFF)
                                       : alphabet[next() % (sizeof alphabet - 1)];
        // Rounds go through the encodings in turn: no mark, UTF-16 low byte first, UTF-16 high
        // byte first, UTF-8. Each gets ten rounds.
        if (round % 4 == 1) bytes.insert(0, "\xFF\xFE");
        if (round % 4 == 2) bytes.insert(0, "\xFE\xFF");
        if (round % 4 == 3) bytes.insert(0, "\xEF\xBB\xBF");
        TJGdata d;
        d.ReadTempBytes(bytes);
        // Checked in each round: damaged input may store any entities, but counts and file order
        // must still agree.
        ExpectConsistent(d);
        // Masking with ~15 finds negative group numbers as well as those above 15.
        for (int i = 0; i < d.EntLineN; ++i) ASSERT_EQ(d.EntLine[i].att.LGrp & ~15, 0);
        // The tables have fixed sizes and are indexed by numbers from the file, so wild numbers
        // must not make them grow.
        EXPECT_EQ(d.LGrpStat.size(), 16u);
        EXPECT_EQ(d.LayStat.size(), 256u);
        EXPECT_EQ(d.IPoints.size(), 100u);
    }
}
