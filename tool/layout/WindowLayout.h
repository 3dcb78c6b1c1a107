// The main window's geometry as plain arithmetic: where each control goes for a client size, the
// size at which the whole table shows (the fitting size), a grid cell's inner boxes, and where a
// window goes on a monitor. The Win32 binding measures fonts and asks the screen, then applies
// what these functions return; nothing here needs a window.
#pragma once

namespace Layout {

struct TRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(const TRect& r) const {
        return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
    }
    bool Intersects(const TRect& r) const {
        return r.left < right && left < r.right && r.top < bottom && top < r.bottom;
    }
    bool operator==(const TRect&) const = default;
};

struct TSize {
    int width = 0, height = 0;
    bool operator==(const TSize&) const = default;
};

inline TRect Box(int left, int top, int width, int height) {
    return TRect{left, top, left + width, top + height};
}

// v pixels at 96 DPI at another DPI, rounded to the nearest pixel (as MulDiv rounds).
int Scale(int v, int dpi);

// The base client size at 96 DPI: the smallest the window can be made.
inline constexpr int BaseWidth = 677, BaseHeight = 439;

// Everything of the main window that has a place. The button order: OK, Cancel, preview,
// help, Clear, import.
enum TButton { ButtonOK, ButtonCancel, ButtonPreview, ButtonHelp, ButtonClear, ButtonImport, ButtonCount };

struct TForm1Layout {
    TRect panel1, panel2;            // the raised areas above and along the bottom
    TRect tab;                       // the tab control, which the comment and grid lie on
    TRect label1, edit1;             // "コメント" and the comment box
    TRect labelL1, labelL2;          // the grid's captions: only their top-left corner counts
    TRect grid;                      // as large as the room, never larger than the whole grid
    TRect gridRoom;                  // the room the grid may take
    TRect cellInfo;                  // the line about the focused cell, below the tab control
    TRect memo;                      // the instructions, along the right edge
    TRect checks[5];                 // the options, stacked under the memo
    TRect status;                    // the status line, one rectangle above the button bar
    TRect buttons[ButtonCount];
};

// What the grid takes to show all of itself (headers, 16 x 16 cells, lines and its border), and
// the scroll bars' thickness, both in pixels at the window's DPI.
struct TGridNeed {
    TSize full;
    int scrollBar = 0;
};

// The controls' places for a client area of client pixels at dpi. Buttons and memo keep their
// distance to the edges they belong to; the tab control and the grid take what is left.
TForm1Layout LayOutForm1(TSize client, const TGridNeed& grid, int dpi);

// The smallest client size (at least the base size) at which the grid shows whole, without
// scroll bars: the fitting size.
TSize FittingClientSize(const TGridNeed& grid, int dpi);

// The base size at dpi.
TSize BaseClientSize(int dpi);

// --- Grid cells ---

// Measured in the grid's fonts at its DPI: the widest value (0-356), the widest count the
// corner shows ("8.8k" ...), the text heights, and the width of four full-width characters
// and of a header digit with its gap.
struct TCellText {
    int valueWidth = 0, valueHeight = 0;
    int countWidth = 0, countHeight = 0;
    int nameWidth = 0;               // four full-width characters
    int digitWidth = 0;
};

// The grid's metrics at a DPI: body columns and rows, the header column and row.
struct TCellMetrics {
    int pad = 0;                     // inner margin: clear of the border and the focus frame
    int frame = 0;                   // the focus frame's thickness
    int swatch = 0;                  // the swatch's height
    int gap = 0;
    int leftColumn = 0;              // a body cell's column of the count and the swatch
    int colWidth = 0, rowHeight = 0;
    int headerWidth = 0, headerHeight = 0;
};

TCellMetrics CellMetrics(const TCellText& text, int dpi);

// A body cell's inner boxes: at the left the count above the swatch, the value beside them;
// none overlaps another, and all keep pad from the cell's edges.
struct TBodyBoxes { TRect swatch, value, count; };
TBodyBoxes BodyBoxes(const TRect& cell, const TCellMetrics& m, const TCellText& text);

// A header's boxes: the digit and the name (the row header: side by side; the column header:
// the digit above the name).
struct THeaderBoxes { TRect digit, name; };
THeaderBoxes HeaderBoxes(const TRect& cell, bool rowHeader, const TCellMetrics& m,
                         const TCellText& text);

// The whole grid at these metrics, border included (edge: the client edge's thickness).
TSize GridFullSize(const TCellMetrics& m, int edge);

// --- Windows on monitors ---

// A window rectangle moved into a work area, shrunk first where it is larger.
TRect ClampInto(const TRect& window, const TRect& work);

// Where the preview opens: right of the main window where it fits in the work area, else left
// of it, else over the main window's side right of the grid (covering neither the grid nor the
// buttons), shrunk to that room; want is its size, least the smallest that still serves.
struct TPreviewRoom {
    TRect main;                      // the main window
    TRect gridRight;                 // the part of it right of the grid and above the buttons
    TRect work;                      // the work area of the main window's monitor
};
TRect PlacePreview(const TPreviewRoom& room, TSize want, TSize least, int gap);

}  // namespace Layout
