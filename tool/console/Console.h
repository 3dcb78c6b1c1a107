// The console front end: the window's flow with OK pressed at once, driven by arguments.
#pragma once

#include <string>
#include <vector>

#include "helpers/MyFunc.h"
#include "tool/Unit1.h"

// t846 [--dir DIR] [--table N] [--points|--no-points] [--texts|--no-texts]
//      [--dims|--no-dims] [--solids|--no-solids] [--arbitrary|--no-arbitrary] [--verbose]
//      [--table-file FILE] [--preview FILE.svg]
// t846 [--dir DIR] --learn FILE
// t846 --help | --version
// args excludes the program name; programPath is the program file's full path.
// Exit status: 0 done, 1 transfer file missing, unreadable or not written (or the preview not
// written; or the --learn file), 2 bad arguments (--table with --table-file, a table file
// that cannot be read or is refused).
// What it prints, as UTF-8 in lang, goes to out (--help, --version, --report) and err (problems,
// the --verbose summary). The report's column names stay English in both languages.
enum class TConsoleLang { English, Japanese };
int RunConsole(const std::vector<UnicodeString>& args, const UnicodeString& programPath,
               TConsoleLang lang, std::string& out, std::string& err);

// The language of the user's system: Japanese on a Japanese system (Platform::JapaneseSystem),
// English elsewhere.
TConsoleLang SystemLanguage();

// main() of the console program: UTF-8 arguments, writes to stdout and stderr in the system's
// language.
int RunConsole(int argc, char** argv);

// A view without a window: the form holds the table and the options; the view keeps the tab,
// the position and the status text, and the answers come from the arguments.
struct ConsoleView : IForm1View {
    TForm1* form = nullptr;
    int left = 0, top = 0, tab = 0;
    UnicodeString status;
    TGridSelection selection;

    int  Left() override { return left; }
    int  Top() override { return top; }
    void MoveTo(int l, int t) override { left = l; top = t; }
    void SetStatus(const UnicodeString& s) override { status = s; }
    void SetProblem(const UnicodeString&) override {}   // said on stderr, in the console's words
    void SetOption(int, bool) override {}
    int  TabIndex() override { return tab; }
    void SelectTabQuietly(int i) override { tab = i; }
    void SetComment(const UnicodeString&) override {}
    void SetCell(int, int, const UnicodeString&) override {}
    TGridSelection Selection() override { return selection; }
    void SetSelection(const TGridSelection& s) override { selection = s; }
    void ShowError(const UnicodeString&) override {}   // said on stderr, in the console's words
    void SetGridLabels(const UnicodeString&, const UnicodeString&) override {}
    void SetLayerInfo(const TLayerInfo&) override {}
    void SetRuleColours(const std::array<int, 256>&) override {}
    bool ChooseTableFile(bool, const UnicodeString&, UnicodeString&) override { return false; }
    void SetCellInfo(const UnicodeString&) override {}
    bool ConfirmClear(const UnicodeString&) override { return false; }
    bool ConfirmDiscard(const UnicodeString&) override { return true; }   // it never edits
    bool ChooseJwfFile(const UnicodeString&, const UnicodeString&, UnicodeString&) override {
        return false;
    }
    void Close() override { if (form) form->FormClose(); }
};
