// The clipboard is shared by every program: another one may have it open for a moment, so
// opening it is tried a few times before giving up.
#include "tool/window/Clipboard.h"

#include <cstring>

namespace win {

namespace {

bool Open(HWND owner) {
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

}  // namespace

std::optional<UnicodeString> ClipboardText(HWND owner) {
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !Open(owner)) return std::nullopt;
    std::optional<UnicodeString> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* p = static_cast<const char16_t*>(GlobalLock(data))) {
            // The text ends at its terminating zero, but never beyond the memory it lies in.
            const size_t room = GlobalSize(data) / sizeof(char16_t);
            size_t n = 0;
            while (n < room && p[n] != u'\0') ++n;
            text = UnicodeString(p, n);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

bool SetClipboardText(HWND owner, const UnicodeString& text) {
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!data) return false;
    void* p = GlobalLock(data);
    if (!p) {
        GlobalFree(data);
        return false;
    }
    std::memcpy(p, text.c_str(), bytes);
    GlobalUnlock(data);
    if (!Open(owner)) {
        GlobalFree(data);
        return false;
    }
    const bool done = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
    if (!done) GlobalFree(data);             // once set, the memory belongs to the clipboard
    return done;
}

bool ClipboardHasText() { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }

}  // namespace win
