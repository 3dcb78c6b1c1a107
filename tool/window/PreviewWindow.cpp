// The preview window: a strip with two check boxes above the picture; the wheel zooms at the
// pointer, dragging pans, Home or a double click fits the drawing, Space shows the colours
// before the conversion, Escape closes the preview alone.
#include "tool/window/PreviewWindow.h"

#include "tool/window/Dpi.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>

using win::W;

namespace {

// Shows the form's display list in a window of its own, painted through an off-screen canvas and
// copied to the screen. Input and size changes alter view_ or the check boxes and end in Refresh,
// which only marks the picture stale and invalidates the window; the painting itself waits for
// WM_PAINT, where PaintPicture redraws a stale or wrongly sized canvas and otherwise just copies
// it. fitted_ decides whether a new size fits the drawing again or keeps the user's zoom and pan.
// Open must have created the window before the other methods have anything to work on.
const wchar_t kClassName[] = L"T846Preview";
const char16_t kCaption[] = u"プレビュー － t846";
constexpr int kStripHeight = 26;             // at 96 DPI
constexpr int kBaseWidth = 640, kBaseHeight = 480;
constexpr int kLeastWidth = 320, kLeastHeight = 240;   // smaller serves no one
constexpr int kMargin = 12;                  // pixels round the fitted drawing
enum : int { IdBefore = 2001, IdHighlight = 2002 };

RECT R(const Layout::TRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
Layout::TRect L(const RECT& r) { return Layout::TRect{r.left, r.top, r.right, r.bottom}; }


}  // namespace

// The window goes first, since its check boxes still use font_ until they are destroyed.
PreviewWindow::~PreviewWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
    if (font_) DeleteObject(font_);
}

// The check boxes' and the fallback texts' font: the main window's face at this window's DPI.
void PreviewWindow::MakeFont() {
    LOGFONTW lf = face_;
    // A negative height asks GDI for the character height without internal leading, not the cell
    // height.
    lf.lfHeight = -win::ScaleBy(13, dpi_);
    HFONT font = CreateFontIndirectW(&lf);
    if (!font) return;
    win::SetFont(before_.hwnd, font);
    win::SetFont(highlight_.hwnd, font);
    // The old font may go only after both check boxes have been given the new one; when creation
    // fails above, they keep the old one.
    if (font_) DeleteObject(font_);
    font_ = font;
}

void PreviewWindow::Open(HWND owner, HFONT font, const Layout::TRect& gridRight) {
    if (hwnd_) {
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        SetForegroundWindow(hwnd_);
        return;
    }
    if (!win::RegisterOwnClass(kClassName, win::ObjectProc<PreviewWindow>,
                               GetSysColorBrush(COLOR_BTNFACE), CS_DBLCLKS))
        return;
    GetObjectW(font, sizeof face_, &face_);
    // The owner's DPI serves to size the window before it exists; it is read again from the new
    // window, which may stand on a monitor with another DPI.
    dpi_ = win::WindowDpi(owner);
    RECT r;
    const TForm1::TPlace& place = form_.PreviewPlace;
    if (place.known) {
        // A kept place on no monitor moves onto the nearest one, as the main window's does.
        r = win::OnNearestWorkArea(
            RECT{place.left, place.top, place.left + place.width, place.top + place.height});
    } else {                                 // beside the main window, on its monitor
        RECT o;
        GetWindowRect(owner, &o);
        const Layout::TPreviewRoom room{L(o), gridRight, L(win::WorkAreaNearest(o))};
        r = R(Layout::PlacePreview(room, Layout::TSize{Scale(kBaseWidth), Scale(kBaseHeight)},
                                   Layout::TSize{Scale(kLeastWidth), Scale(kLeastHeight)}, Scale(8)));
    }
    hwnd_ = CreateWindowExW(0, kClassName, W(kCaption), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                            r.left, r.top, r.right - r.left, r.bottom - r.top, owner, nullptr,
                            GetModuleHandleW(nullptr), this);
    if (!hwnd_) return;
    dpi_ = win::WindowDpi(hwnd_);
    before_.Create(hwnd_, IdBefore, u"変換前の色 (Space)", RECT{0, 0, 0, 0});
    highlight_.Create(hwnd_, IdHighlight, u"現在のセルのレイヤを強調", RECT{0, 0, 0, 0});
    // Font, control positions and view all depend on dpi_, so they follow its second reading, and
    // the window is shown only when they are ready.
    MakeFont();
    Layout();
    fitted_ = true;
    Fit();
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetFocus(hwnd_);
}

void PreviewWindow::RememberPlace() {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(hwnd_, &wp)) return;
    const RECT& r = wp.rcNormalPosition;     // where it stands when neither minimised nor maximised
    form_.PreviewPlace = {r.left, r.top, r.right - r.left, r.bottom - r.top, true};
}

void PreviewWindow::Close() {
    if (!hwnd_) return;
    // Must come before the window is destroyed, as the placement is read through its handle.
    RememberPlace();
    DestroyWindow(hwnd_);                    // WM_DESTROY forgets the handle
}

void PreviewWindow::Refresh() {
    if (!hwnd_) return;
    dirty_ = true;
    InvalidateRect(hwnd_, nullptr, FALSE);
}

void PreviewWindow::CurrentCellMoved() {
    // Only the highlight depends on the current cell, so with the box unchecked the picture stays
    // valid.
    if (hwnd_ && highlight_.Checked()) Refresh();
}

RECT PreviewWindow::Area() const {
    RECT c;
    GetClientRect(hwnd_, &c);
    // In a client area lower than the strip, top stops at bottom: the height becomes 0, never
    // negative, and PaintPicture leaves early.
    c.top = std::min(static_cast<int>(c.bottom), Scale(kStripHeight));
    return c;
}

void PreviewWindow::Layout() {
    const int h = Scale(18), top = Scale(4);
    SetWindowPos(before_.hwnd, nullptr, Scale(8), top, Scale(170), h, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(highlight_.hwnd, nullptr, Scale(186), top, Scale(220), h, SWP_NOZORDER | SWP_NOACTIVATE);
    dirty_ = true;
}

void PreviewWindow::Fit() {
    const RECT a = Area();
    const TDisplayList* list = form_.PreviewList();
    // Without a list a 2 x 2 box round the origin stands in, so that the view still gets an extent
    // to work from.
    const TPaperBox box = list ? list->extent : TPaperBox{-1, -1, 1, 1};
    view_ = TViewTransform::Fit(box, a.right - a.left, a.bottom - a.top, Scale(kMargin));
    fitted_ = true;
    Refresh();
}

// Zooms by factor, keeping the paper point under (x, y) of the drawing area where it is.
void PreviewWindow::Zoom(double factor, int x, int y) {
    const double paperX = view_.left + x / view_.scale;
    const double paperY = view_.top - y / view_.scale;
    // The offsets below use the clamped scale, so the point holds still at the limits too. With
    // left 0, scale 2 and x 100 the paper point is 50; factor 1.25 gives scale 2.5 and left 50 -
    // 40 = 10, which puts 50 at x 100 again.
    const double scale = std::clamp(view_.scale * factor, 1e-9, 1e9);
    view_.scale = scale;
    view_.left = paperX - x / scale;
    view_.top = paperY + y / scale;
    fitted_ = false;
    Refresh();
}

void PreviewWindow::PaintPicture(HDC dc) {
    const RECT a = Area();
    const int w = a.right - a.left, h = a.bottom - a.top;
    if (w <= 0 || h <= 0) return;
    if (dirty_ || canvas_.Width() != w || canvas_.Height() != h) {
        // A zoomed or panned view is not fitted again on a new size, so its width and height are
        // brought up to date here.
        view_.width = w;
        view_.height = h;
        // On failure dirty_ stays set, so the next WM_PAINT tries again.
        if (!canvas_.Resize(w, h)) return;
        const TDisplayList* list = form_.PreviewList();
        if (list) {
            const int layer = highlight_.Checked() ? form_.CurrentLayer() : -1;
            // The division is in whole numbers: lines grow thicker only at full multiples of the
            // base DPI, and max keeps them at least one pixel wide.
            canvas_.Paint(*list, form_.PreviewPalette(before_.Checked()), view_, layer,
                          std::max(1, dpi_ / win::BaseDpi), win::U(face_.lfFaceName));
        } else {
            canvas_.Resize(w, h);            // white
            PatBlt(canvas_.Dc(), 0, 0, w, h, WHITENESS);
        }
        dirty_ = false;
    }
    BitBlt(dc, a.left, a.top, w, h, canvas_.Dc(), 0, 0, SRCCOPY);
}

LRESULT PreviewWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND:
        // Claims the background as erased: WM_PAINT fills the strip and copies the picture over
        // the rest, so erasing first would only flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd_, &ps);
        RECT strip;
        GetClientRect(hwnd_, &strip);
        strip.bottom = Area().top;
        FillRect(dc, &strip, GetSysColorBrush(COLOR_BTNFACE));
        PaintPicture(dc);
        EndPaint(hwnd_, &ps);
        return 0;
    }
    case WM_SIZE:
        if (fitted_) Fit();
        else Refresh();
        return 0;
    case WM_DPICHANGED: {
        // Set before the window is resized, because the WM_SIZE this can cause already measures
        // with Scale.
        dpi_ = HIWORD(wp);
        const RECT* r = reinterpret_cast<const RECT*>(lp);
        SetWindowPos(hwnd_, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        MakeFont();
        Layout();
        if (fitted_) Fit();
        return 0;
    }
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED && (LOWORD(wp) == IdBefore || LOWORD(wp) == IdHighlight)) {
            Refresh();
            SetFocus(hwnd_);                 // keys stay with the picture
        }
        return 0;
    case WM_KEYDOWN:
        switch (wp) {
        case VK_ESCAPE: Close(); return 0;
        case VK_HOME: Fit(); return 0;
        case VK_SPACE:
            before_.SetChecked(!before_.Checked());
            Refresh();
            return 0;
        }
        break;
    case WM_MOUSEWHEEL: {
        POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        // The wheel message carries screen coordinates, unlike the other mouse messages here; Zoom
        // wants them relative to the picture, hence the strip's height is taken off as well.
        ScreenToClient(hwnd_, &p);
        wheelRest_ += GET_WHEEL_DELTA_WPARAM(wp);
        // Fine wheels send parts of a notch, and the rest is carried over: two turns of 80 make
        // 160, which is one notch of 120 with 40 left. One notch down gives the factor 1 / 1.25
        // and so undoes one notch up.
        const int notches = wheelRest_ / WHEEL_DELTA;
        wheelRest_ -= notches * WHEEL_DELTA;
        if (notches != 0) Zoom(std::pow(1.25, notches), p.x, p.y - Area().top);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(hwnd_);
        dragging_ = true;
        dragFrom_ = POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
        SetCapture(hwnd_);
        return 0;
    case WM_MOUSEMOVE:
        if (dragging_) {
            const POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
            // The paper follows the pointer: at scale 2, a move of 10 pixels to the right lowers
            // left by 5. Paper y grows upwards, hence the other sign for top. Only differences
            // count, so the strip's height does not matter.
            view_.left -= (p.x - dragFrom_.x) / view_.scale;
            view_.top += (p.y - dragFrom_.y) / view_.scale;
            dragFrom_ = p;
            fitted_ = false;
            Refresh();
        }
        return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
        if (dragging_) {
            // Cleared before ReleaseCapture, which itself sends WM_CAPTURECHANGED; that second
            // pass then finds nothing to do. Losing the capture to another window ends the drag in
            // the same way.
            dragging_ = false;
            if (msg == WM_LBUTTONUP) ReleaseCapture();
        }
        return 0;
    case WM_LBUTTONDBLCLK:
        Fit();
        return 0;
    case MsgCountColour:
        return dirty_ ? -1 : canvas_.CountColour(static_cast<COLORREF>(wp));
    case WM_CLOSE:
        Close();
        return 0;
    case WM_DESTROY:
        // Forgotten before the callback, so that IsOpen already answers false inside onClosed.
        hwnd_ = nullptr;
        if (onClosed) onClosed();
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}
