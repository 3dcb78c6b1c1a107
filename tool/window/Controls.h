// Thin wrappers over the Win32 controls of the main window: an HWND and the messages this
// program sends, one line each. The only cast between char16_t and wchar_t lives here.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <string>

using UnicodeString = std::u16string;

namespace win {

inline const wchar_t* W(const UnicodeString& s) {        // UTF-16 either way
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

inline UnicodeString U(const wchar_t* s) {
    return UnicodeString(reinterpret_cast<const char16_t*>(s));
}

inline UnicodeString WindowText(HWND hwnd) {
    int n = GetWindowTextLengthW(hwnd);
    UnicodeString s(static_cast<size_t>(n) + 1, u'\0');
    n = GetWindowTextW(hwnd, reinterpret_cast<wchar_t*>(s.data()), n + 1);
    s.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return s;
}

inline HWND CreateChild(HWND parent, const wchar_t* cls, const UnicodeString& text,
                        DWORD style, RECT r, int id = 0, DWORD exStyle = 0) {
    return CreateWindowExW(exStyle, cls, W(text), WS_CHILD | WS_VISIBLE | style,
                           r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                           GetModuleHandleW(nullptr), nullptr);
}

// The window procedure of a window that is one C++ object: `this` comes with WM_NCCREATE (the
// creation parameter) and is kept with the window; every message then goes to the object's
// Handle. T grants it access (friend) to its hwnd_ and Handle. An exception must not unwind
// through the system's code: the message gets the default handling instead (the only one the
// logic can raise is running out of memory).
template <typename T>
LRESULT CALLBACK ObjectProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);

// A window class of the program's own (its icon, the arrow cursor), registered the first time
// it is asked for; false when it cannot be.
inline bool RegisterOwnClass(const wchar_t* name, WNDPROC proc, HBRUSH background, UINT style = 0) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return true;
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hIcon = LoadIconW(wc.hInstance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0;
}

template <typename T>
LRESULT CALLBACK ObjectProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    T* self;
    if (msg == WM_NCCREATE) {
        self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        self->hwnd_ = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    } else {
        self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    }
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    try {
        return self->Handle(msg, wp, lp);
    } catch (...) {
        return DefWindowProcW(hwnd, msg, wp, lp);
    }
}

// left, top, width, height -> RECT
inline RECT Box(int left, int top, int width, int height) {
    return RECT{left, top, left + width, top + height};
}

inline void SetFont(HWND hwnd, HFONT font) {
    SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

struct Button {
    HWND hwnd = nullptr;

    void Create(HWND parent, int id, const UnicodeString& caption, RECT r, bool isDefault) {
        hwnd = CreateChild(parent, WC_BUTTONW, caption,
                           WS_TABSTOP | BS_NOTIFY | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                           r, id);
    }
    void SetDefault(bool on) const {
        SendMessageW(hwnd, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
    }
};

struct CheckBox {
    HWND hwnd = nullptr;

    void Create(HWND parent, int id, const UnicodeString& caption, RECT r) {
        hwnd = CreateChild(parent, WC_BUTTONW, caption, BS_AUTOCHECKBOX | WS_TABSTOP, r, id);
    }
    bool Checked() const {
        return SendMessageW(hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED;
    }
    void SetChecked(bool on) const {
        SendMessageW(hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
    }
};

struct Edit {
    HWND hwnd = nullptr;

    void Create(HWND parent, int id, RECT r) {
        hwnd = CreateChild(parent, WC_EDITW, u"", ES_AUTOHSCROLL | WS_TABSTOP, r, id,
                           WS_EX_CLIENTEDGE);
    }
    UnicodeString Text() const { return WindowText(hwnd); }
    void SetText(const UnicodeString& s) const { SetWindowTextW(hwnd, W(s)); }
};

// Read-only multi-line text, a vertical scroll bar where asked, no word wrap; not a Tab stop.
struct Memo {
    HWND hwnd = nullptr;

    void Create(HWND parent, int id, const UnicodeString& text, RECT r, bool scrollBar = true) {
        hwnd = CreateChild(parent, WC_EDITW, text,
                           ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL |
                               (scrollBar ? WS_VSCROLL : 0),
                           r, id, WS_EX_CLIENTEDGE);
    }
};

struct Label {
    HWND hwnd = nullptr;
    bool autoSize = false;                               // grows or shrinks to its text

    void Create(HWND parent, int id, const UnicodeString& text, RECT r, DWORD align = SS_LEFT) {
        hwnd = CreateChild(parent, WC_STATICW, text, align | SS_NOPREFIX, r, id);
    }
    void SetText(const UnicodeString& s) const {
        SetWindowTextW(hwnd, W(s));
        if (autoSize) FitToText();
    }
    void SetTextNow(const UnicodeString& s) const {      // for the busy close sequence
        SetText(s);
        UpdateWindow(hwnd);
    }
    void FitToText() const {
        HDC dc = GetDC(hwnd);
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(hwnd, WM_GETFONT, 0, 0)));
        UnicodeString s = WindowText(hwnd);
        RECT r{0, 0, 0, 0};
        DrawTextW(dc, W(s), -1, &r, DT_CALCRECT | DT_NOPREFIX | DT_LEFT);
        SelectObject(dc, old);
        ReleaseDC(hwnd, dc);
        SetWindowPos(hwnd, nullptr, 0, 0, r.right, r.bottom,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
};

struct TabControl {
    HWND hwnd = nullptr;

    void Create(HWND parent, int id, RECT r) {
        hwnd = CreateChild(parent, WC_TABCONTROLW, u"",
                           WS_TABSTOP | WS_CLIPSIBLINGS | TCS_FIXEDWIDTH | TCS_FOCUSONBUTTONDOWN |
                               TCS_OWNERDRAWFIXED,
                           r, id);
    }
    void Add(const UnicodeString& caption) const {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(W(caption));
        int n = static_cast<int>(SendMessageW(hwnd, TCM_GETITEMCOUNT, 0, 0));
        SendMessageW(hwnd, TCM_INSERTITEMW, n, reinterpret_cast<LPARAM>(&item));
    }
    void SetItemSize(int width, int height) const {         // every tab (TCS_FIXEDWIDTH)
        SendMessageW(hwnd, TCM_SETITEMSIZE, 0, MAKELPARAM(width, height));
    }
    int Selected() const {
        return static_cast<int>(SendMessageW(hwnd, TCM_GETCURSEL, 0, 0));
    }
    // TCM_SETCURSEL sends neither TCN_SELCHANGING nor TCN_SELCHANGE.
    void SelectQuietly(int index) const {
        SendMessageW(hwnd, TCM_SETCURSEL, index, 0);
    }
};

// WM_PAINT without flicker: paint(dc, client) draws into a bitmap of the client area, which then
// goes to the screen in one piece. (The preview paints from a canvas it keeps: PreviewPainter.)
template <typename TPaint>
void PaintBuffered(HWND hwnd, TPaint&& paint) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT c;
    GetClientRect(hwnd, &c);
    HDC mem = CreateCompatibleDC(dc);
    HBITMAP bmp = CreateCompatibleBitmap(dc, c.right, c.bottom);
    HGDIOBJ oldBmp = SelectObject(mem, bmp);
    paint(mem, c);
    BitBlt(dc, 0, 0, c.right, c.bottom, mem, 0, 0, SRCCOPY);
    SelectObject(mem, oldBmp);
    DeleteObject(bmp);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
}

}  // namespace win
