// The tables' name rules in the form: the settings file's RULE= lines, the effective table in the
// conversion and the live count, the cell line, rule edits, learning and table files as steps.
#include <gtest/gtest.h>

#include <random>

#include "helpers/TextFile.h"
#include "tests/FakeView.h"
#include "tests/tool/rules/DrawingGen.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::WriteBytes;

// Rules as the failure messages show them: {group, layer, colour}.
void PrintTo(const TNameRule& r, std::ostream* os) {
    *os << "{" << StrToUtf8(r.group) << ", " << StrToUtf8(r.layer) << ", " << r.colour << "}";
}

namespace {

constexpr char Hex[] = "0123456789ABCDEF";

// The names block the host appends: every group 0-2 and layer 0-3 named, some names twice.
std::string NamesBlock(std::mt19937& rng) {
    static const char* const Groups[] = {"1F", "２Ｆ", "ﾔﾈ", "1F"};
    static const char* const Layers[] = {"壁", "ｶﾍﾞ", "カベ", "ＳＴＲ", "str", "D-BGD", "寸法", "", "a*b"};
    std::string s = "#\r\n";
    for (int g = 0; g < 3; ++g) {
        ((s += "lg") += Hex[g]) += " 11\r\n";
        ((s += "lgn") += Groups[rng() % 4]) += "\r\n";
        for (int l = 0; l < 4; ++l) {
            ((s += "ly") += Hex[l]) += " 11\r\n";
            ((s += "lyn") += Layers[rng() % 9]) += "\r\n";
        }
    }
    return s;
}

// Rules drawn from patterns that meet the names above in many ways.
std::vector<TNameRule> SomeRules(std::mt19937& rng) {
    static const char16_t* const Groups[] = {u"", u"*", u"1f", u"2?", u"ﾔﾈ, 1F", u"x"};
    static const char16_t* const Layers[] = {u"*", u"壁", u"カベ", u"s*", u"D-*", u"?", u"", u"a?b", u",寸法,"};
    static const int Colours[] = {1, 2, 5, 9, 101, 356};
    std::vector<TNameRule> rules(rng() % 6);
    for (TNameRule& r : rules) r = {Groups[rng() % 6], Layers[rng() % 9], Colours[rng() % 6]};
    return rules;
}

// A plain reference for the effective colour: the alternatives split and trimmed by hand, each
// matched recursively, names and patterns folded by the matcher's own folding.
bool Glob(const char32_t* p, const char32_t* pe, const char32_t* s, const char32_t* se) {
    if (p == pe) return s == se;
    if (*p == U'*') return Glob(p + 1, pe, s, se) || (s != se && Glob(p, pe, s + 1, se));
    return s != se && (*p == U'?' || *p == *s) && Glob(p + 1, pe, s + 1, se);
}
bool PlainMatch(const UnicodeString& pattern, const UnicodeString& name) {
    const std::u32string p = FoldName(pattern), s = FoldName(name);
    bool any = false;
    size_t start = 0;
    for (size_t i = 0; i <= p.size(); ++i) {
        if (i < p.size() && p[i] != U',') continue;
        std::u32string a = p.substr(start, i - start);
        start = i + 1;
        while (!a.empty() && a.front() == U' ') a.erase(a.begin());
        while (!a.empty() && a.back() == U' ') a.pop_back();
        if (a.empty()) continue;
        any = true;
        if (Glob(a.data(), a.data() + a.size(), s.data(), s.data() + s.size())) return true;
    }
    return !any;
}
void PlainEffective(const int (&cells)[16][16], const std::vector<TNameRule>& rules, const TJGdata& jg,
                    int (&out)[16][16]) {
    for (int g = 0; g < 16; ++g)
        for (int l = 0; l < 16; ++l) {
            out[g][l] = cells[g][l];
            if (out[g][l] != 0) continue;
            for (const TNameRule& r : rules)
                if (PlainMatch(r.group, jg.LGrpName[g]) && PlainMatch(r.layer, jg.LayName[g * 16 + l])) {
                    out[g][l] = r.colour;
                    break;
                }
        }
}

std::string RuleLine(int table, const TNameRule& r) { return StrToUtf8(RuleSettingsLine(table, r)); }

// "選択 1,234 要素・表① で変わる 987" -> 987
int LiveChanged(const UnicodeString& status) {
    const std::string s = StrToUtf8(status);
    const std::string key = "で変わる ";
    const size_t at = s.find(key);
    if (at == std::string::npos) return -1;
    std::string digits;
    for (size_t i = at + key.size(); i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == ','); ++i)
        if (s[i] != ',') digits += s[i];
    return digits.empty() ? -1 : std::stoi(digits);
}

// One run of the form on a drawing and a settings file: OK pressed at once.
struct TRunResult {
    std::string output;
    int recoloured = 0, live = -1;
    TEffectiveTable effective;
};
TRunResult RunOnce(const std::string& drawing, const std::string& settings) {
    Harness h;
    WriteBytes(h.Temp(), drawing);
    WriteBytes(h.Dat(), settings);
    h.form.FormShow();
    TRunResult r;
    r.live = LiveChanged(h.view.status);
    r.effective = h.form.ShownEffective();
    h.form.Button1Click();
    for (TEntKind k : AllEntKinds) r.recoloured += h.form.Outcome.Recoloured[k];
    r.output = ReadBytes(h.Temp());
    return r;
}

}  // namespace

// Converting with rules gives the file that converting with the effective table as plain cells
// gives, for every option set; and the live count says how many entities that run recolours.
TEST(Rules, ConversionWithRulesEqualsTheEffectiveTableAsCells) {
    std::mt19937 rng(26);
    testutil::TDrawingGen gen(2626);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const std::string drawing = gen.Make() + NamesBlock(rng);
        int cells[16][16]{};
        for (int k = 0; k < 12; ++k)
            if (rng() % 3 == 0) cells[k / 4][k % 4] = (rng() % 2) ? 3 : 102;
        const std::vector<TNameRule> rules = SomeRules(rng);
        TJGdata jg;
        {
            testutil::TempDir dir;
            WriteBytes(dir / "JWC_TEMP.TXT", drawing);
            ASSERT_EQ(jg.ReadTempFile(dir.File("JWC_TEMP.TXT")), TTempState::Read);
        }
        int plain[16][16];
        PlainEffective(cells, rules, jg, plain);
        for (int options = 0; options < 32; ++options) {
            SCOPED_TRACE(options);
            std::string flags;
            for (int n = 0; n < 5; ++n) flags += (options >> n & 1) ? '1' : '0';
            SettingsLines withRules(0, 0, "", flags, "1"), asCells(0, 0, "", flags, "1");
            for (int g = 0; g < 16; ++g)
                for (int l = 0; l < 16; ++l) {
                    withRules.set(1, g, l, std::to_string(cells[g][l]));
                    asCells.set(1, g, l, std::to_string(plain[g][l]));
                }
            for (const TNameRule& r : rules) withRules.lines.push_back(RuleLine(1, r));
            const TRunResult a = RunOnce(drawing, withRules.Bytes());
            const TRunResult b = RunOnce(drawing, asCells.Bytes());
            EXPECT_EQ(a.output, b.output);
            EXPECT_EQ(a.live, a.recoloured);
            EXPECT_EQ(a.recoloured, b.recoloured);
            for (int k = 0; k < 256; ++k) ASSERT_EQ(a.effective.lay[k / 16][k % 16], plain[k / 16][k % 16]) << k;
        }
    }
}

// RULE= lines after the tables: taken into their tables in order, written back after the
// tables; lines that cannot be taken stay among the unknown lines, once.
TEST(Rules, SettingsLinesRoundTrip) {
    SettingsLines s(1, 2, "", "00000", "3");
    s.lines.push_back("LATER=1");
    s.lines.push_back("RULE=3\t1F\t壁*\t2");
    s.lines.push_back("RULE=20\t\t*\t356");
    s.lines.push_back("RULE=3\t\tD-STR, D-BGD\t101");
    s.lines.push_back("RULE=21\t\t*\t2");         // no such table
    s.lines.push_back("RULE=3\t\t*\t0");          // keeps: no rule colour
    s.lines.push_back("RULE=3\t*\t2");            // three fields
    for (int i = 0; i < 70; ++i) s.lines.push_back("RULE=5\t\tL" + std::to_string(i) + "\t7");
    s.lines.push_back("PREVIEW=1 2 300 200");
    Harness h;
    WriteBytes(h.Dat(), s.Bytes());
    h.form.DatFile = h.dir.File("t846.dat");
    ASSERT_TRUE(h.form.OpenDatFile());
    const auto& t3 = h.form.LayTbl[3].Rules;
    ASSERT_EQ(t3.size(), 2u);
    EXPECT_EQ(t3[0], (TNameRule{u"1F", U("壁*"), 2}));
    EXPECT_EQ(t3[1], (TNameRule{u"", u"D-STR, D-BGD", 101}));
    EXPECT_EQ(h.form.LayTbl[20].Rules, (std::vector<TNameRule>{{u"", u"*", 356}}));
    EXPECT_EQ(h.form.LayTbl[5].Rules.size(), 64u);
    EXPECT_EQ(h.form.LayTbl[5].Rules.back().layer, u"L63");

    ASSERT_TRUE(h.form.SaveDatFile());
    const auto lines = CrLfLines(ReadBytes(h.Dat()));
    std::vector<std::string> tail(lines.begin() + 5149, lines.end());
    std::vector<std::string> expected = {"RULE=3\t1F\t壁*\t2", "RULE=3\t\tD-STR, D-BGD\t101"};
    for (int i = 0; i < 64; ++i) expected.push_back("RULE=5\t\tL" + std::to_string(i) + "\t7");
    expected.push_back("RULE=20\t\t*\t356");
    expected.push_back("PREVIEW=1 2 300 200");
    for (const char* kept : {"LATER=1", "RULE=21\t\t*\t2", "RULE=3\t\t*\t0", "RULE=3\t*\t2"})
        expected.push_back(kept);
    for (int i = 64; i < 70; ++i) expected.push_back("RULE=5\t\tL" + std::to_string(i) + "\t7");
    EXPECT_EQ(tail, expected);

    // Read again, the same tables come back and nothing is doubled.
    Harness again;
    WriteBytes(again.Dat(), ReadBytes(h.Dat()));
    again.form.DatFile = again.dir.File("t846.dat");
    ASSERT_TRUE(again.form.OpenDatFile());
    for (int t = 1; t <= 20; ++t) EXPECT_EQ(again.form.LayTbl[t].Rules, h.form.LayTbl[t].Rules) << t;
    EXPECT_EQ(again.form.DatExtraLines, h.form.DatExtraLines);
}

namespace {

// A drawing with names: lines on 0-0 (一階/壁), 0-1 (一階/建具) and 1-0 (unnamed group, 寸法).
const std::string Named =
    "\xEF\xBB\xBFhq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n#\r\n 0 0 1 1\r\n 0 0 2 2\r\nly1\r\nlc3\r\n 0 0 3 3\r\n"
    "lg1\r\nly0\r\nlc5\r\n 0 0 4 4\r\n#\r\nlg0 11\r\nlgn一階\r\nly0 11\r\nlyn壁\r\nly1 11\r\nlyn建具\r\n"
    "lg1 11\r\nly0 11\r\nlyn寸法\r\n";

struct TNamedForm : Harness {
    explicit TNamedForm(const std::string& drawing = Named) {
        WriteBytes(Temp(), drawing);
        form.FormShow();
    }
};

}  // namespace

// Rule edits change the effective table, the live count and the cell line, and are undone and
// redone as steps of the shown table; OK stores them with the table.
TEST(Rules, RuleEditsAreStepsAndReachCountLineAndOK) {
    TNamedForm f;
    EXPECT_EQ(LiveChanged(f.view.status), 0);
    f.form.CellFocused(1, 1);   // layer 0-0
    EXPECT_NE(StrToUtf8(f.view.cellInfo).find("→ 変えない"), std::string::npos);

    f.form.SetRules({{u"", U("壁*,寸法"), 2}, {u"", u"*", 7}, {u"*", u"x", 0}});   // the last one cannot be
    EXPECT_EQ(f.form.Shown().rules.size(), 2u);
    EXPECT_EQ(LiveChanged(f.view.status), 4);
    EXPECT_NE(StrToUtf8(f.view.cellInfo).find("規則 壁*,寸法 → 2"), std::string::npos) << StrToUtf8(f.view.cellInfo);
    EXPECT_EQ(f.form.ShownRuleCounts(), (std::vector<int>{3, 1}));
    EXPECT_TRUE(f.form.HasChanges());

    f.form.CellEdited(1, 1, u"1");   // the typed cell wins over the rule
    EXPECT_EQ(LiveChanged(f.view.status), 2);
    EXPECT_EQ(f.form.ShownEffective().rule[0][0], -1);
    EXPECT_EQ(f.form.ShownRuleCounts(), (std::vector<int>{1, 1}));

    f.form.Undo();   // the cell
    f.form.Undo();   // the rules
    EXPECT_TRUE(f.form.Shown().rules.empty());
    EXPECT_EQ(LiveChanged(f.view.status), 0);
    EXPECT_FALSE(f.form.HasChanges());
    f.form.Redo();
    EXPECT_EQ(f.form.Shown().rules.size(), 2u);
    EXPECT_EQ(LiveChanged(f.view.status), 4);

    f.form.Button1Click();
    EXPECT_EQ(f.form.LayTbl[1].Rules.size(), 2u);
    EXPECT_EQ(ReadBytes(f.Temp()), "\xEF\xBB\xBFhd\r\nlg0\r\nly0\r\nlc2\r\nlt1\r\n0 0 1 1\r\n0 0 2 2\r\nly1\r\n"
                                    "lc7\r\n0 0 3 3\r\nlg1\r\nly0\r\nlc2\r\n0 0 4 4\r\nlg0\r\nly0\r\n");
    const auto lines = CrLfLines(ReadBytes(f.Dat()));
    ASSERT_EQ(lines.size(), 5151u);
    EXPECT_EQ(lines[5149], "RULE=1\t\t壁*,寸法\t2");
}

// Each tab has its own rules: switching shows the other table's and keeps the first's.
TEST(Rules, EachTableKeepsItsRules) {
    TNamedForm f;
    f.form.SetRules({{u"", u"*", 9}});
    f.form.TabControl1Changing();
    f.view.tab = 1;
    f.form.TabControl1Change();
    EXPECT_TRUE(f.form.Shown().rules.empty());
    EXPECT_EQ(LiveChanged(f.view.status), 0);
    f.form.TabControl1Changing();
    f.view.tab = 0;
    f.form.TabControl1Change();
    EXPECT_EQ(f.form.Shown().rules, (std::vector<TNameRule>{{u"", u"*", 9}}));
    EXPECT_EQ(LiveChanged(f.view.status), 4);
}

// A drawing without names: the rules see empty names, and the status line says so.
TEST(Rules, DrawingWithoutNamesSaysSo) {
    TNamedForm f("hq\r\nlg0\r\nly0\r\nlc1\r\n#\r\n 0 0 1 1\r\n");
    EXPECT_EQ(StrToUtf8(f.view.status).find(StrToUtf8(NoNamesMessage())), std::string::npos);
    f.form.SetRules({{u"", u"壁", 2}});
    EXPECT_NE(StrToUtf8(f.view.status).find(StrToUtf8(NoNamesMessage())), std::string::npos);
    EXPECT_EQ(LiveChanged(f.view.status), 0);
    f.form.SetRules({{u"", u"*", 2}});
    EXPECT_EQ(LiveChanged(f.view.status), 1);
    TNamedForm named;
    named.form.SetRules({{u"", u"壁", 2}});
    EXPECT_EQ(StrToUtf8(named.view.status).find(StrToUtf8(NoNamesMessage())), std::string::npos);
}

// The two learn commands: one step each, a note of what was made.
TEST(Rules, LearningIsOneStepEach) {
    TNamedForm f;
    f.form.SetRules({{u"", u"建具", 9}});
    f.form.LearnRulesClick();
    EXPECT_EQ(f.form.Shown().rules,
              (std::vector<TNameRule>{{u"", U("建具"), 9}, {U("一階"), U("壁"), 1}, {u"", U("寸法"), 5}}));
    EXPECT_EQ(f.view.status, RulesLearntMessage(2, 0));
    f.form.Undo();
    EXPECT_EQ(f.form.Shown().rules.size(), 1u);

    f.form.LearnCellsClick();
    EXPECT_EQ(f.view.status, CellsLearntMessage(3));
    EXPECT_EQ(f.view.Cell(1, 1), u"1");
    EXPECT_EQ(f.view.Cell(2, 1), u"3");
    EXPECT_EQ(f.view.Cell(1, 2), u"5");
    f.form.Undo();
    EXPECT_EQ(f.view.Cell(1, 1), u"0");
    EXPECT_EQ(f.view.Cell(2, 1), u"0");
}

// Writing the shown table and reading it into another tab gives the same table; a file that is
// no table changes nothing.
TEST(Rules, TableFilesExportAndImport) {
    TNamedForm f;
    f.form.CellEdited(3, 4, u"105");
    f.form.CommentEdited(u"事務所標準");
    f.form.SetRules({{U("一階"), U("壁"), 2}, {u"", u"*", 356}});
    const UnicodeString file = f.dir.File("標準.txt");
    ASSERT_TRUE(f.form.ExportTable(file));
    EXPECT_EQ(f.view.status, TableSavedMessage(true, {}));

    f.form.TabControl1Changing();
    f.view.tab = 4;
    f.form.TabControl1Change();
    ASSERT_TRUE(f.form.ImportTable(file));
    EXPECT_EQ(f.view.comment, U("事務所標準"));
    EXPECT_EQ(f.view.Cell(3, 4), u"105");
    EXPECT_EQ(f.form.Shown().rules.size(), 2u);
    EXPECT_EQ(LiveChanged(f.view.status), -1);   // the note of the read stands
    f.form.Undo();                                // one step
    EXPECT_EQ(f.view.comment, u"");
    EXPECT_EQ(f.view.Cell(3, 4), u"0");
    EXPECT_TRUE(f.form.Shown().rules.empty());
    f.form.Redo();

    WriteBytes(f.dir / "other.txt", "group\tlayer\r\n1\t2\r\n");
    EXPECT_FALSE(f.form.ImportTable(f.dir.File("other.txt")));
    EXPECT_NE(StrToUtf8(f.view.status).find("t846 table"), std::string::npos);
    EXPECT_EQ(f.view.Cell(3, 4), u"105");
    EXPECT_EQ(f.form.Shown().rules.size(), 2u);
    EXPECT_FALSE(f.form.ImportTable(f.dir.File("none.txt")));
    EXPECT_EQ(f.form.Shown().rules.size(), 2u);
}

// The grid learns which cells a rule decides, after every change; the table dialogs remember the
// last file, and a cancelled dialog changes nothing.
TEST(Rules, ViewShowsRuleCellsAndTheTableDialogs) {
    TNamedForm f;
    EXPECT_EQ(f.view.ruleColours, (std::array<int, 256>{}));
    f.form.SetRules({{u"", U("壁"), 2}, {u"", u"*", 7}});
    EXPECT_EQ(f.view.ruleColours[0], 2);
    EXPECT_EQ(f.view.ruleColours[1], 7);
    EXPECT_EQ(f.view.ruleColours[16], 7);
    EXPECT_EQ(f.view.ruleColours[255], 7);       // unnamed, empty layers too: "*" matches them
    f.form.CellEdited(1, 1, u"5");
    EXPECT_EQ(f.view.ruleColours[0], 0);         // the typed cell decides
    f.form.Undo();
    EXPECT_EQ(f.view.ruleColours[0], 2);

    f.form.ExportTableClick();                    // cancelled
    EXPECT_EQ(f.view.tableDialogs, 1);
    EXPECT_TRUE(f.view.tableDialogSave);
    EXPECT_FALSE(std::filesystem::exists(f.dir / "t.tsv"));
    f.view.tablePick = f.dir.File("t.tsv");
    f.form.ExportTableClick();
    EXPECT_TRUE(std::filesystem::exists(f.dir / "t.tsv"));
    f.form.SetRules({});
    f.form.ImportTableClick();
    EXPECT_FALSE(f.view.tableDialogSave);
    EXPECT_EQ(f.view.dialogName, f.dir.File("t.tsv"));
    EXPECT_EQ(f.form.Shown().rules.size(), 2u);
    EXPECT_EQ(f.view.ruleColours[1], 7);
}

// The pane's edits: a rule for the current cell's layer, fields typed in place, the colour by
// the cells' value rule, delete and move; each one step.
TEST(Rules, PaneEditsAreStepsEach) {
    TNamedForm f;
    f.view.selection = SelectCell(2, 1);                 // 一階 / 建具, colour 3
    f.form.RuleAdd();
    EXPECT_EQ(f.form.Shown().rules, (std::vector<TNameRule>{{U("一階"), U("建具"), 3}}));
    f.form.RuleEdited(0, 1, U("建*, 壁"));
    f.form.RuleEdited(0, 2, u"$65");                     // hexadecimal, as a cell takes it
    EXPECT_EQ(f.form.Shown().rules, (std::vector<TNameRule>{{U("一階"), U("建*, 壁"), 101}}));
    EXPECT_EQ(LiveChanged(f.view.status), 3);
    for (const char16_t* refused : {u"0", u"10", u"abc", u"357"}) {
        f.form.RuleEdited(0, 2, refused);
        EXPECT_EQ(f.view.status, Form1Text::RuleColourRefused) << StrToUtf8(refused);
        EXPECT_EQ(f.form.Shown().rules[0].colour, 101);
    }
    f.view.selection = SelectCell(1, 2);                 // no group name / 寸法, colour 5
    f.form.RuleAdd();
    f.form.RuleEdited(1, 0, u"*");
    f.form.RuleMove(1, -1);
    EXPECT_EQ(f.form.Shown().rules, (std::vector<TNameRule>{{u"*", U("寸法"), 5}, {U("一階"), U("建*, 壁"), 101}}));
    f.form.RuleMove(0, -1);                              // already first: no step
    f.form.RuleDelete(0);
    EXPECT_EQ(f.form.Shown().rules.size(), 1u);
    f.form.Undo();                                       // the delete
    f.form.Undo();                                       // the move
    EXPECT_EQ(f.form.Shown().rules[0].layer, U("建*, 壁"));
    f.form.Undo();                                       // the group typed
    f.form.Undo();                                       // the second rule
    f.form.Undo();                                       // the colour
    EXPECT_EQ(f.form.Shown().rules, (std::vector<TNameRule>{{U("一階"), U("建*, 壁"), 3}}));

    std::vector<TNameRule> full(64, TNameRule{u"", u"x", 1});
    f.form.SetRules(full);
    f.form.RuleAdd();
    EXPECT_EQ(f.form.Shown().rules.size(), 64u);
    EXPECT_EQ(f.view.status, Form1Text::RulesFull);
}
