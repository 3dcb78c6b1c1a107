// The quick paths of number reading and writing against plain references: reading must give
// the double std::from_chars gives, writing the 15-digit rounding in the general format.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "helpers/MyFunc.h"

namespace {

// Deterministic test data: splitmix64.
struct TRand {
    std::uint64_t s;
    std::uint64_t Next() {
        std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
};

double Reference(const std::string& s) {
    double v = 0;
    const char* b = s.data();
    if (*b == '+') ++b;
    // from_chars wants a digit on each side of the full stop.
    std::string t;
    if (*b == '-') t += *b++;
    if (*b == '.') t += '0';
    t.append(b);
    if (!t.empty() && t.back() == '.') t += '0';
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

// The general format from the 15-digit rounding alone: fixed for decimal exponents -4 ... 14.
std::string Format15(double x) {
    if (x == 0) return "0";
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, 14);
    const std::string t(sci, r.ptr);
    const size_t e = t.find('e');
    std::string digits;
    for (size_t i = x < 0 ? 1 : 0; i < e; ++i)
        if (t[i] != '.') digits += t[i];
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exp = std::stoi(t.substr(e + 1));
    std::string out = x < 0 ? "-" : "";
    const int nd = static_cast<int>(digits.size());
    if (exp >= -4 && exp <= 14) {
        if (exp < 0) {
            out.append("0.").append(static_cast<size_t>(-exp - 1), '0').append(digits);
            return out;
        }
        const int whole = exp + 1;
        for (int k = 0; k < whole; ++k) out += k < nd ? digits[static_cast<size_t>(k)] : '0';
        if (nd > whole) out.append(".").append(digits, static_cast<size_t>(whole));
        return out;
    }
    out += digits.substr(0, 1);
    if (nd > 1) out.append(".").append(digits, 1);
    out.append("E").append(std::to_string(exp));
    return out;
}

std::string Bits(double v) {
    std::uint64_t u;
    std::memcpy(&u, &v, sizeof u);
    return std::to_string(u);
}

std::string Utf8(const UnicodeString& s) { return std::string(s.begin(), s.end()); }

// What a text reads as by the general path alone: a leading blank is skipped by the grammar but
// turns the quick path away, so " " + s must read exactly as s.
std::string ByGeneralPath(const std::string& s) { return Bits(StrToFloatDef0(std::string_view(" " + s))); }

}  // namespace

// Decimal texts of 1-20 digits with the full stop anywhere (or none), signs, a leading or
// trailing full stop: every one reads as from_chars reads it, in both text forms.
TEST(NumbersFast, ReadingMatchesFromChars) {
    TRand rnd{7};
    for (int i = 0; i < 200000; ++i) {
        const int nd = 1 + rnd.Below(20);
        std::string s;
        const int sign = rnd.Below(4);
        if (sign == 1) s += '-';
        if (sign == 2) s += '+';
        const int dotAt = rnd.Below(nd + 2);          // nd + 1: no full stop
        for (int k = 0; k < nd; ++k) {
            if (k == dotAt) s += '.';
            s += static_cast<char>('0' + (k == 0 && rnd.Below(3) == 0 ? 0 : rnd.Below(10)));
        }
        if (dotAt == nd) s += '.';
        const double want = Reference(s);
        ASSERT_EQ(Bits(StrToFloatDef0(std::string_view(s))), Bits(want)) << s;
        ASSERT_EQ(Bits(StrToFloatDef0(UnicodeString(s.begin(), s.end()))), Bits(want)) << s;
    }
}

// Texts the quick path must hand on: what they give is the general path's business.
TEST(NumbersFast, ReadingOddTextsAsBefore) {
    const struct {
        const char* text;
        double want;
    } cases[] = {
        {"", 0.0},     {"-", 0.0},        {".", 0.0},          {"1e3", 1000.0},
        {" 12", 12.0}, {"12 ", 0.0},      {"1.2.3", 0.0},      {"9007199254740993", 9007199254740992.0},
        {"0.1", 0.1},  {"-0", -0.0},      {"12345678901234567890", 12345678901234567890.0},
        {"0.00000000000000000000001", 1e-23},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bits(StrToFloatDef0(std::string_view(c.text))), Bits(c.want)) << c.text;
}

// Doubles read from decimals of 1-17 digits at every magnitude from 1E-6 to 1E16, random bit
// patterns, and the edges of the quick path: all written as their 15-digit rounding.
TEST(NumbersFast, WritingMatches15DigitRounding) {
    TRand rnd{11};
    for (int i = 0; i < 300000; ++i) {
        double x;
        if (i % 3 == 2) {
            const std::uint64_t u = rnd.Next();
            std::memcpy(&x, &u, sizeof x);
            if (!std::isfinite(x)) continue;
        } else {
            const int nd = 1 + rnd.Below(17);
            std::string s = rnd.Below(2) ? "-" : "";
            for (int k = 0; k < nd; ++k) s += static_cast<char>('0' + (k == 0 ? 1 + rnd.Below(9) : rnd.Below(10)));
            s.append("e").append(std::to_string(rnd.Below(23) - 6 - nd));
            std::from_chars(s.data() + (s[0] == '-'), s.data() + s.size(), x);
            if (s[0] == '-') x = -x;
        }
        ASSERT_EQ(Utf8(FloatToStrS(x)), Format15(x)) << Bits(x);
    }
    for (double x : {1e-4, 0.0001, 0.00010000000000000001, 9.99999999999999e14, 999999999999999.4,
                     999999999999999.6, 1e15, 0.1 + 0.2, 1.0 / 3, 2.0 / 3, 123456789012345.0,
                     0.000123456789012345, 5e-324, std::numeric_limits<double>::max()}) {
        EXPECT_EQ(Utf8(FloatToStrS(x)), Format15(x)) << x;
        EXPECT_EQ(Utf8(FloatToStrS(-x)), Format15(-x)) << x;
    }
}

// Every shape of plain decimal around the eight-byte words the quick path reads: texts of 1-26
// bytes, no sign, "-" or "+", every length of whole part, with or without a full stop, then the
// same texts with one stray character put in at every position. Each reads as the general path
// reads it (and, when plain, as from_chars reads it), in both text forms.
TEST(NumbersFast, ReadingEveryShapeAroundWordEdges) {
    TRand rnd{23};
    const char strays[] = {' ', '.', '-', '+', 'e', 'E', '/', ':', 'x', '\0', '\t', '\x80', '\xff', '0'};
    for (int n = 1; n <= 26; ++n) {
        for (int sign = 0; sign < 3; ++sign) {
            const int digitsAndStop = n - (sign ? 1 : 0);
            for (int whole = 0; whole <= digitsAndStop; ++whole) {
                for (int stop = 0; stop < 2; ++stop) {
                    if (!stop && whole != digitsAndStop) continue;
                    if (stop && whole == digitsAndStop) continue;
                    std::string s = sign == 1 ? "-" : sign == 2 ? "+" : "";
                    for (int k = 0; k < whole; ++k) s += static_cast<char>('0' + rnd.Below(10));
                    if (stop) s += '.';
                    while (static_cast<int>(s.size()) < n) s += static_cast<char>('0' + rnd.Below(10));
                    const std::string got = Bits(StrToFloatDef0(std::string_view(s)));
                    ASSERT_EQ(got, ByGeneralPath(s)) << s;
                    if (digitsAndStop - stop > 0) {
                        ASSERT_EQ(got, Bits(Reference(s))) << s;
                    }
                    ASSERT_EQ(Bits(StrToFloatDef0(UnicodeString(s.begin(), s.end()))), got) << s;
                    for (int at = 0; at < n; ++at) {
                        std::string t = s;
                        t[static_cast<size_t>(at)] = strays[rnd.Below(sizeof strays)];
                        ASSERT_EQ(Bits(StrToFloatDef0(std::string_view(t))), ByGeneralPath(t))
                            << "[" << t << "] at " << at;
                        std::string u = s;
                        u.insert(static_cast<size_t>(at), 1, strays[rnd.Below(sizeof strays)]);
                        ASSERT_EQ(Bits(StrToFloatDef0(std::string_view(u))), ByGeneralPath(u))
                            << "[" << u << "] at " << at;
                    }
                }
            }
        }
    }
}

// Texts at the limits of the quick path: 19 and 20 digits, 2^53 and one above, leading zeros,
// fractions of exactly 8 and 16 digits, whole parts of 7 and 8 digits after a sign, texts of
// exactly 8 and 16 bytes. Each reads as the general path reads it.
TEST(NumbersFast, ReadingAtTheLimitsOfTheQuickPath) {
    const char* const texts[] = {
        "9007199254740992",    "9007199254740993",      "900719925474099.3",    "-9007199254740992",
        "1234567890123456789", "12345678901234567890",  "0.000000000000000001", "0000000000000000000001",
        "1.12345678",          "1.1234567812345678",    "-1.1234567812345678",  "12.1234567812345678",
        "-1234567",            "-1234567.5",            "-12345678",            "12345678",
        "1234567.",            "-.12345678",            ".1234567812345678",    "+.5",
        "12345678.12345678",   "1.",                    "-0",                   "-0.0",
        "+0",                  "00000000",              "0000000000000000",     "0.0000000000000000000001",
        "-.",                  "+",                     "..",                   "1..2",
        "123456789012345.5",   "4503599627370496.5",    "0.1",                  "-0.5",
    };
    for (const char* t : texts) {
        const std::string s(t);
        EXPECT_EQ(Bits(StrToFloatDef0(std::string_view(s))), ByGeneralPath(s)) << s;
        EXPECT_EQ(Bits(StrToFloatDef0(UnicodeString(s.begin(), s.end()))), ByGeneralPath(s)) << s;
    }
    EXPECT_EQ(Bits(StrToFloatDef0(std::string_view("-0"))), Bits(-0.0));
    EXPECT_EQ(StrToFloatDef0(std::string_view("9007199254740993")), 9007199254740992.0);
}

// The digits written as words: every count of significant digits at every decimal exponent the
// fixed and the exponent forms take (so trailing zeros are cut at every place of both words),
// values just below a power of ten (rounded up into the next decade), negative zero, denormals
// and the largest doubles.
TEST(NumbersFast, WritingEveryDigitCountAndEdge) {
    TRand rnd{31};
    for (int exp = -12; exp <= 20; ++exp) {
        for (int nd = 1; nd <= 15; ++nd) {
            for (int rep = 0; rep < 20; ++rep) {
                std::string s;
                for (int k = 0; k < nd; ++k) {
                    const bool edge = k == 0 || k == nd - 1;                 // no zero first or last
                    s += static_cast<char>('0' + (edge ? 1 + rnd.Below(9) : rnd.Below(10)));
                }
                s.append("e").append(std::to_string(exp - nd + 1));
                double x = 0;
                std::from_chars(s.data(), s.data() + s.size(), x);
                ASSERT_EQ(Utf8(FloatToStrS(x)), Format15(x)) << s;
                ASSERT_EQ(Utf8(FloatToStrS(-x)), Format15(-x)) << s;
            }
        }
        const double p = std::pow(10.0, exp);
        for (double x : {p, std::nextafter(p, 0.0), std::nextafter(p, 1e300), p * (1 - 4e-16), p * (1 - 6e-16),
                         p * 0.99999999999999951, p * 0.9999999999999995, p * 0.99999999999999949}) {
            ASSERT_EQ(Utf8(FloatToStrS(x)), Format15(x)) << Bits(x);
            ASSERT_EQ(Utf8(FloatToStrS(-x)), Format15(-x)) << Bits(x);
        }
    }
    EXPECT_EQ(Utf8(FloatToStrS(-0.0)), "0");
    const double big = std::numeric_limits<double>::max();
    const double tiny = std::numeric_limits<double>::min();
    const double denormMax = std::nextafter(tiny, 0.0);
    for (double x : {big, std::nextafter(big, 0.0), tiny, denormMax, std::nextafter(tiny, 1.0),
                     std::numeric_limits<double>::denorm_min(), 1e-310, 1.5e-315, 9.99999999999999e-5,
                     9.999999999999995e-5, 99999999999999.95, 999999999999999.5, 1e14, 1e15, 1311.2, 24.0,
                     // exact ties at the 16th digit, rounded to even
                     123456789012345.5, 123456789012344.5, 12345678901234.25, 12345678901233.75}) {
        EXPECT_EQ(Utf8(FloatToStrS(x)), Format15(x)) << Bits(x);
        EXPECT_EQ(Utf8(FloatToStrS(-x)), Format15(-x)) << Bits(x);
    }
    EXPECT_EQ(Utf8(FloatToStrS(big)), "1.79769313486232E308");
    EXPECT_EQ(Utf8(FloatToStrS(denormMax)), "2.2250738585072E-308");
    EXPECT_EQ(Utf8(FloatToStrS(999999999999999.5)), "1E15");
    EXPECT_EQ(Utf8(FloatToStrS(0.000099999999999999995)), "0.0001");
}

// AppendFloatS appends to what is there, growing the text where it is full.
TEST(NumbersFast, AppendingAddsTheSameText) {
    TRand rnd{41};
    std::string out = "x";
    std::string want = "x";
    for (int i = 0; i < 2000; ++i) {
        const std::uint64_t u = rnd.Next();
        double x;
        std::memcpy(&x, &u, sizeof x);
        if (i % 2) x = static_cast<double>(rnd.Below(2000000)) / 1000 - 1000;
        out.shrink_to_fit();
        AppendFloatS(out, x);
        out += ' ';
        want += Utf8(FloatToStrS(x)) + ' ';
    }
    EXPECT_EQ(out, want);
}
