// Everything the host hands over comes back: over generated transfer files (with degenerate
// geometry and blank texts mixed in on purpose), the test fixtures and the sample drawing, every
// entity read, blocks aside, appears in the output, read back with the same kind, geometry (to the
// 15 digits written), texts and attributes. The only entities missing are those this test judges
// degenerate on its own, by the host's rules; how many of each kind it met is printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/TestUtil.h"
#include "transfer/JwwGaibu.h"

using testutil::U;
using testutil::U8;

namespace {

// Also serves as the step to which the length of a dimension without text is rounded, so changing
// it changes an expected text as well as the tolerance.
constexpr double Eps = 1e-10;

// Joined by appending (GCC 12 warns wrongly about "literal" + std::string in the MinGW build).
template <typename... T>
std::string Cat(const T&... parts) {
    // The fold runs over the comma operator, so the parts are appended strictly from left to
    // right.
    std::string s;
    ((s += parts), ...);
    return s;
}
std::string I(int v) { return std::to_string(v); }

// Numbers are compared as text, so two doubles that differ only beyond the written digits sign
// alike.
std::string R(double v) { return U8(FloatToStrS(v)); }
// Strictly less: two values exactly Eps apart are different, whereas Zero still counts Eps itself
// as zero.
bool Same(double a, double b) { return std::fabs(a - b) < Eps; }
bool SamePt(double x1, double y1, double x2, double y2) { return Same(x1, x2) && Same(y1, y2); }
bool Zero(double v) { return std::fabs(v) <= Eps; }
bool Blank(const UnicodeString& s) { return StrNoSpace(s).empty(); }

// Entities by signature, and the degenerate ones by the reason they cannot come back.
struct TCensus {
    // A multiset keeps duplicates, so losing one of two identical entities shows up. The order of
    // the entities is not compared.
    std::multiset<std::string> kept;
    std::map<std::string, int> dropped;
    // Counts kept and dropped entities together; blocks are left out.
    int entities = 0;
};

// Group 1, layer 2 and bits 5 give "g1 l2 z5 ". Colour, line type and width are left to the branch
// of each kind, because not all kinds sign them.
std::string Att(const TJwwEntAttr& a) {
    return Cat("g", I(a.LGrp), " l", I(a.Lay), " z", I(a.Attr), " ");
}

// Turns each entity into one line of text, so that comparing two stores becomes comparing two sets
// of strings. It keeps a reference to the store, which must outlive it.
class TSigner {
public:
    // jg: the store read; input: true for the host's file (its values are normalised as the
    // writer must write them), false for our output read back.
    TSigner(const TJGdata& jg, bool input) : jg_(jg), input_(input) {}

    // Walks the entities in file order. One for which Sign gives a reason is counted under that
    // reason and its signature is discarded.
    TCensus Census() const {
        TCensus c;
        for (int i = 0; i < jg_.EntN; ++i) {
            const TJwwEntNo e = jg_.EntNo[i];
            if (e.yn == 8) continue;   // blocks are never handed back
            ++c.entities;
            // Must start empty for each entity, because Sign writes to it only when it finds a
            // reason.
            std::string why;
            const std::string sig = Sign(e, why);
            if (!why.empty()) ++c.dropped[why];
            else c.kept.insert(sig);
        }
        return c;
    }

private:
    const TJGdata& jg_;
    bool input_;

    // Without any width line in the file all widths sign as 0. The current width is put in for -1
    // before the range check, so a current width of 40000 also ends as 0.
    int Wid(int w) const {
        if (!jg_.WidF) return 0;
        if (input_ && w == -1) w = jg_.CurWid;
        return w < 0 || w > 30000 ? 0 : w;
    }
    // Shared by plain lines and the line of a dimension. The signature is built even when a reason
    // is set; the caller decides which of the two counts.
    std::string Line(const TJwwEntLine& l, std::string& why) const {
        if (SamePt(l.x1, l.y1, l.x2, l.y2)) why = "line of zero length";
        return Cat("c", I(l.att.Col), " t", I(l.att.Ltp), " w", I(Wid(l.att.Wid)), " ", R(l.x1), " ", R(l.y1),
                   " ", R(l.x2), " ", R(l.y2));
    }
    std::string Text(const TJwwEntText& t, std::string& why, bool dim) const {
        // A blank dimension text is no reason to drop it: on the input side Sign has already put
        // the length in its place.
        if (!dim && Blank(t.st)) why = "blank text";
        // x2, y2 is a direction, so only both being zero is degenerate; 0, 1 is a valid upright
        // text. This check comes last and replaces a "blank text" reason.
        if (Zero(t.x2) && Zero(t.y2)) why = dim ? "dimension text without direction" : "text without direction";
        UnicodeString fo = t.fo;
        // An empty font name or "<>" in the host's file means the current font, and the output
        // must name that font outright.
        if (input_ && (fo.empty() || fo == u"<>")) fo = jg_.CurFont;
        std::string s = Cat("n", I(t.no), " cc", I(t.cc), " cn", I(t.cn));
        // Only type 0 signs its size and colour. For other type numbers they are left out, so a
        // difference there would not be noticed.
        if (t.cn == 0) s += Cat(" ", R(t.mw), " ", R(t.mh), " ", R(t.md), " c", I(t.att.Col));
        return Cat(s, " ", R(t.x1), " ", R(t.y1), " ", R(t.x2), " ", R(t.y2), " f", U8(fo), " \"", U8(t.st));
    }
    std::string SolidCol(const TJwwEntAttr& a, int color) const {
        // The arbitrary colour value counts only with colour 10: "c10/255 " against plain "c3 ".
        return Cat("c", I(a.Col), a.Col == 10 ? Cat("/", I(color)) : std::string(), " ");
    }

    // Picks the array by kind and the element by e.no. Kind 8 does not get here, because Census
    // skips it.
    std::string Sign(const TJwwEntNo& e, std::string& why) const {
        const int i = e.no;
        std::string s = std::to_string(e.yn) + " ";
        switch (e.yn) {
            case 1: {
                const auto& l = jg_.EntLine[i];
                // Only whether the line belongs to a curve is signed, not the curve's number, so
                // curves may be numbered differently in the output.
                return s + Att(l.att) + (l.CrvNo > 0 ? "curve " : "") + Line(l, why);
            }
            case 2: {
                const auto& c = jg_.EntCirc[i];
                // The comparison has no fabs, so a negative radius is degenerate too, while a
                // negative flatness in the arc branch below is not.
                if (c.cr <= Eps) why = "circle of no radius";
                return s + Att(c.att) + "c" + std::to_string(c.att.Col) + " t" + std::to_string(c.att.Ltp) + " w" +
                       std::to_string(Wid(c.att.Wid)) + " " + R(c.cx) + " " + R(c.cy) + " " + R(c.cr);
            }
            case 3: {
                const auto& a = jg_.EntArc[i];
                if (a.cr <= Eps) why = "arc of no radius";
                else if (Zero(a.he)) why = "arc of flatness 0";
                return s + Att(a.att) + "c" + std::to_string(a.att.Col) + " t" + std::to_string(a.att.Ltp) + " w" +
                       std::to_string(Wid(a.att.Wid)) + " " + R(a.cx) + " " + R(a.cy) + " " + R(a.cr) + " " +
                       R(a.sa) + " " + R(a.ea) + " " + R(a.he) + " " + R(a.ka);
            }
            case 4: return s + Att(jg_.EntText[i].att) + Text(jg_.EntText[i], why, false);
            case 5: {
                const auto& p = jg_.EntPnt[i];
                return s + Att(p.att) + "c" + std::to_string(p.att.Col) + " w" + std::to_string(Wid(p.att.Wid)) +
                       " " + R(p.px) + " " + R(p.py);
            }
            case 6: {
                const auto& m = jg_.EntMark[i];
                // On input a mark code outside -7 to 11 is expected back as -3: 11 stays 11, 12
                // becomes -3.
                const int cod = input_ && (m.cod < -7 || m.cod > 11) ? -3 : m.cod;
                // A scale of zero in the host's file is expected back as 1.
                const double bai = input_ && Zero(m.bai) ? 1 : m.bai;
                return s + Att(m.att) + "c" + std::to_string(m.att.Col) + " w" + std::to_string(Wid(m.att.Wid)) +
                       " " + R(m.px) + " " + R(m.py) + " " + R(bai) + " " + R(m.ang) + " " + std::to_string(cod);
            }
            case 7: {
                const auto& d = jg_.EntDim[i];
                TJwwEntText t = d.txt;
                if (input_ && Blank(t.st))   // a dimension without text is written with its length
                    t.st = FloatToStrS(std::trunc(PointDist(d.lin.x1, d.lin.y1, d.lin.x2, d.lin.y2) / Eps + 0.5) * Eps);
                // The two reasons are collected apart so that a zero length takes precedence and
                // is reported as a dimension's, not as a plain line's.
                std::string whyLine, whyText;
                s += Att(d.att) + Line(d.lin, whyLine) + " | " + Text(t, whyText, true);
                if (!whyLine.empty()) why = "dimension of zero length";
                else why = whyText;
                return s;
            }
            case 9: {
                const auto& p = jg_.EntSld2[i];
                if (SamePt(p.x1, p.y1, p.x2, p.y2)) why = "two-point solid of zero length";
                return s + Att(p.att) + SolidCol(p.att, p.Color) + "w" + std::to_string(Wid(p.att.Wid)) + " " +
                       R(p.x1) + " " + R(p.y1) + " " + R(p.x2) + " " + R(p.y2);
            }
            case 10: {
                const auto& p = jg_.EntSld3[i];
                // The last corner is compared with the first as well, so any two equal corners are
                // found.
                if (SamePt(p.x1, p.y1, p.x2, p.y2) || SamePt(p.x2, p.y2, p.x3, p.y3) || SamePt(p.x3, p.y3, p.x1, p.y1))
                    why = "three-point solid with two corners alike";
                return s + Att(p.att) + SolidCol(p.att, p.Color) + R(p.x1) + " " + R(p.y1) + " " + R(p.x2) + " " +
                       R(p.y2) + " " + R(p.x3) + " " + R(p.y3);
            }
            case 11: {
                const auto& p = jg_.EntSld4[i];
                // No reason is given in this branch, so every solid the reader stores with four
                // corners has to come back.
                return s + Att(p.att) + SolidCol(p.att, p.Color) + R(p.x1) + " " + R(p.y1) + " " + R(p.x2) + " " +
                       R(p.y2) + " " + R(p.x3) + " " + R(p.y3) + " " + R(p.x4) + " " + R(p.y4);
            }
            case 12: case 13: {
                const auto& p = (e.yn == 12 ? jg_.EntSldC : jg_.EntSldE)[i];
                // The known codes differ by kind: 5 and -1 are accepted for kind 12 but make a
                // solid of kind 13 degenerate.
                const bool codeOk = e.yn == 12 ? (p.fl == 0 || p.fl == 5 || p.fl == 100 || p.fl == -1)
                                               : (p.fl == 0 || p.fl == 100);
                if (p.cr <= Eps || Zero(p.he)) why = "circular solid of no radius or flatness";
                else if (!codeOk) why = "circular solid with an unknown code";
                return s + Att(p.att) + SolidCol(p.att, p.Color) + (e.yn == 13 ? "w" + std::to_string(Wid(p.att.Wid)) + " " : "") +
                       R(p.cx) + " " + R(p.cy) + " " + R(p.cr) + " " + R(p.he) + " " + R(p.ka) + " " + R(p.sa) + " " +
                       R(p.da) + " " + std::to_string(p.fl);
            }
            case 14: case 15: {
                const auto& p = (e.yn == 14 ? jg_.EntSldO : jg_.EntSldG)[i];
                if (p.cr <= Eps || Zero(p.he)) why = "circular solid of no radius or flatness";
                else if (p.ri <= Eps || p.ri >= p.cr - Eps) why = "ring solid whose inner radius is not inside";
                return s + Att(p.att) + SolidCol(p.att, p.Color) + R(p.cx) + " " + R(p.cy) + " " + R(p.cr) + " " +
                       R(p.he) + " " + R(p.ka) + " " + R(p.sa) + " " + R(p.da) + " " + R(p.ri);
            }
        }
        // A kind not handled above gets no reason, so it lands among the kept ones and is compared
        // like them.
        return s + "unknown kind";
    }
};

std::string Output(TJGdata& jg) {
    jg.abort = [] { return false; };
    jg.S_Init();
    jg.SendMem(u"hd");
    jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
    // The mark has to be put back for a UTF-8 file; without it the second read would take the
    // bytes in the ANSI code page and garble the texts.
    return (jg.MojiCode ? std::string("\xEF\xBB\xBF") : std::string()) + jg.t_Mem.Bytes();
}

// Reads input, writes it back, reads the output: the census of both.
void Check(const std::string& input, TCensus& in, TCensus& out) {
    TJGdata a;
    a.ReadTempBytes(input);
    in = TSigner(a, true).Census();
    // The input census is taken before this call, because Output gets the store by non-const
    // reference and works on it.
    const std::string bytes = Output(a);
    TJGdata b;
    b.ReadTempBytes(bytes);
    out = TSigner(b, false).Census();
}

// Transfer files the host could write, every kind of entity, about one in twenty degenerate.
class TGen {
public:
    // A seed repeats its file within one standard library only: the engine is fixed by the
    // standard, the results of uniform_int_distribution are not.
    explicit TGen(unsigned seed) : rng_(seed) {}
    std::string File(int entities) {
        // "cn0" with four values selects the free text size, 3 by 3 with spacing 0 and colour 1,
        // so the texts that follow are signed with their size and colour.
        s_ = "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\nlw1\r\ncn\"$" + std::string("Arial") + "\r\ncn0 3 3 0 1\r\n";
        for (int k = 0; k < entities; ++k) Entity();
        return s_;
    }
    int degenerate = 0;

private:
    std::mt19937 rng_;
    std::string s_;
    // Both ends are included, so Int(0, 19) has twenty outcomes.
    int Int(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng_); }
    bool Odd() { return Int(0, 19) == 0; }   // one in twenty: degenerate on purpose
    // The fraction is appended without leading zeros: -12 and 7 give "-12.7", not "-12.07".
    std::string P() { return std::to_string(Int(-500, 500)) + "." + std::to_string(Int(0, 99)); }
    void Put(const std::string& l) { s_ += l + "\r\n"; }

    // Puts out a random choice of attribute lines, then one of thirteen entity forms. Attributes
    // stay in force for later entities until another line changes them, except the z bits, which
    // go to the next entity.
    void Entity() {
        if (Int(0, 3) == 0) Put("lg" + std::string(1, "0123456789ABCDEF"[Int(0, 15)]));
        if (Int(0, 2) == 0) Put("ly" + std::string(1, "0123456789ABCDEF"[Int(0, 15)]));
        if (Int(0, 3) == 0) Put("lc" + std::to_string(Int(1, 9)));
        if (Int(0, 4) == 0) Put("lw" + std::to_string(Int(0, 100)));
        if (Int(0, 9) == 0) Put("z" + std::to_string(Int(1, 5)));
        const bool odd = Odd();
        degenerate += odd;
        const std::string a = P(), b = P();
        switch (Int(0, 12)) {
            case 0: Put(a + " " + b + " " + (odd ? a + " " + b : P() + " " + P())); break;
            // A curve of two real lines between "pl" and "#"; the odd form adds a third line of
            // zero length inside the curve.
            case 1: Put("pl"); Put(a + " " + b + " " + P() + " " + P()); Put(P() + " " + P() + " " + (odd ? P() + " " + "0 0" : P() + " " + P()));
                    if (odd) { Put("1 1 1 1"); } Put("#"); break;
            case 2: Put("ci " + a + " " + b + " " + (odd ? "0" : "12.5")); break;
            case 3: Put("ci " + a + " " + b + " 10 0 90 " + (odd ? "0" : "1") + " 0"); break;
            // The odd text is blank only when the file is read as UTF-8; in the ANSI code page its
            // last three bytes become other characters.
            case 4: Put("ch " + a + " " + b + " 3 0 \"" + (odd ? "  \xE3\x80\x80" : "T " + P())); break;
            case 5: Put("pn" + std::to_string(Int(1, 9))); Put("pt " + a + " " + b); break;
            case 6: Put("pt " + a + " " + b + " 1.5 30 " + std::to_string(Int(-7, 11))); break;
            case 7: Put("msg"); Put(a + " " + b + " " + (odd ? a + " " + b : P() + " " + P()));
                    // One dimension in five has no text, which exercises the length that is
                    // written in its place.
                    Put("cs " + a + " " + b + " 1 0 \"" + (Int(0, 4) ? std::to_string(Int(1, 999)) : "")); break;
            case 8: Put("sl " + a + " " + b + " " + (odd ? a + " " + b : P() + " " + P())); break;
            case 9: Put("sl " + a + " " + b + " " + P() + " " + P() + " " + (odd ? a + " " + b : P() + " " + P())); break;
            case 10: { const std::string c = P() + " " + P(), d = P() + " " + P();
                // The odd form repeats the second corner as the third and the first as the fourth,
                // so the reader's reduction of repeated corners is exercised too.
                Put("sl " + a + " " + b + " " + c + " " + (odd ? c : P() + " " + P()) + " " + (odd ? a + " " + b : d)); break; }
            // Code 3 is known to neither kind. The colour 10 set here also stays for later
            // entities until another "lc".
            case 11: Put("lc10 " + std::to_string(Int(0, 16777215))); Put(std::string(Int(0, 1) ? "sc " : "se ") + a + " " + b + " 5 1 0 0 180 " + (odd ? "3" : "0")); break;
            case 12: Put(std::string(Int(0, 1) ? "so " : "sg ") + a + " " + b + " 5 1 0 0 180 " + (odd ? "5" : "2")); break;
        }
    }
};

// Runs one input through Check and adds its dropped and read counts to the totals of the caller,
// which keep growing from call to call.
void Expect(const std::string& label, const std::string& input, std::map<std::string, int>& drops, int& entities) {
    SCOPED_TRACE(label);
    TCensus in, out;
    Check(input, in, out);
    // Compared inside EXPECT_TRUE so that a failure prints two sizes instead of the contents of
    // both sets.
    EXPECT_TRUE(in.kept == out.kept) << in.kept.size() << " entities to come back, " << out.kept.size() << " came back";
    if (in.kept != out.kept) {
        std::vector<std::string> missing, extra;
        // set_difference needs sorted ranges, which a multiset gives, and it respects counts: two
        // in the input and one in the output leave one missing.
        std::set_difference(in.kept.begin(), in.kept.end(), out.kept.begin(), out.kept.end(), std::back_inserter(missing));
        std::set_difference(out.kept.begin(), out.kept.end(), in.kept.begin(), in.kept.end(), std::back_inserter(extra));
        // At most five of each are reported, so one systematic error does not flood the log.
        for (size_t k = 0; k < missing.size() && k < 5; ++k) ADD_FAILURE() << "missing: " << missing[k];
        for (size_t k = 0; k < extra.size() && k < 5; ++k) ADD_FAILURE() << "not in the input: " << extra[k];
    }
    EXPECT_TRUE(out.dropped.empty()) << "our output holds nothing degenerate";
    for (const auto& [why, n] : in.dropped) drops[why] += n;
    entities += in.entities;
}

}  // namespace

TEST(EverythingBack, GeneratedFilesFixturesAndTheSample) {
    std::map<std::string, int> drops;
    int entities = 0, planted = 0;
    for (unsigned seed = 1; seed <= 20; ++seed) {
        TGen gen(seed);
        const std::string file = gen.File(2000);
        // planted is only printed; no expectation depends on it.
        planted += 2 * gen.degenerate;   // each file is read twice, in two encodings
        Expect("generated, seed " + std::to_string(seed), file, drops, entities);
        Expect("generated as UTF-8, seed " + std::to_string(seed), "\xEF\xBB\xBF" + file, drops, entities);
    }
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(testutil::Fixture(""))) files.push_back(e.path());
    const fs::path sample = fs::path(T846_FIXTURES) / ".." / ".." / "samples" / "JWC_TEMP.TXT";
    // The sample is optional: without it the test runs on the fixtures and the generated files.
    if (fs::exists(sample)) files.push_back(sample);
    for (const auto& f : files) Expect(f.filename().string(), testutil::ReadBytes(f), drops, entities);

    int dropped = 0;
    for (const auto& [why, n] : drops) dropped += n;
    // The 40 are the generated inputs: 20 seeds, each with and without the UTF-8 mark.
    std::printf("%d entities read (blocks aside) from %zu files; %d planted degenerate by the generator (a planted blank text is not blank in code page 932); "
                "%d not written back, all degenerate:\n", entities, 40 + files.size(), planted, dropped);
    for (const auto& [why, n] : drops) std::printf("  %6d  %s\n", n, why.c_str());
    // Guards against passing because little was read: 40 generated inputs of 2000 steps, with at
    // least one entity a step, already give 80000.
    EXPECT_GT(entities, 50000);
    // Likewise shows that the branch for degenerate entities was really taken.
    EXPECT_GT(dropped, 0);
}
