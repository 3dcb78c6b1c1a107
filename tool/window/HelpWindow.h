// The help window F1 opens: the keys, what each button does and the version, as read-only text
// the user can scroll and copy. Owned by the main window; Escape or the close box closes it.
#pragma once

#include <windows.h>

#include "tool/window/Controls.h"

class HelpWindow {
public:
    ~HelpWindow();
    void Open(HWND owner, HFONT font, int dpi);   // shows it, or brings it to the front
    void Close();
    HWND Handle() const { return hwnd_; }

private:
    friend LRESULT CALLBACK win::ObjectProc<HelpWindow>(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);

    HWND hwnd_ = nullptr;
    HWND text_ = nullptr;
};

// The palette: colours 1-9 and 101-116 as swatches with their numbers, under the point at
// (screen coordinates). Runs until a colour is picked (a click, or the arrows and Enter) or the
// palette is left (Escape, a click elsewhere); returns the colour, 0 when none was picked.
int ChoosePaletteColour(HWND owner, POINT at, HFONT font, int dpi, bool highContrast);
