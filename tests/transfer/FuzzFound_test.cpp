// Inputs the fuzz targets (fuzz/) found to break a rule, kept as small regression cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "helpers/MyFunc.h"
#include "tests/TestUtil.h"
#include "transfer/JwwGaibu.h"

namespace {

// One conversion pass in memory: read, "hd", every entity, the lines written (marks aside).
std::vector<std::string> Pass(const std::string& input) {
    TJGdata jg;
    jg.ReadTempBytes(input);
    jg.S_Init();
    jg.SendMem(u"hd");
    jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    std::vector<std::string> lines;
    for (int i = 0; i < jg.t_MemN; ++i) lines.push_back(testutil::U8(jg.t_Mem[i]));
    return lines;
}

// The lines that draw something: all but "hd" and the attribute lines.
std::vector<std::string> EntityLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        const std::string k = l.substr(0, 2);
        if (l == "hd" || k == "lg" || k == "ly" || k == "lc" || k == "lt" || k == "lw" || k == "cn" ||
            k == "cc" || k == "pn" || (l.size() == 2 && l[0] == 'z'))
            continue;
        out.push_back(l);
    }
    return out;
}

std::string Join(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// rules_fuzz: the largest doubles are written rounded up to 15 digits, just beyond the range of
// a double; they used to read back as 0, so a coordinate near the limit became 0.
TEST(FuzzFound, LargestDoublesReadBackFromTheirFifteenDigits) {
    const double big = std::numeric_limits<double>::max();
    const double below = std::nextafter(big, 0.0);
    for (double x : {big, -big, below, -below}) {
        const UnicodeString s = FloatToStrS(x);
        const double y = StrToFloatDef0(s);
        EXPECT_NE(y, 0.0) << testutil::U8(s);
        EXPECT_EQ(FloatToStrS(y), s);
        EXPECT_EQ(StrToFloatDef0(testutil::U8(s)), y) << "byte form";
    }
    EXPECT_EQ(StrToFloatDef0(u"1.79769313486232E308"), big);
    EXPECT_EQ(StrToFloatDef0(u"-1.79769313486232E308"), -big);
    for (const char16_t* s : {u"179769313486232E294", u"0.179769313486232e+309", u"1.797693134862320000E308",
                              u"000179.769313486232E306"})
        EXPECT_EQ(StrToFloatDef0(s), big) << testutil::U8(s);
    EXPECT_EQ(FloatToStrS(big), u"1.79769313486232E308");
    // Further out, or below the smallest double, the text is out of range and reads as 0.
    for (const char16_t* s : {u"1.79769313486233E308", u"1.7976931348623201E308", u"1E309", u"-1E400", u"1E-400", u"0.1E-330"})
        EXPECT_EQ(StrToFloatDef0(s), 0.0) << testutil::U8(s);
    EXPECT_EQ(StrToFloatDef0(u"1.7976931348623157E308"), big);
}

}  // namespace

// stability_fuzz: the writer judged degenerate geometry on the exact values but wrote them rounded
// to 15 digits, so an entity could reach the host degenerate (a line of zero length) and vanish on
// the next run. The tests now judge the values as written; what is written stays on the next run.
TEST(FuzzFound, DegenerateAsWrittenIsNotWrittenAndWhatIsWrittenStays) {
    struct Case { const char* input; const char* written; };   // written: "" = refused
    const Case cases[] = {
        {"100000 0 100000.00000000011 0", ""},                       // ends written alike
        {"100000 0 100000.000000001 0", "100000 0 100000.000000001 0"},
        {"ci 100000 0 1.000000000000001E-10", ""},                   // radius written as 1E-10
        {"ci 0 0 1.00000000000002E-10", "ci 0 0 1.00000000000002E-10"},
        {"ci 0 0 5 0 90 1.0000000000000001e-10 0", ""},              // flatness
        {"so 1 1 5 1 0 0 90 4.9999999998", "so 1 1 5 1 0 0 90 4.9999999998"},
        {"so 1 1 5 1 0 0 90 4.9999999999", ""},                       // ri >= r - 1E-10
        {"so 1 1 5 1 0 0 90 4.99999999989999999", ""},                // the same as written
        {"ch 0 0 1.000000000000001E-10 0 \"x", ""},                  // text direction of zero
        {"sl 100000 0 100000.00000000011 0 3 3", ""},                // two corners alike
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const auto first = Pass(std::string(c.input) + "\r\n");
        const std::vector<std::string> expected =
            *c.written ? std::vector<std::string>{c.written} : std::vector<std::string>{};
        EXPECT_EQ(EntityLines(first), expected);
        // Whatever was written comes back the same on the next run.
        EXPECT_EQ(EntityLines(Pass(Join(first))), expected);
    }
}
