// Editing the shown table like a spreadsheet: typed cells, copy, cut, paste, Delete, fill, and
// the per-table undo history. Every change of the shown grid passes through ShowChange.
#include "tool/Unit1.h"

#include <utility>

namespace {

// "貼り付けた 20 行 × 3 列のうち、表に入る 16 行 × 3 列だけを貼り付けました"
UnicodeString ClippedNote(const TPastePlan& p) {
    return u"貼り付けた " + IntToStrS(p.blockRows) + u" 行 × " + IntToStrS(p.blockCols) +
           u" 列のうち、表に入る " + IntToStrS(p.target.Rows()) + u" 行 × " +
           IntToStrS(p.target.Cols()) + u" 列だけを貼り付けました";
}

// Header row 0 and header column 0 fall outside. The bounds also protect the arrays, since callers
// subtract GridFirst from col and row to index shown_.cells.
bool InBody(int col, int row) {
    return col >= GridFirst && col <= GridLast && row >= GridFirst && row <= GridLast;
}

}  // namespace

int TForm1::ShownTable() {
    const int n = view.TabIndex() + 1;
    // Tab 0 is table 1 and tab 19 is table 20. With no usable tab, for example index -1, n is 0
    // and table 1 stands in, so the result can index history_ unchecked.
    return n >= 1 && n <= 20 ? n : 1;
}

void TForm1::ShowChange(const TGridChange& change, bool after) {
    // Cleared before anything is written, so that a later ShownEffective works the colours out
    // from the new cells instead of returning the old table.
    effectiveValid_ = false;
    for (const TCellChange& c : change.cells) {
        TGridCell& cell = shown_.cells[c.row - GridFirst][c.col - GridFirst];
        cell = after ? c.after : c.before;
        view.SetCell(c.col, c.row, cell.shown);
    }
    if (change.comment) {
        shown_.comment = after ? change.commentAfter : change.commentBefore;
        view.SetComment(shown_.comment);
    }
    // The rules have to be in place before the three calls below, which report on the table as it
    // stands after the step.
    if (change.rules) shown_.rules = after ? change.rulesAfter : change.rulesBefore;
    ShowRuleColours();
    ShowLiveCount();
    if (OnGridChanged) OnGridChanged();
}

void TForm1::Commit(TGridChange change) {
    // Cells that stay the same are dropped, so undo restores and selects just what changed:
    // filling 5 into three cells of which one already equals the typed cell leaves two in the
    // step.
    std::erase_if(change.cells, [](const TCellChange& c) { return c.before == c.after; });
    if (change.comment && change.commentBefore == change.commentAfter) change.comment = false;
    if (change.rules && change.rulesBefore == change.rulesAfter) change.rules = false;
    // Stands before the early return, so an edit that changes nothing still takes down the
    // previous edit's note.
    EditStatus(UnicodeString());
    if (change.Empty()) return;
    // Shown first, because Record takes the change by move and leaves nothing dependable to show.
    ShowChange(change, true);
    history_[ShownTable()].Record(std::move(change));
}

// Builds the step without touching shown_: the present cells become the before side, and cellOf,
// called with column then row, gives the after side. The range must lie within the body, as the
// indices are not checked here.
TGridChange TForm1::ChangeRange(const TGridSelection& range,
                                const std::function<TGridCell(int, int)>& cellOf) {
    TGridChange change;
    for (int r = range.Top(); r <= range.Bottom(); ++r)
        for (int c = range.Left(); c <= range.Right(); ++c)
            change.cells.push_back({c, r, shown_.cells[r - GridFirst][c - GridFirst], cellOf(c, r)});
    return change;
}

void TForm1::EditStatus(const UnicodeString& note) {
    const bool wasShown = editStatusShown_;
    // The flag changes before ShowLiveCount runs, since that leaves the status line alone while a
    // note stands there. An empty note with none showing does nothing.
    editStatusShown_ = !note.empty();
    if (editStatusShown_) view.SetStatus(note);
    else if (wasShown) ShowLiveCount();
}

// The note goes up after the step, which clears the last one: a text turned into 0 is said even
// when the cell held 0 already and nothing else changed.
void TForm1::CommitNoting(TGridChange change, int ruleChanged, UnicodeString note) {
    Commit(std::move(change));
    if (ruleChanged > 0) {
        // When a paste was both clipped and partly turned into 0, the two notes share the status
        // line, parted by a full-width blank.
        if (!note.empty()) note += u"　";
        note += Form1Text::RuleChangedNote(ruleChanged);
    }
    if (!note.empty()) EditStatus(note);
}

void TForm1::CellEdited(int col, int row, const UnicodeString& text) {
    if (!InBody(col, row)) return;
    const TGridCell typed = CellOfText(text);
    // A typed cell is a range of one, so it takes the same path as fill and paste and becomes one
    // undo step.
    CommitNoting(ChangeRange(SelectCell(col, row), [&](int, int) { return typed; }),
                 RuleChangesCell(text) ? 1 : 0);
}

UnicodeString TForm1::GridCopy() {
    // The selection comes from the view, so it is clamped before it indexes the cells. What is
    // copied is each cell's shown text, not its value.
    const TGridSelection s = ClampSelection(view.Selection());
    TCellBlock block;
    for (int r = s.Top(); r <= s.Bottom(); ++r) {
        block.emplace_back();
        for (int c = s.Left(); c <= s.Right(); ++c)
            block.back().push_back(shown_.cells[r - GridFirst][c - GridFirst].shown);
    }
    return BlockToText(block);
}

UnicodeString TForm1::GridCut() {
    // The text has to be taken before GridDelete, which overwrites the cells GridCopy reads.
    UnicodeString text = GridCopy();
    GridDelete();
    return text;
}

void TForm1::GridDelete() { GridFill(UnicodeString()); }

void TForm1::GridFill(const UnicodeString& text) {
    const TGridCell typed = CellOfText(text);
    const TGridSelection range = ClampSelection(view.Selection());
    // One text goes into the whole range, so the refused count is all or nothing: 3 rows by 4
    // columns give 12, including cells that were 0 before.
    CommitNoting(ChangeRange(range, [&](int, int) { return typed; }),
                 RuleChangesCell(text) ? range.Rows() * range.Cols() : 0);
}

void TForm1::GridPaste(const UnicodeString& text) {
    const std::optional<TPastePlan> plan = PlanPaste(ClampSelection(view.Selection()), text);
    if (!plan) return;
    const TGridSelection& t = plan->target;
    // The plan's cells count from the target's top left corner: with a target starting at column
    // 5, row 3, that grid cell takes cells[0][0].
    CommitNoting(ChangeRange(t, [&](int c, int r) { return plan->cells[r - t.Top()][c - t.Left()]; }),
                 plan->ruleChanged, plan->clipped ? ClippedNote(*plan) : UnicodeString());
    // Selects the area the paste covered, even where the pasted cells equalled the old ones and no
    // step was recorded.
    view.SetSelection(t);
}

// Shows one side of a step taken back or again, and selects the cells it changed.
void TForm1::RetakeStep(const TGridChange* step, bool after) {
    // An old note goes even when there is no step to take. The step itself is shown through
    // ShowChange and not Commit, so it is not recorded a second time.
    EditStatus(UnicodeString());
    if (!step) return;
    ShowChange(*step, after);
    // A step may hold just a comment or rules; it then has no bounds, and the selection stays
    // where it is.
    if (!step->cells.empty()) view.SetSelection(step->Bounds());
}

void TForm1::Undo() { RetakeStep(history_[ShownTable()].Undo(), false); }

void TForm1::Redo() { RetakeStep(history_[ShownTable()].Redo(), true); }

bool TForm1::CanUndo() { return history_[ShownTable()].CanUndo(); }

bool TForm1::CanRedo() { return history_[ShownTable()].CanRedo(); }

UnicodeString TForm1::GridCommand(TGridCommand command, const UnicodeString& text) {
    switch (command) {
        case TGridCommand::Undo: Undo(); break;
        case TGridCommand::Redo: Redo(); break;
        case TGridCommand::Cut: return GridCut();
        case TGridCommand::Copy: return GridCopy();
        case TGridCommand::Paste: GridPaste(text); break;
        case TGridCommand::Delete: GridDelete(); break;
        case TGridCommand::SelectAll: view.SetSelection(SelectAllCells()); break;
        case TGridCommand::Fill: GridFill(text); break;
        case TGridCommand::None: break;
    }
    return UnicodeString();
}
