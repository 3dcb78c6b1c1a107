// The console front end end to end: arguments, exit status, messages, files in a folder.
#include <gtest/gtest.h>

#include <algorithm>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "Console.h"
#include "FakeView.h"
#include "TextFile.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::WriteBytes;

namespace {

// A point on layer group 0, layer 0 with point colour 1, then a line of colour 1.
const std::string Temp = "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n#\r\npn1\r\npt 1 1\r\n0 0 10 0\r\n";

struct TRun {
    int rc = -1;
    std::string out, err;
};

// A fresh folder holding a settings file and a transfer file, both with known bytes. Calling the
// object runs the front end inside the test process, as if the program lay in that folder. No
// t846.exe is created there: only its path is passed, so the folder starts with exactly two files.
struct ConsoleDir {
    testutil::TempDir dir;
    std::string settings;
    TConsoleLang lang = TConsoleLang::English;   // whatever the test machine's language

    // Table 1 turns layer 0/0 into 2, table 3 into 4; points on, everything else off.
    ConsoleDir() {
        // The five digits are the option lines, the first being points, and the last "1" makes
        // table 1 the current one. With 9 header lines and 257 lines per table, set(1, 0, 0)
        // changes lines[10] and set(3, 0, 0) changes lines[524].
        settings = SettingsLines(50, 50, "", "10000", "1").set(1, 0, 0, "2").set(3, 0, 0, "4").Bytes();
        WriteBytes(dir / "t846.dat", settings);
        WriteBytes(dir / "JWC_TEMP.TXT", Temp);
    }
    TRun operator()(std::vector<std::string> args) const {
        std::vector<UnicodeString> a;
        for (const std::string& s : args) a.push_back(U(s));
        TRun r;
        r.rc = RunConsole(a, dir.File("t846.exe"), lang, r.out, r.err);
        return r;
    }
    std::string Output() const { return ReadBytes(dir / "JWC_TEMP.TXT"); }
};

// The output that Temp must turn into for the given colours. The header changes from hq to hd, the
// "#" line is gone, and each colour command stands directly before the entity it applies to: lc1
// precedes the point in Temp, while here lc follows it.
std::string Expected(int pointColour, int lineColour) {
    return "hd\r\nlg0\r\nly0\r\npn" + std::to_string(pointColour) + "\r\npt 1 1\r\nlc" +
           std::to_string(lineColour) + "\r\nlt1\r\n0 0 10 0\r\n";
}

}  // namespace

TEST(Console, ConvertsWithTheSavedTableAndOptionsAndKeepsTheSettingsFile) {
    ConsoleDir d;
    TRun r = d({});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(d.Output(), Expected(2, 2));
    // A plain run reads the settings but must leave them byte for byte as they were.
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
}

TEST(Console, WritesBackInTheEncodingItRead) {
    // The last number of the cn0 line is the text's colour, which table 1 turns from 1 into 2. The
    // quotation marks inside the ch text and the font name have to come through unchanged.
    const UnicodeString in = U("hq\r\nlg0\r\nly0\r\ncn0 2 2 0 1\r\ncn\"$ＭＳ 明朝\r\n"
                               "ch 0 0 1 0 \"居間 \"A\"\r\n");
    const UnicodeString out = U("hd\r\nlg0\r\nly0\r\ncn0 2 2 0 2\r\ncc0\r\ncn\"$ＭＳ 明朝\r\n"
                                "ch 0 0 1 0 \"居間 \"A\"\r\n");
    for (TTextEnc enc : {TTextEnc::Ansi, TTextEnc::Utf8}) {
        SCOPED_TRACE(enc == TTextEnc::Ansi ? "code page 932" : "UTF-8 with its mark");
        const std::string mark = enc == TTextEnc::Utf8 ? "\xEF\xBB\xBF" : "";
        // The mark is put in front by hand for both input and output, since it is not part of the
        // text that is encoded.
        std::string inBytes = mark, outBytes = mark;
        EncodeAppend(inBytes, in, enc);
        EncodeAppend(outBytes, out, enc);
        ConsoleDir d;
        WriteBytes(d.dir / "JWC_TEMP.TXT", inBytes);
        // The saved options have only points switched on, so without this flag the text would not
        // be recoloured.
        TRun r = d({"--texts"});
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(d.Output(), outBytes);
    }
}

TEST(Console, TableAndOptionFlagsOverrideWhatIsSaved) {
    struct Case { const char* label; std::vector<std::string> args; std::string expected; };
    // Table 3 maps colour 1 to 4 on this layer, and --no-points leaves the point at 1 while the
    // line still changes. Table 20 holds only zeros, and a zero leaves the colour alone, which
    // gives 1 and 1.
    const Case cases[] = {
        {"table 3",                 {"--table", "3"},                 Expected(4, 4)},
        {"table 3, no points",      {"--table", "3", "--no-points"},  Expected(1, 4)},
        {"equals form",             {"--table=3", "--no-points"},     Expected(1, 4)},
        {"last flag wins",          {"--no-points", "--points"},      Expected(2, 2)},
        {"other flags leave points", {"--texts", "--no-dims", "--solids", "--no-arbitrary"},
                                                                      Expected(2, 2)},
        {"empty table",             {"--table", "20"},                Expected(1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new folder for each case, because a successful run overwrites its own input.
        ConsoleDir d;
        TRun r = d(c.args);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(d.Output(), c.expected);
        // Flags count for the one run only and are not saved.
        EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
    }
}

TEST(Console, BadArgumentsGiveTheUsageAndStatus2) {
    ConsoleDir d;
    // 0 and 21 lie just outside the valid tables 1 to 20. "3x" and " 3" check that the whole
    // argument must be a number, the missing folder that --dir wants an existing one, and the last
    // two that plain flags take no value.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"-x"}, {"drawing.txt"}, {"--table", "0"}, {"--table", "21"},
        {"--table"}, {"--table", "x"}, {"--table", "3x"}, {"--table", "-1"}, {"--table", " 3"},
        {"--table="}, {"--dir"}, {"--dir", testutil::U8(d.dir.File("missing"))}, {"--dir="},
        {"--verbose=1"}, {"--points=yes"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        TRun r = d(args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: t846"), std::string::npos);
        EXPECT_EQ(r.err.find("t846: "), 0u);   // first a line that says what was wrong
        // All cases share one folder, so this also proves that each refused call left the input in
        // place for the next.
        EXPECT_EQ(d.Output(), Temp);
    }
}

TEST(Console, HelpAndVersionPrintOnStandardOutput) {
    ConsoleDir d;
    TRun help = d({"--help"});
    EXPECT_EQ(help.rc, 0);
    EXPECT_EQ(help.out.find("usage: t846"), 0u);
    EXPECT_EQ(help.err, "");
    TRun version = d({"--version"});
    EXPECT_EQ(version.rc, 0);
    // The version text is joined at compile time from adjacent string literals, so T846_VERSION
    // must be a literal itself.
    EXPECT_EQ(version.out, "t846 " T846_VERSION "\n");
    EXPECT_EQ(d.Output(), Temp);
}

// The program path points to an empty second folder while --dir names the prepared one. The
// colours 2 and 2 can only come from the settings in the prepared folder, and the last two checks
// show that nothing was created beside the program.
TEST(Console, DirMakesTheProgramActAsIfItLivedThere) {
    ConsoleDir d;
    testutil::TempDir elsewhere;
    for (const std::string& form : {std::string("--dir"), std::string("--dir=")}) {
        // The first pass has already converted the file, so it is put back before the second form
        // is tried.
        WriteBytes(d.dir / "JWC_TEMP.TXT", Temp);
        std::vector<UnicodeString> args;
        UnicodeString folder = testutil::TempDir::Str(d.dir.Path());
        if (form == "--dir") args = {u"--dir", folder};
        else args = {u"--dir=" + folder};
        TRun r;
        r.rc = RunConsole(args, elsewhere.File("t846.exe"), TConsoleLang::English, r.out, r.err);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(d.Output(), Expected(2, 2));
    }
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "JWC_TEMP.TXT"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "t846.dat"));
}

TEST(Console, SettingsFileIsNamedAfterTheProgram) {
    ConsoleDir d;
    testutil::TempDir elsewhere;
    // The folder now holds two settings files. t846.dat would give the colours 2 and 2, so the
    // result 1 and 8 shows which of them was read.
    WriteBytes(d.dir / "my tool.dat", SettingsLines(50, 50, "", "00000", "1").set(1, 0, 0, "8").Bytes());
    TRun r;
    r.rc = RunConsole({u"--dir", testutil::TempDir::Str(d.dir.Path())}, elsewhere.File("my tool.exe"),
                      TConsoleLang::English, r.out, r.err);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(d.Output(), Expected(1, 8));   // its own table, with points off as it says
}

TEST(Console, VerbosePrintsAOneLineSummary) {
    ConsoleDir d;
    TRun r = d({"--verbose"});
    EXPECT_EQ(r.rc, 0);
    // The whole line is compared, so any change to the wording, the counts or the singular forms
    // has to be made here too.
    EXPECT_EQ(r.err, "t846: table 1: 2 entities, 2 recoloured (1 line, 1 point); " +
                         testutil::U8(d.dir.File("JWC_TEMP.TXT")) + " written\n");
}

TEST(Console, ReportTellsPerLayerWhatTheConversionWouldChangeAndWritesNothing) {
    struct Case { std::vector<std::string> args; std::string line00, total; };
    // The columns are group, layer, entities, changed, colour and the two names. Table 3 without
    // points changes only the line, hence 2 entities, 1 changed, colour 4. Table 2 is all zeros,
    // hence nothing changed and colour 0. The total row leaves the layer blank and stops after the
    // changed count.
    const Case cases[] = {
        {{"--report"}, "0\t0\t2\t2\t2\t\t\n", "total\t\t2\t2\n"},
        {{"--report", "--table", "3", "--no-points"}, "0\t0\t2\t1\t4\t\t\n", "total\t\t2\t1\n"},
        {{"--table", "2", "--report"}, "0\t0\t2\t0\t0\t\t\n", "total\t\t2\t0\n"},
    };
    for (const Case& c : cases) {
        ConsoleDir d;
        TRun r = d(c.args);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "group\tlayer\tentities\tchanged\tcolour\tgroup name\tlayer name\n" +
                             c.line00 + c.total);
        EXPECT_EQ(d.Output(), Temp);                       // nothing written
        EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
    }

    // Names as the host appends them; the total agrees with what a real run recolours.
    ConsoleDir d;
    // One line lies on layer 0/0, which table 1 recolours, and one on A/1, which it does not. The
    // names follow the drawing data. A name may contain a space, and layer 1 of group A is given
    // none, so its last column stays empty.
    WriteBytes(d.dir / "JWC_TEMP.TXT",
               "\xEF\xBB\xBFhq\r\nlg0\r\nly0\r\nlc1\r\n#\r\n 0 0 1 1\r\nlgA\r\nly1\r\n 1 1 2 2\r\n"
               "BL 0 0 \"b\r\n#\r\n#\r\nlg0 11\r\nlgn一階 平面\r\nly0 11\r\nlyn壁\r\nlgA 11\r\nlgn外構\r\n");
    TRun r = d({"--report"});
    EXPECT_EQ(r.out, "group\tlayer\tentities\tchanged\tcolour\tgroup name\tlayer name\n"
                     "0\t0\t1\t1\t2\t一階 平面\t壁\nA\t1\t1\t0\t0\t外構\t\ntotal\t\t2\t1\n");
    // This is a real run that rewrites the file, so it has to come after the report. The entity
    // counts differ, 3 here and 2 in the report; what must agree is the 1 recoloured.
    EXPECT_EQ(d({"--verbose"}).err.rfind("t846: table 1: 3 entities, 1 recoloured", 0), 0u);

    std::filesystem::remove(d.dir / "JWC_TEMP.TXT");
    r = d({"--report"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(d.dir / "JWC_TEMP.TXT"));
}

TEST(Console, MissingTransferFileIsStatus1AndCreatesNothing) {
    ConsoleDir d;
    std::filesystem::remove(d.dir / "JWC_TEMP.TXT");
    TRun r = d({});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("JWC_TEMP.TXT does not exist"), std::string::npos);
    // Exactly one line break: a failure at run time gives a single line, without the usage text.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(d.dir / "JWC_TEMP.TXT"));
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
}

TEST(Console, UnreadableTransferFileIsStatus1AndLeftAlone) {
    ConsoleDir d;
    // The file has to go first. On POSIX the link cannot be created over an existing file, and
    // UnreadableFile ignores that error, so the test would then run on a readable file.
    std::filesystem::remove(d.dir / "JWC_TEMP.TXT");
    UnreadableFile temp(d.dir / "JWC_TEMP.TXT", Temp);
    TRun r = d({});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("cannot be read; nothing written"), std::string::npos);
    EXPECT_TRUE(temp.Untouched(Temp));
}

TEST(Console, UnreadableSettingsFileIsSaidAndTheDefaultsApply) {
    ConsoleDir d;
    std::filesystem::remove(d.dir / "t846.dat");
    UnreadableFile dat(d.dir / "t846.dat", d.settings);
    // With the saved settings table 3 would give 4 and 4, so the unchanged colours below prove
    // that the defaults were used. The run still succeeds with status 0.
    TRun r = d({"--table", "3"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.err.find("using the default settings"), std::string::npos);
    EXPECT_EQ(d.Output(), Expected(1, 1));   // all tables empty: nothing changes colour
}

TEST(Console, FailedWriteIsStatus1AndKeepsThePreviousFile) {
    ConsoleDir d;
    g_FileFaults = {};
    // Fails the last step of replacing the file, when the new contents are already in the
    // temporary file. The original must then still be whole.
    g_FileFaults.failRename = true;
    TRun r = d({});
    // The faults are global to the test process, so they are cleared before the first check and
    // cannot reach later tests.
    g_FileFaults = {};
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("failed"), std::string::npos);
    // The expected reason is asked from the platform layer and not written out, because the
    // system's error text differs between systems and languages.
    const std::string reason = testutil::U8(
        Platform::ErrorText(Platform::FailureCode(Platform::TFileFailure::AccessDenied)));
    EXPECT_NE(r.err.find("JWC_TEMP.TXT failed: " + reason + "\n"), std::string::npos) << r.err;
    EXPECT_EQ(d.Output(), Temp);                // the host's file, as it was
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
}

TEST(Console, ReadOnlyFolderIsStatus1AndKeepsBothFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "a read-only folder attribute does not stop writing on Windows";
#else
    ConsoleDir d;
    namespace fs = std::filesystem;
    int outcome;   // 0: status 1 with a message saying the write failed
    // Permission bits do not stop root, so under root the conversion runs in a child process with
    // an ordinary user id.
    if (::geteuid() == 0) {
        // An administrator writes anywhere: run as an ordinary user, for whom the folder
        // (the administrator's, rwxr-xr-x) is read-only.
        fs::permissions(d.dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        // Both files are made readable for everyone, so that the child fails on writing to the
        // folder and not on reading its input.
        for (const char* f : {"t846.dat", "JWC_TEMP.TXT"})
            fs::permissions(d.dir / f, fs::perms::owner_read | fs::perms::owner_write |
                            fs::perms::group_read | fs::perms::others_read);
        const pid_t pid = ::fork();
        // Checks made in the child would not reach the parent's test result, so the child reports
        // through its exit status: 0 for the expected failure, 99 when the user could not be
        // changed, otherwise 10 plus the status of the run. _exit also skips the destructors and
        // exit handlers, which belong to the parent.
        if (pid == 0) {
            // The group is changed first, because after setuid the process no longer has the right
            // to do so.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
            TRun r = d({});
            ::_exit(r.rc == 1 && r.err.find("failed") != std::string::npos ? 0 : 10 + r.rc);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The exit status means something only after a normal exit, so a child killed by a signal
        // ends the test here.
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "cannot change to an ordinary user";
        outcome = WEXITSTATUS(status);
    } else {
        fs::permissions(d.dir.Path(), fs::perms::owner_write | fs::perms::group_write |
                                          fs::perms::others_write, fs::perm_options::remove);
        TRun r = d({});
        // Write permission is given back before any check, since without it the files in the
        // folder could not be deleted afterwards.
        fs::permissions(d.dir.Path(), fs::perms::owner_all, fs::perm_options::add);
        outcome = r.rc == 1 && r.err.find("failed") != std::string::npos ? 0 : 10 + r.rc;
    }
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(d.Output(), Temp);
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
    int files = 0;
    for (const auto& e : fs::directory_iterator(d.dir.Path())) { (void)e; ++files; }
    // Only the settings and the transfer file: a temporary file left behind would be the third.
    EXPECT_EQ(files, 2);
#endif
}

TEST(Console, PreviewWritesThePictureAndNothingElse) {
    ConsoleDir d;
    const UnicodeString svg = d.dir.File("drawing.svg");
    TRun r = d({"--table", "3", "--no-points", "--preview", testutil::U8(svg)});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(d.Output(), Temp);
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
    const std::string picture = ReadBytes(d.dir / "drawing.svg");
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
    // The colours are matched as the SVG attributes written for them, stroke for the line and fill
    // for the point, so a change to the palette or the attribute format shows up here.
    EXPECT_NE(picture.find("stroke=\"#c0c000\""), std::string::npos);   // the line in colour 4 of table 3
    EXPECT_NE(picture.find("fill=\"#00c0c0\""), std::string::npos);     // the point keeps colour 1
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(d.dir.Path())) { (void)e; ++files; }
    // The two original files and the picture, with no temporary file left over.
    EXPECT_EQ(files, 3);
}

TEST(Console, PreviewFailuresAreStatus1WithOneLine) {
    ConsoleDir d;
    // The folder "missing" does not exist and is not created for the picture, so the write fails.
    TRun unwritable = d({"--preview", testutil::U8(d.dir.File("missing/drawing.svg"))});
    EXPECT_EQ(unwritable.rc, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos);
    EXPECT_EQ(std::count(unwritable.err.begin(), unwritable.err.end(), '\n'), 1);
    EXPECT_EQ(d.Output(), Temp);

    std::filesystem::remove(d.dir / "JWC_TEMP.TXT");
    TRun missing = d({"--preview", testutil::U8(d.dir.File("drawing.svg"))});
    EXPECT_EQ(missing.rc, 1);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);
    // The input is missing this time, and no empty picture may be left in its place.
    EXPECT_FALSE(std::filesystem::exists(d.dir / "drawing.svg"));
    EXPECT_FALSE(std::filesystem::exists(d.dir / "JWC_TEMP.TXT"));
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);

    // A missing or empty file name is a mistake in the arguments, so it gives status 2 with the
    // usage, unlike the failures above with status 1. The transfer file is already gone here,
    // which shows that the arguments are judged first.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--preview"},
                                                 std::vector<std::string>{"--preview="}}) {
        TRun bad = d(args);
        EXPECT_EQ(bad.rc, 2);
        EXPECT_NE(bad.err.find("usage: t846"), std::string::npos);
    }
}
