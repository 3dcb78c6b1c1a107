// What the selection holds, counted once after reading: how many entities of each kind lie on
// each layer with each colour (and text type), so that the window can show where the selection
// lies and how many entities a table would change, without converting the drawing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "tool/rules/Recolour.h"

class TJGdata;

// Entities that the conversion treats alike: same kind, layer, colour and text type (for a
// dimension: those of both its parts). Colours outside 0-356 and text types outside 0-10 are
// folded into one value each, which the conversion treats exactly like the values they stand for.
struct TColourClass {
    TCountKind kind{};
    std::uint8_t layer{};            // layer group * 16 + layer; a dimension's line part
    std::int16_t col{};              // colour number now, or OtherColour
    std::int8_t cn{};                // text type (texts), or OtherType
    std::uint8_t layer2{};           // a dimension's text part: layer, colour and type
    std::int16_t col2{};
    std::int8_t cn2{};
    int count{};

    static constexpr std::int16_t OtherColour = 357;   // any colour number outside 0-356
    static constexpr std::int8_t OtherType = 11;       // any text type outside 0-10
};

class TSelectionCounts {
public:
    TSelectionCounts() = default;
    explicit TSelectionCounts(const TJGdata& jg);

    const std::vector<TColourClass>& Classes() const { return classes_; }
    int Entities() const { return entities_; }            // every counted entity

    // Entities on each layer (group * 16 + layer), by kind; a dimension by its line part.
    const std::array<int, CountKinds>& OnLayer(int layer) const { return onLayer_[layer]; }
    int TotalOnLayer(int layer) const;

    // Whether the conversion with these values and options changes the entities of one class,
    // by the same rule as the conversion itself.
    bool Changes(const TColourClass& c, const TTableValues& lay, const TRecolourOptions& o) const;
    // How many entities the conversion would change; and the same per layer (a dimension on the
    // layer of its line part).
    int Changed(const TTableValues& lay, const TRecolourOptions& o) const;
    std::array<int, 256> ChangedByLayer(const TTableValues& lay, const TRecolourOptions& o) const;

private:
    std::vector<TColourClass> classes_;
    std::array<std::array<int, CountKinds>, 256> onLayer_{};
    int entities_ = 0;
    int typeColour_[11]{};           // colour of text types 1-10
};
