// Name rules: folding, the patterns, the effective table (by cases and against a plain reference
// over generated names and rules), the RULE= settings lines, learning, and the table file.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/TestUtil.h"
#include "tool/rules/LearnRules.h"
#include "tool/rules/NameRules.h"
#include "tool/rules/SelectionCounts.h"
#include "tool/rules/TableFile.h"
#include "transfer/JwwGaibu.h"

using testutil::U;

namespace {

std::u32string U32(std::string_view utf8) {
    const UnicodeString s = U(utf8);
    std::u32string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size()) c = 0x10000 + ((c - 0xD800) << 10) + (s[++i] - 0xDC00);
        out.push_back(c);
    }
    return out;
}

// Names for a drawing: group g's and layer (g, l)'s, empty unless given.
struct TNames {
    std::vector<UnicodeString> group = std::vector<UnicodeString>(16);
    std::vector<UnicodeString> layer = std::vector<UnicodeString>(256);
    TLayerNames View() const { return {group, layer}; }
};

}  // namespace

TEST(NameRules, Folding) {
    struct {
        const char* in;
        const char* out;
    } const cases[] = {
        {"ＡＢＣ－１２＃", "abc-12#"},          // full-width ASCII, letters lowered
        {"D-STR", "d-str"},
        {"\u3000 壁 \t", "壁"},                  // blanks (the ideographic space too) at both ends
        {"一階　平面", "一階 平面"},            // inside, the ideographic space is a blank
        {"ｶﾍﾞ", "カベ"},                         // half-width katakana, voiced mark joined
        {"ﾊﾟﾋﾟﾌﾟﾍﾟﾎﾟ", "パピプペポ"},
        {"ｳﾞｶﾞｷﾞｸﾞｹﾞｺﾞﾀﾞﾁﾞﾂﾞﾃﾞﾄﾞﾜﾞｦﾞ", "ヴガギグゲゴダヂヅデドヷヺ"},
        {"ｱﾞｯﾞﾏﾟ", "ア゛ッ゛マ゜"},              // no joined form: the mark stays a mark
        {"ﾞｶ", "゛カ"},
        {"カﾞ", "カ゛"},                         // only a half-width letter takes the mark
        {"｡｢｣､･ｰ", "。「」、・ー"},
        {"Äé Ω ｗａｌｌ", "Äé Ω wall"},         // nothing else changes
        {"𠀋x", "𠀋x"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(FoldName(U(c.in)), U32(c.out)) << c.in;
    // A lone surrogate stays one character of its own.
    EXPECT_EQ(FoldName(u"a\xD800" u"b"), (std::u32string{U'a', 0xD800, U'b'}));
}

TEST(NameRules, Patterns) {
    struct {
        const char* pattern;
        const char* name;
        bool matches;
    } const cases[] = {
        {"*", "", true},            {"*", "壁", true},          {"", "壁", true},
        {" , ,", "壁", true},       {"", "", true},              {"壁", "壁", true},
        {"壁", "壁1", false},       {"壁", "外壁", false},       {"壁*", "壁", true},
        {"壁*", "壁-1F", true},     {"*壁", "外壁", true},        {"*壁*", "外壁1", true},
        {"壁?", "壁", false},       {"壁?", "壁1", true},         {"壁?", "壁12", false},
        {"?", "", false},           {"?", "𠀋", true},            {"??", "𠀋", false},
        {"壁*", "", false},         {"a*b*c", "aXbYc", true},     {"a*b*c", "aXcYb", false},
        {"a**b", "ab", true},       {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        {"*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaab", true},
        {"壁,柱", "柱", true},      {" 壁 , 柱 ", "柱", true},    {"壁,,柱", "床", false},
        {",壁", "壁", true},        {"壁,*", "床", true},         {"Ｄ－ＳＴＲ", "d-str", true},
        {"d-*", "Ｄ－ＢＧＤ", true}, {"ｶﾍﾞ*", "カベ1", true},      {"カベ", "ｶﾍﾞ", true},
        {"＊", "何でも", true},      {"壁，柱", "柱", true},       {"#?", "#1", true},
        {"# *", "# 1", true},       {"a b", "a  b", false},      {" wall ", "WALL", true},
        {"*", "\xED\xA0\x80", true},                              // invalid text matched safely
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameMatches(U(c.pattern), U(c.name)), c.matches) << c.pattern << " / " << c.name;
    EXPECT_TRUE(TNamePattern().MatchesAll());
    EXPECT_TRUE(TNamePattern(u" ,*, ").MatchesAll());
    EXPECT_FALSE(TNamePattern(u"a,*b").MatchesAll());
}

TEST(NameRules, PatternsAreCutAt200CharactersAndStayLinear) {
    const UnicodeString a200(200, u'a');
    EXPECT_EQ(CutPattern(UnicodeString(250, u'a')), a200);
    EXPECT_TRUE(NameMatches(UnicodeString(250, u'a'), a200));
    EXPECT_FALSE(NameMatches(UnicodeString(250, u'a'), a200 + u"a"));
    // A surrogate pair is one character and is never split.
    UnicodeString pairs;
    for (int i = 0; i < 250; ++i) pairs += u"\xD840\xDC0B";
    EXPECT_EQ(CutPattern(pairs).size(), 400u);
    EXPECT_EQ(CutPattern(u"x" + pairs).size(), 1u + 2 * 199);

    // The worst case for a backtracking matcher: steps stay within the bound.
    UnicodeString p;
    for (int i = 0; i < 99; ++i) p += u"*a";
    p += u"b";
    const std::u32string name(5000, U'a');
    std::uint64_t steps = 0;
    EXPECT_FALSE(TNamePattern(p).Matches(name, &steps));
    EXPECT_LE(steps, (name.size() + 3) * (std::u32string(FoldName(p)).size() + 1));
}

TEST(NameRules, PatternForNameMatchesItsName) {
    struct {
        const char* name;
        const char* pattern;
    } const cases[] = {
        {"壁", "壁"}, {"a*b", "a?b"}, {"何?", "何?"}, {"壁,柱", "壁?柱"}, {"＊印", "?印"},
        {"\u3000外 構 ", "外 構"}, {"ｶﾞﾗｽ", "ｶﾞﾗｽ"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PatternForName(U(c.name)), U(c.pattern)) << c.name;
        EXPECT_TRUE(NameMatches(PatternForName(U(c.name)), U(c.name))) << c.name;
    }
    // A name beyond the pattern's length: cut, with a '*' for the rest.
    // (The cut falls on each character of a half-width letter and its mark in turn.)
    for (const UnicodeString& tail : {UnicodeString(u"a"), UnicodeString(u"\xD840\xDC0B"), UnicodeString(u"ｶﾞ")}) {
        for (size_t before : {197u, 198u}) {
            UnicodeString name(before, u'x');
            for (int i = 0; i < 5; ++i) name += tail;
            const UnicodeString p = PatternForName(name);
            EXPECT_LE(p.size(), name.size());
            EXPECT_EQ(p.back(), u'*');
            EXPECT_TRUE(NameMatches(p, name)) << testutil::U8(tail) << " " << before;
        }
    }
    // Blanks at the ends of a long name are not part of it.
    const UnicodeString padded = UnicodeString(30, u' ') + UnicodeString(150, u'x') + UnicodeString(100, u' ');
    EXPECT_EQ(PatternForName(padded), UnicodeString(150, u'x'));
}

TEST(NameRules, EffectiveColour) {
    TNames n;
    n.group[1] = u"1F";
    n.layer[1 * 16 + 0] = u"壁";
    n.layer[1 * 16 + 1] = u"壁-外";
    n.layer[1 * 16 + 2] = u"ﾄﾞｱ";
    n.layer[1 * 16 + 3] = u"寸法";
    n.layer[2 * 16 + 0] = u"壁";            // group 2 has no name
    const std::vector<TNameRule> rules = {
        {u"", u"壁", 2},                      // 0: every group
        {u"1f", u"壁*", 3},                   // 1
        {u"*", u"ドア,窓", 5},                // 2
        {u"1F", u"寸法", 10},                 // 3: a colour no rule may give: never decides
        {u"?*", u"*", 7},                     // 4: a named group, any layer
    };
    int cells[16][16]{};
    cells[1][0] = 9;                          // a typed value always wins
    cells[1][5] = 11;                         // not a cell value: 0, so the rules decide
    const TEffectiveTable t = EffectiveTable(cells, rules, n.View());
    struct {
        int g, l, colour, rule;
    } const cases[] = {
        {1, 0, 9, -1},     // the cell
        {1, 1, 3, 1},      // "壁" does not match "壁-外"; "壁*" does
        {1, 2, 5, 2},      // half-width name against a full-width pattern
        {1, 3, 7, 4},      // rule 3 is skipped
        {1, 5, 7, 4},
        {2, 0, 2, 0},      // empty group pattern: every group, unnamed ones too
        {2, 1, 0, -1},     // no name, no rule for it: keep
        {0, 0, 0, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(t.lay[c.g][c.l], c.colour) << c.g << "," << c.l;
        EXPECT_EQ(t.rule[c.g][c.l], c.rule) << c.g << "," << c.l;
    }

    // A drawing without names: only patterns that match the empty name take part.
    const std::vector<TNameRule> noNames = {{u"壁", u"*", 2}, {u"", u"?", 3}, {u"*", u"", 4}, {u"", u"", 5}};
    const TEffectiveTable none = EffectiveTable(cells, noNames, TLayerNames{});
    EXPECT_EQ(none.lay[0][0], 4);
    EXPECT_EQ(none.rule[0][0], 2);
    EXPECT_EQ(none.lay[1][0], 9);
    // Without rules the effective table is the table.
    const TEffectiveTable plain = EffectiveTable(cells, {}, n.View());
    EXPECT_EQ(plain.lay[1][0], 9);
    EXPECT_EQ(plain.lay[1][5], 0);
    EXPECT_EQ(plain.rule[1][0], -1);
}

namespace {

// A plain reference: the alternatives split and trimmed by hand, each matched by a table of
// prefixes (a different algorithm from the matcher's).
bool DpMatch(const std::u32string& p, const std::u32string& s) {
    std::vector<std::vector<bool>> m(p.size() + 1, std::vector<bool>(s.size() + 1));
    m[0][0] = true;
    for (size_t i = 1; i <= p.size(); ++i)
        for (size_t j = 0; j <= s.size(); ++j)
            m[i][j] = p[i - 1] == U'*' ? (m[i - 1][j] || (j > 0 && m[i][j - 1]))
                                       : j > 0 && m[i - 1][j - 1] && (p[i - 1] == U'?' || p[i - 1] == s[j - 1]);
    return m[p.size()][s.size()];
}

bool RefMatches(const UnicodeString& pattern, const UnicodeString& name) {
    const std::u32string p = FoldName(pattern), s = FoldName(name);
    std::vector<std::u32string> alts(1);
    for (char32_t c : p) {
        if (c == U',') alts.emplace_back();
        else alts.back().push_back(c);
    }
    bool any = false, matched = false;
    for (std::u32string a : alts) {
        while (!a.empty() && (a.front() == U' ' || a.front() == U'\t')) a.erase(a.begin());
        while (!a.empty() && (a.back() == U' ' || a.back() == U'\t')) a.pop_back();
        if (a.empty()) continue;
        any = true;
        matched = matched || DpMatch(a, s);
    }
    return !any || matched;
}

}  // namespace

TEST(NameRules, EffectiveTableEqualsAPlainReference) {
    std::mt19937 rng(26);
    const auto pick = [&rng](std::initializer_list<const char*> from) {
        return U(*(from.begin() + std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)));
    };
    const auto piece = [&] { return pick({"a", "A", "ａ", "b", "ｶ", "ﾞ", "ガ", "壁", " ", "　", "𠀋", "-"}); };
    const auto name = [&] {
        UnicodeString s;
        for (int k = std::uniform_int_distribution<int>(0, 5)(rng); k > 0; --k) s += piece();
        return s;
    };
    const auto pattern = [&] {
        UnicodeString s;
        for (int k = std::uniform_int_distribution<int>(0, 7)(rng); k > 0; --k)
            s += rng() % 3 == 0 ? pick({"*", "?", ",", " , ", "＊"}) : piece();
        return s;
    };
    for (int round = 0; round < 300; ++round) {
        TNames n;
        const bool named = round % 10 != 0;      // every tenth drawing has no names
        for (int g = 0; g < 16 && named; ++g) n.group[g] = name();
        for (int k = 0; k < 256 && named; ++k) n.layer[k] = name();
        std::vector<TNameRule> rules(std::uniform_int_distribution<int>(0, 12)(rng));
        for (TNameRule& r : rules) r = {pattern(), pattern(), static_cast<int>(1 + rng() % 9)};
        int cells[16][16]{};
        for (auto& row : cells)
            for (int& v : row) v = rng() % 4 == 0 ? static_cast<int>(rng() % 12) : 0;

        const TEffectiveTable t = EffectiveTable(cells, rules, n.View());
        for (int g = 0; g < 16; ++g) {
            for (int l = 0; l < 16; ++l) {
                int want = ColourRule(cells[g][l]), rule = -1;
                for (size_t i = 0; want == 0 && i < rules.size(); ++i) {
                    if (RefMatches(rules[i].group, n.group[g]) && RefMatches(rules[i].layer, n.layer[g * 16 + l])) {
                        want = rules[i].colour;
                        rule = static_cast<int>(i);
                    }
                }
                ASSERT_EQ(t.lay[g][l], want) << round << ": " << g << "," << l;
                ASSERT_EQ(t.rule[g][l], rule) << round << ": " << g << "," << l;
            }
        }
    }
}

TEST(NameRules, SettingsLines) {
    const TNameRule rules[] = {
        {u"", u"壁*", 2}, {u"1F, 2F", u"ｶﾍﾞ", 356}, {u"*", u"", 101}, {u"#?", u"a b", 9},
    };
    for (int table : {1, 7, 20}) {
        for (const TNameRule& r : rules) {
            const UnicodeString line = RuleSettingsLine(table, r);
            int t = 0;
            TNameRule back;
            ASSERT_TRUE(ParseRuleSettingsLine(line, t, back)) << testutil::U8(line);
            EXPECT_EQ(t, table);
            EXPECT_EQ(back.group, r.group);
            EXPECT_EQ(back.layer, r.layer);
            EXPECT_EQ(back.colour, r.colour);
        }
    }
    EXPECT_EQ(RuleSettingsLine(3, {u"1F", u"壁*", 2}), U("RULE=3\t1F\t壁*\t2"));
    // A tab or line break in a pattern would break the line: a blank instead.
    EXPECT_EQ(RuleSettingsLine(1, {u"a\tb", u"c\r\nd", 2}), u"RULE=1\ta b\tc  d\t2");
    // Lines that are no rule: kept by the caller as unknown lines.
    for (const char* bad : {"RULE=0\ta\tb\t2", "RULE=21\ta\tb\t2", "RULE=1\ta\tb", "RULE=1\ta\tb\t2\t",
                            "RULE=1\ta\tb\t2\tx", "RULE=1\ta\tb\t10", "RULE=1\ta\tb\t0", "RULE=1\ta\tb\t357",
                            "RULE=1\ta\tb\t2x", "RULE=1\ta\tb\t-2", "RULE= 1\ta\tb\t2", "rule=1\ta\tb\t2",
                            "RULE=", "RULE=x\ta\tb\t2", "PREVIEW=1,2,3,4"}) {
        int t = -1;
        TNameRule r{u"keep", u"keep", 1};
        EXPECT_FALSE(ParseRuleSettingsLine(U(bad), t, r)) << bad;
        EXPECT_EQ(t, -1);
        EXPECT_EQ(r.group, u"keep");
    }
    int t = 0;
    TNameRule r;
    ASSERT_TRUE(ParseRuleSettingsLine(u"RULE=2\t\t\t5", t, r));
    EXPECT_TRUE(r.group.empty() && r.layer.empty());
    ASSERT_TRUE(ParseRuleSettingsLine(u"RULE=2\t" + UnicodeString(300, u'x') + u"\tb\t5", t, r));
    EXPECT_EQ(r.group.size(), 200u);
}

// --- Learning ---

TEST(NameRules, MostCommonColours) {
    TLearnCounts c;
    c.colours = {
        {0, 2, 5}, {0, 3, 4}, {0, 3, 1},      // 5 against 5: the lower colour
        {1, 10, 50}, {1, 0, 50}, {1, 357, 9}, {1, 101, 1},   // only cell colours count
        {2, 10, 3}, {2, 0, 3},                // none of them
        {3, 356, 2}, {3, 9, 1},
    };
    const std::array<int, 256> most = MostCommonColours(c);
    EXPECT_EQ(most[0], 2);
    EXPECT_EQ(most[1], 101);
    EXPECT_EQ(most[2], 0);
    EXPECT_EQ(most[3], 356);
    EXPECT_EQ(most[4], 0);
}

TEST(NameRules, LearningRules) {
    TNames n;
    n.group[0] = u"";
    n.layer[0x01] = u"壁";
    n.layer[0x02] = u"a*b,c";
    n.layer[0x03] = u"  ";                 // blanks only: no name
    n.layer[0x04] = u"柱";
    n.group[1] = u"1F";
    n.layer[0x11] = u"壁";                 // matched by the rule made for (0, 1): none more
    n.layer[0x12] = u"寸法";
    n.layer[0x13] = u"通り芯";             // holds only texts: no colour counted
    TLearnCounts c;
    for (int k : {0x01, 0x02, 0x03, 0x04, 0x11, 0x12, 0x13}) c.selected[k] = true;
    c.colours = {{0x01, 2, 3}, {0x02, 5, 1}, {0x03, 4, 1}, {0x04, 6, 1}, {0x11, 7, 9}, {0x12, 6, 2}, {0x05, 3, 3}};
    const std::vector<TNameRule> existing = {{u"", u"柱", 1}};

    const TLearntRules r = LearnRules(existing, c, n.View());
    EXPECT_EQ(r.made, 3);
    EXPECT_EQ(r.noRoom, 0);
    ASSERT_EQ(r.rules.size(), 4u);
    const TNameRule want[] = {{u"", u"柱", 1}, {u"", u"壁", 2}, {u"", u"a?b?c", 5}, {u"1F", u"寸法", 6}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.rules[i].group, want[i].group) << i;
        EXPECT_EQ(r.rules[i].layer, want[i].layer) << i;
        EXPECT_EQ(r.rules[i].colour, want[i].colour) << i;
    }
    EXPECT_EQ(RulesLearntMessage(r.made, r.noRoom), U("規則を 3 件作りました"));

    // Learning again makes nothing: every layer is decided now.
    EXPECT_EQ(LearnRules(r.rules, c, n.View()).made, 0);

    // A full list takes no more.
    std::vector<TNameRule> full(63, TNameRule{u"x", u"x", 1});
    const TLearntRules f = LearnRules(full, c, n.View());
    EXPECT_EQ(f.made, 1);
    EXPECT_EQ(f.noRoom, 3);            // (0, 2), (0, 4): no rule for 柱 in this list, (1, 2)
    EXPECT_EQ(f.rules.size(), 64u);

    // The table: cells of the layers with a colour, whatever the names.
    int cells[16][16]{};
    cells[0][0] = 9;
    cells[0][4] = 3;
    EXPECT_EQ(LearnCells(cells, c), 6);
    EXPECT_EQ(cells[0][0], 9);         // no selected entities: left alone
    EXPECT_EQ(cells[0][3], 4);
    EXPECT_EQ(cells[0][4], 6);
    EXPECT_EQ(cells[0][5], 0);         // counted but not selected (a caller's mistake): left alone
    EXPECT_EQ(cells[1][3], 0);
}

namespace {

// A drawing from transfer-file lines, counted as the window counts it.
struct TCounted {
    explicit TCounted(const std::string& body) {
        testutil::TempDir dir;
        testutil::WriteBytes(dir / "JWC_TEMP.TXT", "hq\r\nhcc 1 2 3 4 5 6 7 8 9 1\r\n" + body);
        jg.OpenTempFile(dir.File("JWC_TEMP.TXT"));
        counts = TSelectionCounts(jg);
    }
    TJGdata jg;
    TSelectionCounts counts;
};

}  // namespace

TEST(NameRules, LearningCountsWhatTheConversionRecolours) {
    // Layer 0: 2 lines of colour 3; 3 points of colour 5; 3 texts of colour 7; 4 solids of
    // colour 10 (the arbitrary colour) and one of colour 6. Layer 1: a dimension of colour 4.
    const TCounted d(
        "lg0\r\nly0\r\nlc3\r\n 0 0 1 1\r\n 0 0 2 2\r\n"
        "pn5\r\npt 1 1\r\npt 2 2\r\npt 3 3\r\n"
        "lc7\r\nch 0 0 1 0 \"a\r\nch 0 0 1 0 \"b\r\nch 0 0 1 0 \"c\r\n"
        "lc10 255\r\nsl 0 0 1 0 1 1\r\nsl 0 0 1 0 1 1\r\nsl 0 0 1 0 1 1\r\nsl 0 0 1 0 1 1\r\n"
        "lc6\r\nsl 0 0 1 0 1 1\r\n"
        "ly1\r\nlc4\r\nmsg\r\n0 0 30 40\r\ncs 10 5 1 0 \"30\r\n#\r\n");
    ASSERT_EQ(d.counts.Entities(), 14);
    struct {
        TRecolourOptions o;
        int layer0, layer1;
    } const cases[] = {
        {{}, 3, 0},                                     // lines only; the dimension is off
        {{.points = true}, 5, 0},
        {{.texts = true}, 3, 0},                        // texts never count
        {{.dims = true}, 3, 4},
        {{.points = true, .solids = true, .arbitrary = true}, 5, 0},   // colour 10 never counts
    };
    for (const auto& c : cases) {
        const TLearnCounts lc = LearnCountsOf(d.counts, c.o);
        EXPECT_TRUE(lc.selected[0] && lc.selected[1]);
        EXPECT_FALSE(lc.selected[2]);
        const std::array<int, 256> most = MostCommonColours(lc);
        EXPECT_EQ(most[0], c.layer0);
        EXPECT_EQ(most[1], c.layer1);
    }

    // Each rule's entities: those on the layers it decides that the options let be recoloured.
    TNames n;
    n.layer[0] = u"壁";
    n.layer[1] = u"寸法";
    const std::vector<TNameRule> rules = {{u"", u"壁", 2}, {u"", u"寸*", 3}, {u"", u"床", 4}};
    int cells[16][16]{};
    const TEffectiveTable t = EffectiveTable(cells, rules, n.View());
    EXPECT_EQ(EntitiesByRule(t, 3, d.counts, {}), (std::vector<int>{2, 0, 0}));
    EXPECT_EQ(EntitiesByRule(t, 3, d.counts, {.points = true, .texts = true, .dims = true, .solids = true}),
              (std::vector<int>{9, 1, 0}));
    cells[0][0] = 5;                    // the cell decides now
    EXPECT_EQ(EntitiesByRule(EffectiveTable(cells, rules, n.View()), 3, d.counts, {}),
              (std::vector<int>{0, 0, 0}));
}

namespace {

UnicodeString Numbered(char16_t letter, int k) {
    UnicodeString s(1, letter);
    s.append(IntToStrS(k));
    return s;
}

}  // namespace

TEST(NameRules, LearntRulesReproduceTheColours) {
    // Layers whose lines have one colour each (or mostly one): rules learnt from an empty table
    // give each named layer that colour, on this drawing and on one with the names elsewhere.
    std::mt19937 rng(4);
    static const int Colours[] = {1, 2, 5, 9, 101, 356};
    for (int round = 0; round < 20; ++round) {
        TNames n;
        TLearnCounts c;
        int want[256]{};
        for (int k = 0; k < 256; ++k) {
            if (rng() % 3 != 0) continue;
            n.layer[k] = Numbered(u'L', k);
            if (k % 16 == 0) n.group[k / 16] = Numbered(u'G', k / 16);
            c.selected[k] = true;
            want[k] = Colours[rng() % 6];
            c.colours.push_back({static_cast<std::uint8_t>(k), want[k], 3});
            c.colours.push_back({static_cast<std::uint8_t>(k), Colours[rng() % 6], 1});
        }
        const TLearntRules r = LearnRules({}, c, n.View());
        ASSERT_LE(r.rules.size(), 64u);
        int cells[16][16]{};
        const TEffectiveTable t = EffectiveTable(cells, r.rules, n.View());
        for (int i = 0; i < static_cast<int>(r.rules.size()); ++i) {
            // The layers that rule i was made for get its colour.
            int decided = 0;
            for (int k = 0; k < 256; ++k) {
                if (t.rule[k / 16][k % 16] != i) continue;
                ++decided;
                EXPECT_EQ(t.lay[k / 16][k % 16], want[k]) << round << ": " << k;
            }
            EXPECT_GE(decided, 1);
        }
        int decidedLayers = 0;
        for (int k = 0; k < 256; ++k) decidedLayers += t.rule[k / 16][k % 16] >= 0;
        EXPECT_EQ(decidedLayers + r.noRoom, static_cast<int>(c.colours.size() / 2));
    }
}

// --- The table file ---

namespace {

TTableData SampleTable() {
    TTableData t;
    t.comment = U("事務所標準 \"2027\"");
    for (int g = 0; g < 16; ++g)
        for (int l = 0; l < 16; ++l) t.lay[g][l] = (g * 16 + l) % 7 == 0 ? 101 + g * 16 + l : (g + l) % 10;
    t.rules = {{u"", U("壁*"), 2},      {U("1F, 2F"), U("ｶﾍﾞ"), 356}, {u"*", u"", 101},
               {u"\"q\"", u"\"", 9},    {U("Ｄ－ＳＴＲ"), U("寸法,通り芯"), 6}};
    return t;
}

void ExpectSame(const TTableData& a, const TTableData& b) {
    EXPECT_EQ(a.comment, b.comment);
    for (int g = 0; g < 16; ++g)
        for (int l = 0; l < 16; ++l) EXPECT_EQ(a.lay[g][l], b.lay[g][l]) << g << "," << l;
    ASSERT_EQ(a.rules.size(), b.rules.size());
    for (size_t i = 0; i < a.rules.size(); ++i) {
        EXPECT_EQ(a.rules[i].group, b.rules[i].group) << i;
        EXPECT_EQ(a.rules[i].layer, b.rules[i].layer) << i;
        EXPECT_EQ(a.rules[i].colour, b.rules[i].colour) << i;
    }
}

// The clean counts of a file read without remarks.
void ExpectNoRemarks(const TTableFileRead& r) {
    EXPECT_TRUE(r.Ok());
    EXPECT_EQ(r.valuesChanged + r.extraValues + r.extraLines + r.badRules + r.rulesCut, 0);
}

std::string Utf16(std::u16string_view s, bool le) {
    std::string out = le ? "\xFF\xFE" : "\xFE\xFF";
    for (char16_t c : s) {
        const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
        out += le ? std::string{lo, hi} : std::string{hi, lo};
    }
    return out;
}

std::string Replace(std::string s, std::string_view from, std::string_view to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

}  // namespace

TEST(NameRules, TableFileForm) {
    TTableData t;
    t.comment = u"a\tb";
    t.lay[0][1] = 2;
    t.lay[15][15] = 356;
    t.lay[3][3] = 10;                                   // not a cell value: written as 0
    t.rules = {{u"1F", U("壁*"), 2}, {u"x", u"y", 10}};  // a colour no rule may give: left out
    const auto row = [](int at, int v) {
        std::string r;
        for (int l = 0; l < 16; ++l) (r += l > 0 ? "\t" : "") += std::to_string(l == at ? v : 0);
        return r + "\r\n";
    };
    std::string want = "\xEF\xBB\xBFt846 table\r\ncomment\ta b\r\n" + row(1, 2);
    for (int g = 1; g < 15; ++g) want += row(-1, 0);
    want += row(15, 356) + "rule\t1F\t" + testutil::U8(U("壁*")) + "\t2\r\n";
    EXPECT_EQ(TableFileBytes(t), want);
}

TEST(NameRules, TableFileRoundTrip) {
    const TTableData t = SampleTable();
    const std::string bytes = TableFileBytes(t);
    TTableFileRead r = ReadTableFileBytes(bytes);
    ExpectNoRemarks(r);
    EXPECT_TRUE(r.hasComment);
    ExpectSame(r.table, t);
    EXPECT_EQ(TableReadMessage(r), U("表を読み込みました（規則 5 件）"));

    // As a spreadsheet may save it again: other line ends, other encodings, empty fields at the
    // ends of lines, quoted fields.
    const std::string body = bytes.substr(3);
    const UnicodeString text = Utf8ToStr(body);
    const std::string again[] = {
        body,                                           // no mark
        Replace(body, "\r\n", "\n"),
        Replace(body, "\r\n", "\r"),
        Replace(body, "\r\n", "\t\t\r\n"),
        Utf16(text, true),
        Utf16(text, false),
        Replace(body, "\t1F, 2F\t", "\t\"1F, 2F\"\t"),
    };
    for (const std::string& b : again) {
        SCOPED_TRACE(b.substr(0, 40));
        r = ReadTableFileBytes(b);
        ExpectNoRemarks(r);
        ExpectSame(r.table, t);
    }

    // Through a file, replaced atomically.
    testutil::TempDir dir;
    const UnicodeString path = dir.File("標準.txt");
    testutil::WriteBytes(dir / "標準.txt", "old");
    UnicodeString error = u"x";
    ASSERT_TRUE(SaveTableFile(path, t, &error));
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(testutil::ReadBytes(dir / "標準.txt"), bytes);
    r = LoadTableFile(path);
    ExpectNoRemarks(r);
    ExpectSame(r.table, t);
    EXPECT_FALSE(SaveTableFile(dir.File("no such folder/t.txt"), t, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(TableSavedMessage(false, error), U("表を書き出せませんでした: ") + error);
    EXPECT_EQ(LoadTableFile(dir.File("missing.txt")).refusal, TTableFileRefusal::Unreadable);
}

TEST(NameRules, TableFileInTheAnsiCodePage) {
    // "t846 table", no comment line, group 0 with a value, a rule "壁" in code page 932.
    const std::string bytes = "t846 table\r\n3\t4\r\nrule\t\t\x95\xC7\t2\r\n";
    const TTableFileRead r = ReadTableFileBytes(bytes);
    ExpectNoRemarks(r);
    EXPECT_FALSE(r.hasComment);
    EXPECT_EQ(r.table.lay[0][0], 3);
    EXPECT_EQ(r.table.lay[0][1], 4);
    EXPECT_EQ(r.table.lay[1][0], 0);
    ASSERT_EQ(r.table.rules.size(), 1u);
    EXPECT_EQ(r.table.rules[0].layer, U("壁"));
}

TEST(NameRules, TableFileRemarksAndRefusals) {
    // Ragged, out of range, too long: read as far as it goes, and every change counted.
    std::string b = "t846 table\t\t\r\n";                 // no comment line
    b += "1\t10\t-3\t101\t357\tx\t\t5\r\n";                  // group 0: three values changed
    b += "\r\n";                                          // group 1: all 0
    for (int g = 2; g < 16; ++g) b += "1\t2\t3\t4\t5\t6\t7\t8\t9\t101\t102\t103\t104\t105\t106\t107\t108\t109\r\n";
    b += "9\r\n\t\t\r\n";                                  // a 17th line of values; an empty one
    b += "rule\tA\tB\t5\textra\r\n";
    b += "rule\tA\tB\t10\r\nrule\tA\tB\r\nrule\tA\tB\tx\r\n";  // three bad colours
    for (int i = 0; i < 70; ++i) b += "rule\t*\tL" + std::to_string(i) + "\t3\r\n";
    b += "stray\r\n1\t2\r\n";
    const TTableFileRead r = ReadTableFileBytes(b);
    ASSERT_TRUE(r.Ok());
    EXPECT_EQ(r.table.lay[0][0], 1);
    EXPECT_EQ(r.table.lay[0][1], 0);
    EXPECT_EQ(r.table.lay[0][2], 0);
    EXPECT_EQ(r.table.lay[0][3], 101);
    EXPECT_EQ(r.table.lay[0][4], 0);
    EXPECT_EQ(r.table.lay[0][5], 0);
    EXPECT_EQ(r.table.lay[0][7], 5);
    EXPECT_EQ(r.table.lay[1][0], 0);
    EXPECT_EQ(r.table.lay[15][15], 107);
    EXPECT_EQ(r.valuesChanged, 4);                     // 10, -3, 357, x
    EXPECT_EQ(r.extraValues, 14 * 2 + 1);              // 108, 109 on 14 lines; "extra"
    EXPECT_EQ(r.extraLines, 3);                        // "9", "stray", "1 2"
    EXPECT_EQ(r.badRules, 3);
    EXPECT_EQ(r.table.rules.size(), 64u);
    EXPECT_EQ(r.rulesCut, 7);
    EXPECT_EQ(r.table.rules[63].layer, u"L62");
    EXPECT_EQ(TableReadMessage(r), U("表を読み込みました（規則 64 件）、使えない値 4 個を直しました、余分な値と行 32 "
                                     "個を無視しました、使えない色の規則 3 件を除きました、64 件を超える規則 7 件を除きました"));

    // Patterns beyond 200 characters are cut as they are read.
    const TTableFileRead longRule = ReadTableFileBytes("t846 table\nrule\t" + std::string(300, 'g') + "\tl\t2\n");
    ASSERT_EQ(longRule.table.rules.size(), 1u);
    EXPECT_EQ(longRule.table.rules[0].group.size(), 200u);

    // Not a table file: refused, with the reason.
    for (const std::string& bad : {std::string(), std::string("\xEF\xBB\xBF"), std::string("t846 tables\r\n"),
                                   std::string("T846 TABLE\r\n"), std::string(" t846 table\r\n"),
                                   std::string("comment\tx\r\nt846 table\r\n"), std::string("\x95\xC7\r\n"),
                                   Utf16(u"t846 tablE\r\n", true)}) {
        const TTableFileRead n = ReadTableFileBytes(bad);
        EXPECT_EQ(n.refusal, TTableFileRefusal::NotATable) << bad;
        EXPECT_TRUE(n.table.rules.empty());
        EXPECT_EQ(TableReadMessage(n), U("表のファイルではないため、読み込みませんでした（1 行目が「t846 table」ではありません）"));
    }
    // Only the mark and the magic line: an empty table.
    const TTableFileRead empty = ReadTableFileBytes("\xEF\xBB\xBFt846 table");
    ExpectNoRemarks(empty);
    EXPECT_TRUE(empty.table.comment.empty() && empty.table.rules.empty());
    // Invalid UTF-8 after a mark: read leniently.
    const TTableFileRead invalid = ReadTableFileBytes("\xEF\xBB\xBFt846 table\r\ncomment\t\xFF\xFEx\r\n");
    EXPECT_TRUE(invalid.Ok());
    EXPECT_EQ(invalid.table.comment, u"\xFFFD\xFFFDx");
    EXPECT_EQ(ReadTableFileBytes(std::string(kMaxTableFileBytes + 1, 'x')).refusal, TTableFileRefusal::TooLarge);
}

TEST(NameRules, Messages) {
    EXPECT_EQ(RuleCellText({u"", U("壁*"), 2}), U("規則 壁* → 2"));
    EXPECT_EQ(RuleCellText({u"1F", U("壁*"), 2}), U("規則 1F/壁* → 2"));
    EXPECT_EQ(RulesLearntMessage(0, 0), U("新しく作る規則はありませんでした"));
    EXPECT_EQ(RulesLearntMessage(2, 3), U("規則を 2 件作りました（規則は 64 件までのため、3 レイヤの分は作れませんでした）"));
    EXPECT_EQ(CellsLearntMessage(12), U("表の 12 セルに色を入れました"));
    EXPECT_EQ(CellsLearntMessage(0), U("色を入れるセルはありませんでした"));
    EXPECT_EQ(NoNamesMessage(), U("この図面にはレイヤの名前がありません（規則は空の名前に当てはめています）"));
    EXPECT_EQ(TableSavedMessage(true, u""), U("表を書き出しました"));
}

TEST(NameRules, RulesLearntFromANamedDrawingGiveItsColours) {
    // Drawings as the host hands them over: each used layer's lines, points and solids have one
    // colour, its texts others (texts never count). Every group that is used has a name of its
    // own, so that a layer name may come again in another group. Rules learnt from an empty table
    // give every used layer its colour, and no other layer any.
    std::mt19937 rng(2601);
    static const char* const LayerNames[] = {"壁", "ｶﾍﾞ", "ＳＴＲ", "D-BGD", "寸法", "a*b", "通り芯"};
    static const char* const GroupNames[] = {"1F", "２Ｆ", "ﾔﾈ", "外構"};
    static const int Colours[] = {1, 2, 5, 9, 101, 200, 356};
    static const char Hex[] = "0123456789ABCDEF";
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        int want[256]{};
        std::string body = "pn1\r\n", names = "#\r\n";
        for (int g = 0; g < 4; ++g) {
            const int group = static_cast<int>(rng() % 16);
            if (want[group * 16] != 0 || (body.find(std::string("lg") + Hex[group]) != std::string::npos)) continue;
            ((names += "lg") += Hex[group]) += " 11\r\n";
            ((names += "lgn") += GroupNames[g]) += "\r\n";
            for (int n = 0; n < 7; ++n) {
                if (rng() % 2 != 0) continue;
                const int layer = static_cast<int>(rng() % 16);
                const int k = group * 16 + layer;
                if (want[k] != 0) continue;
                want[k] = Colours[rng() % 7];
                const std::string at = std::string("lg") + Hex[group] + "\r\nly" + Hex[layer] + "\r\n";
                body += at + "lc" + std::to_string(want[k]) + "\r\n 0 0 1 1\r\nsl 0 0 1 0 1 1\r\n";
                body += "pn" + std::to_string(want[k]) + "\r\npt 1 1\r\n";
                body += "lc" + std::to_string(Colours[(rng() % 6 + 1) % 7]) + "\r\nch 0 0 1 0 \"t\r\nch 0 0 1 0 \"u\r\n";
                ((names += "ly") += Hex[layer]) += " 11\r\n";
                ((names += "lyn") += LayerNames[n]) += "\r\n";
            }
        }
        const TCounted d(body + names);
        const TRecolourOptions all{.points = true, .texts = true, .dims = true, .solids = true, .arbitrary = true};
        const TLayerNames n{d.jg.LGrpName, d.jg.LayName};
        const TLearntRules r = LearnRules({}, LearnCountsOf(d.counts, all), n);
        EXPECT_EQ(r.noRoom, 0);
        int cells[16][16]{};
        const TEffectiveTable t = EffectiveTable(cells, r.rules, n);
        int used = 0;
        for (int k = 0; k < 256; ++k) {
            EXPECT_EQ(t.lay[k / 16][k % 16], want[k]) << k;
            used += want[k] != 0;
        }
        EXPECT_GT(used, 0);
        EXPECT_EQ(r.made, used);
        // Converting with what was learnt changes none of the lines, points and solids.
        EXPECT_EQ(d.counts.Changed(t.lay, {.points = true, .solids = true}), 0);
    }
}
