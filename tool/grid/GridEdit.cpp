// Spreadsheet editing of the grid as plain functions: selections, clipboard text, pasting, the
// undo history and the grid's keys.
#include "tool/grid/GridEdit.h"

#include <algorithm>
#include <utility>

#include "tool/rules/Recolour.h"

namespace {

// Pulls a column or row into 1-16: header index 0 becomes 1, and 20 from a drag past the edge
// becomes 16.
int Clamp(int v) { return std::clamp(v, GridFirst, GridLast); }

bool IsLineEnd(char16_t c) { return c == u'\r' || c == u'\n'; }

// The closing quote of a quoted cell opening at text[open], or npos when the cell is not
// quoted after all: the closing quote must end the cell (a tab, a line end or the end).
size_t QuotedCellEnd(const UnicodeString& text, size_t open) {
    // The scan starts behind the opening quote and runs across tabs and line ends, since both may
    // belong to a quoted cell.
    for (size_t i = open + 1; i < text.size(); ++i) {
        if (text[i] != u'"') continue;
        if (i + 1 < text.size() && text[i + 1] == u'"') {
            ++i;   // a doubled quote stands for one
            continue;
        }
        // A lone quote with other text behind it, as in "a"b, makes the whole cell unquoted, and
        // TextToBlock then keeps its quotes as ordinary characters.
        const bool ends = i + 1 == text.size() || text[i + 1] == u'\t' || IsLineEnd(text[i + 1]);
        return ends ? i : UnicodeString::npos;
    }
    // Without a closing quote the cell is read literally, so a stray quote does not swallow the
    // tabs and lines that follow.
    return UnicodeString::npos;
}

// Expects the text between the quotes QuotedCellEnd matched, where quotes come only in pairs: a""b
// gives a"b.
UnicodeString Unquote(std::u16string_view inner) {
    UnicodeString out;
    for (size_t i = 0; i < inner.size(); ++i) {
        out += inner[i];
        if (inner[i] == u'"' && i + 1 < inner.size() && inner[i + 1] == u'"') ++i;
    }
    return out;
}

// A cell that holds a tab, a line break or a quote goes out in quotes, as spreadsheets write it.
UnicodeString QuotedIfNeeded(const UnicodeString& cell) {
    if (cell.find_first_of(u"\t\r\n\"") == UnicodeString::npos) return cell;
    UnicodeString out = u"\"";
    for (char16_t c : cell) {
        if (c == u'"') out += u'"';
        out += c;
    }
    return out + u"\"";
}

}  // namespace

TGridSelection SelectCell(int col, int row) {
    const int c = Clamp(col), r = Clamp(row);
    return {c, r, c, r};
}

TGridSelection SelectRow(int row) { return {GridFirst, Clamp(row), GridLast, Clamp(row)}; }

TGridSelection SelectColumn(int col) { return {Clamp(col), GridFirst, Clamp(col), GridLast}; }

TGridSelection SelectAllCells() { return {GridFirst, GridFirst, GridLast, GridLast}; }

TGridSelection ClickAt(const TGridSelection& s, int col, int row, bool extend) {
    // The corner must be tested first; the row header test would also match it and select only row
    // 1.
    if (col == 0 && row == 0) return SelectAllCells();
    if (col == 0) {   // row header: whole rows, from the anchor's row when extending
        TGridSelection rows = SelectRow(row);
        // SelectRow already spans all columns, so only the row anchor is carried over: anchor row
        // 3 and a click on header 7 select rows 3-7.
        if (extend) rows.anchorRow = s.anchorRow;
        return rows;
    }
    if (row == 0) {   // column header
        TGridSelection cols = SelectColumn(col);
        if (extend) cols.anchorCol = s.anchorCol;
        return cols;
    }
    if (!extend) return SelectCell(col, row);
    return {s.anchorCol, s.anchorRow, Clamp(col), Clamp(row)};
}

TGridSelection ClampSelection(const TGridSelection& s) {
    return {Clamp(s.anchorCol), Clamp(s.anchorRow), Clamp(s.endCol), Clamp(s.endRow)};
}

TGridSelection MoveBy(const TGridSelection& s, int dCol, int dRow, bool extend) {
    if (extend) return {s.anchorCol, s.anchorRow, Clamp(s.endCol + dCol), Clamp(s.endRow + dRow)};
    // The step counts from the anchor, not the end: with columns 2-5 selected from 2, the right
    // arrow lands on 3.
    return SelectCell(s.anchorCol + dCol, s.anchorRow + dRow);
}

UnicodeString BlockToText(const TCellBlock& block) {
    UnicodeString out;
    for (const auto& row : block) {
        for (size_t c = 0; c < row.size(); ++c) {
            if (c > 0) out += u'\t';
            out += QuotedIfNeeded(row[c]);
        }
        // The last row gets its line end too, so a single empty cell becomes one bare line end,
        // which TextToBlock reads back as one row with one empty cell.
        out += u"\r\n";
    }
    return out;
}

TCellBlock TextToBlock(const UnicodeString& text) {
    TCellBlock block;
    std::vector<UnicodeString> row;
    UnicodeString cell;
    bool cellStart = true;   // nothing of the current cell read yet
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        // A quote opens a quoted cell only as its first character; in 5"x it is plain text.
        if (cellStart && c == u'"') {
            const size_t close = QuotedCellEnd(text, i);
            if (close != UnicodeString::npos) {
                cell = Unquote(std::u16string_view(text).substr(i + 1, close - i - 1));
                // Stops on the closing quote; the loop's increment then reaches the tab or line
                // end that QuotedCellEnd guaranteed, or the end of the text.
                i = close;
                // Marks the cell as read even when it is empty, so a text of just "" still yields
                // a row after the loop.
                cellStart = false;
                continue;
            }
        }
        if (c == u'\t') {
            row.push_back(std::exchange(cell, UnicodeString()));
            cellStart = true;
        } else if (IsLineEnd(c)) {
            row.push_back(std::exchange(cell, UnicodeString()));
            block.push_back(std::exchange(row, {}));
            // Skips the LF of a CR LF pair, which would otherwise add an empty row.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            cellStart = true;
        } else {
            cell += c;
            cellStart = false;
        }
    }
    // A text ending in a line end has no row after it; one ending in a tab has an empty cell.
    if (!cellStart || !row.empty()) {
        row.push_back(cell);
        block.push_back(row);
    }
    return block;
}

int BlockCols(const TCellBlock& block) {
    size_t cols = 0;
    for (const auto& row : block) cols = std::max(cols, row.size());
    return static_cast<int>(cols);
}

TGridCell CellAsWritten(const UnicodeString& text) { return {ColourRule(StrToIntDef0(text)), text}; }

TGridCell CellOfValue(int value) { return {value, IntToStrS(value)}; }

TGridCell CellOfText(const UnicodeString& typed) {
    TGridCell cell = CellAsWritten(typed);
    if (!typed.empty()) cell.shown = IntToStrS(cell.value);
    return cell;
}

bool RuleChangesCell(const UnicodeString& typed) {
    if (typed.empty()) return false;
    const int v = StrToIntDef0(typed);
    if (v != 0) return ColourRule(v) != v;
    // 0: a written zero, or a text the number rules do not read. A zero is digits 0 between
    // blanks, after a sign and a hexadecimal mark ("$", "x", "0x"): stored as what it says.
    const size_t first = typed.find_first_not_of(u' ');
    // Blanks alone count as changed, unlike an empty text. Returning here also keeps t from being
    // empty where t[0] is read.
    if (first == UnicodeString::npos) return true;
    const std::u16string_view t = std::u16string_view(typed).substr(first, typed.find_last_not_of(u' ') + 1 - first);
    size_t i = t[0] == u'+' || t[0] == u'-' ? 1 : 0;
    // The two-character mark goes first: in "0x0" a test for one character would see only the 0,
    // and the x would then fail the zero check.
    if (t.substr(i, 2) == u"0x" || t.substr(i, 2) == u"0X") i += 2;
    else if (i < t.size() && (t[i] == u'$' || t[i] == u'x' || t[i] == u'X')) ++i;
    // At least one digit must follow sign and mark: "-$00" leaves "00" and is unchanged, while "$"
    // leaves nothing and counts as changed.
    return i == t.size() || t.find_first_not_of(u'0', i) != std::u16string_view::npos;
}

std::optional<TPastePlan> PlanPaste(const TGridSelection& s, const UnicodeString& text) {
    const TCellBlock block = TextToBlock(text);
    // Beyond this point the block has at least one row, and TextToBlock gives each row at least
    // one cell, so the remainders below never divide by zero.
    if (block.empty()) return std::nullopt;
    TPastePlan plan;
    plan.blockRows = static_cast<int>(block.size());
    plan.blockCols = BlockCols(block);
    // One value into 3 x 4 cells repeats; two rows into three do not (3 % 2 = 1), nor does a block
    // larger than the selection.
    const bool repeats = s.Rows() % plan.blockRows == 0 && s.Cols() % plan.blockCols == 0;
    if (repeats) {
        plan.target = s;
    } else {
        const int right = s.Left() + plan.blockCols - 1, bottom = s.Top() + plan.blockRows - 1;
        // Three columns pasted at column 15 would end at 17, so the target is cut to 15-16 and
        // clipped is set.
        plan.clipped = right > GridLast || bottom > GridLast;
        plan.target = {s.Left(), s.Top(), std::min(right, GridLast), std::min(bottom, GridLast)};
    }
    const TGridSelection& t = plan.target;
    plan.cells.assign(t.Rows(), std::vector<TGridCell>(t.Cols()));
    for (int r = 0; r < t.Rows(); ++r) {
        const auto& from = block[r % plan.blockRows];
        for (int c = 0; c < t.Cols(); ++c) {
            const size_t k = static_cast<size_t>(c % plan.blockCols);
            // Keeps the default cell, value 0 with no text, where this row is shorter than the
            // widest.
            if (k >= from.size()) continue;
            plan.cells[r][c] = CellOfText(from[k]);
            // Counted per target cell: "abc" repeated over 2 x 2 cells adds 4, while cells cut off
            // at the edge add nothing.
            if (RuleChangesCell(from[k])) ++plan.ruleChanged;
        }
    }
    return plan;
}

TGridSelection TGridChange::Bounds() const {
    // Starts inside out so that the first cell sets all four sides. With no cells, Left() to
    // Bottom() would describe the whole grid.
    TGridSelection b{GridLast, GridLast, GridFirst, GridFirst};
    for (const TCellChange& c : cells) {
        b.anchorCol = std::min(b.anchorCol, c.col);
        b.anchorRow = std::min(b.anchorRow, c.row);
        b.endCol = std::max(b.endCol, c.col);
        b.endRow = std::max(b.endRow, c.row);
    }
    return b;
}

void TUndoHistory::Record(TGridChange step) {
    done_.push_back(std::move(step));
    // Undone steps were recorded against cells the new step may have altered, so they can no
    // longer be applied.
    undone_.clear();
}

const TGridChange* TUndoHistory::Undo() {
    if (done_.empty()) return nullptr;
    undone_.push_back(std::move(done_.back()));
    done_.pop_back();
    // The pointer leads into the vector, so use it before the next Record, Undo or Redo.
    return &undone_.back();
}

const TGridChange* TUndoHistory::Redo() {
    if (undone_.empty()) return nullptr;
    // Moves the step directly, as Record would clear the remaining undone steps.
    done_.push_back(std::move(undone_.back()));
    undone_.pop_back();
    return &done_.back();
}

TGridCommand GridShortcut(unsigned key, bool ctrl, bool shift) {
    struct TKey { unsigned key; bool ctrl, shift; TGridCommand command; };
    static const TKey keys[] = {
        {'Z', true, false, TGridCommand::Undo},
        {'Y', true, false, TGridCommand::Redo},
        {'Z', true, true, TGridCommand::Redo},
        {'X', true, false, TGridCommand::Cut},
        {GridKey::Delete, false, true, TGridCommand::Cut},       // the older Windows keys
        {'C', true, false, TGridCommand::Copy},
        {GridKey::Insert, true, false, TGridCommand::Copy},
        {'V', true, false, TGridCommand::Paste},
        {GridKey::Insert, false, true, TGridCommand::Paste},
        {GridKey::Delete, false, false, TGridCommand::Delete},
        {'A', true, false, TGridCommand::SelectAll},
        {GridKey::Enter, true, false, TGridCommand::Fill},
    };
    // Both modifiers must match exactly, so Ctrl+Shift+C finds nothing. No combination appears
    // twice, so the order of the entries does not matter.
    for (const TKey& k : keys)
        if (k.key == key && k.ctrl == ctrl && k.shift == shift) return k.command;
    return TGridCommand::None;
}
