// One run of the tool through a fake view: start-up, OK, Cancel, the close box.
#include <gtest/gtest.h>

#include "FakeView.h"
#include "TextFile.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::WriteBytes;

namespace {

// A small selection as the host writes it: settings, then two lines and a circle.
const std::string SmallTemp =
    "hq\r\nlg0\r\nly2\r\nlc5\r\nlt1\r\n#\r\n"
    "lg0\r\nly2\r\nlc5\r\nlt1\r\n0 0 100 0\r\nci 50 50 25\r\nly3\r\nlc2\r\nz1\r\n0 0 0 50\r\n";

}  // namespace

TEST(Flow, StartUpWithoutSettingsFileShowsTheDefaults) {
    Harness h;
    h.form.FormShow();

    EXPECT_EQ(h.view.left, 50);
    EXPECT_EQ(h.view.top, 50);
    EXPECT_EQ(h.view.tab, 0);
    // The view counts tabs from 0 and the form counts tables from 1, so tab 0 goes with LayN 1;
    // the settings file uses the form's count.
    EXPECT_EQ(h.form.LayN, 1);
    EXPECT_EQ(h.view.comment, u"");
    EXPECT_EQ(h.view.status, U("選択 0 要素・表① で変わる 0"));   // the live count
    for (int n = 1; n <= 5; ++n) EXPECT_FALSE(h.view.options[n]) << n;
    for (const auto& row : h.view.Grid())
        for (const auto& cell : row) EXPECT_EQ(cell, u"0");
    // Column 0 and row 0 hold hexadecimal headings, so a layer or group sits one further along in
    // the grid: group 15 is headed F in row 16, layer 10 is headed A in column 11.
    EXPECT_EQ(h.view.Cell(0, 1), u"0");
    EXPECT_EQ(h.view.Cell(0, 16), u"F");
    EXPECT_EQ(h.view.Cell(11, 0), u"A");
    EXPECT_EQ(h.view.Cell(0, 0), u"");
    EXPECT_EQ(h.view.layerCaption, U("レイヤ"));
    EXPECT_EQ(h.view.groupCaption, U("レ\r\nイ\r\nヤ\r\nグ\r\nル\r\n｜\r\nプ"));
    EXPECT_EQ(h.form.ExeDir + u"t846.exe", h.dir.File("t846.exe"));
    EXPECT_EQ(h.form.DatFile, h.dir.File("t846.dat"));
    EXPECT_EQ(h.form.TempState, TTempState::Missing);
    ASSERT_NE(h.form.JG, nullptr);
}

TEST(Flow, StartUpShowsTheCurrentTableOfTheSettingsFile) {
    Harness h;
    SettingsLines s(300, -20, "", "10101", "7");
    // set() counts group and layer from 0, group first, while Cell() takes the column first and
    // counts past the headings: group 3, layer 4 is looked up below as Cell(5, 4).
    s.comment(7, "七番").set(7, 3, 4, "101");
    WriteBytes(h.Dat(), s.Bytes());
    h.form.FormShow();

    EXPECT_EQ(h.view.left, 300);
    EXPECT_EQ(h.view.top, -20);   // no check that the position lies on a screen
    EXPECT_EQ(h.view.tab, 6);
    EXPECT_EQ(h.view.comment, U("七番"));
    EXPECT_EQ(h.view.Cell(5, 4), u"101");
    // Options are numbered from 1, so entry 0 is a placeholder; "10101" turns on 1, 3 and 5.
    const bool expected[6] = {false, true, false, true, false, true};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(h.view.options[n], expected[n]) << n;
}

TEST(Flow, OkConvertsWithTheSelectedTabAndRecordsItAsCurrent) {
    Harness h;
    WriteBytes(h.Temp(), SmallTemp);
    h.form.FormShow();
    // The tab is chosen before the cell is set, so the 7 belongs to table 3, the number expected
    // in dat[8].
    h.view.ClickTab(2);
    h.view.SetCell(3, 1, u"7");          // layer group 0, layer 2
    h.view.MoveTo(10, 20);
    h.form.Button1Click();

    EXPECT_EQ(h.view.closes, 1);
    EXPECT_EQ(h.form.JG, nullptr);       // freed by the close sequence
    // Under ly2 the lc5 becomes lc7, while ly3 keeps its lc2 because its cell holds 0. The last
    // ly2 goes back to the layer named in the settings before the # line.
    EXPECT_EQ(ReadBytes(h.Temp()),
              "hd\r\nlg0\r\nly2\r\nlc7\r\nlt1\r\n0 0 100 0\r\nci 50 50 25\r\n"
              "ly3\r\nlc2\r\nz1\r\n0 0 0 50\r\nly2\r\n");
    auto dat = CrLfLines(ReadBytes(h.Dat()));
    ASSERT_EQ(dat.size(), 5149u);
    EXPECT_EQ(dat[0], "10");
    EXPECT_EQ(dat[1], "20");
    EXPECT_EQ(dat[8], "3");
    EXPECT_EQ(dat[SettingsLines::Value(3, 0, 2)], "7");
    // SetCell changes the view without telling the form, so no new count appears between the tab
    // switch and the conversion; OK still picks the 7 up from the grid.
    EXPECT_EQ(h.view.statusHistory,
              (std::vector<UnicodeString>{u"", U("選択 3 要素・表① で変わる 0"),
                                          U("選択 3 要素・表③ で変わる 0"), U("処理中です"),
                                          U("ファイル生成中です")}));
}

TEST(Flow, CancelAndTheCloseBoxLeaveBothFilesByteForByte) {
    struct Case { const char* label; bool closeBox; };
    for (const Case c : {Case{"cancel", false}, Case{"close box", true}}) {
        SCOPED_TRACE(c.label);
        Harness h;
        SettingsLines s(120, 80, "", "11111", "2");
        s.comment(2, "before").set(2, 0, 0, "5");
        WriteBytes(h.Dat(), s.Bytes());
        WriteBytes(h.Temp(), SmallTemp);
        h.form.FormShow();

        // Cells, tab, comment, option and position all change, and Button3Click clears the shown
        // table, so a settings file written from any of them would differ from the original bytes.
        h.view.SetCell(1, 1, u"9");
        h.view.ClickTab(4);
        h.view.SetComment(u"edited");
        h.view.options[1] = false;
        h.view.MoveTo(500, 500);
        h.form.Button3Click();
        if (c.closeBox) h.view.Close();
        else h.form.Button2Click();

        EXPECT_EQ(h.view.closes, 1);
        EXPECT_FALSE(h.form.OKflag);
        EXPECT_EQ(h.form.JG, nullptr);
        EXPECT_EQ(ReadBytes(h.Dat()), s.Bytes());
        EXPECT_EQ(ReadBytes(h.Temp()), SmallTemp);
    }
}

TEST(Flow, OkWithoutTransferFileWritesHdAndTheClosingLines) {
    Harness h;
    h.form.FormShow();
    h.form.Button1Click();
    EXPECT_TRUE(h.form.TempWritten);
    // A missing transfer file, unlike an unreadable one, does not stop the output; group 0 and
    // layer 0 stand in for the settings that were not there.
    EXPECT_EQ(ReadBytes(h.Temp()), "hd\r\nlg0\r\nly0\r\n");
}

TEST(Flow, TheWindowOpensNextTimeWhereItWasClosed) {
    testutil::TempDir dir;
    {
        // Both runs must share one folder, so they are built by hand. The first form needs
        // view.form because OK closes the window through the view; the second is never closed.
        FakeView view;
        TForm1 form(view, dir.File("t846.exe"));
        view.form = &form;
        form.FormShow();
        view.MoveTo(640, 400);
        form.Button1Click();
    }
    FakeView view;
    TForm1 form(view, dir.File("t846.exe"));
    form.FormShow();
    EXPECT_EQ(view.left, 640);
    EXPECT_EQ(view.top, 400);
}

TEST(Flow, EscapeDuringTheOutputLeavesNoHdForTheHost) {
    Harness h;
    WriteBytes(h.Temp(), SmallTemp);
    h.form.FormShow();
    // The hook is set after FormShow, when JG exists, and before OK, whose close sequence frees
    // it.
    h.form.JG->abort = [] { return true; };   // Escape held from the start
    h.form.Button1Click();
    // rfind with position 0 tests the start of the file alone: 0 means it begins with "hd".
    EXPECT_NE(ReadBytes(h.Temp()).rfind("hd", 0), 0u);
    EXPECT_EQ(h.view.status, U("ファイル生成中です"));
    EXPECT_TRUE(h.form.DatWritten);           // the close sequence goes on
}

TEST(Flow, TheCloseSequenceRunsOnceHoweverOftenTheCloseEventComes) {
    Harness h;
    h.form.FormShow();
    h.form.Button1Click();
    WriteBytes(h.Temp(), SmallTemp);     // the host's next file must not be overwritten
    h.form.FormClose();
    h.view.Close();
    EXPECT_EQ(ReadBytes(h.Temp()), SmallTemp);
}

TEST(Flow, ProgramPathWithoutExtensionGetsDotDat) {
    testutil::TempDir dir;
    FakeView view;
    TForm1 form(view, dir.File("t846"));
    form.FormShow();
    EXPECT_EQ(form.DatFile, dir.File("t846.dat"));
    // Just the last extension is replaced, so the dot inside "tool.v2" survives.
    TForm1 other(view, dir.File("tool.v2.exe"));
    other.FormShow();
    EXPECT_EQ(other.DatFile, dir.File("tool.v2.dat"));
}

// Writing "hd" over a file that was never read made the host erase the whole selection.
TEST(Flow, UnreadableTransferFileIsReportedAndLeftAsItWas) {
    Harness h;
    // The file has to be in place before FormShow, which is where it is read and TempState is
    // decided.
    UnreadableFile temp(h.Temp(), SmallTemp);
    h.form.FormShow();
    EXPECT_EQ(h.form.TempState, TTempState::Unreadable);
    EXPECT_EQ(h.view.status, U("JWC_TEMP.TXT を読み込めません"));
    h.view.SetCell(1, 1, u"3");
    h.form.Button1Click();
    EXPECT_FALSE(h.form.TempWritten);
    EXPECT_TRUE(h.form.DatWritten);      // the confirmed tables are still kept
    EXPECT_TRUE(temp.Untouched(SmallTemp));
}

TEST(Flow, UnreadableSettingsFileLeavesTheDefaults) {
    Harness h;
    // The position, options and table number all differ from the defaults, so a value taken from
    // this file would show.
    UnreadableFile dat(h.Dat(), SettingsLines(300, 300, "", "11111", "9").Bytes());
    h.form.FormShow();
    EXPECT_TRUE(h.form.DatUnreadable);
    EXPECT_EQ(h.view.left, 50);
    EXPECT_EQ(h.view.tab, 0);
    EXPECT_FALSE(h.view.options[1]);
}
