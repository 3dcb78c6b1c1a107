// Import of layer colours from a host environment file (.jwf) into the shown grid.
#include <gtest/gtest.h>

#include "tests/FakeView.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::WriteBytes;

namespace {

using Row = std::vector<UnicodeString>;

Row RowOf(std::initializer_list<const char16_t*> first) {
    Row r(16);
    int i = 0;
    for (const char16_t* s : first) r[i++] = s;
    return r;
}

}  // namespace

TEST(Jwf, LayerColourLinesFillTheirRows) {
    struct Case { const char* label; std::vector<const char16_t*> lines; int row; Row expected; };
    const Case cases[] = {
        {"sixteen values", {u"LAYCOL_0=1,2,3,4,5,6,7,8,9,101,102,103,104,105,106,107"}, 0,
         RowOf({u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"101", u"102", u"103",
                u"104", u"105", u"106", u"107"})},
        {"lower-case group",      {u"LAYCOL_a=5,5"}, 10, RowOf({u"5", u"5"})},
        {"blanks around",         {u"LAYCOL_1 = 5, 6"}, 1, RowOf({u"5", u"6"})},
        {"empty item",            {u"LAYCOL_2=1,,3"}, 2, RowOf({u"1", u"", u"3"})},
        {"first character only",  {u"LAYCOL_15=4"}, 1, RowOf({u"4"})},
        {"quoted item",           {u"LAYCOL_3=\"7\",8"}, 3, RowOf({u"7", u"8"})},
        {"twenty values",         {u"LAYCOL_4=1,2,3,4,5,6,7,8,9,1,2,3,4,5,6,7,8,9,1,2"}, 4,
         RowOf({u"1", u"2", u"3", u"4", u"5", u"6", u"7", u"8", u"9", u"1", u"2", u"3", u"4",
                u"5", u"6", u"7"})},
        {"later line wins",       {u"LAYCOL_4=1,2,3,4", u"LAYCOL_4=9,8"}, 4, RowOf({u"9", u"8"})},
        {"lines that are not one", {u"laycol_0=1", u"LAYCOL_G=1", u"LAYCOL_3 1,2", u"LAYCOL_",
                                    u" LAYCOL_0=1", u"LAYCOL_5=6"}, 5, RowOf({u"6"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        h.form.FormShow();
        h.form.MemoT.assign(c.lines.begin(), c.lines.end());
        h.form.LoadJwfLayCol();
        auto grid = h.view.Grid();
        EXPECT_EQ(grid[c.row], c.expected);
        for (int r = 0; r < 16; ++r) {
            if (r != c.row) { EXPECT_EQ(grid[r], RowOf({})) << "row " << r; }
        }
    }
}

// A file without a single layer colour would only empty the table: it stays as it was, one
// line says why, and nothing is added to the undo history.
TEST(Jwf, AFileWithoutLayerColoursChangesNothingAndSaysSo) {
    struct Case { const char* label; std::vector<const char16_t*> lines; };
    const Case cases[] = {
        {"no lines",              {}},
        {"other lines only",      {u"[layer]", u"OTHER=1"}},
        {"lower-case key",        {u"laycol_0=1"}},
        {"group G",               {u"LAYCOL_G=1"}},
        {"no equals sign",        {u"LAYCOL_3 1,2"}},
        {"key not at the start",  {u" LAYCOL_0=1"}},
        {"every value 0",         {u"LAYCOL_0=0,0,0", u"LAYCOL_1=", u"LAYCOL_2=0"}},
        {"no value a colour",     {u"LAYCOL_0=50,abc,-1,357"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        h.form.FormShow();
        h.form.CellEdited(2, 2, u"9");
        const auto before = h.view.Grid();
        h.form.MemoT.assign(c.lines.begin(), c.lines.end());
        h.form.LoadJwfLayCol();
        EXPECT_EQ(h.view.Grid(), before);
        EXPECT_EQ(h.view.status, U("このファイルにはレイヤの線色がありません（表は変えていません）"));
        h.form.Undo();                      // takes back the typed 9, not an import
        EXPECT_EQ(h.view.Cell(2, 2), u"0");
    }
}

TEST(Jwf, AnUnreadableFileIsSaidAndChangesNothing) {
    Harness h;
    UnreadableFile jwf(h.dir / "locked.jwf", "LAYCOL_0=5\r\n");
    h.form.FormShow();
    h.view.pick = h.dir.File("locked.jwf");
    h.form.Button4Click();
    EXPECT_EQ(h.view.status, U("ファイルを読み込めません（表は変えていません）"));
    EXPECT_EQ(h.view.Cell(1, 1), u"0");
    EXPECT_FALSE(h.form.CanUndo());
}

TEST(Jwf, ManyValuesAndLongLinesStayInsideTheBuffer) {
    Harness h;
    h.form.FormShow();
    UnicodeString many = u"LAYCOL_F=";
    for (int i = 0; i < 5000; ++i) many += u"3,";
    h.form.MemoT = {many, u"LAYCOL_E=" + UnicodeString(100000, u'x')};
    h.form.LoadJwfLayCol();
    EXPECT_EQ(h.view.Cell(16, 16), u"3");
    EXPECT_EQ(h.view.Cell(1, 15).size(), 100000u);
}

TEST(Jwf, ImportedGridIsNormalisedWhenStoredAtOk) {
    Harness h;
    WriteBytes(h.dir / "env.jwf", "[layer]\r\nLAYCOL_0=2,50,,abc,356\r\nOTHER=1\r\n");
    h.form.FormShow();
    h.view.TypeComment(u"kept");
    h.view.pick = h.dir.File("env.jwf");
    h.form.Button4Click();
    EXPECT_EQ(h.view.comment, u"kept");
    EXPECT_EQ(h.view.Cell(2, 1), u"50");   // as the file has it until stored
    h.form.Button1Click();
    const int* row = h.form.LayTbl[1].lay[0];
    EXPECT_EQ(std::vector<int>(row, row + 6), (std::vector<int>{2, 0, 0, 0, 356, 0}));
    auto dat = CrLfLines(ReadBytes(h.Dat()));
    ASSERT_EQ(dat.size(), 5149u);
    EXPECT_EQ(dat[2], testutil::U8(FileDirOf(h.dir.File("env.jwf"))));
}

TEST(Jwf, CancelledOtherExtensionOrUnreadableImportLeavesTheGrid) {
    struct Case { const char* label; std::string file; bool create; };
    const Case cases[] = {
        {"cancelled", "", false},
        {"other extension", "env.txt", true},
        {"missing file", "gone.jwf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        if (c.create) WriteBytes(h.dir / c.file, "LAYCOL_0=5\r\n");
        h.form.FormShow();
        h.form.CellEdited(1, 1, u"7");
        h.view.pick = c.file.empty() ? UnicodeString() : h.dir.File(c.file);
        h.form.Button4Click();
        EXPECT_EQ(h.view.dialogShown, 1);
        EXPECT_EQ(h.view.Cell(1, 1), u"7");
        EXPECT_EQ(h.view.Cell(2, 1), u"0");
    }
}

TEST(Jwf, UpperCaseExtensionIsImportedToo) {
    Harness h;
    WriteBytes(h.dir / "ENV.JWF", "LAYCOL_1=,6\r\n");
    h.form.FormShow();
    h.view.pick = h.dir.File("ENV.JWF");
    h.form.Button4Click();
    std::vector<Row> expected(16, RowOf({}));
    expected[1] = RowOf({u"", u"6"});
    EXPECT_EQ(h.view.Grid(), expected);
}

TEST(Jwf, TheDialogRemembersTheLastFileAndFolder) {
    Harness h;
    std::filesystem::create_directories(h.dir / "env");
    WriteBytes(h.dir / "env" / "a.jwf", "LAYCOL_0=1\r\n");
    h.form.FormShow();

    // First import of the run with no folder saved: the program's folder, no name.
    h.view.pick = h.dir.File("env/a.jwf");
    h.form.Button4Click();
    EXPECT_EQ(h.view.dialogDir, FileDirOf(h.form.ExeDir));
    EXPECT_EQ(h.view.dialogName, u"");

    // Next import: the folder and name of the file chosen last.
    h.view.pick.clear();
    h.form.Button4Click();
    EXPECT_EQ(h.view.dialogDir, FileDirOf(h.dir.File("env/a.jwf")));
    EXPECT_EQ(h.view.dialogName, u"a.jwf");

    // That cancel left the bare name, which is not found: the program's folder again.
    h.form.Button4Click();
    EXPECT_EQ(h.view.dialogDir, FileDirOf(h.form.ExeDir));
}

TEST(Jwf, ImportThenCancelRecordsTheFolderOfTheBareName) {
    Harness h;
    WriteBytes(h.dir / "a.jwf", "LAYCOL_0=1\r\n");
    h.form.FormShow();
    h.view.pick = h.dir.File("a.jwf");
    h.form.Button4Click();
    h.view.pick.clear();
    h.form.Button4Click();
    h.form.Button1Click();
    EXPECT_EQ(CrLfLines(ReadBytes(h.Dat()))[2], testutil::U8(FileDirOf(u"a.jwf")));
}

TEST(Jwf, FirstImportOfARunOpensInTheFolderSavedLastTime) {
    Harness h;
    std::filesystem::create_directories(h.dir / "env");
    UnicodeString saved = FileDirOf(h.dir.File("env/x.jwf"));
    WriteBytes(h.Dat(), SettingsLines(50, 50, testutil::U8(saved), "00000", "1").Bytes());
    h.form.FormShow();
    h.form.Button4Click();
    EXPECT_EQ(h.view.dialogDir, saved);
    EXPECT_EQ(h.view.dialogName, u"");
}

TEST(Jwf, NoImportWritesAnEmptyFolderLine) {
    Harness h;
    WriteBytes(h.Dat(), SettingsLines(50, 50, "C:\\old\\", "00000", "1").Bytes());
    h.form.FormShow();
    h.form.Button1Click();
    EXPECT_EQ(CrLfLines(ReadBytes(h.Dat()))[2], "");
}
