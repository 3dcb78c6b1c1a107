// The main window: layout of the controls from 96-DPI pixels scaled to the window's DPI,
// colours and fonts, the view operations, the grid's commands with the clipboard and its context
// menu, and the forwarding of clicks, tab changes and closing to TForm1.
#include "tool/window/Form1Window.h"

#include <commctrl.h>
#include <commdlg.h>
#include <uxtheme.h>

#include <algorithm>
#include <vector>

#include "tool/window/Clipboard.h"
#include "tool/window/Dpi.h"

using win::Box;
using win::W;

namespace {

const wchar_t kClassName[] = L"T846Form1";
const char16_t kCaption[] = u"t846－レイヤ→線色変換";
// The client size at 96 DPI, scaled to the window's DPI. Wider than the bare table needs: names
// in the headers, and the focused cell's line.
constexpr int kClientWidth = 677;
constexpr int kClientHeight = 439;
constexpr COLORREF kPanelColour = RGB(192, 220, 192);
constexpr COLORREF kMemoColour = RGB(187, 235, 244);

// Control ids: OK and Cancel carry the ids the dialog manager sends for Enter and Escape.
enum : int {
    IdButton1 = IDOK,
    IdButton2 = IDCANCEL,
    IdButton3 = 1003,
    IdButton4 = 1004,
    IdButton5 = 1005,                        // the preview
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

// Panel1 fills the window above Panel2, the button bar along the bottom edge; both are drawn
// as raised bevels on the window's own background, the controls sit on the window directly.
constexpr RECT kPanel1{0, 0, kClientWidth, kClientHeight - 41};
constexpr RECT kPanel2{0, kClientHeight - 41, kClientWidth, kClientHeight};

// The tab control's own children are placed relative to it.
constexpr int kTabLeft = 8, kTabTop = 8;
RECT InTab(int left, int top, int width, int height) {
    return Box(kTabLeft + left, kTabTop + top, width, height);
}
RECT InPanel2(int left, int top, int width, int height) {
    return Box(kPanel2.left + left, kPanel2.top + top, width, height);
}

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

struct TCheckDef { const char16_t* caption; int left, width; };
const TCheckDef kChecks[5] = {
    {u"点", 8, 41}, {u"文字", 48, 53}, {u"寸法図形", 105, 89}, {u"ソリッド", 196, 65},
    {u"任意色", 264, 61},
};
constexpr int kChecksTop = 360;
constexpr int kTabWidth = 481, kTabHeight = 328;
constexpr int kTabItemWidth = 26, kTabItemHeight = 20;
constexpr int kMemoLeft = kTabLeft + kTabWidth + 6;
constexpr int kFontHeight = 13;              // pixels at 96 DPI
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

HFONT MakeFont(const wchar_t* face, BYTE charset, int height) {
    LOGFONTW lf{};
    lf.lfHeight = -height;                   // character height in pixels
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charset;
    lf.lfQuality = DEFAULT_QUALITY;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirectW(&lf);
}

int CALLBACK FoundFont(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;                                // one is enough
}

bool FontInstalled(const wchar_t* face, BYTE charset) {
    HDC dc = GetDC(nullptr);
    LOGFONTW lf{};
    lf.lfCharSet = charset;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    bool found = false;
    EnumFontFamiliesExW(dc, &lf, FoundFont, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, dc);
    return found;
}

// "ＭＳ ゴシック" in the Shift-JIS character set; its English name where only that is known;
// else nothing, and the buttons keep the window's font.
HFONT MakeButtonFont(int height) {
    for (const wchar_t* face : {L"ＭＳ ゴシック", L"MS Gothic"})
        if (FontInstalled(face, SHIFTJIS_CHARSET)) return MakeFont(face, SHIFTJIS_CHARSET, height);
    return nullptr;
}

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

// A window's top-left corner that lies on no monitor (a monitor since removed, or the settings
// of another screen) moves into the nearest monitor's work area, the whole window if it fits.
POINT OnSomeMonitor(POINT p, int width, int height) {
    if (MonitorFromPoint(p, MONITOR_DEFAULTTONULL)) return p;
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromPoint(p, MONITOR_DEFAULTTONEAREST), &mi)) return p;
    const RECT& w = mi.rcWork;
    return POINT{std::clamp(p.x, w.left, std::max(w.left, w.right - width)),
                 std::clamp(p.y, w.top, std::max(w.top, w.bottom - height))};
}

}  // namespace

Form1Window::Form1Window(const UnicodeString& programPath) : form_(*this, programPath) {}

Form1Window::~Form1Window() {
    if (font_) DeleteObject(font_);
    if (buttonFont_) DeleteObject(buttonFont_);
    if (iconBig_) DestroyIcon(iconBig_);
    if (iconSmall_) DestroyIcon(iconSmall_);
    if (panelBrush_) DeleteObject(panelBrush_);
    if (memoBrush_) DeleteObject(memoBrush_);
    if (warningIcon_) DestroyIcon(warningIcon_);
}

bool Form1Window::Create() {
    panelBrush_ = CreateSolidBrush(kPanelColour);
    memoBrush_ = CreateSolidBrush(kMemoColour);

    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = win::ObjectProc<Form1Window>;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));   // the window's own follow its DPI
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = panelBrush_;
    wc.lpszClassName = kClassName;
    if (!RegisterClassExW(&wc)) return false;

    // Fixed border, system menu and minimise only; the client area has the exact size, at the
    // screen's DPI for a start (WM_CREATE lays out at the window's own).
    dpi_ = win::SystemDpi();
    const RECT r = win::WindowRectForClient(Scale(kClientWidth), Scale(kClientHeight), kStyle, 0, dpi_);
    hwnd_ = CreateWindowExW(0, kClassName, W(kCaption), kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                            r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                            wc.hInstance, this);
    return hwnd_ != nullptr;
}

void Form1Window::Place(HWND control, RECT base) { placements_.push_back({control, base}); }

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
    form_.OnGridChanged = [this] { preview_.Refresh(); };
    // The keys come back to where they were once the preview has gone altogether.
    preview_.onClosed = [this] { PostMessageW(hwnd_, MsgPreviewClosed, 0, 0); };
    tab_.Create(hwnd_, IdTab, none);
    SetWindowTheme(tab_.hwnd, L"", L"");     // a plain face, the colour of the labels on it
    SetWindowPos(tab_.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

    memo1_.Create(hwnd_, IdMemo1, kMemoText, none);
    cellInfo_.Create(hwnd_, IdCellInfo, u"", none, SS_LEFT | SS_ENDELLIPSIS);
    for (int i = 0; i < 5; ++i) checks_[i].Create(hwnd_, IdCheck1 + i, kChecks[i].caption, none);
    labelM_.Create(hwnd_, IdLabelM, u"", none, SS_CENTER);
    problem_.Create(hwnd_, IdProblem, u"", none, SS_OWNERDRAW | SS_NOTIFY);   // NOTIFY: for the tip
    ShowWindow(problem_.hwnd, SW_HIDE);

    button1_.Create(hwnd_, IdButton1, u"ＯＫ (&Y)", none, true);
    button2_.Create(hwnd_, IdButton2, u"キャンセル (&N)", none, false);
    button5_.Create(hwnd_, IdButton5, u"プレビュー (&P)", none, false);
    button3_.Create(hwnd_, IdButton3, u"内容クリア", none, false);
    button4_.Create(hwnd_, IdButton4, u"JWF読込み", none, false);

    // Where everything lies at 96 DPI; the labels that fit their text keep only their corner.
    Place(label1_.hwnd, InTab(4, 28, 42, 16));
    Place(edit1_.hwnd, InTab(64, 24, kTabWidth - 72, 24));
    Place(labelL1_.hwnd, InTab(130, 48, 0, 0));
    Place(labelL2_.hwnd, InTab(8, 96, 0, 0));
    Place(grid_.Handle(), InTab(24, 64, kTabWidth - 32, kTabHeight - 72));
    Place(tab_.hwnd, Box(kTabLeft, kTabTop, kTabWidth, kTabHeight));
    Place(memo1_.hwnd, Box(kMemoLeft, 8, kClientWidth - 4 - kMemoLeft, kChecksTop + 10));
    Place(cellInfo_.hwnd, Box(kTabLeft, kTabTop + kTabHeight + 4, kTabWidth, 16));
    for (int i = 0; i < 5; ++i)
        Place(checks_[i].hwnd, Box(kChecks[i].left, kChecksTop, kChecks[i].width, 17));
    Place(labelM_.hwnd, Box(kPanel1.left + 1, kPanel1.bottom - 17, kClientWidth - 2, 16));
    // Between Cancel (ending at 230) and Clear (from 495) there is room for one more button.
    Place(button1_.hwnd, InPanel2(9, 5, 85, 35));
    Place(button2_.hwnd, InPanel2(100, 4, 130, 35));
    Place(button5_.hwnd, InPanel2(240, 4, 110, 35));
    Place(button3_.hwnd, InPanel2(kClientWidth - 182, 4, 87, 35));
    Place(button4_.hwnd, InPanel2(kClientWidth - 91, 4, 87, 35));

    // Twenty tabs in one row that scrolls (no TCS_MULTILINE).
    for (const char16_t* caption : Form1Text::TabMark) tab_.Add(caption);
}

// Fonts at the new DPI first, handed to every control before the old ones go; then the icons,
// the places of the controls and the window's size.
void Form1Window::ApplyDpi(int dpi, const RECT* suggested) {
    dpi_ = dpi > 0 ? dpi : win::BaseDpi;
    HFONT oldFont = font_, oldButtonFont = buttonFont_;
    font_ = MakeFont(L"Tahoma", DEFAULT_CHARSET, Scale(kFontHeight));
    buttonFont_ = MakeButtonFont(Scale(kFontHeight));
    for (HWND child = GetWindow(hwnd_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        win::SetFont(child, font_);
    if (buttonFont_) {
        win::SetFont(button3_.hwnd, buttonFont_);
        win::SetFont(button4_.hwnd, buttonFont_);
    }
    grid_.SetDpi(dpi_, font_);
    if (oldFont) DeleteObject(oldFont);
    if (oldButtonFont) DeleteObject(oldButtonFont);

    HICON oldBig = iconBig_, oldSmall = iconSmall_;
    iconBig_ = LoadIconSized(Scale(32));
    iconSmall_ = LoadIconSized(Scale(16));
    SendMessageW(hwnd_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(iconBig_));
    SendMessageW(hwnd_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(iconSmall_));
    if (oldBig) DestroyIcon(oldBig);
    if (oldSmall) DestroyIcon(oldSmall);

    Layout();
    RECT now;
    GetWindowRect(hwnd_, &now);
    SetClientSize(suggested ? suggested->left : now.left, suggested ? suggested->top : now.top);
    RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void Form1Window::Layout() {
    for (const TPlacement& p : placements_) {
        const RECT r = Scale(p.base);
        MoveWindow(p.control, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
    }
    // The labels fit their whole caption, whatever the font's widths.
    for (const win::Label* l : {&label1_, &labelL1_, &labelL2_}) l->FitToText();
    tab_.SetItemSize(Scale(kTabItemWidth), Scale(kTabItemHeight));
    // The status line was placed whole; the problem line takes its part of it.
    GetWindowRect(labelM_.hwnd, &statusRoom_);
    MapWindowPoints(nullptr, hwnd_, reinterpret_cast<POINT*>(&statusRoom_), 2);
    LayoutStatus();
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

// The client area gets exactly the scaled base size: the frame the system really draws is
// measured afterwards, as it may differ from what was asked for the DPI.
void Form1Window::SetClientSize(int left, int top) {
    const int width = Scale(kClientWidth), height = Scale(kClientHeight);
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

void Form1Window::Show(int showCommand) {
    form_.FormShow();
    ShowWindow(hwnd_, showCommand);
    UpdateWindow(hwnd_);
    SetFocus(tab_.hwnd);                     // the first control in the Tab order
}

// --- View operations ---

int Form1Window::Left() {
    RECT r;
    GetWindowRect(hwnd_, &r);
    return r.left;
}

int Form1Window::Top() {
    RECT r;
    GetWindowRect(hwnd_, &r);
    return r.top;
}

void Form1Window::MoveTo(int left, int top) {
    RECT r;
    GetWindowRect(hwnd_, &r);
    const POINT p = OnSomeMonitor(POINT{left, top}, r.right - r.left, r.bottom - r.top);
    SetWindowPos(hwnd_, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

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

bool Form1Window::ChooseJwfFile(const UnicodeString& initialDir, const UnicodeString& fileName,
                                UnicodeString& chosen) {
    static const wchar_t filter[] = L"環境設定ファイル(*.JWF)\0*.jwf\0";
    std::vector<wchar_t> file(32768, L'\0');
    lstrcpynW(file.data(), W(fileName), static_cast<int>(file.size()));

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = hwnd_;
    ofn.lpstrFilter = filter;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrInitialDir = initialDir.empty() ? nullptr : W(initialDir);
    ofn.lpstrTitle = L"環境設定ファイル（JWF）を読込む";
    ofn.lpstrDefExt = L"jwf";
    ofn.Flags = OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                OFN_ENABLESIZING;
    if (!GetOpenFileNameW(&ofn)) return false;
    chosen = win::U(file.data());
    return true;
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
    const int chosen = static_cast<int>(TrackPopupMenu(
        menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, screen.x, screen.y, 0, hwnd_, nullptr));
    DestroyMenu(menu);
    if (chosen > 0) RunGridCommand(static_cast<TGridCommand>(chosen - 1), UnicodeString());
}

// --- Keyboard ---

bool Form1Window::PreTranslate(MSG& msg) {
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
        switch (msg.wParam) {
        case VK_TAB:
            if (GetKeyState(VK_CONTROL) < 0 || GetKeyState(VK_MENU) < 0) break;
            MoveFocus(GetKeyState(VK_SHIFT) < 0);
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
    // The Tab order: tab strip, comment, grid, check boxes 1-5, OK, Cancel, Clear, import.
    const HWND order[] = {tab_.hwnd, edit1_.hwnd, grid_.Handle(), checks_[0].hwnd,
                          checks_[1].hwnd, checks_[2].hwnd, checks_[3].hwnd, checks_[4].hwnd,
                          button1_.hwnd, button2_.hwnd, button5_.hwnd, button3_.hwnd, button4_.hwnd};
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
    return 0;
}

// A focused push button is the one Enter presses, and shows it; otherwise OK is.
void Form1Window::MakeDefault(HWND button) {
    if (!ButtonId(button)) button = button1_.hwnd;
    for (const win::Button* b : {&button1_, &button2_, &button3_, &button4_, &button5_})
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
    case IdButton5: grid_.EndEdit(true); preview_.Open(hwnd_, font_); break;
    }
}

LRESULT Form1Window::OnNotify(const NMHDR& n) {
    if (n.hwndFrom != tab_.hwnd) return 0;
    switch (n.code) {
    case TCN_SELCHANGING:
        grid_.EndEdit(true);                 // what was typed belongs to the table being left
        form_.TabControl1Changing();
        return FALSE;                        // the change is always allowed
    case TCN_SELCHANGE:
        form_.TabControl1Change();
        return 0;
    }
    return 0;
}

HBRUSH Form1Window::OnCtlColor(HDC dc, HWND control) {
    if (control == memo1_.hwnd) {
        SetBkColor(dc, kMemoColour);
        return memoBrush_;
    }
    if (control == label1_.hwnd || control == labelL1_.hwnd || control == labelL2_.hwnd) {
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));   // on the face of the tab control
        return GetSysColorBrush(COLOR_BTNFACE);
    }
    SetBkColor(dc, kPanelColour);
    return panelBrush_;
}

void Form1Window::Paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    for (RECT r : {Scale(kPanel1), Scale(kPanel2)}) DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
    EndPaint(hwnd_, &ps);
}

LRESULT Form1Window::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_CREATE:
        CreateControls();
        ApplyDpi(win::WindowDpi(hwnd_), nullptr);
        return 0;
    case WM_DPICHANGED:                      // moved to a monitor of another scale
        ApplyDpi(LOWORD(wp), reinterpret_cast<const RECT*>(lp));
        return 0;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_COMMAND:
        OnCommand(LOWORD(wp), HIWORD(wp));
        return 0;
    case WM_NOTIFY:
        return OnNotify(*reinterpret_cast<const NMHDR*>(lp));
    case WM_DRAWITEM:
        if (wp == IdProblem) {
            DrawProblem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            return TRUE;
        }
        break;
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
