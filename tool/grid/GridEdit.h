// Spreadsheet editing of the 16 x 16 grid, without a window: the range selection, the text a
// range exchanges with the clipboard, pasting, the values a committed cell shows, the undo
// history of a table, and the keys and menu entries that lead to these commands.
#pragma once

#include <optional>
#include <vector>

#include "helpers/MyFunc.h"
#include "tool/rules/NameRules.h"

// Grid coordinates are the view's: body columns (layers) and rows (layer groups) 1-16, the
// header row and column 0.
inline constexpr int GridFirst = 1;
inline constexpr int GridLast = 16;

// A rectangle of body cells. The anchor is where the range began and where typing goes (the
// active cell); the end is the corner that Shift+arrows, Shift+click and dragging move.
struct TGridSelection {
    int anchorCol = GridFirst, anchorRow = GridFirst;
    int endCol = GridFirst, endRow = GridFirst;

    int Left() const { return anchorCol < endCol ? anchorCol : endCol; }
    int Right() const { return anchorCol < endCol ? endCol : anchorCol; }
    int Top() const { return anchorRow < endRow ? anchorRow : endRow; }
    int Bottom() const { return anchorRow < endRow ? endRow : anchorRow; }
    int Cols() const { return Right() - Left() + 1; }
    int Rows() const { return Bottom() - Top() + 1; }
    bool Contains(int col, int row) const {
        return col >= Left() && col <= Right() && row >= Top() && row <= Bottom();
    }
    bool operator==(const TGridSelection&) const = default;
};

// Selections the mouse and the keyboard make; coordinates outside the body are clamped to it.
TGridSelection SelectCell(int col, int row);                 // click, arrow key
TGridSelection SelectRow(int row);                           // click on a row header
TGridSelection SelectColumn(int col);                        // click on a column header
TGridSelection SelectAllCells();                             // the corner cell, Ctrl+A
// A click at (col, row), headers included: a header (column or row 0) selects its row or
// column, the corner everything; with extend (Shift, or dragging) the range grows from its
// anchor to there. A drag beyond the grid's edge passes the cell under the mouse, outside the
// body: it is clamped to the body.
TGridSelection ClickAt(const TGridSelection& s, int col, int row, bool extend);
// The selection with every corner moved into the body.
TGridSelection ClampSelection(const TGridSelection& s);
// Arrow keys: the active cell moves and the range collapses onto it; with extend (Shift) the
// end moves and the anchor stays.
TGridSelection MoveBy(const TGridSelection& s, int dCol, int dRow, bool extend);

// Cell texts row by row; rows may differ in length.
using TCellBlock = std::vector<std::vector<UnicodeString>>;

// Tab-separated cells, every line ended by CR LF: what spreadsheets and text editors exchange.
UnicodeString BlockToText(const TCellBlock& block);
// Clipboard text to cells: lines end at CR LF, LF or CR, and a line end at the very end adds no
// row; tabs separate the cells. A cell in double quotes (how a spreadsheet carries a tab or a
// line break inside a cell) loses them, a doubled quote inside standing for one.
TCellBlock TextToBlock(const UnicodeString& text);
// The widest row of a block.
int BlockCols(const TCellBlock& block);

// A body cell as the shown table holds it: the value the table stores (the colour-value rule
// applied once, where the value came in: typing, a paste, a file) and the text the grid shows
// for it (the value; empty for an emptied cell; an imported text as the file wrote it).
struct TGridCell {
    int value = 0;
    UnicodeString shown;

    bool operator==(const TGridCell&) const = default;
};

// What a typed or pasted text enters as: shown as the value it will be stored as, so "50" shows
// "0" and "$65" shows "101". An empty text stays empty; it is stored as 0.
TGridCell CellOfText(const UnicodeString& typed);
// A value of a table: shown as its number.
TGridCell CellOfValue(int value);
// A text a .jwf file gives: its value, shown as the file wrote it until it is edited.
TGridCell CellAsWritten(const UnicodeString& text);

// Whether the colour-value rule changes what typed says: text that is no number ("abc", "7 ",
// a header of a pasted block) or a number that is no colour ("50", "357", "-1"); each is stored
// as 0. An empty cell and a zero however written ("00", "$0") are not changed.
bool RuleChangesCell(const UnicodeString& typed);

// Where a paste lands and what each cell receives. A block that fits the selection a whole
// number of times over (a single value into a range, one row into several) repeats across
// it; any other block lands with its top-left cell on the selection's top-left cell and is
// cut off at the grid's edge. Cells a short row lacks are emptied. Texts enter as CellOfText.
struct TPastePlan {
    TGridSelection target;                 // the cells that receive the block
    std::vector<std::vector<TGridCell>> cells;   // target.Rows() x target.Cols() cells
    int blockRows = 0, blockCols = 0;      // the size of the pasted block
    bool clipped = false;                  // part of the block lay beyond the grid
    int ruleChanged = 0;                   // target cells whose text the rule turned into 0
};
std::optional<TPastePlan> PlanPaste(const TGridSelection& s, const UnicodeString& text);

// One step of editing: the cells (and perhaps the comment) before and after it.
struct TCellChange {
    int col = 0, row = 0;
    TGridCell before, after;
};
struct TGridChange {
    std::vector<TCellChange> cells;
    bool comment = false;                  // the step also changed the comment
    UnicodeString commentBefore, commentAfter;
    bool rules = false;                    // the step also changed the table's name rules
    std::vector<TNameRule> rulesBefore, rulesAfter;

    bool Empty() const { return cells.empty() && !comment && !rules; }
    // The smallest range holding every changed cell (the step's cells must not be empty).
    TGridSelection Bounds() const;
};

// The steps of one table, for Undo and Redo, kept until the window closes.
class TUndoHistory {
public:
    void Record(TGridChange step);         // a new step forgets what was undone
    // The step to take back (apply its "before" side), or nullptr; it moves to the redo side.
    const TGridChange* Undo();
    // The step to take again (apply its "after" side), or nullptr.
    const TGridChange* Redo();
    bool CanUndo() const { return !done_.empty(); }
    bool CanRedo() const { return !undone_.empty(); }

private:
    std::vector<TGridChange> done_, undone_;
};

// Commands of the grid, from its keys and its context menu.
enum class TGridCommand { None, Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, Fill };

// Keys as the window reports them: Windows virtual-key codes (a letter is its upper-case ASCII).
namespace GridKey {
inline constexpr unsigned Enter = 0x0D, Insert = 0x2D, Delete = 0x2E;
}

// The command a key stands for in the grid (not while a cell is being typed into, where the
// keys act on the typed text, except Ctrl+Enter, which fills the range with it).
TGridCommand GridShortcut(unsigned key, bool ctrl, bool shift);

// The grid's context menu in order; None is a separator. Captions carry their shortcut after
// a tab, as Windows menus show it.
struct TGridMenuItem {
    TGridCommand command;
    const char16_t* caption;
};
inline constexpr TGridMenuItem GridMenu[] = {
    {TGridCommand::Undo, u"元に戻す(&U)\tCtrl+Z"},
    {TGridCommand::Redo, u"やり直し(&R)\tCtrl+Y"},
    {TGridCommand::None, nullptr},
    {TGridCommand::Cut, u"切り取り(&T)\tCtrl+X"},
    {TGridCommand::Copy, u"コピー(&C)\tCtrl+C"},
    {TGridCommand::Paste, u"貼り付け(&P)\tCtrl+V"},
    {TGridCommand::Delete, u"削除(&D)\tDelete"},
    {TGridCommand::None, nullptr},
    {TGridCommand::SelectAll, u"すべて選択(&A)\tCtrl+A"},
};
