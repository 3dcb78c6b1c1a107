// Numbers as text and back, independent of any locale: a small hand-written grammar check in front
// of std::from_chars, and std::to_chars with the exponent spelt the tool's way.
#include "MyFunc.h"

#include <algorithm>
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
// False for every other text, which takes the general path.
template <typename Ch>
bool ParseFloatFast(std::basic_string_view<Ch> s, double& out) {
#if !defined(FLT_EVAL_METHOD) || FLT_EVAL_METHOD != 0
    (void)s, (void)out;
    return false;
#else
    size_t i = 0;
    const size_t n = s.size();
    bool neg = false;
    if (i < n && (s[i] == Ch('-') || s[i] == Ch('+'))) neg = s[i++] == Ch('-');
    std::uint64_t m = 0;
    int digits = 0, frac = 0;
    bool dot = false;
    for (; i < n; ++i) {
        const Ch c = s[i];
        if (IsDigit(c)) {
            if (++digits > 19) return false;
            m = m * 10 + static_cast<unsigned>(c - Ch('0'));
            frac += dot;
        } else if (c == Ch('.') && !dot) {
            dot = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || m > (std::uint64_t(1) << 53) || frac > 22) return false;
    const double v = static_cast<double>(m) / kPow10[frac];
    out = neg ? -v : v;
    return true;
#endif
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
template <typename Ch>
double ParseFloat(std::basic_string_view<Ch> s) {
    if (double v; ParseFloatFast(s, v)) return v;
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

// Powers of ten up to 10^27 are exact in the 64-bit mantissa of extended precision.
constexpr bool kExtended = std::numeric_limits<long double>::digits >= 64;
constexpr long double kPow10L[28] = {
    1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
    1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L,
};

// The 15 significant digits of a (> 0, normal) as the integer m = a * 10^k rounded, with
// 10^14 <= m <= 10^15; false for the values left to the exact way through to_chars.
// 1. A short decimal (what drawings mostly hold): when m / 10^k, divided exactly in doubles,
//    gives a back, m is the 15-digit rounding, since no two decimals of 15 digits share a double.
// 2. Otherwise one product in extended precision, off by at most 10^-4 of a unit: the rounding
//    is certain unless the fraction lies close to one half.
bool FastDigits15(double a, std::uint64_t& m, int& k) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &a, sizeof bits);
    const int e2 = static_cast<int>((bits >> 52) & 0x7FF) - 1022;   // 2^(e2-1) <= a < 2^e2
    k = 14 - (((e2 - 1) * 78913) >> 18);                            // 14 - floor((e2-1) log10 2)
    if (k >= 1 && k <= 22 && a * kPow10[k] >= 1e15) --k;            // the estimate may be one high
    if (k >= 0 && k <= 22) {
        const double t = a * kPow10[k];
        if (t >= 1e14 && t < 1e15) {
            const auto r = static_cast<std::uint64_t>(t + 0.5);
            if (static_cast<double>(r) / kPow10[k] == a) {
                m = r;
                return true;
            }
        }
    }
    if constexpr (!kExtended) {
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

// Writes the 15 digits of 10^14 <= m < 10^15, two at a time.
void Write15(std::uint64_t m, char* digits) {
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    char* p = digits + 15;
    for (int n = 0; n < 7; ++n) {
        const auto r = static_cast<unsigned>(m % 100);
        m /= 100;
        p -= 2;
        p[0] = kPairs[2 * r];
        p[1] = kPairs[2 * r + 1];
    }
    p[-1] = static_cast<char>('0' + m);
}

// The digits (without trailing zeros) and the decimal exponent of x rounded to 15 significant
// digits: x = 0.d1d2... * 10^(exp+1).
int Digits15(double x, char* digits, int& exp) {
    const double a = std::fabs(x);
    std::uint64_t m = 0;
    int k = 0, nd = 0;
    if (a >= std::numeric_limits<double>::min() && FastDigits15(a, m, k)) {
        if (m == 1000000000000000ull) {                      // rounded up into the next decade
            digits[0] = '1';
            nd = 1;
            exp = 15 - k;
        } else {
            Write15(m, digits);
            nd = 15;
            exp = 14 - k;
        }
    } else {
        char sci[40];
        const auto r = std::to_chars(sci, sci + sizeof sci, a, std::chars_format::scientific, 14);
        const char* e = static_cast<const char*>(std::memchr(sci, 'e', static_cast<size_t>(r.ptr - sci)));
        for (const char* p = sci; p < e; ++p)
            if (*p != '.') digits[nd++] = *p;
        std::from_chars(e + 1 + (e[1] == '+'), r.ptr, exp);
    }
    while (nd > 1 && digits[nd - 1] == '0') --nd;
    return nd;
}

// Writes x in the general format into buf (at least 32 chars); returns the end.
// 15 significant digits; fixed form for decimal exponents -4 ... 14 of d.ddd, else d.dddE-5.
char* FormatFloat(char* buf, double x) {
    if (std::isnan(x)) { std::memcpy(buf, "NAN", 3); return buf + 3; }
    if (std::isinf(x)) {
        if (x < 0) { std::memcpy(buf, "-INF", 4); return buf + 4; }
        std::memcpy(buf, "INF", 3);
        return buf + 3;
    }
    if (x == 0) { buf[0] = '0'; return buf + 1; }

    char digits[24];
    int exp = 0;
    const int nd = Digits15(x, digits, exp);

    char* o = buf;
    if (x < 0) *o++ = '-';
    if (exp >= -4 && exp <= 14) {
        if (exp < 0) {
            *o++ = '0';
            *o++ = '.';
            for (int z = -1; z > exp; --z) *o++ = '0';
            std::memcpy(o, digits, static_cast<size_t>(nd));
            return o + nd;
        }
        const int whole = exp + 1;
        for (int k = 0; k < whole; ++k) *o++ = k < nd ? digits[k] : '0';
        if (nd > whole) {
            *o++ = '.';
            std::memcpy(o, digits + whole, static_cast<size_t>(nd - whole));
            o += nd - whole;
        }
        return o;
    }
    *o++ = digits[0];
    if (nd > 1) {
        *o++ = '.';
        std::memcpy(o, digits + 1, static_cast<size_t>(nd - 1));
        o += nd - 1;
    }
    *o++ = 'E';
    return std::to_chars(o, o + 8, exp).ptr;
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
    char buf[40];
    return UnicodeString(buf, FormatFloat(buf, x));
}

void AppendFloatS(std::string& out, double x) {
    char buf[40];
    out.append(buf, FormatFloat(buf, x));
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
