// The fifteen kinds of entity as the tool treats them, in one table: how the conversion recolours
// each, how the window's counts group it, and its names in the window and on the console.
#pragma once

#include <cstdint>

#include "transfer/EntKinds.h"

// Entities as the options group them.
enum class TRecolourKind : unsigned char {
    Plain,       // lines, circles, arcs: always converted
    Point,       // points and markers
    Text,
    DimLine,     // a dimension's line part
    DimText,     // a dimension's text part
    Solid,       // every solid kind; col decides whether an arbitrary-colour solid takes part
    Block,       // block references: never converted
};

// The kinds the counts tell apart, in the order the window's cell line names them; block
// references are not counted (never converted).
enum class TCountKind : std::uint8_t {
    Line, Circle, Arc, Point, Mark, Text, Dim, Solid,
    None,        // not counted
};
inline constexpr int CountKinds = 8;   // Line ... Solid

struct TKindRow {
    TEntKind kind;
    TRecolourKind recolour;        // a dimension: its line part; its text part is DimText
    TCountKind count;
    const char16_t* name;          // the window's and the Japanese console's name
    const char* english;           // the English console's noun, singular and plural
    const char* englishPlural;
};

// In the order of the kind numbers; the solids share their names, as the counts join them.
inline constexpr TKindRow KindTable[EntKindCount] = {
    {KindLine,   TRecolourKind::Plain,   TCountKind::Line,   u"線",       "line",      "lines"},
    {KindCircle, TRecolourKind::Plain,   TCountKind::Circle, u"円",       "circle",    "circles"},
    {KindArc,    TRecolourKind::Plain,   TCountKind::Arc,    u"円弧",     "arc",       "arcs"},
    {KindText,   TRecolourKind::Text,    TCountKind::Text,   u"文字",     "text",      "texts"},
    {KindPoint,  TRecolourKind::Point,   TCountKind::Point,  u"点",       "point",     "points"},
    {KindMark,   TRecolourKind::Point,   TCountKind::Mark,   u"記号",     "marker",    "markers"},
    {KindDim,    TRecolourKind::DimLine, TCountKind::Dim,    u"寸法",     "dimension", "dimensions"},
    {KindBlock,  TRecolourKind::Block,   TCountKind::None,   u"ブロック", "block",     "blocks"},
    {KindSolid2, TRecolourKind::Solid,   TCountKind::Solid,  u"ソリッド", "solid",     "solids"},
    {KindSolid3, TRecolourKind::Solid,   TCountKind::Solid,  u"ソリッド", "solid",     "solids"},
    {KindSolid4, TRecolourKind::Solid,   TCountKind::Solid,  u"ソリッド", "solid",     "solids"},
    {KindSolidC, TRecolourKind::Solid,   TCountKind::Solid,  u"ソリッド", "solid",     "solids"},
    {KindSolidE, TRecolourKind::Solid,   TCountKind::Solid,  u"ソリッド", "solid",     "solids"},
    {KindSolidO, TRecolourKind::Solid,   TCountKind::Solid,  u"ソリッド", "solid",     "solids"},
    {KindSolidG, TRecolourKind::Solid,   TCountKind::Solid,  u"ソリッド", "solid",     "solids"},
};

constexpr const TKindRow& KindRow(TEntKind k) { return KindTable[k - 1]; }

// The row that names a group of the counts: the first kind counted in it.
constexpr const TKindRow& CountKindRow(TCountKind c) {
    for (const TKindRow& r : KindTable)
        if (r.count == c) return r;
    return KindTable[0];
}

constexpr bool KindTableInOrder() {
    for (int i = 0; i < EntKindCount; ++i)
        if (KindTable[i].kind != AllEntKinds[i]) return false;
    return true;
}
static_assert(KindTableInOrder(), "KindTable stands in the order of the kind numbers");
