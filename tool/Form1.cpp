// The flow of one run: start-up, OK, Cancel and the close sequence.
#include "tool/Unit1.h"

#include <algorithm>

#include "helpers/Platform.h"
#include "helpers/TextFile.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\x3000'; }

// Whether a transfer file that was read is one the host wrote: its first line that holds
// anything begins with "hq". Only that line is decoded (a large file is mapped, not read again).
TTempContent LookAtTempFile(const UnicodeString& path) {
    TTextFile f;
    if (!LoadTextFile(path, f)) return TTempContent::Host;   // read a moment ago: say nothing
    UnicodeString line;
    while (NextLine(f, line)) {
        if (std::all_of(line.begin(), line.end(), IsBlank)) continue;
        return line.starts_with(u"hq") ? TTempContent::Host : TTempContent::Foreign;
    }
    return TTempContent::Empty;
}

}  // namespace

TForm1::TForm1(IForm1View& v, const UnicodeString& programPath)
    : view(v), programPath_(programPath) {}

TForm1::~TForm1() = default;

UnicodeString TForm1::TempFile() const { return ExeDir + u"JWC_TEMP.TXT"; }

void TForm1::FormShow() {
    ExeDir = PathFolderOf(programPath_);
    DatFile = PathWithExt(programPath_, u".dat");
    RemoveStaleTempFiles(TempFile());
    RemoveStaleTempFiles(DatFile);
    const TFileWaitNotice waiting([this](const UnicodeString& path) { ShowWaitingFor(path); });
    double t = TTimings::Now();
    Outcome.DatUnreadable = !OpenDatFile();
    // An office makes the settings file read-only to keep its tables as they are.
    Outcome.DatReadOnly = !Outcome.DatUnreadable && Platform::IsReadOnlyFile(DatFile);
    Timings.settings = TTimings::Now() - t;
    view.MoveTo(Fmx, Fmy);
    view.SetStatus(UnicodeString());
    OKflag = false;

    t = TTimings::Now();
    JG = std::make_unique<TJGdata>();
    // Unreadable: OK must leave it as the host wrote it.
    Outcome.TempState = JG->ReadTempFile(TempFile());
    if (Outcome.TempState == TTempState::Read) Outcome.TempContent = LookAtTempFile(TempFile());
    Timings.read = TTimings::Now() - t;
    JG->S_Init();   // after the reader: both use the working attributes

    // The user learns what went wrong, and what OK will do about it, before choosing.
    UnicodeString problems;
    for (const UnicodeString& p : StartupProblems()) {
        if (!problems.empty()) problems += u"　";
        problems += p;
    }
    view.SetProblem(problems);
    if (CountSelection) {
        t = TTimings::Now();
        Counts = std::make_unique<TSelectionCounts>(*JG);
        Timings.count = TTimings::Now() - t;
    }

    view.SetGridLabels(Form1Text::LayerCaption, Form1Text::GroupCaption);
    for (int i = 0; i < 16; ++i) {
        const UnicodeString digit(1, HexDigits[i]);
        view.SetCell(0, i + 1, digit);
        view.SetCell(i + 1, 0, digit);
    }
    layerInfo_ = LayerInfo();
    view.SetLayerInfo(layerInfo_);
    view.SelectTabQuietly(LayN - 1);
    ShowTab(LayN);

    startTables_.assign(std::begin(LayTbl), std::end(LayTbl));
    startOptions_ = shown_.options;
}

std::vector<UnicodeString> TForm1::StartupProblems() const {
    std::vector<UnicodeString> problems;
    const bool saves = SavesTablesOnOK();
    if (Outcome.TempState == TTempState::Missing)
        problems.push_back(saves ? Form1Text::TempMissing : Form1Text::TempMissingNoSave);
    if (Outcome.TempState == TTempState::Unreadable)
        problems.push_back(saves ? Form1Text::TempUnreadable : Form1Text::TempUnreadableNoSave);
    if (Outcome.TempState == TTempState::Read && Outcome.TempContent == TTempContent::Empty)
        problems.push_back(Form1Text::TempEmpty);
    if (Outcome.TempState == TTempState::Read && Outcome.TempContent == TTempContent::Foreign)
        problems.push_back(Form1Text::TempForeign);
    if (Outcome.DatUnreadable) problems.push_back(Form1Text::DatUnreadable);
    if (Outcome.DatReadOnly) problems.push_back(Form1Text::DatReadOnly);
    return problems;
}

bool TForm1::HasChanges() {
    if (startTables_.size() != std::size(LayTbl)) return false;   // not started yet
    const int shown = ShownTable();
    const auto sameValues = [](const TTableValues& a, const TTableValues& b) {
        return std::equal(&a[0][0], &a[0][0] + 256, &b[0][0]);
    };
    for (int t = 1; t <= 20; ++t) {
        TLayerTable now = LayTbl[t];        // the shown one as OK would store it
        if (t == shown) {
            now.Comment = shown_.comment;
            shown_.Values(now.lay);
            now.Rules = shown_.rules;
        }
        const TLayerTable& before = startTables_[t];
        if (OneLineComment(now.Comment) != OneLineComment(before.Comment) ||
            !sameValues(now.lay, before.lay) || now.Rules != before.Rules)
            return true;
    }
    return shown_.options != startOptions_;
}

bool TForm1::FormCloseQuery() {
    if (OKflag || closed_ || !HasChanges()) return true;
    return view.ConfirmDiscard(Form1Text::DiscardQuestion);
}

// While a file is held by another program, the status line says which one the tool waits for.
void TForm1::ShowWaitingFor(const UnicodeString& path) {
    view.SetStatus(FileNameOf(path) + Form1Text::WaitingFor);
}

// "ＯＫ (&Y)": the shown grid goes into its table, then the close sequence writes.
void TForm1::Button1Click() {
    LayN = view.TabIndex() + 1;
    if (LayN < 1 || LayN > 20) LayN = 1;
    StoreTab(LayN);
    OKflag = true;
    view.Close();
}

// "キャンセル (&N)" and Escape: close without output.
void TForm1::Button2Click() {
    OKflag = false;
    view.Close();
}

void TForm1::FormClose() {
    if (closed_) return;   // the close event arrives once per run, however it is raised
    closed_ = true;
    if (OKflag) {
        const TFileWaitNotice waiting([this](const UnicodeString& path) { ShowWaitingFor(path); });
        Outcome.TempWritten = RunGaibuProc();
        Fmx = view.Left();
        Fmy = view.Top();
        // A settings file that exists but could not be read still holds the user's tables:
        // the defaults shown instead must not replace it. A read-only one is kept as it is.
        if (SavesTablesOnOK()) Outcome.DatWritten = SaveDatFile();
        // No progress text may stand beside a box that says the work failed.
        if (!Outcome.TempWriteError.empty() || !Outcome.DatWriteError.empty()) view.SetStatus(UnicodeString());
        ReportWriteFailures();
    }
    previewList_.reset();
    JG.reset();
}

// One box for whatever could not be written, each file with its full path and the system's
// reason, before the window goes.
void TForm1::ReportWriteFailures() {
    UnicodeString text;
    const auto add = [&text](const char16_t* what, const UnicodeString& path, const UnicodeString& why) {
        if (why.empty()) return;
        if (!text.empty()) text += u"\r\n\r\n";
        text += what + (u"\r\n" + path) + u"\r\n" + why;
    };
    add(Form1Text::TempNotWritten, TempFile(), Outcome.TempWriteError);
    add(Form1Text::DatNotWritten, DatFile, Outcome.DatWriteError);
    if (!text.empty()) view.ShowError(text);
}
