// Looks at the running tool's window from outside, for the window tests: the same Wine server,
// plain window messages, nothing the tool offers for tests. Prints key=value lines (UTF-8).
//   probe info            caption, client size and origin, frame style, tabs, comment, options
//   probe wait-box MS     waits up to MS ms for the tool's message box; prints its text
//   probe wait-gone MS    waits up to MS ms until the message box has gone
//   probe focus ID MS     waits up to MS ms until control ID has the focus; prints the id
//   probe text ID         the text of control ID (labels: the status line, the cell's line)
//   probe cell COL ROW    what grid cell (COL, ROW) shows, headers included (the grid's own
//                         message; the tool paints the cells itself)
//   probe preview R G B   whether the preview is open, and how many pixels of its picture have
//                         that colour (the preview's own message)
//   probe fit DPI         every label, button and check box and the memo's lines: their text,
//                         measured in the window's one font (the system's message font at DPI,
//                         at least 12 px at 96 DPI), against the control's client area; prints
//                         clipped=... for each that does not fit
//   probe dpi DPI         tells the window it moved to a monitor of DPI (WM_DPICHANGED with the
//                         suggested rectangle written into the tool's memory); waits until the
//                         client size has changed and prints it
//   probe hold FILE SHARE keeps FILE open (SHARE: "none" or "read") until it is killed
//   probe rect ID         control ID's rectangle in the main window's client area: x,y,w,h
//   probe cellrect COL ROW  grid cell (COL, ROW)'s rectangle there, scrolled into view first
//   probe tabrect INDEX   tab INDEX's rectangle there
//   probe view            the body cells the grid shows: first column and row, how many
//   probe fitting         the client size at which the whole table shows (the tool's answer)
//   probe resize W H      asks the main window for a client area of W x H; prints what it has
//   probe maximise        maximises the main window; prints its state
//   probe place           the main window's rectangle, and whether it is maximised
//   probe cells DPI       every shown grid cell at DPI: each value whole in its box beside the
//                         swatch, the count in its box, inside the cell clear of its frame and
//                         apart from the value; header names of up to four characters whole
//   probe beside          the preview's rectangle against the main window, its grid and buttons
//   probe help            the help window's caption and its first line
//   probe part COL ROW P  the text grid cell (COL, ROW) draws in part P (1 the value, 3 the
//                         swatch: a colour a name rule gives shows there), scrolled into view
//   probe syscommand ID   picks item ID of the main window's system menu (WM_SYSCOMMAND, as a
//                         click on the item sends it), without waiting for what it does
//   probe rules           the rules pane: open or not, its caption and how many rules it lists
//   probe rules-field I C  field C of rule I in the pane: its text and the middle of it on the
//                         screen (screen=x,y), read from the pane's list view
//   probe rules-click ID  clicks the pane's button ID (BM_CLICK)
//   probe tips            every tooltip of the main window: the control's id ("tab" and the
//                         index for a tab) and its text
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0,
                                nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                        nullptr);
    return s;
}

std::wstring Text(HWND h) {
    wchar_t buf[4096];
    LRESULT n = SendMessageW(h, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(buf));
    return std::wstring(buf, static_cast<size_t>(n));
}

void Put(const std::string& key, const std::string& value) {
    std::string line = key + "=" + value + "\n";
    DWORD done;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), line.data(), static_cast<DWORD>(line.size()),
              &done, nullptr);
}

HWND Main() { return FindWindowW(L"T846Form1", nullptr); }

HWND Box() {
    HWND main = Main();
    for (HWND h = FindWindowW(L"#32770", nullptr); h; h = FindWindowExW(nullptr, h, L"#32770", nullptr))
        if (GetWindow(h, GW_OWNER) == main && IsWindowVisible(h)) return h;
    return nullptr;
}

HWND ChildOfClass(HWND parent, const wchar_t* cls, int skip = 0) {
    HWND h = nullptr;
    for (int i = 0; i <= skip; ++i) {
        h = FindWindowExW(parent, h, cls, nullptr);
        if (!h) return nullptr;
    }
    return h;
}

int Info() {
    HWND w = Main();
    if (!w) return 1;
    RECT c;
    GetClientRect(w, &c);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    LONG style = GetWindowLongW(w, GWL_STYLE);
    Put("caption", Utf8(Text(w)));
    Put("client", std::to_string(c.right) + "x" + std::to_string(c.bottom));
    Put("origin", std::to_string(origin.x) + "," + std::to_string(origin.y));
    Put("sysmenu", (style & WS_SYSMENU) ? "1" : "0");
    Put("minimizebox", (style & WS_MINIMIZEBOX) ? "1" : "0");
    Put("maximizebox", (style & WS_MAXIMIZEBOX) ? "1" : "0");
    Put("sizable", (style & WS_THICKFRAME) ? "1" : "0");
    HWND tab = ChildOfClass(w, WC_TABCONTROLW);
    Put("tabs", std::to_string(SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0)));
    Put("tab", std::to_string(SendMessageW(tab, TCM_GETCURSEL, 0, 0)));
    Put("comment", Utf8(Text(ChildOfClass(w, WC_EDITW, 0))));
    std::string options;
    for (HWND h = nullptr; (h = FindWindowExW(w, h, WC_BUTTONW, nullptr));)
        if ((GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTOCHECKBOX)
            options += SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED ? '1' : '0';
    Put("options", options);
    using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
    if (auto forWindow = reinterpret_cast<GetDpiForWindowFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow"))))
        Put("dpi", std::to_string(forWindow(w)));
    return 0;
}

std::wstring ClassOf(HWND h) {
    wchar_t cls[64] = {};
    GetClassNameW(h, cls, 64);
    return cls;
}

// The extent of text drawn with flags in font.
SIZE Measure(const std::wstring& text, HFONT font, UINT flags) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

HFONT UiFont(int dpi, bool small);

// Whether each control's text fits inside it at dpi.
int Fit(int dpi) {
    HWND w = Main();
    if (!w) return 1;
    HFONT font = UiFont(dpi, false);
    const int glyph = MulDiv(13 + 4, dpi, 96);   // a check box's box and the gap before its text
    int clipped = 0, checked = 0;
    auto report = [&](HWND h, const std::wstring& what, SIZE need, const RECT& room) {
        ++checked;
        if (need.cx <= room.right && need.cy <= room.bottom) return;
        ++clipped;
        Put("clipped", std::to_string(GetDlgCtrlID(h)) + " " + Utf8(what) + " needs " +
                           std::to_string(need.cx) + "x" + std::to_string(need.cy) + ", has " +
                           std::to_string(room.right) + "x" + std::to_string(room.bottom));
    };
    for (HWND h = GetWindow(w, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) {
        if (!IsWindowVisible(h)) continue;
        const std::wstring cls = ClassOf(h), text = Text(h);
        const LONG style = GetWindowLongW(h, GWL_STYLE);
        RECT room;
        GetClientRect(h, &room);
        if (_wcsicmp(cls.c_str(), L"Static") == 0) {
            if (text.empty()) continue;
            report(h, text, Measure(text, font, DT_NOPREFIX), room);
        } else if (_wcsicmp(cls.c_str(), L"Button") == 0) {
            const bool check = (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
            SIZE need = Measure(text, font, DT_SINGLELINE);
            need.cx += check ? glyph : MulDiv(2 * 3, dpi, 96);   // the box, or the button's edges
            report(h, text, need, room);
        } else if (_wcsicmp(cls.c_str(), L"Edit") == 0 && (style & ES_MULTILINE)) {
            // The memo: each line, with the edit control's margins, within the width beside
            // its scroll bar (lines beyond the height scroll; the width does not).
            size_t start = 0;
            while (start <= text.size()) {
                size_t end = text.find(L"\r\n", start);
                if (end == std::wstring::npos) end = text.size();
                const std::wstring line = text.substr(start, end - start);
                SIZE need = Measure(line, font, DT_SINGLELINE | DT_NOPREFIX);
                need.cx += MulDiv(4, dpi, 96);
                RECT lineRoom{0, 0, room.right, room.bottom};
                report(h, line, need, lineRoom);
                start = end + 2;
            }
        }
    }
    DeleteObject(font);
    Put("checked", std::to_string(checked));
    Put("clipped-count", std::to_string(clipped));
    return clipped == 0 && checked > 0 ? 0 : 1;
}

// WM_DPICHANGED carries a pointer to the suggested window rectangle, which must lie in the
// receiving process: it is written there.
int PostDpi(int dpi) {
    HWND w = Main();
    if (!w) return 1;
    RECT before, window;
    GetClientRect(w, &before);
    GetWindowRect(w, &window);
    const RECT suggested{window.left, window.top,
                         window.left + MulDiv(window.right - window.left, dpi, 96),
                         window.top + MulDiv(window.bottom - window.top, dpi, 96)};
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return 1;
    void* remote = VirtualAllocEx(process, nullptr, sizeof suggested, MEM_COMMIT, PAGE_READWRITE);
    SIZE_T written = 0;
    if (!remote || !WriteProcessMemory(process, remote, &suggested, sizeof suggested, &written)) {
        CloseHandle(process);
        return 1;
    }
    PostMessageW(w, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(remote));
    RECT now = before;
    for (int waited = 0; waited < 5000; waited += 50) {
        Sleep(50);
        GetClientRect(w, &now);
        if (now.right != before.right || now.bottom != before.bottom) break;
    }
    Sleep(300);                                  // the controls follow within the same message
    GetClientRect(w, &now);
    CloseHandle(process);                        // the page stays: the tool may still read it
    Put("client", std::to_string(now.right) + "x" + std::to_string(now.bottom));
    return 0;
}

int Hold(const wchar_t* path, const std::wstring& share) {
    HANDLE h = CreateFileW(path, GENERIC_READ, share == L"read" ? FILE_SHARE_READ : 0, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;
    Put("held", "1");
    for (;;) Sleep(1000);
}

int FocusId() {
    HWND w = Main();
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!w || !GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info) || !info.hwndFocus)
        return -1;
    return GetDlgCtrlID(info.hwndFocus);
}

int WaitFocus(int id, int ms) {
    int now = FocusId();
    for (int waited = 0; now != id && waited < ms; waited += 50) {
        Sleep(50);
        now = FocusId();
    }
    Put("focus", std::to_string(now));
    return now == id ? 0 : 1;
}

int WaitBox(int ms, bool gone) {
    for (int waited = 0; waited <= ms; waited += 50) {
        HWND box = Box();
        if (!gone && box) {
            std::wstring text;
            HWND label = GetDlgItem(box, 0xFFFF);      // the message box's text
            if (label) text = Text(label);
            Put("box", Utf8(Text(box)));
            Put("text", Utf8(text));
            return 0;
        }
        if (gone && !box) return 0;
        Sleep(50);
    }
    return 1;
}

int ControlText(int id) {
    HWND w = Main();
    HWND c = w ? GetDlgItem(w, id) : nullptr;
    if (!c) return 1;
    Put("text", Utf8(Text(c)));
    return 0;
}

int CellText(int col, int row) {
    constexpr UINT MsgCellCaption = WM_APP + 1;   // the grid sets its window text to the cell's
    HWND w = Main();
    HWND grid = w ? GetDlgItem(w, 1102) : nullptr;
    if (!grid || !SendMessageW(grid, MsgCellCaption, col, row)) return 1;
    Put("cell", Utf8(Text(grid)));
    return 0;
}

int PreviewColour(int r, int g, int b) {
    constexpr UINT MsgCountColour = WM_APP + 2;
    HWND preview = FindWindowW(L"T846Preview", nullptr);
    Put("open", preview && IsWindowVisible(preview) ? "1" : "0");
    if (!preview) return 1;
    LRESULT n = SendMessageW(preview, MsgCountColour, RGB(r, g, b), 0);
    for (int waited = 0; n < 0 && waited < 5000; waited += 100) {   // still painting
        Sleep(100);
        n = SendMessageW(preview, MsgCountColour, RGB(r, g, b), 0);
    }
    Put("pixels", std::to_string(n));
    return n < 0 ? 1 : 0;
}

HWND Grid() {
    HWND w = Main();
    return w ? GetDlgItem(w, 1102) : nullptr;
}

// A rectangle in the main window's client coordinates, as x,y,w,h.
std::string Xywh(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right - r.left) +
           "," + std::to_string(r.bottom - r.top);
}

RECT InMain(HWND from, RECT r) {
    MapWindowPoints(from, Main(), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

int ControlRect(int id) {
    HWND w = Main();
    HWND c = w ? GetDlgItem(w, id) : nullptr;
    if (!c) return 1;
    RECT r;
    GetWindowRect(c, &r);
    MapWindowPoints(nullptr, w, reinterpret_cast<POINT*>(&r), 2);
    Put("rect", Xywh(r));
    return 0;
}

// The grid's answer for a part of a cell: "left top right bottom|text", client coordinates.
bool CellPart(int col, int row, int part, bool scroll, RECT& r, std::wstring& text) {
    constexpr UINT MsgCellPart = WM_APP + 3;
    HWND grid = Grid();
    const WPARAM which = static_cast<WPARAM>(col | row << 8 | (scroll ? 0x10000 : 0));
    if (!grid || !SendMessageW(grid, MsgCellPart, which, part)) return false;
    const std::wstring s = Text(grid);
    const size_t bar = s.find(L'|');
    if (bar == std::wstring::npos) return false;
    if (swscanf(s.c_str(), L"%ld %ld %ld %ld", &r.left, &r.top, &r.right, &r.bottom) != 4) return false;
    text = s.substr(bar + 1);
    return r.right > r.left;
}

int PartText(int col, int row, int part) {
    RECT r;
    std::wstring text;
    if (!CellPart(col, row, part, true, r, text)) return 1;
    Put("part", Utf8(text));
    return 0;
}

HWND RulesPane() { return FindWindowW(L"T846Rules", nullptr); }
HWND RulesList() {
    HWND pane = RulesPane();
    return pane ? ChildOfClass(pane, WC_LISTVIEWW) : nullptr;
}

int Rules() {
    HWND pane = RulesPane();
    Put("open", pane && IsWindowVisible(pane) ? "1" : "0");
    if (!pane) return 1;
    Put("caption", Utf8(Text(pane)));
    Put("rules", std::to_string(SendMessageW(RulesList(), LVM_GETITEMCOUNT, 0, 0)));
    return 0;
}

// LVM_GETSUBITEMRECT and LVM_GETITEMTEXTW write into the tool's memory: read back from there.
int RulesField(int item, int column) {
    HWND list = RulesList();
    if (!list) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return 1;
    struct TRemote {
        RECT r;
        LVITEMW item;
        wchar_t text[512];
    } local{};
    auto* remote = static_cast<TRemote*>(VirtualAllocEx(process, nullptr, sizeof local, MEM_COMMIT, PAGE_READWRITE));
    local.r.top = column;
    local.r.left = LVIR_BOUNDS;
    local.item.iSubItem = column;
    local.item.pszText = remote ? remote->text : nullptr;
    local.item.cchTextMax = 512;
    SIZE_T done = 0;
    bool ok = remote && WriteProcessMemory(process, remote, &local, sizeof local, &done) &&
              SendMessageW(list, LVM_GETSUBITEMRECT, item, reinterpret_cast<LPARAM>(&remote->r));
    SendMessageW(list, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(&remote->item));
    ok = ok && ReadProcessMemory(process, remote, &local, sizeof local, &done);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!ok) return 1;
    if (column == 0) {                       // the whole row's bounds: the first column's part
        const LONG width = static_cast<LONG>(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0));
        local.r.right = local.r.left + width;
    }
    local.text[511] = 0;
    Put("text", Utf8(local.text));
    POINT mid{(local.r.left + local.r.right) / 2, (local.r.top + local.r.bottom) / 2};
    ClientToScreen(list, &mid);
    Put("screen", std::to_string(mid.x) + "," + std::to_string(mid.y));
    return 0;
}

int RulesClick(int id) {
    HWND pane = RulesPane();
    HWND button = pane ? GetDlgItem(pane, id) : nullptr;
    if (!button) return 1;
    SendMessageW(button, BM_CLICK, 0, 0);
    Sleep(300);
    return 0;
}

int SysCommand(int id) {
    HWND w = Main();
    if (!w) return 1;
    PostMessageW(w, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
    return 0;
}

int CellRect(int col, int row) {
    RECT r;
    std::wstring text;
    if (!CellPart(col, row, 0, true, r, text)) return 1;
    Put("rect", Xywh(InMain(Grid(), r)));
    return 0;
}

// TCM_GETITEMRECT writes into the tool's memory: the rectangle is read from there.
int TabRect(int index) {
    HWND w = Main();
    HWND tab = w ? ChildOfClass(w, WC_TABCONTROLW) : nullptr;
    if (!tab) return 1;
    DWORD pid = 0;
    GetWindowThreadProcessId(tab, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return 1;
    RECT r{};
    void* remote = VirtualAllocEx(process, nullptr, sizeof r, MEM_COMMIT, PAGE_READWRITE);
    SIZE_T done = 0;
    const bool ok = remote && SendMessageW(tab, TCM_GETITEMRECT, index, reinterpret_cast<LPARAM>(remote)) &&
                    ReadProcessMemory(process, remote, &r, sizeof r, &done);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    if (!ok) return 1;
    Put("rect", Xywh(InMain(tab, r)));
    return 0;
}

int View() {
    constexpr UINT MsgView = WM_APP + 4;
    HWND grid = Grid();
    if (!grid || !SendMessageW(grid, MsgView, 0, 0)) return 1;
    Put("view", Utf8(Text(grid)));
    RECT c;
    GetClientRect(grid, &c);
    Put("grid-client", std::to_string(c.right) + "x" + std::to_string(c.bottom));
    Put("hscroll", (GetWindowLongW(grid, GWL_STYLE) & WS_HSCROLL) ? "1" : "0");
    Put("vscroll", (GetWindowLongW(grid, GWL_STYLE) & WS_VSCROLL) ? "1" : "0");
    return 0;
}

int Fitting() {
    constexpr UINT MsgFittingSize = WM_APP + 5;
    HWND w = Main();
    if (!w) return 1;
    const LRESULT r = SendMessageW(w, MsgFittingSize, 0, 0);
    Put("fitting", std::to_string(LOWORD(r)) + "x" + std::to_string(HIWORD(r)));
    return 0;
}

int Resize(int width, int height) {
    constexpr UINT MsgSetClientSize = WM_APP + 6;
    HWND w = Main();
    if (!w) return 1;
    SendMessageW(w, MsgSetClientSize, width, height);
    Sleep(300);
    RECT c;
    GetClientRect(w, &c);
    Put("client", std::to_string(c.right) + "x" + std::to_string(c.bottom));
    return 0;
}

int Place() {
    HWND w = Main();
    if (!w) return 1;
    RECT r;
    GetWindowRect(w, &r);
    Put("window", Xywh(r));
    RECT c;
    GetClientRect(w, &c);
    Put("client", std::to_string(c.right) + "x" + std::to_string(c.bottom));
    Put("maximised", IsZoomed(w) ? "1" : "0");
    return 0;
}

int Maximise() {
    HWND w = Main();
    if (!w) return 1;
    ShowWindow(w, SW_MAXIMIZE);
    for (int waited = 0; !IsZoomed(w) && waited < 3000; waited += 50) Sleep(50);
    Sleep(300);
    return Place();
}

// The window's UI font as the tool makes it: the system's message font at dpi, at least 12 px
// at 96 DPI; the grid's counts in three quarters of it.
HFONT UiFont(int dpi, bool small) {
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0);
    LOGFONTW lf = m.lfMessageFont;
    HDC screen = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    lf.lfHeight = MulDiv(lf.lfHeight, dpi, systemDpi);
    const int least = MulDiv(12, dpi, 96);
    if (lf.lfHeight > -least && lf.lfHeight < least) lf.lfHeight = -least;
    if (small) lf.lfHeight = lf.lfHeight * 3 / 4;
    return CreateFontIndirectW(&lf);
}

SIZE Extent(HFONT font, const std::wstring& text) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return SIZE{r.right, r.bottom};
}

// Every shown cell: what it draws fits where it draws it.
int Cells(int dpi) {
    HFONT font = UiFont(dpi, false), small = UiFont(dpi, true);
    const int frame = MulDiv(2, dpi, 96);
    int checked = 0, bad = 0;
    auto fail = [&](int col, int row, const std::string& what) {
        ++bad;
        if (bad <= 20) Put("bad", std::to_string(col) + "," + std::to_string(row) + " " + what);
    };
    auto fits = [&](int col, int row, const char* what, HFONT f, const std::wstring& text, const RECT& box) {
        const SIZE need = Extent(f, text);
        ++checked;
        if (need.cx > box.right - box.left || need.cy > box.bottom - box.top)
            fail(col, row, std::string(what) + " '" + Utf8(text) + "' needs " + std::to_string(need.cx) + "x" +
                               std::to_string(need.cy) + ", has " + std::to_string(box.right - box.left) + "x" +
                               std::to_string(box.bottom - box.top));
    };
    for (int row = 0; row < 17; ++row)
        for (int col = 0; col < 17; ++col) {
            RECT cell, a, b, sw;
            std::wstring t0, ta, tb, ts;
            if ((col == 0 && row == 0) || !CellPart(col, row, 0, false, cell, t0)) continue;
            CellPart(col, row, 1, false, a, ta);
            CellPart(col, row, 2, false, b, tb);
            RECT inner = cell;
            InflateRect(&inner, -frame, -frame);
            auto inside = [&](const char* what, const RECT& r) {
                if (r.left < inner.left || r.top < inner.top || r.right > inner.right || r.bottom > inner.bottom)
                    fail(col, row, std::string(what) + " touches the border or the focus frame");
            };
            if (col > 0 && row > 0) {
                CellPart(col, row, 3, false, sw, ts);
                fits(col, row, "value", font, ta, a);
                inside("value", a);
                inside("swatch", sw);
                if (a.left < sw.right) fail(col, row, "value over the swatch");
                if (!tb.empty()) {
                    fits(col, row, "count", small, tb, b);
                    inside("count", b);
                    RECT both;
                    if (IntersectRect(&both, &a, &b)) fail(col, row, "count over the value");
                }
                // Every value the rule allows must fit the same box.
                for (const wchar_t* v : {L"101", L"108", L"116", L"356", L"288", L"9"}) fits(col, row, "value", font, v, a);
            } else {
                fits(col, row, "digit", font, tb, b);
                if (ta.size() <= 4) fits(col, row, "name", font, ta, a);
                fits(col, row, "four-character name", font, L"通り芯部", a);
            }
        }
    DeleteObject(font);
    DeleteObject(small);
    Put("checked", std::to_string(checked));
    Put("bad-count", std::to_string(bad));
    return bad == 0 && checked > 0 ? 0 : 1;
}

// The preview's place: beside the main window, or else clear of its grid and buttons.
int Beside() {
    HWND w = Main();
    HWND preview = FindWindowW(L"T846Preview", nullptr);
    if (!w || !preview) return 1;
    RECT m, p, g, ok, cancel;
    GetWindowRect(w, &m);
    GetWindowRect(preview, &p);
    GetWindowRect(GetDlgItem(w, 1102), &g);
    GetWindowRect(GetDlgItem(w, 1), &ok);
    GetWindowRect(GetDlgItem(w, 1004), &cancel);
    RECT both;
    Put("main", Xywh(m));
    Put("preview", Xywh(p));
    Put("overlaps-window", IntersectRect(&both, &m, &p) ? "1" : "0");
    Put("overlaps-grid", IntersectRect(&both, &g, &p) ? "1" : "0");
    Put("overlaps-buttons", IntersectRect(&both, &ok, &p) || IntersectRect(&both, &cancel, &p) ? "1" : "0");
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    GetMonitorInfoW(MonitorFromWindow(w, MONITOR_DEFAULTTONEAREST), &mi);
    const RECT& a = mi.rcWork;
    Put("on-work-area", p.left >= a.left && p.top >= a.top && p.right <= a.right && p.bottom <= a.bottom ? "1" : "0");
    return 0;
}

// The tools of the main window's tooltip and their texts, read in the tool's memory (the
// messages carry pointers): "tip=<id>|<text>", the id a control's, or "tab" and a tab's index.
int Tips() {
    HWND w = Main();
    if (!w) return 1;
    DWORD tool = 0;
    GetWindowThreadProcessId(w, &tool);
    HWND tip = nullptr;
    for (HWND h = FindWindowW(TOOLTIPS_CLASSW, nullptr); h; h = FindWindowExW(nullptr, h, TOOLTIPS_CLASSW, nullptr)) {
        DWORD pid = 0;
        GetWindowThreadProcessId(h, &pid);
        if (pid == tool && GetWindow(h, GW_OWNER) == w && SendMessageW(h, TTM_GETTOOLCOUNT, 0, 0) > 1) tip = h;
    }
    HANDLE process = tip ? OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, tool) : nullptr;
    if (!process) return 1;
    constexpr int chars = 512;
    auto* remote = static_cast<char*>(VirtualAllocEx(process, nullptr, sizeof(TTTOOLINFOW) + chars * 2,
                                                     MEM_COMMIT, PAGE_READWRITE));
    const int count = static_cast<int>(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0));
    for (int i = 0; remote && i < count; ++i) {
        TTTOOLINFOW ti{};
        ti.cbSize = sizeof ti;
        SIZE_T done = 0;
        WriteProcessMemory(process, remote, &ti, sizeof ti, &done);
        if (!SendMessageW(tip, TTM_ENUMTOOLSW, i, reinterpret_cast<LPARAM>(remote))) continue;
        ReadProcessMemory(process, remote, &ti, sizeof ti, &done);
        ti.lpszText = reinterpret_cast<wchar_t*>(remote + sizeof ti);
        WriteProcessMemory(process, remote, &ti, sizeof ti, &done);
        wchar_t text[chars] = {};
        WriteProcessMemory(process, remote + sizeof ti, text, sizeof text, &done);
        SendMessageW(tip, TTM_GETTEXTW, chars, reinterpret_cast<LPARAM>(remote));
        ReadProcessMemory(process, remote + sizeof ti, text, sizeof text - 2, &done);
        const std::string id = (ti.uFlags & TTF_IDISHWND)
                                   ? std::to_string(GetDlgCtrlID(reinterpret_cast<HWND>(ti.uId)))
                                   : "tab" + std::to_string(ti.uId);
        Put("tip", id + "|" + Utf8(text));
    }
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return 0;
}

int Help() {
    HWND help = FindWindowW(L"T846Help", nullptr);
    Put("open", help && IsWindowVisible(help) ? "1" : "0");
    if (!help) return 1;
    Put("caption", Utf8(Text(help)));
    const std::wstring text = Text(GetWindow(help, GW_CHILD));
    Put("first", Utf8(text.substr(0, text.find(L"\r\n"))));
    Put("lines", std::to_string(std::count(text.begin(), text.end(), L'\n')));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Sizes and places as the tool has them, unscaled by the system's DPI.
    SetProcessDPIAware();
    std::wstring cmd = argc > 1 ? argv[1] : L"";
    int ms = argc > 2 ? _wtoi(argv[2]) : 5000;   // for "focus": the control id
    if (cmd == L"info") return Info();
    if (cmd == L"wait-box") return WaitBox(ms, false);
    if (cmd == L"wait-gone") return WaitBox(ms, true);
    if (cmd == L"focus") return WaitFocus(ms, argc > 3 ? _wtoi(argv[3]) : 5000);
    if (cmd == L"text") return ControlText(ms);
    if (cmd == L"cell") return CellText(ms, argc > 3 ? _wtoi(argv[3]) : 0);
    if (cmd == L"preview" && argc > 4) return PreviewColour(ms, _wtoi(argv[3]), _wtoi(argv[4]));
    if (cmd == L"fit") return Fit(ms);
    if (cmd == L"dpi") return PostDpi(ms);
    if (cmd == L"hold" && argc > 3) return Hold(argv[2], argv[3]);
    const int second = argc > 3 ? _wtoi(argv[3]) : 0;
    if (cmd == L"rect") return ControlRect(ms);
    if (cmd == L"cellrect") return CellRect(ms, second);
    if (cmd == L"tabrect") return TabRect(ms);
    if (cmd == L"view") return View();
    if (cmd == L"fitting") return Fitting();
    if (cmd == L"resize") return Resize(ms, second);
    if (cmd == L"maximise") return Maximise();
    if (cmd == L"place") return Place();
    if (cmd == L"cells") return Cells(ms);
    if (cmd == L"beside") return Beside();
    if (cmd == L"help") return Help();
    if (cmd == L"tips") return Tips();
    if (cmd == L"rules") return Rules();
    if (cmd == L"rules-field") return RulesField(ms, second);
    if (cmd == L"rules-click") return RulesClick(ms);
    if (cmd == L"part" && argc > 4) return PartText(ms, second, _wtoi(argv[4]));
    if (cmd == L"syscommand") return SysCommand(static_cast<int>(wcstol(argv[2], nullptr, 0)));
    return 2;
}
