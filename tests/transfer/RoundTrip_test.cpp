// Read, write back, read again: generated transfer files of every kind must come back as the
// same entities (kinds, order, geometry to the 15 digits written, texts byte for byte,
// attributes and attribute bits), blocks and degenerate entities aside; with the
// curve-keeping re-emission, curves stay curves. And the reading and writing side by side give
// the store and the bytes of the plain path, on the generated files and the fuzz corpus.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "helpers/Parallel.h"
#include "helpers/TextFile.h"
#include "tests/TestUtil.h"
#include "transfer/JwwGaibu.h"

using testutil::U;

namespace {

// ---------------------------------------------------------------------------------------------
// Generator of transfer files: lines as UTF-16 text, encoded at the end.

class TGen {
public:
    TGen(unsigned seed, bool utf8) : rng_(seed), utf8_(utf8) {}

    // The file's lines; header holds the text-type lines the host would know on reading back.
    std::vector<UnicodeString> lines, header;

    void Make() {
        if (Chance(50)) TextTypes();
        if (Chance(30)) Put(u"file=" + U("C:\\jww\\図面 1.jww"));
        if (Chance(30)) Put(u"hk 0");
        if (Chance(30)) Put(u"hzs 420 297");
        if (Chance(20)) Put(u"bz");
        if (Chance(50)) Put(u"hn " + Num() + u" " + Num() + u" " + Num() + u" " + Num());
        if (Chance(30)) {
            UnicodeString hs = u"hs";
            for (int g = 0; g < 16; ++g) (hs += u' ') += NumText(Int(1, 100));
            Put(hs);
        }
        if (Chance(20)) Put(u"hrgb 255 65280 16711680 0 128 32896 8388736 16777215");
        const bool widths = Chance(60);
        const int n = Int(5, 80);
        for (int i = 0; i < n; ++i) {
            Attributes(widths);
            Entity();
        }
    }

    std::string Bytes() const { return Encode(lines, true); }
    std::string HeaderBytes() const { return Encode(header, false); }

private:
    mutable std::mt19937 rng_;
    bool utf8_;

    std::string Encode(const std::vector<UnicodeString>& ls, bool mark) const {
        std::string out = mark && utf8_ ? "\xEF\xBB\xBF" : "";
        for (const UnicodeString& l : ls) {
            EncodeAppend(out, l, utf8_ ? TTextEnc::Utf8 : TTextEnc::Ansi);
            out += Chance(10) ? "\n" : "\r\n";
        }
        return out;
    }

    bool Chance(int percent) const { return std::uniform_int_distribution<int>(0, 99)(rng_) < percent; }
    int Int(int lo, int hi) const { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
    template <typename T> const T& Pick(std::initializer_list<T> items) const {
        return items.begin()[Int(0, static_cast<int>(items.size()) - 1)];
    }
    void Put(UnicodeString s) { lines.push_back(std::move(s)); }

    // A number in one of the forms the host or a hand-edited file may use.
    UnicodeString Num() const {
        double v;
        switch (Int(0, 5)) {
        case 0: v = Int(-1000, 1000); break;
        case 1: v = std::uniform_real_distribution<double>(-1e4, 1e4)(rng_); break;
        case 2: v = Int(-100000, 100000) / 1000.0; break;
        case 3: v = std::uniform_real_distribution<double>(-1, 1)(rng_) * 1e-6; break;
        case 4: v = std::uniform_real_distribution<double>(1, 9)(rng_) * 1e16; break;
        default: v = 1.0 / Int(1, 9); break;
        }
        return NumText(v);
    }
    UnicodeString NumText(double v) const {
        std::string s;
        AppendFloatS(s, v);
        switch (Int(0, 7)) {   // odd spellings of the same value
        case 0: if (v >= 0) s = "+" + s; break;
        case 1: if (s.find_first_of(".E") == std::string::npos) s += ".0"; break;
        case 2: if (s.find('E') == std::string::npos) s += "e0"; break;
        case 3: if (s.rfind("0.", 0) == 0) s = s.substr(1); break;
        case 4: if (s.find_first_of(".E") == std::string::npos) s += "."; break;
        default: break;
        }
        return UnicodeString(s.begin(), s.end());
    }
    UnicodeString Pos() const { return NumText(Int(1, 500) / 4.0); }
    UnicodeString IntText(int v) const {
        UnicodeString s = IntToStrS(v);
        if (Chance(10) && v >= 0) s = (Chance(50) ? u"+" : u"0") + s;
        return s;
    }
    UnicodeString HexDigit(int v) const {
        const char16_t* digits = Chance(20) ? u"0123456789abcdef" : u"0123456789ABCDEF";
        return UnicodeString(1, digits[v]);
    }

    UnicodeString Text() const {
        static const char* const pieces[] = {
            "寸法", "図面", "平面図", " ", "　", "\"", "=", "a=b", "ソ", "表示", "能力", "ｱｲｳｴｵ", "ABC",
            "1/2", "<>", "\"\"", "ｶﾞ", "「注記」", "、", "file=x", "＃", "φ100", "kg", "\\", "#"};
        UnicodeString t;
        if (Chance(10)) t += u" ";
        const int n = Int(1, 5);
        for (int i = 0; i < n; ++i) t += U(pieces[Int(0, std::size(pieces) - 1)]);
        if (utf8_ && Chance(20)) t += U("～😀");   // outside code page 932
        if (Chance(5)) t = Pick({u" ", u"　 "});     // blank: not written back
        return t;
    }

    void TextTypes() {
        for (const char16_t* key : {u"hcw", u"hch", u"hcd"}) {
            UnicodeString l = key;
            for (int k = 1; k <= 10; ++k) (l += u' ') += NumText(Int(1, 40) / 4.0);
            header.push_back(l);
        }
        UnicodeString l = u"hcc";
        for (int k = 1; k <= 10; ++k) (l += u' ') += IntText(Int(1, 9));
        header.push_back(l);
        for (const UnicodeString& h : header) Put(h);
    }

    void Attributes(bool widths) {
        if (Chance(25)) Put(u"lg" + HexDigit(Int(0, 15)) + (Chance(30) ? u" " + IntText(Int(0, 3)) : u""));
        if (Chance(35)) Put(u"ly" + HexDigit(Int(0, 15)) + (Chance(30) ? u" " + IntText(Int(0, 3)) : u""));
        if (Chance(5)) Put(u"lgn" + U("グループ 1"));
        if (Chance(5)) Put(u"lyn" + U("壁 芯"));
        if (Chance(30)) {
            const int c = Pick({1, 2, 5, 9, 10, 101, 356, 0});
            Put(u"lc" + IntText(c) + (c == 10 && Chance(80) ? u" " + IntText(Int(0, 16777215)) : u""));
        }
        if (Chance(20)) Put(u"lt" + IntText(Pick({1, 2, 9, 11, 19, 31})));
        if (widths && Chance(25)) Put(u"lw" + IntText(Int(0, 30000)));
        if (Chance(20)) {
            const int m = Int(0, 10);
            Put(m == 0 ? u"cn0 " + Pos() + u" " + Pos() + u" " + NumText(Int(0, 8) / 8.0) + u" " + IntText(Int(1, 9))
                       : u"cn" + IntText(m));
        }
        if (Chance(15)) Put(u"cc" + UnicodeString(1, u"012345678"[Int(0, 8)]));
        if (Chance(10)) Put(u"cn\"$" + U(Pick({"ＭＳ 明朝", "ＭＳ ゴシック", "Arial", "Times New Roman"})));
        if (Chance(15)) Put(u"pn" + IntText(Int(1, 9)));
        if (Chance(5)) Put(u"hp" + IntText(Int(1, 99)) + Pick<UnicodeString>({u"", u"ln", u"ci"}) + u" " + Pos() + u" " + Pos());
        if (Chance(5)) Put(u"hhp" + IntText(Int(1, 99)));
        Bits();
    }

    void Bits() {
        if (!Chance(20)) return;
        const int bits = Int(1, 31);
        for (int b = 0; b < 5; ++b)
            if (bits & (1 << b)) Put(u"z" + IntToStrS(b + 1));
    }

    UnicodeString LineText(bool degenerateAllowed) {
        const UnicodeString x = Pos(), y = Pos();
        if (degenerateAllowed && Chance(5)) return x + u" " + y + u" " + x + u" " + y;
        return x + u" " + y + u" " + Pos() + u" " + NumText(Int(501, 900) / 4.0);
    }

    void Entity() {
        switch (Int(0, 15)) {
        case 0: case 1: case 2: Put(LineText(true)); break;
        case 3: {   // a curve, its lines possibly marked one by one
            Put(u"pl");
            const int k = Int(1, 6);
            for (int i = 0; i < k; ++i) {
                Bits();
                Put(LineText(true));
            }
            if (Chance(70)) Put(u"#");
            break;
        }
        case 4: Put(u"ci " + Pos() + u" " + Pos() + u" " + (Chance(5) ? u"0" : Pos())); break;
        case 5:
            Put(u"ci " + Pos() + u" " + Pos() + u" " + Pos() + u" " + Num() + u" " + Num() + u" " +
                NumText(Int(1, 20) / 10.0) + u" " + Num());
            break;
        case 6: case 7: {
            static const char16_t* const keys[] = {u"ch", u"cv", u"cs", u"cr", u"co", u"cp", u"ct", u"ck", u"cz", u"c2"};
            Put(UnicodeString(keys[Int(0, 9)]) + u" " + Num() + u" " + Num() + u" " + Pos() + u" " + Num() + u" \"" + Text());
            break;
        }
        case 8: Put(u"pt " + Num() + u" " + Num()); break;
        case 9:
            Put(u"pt " + Num() + u" " + Num() + u" " + NumText(Int(1, 8) / 2.0) + u" " + Num() + u" " + IntText(Int(-7, 11)));
            break;
        case 10: {   // a dimension: its bits may stand before "msg" or before its text
            Put(u"msg");
            if (Chance(20)) Bits();
            Put(LineText(false));
            if (Chance(20)) Bits();
            Put(u"cs " + Num() + u" " + Num() + u" " + Pos() + u" " + Num() + u" \"" +
                (Chance(90) ? Text() : U("１２３")));
            break;
        }
        case 11: Put(u"BL " + Pos() + u" " + Pos() + u" " + U("部品A")); break;
        case 12: {   // solids of two, three and four points, some with equal points to reduce
            const UnicodeString p[] = {Pos() + u" " + Pos(), Pos() + u" " + Pos(), Pos() + u" " + Pos(), Pos() + u" " + Pos()};
            switch (Int(0, 4)) {
            case 0: Put(u"sl " + p[0] + u" " + p[1]); break;
            case 1: Put(u"sl " + p[0] + u" " + p[1] + u" " + p[2]); break;
            case 2: Put(u"sl " + p[0] + u" " + p[0] + u" " + p[2]); break;
            case 3: Put(u"sl " + p[0] + u" " + p[1] + u" " + p[2] + u" " + p[3]); break;
            default: Put(u"sl " + p[0] + u" " + p[1] + u" " + p[2] + u" " + p[0]); break;
            }
            break;
        }
        case 13: {
            const bool c = Chance(50);
            Put(UnicodeString(c ? u"sc " : u"se ") + Pos() + u" " + Pos() + u" " + Pos() + u" " + NumText(Int(1, 10) / 10.0) +
                u" " + Num() + u" " + Num() + u" " + Num() + u" " + IntText(c ? Pick({0, 5, 100, -1}) : Pick({0, 100})));
            break;
        }
        case 14: {
            const double r = Int(10, 100);
            Put(UnicodeString(Chance(50) ? u"so " : u"sg ") + Pos() + u" " + Pos() + u" " + NumText(r) + u" " +
                NumText(Int(1, 10) / 10.0) + u" " + Num() + u" " + Num() + u" " + Num() + u" " + NumText(r / Int(2, 5)));
            break;
        }
        default: break;   // attributes only
        }
    }
};

// ---------------------------------------------------------------------------------------------
// Entities as comparable text: what the writer carries over, field by field.

struct TEnt {
    int kind;
    int curve;            // 0, or the rank of the entity's curve in order of appearance
    std::string fields;
    bool operator==(const TEnt&) const = default;
};

std::ostream& operator<<(std::ostream& os, const TEnt& e) {
    return os << "{kind " << e.kind << ", curve " << e.curve << ", " << e.fields << "}";
}

class TDescribe {
public:
    explicit TDescribe(const TJGdata& jg) : jg_(jg) {}

    // Entities in file order; with curvesLast, the lines of curves follow everything else,
    // curve by curve. Blocks and what the writer refuses are left out.
    std::vector<TEnt> List(bool curvesLast, bool keepCurves) const {
        std::vector<TEnt> out;
        std::map<int, std::vector<TEnt>> curves;
        std::map<int, int> rank;
        for (int i = 0; i < jg_.EntN; ++i) {
            const TJwwEntNo& e = jg_.EntNo[i];
            std::string f;
            if (!Fields(e, f)) continue;
            int crv = e.yn == 1 ? jg_.EntLine[e.no].CrvNo : 0;
            if (!keepCurves) crv = 0;
            if (crv > 0 && curvesLast) {
                curves[crv].push_back({e.yn, crv, f});
                continue;
            }
            out.push_back({e.yn, crv, f});
        }
        for (auto& [c, ls] : curves) out.insert(out.end(), ls.begin(), ls.end());
        for (TEnt& e : out)
            if (e.curve > 0) e.curve = rank.emplace(e.curve, static_cast<int>(rank.size()) + 1).first->second;
        return out;
    }

private:
    const TJGdata& jg_;

    static std::string R(double v) { std::string s; AppendFloatS(s, v); return s; }
    static void Add(std::string& f, const char* name, double v) { f += name; f += '='; f += R(v); f += ' '; }
    static void AddI(std::string& f, const char* name, int v) { f += name; f += '='; f += std::to_string(v); f += ' '; }
    static void AddS(std::string& f, const char* name, const UnicodeString& s) { f += name; f += "=["; f += StrToUtf8(s); f += "] "; }
    static bool Blank(const UnicodeString& s) { return StrNoSpace(s).empty(); }

    // z4 and z5 exclude each other in the host's file; z5 wins.
    void Layer(std::string& f, const TJwwEntAttr& a, int bits) const {
        AddI(f, "lg", a.LGrp); AddI(f, "ly", a.Lay); AddI(f, "bits", bits & 16 ? bits & ~8 : bits);
    }
    void LineAtt(std::string& f, const TJwwEntAttr& a) const {
        AddI(f, "col", a.Col); AddI(f, "ltp", a.Ltp); AddI(f, "wid", a.Wid);
    }
    void SolidColour(std::string& f, const TJwwEntAttr& a, int color) const {
        AddI(f, "col", a.Col);
        if (a.Col == 10) AddI(f, "value", color);
    }
    void Text(std::string& f, const TJwwEntText& t) const {
        AddI(f, "no", t.no); AddI(f, "cc", t.cc); AddI(f, "cn", t.cn);
        Add(f, "mw", t.mw); Add(f, "mh", t.mh); Add(f, "md", t.md); AddI(f, "tcol", t.att.Col);
        Add(f, "x1", t.x1); Add(f, "y1", t.y1); Add(f, "x2", t.x2); Add(f, "y2", t.y2);
        AddS(f, "fo", t.fo); AddS(f, "st", t.st);
    }

    bool Fields(const TJwwEntNo& e, std::string& f) const {
        switch (e.yn) {
        case 1: {
            const TJwwEntLine& r = jg_.EntLine[e.no];
            if (r.x1 == r.x2 && r.y1 == r.y2) return false;
            Layer(f, r.att, r.att.Attr); LineAtt(f, r.att);
            Add(f, "x1", r.x1); Add(f, "y1", r.y1); Add(f, "x2", r.x2); Add(f, "y2", r.y2);
            return true;
        }
        case 2: {
            const TJwwEntCircle& r = jg_.EntCirc[e.no];
            if (r.cr == 0) return false;
            Layer(f, r.att, r.att.Attr); LineAtt(f, r.att);
            Add(f, "cx", r.cx); Add(f, "cy", r.cy); Add(f, "cr", r.cr);
            return true;
        }
        case 3: {
            const TJwwEntArc& r = jg_.EntArc[e.no];
            Layer(f, r.att, r.att.Attr); LineAtt(f, r.att);
            Add(f, "cx", r.cx); Add(f, "cy", r.cy); Add(f, "cr", r.cr); Add(f, "sa", r.sa);
            Add(f, "ea", r.ea); Add(f, "he", r.he); Add(f, "ka", r.ka);
            return true;
        }
        case 4: {
            const TJwwEntText& r = jg_.EntText[e.no];
            if (Blank(r.st)) return false;
            Layer(f, r.att, r.att.Attr); Text(f, r);
            return true;
        }
        case 5: {
            const TJwwEntPnt& r = jg_.EntPnt[e.no];
            Layer(f, r.att, r.att.Attr); AddI(f, "pcol", r.att.Col); AddI(f, "wid", r.att.Wid);
            Add(f, "px", r.px); Add(f, "py", r.py);
            return true;
        }
        case 6: {
            const TJwwEntMark& r = jg_.EntMark[e.no];
            Layer(f, r.att, r.att.Attr); AddI(f, "pcol", r.att.Col); AddI(f, "wid", r.att.Wid);
            Add(f, "px", r.px); Add(f, "py", r.py); Add(f, "bai", r.bai); Add(f, "ang", r.ang); AddI(f, "cod", r.cod);
            return true;
        }
        case 7: {
            const TJwwEntDim& r = jg_.EntDim[e.no];
            Layer(f, r.att, r.att.Attr | r.lin.att.Attr); LineAtt(f, r.lin.att);
            Add(f, "lx1", r.lin.x1); Add(f, "ly1", r.lin.y1); Add(f, "lx2", r.lin.x2); Add(f, "ly2", r.lin.y2);
            TJwwEntText t = r.txt;   // a blank dimension text is written as the line's length
            if (Blank(t.st)) t.st = FloatToStrS(std::trunc(PointDist(r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2) / 1e-10 + 0.5) * 1e-10);
            Text(f, t);
            return true;
        }
        case 9: {
            const TJwwEntSld2& r = jg_.EntSld2[e.no];
            Layer(f, r.att, r.att.Attr); SolidColour(f, r.att, r.Color); AddI(f, "wid", r.att.Wid);
            Add(f, "x1", r.x1); Add(f, "y1", r.y1); Add(f, "x2", r.x2); Add(f, "y2", r.y2);
            return true;
        }
        case 10: {
            const TJwwEntSld3& r = jg_.EntSld3[e.no];
            Layer(f, r.att, r.att.Attr); SolidColour(f, r.att, r.Color);
            for (double v : {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3}) Add(f, "p", v);
            return true;
        }
        case 11: {
            const TJwwEntSld4& r = jg_.EntSld4[e.no];
            Layer(f, r.att, r.att.Attr); SolidColour(f, r.att, r.Color);
            for (double v : {r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4}) Add(f, "p", v);
            return true;
        }
        case 12: case 13: {
            const TJwwEntSldC& r = e.yn == 12 ? jg_.EntSldC[e.no] : jg_.EntSldE[e.no];
            Layer(f, r.att, r.att.Attr); SolidColour(f, r.att, r.Color);
            if (e.yn == 13) AddI(f, "wid", r.att.Wid);
            for (double v : {r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da}) Add(f, "v", v);
            AddI(f, "fl", r.fl);
            return true;
        }
        case 14: case 15: {
            const TJwwEntSldD& r = e.yn == 14 ? jg_.EntSldO[e.no] : jg_.EntSldG[e.no];
            Layer(f, r.att, r.att.Attr); SolidColour(f, r.att, r.Color);
            for (double v : {r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri}) Add(f, "v", v);
            return true;
        }
        default: return false;   // blocks are not written back
        }
    }
};

// ---------------------------------------------------------------------------------------------

struct TCase { bool utf8; bool curves; };

void ReadWriteRead(unsigned seed, TCase c, const testutil::TempDir& dir, std::set<int>& kindsSeen) {
    TGen gen(seed, c.utf8);
    gen.Make();
    const std::string input = gen.Bytes();

    TJGdata a;
    a.ReadTempBytes(input);
    ASSERT_EQ(a.MojiCode, c.utf8);
    a.abort = [] { return false; };
    a.S_Init();
    a.SendMem(u"hd");
    if (c.curves) a.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    else a.S_EntAll(-1, -1, -1, -1, -1, -1, -1, 0);
    const UnicodeString fn = dir.File("JWC_TEMP.TXT");
    ASSERT_TRUE(a.SaveTempFile(fn));

    // The host knows its text types when it reads the file back; give the second reading
    // the same ones, behind the byte-order mark.
    std::string output = testutil::ReadBytes(dir / "JWC_TEMP.TXT");
    const std::string mark = "\xEF\xBB\xBF";
    ASSERT_EQ(output.rfind(mark, 0) == 0, c.utf8);
    TJGdata b;
    if (gen.header.empty()) {
        ASSERT_TRUE(b.OpenTempFile(fn));
    } else {
        output.insert(c.utf8 ? mark.size() : 0, gen.HeaderBytes());
        b.ReadTempBytes(output);
    }

    EXPECT_EQ(b.Zusun, a.Zusun);
    EXPECT_EQ(b.w_LGrp, a.CurLGrp);   // the closing lines restore the host's layer group and layer
    EXPECT_EQ(b.w_Lay, a.CurLay);
    const std::vector<TEnt> want = TDescribe(a).List(c.curves, c.curves);
    const std::vector<TEnt> got = TDescribe(b).List(false, c.curves);
    for (const TEnt& e : want) kindsSeen.insert(e.curve > 0 ? -1 : e.kind);
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(got[i], want[i]);
    }
}

class RoundTrip : public ::testing::TestWithParam<TCase> {};

TEST_P(RoundTrip, GeneratedFilesComeBackAsTheSameEntities) {
    testutil::TempDir dir;
    std::set<int> kindsSeen;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        ReadWriteRead(seed, GetParam(), dir, kindsSeen);
        if (HasFatalFailure()) return;
    }
    // Every kind written back came through, and curve lines (-1) where curves are kept.
    std::set<int> all{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15};
    if (GetParam().curves) all.insert(-1);
    EXPECT_EQ(kindsSeen, all);
}

INSTANTIATE_TEST_SUITE_P(Encodings, RoundTrip,
                         ::testing::Values(TCase{false, false}, TCase{true, false},
                                           TCase{false, true}, TCase{true, true}),
                         [](const auto& info) {
                             return std::string(info.param.utf8 ? "Utf8Mark" : "Cp932") +
                                    (info.param.curves ? "KeepingCurves" : "FileOrder");
                         });

// ---------------------------------------------------------------------------------------------
// Side by side against the plain path.

// The side-by-side paths on `threads` threads for inputs of any size, reading chunks of about
// `readChunk` bytes with `lookBack` bytes of look-back over every line and `keywordBack` before
// them over the state lines, and writing `chunk` entities per hand-off; threads 1 gives the plain
// path.
struct TSpreadSizes {
    int chunk = 1000;
    size_t readChunk = 1, lookBack = 64, keywordBack = 0;
};

class TSpread {
public:
    TSpread(int threads, TSpreadSizes sizes)
        : threads_(Parallel::g_ThreadsForTests), bytes_(TJGdata::SpreadBytes),
          entities_(TJGdata::SpreadEntities), chunk_(TJGdata::WriteChunk),
          first_(TJGdata::ReadFirstChunk), readChunk_(TJGdata::ReadChunk), lookBack_(TJGdata::ReadLookBack),
          keywordBack_(TJGdata::ReadKeywordBack) {
        Parallel::g_ThreadsForTests = threads;
        TJGdata::SpreadBytes = 0;
        TJGdata::SpreadEntities = 0;
        TJGdata::WriteChunk = sizes.chunk;
        TJGdata::ReadFirstChunk = sizes.readChunk;
        TJGdata::ReadChunk = sizes.readChunk;
        TJGdata::ReadLookBack = sizes.lookBack;
        TJGdata::ReadKeywordBack = sizes.keywordBack;
    }
    ~TSpread() {
        Parallel::g_ThreadsForTests = threads_;
        TJGdata::SpreadBytes = bytes_;
        TJGdata::SpreadEntities = entities_;
        TJGdata::WriteChunk = chunk_;
        TJGdata::ReadFirstChunk = first_;
        TJGdata::ReadChunk = readChunk_;
        TJGdata::ReadLookBack = lookBack_;
        TJGdata::ReadKeywordBack = keywordBack_;
    }

private:
    int threads_;
    size_t bytes_;
    int entities_, chunk_;
    size_t first_, readChunk_, lookBack_, keywordBack_;
};

// A build with the one-thread option runs the plain path whatever a test asks for.
bool BuiltForOneThread() {
    TSpread spread(2, {});
    return Parallel::Threads() == 1;
}

// The store as read, and the bytes written back with "hd" in front ("hq" when aborted at once).
struct TRun {
    std::unique_ptr<TJGdata> jg = std::make_unique<TJGdata>();
    TJGstate read;
    std::string out;
};

TRun ReadAndWrite(const std::string& input, int threads, TSpreadSizes sizes, bool abort = false) {
    TSpread spread(threads, sizes);
    TRun r;
    r.jg->ReadTempBytes(input);
    r.read = *r.jg;
    r.jg->abort = [abort] { return abort; };
    r.jg->S_Init();
    r.jg->SendMem(u"hd");
    r.jg->S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    r.out = r.jg->t_Mem.Bytes();
    return r;
}

template <typename T>
void ExpectSameList(const char* name, const TGrowList<T>& a, const TGrowList<T>& b, int count) {
    EXPECT_EQ(a.Length(), b.Length()) << name;
    for (int i = 0; i < count; ++i)
        if (!(a[i] == b[i])) {
            ADD_FAILURE() << name << " entry " << i << " differs";
            return;
        }
}

void ExpectSameStore(const TRun& plain, const TRun& spread) {
    EXPECT_TRUE(plain.read == spread.read) << "the state after reading differs";
    const TJGdata &a = *plain.jg, &b = *spread.jg;
    ExpectSameList("EntNo", a.EntNo, b.EntNo, a.EntN);
    ExpectSameList("EntLine", a.EntLine, b.EntLine, a.EntLineN);
    ExpectSameList("EntCirc", a.EntCirc, b.EntCirc, a.EntCircN);
    ExpectSameList("EntArc", a.EntArc, b.EntArc, a.EntArcN);
    ExpectSameList("EntText", a.EntText, b.EntText, a.EntTextN);
    ExpectSameList("EntPnt", a.EntPnt, b.EntPnt, a.EntPntN);
    ExpectSameList("EntMark", a.EntMark, b.EntMark, a.EntMarkN);
    ExpectSameList("EntDim", a.EntDim, b.EntDim, a.EntDimN);
    ExpectSameList("EntBlk", a.EntBlk, b.EntBlk, a.EntBlkN);
    ExpectSameList("EntSld2", a.EntSld2, b.EntSld2, a.EntSld2N);
    ExpectSameList("EntSld3", a.EntSld3, b.EntSld3, a.EntSld3N);
    ExpectSameList("EntSld4", a.EntSld4, b.EntSld4, a.EntSld4N);
    ExpectSameList("EntSldC", a.EntSldC, b.EntSldC, a.EntSldCN);
    ExpectSameList("EntSldE", a.EntSldE, b.EntSldE, a.EntSldEN);
    ExpectSameList("EntSldO", a.EntSldO, b.EntSldO, a.EntSldON);
    ExpectSameList("EntSldG", a.EntSldG, b.EntSldG, a.EntSldGN);
    EXPECT_EQ(plain.out, spread.out) << "the bytes written differ";
}

// Every 8-bit input of more than a line is read in chunks; every drawing of more entities than
// a chunk is written in chunks.
void CompareSpread(const std::string& input, int threads, TSpreadSizes sizes, bool eightBit,
                   TRun* spreadRun = nullptr) {
    SCOPED_TRACE(testing::Message() << threads << " threads, chunks of " << sizes.chunk << " entities, "
                                    << sizes.readChunk << " bytes, look-back " << sizes.lookBack << " + "
                                    << sizes.keywordBack);
    const TRun plain = ReadAndWrite(input, 1, sizes);
    TRun spread = ReadAndWrite(input, threads, sizes);
    if (spreadRun) *spreadRun = std::move(spread);
    const TRun& spreadNow = spreadRun ? *spreadRun : spread;
    if (BuiltForOneThread() && threads > 1) GTEST_SKIP() << "built for one thread";
    EXPECT_EQ(plain.jg->ChunksRead, 0);
    EXPECT_EQ(plain.jg->ChunksWritten, 0);
    if (eightBit && std::count(input.begin(), input.end(), '\n') > 2) {
        EXPECT_GT(spreadNow.jg->ChunksRead, 1);
    }
    if (plain.jg->EntN > sizes.chunk) {
        EXPECT_GT(spreadNow.jg->ChunksWritten, 1);
    }
    ExpectSameStore(plain, spreadNow);
}

// Many generated files one after another: every kind, curves and dimensions across chunk ends.
std::string GeneratedDrawing(unsigned seed, bool utf8, int files) {
    std::string all = utf8 ? "\xEF\xBB\xBF" : "";
    for (int k = 0; k < files; ++k) {
        TGen gen(seed * 1000 + static_cast<unsigned>(k), utf8);
        gen.Make();
        std::string bytes = gen.Bytes();
        if (utf8) bytes.erase(0, 3);
        all += bytes;
    }
    return all;
}

TEST(SideBySide, GeneratedDrawingsAreReadAndWrittenAsOnOneThread) {
    // Reading chunks of one line and no look-back guess wrong wherever the state changed since
    // the last chunk read again; larger chunks and look-backs guess right more often.
    struct Case { int threads; TSpreadSizes sizes; };
    const Case cases[] = {{2, {1, 1, 0, 0}},     {3, {7, 40, 64, 0}},     {8, {2, 200, 0, 300}},
                          {5, {50, 1, 4096, 0}}, {8, {1000, 2000, 512, 4000}}, {3, {9, 300, 40, 2000}}};
    for (bool utf8 : {false, true}) {
        for (unsigned seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << (utf8 ? "UTF-8" : "CP932") << ", seed " << seed);
            const std::string input = GeneratedDrawing(seed, utf8, seed % 4 == 0 ? 60 : 3);
            for (const Case& c : cases) {
                CompareSpread(input, c.threads, c.sizes, true);
                if (HasFatalFailure() || IsSkipped()) return;
            }
        }
    }
}

TEST(SideBySide, FuzzCorpusAndReaderFixturesAreReadAndWrittenAsOnOneThread) {
    const std::filesystem::path corpus = std::filesystem::path(T846_FIXTURES) / ".." / ".." / "fuzz" / "seeds";
    std::vector<std::filesystem::path> files;
    for (const char* dir : {"transfer", "rules"})
        for (const auto& e : std::filesystem::directory_iterator(corpus / dir)) files.push_back(e.path());
    for (const char* name : {"reader_cp932.txt", "reader_utf8bom.txt", "reader_utf16le.txt", "reader_utf16be.txt"})
        files.push_back(testutil::Fixture(name));
    ASSERT_GT(files.size(), 10u);
    for (const auto& file : files) {
        SCOPED_TRACE(file.filename().string());
        const std::string input = testutil::ReadBytes(file);
        const bool sixteen = input.rfind("\xFF\xFE", 0) == 0 || input.rfind("\xFE\xFF", 0) == 0;
        for (const TSpreadSizes sizes : {TSpreadSizes{1, 1, 0, 0}, TSpreadSizes{3, 16, 64, 200}}) {
            CompareSpread(input, 4, sizes, !sixteen);
            if (IsSkipped()) return;
        }
    }
}

// Chunks of one line without look-back: each later chunk is read from the state after the first
// line (or after the last chunk read again). Where that guess is wrong the chunk is read again
// and the store is the one-thread store; where the state stays, no chunk is read again.
TEST(SideBySide, AWrongGuessIsReadAgainAndARightOneKept) {
    const std::string lines = "0 0 10 0\n1 1 11 1\n2 2 12 2\n3 3 13 3\n4 4 14 4\n5 5 15 5\n";
    struct Case {
        const char* what;
        std::string input;
        bool redone;
    };
    const Case cases[] = {
        {"an attribute set once near the top", "hq\nlc5\nly3\n" + lines + lines, true},
        {"a curve open across chunks", "hq\n" + lines + "pl\n" + lines + "#\n" + lines, true},
        {"a dimension line waiting for its text in the next chunk",
         "hq\nmsg\n0 0 10 0\ncs 0 0 10 0 \"10\n" + lines + "msg\ncs 1 1 2 2 \"no line\n", true},
        {"settings late in the file", "hq\n" + lines + "hk 30\nhcw 1 2 3 4 5 6 7 8 9 10\nlgnName\n" + lines, true},
        {"a point and an indicated point", "hq\nhp1 5 5\n" + lines + "hhp1\npt 1 1\n" + lines, true},
        {"the state never changing after the first line", "lc3\n" + lines + lines + lines, false},
    };
    for (const Case& c : cases) {
        for (int threads : {2, 4}) {
            SCOPED_TRACE(testing::Message() << c.what << ", " << threads << " threads");
            TRun spread;
            CompareSpread(c.input, threads, {1000, 1, 0, 0}, true, &spread);
            if (HasFatalFailure() || IsSkipped()) return;
            if (c.redone) {
                EXPECT_GE(spread.jg->ChunksReadAgain, 1);
                // The state read again is what later chunks guess from: at most the chunks
                // already in flight are read again as well.
                EXPECT_LT(spread.jg->ChunksReadAgain, spread.jg->ChunksRead - 1);
            } else {
                EXPECT_EQ(spread.jg->ChunksReadAgain, 0);
            }
        }
    }
}

// Drawings where the guess of a chunk's start state has to carry what lies far back, or is
// wrong and the chunk must be formatted again: every chunk size from one entity up, on two and
// three threads, writes the plain path's bytes; redone says whether a chunk was formatted again.
TEST(SideBySide, WrongGuessesAreFormattedAgain) {
    auto repeat = [](const std::string& s, int n) {
        std::string all;
        for (int i = 0; i < n; ++i) all += s;
        return all;
    };
    struct Case {
        const char* what;
        std::string input;
        bool redone;   // some chunk's guess is wrong (for chunks of two entities)
    };
    const Case cases[] = {
        // The text type, "cc" and font of one text at the top hold for every later text and
        // dimension, far behind the look back of any chunk.
        {"attributes once at the top",
         "cn0 2.5 3 0.5 4\r\ncc4\r\ncn\"$Font A\r\nch 0 0 5 0 \"top\r\n" +
             repeat("lc2\r\n0 0 1 1\r\nlc3\r\n1 1 2 2\r\n", 30) + "cn0 2.5 3 0.5 4\r\nch 1 1 5 0 \"end\r\n",
         false},
        // A free text size set long before numbered types: it counts again at the next free text.
        {"free size behind a numbered type",
         "cn0 7 7 0 2\r\nch 0 0 5 0 \"a\r\ncn3\r\nch 0 0 5 0 \"b\r\n" + repeat("0 0 1 1\r\n", 9) +
             "cn0 7 7 0 2\r\nch 0 0 5 0 \"c\r\n",
         false},
        // Header lines late in the file: the text widths come after the texts that use them.
        {"header lines late",
         repeat("lw3\r\n0 0 1 1\r\ncn11\r\nch 0 0 5 0 \"x\r\n", 6) + "hcw 1 2 3 4 5 6 7 8 9 10\r\nlw1\r\n1 2 3 4\r\n",
         false},
        // A dimension, a curve and a solid across every chunk end.
        {"dimensions and curves across chunk ends",
         repeat("msg\r\n0 0 10 0\r\ncs 0 1 3 0 \"10\r\npl\r\n0 0 1 0\r\n1 0 1 1\r\n1 1 0 1\r\n#\r\nlc10 99\r\nsl 0 0 1 0 1 1\r\nlc1\r\n", 5),
         false},
        // A line of colour 10 after one of colour 5: its bare "lc10" leaves the solid's colour
        // value unknown to the host, so the next solid of colour 10 writes it again. The guess
        // for the chunk of that solid sees the line of colour 10 alone and takes the value as
        // known: that chunk is formatted again.
        {"arbitrary colour left unknown",
         "lc10 255\r\nsl 0 0 10 0 10 10\r\npt 1 1\r\nlc5\r\n0 0 1 1\r\nlc10\r\n0 0 2 2\r\nlc10 255\r\nsl 0 0 20 0 20 20\r\npt 2 2\r\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int threads : {2, 3}) {
            for (int chunk : {1, 2, 3, 5}) {
                SCOPED_TRACE(testing::Message() << threads << " threads, chunks of " << chunk);
                const TRun plain = ReadAndWrite(c.input, 1, TSpreadSizes{chunk});
                const TRun spread = ReadAndWrite(c.input, threads, TSpreadSizes{chunk});
                if (BuiltForOneThread()) {
                    GTEST_SKIP() << "built for one thread";
                }
                ASSERT_GT(spread.jg->ChunksWritten, 1);
                EXPECT_EQ(plain.out, spread.out);
                if (chunk == 2) {
                    EXPECT_EQ(spread.jg->ChunksWrittenAgain > 0, c.redone);
                }
            }
        }
    }
}

// A curve's line is written with its curve, after the other entities, and not at its place: a
// chunk holds as many entities written as the chunk size, wherever the curves' lines lie (at the
// top, between the others, at the end, or nothing else), and the output is the plain one.
TEST(SideBySide, ChunksCountTheEntitiesWritten) {
    const std::string curve = "pl\r\n0 0 1 0\r\n1 0 1 1\r\n1 1 0 1\r\n#\r\n";   // three lines
    std::string curves, plain;
    for (int i = 0; i < 6; ++i) curves += curve;
    for (int i = 0; i < 7; ++i) plain += "lc" + std::to_string(i % 9 + 1) + "\r\n0 0 " + std::to_string(i + 2) + " 1\r\n";
    const std::string between = "0 0 5 5\r\n" + curve + "ci 0 0 3\r\n" + curve + "0 1 5 6\r\n";
    const std::pair<const char*, std::string> drawings[] = {
        {"curves only", curves},
        {"curves first", curves + plain},
        {"curves last", plain + curves},
        {"curves between", plain + between + plain},
    };
    for (const auto& [what, input] : drawings) {
        for (int chunk : {1, 2, 4, 7}) {
            SCOPED_TRACE(testing::Message() << what << ", chunks of " << chunk);
            const TRun one = ReadAndWrite(input, 1, TSpreadSizes{chunk});
            const TRun spread = ReadAndWrite(input, 3, TSpreadSizes{chunk});
            if (BuiltForOneThread()) GTEST_SKIP() << "built for one thread";
            EXPECT_EQ(one.out, spread.out);
            const int entities = spread.jg->EntN;
            EXPECT_EQ(spread.jg->ChunksWritten, (entities + chunk - 1) / chunk) << entities << " entities";
        }
    }
}

// Escape at any of the questions leaves what the plain path leaves: the closing layer lines
// follow from the attributes as the items before the abort left them.
TEST(SideBySide, EscapeLeavesTheAttributesAsOnOneThread) {
    std::string input;
    for (int k = 0; k < 700; ++k)
        input += "lg" + std::to_string(k / 90 % 10) + "\r\nly" + std::to_string(k % 7) + "\r\n0 0 1 " + std::to_string(k + 1) + "\r\n";
    auto written = [&](int threads, int escapeAt) {
        TSpread spread(threads, TSpreadSizes{30});
        TJGdata jg;
        jg.ReadTempBytes(input);
        jg.CurLGrp = 3;
        jg.CurLay = 5;
        int asked = 0;
        jg.abort = [&] { return ++asked == escapeAt; };
        jg.S_Init();
        jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
        return std::pair{jg.t_Mem.Bytes(), asked};
    };
    for (int escapeAt : {1, 2, 3, 4, 6, 7}) {   // seven questions: entities 0, 100 ... 600
        SCOPED_TRACE(testing::Message() << "Escape at question " << escapeAt);
        const auto plain = written(1, escapeAt);
        const auto spread = written(4, escapeAt);
        EXPECT_EQ(plain, spread);
        EXPECT_LE(plain.first.size(), 12u) << "only the closing layer lines";
    }
}

// Escape held from the start: both paths write only the closing layer lines; Escape that comes
// later leaves an output without "hd" and without any entity.
TEST(SideBySide, EscapeEmptiesTheOutputAsOnOneThread) {
    const std::string input = GeneratedDrawing(3, false, 40);
    const TRun plain = ReadAndWrite(input, 1, {5}, true);
    const TRun spread = ReadAndWrite(input, 4, {5}, true);
    EXPECT_EQ(plain.out, spread.out);
    EXPECT_EQ(spread.out.find("hd"), std::string::npos);

    TSpread threads(4, {5});
    TJGdata jg;
    jg.ReadTempBytes(input);
    int asked = 0;
    jg.abort = [&asked] { return ++asked > 3; };
    jg.S_Init();
    jg.SendMem(u"hd");
    jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    EXPECT_GT(asked, 3);
    EXPECT_LE(jg.t_MemN, 2);
    for (int i = 0; i < jg.t_MemN; ++i) EXPECT_TRUE(jg.t_Mem[i].rfind(u"l", 0) == 0) << testutil::U8(jg.t_Mem[i]);
}

}  // namespace
