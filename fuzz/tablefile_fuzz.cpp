// Arbitrary bytes as a table file, and as a pattern and a name. No crash, no sanitizer report, and:
//  - a table read has at most 64 rules, every rule colour one a rule may give, every pattern at
//    most 200 characters, every cell value through the colour-value rule; a refused file holds
//    nothing;
//  - written and read back, it reads without remarks as the same table (a lone surrogate, which
//    UTF-8 cannot carry, as U+FFFD), and writing that again gives the same bytes;
//  - the matcher, on the bytes split at the first 0 into a pattern and a name (UTF-16 when the
//    first byte is odd, else UTF-8), agrees with a table of prefixes and takes at most
//    (name + 3) x (pattern + 1) steps, lengths in characters after folding: no backtracking
//    blow-up, whatever the pattern.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "tool/rules/NameRules.h"
#include "tool/rules/TableFile.h"

namespace {

// A text as UTF-8 carries it: a lone surrogate becomes U+FFFD.
UnicodeString ThroughUtf8(const UnicodeString& s) { return Utf8ToStr(StrToUtf8(s)); }

int Chars(const UnicodeString& s) {
    int n = 0;
    for (size_t i = 0; i < s.size(); ++i, ++n)
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) ++i;
    return n;
}

bool Same(const TTableData& a, const TTableData& b) {
    if (a.comment != b.comment || a.rules.size() != b.rules.size()) return false;
    for (int g = 0; g < 16; ++g)
        for (int l = 0; l < 16; ++l)
            if (a.lay[g][l] != b.lay[g][l]) return false;
    for (size_t i = 0; i < a.rules.size(); ++i)
        if (a.rules[i].group != b.rules[i].group || a.rules[i].layer != b.rules[i].layer ||
            a.rules[i].colour != b.rules[i].colour)
            return false;
    return true;
}

// The table as its file carries it.
TTableData ThroughUtf8(TTableData t) {
    t.comment = ThroughUtf8(t.comment);
    for (TNameRule& r : t.rules) {
        r.group = ThroughUtf8(r.group);
        r.layer = ThroughUtf8(r.layer);
    }
    return t;
}

void CheckTableFile(std::string_view bytes) {
    const TTableFileRead r = ReadTableFileBytes(std::string(bytes));
    if (!r.Ok()) {
        FUZZ_CHECK(r.table.rules.empty() && r.table.comment.empty());
        return;
    }
    FUZZ_CHECK(r.table.rules.size() <= static_cast<size_t>(kMaxRules));
    for (const TNameRule& rule : r.table.rules) {
        FUZZ_CHECK(RuleColourAllowed(rule.colour));
        FUZZ_CHECK(Chars(rule.group) <= kMaxPatternChars && Chars(rule.layer) <= kMaxPatternChars);
    }
    for (const auto& row : r.table.lay)
        for (int v : row) FUZZ_CHECK(ColourRule(v) == v);
    FUZZ_CHECK(r.rulesCut == 0 || r.table.rules.size() == static_cast<size_t>(kMaxRules));

    const std::string written = TableFileBytes(r.table);
    const TTableFileRead back = ReadTableFileBytes(written);
    FUZZ_CHECK(back.Ok() && back.hasComment);
    FUZZ_CHECK(back.valuesChanged == 0 && back.extraValues == 0 && back.extraLines == 0 &&
               back.badRules == 0 && back.rulesCut == 0);
    FUZZ_CHECK(Same(back.table, ThroughUtf8(r.table)));
    FUZZ_CHECK(TableFileBytes(back.table) == written);
    FUZZ_CHECK(!TableReadMessage(r).empty());
}

// The reference: whole-name match of one alternative by a table of prefixes.
bool DpMatch(const std::u32string& p, const std::u32string& s) {
    std::vector<char> prev(s.size() + 1), cur(s.size() + 1);
    prev[0] = 1;
    for (size_t i = 1; i <= p.size(); ++i) {
        cur.assign(s.size() + 1, 0);
        for (size_t j = 0; j <= s.size(); ++j) {
            if (p[i - 1] == U'*') cur[j] = prev[j] || (j > 0 && cur[j - 1]);
            else cur[j] = j > 0 && prev[j - 1] && (p[i - 1] == U'?' || p[i - 1] == s[j - 1]);
        }
        prev.swap(cur);
    }
    return prev[s.size()] != 0;
}

bool RefMatches(const std::u32string& foldedPattern, const std::u32string& name) {
    bool any = false;
    size_t start = 0;
    for (;;) {
        const size_t comma = foldedPattern.find(U',', start);
        std::u32string a = foldedPattern.substr(start, comma == std::u32string::npos ? comma : comma - start);
        while (!a.empty() && (a.front() == U' ' || a.front() == U'\t')) a.erase(a.begin());
        while (!a.empty() && (a.back() == U' ' || a.back() == U'\t')) a.pop_back();
        if (!a.empty()) {
            any = true;
            if (DpMatch(a, name)) return true;
        }
        if (comma == std::u32string::npos) break;
        start = comma + 1;
    }
    return !any;
}

UnicodeString Text(std::string_view b, bool utf16) {
    UnicodeString s;
    if (utf16) {
        for (size_t i = 0; i + 1 < b.size(); i += 2)
            s.push_back(static_cast<char16_t>(static_cast<unsigned char>(b[i]) |
                                              static_cast<unsigned char>(b[i + 1]) << 8));
    } else {
        s = Utf8ToStr(b);
    }
    return s;
}

void CheckMatcher(std::string_view bytes) {
    if (bytes.empty()) return;
    const bool utf16 = (static_cast<unsigned char>(bytes[0]) & 1) != 0;
    bytes.remove_prefix(1);
    const size_t zero = bytes.find('\0');
    const UnicodeString pattern = Text(bytes.substr(0, zero), utf16);
    const UnicodeString name = zero == std::string_view::npos ? UnicodeString() : Text(bytes.substr(zero + 1), utf16);

    const std::u32string foldedName = FoldName(name);
    const std::u32string foldedPattern = FoldName(CutPattern(pattern));
    std::uint64_t steps = 0;
    const bool matches = TNamePattern(pattern).Matches(foldedName, &steps);
    FUZZ_CHECK(steps <= (foldedName.size() + 3) * (foldedPattern.size() + 1));
    if (foldedName.size() * foldedPattern.size() <= 200000)
        FUZZ_CHECK(matches == RefMatches(foldedPattern, foldedName));
    // A name's own pattern matches it.
    if (name.size() <= 1000) FUZZ_CHECK(NameMatches(PatternForName(name), name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    CheckTableFile(bytes);
    CheckMatcher(bytes);
    return 0;
}
