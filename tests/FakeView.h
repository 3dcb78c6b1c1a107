// A window without a window: every control of the main window is a field, for the flow tests.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/TestUtil.h"
#include "tool/Unit1.h"

#ifdef _WIN32
#include <windows.h>
#endif

struct FakeView : IForm1View {
    TForm1* form = nullptr;          // Close() raises the form's close event, as the platform does
    int left = 0, top = 0, tab = 0;
    bool options[6]{};
    bool answerYes = true;
    int confirmations = 0, closes = 0;
    bool discardYes = true;          // the answer to the close question
    int discardQuestions = 0;
    UnicodeString status, problem, comment, layerCaption, groupCaption, clearMessage, discardQuestion;
    std::vector<UnicodeString> statusHistory;
    TLayerInfo layerInfo;
    UnicodeString cellInfo;
    std::map<std::pair<int, int>, UnicodeString> cells;
    TGridSelection selection;
    std::vector<UnicodeString> errors;   // texts of the error boxes shown
    std::vector<UnicodeString> statusAtErrors;   // what the status line said beside each box

    // The file dialog: what it was opened with, and what the user picks (empty = Cancel).
    UnicodeString dialogDir, dialogName, pick;
    std::array<int, 256> ruleColours{};  // what the grid shows in the rule cells' style
    UnicodeString tablePick;             // the table dialogs' answer; empty: cancelled
    int tableDialogs = 0;
    bool tableDialogSave = false;
    int dialogShown = 0;

    int  Left() override { return left; }
    int  Top() override { return top; }
    void MoveTo(int l, int t) override { left = l; top = t; }
    void SetStatus(const UnicodeString& s) override { status = s; statusHistory.push_back(s); }
    void SetProblem(const UnicodeString& s) override { problem = s; }
    void SetOption(int n, bool on) override { options[n] = on; }
    int  TabIndex() override { return tab; }
    void SelectTabQuietly(int i) override { tab = i; }
    void SetComment(const UnicodeString& s) override { comment = s; }
    UnicodeString Cell(int c, int r) { return cells[{c, r}]; }   // what the grid shows
    void SetCell(int c, int r, const UnicodeString& s) override { cells[{c, r}] = s; }
    TGridSelection Selection() override { return selection; }
    void SetSelection(const TGridSelection& s) override { selection = s; }
    void ShowError(const UnicodeString& text) override {
        errors.push_back(text);
        statusAtErrors.push_back(status);
    }
    void SetGridLabels(const UnicodeString& l, const UnicodeString& g) override {
        layerCaption = l;
        groupCaption = g;
    }
    void SetLayerInfo(const TLayerInfo& i) override { layerInfo = i; }
    void SetRuleColours(const std::array<int, 256>& c) override { ruleColours = c; }
    bool ChooseTableFile(bool save, const UnicodeString& name, UnicodeString& chosen) override {
        ++tableDialogs;
        tableDialogSave = save;
        dialogName = name;
        if (tablePick.empty()) return false;
        chosen = tablePick;
        return true;
    }
    void SetCellInfo(const UnicodeString& s) override { cellInfo = s; }
    bool ConfirmClear(const UnicodeString& m) override {
        ++confirmations;
        clearMessage = m;
        return answerYes;
    }
    bool ConfirmDiscard(const UnicodeString& q) override {
        ++discardQuestions;
        discardQuestion = q;
        return discardYes;
    }
    bool ChooseJwfFile(const UnicodeString& dir, const UnicodeString& name,
                       UnicodeString& chosen) override {
        ++dialogShown;
        dialogDir = dir;
        dialogName = name;
        if (pick.empty()) return false;
        chosen = pick;
        return true;
    }
    // Cancel, Escape and the close box all arrive here, as at the window's close message: the
    // form may keep the window open.
    void Close() override {
        ++closes;
        if (form && form->FormCloseQuery()) form->FormClose();
    }

    // The user types the comment: the box shows it, and the window reports it.
    void TypeComment(const UnicodeString& s) {
        comment = s;
        form->CommentEdited(s);
    }
    // The user clicks check box n: it toggles itself, and the window reports its new state.
    void ClickOption(int n) {
        options[n] = !options[n];
        form->OptionClicked(n, options[n]);
    }
    // The user clicks tab i: the same two events the tab control raises.
    void ClickTab(int i) {
        form->TabControl1Changing();
        tab = i;
        form->TabControl1Change();
    }
    // The grid body as 16 rows of 16 cells.
    std::vector<std::vector<UnicodeString>> Grid() {
        std::vector<std::vector<UnicodeString>> g(16, std::vector<UnicodeString>(16));
        for (int r = 0; r < 16; ++r)
            for (int c = 0; c < 16; ++c) g[r][c] = Cell(c + 1, r + 1);
        return g;
    }
};

// A form over a fake view in a temporary folder that stands for the program's own folder.
struct Harness {
    testutil::TempDir dir;
    FakeView view;
    TForm1 form{view, dir.File("t846.exe")};

    Harness() { view.form = &form; }

    std::filesystem::path Temp() const { return dir / "JWC_TEMP.TXT"; }
    std::filesystem::path Dat() const { return dir / "t846.dat"; }
};

// Settings-file bytes as the tool writes them: UTF-8 with a mark, every line ended by CR LF.
inline std::string SettingsBytes(const std::vector<std::string>& lines) {
    std::string s = "\xEF\xBB\xBF";
    for (const std::string& l : lines) s += l + "\r\n";
    return s;
}

// The 5149 lines of a settings file: header lines 1-9, then 20 tables of zeros with empty
// comments; set(t, k, v) changes value k of table t, comment(t, c) its comment.
struct SettingsLines {
    std::vector<std::string> lines;
    SettingsLines(int x, int y, const std::string& folder, const std::string& options,
                  const std::string& current) {
        lines = {std::to_string(x), std::to_string(y), folder};
        for (char c : options) lines.push_back(std::string(1, c));
        lines.push_back(current);
        for (int t = 0; t < 20; ++t) {
            lines.push_back("");
            for (int k = 0; k < 256; ++k) lines.push_back("0");
        }
    }
    static size_t Comment(int t) { return 9 + 257 * (t - 1); }
    static size_t Value(int t, int g, int l) { return Comment(t) + 1 + g * 16 + l; }
    SettingsLines& set(int t, int g, int l, const std::string& v) { lines[Value(t, g, l)] = v; return *this; }
    SettingsLines& comment(int t, const std::string& c) { lines[Comment(t)] = c; return *this; }
    std::string Bytes() const { return SettingsBytes(lines); }
};

// Splits file bytes (after an optional UTF-8 mark) at CR LF.
inline std::vector<std::string> CrLfLines(std::string bytes) {
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0) bytes.erase(0, 3);
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t p; (p = bytes.find("\r\n", start)) != std::string::npos; start = p + 2)
        out.push_back(bytes.substr(start, p - start));
    if (start < bytes.size()) out.push_back(bytes.substr(start));
    return out;
}

// A file at path that exists but cannot be read, even by an administrator: on POSIX a link to
// /proc/self/mem (reading it from offset 0 fails), on Windows a file held open without sharing.
class UnreadableFile {
public:
    explicit UnreadableFile(const std::filesystem::path& path, const std::string& bytes) : path_(path) {
#ifdef _WIN32
        testutil::WriteBytes(path, bytes);
        handle_ = CreateFileW(path.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
#else
        (void)bytes;
        std::error_code ec;
        std::filesystem::create_symlink("/proc/self/mem", path, ec);
#endif
    }
    ~UnreadableFile() { Release(); }
    void Release() {
#ifdef _WIN32
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
#endif
    }
    // Still the file it was: not replaced by anything the tool wrote.
    bool Untouched(const std::string& bytes) {
#ifdef _WIN32
        Release();
        return testutil::ReadBytes(path_) == bytes;
#else
        (void)bytes;
        std::error_code ec;
        return std::filesystem::is_symlink(path_, ec) &&
               std::filesystem::read_symlink(path_, ec) == "/proc/self/mem";
#endif
    }

private:
    std::filesystem::path path_;
#ifdef _WIN32
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#endif
};
