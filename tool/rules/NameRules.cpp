// Folding and matching layer names against rule patterns, and the effective table of a table's
// cells and rules.
#include "tool/rules/NameRules.h"

#include <algorithm>

namespace {

// Full-width forms of the half-width katakana U+FF61-U+FF9F, in that order.
constexpr char16_t kFullKana[] = {
    u'。', u'「', u'」', u'、', u'・', u'ヲ', u'ァ', u'ィ', u'ゥ', u'ェ', u'ォ', u'ャ', u'ュ', u'ョ', u'ッ',
    u'ー', u'ア', u'イ', u'ウ', u'エ', u'オ', u'カ', u'キ', u'ク', u'ケ', u'コ', u'サ', u'シ', u'ス', u'セ',
    u'ソ', u'タ', u'チ', u'ツ', u'テ', u'ト', u'ナ', u'ニ', u'ヌ', u'ネ', u'ノ', u'ハ', u'ヒ', u'フ', u'ヘ',
    u'ホ', u'マ', u'ミ', u'ム', u'メ', u'モ', u'ヤ', u'ユ', u'ヨ', u'ラ', u'リ', u'ル', u'レ', u'ロ', u'ワ',
    u'ン', u'゛', u'゜',
};
static_assert(std::size(kFullKana) == 0xFF9F - 0xFF61 + 1);

constexpr char32_t kVoicedMark = 0xFF9E, kSemiVoicedMark = 0xFF9F;

// The one character for a full-width katakana letter and a voiced mark, 0 when there is none.
char32_t Voiced(char32_t k) {
    if ((k >= U'カ' && k <= U'チ' && (k - U'カ') % 2 == 0) ||    // カ -> ガ ... チ -> ヂ
        (k >= U'ツ' && k <= U'ト' && (k - U'ツ') % 2 == 0) ||    // ツ -> ヅ ... ト -> ド
        (k >= U'ハ' && k <= U'ホ' && (k - U'ハ') % 3 == 0))      // ハ -> バ ... ホ -> ボ
        return k + 1;
    if (k == U'ウ') return U'ヴ';
    if (k == U'ワ') return U'ヷ';
    if (k == U'ヲ') return U'ヺ';
    return 0;
}

char32_t SemiVoiced(char32_t k) {
    return k >= U'ハ' && k <= U'ホ' && (k - U'ハ') % 3 == 0 ? k + 2 : 0;   // ハ -> パ
}

bool IsBlank(char32_t c) { return c == U' ' || c == U'\t'; }

// The next code point of s at i (a surrogate pair is one; a lone surrogate is itself).
char32_t NextCodePoint(std::u16string_view s, size_t& i) {
    const char16_t u = s[i++];
    if (u >= 0xD800 && u <= 0xDBFF && i < s.size() && s[i] >= 0xDC00 && s[i] <= 0xDFFF)
        return 0x10000 + ((static_cast<char32_t>(u) - 0xD800) << 10) + (s[i++] - 0xDC00);
    return u;
}

std::u32string_view Trimmed(std::u32string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Whole-name wildcard match of one alternative: the greedy walk that, on a mismatch, goes back
// only to the last '*' and lets it take one character more. A later '*' makes the earlier ones
// irrelevant, so the walk never branches: each step either advances, or gives the last '*' one
// more character (at most name-length times), with at most pattern-length steps between.
bool WildMatch(std::u32string_view p, std::u32string_view s, std::uint64_t* steps) {
    size_t i = 0, j = 0, star = std::u32string_view::npos, mark = 0;
    std::uint64_t n = 0;
    bool matched = false;
    for (;;) {
        ++n;
        if (j == s.size()) {
            while (i < p.size() && p[i] == U'*') {
                ++i;
                ++n;
            }
            matched = i == p.size();
            break;
        }
        if (i < p.size() && p[i] == U'*') {
            star = i++;
            mark = j;
        } else if (i < p.size() && (p[i] == U'?' || p[i] == s[j])) {
            ++i;
            ++j;
        } else if (star != std::u32string_view::npos) {
            i = star + 1;
            j = ++mark;
        } else {
            break;
        }
    }
    if (steps) *steps += n;
    return matched;
}

}  // namespace

UnicodeString CutPattern(const UnicodeString& pattern) {
    size_t i = 0;
    for (int chars = 0; i < pattern.size() && chars < kMaxPatternChars; ++chars)
        NextCodePoint(pattern, i);
    return i == pattern.size() ? pattern : pattern.substr(0, i);
}

std::u32string FoldName(std::u16string_view s) {
    std::u32string out;
    out.reserve(s.size());
    bool halfKana = false;             // the last character was a half-width katakana letter
    for (size_t i = 0; i < s.size();) {
        char32_t c = NextCodePoint(s, i);
        const bool wasHalfKana = halfKana;
        halfKana = false;
        if (c >= 0xFF01 && c <= 0xFF5E) {
            c -= 0xFEE0;
        } else if (c == 0x3000) {
            c = U' ';
        } else if (c >= 0xFF61 && c <= 0xFF9F) {
            if (wasHalfKana && (c == kVoicedMark || c == kSemiVoicedMark)) {
                const char32_t joined = c == kVoicedMark ? Voiced(out.back()) : SemiVoiced(out.back());
                if (joined != 0) {
                    out.back() = joined;
                    continue;
                }
            }
            halfKana = c < kVoicedMark;
            c = kFullKana[c - 0xFF61];
        }
        if (c >= U'A' && c <= U'Z') c += U'a' - U'A';
        out.push_back(c);
    }
    const std::u32string_view t = Trimmed(out);
    if (t.size() != out.size()) out = std::u32string(t);
    return out;
}

TNamePattern::TNamePattern(std::u16string_view pattern) {
    const std::u32string folded = FoldName(CutPattern(UnicodeString(pattern)));
    std::u32string_view rest = folded;
    for (;;) {
        const size_t comma = rest.find(U',');
        const std::u32string_view alt = Trimmed(rest.substr(0, comma));
        if (!alt.empty()) {
            std::u32string a;
            for (char32_t c : alt)
                if (c != U'*' || a.empty() || a.back() != U'*') a.push_back(c);
            if (a == U"*") {
                alternatives_.clear();
                break;                   // matches every name, whatever the other alternatives
            }
            alternatives_.push_back(std::move(a));
        }
        if (comma == std::u32string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    any_ = alternatives_.empty();
}

bool TNamePattern::Matches(std::u32string_view foldedName, std::uint64_t* steps) const {
    if (any_) return true;
    for (const std::u32string& a : alternatives_)
        if (WildMatch(a, foldedName, steps)) return true;
    return false;
}

bool NameMatches(std::u16string_view pattern, std::u16string_view name) {
    return TNamePattern(pattern).Matches(FoldName(name));
}

UnicodeString PatternForName(const UnicodeString& name) {
    // Blanks at the ends do not count in the name, so they must not count in the cut either.
    const auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\x3000'; };
    size_t from = 0, to = name.size();
    while (from < to && blank(name[from])) ++from;
    while (to > from && blank(name[to - 1])) --to;
    const UnicodeString trimmed = name.substr(from, to - from);
    UnicodeString p = CutPattern(trimmed);
    const bool cut = p.size() < trimmed.size();
    for (char16_t& c : p)
        if (c == u'*' || c == u'?' || c == u',' || c == u'＊' || c == u'？' || c == u'，') c = u'?';
    if (cut) {
        // The last character (one or two code units) gives way to a '*' for the rest; so does a
        // half-width katakana letter before it, which the name may join with a mark cut off.
        size_t last = p.size() - 1;
        if (last > 0 && p[last] >= 0xDC00 && p[last] <= 0xDFFF && p[last - 1] >= 0xD800 &&
            p[last - 1] <= 0xDBFF)
            --last;
        if (last > 0 && p[last - 1] >= 0xFF61 && p[last - 1] < kVoicedMark) --last;
        p.resize(last);
        p.push_back(u'*');
    }
    return p;
}

TRuleMatcher::TRuleMatcher(std::span<const TNameRule> rules, const TLayerNames& names)
    : groupName_(16), layerName_(256) {
    for (size_t g = 0; g < 16 && g < names.group.size(); ++g) groupName_[g] = FoldName(names.group[g]);
    for (size_t k = 0; k < 256 && k < names.layer.size(); ++k) layerName_[k] = FoldName(names.layer[k]);
    group_.reserve(rules.size());
    layer_.reserve(rules.size());
    for (const TNameRule& r : rules) Add(r);
}

void TRuleMatcher::Add(const TNameRule& rule) {
    group_.emplace_back(rule.group);
    layer_.emplace_back(rule.layer);
}

bool TRuleMatcher::RuleMatches(int i, int g, int l) const {
    return group_[i].Matches(groupName_[g]) && layer_[i].Matches(layerName_[g * 16 + l]);
}

int TRuleMatcher::FirstMatch(int g, int l) const {
    for (int i = 0; i < Rules(); ++i)
        if (RuleMatches(i, g, l)) return i;
    return -1;
}

TEffectiveTable EffectiveTable(const int (&cells)[16][16], std::span<const TNameRule> rules,
                               const TLayerNames& names) {
    TEffectiveTable t;
    // Rules whose colour no cell could hold never decide (a caller should not have let them in).
    std::vector<TNameRule> usable;
    usable.reserve(std::min<size_t>(rules.size(), kMaxRules));
    std::vector<int> index;
    for (size_t i = 0; i < rules.size() && i < static_cast<size_t>(kMaxRules); ++i) {
        if (!RuleColourAllowed(rules[i].colour)) continue;
        usable.push_back(rules[i]);
        index.push_back(static_cast<int>(i));
    }
    const TRuleMatcher m(usable, names);
    for (int g = 0; g < 16; ++g) {
        for (int l = 0; l < 16; ++l) {
            t.rule[g][l] = -1;
            const int v = ColourRule(cells[g][l]);
            if (v != 0 || usable.empty()) {
                t.lay[g][l] = v;
                continue;
            }
            const int r = m.FirstMatch(g, l);
            t.lay[g][l] = r < 0 ? 0 : usable[r].colour;
            t.rule[g][l] = r < 0 ? -1 : index[r];
        }
    }
    return t;
}

namespace {

// A pattern as one field of a line: tabs and line breaks become blanks.
UnicodeString OneField(const UnicodeString& s) {
    UnicodeString out = s;
    for (char16_t& c : out)
        if (c == u'\t' || c == u'\r' || c == u'\n') c = u' ';
    return out;
}

bool AllDigits(std::u16string_view s) {
    return !s.empty() && s.size() <= 3 &&
           std::all_of(s.begin(), s.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

UnicodeString RuleSettingsLine(int table, const TNameRule& rule) {
    return u"RULE=" + IntToStrS(table) + u"\t" + OneField(CutPattern(rule.group)) + u"\t" +
           OneField(CutPattern(rule.layer)) + u"\t" + IntToStrS(rule.colour);
}

bool ParseRuleSettingsLine(std::u16string_view line, int& table, TNameRule& rule) {
    constexpr std::u16string_view prefix = u"RULE=";
    if (line.substr(0, prefix.size()) != prefix) return false;
    line.remove_prefix(prefix.size());
    std::u16string_view f[4];
    for (int k = 0; k < 4; ++k) {
        const size_t tab = line.find(u'\t');
        if ((tab == std::u16string_view::npos) != (k == 3)) return false;   // exactly four fields
        f[k] = line.substr(0, tab);
        if (tab != std::u16string_view::npos) line.remove_prefix(tab + 1);
    }
    if (!AllDigits(f[0]) || !AllDigits(f[3])) return false;
    const int t = StrToIntDef0(f[0]), c = StrToIntDef0(f[3]);
    if (t < 1 || t > 20 || !RuleColourAllowed(c)) return false;
    table = t;
    rule = {CutPattern(UnicodeString(f[1])), CutPattern(UnicodeString(f[2])), c};
    return true;
}
