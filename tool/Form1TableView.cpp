// Moving a table between memory and the shown grid, tab switching and the Clear button.
#include "tool/Unit1.h"

#include <utility>

void TForm1::StoreTab(int n) {
    if (n < 1 || n > 20) return;
    TLayerTable& t = LayTbl[n];
    t.Comment = OneLineComment(shown_.comment);
    shown_.Values(t.lay);
    t.Rules = shown_.rules;
}

void TForm1::ShowTab(int n) {
    if (n < 1 || n > 20) return;
    const TLayerTable& t = LayTbl[n];
    TGridChange shown;   // only its "after" side is used: showing a table is no edit
    shown.comment = true;
    shown.commentAfter = t.Comment;
    for (int g = 0; g < 16; ++g)
        for (int c = 0; c < 16; ++c)
            shown.cells.push_back({c + 1, g + 1, TGridCell{}, CellOfValue(ColourRule(t.lay[g][c]))});
    shown_.rules = t.Rules;   // before the change is shown: the counts read them
    ShowChange(shown, true);
}

// Typing in the comment box: the shown table takes the text (no step of the undo history).
void TForm1::CommentEdited(const UnicodeString& text) { shown_.comment = text; }

// A tab's tooltip: "表③：<comment>", or that the table has none.
UnicodeString TForm1::TabTip(int index) {
    if (index < 0 || index >= 20) return {};
    // The shown table's comment is the one typed, which the table takes when it is left.
    const UnicodeString comment = index == view.TabIndex() ? shown_.comment : LayTbl[index + 1].Comment;
    const UnicodeString table = UnicodeString(u"表") + Form1Text::TabMark[index];
    return comment.empty() ? table + u"（コメントなし）" : table + u"：" + comment;
}

// Before the selection moves: the tab being left is still the selected one.
void TForm1::TabControl1Changing() { StoreTab(view.TabIndex() + 1); }

void TForm1::TabControl1Change() { ShowTab(view.TabIndex() + 1); }

// "内容クリア": empties what is shown; the table takes it when the grid is next stored. One
// step of the table's undo history, the comment included.
void TForm1::Button3Click() {
    if (!view.ConfirmClear(Form1Text::ClearQuestion)) return;
    TGridChange cleared = ChangeRange(SelectAllCells(), [](int, int) { return CellOfValue(0); });
    cleared.comment = true;
    cleared.commentBefore = shown_.comment;
    Commit(std::move(cleared));
}
