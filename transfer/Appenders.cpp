// Appenders: attribute setters and the A_ operations that add entities to the store by program,
// with their own tests against degenerate geometry and their own replacement values.
#include "transfer/JwwGaibu.h"

#include <cmath>
#include <limits>
#include <new>

#include "transfer/EntKinds.h"

namespace {

// The tolerance of every geometric test, held in extended precision. The long double nearest
// to 1e-10 lies just below the double nearest to 1e-10, so a double argument of exactly 1e-10
// is greater than the tolerance (a circle of that radius is kept).
static_assert(std::numeric_limits<long double>::digits > std::numeric_limits<double>::digits,
              "the tolerance needs a long double wider than double");
constexpr long double Eps = 1e-10L;

// Two points coincide when x and y each differ by strictly less than the tolerance.
bool Coincide(double x1, double y1, double x2, double y2) {
    return std::fabs(static_cast<long double>(x2) - x1) < Eps &&
           std::fabs(static_cast<long double>(y2) - y1) < Eps;
}

// A radius not above the tolerance, negative radii included.
bool TooSmall(double r) { return static_cast<long double>(r) <= Eps; }

// A flatness, size factor or direction component within the tolerance of zero.
bool IsNull(double v) { return std::fabs(static_cast<long double>(v)) <= Eps; }
bool IsNullDir(double x, double y) { return IsNull(x) && IsNull(y); }

// A text of nothing but blanks, ideographic spaces and control characters. Should memory run
// out, the text counts as blank, so that nothing is stored.
bool IsBlank(const UnicodeString& s) {
    try {
        return StrNoSpace(s).empty();
    } catch (const std::bad_alloc&) {
        return true;
    }
}

// The automatic text of a dimension: the length of its line rounded to ten decimals,
// trunc(L / eps + 0.5) * eps, worked in extended precision and then rounded to a double.
UnicodeString DimLengthText(double lx1, double ly1, double lx2, double ly2) {
    const long double len = PointDist(lx1, ly1, lx2, ly2);
    return FloatToStrS(static_cast<double>(std::trunc(len / Eps + 0.5L) * Eps));
}

// Stores one entity of the given kind: its EntNo entry, a zero-filled record at the end of
// the kind's list, the working attributes in its att, then its own fields through fill.
// Should memory run out on the way, the store is put back as it was and nothing escapes.
template <typename T, typename Fill>
void Store(TJGdata& jg, TEntKind kind, int& count, TGrowList<T>& list, Fill&& fill) {
    const int entN = jg.EntN;
    const int n = count;
    try {
        jg.SetEntNo(kind, n);
        T& e = list.Append(count);
        jg.SetEntAttr(e.att);
        fill(e);
    } catch (const std::bad_alloc&) {
        if (n < list.Length()) list[n] = T{};
        if (entN < jg.EntNo.Length()) jg.EntNo[entN] = TJwwEntNo{};
        count = n;
        jg.EntN = entN;
    }
}

// The attribute overloads. The copy of at is taken before anything is stored: at may be the
// att of a record in the very list that is about to grow. A count that did not grow means
// the arguments were rejected, and then no record is touched.
template <typename T, typename Append>
void StoreWithAttr(const TJwwEntAttr& at, int& count, TGrowList<T>& list, Append&& append) {
    const TJwwEntAttr a = at;
    const int n = count;
    append();
    if (count > n) list[count - 1].att = a;
}

// The text part shared by texts and dimensions; att is already filled from the working
// attributes, and its Col becomes the text colour. Text types 1-10 give size and colour from
// their table entry, any other type the free text size in force.
void FillText(const TJGdata& jg, TJwwEntText& t, int no, double x1, double y1, double x2,
              double y2, const UnicodeString& st) {
    jg.SetTextType(t, no);
    t.x1 = x1;
    t.y1 = y1;
    t.x2 = x2;
    t.y2 = y2;
    t.fo = jg.w_Font;
    t.st = st;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Attribute setters: they change working attributes only, never a flag or a current setting.

void TJGdata::A_LGrp(int lgrp) { w_LGrp = lgrp; }

void TJGdata::A_Lay(int lay) { w_Lay = lay; }

void TJGdata::A_Col(int col, int mode) {
    if (mode == 1) col = ColNo(col);
    w_Col = col;
    aCol = GetColorDisp(col);
}

void TJGdata::A_Ltp(int ltp, int mode) {
    if (mode == 1) ltp = LtpNo(ltp);
    w_Ltp = ltp;
}

// -1 stands for the host's current width.
void TJGdata::A_Wid(int wid) {
    if (wid == -1) wid = CurWid;
    if (wid < 0 || wid > 30000) wid = 0;
    w_Wid = wid;
}

// A text type outside 0-10 falls back on the host's current one, and when that is the free
// size (type 0), on the host's current free size and colour as well.
void TJGdata::A_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
    if (mode == 1) col = ColNo(col);
    if (mjs < 0 || mjs > 10) {
        mjs = CurMjs;
        if (CurMjs == 0) {
            mw = CurMjsW;
            mh = CurMjsH;
            md = CurMjsD;
            col = CurMjsC;
        }
    }
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
    w_Mjs = mjs;
    aCol = GetColorDisp(col);
}

void TJGdata::A_Mbs(int mbs) { w_Mbs = (mbs >= 0 && mbs <= 8) ? mbs : 0; }

// The empty name and "<>" stand for the host's current font.
void TJGdata::A_Font(const UnicodeString& fnt) {
    const UnicodeString& name = (fnt.empty() || fnt == u"<>") ? CurFont : fnt;
    try {
        w_Font = name;
    } catch (const std::bad_alloc&) {
        // out of memory: the font in force stays
    }
}

void TJGdata::A_PCol(int col, int mode) {
    if (mode == 1) col = ColNo(col);
    w_PtCol = col;
    aCol = GetColorDisp(col);
}

// A colour value r + g * 256 + b * 65536; the colour number stays as it is.
void TJGdata::A_SCol(int col) {
    if (col < 0 || col > 0xFFFFFF) col = 0;
    w_SlCol = col;
    aSCol = col;
}

void TJGdata::A_SColRGB(int r, int g, int b) {
    auto component = [](int c) { return (c >= 0 && c <= 255) ? c : 0; };
    A_SCol(RGBValue(component(r), component(g), component(b)));
}

// Bits 1, 2, 4 and 16 stay; bit 8 only while bit 16 is clear (z5 outranks z4).
void TJGdata::A_Attr(int att) {
    w_Attr = (att & (1 | 2 | 4 | 16)) | ((att & 16) ? 0 : (att & 8));
}

// ---------------------------------------------------------------------------------------------
// Entity appenders: test, replace, store. A rejected call changes nothing at all.

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
    if (Coincide(ax1, ay1, ax2, ay2)) return;
    Store(*this, KindLine, EntLineN, EntLine, [&](TJwwEntLine& e) {
        e.CrvNo = 0;
        e.x1 = ax1;
        e.y1 = ay1;
        e.x2 = ax2;
        e.y2 = ay2;
    });
}

void TJGdata::A_Ten(double ax, double ay) {
    Store(*this, KindPoint, EntPntN, EntPnt, [&](TJwwEntPnt& e) {
        e.att.Col = w_PtCol;
        e.px = ax;
        e.py = ay;
    });
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int acod) {
    if (IsNull(abai)) abai = 1.0;
    if (acod < -7 || acod > 11) acod = -3;
    Store(*this, KindMark, EntMarkN, EntMark, [&](TJwwEntMark& e) {
        e.att.Col = w_PtCol;
        e.px = ax;
        e.py = ay;
        e.bai = abai;
        e.ang = aang;
        e.cod = acod;
    });
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
    if (TooSmall(ar)) return;
    Store(*this, KindCircle, EntCircN, EntCirc, [&](TJwwEntCircle& e) {
        e.cx = ax;
        e.cy = ay;
        e.cr = ar;
    });
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka) {
    if (TooSmall(ar)) return;
    if (IsNull(ah)) ah = 1.0;
    Store(*this, KindArc, EntArcN, EntArc, [&](TJwwEntArc& e) {
        e.cx = ax;
        e.cy = ay;
        e.cr = ar;
        e.sa = asa;
        e.ea = aea;
        e.he = ah;
        e.ka = aka;
    });
}

void TJGdata::A_Text(int ano, double ax1, double ay1, double ax2, double ay2, const UnicodeString& am) {
    if (IsNullDir(ax2, ay2) || IsBlank(am)) return;
    if (ano < 0 || ano > 9) ano = 0;
    Store(*this, KindText, EntTextN, EntText, [&](TJwwEntText& e) {
        FillText(*this, e, ano, ax1, ay1, ax2, ay2, am);
    });
}

// A blank text is replaced by the measured length of the dimension line.
void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const UnicodeString& m) {
    if (Coincide(lx1, ly1, lx2, ly2) || IsNullDir(tx2, ty2)) return;
    const bool measured = IsBlank(m);
    Store(*this, KindDim, EntDimN, EntDim, [&](TJwwEntDim& e) {
        SetEntAttr(e.lin.att);
        e.lin.CrvNo = 0;
        e.lin.x1 = lx1;
        e.lin.y1 = ly1;
        e.lin.x2 = lx2;
        e.lin.y2 = ly2;
        SetEntAttr(e.txt.att);
        FillText(*this, e.txt, 2, tx1, ty1, tx2, ty2,
                 measured ? DimLengthText(lx1, ly1, lx2, ly2) : m);
    });
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
    if (Coincide(ax1, ay1, ax2, ay2)) return;
    Store(*this, KindSolid2, EntSld2N, EntSld2,
          [&](TJwwEntSld2& e) { SetSolid(e, w_SlCol, ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
    if (Coincide(ax1, ay1, ax2, ay2) || Coincide(ax2, ay2, ax3, ay3) ||
        Coincide(ax3, ay3, ax1, ay1))
        return;
    Store(*this, KindSolid3, EntSld3N, EntSld3,
          [&](TJwwEntSld3& e) { SetSolid(e, w_SlCol, ax1, ay1, ax2, ay2, ax3, ay3); });
}

// A four-point solid with coinciding corners becomes a three-point solid (with that
// operation's own tests) or is dropped; the first case that holds applies.
void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
    if (Coincide(ax1, ay1, ax2, ay2)) return A_Solid3(ax1, ay1, ax3, ay3, ax4, ay4);
    if (Coincide(ax3, ay3, ax1, ay1)) return;
    if (Coincide(ax4, ay4, ax1, ay1)) return A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
    if (Coincide(ax3, ay3, ax2, ay2)) return A_Solid3(ax1, ay1, ax2, ay2, ax4, ay4);
    if (Coincide(ax4, ay4, ax2, ay2)) return;
    if (Coincide(ax4, ay4, ax3, ay3)) return A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
    Store(*this, KindSolid4, EntSld4N, EntSld4,
          [&](TJwwEntSld4& e) { SetSolid(e, w_SlCol, ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4); });
}

namespace {

// Circular solids "sc"/"se" and "so"/"sg" share their record layouts.
void FillSldC(TJwwEntSldC& e, int color, double ax, double ay, double ar, double ah, double aka,
              double asa, double ada, int acod) {
    e.Color = color;
    e.cx = ax;
    e.cy = ay;
    e.cr = ar;
    e.he = ah;
    e.ka = aka;
    e.sa = asa;
    e.da = ada;
    e.fl = acod;
}

void FillSldD(TJwwEntSldD& e, int color, double ax, double ay, double ar, double ah, double aka,
              double asa, double ada, double ari) {
    e.Color = color;
    e.cx = ax;
    e.cy = ay;
    e.cr = ar;
    e.he = ah;
    e.ka = aka;
    e.sa = asa;
    e.da = ada;
    e.ri = ari;
}

// The inner radius lies strictly between the tolerance and the outer radius less it.
bool BadInnerRadius(double ar, double ari) {
    return static_cast<long double>(ari) <= Eps ||
           static_cast<long double>(ari) >= static_cast<long double>(ar) - Eps;
}

}  // namespace

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
    if (TooSmall(ar) || IsNull(ah)) return;
    if (acod != 100 && acod != 5 && acod != 0 && acod != -1) return;
    Store(*this, KindSolidC, EntSldCN, EntSldC, [&](TJwwEntSldC& e) {
        FillSldC(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada, acod);
    });
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
    if (TooSmall(ar) || IsNull(ah)) return;
    if (acod != 100 && acod != 0) return;
    Store(*this, KindSolidE, EntSldEN, EntSldE, [&](TJwwEntSldC& e) {
        FillSldC(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada, acod);
    });
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
    if (TooSmall(ar) || BadInnerRadius(ar, ari) || IsNull(ah)) return;
    Store(*this, KindSolidO, EntSldON, EntSldO, [&](TJwwEntSldD& e) {
        FillSldD(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada, ari);
    });
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
    if (TooSmall(ar) || BadInnerRadius(ar, ari) || IsNull(ah)) return;
    Store(*this, KindSolidG, EntSldGN, EntSldG, [&](TJwwEntSldD& e) {
        FillSldD(e, w_SlCol, ax, ay, ar, ah, aka, asa, ada, ari);
    });
}

// ---------------------------------------------------------------------------------------------
// The same appenders, giving the stored entity the seven attributes of at instead.

void TJGdata::A_Line(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
    StoreWithAttr(at, EntLineN, EntLine, [&] { A_Line(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Ten(const TJwwEntAttr& at, double ax, double ay) {
    StoreWithAttr(at, EntPntN, EntPnt, [&] { A_Ten(ax, ay); });
}

void TJGdata::A_Mark(const TJwwEntAttr& at, double ax, double ay, double abai, double aang, int acod) {
    StoreWithAttr(at, EntMarkN, EntMark, [&] { A_Mark(ax, ay, abai, aang, acod); });
}

void TJGdata::A_Circle(const TJwwEntAttr& at, double ax, double ay, double ar) {
    StoreWithAttr(at, EntCircN, EntCirc, [&] { A_Circle(ax, ay, ar); });
}

void TJGdata::A_Arc(const TJwwEntAttr& at, double ax, double ay, double ar, double asa, double aea,
                    double ah, double aka) {
    StoreWithAttr(at, EntArcN, EntArc, [&] { A_Arc(ax, ay, ar, asa, aea, ah, aka); });
}

void TJGdata::A_Text(const TJwwEntAttr& at, int ano, double ax1, double ay1, double ax2, double ay2,
                     const UnicodeString& am) {
    StoreWithAttr(at, EntTextN, EntText, [&] { A_Text(ano, ax1, ay1, ax2, ay2, am); });
}

// All three attribute sets take at; the text then gets back its text type's colour when it
// has a text type 1-10.
void TJGdata::A_Dim(const TJwwEntAttr& at, double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const UnicodeString& m) {
    const TJwwEntAttr a = at;
    const int n = EntDimN;
    A_Dim(lx1, ly1, lx2, ly2, tx1, ty1, tx2, ty2, m);
    if (EntDimN == n) return;
    TJwwEntDim& e = EntDim[EntDimN - 1];
    e.att = a;
    e.lin.att = a;
    e.txt.att = a;
    if (e.txt.cn >= 1 && e.txt.cn <= 10) e.txt.att.Col = Mojisyu[e.txt.cn].mc;
}

void TJGdata::A_Solid2(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2) {
    StoreWithAttr(at, EntSld2N, EntSld2, [&] { A_Solid2(ax1, ay1, ax2, ay2); });
}

void TJGdata::A_Solid3(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3) {
    StoreWithAttr(at, EntSld3N, EntSld3, [&] { A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3); });
}

// The solid may have been reduced to a three-point solid; that record then takes at.
void TJGdata::A_Solid4(const TJwwEntAttr& at, double ax1, double ay1, double ax2, double ay2,
                       double ax3, double ay3, double ax4, double ay4) {
    const TJwwEntAttr a = at;
    const int n4 = EntSld4N;
    const int n3 = EntSld3N;
    A_Solid4(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4);
    if (EntSld4N > n4) EntSld4[EntSld4N - 1].att = a;
    else if (EntSld3N > n3) EntSld3[EntSld3N - 1].att = a;
}

void TJGdata::A_SolidC(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, int acod) {
    StoreWithAttr(at, EntSldCN, EntSldC, [&] { A_SolidC(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidD(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, int acod) {
    StoreWithAttr(at, EntSldEN, EntSldE, [&] { A_SolidD(ax, ay, ar, ah, aka, asa, ada, acod); });
}

void TJGdata::A_SolidO(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, double ari) {
    StoreWithAttr(at, EntSldON, EntSldO, [&] { A_SolidO(ax, ay, ar, ah, aka, asa, ada, ari); });
}

void TJGdata::A_SolidG(const TJwwEntAttr& at, double ax, double ay, double ar, double ah, double aka,
                       double asa, double ada, double ari) {
    StoreWithAttr(at, EntSldGN, EntSldG, [&] { A_SolidG(ax, ay, ar, ah, aka, asa, ada, ari); });
}
