// The main window: the controls placed where Layout::LayOutForm1 puts them for the client size
// and DPI, its size kept and restored, colours (high contrast too) and fonts, help, tooltips and
// the palette, the view operations, the grid's commands with the clipboard and its context
// menu, and the forwarding of clicks, tab changes and closing to TForm1.
#include "tool/window/Form1Window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <uxtheme.h>

#include <algorithm>
#include <vector>

#include "tool/layout/HelpText.h"
#include "tool/window/Clipboard.h"
#include "tool/window/Dpi.h"

using win::Box;
using win::W;

namespace {

const wchar_t kClassName[] = L"T846Form1";
const char16_t kCaption[] = u"t846－レイヤ→線色変換";
constexpr COLORREF kPanelColour = RGB(192, 220, 192);
constexpr COLORREF kMemoColour = RGB(187, 235, 244);

// Control ids: OK and Cancel carry the ids the dialog manager sends for Enter and Escape.
enum : int {
    IdButton1 = IDOK,
    IdButton2 = IDCANCEL,
    IdButton3 = 1003,
    IdButton4 = 1004,
    IdButton5 = 1005,                        // the preview
    IdButton6 = 1006,                        // help
    IdTab = 1100,
    IdEdit1 = 1101,
    IdGrid = 1102,
    IdMemo1 = 1103,
    IdLabel1 = 1104,
    IdLabelL1 = 1105,
    IdLabelL2 = 1106,
    IdLabelM = 1107,
    IdCellInfo = 1108,
    IdProblem = 1109,                        // the start-up problems, beside the status line
    IdCheck1 = 1111,                         // ... IdCheck1 + 4
};

constexpr UINT MsgPreviewClosed = WM_APP + 20;
// The system menu's items of the window (ids below 0xF000, in steps of 16).
constexpr UINT SysFittingSize = 0x0100, SysHelp = 0x0110;
// The rule commands, in the system menu and the grid's context menu alike.
constexpr UINT SysRules = 0x0160, SysLearnRules = 0x0120, SysLearnCells = 0x0130, SysExportTable = 0x0140,
               SysImportTable = 0x0150;
struct TRuleCommand {
    UINT id;
    const wchar_t* caption;
};
constexpr TRuleCommand kRuleCommands[] = {
    {SysRules, L"名前の規則…"},
    {SysLearnRules, L"この図面から規則を作る"},
    {SysLearnCells, L"この図面から表を作る"},
    {0, nullptr},
    {SysExportTable, L"表を書き出す…"},
    {SysImportTable, L"表を読み込む…"},
};

const char16_t kMemoText[] =
    u"◆0値は変換しません\r\n"
    u"◆左下部分のチェックを\r\n"
    u"　していない要素は\r\n"
    u"　変換しません\r\n"
    u"　（任意色＝任意色の\r\n"
    u"　　ソリッド図形）\r\n"
    u"◆SXF線色は\r\n"
    u"　101～356で指定可能\r\n"
    u"◆文字種1～10の文字の\r\n"
    u"　場合、色変換により\r\n"
    u"　任意サイズ(Free)に\r\n"
    u"　変換されます\r\n"
    u"　\r\n"
    u"◆ブロック図形内のものは\r\n"
    u"　処理出来ませんので\r\n"
    u"　御注意下さい。\r\n"
    u"　ブロック編集内で行う\r\n"
    u"　場合には、本ソフトを\r\n"
    u"　Jw_cadのインストール・\r\n"
    u"　フォルダに配置して\r\n"
    u"　実行を行う必要がある\r\n"
    u"　場合があります。";

const char16_t* const kChecks[5] = {u"点", u"文字", u"寸法図形", u"ソリッド", u"任意色"};
// Each tab: a circled number drawn as a ring round the number in the window's font, legible
// at 96 DPI where the font's own circled digits are not.
constexpr int kTabItemWidth = 32, kTabItemHeight = 20;
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// The buttons' tooltips: what each does and its key.
const char16_t* const kButtonTips[] = {
    u"表示中の表で線色を変換して閉じます（Alt+Y）",
    u"何も書き込まずに閉じます（Alt+N、Esc）",
    u"変換後の図をプレビューします（Alt+P）",
    u"操作の説明とバージョン（F1）",
    u"表示中の表のコメントと値を消します（Ctrl+Shift+Delete）",
    u"JWF ファイルのレイヤ線色を読み込みます（Ctrl+O）",
};

RECT R(const Layout::TRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

// The program's icon at a size; LoadImage picks the nearest picture of the icon file.
HICON LoadIconSized(int size) {
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1),
                                         IMAGE_ICON, size, size, 0));
}

// A Yes/No message box takes no Escape; while the close question is up, Escape answers "いいえ".
// The box's own modal loop hands every message to this filter first.
HHOOK g_escapeMeansNo = nullptr;

LRESULT CALLBACK EscapeMeansNo(int code, WPARAM wp, LPARAM lp) {
    const MSG* m = reinterpret_cast<const MSG*>(lp);
    if (code == MSGF_DIALOGBOX && m && m->message == WM_KEYDOWN && m->wParam == VK_ESCAPE) {
        HWND box = GetAncestor(m->hwnd, GA_ROOT);
        if (HWND no = box ? GetDlgItem(box, IDNO) : nullptr) {
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), reinterpret_cast<LPARAM>(no));
            return 1;
        }
    }
    return CallNextHookEx(g_escapeMeansNo, code, wp, lp);
}

}  // namespace

Form1Window::Form1Window(const UnicodeString& programPath) : form_(*this, programPath) {}

Form1Window::~Form1Window() {
    if (font_) DeleteObject(font_);
    if (iconBig_) DestroyIcon(iconBig_);
    if (iconSmall_) DestroyIcon(iconSmall_);
    if (panelBrush_) DeleteObject(panelBrush_);
    if (memoBrush_) DeleteObject(memoBrush_);
    if (warningIcon_) DestroyIcon(warningIcon_);
    if (faceBrush_) DeleteObject(faceBrush_);
}

bool Form1Window::Create() {
    // No background brush: WM_ERASEBKGND paints in the colours of the look. The class icon
    // stands until the window sets its own, which follow its DPI.
    if (!win::RegisterOwnClass(kClassName, win::ObjectProc<Form1Window>, nullptr)) return false;

    // Resizable down to the base size; at the base size for a start, at the screen's DPI
    // (WM_CREATE lays out at the window's own, the start-up places and sizes it).
    dpi_ = win::SystemDpi();
    const Layout::TSize base = Layout::BaseClientSize(dpi_);
    const RECT r = win::WindowRectForClient(base.width, base.height, kStyle, 0, dpi_);
    hwnd_ = CreateWindowExW(0, kClassName, W(kCaption), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                            GetModuleHandleW(nullptr), this);
    return hwnd_ != nullptr;
}

void Form1Window::CreateControls() {
    const RECT none{};
    // The tab control's children are made first: later siblings lie below earlier ones, and
    // the tab control (WS_CLIPSIBLINGS) must stay behind what it holds.
    label1_.Create(hwnd_, IdLabel1, u"コメント", none);
    edit1_.Create(hwnd_, IdEdit1, none);
    labelL1_.Create(hwnd_, IdLabelL1, u"", none);
    labelL2_.Create(hwnd_, IdLabelL2, u"", none);
    label1_.autoSize = labelL1_.autoSize = labelL2_.autoSize = true;
    grid_.Create(hwnd_, IdGrid, none, nullptr);
    grid_.onEdited = [this](int col, int row, const UnicodeString& text) {
        form_.CellEdited(col, row, text);
    };
    grid_.onCommand = [this](TGridCommand command, const UnicodeString& text) {
        RunGridCommand(command, text);
    };
    grid_.onContextMenu = [this](POINT p) { ShowGridMenu(p); };
    grid_.onCellInfo = [this](int col, int row) {
        form_.CellFocused(col, row);
        preview_.CurrentCellMoved();
    };
    form_.OnGridChanged = [this] {
        preview_.Refresh();
        rules_.Refresh(tab_.Selected());
    };
    // The keys come back to where they were once the preview has gone altogether.
    preview_.onClosed = [this] { PostMessageW(hwnd_, MsgPreviewClosed, 0, 0); };
    tab_.Create(hwnd_, IdTab, none);
    SetWindowTheme(tab_.hwnd, L"", L"");     // a plain face, the colour of the labels on it
    SetWindowSubclass(tab_.hwnd, TabProc, 1, reinterpret_cast<DWORD_PTR>(this));
    SetWindowPos(tab_.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    CreateMemo(true);
    cellInfo_.Create(hwnd_, IdCellInfo, u"", none, SS_LEFT | SS_ENDELLIPSIS);
    for (int i = 0; i < 5; ++i) checks_[i].Create(hwnd_, IdCheck1 + i, kChecks[i], none);
    labelM_.Create(hwnd_, IdLabelM, u"", none, SS_CENTER);
    problem_.Create(hwnd_, IdProblem, u"", none, SS_OWNERDRAW | SS_NOTIFY);   // NOTIFY: for the tip
    ShowWindow(problem_.hwnd, SW_HIDE);

    button1_.Create(hwnd_, IdButton1, u"ＯＫ (&Y)", none, true);
    button2_.Create(hwnd_, IdButton2, u"キャンセル (&N)", none, false);
    button5_.Create(hwnd_, IdButton5, u"プレビュー (&P)", none, false);
    button6_.Create(hwnd_, IdButton6, u"？", none, false);
    button3_.Create(hwnd_, IdButton3, u"内容クリア", none, false);
    button4_.Create(hwnd_, IdButton4, u"JWF読込み", none, false);

    // Twenty tabs in one row that scrolls (no TCS_MULTILINE).
    for (const char16_t* caption : Form1Text::TabMark) tab_.Add(caption);
    CreateTips();

    // The system menu: the fitting size, and the help.
    if (HMENU sys = GetSystemMenu(hwnd_, FALSE)) {
        AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
        AppendMenuW(sys, MF_STRING, SysFittingSize, L"表全体が見えるサイズ(&F)");
        AppendMenuW(sys, MF_STRING, SysHelp, L"ヘルプ(&H)\tF1");
        AppendMenuW(sys, MF_SEPARATOR, 0, nullptr);
        for (const TRuleCommand& c : kRuleCommands)
            AppendMenuW(sys, c.id ? MF_STRING : MF_SEPARATOR, c.id, c.caption);
    }
}

// The memo, made again when its scroll bar comes or goes: an edit control keeps the bar it was
// made with. It sits where the tab control's children do in the z-order.
void Form1Window::CreateMemo(bool scrollBar) {
    RECT r{};
    const bool focused = memo1_.hwnd && GetFocus() == memo1_.hwnd;
    if (memo1_.hwnd) {
        GetWindowRect(memo1_.hwnd, &r);
        MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&r), 2);
        DestroyWindow(memo1_.hwnd);
    }
    memo1_.Create(hwnd_, IdMemo1, kMemoText, r, scrollBar);
    memoScrollBar_ = scrollBar;
    SetWindowPos(memo1_.hwnd, tab_.hwnd, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (font_) win::SetFont(memo1_.hwnd, font_);
    if (focused) SetFocus(memo1_.hwnd);
}

// Each button's tooltip names its key; each tab's asks for its table's comment when it shows
// (TTN_GETDISPINFO, the tab's index as the tool's id).
void Form1Window::CreateTips() {
    tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
    if (!tip_) return;
    const HWND buttons[] = {button1_.hwnd, button2_.hwnd, button5_.hwnd, button6_.hwnd,
                            button3_.hwnd, button4_.hwnd};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        ti.hwnd = hwnd_;
        ti.uId = reinterpret_cast<UINT_PTR>(buttons[i]);
        // The text itself, not a temporary copy of it: the tooltip copies it in TTM_ADDTOOL.
        ti.lpszText = const_cast<wchar_t*>(reinterpret_cast<const wchar_t*>(kButtonTips[i]));
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    for (int i = 0; i < 20; ++i) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.uFlags = TTF_SUBCLASS;
        ti.hwnd = tab_.hwnd;
        ti.uId = static_cast<UINT_PTR>(i);
        ti.lpszText = LPSTR_TEXTCALLBACKW;
        SendMessageW(tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    }
    SendMessageW(tip_, TTM_SETMAXTIPWIDTH, 0, 600);
}

// The tabs' tools lie where the tabs are: after a layout, and when the strip has scrolled.
void Form1Window::PlaceTabTips() {
    if (!tip_) return;
    for (int i = 0; i < 20; ++i) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = tab_.hwnd;
        ti.uId = static_cast<UINT_PTR>(i);
        SendMessageW(tab_.hwnd, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&ti.rect));
        SendMessageW(tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// Fonts at the new DPI first, handed to every control before the old ones go; then the icons,
// the places of the controls and the window's size.
void Form1Window::ApplyDpi(int dpi, const RECT* suggested) {
    const int oldDpi = dpi_;
    RECT client{};
    GetClientRect(hwnd_, &client);
    dpi_ = dpi > 0 ? dpi : win::BaseDpi;
    HFONT oldFont = font_;
    const LOGFONTW lf = win::MessageFont(dpi_);
    font_ = CreateFontIndirectW(&lf);
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        win::SetFont(child, font_);
    if (tip_) win::SetFont(tip_, font_);
    grid_.SetDpi(dpi_, font_);
    if (oldFont) DeleteObject(oldFont);

    HICON oldBig = iconBig_, oldSmall = iconSmall_;
    iconBig_ = LoadIconSized(Scale(32));
    iconSmall_ = LoadIconSized(Scale(16));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconBig_));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_));
    if (oldBig) DestroyIcon(oldBig);
    if (oldSmall) DestroyIcon(oldSmall);

    if (suggested) {                         // the client grows with the DPI, from where it was
        SetClientSize(MulDiv(client.right, dpi_, oldDpi), MulDiv(client.bottom, dpi_, oldDpi),
                      suggested->left, suggested->top);
    }
    Layout();
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

int Form1Window::TextWidth(const UnicodeString& text) const {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font_);
    SIZE size{};
    GetTextExtentPoint32W(dc, W(text), static_cast<int>(text.size()), &size);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return size.cx;
}

// The problem line is as wide as the mark, the text and their gaps need, as long as the live
// count keeps the room its own text needs beside it; yet it has at least half the line.
void Form1Window::LayoutStatus() {
    const RECT& room = statusRoom_;
    const int full = room.right - room.left, height = room.bottom - room.top;
    const UnicodeString text = win::WindowText(problem_.hwnd);
    int width = 0;
    if (!text.empty()) {
        const int need = TextWidth(text) + height + Scale(12);
        const int countNeed = TextWidth(win::WindowText(labelM_.hwnd)) + Scale(16);
        width = std::min(need, std::max(full - countNeed, full / 2));
    }
    MoveWindow(problem_.hwnd, room.left, room.top, width, height, TRUE);
    ShowWindow(problem_.hwnd, width > 0 ? SW_SHOWNA : SW_HIDE);
    MoveWindow(labelM_.hwnd, room.left + width, room.top, full - width, height, TRUE);
}

void Form1Window::SetStatus(const UnicodeString& text) {
    labelM_.SetText(text);
    if (GetWindowTextLengthW(problem_.hwnd) > 0) {   // the count's room follows its text
        LayoutStatus();
        UpdateWindow(problem_.hwnd);
    }
    UpdateWindow(labelM_.hwnd);              // at once: the close sequence keeps the thread busy
}

void Form1Window::SetProblem(const UnicodeString& text) {
    problem_.SetText(text);
    LayoutStatus();
    TTTOOLINFOW ti{};
    ti.cbSize = sizeof ti;
    ti.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    ti.hwnd = hwnd_;
    ti.uId = reinterpret_cast<UINT_PTR>(problem_.hwnd);
    ti.lpszText = const_cast<wchar_t*>(W(text));   // the tool keeps a copy
    if (problemTip_) {
        SendMessageW(problemTip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&ti));
        return;
    }
    if (text.empty()) return;
    problemTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_,
                                  nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!problemTip_) return;
    SendMessageW(problemTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&ti));
    SendMessageW(problemTip_, TTM_SETMAXTIPWIDTH, 0, Scale(600));
}

// The problem line: the system's warning mark and the text in the colours of a tip, which
// high-contrast schemes set too, so it stands apart from the window's own background.
void Form1Window::DrawProblem(const DRAWITEMSTRUCT& d) {
    const RECT& r = d.rcItem;
    const int size = std::max(1, std::min<int>(Scale(16), r.bottom - r.top));
    if (!warningIcon_ || warningSize_ != size) {
        if (warningIcon_) DestroyIcon(warningIcon_);
        warningIcon_ = nullptr;
        warningSize_ = size;
        // The system's own warning icon (OIC_WARNING, which needs OEMRESOURCE before
        // <windows.h>), in the picture nearest to size; not shared, as its size is our own.
        constexpr WORD kSystemWarningIcon = 32515;
        warningIcon_ = static_cast<HICON>(LoadImageW(nullptr, MAKEINTRESOURCEW(kSystemWarningIcon),
                                                     IMAGE_ICON, size, size, 0));
    }
    FillRect(d.hDC, &r, GetSysColorBrush(COLOR_INFOBK));
    const int gap = Scale(3);
    if (warningIcon_)
        DrawIconEx(d.hDC, r.left + gap, (r.top + r.bottom - size) / 2, warningIcon_, size, size, 0,
                   nullptr, DI_NORMAL);
    const UnicodeString text = win::WindowText(d.hwndItem);
    RECT t{r.left + size + 2 * gap, r.top, r.right - gap, r.bottom};
    HGDIOBJ old = SelectObject(d.hDC, font_);
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(COLOR_INFOTEXT));
    DrawTextW(d.hDC, W(text), static_cast<int>(text.size()), &t,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(d.hDC, old);
}

void Form1Window::ApplyLook() {
    highContrast_ = win::HighContrast();
    panelColour_ = highContrast_ ? GetSysColor(COLOR_BTNFACE) : kPanelColour;
    memoColour_ = highContrast_ ? GetSysColor(COLOR_WINDOW) : kMemoColour;
    textColour_ = GetSysColor(highContrast_ ? COLOR_BTNTEXT : COLOR_WINDOWTEXT);
    for (HBRUSH* b : {&panelBrush_, &memoBrush_, &faceBrush_})
        if (*b) DeleteObject(*b);
    panelBrush_ = CreateSolidBrush(panelColour_);
    memoBrush_ = CreateSolidBrush(memoColour_);
    faceBrush_ = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    grid_.SetHighContrast(highContrast_);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

// The strip beside the tabs has the window's colour (the look's, high contrast too).
LRESULT CALLBACK Form1Window::TabProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                      DWORD_PTR self) {
    if (msg == WM_ERASEBKGND) {
        RECT c;
        GetClientRect(hwnd, &c);
        FillRect(reinterpret_cast<HDC>(wp), &c, reinterpret_cast<Form1Window*>(self)->panelBrush_);
        return 1;
    }
    if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, TabProc, 1);
    return DefSubclassProc(hwnd, msg, wp, lp);
}

// The tab control is only its strip of tabs; the window paints the page the comment and the grid
// lie on, so that it takes the look's colours.
Layout::TRect Form1Window::TabStrip(const Layout::TRect& tab) const {
    return Layout::TRect{tab.left, tab.top, tab.right, tab.top + Scale(kTabItemHeight) + Scale(3)};
}

void Form1Window::Layout() {
    RECT client;
    GetClientRect(hwnd_, &client);
    if (client.right <= 0 || client.bottom <= 0) return;   // minimised
    const Layout::TForm1Layout l =
        Layout::LayOutForm1(Layout::TSize{client.right, client.bottom}, grid_.Need(), dpi_);
    const std::pair<HWND, Layout::TRect> places[] = {
        {tab_.hwnd, TabStrip(l.tab)}, {label1_.hwnd, l.label1}, {edit1_.hwnd, l.edit1},
        {labelL1_.hwnd, l.labelL1}, {labelL2_.hwnd, l.labelL2}, {grid_.Handle(), l.grid},
        {memo1_.hwnd, l.memo}, {cellInfo_.hwnd, l.cellInfo}, {labelM_.hwnd, l.status},
        {checks_[0].hwnd, l.checks[0]}, {checks_[1].hwnd, l.checks[1]},
        {checks_[2].hwnd, l.checks[2]}, {checks_[3].hwnd, l.checks[3]},
        {checks_[4].hwnd, l.checks[4]},
        {button1_.hwnd, l.buttons[Layout::ButtonOK]}, {button2_.hwnd, l.buttons[Layout::ButtonCancel]},
        {button5_.hwnd, l.buttons[Layout::ButtonPreview]}, {button6_.hwnd, l.buttons[Layout::ButtonHelp]},
        {button3_.hwnd, l.buttons[Layout::ButtonClear]}, {button4_.hwnd, l.buttons[Layout::ButtonImport]},
    };
    HDWP batch = BeginDeferWindowPos(static_cast<int>(std::size(places)));
    for (const auto& [control, r] : places) {
        if (batch) batch = DeferWindowPos(batch, control, nullptr, r.left, r.top, std::max(0, r.Width()),
                                          std::max(0, r.Height()), SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (batch) EndDeferWindowPos(batch);
    // The labels fit their whole caption, whatever the font's widths.
    for (const win::Label* lb : {&label1_, &labelL1_, &labelL2_}) lb->FitToText();
    tab_.SetItemSize(Scale(kTabItemWidth), Scale(kTabItemHeight));
    PlaceTabTips();
    FitMemoScrollBar();
    // The status line was placed whole; the problem line takes its part of it.
    statusRoom_ = RECT{l.status.left, l.status.top, l.status.right, l.status.bottom};
    LayoutStatus();
    InvalidateRect(hwnd_, nullptr, TRUE);
}

// The memo shows a scroll bar only where its lines do not all fit.
void Form1Window::FitMemoScrollBar() {
    HDC dc = GetDC(memo1_.hwnd);
    HGDIOBJ old = SelectObject(dc, font_);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(memo1_.hwnd, dc);
    const int lines = static_cast<int>(SendMessageW(memo1_.hwnd, EM_GETLINECOUNT, 0, 0));
    RECT outer, client;
    GetWindowRect(memo1_.hwnd, &outer);
    GetClientRect(memo1_.hwnd, &client);
    const int edges = (outer.bottom - outer.top) - client.bottom;
    const bool need = lines * tm.tmHeight + Scale(4) > (outer.bottom - outer.top) - edges;
    if (need != memoScrollBar_) CreateMemo(need);
}

// The client area gets exactly the size asked for: the frame the system really draws is
// measured afterwards, as it may differ from what was asked for the DPI.
void Form1Window::SetClientSize(int width, int height, int left, int top) {
    RECT r = win::WindowRectForClient(width, height, kStyle, 0, dpi_);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    SetWindowPos(hwnd_, nullptr, left, top, r.right - r.left, r.bottom - r.top, flags);
    RECT client;
    GetClientRect(hwnd_, &client);
    if (client.right == width && client.bottom == height) return;
    GetWindowRect(hwnd_, &r);
    SetWindowPos(hwnd_, nullptr, left, top, r.right - r.left + width - client.right,
                 r.bottom - r.top + height - client.bottom, flags);
}

Layout::TSize Form1Window::FittingSize() const {
    return Layout::FittingClientSize(grid_.Need(), dpi_);
}

// The system menu's "表全体が見えるサイズ": the fitting size where the window stands, on its
// monitor's work area.
void Form1Window::ResizeToFitting() {
    if (IsZoomed(hwnd_) || IsIconic(hwnd_)) ShowWindow(hwnd_, SW_RESTORE);
    RECT w;
    GetWindowRect(hwnd_, &w);
    const Layout::TSize fit = FittingSize();
    SetClientSize(fit.width, fit.height, w.left, w.top);
    GetWindowRect(hwnd_, &w);
    const RECT place = win::OnNearestWorkArea(w);
    SetWindowPos(hwnd_, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

void Form1Window::PlaceAt(int left, int top) {
    const TForm1::TPlace& kept = form_.WindowPlace;
    RECT r;
    if (kept.known) {
        r = RECT{left, top, left + kept.width, top + kept.height};
    } else {                                 // a first start: the whole table in view
        const Layout::TSize fit = FittingSize();
        r = win::WindowRectForClient(fit.width, fit.height, kStyle, 0, dpi_);
        OffsetRect(&r, left - r.left, top - r.top);
    }
    // On the monitor the window lies on most, or the nearest one; within its work area.
    const RECT place = win::OnNearestWorkArea(r);
    SetWindowPos(hwnd_, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    GetWindowRect(hwnd_, &normal_);
}

void Form1Window::RememberPlace() {
    form_.WindowPlace = TForm1::TPlace{normal_.left, normal_.top, normal_.right - normal_.left,
                                       normal_.bottom - normal_.top, true, IsZoomed(hwnd_) != FALSE};
}

void Form1Window::Show(int showCommand) {
    form_.FormShow();
    const bool normal = showCommand == SW_SHOWNORMAL || showCommand == SW_SHOW ||
                        showCommand == SW_SHOWDEFAULT;
    ShowWindow(hwnd_, form_.WindowPlace.maximised && normal ? SW_SHOWMAXIMIZED : showCommand);
    UpdateWindow(hwnd_);
    SetFocus(tab_.hwnd);                     // the first control in the Tab order
}

// --- View operations ---

// Where the window stands when neither maximised nor minimised: what the settings keep.
int Form1Window::Left() { return normal_.left; }

int Form1Window::Top() { return normal_.top; }

void Form1Window::MoveTo(int left, int top) { PlaceAt(left, top); }

void Form1Window::SetOption(int n, bool on) {
    if (n >= 1 && n <= 5) checks_[n - 1].SetChecked(on);
}

void Form1Window::SetLayerInfo(const TLayerInfo& info) { grid_.SetInfo(info); }

void Form1Window::SetCellInfo(const UnicodeString& text) { cellInfo_.SetText(text); }

void Form1Window::SetGridLabels(const UnicodeString& layerCaption,
                                const UnicodeString& groupCaption) {
    labelL1_.SetText(layerCaption);
    labelL2_.SetText(groupCaption);
}

bool Form1Window::ConfirmClear(const UnicodeString& message) {
    return MessageBoxW(hwnd_, W(message), L"確認", MB_YESNO | MB_ICONQUESTION) != IDNO;
}

// "いいえ" is the default button and Escape's answer: only a deliberate "はい" loses the changes.
bool Form1Window::ConfirmDiscard(const UnicodeString& question) {
    g_escapeMeansNo = SetWindowsHookExW(WH_MSGFILTER, EscapeMeansNo, nullptr, GetCurrentThreadId());
    const int answer = MessageBoxW(hwnd_, W(question), L"確認", MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2);
    if (g_escapeMeansNo) UnhookWindowsHookEx(g_escapeMeansNo);
    g_escapeMeansNo = nullptr;
    return answer == IDYES;
}

namespace {

// The common file dialog: open (the file and its folder must exist) or save (asks before a file
// is replaced). Opens in initialDir, or in fileName's folder, with fileName filled in.
bool FileDialog(HWND owner, bool save, const wchar_t* title, const wchar_t* filter,
                const wchar_t* defExt, const UnicodeString& initialDir,
                const UnicodeString& fileName, UnicodeString& chosen) {
    std::vector<wchar_t> file(32768, L'\0');
    lstrcpynW(file.data(), W(fileName), static_cast<int>(file.size()));
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = owner;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initialDir.empty() ? nullptr : W(initialDir);
    ofn.lpstrTitle = title;
    ofn.lpstrDefExt = defExt;
    ofn.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING |
                (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
    if (!(save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn))) return false;
    chosen = win::U(file.data());
    return true;
}

}  // namespace

bool Form1Window::ChooseJwfFile(const UnicodeString& initialDir, const UnicodeString& fileName,
                                UnicodeString& chosen) {
    return FileDialog(hwnd_, false, L"環境設定ファイル（JWF）を読込む", L"環境設定ファイル(*.JWF)\0*.jwf\0",
                      L"jwf", initialDir, fileName, chosen);
}

// "表を書き出す…" / "表を読み込む…", in the folder of the file name the form gives.
bool Form1Window::ChooseTableFile(bool save, const UnicodeString& fileName, UnicodeString& chosen) {
    return FileDialog(hwnd_, save, save ? L"表を書き出す" : L"表を読み込む",
                      L"表のファイル (*.tsv;*.txt)\0*.tsv;*.txt\0すべてのファイル (*.*)\0*.*\0", L"tsv",
                      UnicodeString(), fileName, chosen);
}

// One of the rule commands of the menus; false for any other id.
bool Form1Window::RunRuleCommand(UINT id) {
    switch (id) {
    case SysRules: grid_.EndEdit(true); rules_.Open(hwnd_, font_, dpi_, tab_.Selected()); return true;
    case SysLearnRules: grid_.EndEdit(true); form_.LearnRulesClick(); return true;
    case SysLearnCells: grid_.EndEdit(true); form_.LearnCellsClick(); return true;
    case SysExportTable: grid_.EndEdit(true); form_.ExportTableClick(); return true;
    case SysImportTable: grid_.EndEdit(true); form_.ImportTableClick(); return true;
    default: return false;
    }
}

// --- The grid's commands ---

void Form1Window::RunGridCommand(TGridCommand command, const UnicodeString& text) {
    grid_.EndEdit(true);                     // a value being typed is committed first
    switch (command) {
    case TGridCommand::Copy:
    case TGridCommand::Cut: {
        // The text goes on the clipboard before Cut empties the range, so a clipboard that
        // cannot be opened leaves the cells as they are.
        const UnicodeString copied = form_.GridCopy();
        if (!win::SetClipboardText(hwnd_, copied)) {
            MessageBeep(MB_ICONWARNING);
            return;
        }
        if (command == TGridCommand::Cut) form_.GridDelete();
        return;
    }
    case TGridCommand::Paste:
        if (const auto pasted = win::ClipboardText(hwnd_)) form_.GridCommand(command, *pasted);
        return;
    default:
        form_.GridCommand(command, text);
        return;
    }
}

// The menu lists the grid's commands with their shortcuts, those that cannot act greyed.
void Form1Window::ShowGridMenu(POINT screen) {
    HMENU menu = CreatePopupMenu();
    if (!menu) return;
    for (const TGridMenuItem& item : GridMenu) {
        if (item.command == TGridCommand::None) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        const bool off = (item.command == TGridCommand::Undo && !form_.CanUndo()) ||
                         (item.command == TGridCommand::Redo && !form_.CanRedo()) ||
                         (item.command == TGridCommand::Paste && !win::ClipboardHasText());
        AppendMenuW(menu, MF_STRING | (off ? MF_GRAYED : 0u),
                    static_cast<UINT_PTR>(item.command) + 1, W(item.caption));
    }
    constexpr int paletteItem = 1000;        // beyond the commands' numbers
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, paletteItem, L"色パレット(&K)...\tF4");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (const TRuleCommand& c : kRuleCommands)
        AppendMenuW(menu, c.id ? MF_STRING : MF_SEPARATOR, c.id, c.caption);
    const int chosen = static_cast<int>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, hwnd_, nullptr));
    DestroyMenu(menu);
    if (chosen == paletteItem) ChooseColour();
    else if (RunRuleCommand(static_cast<UINT>(chosen))) return;
    else if (chosen > 0) RunGridCommand(static_cast<TGridCommand>(chosen - 1), UnicodeString());
}

// --- Keyboard ---

bool Form1Window::PreTranslate(MSG& msg) {
    // The help window: Escape closes it.
    if (HWND h = help_.Handle(); h && (msg.hwnd == h || IsChild(h, msg.hwnd))) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            help_.Close();
            SetForegroundWindow(hwnd_);
            return true;
        }
        return false;
    }
    // The preview has its own keys; Escape there closes the preview alone.
    if (HWND p = preview_.Handle(); p && (msg.hwnd == p || IsChild(p, msg.hwnd))) {
        if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) {
            preview_.Close();
            return true;
        }
        return false;
    }
    HWND focus = GetFocus();
    bool ours = focus && (focus == hwnd_ || IsChild(hwnd_, focus));
    if (msg.message == WM_KEYDOWN && ours) {
        bool editingCell = grid_.Editing() && grid_.OwnsFocus();
        const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
        switch (msg.wParam) {
        case VK_TAB:
            if (ctrl) {                      // Ctrl+Tab, Ctrl+Shift+Tab: the next, previous table
                SwitchTab(shift ? -1 : 1);
                return true;
            }
            if (GetKeyState(VK_MENU) < 0) break;
            MoveFocus(shift);
            return true;
        case VK_NEXT:                        // Ctrl+PageDown, Ctrl+PageUp: likewise
        case VK_PRIOR:
            if (!ctrl) break;
            SwitchTab(msg.wParam == VK_NEXT ? 1 : -1);
            return true;
        case VK_F1:
            ShowHelp();
            return true;
        case VK_F4:                          // the palette, for the grid's range
            if (ctrl || GetKeyState(VK_MENU) < 0) break;
            ChooseColour();
            return true;
        case 'O':
            if (!ctrl || shift) break;
            OnCommand(IdButton4, BN_CLICKED);
            return true;
        case VK_DELETE:
            if (!ctrl || !shift) break;
            OnCommand(IdButton3, BN_CLICKED);
            return true;
        case VK_RETURN:                      // the focused button, else OK where Enter means OK
            // The grid's own: commit and move down (Shift: up), Ctrl+Enter fills the range.
            if (grid_.OwnsFocus()) return false;
            if (int id = ButtonId(focus)) OnCommand(id, BN_CLICKED);
            else if (EnterMeansOk(focus)) OnCommand(IdButton1, BN_CLICKED);
            return true;
        case VK_ESCAPE:                      // the cancel button, unless a cell is being edited
            if (editingCell) return false;
            OnCommand(IdButton2, BN_CLICKED);
            return true;
        }
    }
    return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

void Form1Window::MoveFocus(bool backwards) {
    // The Tab order: tab strip, comment, grid, check boxes 1-5, OK, Cancel, preview, help,
    // Clear, import.
    const HWND order[] = {tab_.hwnd, edit1_.hwnd, grid_.Handle(), checks_[0].hwnd,
                          checks_[1].hwnd, checks_[2].hwnd, checks_[3].hwnd, checks_[4].hwnd,
                          button1_.hwnd, button2_.hwnd, button5_.hwnd, button6_.hwnd,
                          button3_.hwnd, button4_.hwnd};
    const int n = static_cast<int>(std::size(order));
    HWND focus = GetFocus();
    if (grid_.OwnsFocus()) focus = grid_.Handle();
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (order[i] == focus) at = i;
    for (int step = 1; step <= n; ++step) {
        int i = at < 0 ? (backwards ? n - step : step - 1)
                       : ((at + (backwards ? -step : step)) % n + n) % n;
        if (IsWindowEnabled(order[i]) && IsWindowVisible(order[i])) {
            SetFocus(order[i]);
            if (order[i] == edit1_.hwnd) SendMessageW(edit1_.hwnd, EM_SETSEL, 0, -1);
            return;
        }
    }
}

// The tab strip, the comment box and the check boxes, where a dialog's Enter would press OK;
// nowhere else (the grid takes Enter itself, the memo only shows text).
bool Form1Window::EnterMeansOk(HWND focus) const {
    if (!focus) return false;
    if (focus == tab_.hwnd || focus == edit1_.hwnd) return true;
    for (const win::CheckBox& c : checks_)
        if (focus == c.hwnd) return true;
    return false;
}

int Form1Window::ButtonId(HWND hwnd) const {
    if (!hwnd) return 0;
    if (hwnd == button1_.hwnd) return IdButton1;
    if (hwnd == button2_.hwnd) return IdButton2;
    if (hwnd == button3_.hwnd) return IdButton3;
    if (hwnd == button4_.hwnd) return IdButton4;
    if (hwnd == button5_.hwnd) return IdButton5;
    if (hwnd == button6_.hwnd) return IdButton6;
    return 0;
}

// A focused push button is the one Enter presses, and shows it; otherwise OK is.
void Form1Window::MakeDefault(HWND button) {
    if (!ButtonId(button)) button = button1_.hwnd;
    for (const win::Button* b : {&button1_, &button2_, &button3_, &button4_, &button5_, &button6_})
        b->SetDefault(b->hwnd == button);
}

// --- Messages ---

void Form1Window::OnCommand(int id, int code) {
    if (code == BN_SETFOCUS || code == BN_KILLFOCUS) {
        MakeDefault(GetFocus());
        return;
    }
    if (id == IdEdit1 && code == EN_CHANGE) {   // typed, pasted, or set by the form
        form_.CommentEdited(edit1_.Text());
        return;
    }
    if (code != BN_CLICKED) return;
    switch (id) {
    case IdCheck1: case IdCheck1 + 1: case IdCheck1 + 2: case IdCheck1 + 3: case IdCheck1 + 4:
        form_.OptionClicked(id - IdCheck1 + 1, checks_[id - IdCheck1].Checked());
        break;
    case IdButton1: grid_.EndEdit(true); form_.Button1Click(); break;
    case IdButton2: grid_.EndEdit(true); form_.Button2Click(); break;   // the question counts it
    case IdButton3: grid_.EndEdit(true); form_.Button3Click(); break;
    case IdButton4: grid_.EndEdit(true); form_.Button4Click(); break;
    case IdButton5: grid_.EndEdit(true); preview_.Open(hwnd_, font_, GridRightOnScreen()); break;
    case IdButton6: ShowHelp(); break;
    }
}

// As a click on the tab: the handlers before and after the change, around the change itself.
void Form1Window::SwitchTab(int step) {
    const int from = tab_.Selected();
    const int to = ((from < 0 ? 0 : from) + step + 20) % 20;
    grid_.EndEdit(true);
    form_.TabControl1Changing();
    tab_.SelectQuietly(to);
    form_.TabControl1Change();
    PlaceTabTips();
}

void Form1Window::ShowHelp() {
    grid_.EndEdit(true);
    help_.Open(hwnd_, font_, dpi_);
}

// The palette opens under the current cell; the picked colour fills the range through the same
// step as a typed value with Ctrl+Enter, so one undo takes it back.
void Form1Window::ChooseColour() {
    grid_.EndEdit(true);
    const TGridSelection sel = grid_.Selection();
    HWND g = grid_.Handle();
    const RECT cell = grid_.ShowCell(sel.anchorCol, sel.anchorRow);
    POINT at{cell.left, cell.bottom};
    ClientToScreen(g, &at);
    const int colour = ChoosePaletteColour(hwnd_, at, font_, dpi_, highContrast_);
    SetForegroundWindow(hwnd_);
    SetFocus(g);
    if (colour > 0) form_.GridFill(IntToStrS(colour));
}

// The grid's right edge to the window's right edge, above the button bar, on the screen: what
// the preview may cover when it fits beside the window on neither side.
Layout::TRect Form1Window::GridRightOnScreen() const {
    RECT g, c;
    GetWindowRect(grid_.Handle(), &g);
    GetClientRect(hwnd_, &c);
    POINT corner{c.right, c.bottom - Scale(41)};
    ClientToScreen(hwnd_, &corner);
    RECT w;
    GetWindowRect(hwnd_, &w);
    return Layout::TRect{g.right + Scale(4), w.top, w.right, corner.y};
}

// A tab: its circled number as a ring round the number; the selected tab's face stands out.
void Form1Window::DrawTab(const DRAWITEMSTRUCT& d) {
    const int index = static_cast<int>(d.itemID);
    HDC dc = d.hDC;
    RECT r = d.rcItem;
    const bool selected = (d.itemState & ODS_SELECTED) != 0;
    // Brushes of the colours GetSysColor gives (Wine's GetSysColorBrush may lag behind them).
    if (selected && !highContrast_) {
        HBRUSH window = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
        FillRect(dc, &r, window);
        DeleteObject(window);
    } else {
        FillRect(dc, &r, faceBrush_);
    }
    const UnicodeString number = IntToStrS(index + 1);
    HGDIOBJ oldFont = SelectObject(dc, font_);
    SIZE extent{};
    GetTextExtentPoint32W(dc, W(number), static_cast<int>(number.size()), &extent);
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    const int h = std::min<int>(r.bottom - r.top - Scale(2), tm.tmAscent + Scale(4));
    const int w = std::min<int>(r.right - r.left - Scale(2), std::max<int>(h, extent.cx + Scale(9)));
    const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2 + (selected ? 0 : Scale(1));
    const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
    HPEN pen = CreatePen(PS_SOLID, std::max(1, Scale(1)), ink);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Ellipse(dc, cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ink);
    RECT t{cx - w / 2, cy - h / 2, cx - w / 2 + w, cy - h / 2 + h};
    DrawTextW(dc, W(number), static_cast<int>(number.size()), &t,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    if ((d.itemState & ODS_FOCUS) && GetFocus() == tab_.hwnd) {
        RECT f = r;
        InflateRect(&f, -Scale(2), -Scale(2));
        DrawFocusRect(dc, &f);
    }
    SelectObject(dc, oldFont);
}

LRESULT Form1Window::OnNotify(const NMHDR& n) {
    if (n.code == TTN_GETDISPINFOW && n.hwndFrom == tip_) {
        // A tab's tooltip: its table's comment. The text must outlive this message.
        static UnicodeString tip;
        tip = form_.TabTip(static_cast<int>(n.idFrom));
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(const_cast<NMHDR*>(&n));
        info->lpszText = const_cast<wchar_t*>(W(tip));
        return 0;
    }
    if (n.hwndFrom != tab_.hwnd) return 0;
    switch (n.code) {
    case TCN_SELCHANGING:
        grid_.EndEdit(true);                 // what was typed belongs to the table being left
        form_.TabControl1Changing();
        return FALSE;                        // the change is always allowed
    case TCN_SELCHANGE:
        form_.TabControl1Change();
        PlaceTabTips();                      // the strip may have scrolled to the tab
        return 0;
    }
    return 0;
}

HBRUSH Form1Window::OnCtlColor(HDC dc, HWND control) {
    if (control == memo1_.hwnd) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, memoColour_);
        return memoBrush_;
    }
    if (control == label1_.hwnd || control == labelL1_.hwnd || control == labelL2_.hwnd) {
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));   // on the tab control's page
        return faceBrush_;
    }
    SetTextColor(dc, textColour_);
    SetBkColor(dc, panelColour_);
    return panelBrush_;
}

void Form1Window::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    RECT c;
    GetClientRect(hwnd_, &c);
    const Layout::TForm1Layout l =
        Layout::LayOutForm1(Layout::TSize{c.right, c.bottom}, grid_.Need(), dpi_);
    for (RECT r : {R(l.panel1), R(l.panel2)}) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    // The tab control's page below its strip, in the system's face colour (high contrast too).
    RECT page = R(l.tab);
    page.top = TabStrip(l.tab).bottom - 1;
    FillRect(dc, &page, faceBrush_);
    DrawEdge(dc, &page, EDGE_RAISED, BF_RECT);
    EndPaint(hwnd_, &ps);
}

LRESULT Form1Window::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        CreateControls();
        ApplyLook();
        ApplyDpi(win::WindowDpi(hwnd_), nullptr);
        GetWindowRect(hwnd_, &normal_);
        return 0;
    case WM_DPICHANGED:                      // moved to a monitor of another scale
        ApplyDpi(LOWORD(wp), reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_SIZE:
        if (wp == SIZE_RESTORED) GetWindowRect(hwnd_, &normal_);
        if (wp != SIZE_MINIMIZED) Layout();
        return 0;
    case WM_MOVE:
        if (!IsZoomed(hwnd_) && !IsIconic(hwnd_)) GetWindowRect(hwnd_, &normal_);
        return 0;
    case WM_GETMINMAXINFO: {                 // never smaller than the base size
        const Layout::TSize base = Layout::BaseClientSize(dpi_);
        const RECT r = win::WindowRectForClient(base.width, base.height, kStyle, 0, dpi_);
        auto* mm = reinterpret_cast<MINMAXINFO*>(lp);
        mm->ptMinTrackSize = POINT{r.right - r.left, r.bottom - r.top};
        return 0;
    }
    case WM_ERASEBKGND: {
        RECT c;
        GetClientRect(hwnd_, &c);
        FillRect(reinterpret_cast<HDC>(wp), &c, panelBrush_);
        return 1;
    }
    case WM_DRAWITEM: {
        const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
        if (d->hwndItem == tab_.hwnd) {
            DrawTab(*d);
            return TRUE;
        }
        if (wp == IdProblem) {
            DrawProblem(*d);
            return TRUE;
        }
        break;
    }
    case WM_SYSCOMMAND:
        if ((wp & 0xFFF0) == SysFittingSize) {
            ResizeToFitting();
            return 0;
        }
        if ((wp & 0xFFF0) == SysHelp) {
            ShowHelp();
            return 0;
        }
        if (RunRuleCommand(static_cast<UINT>(wp & 0xFFF0))) return 0;
        break;
    case WM_SYSCOLORCHANGE:                  // the common controls follow, then the window
    case WM_SETTINGCHANGE:
    case WM_THEMECHANGED:
        for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            SendMessageW(child, msg, wp, lp);
        if (msg == WM_SETTINGCHANGE && wp == SPI_SETNONCLIENTMETRICS) ApplyDpi(dpi_, nullptr);
        ApplyLook();
        return 0;
    case MsgSetClientSize: {
        RECT w;
        GetWindowRect(hwnd_, &w);
        SetClientSize(static_cast<int>(wp), static_cast<int>(lp), w.left, w.top);
        return 0;
    }
    case MsgFittingSize: {
        const Layout::TSize fit = FittingSize();
        return MAKELRESULT(fit.width, fit.height);
    }
    case WM_PAINT:
        Paint();
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lp));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        return reinterpret_cast<LRESULT>(
            OnCtlColor(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp)));
    case WM_ACTIVATE:                        // keep the focused control across task switches
        if (LOWORD(wp) == WA_INACTIVE && !closed_) {
            HWND f = GetFocus();
            if (f && IsChild(hwnd_, f)) lastFocus_ = f;
        } else if (lastFocus_ && IsWindow(lastFocus_)) {
            SetFocus(lastFocus_);
            return 0;
        }
        break;
    case WM_CLOSE:                           // close box, Alt+F4, OK and Cancel all come here
        if (!closed_) {
            // A value being typed is part of what would be lost; "いいえ" keeps it.
            grid_.EndEdit(true);
            if (!form_.FormCloseQuery()) return 0;
            closed_ = true;
            preview_.Close();                // its place goes into the settings
            help_.Close();
            rules_.Close();
            RememberPlace();
            form_.FormClose();
        }
        DestroyWindow(hwnd_);
        return 0;
    case MsgPreviewClosed:
        if (!closed_) {
            SetForegroundWindow(hwnd_);
            SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : grid_.Handle());
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}
