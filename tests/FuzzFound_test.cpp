// Inputs the fuzz targets (fuzz/) found to break a rule, kept as small regression cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "MyFunc.h"
#include "TestUtil.h"

namespace {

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
