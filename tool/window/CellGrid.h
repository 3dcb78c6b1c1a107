// A small editable text grid, the one control Win32 lacks: 17 x 17 painted cells with a fixed
// header row and column, scroll bars, and one in-place edit box for the body cells.
#pragma once

#include <windows.h>

#include <array>
#include <string>

using UnicodeString = std::u16string;

namespace win {

class CellGrid {
public:
    static constexpr int Cols = 17;
    static constexpr int Rows = 17;
    static constexpr int ColWidth = 36;      // every column, the header column included
    static constexpr int RowHeight = 20;
    static constexpr int Line = 1;           // grid line right of and below every cell

    bool Create(HWND parent, int id, RECT r, HFONT font);
    HWND Handle() const { return hwnd_; }

    UnicodeString Cell(int col, int row) const;
    void SetCell(int col, int row, const UnicodeString& s);

    bool Editing() const { return editing_; }
    bool OwnsFocus() const;                  // the grid or its edit box has the focus
    void EndEdit(bool keep);                 // keep: store the typed text; else undo the edit

    // Where the first visible body cell lies, for scripted tests and hit tests.
    int TopRow() const { return topRow_; }
    int LeftCol() const { return leftCol_; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp,
                                     UINT_PTR id, DWORD_PTR self);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    LRESULT HandleEditKey(HWND edit, UINT msg, WPARAM wp, LPARAM lp);

    void Paint(HDC dc, const RECT& client);
    void PaintCell(HDC dc, int col, int row, RECT r);
    RECT CellRect(int col, int row) const;   // client coordinates; empty when not visible
    bool HitTest(int x, int y, int& col, int& row) const;
    int VisibleCols() const;                 // body columns that fit whole
    int VisibleRows() const;
    void ScrollTo(int leftCol, int topRow);
    void UpdateScrollBars();
    void OnScroll(int bar, int code);
    void MoveTo(int col, int row);           // make (col, row) current and visible
    void BeginEdit(const UnicodeString& text);
    void InvalidateCell(int col, int row);

    HWND hwnd_ = nullptr;
    HWND edit_ = nullptr;
    HFONT font_ = nullptr;
    std::array<std::array<UnicodeString, Cols>, Rows> cells_{};   // [row][col]
    int curCol_ = 1, curRow_ = 1;
    int leftCol_ = 1, topRow_ = 1;
    bool editing_ = false;
    int wheelRest_ = 0;
};

}  // namespace win
