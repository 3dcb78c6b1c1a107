// The settings file: layout, colour-value rule, malformed and odd-sized files, atomic writing.
#include <gtest/gtest.h>

#include <random>

#include "helpers/TextFile.h"
#include "tests/FakeView.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::WriteBytes;

namespace {

// Reads a settings file made of the given lines into a fresh form.
struct Loaded {
    // The harness is declared before the result and lives as long as this object, so a test can go
    // on inspecting the form and the view after the load.
    Harness h;
    bool ok;
    // The bytes have to be on disk and DatFile has to name them before OpenDatFile runs. The
    // result is kept in ok instead of being asserted here, so that each test decides what a load
    // should return.
    explicit Loaded(const std::string& bytes) {
        WriteBytes(h.Dat(), bytes);
        h.form.DatFile = h.dir.File("t846.dat");
        ok = h.form.OpenDatFile();
    }
};

// Spells out the accepted set separately from ColourRule, so the garbage test does not check that
// function against itself. Negative numbers, 10 to 100 and anything above 356 fail.
bool FollowsTheRule(int v) { return v == 0 || (v >= 1 && v <= 9) || (v >= 101 && v <= 356); }

}  // namespace

TEST(Settings, ColourRuleKeepsStandardAndSxfColoursOnly) {
    struct Case { int v, out; };
    // The values sit on both sides of each limit: 9 and 10, 100 and 101, 356 and 357. The smallest
    // int is written as a subtraction because 2147483648 does not fit in an int, so its negation
    // would have a wider type and could not initialise the field.
    const Case cases[] = {{-1, 0}, {0, 0}, {1, 1}, {9, 9}, {10, 0}, {100, 0},
                          {101, 101}, {356, 356}, {357, 0}, {-2147483647 - 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(ColourRule(c.v), c.out) << c.v;
}

TEST(Settings, WrittenFileReadsBackTheSame) {
    Harness a;
    a.form.DatFile = a.dir.File("t846.dat");
    a.form.Fmx = -1200;
    a.form.Fmy = 33;
    a.form.LayN = 12;
    a.form.JwfFileName = a.dir.File("env.jwf");
    // Switches options 2 and 4 on and leaves 1, 3 and 5 off. A mix shows up swapped or shifted
    // option lines, which five equal values would hide.
    for (int n = 1; n <= 5; ++n) a.form.SetOption(n, n % 2 == 0);
    // Covers what a text format easily damages: Japanese text, a character that takes two UTF-16
    // units, quotation marks and a comma.
    a.form.LayTbl[1].Comment = U("壁は黒 😀 \"quoted\", 1");
    a.form.LayTbl[20].Comment = U("最後");
    // Gives neighbouring cells and tables different values, so a swapped index is noticed. Table 1
    // starts with 7 at 0/0; table 20 at 15/15 gives 140 + 240 + 15 = 395, which wraps to 35 and
    // becomes 0 through ColourRule.
    for (int t = 1; t <= 20; ++t)
        for (int g = 0; g < 16; ++g)
            for (int l = 0; l < 16; ++l) a.form.LayTbl[t].lay[g][l] = ColourRule((t * 7 + g * 16 + l) % 360);
    // Assigned directly, without ColourRule, so the form really holds a forbidden value when it is
    // saved. The save has to apply the rule itself.
    a.form.LayTbl[4].lay[3][3] = 50;   // outside the rule: saved as 0
    ASSERT_TRUE(a.form.SaveDatFile());

    std::string bytes = ReadBytes(a.Dat());
    ASSERT_EQ(bytes.substr(0, 3), "\xEF\xBB\xBF");
    ASSERT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    auto lines = CrLfLines(bytes);
    // Nine lines come first: two for the position, the folder, five options and the table number.
    // Then each of the 20 tables has a comment and 256 values, so 9 + 20 * 257 = 5149.
    ASSERT_EQ(lines.size(), 5149u);
    // The form was given a file name, but the line holds just its folder. That is why the reload
    // below is compared through JwfInitialDir and not through JwfFileName.
    EXPECT_EQ(lines[2], testutil::U8(FileDirOf(a.dir.File("env.jwf"))));
    EXPECT_EQ(lines[3], "0");
    EXPECT_EQ(lines[4], "1");
    EXPECT_EQ(lines[SettingsLines::Value(4, 3, 3)], "0");
    // The lines were split at CR LF pairs, so a CR still inside one would be a stray half of a
    // line end.
    for (const std::string& l : lines) EXPECT_EQ(l.find('\r'), std::string::npos);

    Loaded b(bytes);
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(b.h.form.Fmx, -1200);
    EXPECT_EQ(b.h.form.Fmy, 33);
    EXPECT_EQ(b.h.form.LayN, 12);
    EXPECT_EQ(b.h.form.JwfInitialDir, FileDirOf(a.dir.File("env.jwf")));
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(b.h.view.options[n], n % 2 == 0) << n;
    // Brings the source form into line with what was saved for the forbidden 50, so that the cell
    // by cell comparison below can treat it like the others.
    a.form.LayTbl[4].lay[3][3] = 0;
    for (int t = 1; t <= 20; ++t) {
        EXPECT_EQ(b.h.form.LayTbl[t].Comment, a.form.LayTbl[t].Comment) << t;
        for (int g = 0; g < 16; ++g)
            for (int l = 0; l < 16; ++l)
                ASSERT_EQ(b.h.form.LayTbl[t].lay[g][l], a.form.LayTbl[t].lay[g][l]) << t << g << l;
    }
}

TEST(Settings, MalformedLinesGiveTheDefaultOfTheirField) {
    // The field number picks which of the four values read after loading is compared. The line
    // number says which line of an otherwise valid file is replaced.
    struct Case { const char* label; size_t line; std::string text; int field; int expected; };
    // field: 0 Fmx, 1 LayN, 2 value 1/0/0 of table 1, 3 option 1
    const Case cases[] = {
        {"position empty",        0, "",      0, 0},
        {"position letters",      0, "abc",   0, 0},
        {"position trailing blank", 0, "12 ", 0, 0},
        {"position leading blank", 0, " 12",  0, 12},
        {"table 0",               8, "0",     1, 1},
        {"table 21",              8, "21",    1, 1},
        {"table x",               8, "x",     1, 1},
        {"table 20",              8, "20",    1, 20},
        {"value -3",   SettingsLines::Value(1, 0, 0), "-3",  2, 0},
        {"value 10",   SettingsLines::Value(1, 0, 0), "10",  2, 0},
        {"value 100",  SettingsLines::Value(1, 0, 0), "100", 2, 0},
        {"value 357",  SettingsLines::Value(1, 0, 0), "357", 2, 0},
        {"value 9",    SettingsLines::Value(1, 0, 0), "9",   2, 9},
        {"value 101",  SettingsLines::Value(1, 0, 0), "101", 2, 101},
        {"value 356",  SettingsLines::Value(1, 0, 0), "356", 2, 356},
        {"value hex",  SettingsLines::Value(1, 0, 0), "$65", 2, 101},
        {"option TRUE", 3, "TRUE", 3, 1},
        {"option on",   3, "on",   3, 1},
        {"option full-width one", 3, "\xEF\xBC\x91", 3, 1},
        {"option 0",    3, "0",    3, 0},
        {"option empty", 3, "",    3, 0},
        {"option off",  3, "off",  3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The valid file starts with values that differ from the defaults: position 5 against 0,
        // table 2 against 1, and cell 7 against 0. A loader that ignored the bad line and kept
        // some other value would therefore be caught. For options, any of the texts tried here
        // except 0, off and a blank line counts as on.
        SettingsLines s(5, 5, "", "11111", "2");
        s.set(1, 0, 0, "7");
        s.lines[c.line] = c.text;
        Loaded r(s.Bytes());
        const TForm1& f = r.h.form;
        // The order must match the field numbers in the case table, because c.field indexes this
        // array directly.
        const int got[4] = {f.Fmx, f.LayN, f.LayTbl[1].lay[0][0], r.h.view.options[1] ? 1 : 0};
        EXPECT_EQ(got[c.field], c.expected);
    }
}

TEST(Settings, ShortFileSetsOnlyWhatItsLinesReach) {
    // Exactly the nine leading lines, ending with the table number. The file stops just before the
    // comment of table 1, so the tables have to stay empty.
    Loaded nine(SettingsBytes({"7", "8", "C:\\drawings\\", "1", "1", "1", "1", "1", "4"}));
    EXPECT_EQ(nine.h.form.LayN, 4);
    EXPECT_EQ(nine.h.form.JwfInitialDir, u"C:\\drawings\\");
    for (int t = 1; t <= 20; ++t) EXPECT_EQ(nine.h.form.LayTbl[t].Comment, u"");

    // Stops after the position. The table number and the options have no line to come from, so
    // they keep the values of a fresh form: table 1 and option 1 off.
    Loaded two(SettingsBytes({"7", "8"}));
    EXPECT_EQ(two.h.form.Fmx, 7);
    EXPECT_EQ(two.h.form.Fmy, 8);
    EXPECT_EQ(two.h.form.LayN, 1);
    EXPECT_FALSE(two.h.view.options[1]);

    Loaded empty("");
    EXPECT_TRUE(empty.ok);
    EXPECT_EQ(empty.h.form.Fmx, 50);
    EXPECT_EQ(empty.h.form.LayN, 1);
}

TEST(Settings, LinesAfterTheTwentiethTableChangeNothing) {
    SettingsLines s(1, 2, "", "00000", "20");
    s.comment(20, "last").set(20, 15, 15, "9");
    // 300 extra lines are more than the 257 of one table, so a loader that failed to stop after
    // table 20 would have enough input to fill a whole further table.
    for (int i = 0; i < 300; ++i) s.lines.push_back(i % 2 ? "5" : "extra");
    Loaded r(s.Bytes());
    EXPECT_EQ(r.h.form.LayTbl[20].Comment, u"last");
    EXPECT_EQ(r.h.form.LayTbl[20].lay[15][15], 9);
    EXPECT_EQ(r.h.form.LayTbl[0].Comment, u"");   // the unused entry stays untouched
    EXPECT_EQ(r.h.form.LayN, 20);
}

// After the tables: the preview's place, and lines a later version wrote, which a save keeps.
TEST(Settings, PreviewPlaceAndUnknownLinesAfterTheTablesSurviveASave) {
    struct Case { const char* line; bool known; int left, top, width, height; };
    const Case cases[] = {
        {"PREVIEW=10 -20 640 480", true, 10, -20, 640, 480},
        {"PREVIEW=  10   20  640 480 ", true, 10, 20, 640, 480},
        {"PREVIEW=10 20 0 480", false, 0, 0, 0, 0},     // no size: dropped
        {"PREVIEW=10 20 640", false, 0, 0, 0, 0},
        {"PREVIEW=a b c d", false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SettingsLines s(1, 2, "", "00000", "3");
        // The unknown line stands before PREVIEW and another line follows it. This shows that the
        // loader picks PREVIEW out by its name and not by its place.
        s.lines.push_back("LATER=1");
        s.lines.push_back(c.line);
        s.lines.push_back("");
        Loaded r(s.Bytes());
        const TForm1::TPlace& p = r.h.form.PreviewPlace;
        EXPECT_EQ(p.known, c.known);
        if (c.known) {
            EXPECT_EQ((std::vector<int>{p.left, p.top, p.width, p.height}),
                      (std::vector<int>{c.left, c.top, c.width, c.height}));
        }
        ASSERT_TRUE(r.h.form.SaveDatFile());
        const auto lines = CrLfLines(ReadBytes(r.h.Dat()));
        // Index 5149 is the first line after the tables. Saving puts the preview's place first and
        // then the unknown lines in their old order, while a malformed PREVIEW line is left out
        // and not kept as an unknown one.
        std::vector<std::string> tail(lines.begin() + 5149, lines.end());
        std::vector<std::string> expected;
        if (c.known) expected.push_back("PREVIEW=" + std::to_string(c.left) + " " + std::to_string(c.top) +
                                        " " + std::to_string(c.width) + " " + std::to_string(c.height));
        expected.push_back("LATER=1");
        expected.push_back("");
        EXPECT_EQ(tail, expected);
    }
    // A file of the older length gets the line once the preview has a place.
    Loaded older(SettingsLines(1, 2, "", "00000", "3").Bytes());
    // The last initialiser sets known. Without it the place would count as absent and the save
    // would add no line to the 5149.
    older.h.form.PreviewPlace = {5, 6, 700, 500, true};
    ASSERT_TRUE(older.h.form.SaveDatFile());
    const auto lines = CrLfLines(ReadBytes(older.h.Dat()));
    ASSERT_EQ(lines.size(), 5150u);
    EXPECT_EQ(lines.back(), "PREVIEW=5 6 700 500");
}

TEST(Settings, BinaryGarbageGivesValuesWithinTheRulesAndNoCrash) {
    // A fixed seed makes the same bytes on each run, so a failure can be repeated.
    std::mt19937 rng(846);
    // The small file, 1 KiB, ends within the first tables at the latest; the large one, 10 MiB,
    // has far more than 5149 lines and so reaches the cells of all 20 tables.
    for (size_t size : {size_t{1} << 10, size_t{10} << 20}) {
        SCOPED_TRACE(size);
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(rng() % 256);
        // Starts at index 0, so the file begins with a line feed and cannot be taken for one with
        // a byte-order mark.
        for (size_t i = 0; i < bytes.size(); i += 97) bytes[i] = '\n';   // many short lines
        Loaded r(bytes);
        EXPECT_TRUE(r.ok);
        EXPECT_GE(r.h.form.LayN, 1);
        EXPECT_LE(r.h.form.LayN, 20);
        for (int t = 1; t <= 20; ++t)
            for (int g = 0; g < 16; ++g)
                for (int l = 0; l < 16; ++l) ASSERT_TRUE(FollowsTheRule(r.h.form.LayTbl[t].lay[g][l]));
    }
}

TEST(Settings, FileWithoutMarkIsReadInTheAnsiCodePageAndUtf16ByItsMark) {
    // "壁" in code page 932 is 95 C7.
    Loaded ansi("1\r\n2\r\n\r\n0\r\n0\r\n0\r\n0\r\n0\r\n1\r\n\x95\xC7\r\n5\r\n");
    EXPECT_EQ(ansi.h.form.LayTbl[1].Comment, U("壁"));
    EXPECT_EQ(ansi.h.form.LayTbl[1].lay[0][0], 5);

    std::u16string text = u"1\r\n2\r\n\r\n1\r\n0\r\n0\r\n0\r\n0\r\n3\r\n" + U("壁") + u"\r\n5\r\n";
    std::string le = "\xFF\xFE";
    // Little-endian order puts the low byte first: 壁 is U+58C1 and becomes C1 58. This matches the
    // FF FE mark in front.
    for (char16_t c : text) le += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
    Loaded utf16(le);
    EXPECT_EQ(utf16.h.form.LayN, 3);
    EXPECT_TRUE(utf16.h.view.options[1]);
    EXPECT_EQ(utf16.h.form.LayTbl[1].Comment, U("壁"));
}

TEST(Settings, CommentLineBreaksAreStoredAsBlanks) {
    Harness a;
    a.form.DatFile = a.dir.File("t846.dat");
    // Contains the three kinds of line break and one at the very end. A CR LF pair has to become a
    // single blank, not two, hence "a b c d " with one blank after the d.
    a.form.LayTbl[1].Comment = u"a\r\nb\nc\rd\r\n";
    ASSERT_TRUE(a.form.SaveDatFile());
    auto lines = CrLfLines(ReadBytes(a.Dat()));
    ASSERT_EQ(lines.size(), 5149u);
    EXPECT_EQ(lines[SettingsLines::Comment(1)], "a b c d ");
    // The value after the comment is still in its place. A break written as it stands would have
    // pushed the following lines down, and the next load would read comment text as colours.
    EXPECT_EQ(lines[SettingsLines::Comment(1) + 1], "0");
}

TEST(Settings, FailedWriteKeepsThePreviousFile) {
    for (bool failRename : {false, true}) {
        SCOPED_TRACE(failRename ? "rename fails" : "write fails");
        Harness h;
        h.form.DatFile = h.dir.File("t846.dat");
        // Differs from what a fresh form would save, in the position and the table number among
        // others, so an overwritten file cannot pass the byte comparison below.
        const std::string before = SettingsLines(9, 9, "", "11111", "5").Bytes();
        WriteBytes(h.Dat(), before);
        g_FileFaults = {};
        if (failRename) g_FileFaults.failRename = true;
        else g_FileFaults.failWriteAfter = 100;
        bool ok = h.form.SaveDatFile();
        // The faults are global state. They are cleared before the checks so that they cannot
        // reach later file work, in this test or in the next one.
        g_FileFaults = {};
        EXPECT_FALSE(ok);
        EXPECT_EQ(ReadBytes(h.Dat()), before);
        int files = 0;
        for (const auto& e : std::filesystem::directory_iterator(h.dir.Path())) { (void)e; ++files; }
        EXPECT_EQ(files, 1);   // no temporary file left behind
    }
}

// "WINDOW=left top width height maximised" after the tables: read, written back, and dropped
// when malformed. An older version keeps the line but writes the position it moved the window
// to: then that position holds, with the kept size, not maximised.
TEST(Settings, WindowSizeAndMaximisedStateAfterTheTables) {
    // The first two numbers are the position lines at the head of the file; the text is the WINDOW
    // line behind the tables. When they disagree, as with 300 400 against 10 20, the head gives
    // the position and WINDOW gives just the size.
    struct Case { int fmx, fmy; const char* line; bool known; int left, top, width, height; bool maximised; };
    const Case cases[] = {
        {10, 20, "WINDOW=10 20 1240 650 0", true, 10, 20, 1240, 650, false},
        {10, 20, "WINDOW=10 20 1240 650 1", true, 10, 20, 1240, 650, true},
        {300, 400, "WINDOW=10 20 1240 650 1", true, 300, 400, 1240, 650, false},   // moved by an older version
        {10, 20, "WINDOW=10 20 0 650 0", false, 0, 0, 0, 0, false},
        {10, 20, "WINDOW=10 20 1240 650", false, 0, 0, 0, 0, false},
        {10, 20, "WINDOW=10 20 x 650 0", false, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        SettingsLines s(c.fmx, c.fmy, "", "00000", "3");
        s.lines.push_back(c.line);
        s.lines.push_back("PREVIEW=1 2 640 480");
        Loaded r(s.Bytes());
        const TForm1::TPlace& w = r.h.form.WindowPlace;
        EXPECT_EQ(w.known, c.known);
        // A malformed WINDOW line must not stop the loader from reading the line after it.
        EXPECT_TRUE(r.h.form.PreviewPlace.known);
        if (!c.known) continue;
        EXPECT_EQ((std::vector<int>{w.left, w.top, w.width, w.height, w.maximised ? 1 : 0}),
                  (std::vector<int>{c.left, c.top, c.width, c.height, c.maximised ? 1 : 0}));
        // The position at the head and the one in WINDOW have to agree when saved. Otherwise the
        // next load would treat the window as moved and drop its maximised state.
        r.h.form.Fmx = w.left;
        r.h.form.Fmy = w.top;
        ASSERT_TRUE(r.h.form.SaveDatFile());
        const auto lines = CrLfLines(ReadBytes(r.h.Dat()));
        // 5149 lines up to the last table, then WINDOW and PREVIEW in that order.
        ASSERT_EQ(lines.size(), 5151u);
        EXPECT_EQ(lines[5149], "WINDOW=" + std::to_string(c.left) + " " + std::to_string(c.top) + " " +
                                   std::to_string(c.width) + " " + std::to_string(c.height) +
                                   (c.maximised ? " 1" : " 0"));
        EXPECT_EQ(lines[5150], "PREVIEW=1 2 640 480");
    }
}
