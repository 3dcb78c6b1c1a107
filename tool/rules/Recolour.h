// The conversion's colour rule for one entity, apart from the store: the conversion itself, the
// window's counts and the preview all ask these functions, so they cannot disagree.
#pragma once

#include "tool/rules/Kinds.h"

class TJGdata;

// A table's values for every layer group (row) and layer (column).
using TTableValues = int[16][16];

// Colour-value rule: a table value v stays when 0 <= v <= 9 or 101 <= v <= 356, everything else
// becomes 0. Applied where a value enters a table: an edit, a paste, the settings file read.
constexpr int ColourRule(int v) { return (v >= 0 && v <= 9) || (v >= 101 && v <= 356) ? v : 0; }

// v is the table's value for the entity's layer (0 = keep, 1-9 and 101-356 colours).

// Row lgrp, column lay of a table's values; 0 (keep) for anything outside the table.
constexpr int LayerValue(const int (&lay)[16][16], int lgrp, int layer) {
    if (lgrp < 0 || lgrp > 15 || layer < 0 || layer > 15) return 0;
    return lay[lgrp][layer];
}

// Lines, circles, arcs, points, markers, solids and a dimension's line part.
constexpr int NewColour(int v, int col) { return v > 0 ? v : col; }

// A text (or a dimension's text part) after the conversion: a text of type 1-10 keeps its type
// only when the new colour is that type's colour; otherwise it becomes free size (type 0).
struct TTextLook {
    int col;
    int cn;
};

// typeColour: the colour of text types 1-10 (index 0 unused).
template <typename TTypeColour>
constexpr TTextLook NewTextLook(int v, int col, int cn, const TTypeColour& typeColour) {
    if (v <= 0) return {col, cn};
    const bool keepsType = cn >= 1 && cn <= 10 && v == typeColour(cn);
    return {v, keepsType ? cn : 0};
}

// Which kinds the five options let the conversion change.
struct TRecolourOptions {
    bool points = false;      // "点": points and markers
    bool texts = false;       // "文字"
    bool dims = false;        // "寸法図形"
    bool solids = false;      // "ソリッド"
    bool arbitrary = false;   // "任意色": with solids, also solids of the arbitrary colour (10)

    // Option n as check box n shows it (1-5, in the order above); false for any other n.
    constexpr bool Get(int n) const { return n >= 1 && n <= 5 && this->*Field(n); }
    constexpr void Set(int n, bool on) {
        if (n >= 1 && n <= 5) this->*Field(n) = on;
    }
    bool operator==(const TRecolourOptions&) const = default;

    using TField = bool TRecolourOptions::*;
    static constexpr TField Field(int n) {
        constexpr TField fields[] = {&TRecolourOptions::points, &TRecolourOptions::texts,
                                     &TRecolourOptions::dims, &TRecolourOptions::solids,
                                     &TRecolourOptions::arbitrary};
        return fields[n - 1];
    }
};

// Whether the conversion with these options changes an entity of this kind and colour number.
constexpr bool Converts(TRecolourKind kind, int col, const TRecolourOptions& o) {
    switch (kind) {
    case TRecolourKind::Plain: return true;
    case TRecolourKind::Point: return o.points;
    case TRecolourKind::Text: return o.texts;
    case TRecolourKind::DimLine:
    case TRecolourKind::DimText: return o.dims;
    case TRecolourKind::Solid: return o.solids && (col != 10 || o.arbitrary);
    case TRecolourKind::Block: return false;
    }
    return false;
}

// The conversion: every entity of the kinds the options let take part gets the colour (a text
// also the type) that its layer's value in lay gives. Returns, by kind, the entities whose colour
// or text type changed. Block references are never converted.
TKindCounts Recolour(TJGdata& jg, const TTableValues& lay, const TRecolourOptions& options);
