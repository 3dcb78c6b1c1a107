// The help window and the colour palette: two small owned windows of the main window.
#include "tool/window/HelpWindow.h"

#include <windowsx.h>

#include <algorithm>

#include "tool/layout/HelpText.h"
#include "tool/window/Dpi.h"
#include "transfer/JwwGaibu.h"

using win::W;

namespace {

// Two windows with different lifetimes. The help window is modeless: Open builds it once and later
// calls only bring it forward, until WM_DESTROY clears the handles and the next Open builds it
// anew. The palette is modal: ChoosePaletteColour keeps a TPalette on its stack, hands its address
// to PaletteProc through the creation parameter, and runs its own message loop until the chosen
// field is no longer negative. Keys are handled in that loop and mouse moves and releases in
// PaletteProc; both change the same TPalette, which PaintPalette then draws.
const wchar_t kHelpClass[] = L"T846Help";
const wchar_t kPaletteClass[] = L"T846Palette";

}  // namespace

// --- The help window ---

HelpWindow::~HelpWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void HelpWindow::Open(HWND owner, HFONT font, int dpi) {
    if (hwnd_) {
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        SetForegroundWindow(hwnd_);
        return;
    }
    if (!win::RegisterOwnClass(kHelpClass, win::ObjectProc<HelpWindow>, GetSysColorBrush(COLOR_BTNFACE))) return;
    RECT o;
    GetWindowRect(owner, &o);
    // The size is taken from r again after OnNearestWorkArea, so whatever that call changes in the
    // rectangle also reaches CreateWindowExW.
    const int width = win::ScaleBy(560, dpi), height = win::ScaleBy(600, dpi);
    RECT r{o.left + win::ScaleBy(40, dpi), o.top + win::ScaleBy(30, dpi), 0, 0};
    r.right = r.left + width;
    r.bottom = r.top + height;
    r = win::OnNearestWorkArea(r);
    const UnicodeString caption = u"t846 の使い方 － " + HelpVersion();
    hwnd_ = CreateWindowExW(0, kHelpClass, W(caption), WS_OVERLAPPEDWINDOW, r.left, r.top,
                            r.right - r.left, r.bottom - r.top, owner, nullptr,
                            GetModuleHandleW(nullptr), this);
    if (!hwnd_) return;
    text_ = win::CreateChild(hwnd_, L"EDIT", HelpText(),
                             ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL, RECT{}, 1,
                             WS_EX_CLIENTEDGE);
    win::SetFont(text_, font);
    const int margin = win::ScaleBy(8, dpi);
    SendMessageW(text_, EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(margin, margin));
    RECT c;
    GetClientRect(hwnd_, &c);
    // The edit control was created with an empty rectangle, so it is given the client area here;
    // later changes follow through WM_SIZE.
    MoveWindow(text_, 0, 0, c.right, c.bottom, FALSE);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetFocus(text_);
    SendMessageW(text_, EM_SETSEL, 0, 0);
}

void HelpWindow::Close() {
    if (hwnd_) DestroyWindow(hwnd_);
}

LRESULT HelpWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE:
        // text_ is null until CreateChild returns, so a message arriving during creation must not
        // use it.
        if (text_) MoveWindow(text_, 0, 0, LOWORD(lp), HIWORD(lp), TRUE);
        return 0;
    case WM_SETFOCUS:
        // The frame has nothing to type into, so focus goes on to the text, where the scrolling
        // and copying keys work.
        if (text_) SetFocus(text_);
        return 0;
    case WM_CTLCOLORSTATIC:                  // read-only text on the window colour
        SetTextColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(reinterpret_cast<HDC>(wp), GetSysColor(COLOR_WINDOW));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    case WM_DESTROY:
        // Runs however the window goes, also when Windows destroys it along with its owner.
        // Without the reset, Open would try to show a dead handle and the destructor would destroy
        // it a second time.
        hwnd_ = text_ = nullptr;
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// --- The palette ---

namespace {

constexpr int kPaletteColumns = 9;
// Row 1: the standard colours 1-9; rows 2 and 3: the SXF colours 101-116.
constexpr int kPaletteColours[] = {1,   2,   3,   4,   5,   6,   7,   8,   9,
                                   101, 102, 103, 104, 105, 106, 107, 108, 0,
                                   109, 110, 111, 112, 113, 114, 115, 116, 0};
// 27 places, which must stay a multiple of kPaletteColumns: the row count is this division, 27 / 9
// = 3, so a short row is filled up with 0, meaning an empty place.
constexpr int kPaletteCount = static_cast<int>(std::size(kPaletteColours));

// The state shared by the modal loop, the window procedure and the painting. at indexes
// kPaletteColours and must not rest on an empty place: it starts at 0, and both HitTest and Step
// pass over the zeros.
struct TPalette {
    HFONT font = nullptr;
    int dpi = 96;
    bool highContrast = false;
    int at = 0;                              // the marked swatch
    int chosen = -1;                         // -1 running, 0 left, else the colour
    int CellW() const { return win::ScaleBy(44, dpi); }
    int CellH() const { return win::ScaleBy(30, dpi); }
    int Pad() const { return win::ScaleBy(6, dpi); }
    // The swatch's rectangle in client pixels. At 96 dpi, index 10 is column 1, row 1: x = 6 + 44
    // = 50, y = 6 + 30 = 36, so {50, 36, 94, 66}.
    RECT Cell(int i) const {
        const int x = Pad() + (i % kPaletteColumns) * CellW();
        const int y = Pad() + (i / kPaletteColumns) * CellH();
        return RECT{x, y, x + CellW(), y + CellH()};
    }
    int HitTest(int x, int y) const {
        for (int i = 0; i < kPaletteCount; ++i) {
            const RECT r = Cell(i);
            // Right and bottom are exclusive, so a point on a shared edge belongs to one swatch
            // only; the padding and the empty places give -1.
            if (kPaletteColours[i] && x >= r.left && x < r.right && y >= r.top && y < r.bottom) return i;
        }
        return -1;
    }
};

void FillSys(HDC dc, const RECT& r, int colour) {
    HBRUSH b = CreateSolidBrush(GetSysColor(colour));
    FillRect(dc, &r, b);
    DeleteObject(b);
}

void PaintPalette(HWND hwnd, const TPalette& p) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT c;
    GetClientRect(hwnd, &c);
    // The whole client area is filled here because the class has no background brush and the
    // repaints are requested without erasing.
    FillSys(dc, c, COLOR_WINDOW);
    HGDIOBJ oldFont = SelectObject(dc, p.font);
    SetBkMode(dc, TRANSPARENT);
    HBRUSH edge = CreateSolidBrush(GetSysColor(p.highContrast ? COLOR_WINDOWTEXT : COLOR_BTNSHADOW));
    for (int i = 0; i < kPaletteCount; ++i) {
        const int v = kPaletteColours[i];
        if (!v) continue;
        RECT r = p.Cell(i);
        if (i == p.at) {
            FillSys(dc, r, COLOR_HIGHLIGHT);
            SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
        } else {
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        }
        const int side = win::ScaleBy(12, p.dpi);
        // Centres the square in the cell's height: for a cell from 36 to 66 and a side of 12, the
        // top is (102 - 12) / 2 = 45.
        RECT sw{r.left + win::ScaleBy(4, p.dpi), (r.top + r.bottom - side) / 2, 0, 0};
        sw.right = sw.left + side;
        sw.bottom = sw.top + side;
        const int rgb = ColourDisp(v);
        // ColourDisp's value is read with red in the lowest byte, then green, then blue.
        HBRUSH b = CreateSolidBrush(RGB(rgb & 0xFF, rgb >> 8 & 0xFF, rgb >> 16 & 0xFF));
        FillRect(dc, &sw, b);
        DeleteObject(b);
        FrameRect(dc, &sw, edge);
        RECT t{sw.right + win::ScaleBy(2, p.dpi), r.top, r.right - win::ScaleBy(2, p.dpi), r.bottom};
        const UnicodeString n = IntToStrS(v);
        DrawTextW(dc, W(n), static_cast<int>(n.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    DeleteObject(edge);
    // The font belongs to the caller, so it is only deselected, not deleted.
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK PaletteProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* p = reinterpret_cast<TPalette*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (msg == WM_NCCREATE) {
        p = static_cast<TPalette*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(p));
    }
    // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE has stored the pointer.
    if (!p) return DefWindowProcW(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_PAINT:
        PaintPalette(hwnd, *p);
        return 0;
    case WM_MOUSEMOVE: {
        const int i = p->HitTest(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        if (i >= 0 && i != p->at) {
            p->at = i;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        return 0;
    }
    case WM_LBUTTONUP: {
        const int i = p->HitTest(GET_X_LPARAM(lp), GET_Y_LPARAM(lp));
        // The release picks, not the press, so the user can press on one swatch and slide to
        // another. A release on padding or an empty place leaves the palette open.
        if (i >= 0) p->chosen = kPaletteColours[i];
        return 0;
    }
    case WM_ACTIVATE:
        // Losing activation counts as leaving, but a colour already picked is kept: destroying the
        // window also deactivates it, after the loop has ended.
        if (LOWORD(wp) == WA_INACTIVE && p->chosen < 0) p->chosen = 0;
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The next swatch from `at` by (dx, dy), skipping the empty places.
int Step(int at, int dx, int dy) {
    int col = at % kPaletteColumns, row = at / kPaletteColumns;
    const int rows = kPaletteCount / kPaletteColumns;
    for (int tries = 0; tries < kPaletteColumns; ++tries) {
        col = std::clamp(col + dx, 0, kPaletteColumns - 1);
        row = std::clamp(row + dy, 0, rows - 1);
        // From 9 (index 8) down, column 8 of row 2 is empty, so the next try steps left to column
        // 7 and gives 108 (index 16). Right from 108 meets the same empty place and comes back to
        // 108.
        if (kPaletteColours[row * kPaletteColumns + col]) return row * kPaletteColumns + col;
        dx = -1;                             // into a row that ends sooner: its last swatch
        dy = 0;
    }
    return at;
}

}  // namespace

int ChoosePaletteColour(HWND owner, POINT at, HFONT font, int dpi, bool highContrast) {
    if (!win::RegisterOwnClass(kPaletteClass, PaletteProc, nullptr)) return 0;
    TPalette p;
    p.font = font;
    p.dpi = dpi;
    p.highContrast = highContrast;
    const int rows = kPaletteCount / kPaletteColumns;
    RECT r{0, 0, 2 * p.Pad() + kPaletteColumns * p.CellW(), 2 * p.Pad() + rows * p.CellH()};
    // Grows the client size by the border. r.left and r.top may turn negative, hence the
    // differences in the next line.
    AdjustWindowRectEx(&r, WS_POPUP | WS_BORDER, FALSE, WS_EX_TOOLWINDOW);
    RECT place{at.x, at.y, at.x + r.right - r.left, at.y + r.bottom - r.top};
    place = win::OnNearestWorkArea(place);
    HWND hwnd = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kPaletteClass, L"色パレット",
                                WS_POPUP | WS_BORDER, place.left, place.top,
                                place.right - place.left, place.bottom - place.top, owner, nullptr,
                                GetModuleHandleW(nullptr), &p);
    if (!hwnd) return 0;
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    SetCapture(hwnd);                        // a click elsewhere leaves the palette
    // A loop of its own, as a menu has: every key goes to the palette until it is done.
    MSG msg;
    while (p.chosen < 0) {
        if (GetMessageW(&msg, nullptr, 0, 0) <= 0) {
            // WM_QUIT was taken off the queue by this inner loop and has to be posted again, or
            // the main loop would not end.
            PostQuitMessage(static_cast<int>(msg.wParam));   // for the main loop
            break;
        }
        // Keys are taken here whatever window they were meant for and are not dispatched, so the
        // owner's controls don't react to them.
        if (msg.message == WM_KEYDOWN) {
            switch (msg.wParam) {
            case VK_LEFT: p.at = Step(p.at, -1, 0); break;
            case VK_RIGHT: p.at = Step(p.at, 1, 0); break;
            case VK_UP: p.at = Step(p.at, 0, -1); break;
            case VK_DOWN: p.at = Step(p.at, 0, 1); break;
            case VK_RETURN: case VK_SPACE: p.chosen = kPaletteColours[p.at]; break;
            case VK_ESCAPE: p.chosen = 0; break;
            }
            InvalidateRect(hwnd, nullptr, FALSE);
            continue;
        }
        // Drops characters still in the queue and Alt combinations, which would otherwise reach a
        // window behind the palette.
        if (msg.message == WM_CHAR || msg.message == WM_SYSKEYDOWN) continue;
        if (msg.message == WM_LBUTTONDOWN || msg.message == WM_RBUTTONDOWN) {
            POINT pt{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
            // The coordinates are relative to the window that got the message, so they are turned
            // into screen coordinates before the comparison with the palette's outer rectangle.
            ClientToScreen(msg.hwnd, &pt);
            RECT w;
            GetWindowRect(hwnd, &w);
            if (!PtInRect(&w, pt)) p.chosen = 0;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    ReleaseCapture();
    // Must come before the return: the window still holds a pointer to p on this stack frame.
    DestroyWindow(hwnd);
    // chosen can still be -1 when WM_QUIT broke the loop; the caller gets 0, as for a palette that
    // was left.
    return p.chosen > 0 ? p.chosen : 0;
}
