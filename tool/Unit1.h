// The tool's main window as logic: its state (tables, options, position, the drawing store) and
// its event handlers. Controls are reached only through IForm1View, so everything here runs
// without a window: tool/window/ binds it to Win32, the console front end and tests to fields.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "helpers/MyFunc.h"
#include "tool/Form1View.h"
#include "tool/preview/Preview.h"
#include "tool/rules/NameRules.h"
#include "tool/rules/Recolour.h"
#include "tool/rules/LearnRules.h"
#include "tool/rules/TableFile.h"
#include "tool/rules/SelectionCounts.h"
#include "transfer/JwwGaibu.h"

// One conversion table: a one-line note and the colour for every layer group (row) and layer
// (column). 0 = keep the colour, 1-9 standard colours, 101-356 SXF colours. A cell of 0 takes
// the colour of the first of Rules whose patterns match the layer's names (at most kMaxRules).
struct TLayerTable {
    UnicodeString Comment;
    int lay[16][16]{};
    std::vector<TNameRule> Rules;
};

// A comment is one line of the settings file: CR LF, CR and LF in it become one blank each.
UnicodeString OneLineComment(const UnicodeString& s);

// What a transfer file that was read holds: the host's files begin with "hq".
enum class TTempContent {
    Host,         // begins with "hq"
    Empty,        // nothing but a byte-order mark, blanks and line ends
    Foreign,      // something else: only what the reader recognised comes back on OK
};

// The outcome of one run: how the files fared and what the conversion changed. TempState is
// Missing (no JWC_TEMP.TXT: the store is empty, OK saves the tables and writes no file), Read,
// or Unreadable (it exists but could not be read: OK leaves it untouched).
struct TRunOutcome {
    TTempState TempState = TTempState::Missing;
    TTempContent TempContent = TTempContent::Host;   // when TempState is Read
    bool DatUnreadable = false;             // the settings file exists but could not be read
    bool DatReadOnly = false;               // the settings file is read-only: OK leaves it as it is
    bool TempWritten = false;               // the close sequence wrote JWC_TEMP.TXT
    bool DatWritten = false;                // the close sequence wrote the settings file
    // The system's reason when writing JWC_TEMP.TXT or the settings file failed; empty when it
    // was written or not tried (an unreadable file is left alone, not written over).
    UnicodeString TempWriteError, DatWriteError;
    TKindCounts Recoloured;                 // entities whose colour changed, by kind
};

// The shown table as values: the grid, the comment box and the check boxes display it and report
// edits to the form, which changes it in one place (ShowChange, CommentEdited, SetOption).
struct TShownTable {
    TGridCell cells[16][16];                // row = layer group, column = layer
    UnicodeString comment;                  // as typed; stored as one line
    TRecolourOptions options;               // check boxes 1-5
    std::vector<TNameRule> rules;           // the table's name rules, in order

    // The values as OK stores them: an empty cell is 0.
    void Values(TTableValues& lay) const {
        for (int g = 0; g < 16; ++g)
            for (int l = 0; l < 16; ++l) lay[g][l] = cells[g][l].value;
    }
};

class TForm1 {
public:
    // programPath: the program file's full path (tests pass a file name in a temporary folder).
    TForm1(IForm1View& view, const UnicodeString& programPath);
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // --- fields of the window ---
    UnicodeString DatFile;                  // settings file: program path with ".dat"
    bool OKflag = false;                    // confirmed with OK: the close sequence writes
    int Fmx = 0, Fmy = 0;                   // window position
    int LayN = 0;                           // current table 1-20
    TLayerTable LayTbl[21];                 // tables 1-20; entry 0 is unused
    std::unique_ptr<TJGdata> JG;            // created at start-up, freed at close
    UnicodeString ExeDir;                   // program folder with a trailing separator

    // Where the preview window was, for the next time it opens ("PREVIEW=" in the settings).
    struct TPlace {
        int left = 0, top = 0, width = 0, height = 0;
        bool known = false;
        bool maximised = false;             // the main window only
    } PreviewPlace;
    // The main window's size where it stands when not maximised, and whether it was
    // maximised ("WINDOW=" in the settings); its left and top are Fmx and Fmy.
    TPlace WindowPlace;
    // Lines after the twenty tables that this version does not know: kept as they are.
    std::vector<UnicodeString> DatExtraLines;

    // The import dialog's remembered state (kept from one import to the next within a run).
    UnicodeString JwfFileName;              // the dialog's current file name
    UnicodeString JwfInitialDir;            // the dialog's initial folder (line 3 of the settings)

    bool WriteDatFileOnOK = true;           // the console front end clears it
    // How the run went, for the console front end, the window's problem line and tests.
    TRunOutcome Outcome;

    // What the selection holds, counted at start-up when CountSelection is set (the window;
    // the console front end only for its report).
    bool CountSelection = true;
    std::unique_ptr<TSelectionCounts> Counts;

    // How long the steps of the run took, in milliseconds (read by the benchmark): the settings
    // file and the transfer file at start-up, counting the selection, the conversion, and the
    // output (re-emission and save), of which the save alone; and the chunks the output went
    // through side by side, and of those the ones formatted again (0 on one thread).
    struct TTimings {
        double settings = 0, read = 0, count = 0, convert = 0, write = 0, save = 0;
        int chunksWritten = 0, chunksWrittenAgain = 0;
        static double Now() {
            return std::chrono::duration<double, std::milli>(
                       std::chrono::steady_clock::now().time_since_epoch()).count();
        }
    } Timings;

    // --- event handlers ---
    void FormShow();                        // start-up sequence
    void Button1Click();                    // OK
    void Button2Click();                    // Cancel
    // Before the window closes any way but OK (Cancel, Escape, the close box): false when the
    // user wants to go back to the window, asked only when something OK would save changed.
    bool FormCloseQuery();
    void FormClose();                       // close sequence (runs once)
    void TabControl1Changing();             // before the tab changes: store the shown table
    void TabControl1Change();               // after: show the new table
    void Button3Click();                    // Clear (after confirmation)
    void Button4Click();                    // import a .jwf file
    void CellFocused(int col, int row);     // the focused or hovered grid cell changed
    void OptionClicked(int n, bool on);     // check box n (1-5) was toggled, now showing on
    void CommentEdited(const UnicodeString& text);   // the comment box's text changed
    // A tab's tooltip: "表③：<comment>", or that the table has none.
    UnicodeString TabTip(int index);

    // --- the preview: the selection as the host draws it, in the colours the shown table gives ---
    // The display list, made when first asked for; null when there is no drawing.
    const TDisplayList* PreviewList();
    // Every colour slot's colour: after the conversion with the shown table and options, or
    // (before) as the drawing stands.
    std::vector<TSlotColour> PreviewPalette(bool before);
    // The layer (group * 16 + layer) of the grid's current cell, which the preview can highlight.
    int CurrentLayer();

    // --- spreadsheet editing of the grid: the window forwards keys, clicks and clipboard text ---
    // Every change of the shown grid and comment (a table shown, an edit, an undo) passes
    // through one place, which calls OnGridChanged afterwards. Edits, pastes, fills, cuts,
    // Delete, Clear and the import are steps of the shown table's undo history.
    void CellEdited(int col, int row, const UnicodeString& text);   // typed text committed
    UnicodeString GridCopy();               // the selected range as clipboard text
    UnicodeString GridCut();                // the same, and the range emptied
    void GridPaste(const UnicodeString& text);
    void GridDelete();                      // empties the range (stored as 0)
    void GridFill(const UnicodeString& text);   // typed text + Ctrl+Enter: the whole range
    void Undo();
    void Redo();
    bool CanUndo();
    bool CanRedo();
    // A command of the grid's keys or context menu. text: the clipboard's text for Paste, the
    // typed text for Fill. Returns the text for the clipboard after Copy and Cut.
    UnicodeString GridCommand(TGridCommand command, const UnicodeString& text = {});
    // --- the shown table's name rules, learning from the drawing, and tables as files ---
    // Each is one step of the shown table's undo history and leaves a note on the status line.
    void SetRules(std::vector<TNameRule> rules);     // the rules pane's edit: the whole new list
    void LearnRulesClick();                 // "この図面から規則を作る"
    void LearnCellsClick();                 // "この図面から表を作る"
    // The shown table (cells, comment, rules) replaced by one that was read.
    void ApplyTableData(const TTableData& t);
    TTableData ShownTableData() const;      // the shown table as a table file holds it
    void ExportTableClick();                // "表を書き出す…": the dialog, then ExportTable
    void ImportTableClick();                // "表を読み込む…": the dialog, then ImportTable
    UnicodeString TableFileName;            // the table dialogs' last file, within a run
    UnicodeString TableDialogName() const;  // the name the dialogs start with
    bool ExportTable(const UnicodeString& path);   // "表を書き出す…" once the file is chosen
    bool ImportTable(const UnicodeString& path);   // "表を読み込む…": false, nothing changed, when refused
    // The rules "この図面から規則を作る" makes for an empty table, with the shown options.
    TLearntRules LearntFromEmpty();
    // How many selected entities each shown rule decides (the rules pane's count column).
    std::vector<int> ShownRuleCounts();
    // The rules pane's edits, each one step (a change that changes nothing is none):
    void RuleAdd();                         // a rule for the current cell's layer, at the end
    void RuleDelete(int i);
    void RuleMove(int i, int delta);        // up (-1) or down (+1), as far as the list goes
    // A field typed in place: column 0 the group's pattern, 1 the layer's, 2 the colour, which
    // takes what a cell takes but 0; a value no rule may give is refused with a note.
    void RuleEdited(int i, int column, const UnicodeString& text);
    // Called after every change of what OK would convert with: the shown grid (tab changes,
    // edits, undo, Clear, import) and the options.
    std::function<void()> OnGridChanged;

    // --- operations ---
    // True when closing without OK would lose something OK saves: a table's values or comment
    // (the shown grid included) or an option. Switching tabs and moving the window are none.
    bool HasChanges();
    // What went wrong at start-up, one text per problem, each saying what OK will do; the
    // window shows them apart from the live count until it closes.
    std::vector<UnicodeString> StartupProblems() const;
    // True when OK rewrites the settings file: it could be read (or is not there yet), it is
    // not read-only, and the front end keeps it.
    bool SavesTablesOnOK() const {
        return WriteDatFileOnOK && !Outcome.DatUnreadable && !Outcome.DatReadOnly;
    }
    // False only when the settings file exists but could not be read (the defaults stay).
    bool OpenDatFile();
    // True when the settings file was replaced; on failure the previous file stays.
    bool SaveDatFile();
    // Converts the colours with table LayN and writes JWC_TEMP.TXT; true when it was written.
    bool RunGaibuProc();
    void ShowTab(int n);
    void StoreTab(int n);
    void LoadJwfLayCol();                   // fills the grid from MemoT
    UnicodeString TempFile() const;         // ExeDir + "JWC_TEMP.TXT"

    // The shown table, its values as OK would store them, and the options.
    const TShownTable& Shown() const { return shown_; }
    void ShownValues(TTableValues& lay) const { shown_.Values(lay); }
    TRecolourOptions ShownOptions() const { return shown_.options; }
    // The colours OK would convert with: the shown cells, and the shown rules where a cell is 0,
    // by the drawing's names. Worked out again only after a change of the cells or the rules.
    const TEffectiveTable& ShownEffective();
    // The same for a stored table (1-20; any other number keeps every colour).
    TEffectiveTable EffectiveOf(int table) const;
    // The drawing's names as the rules match them (empty lists without a drawing).
    TLayerNames Names() const;
    // Whether the drawing gives any group or layer a name (a file without "#gn" gives none).
    bool DrawingHasNames() const;
    // Sets option n (1-5) and shows it, as the settings file or an argument says.
    void SetOption(int n, bool on);
    // "選択 1,234 要素・表② で変わる 987": what OK would recolour with the shown table.
    UnicodeString LiveCountText();
    // The focused cell's line: names, what the selection holds there, its colours, the table's.
    UnicodeString CellInfoText(int group, int layer);
    TLayerInfo LayerInfo() const;

    std::vector<UnicodeString> MemoT;       // line buffer of the import

private:
    IForm1View& view;
    UnicodeString programPath_;
    bool closed_ = false;
    TUndoHistory history_[21];              // per table 1-20, until the window closes
    // The tables and options as start-up left them, to tell whether closing loses anything.
    std::vector<TLayerTable> startTables_;
    TRecolourOptions startOptions_;
    TShownTable shown_;
    TEffectiveTable effective_;             // of shown_, valid while effectiveValid_
    bool IsShown(const TLayerTable& t) const;   // its values and rules are the shown ones
    bool effectiveValid_ = false;
    bool editStatusShown_ = false;          // the status line holds a note of the last edit
    int infoCol_ = 0, infoRow_ = 0;         // the cell the cell line tells about
    TLayerInfo layerInfo_;                  // names, counts and states, fixed once read
    std::unique_ptr<TDisplayList> previewList_;

    void ShowLiveCount();                   // the status line, unless a note stands there
    void ShowRuleColours();                 // the cells a rule decides, to the view

    int ShownTable();                       // the table of the selected tab, 1-20
    // The one place that writes the shown grid and comment: one side of a step.
    void ShowChange(const TGridChange& change, bool after);
    // A step of editing: shown and recorded, unless it changes nothing.
    void Commit(TGridChange change);
    void RetakeStep(const TGridChange* step, bool after);   // Undo (before side), Redo (after)
    // The step that gives every cell of range the cell cellOf(col, row) returns.
    TGridChange ChangeRange(const TGridSelection& range,
                            const std::function<TGridCell(int col, int row)>& cellOf);
    void EditStatus(const UnicodeString& note);   // a note of an edit; empty: back to the count
    // The step, and a note when the colour rule turned ruleChanged of its typed or pasted
    // cells into 0 (added after note, when there is one).
    void CommitNoting(TGridChange change, int ruleChanged, UnicodeString note = {});
    void ReportWriteFailures();             // the box after OK when a file could not be written
    void ShowWaitingFor(const UnicodeString& path);   // the status line while a file is held
};

// Texts the logic shows.
namespace Form1Text {
inline constexpr char16_t Busy[] = u"処理中です";
inline constexpr char16_t Writing[] = u"ファイル生成中です";
inline constexpr char16_t TempMissing[] = u"JWC_TEMP.TXT がありません（変換表だけを保存します）";
inline constexpr char16_t TempUnreadable[] = u"JWC_TEMP.TXT を読み込めません（変換表だけを保存します）";
// The same two when the settings file will not be written either: the settings file's own
// problem follows and says so, and OK writes nothing at all.
inline constexpr char16_t TempMissingNoSave[] = u"JWC_TEMP.TXT がありません";
inline constexpr char16_t TempUnreadableNoSave[] = u"JWC_TEMP.TXT を読み込めません";
inline constexpr char16_t TempEmpty[] = u"JWC_TEMP.TXT が空です（図形はありません。変換表は保存します）";
inline constexpr char16_t TempForeign[] = u"JWC_TEMP.TXT が「hq」で始まりません（読めた図形だけ書き戻します）";
inline constexpr char16_t TabMark[20][2] = {
    u"①", u"②", u"③", u"④", u"⑤", u"⑥", u"⑦", u"⑧", u"⑨", u"⑩",
    u"⑪", u"⑫", u"⑬", u"⑭", u"⑮", u"⑯", u"⑰", u"⑱", u"⑲", u"⑳",
};
inline constexpr char16_t DatUnreadable[] = u"t846.dat を読み込めません（変換表は保存されません）";
inline constexpr char16_t DatReadOnly[] = u"t846.dat は読み取り専用です（変換表は保存されません）";
// After a file's name, while another program holds the file and the tool waits for it.
inline constexpr char16_t WaitingFor[] = u" を他のプログラムが使用中です。待っています…";
inline constexpr char16_t TempNotWritten[] = u"変換結果を書き込めませんでした。図面は変更されません。";
inline constexpr char16_t DatNotWritten[] = u"変換表を保存できませんでした。";
inline constexpr char16_t LayerCaption[] = u"レイヤ";
inline constexpr char16_t GroupCaption[] = u"レ\r\nイ\r\nヤ\r\nグ\r\nル\r\n｜\r\nプ";
inline constexpr char16_t DiscardQuestion[] = u"変更した変換表を保存せずに閉じますか？";
inline constexpr char16_t JwfNoColours[] = u"このファイルにはレイヤの線色がありません（表は変えていません）";
inline constexpr char16_t JwfUnreadable[] = u"ファイルを読み込めません（表は変えていません）";
// A rule's colour typed that no rule may give: the rule keeps its colour.
inline constexpr char16_t RuleColourRefused[] = u"線色にできない値のため、規則の線色は変えていません";
inline constexpr char16_t RulesFull[] = u"規則は 64 件までです";
// "3 個のセルは線色にできない値のため 0 にしました"
inline UnicodeString RuleChangedNote(int cells) {
    return IntToStrS(cells) + u" 個のセルは線色にできない値のため 0 にしました";
}
inline constexpr char16_t ClearQuestion[] =
    u"この設定画面のレイヤ設定をクリアします。よろしいですか？\r\n"
    u"（※画面切替／[OK]をせず[キャンセル]をした場合は保存されません）";
}  // namespace Form1Text
