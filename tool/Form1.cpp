// The flow of one run: start-up, OK, Cancel and the close sequence.
#include "Unit1.h"

#include "Platform.h"
#include "TextFile.h"

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

// The folder of a full path, with its trailing separator ("C:\tools\t846.exe" -> "C:\tools\").
UnicodeString FolderOf(const UnicodeString& path) {
    for (size_t i = path.size(); i-- > 0;)
        if (IsSeparator(path[i])) return path.substr(0, i + 1);
    return UnicodeString();
}

// The path with its extension replaced ("t846.exe" -> "t846.dat"; "t846" -> "t846.dat").
UnicodeString ChangeExt(const UnicodeString& path, const UnicodeString& ext) {
    for (size_t i = path.size(); i-- > 0;) {
        if (IsSeparator(path[i])) break;
        if (path[i] == u'.') return path.substr(0, i) + ext;
    }
    return path + ext;
}

const char16_t* const HexDigit[16] = {u"0", u"1", u"2", u"3", u"4", u"5", u"6", u"7",
                                      u"8", u"9", u"A", u"B", u"C", u"D", u"E", u"F"};

}  // namespace

TForm1::TForm1(IForm1View& v, const UnicodeString& programPath)
    : view(v), programPath_(programPath) {}

TForm1::~TForm1() = default;

UnicodeString TForm1::TempFile() const { return ExeDir + u"JWC_TEMP.TXT"; }

void TForm1::FormShow() {
    ExeDir = FolderOf(programPath_);
    DatFile = ChangeExt(programPath_, u".dat");
    RemoveStaleTempFiles(TempFile());
    RemoveStaleTempFiles(DatFile);
    const TFileWaitNotice waiting([this](const UnicodeString& path) { ShowWaitingFor(path); });
    double t = TTimings::Now();
    DatUnreadable = !OpenDatFile();
    // An office makes the settings file read-only to keep its tables as they are.
    DatReadOnly = !DatUnreadable && Platform::IsReadOnlyFile(DatFile);
    Timings.settings = TTimings::Now() - t;
    view.MoveTo(Fmx, Fmy);
    startStatus_.clear();
    view.SetStatus(UnicodeString());
    OKflag = false;

    t = TTimings::Now();
    JG = std::make_unique<TJGdata>();
    if (JG->OpenTempFile(TempFile()))
        TempState = TTempState::Read;
    else if (FileExistsS(TempFile()))
        TempState = TTempState::Unreadable;   // OK must leave it as the host wrote it
    else
        TempState = TTempState::Missing;
    Timings.read = TTimings::Now() - t;
    JG->S_Init();   // after the reader: both use the working attributes

    // A file that could not be read is left as it is; the user learns it before choosing.
    if (TempState == TTempState::Unreadable) startStatus_ = Form1Text::TempUnreadable;
    if (DatUnreadable || DatReadOnly) {
        if (!startStatus_.empty()) startStatus_ += u"　";
        startStatus_ += DatUnreadable ? Form1Text::DatUnreadable : Form1Text::DatReadOnly;
    }
    if (!startStatus_.empty()) view.SetStatus(startStatus_);
    if (CountSelection) {
        t = TTimings::Now();
        Counts = std::make_unique<TSelectionCounts>(*JG);
        Timings.count = TTimings::Now() - t;
    }

    view.SetGridLabels(Form1Text::LayerCaption, Form1Text::GroupCaption);
    for (int i = 0; i < 16; ++i) {
        view.SetCell(0, i + 1, HexDigit[i]);
        view.SetCell(i + 1, 0, HexDigit[i]);
    }
    layerInfo_ = LayerInfo();
    view.SetLayerInfo(layerInfo_);
    view.SelectTabQuietly(LayN - 1);
    ShowTab(LayN);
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
        TempWritten = RunGaibuProc();
        Fmx = view.Left();
        Fmy = view.Top();
        // A settings file that exists but could not be read still holds the user's tables:
        // the defaults shown instead must not replace it. A read-only one is kept as it is.
        if (WriteDatFileOnOK && !DatUnreadable && !DatReadOnly) DatWritten = SaveDatFile();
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
    add(Form1Text::TempNotWritten, TempFile(), TempWriteError);
    add(Form1Text::DatNotWritten, DatFile, DatWriteError);
    if (!text.empty()) view.ShowError(text);
}
