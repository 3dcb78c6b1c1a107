// Number, flag, text and comma rules of the common helpers.
#include "MyFunc.h"

#include <gtest/gtest.h>

#include "TestUtil.h"

using testutil::U;

TEST(StrToIntDef0, ReadsDecimalAndHexFormsAndGivesZeroForAnythingElse) {
    struct Case { const char* text; int value; };
    // Blanks in front are skipped, but a blank behind or a tab in front refuses the whole text.
    // Hex digits are read as a 32-bit pattern, so $FFFFFFFF gives -1 and $80000000 the smallest
    // int, while $100000000 needs a 33rd bit and gives 0. Decimal text has to fit an int, so
    // 2147483648 gives 0 too.
    const Case cases[] = {
        {"12", 12}, {"  12", 12}, {"12 ", 0}, {"$1A", 26}, {"x1A", 26}, {"0x1A", 26}, {"-$10", -16},
        {"$FFFFFFFF", -1}, {"$100000000", 0}, {"012", 12}, {"2147483647", 2147483647},
        {"2147483648", 0}, {"-2147483648", -2147483647 - 1}, {"1.5", 0}, {"+", 0}, {"-", 0},
        {"   ", 0}, {"", 0}, {"+7", 7}, {"--7", 0}, {"\t7", 0}, {"0x", 0}, {"$", 0}, {"0", 0},
        {"$80000000", -2147483647 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToIntDef0(U(c.text)), c.value);
        EXPECT_EQ(StrToIntDef0(std::string_view(c.text)), c.value);
    }
}

TEST(StrToFloatDef0, ReadsNumberTextWithFullStop) {
    struct Case { const char* text; double value; };
    const Case cases[] = {
        {"1.5", 1.5}, {"+1.5e3", 1500}, {".5", 0.5}, {"5.", 5}, {".", 0}, {"1,5", 0}, {"1e", 0},
        {" -2.25", -2.25}, {"2.25 ", 0}, {"INF", 0}, {"0x10", 0}, {"1E-5", 1e-5}, {"5.e2", 500},
        {"", 0}, {"0.1", 0.1}, {"1e400", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToFloatDef0(U(c.text)), c.value);
        EXPECT_EQ(StrToFloatDef0(std::string_view(c.text)), c.value);
    }
}

TEST(FloatToStrS, WritesGeneralFormatWithFullStopAndShortExponent) {
    struct Case { double value; const char* text; };
    const Case cases[] = {
        {0, "0"}, {100, "100"}, {-0.5, "-0.5"}, {0.1 + 0.2, "0.3"}, {-2.5, "-2.5"},
        {2.0 / 3, "0.666666666666667"}, {0.0001, "0.0001"}, {0.00001, "1E-5"},
        {123456789012345.0, "123456789012345"}, {1e15, "1E15"}, {1.5e20, "1.5E20"},
        {3.5527136788005e-15, "3.5527136788005E-15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStrS(c.value), U(c.text));
        // The string starts non-empty to show that AppendFloatS adds behind what is there instead
        // of replacing it.
        std::string out = "x";
        AppendFloatS(out, c.value);
        EXPECT_EQ(out, std::string("x") + c.text);
    }
}

TEST(RoundDigits, CutsOrRoundsInExtendedPrecision) {
    EXPECT_EQ(RoundDigits(2.3412, 2, 0), 2.34);
    // Mode 1 rounds up unless the rest is tiny: 234.12 + 0.9 = 235.02 is cut to 235, giving 2.35.
    // Mode 2 adds a half: 234.62 + 0.5 = 235.12 also gives 2.35.
    EXPECT_EQ(RoundDigits(2.3412, 2, 1), 2.35);
    EXPECT_EQ(RoundDigits(2.3462, 2, 2), 2.35);
    EXPECT_EQ(RoundDigits(-2.3462, 2, 1), -2.35);
    EXPECT_EQ(RoundDigits(2.5, 0, 2), 3);
    // The double nearest 0.15 is slightly smaller, so the scaled value stays below 15 and is cut
    // to 14. A product rounded to double would be exactly 15 and give 0.15.
    EXPECT_EQ(RoundDigits(0.15, 2, 0), 0.14);
}

TEST(StrToFlg, AcceptsTheTrueWords) {
    EXPECT_TRUE(StrToFlg(u"tRuE"));
    EXPECT_TRUE(StrToFlg(U("１")));
    EXPECT_TRUE(StrToFlg(U("正")));
    EXPECT_FALSE(StrToFlg(u" 1"));
    EXPECT_FALSE(StrToFlg(U("ｔｒｕｅ")));
}

TEST(SplitComma, SplitsAtCommasAndBlanks) {
    std::vector<UnicodeString> items(8);
    EXPECT_EQ(SplitComma(u"a,,b", items), 3);
    EXPECT_EQ(items[1], u"");
    // A comma followed by a blank adds no empty item, but a comma as the very last character does.
    EXPECT_EQ(SplitComma(u"a, ", items), 1);
    EXPECT_EQ(SplitComma(u"a,", items), 2);
    EXPECT_EQ(SplitComma(u"\"x,\"\"y\" z", items), 2);
    EXPECT_EQ(items[0], u"x,\"y");
    EXPECT_EQ(items[1], u"z");
}
