// The preview window: the selection as the host will draw it, in the colours the shown table
// gives, following every edit. Owned by the main window; it never writes a file.
#pragma once

#include <windows.h>

#include <functional>

#include "tool/Unit1.h"
#include "tool/layout/WindowLayout.h"
#include "tool/window/Controls.h"
#include "tool/window/Dpi.h"
#include "tool/window/PreviewPainter.h"

class PreviewWindow {
public:
    explicit PreviewWindow(TForm1& form) : form_(form) {}
    ~PreviewWindow();
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    // Shows it, or brings it to the front. gridRight: the part of the owner right of its grid
    // and above its buttons, which the preview may cover where it fits beside on neither side.
    void Open(HWND owner, HFONT font, const Layout::TRect& gridRight);
    void Close();                            // the place goes to the form for the settings file
    bool IsOpen() const { return hwnd_ != nullptr; }
    HWND Handle() const { return hwnd_; }
    // The table, the options or the current cell changed: paint again.
    void Refresh();
    void CurrentCellMoved();

    // Called when the preview has gone, however it was closed.
    std::function<void()> onClosed;

    // Private message for the window tests: how many pixels of the picture have the colour
    // wParam (a COLORREF); -1 while the picture is not painted.
    static constexpr UINT MsgCountColour = WM_APP + 2;

private:
    friend LRESULT CALLBACK win::ObjectProc<PreviewWindow>(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    void Layout();
    void Fit();
    void Zoom(double factor, int x, int y);
    RECT Area() const;                       // the drawing area in client coordinates
    void PaintPicture(HDC dc);
    int Scale(int v) const { return win::ScaleBy(v, dpi_); }
    void MakeFont();
    void RememberPlace();

    TForm1& form_;
    HWND hwnd_ = nullptr;
    LOGFONTW face_{};                        // the main window's font, as it was handed over
    HFONT font_ = nullptr;                   // that face at this window's DPI
    win::CheckBox before_, highlight_;
    win::TPreviewCanvas canvas_;
    TViewTransform view_;
    bool fitted_ = true;                     // the view follows the window's size
    bool dirty_ = true;                      // the picture must be painted again
    bool dragging_ = false;
    POINT dragFrom_{};
    int wheelRest_ = 0;
    int dpi_ = 96;
};
