// The rules pane: the shown table's name rules as a list of four columns (group pattern, layer
// pattern, colour, entities decided), edited in place, with add, delete and move up and down.
// Owned by the main window; every edit goes to the form as one step, and the list is shown
// again after every change of the shown table (Refresh). Keys in the list: F2 or Enter edits
// the first field, Insert adds, Delete deletes, Escape closes; in a field, Enter keeps what was
// typed, Escape drops it, Tab goes on to the next field; a double click edits the field under it.
#pragma once

#include <windows.h>

#include "tool/Unit1.h"
#include "tool/window/Controls.h"

class RulesWindow {
public:
    explicit RulesWindow(TForm1& form) : form_(form) {}
    ~RulesWindow();
    RulesWindow(const RulesWindow&) = delete;
    RulesWindow& operator=(const RulesWindow&) = delete;

    // Shows it for the table of tab (0-19), or brings it to the front.
    void Open(HWND owner, HFONT font, int dpi, int tab);
    void Close();
    void Refresh(int tab);                        // the rules and counts as they now stand
    HWND Handle() const { return hwnd_; }

    // The buttons' ids (children of the pane) and the list's.
    static constexpr int IdList = 10, IdAdd = 11, IdDelete = 12, IdUp = 13, IdDown = 14;

private:
    friend LRESULT CALLBACK win::ObjectProc<RulesWindow>(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    LRESULT Handle(UINT msg, WPARAM wp, LPARAM lp);
    static LRESULT CALLBACK ListProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                     DWORD_PTR self);
    static LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, UINT_PTR id,
                                     DWORD_PTR self);
    void Place();                                 // the list and the buttons in the client area
    int Selected() const;                         // the selected rule, -1 for none
    void Select(int i);
    void BeginEdit(int item, int column);
    void EndEdit(bool keep);
    void Command(int id);

    TForm1& form_;
    HWND hwnd_ = nullptr;
    HWND list_ = nullptr;
    HWND edit_ = nullptr;
    HWND buttons_[4]{};
    HFONT font_ = nullptr;
    int dpi_ = 96;
    int tab_ = 0;
    int editItem_ = -1, editColumn_ = -1;
    bool ending_ = false;
};
