// Moving a table between memory and the shown grid, tab switching and the Clear button.
#include "Unit1.h"

void TForm1::StoreTab(int n) {
    if (n < 1 || n > 20) return;
    TLayerTable& t = LayTbl[n];
    t.Comment = OneLineComment(view.Comment());
    ShownValues(t.lay);
}

void TForm1::ShowTab(int n) {
    if (n < 1 || n > 20) return;
    const TLayerTable& t = LayTbl[n];
    view.SetComment(t.Comment);
    for (int g = 0; g < 16; ++g)
        for (int c = 0; c < 16; ++c)
            view.SetCell(c + 1, g + 1, IntToStrS(ColourRule(t.lay[g][c])));
}

// Before the selection moves: the tab being left is still the selected one.
void TForm1::TabControl1Changing() { StoreTab(view.TabIndex() + 1); }

void TForm1::TabControl1Change() {
    ShowTab(view.TabIndex() + 1);
    ShowLiveCount();
}

// "内容クリア": empties what is shown; the table takes it when the grid is next stored.
void TForm1::Button3Click() {
    if (!view.ConfirmClear(Form1Text::ClearQuestion)) return;
    view.SetComment(UnicodeString());
    for (int g = 1; g <= 16; ++g)
        for (int c = 1; c <= 16; ++c) view.SetCell(c, g, u"0");
    ShowLiveCount();
}
