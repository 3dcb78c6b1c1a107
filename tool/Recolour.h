// The conversion's colour rule for one entity, apart from the store: the conversion itself, the
// window's counts and the preview all ask these functions, so they cannot disagree.
#pragma once

// v is the table's value for the entity's layer (0 = keep, 1-9 and 101-356 colours).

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
};
