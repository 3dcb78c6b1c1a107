// The transfer-file reader: loads JWC_TEMP.TXT and interprets it line by line into the store.
//
// One implementation serves two kinds of line: pure-ASCII lines of 8-bit files are parsed
// straight from the file's bytes (char), every other line after decoding (char16_t). Tokens
// are views into the line; only the texts an entity keeps are copied.
#include "JwwGaibu.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "TextFile.h"

namespace {

// The tokens of one line. Tokens at or behind n read as empty.
//
// A line yields at most 400 tokens. When a blank or tab ends the 400th token, the rest of the
// line is dropped and n stays 400: the first 400 tokens count and nothing behind them does, so
// a line of any length costs a fixed table and no token is ever written out of range.
template <typename CharT>
struct TTokens {
    using View = std::basic_string_view<CharT>;
    static constexpr int Max = 400;

    View t[Max];
    int n = 0;
    std::basic_string<CharT> joined;   // a token that a dropped double quote split in two

    View operator[](int k) const { return k < n ? t[k] : View(); }

    // Separating mode until the first double quote (dropped) or equals sign (kept); the rest
    // of the line is then one literal token. Blanks and tabs separate; runs make no empty token.
    void Split(View s) {
        int idx = 0;
        size_t start = 0;
        bool inToken = false;
        for (size_t i = 0; i < s.size(); ++i) {
            const CharT c = s[i];
            if (c == CharT('"')) {
                View rest = s.substr(i + 1);
                if (!inToken) {
                    t[idx] = rest;
                } else {
                    joined.assign(s.substr(start, i - start));
                    joined.append(rest);
                    t[idx] = View(joined);
                }
                n = idx + 1;
                return;
            }
            if (c == CharT('=')) {
                t[idx] = s.substr(inToken ? start : i);
                n = idx + 1;
                return;
            }
            if (c == CharT(' ') || c == CharT('\t')) {
                if (inToken) {
                    t[idx] = s.substr(start, i - start);
                    inToken = false;
                    if (++idx == Max) {        // the first 400 tokens count; drop the rest
                        n = Max;
                        return;
                    }
                }
                continue;
            }
            if (!inToken) {
                inToken = true;
                start = i;
            }
        }
        t[idx] = inToken ? s.substr(start) : View();
        n = idx + 1;
    }
};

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

template <typename V> double Num(V v) { return StrToFloatDef0(v); }
template <typename V> int Int(V v) { return StrToIntDef0(v); }

// Two points are one when both coordinates differ by at most 1e-12.
struct TPt {
    double x, y;
};
bool Same(TPt a, TPt b) {
    auto close = [](double p, double q) { return p - q <= 1e-12 && q - p <= 1e-12; };
    return close(a.x, b.x) && close(a.y, b.y);
}

// Appends a new entity of kind yn: order entry, zero-filled record, working attributes.
template <typename T>
T& NewEnt(TJGdata& d, int yn, int& count, TGrowList<T>& list) {
    d.SetEntNo(yn, count);
    T& e = list.Append(count);
    d.SetEntAttr(e.att);
    return e;
}

// Text keywords in the order of their number (the record's no).
constexpr std::string_view TextKeys[10] = {"ch", "cv", "cs", "cr", "co", "cp", "ct", "ck", "cz", "c2"};

template <typename CharT>
int TextKeyNo(std::basic_string_view<CharT> t0) {
    if (t0.size() != 2 || t0[0] != CharT('c')) return -1;
    for (int k = 0; k < 10; ++k)
        if (Is(t0, TextKeys[k])) return k;
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool TJGdata::OpenTempFile(const UnicodeString& fn) {
    MojiCode = false;
    if (!FileExistsS(fn)) return false;
    try {
        TTextFile f;
        if (!LoadTextFile(fn, f)) return false;
        MojiCode = f.utf8Bom;
        ReadTempLines(f);
        return true;
    } catch (...) {
        // Out of memory on a huge file: the file was not read in full, so say so.
        return false;
    }
}

void TJGdata::ReadTempBytes(std::string bytes) {
    MojiCode = false;
    try {
        TTextFile f;
        OpenTextBytes(std::move(bytes), f);
        MojiCode = f.utf8Bom;
        ReadTempLines(f);
    } catch (...) {
    }
}

void TJGdata::ReadTempLines(TTextFile& f) {
    // Token tables live once per file, not once per line.
    auto narrow = std::make_unique<TTokens<char>>();
    auto wide = std::make_unique<TTokens<char16_t>>();
    std::string_view raw;
    UnicodeString line;
    for (;;) {
        const int kind = NextLineRaw(f, raw, line);
        if (kind == 0) break;
        if (kind == 1) {
            narrow->Split(raw);
            ParseTokens(*narrow);
        } else {
            wide->Split(line);
            ParseTokens(*wide);
        }
    }
    ReleaseSunLine();          // a dimension line still waiting at the end stays a line
    std::string().swap(f.bytes);
}

void TJGdata::ParseTempLine(std::u16string_view s) {
    auto tok = std::make_unique<TTokens<char16_t>>();
    tok->Split(s);
    ParseTokens(*tok);
}

void TJGdata::ReleaseSunLine() {
    if (!sunLineWaiting_) return;
    sunLineWaiting_ = false;
    SetEntNo(1, EntLineN);
    TJwwEntLine& e = EntLine.Append(EntLineN);
    e = EntSunLine;
    e.CrvNo = 0;
}

template <typename TTok>
void TJGdata::ParseTokens(const TTok& t) {
    using View = typename TTok::View;
    const View t0 = t[0];
    const int n = t.n;
    if (n == 1 && t0.empty()) return;

    // Everything a stored entity (rows 29-41) ends: the one-shot attributes, an open curve and
    // an open dimension. A line held for that dimension is stored before the entity.
    auto endEntity = [this] {
        w_Attr = 0;
        w_IPNo = 0;
        w_CrvFl = false;
        w_DimFl = false;
    };
    auto fillText = [this, &t](TJwwEntText& e, int no) {
        e.no = no;
        e.cc = w_Mbs;
        e.cn = w_Mjs;
        if (e.cn >= 1 && e.cn <= 10) {
            const TJwwMojisyu& m = Mojisyu[e.cn];
            e.mw = m.mw;
            e.mh = m.mh;
            e.md = m.md;
            e.att.Col = m.mc;
        } else {
            e.mw = w_MjsW;
            e.mh = w_MjsH;
            e.md = w_MjsD;
            e.att.Col = w_MjsC;
        }
        e.x1 = Num(t[1]);
        e.y1 = Num(t[2]);
        e.x2 = Num(t[3]);
        e.y2 = Num(t[4]);
        e.fo = w_Font;
        e.st = ToStr(t[5]);
    };
    // "lgn"/"lyn" names: the tail, then every further token with one blank before it.
    auto joinName = [&t, n](View tail) {
        UnicodeString s = ToStr(tail);
        for (int k = 1; k < n; ++k) {
            s += u' ';
            s += ToStr(t[k]);
        }
        return s;
    };

    // Row 1: "file=<drawing file name>"
    if (Find(t0, "file=") != std::string_view::npos) {
        ZumenFile = ToStr(t0.substr(5));
        return;
    }
    // Rows 2-11: drawing settings.
    if (Is(t0, "hk") && n >= 2) {                     // "hk <axis angle>"
        Jikukaku = Num(t[1]);
        return;
    }
    if (Is(t0, "hs") && n >= 17) {                    // "hs <scale of group 0> ... <group F>"
        for (int g = 0; g < 16; ++g) LGrpScale[g] = Num(t[g + 1]);
        return;
    }
    if (Is(t0, "hzs") && n >= 3) {                    // "hzs <width> <height>"
        ZumenXsize = Num(t[1]);
        ZumenYsize = Num(t[2]);
        return;
    }
    if (Is(t0, "hcw") && n >= 11) {                   // "hcw <width of type 1> ... <type 10>"
        for (int k = 1; k <= 10; ++k) Mojisyu[k].mw = Num(t[k]);
        return;
    }
    if (Is(t0, "hch") && n >= 11) {                   // heights
        for (int k = 1; k <= 10; ++k) Mojisyu[k].mh = Num(t[k]);
        return;
    }
    if (Is(t0, "hcd") && n >= 11) {                   // spacings
        for (int k = 1; k <= 10; ++k) Mojisyu[k].md = Num(t[k]);
        return;
    }
    if (Is(t0, "hcc") && n >= 11) {                   // colours
        for (int k = 1; k <= 10; ++k) Mojisyu[k].mc = Int(t[k]);
        return;
    }
    if (Is(t0, "bz")) {
        Zusun = true;
        return;
    }
    if (Is(t0, "hn") && n >= 5) {                     // "hn <x1> <y1> <x2> <y2>"
        AreaX1 = Num(t[1]);
        AreaY1 = Num(t[2]);
        AreaX2 = Num(t[3]);
        AreaY2 = Num(t[4]);
        return;
    }
    if (Is(t0, "hrgb") && n >= 9) {                   // "hrgb <value> ...": at most the 356 entries
        const int count = std::min(n - 1, 356);
        for (int k = 0; k < count; ++k) RGB[k] = Int(t[k + 1]);
        return;
    }
    // Rows 12-13: layer group and layer names.
    if (Begins(t0, "lgn")) {
        LGrpName[w_LGrp] = joinName(t0.substr(3));
        return;
    }
    if (Begins(t0, "lyn")) {
        LayName[w_LGrp * 16 + w_Lay] = joinName(t0.substr(3));
        return;
    }
    // Rows 14-21, 23: attribute lines; each ends an open curve.
    if (Begins(t0, "lg")) {                           // "lg<hex group> [<state>]"
        const int g = HexDigit(CharBehind(t0));
        if (w_FlgLGrp) {
            CurLGrp = g;
            w_FlgLGrp = false;
        }
        w_LGrp = g;
        if (n >= 2) LGrpStat[g] = Int(t[1]);
        w_CrvFl = false;
        return;
    }
    if (Begins(t0, "ly")) {                           // "ly<hex layer> [<state>]"
        const int l = HexDigit(CharBehind(t0));
        if (w_FlgLay) {
            CurLay = l;
            w_FlgLay = false;
        }
        w_Lay = l;
        if (n >= 2) LayStat[w_LGrp * 16 + l] = Int(t[1]);
        w_CrvFl = false;
        return;
    }
    if (Begins(t0, "lc")) {                           // "lc<colour>", "lc10 <arbitrary colour>"
        const int c = Int(t0.substr(2));
        if (w_FlgCol) {
            CurCol = c;
            w_FlgCol = false;
        }
        w_Col = c;
        if (c == 10 && n >= 2) w_SlCol = Int(t[1]);
        w_CrvFl = false;
        return;
    }
    if (Begins(t0, "lt")) {                           // "lt<line type>"
        const int c = Int(t0.substr(2));
        if (w_FlgLtp) {
            CurLtp = c;
            w_FlgLtp = false;
        }
        w_Ltp = c;
        w_CrvFl = false;
        return;
    }
    if (Begins(t0, "lw")) {                           // "lw<width>"
        const int c = Int(t0.substr(2));
        if (w_FlgWid) {
            CurWid = c;
            w_FlgWid = false;
        }
        w_Wid = c;
        WidF = true;
        w_CrvFl = false;
        return;
    }
    if (Begins(t0, "cn$")) {                          // cn"$<font name>
        UnicodeString f = ToStr(t0.substr(3));
        if (CurFont.empty()) CurFont = f;
        w_Font = std::move(f);
        w_CrvFl = false;
        return;
    }
    if (Begins(t0, "cn")) {                           // "cn<type>", "cn0 <w> <h> <d> <colour>"
        const int m = Int(t0.substr(2));
        const bool freeSize = m == 0 && n >= 5;
        const double mw = freeSize ? Num(t[1]) : 0.0;
        const double mh = freeSize ? Num(t[2]) : 0.0;
        const double md = freeSize ? Num(t[3]) : 0.0;
        const int mc = freeSize ? Int(t[4]) : 0;
        if (w_FlgMjs) {
            CurMjs = m;
            if (freeSize) {
                CurMjsW = mw;
                CurMjsH = mh;
                CurMjsD = md;
                CurMjsC = mc;
            }
            w_FlgMjs = false;
        }
        w_Mjs = m;
        if (freeSize) {
            w_MjsW = mw;
            w_MjsH = mh;
            w_MjsD = md;
            w_MjsC = mc;
        }
        w_CrvFl = false;
        return;
    }
    if (Begins(t0, "cc")) {                           // "cc<base point 0-8>"
        const auto c = CharBehind(t0);
        w_Mbs = (c >= '0' && c <= '8') ? c - '0' : 0;
        w_CrvFl = false;
        return;
    }
    if (t0.size() == 2 && t0[0] == 'z' && t0[1] >= '1' && t0[1] <= '5') {   // "z1" ... "z5"
        w_Attr |= 1 << (t0[1] - '1');
        return;
    }
    if (Begins(t0, "pn")) {                           // "pn<point colour>"
        w_PtCol = Int(t0.substr(2));
        w_CrvFl = false;
        return;
    }
    // Rows 24-26: curve and dimension brackets.
    if (Is(t0, "pl")) {
        ReleaseSunLine();
        ++w_CrvNo;
        w_CrvFl = true;
        w_DimFl = false;
        return;
    }
    if (Is(t0, "msg")) {
        w_DimFl = true;
        w_CrvFl = false;
        return;
    }
    if (Is(t0, "#")) {
        ReleaseSunLine();
        w_CrvFl = false;
        w_DimFl = false;
        return;
    }
    // Row 27: "hp<no>[-|ln|ci|ch] <x> <y>" indicated point.
    if (Begins(t0, "hp") && n >= 3) {
        View num = t0.substr(2);
        int sta = 0;
        const std::string_view markers[4] = {"-", "ln", "ci", "ch"};
        for (int m = 0; m < 4; ++m) {
            const size_t pos = Find(t0, markers[m], 2);
            if (pos != std::string_view::npos) {
                sta = m + 1;
                num = t0.substr(2, pos - 2);
            }
        }
        const int k = Int(num);
        if (k >= 1 && k <= 99) {
            IPoints[k] = TJwwIndPoint{true, Num(t[1]), Num(t[2]), sta};
            ++IPointN;
        }
        return;
    }
    // Row 28: "hhp<no>[ln|ci|ch]" indicated point of the next entity.
    if (Begins(t0, "hhp")) {
        View num = t0.substr(3);
        const std::string_view markers[3] = {"ln", "ci", "ch"};
        for (const std::string_view& m : markers) {
            const size_t pos = Find(t0, m, 3);
            if (pos != std::string_view::npos) num = t0.substr(3, pos - 3);
        }
        w_IPNo = Int(num);
        return;
    }

    // Rows 29-41: entities.
    if (Is(t0, "ci") && (n == 4 || n >= 8)) {
        ReleaseSunLine();
        if (n == 4) {                                 // "ci <cx> <cy> <r>"
            TJwwEntCircle& e = NewEnt(*this, 2, EntCircN, EntCirc);
            e.cx = Num(t[1]);
            e.cy = Num(t[2]);
            e.cr = Num(t[3]);
        } else {                                      // "ci <cx> <cy> <r> <sa> <ea> <he> <ka>"
            TJwwEntArc& e = NewEnt(*this, 3, EntArcN, EntArc);
            e.cx = Num(t[1]);
            e.cy = Num(t[2]);
            e.cr = Num(t[3]);
            e.sa = Num(t[4]);
            e.ea = Num(t[5]);
            e.he = Num(t[6]);
            e.ka = Num(t[7]);
        }
        endEntity();
        return;
    }
    if (const int no = TextKeyNo(t0); no >= 0 && n >= 6) {   // "ch <x1> <y1> <x2> <y2> "<text>"
        if (no == 2 && w_DimFl) {
            // The dimension takes the held line, whether or not one came since "msg".
            sunLineWaiting_ = false;
            TJwwEntDim& d = NewEnt(*this, 7, EntDimN, EntDim);
            d.lin = EntSunLine;
            d.lin.CrvNo = 0;
            SetEntAttr(d.txt.att);
            fillText(d.txt, 2);
        } else {
            ReleaseSunLine();
            fillText(NewEnt(*this, 4, EntTextN, EntText), no);
        }
        endEntity();
        return;
    }
    if (Is(t0, "pt") && (n == 3 || n >= 6)) {
        ReleaseSunLine();
        if (n == 3) {                                 // "pt <x> <y>"
            TJwwEntPnt& e = NewEnt(*this, 5, EntPntN, EntPnt);
            e.px = Num(t[1]);
            e.py = Num(t[2]);
            e.att.Col = w_PtCol;
        } else {                                      // "pt <x> <y> <size> <angle> <code>"
            TJwwEntMark& e = NewEnt(*this, 6, EntMarkN, EntMark);
            e.px = Num(t[1]);
            e.py = Num(t[2]);
            e.att.Col = w_PtCol;
            e.bai = Num(t[3]);
            e.ang = Num(t[4]);
            e.cod = Int(t[5]);
        }
        endEntity();
        return;
    }
    if (Is(t0, "BL") && n >= 4) {                     // "BL <x> <y> <name>"
        ReleaseSunLine();
        TJwwEntBlk& e = NewEnt(*this, 8, EntBlkN, EntBlk);
        e.px = Num(t[1]);
        e.py = Num(t[2]);
        e.nam = ToStr(t[3]);
        endEntity();
        return;
    }
    if (Is(t0, "sl") && (n == 5 || n == 7 || n >= 9)) {   // "sl <x1> <y1> ... <x4> <y4>"
        ReleaseSunLine();
        const TPt p1{Num(t[1]), Num(t[2])}, p2{Num(t[3]), Num(t[4])};
        const TPt p3{Num(t[5]), Num(t[6])}, p4{Num(t[7]), Num(t[8])};
        auto solid2 = [this](TPt a, TPt b) {
            TJwwEntSld2& e = NewEnt(*this, 9, EntSld2N, EntSld2);
            e.Color = w_SlCol;
            e.x1 = a.x, e.y1 = a.y, e.x2 = b.x, e.y2 = b.y;
        };
        auto solid3 = [this](TPt a, TPt b, TPt c) {
            TJwwEntSld3& e = NewEnt(*this, 10, EntSld3N, EntSld3);
            e.Color = w_SlCol;
            e.x1 = a.x, e.y1 = a.y, e.x2 = b.x, e.y2 = b.y, e.x3 = c.x, e.y3 = c.y;
        };
        if (n == 5) {
            solid2(p1, p2);
        } else if (n == 7) {                          // three points, reduced
            if (Same(p1, p2)) solid2(p1, p3);
            else if (Same(p2, p3)) solid2(p1, p2);
            else solid3(p1, p2, p3);
        } else {                                      // four points, reduced
            if (Same(p1, p2) && Same(p1, p3)) solid2(p1, p4);
            else if (Same(p2, p3) && Same(p2, p4)) solid2(p1, p2);
            else if (Same(p1, p2) && Same(p3, p4)) solid2(p1, p3);
            else if (Same(p4, p1) || Same(p4, p2) || Same(p4, p3)) solid3(p1, p2, p3);
            else if (Same(p3, p1) || Same(p3, p2)) solid3(p1, p2, p4);
            else if (Same(p2, p1)) solid3(p1, p3, p4);
            else {
                TJwwEntSld4& e = NewEnt(*this, 11, EntSld4N, EntSld4);
                e.Color = w_SlCol;
                e.x1 = p1.x, e.y1 = p1.y, e.x2 = p2.x, e.y2 = p2.y;
                e.x3 = p3.x, e.y3 = p3.y, e.x4 = p4.x, e.y4 = p4.y;
            }
        }
        endEntity();
        return;
    }
    // Rows 38-41: "sc|se <cx> <cy> <r> <he> <ka> <sa> <da> <fl>", "so|sg ... <ri>"
    if (n >= 9 && t0.size() == 2 && t0[0] == 's') {
        const bool sc = Is(t0, "sc"), se = Is(t0, "se"), so = Is(t0, "so"), sg = Is(t0, "sg");
        if (sc || se || so || sg) {
            ReleaseSunLine();
            auto fill = [this, &t](auto& e) {
                e.Color = w_SlCol;
                e.cx = Num(t[1]);
                e.cy = Num(t[2]);
                e.cr = Num(t[3]);
                e.he = Num(t[4]);
                e.ka = Num(t[5]);
                e.sa = Num(t[6]);
                e.da = Num(t[7]);
            };
            if (sc || se) {
                TJwwEntSldC& e = sc ? NewEnt(*this, 12, EntSldCN, EntSldC)
                                    : NewEnt(*this, 13, EntSldEN, EntSldE);
                fill(e);
                e.fl = Int(t[8]);
            } else {
                TJwwEntSldD& e = so ? NewEnt(*this, 14, EntSldON, EntSldO)
                                    : NewEnt(*this, 15, EntSldGN, EntSldG);
                fill(e);
                e.ri = Num(t[8]);
            }
            endEntity();
            return;
        }
    }
    // Row 42: "<x1> <y1> <x2> <y2>" bare line, or the line part of an open dimension.
    if (n == 4) {
        if (w_DimFl) {
            ReleaseSunLine();                         // a second line keeps the first as a line
            SetEntAttr(EntSunLine.att);
            EntSunLine.CrvNo = 0;
            EntSunLine.x1 = Num(t[0]);
            EntSunLine.y1 = Num(t[1]);
            EntSunLine.x2 = Num(t[2]);
            EntSunLine.y2 = Num(t[3]);
            sunLineWaiting_ = true;
        } else {
            TJwwEntLine& e = NewEnt(*this, 1, EntLineN, EntLine);
            e.CrvNo = w_CrvFl ? w_CrvNo : 0;
            e.x1 = Num(t[0]);
            e.y1 = Num(t[1]);
            e.x2 = Num(t[2]);
            e.y2 = Num(t[3]);
        }
        w_Attr = 0;
        w_IPNo = 0;
    }
}
