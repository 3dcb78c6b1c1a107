// What the main window's logic needs from the screen, and nothing more: the view shows what the
// form holds and reports edits (TForm1::CellEdited, CommentEdited, OptionClicked); nothing reads
// a value back out of a control. tool/window/ implements it with Win32 controls; tests and the
// console front end with fields.
#pragma once

#include <array>

#include <cstdint>

#include "helpers/MyFunc.h"
#include "tool/grid/GridEdit.h"

// Whether a layer can hold selected entities, by the states the host handed over.
enum class TLayerUse : std::uint8_t {
    Unknown,     // the host gave no state
    Open,        // editable (and shown) in an editable group
    ShownOnly,   // shown, not editable
    Hidden,
    Protected,
    GroupShut,   // the layer group itself is not editable
};

// What the grid shows besides the values, fixed once the drawing is read: names, the layer
// the host writes to, and where the selection lies. Index: layer group * 16 + layer.
struct TLayerInfo {
    UnicodeString groupName[16];
    UnicodeString layerName[256];
    int count[256]{};                // selected entities on each layer
    TLayerUse use[256]{};
    int writeLayer = -1;             // the header's layer group * 16 + layer
};

class IForm1View {
public:
    virtual ~IForm1View() = default;

    // Window position on the screen, in pixels.
    virtual int  Left() = 0;
    virtual int  Top() = 0;
    virtual void MoveTo(int left, int top) = 0;

    // Status line LabelM; repainted at once, since the close sequence keeps the thread busy.
    virtual void SetStatus(const UnicodeString& text) = 0;
    // The problems found at start-up, drawn apart from the status line (marked as a warning)
    // and kept until the window closes; empty: none, the status line has the room.
    virtual void SetProblem(const UnicodeString& text) = 0;

    // Check boxes 1-5: "点", "文字", "寸法図形", "ソリッド", "任意色".
    virtual void SetOption(int n, bool on) = 0;

    // Tab strip: index 0-19 of the selected tab; tab i shows table i + 1.
    virtual int  TabIndex() = 0;
    virtual void SelectTabQuietly(int index) = 0;             // raises no tab events

    // Comment box Edit1 of the shown table.
    virtual void SetComment(const UnicodeString& s) = 0;

    // Grid StringGrid1, 17 x 17 including the header row 0 and the header column 0.
    virtual void SetCell(int col, int row, const UnicodeString& s) = 0;

    // The grid's selected range of body cells; the anchor is the active cell.
    virtual TGridSelection Selection() = 0;
    virtual void SetSelection(const TGridSelection& s) = 0;

    // Captions of the grid labels: LabelL1 above the columns (layers), LabelL2 beside the rows
    // (layer groups, one character per line, lines joined by CR LF).
    virtual void SetGridLabels(const UnicodeString& layerCaption, const UnicodeString& groupCaption) = 0;

    // Names, counts and states for the grid's headers and cells (once, at start-up).
    virtual void SetLayerInfo(const TLayerInfo& info) = 0;
    // The colour a name rule gives each layer (group * 16 + layer) whose cell is 0, 0 where no
    // rule decides: those cells show that colour in a style of their own. After every change of
    // the shown table.
    virtual void SetRuleColours(const std::array<int, 256>& colours) = 0;
    // The line about the focused or hovered cell.
    virtual void SetCellInfo(const UnicodeString& text) = 0;

    // Yes/No box with the given message (two lines joined by CR LF). False only for "No".
    virtual bool ConfirmClear(const UnicodeString& message) = 0;

    // Closing without OK after a change: "はい" / "いいえ" box with the given question, "いいえ"
    // the default and the answer of Escape. True only for "はい" (close, losing the changes).
    virtual bool ConfirmDiscard(const UnicodeString& question) = 0;

    // A box that says what failed: caption "t846", an OK button, the given text.
    virtual void ShowError(const UnicodeString& text) = 0;

    // The file-open dialog of the .jwf import: title "環境設定ファイル（JWF）を読込む", one filter
    // "環境設定ファイル(*.JWF)" with the pattern "*.jwf", default extension ".jwf", file and folder
    // must exist, no read-only box, resizable. Opens in initialDir with fileName filled in.
    // True with the full path in chosen when the user picked a file; false when cancelled.
    // The form keeps the dialog's file name and folder between imports, not the view.
    virtual bool ChooseJwfFile(const UnicodeString& initialDir, const UnicodeString& fileName,
                               UnicodeString& chosen) = 0;

    // The file dialog of "表を書き出す…" (save: asks before replacing a file) and "表を読み込む…"
    // (open: the file must exist): filters "表のファイル (*.tsv;*.txt)" and all files, default
    // extension ".tsv", starting with fileName filled in (a full path: the dialog opens in its
    // folder). True
    // with the full path in chosen when the user picked a file; false when cancelled.
    virtual bool ChooseTableFile(bool save, const UnicodeString& fileName, UnicodeString& chosen) = 0;

    // Closes the window: the form's FormClose follows (once), then the message loop ends.
    virtual void Close() = 0;
};
