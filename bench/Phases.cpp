// The console front end's flow (settings, read, convert, write) in a folder, with the time of
// each step: what t846 --dir DIR does, measured from inside.
//
//   t846phases DIR     prints "entities N settings MS read MS convert MS write MS"
#include <cstdio>
#include <string>

#include "MyFunc.h"
#include "Unit1.h"

namespace {

// A view without a window whose grid and options are whatever the settings file says.
struct TQuietView : IForm1View {
    TForm1* form = nullptr;
    int left = 0, top = 0, tab = 0;
    bool options[6]{};
    UnicodeString comment, cells[17][17];

    int Left() override { return left; }
    int Top() override { return top; }
    void MoveTo(int l, int t) override { left = l, top = t; }
    void SetStatus(const UnicodeString&) override {}
    bool Option(int n) override { return n >= 1 && n <= 5 && options[n]; }
    void SetOption(int n, bool on) override { if (n >= 1 && n <= 5) options[n] = on; }
    int TabIndex() override { return tab; }
    void SelectTabQuietly(int i) override { tab = i; }
    UnicodeString Comment() override { return comment; }
    void SetComment(const UnicodeString& s) override { comment = s; }
    UnicodeString Cell(int c, int r) override { return In(c, r) ? cells[c][r] : UnicodeString(); }
    void SetCell(int c, int r, const UnicodeString& s) override { if (In(c, r)) cells[c][r] = s; }
    void SetGridLabels(const UnicodeString&, const UnicodeString&) override {}
    bool ConfirmClear(const UnicodeString&) override { return false; }
    bool ChooseJwfFile(const UnicodeString&, const UnicodeString&, UnicodeString&) override { return false; }
    void Close() override { if (form) form->FormClose(); }
    static bool In(int c, int r) { return c >= 0 && c <= 16 && r >= 0 && r <= 16; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: t846phases DIR\n", stderr);
        return 2;
    }
    std::string dir = argv[1];
    if (dir.back() != '/') dir += '/';
    TQuietView view;
    TForm1 form(view, Utf8ToStr(dir + "t846"));
    view.form = &form;
    form.WriteDatFileOnOK = false;
    form.FormShow();
    if (form.TempState != TTempState::Read) {
        std::fputs("t846phases: JWC_TEMP.TXT missing or unreadable\n", stderr);
        return 1;
    }
    const int entities = form.JG->EntN;
    form.Button1Click();
    if (!form.TempWritten) {
        std::fputs("t846phases: JWC_TEMP.TXT not written\n", stderr);
        return 1;
    }
    const TForm1::TTimings& t = form.Timings;
    std::string line = "entities " + StrToUtf8(IntToStrS(entities));
    for (auto [name, ms] : {std::pair{"settings", t.settings}, std::pair{"read", t.read},
                            std::pair{"convert", t.convert}, std::pair{"write", t.write}}) {
        line += std::string(" ") + name + " ";
        AppendFloatS(line, RoundDigits(ms, 3, 2));
    }
    std::puts(line.c_str());
    return 0;
}
