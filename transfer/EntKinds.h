// The store's fifteen entity lists reached by their kind: one way to walk them all, one way to
// reach the entity an order-index entry names, and values kept per kind.
#pragma once

#include "transfer/JwwGaibu.h"

inline constexpr int EntKindCount = 15;   // KindLine (1) ... KindSolidG (15)

// One value per kind, indexed by the kind itself (never by a bare number).
template <typename T>
struct TByKind {
    T values[EntKindCount]{};

    T& operator[](TEntKind k) { return values[k - 1]; }
    const T& operator[](TEntKind k) const { return values[k - 1]; }
    T* begin() { return values; }
    T* end() { return values + EntKindCount; }
    const T* begin() const { return values; }
    const T* end() const { return values + EntKindCount; }
    bool operator==(const TByKind&) const = default;
};
using TKindCounts = TByKind<int>;

// Every kind in the order of its number.
inline constexpr TEntKind AllEntKinds[EntKindCount] = {
    KindLine,   KindCircle, KindArc,    KindText,   KindPoint,  KindMark,   KindDim,    KindBlock,
    KindSolid2, KindSolid3, KindSolid4, KindSolidC, KindSolidE, KindSolidO, KindSolidG,
};

// Calls f(kind, list, count) for each of the store's entity lists, in the order of the kind
// numbers; jg may be const. The list of every kind is named here and in VisitEntity only.
template <typename TStore, typename F>
void ForEachList(TStore& jg, F&& f) {
    f(KindLine, jg.EntLine, jg.EntLineN);
    f(KindCircle, jg.EntCirc, jg.EntCircN);
    f(KindArc, jg.EntArc, jg.EntArcN);
    f(KindText, jg.EntText, jg.EntTextN);
    f(KindPoint, jg.EntPnt, jg.EntPntN);
    f(KindMark, jg.EntMark, jg.EntMarkN);
    f(KindDim, jg.EntDim, jg.EntDimN);
    f(KindBlock, jg.EntBlk, jg.EntBlkN);
    f(KindSolid2, jg.EntSld2, jg.EntSld2N);
    f(KindSolid3, jg.EntSld3, jg.EntSld3N);
    f(KindSolid4, jg.EntSld4, jg.EntSld4N);
    f(KindSolidC, jg.EntSldC, jg.EntSldCN);
    f(KindSolidE, jg.EntSldE, jg.EntSldEN);
    f(KindSolidO, jg.EntSldO, jg.EntSldON);
    f(KindSolidG, jg.EntSldG, jg.EntSldGN);
}

// Calls f(kind, record) for the entity an order-index entry names; nothing for an entry that
// names no kind (0 in an entry never filled).
template <typename TStore, typename F>
void VisitEntity(TStore& jg, const TJwwEntNo& e, F&& f) {
    const int no = e.no;
    switch (static_cast<TEntKind>(e.yn)) {
    case KindLine: f(KindLine, jg.EntLine[no]); break;
    case KindCircle: f(KindCircle, jg.EntCirc[no]); break;
    case KindArc: f(KindArc, jg.EntArc[no]); break;
    case KindText: f(KindText, jg.EntText[no]); break;
    case KindPoint: f(KindPoint, jg.EntPnt[no]); break;
    case KindMark: f(KindMark, jg.EntMark[no]); break;
    case KindDim: f(KindDim, jg.EntDim[no]); break;
    case KindBlock: f(KindBlock, jg.EntBlk[no]); break;
    case KindSolid2: f(KindSolid2, jg.EntSld2[no]); break;
    case KindSolid3: f(KindSolid3, jg.EntSld3[no]); break;
    case KindSolid4: f(KindSolid4, jg.EntSld4[no]); break;
    case KindSolidC: f(KindSolidC, jg.EntSldC[no]); break;
    case KindSolidE: f(KindSolidE, jg.EntSldE[no]); break;
    case KindSolidO: f(KindSolidO, jg.EntSldO[no]); break;
    case KindSolidG: f(KindSolidG, jg.EntSldG[no]); break;
    }
}

// The corners of a new solid and its arbitrary colour value, as the reader and the appenders
// both fill them.
inline void SetSolid(TJwwEntSld2& e, int color, double x1, double y1, double x2, double y2) {
    e.Color = color;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
}
template <typename TSolid>   // three-point and four-point solids: the first three corners
void SetSolid(TSolid& e, int color, double x1, double y1, double x2, double y2, double x3, double y3) {
    e.Color = color;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
    e.x3 = x3;
    e.y3 = y3;
}
inline void SetSolid(TJwwEntSld4& e, int color, double x1, double y1, double x2, double y2,
                     double x3, double y3, double x4, double y4) {
    SetSolid(e, color, x1, y1, x2, y2, x3, y3);
    e.x4 = x4;
    e.y4 = y4;
}
