// The command writer: every S_ operation appends one host command line (a few for polylines
// and dimensions) to the output buffer. Attribute lines the host already has in force are left
// out; degenerate entities are not written at all.
#include "transfer/JwwGaibu.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <new>
#include <string_view>
#include <vector>

#include "helpers/Platform.h"
#include "helpers/TextFile.h"
#include "transfer/TextKeywords.h"

namespace {

constexpr double kEps = 1e-10;   // tolerance of every geometric test

// v rounded to a double. The 32-bit build computes in the x87 unit, which keeps intermediate
// results more precise than a double; the geometric tests must judge the same doubles on
// every build, or an entity just at the tolerance is written by one build and not by another.
inline double Dbl(double v) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
    volatile double d = v;
    return d;
#else
    return v;
#endif
}

// The geometric tests judge the values as written, rounded to 15 significant digits, which are
// the values the host (and our reader, on the next run) gets: a line whose two ends differ by just
// more than the tolerance but are written alike would reach the host with zero length, and vanish
// on the next run. Rounding moves a value by at most 5e-15 of its size, so only a difference that
// close to the tolerance needs the written values.
double Written(double v) {
    // The text goes into a buffer of this thread's that keeps its room: a string of its own
    // would take memory from the heap for every value, and the heap is shared by the threads
    // that write side by side.
    thread_local std::string s;
    s.clear();
    AppendFloatS(s, v);
    return StrToFloatDef0(std::string_view(s));
}

// b - a as written.
double WrittenGap(double a, double b) {
    const double d = Dbl(b - a);
    if (std::fabs(std::fabs(d) - kEps) > 4e-14 * std::max(std::fabs(a), std::fabs(b))) return d;
    return Dbl(Written(b) - Written(a));
}

// Two points coincide when both coordinates differ by less than the tolerance, compared as they
// will be written. The reader's Same (ReadRules.cpp) is alike on purpose but compares a solid's
// corners as read, with its own tolerance; neither may stand in for the other.
bool Coincide(double x1, double y1, double x2, double y2) {
    return std::fabs(WrittenGap(x1, x2)) < kEps && std::fabs(WrittenGap(y1, y2)) < kEps;
}

bool NearZero(double v) { return std::fabs(WrittenGap(0, v)) <= kEps; }

// An inner radius that does not stay the tolerance inside the outer one (ri >= r - tolerance).
bool RingTooThin(double r, double ri) {
    if (std::fabs(std::fabs(r - ri) - kEps) > 4e-14 * std::max(std::fabs(r), std::fabs(ri)))
        return ri >= Dbl(r - kEps);
    return Written(ri) >= Dbl(Written(r) - kEps);
}

// A radius (or another length) not above the tolerance, a negative one included.
bool NotAboveEps(double r) { return WrittenGap(0, r) <= kEps; }

// A text holding nothing but blanks, ideographic spaces and control characters is blank
// (what StrNoSpace removes), checked without building the stripped copy.
bool BlankText(std::u16string_view m) {
    for (char16_t c : m)
        if (c > u' ' && c != u'\u3000') return false;
    return true;
}

// H: upper-case hexadecimal, one digit for 0-15; a negative value as its 32-bit two's complement.
void AppendHex(std::string& out, int v) {
    char buf[8];
    int n = 0;
    unsigned u = static_cast<unsigned>(v);
    do {
        buf[n++] = HexDigits[u & 15u];
        u >>= 4;
    } while (u != 0);
    while (n > 0) out += buf[--n];
}

// R values, each after a blank.
void AppendReals(std::string& out, std::initializer_list<double> values) { AppendFloatsS(out, values); }

// Starts an output line. Lines go into the buffer in the encoding of the file being written;
// the encoding follows MojiCode while the buffer is empty.
std::string& Open(TJGdata& jg) {
    jg.t_Mem.SetEncoding(jg.MojiCode);
    return jg.t_Mem.Begin();
}

// "<key><I(v)>"
void KeyInt(TJGdata& jg, const char* key, int v) {
    std::string& b = Open(jg);
    b += key;
    AppendIntS(b, v);
    jg.t_Mem.End();
}

// "<key><H(v)>"
void KeyHex(TJGdata& jg, const char* key, int v) {
    std::string& b = Open(jg);
    b += key;
    AppendHex(b, v);
    jg.t_Mem.End();
}

// "<key> R ... R"
void KeyReals(TJGdata& jg, const char* key, std::initializer_list<double> values) {
    std::string& b = Open(jg);
    b += key;
    AppendReals(b, values);
    jg.t_Mem.End();
}

// Text keyword by the text's "no"; anything outside 1-9 is "ch".
std::string_view TextKeyword(int no) { return TextKeywords[no >= 1 && no <= 9 ? no : 0]; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// Buffer and file

void TJGdata::S_Init() {
    w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
    w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
    w_LGrp = 0;
    w_Lay = 0;
    w_Col = 1;
    w_Ltp = 1;
    w_Wid = 0;
    w_Mjs = 1;
    w_MjsW = 2.0;
    w_MjsH = 2.0;
    w_MjsD = 0.0;
    w_MjsC = 1;
    w_Mbs = 0;
    w_Font = u"<ＭＳ ゴシック>";
    w_PtCol = 1;
    w_SlCol = 0;
}

void TJGdata::SendMem(std::u16string_view s) {
    t_Mem.SetEncoding(MojiCode);
    t_Mem.Add(s);
}

void TJGdata::StopJwwGaibu() {
    t_Mem.Clear();
    tempOut_.reset();   // deletes a temporary file begun: the host's file stays as it is
}

namespace {

std::string_view MarkOf(bool utf8) { return utf8 ? "\xEF\xBB\xBF" : ""; }

}  // namespace

bool TJGdata::BeginTempFile(const UnicodeString& fn) {
    if (tempOut_) StopJwwGaibu();   // an output streamed before goes with its file
    t_Mem.SetEncoding(MojiCode);
    if (t_Mem.Utf8() != MojiCode) return false;
    auto file = std::make_unique<TAtomicFile>();
    if (!file->Open(fn)) return false;
    file->Write(MarkOf(MojiCode));
    TAtomicFile* out = file.get();
    // A failed write is kept by the file, and the save reports it.
    t_Mem.StreamTo([out](std::string_view bytes) { out->Write(bytes); });
    tempOut_ = std::move(file);
    return true;
}

// CR LF after every line: UTF-8 with its mark when the transfer file came that way, the ANSI
// code page otherwise; "hq" (do nothing) for an empty buffer. The file is replaced atomically;
// when that fails, the previous file stays as it was (the host's own, still beginning with "hq",
// which makes the host change nothing) and Platform::LastFileError() says why. No flush to the
// disk: the host that waits for the file does not outlive a crash of the system, and against
// a crash of this process the rename is enough.
bool TJGdata::SaveTempFile(const UnicodeString& fn) {
    if (tempOut_) {
        TAtomicFile& out = *tempOut_;
        if (fn != out.Target()) out.Discard();   // Commit then fails
        if (t_MemN == 0) out.Write("hq\r\n");
        for (std::string_view piece : t_Mem.Pieces()) out.Write(piece);
        const bool ok = out.Commit(false);
        StopJwwGaibu();
        return ok;
    }
    TAtomicFile out;
    if (!out.Open(fn)) return false;
    out.Write(MarkOf(MojiCode));
    if (t_MemN == 0) {
        out.Write("hq\r\n");
    } else if (t_Mem.Utf8() == MojiCode) {
        for (std::string_view piece : t_Mem.Pieces()) out.Write(piece);
    } else {   // MojiCode changed after the first line was written
        UnicodeString text;
        DecodeAppend(text, t_Mem.Bytes(), t_Mem.Utf8() ? TTextEnc::Utf8 : TTextEnc::Ansi);
        std::string bytes;
        EncodeAppend(bytes, text, MojiCode ? TTextEnc::Utf8 : TTextEnc::Ansi);
        out.Write(bytes);
    }
    return out.Commit(false);
}

TTempWrite TJGdata::WriteTempFile(const UnicodeString& fn, const std::function<void()>& emitted) {
    try {
        // The output goes into a temporary file as it is produced, instead of growing in memory
        // to the file's size; the save finishes it and renames it over fn.
        if (!BeginTempFile(fn)) {
            // No temporary file beside fn (after waiting, should another program hold one): a
            // second try at the save would only make the user wait again.
            return {false, Platform::LastFileError()};
        }
        SendMem(u"hd");
        // The curve-keeping re-emission: the lines of a curve go back inside "pl" ... "#", so
        // the host keeps them as one curve.
        S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
        if (emitted) emitted();
        if (SaveTempFile(fn)) return {true, 0};
        return {false, Platform::LastFileError()};
    } catch (const std::bad_alloc&) {
        // Out of memory while the output was built: the file is replaced only as a whole, so
        // the host's file is still as it was and the host changes nothing.
        StopJwwGaibu();   // the temporary file goes, the host's file stays
        return {false, Platform::FailureCode(Platform::TFileFailure::OutOfMemory)};
    }
}

// ---------------------------------------------------------------------------------------------
// Header lines

// "h#<text>": comment
void TJGdata::S_Comment(const UnicodeString& s) {
    std::string& b = Open(*this);
    b += "h#";
    t_Mem.AppendText(s);
    t_Mem.End();
}

// "hn x1 y1 x2 y2": drawing area
void TJGdata::S_Area() { KeyReals(*this, "hn", {AreaX1, AreaY1, AreaX2, AreaY2}); }

// ---------------------------------------------------------------------------------------------
// Attribute lines: normalise, leave out what the host has, write, remember.

// "lg<H>": layer group
void TJGdata::S_LGrp(int lgrp) {
    if (!w_FlgLGrp && lgrp == w_LGrp) return;
    KeyHex(*this, "lg", lgrp);
    w_LGrp = lgrp;
    w_FlgLGrp = false;
    w_FlgLay = true;                 // a new group line forces the next layer line
}

// "ly<H>": layer
void TJGdata::S_Lay(int lay) {
    if (!w_FlgLay && lay == w_Lay) return;
    KeyHex(*this, "ly", lay);
    w_Lay = lay;
    w_FlgLay = false;
}

// "lc<I>": colour number
void TJGdata::S_Col(int col, int mode) {
    if (mode == 1) col = ColNo(col);
    if (!w_FlgCol && col == w_Col) return;
    KeyInt(*this, "lc", col);
    w_Col = col;
    w_FlgCol = false;
    // A bare "lc10" carries no colour value, so the host's arbitrary colour is unknown and the
    // next arbitrary-colour line must be written; any other colour ends the arbitrary colour.
    w_FlgSCol = col == 10;
}

// "lt<I>": line type
void TJGdata::S_Ltp(int ltp, int mode) {
    if (mode == 1) ltp = LtpNo(ltp);
    if (!w_FlgLtp && ltp == w_Ltp) return;
    KeyInt(*this, "lt", ltp);
    w_Ltp = ltp;
    w_FlgLtp = false;
}

// "lw<I>": line width, only when the host handed widths over
void TJGdata::S_Wid(int wid) {
    if (!WidF) return;
    if (wid == -1) wid = CurWid;
    if (wid < 0 || wid > 30000) wid = 0;
    if (!w_FlgWid && wid == w_Wid) return;
    KeyInt(*this, "lw", wid);
    w_Wid = wid;
    w_FlgWid = false;
}

// "cn<I>": text type 1-10; "cn0 mw mh md col": free text size and colour
void TJGdata::S_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
    if (mode == 1) col = ColNo(col);
    if (mjs < 0 || mjs > 10) {
        mjs = CurMjs;
        if (mjs == 0) {
            mw = CurMjsW;
            mh = CurMjsH;
            md = CurMjsD;
            col = CurMjsC;
        }
    }
    const bool sizeDiffers =
        mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC);
    if (!w_FlgMjs && mjs == w_Mjs && !sizeDiffers) return;
    std::string& b = Open(*this);
    b += "cn";
    AppendIntS(b, mjs);
    if (mjs == 0) {
        AppendReals(b, {mw, mh, md});
        b += ' ';
        AppendIntS(b, col);
        w_MjsW = mw;
        w_MjsH = mh;
        w_MjsD = md;
        w_MjsC = col;
    }
    t_Mem.End();
    w_Mjs = mjs;
    w_FlgMjs = false;
}

// "cc<I>": text base point 0-8
void TJGdata::S_Mbs(int mbs) {
    if (mbs < 0 || mbs > 8) mbs = 0;
    if (!w_FlgMbs && mbs == w_Mbs) return;
    KeyInt(*this, "cc", mbs);
    w_Mbs = mbs;
    w_FlgMbs = false;
}

// "cn"$<name>": font; the quote keeps a name with blanks in one token for the host
void TJGdata::S_Font(const UnicodeString& fnt) {
    const UnicodeString& name = fnt.empty() || fnt == u"<>" ? CurFont : fnt;
    if (!w_FlgFont && name == w_Font) return;
    std::string& b = Open(*this);
    b += "cn\"$";
    t_Mem.AppendText(name);
    t_Mem.End();
    if (&name != &w_Font) w_Font = name;
    w_FlgFont = false;
}

// "pn<I>": colour of points and marks
void TJGdata::S_PCol(int col, int mode) {
    if (mode == 1) col = ColNo(col);
    if (!w_FlgPCol && col == w_PtCol) return;
    KeyInt(*this, "pn", col);
    w_PtCol = col;
    w_FlgPCol = false;
}

// "lc10 <I>": the arbitrary colour and its value
void TJGdata::S_SCol(int col) {
    if (col < 0 || col > 16777215) col = 0;
    if (!w_FlgCol && w_Col == 10 && !w_FlgSCol && col == w_SlCol) return;
    KeyInt(*this, "lc10 ", col);
    w_SlCol = col;
    w_FlgSCol = false;
    w_Col = 10;
    w_FlgCol = false;
}

void TJGdata::S_SColRGB(int r, int g, int b) {
    auto component = [](int v) { return v < 0 || v > 255 ? 0 : v; };
    S_SCol(RGBValue(component(r), component(g), component(b)));
}

// "z1" ... "z5": attribute bits of the next entity only, never left out. z4 and z5 exclude
// each other; z5 wins.
void TJGdata::S_Attr(int att) {
    S_Attr((att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0, (att & 16) != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
    if (at1) SendMem(u"z1");
    if (at2) SendMem(u"z2");
    if (at3) SendMem(u"z3");
    if (at4 && !at5) SendMem(u"z4");
    if (at5) SendMem(u"z5");
}

void TJGdata::S_Attr(int at1, int at2, int at3, int at4, int at5) {
    S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

// ---------------------------------------------------------------------------------------------
// Entity lines: reject degenerate geometry, then write.

// "x1 y1 x2 y2": a line is four bare numbers
void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
    if (Coincide(x1, y1, x2, y2)) return;
    std::string& b = Open(*this);
    AppendFloatsS(b, {x1, y1, x2, y2}, false);
    t_Mem.End();
}

// "pl" and "#": the brackets of a curve
void TJGdata::S_PLineStart() { SendMem(u"pl"); }
void TJGdata::S_PLineEnd() { SendMem(u"#"); }

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
    ++t_PLineN;
    t_PLine.resize(t_PLineN);
    t_PLine.back() = {px1, py1, px2, py2};
}

// One segment alone is a plain line; two or more are bracketed as a curve.
void TJGdata::S_PLine() {
    const int n = std::min<int>(t_PLineN, static_cast<int>(t_PLine.size()));
    if (n <= 0) return;
    if (n > 1) S_PLineStart();
    for (int i = 0; i < n; ++i) S_Line(t_PLine[i].x1, t_PLine[i].y1, t_PLine[i].x2, t_PLine[i].y2);
    if (n > 1) S_PLineEnd();
}

void TJGdata::S_PLineReset() {
    t_PLineN = 0;
    t_PLine.clear();
}

// "pt x y": point
void TJGdata::S_Ten(double x, double y) { KeyReals(*this, "pt", {x, y}); }

// "pt x y bai ang cod": mark
void TJGdata::S_Mark(double x, double y, double bai, double ang, int cod) {
    if (cod < -7 || cod > 11) cod = -3;
    if (NearZero(bai)) bai = 1;
    std::string& b = Open(*this);
    b += "pt";
    AppendReals(b, {x, y, bai, ang});
    b += ' ';
    AppendIntS(b, cod);
    t_Mem.End();
}

// "ci x y r": circle
void TJGdata::S_Circle(double x, double y, double r) {
    if (NotAboveEps(r)) return;
    KeyReals(*this, "ci", {x, y, r});
}

// "ci x y r sa ea h ka": arc or ellipse
void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
    if (NotAboveEps(r) || NearZero(h)) return;
    KeyReals(*this, "ci", {x, y, r, sa, ea, h, ka});
}

// "<keyword> x1 y1 x2 y2 "<text>": the text runs to the end of the line, no closing quote
void TJGdata::S_Text(int no, double x1, double y1, double x2, double y2, const UnicodeString& m) {
    if ((NearZero(x2) && NearZero(y2)) || BlankText(m)) return;
    std::string& b = Open(*this);
    b += TextKeyword(no);
    AppendReals(b, {x1, y1, x2, y2});
    b += " \"";
    t_Mem.AppendText(m);
    t_Mem.End();
}

// "msg", "lx1 ly1 lx2 ly2", "cs tx1 ty1 tx2 ty2 "<text>": a dimension. A blank text becomes
// the length of the dimension line, rounded to ten decimals.
void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2,
                    double tx1, double ty1, double tx2, double ty2, const UnicodeString& m) {
    if (Coincide(lx1, ly1, lx2, ly2) || (NearZero(tx2) && NearZero(ty2))) return;
    SendMem(u"msg");
    S_Line(lx1, ly1, lx2, ly2);
    std::string& b = Open(*this);
    b += "cs";
    AppendReals(b, {tx1, ty1, tx2, ty2});
    b += " \"";
    if (BlankText(m))
        AppendFloatS(b, std::trunc(PointDist(lx1, ly1, lx2, ly2) / kEps + 0.5) * kEps);
    else
        t_Mem.AppendText(m);
    t_Mem.End();
}

// "sl x1 y1 x2 y2": two-point solid
void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
    if (Coincide(x1, y1, x2, y2)) return;
    KeyReals(*this, "sl", {x1, y1, x2, y2});
}

// "sl x1 y1 x2 y2 x3 y3": triangle
void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
    if (Coincide(x1, y1, x2, y2) || Coincide(x2, y2, x3, y3) || Coincide(x3, y3, x1, y1)) return;
    KeyReals(*this, "sl", {x1, y1, x2, y2, x3, y3});
}

// "sl x1 y1 ... x4 y4": quadrilateral; one with two coinciding corners becomes a triangle,
// one folded onto a diagonal is not written.
void TJGdata::S_Solid4(double x1, double y1, double x2, double y2,
                       double x3, double y3, double x4, double y4) {
    if (Coincide(x2, y2, x1, y1)) return S_Solid3(x1, y1, x3, y3, x4, y4);
    if (Coincide(x3, y3, x1, y1)) return;
    if (Coincide(x4, y4, x1, y1)) return S_Solid3(x1, y1, x2, y2, x3, y3);
    if (Coincide(x3, y3, x2, y2)) return S_Solid3(x1, y1, x2, y2, x4, y4);
    if (Coincide(x4, y4, x2, y2)) return;
    if (Coincide(x4, y4, x3, y3)) return S_Solid3(x1, y1, x2, y2, x3, y3);
    KeyReals(*this, "sl", {x1, y1, x2, y2, x3, y3, x4, y4});
}

namespace {

// "<key> x y r h ka sa da <I(cod)>": circular solids with a fill code
void CircularSolid(TJGdata& jg, const char* key, double x, double y, double r, double h,
                   double ka, double sa, double da, int cod) {
    std::string& b = Open(jg);
    b += key;
    AppendReals(b, {x, y, r, h, ka, sa, da});
    b += ' ';
    AppendIntS(b, cod);
    jg.t_Mem.End();
}

// Inner radius strictly inside the outer one.
bool BadRing(double r, double h, double ri) {
    return NotAboveEps(r) || NotAboveEps(ri) || RingTooThin(r, ri) || NearZero(h);
}

}  // namespace

// "sc ...": circular solid, codes 0, 5, 100, -1
void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int cod) {
    if (NotAboveEps(r) || NearZero(h) || (cod != 0 && cod != 5 && cod != 100 && cod != -1)) return;
    CircularSolid(*this, "sc", x, y, r, h, ka, sa, da, cod);
}

// "se ...": circular solid, codes 0 and 100
void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int cod) {
    if (NotAboveEps(r) || NearZero(h) || (cod != 0 && cod != 100)) return;
    CircularSolid(*this, "se", x, y, r, h, ka, sa, da, cod);
}

// "so ... ri": circular solid with an inner radius
void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri) {
    if (BadRing(r, h, ri)) return;
    KeyReals(*this, "so", {x, y, r, h, ka, sa, da, ri});
}

// "sg ... ri": circular solid with an inner radius
void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri) {
    if (BadRing(r, h, ri)) return;
    KeyReals(*this, "sg", {x, y, r, h, ka, sa, da, ri});
}
