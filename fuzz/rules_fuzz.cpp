// The number and comma-text rules on arbitrary input.
//  - StrToIntDef0 / StrToFloatDef0: the UTF-16 and the byte forms agree, never crash, and a
//    number read is always finite (a text beyond the range of a double reads as 0).
//  - FloatToStrS: any finite double, written and read back, keeps its 15 significant digits,
//    and writing the value read gives the same text again; AppendFloatS writes the same text.
//  - IntToStrS: every int reads back as itself.
//  - SplitComma: never writes beyond the items it is given, and items quoted and joined with
//    commas split back into exactly those items.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "helpers/MyFunc.h"

namespace {

std::u16string Widen(std::string_view b) {
    std::u16string s;
    s.reserve(b.size());
    for (unsigned char c : b) s.push_back(c);
    return s;
}

// x rounded to 15 significant digits, as d.dddddddddddddde±X.
std::string Sig15(double x) {
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, 14);
    return std::string(buf, r.ptr);
}

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckFloatRoundTrip(double x) {
    if (!std::isfinite(x)) return;
    const UnicodeString s = FloatToStrS(x);
    std::string bytes;
    AppendFloatS(bytes, x);
    FUZZ_CHECK(Widen(bytes) == s);
    const double y = StrToFloatDef0(s);
    FUZZ_CHECK(std::isfinite(y));
    if (x == 0) {
        FUZZ_CHECK(y == 0);
        return;
    }
    FUZZ_CHECK(Sig15(x) == Sig15(y));
    FUZZ_CHECK(FloatToStrS(y) == s);
}

void Numbers(std::string_view in) {
    const std::u16string wide = Widen(in);
    const int i8 = StrToIntDef0(in);
    FUZZ_CHECK(i8 == StrToIntDef0(std::u16string_view(wide)));
    const double f8 = StrToFloatDef0(in);
    FUZZ_CHECK(SameBits(f8, StrToFloatDef0(std::u16string_view(wide))));
    FUZZ_CHECK(std::isfinite(f8));
    CheckFloatRoundTrip(f8);
    FUZZ_CHECK(StrToIntDef0(IntToStrS(i8)) == i8);

    // The raw bytes as doubles and ints (every bit pattern, subnormals included).
    for (size_t k = 0; k + 8 <= in.size(); k += 8) {
        double x;
        std::memcpy(&x, in.data() + k, 8);
        CheckFloatRoundTrip(x);
        std::int32_t v;
        std::memcpy(&v, in.data() + k, 4);
        FUZZ_CHECK(StrToIntDef0(IntToStrS(v)) == v);
        std::string b;
        AppendIntS(b, v);
        FUZZ_CHECK(Widen(b) == IntToStrS(v));
    }
}

void Comma(std::string_view in) {
    if (in.empty()) return;
    // Arbitrary text (two bytes per UTF-16 unit) into a buffer of any size, guarded on both ends.
    const size_t room = static_cast<unsigned char>(in[0]) % 40;
    in.remove_prefix(1);
    std::u16string text;
    for (size_t k = 0; k + 1 < in.size(); k += 2)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(in[k]) |
                                             static_cast<unsigned char>(in[k + 1]) << 8));
    const UnicodeString guard = u"\xFFFFguard";
    std::vector<UnicodeString> items(room + 1, guard);
    std::vector<UnicodeString> view(items.begin(), items.begin() + static_cast<long>(room));
    const int n = SplitComma(text, view);
    FUZZ_CHECK(n >= 0);
    for (size_t k = static_cast<size_t>(n); k < room; ++k) FUZZ_CHECK(view[k] == guard);

    // Quote the items found, join them with commas: the same items come back.
    std::vector<UnicodeString> all(static_cast<size_t>(n));
    FUZZ_CHECK(SplitComma(text, all) == n);
    UnicodeString joined;
    for (size_t k = 0; k < all.size(); ++k) {
        if (k) joined += u',';
        joined += u'"';
        for (char16_t c : all[k]) {
            joined += c;
            if (c == u'"') joined += u'"';
        }
        joined += u'"';
    }
    std::vector<UnicodeString> again(all.size() + 1, guard);
    FUZZ_CHECK(SplitComma(joined, again) == n);
    for (size_t k = 0; k < all.size(); ++k) FUZZ_CHECK(again[k] == all[k]);
    FUZZ_CHECK(again[all.size()] == guard);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::string_view in(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) Comma(in);
    else Numbers(in);
    return 0;
}
