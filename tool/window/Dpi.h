// The pixel density a window is shown at, and scaling the window's 96-DPI layout to it.
#pragma once

#include <windows.h>

namespace win {

inline constexpr int BaseDpi = 96;

// The DPI of the monitor the window lies on (Windows 10 1607 and later), else the screen's.
int WindowDpi(HWND hwnd);
// The DPI of the primary screen, for a window not yet created.
int SystemDpi();
// A window rectangle for the client size at dpi (frame, caption and borders at that DPI).
RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, int dpi);

inline int ScaleBy(int v, int dpi) { return MulDiv(v, dpi, BaseDpi); }

}  // namespace win
