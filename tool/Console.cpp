// The console front end: the same handlers as the window, in the same order, with OK pressed
// at once. Arguments choose the folder, the table and the options; the settings file is read
// but never rewritten.
#include "Console.h"

#include <array>
#include <cstdio>
#include <optional>

#include "Platform.h"
#include "Svg.h"
#include "Unit1.h"

namespace {

constexpr char Usage[] =
    "usage: t846 [--dir DIR] [--table N] [--points|--no-points] [--texts|--no-texts]\n"
    "            [--dims|--no-dims] [--solids|--no-solids] [--arbitrary|--no-arbitrary]\n"
    "            [--verbose] [--report] [--preview FILE.svg]\n"
    "       t846 --help | --version\n"
    "\n"
    "Recolours the entities in JWC_TEMP.TXT by layer group and layer with a conversion table\n"
    "of the settings file (the program's name with \".dat\") and writes JWC_TEMP.TXT back.\n"
    "The settings file is read, never changed.\n"
    "\n"
    "  --dir DIR         act as if the program lived in DIR (both files are looked for there)\n"
    "  --table N         use table N, 1-20 (default: the current table of the settings file)\n"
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
    "\n"
    "Exit status: 0 done; 1 JWC_TEMP.TXT missing, unreadable or not written (or FILE not\n"
    "written); 2 bad arguments.\n";

struct TArgs {
    std::optional<UnicodeString> dir;
    std::optional<int> table;
    std::optional<bool> option[6];   // 1-5
    std::optional<UnicodeString> preview;   // --preview: the SVG file to write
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
bool ParseArgs(const std::vector<UnicodeString>& args, TArgs& a, std::string& err) {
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
            err += std::string("t846: ") + name + " needs a value\n";
            return false;
        };

        if (arg == u"--dir") {
            if (!takeValue("--dir")) return false;
            if (value.empty() || !Platform::IsDirectory(value)) {
                err += "t846: no such folder: " + StrToUtf8(value) + "\n";
                return false;
            }
            a.dir = value;
            continue;
        }
        if (arg == u"--table") {
            if (!takeValue("--table")) return false;
            a.table = TableNumber(value);
            if (!a.table) {
                err += "t846: --table takes a number from 1 to 20, not \"" + StrToUtf8(value) + "\"\n";
                return false;
            }
            continue;
        }
        if (arg == u"--preview") {
            if (!takeValue("--preview")) return false;
            if (value.empty()) {
                err += "t846: --preview needs a file name\n";
                return false;
            }
            a.preview = value;
            continue;
        }
        if (hasValue) {
            err += "t846: " + StrToUtf8(arg) + " takes no value\n";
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
            err += "t846: unknown argument: " + StrToUtf8(arg) + "\n";
            return false;
        }
    }
    return true;
}

// The program file's own name, whatever characters the system allows in it.
UnicodeString NameOf(const UnicodeString& path) {
    size_t sep = path.find_last_of(u"\\/");
    return sep == UnicodeString::npos ? path : path.substr(sep + 1);
}

UnicodeString JoinPath(UnicodeString dir, const UnicodeString& name) {
    if (!dir.empty() && dir.back() != u'/' && dir.back() != u'\\') {
#ifdef _WIN32
        dir += u'\\';
#else
        dir += u'/';
#endif
    }
    return dir + name;
}

std::string Num(int v) { return StrToUtf8(IntToStrS(v)); }

// "table 3: 57 entities, 31 recoloured (lines 20, arcs 4, texts 3, solids 4)"
std::string Summary(const TForm1& form, int entities) {
    static const char* const Kind[16] = {
        "", "lines", "circles", "arcs", "texts", "points", "markers", "dimensions", "",
        "solids", "solids", "solids", "solids", "solids", "solids", "solids"};
    int byKind[16]{};
    int total = 0;
    for (int k = 1; k <= 15; ++k) {
        int n = form.Recoloured[k];
        byKind[k >= 9 ? 9 : k] += n;
        total += n;
    }
    std::string s = "t846: table " + Num(form.LayN) + ": " + Num(entities) + " entities, " +
                    Num(total) + " recoloured";
    std::string parts;
    for (int k = 1; k <= 9; ++k) {
        if (byKind[k] == 0) continue;
        parts += (parts.empty() ? "" : ", ") + std::string(Kind[k]) + " " + Num(byKind[k]);
    }
    if (!parts.empty()) s += " (" + parts + ")";
    return s + "; " + StrToUtf8(form.TempFile()) + " written\n";
}

// Tab-separated lines, one for each layer that holds entities (block references are not
// counted; a dimension by its line part), then the sums:
//   group  layer  entities  changed  colour  group name  layer name
std::string Report(TForm1& form) {
    const TSelectionCounts& counts = *form.Counts;
    TTableValues lay;
    form.ShownValues(lay);
    const std::array<int, 256> changed = counts.ChangedByLayer(lay, form.ShownOptions());
    static const char Hex[] = "0123456789ABCDEF";
    std::string s = "group\tlayer\tentities\tchanged\tcolour\tgroup name\tlayer name\n";
    int entities = 0, changedTotal = 0;
    for (int i = 0; i < 256; ++i) {
        const int n = counts.TotalOnLayer(i);
        if (n == 0) continue;
        const int g = i / 16, l = i % 16;
        s += std::string{Hex[g], '\t', Hex[l], '\t'} + Num(n) + "\t" + Num(changed[i]) + "\t" +
             Num(lay[g][l]) + "\t" + StrToUtf8(form.JG->LGrpName[g]) + "\t" +
             StrToUtf8(form.JG->LayName[i]) + "\n";
        entities += n;
        changedTotal += changed[i];
    }
    return s + "total\t\t" + Num(entities) + "\t" + Num(changedTotal) + "\n";
}

// --preview: the picture of the conversion's result with the shown table and the options, and
// then Cancel, so that neither the transfer file nor the settings file is written.
int WritePreview(TForm1& form, const UnicodeString& file, std::string& err) {
    TTableValues lay;
    form.ShownValues(lay);   // what OK would convert with
    const TDisplayList list = TDisplayList::Build(*form.JG);
    const bool saved = SaveSvg(file, list, list.Palette(lay, form.ShownOptions()));
    form.Button2Click();
    if (saved) return 0;
    err += "t846: cannot write " + StrToUtf8(file) + "\n";
    return 1;
}

}  // namespace

namespace {

int Run(const std::vector<UnicodeString>& args, const UnicodeString& programPath,
        std::string& out, std::string& err) {
    TArgs a;
    if (!ParseArgs(args, a, err)) {
        err += Usage;
        return 2;
    }
    if (a.help) {
        out += Usage;
        return 0;
    }
    if (a.version) {
        out += "t846 " T846_VERSION "\n";
        return 0;
    }

    UnicodeString path = programPath;
    if (a.dir) path = JoinPath(*a.dir, NameOf(programPath));

    ConsoleView view;
    TForm1 form(view, path);
    view.form = &form;
    form.WriteDatFileOnOK = false;   // a quick run must not change what the window shows next
    form.CountSelection = a.report;
    form.FormShow();

    if (form.DatUnreadable)
        err += "t846: cannot read " + StrToUtf8(form.DatFile) + "; using the default settings\n";
    if (form.TempState != TTempState::Read) {
        err += "t846: " + StrToUtf8(form.TempFile()) +
               (form.TempState == TTempState::Missing ? " does not exist"
                                                      : " cannot be read; nothing written") + "\n";
        form.Button2Click();
        return 1;
    }

    if (a.table && *a.table != view.tab + 1) {   // as if the user clicked the tab
        form.TabControl1Changing();
        view.tab = *a.table - 1;
        form.TabControl1Change();
    }
    for (int n = 1; n <= 5; ++n)
        if (a.option[n]) view.SetOption(n, *a.option[n]);

    if (a.report) {   // tells, writes nothing
        out += Report(form);
        form.Button2Click();
        return 0;
    }
    if (a.preview) return WritePreview(form, *a.preview, err);

    int entities = form.JG ? form.JG->EntN : 0;
    form.Button1Click();
    if (!form.TempWritten) {
        err += "t846: writing " + StrToUtf8(form.TempFile()) + " failed";
        if (!form.TempWriteError.empty()) err += ": " + StrToUtf8(form.TempWriteError);
        err += "\n";
        return 1;
    }
    if (a.verbose) err += Summary(form, entities);
    return 0;
}

}  // namespace

int RunConsole(const std::vector<UnicodeString>& args, const UnicodeString& programPath,
               std::string& out, std::string& err) {
    // Last line of defence: nothing may escape to main. The transfer file is replaced only as a
    // whole, so whatever stopped the run has left the host's file as it was or complete.
    try {
        return Run(args, programPath, out, err);
    } catch (...) {
        err += "t846: stopped by an internal error (out of memory?)\n";
        return 1;
    }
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
    int rc = RunConsole(args, Platform::ProgramPath(), out, err);
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    std::fwrite(err.data(), 1, err.size(), stderr);
    std::fflush(stderr);
    return rc;
}
