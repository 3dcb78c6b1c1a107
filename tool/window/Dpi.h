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

// The system's message font (a Japanese face on a Japanese system) at dpi; never smaller than
// 12 pixels at 96 DPI, below which Japanese text does not read.
LOGFONTW MessageFont(int dpi);
// The work area of the monitor r lies on most, or of the nearest one; and r moved (shrunk
// first where it is larger) into it: where a window goes when its place lies on no monitor.
RECT WorkAreaNearest(const RECT& r);
RECT OnNearestWorkArea(const RECT& r);
// Whether the user asked for high contrast. The window tests, under a Wine that cannot switch it
// on, take this path with the environment variable T846_TEST_HIGH_CONTRAST=1.
bool HighContrast();

}  // namespace win
