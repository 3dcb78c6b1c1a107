// Learning rules and cells from the colours a drawing has, and the entities each rule decides.
#include "tool/rules/LearnRules.h"

#include <algorithm>

#include "tool/rules/SelectionCounts.h"

namespace {

// Whether the conversion with these options takes part in an entity of this class (whatever the
// table says); a dimension by its line part.
bool TakesPart(const TColourClass& c, const TRecolourOptions& o) {
    switch (c.kind) {
    case TCountKind::Line:
    case TCountKind::Circle:
    case TCountKind::Arc: return true;
    case TCountKind::Point:
    case TCountKind::Mark: return Converts(TRecolourKind::Point, c.col, o);
    case TCountKind::Text: return Converts(TRecolourKind::Text, c.col, o);
    case TCountKind::Dim: return Converts(TRecolourKind::DimLine, c.col, o);
    case TCountKind::Solid: return Converts(TRecolourKind::Solid, c.col, o);
    case TCountKind::None: return false;
    }
    return false;
}

}  // namespace

TLearnCounts LearnCountsOf(const TSelectionCounts& counts, const TRecolourOptions& o) {
    TLearnCounts lc;
    for (const TColourClass& c : counts.Classes()) {
        // An empty class must not mark its layer as selected, since learning acts on that flag.
        if (c.count <= 0) continue;
        // Set before the test below, so a layer holding only texts counts as selected but adds no
        // colour; its most common colour stays 0 and learning passes over it.
        lc.selected[c.layer] = true;
        if (c.kind != TCountKind::Text && TakesPart(c, o))
            lc.colours.push_back({c.layer, c.col, c.count});
    }
    return lc;
}

std::array<int, 256> MostCommonColours(const TLearnCounts& counts) {
    // The counts by layer and colour, sorted so that each layer's colours come in ascending order.
    std::vector<TLearnCounts::TColourCount> v;
    v.reserve(counts.colours.size());
    for (const auto& c : counts.colours)
        if (c.count > 0 && RuleColourAllowed(c.colour)) v.push_back(c);
    // Sorting puts repeated entries for one layer and colour side by side, so the loop below can
    // add each run up in one pass.
    std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) {
        return a.layer != b.layer ? a.layer < b.layer : a.colour < b.colour;
    });
    std::array<int, 256> most{};
    // Sums are 64-bit because several int counts for one colour may add up beyond int.
    std::array<long long, 256> best{};
    for (size_t i = 0; i < v.size();) {
        long long n = 0;
        size_t k = i;
        // With layer 5 holding colour 2 as 3 and 4 and colour 7 as 7, the first run gives 7 and
        // sets colour 2; the second also gives 7, which is not more, so 2 stays.
        for (; k < v.size() && v[k].layer == v[i].layer && v[k].colour == v[i].colour; ++k) n += v[k].count;
        if (n > best[v[i].layer]) {          // strictly more: a tie keeps the lower colour
            best[v[i].layer] = n;
            most[v[i].layer] = v[i].colour;
        }
        i = k;
    }
    return most;
}

TLearntRules LearnRules(std::span<const TNameRule> rules, const TLearnCounts& counts,
                        const TLayerNames& names) {
    TLearntRules out;
    out.rules.assign(rules.begin(), rules.end());
    TRuleMatcher m(out.rules, names);
    const std::array<int, 256> most = MostCommonColours(counts);
    const auto nameOf = [](std::span<const UnicodeString> list, size_t k) {
        return k < list.size() ? list[k] : UnicodeString();
    };
    for (int g = 0; g < 16; ++g) {
        for (int l = 0; l < 16; ++l) {
            const int k = g * 16 + l;
            const UnicodeString layerName = nameOf(names.layer, static_cast<size_t>(k));
            // A blank name must not become a pattern: an empty pattern matches every name, so its
            // rule would take in all layers of the group.
            if (!counts.selected[k] || most[k] == 0 || FoldName(layerName).empty()) continue;
            // Two layers with the same group and layer names get one rule, with the colour of the
            // first; the second finds it here.
            if (m.FirstMatch(g, l) >= 0) continue;
            // Tested after the match, so noRoom leaves out layers a rule already covers; the loop
            // goes on to count the rest.
            if (static_cast<int>(out.rules.size()) >= kMaxRules) {
                ++out.noRoom;
                continue;
            }
            const UnicodeString groupName = nameOf(names.group, static_cast<size_t>(g));
            // An unnamed group gives an empty pattern, so the rule also holds for layers of that
            // name in other groups.
            const TNameRule r{FoldName(groupName).empty() ? UnicodeString() : PatternForName(groupName),
                              PatternForName(layerName), most[k]};
            out.rules.push_back(r);
            // The matcher keeps its own compiled patterns and must grow together with out.rules,
            // or later layers would not see this rule.
            m.Add(r);
            ++out.made;
        }
    }
    return out;
}

int LearnCells(int (&cells)[16][16], const TLearnCounts& counts) {
    const std::array<int, 256> most = MostCommonColours(counts);
    int set = 0;
    for (int k = 0; k < 256; ++k) {
        if (!counts.selected[k] || most[k] == 0) continue;
        // Layer 37 is cell [2][5]; a colour already there is overwritten.
        cells[k / 16][k % 16] = most[k];
        ++set;
    }
    return set;
}

std::vector<int> EntitiesByRule(const TEffectiveTable& t, int rules, const TSelectionCounts& counts,
                                const TRecolourOptions& o) {
    std::vector<int> n(static_cast<size_t>(std::max(rules, 0)));
    for (const TColourClass& c : counts.Classes()) {
        const int r = t.rule[c.layer / 16][c.layer % 16];
        // A layer decided by its cell or by nothing has -1 and is left out. Texts count here when
        // the options convert them, unlike in learning.
        if (r >= 0 && r < rules && TakesPart(c, o)) n[static_cast<size_t>(r)] += c.count;
    }
    return n;
}
