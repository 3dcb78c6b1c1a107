// A small editable text grid, the one control Win32 lacks: 17 x 17 painted cells with a fixed
// header row and column, scroll bars, a range selection and one in-place edit box for the body
// cells. Headers show layer group and layer names; body cells a swatch of their colour and how
// many selected entities lie on their layer.
#pragma once

#include <windows.h>

#include <array>
#include <functional>
#include <string>

#include "tool/Form1View.h"
#include "tool/layout/WindowLayout.h"
#include "tool/window/Controls.h"

namespace win {

class CellGrid {
public:
    static constexpr int Cols = 17;
    static constexpr int Rows = 17;
    static constexpr int Line = 1;           // grid line right of and below every cell
    // Private messages for the window tests; each sets the grid's window text, read back with
    // WM_GETTEXT, which crosses processes.
    // wParam col, lParam row: what that cell shows.
    static constexpr UINT MsgCellCaption = WM_APP + 1;
    // wParam col | row << 8 (| 0x10000: scrolled into view first), lParam the part: 0 the cell,
    // 1 the value or the header's name, 2 the count or the header's digit, 3 the swatch:
    // "left top right bottom|text" in the grid's client coordinates, the text drawn there. A
    // cell whose colour a rule gives: part 1 "規則 <colour>", part 3 the colour's number.
    static constexpr UINT MsgCellPart = WM_APP + 3;
    // "leftCol topRow visibleCols visibleRows": the body cells in view, all of them whole.
    static constexpr UINT MsgView = WM_APP + 4;

    bool Create(HWND parent, int id, RECT r, HFONT font);
    ~CellGrid();
    HWND Handle() const { return hwnd_; }

    // The font of the cells and the DPI the metrics scale to (96 = the base size); the grid
    // keeps using font, which the caller owns, and makes its own smaller one for the counts.
    // Column widths and row heights follow from the text they must hold in that font.
    void SetDpi(int dpi, HFONT font);
    // System colours for everything but the swatches (high contrast), else the grid's own.
    void SetHighContrast(bool on);
    // What the grid takes to show whole, border included, and the scroll bars' thickness.
    Layout::TGridNeed Need() const;

    UnicodeString Cell(int col, int row) const;
    void SetCell(int col, int row, const UnicodeString& s);
    void SetInfo(const TLayerInfo& info);
    // The colours name rules give the cells that hold 0 (0: no rule decides), drawn as the
    // cell's swatch with the number in italics and a small mark in the corner.
    void SetRuleColours(const std::array<int, 256>& colours);

    // The selected range; its anchor is the current cell, the one typing goes to.
    TGridSelection Selection() const { return sel_; }
    void SetSelection(const TGridSelection& s);

    // A typed value was committed (Enter, another cell, the focus elsewhere); the owner decides
    // what the cell then shows.
    std::function<void(int col, int row, const UnicodeString& text)> onEdited;
    // A key of a grid command (copy, paste, undo, ...); text: the typed text for Fill.
    std::function<void(TGridCommand command, const UnicodeString& text)> onCommand;
    // The context menu is asked for at a point on the screen (mouse or keyboard).
    std::function<void(POINT screen)> onContextMenu;
    // The cell to tell about changes (the hovered cell, else the current one).
    std::function<void(int col, int row)> onCellInfo;

    bool Editing() const { return editing_; }
    bool OwnsFocus() const;                  // the grid or its edit box has the focus
    void EndEdit(bool keep);                 // keep: commit the typed text; else drop it

    // A body cell scrolled into view, and its rectangle in client coordinates.
    RECT ShowCell(int col, int row);

    // Where the first visible body cell lies, for scripted tests and hit tests.
    int TopRow() const { return topRow_; }
    int LeftCol() const { return leftCol_; }

private:
    enum class TDrag { None, Cells, Rows, Cols };

    friend LRESULT CALLBACK ObjectProc<CellGrid>(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp,
                                     UINT_PTR id, DWORD_PTR self);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleEditKey(HWND edit, UINT msg, WPARAM wp, LPARAM lp);
    bool OnKey(WPARAM key);                  // true when the key was used
    void OnButtonDown(int x, int y, bool right, bool extend);
    void OnDrag(int x, int y);
    void ContextMenuAt(LPARAM lp);

    int ColPitch() const { return m_.colWidth + Line; }
    int RowPitch() const { return m_.rowHeight + Line; }
    int HeadPitchX() const { return m_.headerWidth + Line; }
    int HeadPitchY() const { return m_.headerHeight + Line; }
    void Measure();                          // text_ and m_ from the fonts
    UnicodeString PartText(int col, int row, int part) const;

    void Paint(HDC dc, const RECT& client);
    void PaintCell(HDC dc, int col, int row, RECT r);
    void PaintBody(HDC dc, int col, int row, const RECT& r);
    UnicodeString Caption(int col, int row) const;   // what the cell shows, as text
    UnicodeString HeaderName(int col, int row) const;
    void Hover(int col, int row);
    void TellCell();
    RECT CellRect(int col, int row) const;   // client coordinates; empty when not visible
    bool HitTest(int x, int y, int& col, int& row) const;
    int VisibleCols() const;                 // body columns that fit whole
    int VisibleRows() const;
    void ScrollTo(int leftCol, int topRow);
    void UpdateScrollBars();
    void OnScroll(int bar, int code);
    void Select(const TGridSelection& s);    // the new range, its moving corner made visible
    void ScrollInto(int col, int row);       // scrolls as little as shows the cell whole
    void BeginEdit(const UnicodeString& text);

    HWND hwnd_ = nullptr;
    HWND edit_ = nullptr;
    HWND tip_ = nullptr;
    HFONT font_ = nullptr;
    HFONT smallFont_ = nullptr;              // the counts in the cells' corners
    HFONT italicFont_ = nullptr;             // the colours rules give
    std::array<int, 256> ruleColour_{};
    int dpi_ = 96;
    Layout::TCellText text_;                 // the texts' extents in the fonts
    Layout::TCellMetrics m_;                 // cell sizes that hold them
    bool highContrast_ = false;
    bool updatingBars_ = false;
    std::array<std::array<UnicodeString, Cols>, Rows> cells_{};   // [row][col]
    TLayerInfo info_;
    int hoverCol_ = -1, hoverRow_ = -1;
    UnicodeString tipText_;
    TGridSelection sel_;
    int leftCol_ = 1, topRow_ = 1;
    bool editing_ = false;
    TDrag drag_ = TDrag::None;
    int wheelRest_ = 0;
};

}  // namespace win
