// The per-monitor DPI calls exist from Windows 10 1607 on (and in newer Wine): they are looked up
// in user32 at run time, so that the program still starts where they are missing and falls back
// to the screen's DPI there.
#include "tool/window/Dpi.h"

#include "tool/layout/WindowLayout.h"

namespace win {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);
using GetDpiForSystemFn = UINT(WINAPI*)();
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
using ParametersForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// The result is null where user32 does not export the name, so callers test it before calling. The
// module handle is only borrowed: no reference is taken, so none is freed.
template <typename Fn>
Fn User32(const char* name) {
    HMODULE user32 = GetModuleHandleW(L"user32.dll");
    return user32 ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(user32, name)))
                  : nullptr;
}

int ScreenDpi() {
    HDC dc = GetDC(nullptr);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : BaseDpi;
    if (dc) ReleaseDC(nullptr, dc);
    return dpi > 0 ? dpi : BaseDpi;
}

}  // namespace

// The lookup runs once and its result, null included, is kept for later calls. A missing function,
// a null hwnd or a returned 0 all fall through to SystemDpi, then ScreenDpi, then BaseDpi, so
// callers may divide by the result.
int WindowDpi(HWND hwnd) {
    static const auto forWindow = User32<GetDpiForWindowFn>("GetDpiForWindow");
    const UINT dpi = forWindow && hwnd ? forWindow(hwnd) : 0;
    return dpi > 0 ? static_cast<int>(dpi) : SystemDpi();
}

int SystemDpi() {
    static const auto forSystem = User32<GetDpiForSystemFn>("GetDpiForSystem");
    const UINT dpi = forSystem ? forSystem() : 0;
    return dpi > 0 ? static_cast<int>(dpi) : ScreenDpi();
}

RECT WindowRectForClient(int width, int height, DWORD style, DWORD exStyle, int dpi) {
    static const auto adjust = User32<AdjustForDpiFn>("AdjustWindowRectExForDpi");
    RECT r{0, 0, width, height};
    // The fallback knows nothing of dpi and gives the frame at the system's metrics. Either way
    // left and top usually come out negative, so the window's size is right - left by bottom -
    // top.
    if (!adjust || !adjust(&r, style, FALSE, exStyle, static_cast<UINT>(dpi)))
        AdjustWindowRectEx(&r, style, FALSE, exStyle);
    return r;
}

LOGFONTW MessageFont(int dpi) {
    static const auto forDpi = User32<ParametersForDpiFn>("SystemParametersInfoForDpi");
    NONCLIENTMETRICSW m{};
    m.cbSize = sizeof m;
    LOGFONTW lf{};
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0, static_cast<UINT>(dpi))) {
        lf = m.lfMessageFont;
    } else if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof m, &m, 0)) {
        lf = m.lfMessageFont;                // at the system's DPI
        // With the system at 96 and dpi 144, a height of -12 becomes -18; the sign, which marks a
        // character height, survives.
        lf.lfHeight = MulDiv(lf.lfHeight, dpi, SystemDpi());
    } else {
        lstrcpynW(lf.lfFaceName, L"MS Shell Dlg", LF_FACESIZE);
    }
    const int least = ScaleBy(12, dpi);
    // At 144 DPI least is 18: -15 becomes -18, while -20 stays. The zero height left by the
    // face-name fallback above is caught here too.
    if (lf.lfHeight > -least && lf.lfHeight < least) lf.lfHeight = -least;
    lf.lfQuality = DEFAULT_QUALITY;
    return lf;
}

RECT WorkAreaNearest(const RECT& r) {
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    if (!GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi)) return r;
    return mi.rcWork;
}

RECT OnNearestWorkArea(const RECT& r) {
    const RECT w = WorkAreaNearest(r);
    const Layout::TRect c = Layout::ClampInto(Layout::TRect{r.left, r.top, r.right, r.bottom},
                                              Layout::TRect{w.left, w.top, w.right, w.bottom});
    return RECT{c.left, c.top, c.right, c.bottom};
}

bool HighContrast() {
    HIGHCONTRASTW hc{};
    hc.cbSize = sizeof hc;
    if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0) && (hc.dwFlags & HCF_HIGHCONTRASTON))
        return true;
    wchar_t test[4] = {};
    // The count returned excludes the terminating zero, so exactly "1" passes; unset gives 0 and
    // "10" gives 2.
    return GetEnvironmentVariableW(L"T846_TEST_HIGH_CONTRAST", test, 4) == 1 && test[0] == L'1';
}

}  // namespace win
