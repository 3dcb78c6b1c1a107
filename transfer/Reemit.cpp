// Re-emission: every stored entity but block references written back through the command
// writer, each after the attribute lines in which it differs from the entity before it.
#include "transfer/JwwGaibu.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "helpers/Parallel.h"
#include "transfer/EntKinds.h"

namespace {

// An override applies unless it holds its "keep" value.
int LayerOr(int override, int own) { return override >= 0 && override <= 15 ? override : own; }
int ValueOr(int override, int own) { return override != -1 ? override : own; }

void Layer(TJGdata& jg, int lgrp, int lay, const TJwwEntAttr& a) {
    jg.S_LGrp(LayerOr(lgrp, a.LGrp));
    jg.S_Lay(LayerOr(lay, a.Lay));
}

// Layer group, layer, colour, line type and width of a line-like entity.
void LineAttrs(TJGdata& jg, int lgrp, int lay, int col, int ltp, int wid, const TJwwEntAttr& a) {
    Layer(jg, lgrp, lay, a);
    jg.S_Col(ValueOr(col, a.Col), 0);
    jg.S_Ltp(ValueOr(ltp, a.Ltp), 0);
    jg.S_Wid(ValueOr(wid, a.Wid));
}

// A text's colour travels in its text type: the stored type, or type 0 with the stored size
// and the override colour.
void TextType(TJGdata& jg, const TJwwEntText& t, int tcol) {
    if (tcol == -1)
        jg.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
    else
        jg.S_Mjs(0, t.mw, t.mh, t.md, tcol, 0);
}

// A solid of colour 10 takes the arbitrary colour: its own value, or the override's.
void SolidColour(TJGdata& jg, int col, int scol, const TJwwEntAttr& a, int color) {
    if (col == -1) {
        if (a.Col == 10)
            jg.S_SCol(color);
        else
            jg.S_Col(a.Col, 0);
    } else if (col == 10) {
        jg.S_SCol(scol);
    } else {
        jg.S_Col(col, 0);
    }
}

// The "z" lines and then the entity's own line. When the writer refuses the entity
// (degenerate geometry, blank text), its bits are taken back so that they do not fall on
// the entity written next.
template <typename WriteEntity>
void WithBits(TJGdata& jg, int bits, WriteEntity write) {
    const int before = jg.t_MemN;
    jg.S_Attr(bits);
    const int after = jg.t_MemN;
    write();
    if (jg.t_MemN == after) jg.t_Mem.Truncate(before);
}

bool Aborted(const std::function<bool()>& abort) { return abort && abort(); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Emitters, one per kind

void TJGdata::S_EntLine(int index, int lgrp, int lay, int col, int ltp, int wid) {
    const TJwwEntLine& r = EntLine[index];
    LineAttrs(*this, lgrp, lay, col, ltp, wid, r.att);
    WithBits(*this, r.att.Attr, [&] { S_Line(r.x1, r.y1, r.x2, r.y2); });
}

// A line that may belong to a curve: "pl" opens the curve's block before its first line and
// "#" closes it after the last, found by looking at the entry behind pos.
bool TJGdata::S_EntLineCrv(int index, int pos, int& crv, int lgrp, int lay, int col, int ltp, int wid) {
    const TJwwEntLine& r = EntLine[index];
    LineAttrs(*this, lgrp, lay, col, ltp, wid, r.att);
    if (r.CrvNo > 0 && r.CrvNo != crv) {
        S_PLineStart();
        crv = r.CrvNo;
    }
    WithBits(*this, r.att.Attr, [&] { S_Line(r.x1, r.y1, r.x2, r.y2); });
    const bool continues = pos >= -1 && pos + 1 <= EntN - 1 && EntNo[pos + 1].yn == KindLine && crv > 0 &&
                           EntLine[EntNo[pos + 1].no].CrvNo == crv;
    if (!continues) {
        if (crv > 0) S_PLineEnd();
        crv = 0;
    }
    return continues;
}

void TJGdata::S_EntCirc(int index, int lgrp, int lay, int col, int ltp, int wid) {
    const TJwwEntCircle& r = EntCirc[index];
    LineAttrs(*this, lgrp, lay, col, ltp, wid, r.att);
    WithBits(*this, r.att.Attr, [&] { S_Circle(r.cx, r.cy, r.cr); });
}

void TJGdata::S_EntArc(int index, int lgrp, int lay, int col, int ltp, int wid) {
    const TJwwEntArc& r = EntArc[index];
    LineAttrs(*this, lgrp, lay, col, ltp, wid, r.att);
    WithBits(*this, r.att.Attr, [&] { S_Arc(r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka); });
}

// A text writes no "lc", "lt" or "lw": its colour is in its text type.
void TJGdata::S_EntText(int index, int lgrp, int lay, int tcol, int mbs) {
    const TJwwEntText& r = EntText[index];
    Layer(*this, lgrp, lay, r.att);
    TextType(*this, r, tcol);
    S_Mbs(ValueOr(mbs, r.cc));
    S_Font(r.fo);
    WithBits(*this, r.att.Attr, [&] { S_Text(r.no, r.x1, r.y1, r.x2, r.y2, r.st); });
}

void TJGdata::S_EntPnt(int index, int lgrp, int lay, int col, int wid) {
    const TJwwEntPnt& r = EntPnt[index];
    Layer(*this, lgrp, lay, r.att);
    S_PCol(ValueOr(col, r.att.Col), 0);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_Ten(r.px, r.py); });
}

void TJGdata::S_EntMark(int index, int lgrp, int lay, int col, int wid) {
    const TJwwEntMark& r = EntMark[index];
    Layer(*this, lgrp, lay, r.att);
    S_PCol(ValueOr(col, r.att.Col), 0);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_Mark(r.px, r.py, r.bai, r.ang, r.cod); });
}

// Layer group, layer from the dimension; colour, line type, width from its line; text type,
// "cc" and font from its text. The reader gives bits that stand before "msg" to the line
// part, so both parts' bits are written.
void TJGdata::S_EntDim(int index, int lgrp, int lay, int col, int ltp, int wid, int tcol, int mbs) {
    const TJwwEntDim& r = EntDim[index];
    Layer(*this, lgrp, lay, r.att);
    S_Col(ValueOr(col, r.lin.att.Col), 0);
    S_Ltp(ValueOr(ltp, r.lin.att.Ltp), 0);
    S_Wid(ValueOr(wid, r.lin.att.Wid));
    TextType(*this, r.txt, tcol);
    S_Mbs(ValueOr(mbs, r.txt.cc));
    S_Font(r.txt.fo);
    WithBits(*this, r.att.Attr | r.lin.att.Attr, [&] {
        S_Dim(r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2, r.txt.x1, r.txt.y1, r.txt.x2, r.txt.y2, r.txt.st);
    });
}

void TJGdata::S_EntSld2(int index, int lgrp, int lay, int col, int scol, int wid) {
    const TJwwEntSld2& r = EntSld2[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_Solid2(r.x1, r.y1, r.x2, r.y2); });
}

void TJGdata::S_EntSld3(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSld3& r = EntSld3[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_Solid3(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3); });
}

void TJGdata::S_EntSld4(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSld4& r = EntSld4[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_Solid4(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4); });
}

void TJGdata::S_EntSldC(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSldC& r = EntSldC[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_SolidC(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl); });
}

void TJGdata::S_EntSldE(int index, int lgrp, int lay, int col, int scol, int wid) {
    const TJwwEntSldC& r = EntSldE[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_SolidD(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl); });
}

void TJGdata::S_EntSldO(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSldD& r = EntSldO[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_SolidO(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri); });
}

void TJGdata::S_EntSldG(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSldD& r = EntSldG[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_SolidG(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri); });
}

// One EntNo entry through its kind's emitter; blocks and unknown kinds write nothing.
void TJGdata::S_EntOne(const TJwwEntNo& e, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
    switch (e.yn) {
    case KindLine: S_EntLine(e.no, a1, a2, a3, a4, a5); break;
    case KindCircle: S_EntCirc(e.no, a1, a2, a3, a4, a5); break;
    case KindArc: S_EntArc(e.no, a1, a2, a3, a4, a5); break;
    case KindText: S_EntText(e.no, a1, a2, a6, a7); break;
    case KindPoint: S_EntPnt(e.no, a1, a2, a3, a5); break;
    case KindMark: S_EntMark(e.no, a1, a2, a3, a5); break;
    case KindDim: S_EntDim(e.no, a1, a2, a3, a4, a5, a6, a7); break;
    case KindSolid2: S_EntSld2(e.no, a1, a2, a3, a8, a5); break;
    case KindSolid3: S_EntSld3(e.no, a1, a2, a3, a8); break;
    case KindSolid4: S_EntSld4(e.no, a1, a2, a3, a8); break;
    case KindSolidC: S_EntSldC(e.no, a1, a2, a3, a8); break;
    case KindSolidE: S_EntSldE(e.no, a1, a2, a3, a8, a5); break;
    case KindSolidO: S_EntSldO(e.no, a1, a2, a3, a8); break;
    case KindSolidG: S_EntSldG(e.no, a1, a2, a3, a8); break;
    case KindBlock: break;   // block references are never written back
    default: break;
    }
}


// ---------------------------------------------------------------------------------------------
// Whole drawing

// Every entity in file order. The abort question is asked every 100 entities; an abort
// empties the buffer. Each entity's lines are settled once it is written: a streamed output
// may send them on. Layer group and layer end as the host had them.
void TJGdata::S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
    if (Zusun) SendMem(u"bz");
    for (int i = 0; i < EntN; ++i) {
        if (i % 100 == 0 && Aborted(abort)) {
            StopJwwGaibu();
            break;
        }
        S_EntOne(EntNo[i], a1, a2, a3, a4, a5, a6, a7, a8);
        t_Mem.Settle();
    }
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}

// As S_EntAll, but the lines of each curve are written together as "pl" ... "#" after all
// other entities, curve by curve in the order of their numbers, each curve's lines in file
// order. The curves' lines are gathered and grouped first, so that each is touched once instead
// of the drawing being scanned once per curve number.
void TJGdata::S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
    if (Zusun) SendMem(u"bz");
    TCurveLines curveLines;                        // (curve number, position), by position
    curveLines.reserve(static_cast<size_t>(EntLineN));   // never copied while it grows
    for (int i = 0; i < EntN; ++i)
        if (const TJwwEntNo& e = EntNo[i]; e.yn == KindLine && EntLine[e.no].CrvNo > 0)
            curveLines.emplace_back(EntLine[e.no].CrvNo, i);
    const std::vector<int> chunks = WriteChunks(curveLines);   // while they are in file order
    GroupByCurve(curveLines);

    // Every entity but the curves' lines in file order, then curve by curve.
    bool aborted = false;
    if (!S_EntAllpSideBySide(curveLines, chunks, aborted, a1, a2, a3, a4, a5, a6, a7, a8)) {
        const int items = EntN + static_cast<int>(curveLines.size());
        int crv = 0;
        for (int u = 0; u < items; ++u) {
            if (AbortBefore(curveLines, u)) {
                aborted = true;
                break;
            }
            S_EntItem(curveLines, u, crv, a1, a2, a3, a4, a5, a6, a7, a8);
            t_Mem.Settle();
        }
    }

    if (aborted) StopJwwGaibu();
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}

// The abort question comes every 100 positions of the file, curve lines included, and before
// each curve.
bool TJGdata::AbortBefore(const TCurveLines& curveLines, int u) {
    if (u < EntN) return u % 100 == 0 && Aborted(abort);
    const size_t k = static_cast<size_t>(u - EntN);
    const bool first = k == 0 || curveLines[k].first != curveLines[k - 1].first;
    return first && Aborted(abort);
}

void TJGdata::S_EntItem(const TCurveLines& curveLines, int u, int& crv,
                        int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
    if (u < EntN) {
        const TJwwEntNo& e = EntNo[u];
        if (e.yn == KindLine && EntLine[e.no].CrvNo > 0) return;   // written with its curve
        S_EntOne(e, a1, a2, a3, a4, a5, a6, a7, a8);
        return;
    }
    const size_t k = static_cast<size_t>(u - EntN), n = curveLines.size();
    const bool last = k + 1 == n || curveLines[k + 1].first != curveLines[k].first;
    const int pos = last ? EntN + 1 : curveLines[k + 1].second - 1;
    S_EntLineCrv(EntNo[curveLines[k].second].no, pos, crv, a1, a2, a3, a4, a5);
}

namespace {

// The guess of a chunk's start state looks for the last item of each key before the chunk.
// Items of one key make the same attribute calls with values of the same sort, so the last of
// each key sets every working attribute as all the items of that key before it did: the key is
// the kind, parted for texts and dimensions by a free text size (type 0, the only type that
// sets the free size) and for solids by the arbitrary colour (colour 10, the only one that sets
// its value). -1 for an entity that writes nothing at its place: a block, a curve's line.
constexpr int kGuessKeys = 2 * EntKindCount;

template <typename TRec>
int GuessKey(TEntKind kind, const TRec& r) {
    bool second = false;
    if constexpr (std::is_same_v<TRec, TJwwEntBlk>) {
        return -1;
    } else if constexpr (std::is_same_v<TRec, TJwwEntLine>) {
        if (r.CrvNo > 0) return -1;
    } else if constexpr (std::is_same_v<TRec, TJwwEntText>) {
        second = r.cn == 0;
    } else if constexpr (std::is_same_v<TRec, TJwwEntDim>) {
        second = r.txt.cn == 0;
    } else {
        second = kind >= KindSolid2 && r.att.Col == 10;
    }
    return 2 * (kind - 1) + (second ? 1 : 0);
}

int GuessKeyAt(const TJGdata& jg, int pos) {
    int key = -1;
    VisitEntity(jg, jg.EntNo[pos], [&](TEntKind kind, const auto& r) { key = GuessKey(kind, r); });
    return key;
}

// The last items of each key in the range of positions before a chunk, looked up backwards from
// the chunk's start to the start of the chunk before it: the guess for that chunk covers what
// lies further back. A key whose last entity in the drawing has been passed is not looked for
// again, so that an attribute set once at the top costs no look at all further down.
class TGuessLook {
public:
    explicit TGuessLook(const TJGdata& jg) : jg_(jg) {
        std::fill(std::begin(lastNo_), std::end(lastNo_), -1);
        ForEachList(jg, [&](TEntKind kind, const auto& list, int count) {
            const int first = 2 * (kind - 1);
            const bool parted = kind == KindText || kind == KindDim || kind >= KindSolid2;
            for (int i = count - 1; i >= 0; --i) {
                if (const int key = GuessKey(kind, list[i]); key >= 0 && lastNo_[key] < 0) lastNo_[key] = i;
                if (lastNo_[first] >= 0 && (!parted || lastNo_[first + 1] >= 0)) break;
            }
        });
    }

    // The items to run for the chunk starting at item to, whose chunk before starts at from:
    // the last of each key in [from, to), in output order. Items from EntN on are curves' lines:
    // the one just before the chunk stands for them all, and settles the open curve. An entity
    // is looked at only while a key of its kind is still looked for.
    const std::vector<int>& Before(int from, int to) {
        items_.clear();
        bool wanted[kGuessKeys];
        int missing = 0;
        for (int key = 0; key < kGuessKeys; ++key) missing += (wanted[key] = lastNo_[key] >= 0 && !passed_[key]);
        if (to > jg_.EntN) {
            items_.push_back(to - 1);
            missing -= wanted[0];   // the key of lines
            wanted[0] = false;
        }
        for (int pos = std::min(to, jg_.EntN) - 1; pos >= from && missing > 0; --pos) {
            const TJwwEntNo& e = jg_.EntNo[pos];
            if (e.yn < KindLine || e.yn > KindSolidG || !(wanted[2 * (e.yn - 1)] || wanted[2 * e.yn - 1])) continue;
            const int key = GuessKeyAt(jg_, pos);
            if (key < 0) continue;
            if (e.no == lastNo_[key]) passed_[key] = true;
            if (!wanted[key]) continue;
            wanted[key] = false;
            --missing;
            items_.push_back(pos);
        }
        std::sort(items_.begin(), items_.end());
        return items_;
    }

private:
    const TJGdata& jg_;
    int lastNo_[kGuessKeys];            // index in its kind's list of each key's last entity
    bool passed_[kGuessKeys]{};         // that entity lies behind the ranges looked through
    std::vector<int> items_;
};

// The writer's state between two items: the working attributes and the open curve.
struct TWriterState {
    TJGworking working;
    int crv = 0;
    bool operator==(const TWriterState&) const = default;
};

}  // namespace

// The chunks of the writing side by side, as each one's first item and then the end of the
// items; none when the drawing is written on one thread. A chunk holds as many items that write
// something as the chunk size (WriteChunk, or its default): a curve's line writes nothing at its
// place, and counted there it would leave the chunks of a drawing of curves half empty, each
// costing a hand-off for half its lines. curveLines: still in file order.
std::vector<int> TJGdata::WriteChunks(const TCurveLines& curveLines) const {
    const int threads = Parallel::Threads();
    const int items = EntN + static_cast<int>(curveLines.size());
    const int size = WriteChunk > 0 ? WriteChunk : 8000 / std::min(threads, 4);
    if (threads < 2 || EntN < SpreadEntities || items <= size || (t_MemN > 0 && t_Mem.Utf8() != MojiCode))
        return {};
    std::vector<int> first{0};
    size_t k = 0;                        // the curves' lines before the chunk's end
    for (int end = size;; end += size) {
        // Each curve's line among the chunk's items takes the place of one more.
        while (k < curveLines.size() && curveLines[k].second < end) {
            ++k;
            ++end;
        }
        if (end >= items) break;
        first.push_back(end);
    }
    first.push_back(items);
    return first;
}

// Writing side by side, by guess and check. The items are cut into the chunks WriteChunks
// gives; each chunk is formatted once, by a store of its own over this store's lists, from a
// guessed start state: the guess for the chunk before, brought up to date by the real emitters
// run over the last item of each key between the two chunks' starts (into a scratch buffer
// thrown away).
// As each chunk joins the output, in order (on the thread that formatted it, where it can, so
// that its lines go to the file from that thread's cache), the state the chunk before ended in
// is the true start: equal to the guess (the normal case), the chunk's lines go out as they
// were formatted; else the chunk is formatted again there from the true state. Escape is asked
// where the plain loop asks it, before the chunk's lines go out; an abort formats the items
// before it from the true state, so that the attributes stand as the plain loop leaves them.
bool TJGdata::S_EntAllpSideBySide(const TCurveLines& curveLines, const std::vector<int>& first, bool& aborted,
                                  int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
    ChunksWritten = ChunksWrittenAgain = 0;
    if (first.size() < 3) return false;
    const int threads = Parallel::Threads();
    const int chunks = static_cast<int>(first.size()) - 1;

    // A store over this one's lists, with this one's state, for the guess and each thread;
    // all made here, so that the threads take next to no memory of their own.
    auto reader = [this] {
        auto jg = std::make_unique<TJGdata>();
        static_cast<TJGstate&>(*jg) = *this;
        ForEachOwnList([&](auto list, int TJGstate::*) { (jg.get()->*list).ShareBlocks(this->*list, 0); });
        return jg;
    };
    std::vector<std::unique_ptr<TJGdata>> workers(static_cast<size_t>(threads));
    for (auto& jg : workers) jg = reader();
    auto guesser = reader();
    TGuessLook look(*this);
    int guessCrv = 0;
    // The chunks in flight, by chunk number modulo their count: a chunk's place is taken again
    // only once the chunk has joined the output, and its buffer is filled again.
    struct TInFlight {
        TWriterState guess, end;
        TOutBuffer out;
    };
    // One place more than threads for a chunk that waits for its turn while all threads are at
    // work, and one for its successor: the chunks in flight hold their lines beside the store.
    const int ring = threads + 2;
    std::vector<TInFlight> flight(static_cast<size_t>(ring));
    auto format = [&](TJGdata& jg, int j, int& crv) {
        for (int u = first[static_cast<size_t>(j)], end = first[static_cast<size_t>(j) + 1]; u < end; ++u) {
            jg.S_EntItem(curveLines, u, crv, a1, a2, a3, a4, a5, a6, a7, a8);
            jg.t_Mem.Settle();
        }
    };

    std::atomic<bool> stop{false};
    int crv = 0;   // the open curve of the output so far, with this store's working attributes
    Parallel::Pipeline(chunks, threads, ring,
        [&](int j) {
            if (stop) return false;
            if (j > 0) {
                for (int u : look.Before(first[static_cast<size_t>(j) - 1], first[static_cast<size_t>(j)]))
                    guesser->S_EntItem(curveLines, u, guessCrv, a1, a2, a3, a4, a5, a6, a7, a8);
                guesser->t_Mem.Reuse();
            }
            flight[static_cast<size_t>(j % ring)].guess = {*guesser, guessCrv};
            return true;
        },
        [&](int j, int slot) {
            if (stop) return;
            TJGdata& jg = *workers[static_cast<size_t>(slot)];
            TInFlight& f = flight[static_cast<size_t>(j % ring)];
            static_cast<TJGworking&>(jg) = f.guess.working;
            int workerCrv = f.guess.crv;
            std::swap(jg.t_Mem, f.out);
            format(jg, j, workerCrv);
            std::swap(jg.t_Mem, f.out);
            f.end = {jg, workerCrv};
        },
        [&](int j) {
            if (stop) return;
            TInFlight& f = flight[static_cast<size_t>(j % ring)];
            const int from = first[static_cast<size_t>(j)], to = first[static_cast<size_t>(j) + 1];
            for (int u = from; u < to; ++u) {
                if (!AbortBefore(curveLines, u)) continue;
                for (int v = from; v < u; ++v) S_EntItem(curveLines, v, crv, a1, a2, a3, a4, a5, a6, a7, a8);
                aborted = stop = true;
                return;
            }
            if (f.guess == TWriterState{*this, crv}) {
                static_cast<TJGworking&>(*this) = f.end.working;
                crv = f.end.crv;
                t_Mem.TakeLines(f.out);
            } else {
                ++ChunksWrittenAgain;
                f.out.Reuse();
                format(*this, j, crv);
            }
        },
        /*consumeOnAnyThread=*/true);
    ChunksWritten = chunks;
    return true;
}

// Groups the curves' lines by curve number, keeping file order within a curve. Curves are
// mostly numbered in file order, and then already grouped. Otherwise the numbers are normally
// 1 ... number of curves, so counting is enough; sparse numbers get sorted.
void TJGdata::GroupByCurve(TCurveLines& curveLines) {
    const size_t n = curveLines.size();
    const auto byCurve = [](const auto& a, const auto& b) { return a.first < b.first; };
    if (std::is_sorted(curveLines.begin(), curveLines.end(), byCurve)) return;
    int maxCrv = 0;
    for (const auto& cl : curveLines) maxCrv = std::max(maxCrv, cl.first);
    if (static_cast<size_t>(maxCrv) <= 2 * n + 1000) {
        std::vector<int> first(static_cast<size_t>(maxCrv) + 2, 0);
        for (const auto& [c, p] : curveLines) ++first[c + 1];
        for (size_t c = 1; c < first.size(); ++c) first[c] += first[c - 1];
        TCurveLines grouped(n);
        for (const auto& cl : curveLines) grouped[first[cl.first]++] = cl;
        curveLines.swap(grouped);
    } else {
        std::sort(curveLines.begin(), curveLines.end());
    }
}
