// Writes a deterministic transfer file with the mix of a real drawing, and a settings file whose
// table 1 recolours it: the inputs of the benchmark.
//
//   t846gen --entities N [--utf8] [--curves C] [--flat] [--seed S] OUT
//   t846gen --settings OUT
//
// The drawing: the host's header lines (scales, paper size, text types, area, layer states),
// then entities with attribute changes every few entities: mostly bare lines, curves of 10-50
// lines inside "pl" ... "#", circles and arcs, texts with Japanese strings, dimensions, solids,
// points and marks on several layer groups and layers, now and then a "z1" bit. Every entity
// counts once; a curve counts its lines. --curves sets the number of curves (default one per
// 200 entities); --flat writes the same lines without the "pl" and "#" around each curve, so a
// file with curves and one without differ in nothing else. The file is CP932 unless --utf8,
// which writes UTF-8 with a byte-order mark.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "helpers/MyFunc.h"
#include "helpers/TextFile.h"

namespace {

// splitmix64: small, fast and the same on every platform.
class TRandom {
public:
    explicit TRandom(std::uint64_t seed) : s_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }
    bool Chance(double p) { return Unit() < p; }

private:
    std::uint64_t s_;
};

// Texts the way draughtspeople write them: room names, notes, scales; full-width and
// half-width characters, all of them in CP932.
const char* const kTexts[] = {
    "平面図", "１階平面図　Ｓ＝１：１００", "２階平面図", "配置図", "立面図（南）", "断面図 A-A'",
    "キッチン", "洋室（６帖）", "和室 ８帖", "浴室", "玄関", "ﾎｰﾙ", "ＷＩＣ", "収納", "ＰＳ",
    "冷蔵庫", "洗濯機置場", "排水管 φ100", "構造用合板 t=12", "ＲＣ造 ３階建", "廊下",
    "ﾊﾞﾙｺﾆｰ", "階段 UP", "吹抜", "物入", "トイレ", "押入", "床の間", "通し柱", "GL+500",
    "外壁：窯業系サイディング", "屋根：ガルバリウム鋼板 立平葺", "「注」寸法は芯々とする",
    "北側斜線", "隣地境界線", "道路中心線", "※既存部分", "Ｘ１", "Ｙ２", "No.12",
};
const char* const kFonts[] = {"ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐゴシック"};
const char* const kTextKeys[] = {"ch", "ch", "ch", "ch", "cv", "ch", "cr", "ch"};

class TGenerator {
public:
    TGenerator(std::uint64_t seed, bool utf8, bool flat) : rnd_(seed), utf8_(utf8), flat_(flat) {
        for (const char* t : kTexts) texts_.push_back(Encode(t));
        for (const char* f : kFonts) fonts_.push_back(Encode(f));
    }

    void Generate(long long entities, long long curves) {
        if (utf8_) out_ += "\xEF\xBB\xBF";
        Header();
        // Curve lengths first, then the other entities spread evenly around the curves.
        std::vector<int> lengths;
        long long curveLines = 0;
        for (long long c = 0; c < curves && curveLines + 10 <= entities; ++c) {
            int len = 10 + rnd_.Below(41);
            if (curveLines + len > entities) len = static_cast<int>(entities - curveLines);
            lengths.push_back(len);
            curveLines += len;
        }
        const long long others = entities - curveLines;
        const size_t nc = lengths.size();
        size_t nextCurve = 0;
        Attributes(true);
        for (long long i = 0; i <= others; ++i) {
            while (nextCurve < nc &&
                   static_cast<long long>(nextCurve) * others <= i * static_cast<long long>(nc)) {
                Curve(lengths[nextCurve++]);
            }
            if (i == others) break;
            if (--untilChange_ <= 0) Attributes(false);
            Entity();
        }
        NamesAndStates();
    }

    std::string Settings() const {
        std::string s = "\xEF\xBB\xBF";
        auto line = [&](std::string_view v) { s.append(v); s += "\r\n"; };
        line("50");
        line("50");
        line("");
        for (int k = 0; k < 5; ++k) line("1");   // points, texts, dimensions, solids, arbitrary
        line("1");
        for (int t = 1; t <= 20; ++t) {
            line(t == 1 ? "ベンチマーク用" : "");
            for (int k = 0; k < 256; ++k) {
                // Table 1 changes most layers: colours 1-9 and a few SXF colours, 0 on some.
                int v = 0;
                if (t == 1) {
                    const int g = k / 16, l = k % 16;
                    v = (g * 7 + l * 3) % 11;
                    if (v == 10) v = 101 + (g + l) % 20;
                }
                std::string text;
                AppendIntS(text, v);
                line(text);
            }
        }
        return s;
    }

    const std::string& Bytes() const { return out_; }

private:
    TRandom rnd_;
    bool utf8_, flat_;
    std::string out_;
    std::vector<std::string> texts_, fonts_;
    int untilChange_ = 0;
    int group_ = 0, layer_ = 0;
    bool textTypeSet_ = false;
    bool fontSet_ = false;

    std::string Encode(const char* utf8) const {
        if (utf8_) return utf8;
        std::string bytes;
        EncodeAppend(bytes, Utf8ToStr(utf8), TTextEnc::Ansi);
        return bytes;
    }

    void Line(std::string_view s) {
        out_.append(s);
        out_ += "\r\n";
    }
    void End() { out_ += "\r\n"; }
    void Num(double v) {
        out_ += ' ';
        AppendFloatS(out_, v);
    }
    void Int(int v) { AppendIntS(out_, v); }
    static char Hex(int v) { return "0123456789ABCDEF"[v & 15]; }

    // A coordinate: snapped to the drawing's grid most of the time, else full precision
    // (offsets, intersections, rotated copies).
    double Coord(double lo, double hi) {
        const double v = rnd_.Range(lo, hi);
        return rnd_.Chance(0.25) ? std::round(v * 10.0) / 10.0 : v;
    }

    void Header() {
        Line("hq");
        Line("hk 0");
        out_ += "hs";
        static const double kScales[16] = {100, 100, 50, 100, 200, 100, 100, 20,
                                           100, 100, 100, 100, 1, 1, 1, 1};
        for (double s : kScales) Num(s);
        End();
        Line("hzs 420 297");
        static const char* const kTypes[4] = {
            "hcw 1 1.5 2 2.5 3 4 5 6 7 10", "hch 1 1.5 2 2.5 3 4 5 6 7 10",
            "hcd 0 0 0 0.5 0.5 0.5 1 1 1 1", "hcc 1 1 2 2 2 3 3 4 5 6"};
        for (const char* t : kTypes) Line(t);
        Line("hn -210 -148.5 210 148.5");
        for (int g = 0; g < 16; ++g) {
            out_ += "lg";
            out_ += Hex(g);
            out_ += g == 0 ? " 2" : " 1";
            End();
            if (g < 4) {
                out_ += "lgn";
                out_ += texts_[static_cast<size_t>(g)];
                End();
            }
            for (int l = 0; l < 16; ++l) {
                out_ += "ly";
                out_ += Hex(l);
                out_ += l < 8 ? " 2" : " 1";
                End();
            }
        }
        Line("#");
    }

    // What the host appends after the entities for "#gn": a second "#", then every layer group's
    // state and name and those of its 16 layers. Groups 0-5 hold the entities, so they and their
    // layers are editable; in the others some layers are shown only, hidden or protected.
    void NamesAndStates() {
        static const char* const kLayerNames[16] = {
            "通り芯", "壁", "建具", "寸法", "文字", "設備", "家具", "仕上",
            "外構", "植栽", "", "補助線", "下書き", "作業用", "図枠", "",
        };
        Line("#");
        for (int g = 0; g < 16; ++g) {
            out_ += "lg";
            out_ += Hex(g);
            out_ += g < 6 ? " 11" : g < 12 ? " 01" : " 00";
            End();
            out_ += "lgn";
            if (g < 6) out_ += texts_[static_cast<size_t>(g)];
            End();
            for (int l = 0; l < 16; ++l) {
                out_ += "ly";
                out_ += Hex(l);
                out_ += g < 6 || l < 12 ? " 11" : l == 12 ? " 21" : l == 13 ? " 00" : " 01";
                End();
                out_ += "lyn";
                out_ += Encode(kLayerNames[l]);
                End();
            }
        }
    }

    // Attribute lines ahead of the next entities: the full set at the start, then one or two
    // changes every few entities; layer group changes are rarer than layer changes.
    void Attributes(bool all) {
        untilChange_ = 1 + rnd_.Below(5);
        if (all || rnd_.Chance(0.08)) {
            group_ = rnd_.Below(6);
            out_ += "lg";
            out_ += Hex(group_);
            End();
        }
        if (all || rnd_.Chance(0.5)) {
            layer_ = rnd_.Below(16);
            out_ += "ly";
            out_ += Hex(layer_);
            End();
        }
        if (all || rnd_.Chance(0.5)) {
            out_ += "lc";
            Int(1 + rnd_.Below(9));
            End();
        }
        if (all || rnd_.Chance(0.25)) {
            out_ += "lt";
            Int(1 + rnd_.Below(9));
            End();
        }
        if (all || rnd_.Chance(0.25)) {
            out_ += "lw";
            Int(rnd_.Below(4));
            End();
        }
    }

    void Bits() {
        if (rnd_.Chance(0.02)) Line("z1");
    }

    void BareLine(double x1, double y1, double x2, double y2) {
        AppendFloatS(out_, x1);
        Num(y1);
        Num(x2);
        Num(y2);
        End();
    }

    void Entity() {
        const double p = rnd_.Unit();
        Bits();
        if (p < 0.60) {                                   // line
            const double x = Coord(-4000, 4000), y = Coord(-3000, 3000);
            if (rnd_.Chance(0.3)) BareLine(x, y, x + Coord(-100, 100), y);
            else BareLine(x, y, Coord(-4000, 4000), Coord(-3000, 3000));
        } else if (p < 0.66) {                            // circle
            out_ += "ci";
            Num(Coord(-4000, 4000));
            Num(Coord(-3000, 3000));
            Num(std::round(rnd_.Range(1, 50) * 2) / 2);
            End();
        } else if (p < 0.72) {                            // arc
            out_ += "ci";
            Num(Coord(-4000, 4000));
            Num(Coord(-3000, 3000));
            Num(Coord(1, 80));
            Num(rnd_.Chance(0.5) ? 90.0 * rnd_.Below(4) : rnd_.Range(0, 360));
            Num(rnd_.Chance(0.5) ? 90.0 : rnd_.Range(1, 359));
            Num(rnd_.Chance(0.9) ? 1.0 : rnd_.Range(0.2, 0.9));
            Num(rnd_.Chance(0.9) ? 0.0 : rnd_.Range(0, 180));
            End();
        } else if (p < 0.82) {                            // text
            Text();
        } else if (p < 0.87) {                            // dimension
            Dimension();
        } else if (p < 0.92) {                            // solid
            Solid();
        } else {                                          // point or mark
            if (rnd_.Chance(0.3)) {
                out_ += "pn";
                Int(1 + rnd_.Below(9));
                End();
            }
            out_ += "pt";
            Num(Coord(-4000, 4000));
            Num(Coord(-3000, 3000));
            if (rnd_.Chance(0.3)) {
                Num(1);
                Num(0);
                out_ += ' ';
                Int(rnd_.Below(8) + 1);
            }
            End();
        }
    }

    void TextType() {
        if (!textTypeSet_ || rnd_.Chance(0.3)) {
            textTypeSet_ = true;
            if (rnd_.Chance(0.7)) {
                out_ += "cn";
                Int(1 + rnd_.Below(10));
            } else {
                out_ += "cn0";
                Num(std::round(rnd_.Range(1, 10) * 4) / 4);
                Num(std::round(rnd_.Range(1, 10) * 4) / 4);
                Num(0.5);
                out_ += ' ';
                Int(1 + rnd_.Below(9));
            }
            End();
        }
    }

    void TextTail(const char* key, double w) {
        out_ += key;
        const double x = Coord(-4000, 4000), y = Coord(-3000, 3000);
        const bool rotated = rnd_.Chance(0.15);
        const double a = rotated ? rnd_.Range(0, 6.283185307179586) : 0.0;
        Num(x);
        Num(y);
        Num(w * std::cos(a));
        Num(w * std::sin(a));
        out_ += " \"";
    }

    void Text() {
        TextType();
        if (rnd_.Chance(0.05)) {
            out_ += "cc";
            Int(rnd_.Below(9));
            End();
        }
        if (!fontSet_ || rnd_.Chance(0.03)) {
            fontSet_ = true;
            out_ += "cn\"$";
            out_ += fonts_[static_cast<size_t>(rnd_.Below(3))];
            End();
        }
        const std::string& t = texts_[static_cast<size_t>(rnd_.Below(static_cast<int>(texts_.size())))];
        TextTail(kTextKeys[rnd_.Below(8)], 3.0 * static_cast<double>(t.size()) / 2);
        out_ += t;
        End();
    }

    void Dimension() {
        Line("msg");
        const double x = Coord(-4000, 4000), y = Coord(-3000, 3000);
        const double len = std::round(rnd_.Range(5, 200) * 10) / 10;
        const bool vertical = rnd_.Chance(0.4);
        BareLine(x, y, vertical ? x : x + len, vertical ? y + len : y);
        std::string value;
        AppendIntS(value, static_cast<int>(len * 100));
        TextTail("cs", 2.5 * static_cast<double>(value.size()));
        out_ += value;
        End();
    }

    void Solid() {
        if (rnd_.Chance(0.3)) {
            out_ += "lc10 ";
            Int(rnd_.Below(16777216));
            End();
        }
        const double x = Coord(-4000, 4000), y = Coord(-3000, 3000);
        const double w = Coord(1, 40), h = Coord(1, 40);
        const double q = rnd_.Unit();
        if (q < 0.6) {
            out_ += "sl";
            for (double v : {x, y, x + w, y, x + w, y + h, x, y + h}) Num(v);
        } else if (q < 0.8) {
            out_ += "sl";
            for (double v : {x, y, x + w, y, x, y + h}) Num(v);
        } else {
            static const int kCodes[4] = {0, 5, 100, -1};
            out_ += "sc";
            for (double v : {x, y, w, 1.0, 0.0, 0.0, 360.0}) Num(v);
            out_ += ' ';
            Int(kCodes[rnd_.Below(4)]);
        }
        End();
    }

    // A curve: a smooth chain of short full-precision lines, as the host writes splines.
    void Curve(int lines) {
        if (--untilChange_ <= 0) Attributes(false);
        if (!flat_) Line("pl");
        double x = rnd_.Range(-4000, 4000), y = rnd_.Range(-3000, 3000);
        double a = rnd_.Range(0, 6.283185307179586);
        const double turn = rnd_.Range(-0.2, 0.2), step = rnd_.Range(0.5, 5);
        for (int k = 0; k < lines; ++k) {
            if (rnd_.Chance(0.01)) Line("z1");
            const double nx = x + step * std::cos(a), ny = y + step * std::sin(a);
            BareLine(x, y, nx, ny);
            x = nx;
            y = ny;
            a += turn;
        }
        if (!flat_) Line("#");
    }
};

int Usage() {
    std::fputs("usage: t846gen --entities N [--utf8] [--curves C] [--flat] [--seed S] OUT\n"
               "       t846gen --settings OUT\n", stderr);
    return 2;
}

bool WriteAll(const char* path, const std::string& bytes) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    long long entities = -1, curves = -1;
    std::uint64_t seed = 846;
    bool utf8 = false, flat = false, settings = false;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--entities" || a == "--curves" || a == "--seed") {
            const char* v = value();
            if (!v) return Usage();
            const long long n = StrToIntDef0(std::string_view(v));
            if (a == "--entities") entities = n;
            else if (a == "--curves") curves = n;
            else seed = static_cast<std::uint64_t>(n);
        } else if (a == "--utf8") {
            utf8 = true;
        } else if (a == "--flat") {
            flat = true;
        } else if (a == "--settings") {
            settings = true;
        } else if (!a.empty() && a[0] != '-' && !out) {
            out = argv[i];
        } else {
            return Usage();
        }
    }
    if (!out || (!settings && entities < 0)) return Usage();
    TGenerator gen(seed, utf8, flat);
    if (settings) return WriteAll(out, gen.Settings()) ? 0 : 1;
    gen.Generate(entities, curves >= 0 ? curves : entities / 200);
    if (!WriteAll(out, gen.Bytes())) {
        std::fprintf(stderr, "t846gen: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
