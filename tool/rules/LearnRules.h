// Learning a table from a drawing that already has the colours it should: a rule for each named
// layer that no rule matches yet, or a cell for each layer, with the colour most of its entities
// have now. And how many selected entities each rule decides.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tool/rules/NameRules.h"
#include "tool/rules/Recolour.h"

class TSelectionCounts;

// What learning needs to know of the selection, by layer (group * 16 + layer).
struct TLearnCounts {
    struct TColourCount {
        std::uint8_t layer{};
        int colour{};
        int count{};
    };
    std::array<bool, 256> selected{};      // the layer holds selected entities of any kind
    // Entities the conversion would recolour with the shown options, texts aside (a text's
    // colour follows its type): lines, circles, arcs; points and markers, dimensions by their
    // line part, solids as the options say. Any colour may be listed; only those a cell may
    // hold are counted. A layer and colour may come more than once (the counts add up).
    std::vector<TColourCount> colours;
};

// The counts from the selection's classes, with these options.
TLearnCounts LearnCountsOf(const TSelectionCounts& counts, const TRecolourOptions& o);

// The colour most of each layer's counted entities have (a cell's colour, 1-9 or 101-356; a tie
// goes to the lower number), 0 where none of them has one.
std::array<int, 256> MostCommonColours(const TLearnCounts& counts);

struct TLearntRules {
    std::vector<TNameRule> rules;          // the table's rules with the new ones behind them
    int made = 0;                          // rules appended
    int noRoom = 0;                        // layers that would have had one beyond the 64 rules
};

// "この図面から規則を作る": going through the layers in group then layer order, for every named
// layer that holds selected entities, has a most common colour and whose names no rule matches
// yet (those just made included), a rule with the group's and the layer's name as patterns.
TLearntRules LearnRules(std::span<const TNameRule> rules, const TLearnCounts& counts,
                        const TLayerNames& names);

// "この図面から表を作る": every cell whose layer holds selected entities with a most common
// colour is set to it; the other cells stay. Returns how many cells were set.
int LearnCells(int (&cells)[16][16], const TLearnCounts& counts);

// How many selected entities each rule decides: the entities on the layers whose effective
// colour the rule gives, of the kinds the conversion changes with these options (a dimension on
// the layer of its line part). One entry per rule; a rule that decides no layer has 0.
std::vector<int> EntitiesByRule(const TEffectiveTable& t, int rules, const TSelectionCounts& counts,
                                const TRecolourOptions& o);
