// Re-emission: every stored entity but block references written back through the command
// writer, each after the attribute lines in which it differs from the entity before it.
#include "JwwGaibu.h"

#include <algorithm>
#include <exception>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

// Room for the lines of n entities, so that the buffer of a large drawing is never copied while
// it grows: a drawing takes about 70 bytes and 2.5 lines per entity, attribute lines included;
// the room is generous, since what is reserved but never written costs no memory.
constexpr size_t kRoomPerEntity = 96;
void Reserve(TJGdata& jg, int n) {
    jg.t_Mem.Reserve(static_cast<size_t>(n) * kRoomPerEntity + 64, static_cast<size_t>(n) * 3 + 8);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Emitters, one per kind

void TJGdata::S_EntLine(int index, int lgrp, int lay, int col, int ltp, int wid) {
    const TJwwEntLine& r = src_->EntLine[index];
    LineAttrs(*this, lgrp, lay, col, ltp, wid, r.att);
    WithBits(*this, r.att.Attr, [&] { S_Line(r.x1, r.y1, r.x2, r.y2); });
}

// A line that may belong to a curve: "pl" opens the curve's block before its first line and
// "#" closes it after the last, found by looking at the entry behind pos.
bool TJGdata::S_EntLineCrv(int index, int pos, int& crv, int lgrp, int lay, int col, int ltp, int wid) {
    const TJwwEntLine& r = src_->EntLine[index];
    LineAttrs(*this, lgrp, lay, col, ltp, wid, r.att);
    if (r.CrvNo > 0 && r.CrvNo != crv) {
        S_PLineStart();
        crv = r.CrvNo;
    }
    WithBits(*this, r.att.Attr, [&] { S_Line(r.x1, r.y1, r.x2, r.y2); });
    const TJGdata& d = *src_;
    const bool continues = pos >= -1 && pos + 1 <= d.EntN - 1 && d.EntNo[pos + 1].yn == 1 && crv > 0 &&
                           d.EntLine[d.EntNo[pos + 1].no].CrvNo == crv;
    if (!continues) {
        if (crv > 0) S_PLineEnd();
        crv = 0;
    }
    return continues;
}

void TJGdata::S_EntCirc(int index, int lgrp, int lay, int col, int ltp, int wid) {
    const TJwwEntCircle& r = src_->EntCirc[index];
    LineAttrs(*this, lgrp, lay, col, ltp, wid, r.att);
    WithBits(*this, r.att.Attr, [&] { S_Circle(r.cx, r.cy, r.cr); });
}

void TJGdata::S_EntArc(int index, int lgrp, int lay, int col, int ltp, int wid) {
    const TJwwEntArc& r = src_->EntArc[index];
    LineAttrs(*this, lgrp, lay, col, ltp, wid, r.att);
    WithBits(*this, r.att.Attr, [&] { S_Arc(r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka); });
}

// A text writes no "lc", "lt" or "lw": its colour is in its text type.
void TJGdata::S_EntText(int index, int lgrp, int lay, int tcol, int mbs) {
    const TJwwEntText& r = src_->EntText[index];
    Layer(*this, lgrp, lay, r.att);
    TextType(*this, r, tcol);
    S_Mbs(ValueOr(mbs, r.cc));
    S_Font(r.fo);
    WithBits(*this, r.att.Attr, [&] { S_Text(r.no, r.x1, r.y1, r.x2, r.y2, r.st); });
}

void TJGdata::S_EntPnt(int index, int lgrp, int lay, int col, int wid) {
    const TJwwEntPnt& r = src_->EntPnt[index];
    Layer(*this, lgrp, lay, r.att);
    S_PCol(ValueOr(col, r.att.Col), 0);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_Ten(r.px, r.py); });
}

void TJGdata::S_EntMark(int index, int lgrp, int lay, int col, int wid) {
    const TJwwEntMark& r = src_->EntMark[index];
    Layer(*this, lgrp, lay, r.att);
    S_PCol(ValueOr(col, r.att.Col), 0);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_Mark(r.px, r.py, r.bai, r.ang, r.cod); });
}

// Layer group, layer from the dimension; colour, line type, width from its line; text type,
// "cc" and font from its text. The reader gives bits that stand before "msg" to the line
// part, so both parts' bits are written.
void TJGdata::S_EntDim(int index, int lgrp, int lay, int col, int ltp, int wid, int tcol, int mbs) {
    const TJwwEntDim& r = src_->EntDim[index];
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
    const TJwwEntSld2& r = src_->EntSld2[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_Solid2(r.x1, r.y1, r.x2, r.y2); });
}

void TJGdata::S_EntSld3(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSld3& r = src_->EntSld3[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_Solid3(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3); });
}

void TJGdata::S_EntSld4(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSld4& r = src_->EntSld4[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_Solid4(r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4); });
}

void TJGdata::S_EntSldC(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSldC& r = src_->EntSldC[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_SolidC(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl); });
}

void TJGdata::S_EntSldE(int index, int lgrp, int lay, int col, int scol, int wid) {
    const TJwwEntSldC& r = src_->EntSldE[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    S_Wid(ValueOr(wid, r.att.Wid));
    WithBits(*this, r.att.Attr, [&] { S_SolidD(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.fl); });
}

void TJGdata::S_EntSldO(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSldD& r = src_->EntSldO[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_SolidO(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri); });
}

void TJGdata::S_EntSldG(int index, int lgrp, int lay, int col, int scol) {
    const TJwwEntSldD& r = src_->EntSldG[index];
    Layer(*this, lgrp, lay, r.att);
    SolidColour(*this, col, scol, r.att, r.Color);
    WithBits(*this, r.att.Attr, [&] { S_SolidG(r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri); });
}

// One EntNo entry through its kind's emitter; blocks and unknown kinds write nothing.
void TJGdata::S_EntOne(const TJwwEntNo& e, int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
    switch (e.yn) {
    case 1:  S_EntLine(e.no, a1, a2, a3, a4, a5); break;
    case 2:  S_EntCirc(e.no, a1, a2, a3, a4, a5); break;
    case 3:  S_EntArc(e.no, a1, a2, a3, a4, a5); break;
    case 4:  S_EntText(e.no, a1, a2, a6, a7); break;
    case 5:  S_EntPnt(e.no, a1, a2, a3, a5); break;
    case 6:  S_EntMark(e.no, a1, a2, a3, a5); break;
    case 7:  S_EntDim(e.no, a1, a2, a3, a4, a5, a6, a7); break;
    case 9:  S_EntSld2(e.no, a1, a2, a3, a8, a5); break;
    case 10: S_EntSld3(e.no, a1, a2, a3, a8); break;
    case 11: S_EntSld4(e.no, a1, a2, a3, a8); break;
    case 12: S_EntSldC(e.no, a1, a2, a3, a8); break;
    case 13: S_EntSldE(e.no, a1, a2, a3, a8, a5); break;
    case 14: S_EntSldO(e.no, a1, a2, a3, a8); break;
    case 15: S_EntSldG(e.no, a1, a2, a3, a8); break;
    default: break;   // 8: block references are never written back
    }
}

// ---------------------------------------------------------------------------------------------
// Whole drawing

// Every entity in file order. The abort question is asked every 100 entities; an abort
// empties the buffer. Layer group and layer end as the host had them.
void TJGdata::S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
    Reserve(*this, EntN);
    if (Zusun) SendMem(u"bz");
    for (int i = 0; i < EntN; ++i) {
        if (i % 100 == 0 && Aborted(abort)) {
            StopJwwGaibu();
            break;
        }
        S_EntOne(EntNo[i], a1, a2, a3, a4, a5, a6, a7, a8);
    }
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}

// As S_EntAll, but the lines of each curve are written together as "pl" ... "#" after all
// other entities, curve by curve in the order of their numbers, each curve's lines in file
// order. The curves' positions are gathered in the first pass, so the second pass touches
// each curve line once instead of scanning the drawing once per curve number.
void TJGdata::S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
    Reserve(*this, EntN);
    if (Zusun) SendMem(u"bz");
    const TOverrides o{a1, a2, a3, a4, a5, a6, a7, a8};
    TCurveLines curveLines;                        // (curve number, position), by position
    // Room for every line to be a curve's: what is never written costs no memory, and the list
    // is never copied while it grows.
    curveLines.reserve(static_cast<size_t>(std::max(0, EntLineN)));
    constexpr int Warm = 2000;
    bool aborted = !S_Pass(
        EntN, Warm, [&o](TJGdata& w, int i, TCurveLines& curves) { w.S_EntFirst(i, o, curves); },
        [](int i) { return i % 100 == 0; }, [this](int i) { return EntN - i + Warm; }, curveLines);

    if (!aborted && !curveLines.empty()) {
        // Group by curve number, keeping file order within a curve. Curves are mostly numbered
        // in file order, and then already grouped. Otherwise the numbers are normally 1 ...
        // number of curves, so counting is enough; sparse numbers get sorted.
        const size_t n = curveLines.size();
        const auto byCurve = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(curveLines.begin(), curveLines.end(), byCurve)) {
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

        // One step per curve: its lines between "pl" and "#", the abort question before each.
        std::vector<size_t> starts;
        for (size_t k = 0; k < n; ++k)
            if (k == 0 || curveLines[k].first != curveLines[k - 1].first) starts.push_back(k);
        starts.push_back(n);
        const auto curve = [&](TJGdata& w, int c, TCurveLines&) {
            const size_t end = starts[static_cast<size_t>(c) + 1];
            int crv = 0;
            for (size_t k = starts[static_cast<size_t>(c)]; k < end; ++k) {
                const int pos = k + 1 == end ? EntN + 1 : curveLines[k + 1].second - 1;
                w.S_EntLineCrv(EntNo[curveLines[k].second].no, pos, crv, a1, a2, a3, a4, a5);
            }
        };
        constexpr int WarmCurves = 16;
        const auto room = [&](int c) {                   // the curve lines from c - WarmCurves on
            return static_cast<int>(n - starts[static_cast<size_t>(std::max(0, c - WarmCurves))]);
        };
        TCurveLines none;
        aborted = !S_Pass(static_cast<int>(starts.size()) - 1, WarmCurves, curve, [](int) { return true; },
                          room, none);
    }

    if (aborted) StopJwwGaibu();
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
}

// One entity of the first pass: a line that belongs to a curve is only noted. An ordinary
// line never opens a curve, so no curve is open between two entities of this pass.
void TJGdata::S_EntFirst(int i, const TOverrides& o, TCurveLines& curves) {
    const TJwwEntNo& e = src_->EntNo[i];
    if (e.yn != 1) {
        S_EntOne(e, o.a1, o.a2, o.a3, o.a4, o.a5, o.a6, o.a7, o.a8);
    } else if (const int c = src_->EntLine[e.no].CrvNo; c > 0) {
        curves.emplace_back(c, i);
    } else {
        int crv = 0;
        S_EntLineCrv(e.no, i, crv, o.a1, o.a2, o.a3, o.a4, o.a5);
    }
}

void TJGdata::CopyWriterContext(const TJGdata& from) {
    MojiCode = from.MojiCode;
    WidF = from.WidF;
    CurLGrp = from.CurLGrp;
    CurLay = from.CurLay;
    CurCol = from.CurCol;
    CurLtp = from.CurLtp;
    CurWid = from.CurWid;
    CurMjs = from.CurMjs;
    CurMjsW = from.CurMjsW;
    CurMjsH = from.CurMjsH;
    CurMjsD = from.CurMjsD;
    CurMjsC = from.CurMjsC;
    CurFont = from.CurFont;
}

int g_TwoWritersFrom = 100000;

namespace {

// The working attributes by which the writer decides what to write: two writers in equal
// states write the same lines for the same entities from then on.
struct TWriterState {
    bool flags[10];
    int lgrp, lay, col, ltp, wid, mjs, mjsC, mbs, ptCol, slCol;
    double mjsW, mjsH, mjsD;
    UnicodeString font;

    explicit TWriterState(const TJGdata& d)
        : flags{d.w_FlgLGrp, d.w_FlgLay, d.w_FlgCol, d.w_FlgLtp, d.w_FlgWid,
                d.w_FlgMjs, d.w_FlgMbs, d.w_FlgFont, d.w_FlgPCol, d.w_FlgSCol},
          lgrp(d.w_LGrp), lay(d.w_Lay), col(d.w_Col), ltp(d.w_Ltp), wid(d.w_Wid), mjs(d.w_Mjs),
          mjsC(d.w_MjsC), mbs(d.w_Mbs), ptCol(d.w_PtCol), slCol(d.w_SlCol), mjsW(d.w_MjsW),
          mjsH(d.w_MjsH), mjsD(d.w_MjsD), font(d.w_Font) {}
    bool operator==(const TWriterState&) const = default;

    // Puts this state into d's working attributes.
    void Into(TJGdata& d) const {
        d.w_FlgLGrp = flags[0], d.w_FlgLay = flags[1], d.w_FlgCol = flags[2], d.w_FlgLtp = flags[3];
        d.w_FlgWid = flags[4], d.w_FlgMjs = flags[5], d.w_FlgMbs = flags[6], d.w_FlgFont = flags[7];
        d.w_FlgPCol = flags[8], d.w_FlgSCol = flags[9];
        d.w_LGrp = lgrp, d.w_Lay = lay, d.w_Col = col, d.w_Ltp = ltp, d.w_Wid = wid, d.w_Mjs = mjs;
        d.w_MjsC = mjsC, d.w_Mbs = mbs, d.w_PtCol = ptCol, d.w_SlCol = slCol;
        d.w_MjsW = mjsW, d.w_MjsH = mjsH, d.w_MjsD = mjsD;
        d.w_Font = font;
    }
};

// Where the second writer stood before an entity: its state and its number of lines.
struct TMark {
    TWriterState state;
    int lines;
};

}  // namespace

// A pass on one writer, or for a large drawing on two threads. This writer takes the front
// part; a second writer on another thread takes the back part into its own buffer. It starts
// from this writer's state, warm steps before its part, so that its working attributes are
// likely those this writer will have there, and notes them before each of its first steps.
// Once this writer reaches the back part, it
// goes on step by step until its state equals the second writer's noted one; from there both
// write the same lines, so the second writer's lines are taken over. Without such a point
// within the noted steps, this writer does the rest itself. Either way the lines are exactly
// those of one writer alone. The abort question is asked by this writer only.
template <typename Step, typename Ask, typename Room>
bool TJGdata::S_Pass(int count, int warm, Step step, Ask ask, Room room, TCurveLines& curves) {
    const auto run = [&](int from, int to) {      // steps from ... to - 1 on this writer
        for (int k = from; k < to; ++k) {
            if (ask(k) && Aborted(abort)) return false;
            step(*this, k, curves);
        }
        return true;
    };
    if (count < 2 || src_->EntN < g_TwoWritersFrom || std::thread::hardware_concurrency() < 2)
        return run(0, count);

    constexpr int Marks = 8192;
    // Each writer takes half: both fill fresh memory (a large file is mapped, not read into a
    // buffer this writer could take over), and taking the second writer's lines over copies
    // nothing. Where this writer's buffer still holds the pages of a file read, the room its own
    // part will not fill goes back to the system first, so the second writer's buffer does not
    // come on top of it.
    const int split = count / 2;
    t_Mem.DiscardRoom(static_cast<size_t>(std::max(0, room(0) - room(split))) * kRoomPerEntity);
    TJGdata back;
    back.src_ = src_;
    back.CopyWriterContext(*this);
    TWriterState(*this).Into(back);                 // from where this writer stands now
    back.abort = nullptr;
    Reserve(back, room(split));
    TCurveLines backCurves;
    backCurves.reserve(static_cast<size_t>(count - split));
    std::vector<TMark> marks;
    marks.reserve(Marks);
    std::exception_ptr failure;
    const auto backPart = [&](const std::stop_token& stop) {
        try {
            TCurveLines warmCurves;
            for (int k = std::max(0, split - warm); k < split; ++k) step(back, k, warmCurves);
            back.t_Mem.Clear();
            for (int k = split; k < count; ++k) {
                if (k % 100 == 0 && stop.stop_requested()) return;
                if (k - split < Marks) marks.push_back({TWriterState(back), back.t_MemN});
                step(back, k, backCurves);
            }
        } catch (...) {
            failure = std::current_exception();
        }
    };
    // The second thread is stopped and joined on every way out, an exception included.
    std::jthread second;
    try {
        second = std::jthread(backPart);
    } catch (const std::system_error&) {
        return run(0, count);                        // no second thread to be had: one writer
    }

    if (!run(0, split)) return false;
    second.join();
    if (failure) std::rethrow_exception(failure);

    for (int k = split; k < count; ++k) {
        const size_t m = static_cast<size_t>(k - split);
        if (m < marks.size() && TWriterState(*this) == marks[m].state) {
            // Its lines from here on, and where it ended up.
            t_Mem.TakeLines(back.t_Mem, marks[m].lines);
            TWriterState(back).Into(*this);
            // Curve lines it noted (the first pass's steps are positions); those before k
            // this writer has noted itself.
            for (const auto& cl : backCurves)
                if (cl.second >= k) curves.push_back(cl);
            return true;
        }
        if (ask(k) && Aborted(abort)) return false;
        step(*this, k, curves);
    }
    return true;
}
