// The main window on Win32: owns the HWNDs, implements IForm1View with them and forwards the
// window's events to TForm1's handlers. No logic of the tool lives here.
#pragma once

#include <windows.h>

#include <vector>

#include "tool/Unit1.h"
#include "tool/window/CellGrid.h"
#include "tool/window/Controls.h"
#include "tool/window/PreviewWindow.h"

class Form1Window final : public IForm1View {
public:
    explicit Form1Window(const UnicodeString& programPath);
    ~Form1Window() override;
    Form1Window(const Form1Window&) = delete;
    Form1Window& operator=(const Form1Window&) = delete;

    bool Create();                           // the window and its controls, still hidden
    void Show(int showCommand);              // start-up sequence, then the window appears
    // Keyboard handling of the message loop (Tab order, Enter, Escape, mnemonics);
    // true when the message was used up.
    bool PreTranslate(MSG& msg);
    HWND Handle() const { return hwnd_; }

    // --- IForm1View ---
    int  Left() override;
    int  Top() override;
    void MoveTo(int left, int top) override;
    void SetStatus(const UnicodeString& text) override;
    void SetProblem(const UnicodeString& text) override;
    void SetOption(int n, bool on) override;
    int  TabIndex() override { return tab_.Selected(); }
    void SelectTabQuietly(int index) override { tab_.SelectQuietly(index); }
    void SetComment(const UnicodeString& s) override { edit1_.SetText(s); }
    void SetCell(int col, int row, const UnicodeString& s) override { grid_.SetCell(col, row, s); }
    TGridSelection Selection() override { return grid_.Selection(); }
    void SetSelection(const TGridSelection& s) override { grid_.SetSelection(s); }
    void ShowError(const UnicodeString& text) override {
        MessageBoxW(hwnd_, win::W(text), L"t846", MB_OK | MB_ICONERROR);
    }
    void SetGridLabels(const UnicodeString& layerCaption,
                       const UnicodeString& groupCaption) override;
    void SetLayerInfo(const TLayerInfo& info) override;
    void SetCellInfo(const UnicodeString& text) override;
    bool ConfirmClear(const UnicodeString& message) override;
    bool ConfirmDiscard(const UnicodeString& question) override;
    bool ChooseJwfFile(const UnicodeString& initialDir, const UnicodeString& fileName,
                       UnicodeString& chosen) override;
    void Close() override { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

private:
    friend LRESULT CALLBACK win::ObjectProc<Form1Window>(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void CreateControls();
    // Places a control at its 96-DPI rectangle, scaled now and whenever the DPI changes.
    void Place(HWND control, RECT base);
    // Everything that depends on the DPI: fonts, icons, every control's place and size, the
    // grid's metrics and the window's client size. suggested: where Windows wants the window
    // after a DPI change (its top-left is kept), else it stays where it is.
    void ApplyDpi(int dpi, const RECT* suggested);
    void Layout();
    // The status line's room, shared by the problem line (left, as wide as its text needs)
    // and the live count (the rest); the count has it all when there is no problem.
    void LayoutStatus();
    void DrawProblem(const DRAWITEMSTRUCT& d);
    int TextWidth(const UnicodeString& text) const;   // in the window's font
    void SetClientSize(int left, int top);
    int Scale(int v) const { return MulDiv(v, dpi_, 96); }
    RECT Scale(const RECT& r) const {
        return RECT{Scale(r.left), Scale(r.top), Scale(r.right), Scale(r.bottom)};
    }
    // The grid's commands with the clipboard: Copy and Cut put the range's text on it, Paste
    // takes its text; text is the typed text for Fill.
    void RunGridCommand(TGridCommand command, const UnicodeString& text);
    void ShowGridMenu(POINT screen);
    void OnCommand(int id, int code);
    LRESULT OnNotify(const NMHDR& n);
    HBRUSH OnCtlColor(HDC dc, HWND control);
    void Paint();
    void MoveFocus(bool backwards);
    bool EnterMeansOk(HWND focus) const;     // Enter presses OK where this has the focus
    void MakeDefault(HWND button);
    int ButtonId(HWND hwnd) const;           // 0 when hwnd is none of the four buttons

    TForm1 form_;
    PreviewWindow preview_{form_};
    HWND hwnd_ = nullptr;
    int dpi_ = 96;                           // the window's DPI; 96 = the base layout
    HFONT font_ = nullptr;                   // Tahoma 13 px at 96 DPI, every control
    HFONT buttonFont_ = nullptr;             // the Clear and import buttons
    HICON iconBig_ = nullptr, iconSmall_ = nullptr;   // the title bar's and task bar's icons
    struct TPlacement { HWND control; RECT base; };
    std::vector<TPlacement> placements_;
    HBRUSH panelBrush_ = nullptr;
    HBRUSH memoBrush_ = nullptr;
    HWND lastFocus_ = nullptr;               // given back when the window is activated again
    RECT statusRoom_{};                      // where Layout put the status line
    HICON warningIcon_ = nullptr;            // the problem line's mark, at warningSize_ pixels
    HWND problemTip_ = nullptr;              // the whole problem text, should the line cut it
    int warningSize_ = 0;
    bool closed_ = false;

    win::Button button1_, button2_, button3_, button4_, button5_;
    win::TabControl tab_;
    win::Label label1_, labelL1_, labelL2_, labelM_, cellInfo_, problem_;
    win::Edit edit1_;
    win::CellGrid grid_;
    win::Memo memo1_;
    win::CheckBox checks_[5];
};
