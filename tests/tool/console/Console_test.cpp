// The console front end end to end: arguments, exit status, messages, files in a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <utility>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "helpers/TextFile.h"
#include "tests/FakeView.h"
#include "tool/console/Console.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::WriteBytes;

namespace {

// A point on layer group 0, layer 0 with point colour 1, then a line of colour 1.
const std::string Temp = "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n#\r\npn1\r\npt 1 1\r\n0 0 10 0\r\n";

// The status starts at -1, which none of the tests expect, so a run that was not carried out
// cannot look like a success.
struct TRun {
    int rc = -1;
    std::string out, err;
};

struct ConsoleDir {
    testutil::TempDir dir;
    std::string settings;
    TConsoleLang lang = TConsoleLang::English;   // whatever the test machine's language

    // Table 1 turns layer 0/0 into 2, table 3 into 4; points on, everything else off.
    ConsoleDir() {
        // The options string holds the five switches in file order, and its first digit is the one
        // for points. Tests that need texts recoloured therefore have to pass --texts.
        settings = SettingsLines(50, 50, "", "10000", "1").set(1, 0, 0, "2").set(3, 0, 0, "4").Bytes();
        WriteBytes(dir / "t846.dat", settings);
        WriteBytes(dir / "JWC_TEMP.TXT", Temp);
    }
    // Runs the console code inside the test process. The program's path is just a name here: no
    // such executable is created, but the folder and the name of the settings file are taken from
    // it. Output and messages are collected in strings instead of going to the terminal.
    TRun operator()(std::vector<std::string> args) const {
        std::vector<UnicodeString> a;
        for (const std::string& s : args) a.push_back(U(s));
        TRun r;
        r.rc = RunConsole(a, dir.File("t846.exe"), lang, r.out, r.err);
        return r;
    }
    // The conversion overwrites its input, so the same file is read for the result. A test that
    // converts twice has to write the input again first.
    std::string Output() const { return ReadBytes(dir / "JWC_TEMP.TXT"); }
};

// The expected file is more than the input with other numbers. The head changes from hq to hd, the
// # line is gone, and the line colour and line type move down to just before the line that uses
// them, behind the point. A colour of 1 means that the entity kept its own.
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
    // Table 1 has 2 for layer 0/0 and points are on, so both entities change from 1 to 2.
    EXPECT_EQ(d.Output(), Expected(2, 2));
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
}

TEST(Console, WritesBackInTheEncodingItRead) {
    const UnicodeString in = U("hq\r\nlg0\r\nly0\r\ncn0 2 2 0 1\r\ncn\"$ＭＳ 明朝\r\n"
                               "ch 0 0 1 0 \"居間 \"A\"\r\n");
    const UnicodeString out = U("hd\r\nlg0\r\nly0\r\ncn0 2 2 0 2\r\ncc0\r\ncn\"$ＭＳ 明朝\r\n"
                                "ch 0 0 1 0 \"居間 \"A\"\r\n");
    // The same text is run through both encodings. Input and expected output are encoded by the
    // same function, so the byte comparison shows whether the tool wrote in the encoding it read,
    // including whether it kept or wrongly added the mark.
    for (TTextEnc enc : {TTextEnc::Ansi, TTextEnc::Utf8}) {
        SCOPED_TRACE(enc == TTextEnc::Ansi ? "code page 932" : "UTF-8 with its mark");
        const std::string mark = enc == TTextEnc::Utf8 ? "\xEF\xBB\xBF" : "";
        std::string inBytes = mark, outBytes = mark;
        EncodeAppend(inBytes, in, enc);
        EncodeAppend(outBytes, out, enc);
        ConsoleDir d;
        WriteBytes(d.dir / "JWC_TEMP.TXT", inBytes);
        // Texts are off in the saved settings. Without the flag the colour at the end of the cn0
        // line would stay 1 instead of becoming 2.
        TRun r = d({"--texts"});
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(d.Output(), outBytes);
    }
}

TEST(Console, TableAndOptionFlagsOverrideWhatIsSaved) {
    struct Case { const char* label; std::vector<std::string> args; std::string expected; };
    // With table 3 both entities turn 4; adding --no-points leaves the point at 1. Table 20 has
    // zeros in its cells, and a zero means that the colour is left alone, hence 1 for both.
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
        ConsoleDir d;
        TRun r = d(c.args);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(d.Output(), c.expected);
        // Flags hold for one run. Neither the table number nor an option chosen on the command
        // line may find its way into the settings file.
        EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
    }
}

TEST(Console, BadArgumentsGiveTheUsageAndStatus2) {
    ConsoleDir d;
    // The number after --table is read more strictly than the lines of the settings file: " 3" is
    // refused here, while a leading blank is accepted there. Out of range, trailing letters and a
    // sign are refused too, as is a value given to a flag that takes none.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"}, {"-x"}, {"drawing.txt"}, {"--table", "0"}, {"--table", "21"},
        {"--table"}, {"--table", "x"}, {"--table", "3x"}, {"--table", "-1"}, {"--table", " 3"},
        {"--table="}, {"--dir"}, {"--dir", testutil::U8(d.dir.File("missing"))}, {"--dir="},
        {"--verbose=1"}, {"--points=yes"},
    };
    // One folder serves for all the cases, because a refused command line must leave the transfer
    // file as it was. If one case did convert, the check at the end of its round would show it.
    for (const auto& args : cases) {
        SCOPED_TRACE(args[0] + (args.size() > 1 ? " " + args[1] : ""));
        TRun r = d(args);
        EXPECT_EQ(r.rc, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("usage: t846"), std::string::npos);
        // A position of 0 means that the message begins with this text. The usage may follow but
        // must not come first.
        EXPECT_EQ(r.err.find("t846: "), 0u);   // first a line that says what was wrong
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
    EXPECT_EQ(version.out, "t846 " T846_VERSION "\n");
    // Both flags end the run before the conversion, so the input is still there unchanged.
    EXPECT_EQ(d.Output(), Temp);
}

TEST(Console, DirMakesTheProgramActAsIfItLivedThere) {
    ConsoleDir d;
    testutil::TempDir elsewhere;
    for (const std::string& form : {std::string("--dir"), std::string("--dir=")}) {
        // The first round has already converted the file, so the second round needs the original
        // again.
        WriteBytes(d.dir / "JWC_TEMP.TXT", Temp);
        std::vector<UnicodeString> args;
        UnicodeString folder = testutil::TempDir::Str(d.dir.Path());
        if (form == "--dir") args = {u"--dir", folder};
        else args = {u"--dir=" + folder};
        TRun r;
        // The program's path points to the other, empty folder. A result in the folder given by
        // --dir can then come only from that flag.
        r.rc = RunConsole(args, elsewhere.File("t846.exe"), TConsoleLang::English, r.out, r.err);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(d.Output(), Expected(2, 2));
    }
    // Nothing may be created beside the program either, neither a drawing nor a settings file with
    // default values.
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "JWC_TEMP.TXT"));
    EXPECT_FALSE(std::filesystem::exists(elsewhere / "t846.dat"));
}

TEST(Console, SettingsFileIsNamedAfterTheProgram) {
    ConsoleDir d;
    testutil::TempDir elsewhere;
    // The folder now holds two settings files. The t846.dat from the fixture would give 2 for both
    // entities, so a point at 1 and a line at 8 prove that this one was read.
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
    // The summary goes to the error stream, and its brackets split the recoloured entities by
    // kind.
    EXPECT_EQ(r.err, "t846: table 1: 2 entities, 2 recoloured (1 line, 1 point); " +
                         testutil::U8(d.dir.File("JWC_TEMP.TXT")) + " written\n");
}

TEST(Console, ReportTellsPerLayerWhatTheConversionWouldChangeAndWritesNothing) {
    struct Case { std::vector<std::string> args; std::string line00, total; };
    // The third column counts the entities on the layer and the fourth those that would change.
    // With table 3 and no points there are still 2 entities but 1 change, the line. Table 2 is
    // empty, so it reports no change and colour 0.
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
    // The transfer file has two lines, one on layer 0/0 and one on layer A/1, and a BL record
    // after them. The names come at the end, where a group or layer number followed by 11 precedes
    // its lgn or lyn line. Layer A/1 has a group name and no layer name, so its last column must
    // stay empty.
    WriteBytes(d.dir / "JWC_TEMP.TXT",
               "\xEF\xBB\xBFhq\r\nlg0\r\nly0\r\nlc1\r\n#\r\n 0 0 1 1\r\nlgA\r\nly1\r\n 1 1 2 2\r\n"
               "BL 0 0 \"b\r\n#\r\n#\r\nlg0 11\r\nlgn一階 平面\r\nly0 11\r\nlyn壁\r\nlgA 11\r\nlgn外構\r\n");
    TRun r = d({"--report"});
    EXPECT_EQ(r.out, "group\tlayer\tentities\tchanged\tcolour\tgroup name\tlayer name\n"
                     "0\t0\t1\t1\t2\t一階 平面\t壁\nA\t1\t1\t0\t0\t外構\t\ntotal\t\t2\t1\n");
    // This run does convert, so it has to come after the report. It counts 3 entities where the
    // report's total is 2, as it includes the BL record; the number of recoloured ones is 1 in
    // both.
    EXPECT_EQ(d({"--verbose"}).err.rfind("t846: table 1: 3 entities, 1 recoloured", 0), 0u);

    std::filesystem::remove(d.dir / "JWC_TEMP.TXT");
    r = d({"--report"});
    EXPECT_EQ(r.rc, 1);
    // Not even the heading row is printed when there is no transfer file, so a script reading the
    // output does not mistake it for an empty drawing.
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(d.dir / "JWC_TEMP.TXT"));
}

TEST(Console, MissingTransferFileIsStatus1AndCreatesNothing) {
    ConsoleDir d;
    std::filesystem::remove(d.dir / "JWC_TEMP.TXT");
    TRun r = d({});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("JWC_TEMP.TXT does not exist"), std::string::npos);
    // A single line feed means a single message; the usage is kept for wrong arguments, which end
    // with status 2.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(d.dir / "JWC_TEMP.TXT"));
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
}

TEST(Console, UnreadableTransferFileIsStatus1AndLeftAlone) {
    ConsoleDir d;
    std::filesystem::remove(d.dir / "JWC_TEMP.TXT");
    // The ordinary file is removed first because this helper puts its own in the same place. It
    // keeps the given content so that the last check can tell whether the run touched it.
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
    // Table 3 is chosen on purpose. Had its settings been read, the line would turn 4, so colours
    // left at 1 show that the defaults were used. The run still counts as successful, with a
    // message.
    TRun r = d({"--table", "3"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_NE(r.err.find("using the default settings"), std::string::npos);
    EXPECT_EQ(d.Output(), Expected(1, 1));   // all tables empty: nothing changes colour
}

TEST(Console, FailedWriteIsStatus1AndKeepsThePreviousFile) {
    ConsoleDir d;
    g_FileFaults = {};
    // Lets the writing itself go through and fails the step that would replace the host's file
    // with the result.
    g_FileFaults.failRename = true;
    TRun r = d({});
    // Cleared before the checks, as the fault setting is shared by the tests of the whole process.
    g_FileFaults = {};
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("failed"), std::string::npos);
    // The expected reason is fetched from the platform layer instead of being written out, because
    // its wording depends on the system and its language.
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
    // Permissions do not hold back the superuser, so the test would find a writable folder. It
    // then needs a second process that gives up these rights.
    if (::geteuid() == 0) {
        // An administrator writes anywhere: run as an ordinary user, for whom the folder
        // (the administrator's, rwxr-xr-x) is read-only.
        fs::permissions(d.dir.Path(), fs::perms::owner_all | fs::perms::group_read |
                        fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
        // The files must stay readable for everyone. Otherwise the run would fail while reading
        // and never get to the write that this test is about.
        for (const char* f : {"t846.dat", "JWC_TEMP.TXT"})
            fs::permissions(d.dir / f, fs::perms::owner_read | fs::perms::owner_write |
                            fs::perms::group_read | fs::perms::others_read);
        // The change of user cannot be undone, so it happens in a child process and the test
        // process keeps its rights.
        const pid_t pid = ::fork();
        if (pid == 0) {
            // The group has to be changed before the user, since after setuid the process may no
            // longer change its group. _exit ends the child without destructors or exit handlers,
            // so it does not clean up what the parent still uses. Status 99 is set apart for
            // "could not change user".
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
            // The child cannot report through the test framework of its parent, so it packs the
            // result into its exit status: 0 for the expected failure, otherwise 10 plus the
            // status of the run. A run that wrongly succeeded gives 10, one that failed without
            // the expected word gives 11.
            TRun r = d({});
            ::_exit(r.rc == 1 && r.err.find("failed") != std::string::npos ? 0 : 10 + r.rc);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // WEXITSTATUS has a meaning only for a child that exited normally, so a crash in the child
        // has to be caught before it is used.
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "cannot change to an ordinary user";
        outcome = WEXITSTATUS(status);
    } else {
        // An ordinary user needs no child process; it is enough to take the write permission from
        // the folder.
        fs::permissions(d.dir.Path(), fs::perms::owner_write | fs::perms::group_write |
                                          fs::perms::others_write, fs::perm_options::remove);
        TRun r = d({});
        // Gives the permissions back directly after the run, before the checks, so that the
        // temporary folder can be emptied even if one of them fails.
        fs::permissions(d.dir.Path(), fs::perms::owner_all, fs::perm_options::add);
        outcome = r.rc == 1 && r.err.find("failed") != std::string::npos ? 0 : 10 + r.rc;
    }
    EXPECT_EQ(outcome, 0);
    EXPECT_EQ(d.Output(), Temp);
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
    int files = 0;
    for (const auto& e : fs::directory_iterator(d.dir.Path())) { (void)e; ++files; }
    // The settings and the transfer file. A third one would be a temporary file left by the failed
    // write.
    EXPECT_EQ(files, 2);
#endif
}

TEST(Console, PreviewWritesThePictureAndNothingElse) {
    ConsoleDir d;
    const UnicodeString svg = d.dir.File("drawing.svg");
    // The picture has to follow the same choice as a conversion, although nothing is converted:
    // table 3 gives the line its new colour and --no-points leaves the point alone.
    TRun r = d({"--table", "3", "--no-points", "--preview", testutil::U8(svg)});
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(d.Output(), Temp);
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
    const std::string picture = ReadBytes(d.dir / "drawing.svg");
    EXPECT_EQ(picture.rfind("<?xml", 0), 0u);
    EXPECT_NE(picture.find("stroke=\"#c0c000\""), std::string::npos);   // the line in colour 4 of table 3
    EXPECT_NE(picture.find("fill=\"#00c0c0\""), std::string::npos);     // the point keeps colour 1
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(d.dir.Path())) { (void)e; ++files; }
    // The two files of the fixture and the picture.
    EXPECT_EQ(files, 3);
}

TEST(Console, PreviewFailuresAreStatus1WithOneLine) {
    ConsoleDir d;
    // The folder in this path does not exist and must not be created for the picture. Since the
    // arguments are well formed, the status is 1 and no usage is shown.
    TRun unwritable = d({"--preview", testutil::U8(d.dir.File("missing/drawing.svg"))});
    EXPECT_EQ(unwritable.rc, 1);
    EXPECT_NE(unwritable.err.find("cannot write"), std::string::npos);
    EXPECT_EQ(std::count(unwritable.err.begin(), unwritable.err.end(), '\n'), 1);
    EXPECT_EQ(d.Output(), Temp);

    std::filesystem::remove(d.dir / "JWC_TEMP.TXT");
    TRun missing = d({"--preview", testutil::U8(d.dir.File("drawing.svg"))});
    EXPECT_EQ(missing.rc, 1);
    EXPECT_EQ(std::count(missing.err.begin(), missing.err.end(), '\n'), 1);
    // Without a drawing no picture may appear, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(d.dir / "drawing.svg"));
    EXPECT_FALSE(std::filesystem::exists(d.dir / "JWC_TEMP.TXT"));
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);

    // A missing file name is a wrong command line and not a failed run, so it ends with status 2
    // and the usage.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--preview"},
                                                 std::vector<std::string>{"--preview="}}) {
        TRun bad = d(args);
        EXPECT_EQ(bad.rc, 2);
        EXPECT_NE(bad.err.find("usage: t846"), std::string::npos);
    }
}

// Every message in both languages, as a user reads it; the language is given, so the test
// machine's own does not matter.
TEST(Console, SpeaksEnglishOrJapaneseInEveryMessage) {
    // Says how the folder is prepared before the run. NoFolder needs no step of its own, because
    // the folder that "@F" stands for is not created in any case.
    enum class TSetup { None, NoTemp, UnreadableTemp, UnreadableDat, FailedWrite, NoFolder };
    struct Case {
        const char* label;
        TSetup setup;
        std::vector<std::string> args;
        int rc;
        // "@T" the transfer file, "@D" the settings file, "@F" a folder that does not exist,
        // "@R" the system's reason for a refused file
        std::string english, japanese;
    };
    const Case cases[] = {
        {"unknown flag", TSetup::None, {"--bogus"}, 2,
         "t846: unknown argument: --bogus", "t846: 不明な引数です: --bogus"},
        {"table out of range", TSetup::None, {"--table", "21"}, 2,
         "t846: --table takes a number from 1 to 20, not \"21\"",
         "t846: --table には 1～20 の番号を指定してください（\"21\" は使えません）"},
        {"value missing", TSetup::None, {"--table"}, 2,
         "t846: --table needs a value", "t846: --table の後に値を指定してください"},
        {"value not wanted", TSetup::None, {"--verbose=1"}, 2,
         "t846: --verbose takes no value", "t846: --verbose には値を付けられません"},
        {"no folder", TSetup::NoFolder, {"--dir", "@F"}, 2,
         "t846: no such folder: @F", "t846: フォルダがありません: @F"},
        {"preview without a file", TSetup::None, {"--preview="}, 2,
         "t846: --preview needs a file name", "t846: --preview の後にファイル名を指定してください"},
        {"no transfer file", TSetup::NoTemp, {}, 1,
         "t846: @T does not exist", "t846: @T がありません"},
        {"unreadable transfer file", TSetup::UnreadableTemp, {}, 1,
         "t846: @T cannot be read; nothing written", "t846: @T を読み込めません。何も書き込みません"},
        {"unreadable settings", TSetup::UnreadableDat, {}, 0,
         "t846: cannot read @D; using the default settings",
         "t846: @D を読み込めません。既定の設定（空の変換表）を使います"},
        {"write failed", TSetup::FailedWrite, {}, 1, "t846: writing @T failed: @R",
         "t846: @T を書き込めませんでした（@R）。図面は変更されません"},
        {"preview not written", TSetup::None, {"--preview", "@F/drawing.svg"}, 1,
         "t846: cannot write @F/drawing.svg", "t846: @F/drawing.svg を書き込めません"},
    };
    for (TConsoleLang lang : {TConsoleLang::English, TConsoleLang::Japanese}) {
        const bool ja = lang == TConsoleLang::Japanese;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (ja ? " (Japanese)" : " (English)"));
            ConsoleDir d;
            d.lang = lang;
            // Declared after the folder and so destroyed before it. The file is released while its
            // folder still exists. It is optional because just two of the setups need it.
            std::optional<UnreadableFile> held;
            if (c.setup == TSetup::NoTemp) std::filesystem::remove(d.dir / "JWC_TEMP.TXT");
            if (c.setup == TSetup::UnreadableTemp) {
                std::filesystem::remove(d.dir / "JWC_TEMP.TXT");
                held.emplace(d.dir / "JWC_TEMP.TXT", Temp);
            }
            if (c.setup == TSetup::UnreadableDat) {
                std::filesystem::remove(d.dir / "t846.dat");
                held.emplace(d.dir / "t846.dat", d.settings);
            }
            const std::pair<std::string, std::string> names[] = {
                {"@T", testutil::U8(d.dir.File("JWC_TEMP.TXT"))},
                {"@D", testutil::U8(d.dir.File("t846.dat"))},
                {"@F", testutil::U8(d.dir.File("missing"))},
                {"@R", testutil::U8(Platform::ErrorText(
                           Platform::FailureCode(Platform::TFileFailure::AccessDenied)))},
            };
            // Replaces each placeholder as often as it occurs. The search starts from the
            // beginning again after a replacement, so the loop ends only if a path does not itself
            // contain the key it replaces. "@F/drawing.svg" becomes the missing folder followed by
            // /drawing.svg.
            auto fill = [&](std::string s) {
                for (const auto& [key, value] : names)
                    for (size_t at; (at = s.find(key)) != std::string::npos;) s.replace(at, 2, value);
                return s;
            };
            std::vector<std::string> args;
            // The arguments go through the same replacement as the messages, so the path given to
            // the program and the one expected in its answer cannot differ.
            for (const std::string& a : c.args) args.push_back(fill(a));
            if (c.setup == TSetup::FailedWrite) g_FileFaults.failRename = true;
            const TRun r = d(args);
            // Cleared in each round, whether or not a fault was set, so the next case starts
            // without one.
            g_FileFaults = {};

            EXPECT_EQ(r.rc, c.rc);
            const std::string line = fill(ja ? c.japanese : c.english) + "\n";
            if (c.rc == 2) {   // what was wrong, then the usage in the same language
                // The whole error text is compared: the message followed by exactly what --help
                // prints in this language. An extra line or a usage in the other language would
                // fail.
                EXPECT_EQ(r.err, line + d({"--help"}).out);
                EXPECT_EQ(r.out, "");
            } else {
                // For status 0 and 1 the message is the complete error text. The unreadable
                // settings file belongs here as well, as a warning in a run that succeeds.
                EXPECT_EQ(r.err, line);
            }
        }
    }
}

// The --verbose summary counts with the right word: one entity, two entities; Japanese counts
// need none.
TEST(Console, VerboseSummaryInBothLanguages) {
    const std::string oneLine = "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n0 0 10 0\r\n";
    const std::string twoLinesAText =
        "hq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n0 0 10 0\r\n0 0 0 10\r\n"
        "cn0 2 2 0 1\r\nch 0 0 1 0 \"A\r\n";
    struct Case {
        const char* label;
        std::string temp;
        std::vector<std::string> args;
        std::string english, japanese;   // the file's path follows
    };
    // Kinds with no recoloured entity are left out of the brackets, and with none at all the
    // brackets go too, as for table 20. The word for zero is "entities" in English. Lines come
    // before texts and points whatever their order in the drawing: the transfer file used for
    // "both counted" has its point first.
    const Case cases[] = {
        {"one of each", oneLine, {}, "t846: table 1: 1 entity, 1 recoloured (1 line); ",
         "t846: 表① で 1 要素のうち 1 要素の線色を変えました（線 1）。"},
        {"two of a kind", twoLinesAText, {"--texts"},
         "t846: table 1: 3 entities, 3 recoloured (2 lines, 1 text); ",
         "t846: 表① で 3 要素のうち 3 要素の線色を変えました（線 2・文字 1）。"},
        {"both counted", Temp, {"--table", "3"},
         "t846: table 3: 2 entities, 2 recoloured (1 line, 1 point); ",
         "t846: 表③ で 2 要素のうち 2 要素の線色を変えました（線 1・点 1）。"},
        {"nothing changes", Temp, {"--table", "20"}, "t846: table 20: 2 entities, 0 recoloured; ",
         "t846: 表⑳ で 2 要素のうち 0 要素の線色を変えました。"},
        {"empty selection", "hq\r\n", {}, "t846: table 1: 0 entities, 0 recoloured; ",
         "t846: 表① で 0 要素のうち 0 要素の線色を変えました。"},
    };
    for (const Case& c : cases) {
        for (TConsoleLang lang : {TConsoleLang::English, TConsoleLang::Japanese}) {
            const bool ja = lang == TConsoleLang::Japanese;
            SCOPED_TRACE(std::string(c.label) + (ja ? " (Japanese)" : " (English)"));
            ConsoleDir d;
            d.lang = lang;
            WriteBytes(d.dir / "JWC_TEMP.TXT", c.temp);
            std::vector<std::string> args = c.args;
            // Added last, behind the flags of the case, so the summary describes the table and
            // options that those flags chose.
            args.push_back("--verbose");
            const TRun r = d(args);
            EXPECT_EQ(r.rc, 0);
            const std::string file = testutil::U8(d.dir.File("JWC_TEMP.TXT"));
            // An empty selection is written back as well, so each of these runs ends its line with
            // the file's path.
            EXPECT_EQ(r.err, ja ? c.japanese + file + " に書き込みました\n"
                                : c.english + file + " written\n");
        }
    }
}

namespace {
// The flag stands in text as a word of its own ("--points", not only "--points-x").
bool NamesFlag(const std::string& text, const std::string& flag) {
    // A hit inside a longer flag does not end the search. Looking for --table, the loop passes
    // over --table-file because a hyphen follows, and goes on one character further.
    for (size_t at = text.find(flag); at != std::string::npos; at = text.find(flag, at + 1)) {
        // At the end of the text there is no next character; a blank stands in for it, so a flag
        // in last place counts as a whole word.
        const char next = at + flag.size() < text.size() ? text[at + flag.size()] : ' ';
        if (next != '-' && (next < 'a' || next > 'z')) return true;
    }
    return false;
}
}  // namespace

TEST(Console, HelpNamesEveryFlagInBothLanguages) {
    ConsoleDir d;
    const TRun english = d({"--help"});
    d.lang = TConsoleLang::Japanese;
    const TRun japanese = d({"--help"}), version = d({"--version"});
    EXPECT_EQ(english.out.rfind("usage: t846 ", 0), 0u);
    EXPECT_EQ(japanese.out.rfind("使い方: t846 ", 0), 0u);
    // The heading about the exit status shows that the body of the help is translated too, not
    // just its first line.
    EXPECT_NE(japanese.out.find("終了ステータス"), std::string::npos);
    EXPECT_EQ(version.out, "t846 " T846_VERSION "\n");
    for (const char* flag : {"--dir", "--table", "--points", "--no-points", "--texts", "--no-texts",
                             "--dims", "--no-dims", "--solids", "--no-solids", "--arbitrary",
                             "--no-arbitrary", "--verbose", "--report", "--preview", "--help",
                             "--version"}) {
        SCOPED_TRACE(flag);
        EXPECT_TRUE(NamesFlag(english.out, flag));
        EXPECT_TRUE(NamesFlag(japanese.out, flag));
    }
    // The report stays machine-readable: its column names are the same in both languages.
    d.lang = TConsoleLang::Japanese;
    // Compared as far as the colour column. Run in Japanese, the report must still begin with the
    // English names, so that a script can find its columns.
    EXPECT_EQ(d({"--report"}).out.rfind("group\tlayer\tentities\tchanged\tcolour\t", 0), 0u);
}

// Japanese when the first of LC_ALL, LC_MESSAGES and LANG that is set says "ja".
TEST(Console, LanguageOfTheLocaleVariables) {
    struct Case { const char *lcAll, *lcMessages, *lang; bool japanese; };
    // The first variable that is set decides even when it does not ask for Japanese: LC_ALL=C
    // gives English although LANG says ja_JP. The comparison minds upper and lower case, and a
    // lone "j" is not enough.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, "ja_JP.UTF-8", true},
        {nullptr, nullptr, "ja", true},
        {nullptr, nullptr, "en_US.UTF-8", false},
        {nullptr, nullptr, "C", false},
        {"C", nullptr, "ja_JP.UTF-8", false},           // LC_ALL decides
        {"", nullptr, "ja_JP.UTF-8", true},            // an empty variable counts as not set
        {nullptr, "ja_JP.eucJP", "en_US.UTF-8", true},  // LC_MESSAGES before LANG
        {nullptr, "en_GB.UTF-8", "ja_JP.UTF-8", false},
        {"ja_JP.UTF-8", "en_GB.UTF-8", "en_GB.UTF-8", true},
        {nullptr, nullptr, "j", false},
        {nullptr, nullptr, "JA_JP", false},
    };
    for (const Case& c : cases) {
        // A null pointer must not be made into a std::string, so an unset variable is shown as a
        // hyphen.
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " " + (c.lcMessages ? c.lcMessages : "-") +
                     " " + (c.lang ? c.lang : "-"));
        // The values are passed as arguments, so these cases do not depend on the environment of
        // the process and do not change it.
        EXPECT_EQ(Platform::JapaneseLocale(c.lcAll, c.lcMessages, c.lang), c.japanese);
    }
}

// The system's language: on Windows its ANSI code page (932 holds "あ" as 82 A0), elsewhere the
// locale variables of this process.
TEST(Console, SystemLanguageFollowsTheSystem) {
#ifdef _WIN32
    std::string bytes;
    // The code page is recognised by what it makes of one character, and the expected language
    // follows from that. The test thus holds on a Japanese and on any other Windows system.
    Platform::AnsiEncodeAppend(u"あ", bytes);
    const bool cp932 = bytes == "\x82\xA0";
    EXPECT_EQ(Platform::JapaneseSystem(), cp932);
    EXPECT_EQ(SystemLanguage(), cp932 ? TConsoleLang::Japanese : TConsoleLang::English);
#else
    const char* const names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    // An optional tells a variable that was not set from one that was set to nothing; the two have
    // to be restored differently. The values are copied because the pointer from getenv need not
    // survive the changes below.
    std::optional<std::string> saved[3];
    for (int i = 0; i < 3; ++i)
        if (const char* v = std::getenv(names[i])) saved[i] = v;
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
    ::setenv("LANG", "ja_JP.UTF-8", 1);
    // LC_ALL and LC_MESSAGES were removed first, since either of them would take precedence over
    // LANG.
    EXPECT_EQ(SystemLanguage(), TConsoleLang::Japanese);
    ::setenv("LC_ALL", "C.UTF-8", 1);
    // LANG still says Japanese, so English here shows that LC_ALL is asked first.
    EXPECT_EQ(SystemLanguage(), TConsoleLang::English);
    // The environment belongs to the whole process. Later tests must find it as it was, including
    // variables that did not exist.
    for (int i = 0; i < 3; ++i) {
        if (saved[i]) ::setenv(names[i], saved[i]->c_str(), 1);
        else ::unsetenv(names[i]);
    }
#endif
}

namespace {

// Lines on 0-0 (一階/壁), 0-1 (一階/建具) and 1-0 (no group name/寸法), colours 1, 3, 5.
const std::string NamedTemp =
    "\xEF\xBB\xBFhq\r\nlg0\r\nly0\r\nlc1\r\nlt1\r\n#\r\n0 0 1 1\r\nly1\r\nlc3\r\n0 0 2 2\r\n"
    "lg1\r\nly0\r\nlc5\r\n0 0 3 3\r\n#\r\nlg0 11\r\nlgn一階\r\nly0 11\r\nlyn壁\r\nly1 11\r\nlyn建具\r\n"
    "lg1 11\r\nly0 11\r\nlyn寸法\r\n";

// The file written when the three lines take three different colours.
std::string NamedOutput(int c00, int c01, int c10) {
    // The mark at the start is kept, while the # lines and the names at the end are gone. The line
    // type appears once because it does not change between the three lines. The file closes with
    // lg0 and ly0.
    return "\xEF\xBB\xBFhd\r\nlg0\r\nly0\r\nlc" + std::to_string(c00) + "\r\nlt1\r\n0 0 1 1\r\nly1\r\nlc" +
           std::to_string(c01) + "\r\n0 0 2 2\r\nlg1\r\nly0\r\nlc" + std::to_string(c10) +
           "\r\n0 0 3 3\r\nlg0\r\nly0\r\n";
}

}  // namespace

// --table-file: the file's cells and rules instead of a table of the settings file; --report's
// rule column and effective colours; the errors.
TEST(Console, TableFileConvertsWithItsCellsAndRules) {
    ConsoleDir d;
    WriteBytes(d.dir / "JWC_TEMP.TXT", NamedTemp);
    TTableData table;
    // Cell and rule compete for layer 0-1: its name 建具 also fits the first rule, which asks for 2.
    // The cell has to win.
    table.lay[0][1] = 7;
    // The comma separates alternative names, so this rule fits both 壁 and 建具. The second rule fits
    // whatever is left, and its place after the first one matters: 壁 fits both and has to get 2,
    // not 9.
    table.rules = {{u"", U("壁,建具"), 2}, {u"*", u"*", 9}};
    ASSERT_TRUE(SaveTableFile(d.dir.File("std.tsv"), table));

    TRun r = d({"--table-file", StrToUtf8(d.dir.File("std.tsv")), "--report"});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err, "");
    // Layer 0-0 has no cell value and takes 2 from the first rule. Layer 0-1 takes 7 from its
    // cell, so its rule column is empty. Layer 1-0 fits just the second rule and gets 9.
    EXPECT_EQ(r.out, "group\tlayer\tentities\tchanged\tcolour\tgroup name\tlayer name\trule\n"
                     "0\t0\t1\t1\t2\t一階\t壁\t/壁,建具\n"
                     "0\t1\t1\t1\t7\t一階\t建具\t\n"
                     "1\t0\t1\t1\t9\t\t寸法\t*/*\n"
                     "total\t\t3\t3\n");
    EXPECT_EQ(d.Output(), NamedTemp);

    r = d({"--verbose", "--table-file=" + StrToUtf8(d.dir.File("std.tsv"))});
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.err.rfind("t846: table 1: 3 entities, 3 recoloured", 0), 0u) << r.err;
    // The real run gives the colours that the report announced: 2, 7 and 9.
    EXPECT_EQ(d.Output(), NamedOutput(2, 7, 9));
    EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);

    // Refusals: exit 2 before anything is read or written.
    WriteBytes(d.dir / "JWC_TEMP.TXT", NamedTemp);
    // A file that exists and can be read, but does not start with the line that marks a table
    // file.
    WriteBytes(d.dir / "not.tsv", "group\tlayer\r\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // The file x.tsv does not exist, yet the message is about the two flags. Their conflict is
    // thus noticed before the file is opened.
    const Case cases[] = {
        {{"--table", "2", "--table-file", "x.tsv"}, "t846: --table and --table-file cannot be used together\n"},
        {{"--table-file"}, "t846: --table-file needs a value\n"},
        {{"--learn"}, "t846: --learn needs a value\n"},
        {{"--table-file", StrToUtf8(d.dir.File("not.tsv"))},
         "t846: " + StrToUtf8(d.dir.File("not.tsv")) + " is not a table file (its first line is not \"t846 table\")\n"},
        {{"--table-file", StrToUtf8(d.dir.File("none.tsv"))},
         "t846: cannot read the table file " + StrToUtf8(d.dir.File("none.tsv"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        r = d(c.args);
        EXPECT_EQ(r.rc, 2);
        // Compares just the beginning, because more text can follow the message; for the file that
        // does not exist, the expected text stops before the end of the line.
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(d.Output(), NamedTemp);
    }
    d.lang = TConsoleLang::Japanese;
    r = d({"--table", "2", "--table-file", "x.tsv"});
    EXPECT_EQ(r.rc, 2);
    EXPECT_EQ(r.err.rfind("t846: --table と --table-file は一緒に使えません\n", 0), 0u);
}

// --learn on a drawing that a known table recoloured gives rules that recolour the original
// drawing the same way, and writes nothing else.
TEST(Console, LearntRulesReproduceTheRecolouring) {
    struct Case {
        int c00, c01, c10;
    };
    // The first set changes all three colours. The second repeats the colours the lines already
    // have, so rules must be learnt from a drawing that looks unchanged. The third uses colours
    // above 100 and gives two layers the same one, which must still lead to separate rules.
    for (const Case& c : {Case{2, 7, 9}, Case{1, 3, 5}, Case{101, 101, 356}}) {
        ConsoleDir d;
        WriteBytes(d.dir / "JWC_TEMP.TXT", NamedTemp);
        TTableData known;
        known.lay[0][0] = c.c00;
        known.lay[0][1] = c.c01;
        known.lay[1][0] = c.c10;
        ASSERT_TRUE(SaveTableFile(d.dir.File("known.tsv"), known));
        // Makes the recoloured drawing with the tool itself, using cells alone, so the learnt
        // rules are later measured against a result that owes nothing to rules.
        ASSERT_EQ(d({"--table-file", StrToUtf8(d.dir.File("known.tsv"))}).rc, 0);
        const std::string recoloured = d.Output();
        // The host hands the recoloured drawing over again, with its names.
        std::string again = recoloured;
        // The mark takes the first three bytes, so the head is at offset 3. This is checked before
        // it is overwritten.
        ASSERT_EQ(again.substr(3, 2), "hd");
        again.replace(3, 2, "hq");
        // The conversion dropped the names, but the rules are learnt by name, so that part of the
        // input is put back. The search text includes the lg0 line because an earlier # also
        // occurs in front of the first entity.
        again += NamedTemp.substr(NamedTemp.find("#\r\nlg0 11"));
        WriteBytes(d.dir / "JWC_TEMP.TXT", again);

        TRun r = d({"--learn", StrToUtf8(d.dir.File("learnt.tsv")), "--verbose"});
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.err, "t846: 3 rules learnt; " + StrToUtf8(d.dir.File("learnt.tsv")) + " written\n");
        EXPECT_EQ(d.Output(), again);                             // nothing else written
        EXPECT_EQ(ReadBytes(d.dir / "t846.dat"), d.settings);
        const TTableFileRead learnt = LoadTableFile(d.dir.File("learnt.tsv"));
        ASSERT_TRUE(learnt.Ok());
        // One rule for each layer with a line on it, in the order of the layers, made from the
        // layer's names and the colour found there.
        EXPECT_EQ(learnt.table.rules,
                  (std::vector<TNameRule>{{U("一階"), U("壁"), c.c00}, {U("一階"), U("建具"), c.c01}, {u"", U("寸法"), c.c10}}));
        // A cell would outrank a rule, so the cells have to stay at 0 for the rules to take
        // effect. The index k runs through the 16 groups of 16 layers.
        for (int k = 0; k < 256; ++k) EXPECT_EQ(learnt.table.lay[k / 16][k % 16], 0);

        WriteBytes(d.dir / "JWC_TEMP.TXT", NamedTemp);
        ASSERT_EQ(d({"--table-file", StrToUtf8(d.dir.File("learnt.tsv"))}).rc, 0);
        // Starting from the original drawing, the learnt rules must give the same bytes as the
        // known table did.
        EXPECT_EQ(d.Output(), recoloured);
    }
}
