// Re-emission: every stored entity but block references written back through the command
// writer, each after the attribute lines in which it differs from the entity before it.
#include "JwwGaibu.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "HelperThread.h"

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
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindLine, index}); });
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
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindLine, index}); });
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
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindCircle, index}); });
}

void TJGdata::S_EntArc(int index, int lgrp, int lay, int col, int ltp, int wid) {
    const TJwwEntArc& r = EntArc[index];
    LineAttrs(*this, lgrp, lay, col, ltp, wid, r.att);
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindArc, index}); });
}

// A text writes no "lc", "lt" or "lw": its colour is in its text type.
void TJGdata::S_EntText(int index, int lgrp, int lay, int tcol, int mbs) {
    const TJwwEntText& r = EntText[index];
    Layer(*this, lgrp, lay, r.att);
    TextType(*this, r, tcol);
    S_Mbs(ValueOr(mbs, r.cc));
    S_Font(r.fo);
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindText, index}); });
}

void TJGdata::S_EntPnt(int index, int lgrp, int lay, int col, int wid) {
    const TJwwEntPnt& r = EntPnt[index];
    Layer(*this, lgrp, lay, r.att);
    S_PCol(ValueOr(col, r.att.Col), 0);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindPoint, index}); });
}

void TJGdata::S_EntMark(int index, int lgrp, int lay, int col, int wid) {
    const TJwwEntMark& r = EntMark[index];
    Layer(*this, lgrp, lay, r.att);
    S_PCol(ValueOr(col, r.att.Col), 0);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindMark, index}); });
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
    WithBits(*this, r.att.Attr | r.lin.att.Attr, [&] { S_EntOwnLines({KindDim, index}); });
}

void TJGdata::S_EntSld2(int index, int lgrp, int lay, int col, int scol, int wid) {
    const TJwwEntSld2& r = EntSld2[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindSolid2, index}); });
}

void TJGdata::S_EntSld3(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSld3& r = EntSld3[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindSolid3, index}); });
}

void TJGdata::S_EntSld4(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSld4& r = EntSld4[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindSolid4, index}); });
}

void TJGdata::S_EntSldC(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSldC& r = EntSldC[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindSolidC, index}); });
}

void TJGdata::S_EntSldE(int index, int lgrp, int lay, int col, int scol, int wid) {
    const TJwwEntSldC& r = EntSldE[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindSolidE, index}); });
}

void TJGdata::S_EntSldO(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSldD& r = EntSldO[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindSolidO, index}); });
}

void TJGdata::S_EntSldG(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSldD& r = EntSldG[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_EntOwnLines({KindSolidG, index}); });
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
// Own lines

// The lines an entity writes after its attribute and "z" lines: what its record gives and
// nothing else (no attribute in force, no line before it), in this writer's encoding, so that
// they may be written by another writer than the one that writes the lines around them.
void TJGdata::S_EntOwn(const TJGdata& store, const TJwwEntNo& e) {
    const int i = e.no;
    switch (e.yn) {
    case KindLine: { const auto& r = store.EntLine[i]; S_Line(r.x1, r.y1, r.x2, r.y2); break; }
    case KindCircle: { const auto& r = store.EntCirc[i]; S_Circle(r.cx, r.cy, r.cr); break; }
    case KindArc: { const auto& r = store.EntArc[i]; S_Arc(r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka); break; }
    case KindText: { const auto& r = store.EntText[i]; S_Text(r.no, r.x1, r.y1, r.x2, r.y2, r.st); break; }
    case KindPoint: { const auto& r = store.EntPnt[i]; S_Ten(r.px, r.py); break; }
    case KindMark: { const auto& r = store.EntMark[i]; S_Mark(r.px, r.py, r.bai, r.ang, r.cod); break; }
    case KindDim: {
        const auto& r = store.EntDim[i];
        S_Dim(r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2, r.txt.x1, r.txt.y1, r.txt.x2, r.txt.y2, r.txt.st);
        break;
    }
    case KindSolid2: { const auto& r = store.EntSld2[i]; S_Solid2(r.x1, r.y1, r.x2, r.y2); break; }
    case KindSolid3: { const auto& r = store.EntSld3[i]; S_Solid3(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3); break; }
    case KindSolid4: {
        const auto& r = store.EntSld4[i];
        S_Solid4(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4);
        break;
    }
    case KindSolidC: { const auto& r = store.EntSldC[i]; S_SolidC(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl); break; }
    case KindSolidE: { const auto& r = store.EntSldE[i]; S_SolidD(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl); break; }
    case KindSolidO: { const auto& r = store.EntSldO[i]; S_SolidO(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri); break; }
    case KindSolidG: { const auto& r = store.EntSldG[i]; S_SolidG(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri); break; }
    default: break;   // block references have none
    }
}

// Own lines rendered ahead. Formatting the numbers of the entities' own lines is a large share of the
// re-emission's work, and it needs nothing of the writer's state: for a large drawing a helper
// thread formats them batch by batch along the emission order, into a ring of batches, while
// the calling thread writes the attribute lines and copies the formatted lines behind them.
// The calling thread writes every batch the helper has not finished when it comes to it the
// plain way (S_EntOwn into its own buffer), so it never waits for the helper.
class TRenderAhead {
public:
    TRenderAhead(const TJGdata& store, const std::vector<int>& order)
        : store_(store), order_(order), batches_((order.size() + kBatch - 1) / kBatch),
          state_(std::make_unique<std::atomic<int>[]>(batches_)) {
        // The lines go into the buffer's encoding: MojiCode's, unless lines are already there.
        writer_.MojiCode = store.t_MemN > 0 ? store.t_Mem.Utf8() : store.MojiCode;
        for (size_t b = 0; b < batches_; ++b) state_[b].store(kFree, std::memory_order_relaxed);
    }
    TRenderAhead(const TRenderAhead&) = delete;
    TRenderAhead& operator=(const TRenderAhead&) = delete;
    ~TRenderAhead() {
        {
            const std::lock_guard lock(m_);
            stop_ = true;
        }
        cv_.notify_all();
        thread_.Join();
    }

    bool Start() { return thread_.Start([this] { Run(); }); }

    // Entry k of the order (k never going back) is the one written next.
    void At(size_t k) {
        const size_t b = k / kBatch;
        if (b != current_ || !entered_) Enter(b);
        entry_ = k % kBatch;
    }

    // Appends the own lines of the entry written now, when they were rendered ahead; false
    // when the caller is to write them itself.
    bool Take(TOutBuffer& out) const {
        if (!rendered_) return false;
        const TSlot& slot = slots_[current_ % kSlots];
        for (int i = slot.first[entry_]; i < slot.first[entry_ + 1]; ++i) out.AppendLine(slot.lines.LineBytes(i));
        return true;
    }

private:
    static constexpr size_t kBatch = 1024, kSlots = 8;
    enum : int { kFree, kRendering, kRendered, kFailed, kCaller };

    struct TSlot {
        TOutBuffer lines;
        int first[kBatch + 1]{};   // the entry's first line in lines; behind the last, the end
    };

    // The caller never waits for the helper: a batch not rendered yet, even one half rendered,
    // it writes itself, and the helper's work on it is lost.
    void Enter(size_t b) {
        {
            const std::lock_guard lock(m_);
            consumed_ = b;   // the slots of the batches before b may be filled again
        }
        cv_.notify_all();
        current_ = b;
        entered_ = true;
        int seen = kFree;
        rendered_ = !state_[b].compare_exchange_strong(seen, kCaller) && seen == kRendered;
    }

    void Run() {
        for (size_t b = 0; b < batches_; ++b) {
            {
                std::unique_lock lock(m_);
                cv_.wait(lock, [&] { return stop_ || b < consumed_ + kSlots; });
                if (stop_) return;
                b = std::max(b, consumed_);   // the caller has passed the batches before
            }
            int expected = kFree;
            if (!state_[b].compare_exchange_strong(expected, kRendering)) continue;   // taken by the caller
            bool ok = true;
            try {
                Render(b);
            } catch (const std::bad_alloc&) {
                ok = false;   // the caller writes this batch and the rest itself
            }
            state_[b].store(ok ? kRendered : kFailed);
            if (!ok) return;
        }
    }

    void Render(size_t b) {
        TSlot& slot = slots_[b % kSlots];
        std::swap(writer_.t_Mem, slot.lines);
        writer_.t_Mem.Clear();
        const size_t from = b * kBatch, to = std::min(order_.size(), from + kBatch);
        for (size_t k = from; k < to; ++k) {
            slot.first[k - from] = writer_.t_MemN;
            writer_.S_EntOwn(store_, store_.EntNo[order_[k]]);
        }
        slot.first[to - from] = writer_.t_MemN;
        std::swap(writer_.t_Mem, slot.lines);
    }

    const TJGdata& store_;
    const std::vector<int>& order_;
    const size_t batches_;
    std::unique_ptr<std::atomic<int>[]> state_;
    TSlot slots_[kSlots];
    TJGdata writer_;                 // the helper's writer: its buffer is the slot's in turn

    // The calling thread's place.
    size_t current_ = 0, entry_ = 0;
    bool entered_ = false, rendered_ = false;

    std::mutex m_;
    std::condition_variable cv_;
    size_t consumed_ = 0;            // the batch the caller is in; m_ guards it
    bool stop_ = false;
    THelperThread thread_;
};

int g_RenderAheadFrom = 20000;

void TJGdata::S_EntOwnLines(const TJwwEntNo& e) {
    if (ahead_ && ahead_->Take(t_Mem)) return;
    S_EntOwn(*this, e);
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
// order. The order is settled first: every other entity in file order, then the curves' lines
// grouped, so that each curve line is touched once instead of the drawing being scanned once
// per curve number, and so that a large drawing's own lines can be rendered ahead along it.
void TJGdata::S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
    if (Zusun) SendMem(u"bz");
    std::vector<int> order;                        // positions in EntNo, in the order written
    TCurveLines curveLines;                        // (curve number, position), by position
    order.reserve(static_cast<size_t>(EntN));
    for (int i = 0; i < EntN; ++i) {
        const TJwwEntNo& e = EntNo[i];
        if (const int c = e.yn == KindLine ? EntLine[e.no].CrvNo : 0; c > 0)
            curveLines.emplace_back(c, i);         // a curve's line waits for the second pass
        else
            order.push_back(i);
    }
    const size_t firstPass = order.size();
    GroupByCurve(curveLines);
    for (const auto& cl : curveLines) order.push_back(cl.second);

    std::unique_ptr<TRenderAhead> ahead;
    if (EntN >= g_RenderAheadFrom) {
        ahead = std::make_unique<TRenderAhead>(*this, order);
        if (!ahead->Start()) ahead.reset();        // no helper thread: the plain way
    }
    struct TAheadInUse {                           // ahead_ is cleared on every way out
        TJGdata& jg;
        ~TAheadInUse() { jg.ahead_ = nullptr; }
    } inUse{*this};
    ahead_ = ahead.get();

    // First pass. The abort question comes every 100 positions of the file, curve lines included.
    bool aborted = false;
    int asked = 0;                                 // positions the question has been asked for
    const auto askUpTo = [&](int pos) {
        for (; asked <= pos && asked < EntN && !aborted; asked += 100) aborted = Aborted(abort);
    };
    for (size_t k = 0; k < firstPass; ++k) {
        const int pos = order[k];
        askUpTo(pos);
        if (aborted) break;
        if (ahead_) ahead_->At(k);
        const TJwwEntNo& e = EntNo[pos];
        if (e.yn != KindLine) {
            S_EntOne(e, a1, a2, a3, a4, a5, a6, a7, a8);
        } else {
            int crv = 0;                           // an ordinary line never opens a curve
            S_EntLineCrv(e.no, pos, crv, a1, a2, a3, a4, a5);
        }
        t_Mem.Settle();
    }
    askUpTo(EntN - 1);

    // Curve by curve, its lines between "pl" and "#"; the abort question before each curve.
    int crv = 0;
    const size_t n = curveLines.size();
    for (size_t k = 0; k < n && !aborted; ++k) {
        const bool first = k == 0 || curveLines[k].first != curveLines[k - 1].first;
        if (first && Aborted(abort)) {
            aborted = true;
            break;
        }
        const bool last = k + 1 == n || curveLines[k + 1].first != curveLines[k].first;
        const int pos = last ? EntN + 1 : curveLines[k + 1].second - 1;
        if (ahead_) ahead_->At(firstPass + k);
        S_EntLineCrv(EntNo[curveLines[k].second].no, pos, crv, a1, a2, a3, a4, a5);
        t_Mem.Settle();
    }

    if (aborted) StopJwwGaibu();
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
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
