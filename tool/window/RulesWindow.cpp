// The rules pane of the shown table: a list view whose fields are edited in an edit box laid
// over them, and four buttons. Holds no rules of its own: it shows the form's and reports edits.
#include "tool/window/RulesWindow.h"

#include <commctrl.h>

#include <algorithm>

#include "tool/window/Dpi.h"

using win::W;

namespace {

// Lists the form's rules and turns keys, double clicks and buttons into calls on the form.
// BeginEdit lays an edit box over one field and notes which in editItem_ and editColumn_; the
// box's own procedure only posts MsgEndEdit to the pane, whose Handle then lets EndEdit destroy
// the box and hand over the text. Buttons and list keys meet in Command, which closes an open box
// first. Refresh rebuilds every row from the form, so rows are matched to rules by position alone.
const wchar_t kRulesClass[] = L"T846Rules";
// lParam is 0, or the field to edit next: item + 1 in the low word, column + 1 in the high word.
// It is posted, not sent, so that the box is not destroyed in the middle of its own message.
constexpr UINT MsgEndEdit = WM_APP + 20;        // wParam: keep the typed text
const wchar_t* const kColumns[] = {L"グループ名", L"レイヤ名", L"線色", L"要素数"};
// At 96 DPI, in the order of kColumns. The first three columns can be edited; the fourth is a
// count worked out by the form.
constexpr int kColumnWidths[] = {150, 170, 60, 70};
const char16_t* const kButtons[] = {u"追加", u"削除", u"上へ", u"下へ"};


UnicodeString Field(const TNameRule& r, int column) {
    if (column == 0) return r.group;
    if (column == 1) return r.layer;
    return IntToStrS(r.colour);
}

}  // namespace

RulesWindow::~RulesWindow() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void RulesWindow::Open(HWND owner, HFONT font, int dpi, int tab) {
    tab_ = tab;
    // The font is borrowed: the pane never deletes it, so it must outlive the controls that use
    // it.
    font_ = font;
    dpi_ = dpi > 0 ? dpi : 96;
    if (hwnd_) {
        ShowWindow(hwnd_, SW_SHOWNORMAL);
        SetForegroundWindow(hwnd_);
        Refresh(tab_);
        return;
    }
    if (!win::RegisterOwnClass(kRulesClass, win::ObjectProc<RulesWindow>, GetSysColorBrush(COLOR_BTNFACE)))
        return;
    RECT o;
    GetWindowRect(owner, &o);
    // Beside the main window, so that the cells its rules colour stay in view (moved onto the
    // screen where there is no room).
    RECT r{o.right + win::ScaleBy(8, dpi_), o.top, 0, 0};
    r.right = r.left + win::ScaleBy(600, dpi_);
    r.bottom = r.top + win::ScaleBy(380, dpi_);
    r = win::OnNearestWorkArea(r);
    hwnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, kRulesClass, L"名前の規則", WS_OVERLAPPEDWINDOW,
                            r.left, r.top, r.right - r.left, r.bottom - r.top, owner, nullptr,
                            GetModuleHandleW(nullptr), this);
    if (!hwnd_) return;
    list_ = win::CreateChild(hwnd_, WC_LISTVIEWW, u"",
                             WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, RECT{},
                             IdList, WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(list_, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    win::SetFont(list_, font_);
    for (int c = 0; c < 4; ++c) {
        LVCOLUMNW col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
        col.fmt = c >= 2 ? LVCFMT_RIGHT : LVCFMT_LEFT;
        col.cx = win::ScaleBy(kColumnWidths[c], dpi_);
        col.pszText = const_cast<wchar_t*>(kColumns[c]);
        ListView_InsertColumn(list_, c, &col);
    }
    // The pane itself is passed as reference data, which is how the static ListProc reaches its
    // object.
    SetWindowSubclass(list_, ListProc, 1, reinterpret_cast<DWORD_PTR>(this));
    for (int i = 0; i < 4; ++i) {
        // Counts on the button ids being consecutive from IdAdd and in the order of kButtons.
        buttons_[i] = win::CreateChild(hwnd_, WC_BUTTONW, kButtons[i], WS_TABSTOP | BS_PUSHBUTTON,
                                       RECT{}, IdAdd + i);
        win::SetFont(buttons_[i], font_);
    }
    Place();
    Refresh(tab_);
    ShowWindow(hwnd_, SW_SHOWNORMAL);
    SetFocus(list_);
}

void RulesWindow::Close() {
    if (hwnd_) DestroyWindow(hwnd_);
}

void RulesWindow::Place() {
    RECT c;
    GetClientRect(hwnd_, &c);
    const int pad = win::ScaleBy(8, dpi_), bw = win::ScaleBy(80, dpi_), bh = win::ScaleBy(28, dpi_);
    // The list takes what is left of the button column: with pad 8, bw 80 and a client width of
    // 584 it gets 584 - 24 - 80 = 480. max stops a tiny window from giving a negative size.
    MoveWindow(list_, pad, pad, std::max(0, static_cast<int>(c.right) - 3 * pad - bw),
               std::max(0, static_cast<int>(c.bottom) - 2 * pad), TRUE);
    for (int i = 0; i < 4; ++i)
        MoveWindow(buttons_[i], c.right - pad - bw, pad + i * (bh + pad / 2), bw, bh, TRUE);
}

void RulesWindow::Refresh(int tab) {
    tab_ = tab;
    // ending_ is set while EndEdit destroys the box; rebuilding the list at that moment would get
    // in its way.
    if (!hwnd_ || ending_) return;
    // The rows are about to be replaced, so an open box is dropped with its text. EndEdit selects
    // the edited row, which the next line then picks up.
    if (edit_) EndEdit(false);
    const int keep = Selected();
    const std::vector<TNameRule>& rules = form_.Shown().rules;
    const std::vector<int> counts = form_.ShownRuleCounts();
    // Drawing is held back until all rows are in, which avoids flicker and a repaint for each row.
    SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
    ListView_DeleteAllItems(list_);
    for (size_t i = 0; i < rules.size(); ++i) {
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        UnicodeString texts[4] = {Field(rules[i], 0), Field(rules[i], 1), Field(rules[i], 2),
                                  IntToStrS(i < counts.size() ? counts[i] : 0)};
        item.pszText = const_cast<wchar_t*>(W(texts[0]));
        ListView_InsertItem(list_, &item);
        for (int c = 1; c < 4; ++c)
            ListView_SetItemText(list_, static_cast<int>(i), c, const_cast<wchar_t*>(W(texts[c])));
    }
    SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list_, nullptr, TRUE);
    // The selection returns to the same position, not the same rule. With the last of five rules
    // deleted, keep is 4 and becomes 3; -1, for no selection or no rules, selects nothing.
    Select(std::min(keep, static_cast<int>(rules.size()) - 1));
    const int shownTab = std::clamp(tab_, 0, 19);
    const UnicodeString caption = u"名前の規則 － 表" + UnicodeString(Form1Text::TabMark[shownTab]);
    SetWindowTextW(hwnd_, W(caption));
}

int RulesWindow::Selected() const {
    return list_ ? ListView_GetNextItem(list_, -1, LVNI_SELECTED) : -1;
}

void RulesWindow::Select(int i) {
    if (i < 0) return;
    ListView_SetItemState(list_, i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    ListView_EnsureVisible(list_, i, FALSE);
}

void RulesWindow::BeginEdit(int item, int column) {
    // Also turns away a double click beside the rows, where the hit test gives item -1, and the
    // count column 3.
    if (item < 0 || item >= static_cast<int>(form_.Shown().rules.size()) || column < 0 || column > 2) return;
    if (edit_) EndEdit(true);
    RECT r{};
    if (column == 0) {
        // For column 0 the bounds would cover the whole row, so the label's rectangle is taken
        // instead.
        ListView_GetItemRect(list_, item, &r, LVIR_LABEL);
    } else {
        ListView_GetSubItemRect(list_, item, column, LVIR_BOUNDS, &r);
    }
    editItem_ = item;
    editColumn_ = column;
    // A child of the list rather than of the pane, because the rectangle is in the list's client
    // coordinates.
    edit_ = win::CreateChild(list_, WC_EDITW, Field(form_.Shown().rules[item], column),
                             ES_AUTOHSCROLL | WS_BORDER, r, 100);
    win::SetFont(edit_, font_);
    SetWindowSubclass(edit_, EditProc, 2, reinterpret_cast<DWORD_PTR>(this));
    SetFocus(edit_);
    SendMessageW(edit_, EM_SETSEL, 0, -1);
}

// The typed text goes to the form after the box has gone: the form's change shows the list again.
void RulesWindow::EndEdit(bool keep) {
    if (!edit_ || ending_) return;
    ending_ = true;
    const UnicodeString text = win::WindowText(edit_);
    // Copied because the members are reset before the form is told. By then edit_ is null and
    // ending_ false, so a Refresh made by the form runs in full and does not end the edit a second
    // time.
    const int item = editItem_, column = editColumn_;
    DestroyWindow(edit_);
    edit_ = nullptr;
    editItem_ = editColumn_ = -1;
    ending_ = false;
    if (keep) form_.RuleEdited(item, column, text);
    Select(item);
}

void RulesWindow::Command(int id) {
    // The typed text belongs to the rule at its present position, so it is handed over before
    // rules are added, deleted or moved; the selection and count are read after that.
    if (edit_) EndEdit(true);
    const int i = Selected();
    const int n = static_cast<int>(form_.Shown().rules.size());
    switch (id) {
    // The size is asked for again, since n was taken before the rule was added.
    case IdAdd: form_.RuleAdd(); Select(static_cast<int>(form_.Shown().rules.size()) - 1); break;
    case IdDelete: form_.RuleDelete(i); break;
    // The selection moves along with the rule, so repeated presses carry it further; max and min
    // hold it at the first and last row.
    case IdUp: form_.RuleMove(i, -1); Select(std::max(0, i - 1)); break;
    case IdDown: form_.RuleMove(i, 1); Select(std::min(n - 1, i + 1)); break;
    default: return;
    }
    SetFocus(list_);
}

LRESULT CALLBACK RulesWindow::ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                       DWORD_PTR self) {
    auto* w = reinterpret_cast<RulesWindow*>(self);
    if (msg == WM_KEYDOWN) {
        const int i = w->Selected();
        if (wp == VK_F2 || wp == VK_RETURN) { w->BeginEdit(i, 0); return 0; }
        if (wp == VK_DELETE) { w->Command(IdDelete); return 0; }
        if (wp == VK_INSERT) { w->Command(IdAdd); return 0; }
        // Posted, so that the list is not destroyed while its own procedure is still running.
        if (wp == VK_ESCAPE) { PostMessageW(w->hwnd_, WM_CLOSE, 0, 0); return 0; }
    }
    // Asks a dialog-style message loop to leave Enter, Escape and the like to the list instead of
    // using them for navigation.
    if (msg == WM_GETDLGCODE) return DLGC_WANTALLKEYS;
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT CALLBACK RulesWindow::EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR,
                                       DWORD_PTR self) {
    auto* w = reinterpret_cast<RulesWindow*>(self);
    switch (msg) {
    case WM_GETDLGCODE: return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
        if (wp == VK_RETURN || wp == VK_ESCAPE) {
            PostMessageW(w->hwnd_, MsgEndEdit, wp == VK_RETURN, 0);
            return 0;
        }
        if (wp == VK_TAB) {                  // Tab: the next field of the rule
            const int item = w->editItem_, next = w->editColumn_ + (GetKeyState(VK_SHIFT) < 0 ? -1 : 1);
            // Both numbers are raised by one so that a request for a next field is never 0. Tab in
            // item 2, column 1 posts (3, 3), which Handle reads back as item 2, column 2. Stepping
            // past either end gives column -1 or 3, which BeginEdit refuses.
            PostMessageW(w->hwnd_, MsgEndEdit, 1, MAKELPARAM(item + 1, next + 1));
            return 0;
        }
        break;
    case WM_CHAR:
        if (wp == L'\r' || wp == 27 || wp == L'\t') return 0;   // no beep
        break;
    case WM_KILLFOCUS:
        // Clicking elsewhere keeps the typed text, as Enter does.
        PostMessageW(w->hwnd_, MsgEndEdit, 1, 0);
        break;
    }
    return DefSubclassProc(hwnd, msg, wp, lp);
}

LRESULT RulesWindow::Handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_SIZE:
        // The size can change before Open has created the list.
        if (list_) Place();
        return 0;
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED) Command(LOWORD(wp));
        return 0;
    case WM_NOTIFY: {
        const auto* h = reinterpret_cast<const NMHDR*>(lp);
        if (h->hwndFrom == list_ && h->code == NM_DBLCLK) {
            const auto* a = reinterpret_cast<const NMITEMACTIVATE*>(lp);
            LVHITTESTINFO hit{};
            hit.pt = a->ptAction;
            // Finds the column under the pointer as well as the row.
            ListView_SubItemHitTest(list_, &hit);
            BeginEdit(hit.iItem, hit.iSubItem);
        }
        return 0;
    }
    case MsgEndEdit:
        // With no box open the message has nothing to end and is ignored.
        if (edit_) {
            EndEdit(wp != 0);
            if (lp) BeginEdit(LOWORD(lp) - 1, HIWORD(lp) - 1);
        }
        return 0;
    case WM_SETFOCUS:
        // The pane has no use for keys itself, so it passes the focus to the open box, or else to
        // the list.
        if (list_) SetFocus(edit_ ? edit_ : list_);
        return 0;
    case WM_DESTROY:
        // The child windows go down with the pane, so their handles are forgotten too; a later
        // Open creates them all afresh.
        hwnd_ = list_ = edit_ = nullptr;
        for (HWND& b : buttons_) b = nullptr;
        return 0;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}
