// One run of the tool through a fake view: start-up, OK, Cancel, the close box.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "helpers/TextFile.h"
#include "tests/FakeView.h"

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
    EXPECT_EQ(h.form.LayN, 1);
    EXPECT_EQ(h.view.comment, u"");
    EXPECT_EQ(h.view.status, U("選択 0 要素・表① で変わる 0"));   // the live count
    EXPECT_EQ(h.view.problem, U("JWC_TEMP.TXT がありません（変換表だけを保存します）"));
    for (int n = 1; n <= 5; ++n) EXPECT_FALSE(h.view.options[n]) << n;
    for (const auto& row : h.view.Grid())
        for (const auto& cell : row) EXPECT_EQ(cell, u"0");
    EXPECT_EQ(h.view.Cell(0, 1), u"0");
    EXPECT_EQ(h.view.Cell(0, 16), u"F");
    EXPECT_EQ(h.view.Cell(11, 0), u"A");
    EXPECT_EQ(h.view.Cell(0, 0), u"");
    EXPECT_EQ(h.view.layerCaption, U("レイヤ"));
    EXPECT_EQ(h.view.groupCaption, U("レ\r\nイ\r\nヤ\r\nグ\r\nル\r\n｜\r\nプ"));
    EXPECT_EQ(h.form.ExeDir + u"t846.exe", h.dir.File("t846.exe"));
    EXPECT_EQ(h.form.DatFile, h.dir.File("t846.dat"));
    EXPECT_EQ(h.form.Outcome.TempState, TTempState::Missing);
    ASSERT_NE(h.form.JG, nullptr);
}

TEST(Flow, StartUpShowsTheCurrentTableOfTheSettingsFile) {
    Harness h;
    SettingsLines s(300, -20, "", "10101", "7");
    s.comment(7, "七番").set(7, 3, 4, "101");
    WriteBytes(h.Dat(), s.Bytes());
    h.form.FormShow();

    EXPECT_EQ(h.view.left, 300);
    EXPECT_EQ(h.view.top, -20);   // no check that the position lies on a screen
    EXPECT_EQ(h.view.tab, 6);
    EXPECT_EQ(h.view.comment, U("七番"));
    EXPECT_EQ(h.view.Cell(5, 4), u"101");
    const bool expected[6] = {false, true, false, true, false, true};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(h.view.options[n], expected[n]) << n;
}

TEST(Flow, OkConvertsWithTheSelectedTabAndRecordsItAsCurrent) {
    Harness h;
    WriteBytes(h.Temp(), SmallTemp);
    h.form.FormShow();
    h.view.ClickTab(2);
    h.form.CellEdited(3, 1, u"7");          // layer group 0, layer 2
    h.view.MoveTo(10, 20);
    h.form.Button1Click();

    EXPECT_EQ(h.view.closes, 1);
    EXPECT_EQ(h.form.JG, nullptr);       // freed by the close sequence
    EXPECT_EQ(ReadBytes(h.Temp()),
              "hd\r\nlg0\r\nly2\r\nlc7\r\nlt1\r\n0 0 100 0\r\nci 50 50 25\r\n"
              "ly3\r\nlc2\r\nz1\r\n0 0 0 50\r\nly2\r\n");
    auto dat = CrLfLines(ReadBytes(h.Dat()));
    ASSERT_EQ(dat.size(), 5149u);
    EXPECT_EQ(dat[0], "10");
    EXPECT_EQ(dat[1], "20");
    EXPECT_EQ(dat[8], "3");
    EXPECT_EQ(dat[SettingsLines::Value(3, 0, 2)], "7");
    EXPECT_EQ(h.view.statusHistory,
              (std::vector<UnicodeString>{u"", U("選択 3 要素・表① で変わる 0"),
                                          U("選択 3 要素・表③ で変わる 0"),
                                          U("選択 3 要素・表③ で変わる 2"),   // the edit
                                          U("処理中です"), U("ファイル生成中です")}));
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

        h.form.CellEdited(1, 1, u"9");
        h.view.ClickTab(4);
        h.view.TypeComment(u"edited");
        h.form.SetOption(1, false);
        h.view.MoveTo(500, 500);
        h.form.Button3Click();
        if (c.closeBox) h.view.Close();
        else h.form.Button2Click();

        EXPECT_EQ(h.view.discardQuestions, 1);   // answered "はい"
        EXPECT_EQ(h.view.closes, 1);
        EXPECT_FALSE(h.form.OKflag);
        EXPECT_EQ(h.form.JG, nullptr);
        EXPECT_EQ(ReadBytes(h.Dat()), s.Bytes());
        EXPECT_EQ(ReadBytes(h.Temp()), SmallTemp);
    }
}

// Without a transfer file the window edits tables: OK saves them and makes no file the host
// never asked for (it would wait there for the host's next run).
TEST(Flow, OkWithoutTransferFileSavesTheTablesAndCreatesNoFile) {
    Harness h;
    h.form.FormShow();
    h.form.CellEdited(1, 1, u"7");
    h.form.Button1Click();
    EXPECT_FALSE(h.form.Outcome.TempWritten);
    EXPECT_FALSE(std::filesystem::exists(h.Temp()));
    EXPECT_TRUE(h.form.Outcome.DatWritten);
    EXPECT_EQ(CrLfLines(ReadBytes(h.Dat()))[SettingsLines::Value(1, 0, 0)], "7");
    EXPECT_TRUE(h.view.errors.empty());
    EXPECT_EQ(std::count(h.view.statusHistory.begin(), h.view.statusHistory.end(), U("処理中です")), 0);
}

// Every start-up problem stands in the problem line, saying what OK will do, until the window
// closes; an empty or unrecognised file is still converted and written as before.
TEST(Flow, StartUpProblemsAreSaidApartFromTheLiveCount) {
    struct Case { const char* label; std::string temp; const char* problem; const char* written; };
    const Case cases[] = {
        {"the host's file", SmallTemp, "", nullptr},
        {"the host's file in UTF-16", std::string("\xFF\xFEh\0q\0\r\0\n\0", 10), "", nullptr},
        {"empty", "", "JWC_TEMP.TXT が空です（図形はありません。変換表は保存します）",
         "hd\r\nlg0\r\nly0\r\n"},
        {"blank lines and a mark", "\xEF\xBB\xBF \r\n\r\n\t\r\n",
         "JWC_TEMP.TXT が空です（図形はありません。変換表は保存します）", "\xEF\xBB\xBFhd\r\nlg0\r\nly0\r\n"},
        {"random bytes", std::string("\x8E\x01\xFFq\x02 zz\x00\x7F\r\n\x93\x94", 14),
         "JWC_TEMP.TXT が「hq」で始まりません（読めた図形だけ書き戻します）", nullptr},
        {"entities without the header", "lg0\r\nly2\r\n0 0 100 0\r\n",
         "JWC_TEMP.TXT が「hq」で始まりません（読めた図形だけ書き戻します）",
         "hd\r\nlg0\r\nly2\r\nlc1\r\nlt1\r\n0 0 100 0\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        WriteBytes(h.Temp(), c.temp);
        h.form.FormShow();
        EXPECT_EQ(h.form.Outcome.TempState, TTempState::Read);
        EXPECT_EQ(h.view.problem, U(c.problem));
        EXPECT_EQ(h.view.status.substr(0, 3), U("選択 "));   // the live count, beside it
        h.form.CellEdited(1, 1, u"3");
        h.view.ClickTab(1);
        EXPECT_EQ(h.view.problem, U(c.problem));          // it stays
        h.form.Button1Click();
        EXPECT_TRUE(h.form.Outcome.TempWritten);
        if (c.written) { EXPECT_EQ(ReadBytes(h.Temp()), c.written); }
    }
}

TEST(Flow, TheWindowOpensNextTimeWhereItWasClosed) {
    testutil::TempDir dir;
    {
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
    h.form.JG->abort = [] { return true; };   // Escape held from the start
    h.form.Button1Click();
    EXPECT_NE(ReadBytes(h.Temp()).rfind("hd", 0), 0u);
    EXPECT_EQ(h.view.status, U("ファイル生成中です"));
    EXPECT_TRUE(h.form.Outcome.DatWritten);           // the close sequence goes on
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
    TForm1 other(view, dir.File("tool.v2.exe"));
    other.FormShow();
    EXPECT_EQ(other.DatFile, dir.File("tool.v2.dat"));
}

// Writing "hd" over a file that was never read made the host erase the whole selection.
TEST(Flow, UnreadableTransferFileIsReportedAndLeftAsItWas) {
    Harness h;
    UnreadableFile temp(h.Temp(), SmallTemp);
    h.form.FormShow();
    EXPECT_EQ(h.form.Outcome.TempState, TTempState::Unreadable);
    EXPECT_EQ(h.view.problem, U("JWC_TEMP.TXT を読み込めません（変換表だけを保存します）"));
    h.form.CellEdited(1, 1, u"3");
    h.form.Button1Click();
    EXPECT_FALSE(h.form.Outcome.TempWritten);
    EXPECT_TRUE(h.form.Outcome.DatWritten);      // the confirmed tables are still kept
    EXPECT_TRUE(temp.Untouched(SmallTemp));
}

TEST(Flow, UnreadableSettingsFileLeavesTheDefaults) {
    Harness h;
    UnreadableFile dat(h.Dat(), SettingsLines(300, 300, "", "11111", "9").Bytes());
    h.form.FormShow();
    EXPECT_TRUE(h.form.Outcome.DatUnreadable);
    EXPECT_EQ(h.view.left, 50);
    EXPECT_EQ(h.view.tab, 0);
    EXPECT_FALSE(h.view.options[1]);
}

// Closing without OK asks first when it would lose something OK saves; "いいえ" keeps the window
// as it was, with nothing written and nothing freed.
TEST(Flow, ClosingWithoutOkAfterAChangeAsksFirst) {
    struct Case { const char* label; std::function<void(Harness&)> act; bool asks; };
    const Case cases[] = {
        {"nothing", [](Harness&) {}, false},
        {"a value", [](Harness& h) { h.form.CellEdited(2, 3, u"7"); }, true},
        {"a value on a tab left since", [](Harness& h) { h.form.CellEdited(2, 3, u"7"); h.view.ClickTab(5); }, true},
        {"a comment", [](Harness& h) { h.view.TypeComment(u"new"); }, true},
        {"an option", [](Harness& h) { h.view.ClickOption(4); }, true},
        {"Clear", [](Harness& h) { h.form.Button3Click(); }, true},
        {"an import", [](Harness& h) { h.form.MemoT = {u"LAYCOL_1=4"}; h.form.LoadJwfLayCol(); }, true},
        {"a paste", [](Harness& h) { h.view.selection = SelectCell(1, 1); h.form.GridPaste(u"9"); }, true},
        {"another tab", [](Harness& h) { h.view.ClickTab(3); h.view.ClickTab(6); }, false},
        {"the window moved", [](Harness& h) { h.view.MoveTo(300, 200); }, false},
        {"an edit undone", [](Harness& h) { h.form.CellEdited(2, 3, u"7"); h.form.Undo(); }, false},
        {"the value it had", [](Harness& h) { h.form.CellEdited(1, 1, u"5"); }, false},
        {"text that stays 0", [](Harness& h) { h.form.CellEdited(2, 2, u"abc"); }, false},
        {"a line break in the comment", [](Harness& h) { h.view.TypeComment(u"\r\none"); }, false},
        {"an import without colours", [](Harness& h) { h.form.MemoT = {u"LAYCOL_1=0,0"}; h.form.LoadJwfLayCol(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const bool cancelButton : {true, false}) {
            Harness h;
            SettingsLines s(120, 80, "", "01010", "1");
            s.comment(1, " one").set(1, 0, 0, "5");
            WriteBytes(h.Dat(), s.Bytes());
            WriteBytes(h.Temp(), SmallTemp);
            h.form.FormShow();
            c.act(h);
            h.view.discardYes = false;
            if (cancelButton) h.form.Button2Click();
            else h.view.Close();            // Escape and the close box
            EXPECT_EQ(h.view.discardQuestions, c.asks ? 1 : 0);
            EXPECT_EQ(h.form.JG == nullptr, !c.asks) << "closed";
            if (!c.asks) continue;
            EXPECT_EQ(h.view.discardQuestion, U("変更した変換表を保存せずに閉じますか？"));
            EXPECT_EQ(ReadBytes(h.Dat()), s.Bytes());
            EXPECT_EQ(ReadBytes(h.Temp()), SmallTemp);

            h.view.discardYes = true;       // asked again, and closed without a word written
            h.form.Button2Click();
            EXPECT_EQ(h.view.discardQuestions, 2);
            EXPECT_EQ(h.form.JG, nullptr);
            EXPECT_EQ(ReadBytes(h.Dat()), s.Bytes());
            EXPECT_EQ(ReadBytes(h.Temp()), SmallTemp);
        }
    }
}

// After "いいえ" the window works on; OK then saves what was kept, without asking.
TEST(Flow, AfterNoTheEditsAreKeptAndOkSavesThem) {
    Harness h;
    WriteBytes(h.Temp(), SmallTemp);
    h.form.FormShow();
    h.form.CellEdited(3, 1, u"7");
    h.view.discardYes = false;
    h.form.Button2Click();
    EXPECT_EQ(h.view.Cell(3, 1), u"7");
    h.form.Button1Click();
    EXPECT_EQ(h.view.discardQuestions, 1);
    EXPECT_TRUE(h.form.Outcome.TempWritten);
    EXPECT_EQ(CrLfLines(ReadBytes(h.Dat()))[SettingsLines::Value(1, 0, 2)], "7");
}
