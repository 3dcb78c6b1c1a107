// Number, flag, case, text and comma rules of the common helpers, and the UTF-8 edges.
#include "helpers/MyFunc.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <regex>

#include "tests/TestUtil.h"

using testutil::U;
using testutil::U8;

namespace {

// A C++ locale that writes numbers German-style: a comma as decimal separator, dots for grouping.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The character is a group size as a number, not a digit: groups of three, so a stream using
    // this facet writes 1234567 as 1.234.567.
    std::string do_grouping() const override { return "\3"; }
};

// Sets a locale with a decimal comma for the C++ library (and the C library where one is
// installed) for the life of the object.
class CommaLocale {
public:
    // std::locale::global returns the locale it replaces, which is kept for the destructor. The
    // new locale owns the facet and deletes it with its last copy, so the plain new needs no
    // delete.
    CommaLocale() : old_(std::locale::global(std::locale(std::locale::classic(), new CommaPunct))) {
        // The C library has its own setting, and locale names differ between systems, so the names
        // are tried until one is accepted. Where none is installed the C library keeps its setting
        // and only the C++ side has the decimal comma.
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "German_Germany.1252"})
            if (std::setlocale(LC_ALL, name) != nullptr) break;
    }
    // Both settings are process-wide, so they have to be put back or later tests in the same
    // program would run with the decimal comma.
    ~CommaLocale() {
        std::locale::global(old_);
        std::setlocale(LC_ALL, "C");
    }

private:
    std::locale old_;
};

// FloatToStrS by the book: 15 significant digits through to_chars, exponent rewritten.
std::string ReferenceFloatText(double x) {
    char buf[64];
    // to_chars ignores the locale, which makes it a fair reference while CommaLocale is active.
    // General format with precision 15 drops trailing zeros and turns to an exponent below 1e-4
    // and from 1e15 on. The argument has to be finite, as to_chars writes infinities and NaN in
    // lower case, and minus zero would come out as "-0".
    auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::general, 15);
    std::string s(buf, r.ptr);
    const size_t e = s.find('e');
    if (e == std::string::npos) return s;
    int exp = 0;
    // from_chars accepts a minus but no plus, so a plus is stepped over. Going through an int also
    // drops the leading zero: "1e-05" gives -5 and ends as "1E-5", "1e+15" gives 15 and ends as
    // "1E15".
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
    return s.substr(0, e) + "E" + std::to_string(exp);
}

}  // namespace

// --- Integers ---

TEST(StrToIntDef0, ReadsDecimalAndHexFormsAndGivesZeroForAnythingElse) {
    struct Case { const char* text; int value; };
    // The sign stands before the hex prefix and is applied after the 32-bit pattern is read:
    // -$FFFFFFFF is the negative of -1, so 1. Leading zeros do not count towards the width, so
    // $0000000FF is 255 although it has nine digits. The decimal limits differ by sign:
    // -2147483648 is read, 2147483648 is not.
    const Case cases[] = {
        {"12", 12},           {"  12", 12},         {"12 ", 0},           {"+7", 7},
        {"012", 12},          {"0", 0},             {"-0", 0},            {"", 0},
        {"$1A", 26},          {"x1A", 26},          {"X1a", 26},          {"0x1A", 26},
        {"0X1a", 26},         {"-$10", -16},        {"+$10", 16},         {"$FFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},             {"$7FFFFFFF", 2147483647},
        {"$0000000FF", 255},  {"-$FFFFFFFF", 1},    {"$100000000", 0},    {"$", 0},
        {"0x", 0},            {"-x", 0},            {"$G", 0},            {"0x1A ", 0},
        {"2147483647", 2147483647},                 {"2147483648", 0},
        {"-2147483648", -2147483647 - 1},           {"-2147483649", 0},
        {"99999999999999999999", 0},                {"1.5", 0},           {"+", 0},
        {"-", 0},             {"   ", 0},           {"--7", 0},           {"+-7", 0},
        {"\t7", 0},           {"7a", 0},            {"1e3", 0},           {"00000000000000000000012", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToIntDef0(U(c.text)), c.value);
        EXPECT_EQ(StrToIntDef0(std::string_view(c.text)), c.value);
    }
}

TEST(StrToIntDef0, StopsAtTheFirstNulCharacter) {
    // The length 7 is passed because a view made from the literal alone would end at the NUL, and
    // the characters behind it would not be tested.
    EXPECT_EQ(StrToIntDef0(std::u16string_view(u"42\0junk", 7)), 42);
    EXPECT_EQ(StrToIntDef0(std::string_view("42\0junk", 7)), 42);
    // The literal is split in two because "\042" would be a single octal escape, a quotation mark.
    // As written, the text begins with NUL, so it counts as empty and gives 0.
    EXPECT_EQ(StrToIntDef0(std::u16string_view(u"\0" "42", 3)), 0);
}

// The grammar written once more as regular expressions; random texts from the characters that
// matter must be accepted or refused alike, by both overloads.
TEST(NumberText, RandomTextsFollowTheGrammar) {
    const std::regex intText(R"( *[+-]?([0-9]+|(\$|x|X|0x|0X)[0-9A-Fa-f]+))");
    // This pattern also lets a lone full stop through, which the reader gives as 0. That does no
    // harm, because a match is required to be non-zero only when the text has a digit from 1 to 9.
    const std::regex floatText(R"( *[+-]?([0-9]+\.?[0-9]*|\.[0-9]*)([eE][+-]?[0-9]+)?)");
    // Nine digits are the most that fit an int whatever they are: 999999999 is below 2147483647,
    // while ten digits may overflow.
    const std::regex smallDecimal(R"( *[+-]?[0-9]{1,9})");
    const char alphabet[] = "0123456789.eE+-  $xXaF,";
    // The fixed seed, used with % instead of a library distribution, gives the same texts on every
    // run and platform, so a failure can be repeated.
    std::mt19937 rng(846);
    for (int round = 0; round < 20000; ++round) {
        std::string t(rng() % 8, ' ');
        // The array's size includes its terminator, so one is taken off to keep NUL out of the
        // texts. The blank stands in the alphabet twice and is therefore drawn twice as often.
        for (char& c : t) c = alphabet[rng() % (sizeof alphabet - 1)];
        SCOPED_TRACE("[" + t + "]");
        const int i = StrToIntDef0(std::string_view(t));
        ASSERT_EQ(StrToIntDef0(U(t)), i);
        // A zero alone does not show that a text was refused, since "0" gives the same, so this
        // checks only that a malformed text gives 0. The next block checks that well-formed
        // decimals get their proper value.
        if (!std::regex_match(t, intText)) {
            ASSERT_EQ(i, 0);
        }
        if (std::regex_match(t, smallDecimal)) {
            // Parsing starts at the first digit because from_chars takes neither blanks nor a
            // plus. The sign is applied afterwards: for " -012" the first digit is at index 2, v
            // becomes 12 and -12 is expected.
            const size_t d = t.find_first_of("0123456789");
            int v = 0;
            std::from_chars(t.data() + d, t.data() + t.size(), v);
            ASSERT_EQ(i, t.find('-') != std::string::npos ? -v : v);
        }
        const double f = StrToFloatDef0(std::string_view(t));
        ASSERT_EQ(StrToFloatDef0(U(t)), f);
        // Texts with an exponent are left out of the non-zero check, because even seven characters
        // can leave the range of a double: "1e99999" is well formed but reads as 0.
        if (!std::regex_match(t, floatText)) {
            ASSERT_EQ(f, 0.0);
        } else if (t.find_first_of("eE") == std::string::npos && t.find_first_of("123456789") != std::string::npos) {
            ASSERT_NE(f, 0.0);                                  // a non-zero number stays non-zero
        }
    }
}

TEST(IntToStrS, WritesPlainDecimal) {
    struct Case { int value; const char* text; };
    const Case cases[] = {
        {0, "0"}, {7, "7"}, {-16, "-16"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(IntToStrS(c.value), U(c.text));
        std::string out = "lc";
        AppendIntS(out, c.value);
        EXPECT_EQ(out, std::string("lc") + c.text);
    }
}

// --- Reals ---

TEST(StrToFloatDef0, ReadsNumberTextWithFullStopOnly) {
    struct Case { const char* text; double value; };
    // Digits may be missing on one side of the full stop, as in ".5" and "5.", but an exponent
    // needs at least one digit, so "1e" and "1e+" give 0. The expected values are literals
    // converted by the compiler and compared exactly, so a result one step off the nearest double
    // fails.
    const Case cases[] = {
        {"1.5", 1.5},      {"+1.5e3", 1500},  {".5", 0.5},       {"5.", 5},         {"-.5", -0.5},
        {".", 0},          {"-.", 0},         {"1E-5", 1e-5},    {"5.e2", 500},     {"2e+2", 200},
        {"  -2.25", -2.25}, {"0.1", 0.1},     {"123456789012345678", 123456789012345678.0},
        {"0.30000000000000004", 0.30000000000000004},            {"1e308", 1e308},
        {"", 0},           {"1,5", 0},        {"1e", 0},         {"1e+", 0},        {"e5", 0},
        {"2.25 ", 0},      {"\t1", 0},        {"INF", 0},        {"NAN", 0},        {"0x10", 0},
        {"1.5.2", 0},      {"+", 0},          {"--1", 0},        {"1e5.5", 0},      {"1 000", 0},
        {"1e400", 0},      {"-1e400", 0},     // beyond a double: read as malformed
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToFloatDef0(U(c.text)), c.value);
        EXPECT_EQ(StrToFloatDef0(std::string_view(c.text)), c.value);
    }
}

TEST(StrToFloatDef0, ReadsLongDigitStringsAndStopsAtNul) {
    // The text differs from one third by about 3e-301, far less than half the gap between
    // neighbouring doubles there, so the correct reading is exactly the double of 1.0 / 3. A
    // reader that adds up digit by digit in double could miss it.
    const std::string digits = "0." + std::string(300, '3');
    EXPECT_EQ(StrToFloatDef0(std::string_view(digits)), 1.0 / 3);
    EXPECT_EQ(StrToFloatDef0(U(digits)), 1.0 / 3);
    EXPECT_EQ(StrToFloatDef0(std::string_view("2.5\0x", 5)), 2.5);
}

TEST(FloatToStrS, WritesGeneralFormatWithFullStopAndShortExponent) {
    struct Case { double value; const char* text; };
    // The form depends on the value after rounding to 15 digits. Minus zero loses its sign. NAN,
    // INF and -INF are written as words that StrToFloatDef0 does not accept, so they read back as
    // 0.
    const Case cases[] = {
        {0,                    "0"},
        {-0.0,                 "0"},
        {100,                  "100"},
        {-0.5,                 "-0.5"},
        {0.1 + 0.2,            "0.3"},                  // rounded to 15 digits
        {-2.5,                 "-2.5"},
        {2.0 / 3,              "0.666666666666667"},
        {0.0001,               "0.0001"},               // last fixed form below 1
        {0.00012345,           "0.00012345"},
        {0.00001,              "1E-5"},
        {123456789012345.0,    "123456789012345"},      // 15 digits stay fixed
        {999999999999999.0,    "999999999999999"},
        {999999999999999.9,    "1E15"},                 // rounds up into the next decade
        {1e15,                 "1E15"},
        {1.5e20,               "1.5E20"},
        {-1.25e-7,             "-1.25E-7"},
        {3.5527136788005e-15,  "3.5527136788005E-15"},
        {1e300,                "1E300"},
        {5e-324,               "4.94065645841247E-324"},  // subnormal: fewer bits than 15 digits
        {2.2250738585072e-309, "2.2250738585072E-309"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::nan(""),         "NAN"},
        {std::numeric_limits<double>::infinity(),  "INF"},
        {-std::numeric_limits<double>::infinity(), "-INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FloatToStrS(c.value), U(c.text));
        std::string out = "x";
        AppendFloatS(out, c.value);
        EXPECT_EQ(out, std::string("x") + c.text);
    }
}

// The shortcuts (exact short decimals, one extended-precision product) must agree with the plain 15-digit rounding
// for every kind of value, and what is written reads back as its 15-digit rounding.
TEST(FloatToStrS, AgreesWithFifteenDigitRoundingOnRandomValues) {
    std::mt19937_64 rng(846);
    std::uniform_real_distribution<double> mant(-1.0, 1.0);
    std::uniform_int_distribution<int> exp10(-30, 30);
    std::uniform_int_distribution<int> digits(0, 6);
    std::string out;
    // The four kinds of value take turns, which gives each 50000 rounds. The engine's numbers are
    // fixed by the seed, but the distributions may map them differently in another standard
    // library.
    for (int k = 0; k < 200000; ++k) {
        double x;
        switch (k % 4) {
            case 0: x = mant(rng) * std::pow(10.0, exp10(rng)); break;            // any double
            case 1: x = mant(rng) * 1e-310; break;                              // subnormal
            // Rounding to a whole number before dividing by 1000 leaves at most three decimals,
            // with sizes up to 1e9. Such values are what the shortcut for exact short decimals has
            // to get right.
            case 2: x = std::round(mant(rng) * 1e6 * std::pow(10.0, digits(rng))) / 1000; break;  // CAD-like
            default: {                                                         // any bit pattern
                std::uint64_t bits = rng();
                // memcpy keeps the 64 bits as they are, where a cast would convert the number.
                // Patterns that come out as infinity or NaN are skipped, since ReferenceFloatText
                // does not write them the way AppendFloatS does.
                std::memcpy(&x, &bits, sizeof x);
                if (!std::isfinite(x)) continue;
            }
        }
        // Minus zero also compares equal to 0, so it is swapped for plain zero here; the reference
        // would otherwise keep its sign.
        const std::string want = ReferenceFloatText(x == 0 ? 0.0 : x);
        out.clear();
        AppendFloatS(out, x);
        ASSERT_EQ(out, x == 0 ? std::string("0") : want) << "bits of " << want;
        const double back = StrToFloatDef0(std::string_view(out));
        char r15[40];
        // Scientific format with 14 digits behind the point has 15 significant digits. The value
        // read back is compared with this rounding and not with x, because 15 digits cannot tell
        // all doubles apart: 0.1 + 0.2 is written as 0.3 and reads back as 0.3, not as the sum.
        auto r = std::to_chars(r15, r15 + sizeof r15, x, std::chars_format::scientific, 14);
        double rounded = 0;
        std::from_chars(r15, r.ptr, rounded);
        ASSERT_EQ(back, rounded) << out;
    }
}

// Values where a shortcut could pick the wrong 15th digit: halfway cases, the edges of the
// decades and of the fixed form, integers beyond 2^53, tiny and huge exponents.
TEST(FloatToStrS, AgreesWithFifteenDigitRoundingAtTheEdges) {
    const double values[] = {
        1000000000000002.5, 1000000000000007.5, 0.30000000000000004, 999999999999999.4,
        999999999999999.6, 99999999999999.99, 1e14, 1e14 - 0.01, 9007199254740993.0,
        123456789012345.6, 0.000099999999999999999, 0.00009999999999999, 1.0000000000000005,
        1.0000000000000015, 2.5e-16, 7.0000000000000005e-5, 1e-13, 1e-14, 1e-20, 1e22, 1e23,
        1e27, 1e28, 1e40, 4.35e41, 1e-300, 2.2250738585072014e-308, 0.1, 0.7, 1.005, 8.325,
    };
    for (double v : values) {
        // The doubles directly below and above are tried as well, since a wrong tie or threshold
        // often shows only one step away. In the list, 999999999999999.4 has to stay in fixed form
        // while 999999999999999.6 becomes 1E15.
        for (double x : {v, -v, std::nextafter(v, 0.0), std::nextafter(v, 1e300)}) {
            SCOPED_TRACE(ReferenceFloatText(x));
            std::string out;
            AppendFloatS(out, x);
            EXPECT_EQ(out, ReferenceFloatText(x));
        }
    }
}

TEST(Numbers, IgnoreTheRegionalSettings) {
    // The object has to live through the whole test; its destructor puts the settings back when
    // the test ends.
    CommaLocale german;
    EXPECT_EQ(StrToFloatDef0(u"1.5"), 1.5);
    // A comma is still refused although it is now the decimal separator, and "1.000" below is no
    // grouped thousand.
    EXPECT_EQ(StrToFloatDef0(std::string_view("1,5")), 0.0);
    EXPECT_EQ(StrToIntDef0(u"1.000"), 0);
    EXPECT_EQ(FloatToStrS(-1234.5), u"-1234.5");
    EXPECT_EQ(IntToStrS(1234567), u"1234567");
    std::string out;
    AppendFloatS(out, 0.25);
    AppendIntS(out, 1000);
    // The two numbers stand directly behind each other, "0.25" and then "1000": neither function
    // adds a separator, and no grouping dot appears.
    EXPECT_EQ(out, "0.251000");
}

TEST(RoundDigits, CutsOrRoundsInExtendedPrecision) {
    struct Case { double x; int digits; int mode; double result; };
    // The results follow from scaling by 10^digits, adding 0, 0.9 or a half, cutting and scaling
    // back. For 2.3412 with 2 digits, mode 1 gives 234.12 + 0.9 = 235.02, so 2.35, and mode 2
    // gives 234.62, so 2.34. Negative values are rounded by size, so -2.3462 goes to -2.35. The
    // digit counts -1 and 15 act like 0, while 14 is still obeyed.
    const Case cases[] = {
        {2.3412, 2, 0, 2.34},  {2.3412, 2, 1, 2.35},  {2.3412, 2, 2, 2.34},
        {2.3462, 2, 0, 2.34},  {2.3462, 2, 1, 2.35},  {2.3462, 2, 2, 2.35},
        {-2.3462, 2, 0, -2.34}, {-2.3462, 2, 1, -2.35}, {-2.3462, 2, 2, -2.35},
        {2.5, 0, 0, 2},        {2.5, 0, 1, 3},        {2.5, 0, 2, 3},
        {2.5, -1, 0, 2},       {2.5, -1, 1, 3},       {2.5, -1, 2, 3},
        {2.5, 15, 0, 2},       {2.5, 15, 1, 3},       {2.5, 15, 2, 3},
        {2.5, 0, 7, 3},        {2.5, 0, -3, 3},       // any other mode adds a half
        {2.02, 1, 1, 2.1},     {2.0, 1, 1, 2.0},      // 0.1 of the last place rounds up, nothing does not
        {2.01, 1, 1, 2.0},     // 2.01 lies just below, 20.0999... + 0.9 stays below 21
        {0.15, 2, 0, 0.14},    // the double nearest 0.15 lies just below it; kept so in extended precision
        {1.234567890123456, 14, 0, 1.23456789012345},
        {0, 3, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " digits " << c.digits << " mode " << c.mode);
        EXPECT_EQ(RoundDigits(c.x, c.digits, c.mode), c.result);
    }
}

TEST(Numbers, DistanceAndColourValue) {
    // The sides are 3 and 4, so the distance is exactly 5 and can be compared without a tolerance.
    EXPECT_EQ(PointDist(1, 2, 4, 6), 5.0);
    EXPECT_EQ(PointDist(-1, -1, -1, -1), 0.0);
    // The first argument goes into the lowest byte: 1 + 512 + 196608 = 197121.
    EXPECT_EQ(RGBValue(1, 2, 3), 1 + 2 * 256 + 3 * 65536);
    EXPECT_EQ(RGBValue(255, 255, 255), 0xFFFFFF);
}

// --- Flags and case ---

TEST(StrToFlg, AcceptsExactlyTheTrueWordsInAnyCase) {
    struct Case { const char* text; bool value; };
    // The beginnings T, TR and TRU count as true, but a longer word such as TRUEX does not. Blanks
    // are not trimmed. The full-width digit one is accepted while full-width letters are not, and
    // the two circles are different characters, only one of which counts.
    const Case cases[] = {
        {"TRUE", true},  {"true", true},  {"tRuE", true},  {"T", true},   {"tr", true},
        {"Tru", true},   {"ON", true},    {"on", true},    {"1", true},   {"１", true},
        {"○", true},     {"真", true},    {"正", true},
        {"0", false},    {"", false},     {"yes", false},  {" 1", false}, {"1 ", false},
        {"2", false},    {"TRUEX", false}, {"OFF", false}, {"ｔｒｕｅ", false}, {"ＴＲＵＥ", false},
        {"◯", false},    {"偽", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToFlg(U(c.text)), c.value);
    }
    // The texts written here are ones StrToFlg reads back as the same flag.
    EXPECT_EQ(FlgToStr(true), u"1");
    EXPECT_EQ(FlgToStr(false), u"0");
}

TEST(CaseMapping, ChangesLettersOfEveryScriptAndKeepsTheLength) {
    struct Case { const char* lower; const char* upper; };
    // These pairs are checked in both directions, so only letters whose two cases map onto each
    // other belong here; one-way mappings are tested below the loop.
    const Case cases[] = {
        {"abc xyz 123", "ABC XYZ 123"},
        {"ｔｒｕｅ", "ＴＲＵＥ"},                        // full-width stays full-width
        {"αβγ ωάέ", "ΑΒΓ ΩΆΈ"},
        {"привет ёж", "ПРИВЕТ ЁЖ"},
        {"àéîõü çñ", "ÀÉÎÕÜ ÇÑ"},
        {"ⓐⓩ ⅰⅻ", "ⒶⓏ ⅠⅫ"},
        {"かなカナｶﾅ漢字０９！", "かなカナｶﾅ漢字０９！"},  // no case
        {"\xF0\x9F\x98\x80.jwf", "\xF0\x9F\x98\x80.JWF"},    // surrogates untouched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lower);
        EXPECT_EQ(StrUpper(U(c.lower)), U(c.upper));
        EXPECT_EQ(StrLower(U(c.upper)), U(c.lower));
    }
    // Letters whose other case is not one unit keep their length (ß) or take the simple pair.
    EXPECT_EQ(StrUpper(U("ß")), U("ß"));
    // This mapping goes one way: both small sigmas have the same capital, so the final form cannot
    // be recovered from it.
    EXPECT_EQ(StrUpper(U("ς")), U("Σ"));
    EXPECT_EQ(StrLower(U("İ")), u"i");
}

TEST(CaseMapping, MapsEveryUnitToOneUnitAndBackForAsciiAndFullWidth) {
    UnicodeString all;
    // Each unit stands at the index equal to its own value, so up[c] is simply what c was mapped
    // to. The counter is wider than 16 bits because a char16_t would wrap to 0 before reaching
    // 0x10000 and the loop would not end. NUL and unpaired surrogates are included, so the mapping
    // must not stop or fail at them.
    for (char32_t c = 0; c < 0x10000; ++c) all.push_back(static_cast<char16_t>(c));
    const UnicodeString up = StrUpper(all), low = StrLower(all);
    // The checks below index by character value, so a wrong length has to end the test here.
    ASSERT_EQ(up.size(), all.size());
    ASSERT_EQ(low.size(), all.size());
    for (char16_t c = u'a'; c <= u'z'; ++c) EXPECT_EQ(up[c], c - 32);
    for (char16_t c = 0xFF41; c <= 0xFF5A; ++c) EXPECT_EQ(up[c], c - 32);
    for (char16_t c = 0x3040; c <= 0x30FF; ++c) EXPECT_EQ(up[c], c);     // kana
    for (char16_t c = 0x4E00; c <= 0x9FFF; ++c) EXPECT_EQ(low[c], c);    // kanji
    for (char16_t c = 0xD800; c <= 0xDFFF; ++c) EXPECT_EQ(up[c], c);     // surrogates
}

// --- Text ---

TEST(TextRoutines, PositionsAndPiecesNeverFail) {
    const UnicodeString s = u"abcde";
    EXPECT_EQ(StrLength(s), 5);
    EXPECT_EQ(StrLength(u""), 0);
    EXPECT_EQ(StrLength(U("a\xF0\x9F\x98\x80")), 3);              // a surrogate pair counts two
    EXPECT_EQ(StrCharAt(s, 0), u"a");
    EXPECT_EQ(StrCharAt(s, 4), u"e");

    EXPECT_EQ(StrPos0(u"ab", s), 0);
    EXPECT_EQ(StrPos0(u"de", s), 3);
    // An empty search text counts as not found, unlike std::u16string::find, which would return 0.
    EXPECT_EQ(StrPos0(u"", s), -1);
    EXPECT_EQ(StrPos0(u"a", u""), -1);
    EXPECT_EQ(StrPos0(u"AB", s), -1);                           // case-sensitive
    EXPECT_EQ(StrPos0(u"abcdef", s), -1);

    struct Piece { int i; int n; const char16_t* mid; };
    // A negative start is moved to 0 without shortening the count: start -2 with 3 characters
    // gives "abc", not "a". A count beyond the end is cut, and a start at or behind the end, or a
    // count of 0 or less, gives empty text.
    const Piece pieces[] = {
        {0, 5, u"abcde"}, {1, 2, u"bc"}, {-2, 3, u"abc"}, {3, 99, u"de"}, {5, 1, u""},
        {9, 1, u""}, {1, 0, u""}, {1, -1, u""}, {-9, -9, u""},
    };
    for (const Piece& p : pieces) {
        SCOPED_TRACE(testing::Message() << p.i << "," << p.n);
        EXPECT_EQ(StrMid(s, p.i, p.n), p.mid);
    }
    EXPECT_EQ(StrFrom(s, 5), u"");
    EXPECT_EQ(StrFrom(s, 99), u"");
    EXPECT_EQ(StrFrom(s, -3), s);
    EXPECT_EQ(StrFrom(s, 0), s);
    EXPECT_EQ(StrFrom(s, 2), u"cde");
}

TEST(TextRoutines, NoSpaceRemovesBlanksIdeographicSpacesAndControls) {
    EXPECT_EQ(StrNoSpace(U(" \u3000\t\r\n\x01 ")), u"");
    EXPECT_EQ(StrNoSpace(U(" a\u3000ｱ\tb \xF0\x9F\x98\x80\n")), U("aｱb\xF0\x9F\x98\x80"));
    // NUL is removed like other control characters and the text goes on behind it, whereas the
    // number readers stop there.
    EXPECT_EQ(StrNoSpace(std::u16string_view(u"a\0b", 3)), u"ab");
}

TEST(TextRoutines, HalfWidthAndSurrogateKind) {
    struct Case { char16_t c; bool half; };
    // The samples sit at the edges of two ranges, blank to tilde and 0xFF61 to 0xFF9F, with
    // neighbours such as 0x7F, 0xFF60 and 0xFFA0 just outside.
    const Case cases[] = {
        {u' ', true}, {u'~', true}, {u'A', true}, {0xFF71, true}, {0xFF9F, true}, {0xFF61, true},
        {u'\t', false}, {0x7F, false}, {0x3000, false}, {0x30A2, false}, {0xFF01, false},
        {0xFFA0, false}, {0xFF60, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.c));
        EXPECT_EQ(IsHalfWidth(UnicodeString(1, c.c)), c.half);
    }
    EXPECT_FALSE(IsHalfWidth(u""));
    // A first half gives 1 and a second half 2. 0xDBFF and 0xDC00 lie on either side of the border
    // between them, and 0xE000 is the first unit behind the surrogates.
    EXPECT_EQ(SurrogateKind(UnicodeString(1, 0xD83D)), 1);
    EXPECT_EQ(SurrogateKind(UnicodeString(1, 0xDBFF)), 1);
    EXPECT_EQ(SurrogateKind(UnicodeString(1, 0xDE00)), 2);
    EXPECT_EQ(SurrogateKind(UnicodeString(1, 0xDC00)), 2);
    EXPECT_EQ(SurrogateKind(u"A"), 0);
    EXPECT_EQ(SurrogateKind(UnicodeString(1, 0xE000)), 0);
}

TEST(TextRoutines, WBufAlwaysKeepsItsTerminator) {
    char16_t buf[6];
    // The filler shows which units a call has written.
    std::fill(std::begin(buf), std::end(buf), u'#');
    StrToWBuf(buf, 6, u"abc");
    EXPECT_EQ(UnicodeString(buf, 4), UnicodeString(u"abc\0", 4));
    EXPECT_EQ(buf[4], u'#');                                    // nothing written past the terminator
    // The size counts the terminator, so 4 leaves room for three characters and 1 for the
    // terminator alone. Size 0 has no room even for that, so nothing may be written; buf[0] is set
    // to the filler again before that call to show it.
    StrToWBuf(buf, 4, u"abcdef");
    EXPECT_EQ(UnicodeString(buf, 4), UnicodeString(u"abc\0", 4));
    StrToWBuf(buf, 1, u"abc");
    EXPECT_EQ(buf[0], 0);
    buf[0] = u'#';
    StrToWBuf(buf, 0, u"abc");
    EXPECT_EQ(buf[0], u'#');
}

// --- Comma text ---

TEST(SplitComma, FollowsTheCommaTextRules) {
    struct Case { const char* text; std::vector<const char*> items; };
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},                               // comma at the very end
        {"a, ", {"a"}},                                  // comma then blank: no empty item
        {"", {}},
        {" \t\r\n ", {}},
        {"a b", {"a", "b"}},
        {"  a  ,  b  ", {"a", "b"}},
        {",a", {"", "a"}},
        {",", {"", ""}},                                 // an empty item, then the comma at the end
        {"\"x,y\",z", {"x,y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\"", {""}},
        {"\"a\"b", {"a", "b"}},                          // text after the closing quote is a new item
        {"a\"b\",c", {"a\"b\"", "c"}},                   // a quote inside an item is kept
        {"\"open, end", {"open, end"}},                  // never closed: runs to the end
        {"LAYCOL_0=1,2,3", {"LAYCOL_0=1", "2", "3"}},
        {"\xE8\x89\xB2,\xE3\x80\x80x", {"\xE8\x89\xB2", "\xE3\x80\x80x"}},  // ideographic space is no blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The entries start with a marker because SplitComma leaves those behind the last item as
        // they were. A caller that reuses its array has to go by the returned count, not by
        // whether an entry is empty.
        std::vector<UnicodeString> items(10, u"untouched");
        ASSERT_EQ(SplitComma(U(c.text), items), static_cast<int>(c.items.size()));
        for (size_t k = 0; k < c.items.size(); ++k) EXPECT_EQ(items[k], U(c.items[k])) << k;
        for (size_t k = c.items.size(); k < items.size(); ++k) EXPECT_EQ(items[k], u"untouched");
    }
}

TEST(SplitComma, StopsAtNulAndNeverWritesPastTheArray) {
    std::vector<UnicodeString> items(4);
    EXPECT_EQ(SplitComma(UnicodeString(u"a,b\0,c,d", 8), items), 2);
    std::vector<UnicodeString> two(2);
    // The count may exceed the size of the array, so a loop over the items has to be limited by
    // both. An array with no entries can thus be used just to count.
    EXPECT_EQ(SplitComma(u"1,2,3,4,5", two), 5);                // the count says how many there were
    EXPECT_EQ(two[0], u"1");
    EXPECT_EQ(two[1], u"2");
    std::vector<UnicodeString> none;
    EXPECT_EQ(SplitComma(u"x y", none), 2);
}

// --- UTF-8 ---

TEST(Utf8, ConvertsBothWaysAndReplacesWhatIsInvalid) {
    // Both members are string objects and not pointers because the last case contains a NUL, which
    // would end a plain C string.
    struct Case { std::string bytes; std::u16string text; };
    const Case cases[] = {
        {"abc", u"abc"},
        {"\xE8\x89\xB2\xEF\xBD\xB1", u"\u8272\uFF71"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xFFz", u"a\uFFFDz"},                            // a byte that never occurs
        {"a\xE8\x89z", u"a\uFFFDz"},                        // cut sequence: one replacement
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong form
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\x80\x80", u"\uFFFD\uFFFD"},
        {"\xE8", u"\uFFFD"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(Utf8ToStr(c.bytes), c.text);
    }
    EXPECT_EQ(StrToUtf8(u"\u8272\U0001F600x"), "\xE8\x89\xB2\xF0\x9F\x98\x80x");
    // The lone half is replaced by U+FFFD, whose UTF-8 form is EF BF BD, and the x behind it is
    // kept. Which surrogate it was is lost, so such text does not survive a trip through UTF-8.
    EXPECT_EQ(StrToUtf8(UnicodeString(1, 0xD83D) + u"x"), "\xEF\xBF\xBDx");   // lone high surrogate
    EXPECT_EQ(StrToUtf8(UnicodeString(1, 0xDE00)), "\xEF\xBF\xBD");           // lone low surrogate
    // Two halves in the wrong order do not form a pair, so each is replaced separately.
    EXPECT_EQ(StrToUtf8(UnicodeString(1, 0xDE00) + UnicodeString(1, 0xD83D)), "\xEF\xBF\xBD\xEF\xBF\xBD");
}
