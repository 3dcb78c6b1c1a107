// The console front end: the same handlers as the window, in the same order, with OK pressed
// at once. Arguments choose the folder, the table and the options; the settings file is read
// but never rewritten.
#include "tool/console/Console.h"

#include <array>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "helpers/Platform.h"
#include "tool/Unit1.h"
#include "tool/preview/Svg.h"

namespace {

// Every text the console prints, in the two languages it speaks. %1, %2, ... stand for the
// values given with the text, in order; a text may leave one out.
struct TNoun {
    const char* one;    // "1 entity"
    const char* many;   // "2 entities"
};
struct TConsoleTexts {
    const char* usage;
    // Problems, one line each on standard error.
    const char* needsValue;          // %1 the flag
    const char* noSuchFolder;        // %1 the folder
    const char* badTable;            // %1 what was given
    const char* previewNeedsFile;
    const char* takesNoValue;        // %1 the flag
    const char* unknownArgument;     // %1 the argument
    const char* datUnreadable;       // %1 the settings file
    const char* tempMissing;         // %1 the transfer file
    const char* tempUnreadable;      // %1 the transfer file
    const char* tempNotWritten;      // %1 the transfer file
    const char* tempNotWrittenWhy;   // %1 the transfer file, %2 the system's reason
    const char* previewNotWritten;   // %1 the picture's file
    const char* tableAndTableFile;   // --table with --table-file
    const char* tableFileUnreadable; // %1 the table file
    const char* tableFileUnreadableWhy;   // %1 the table file, %2 the system's reason
    const char* tableFileTooLarge;   // %1 the table file
    const char* notATableFile;       // %1 the file
    const char* learntWritten;       // --verbose after --learn: %1 rules made, %2 the file
    const char* internalError;
    // The --verbose summary: %1 the table's number, %2 its tab mark (③), %3 the entities
    // counted, %4 how many were recoloured, %5 kinds (or nothing), %6 the transfer file.
    const char* summary;
    const char* kinds;               // %1 the kinds joined, after the recoloured count
    const char* kindJoin;            // between two kinds
    const char* kindCount;           // %1 the count, %2 the kind's noun
    const char* counted;             // %1 the count, %2 the noun
    TNoun entity;
    bool englishKinds;               // the kinds' English nouns, else their Japanese names
};

constexpr TConsoleTexts English = {
    .usage =
        "usage: t846 [--dir DIR] [--table N] [--points|--no-points] [--texts|--no-texts]\n"
        "            [--dims|--no-dims] [--solids|--no-solids] [--arbitrary|--no-arbitrary]\n"
        "            [--table-file FILE] [--verbose] [--report] [--preview FILE.svg]\n"
        "       t846 [--dir DIR] --learn FILE\n"
        "       t846 --help | --version\n"
        "\n"
        "Recolours the entities in JWC_TEMP.TXT by layer group and layer with a conversion table\n"
        "of the settings file (the program's name with \".dat\") and writes JWC_TEMP.TXT back.\n"
        "The settings file is read, never changed.\n"
        "\n"
        "  --dir DIR         act as if the program lived in DIR (both files are looked for there)\n"
        "  --table N         use table N, 1-20 (default: the current table of the settings file)\n"
        "  --table-file FILE use the table in FILE (its values and name rules) instead of a\n"
        "                    table of the settings file; not together with --table\n"
        "  --points          also convert points and markers     (--no-points: do not)\n"
        "  --texts           also convert texts                  (--no-texts: do not)\n"
        "  --dims            also convert dimensions             (--no-dims: do not)\n"
        "  --solids          also convert solids                 (--no-solids: do not)\n"
        "  --arbitrary       with --solids, also solids of the arbitrary colour\n"
        "                                                        (--no-arbitrary: do not)\n"
        "                    options not given are taken as saved in the settings file\n"
        "  --verbose         print a one-line summary on standard error\n"
        "  --report          write nothing; print for every layer that holds entities how many\n"
        "                    there are and how many the conversion would change (tab-separated)\n"
        "  --preview FILE    write the conversion's result as an SVG picture to FILE instead;\n"
        "                    JWC_TEMP.TXT is then left as it is\n"
        "  --learn FILE      write nothing else: write to FILE, as a table file, the name rules\n"
        "                    learnt from the drawing (one rule for each named layer that holds\n"
        "                    entities, with the colour most of them have; values all 0)\n"
        "\n"
        "Exit status: 0 done; 1 JWC_TEMP.TXT missing, unreadable or not written (or FILE not\n"
        "written); 2 bad arguments (a --table-file that cannot be read among them).\n",
    .needsValue = "t846: %1 needs a value",
    .noSuchFolder = "t846: no such folder: %1",
    .badTable = "t846: --table takes a number from 1 to 20, not \"%1\"",
    .previewNeedsFile = "t846: --preview needs a file name",
    .takesNoValue = "t846: %1 takes no value",
    .unknownArgument = "t846: unknown argument: %1",
    .datUnreadable = "t846: cannot read %1; using the default settings",
    .tempMissing = "t846: %1 does not exist",
    .tempUnreadable = "t846: %1 cannot be read; nothing written",
    .tempNotWritten = "t846: writing %1 failed",
    .tempNotWrittenWhy = "t846: writing %1 failed: %2",
    .previewNotWritten = "t846: cannot write %1",
    .tableAndTableFile = "t846: --table and --table-file cannot be used together",
    .tableFileUnreadable = "t846: cannot read the table file %1",
    .tableFileUnreadableWhy = "t846: cannot read the table file %1: %2",
    .tableFileTooLarge = "t846: %1 is far too large for a table file",
    .notATableFile = "t846: %1 is not a table file (its first line is not \"t846 table\")",
    .learntWritten = "t846: %1 rules learnt; %2 written",
    .internalError = "t846: stopped by an internal error (out of memory?)",
    .summary = "t846: table %1: %3, %4 recoloured%5; %6 written",
    .kinds = " (%1)",
    .kindJoin = ", ",
    .kindCount = "%1 %2",
    .counted = "%1 %2",
    .entity = {"entity", "entities"},
    .englishKinds = true,
};

constexpr TConsoleTexts Japanese = {
    .usage =
        "使い方: t846 [--dir フォルダ] [--table 番号]\n"
        "             [--points|--no-points] [--texts|--no-texts] [--dims|--no-dims]\n"
        "             [--solids|--no-solids] [--arbitrary|--no-arbitrary]\n"
        "             [--table-file ファイル] [--verbose] [--report]\n"
        "             [--preview ファイル.svg]\n"
        "        t846 [--dir フォルダ] --learn ファイル\n"
        "        t846 --help | --version\n"
        "\n"
        "JWC_TEMP.TXT の図形の線色を、設定ファイル（プログラムの名前に \".dat\"）の変換表に\n"
        "したがってレイヤグループ・レイヤごとに変え、JWC_TEMP.TXT に書き戻します。\n"
        "設定ファイルは読むだけで、書き換えません。\n"
        "\n"
        "  --dir フォルダ      プログラムがそのフォルダにあるものとして動きます\n"
        "                      （JWC_TEMP.TXT と設定ファイルをそこで探します）\n"
        "  --table 番号        変換表 1～20 を使います（省略時: 設定ファイルの現在の表）\n"
        "  --table-file ファイル\n"
        "                      設定ファイルの表の代わりに、表のファイルの表（値と規則）を\n"
        "                      使います（--table とは一緒に使えません）\n"
        "  --points            点と記号も変換します           （--no-points: しない）\n"
        "  --texts             文字も変換します               （--no-texts: しない）\n"
        "  --dims              寸法図形も変換します           （--no-dims: しない）\n"
        "  --solids            ソリッドも変換します           （--no-solids: しない）\n"
        "  --arbitrary         --solids のとき、任意色のソリッドも変換します\n"
        "                                                     （--no-arbitrary: しない）\n"
        "                      指定しないものは設定ファイルに保存されたとおりです\n"
        "  --verbose           結果を1行にまとめて標準エラー出力に出します\n"
        "  --report            何も書き込まず、図形のあるレイヤごとに図形の数と、変換で\n"
        "                      変わる数をタブ区切りで出します\n"
        "  --preview ファイル  JWC_TEMP.TXT の代わりに、変換結果の図を SVG でファイルに\n"
        "                      書きます（JWC_TEMP.TXT はそのままです）\n"
        "  --learn ファイル    図面から規則を作り（図形のある名前付きのレイヤごとに、多くの\n"
        "                      図形の線色で1件。値はすべて 0）、表のファイルとして書きます。\n"
        "                      ほかには何も書きません\n"
        "\n"
        "終了ステータス: 0 完了、1 JWC_TEMP.TXT がない・読めない・書き込めなかった\n"
        "（--preview・--learn ではファイルを書き込めなかったときも）、2 引数の誤り\n"
        "（読めない --table-file を含む）。\n",
    .needsValue = "t846: %1 の後に値を指定してください",
    .noSuchFolder = "t846: フォルダがありません: %1",
    .badTable = "t846: --table には 1～20 の番号を指定してください（\"%1\" は使えません）",
    .previewNeedsFile = "t846: --preview の後にファイル名を指定してください",
    .takesNoValue = "t846: %1 には値を付けられません",
    .unknownArgument = "t846: 不明な引数です: %1",
    .datUnreadable = "t846: %1 を読み込めません。既定の設定（空の変換表）を使います",
    .tempMissing = "t846: %1 がありません",
    .tempUnreadable = "t846: %1 を読み込めません。何も書き込みません",
    .tempNotWritten = "t846: %1 を書き込めませんでした。図面は変更されません",
    .tempNotWrittenWhy = "t846: %1 を書き込めませんでした（%2）。図面は変更されません",
    .previewNotWritten = "t846: %1 を書き込めません",
    .tableAndTableFile = "t846: --table と --table-file は一緒に使えません",
    .tableFileUnreadable = "t846: 表のファイル %1 を読めません",
    .tableFileUnreadableWhy = "t846: 表のファイル %1 を読めません（%2）",
    .tableFileTooLarge = "t846: %1 は表のファイルとしては大きすぎます",
    .notATableFile = "t846: %1 は表のファイルではありません（1 行目が「t846 table」ではありません）",
    .learntWritten = "t846: 規則を %1 件作り、%2 に書き込みました",
    .internalError = "t846: 内部エラーのため中止しました（メモリ不足？）",
    .summary = "t846: 表%2 で %3のうち %4 要素の線色を変えました%5。%6 に書き込みました",
    .kinds = "（%1）",
    .kindJoin = "・",
    .kindCount = "%2 %1",
    .counted = "%1 %2",
    .entity = {"要素", "要素"},
    .englishKinds = false,
};

const TConsoleTexts& TextsOf(TConsoleLang lang) {
    return lang == TConsoleLang::Japanese ? Japanese : English;
}

// pattern with %1 ... %9 replaced by the values in order, ended by a line end when line is set.
std::string Format(const char* pattern, std::initializer_list<std::string> values = {},
                   bool line = true) {
    std::string s;
    for (const char* p = pattern; *p; ++p) {
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9' &&
            static_cast<size_t>(p[1] - '1') < values.size()) {
            s += values.begin()[p[1] - '1'];
            ++p;
        } else {
            s += *p;
        }
    }
    return line ? s + "\n" : s;
}

std::string Num(int v) { return StrToUtf8(IntToStrS(v)); }

// "1 entity", "2 entities"; pattern puts the count (%1) and the noun (%2) in their order.
std::string Counted(const char* pattern, int n, const TNoun& noun) {
    return Format(pattern, {Num(n), n == 1 ? noun.one : noun.many}, false);
}

struct TArgs {
    std::optional<UnicodeString> dir;
    std::optional<int> table;
    std::optional<bool> option[6];   // 1-5
    std::optional<UnicodeString> preview;   // --preview: the SVG file to write
    std::optional<UnicodeString> tableFile; // --table-file: the table to convert with
    std::optional<UnicodeString> learn;     // --learn: the table file to write
    bool verbose = false, help = false, version = false, report = false;
};

// Option flags and the check box each one sets.
struct TFlag {
    const char16_t* on;
    const char16_t* off;
    int box;
};
constexpr TFlag Flags[] = {
    {u"--points", u"--no-points", 1},   {u"--texts", u"--no-texts", 2},
    {u"--dims", u"--no-dims", 3},       {u"--solids", u"--no-solids", 4},
    {u"--arbitrary", u"--no-arbitrary", 5},
};

// "1" ... "20" in plain decimal; anything else is no table number.
std::optional<int> TableNumber(const UnicodeString& s) {
    if (s.empty() || s.size() > 2) return std::nullopt;
    int v = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + (c - u'0');
    }
    if (v < 1 || v > 20) return std::nullopt;
    return v;
}

// Parses the arguments; on failure says why in err and returns false.
bool ParseArgs(const std::vector<UnicodeString>& args, const TConsoleTexts& t, TArgs& a,
               std::string& err) {
    for (size_t i = 0; i < args.size(); ++i) {
        UnicodeString arg = args[i], value;
        bool hasValue = false;
        if (arg.starts_with(u"--") && arg.find(u'=') != UnicodeString::npos) {
            size_t eq = arg.find(u'=');
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasValue = true;
        }
        auto takeValue = [&](const char* name) {
            if (hasValue) return true;
            if (i + 1 < args.size()) {
                value = args[++i];
                return true;
            }
            err += Format(t.needsValue, {name});
            return false;
        };

        if (arg == u"--dir") {
            if (!takeValue("--dir")) return false;
            if (value.empty() || !Platform::IsDirectory(value)) {
                err += Format(t.noSuchFolder, {StrToUtf8(value)});
                return false;
            }
            a.dir = value;
            continue;
        }
        if (arg == u"--table") {
            if (!takeValue("--table")) return false;
            a.table = TableNumber(value);
            if (!a.table) {
                err += Format(t.badTable, {StrToUtf8(value)});
                return false;
            }
            continue;
        }
        if (arg == u"--preview") {
            if (!takeValue("--preview")) return false;
            if (value.empty()) {
                err += Format(t.previewNeedsFile);
                return false;
            }
            a.preview = value;
            continue;
        }
        if (arg == u"--table-file" || arg == u"--learn") {
            const std::string name = StrToUtf8(arg);
            if (!takeValue(name.c_str())) return false;
            if (value.empty()) {
                err += Format(t.needsValue, {name});
                return false;
            }
            (arg == u"--learn" ? a.learn : a.tableFile) = value;
            continue;
        }
        if (hasValue) {
            err += Format(t.takesNoValue, {StrToUtf8(arg)});
            return false;
        }
        if (arg == u"--verbose") { a.verbose = true; continue; }
        if (arg == u"--report") { a.report = true; continue; }
        if (arg == u"--help" || arg == u"-h") { a.help = true; continue; }
        if (arg == u"--version") { a.version = true; continue; }
        bool known = false;
        for (const TFlag& f : Flags) {
            if (arg == f.on) a.option[f.box] = true;
            else if (arg == f.off) a.option[f.box] = false;
            else continue;
            known = true;
        }
        if (!known) {
            err += Format(t.unknownArgument, {StrToUtf8(arg)});
            return false;
        }
    }
    if (a.table && a.tableFile) {
        err += Format(t.tableAndTableFile);
        return false;
    }
    return true;
}

// "t846: table 3: 57 entities, 31 recoloured (20 lines, 4 arcs, 3 texts, 4 solids); ... written"
std::string Summary(const TForm1& form, int entities, const TConsoleTexts& t) {
    // By the groups of the counts (the solids as one), in the order of the kind numbers.
    struct TGroup {
        const TKindRow* row;
        int n;
    };
    std::vector<TGroup> groups;
    int total = 0;
    for (TEntKind k : AllEntKinds) {
        const int n = form.Outcome.Recoloured[k];
        total += n;
        const TKindRow& row = KindRow(k);
        if (row.count == TCountKind::None) continue;
        if (groups.empty() || groups.back().row->count != row.count) groups.push_back({&row, 0});
        groups.back().n += n;
    }
    std::string kinds;
    for (const TGroup& g : groups) {
        if (g.n == 0) continue;
        const std::string name = StrToUtf8(g.row->name);
        const TNoun noun = t.englishKinds ? TNoun{g.row->english, g.row->englishPlural}
                                          : TNoun{name.c_str(), name.c_str()};
        kinds += (kinds.empty() ? "" : t.kindJoin) + Counted(t.kindCount, g.n, noun);
    }
    const int tab = form.LayN - 1;
    const std::string mark =
        tab >= 0 && tab < 20 ? StrToUtf8(Form1Text::TabMark[tab]) : Num(form.LayN);
    return Format(t.summary,
                  {Num(form.LayN), mark, Counted(t.counted, entities, t.entity), Num(total),
                   kinds.empty() ? "" : Format(t.kinds, {kinds}, false), StrToUtf8(form.TempFile())});
}

// Tab-separated lines, one for each layer that holds entities (block references are not
// counted; a dimension by its line part), then the sums:
//   group  layer  entities  changed  colour  group name  layer name  [rule]
// colour is the effective one. When the table has rules, a last column rule gives the deciding
// rule's patterns "<group>/<layer>", empty where the cell or nothing decides; a table without
// rules gives the report as it always was.
std::string Report(TForm1& form) {
    const TSelectionCounts& counts = *form.Counts;
    const TEffectiveTable& effective = form.ShownEffective();
    const std::vector<TNameRule>& rules = form.Shown().rules;
    const std::array<int, 256> changed = counts.ChangedByLayer(effective.lay, form.ShownOptions());
    const bool ruleColumn = !rules.empty();
    std::string s = "group\tlayer\tentities\tchanged\tcolour\tgroup name\tlayer name";
    s += ruleColumn ? "\trule\n" : "\n";
    int entities = 0, changedTotal = 0;
    for (int i = 0; i < 256; ++i) {
        const int n = counts.TotalOnLayer(i);
        if (n == 0) continue;
        const int g = i / 16, l = i % 16;
        const int r = effective.rule[g][l];
        std::string rule;
        if (ruleColumn) rule += '\t';
        if (r >= 0 && r < static_cast<int>(rules.size()))
            rule += StrToUtf8(rules[r].group + u"/" + rules[r].layer);
        s += std::string{HexDigits[g], '\t', HexDigits[l], '\t'} + Num(n) + "\t" + Num(changed[i]) + "\t" +
             Num(effective.lay[g][l]) + "\t" + StrToUtf8(form.JG->LGrpName[g]) + "\t" +
             StrToUtf8(form.JG->LayName[i]) + rule + "\n";
        entities += n;
        changedTotal += changed[i];
    }
    return s + "total\t\t" + Num(entities) + "\t" + Num(changedTotal) + "\n";
}

// --preview: the picture of the conversion's result with the shown table and the options, and
// then Cancel, so that neither the transfer file nor the settings file is written.
int WritePreview(TForm1& form, const UnicodeString& file, const TConsoleTexts& t,
                 std::string& err) {
    const TDisplayList list = TDisplayList::Build(*form.JG);
    // What OK would convert with: the cells, and the rules where they are 0.
    const bool saved =
        SaveSvg(file, list, list.Palette(form.ShownEffective().lay, form.ShownOptions()));
    form.Button2Click();
    if (saved) return 0;
    err += Format(t.previewNotWritten, {StrToUtf8(file)});
    return 1;
}

// --learn: the rules learnt from the drawing for an empty table, written as a table file; then
// Cancel, so that neither the transfer file nor the settings file is written.
int WriteLearnt(TForm1& form, const UnicodeString& file, bool verbose, const TConsoleTexts& t,
                std::string& err) {
    TTableData learnt;
    const TLearntRules rules = form.LearntFromEmpty();
    learnt.rules = rules.rules;
    UnicodeString why;
    const bool saved = SaveTableFile(file, learnt, &why);
    form.Button2Click();
    if (!saved) {
        err += Format(t.previewNotWritten, {StrToUtf8(file)});
        return 1;
    }
    if (verbose) err += Format(t.learntWritten, {Num(rules.made), StrToUtf8(file)});
    return 0;
}

// --table-file: the file read whole before anything is shown; false with the reason in err.
bool ReadTableArgument(const UnicodeString& file, const TConsoleTexts& t, TTableFileRead& read,
                       std::string& err) {
    read = LoadTableFile(file);
    const std::string name = StrToUtf8(file);
    switch (read.refusal) {
    case TTableFileRefusal::None: return true;
    case TTableFileRefusal::Unreadable:
        err += read.reason.empty() ? Format(t.tableFileUnreadable, {name})
                                   : Format(t.tableFileUnreadableWhy, {name, StrToUtf8(read.reason)});
        return false;
    case TTableFileRefusal::TooLarge: err += Format(t.tableFileTooLarge, {name}); return false;
    case TTableFileRefusal::NotATable: err += Format(t.notATableFile, {name}); return false;
    }
    return false;
}

}  // namespace

namespace {

int Run(const std::vector<UnicodeString>& args, const UnicodeString& programPath,
        const TConsoleTexts& t, std::string& out, std::string& err) {
    TArgs a;
    if (!ParseArgs(args, t, a, err)) {
        err += t.usage;
        return 2;
    }
    if (a.help) {
        out += t.usage;
        return 0;
    }
    if (a.version) {
        out += "t846 " T846_VERSION "\n";
        return 0;
    }

    TTableFileRead tableFile;
    if (a.tableFile && !ReadTableArgument(*a.tableFile, t, tableFile, err)) return 2;

    UnicodeString path = programPath;
    if (a.dir) path = JoinPath(*a.dir, PathNameOf(programPath));

    ConsoleView view;
    TForm1 form(view, path);
    view.form = &form;
    form.WriteDatFileOnOK = false;   // a quick run must not change what the window shows next
    form.CountSelection = a.report || a.learn.has_value();
    form.FormShow();

    if (form.Outcome.DatUnreadable) err += Format(t.datUnreadable, {StrToUtf8(form.DatFile)});
    if (form.Outcome.TempState != TTempState::Read) {
        err += Format(form.Outcome.TempState == TTempState::Missing ? t.tempMissing : t.tempUnreadable,
                      {StrToUtf8(form.TempFile())});
        form.Button2Click();
        return 1;
    }

    if (a.table && *a.table != view.tab + 1) {   // as if the user clicked the tab
        form.TabControl1Changing();
        view.tab = *a.table - 1;
        form.TabControl1Change();
    }
    for (int n = 1; n <= 5; ++n)
        if (a.option[n]) form.SetOption(n, *a.option[n]);
    if (a.learn) return WriteLearnt(form, *a.learn, a.verbose, t, err);
    // The file's table takes the place of the shown one, as "表を読み込む…" does in the window.
    if (a.tableFile) form.ApplyTableData(tableFile.table);

    if (a.report) {   // tells, writes nothing
        out += Report(form);
        form.Button2Click();
        return 0;
    }
    if (a.preview) return WritePreview(form, *a.preview, t, err);

    int entities = form.JG ? form.JG->EntN : 0;
    form.Button1Click();
    if (!form.Outcome.TempWritten) {
        const std::string file = StrToUtf8(form.TempFile());
        err += form.Outcome.TempWriteError.empty()
                   ? Format(t.tempNotWritten, {file})
                   : Format(t.tempNotWrittenWhy, {file, StrToUtf8(form.Outcome.TempWriteError)});
        return 1;
    }
    if (a.verbose) err += Summary(form, entities, t);
    return 0;
}

}  // namespace

int RunConsole(const std::vector<UnicodeString>& args, const UnicodeString& programPath,
               TConsoleLang lang, std::string& out, std::string& err) {
    const TConsoleTexts& t = TextsOf(lang);
    // Last line of defence: nothing may escape to main. The transfer file is replaced only as a
    // whole, so whatever stopped the run has left the host's file as it was or complete.
    try {
        return Run(args, programPath, t, out, err);
    } catch (...) {
        err += Format(t.internalError);
        return 1;
    }
}

TConsoleLang SystemLanguage() {
    return Platform::JapaneseSystem() ? TConsoleLang::Japanese : TConsoleLang::English;
}

int RunConsole(int argc, char** argv) {
    std::vector<UnicodeString> args;
    for (int i = 1; i < argc; ++i) {
#ifdef _WIN32
        UnicodeString s;   // the C runtime hands the arguments over in the ANSI code page
        Platform::AnsiDecodeAppend(argv[i], s);
        args.push_back(s);
#else
        args.push_back(Utf8ToStr(argv[i]));
#endif
    }
    std::string out, err;
    int rc = RunConsole(args, Platform::ProgramPath(), SystemLanguage(), out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    std::fflush(stderr);
    return rc;
}
