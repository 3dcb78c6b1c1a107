// Text on the Windows clipboard (CF_UNICODETEXT), which spreadsheets and editors exchange.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

using UnicodeString = std::u16string;

namespace win {

// The clipboard's text, or nothing when it holds none or cannot be opened.
std::optional<UnicodeString> ClipboardText(HWND owner);
// Puts text on the clipboard in place of what it held; false when that failed.
bool SetClipboardText(HWND owner, const UnicodeString& text);
// Whether the clipboard holds text (for greying the paste entry).
bool ClipboardHasText();

}  // namespace win
