// The main window on Win32: owns the HWNDs, implements IForm1View with them and forwards the
// window's events to TForm1's handlers. No logic of the tool lives here.
#pragma once

#include <windows.h>

#include <vector>

#include "tool/Unit1.h"
#include "tool/layout/WindowLayout.h"
#include "tool/window/CellGrid.h"
#include "tool/window/Controls.h"
#include "tool/window/HelpWindow.h"
#include "tool/window/RulesWindow.h"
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

    // Private message for the window tests: the client size at which the whole table shows
    // (the fitting size), as MAKELRESULT(width, height).
    static constexpr UINT MsgFittingSize = WM_APP + 5;
    // For the window tests: a client area of wParam x lParam, as dragging the frame gives it
    // (another process's SetWindowPos is scaled by Wine for a program unaware of DPI).
    static constexpr UINT MsgSetClientSize = WM_APP + 6;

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
    void SetRuleColours(const std::array<int, 256>& colours) override { grid_.SetRuleColours(colours); }
    bool ChooseTableFile(bool save, const UnicodeString& fileName, UnicodeString& chosen) override;
    void SetCellInfo(const UnicodeString& text) override;
    bool ConfirmClear(const UnicodeString& message) override;
    bool ConfirmDiscard(const UnicodeString& question) override;
    bool ChooseJwfFile(const UnicodeString& initialDir, const UnicodeString& fileName,
                       UnicodeString& chosen) override;
    void Close() override { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }

private:
    friend LRESULT CALLBACK win::ObjectProc<Form1Window>(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK TabProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                    DWORD_PTR self);
    void CreateControls();
    bool RunRuleCommand(UINT id);
    void CreateMemo(bool scrollBar);
    void CreateTips();
    void PlaceTabTips();
    // Everything that depends on the DPI: fonts, icons, the grid's metrics, every control's
    // place and size. suggested: where Windows wants the window after a DPI change (its
    // top-left is kept, the client size scales with the DPI), else it stays as it is.
    void ApplyDpi(int dpi, const RECT* suggested);
    // The colours: the window's own, or the system's in high contrast; again when they change.
    void ApplyLook();
    // The controls' places for the client size, from Layout::LayOutForm1.
    void Layout();
    // The status line's room, shared by the problem line (left, as wide as its text needs)
    // and the live count (the rest); the count has it all when there is no problem.
    void LayoutStatus();
    void DrawProblem(const DRAWITEMSTRUCT& d);
    int TextWidth(const UnicodeString& text) const;   // in the window's font
    void FitMemoScrollBar();
    void SetClientSize(int width, int height, int left, int top);
    Layout::TSize FittingSize() const;       // the client size that shows the whole table
    void ResizeToFitting();
    // The size kept in the settings file, or the fitting size, at (left, top), on the nearest
    // monitor.
    void PlaceAt(int left, int top);
    void RememberPlace();                    // the size and maximised state for the settings
    void SwitchTab(int step);                // Ctrl+Tab and the like: as a click on the tab
    void ShowHelp();
    void ChooseColour();                     // the palette, for the selected range
    void DrawTab(const DRAWITEMSTRUCT& d);
    Layout::TRect GridRightOnScreen() const; // for the preview: beside the grid, above the buttons
    Layout::TRect TabStrip(const Layout::TRect& tab) const;
    int Scale(int v) const { return MulDiv(v, dpi_, 96); }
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
    HFONT font_ = nullptr;                   // the system's message font, every control
    HICON iconBig_ = nullptr, iconSmall_ = nullptr;   // the title bar's and task bar's icons
    HBRUSH panelBrush_ = nullptr;
    HBRUSH memoBrush_ = nullptr;
    HBRUSH faceBrush_ = nullptr;             // the tab control's page, which the window paints
    COLORREF panelColour_ = 0, memoColour_ = 0, textColour_ = 0;
    bool highContrast_ = false;
    bool memoScrollBar_ = true;
    HWND tip_ = nullptr;                     // the buttons' tooltips
    RECT normal_{};                          // the window where it stands when not maximised
    HelpWindow help_;
    RulesWindow rules_{form_};
    HWND lastFocus_ = nullptr;               // given back when the window is activated again
    RECT statusRoom_{};                      // where Layout put the status line
    HICON warningIcon_ = nullptr;            // the problem line's mark, at warningSize_ pixels
    HWND problemTip_ = nullptr;              // the whole problem text, should the line cut it
    int warningSize_ = 0;
    bool closed_ = false;

    win::Button button1_, button2_, button3_, button4_, button5_, button6_;
    win::TabControl tab_;
    win::Label label1_, labelL1_, labelL2_, labelM_, cellInfo_, problem_;
    win::Edit edit1_;
    win::CellGrid grid_;
    win::Memo memo1_;
    win::CheckBox checks_[5];
};
