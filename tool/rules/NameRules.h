// Name rules of a conversion table: a colour for the layers whose group name and layer name match
// two patterns, and the effective 16 x 16 table that a table's cells and rules give together.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/MyFunc.h"
#include "tool/rules/Recolour.h"   // ColourRule

// One rule: entities on a layer whose group's name matches group and whose own name matches
// layer take colour (never 0: a rule that kept colours would only hide the rules after it).
struct TNameRule {
    UnicodeString group;
    UnicodeString layer;
    int colour{};
    bool operator==(const TNameRule&) const = default;
};

inline constexpr int kMaxRules = 64;              // rules per table
inline constexpr int kMaxPatternChars = 200;      // characters of a pattern that count

// A colour a rule may give: what a cell may hold, 0 aside.
constexpr bool RuleColourAllowed(int c) { return (c >= 1 && c <= 9) || (c >= 101 && c <= 356); }

// The first kMaxPatternChars characters of a pattern (a surrogate pair is one character and is
// never split).
UnicodeString CutPattern(const UnicodeString& pattern);

// A name or pattern as the matcher compares it, one code point per character: full-width ASCII
// (U+FF01-U+FF5E) and the ideographic space become ASCII, half-width katakana become full-width
// ones (a following half-width voiced or semi-voiced mark joined to its letter where the pair has
// one character: ｶﾞ -> ガ, ﾊﾟ -> パ, ｳﾞ -> ヴ), A-Z become a-z, and blanks at both ends go. A lone
// surrogate stays as it is and matches only itself.
std::u32string FoldName(std::u16string_view s);

// A pattern folded once, ready to be matched against many folded names. Alternatives are
// separated by ',', blanks around each dropped and empty ones ignored; in each, '*' stands for
// any run of characters and '?' for one character. No alternative at all matches every name.
class TNamePattern {
public:
    TNamePattern() = default;             // matches every name
    explicit TNamePattern(std::u16string_view pattern);

    // Whether the whole folded name matches. steps, when given, is increased by the matcher's
    // steps: at most (name + 3) x (alternative + 1) for each alternative tried, whatever
    // the input (lengths in characters after folding).
    bool Matches(std::u32string_view foldedName, std::uint64_t* steps = nullptr) const;
    bool MatchesAll() const { return any_; }

private:
    std::vector<std::u32string> alternatives_;   // runs of '*' made one
    bool any_ = true;                            // no alternative, or one of only '*'
};

// Whether a name (as the host gives it) matches a pattern (as the user wrote it).
bool NameMatches(std::u16string_view pattern, std::u16string_view name);

// The pattern that matches exactly this name: the name itself without blanks at its ends, with
// '*', '?' and ',' written as '?' (any one character, so the name still matches). A name longer
// than a pattern may be is cut, and its pattern ends in '*' there.
UnicodeString PatternForName(const UnicodeString& name);

// The names of a drawing's layers: group g's name, and layer l's of group g at g * 16 + l. The
// lists may be shorter (or empty, for a drawing without names): what is missing is the empty name.
struct TLayerNames {
    std::span<const UnicodeString> group;   // 16
    std::span<const UnicodeString> layer;   // 256
};

// A table's rules compiled once against one drawing's names.
class TRuleMatcher {
public:
    TRuleMatcher(std::span<const TNameRule> rules, const TLayerNames& names);
    // The first rule that decides layer (g, l) by the names, -1 when none matches.
    int FirstMatch(int g, int l) const;
    // Whether rule i matches layer (g, l) by the names.
    bool RuleMatches(int i, int g, int l) const;
    // A rule appended to the list (learning adds rules one at a time and asks again).
    void Add(const TNameRule& rule);
    int Rules() const { return static_cast<int>(group_.size()); }

private:
    std::vector<TNamePattern> group_, layer_;
    std::vector<std::u32string> groupName_;      // 16, folded
    std::vector<std::u32string> layerName_;      // 256, folded
};

// The colours the conversion uses, layer by layer: a cell that is not 0 wins, else the first rule
// that matches the layer's names, else 0 (keep).
struct TEffectiveTable {
    int lay[16][16]{};
    int rule[16][16]{};      // the rule (0-based) that decided the layer; -1: the cell or nothing
};

// Worked out once for a drawing and an edit of its table, never for each entity.
TEffectiveTable EffectiveTable(const int (&cells)[16][16], std::span<const TNameRule> rules,
                               const TLayerNames& names);

// A table's rule as a line of the settings file, "RULE=<table 1-20>\t<group>\t<layer>\t<colour>";
// tabs and line breaks inside a pattern become blanks so that the line stays one line of four
// fields.
UnicodeString RuleSettingsLine(int table, const TNameRule& rule);
// The line read back. False (table and rule untouched) for anything that is not such a line: no
// "RULE=" at the start, a table outside 1-20, other than four fields, a colour no rule may give.
bool ParseRuleSettingsLine(std::u16string_view line, int& table, TNameRule& rule);
