// Spreadsheet editing of the grid through the fake view: clipboard text, paste shapes, fill,
// Delete, cut, normalised cells, and the undo history of each table.
#include <gtest/gtest.h>

#include <string>

#include "tests/FakeView.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::WriteBytes;

namespace {

// Cells (left, top) to (right, bottom) as "a,b/c,d": columns joined by commas, rows by slashes.
std::string Region(FakeView& v, int left, int top, int right, int bottom) {
    // An empty cell adds nothing between its separators, so a row of 1 and two empty cells reads
    // "1,,". Expected strings in the tests depend on this to tell an empty cell from one that
    // holds "0".
    std::string s;
    for (int r = top; r <= bottom; ++r) {
        if (r > top) s += "/";
        for (int c = left; c <= right; ++c) {
            if (c > left) s += ",";
            s += testutil::U8(v.Cell(c, r));
        }
    }
    return s;
}

// The whole body in the same form.
std::string Body(FakeView& v) { return Region(v, 1, 1, 16, 16); }

// A body of zeros with the given cells changed, for whole-grid comparisons.
std::string BodyWith(std::initializer_list<std::tuple<int, int, std::string>> cells) {
    // It has to outlive the loop because v points at it for every cell that the list doesn't name.
    static const std::string zero(1, '0');
    std::string s;
    for (int r = 1; r <= 16; ++r) {
        for (int c = 1; c <= 16; ++c) {
            // The separators must come out exactly as in Region, or comparing a grid with BodyWith
            // would fail on equal cells.
            if (c > 1) s += ',';
            else if (r > 1) s += '/';
            // A pointer spares a string copy per cell. The search below doesn't stop at a match,
            // so if a position were listed twice, the later text would win.
            const std::string* v = &zero;
            for (const auto& [col, row, text] : cells)
                if (col == c && row == r) v = &text;
            s += *v;
        }
    }
    return s;
}

// For tests that start from a freshly shown form. A test that needs a settings file on disk uses
// Harness itself, because the file has to exist before FormShow runs.
struct Shown : Harness {
    Shown() { form.FormShow(); }
};

}  // namespace

// A final line end closes the last row instead of opening another, so "1\r\n\r\n" gives the rows
// "1" and "", while "\r\n" alone is one empty cell. Quotes are taken off only when the closing
// quote also ends the cell. Otherwise they stay as ordinary characters, as in "5 with no partner.
TEST(GridText, ClipboardTextBecomesRowsOfCells) {
    using Block = TCellBlock;
    struct Case { const char* label; const char16_t* text; Block block; };
    const Case cases[] = {
        {"spreadsheet: CR LF after every row", u"1\t2\r\n3\t4\r\n", {{u"1", u"2"}, {u"3", u"4"}}},
        {"LF, no line end at the end",         u"1\t2\n3\t4",       {{u"1", u"2"}, {u"3", u"4"}}},
        {"CR",                                 u"1\r2\r",           {{u"1"}, {u"2"}}},
        {"ragged rows stay ragged",            u"1\t2\t3\r\n4\r\n", {{u"1", u"2", u"3"}, {u"4"}}},
        {"one value",                          u"5",                {{u"5"}}},
        {"one empty cell",                     u"\r\n",             {{u""}}},
        {"nothing",                            u"",                 {}},
        {"a tab at the end is an empty cell",  u"1\t\r\n",          {{u"1", u""}}},
        {"an empty line inside is a row",      u"1\r\n\r\n2\r\n",   {{u"1"}, {u""}, {u"2"}}},
        {"only the last line end is dropped",  u"1\r\n\r\n",        {{u"1"}, {u""}}},
        {"quoted cell with a tab",             u"\"a\tb\"\t5\r\n",  {{u"a\tb", u"5"}}},
        {"quoted cell with a line break",      u"\"x\r\ny\"\t7\r\n8\r\n", {{u"x\r\ny", u"7"}, {u"8"}}},
        {"doubled quotes inside quotes",       u"\"say \"\"hi\"\"\"", {{u"say \"hi\""}}},
        {"a quote that opens nothing",         u"\"5\t6",           {{u"\"5", u"6"}}},
        {"quotes not ending the cell",         u"\"5\"x\t6",        {{u"\"5\"x", u"6"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Whole blocks are compared, row lengths included, so a short row has to stay short here.
        // Filling it up with empty cells is checked on GridPaste instead.
        EXPECT_EQ(TextToBlock(c.text), c.block);
    }
}

// The block holds one cell for each reason to quote: a tab, a double quote and a line break.
// Written bare, a\tb would read back as two cells and the line break would start a new row.
TEST(GridText, CopiedTextReadsBackAsTheSameCells) {
    const TCellBlock block = {{u"1", u"", u"101"}, {u"a\tb", u"say \"hi\"", u"x\r\ny"}};
    const UnicodeString text = BlockToText(block);
    // Ten characters cover the first row with its CR LF and the start of the second. They show
    // that plain cells go out bare and that the cell with a tab opens with a quote.
    EXPECT_EQ(text.substr(0, 10), u"1\t\t101\r\n\"a");   // CR LF after every row, as spreadsheets
    EXPECT_EQ(text.substr(text.size() - 2), u"\r\n");
    EXPECT_EQ(TextToBlock(text), block);
}

// A selection is anchor column and row, then end column and row, not sorted. Shift keeps the
// anchor: from (3,3), shift and column header 1 give {3,1,1,16}, where the end lies left of the
// anchor. Index 0 means a header on a plain or shifted click, while -2 or 40 is pulled back to 1
// or 16. A plain arrow starts from the anchor, so {3,3,6,6} moved right becomes the single cell
// (4,3), not (7,6).
TEST(GridSelection, ClicksKeysAndHeadersSelectRanges) {
    const TGridSelection at33 = SelectCell(3, 3);
    struct Case { const char* label; TGridSelection got, expected; };
    const Case cases[] = {
        {"click",                     ClickAt(at33, 5, 7, false),  {5, 7, 5, 7}},
        {"shift+click",               ClickAt(at33, 5, 7, true),   {3, 3, 5, 7}},
        {"drag beyond the body",      ClickAt(at33, 40, -2, true), {3, 3, 16, 1}},
        {"row header",                ClickAt(at33, 0, 4, false),  {1, 4, 16, 4}},
        {"shift+row header",          ClickAt(at33, 0, 6, true),   {1, 3, 16, 6}},
        {"column header",             ClickAt(at33, 9, 0, false),  {9, 1, 9, 16}},
        {"shift+column header",       ClickAt(at33, 1, 0, true),   {3, 1, 1, 16}},
        {"corner",                    ClickAt(at33, 0, 0, false),  {1, 1, 16, 16}},
        {"arrow",                     MoveBy({3, 3, 6, 6}, 1, 0, false), {4, 3, 4, 3}},
        {"shift+arrow moves the end", MoveBy({3, 3, 6, 6}, 0, -1, true), {3, 3, 6, 5}},
        {"arrow at the edge",         MoveBy(SelectCell(16, 1), 1, -1, false), {16, 1, 16, 1}},
        {"out of range is clamped",   ClampSelection({0, 17, -5, 99}), {1, 16, 1, 16}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.got, c.expected);
    }
    const TGridSelection s{5, 2, 3, 6};   // from the anchor up and left
    EXPECT_EQ(s.Left(), 3);
    EXPECT_EQ(s.Right(), 5);
    // Rows 2 to 6, both ends counted: 6 - 2 + 1 = 5.
    EXPECT_EQ(s.Rows(), 5);
    EXPECT_TRUE(s.Contains(4, 6));
    EXPECT_FALSE(s.Contains(4, 7));
}

// Letters and Enter do nothing without Ctrl, so typing into a cell isn't taken for a command.
// Adding Shift isn't ignored either: it turns Ctrl+Z into Redo and leaves Ctrl+C without a
// command.
TEST(GridKeys, ShortcutsAndTheMenuNameTheSameCommands) {
    struct Case { unsigned key; bool ctrl, shift; TGridCommand command; };
    const Case cases[] = {
        {'Z', true, false, TGridCommand::Undo},     {'Y', true, false, TGridCommand::Redo},
        {'Z', true, true, TGridCommand::Redo},      {'X', true, false, TGridCommand::Cut},
        {'C', true, false, TGridCommand::Copy},     {'V', true, false, TGridCommand::Paste},
        {'A', true, false, TGridCommand::SelectAll}, {GridKey::Delete, false, false, TGridCommand::Delete},
        {GridKey::Enter, true, false, TGridCommand::Fill},
        {GridKey::Delete, false, true, TGridCommand::Cut}, {GridKey::Insert, true, false, TGridCommand::Copy},
        {GridKey::Insert, false, true, TGridCommand::Paste},
        {'V', false, false, TGridCommand::None},    {GridKey::Enter, false, false, TGridCommand::None},
        {'C', true, true, TGridCommand::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(GridShortcut(c.key, c.ctrl, c.shift), c.command);
    }
    // Every menu entry shows the shortcut that GridShortcut maps to its command.
    for (const TGridMenuItem& item : GridMenu) {
        // Entries without a command are skipped first, since the checks below require a tab and a
        // shortcut in the caption.
        if (item.command == TGridCommand::None) continue;
        const UnicodeString caption = item.caption;
        const size_t tab = caption.find(u'\t');
        // Must stop the test here: npos + 1 wraps round to 0, and substr would then take the whole
        // caption for the shortcut.
        ASSERT_NE(tab, UnicodeString::npos);
        const UnicodeString keys = caption.substr(tab + 1);
        SCOPED_TRACE(testutil::U8(keys));
        const bool ctrl = keys.starts_with(u"Ctrl+");
        // For "Ctrl+Z" the last character is the key code itself. "Delete" is a word, so it has
        // its own branch, and another key spelt as a word would need one too.
        const unsigned key = keys == u"Delete" ? GridKey::Delete : static_cast<unsigned>(keys.back());
        // Shift is passed as false, so a menu shortcut that uses Shift would need its own parsing
        // above.
        EXPECT_EQ(GridShortcut(key, ctrl, false), item.command);
    }
}

// Each paste shape lands where a spreadsheet user expects; Undo takes it back whole, Redo again.
TEST(GridPaste, ShapesLandNormalisedAndUndoTakesThemBack) {
    struct Case {
        const char* label;
        TGridSelection selection;
        const char16_t* text;
        int left, top, right, bottom;    // the region to look at
        const char* region;              // its cells after the paste
        TGridSelection target;           // selected after the paste
        const char* status;              // "": the status line keeps the live count
    };
    // In the row of values outside the rule, $65 is hexadecimal, 6 * 16 + 5 = 101, and a leading
    // blank is accepted. The five counted cells are 50, 357, -1, abc and "7 " with its trailing
    // blank; the empty cell stays empty and isn't counted. A block that neither fills nor repeats
    // into the range goes to the top-left corner, not the anchor: {6,6,4,4} puts it at (4,4). At
    // (15,15) a block of 3 by 3 keeps only 1,2 and 4,5.
    const Case cases[] = {
        {"block at a cell", {3, 3, 3, 3}, u"1\t2\r\n3\t4\r\n", 3, 3, 5, 5,
         "1,2,0/3,4,0/0,0,0", {3, 3, 4, 4}, ""},
        {"LF without a last line end", {3, 3, 3, 3}, u"1\t2\n3\t4", 3, 3, 4, 4,
         "1,2/3,4", {3, 3, 4, 4}, ""},
        {"CR", {3, 3, 3, 3}, u"5\r6\r", 3, 3, 3, 5, "5/6/0", {3, 3, 3, 4}, ""},
        {"ragged rows empty what a short row lacks", {1, 1, 1, 1}, u"1\t2\t3\r\n4\r\n", 1, 1, 3, 2,
         "1,2,3/4,,", {1, 1, 3, 2}, ""},
        {"values outside the rule", {1, 1, 1, 1}, u"50\t357\t-1\tabc\t$65\t 7\t150\t9\t\t7 ", 1, 1, 10, 1,
         "0,0,0,0,101,7,150,9,,0", {1, 1, 10, 1}, "5 個のセルは線色にできない値のため 0 にしました"},
        {"a single value fills the range", {2, 2, 5, 4}, u"7\r\n", 1, 1, 6, 5,
         "0,0,0,0,0,0/0,7,7,7,7,0/0,7,7,7,7,0/0,7,7,7,7,0/0,0,0,0,0,0", {2, 2, 5, 4}, ""},
        {"a row repeats down the range", {1, 1, 3, 3}, u"1\t2\t3\r\n", 1, 1, 4, 4,
         "1,2,3,0/1,2,3,0/1,2,3,0/0,0,0,0", {1, 1, 3, 3}, ""},
        {"a block that does not fit the range lands at its top-left", {6, 6, 4, 4}, u"1\t2\r\n3\t4\r\n",
         4, 4, 6, 6, "1,2,0/3,4,0/0,0,0", {4, 4, 5, 5}, ""},
        {"clipped at the right and bottom edge", {15, 15, 15, 15}, u"1\t2\t3\r\n4\t5\t6\r\n7\t8\t9\r\n",
         14, 14, 16, 16, "0,0,0/0,1,2/0,4,5", {15, 15, 16, 16},
         "貼り付けた 3 行 × 3 列のうち、表に入る 2 行 × 2 列だけを貼り付けました"},
        {"a whole table", {1, 1, 1, 1},
         u"1\t2\t3\t4\t5\t6\t7\t8\t9\t101\t102\t103\t104\t105\t106\t107\r\n", 1, 1, 16, 1,
         "1,2,3,4,5,6,7,8,9,101,102,103,104,105,106,107", {1, 1, 16, 1}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new form for each case gives an empty history and a grid of zeros, so one Undo has to
        // lead straight back to the state before the paste.
        Shown h;
        const std::string before = Body(h.view);
        // GridPaste reads the range from the view and later writes the pasted range back to the
        // same field, so it has to be set first and is compared with the target afterwards.
        h.view.selection = c.selection;
        h.form.GridPaste(c.text);
        EXPECT_EQ(Region(h.view, c.left, c.top, c.right, c.bottom), c.region);
        EXPECT_EQ(h.view.selection, c.target);
        EXPECT_EQ(h.view.status, *c.status ? U(c.status) : h.form.LiveCountText());
        // Taken before Undo, because Redo has to reproduce exactly this grid, with its normalised
        // and emptied cells.
        const std::string after = Body(h.view);
        h.form.Undo();
        EXPECT_EQ(Body(h.view), before);
        h.form.Redo();
        EXPECT_EQ(Body(h.view), after);
    }
}

// A step is recorded only when a cell really changes; otherwise the user would press Undo and see
// nothing happen. The last paste changes one cell, which shows that CanUndo does turn true.
TEST(GridPaste, NothingToPasteOrNothingNewIsNoStep) {
    Shown h;
    h.view.selection = SelectCell(2, 2);
    h.form.GridPaste(u"");
    EXPECT_FALSE(h.form.CanUndo());
    h.form.GridPaste(u"0\t0\r\n");   // the cells hold "0" already
    EXPECT_FALSE(h.form.CanUndo());
    h.form.GridPaste(u"5");
    EXPECT_TRUE(h.form.CanUndo());
}

// Normalising happens when the value is entered, not when it is saved. A leading blank is accepted
// but a trailing one isn't, so " 7" gives 7 and "7 " gives 0. An empty cell stays empty on screen
// and turns into 0 only in the stored table.
TEST(GridEdit, TypedValueShowsWhatWillBeStored) {
    struct Case { const char16_t* typed; const char16_t* shown; int stored; };
    const Case cases[] = {
        {u"150", u"150", 150}, {u"9", u"9", 9}, {u"50", u"0", 0}, {u"357", u"0", 0},
        {u"-1", u"0", 0},      {u"abc", u"0", 0}, {u" 7", u"7", 7}, {u"7 ", u"0", 0},
        {u"$65", u"101", 101}, {u"", u"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testutil::U8(c.typed));
        Shown h;
        // Cells start at "0", so without the 8 a result of 0 could also mean that the second edit
        // was ignored.
        h.form.CellEdited(5, 3, u"8");
        h.form.CellEdited(5, 3, c.typed);
        EXPECT_EQ(h.view.Cell(5, 3), c.shown);
        h.form.Button1Click();
        // Tables count from 1, but lay is indexed by row and then column from 0, so cell (5,3) of
        // the first table is lay[2][4].
        EXPECT_EQ(h.form.LayTbl[1].lay[2][4], c.stored);
    }
}

TEST(GridEdit, EditsOutsideTheBodyAreIgnored) {
    Shown h;
    // Each pair lies one step outside the body, whose columns and rows both run from 1 to 16.
    for (auto [c, r] : {std::pair{0, 1}, {1, 0}, {17, 1}, {1, 17}}) h.form.CellEdited(c, r, u"5");
    EXPECT_EQ(h.view.Cell(0, 1), u"0");   // the header digit
    EXPECT_EQ(h.view.Cell(1, 0), u"0");
    EXPECT_EQ(Body(h.view), BodyWith({}));
    EXPECT_FALSE(h.form.CanUndo());
}

TEST(GridEdit, FillDeleteCutAndCopyActOnTheRange) {
    Shown h;
    h.view.selection = {2, 2, 3, 3};
    h.form.GridFill(u"150");
    // The region is one cell wider than the range on every side, so a fill that spills over would
    // show.
    EXPECT_EQ(Region(h.view, 1, 1, 4, 4), "0,0,0,0/0,150,150,0/0,150,150,0/0,0,0,0");
    h.form.GridFill(u"50");                      // normalised like a typed value
    EXPECT_EQ(Region(h.view, 2, 2, 3, 3), "0,0/0,0");
    h.form.GridFill(u"4");
    h.view.selection = {3, 2, 3, 3};
    EXPECT_EQ(h.form.GridCopy(), u"4\r\n4\r\n");
    EXPECT_EQ(h.form.GridCut(), u"4\r\n4\r\n");
    EXPECT_EQ(Region(h.view, 2, 2, 3, 3), "4,/4,");   // cut leaves empty cells
    h.view.selection = {2, 2, 2, 2};
    h.form.GridDelete();
    EXPECT_EQ(Region(h.view, 2, 2, 3, 3), ",/4,");
    h.view.selection = {1, 1, 3, 2};
    // An empty cell is copied as empty text, not as 0: the second row is 0, the deleted cell and
    // the cut cell.
    EXPECT_EQ(h.form.GridCopy(), u"0\t0\t0\r\n0\t\t\r\n");

    // Empty cells are stored as 0 and shown as "0" the next time the table is shown.
    h.view.ClickTab(1);
    h.view.ClickTab(0);
    // Only (2,3) still holds 4: the cut emptied column 3 and the delete emptied (2,2).
    EXPECT_EQ(Body(h.view), BodyWith({{2, 3, "4"}}));

    // Each command was one step: back through all of them.
    for (int i = 0; i < 5; ++i) h.form.Undo();
    // The five steps are three fills, the cut and the delete. Had a copy or the switch of tabs
    // added a step, five undos would stop short of the zeros. The history also survives the switch
    // to the other tab and back.
    EXPECT_EQ(Body(h.view), BodyWith({}));
}

TEST(GridEdit, CommandsOfKeysAndMenuReachTheSameHandlers) {
    Shown h;
    h.view.selection = SelectCell(1, 1);
    // Paste and Fill take their text as the second argument, while Copy and Cut hand theirs back
    // as the result.
    h.form.GridCommand(TGridCommand::Paste, u"1\t2\r\n");
    h.form.GridCommand(TGridCommand::SelectAll);
    EXPECT_EQ(h.view.selection, SelectAllCells());
    const UnicodeString all = h.form.GridCommand(TGridCommand::Copy);
    // The first row is 16 digits, 15 tabs and CR LF: 16 + 15 + 2 = 33 characters.
    EXPECT_EQ(all.substr(0, 33), u"1\t2\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\t0\r\n");
    EXPECT_EQ(h.form.GridCommand(TGridCommand::Cut), all);
    EXPECT_EQ(Region(h.view, 1, 1, 2, 1), ",");
    h.form.GridCommand(TGridCommand::Undo);
    EXPECT_EQ(Region(h.view, 1, 1, 3, 1), "1,2,0");
    h.form.GridCommand(TGridCommand::Redo);
    h.form.GridCommand(TGridCommand::Fill, u"3");
    // The far corner shows that the selection still covers the whole grid after Cut, Undo and
    // Redo, although no command selected it again.
    EXPECT_EQ(Region(h.view, 16, 16, 16, 16), "3");
    h.form.GridCommand(TGridCommand::Delete);
    EXPECT_EQ(Region(h.view, 16, 16, 16, 16), "");
}

// Select all, copy, switch tab, paste: the other table is the same, and OK saves both.
TEST(GridEdit, CopyingATableToAnotherTab) {
    Harness h;
    SettingsLines s(50, 50, "", "00000", "1");
    // Rows and columns count from 0 here, so (15,15) is the last cell of the table. The three
    // values differ and lie apart, so a shifted or swapped copy would be noticed.
    s.comment(1, "one").set(1, 0, 0, "3").set(1, 15, 15, "356").set(1, 7, 9, "101");
    WriteBytes(h.Dat(), s.Bytes());
    h.form.FormShow();
    h.form.GridCommand(TGridCommand::SelectAll);
    const UnicodeString table = h.form.GridCopy();
    // Tabs count from 0, so this shows table 7.
    h.view.ClickTab(6);
    // A block of 16 by 16 fits only when it starts at (1,1). From any other cell it would be
    // clipped, and the note about that would replace the live count checked next.
    h.form.GridPaste(table);
    EXPECT_EQ(h.view.status, U("選択 0 要素・表⑦ で変わる 0"));   // nothing clipped
    h.form.Button1Click();
    const auto dat = CrLfLines(ReadBytes(h.Dat()));
    // Stops the test if the file is shorter, because the lines below index into it without
    // checking.
    ASSERT_EQ(dat.size(), 5149u);
    for (int g = 0; g < 16; ++g)
        for (int l = 0; l < 16; ++l) ASSERT_EQ(dat[SettingsLines::Value(7, g, l)], dat[SettingsLines::Value(1, g, l)]);
    // The loop would also pass if both tables were wrong in the same way, so one cell is checked
    // against the value set at the start.
    EXPECT_EQ(dat[SettingsLines::Value(7, 7, 9)], "101");
    EXPECT_EQ(dat[8], "7");
}

// Each table keeps its own history while the others are shown, until the window closes.
TEST(GridUndo, EachTableUndoesItsOwnSteps) {
    Shown h;
    h.form.CellEdited(1, 1, u"5");                  // table 1
    h.form.CellEdited(2, 1, u"6");
    h.view.ClickTab(1);
    h.form.CellEdited(3, 3, u"7");                  // table 2
    h.form.Undo();
    EXPECT_EQ(Body(h.view), BodyWith({}));
    EXPECT_FALSE(h.form.CanUndo());
    h.form.Undo();                                  // nothing left in table 2: table 1 untouched
    EXPECT_EQ(Body(h.view), BodyWith({}));
    // Undoing with an empty history does no harm to the redo side: the 7 is still waiting for
    // table 2.
    EXPECT_TRUE(h.form.CanRedo());

    h.view.ClickTab(0);
    EXPECT_EQ(Body(h.view), BodyWith({{1, 1, "5"}, {2, 1, "6"}}));
    h.form.Undo();
    EXPECT_EQ(Body(h.view), BodyWith({{1, 1, "5"}}));
    EXPECT_EQ(h.view.selection, SelectCell(2, 1));  // the undone cells are selected
    h.form.Undo();
    EXPECT_EQ(Body(h.view), BodyWith({}));
    h.form.Redo();
    EXPECT_EQ(Body(h.view), BodyWith({{1, 1, "5"}}));
    h.form.CellEdited(4, 4, u"9");                  // a new step forgets what was undone
    // The forgotten step is the 6 at (2,1), which was undone and not yet redone.
    EXPECT_FALSE(h.form.CanRedo());

    h.view.ClickTab(1);
    // The new step in table 1 cleared only that table's redo list, so the 7 of table 2 can still
    // come back.
    h.form.Redo();
    EXPECT_EQ(Body(h.view), BodyWith({{3, 3, "7"}}));
    h.form.Button1Click();
    // One click stores both tables, though only table 2 is on show. Cell (4,4) is lay[3][3],
    // counted from 0.
    EXPECT_EQ(h.form.LayTbl[1].lay[0][0], 5);
    EXPECT_EQ(h.form.LayTbl[1].lay[3][3], 9);
    EXPECT_EQ(h.form.LayTbl[2].lay[2][2], 7);
}

TEST(GridUndo, ClearIsUndoneWithItsComment) {
    Shown h;
    h.view.TypeComment(u"plan B");
    h.form.CellEdited(4, 4, u"abc");                // shows "0": nothing to undo but the edit
    h.form.CellEdited(5, 5, u"102");
    const std::string before = Body(h.view);
    // Button3Click asks before it clears, and the view answers with this flag. The refused call
    // comes first, so that the undos below have to step back over just one Clear.
    h.view.answerYes = false;
    h.form.Button3Click();
    h.view.answerYes = true;
    h.form.Button3Click();
    EXPECT_EQ(h.view.comment, u"");
    EXPECT_EQ(Body(h.view), BodyWith({}));
    // Comment and cells come back together in one step; otherwise the table could end up with its
    // old values and an empty comment.
    h.form.Undo();
    EXPECT_EQ(h.view.comment, u"plan B");
    EXPECT_EQ(Body(h.view), before);
    h.form.Redo();
    EXPECT_EQ(h.view.comment, u"");
    EXPECT_EQ(Body(h.view), BodyWith({}));
    h.form.Undo();
    h.form.Undo();                                  // the edit before the Clear
    // The second Undo takes back only the 102. The typed comment stays, as it isn't part of a cell
    // edit's step.
    EXPECT_EQ(h.view.comment, u"plan B");
    EXPECT_EQ(Body(h.view), BodyWith({}));
}

TEST(GridUndo, ImportIsOneStep) {
    Shown h;
    // Placed in the last cell, which the imported lines don't mention, to show that an import
    // replaces the whole table.
    h.form.CellEdited(16, 16, u"9");
    h.form.MemoT = {u"LAYCOL_0=1,2,50", u"LAYCOL_1=3"};
    h.form.LoadJwfLayCol();
    const std::string imported = Body(h.view);
    // LAYCOL_0 fills row 1 and LAYCOL_1 row 2, and positions without a value become empty. The 50
    // stays as it is, whereas typing it would give 0.
    EXPECT_EQ(Region(h.view, 1, 1, 4, 2), "1,2,50,/3,,,");   // the file's texts as they stand
    EXPECT_EQ(h.view.Cell(16, 16), u"");
    h.form.Undo();
    EXPECT_EQ(Body(h.view), BodyWith({{16, 16, "9"}}));
    h.form.Redo();
    EXPECT_EQ(Body(h.view), imported);
}

// The live count and the preview follow the grid: every change of it, and only a change, is
// announced once, after the view shows it.
TEST(GridChanged, EveryChangeOfTheShownGridIsAnnounced) {
    Shown h;
    int calls = 0;
    std::string seen;
    // Set after FormShow, so the first display isn't counted. The callback reads the cell at the
    // moment of the call, so announcing before the view is updated would leave the old text in
    // seen.
    h.form.OnGridChanged = [&] {
        ++calls;
        seen = testutil::U8(h.view.Cell(1, 1));
    };
    struct Step { const char* label; std::function<void()> act; int calls; const char* cell; };
    // The steps share one form and run in this order, each starting from the cell the one before
    // left: undo returns to the 7 of the fill because delete came just before. "05" normalises to
    // the "5" already there, so it announces nothing.
    const Step steps[] = {
        {"typed",            [&] { h.form.CellEdited(1, 1, u"5"); }, 1, "5"},
        {"typed, no change", [&] { h.form.CellEdited(1, 1, u"05"); }, 0, "5"},
        {"paste",            [&] { h.view.selection = SelectCell(1, 1); h.form.GridPaste(u"6"); }, 1, "6"},
        {"fill",             [&] { h.form.GridFill(u"7"); }, 1, "7"},
        {"delete",           [&] { h.form.GridDelete(); }, 1, ""},
        {"undo",             [&] { h.form.Undo(); }, 1, "7"},
        {"redo",             [&] { h.form.Redo(); }, 1, ""},
        {"tab switch",       [&] { h.view.ClickTab(3); }, 1, "0"},
        {"import",           [&] { h.form.MemoT = {u"LAYCOL_0=8"}; h.form.LoadJwfLayCol(); }, 1, "8"},
        {"clear",            [&] { h.form.Button3Click(); }, 1, "0"},
        {"copy",             [&] { h.form.GridCopy(); }, 0, "0"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.label);
        calls = 0;
        s.act();
        EXPECT_EQ(calls, s.calls);
        // Without a call, seen still holds the text from an earlier step, so it says nothing about
        // this one.
        if (s.calls) { EXPECT_EQ(seen, s.cell); }
        EXPECT_EQ(testutil::U8(h.view.Cell(1, 1)), s.cell);
    }
}

// The note about a clipped paste goes with the next edit and the live count comes back; the
// problem line of the start-up stands beside both.
TEST(GridPaste, ClippedNoteGivesWayToTheLiveCount) {
    Harness h;
    // Has to be in place before FormShow, which reads the file at start-up and sets the problem
    // line.
    UnreadableFile dat(h.Dat(), SettingsLines(50, 50, "", "00000", "1").Bytes());
    h.form.FormShow();
    const UnicodeString problem = U("JWC_TEMP.TXT がありません　"
                                    "t846.dat を読み込めません（変換表は保存されません）");
    EXPECT_EQ(h.view.problem, problem);
    EXPECT_EQ(h.view.status, U("選択 0 要素・表① で変わる 0"));
    // Column 16 is the last one, so only the first of the two pasted values fits.
    h.view.selection = SelectCell(16, 1);
    h.form.GridPaste(u"1\t2\r\n");
    EXPECT_EQ(h.view.status, U("貼り付けた 1 行 × 2 列のうち、表に入る 1 行 × 1 列だけを貼り付けました"));
    h.form.CellEdited(1, 1, u"3");
    EXPECT_EQ(h.view.status, U("選択 0 要素・表① で変わる 0"));
    // The problem text has its own field, so neither the note nor the returning count may
    // overwrite it.
    EXPECT_EQ(h.view.problem, problem);
}

// Only a text whose meaning is lost counts as changed. Every spelling of zero passes, even " 0 "
// with blanks on both sides, because the result is 0 anyway, while "7 " loses its 7. An empty text
// passes but a lone blank doesn't, and a full-width zero isn't read as a digit.
TEST(GridEdit, TheRuleChangesTextsAndNumbersThatAreNoColour) {
    struct Case { const char16_t* typed; bool changed; };
    const Case cases[] = {
        {u"", false},    {u"0", false},    {u"00", false},  {u" 0 ", false}, {u"$0", false},
        {u"0x0", false}, {u"-0", false},   {u"5", false},   {u" 7", false},  {u"$65", false},
        {u"101", false}, {u"356", false},  {u"abc", true},  {u"50", true},   {u"357", true},
        {u"-1", true},   {u"7 ", true},    {u"あ", true},   {u"$", true},    {u"x", true},
        {u"0x", true},   {u" ", true},     {u"1.5", true},  {u"０", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuleChangesCell(c.typed), c.changed) << testutil::U8(c.typed);
}

// A typed, filled or pasted value the rule turns into 0 is said, with how many cells; the note
// is part of the step: undone with it, and gone with the next edit.
TEST(GridEdit, ValuesTheRuleChangesAreCountedInTheStatusLine) {
    Shown h;
    // Taken before any edit. With nothing selected the count stays the same whatever the cells
    // hold, so it can be compared again later.
    const UnicodeString count = h.form.LiveCountText();
    h.form.CellEdited(1, 1, u"abc");                 // the cell held 0 already: still said
    EXPECT_EQ(h.view.status, U("1 個のセルは線色にできない値のため 0 にしました"));
    h.form.CellEdited(1, 1, u"5");
    EXPECT_EQ(h.view.status, count);

    h.view.selection = {2, 2, 4, 3};
    h.form.GridFill(u"357");
    // The range is 3 columns by 2 rows, and each of its cells counts: 3 * 2 = 6.
    EXPECT_EQ(h.view.status, U("6 個のセルは線色にできない値のため 0 にしました"));

    // A spreadsheet's block with its header row, clipped at the right edge.
    h.view.selection = SelectCell(15, 1);
    h.form.GridPaste(u"名前\t壁\t柱\r\n1\t2\t3\r\n");
    EXPECT_EQ(Region(h.view, 15, 1, 16, 2), "0,0/1,2");
    // Both notes appear together, clipping first. Only cells that land in the grid are counted: 名前
    // and 壁 become 0, while 柱 would fall in column 17 and is left out, which makes 2 and not 3.
    EXPECT_EQ(h.view.status, U("貼り付けた 2 行 × 3 列のうち、表に入る 2 行 × 2 列だけを貼り付けました"
                               "　2 個のセルは線色にできない値のため 0 にしました"));
    h.form.Undo();                                   // the whole paste, one step
    EXPECT_EQ(Region(h.view, 15, 1, 16, 2), "0,0/0,0");
    // Undo takes the note away with the cells it describes, and the live count returns.
    EXPECT_EQ(h.view.status, count);
    h.form.Redo();
    EXPECT_EQ(Region(h.view, 15, 1, 16, 2), "0,0/1,2");

    h.view.selection = SelectCell(1, 1);
    h.form.GridPaste(u"7\t$65\r\n");                  // every value a colour: no note
    EXPECT_EQ(h.view.status, h.form.LiveCountText());
}
