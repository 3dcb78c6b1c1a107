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
//                         measured in the font the window names (Tahoma, the Clear and import
//                         buttons ＭＳ ゴシック; 13 px at 96 DPI, scaled to DPI), against the
//                         control's client area; prints clipped=... for each that does not fit
//   probe dpi DPI         tells the window it moved to a monitor of DPI (WM_DPICHANGED with the
//                         suggested rectangle written into the tool's memory); waits until the
//                         client size has changed and prints it
//   probe hold FILE SHARE keeps FILE open (SHARE: "none" or "read") until it is killed
#include <windows.h>
#include <commctrl.h>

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

// The extent of text drawn with flags in the font face at height px.
SIZE Measure(const std::wstring& text, const wchar_t* face, BYTE charset, int height, UINT flags) {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = charset;
    lstrcpynW(lf.lfFaceName, face, LF_FACESIZE);
    HFONT font = CreateFontIndirectW(&lf);
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, flags | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    DeleteObject(font);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Whether each control's text fits inside it at dpi.
int Fit(int dpi) {
    HWND w = Main();
    if (!w) return 1;
    const int height = MulDiv(13, dpi, 96);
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
        const int id = GetDlgCtrlID(h);
        const bool gothic = id == 1003 || id == 1004;
        const wchar_t* face = gothic ? L"ＭＳ ゴシック" : L"Tahoma";
        const BYTE charset = gothic ? SHIFTJIS_CHARSET : DEFAULT_CHARSET;
        const LONG style = GetWindowLongW(h, GWL_STYLE);
        RECT room;
        GetClientRect(h, &room);
        if (_wcsicmp(cls.c_str(), L"Static") == 0) {
            if (text.empty()) continue;
            report(h, text, Measure(text, face, charset, height, DT_NOPREFIX), room);
        } else if (_wcsicmp(cls.c_str(), L"Button") == 0) {
            const bool check = (style & BS_TYPEMASK) == BS_AUTOCHECKBOX;
            SIZE need = Measure(text, face, charset, height, DT_SINGLELINE);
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
                SIZE need = Measure(line, face, charset, height, DT_SINGLELINE | DT_NOPREFIX);
                need.cx += MulDiv(4, dpi, 96);
                RECT lineRoom{0, 0, room.right, room.bottom};
                report(h, line, need, lineRoom);
                start = end + 2;
            }
        }
    }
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

}  // namespace

int wmain(int argc, wchar_t** argv) {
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
    return 2;
}
