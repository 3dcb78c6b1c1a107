// The grid as a view of one table: storing, showing, tab switching and Clear.
#include <gtest/gtest.h>

#include "tests/FakeView.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::WriteBytes;

TEST(TableView, TypedCellIsNormalisedWhenTheTabIsLeftAndShownAgain) {
    struct Case { const char* label; const char16_t* typed; const char16_t* shown; };
    const Case cases[] = {
        {"SXF colour",         u"150", u"150"},
        {"standard colour",    u"9",   u"9"},
        {"between the ranges", u"50",  u"0"},
        {"above the ranges",   u"357", u"0"},
        {"negative",           u"-1",  u"0"},
        {"letters",            u"abc", u"0"},
        {"empty",              u"",    u"0"},
        {"leading blank",      u" 7",  u"7"},
        {"trailing blank",     u"7 ",  u"0"},
        {"hexadecimal",        u"$65", u"101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        h.form.FormShow();
        // Tabs count from 0 and tables from 1, so this shows table 2. Cell 16, 16 is its last one,
        // since row 0 and column 0 hold the headers.
        h.view.ClickTab(1);
        h.form.CellEdited(16, 16, c.typed);   // layer group F, layer F
        h.view.ClickTab(4);
        EXPECT_EQ(h.view.Cell(16, 16), u"0");   // table 5 is shown meanwhile
        // Leaving the tab stored the typed text as a number and coming back wrote that number into
        // the grid. The text shown is therefore the normalised one: $65 comes back as 101.
        h.view.ClickTab(1);
        EXPECT_EQ(h.view.Cell(16, 16), c.shown);
    }
}

TEST(TableView, EachTabKeepsItsOwnCommentAndGrid) {
    Harness h;
    h.form.FormShow();
    h.view.TypeComment(U("一"));
    h.form.CellEdited(1, 1, u"1");
    h.view.ClickTab(19);
    h.view.TypeComment(U("二十"));
    h.form.CellEdited(2, 3, u"2");
    h.view.ClickTab(0);
    EXPECT_EQ(h.view.comment, U("一"));
    EXPECT_EQ(h.view.Cell(1, 1), u"1");
    EXPECT_EQ(h.view.Cell(2, 3), u"0");
    // The grid takes column before row, the table takes group before layer. Column 2, row 3 is
    // thus layer 1 of group 2. The unequal numbers would expose a swap.
    EXPECT_EQ(h.form.LayTbl[20].lay[2][1], 2);
}

TEST(TableView, ClearAsksAndEmptiesOnlyAfterYes) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        Harness h;
        h.form.FormShow();
        h.view.TypeComment(u"note");
        h.form.CellEdited(4, 4, u"9");
        h.view.answerYes = yes;
        // The question is asked whatever the answer will be, so one confirmation is expected in
        // both rounds. Answering no has to leave comment and cell as typed.
        h.form.Button3Click();
        EXPECT_EQ(h.view.confirmations, 1);
        EXPECT_EQ(h.view.clearMessage,
                  U("この設定画面のレイヤ設定をクリアします。よろしいですか？\r\n"
                    "（※画面切替／[OK]をせず[キャンセル]をした場合は保存されません）"));
        EXPECT_EQ(h.view.comment, yes ? u"" : u"note");
        EXPECT_EQ(h.view.Cell(4, 4), yes ? u"0" : u"9");
        EXPECT_EQ(h.view.Cell(4, 0), u"3");   // headers stay
    }
}

TEST(TableView, ClearReachesTheTableOnlyWhenStored) {
    Harness h;
    SettingsLines s(50, 50, "", "00000", "1");
    s.comment(1, "kept").set(1, 0, 0, "5");
    WriteBytes(h.Dat(), s.Bytes());
    h.form.FormShow();
    h.form.Button3Click();
    EXPECT_EQ(h.form.LayTbl[1].Comment, u"kept");   // only the view is cleared
    // Switching away stores the cleared view in table 1, and switching back shows the table again.
    // The empty grid now comes from the table itself.
    h.view.ClickTab(1);
    h.view.ClickTab(0);
    EXPECT_EQ(h.view.comment, u"");
    EXPECT_EQ(h.view.Cell(1, 1), u"0");
    // By now the table in memory is empty while the file still has the comment and the 5. Cancel
    // must not save, or the clearing would become permanent.
    h.form.Button2Click();
    EXPECT_EQ(ReadBytes(h.Dat()), s.Bytes());       // Cancel: the next start shows it as it was
}

TEST(TableView, EditedTabIsSavedAndTheTabSelectedAtOkConverts) {
    Harness h;
    WriteBytes(h.Temp(), "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n0 0 10 0\r\n");
    h.form.FormShow();
    h.view.ClickTab(1);
    h.form.CellEdited(1, 1, u"4");        // table 2: layer group 0, layer 0 -> 4
    h.view.ClickTab(4);
    h.form.CellEdited(1, 1, u"6");        // table 5: -> 6
    // OK has to store the grid of the open tab first, then convert with that table and save. Table
    // 5 gives colour 6; a conversion with the table edited earlier would give 4.
    h.form.Button1Click();
    EXPECT_EQ(ReadBytes(h.Temp()), "hd\r\nlg0\r\nly0\r\nlc6\r\nlt1\r\n0 0 10 0\r\n");
    auto dat = CrLfLines(ReadBytes(h.Dat()));
    ASSERT_EQ(dat.size(), 5149u);
    // The selected tab, 4, is saved as table number 5.
    EXPECT_EQ(dat[8], "5");
    EXPECT_EQ(dat[SettingsLines::Value(2, 0, 0)], "4");
    EXPECT_EQ(dat[SettingsLines::Value(5, 0, 0)], "6");
}

TEST(TableView, CommentWithALineBreakBecomesOneLine) {
    Harness h;
    h.form.FormShow();
    h.view.TypeComment(u"first\r\nsecond");
    // The break disappears when the comment is stored on leaving the tab, so the view gets one
    // line back. The CR LF pair counts as one blank.
    h.view.ClickTab(1);
    h.view.ClickTab(0);
    EXPECT_EQ(h.view.comment, u"first second");
}
