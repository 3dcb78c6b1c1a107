// The keyword rules of the transfer-file reader: what each line does to the store, row by row,
// from the tokens of the line (ReadTokens.h). Lines are split in Reader.cpp; the rules see
// every line once, in file order.
#include "transfer/JwwGaibu.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "transfer/EntKinds.h"
#include "transfer/ReadTokens.h"
#include "transfer/TextKeywords.h"

namespace {

// Exact, case-sensitive keyword tests against ASCII keywords.
template <typename CharT>
bool Is(std::basic_string_view<CharT> s, std::string_view kw) {
    if (s.size() != kw.size()) return false;
    for (size_t i = 0; i < kw.size(); ++i)
        if (s[i] != static_cast<CharT>(kw[i])) return false;
    return true;
}

template <typename CharT>
bool Begins(std::basic_string_view<CharT> s, std::string_view kw) {
    return s.size() >= kw.size() && Is(s.substr(0, kw.size()), kw);
}

// Position of the first occurrence of kw in s at or after from; npos when there is none.
template <typename CharT>
size_t Find(std::basic_string_view<CharT> s, std::string_view kw, size_t from = 0) {
    if (kw.empty() || s.size() < kw.size()) return std::string_view::npos;
    for (size_t i = from; i + kw.size() <= s.size(); ++i)
        if (s[i] == static_cast<CharT>(kw[0]) && Is(s.substr(i, kw.size()), kw)) return i;
    return std::string_view::npos;
}

// Raw lines hold ASCII bytes only, so widening each byte is their decoding.
UnicodeString ToStr(std::string_view v) { return UnicodeString(v.begin(), v.end()); }
UnicodeString ToStr(std::u16string_view v) { return UnicodeString(v); }

template <typename CharT>
int HexDigit(CharT c) {
    if (c >= CharT('0') && c <= CharT('9')) return c - CharT('0');
    if (c >= CharT('A') && c <= CharT('F')) return c - CharT('A') + 10;
    if (c >= CharT('a') && c <= CharT('f')) return c - CharT('a') + 10;
    return 0;
}

// The one character behind a two-letter keyword ("lg", "ly", "cc"), or 0 when there is none.
template <typename CharT>
CharT CharBehind(std::basic_string_view<CharT> t0) {
    return t0.size() > 2 ? t0[2] : CharT(0);
}

template <typename V> int Int(V v) { return StrToIntDef0(v); }

// Two points are one when both coordinates differ by at most 1e-12: the reader's test of a solid's
// corners as read, which decides the kind it is stored as. The writer's Coincide (Writer.cpp) is
// alike on purpose but not the same: it compares the values as they will be written, with the
// writer's tolerance, so that nothing degenerate reaches the file.
struct TPt {
    double x, y;
};
bool Same(TPt a, TPt b) {
    auto close = [](double p, double q) { return p - q <= 1e-12 && q - p <= 1e-12; };
    return close(a.x, b.x) && close(a.y, b.y);
}

// Appends a new entity of kind yn: order entry, zero-filled record, working attributes.
template <typename T>
T& NewEnt(TJGdata& d, TEntKind yn, int& count, TGrowList<T>& list) {
    d.SetEntNo(yn, count);
    T& e = list.Append(count);
    d.SetEntAttr(e.att);
    return e;
}


template <typename CharT>
int TextKeyNo(std::basic_string_view<CharT> t0) {
    if (t0.size() != 2 || t0[0] != CharT('c')) return -1;
    for (int k = 0; k < 10; ++k)
        if (Is(t0, TextKeywords[k])) return k;
    return -1;
}

// "lgn"/"lyn" names: the tail, then every further token with one blank before it.
template <typename TTok>
UnicodeString JoinName(const TTok& t, typename TTok::View tail) {
    UnicodeString s = ToStr(tail);
    for (int k = 1; k < t.n; ++k) {
        s += u' ';
        s += ToStr(t[k]);
    }
    return s;
}

// Rows 2-13: drawing settings and names. True when a row took the line.
template <typename TTok>
bool ReadHeaderRow(TJGdata& d, const TTok& t) {
    const auto t0 = t[0];
    const int n = t.n;
    if (t0.size() < 2) return false;
    if (Is(t0, "hk") && n >= 2) {                     // "hk <axis angle>"
        d.Jikukaku = t.Num(1);
    } else if (Is(t0, "hs") && n >= 17) {             // "hs <scale of group 0> ... <group F>"
        for (int g = 0; g < 16; ++g) d.LGrpScale[g] = t.Num(g + 1);
    } else if (Is(t0, "hzs") && n >= 3) {             // "hzs <width> <height>"
        d.ZumenXsize = t.Num(1);
        d.ZumenYsize = t.Num(2);
    } else if (Is(t0, "hcw") && n >= 11) {            // "hcw <width of type 1> ... <type 10>"
        for (int k = 1; k <= 10; ++k) d.Mojisyu[k].mw = t.Num(k);
    } else if (Is(t0, "hch") && n >= 11) {            // heights
        for (int k = 1; k <= 10; ++k) d.Mojisyu[k].mh = t.Num(k);
    } else if (Is(t0, "hcd") && n >= 11) {            // spacings
        for (int k = 1; k <= 10; ++k) d.Mojisyu[k].md = t.Num(k);
    } else if (Is(t0, "hcc") && n >= 11) {            // colours
        for (int k = 1; k <= 10; ++k) d.Mojisyu[k].mc = Int(t[k]);
    } else if (Is(t0, "bz")) {
        d.Zusun = true;
    } else if (Is(t0, "hn") && n >= 5) {              // "hn <x1> <y1> <x2> <y2>"
        d.AreaX1 = t.Num(1);
        d.AreaY1 = t.Num(2);
        d.AreaX2 = t.Num(3);
        d.AreaY2 = t.Num(4);
    } else if (Is(t0, "hrgb") && n >= 9) {            // "hrgb <value> ...": at most the 356 entries
        const int count = std::min(n - 1, 356);
        for (int k = 0; k < count; ++k) d.RGB[k] = Int(t[k + 1]);
    } else if (Begins(t0, "lgn")) {                   // "lgn<name>"
        d.LGrpName[d.w_LGrp] = JoinName(t, t0.substr(3));
    } else if (Begins(t0, "lyn")) {                   // "lyn<name>"
        d.LayName[d.w_LGrp * 16 + d.w_Lay] = JoinName(t, t0.substr(3));
    } else {
        return false;
    }
    return true;
}

// "cn<type>", "cn0 <w> <h> <d> <colour>": text type, and the free size with type 0.
template <typename TTok>
void ReadTextType(TJGdata& d, const TTok& t) {
    const int m = Int(t[0].substr(2));
    const bool freeSize = m == 0 && t.n >= 5;
    const double mw = freeSize ? t.Num(1) : 0.0;
    const double mh = freeSize ? t.Num(2) : 0.0;
    const double md = freeSize ? t.Num(3) : 0.0;
    const int mc = freeSize ? Int(t[4]) : 0;
    if (d.w_FlgMjs) {
        d.CurMjs = m;
        if (freeSize) {
            d.CurMjsW = mw;
            d.CurMjsH = mh;
            d.CurMjsD = md;
            d.CurMjsC = mc;
        }
        d.w_FlgMjs = false;
    }
    d.w_Mjs = m;
    if (freeSize) {
        d.w_MjsW = mw;
        d.w_MjsH = mh;
        d.w_MjsD = md;
        d.w_MjsC = mc;
    }
}

// Rows 14-23: attribute lines. The first line of each attribute also sets the current setting.
// Every row but the "z" bits ends an open curve. True when a row took the line.
template <typename TTok>
bool ReadAttributeRow(TJGdata& d, const TTok& t) {
    const auto t0 = t[0];
    const int n = t.n;
    if (t0.size() < 2) return false;
    if (t0[0] == 'z' && t0.size() == 2 && t0[1] >= '1' && t0[1] <= '5') {   // "z1" ... "z5"
        d.w_Attr |= 1 << (t0[1] - '1');
        return true;
    }
    if (Begins(t0, "lg")) {                           // "lg<hex group> [<state>]"
        const int g = HexDigit(CharBehind(t0));
        if (d.w_FlgLGrp) {
            d.CurLGrp = g;
            d.w_FlgLGrp = false;
        }
        d.w_LGrp = g;
        if (n >= 2) {
            d.LGrpStat[g] = Int(t[1]);
            d.LGrpStatRead.set(g);
        }
    } else if (Begins(t0, "ly")) {                    // "ly<hex layer> [<state>]"
        const int l = HexDigit(CharBehind(t0));
        if (d.w_FlgLay) {
            d.CurLay = l;
            d.w_FlgLay = false;
        }
        d.w_Lay = l;
        if (n >= 2) {
            d.LayStat[d.w_LGrp * 16 + l] = Int(t[1]);
            d.LayStatRead.set(d.w_LGrp * 16 + l);
        }
    } else if (Begins(t0, "lc")) {                    // "lc<colour>", "lc10 <arbitrary colour>"
        const int c = Int(t0.substr(2));
        if (d.w_FlgCol) {
            d.CurCol = c;
            d.w_FlgCol = false;
        }
        d.w_Col = c;
        if (c == 10 && n >= 2) d.w_SlCol = Int(t[1]);
    } else if (Begins(t0, "lt")) {                    // "lt<line type>"
        const int c = Int(t0.substr(2));
        if (d.w_FlgLtp) {
            d.CurLtp = c;
            d.w_FlgLtp = false;
        }
        d.w_Ltp = c;
    } else if (Begins(t0, "lw")) {                    // "lw<width>"
        const int c = Int(t0.substr(2));
        if (d.w_FlgWid) {
            d.CurWid = c;
            d.w_FlgWid = false;
        }
        d.w_Wid = c;
        d.WidF = true;
    } else if (Begins(t0, "cn$")) {                   // cn"$<font name>
        UnicodeString f = ToStr(t0.substr(3));
        if (d.CurFont.empty()) d.CurFont = f;
        d.w_Font = std::move(f);
    } else if (Begins(t0, "cn")) {                    // "cn<type>", "cn0 <w> <h> <d> <colour>"
        ReadTextType(d, t);
    } else if (Begins(t0, "cc")) {                    // "cc<base point 0-8>"
        const auto c = CharBehind(t0);
        d.w_Mbs = (c >= '0' && c <= '8') ? c - '0' : 0;
    } else if (Begins(t0, "pn")) {                    // "pn<point colour>"
        d.w_PtCol = Int(t0.substr(2));
    } else {
        return false;
    }
    d.w_CrvFl = false;
    return true;
}

// Rows 27-28: "hp<no>[-|ln|ci|ch] <x> <y>" indicated point; "hhp<no>[ln|ci|ch]" the indicated
// point of the next entity. True when a row took the line.
template <typename TTok>
bool ReadPointRow(TJGdata& d, const TTok& t) {
    const auto t0 = t[0];
    if (Begins(t0, "hp") && t.n >= 3) {
        auto num = t0.substr(2);
        int sta = 0;
        const std::string_view markers[4] = {"-", "ln", "ci", "ch"};
        for (int m = 0; m < 4; ++m) {                 // each marker found overrides the earlier
            const size_t pos = Find(t0, markers[m], 2);
            if (pos != std::string_view::npos) {
                sta = m + 1;
                num = t0.substr(2, pos - 2);
            }
        }
        const int k = Int(num);
        if (k >= 1 && k <= 99) {
            d.IPoints[k] = TJwwIndPoint{true, t.Num(1), t.Num(2), sta};
            ++d.IPointN;
        }
        return true;
    }
    if (Begins(t0, "hhp")) {
        auto num = t0.substr(3);
        for (const std::string_view m : {"ln", "ci", "ch"}) {
            const size_t pos = Find(t0, m, 3);
            if (pos != std::string_view::npos) num = t0.substr(3, pos - 3);
        }
        d.w_IPNo = Int(num);
        return true;
    }
    return false;
}

// Text fields shared by texts and dimension texts; att.Col becomes the text type's colour.
template <typename TTok>
void FillText(const TJGdata& d, TJwwEntText& e, int no, const TTok& t) {
    d.SetTextType(e, no);
    e.x1 = t.Num(1);
    e.y1 = t.Num(2);
    e.x2 = t.Num(3);
    e.y2 = t.Num(4);
    e.fo = d.w_Font;
    e.st = ToStr(t[5]);
}

// Rows 35-37: "sl" with two, three or four points; repeated points reduce the solid.
template <typename TTok>
void ReadSolid(TJGdata& d, const TTok& t) {
    const int n = t.n;
    const TPt p1{t.Num(1), t.Num(2)}, p2{t.Num(3), t.Num(4)};
    const TPt p3{t.Num(5), t.Num(6)}, p4{t.Num(7), t.Num(8)};
    auto solid2 = [&d](TPt a, TPt b) {
        SetSolid(NewEnt(d, KindSolid2, d.EntSld2N, d.EntSld2), d.w_SlCol, a.x, a.y, b.x, b.y);
    };
    auto solid3 = [&d](TPt a, TPt b, TPt c) {
        SetSolid(NewEnt(d, KindSolid3, d.EntSld3N, d.EntSld3), d.w_SlCol, a.x, a.y, b.x, b.y, c.x, c.y);
    };
    auto solid4 = [&d](TPt a, TPt b, TPt c, TPt e4) {
        SetSolid(NewEnt(d, KindSolid4, d.EntSld4N, d.EntSld4), d.w_SlCol, a.x, a.y, b.x, b.y, c.x, c.y,
                 e4.x, e4.y);
    };
    if (n == 5) {
        solid2(p1, p2);
    } else if (n == 7) {
        if (Same(p1, p2)) solid2(p1, p3);
        else if (Same(p2, p3)) solid2(p1, p2);
        else solid3(p1, p2, p3);
    } else {
        if (Same(p1, p2) && Same(p1, p3)) solid2(p1, p4);
        else if (Same(p2, p3) && Same(p2, p4)) solid2(p1, p2);
        else if (Same(p1, p2) && Same(p3, p4)) solid2(p1, p3);
        else if (Same(p4, p1) || Same(p4, p2) || Same(p4, p3)) solid3(p1, p2, p3);
        else if (Same(p3, p1) || Same(p3, p2)) solid3(p1, p2, p4);
        else if (Same(p2, p1)) solid3(p1, p3, p4);
        else solid4(p1, p2, p3, p4);
    }
}

// Rows 38-41: "sc|se <cx> <cy> <r> <he> <ka> <sa> <da> <fl>", "so|sg ... <ri>".
template <typename TRec, typename TTok>
TRec& ReadCircularSolid(TJGdata& d, TEntKind yn, int& count, TGrowList<TRec>& list, const TTok& t) {
    TRec& e = NewEnt(d, yn, count, list);
    e.Color = d.w_SlCol;
    e.cx = t.Num(1);
    e.cy = t.Num(2);
    e.cr = t.Num(3);
    e.he = t.Num(4);
    e.ka = t.Num(5);
    e.sa = t.Num(6);
    e.da = t.Num(7);
    return e;
}

}  // namespace

void TJGdata::ReleaseSunLine() {
    if (!sunLineWaiting_) return;
    sunLineWaiting_ = false;
    SetEntNo(KindLine, EntLineN);
    TJwwEntLine& e = EntLine.Append(EntLineN);
    e = EntSunLine;
    e.CrvNo = 0;
}

template <typename TTok>
void TJGdata::ParseTokens(const TTok& t) {
    const typename TTok::View t0 = t[0];
    const int n = t.n;
    if (n == 1 && t0.empty()) return;

    // Row 1: "file=<drawing file name>". An equals sign always ends the splitting, so only
    // such a line can hold one.
    if (t.rest && Find(t0, "file=") != std::string_view::npos) {
        ZumenFile = ToStr(t0.substr(5));
        return;
    }
    // Every keyword begins with a letter or '#', so a coordinate line skips straight to row 42.
    const auto c0 = t0.empty() ? 0 : t0[0];
    if (IsKeywordStart(c0)) {
        // Each group of rows is tried only for the letters its keywords begin with, in the
        // same order as ever.
        const bool h = c0 == 'h', l = c0 == 'l', c = c0 == 'c', p = c0 == 'p';
        if ((h || l || c0 == 'b') && ReadHeaderRow(*this, t)) return;
        if ((l || c || p || c0 == 'z') && ReadAttributeRow(*this, t)) return;
        if ((p || c0 == 'm' || c0 == '#') && ReadBracketRow(t0)) return;
        if (h && ReadPointRow(*this, t)) return;
        if ((c || p || c0 == 'B' || c0 == 's') && ReadEntityRow(t)) {
            // A stored entity uses up the one-shot attributes and ends a curve or a dimension.
            w_Attr = 0;
            w_IPNo = 0;
            w_CrvFl = false;
            w_DimFl = false;
            return;
        }
    }
    if (n == 4) ReadBareLine(t);
}

// Rows 24-26: "pl" opens a curve, "msg" a dimension, "#" closes both.
template <typename TView>
bool TJGdata::ReadBracketRow(TView t0) {
    if (Is(t0, "pl")) {
        ReleaseSunLine();
        ++w_CrvNo;
        w_CrvFl = true;
        w_DimFl = false;
    } else if (Is(t0, "msg")) {
        w_DimFl = true;
        w_CrvFl = false;
    } else if (Is(t0, "#")) {
        ReleaseSunLine();
        w_CrvFl = false;
        w_DimFl = false;
    } else {
        return false;
    }
    return true;
}

// Rows 29-41: one entity. A line still held for a dimension is stored first, unless a "cs"
// text makes the dimension that takes it. True when an entity was stored.
template <typename TTok>
bool TJGdata::ReadEntityRow(const TTok& t) {
    const typename TTok::View t0 = t[0];
    const int n = t.n;
    if (t0.size() != 2) return false;
    const int textNo = TextKeyNo(t0);
    if (textNo == 2 && n >= 6 && w_DimFl) {           // "cs <x1> <y1> <x2> <y2> "<text>" in "msg"
        sunLineWaiting_ = false;
        TJwwEntDim& d = NewEnt(*this, KindDim, EntDimN, EntDim);
        d.lin = EntSunLine;                           // the held line, or the last one held
        d.lin.CrvNo = 0;
        SetEntAttr(d.txt.att);
        FillText(*this, d.txt, 2, t);
        return true;
    }
    const bool circle = Is(t0, "ci") && (n == 4 || n >= 8);
    const bool text = textNo >= 0 && n >= 6;
    const bool point = Is(t0, "pt") && (n == 3 || n >= 6);
    const bool block = Is(t0, "BL") && n >= 4;
    const bool solid = Is(t0, "sl") && (n == 5 || n == 7 || n >= 9);
    const bool sc = Is(t0, "sc"), se = Is(t0, "se"), so = Is(t0, "so"), sg = Is(t0, "sg");
    const bool round = (sc || se || so || sg) && n >= 9;
    if (!(circle || text || point || block || solid || round)) return false;

    ReleaseSunLine();
    if (circle && n == 4) {                           // "ci <cx> <cy> <r>"
        TJwwEntCircle& e = NewEnt(*this, KindCircle, EntCircN, EntCirc);
        e.cx = t.Num(1);
        e.cy = t.Num(2);
        e.cr = t.Num(3);
    } else if (circle) {                              // "ci <cx> <cy> <r> <sa> <ea> <he> <ka>"
        TJwwEntArc& e = NewEnt(*this, KindArc, EntArcN, EntArc);
        e.cx = t.Num(1);
        e.cy = t.Num(2);
        e.cr = t.Num(3);
        e.sa = t.Num(4);
        e.ea = t.Num(5);
        e.he = t.Num(6);
        e.ka = t.Num(7);
    } else if (text) {                                // "ch <x1> <y1> <x2> <y2> "<text>"
        FillText(*this, NewEnt(*this, KindText, EntTextN, EntText), textNo, t);
    } else if (point && n == 3) {                     // "pt <x> <y>"
        TJwwEntPnt& e = NewEnt(*this, KindPoint, EntPntN, EntPnt);
        e.px = t.Num(1);
        e.py = t.Num(2);
        e.att.Col = w_PtCol;
    } else if (point) {                               // "pt <x> <y> <size> <angle> <code>"
        TJwwEntMark& e = NewEnt(*this, KindMark, EntMarkN, EntMark);
        e.px = t.Num(1);
        e.py = t.Num(2);
        e.att.Col = w_PtCol;
        e.bai = t.Num(3);
        e.ang = t.Num(4);
        e.cod = Int(t[5]);
    } else if (block) {                               // "BL <x> <y> <name>"
        TJwwEntBlk& e = NewEnt(*this, KindBlock, EntBlkN, EntBlk);
        e.px = t.Num(1);
        e.py = t.Num(2);
        e.nam = ToStr(t[3]);
    } else if (solid) {
        ReadSolid(*this, t);
    } else if (sc || se) {
        (sc ? ReadCircularSolid(*this, KindSolidC, EntSldCN, EntSldC, t)
            : ReadCircularSolid(*this, KindSolidE, EntSldEN, EntSldE, t)).fl = Int(t[8]);
    } else {
        (so ? ReadCircularSolid(*this, KindSolidO, EntSldON, EntSldO, t)
            : ReadCircularSolid(*this, KindSolidG, EntSldGN, EntSldG, t)).ri = t.Num(8);
    }
    return true;
}

// Row 42: "<x1> <y1> <x2> <y2>" a line, or inside "msg" the line part of the dimension. A line
// already held is stored as an ordinary line first, so a second line never replaces it unseen.
template <typename TTok>
void TJGdata::ReadBareLine(const TTok& t) {
    if (w_DimFl) {
        ReleaseSunLine();
        SetEntAttr(EntSunLine.att);
        EntSunLine.CrvNo = 0;
        EntSunLine.x1 = t.Num(0);
        EntSunLine.y1 = t.Num(1);
        EntSunLine.x2 = t.Num(2);
        EntSunLine.y2 = t.Num(3);
        sunLineWaiting_ = true;
    } else {
        TJwwEntLine& e = NewEnt(*this, KindLine, EntLineN, EntLine);
        e.CrvNo = w_CrvFl ? w_CrvNo : 0;
        e.x1 = t.Num(0);
        e.y1 = t.Num(1);
        e.x2 = t.Num(2);
        e.y2 = t.Num(3);
    }
    // An open curve or dimension stays open for the next line.
    w_Attr = 0;
    w_IPNo = 0;
}

// The rules read two kinds of token table: split from an 8-bit file's bytes, and from decoded
// text.
template void TJGdata::ParseTokens(const TTokens<char>&);
template void TJGdata::ParseTokens(const TTokens<char16_t>&);
