// Numbers as text and back, independent of any locale: a small hand-written grammar check in front
// of std::from_chars, and std::to_chars with the exponent spelt the tool's way.
#include "helpers/MyFunc.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

template <typename Ch>
std::basic_string_view<Ch> UpToNul(std::basic_string_view<Ch> s) {
    const size_t z = s.find(Ch(0));
    return z == s.npos ? s : s.substr(0, z);
}

template <typename Ch>
int HexDigit(Ch c) {
    if (c >= Ch('0') && c <= Ch('9')) return c - Ch('0');
    if (c >= Ch('A') && c <= Ch('F')) return c - Ch('A') + 10;
    if (c >= Ch('a') && c <= Ch('f')) return c - Ch('a') + 10;
    return -1;
}

template <typename Ch>
bool IsDigit(Ch c) { return c >= Ch('0') && c <= Ch('9'); }

// Powers of ten that are exact doubles.
constexpr double kPow10[23] = {
    1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22,
};

// Plain decimal text, "-12.345" (a sign, digits with at most one full stop, nothing else), of
// at most 19 digits whose value m / 10^f has m <= 2^53 and f <= 22: m and 10^f are then exact
// doubles and one correctly rounded division gives the double std::from_chars gives. That holds
// where doubles are computed in double precision (SSE2), not with the x87's wider intermediates.
// Every other text is left to the general path.
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
constexpr bool kExactDivision = true;
#else
constexpr bool kExactDivision = false;
#endif

// m / 10^frac with the sign, for m <= 2^53 and frac <= 22. The sign is set on the bits: a
// branch on it would be mispredicted for every other number.
inline double SignedQuotient(bool neg, std::uint64_t m, unsigned frac) {
    std::uint64_t bits = 0;
    const double v = static_cast<double>(m) / kPow10[frac];
    std::memcpy(&bits, &v, sizeof bits);
    bits |= std::uint64_t(neg) << 63;
    double out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}

// Whether m / 10^frac read from that many digits may be given by SignedQuotient.
constexpr bool Quick(std::uint64_t m, std::uint64_t digits, std::uint64_t frac) {
    return kExactDivision & (digits - 1 < 19) & (m <= (std::uint64_t(1) << 53)) & (frac <= 22);
}

// The plain decimal grammar a character at a time: wide text, and narrow text of unusual shape.
template <typename Ch>
bool ParseDecimal(const Ch* p, const Ch* const e, double& out) {
    bool neg = false;
    if (p < e && (*p == Ch('-') || *p == Ch('+'))) neg = *p++ == Ch('-');
    std::uint64_t m = 0;
    const Ch* const whole = p;
    for (; p < e && IsDigit(*p); ++p) {
        m = m * 10 + static_cast<unsigned>(*p - Ch('0'));
        if (p - whole >= 19) return false;                            // m may wrap from here on
    }
    const std::ptrdiff_t wholeDigits = p - whole;
    std::ptrdiff_t frac = 0;
    if (p < e && *p == Ch('.')) {
        const Ch* const fraction = ++p;
        for (; p < e && IsDigit(*p); ++p) {
            m = m * 10 + static_cast<unsigned>(*p - Ch('0'));
            if (wholeDigits + (p - fraction) >= 19) return false;
        }
        frac = p - fraction;
    }
    if (p != e || !Quick(m, static_cast<std::uint64_t>(wholeDigits + frac), static_cast<std::uint64_t>(frac)))
        return false;
    out = SignedQuotient(neg, m, static_cast<unsigned>(frac));
    return true;
}

// Narrow text is also read and written eight bytes at a time as one 64-bit word, the first
// byte in the lowest bits (with one move where words are little-endian, byte by byte elsewhere).
constexpr bool kLittle = std::endian::native == std::endian::little;
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kTops = 0x8080808080808080ull;

template <typename T>
T LoadWord(const char* p) {
    T v = 0;
    if constexpr (kLittle) {
        std::memcpy(&v, p, sizeof v);
    } else {
        for (size_t i = 0; i < sizeof v; ++i) v |= T(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    return v;
}

inline void Store8(char* p, std::uint64_t v) {
    if constexpr (kLittle) {
        std::memcpy(p, &v, sizeof v);
    } else {
        for (size_t i = 0; i < sizeof v; ++i) p[i] = static_cast<char>(v >> (8 * i));
    }
}

// Powers of ten as integers.
constexpr std::uint64_t kPow10U[17] = {
    1ull,           10ull,           100ull,           1000ull,           10000ull,       100000ull,
    1000000ull,     10000000ull,     100000000ull,     1000000000ull,     10000000000ull, 100000000000ull,
    1000000000000ull, 10000000000000ull, 100000000000000ull, 1000000000000000ull, 10000000000000000ull,
};

// The top bit of each byte of v that is not a digit. The bytes are flagged one by one: each
// has its top bit set before '0' + 10 is taken away, so no borrow crosses into the next byte.
constexpr std::uint64_t NonDigits(std::uint64_t v) {
    const std::uint64_t x = v ^ (kOnes * '0');                       // digits become 0 ... 9
    return ((((x | kTops) - kOnes * 10) | x) & kTops);
}

// The low c bytes of a word (c = 0 ... 8), in two shifts, since shifting by 64 is undefined.
constexpr std::uint64_t LowBytes(unsigned c) {
    return (~0ull >> (4 * (8 - c))) >> (4 * (8 - c));
}

// The value of eight digit values (0 ... 9, the first in the lowest byte), in three
// multiplications: neighbours are joined into two-digit values, pairs of those into four, and
// then the two halves.
constexpr std::uint32_t EightDigitValue(std::uint64_t v) {
    v = v * 10 + (v >> 8);                                           // 10 d0 + d1 in bytes 0, 2, 4, 6
    v = ((v & 0x000000FF000000FFull) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFull) * (1 + (10000ull << 32))) >> 32;
    return static_cast<std::uint32_t>(v);
}

// The number of digits at the end of word v (0 ... 8). The lowest bit stands in for a flag
// below the word, so that the count needs no branch for a word of digits.
inline unsigned TrailingDigits(std::uint64_t v) {
    return (static_cast<unsigned>(std::countl_zero(NonDigits(v) | 1)) + 1) >> 3;
}

// Plain decimal text t of n bytes read in windows: head holds its first eight bytes and tail
// its last eight (for a text of under eight bytes, head holds it with zeros after it and tail
// the same moved up). The whole part is read from the front and the fraction from the back,
// independently of each other, and few branches depend on the text: one taken for a sign or
// a full stop would be mispredicted for every other number. Texts of other shapes (a whole
// part that does not end within the first eight bytes, a fraction of over sixteen digits) are
// left to ParseDecimal.
inline bool ParseDecimalWindows(const char* t, size_t n, std::uint64_t head, std::uint64_t tail,
                                double& out) {
    const auto c = static_cast<unsigned char>(head);
    const bool neg = c == '-';
    const unsigned sign = (c == '-') | (c == '+');
    // The whole part: the digits from the front, after the sign. Byte 7 counts as no digit,
    // which keeps the count below 8 without a branch; a text whose byte 7 is a digit of the
    // whole part matches neither shape below.
    const std::uint64_t front = head >> (8 * sign);
    const unsigned wholeDigits =
        static_cast<unsigned>(std::countr_zero(NonDigits(front) | (1ull << 63))) >> 3;   // 0 ... 7
    const unsigned up = 4 * (8 - wholeDigits);                        // moved up behind zeros
    const std::uint64_t whole = EightDigitValue(((front ^ (kOnes * '0')) << up) << up);
    const bool fullStop = ((front >> (8 * wholeDigits)) & 0xFF) == '.';
    // The fraction: the digits from the back, eight in the tail and up to eight more before it.
    unsigned fracDigits = TrailingDigits(tail);
    std::uint64_t fraction = EightDigitValue((tail ^ (kOnes * '0')) & ~LowBytes(8 - fracDigits));
    if (fracDigits == 8) {
        // The eight bytes before the tail (n >= 8 here): read where they lie, or for a text of
        // under sixteen bytes the head moved up, its bytes from the tail on pushed out.
        const size_t at = n >= 16 ? n - 16 : 0;
        std::uint64_t before = LoadWord<std::uint64_t>(t + at);
        const unsigned push = 4 * static_cast<unsigned>(at + 16 - n);   // half of 0 ... 64 bits
        before = (before << push) << push;
        const unsigned more = TrailingDigits(before);
        fraction += std::uint64_t(100000000) *
                    EightDigitValue((before ^ (kOnes * '0')) & ~LowBytes(8 - more));
        fracDigits += more;
    }
    // Either all of the text is sign and whole part, or sign, whole part, full stop, fraction.
    // (A fraction of sixteen digits as counted is all of it, since a full stop comes before it.)
    const bool integer = sign + wholeDigits == n;
    const bool decimal = fullStop && sign + wholeDigits + 1 + fracDigits == n;
    if (!(integer || decimal)) return false;
    const unsigned frac = integer ? 0 : fracDigits;
    const std::uint64_t m = integer ? whole : whole * kPow10U[frac] + fraction;
    if (!Quick(m, wholeDigits + frac, frac)) return false;
    out = SignedQuotient(neg, m, frac);
    return true;
}

// False for every text but plain decimals the quick path may read (above).
template <typename Ch>
bool ParseFloatFast(std::basic_string_view<Ch> s, double& out) {
    const Ch* const t = s.data();
    const size_t n = s.size();
    if constexpr (sizeof(Ch) == 1) {
        std::uint64_t head = 0, tail = 0;
        if (n >= 8) {
            head = LoadWord<std::uint64_t>(t);
            tail = LoadWord<std::uint64_t>(t + n - 8);
        } else {
            // A short text is gathered into one word from two overlapping reads (or three single
            // bytes), zeros after it.
            if (n >= 4) {
                const auto lo = LoadWord<std::uint32_t>(t);
                const auto hi = LoadWord<std::uint32_t>(t + n - 4);
                head = lo | std::uint64_t(hi) << (8 * (n - 4));
            } else if (n > 0) {
                head = std::uint64_t(static_cast<unsigned char>(t[0])) |
                       std::uint64_t(static_cast<unsigned char>(t[n / 2])) << (8 * (n / 2)) |
                       std::uint64_t(static_cast<unsigned char>(t[n - 1])) << (8 * (n - 1));
            }
            tail = (head << (4 * (8 - n))) << (4 * (8 - n));
        }
        if (ParseDecimalWindows(t, n, head, tail, out)) return true;
    }
    return ParseDecimal(t, t + n, out);
}

// The common start of both number grammars: blanks only (a tab is not skipped), then at most
// one "-" or "+". Returns the position after them.
template <typename Ch>
size_t SkipBlanksAndSign(std::basic_string_view<Ch> s, bool& neg) {
    size_t i = 0;
    while (i < s.size() && s[i] == Ch(' ')) ++i;
    if (i < s.size() && (s[i] == Ch('-') || s[i] == Ch('+'))) neg = s[i++] == Ch('-');
    return i;
}

// Integer text: blanks, one sign, then "$", "x", "X", "0x" or "0X" and hex digits (two's
// complement up to FFFFFFFF), or decimal digits in the signed 32-bit range. Malformed gives 0.
template <typename Ch>
int ParseInt(std::basic_string_view<Ch> s) {
    s = UpToNul(s);
    const size_t n = s.size();
    bool neg = false;
    size_t i = SkipBlanksAndSign(s, neg);
    if (i >= n) return 0;

    bool hex = false;
    if (s[i] == Ch('$') || s[i] == Ch('x') || s[i] == Ch('X')) {
        hex = true;
        ++i;
    } else if (s[i] == Ch('0') && i + 1 < n && (s[i + 1] == Ch('x') || s[i + 1] == Ch('X'))) {
        hex = true;
        i += 2;
    }
    if (i >= n) return 0;

    std::uint64_t v = 0;
    if (hex) {
        for (; i < n; ++i) {
            const int d = HexDigit(s[i]);
            if (d < 0) return 0;
            v = v * 16 + static_cast<unsigned>(d);
            if (v > 0xFFFFFFFFull) return 0;
        }
        const auto u = static_cast<std::uint32_t>(v);
        const auto r = static_cast<std::int32_t>(u);           // two's complement from 80000000 on
        return neg ? static_cast<int>(0u - u) : r;
    }
    for (; i < n; ++i) {
        if (!IsDigit(s[i])) return 0;
        v = v * 10 + static_cast<unsigned>(s[i] - Ch('0'));
        if (v > 2147483648ull) return 0;
    }
    if (!neg && v > 2147483647ull) return 0;
    return neg ? static_cast<int>(-static_cast<std::int64_t>(v)) : static_cast<int>(v);
}

// True when the checked number text b ... e (digits, an optional full stop, an optional exponent)
// lies above 1 and at most at 1.79769313486232E308, the 15-digit text of the largest doubles.
// Compared on the digits, so that no wider floating type is needed.
bool UpToLargestWritten(const char* b, const char* e) {
    std::string digits;               // significant digits D of the value 0.D x 10^exp10
    long long exp10 = 0;
    bool dot = false;
    const char* p = b;
    for (; p < e && *p != 'e' && *p != 'E'; ++p) {
        if (*p == '.') {
            dot = true;
        } else if (digits.empty() && *p == '0') {
            if (dot) --exp10;
        } else {
            digits.push_back(*p);
            if (!dot) ++exp10;
        }
    }
    if (digits.empty()) return false;
    if (p < e) {                      // the exponent: "-" and digits; long ones saturate
        ++p;
        const bool negExp = p < e && *p == '-';
        if (negExp) ++p;
        long long x = 0;
        for (; p < e; ++p) x = std::min(x * 10 + (*p - '0'), 1000000000LL);
        exp10 += negExp ? -x : x;
    }
    while (digits.back() == '0') digits.pop_back();
    return exp10 == 309 && digits <= "179769313486232";
}

// Number text: blanks, one sign, digits with an optional full stop (either side may be empty),
// then an optional exponent "E"/"e" with sign and at least one digit. Nothing may follow.
// The checked text goes to std::from_chars, which rounds the decimal value correctly to a double.
// Kept out of line, so that the quick path in ParseFloat needs no stack frame.
template <typename Ch>
[[gnu::noinline]] double ParseFloatChecked(std::basic_string_view<Ch> s) {
    s = UpToNul(s);
    const size_t n = s.size();
    bool neg = false;
    size_t i = SkipBlanksAndSign(s, neg);
    if (i >= n) return 0.0;

    const size_t start = i;
    size_t digits = 0;
    while (i < n && IsDigit(s[i])) ++i, ++digits;
    bool dot = false;
    if (i < n && s[i] == Ch('.')) {
        dot = true;
        ++i;
        while (i < n && IsDigit(s[i])) ++i, ++digits;
    }
    if (digits == 0 && !dot) return 0.0;
    const size_t mantEnd = i;
    if (i < n && (s[i] == Ch('E') || s[i] == Ch('e'))) {
        ++i;
        if (i < n && (s[i] == Ch('-') || s[i] == Ch('+'))) ++i;
        size_t expDigits = 0;
        while (i < n && IsDigit(s[i])) ++i, ++expDigits;
        if (expDigits == 0) return 0.0;
    }
    if (i != n) return 0.0;
    if (digits == 0) return neg ? -0.0 : 0.0;       // a lone full stop, with or without exponent

    // from_chars wants a mantissa with a digit on one side of the full stop and no "+" in the
    // exponent; both are spelt out here in a small buffer (a long text falls back to a string).
    char small[128];
    std::string big;
    char* buf = small;
    const size_t need = (n - start) + 3;
    if (need > sizeof small) {
        big.resize(need);
        buf = big.data();
    }
    size_t k = 0;
    for (size_t j = start; j < n; ++j) {
        const Ch c = s[j];
        if (j == start && c == Ch('.')) buf[k++] = '0';
        if (c == Ch('+')) continue;                 // exponent sign; the leading one was consumed
        buf[k++] = static_cast<char>(c);
        if (j + 1 == mantEnd && c == Ch('.')) buf[k++] = '0';
    }
    double v = 0.0;
    const auto r = std::from_chars(buf, buf + k, v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // The largest doubles are written rounded up to 15 digits (1.79769313486232E308), just
        // beyond the range; such a text reads as the largest double, so that every number
        // written reads back. Anything further out, or too small, is out of range: 0.
        if (!UpToLargestWritten(buf, buf + k)) return 0.0;
        v = std::numeric_limits<double>::max();
    } else if (r.ec != std::errc() || r.ptr != buf + k) {
        return 0.0;
    }
    return neg ? -v : v;
}

template <typename Ch>
double ParseFloat(std::basic_string_view<Ch> s) {
    if (double v; ParseFloatFast(s, v)) return v;
    return ParseFloatChecked(s);
}

// Powers of ten up to 10^27 are exact in the 64-bit mantissa of extended precision.
constexpr bool kExtended = std::numeric_limits<long double>::digits >= 64;
constexpr long double kPow10L[28] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};

// The 15 significant digits of a (> 0, normal) as the integer m = a * 10^k rounded, with
// 10^14 <= m <= 10^15, in one of two ways (ShortDecimal15, then Extended15); the values neither
// takes are left to the exact way through to_chars.
// 1. A short decimal (what drawings mostly hold): when m / 10^k, divided exactly in doubles,
//    gives a back, m is the 15-digit rounding, since no two decimals of 15 digits share a double.
//    False otherwise, k being left at the estimate for the second way.
inline bool ShortDecimal15(double a, std::uint64_t& m, int& k) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1022;   // 2^(e2-1) <= a < 2^e2
    k = 14 - (((e2 - 1) * 78913) >> 18);                            // 14 - floor((e2-1) log10 2)
    if (k >= 1 && k <= 22 && a * kPow10[k] >= 1e15) --k;            // the estimate may be one high
    if (k >= 0 && k <= 22) {
        const double t = a * kPow10[k];
        if (t >= 1e14 && t < 1e15) {
            const auto r = static_cast<std::int64_t>(t + 0.5);        // signed: one instruction
            if (static_cast<double>(r) / kPow10[k] == a) {
                m = static_cast<std::uint64_t>(r);
                return true;
            }
        }
    }
    return false;
}

// 2. Otherwise one product in extended precision, off by at most 10^-4 of a unit: the rounding
//    is certain unless the fraction lies close to one half.
bool Extended15(double a, std::uint64_t& m, int& k) {
    if constexpr (!kExtended) {
        (void)a, (void)m, (void)k;
        return false;
    } else {
        for (int tries = 0; tries < 2; ++tries) {
            if (k < -27 || k > 27) return false;
            const long double t = k >= 0 ? a * kPow10L[k] : a / kPow10L[-k];
            if (t >= 1e15L) { --k; continue; }
            if (t < 1e14L) { ++k; continue; }
            const auto whole = static_cast<std::uint64_t>(t);
            const long double frac = t - static_cast<long double>(whole);
            if (frac > 0.499L && frac < 0.501L) return false;
            m = whole + (frac > 0.5L ? 1 : 0);
            return true;
        }
        return false;
    }
}

// The eight digits of v < 10^8 as digit values (0 ... 9), the first in the lowest byte, with no
// table and no division: v is split into two lanes of four digits, each lane into two of two
// digits and each of those into two of one, every quotient by a multiplication that is exact
// for the lane's range (x / 100 as x * 10486 >> 20 for x < 10^4, x / 10 as x * 103 >> 10 for
// x < 100), with no lane reaching into the next.
constexpr std::uint64_t DigitValues8(std::uint32_t v) {
    const std::uint64_t x = (v / 10000) | (std::uint64_t(v % 10000) << 32);
    const std::uint64_t hundreds = ((x * 10486) >> 20) & 0x0000007F0000007Full;
    const std::uint64_t y = hundreds | ((x - hundreds * 100) << 16);
    const std::uint64_t tens = ((y * 103) >> 10) & 0x000F000F000F000Full;
    return tens | ((y - tens * 10) << 8);
}

// A number's digits d1 d2 ... (at most 15 significant, then zeros up to 16) in two words of
// ASCII, the first digit in the lowest byte of hi, with the count of significant digits and the
// decimal exponent: x = 0.d1d2... * 10^(exp+1).
struct TDigits {
    std::uint64_t hi, lo;
    int count, exp;
};

// The number of digits without the trailing zeros, from the digit values of hi and lo (the
// zeros are the top bytes that are 0; hi has a digit 1 ... 9 in its lowest byte).
inline int SignificantDigits(std::uint64_t hiValues, std::uint64_t loValues) {
    const int hiZeros = std::countl_zero(hiValues) >> 3;
    const int loZeros = std::countl_zero(loValues | 1) >> 3;         // 0 ... 7, or 7 for none
    return loValues != 0 ? 16 - loZeros : 8 - hiZeros;
}

// The digits of m = a * 10^k, 10^14 <= m <= 10^15.
inline TDigits DigitsOf(std::uint64_t m, int k) {
    if (m == 1000000000000000ull) {                                  // rounded up into the next decade
        m /= 10;
        --k;
    }
    // m holds 15 digits: the first eight, then the last seven and a zero.
    const std::uint64_t hi = DigitValues8(static_cast<std::uint32_t>(m / 10000000));
    const std::uint64_t lo = DigitValues8(static_cast<std::uint32_t>(m % 10000000 * 10));
    return {hi + kOnes * '0', lo + kOnes * '0', SignificantDigits(hi, lo), 14 - k};
}

// The digits of a (> 0, finite) where ShortDecimal15 gave none (k: its estimate, for a normal).
[[gnu::noinline]] TDigits OtherDigits15(double a, int k) {
    if (std::uint64_t m = 0; a >= std::numeric_limits<double>::min() && Extended15(a, m, k))
        return DigitsOf(m, k);
    // The exact way: to_chars rounds to 15 digits, d.dddddddddddddde-dd.
    char sci[40];
    const auto r = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 14);
    char d[16];
    d[0] = sci[0];
    std::memcpy(d + 1, sci + 2, 14);
    d[15] = '0';
    TDigits out{};
    out.hi = LoadWord<std::uint64_t>(d);
    out.lo = LoadWord<std::uint64_t>(d + 8);
    out.count = SignificantDigits(out.hi - kOnes * '0', out.lo - kOnes * '0');
    std::from_chars(sci + 17 + (sci[17] == '+'), r.ptr, out.exp);
    return out;
}

// The digits of |x| (> 0, finite) rounded to 15 significant digits.
inline TDigits Digits15(double x) {
    const double a = std::fabs(x);
    std::uint64_t m = 0;
    int k = 0;
    if (a >= std::numeric_limits<double>::min() && ShortDecimal15(a, m, k)) return DigitsOf(m, k);
    return OtherDigits15(a, k);
}

// Writes the digits with a full stop after the first `whole` of them (1 ... 15; none if all
// that are significant come before it); returns the end. Writes up to whole + 17 bytes.
inline char* WriteWithPoint(char* o, const TDigits& d, int whole) {
    // The digits, then those from `whole` on again, moved one byte on behind a full stop that
    // is cut off with them when none of them is significant.
    Store8(o, d.hi);
    Store8(o + 8, d.lo);
    const unsigned s = 8 * static_cast<unsigned>(whole);
    std::uint64_t f0 = 0, f1 = 0;
    if (whole < 8) {
        f0 = (d.hi >> s) | (d.lo << (64 - s));
        f1 = d.lo >> s;
    } else {
        f0 = d.lo >> (s - 64);
    }
    o[whole] = '.';
    Store8(o + whole + 1, f0);
    Store8(o + whole + 9, f1);
    return o + (d.count > whole ? d.count + 1 : whole);
}

// Writes x in the general format into buf (at least 48 chars); returns the end.
// 15 significant digits; fixed form for decimal exponents -4 ... 14 of d.ddd, else d.dddE-5.
// The digits are written as whole words and then cut to length, so that a number costs a few
// stores and no loop.
char* FormatFloat(char* buf, double x) {
    if (std::isnan(x)) { std::memcpy(buf, "NAN", 3); return buf + 3; }
    if (std::isinf(x)) {
        if (x < 0) { std::memcpy(buf, "-INF", 4); return buf + 4; }
        std::memcpy(buf, "INF", 3);
        return buf + 3;
    }
    if (x == 0) { buf[0] = '0'; return buf + 1; }

    const TDigits d = Digits15(x);
    char* o = buf;
    *o = '-';
    o += std::signbit(x);
    if (d.exp >= 0 && d.exp <= 14) return WriteWithPoint(o, d, d.exp + 1);
    if (d.exp < 0 && d.exp >= -4) {
        const int zeros = -d.exp - 1;                                // after the full stop
        std::memcpy(o, "0.000000", 8);
        Store8(o + 2 + zeros, d.hi);
        Store8(o + 10 + zeros, d.lo);
        return o + 2 + zeros + d.count;
    }
    o = WriteWithPoint(o, d, 1);
    *o++ = 'E';
    return std::to_chars(o, o + 8, d.exp).ptr;
}

}  // namespace

int StrToIntDef0(std::u16string_view s) { return ParseInt(s); }
int StrToIntDef0(std::string_view s) { return ParseInt(s); }
double StrToFloatDef0(std::u16string_view s) { return ParseFloat(s); }
double StrToFloatDef0(std::string_view s) { return ParseFloat(s); }

UnicodeString IntToStrS(int v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return UnicodeString(buf, r.ptr);
}

void AppendIntS(std::string& out, int v) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

UnicodeString FloatToStrS(double x) {
    char buf[48];
    return UnicodeString(buf, FormatFloat(buf, x));
}

void AppendFloatS(std::string& out, double x) {
    // Written in place with room to spare, then cut to length: copied from a buffer just
    // written, the bytes would have to wait for its stores.
    const size_t at = out.size();
    out.resize(at + 48);
    char* const b = out.data() + at;
    out.resize(at + static_cast<size_t>(FormatFloat(b, x) - b));
}

void AppendFloatsS(std::string& out, std::initializer_list<double> values, bool blankFirst) {
    // One room for the whole run: each number may write 48 bytes behind its start, which the
    // next one then overwrites.
    const size_t at = out.size();
    out.resize(at + 49 * values.size());
    char* const b = out.data() + at;
    char* o = b;
    bool blank = blankFirst;
    for (double v : values) {
        *o = ' ';
        o += blank;
        blank = true;
        o = FormatFloat(o, v);
    }
    out.resize(at + static_cast<size_t>(o - b));
}

// Cuts |x| to digits decimal places after adding 0 (mode 0), 0.9 (mode 1) or 0.5 (other modes)
// units of the last place. Done in extended precision, so that 0.15 (just below 0.15 as a double)
// times 100 stays below 15 and mode 0 gives 0.14.
double RoundDigits(double x, int digits, int mode) {
    long double f = 1;
    if (digits >= 1 && digits <= 14)
        for (int k = 0; k < digits; ++k) f *= 10;
    long double a = std::fabs(static_cast<long double>(x)) * f;
    if (mode == 1) a += 0.9L;
    else if (mode != 0) a += 0.5L;
    const double r = static_cast<double>(std::trunc(a) / f);
    return x < 0 ? -r : r;
}

double PointDist(double x1, double y1, double x2, double y2) {
    const double dx = x2 - x1, dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

int RGBValue(int r, int g, int b) {
    return static_cast<int>(static_cast<unsigned>(r) + static_cast<unsigned>(g) * 256u +
                            static_cast<unsigned>(b) * 65536u);
}
