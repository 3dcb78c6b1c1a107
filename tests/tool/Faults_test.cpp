// Failed writes: whatever point a write fails at, the host never finds a partial JWC_TEMP.TXT, the
// previous settings file stays byte for byte and no temporary file is left behind. Failures come
// from the file layer's fault seam (a write that fails after any number of bytes, a rename that
// fails), from a folder standing where a file should be, and from a file another handle holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "helpers/Retry.h"
#include "helpers/TextFile.h"
#include "tests/FakeView.h"
#include "tool/console/Console.h"

using testutil::ReadBytes;
using testutil::U;
using testutil::WriteBytes;

namespace {

// A small selection as the host writes it (code page 932): header lines, then every kind of
// entity the tool writes back, a curve and a dimension among them.
const std::string HostTemp =
    "hq\r\nhk 0\r\nhcw 1 2 3 4 5 6 7 8 9 10\r\nlg0 2\r\nly2 2\r\nlc5\r\nlt1\r\n#\r\n"
    "lg0\r\nly2\r\nlc1\r\nlt1\r\n0 0 100 0\r\npl\r\n0 0 1 1\r\n1 1 2 0\r\n#\r\nci 50 50 25\r\n"
    "ly3\r\nz1\r\nci 0 0 5 0 90 1 0\r\ncn0 3.5 3.5 0 1\r\nch 0 0 3.5 0 \"\x95\x5c\x8e\xa6\r\n"
    "pn1\r\npt 5 5\r\nmsg\r\n0 0 30 40\r\ncs 10 5 1 0 \"50\r\nlc1\r\nsl 0 0 10 0 10 10\r\n";

std::set<std::string> Names(const std::filesystem::path& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// One run with OK under the given faults: a settings file exists, the host's file is there,
// table 1 recolours layer group 0, layer 2 and 3 (so the output differs from the input).
struct FaultRun : Harness {
    std::string settings;
    explicit FaultRun(const std::string& temp = HostTemp) {
        SettingsLines s(120, 80, "", "11111", "1");
        s.comment(1, "recolour").set(1, 0, 2, "3").set(1, 0, 3, "101");
        settings = s.Bytes();
        WriteBytes(Dat(), settings);
        WriteBytes(Temp(), temp);
    }
    void Ok(TFileFaults faults) {
        form.FormShow();
        view.left = 333;                   // the user moved the window: the settings change too
        g_FileFaults = faults;
        form.Button1Click();
        g_FileFaults = {};
    }
};

// What the box says of a file it could not write, before the path and the reason.
UnicodeString FailureHead(bool transfer) {
    return transfer ? U("変換結果を書き込めませんでした。図面は変更されません。")
                    : U("変換表を保存できませんでした。");
}
// The box's text for one file: what could not be written, the full path, the system's reason.
UnicodeString FailureText(bool transfer, const UnicodeString& path, Platform::TFileFailure why) {
    return FailureHead(transfer) + u"\r\n" + path + u"\r\n" +
           Platform::ErrorText(Platform::FailureCode(why));
}

class Faults : public testing::Test {
protected:
    void TearDown() override { g_FileFaults = {}; }
};

}  // namespace

// Every byte count of the output, then the rename: the transfer file is the host's own, byte for
// byte (never partial, never gone), the settings file is the previous one, nothing else is in
// the folder.
TEST_F(Faults, EveryFailurePointOfTheTransferFileKeepsTheDrawingAndTheSettings) {
    FaultRun good;
    good.Ok({});
    ASSERT_TRUE(good.form.Outcome.TempWritten);
    const std::string output = ReadBytes(good.Temp());
    const std::string newSettings = ReadBytes(good.Dat());
    ASSERT_EQ(output.rfind("hd\r\n", 0), 0u);
    ASSERT_TRUE(newSettings != good.settings);

    int points = 0;
    for (long long after = -1; after <= static_cast<long long>(output.size()); ++after) {
        SCOPED_TRACE(after);
        FaultRun r;
        // -1: every write succeeds, the renames fail.
        r.Ok(after < 0 ? TFileFaults{-1, true} : TFileFaults{after, false});
        ++points;
        EXPECT_FALSE(r.form.Outcome.TempWritten);
        EXPECT_FALSE(r.form.Outcome.DatWritten);
        EXPECT_EQ(ReadBytes(r.Temp()), HostTemp) << "the host's file, neither partial nor gone";
        EXPECT_TRUE(ReadBytes(r.Dat()) == r.settings) << "the previous settings file";
        EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}))
            << "no temporary file";
        if (HasFailure()) break;
    }
    std::printf("transfer file: %d failure points over an output of %zu bytes; the host's file was "
                "kept as it was after each\n", points, output.size());

    // And the next run without faults writes both files whole.
    FaultRun again;
    again.Ok({});
    EXPECT_EQ(ReadBytes(again.Temp()), output);
    EXPECT_TRUE(ReadBytes(again.Dat()) == newSettings);
    EXPECT_EQ(Names(again.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
}

// The settings file on its own, failing at byte counts all through its 5149 lines: the previous
// file stays.
TEST_F(Faults, EveryFailurePointOfTheSettingsFileKeepsThePreviousOne) {
    FaultRun r;
    r.form.FormShow();
    r.form.LayTbl[20].Comment = u"changed";
    r.form.LayTbl[20].lay[15][15] = 356;
    ASSERT_TRUE(r.form.SaveDatFile());
    const std::string full = ReadBytes(r.Dat());
    WriteBytes(r.Dat(), r.settings);
    const std::set<std::string> names = Names(r.dir.Path());

    // Every byte count of the file's first and last 256 bytes, and every 61st in between (each try
    // writes, flushes and removes a temporary file; the transfer file above takes every one).
    const long long size = static_cast<long long>(full.size());
    int points = 0;
    for (long long after = 0; after <= size; after += (after < 256 || after > size - 256) ? 1 : 61) {
        g_FileFaults = {after, false};
        const bool saved = r.form.SaveDatFile();
        g_FileFaults = {};
        ++points;
        if (saved || ReadBytes(r.Dat()) != r.settings || Names(r.dir.Path()) != names) {
            ADD_FAILURE() << "a write failing after " << after << " bytes";
            break;
        }
    }
    g_FileFaults = {-1, true};
    EXPECT_FALSE(r.form.SaveDatFile());
    g_FileFaults = {};
    ++points;
    EXPECT_TRUE(ReadBytes(r.Dat()) == r.settings);
    EXPECT_EQ(Names(r.dir.Path()), names);
    std::printf("settings file: %d failure points over %zu bytes\n", points, full.size());

    EXPECT_TRUE(r.form.SaveDatFile());
    EXPECT_TRUE(ReadBytes(r.Dat()) == full);
}

// A folder named like the file: nothing is written over it, it is not removed, no temporary file.
TEST_F(Faults, FolderWhereAFileShouldBe) {
    namespace fs = std::filesystem;
    {   // JWC_TEMP.TXT is a folder: no selection to read; OK writes nothing.
        FaultRun r;
        fs::remove(r.Temp());
        fs::create_directory(r.Temp());
        WriteBytes(r.Temp() / "inside.txt", "keep");
        r.Ok({});
        EXPECT_FALSE(r.form.Outcome.TempWritten);
        EXPECT_TRUE(fs::is_directory(r.Temp()));
        EXPECT_EQ(ReadBytes(r.Temp() / "inside.txt"), "keep");
        EXPECT_TRUE(r.form.Outcome.DatWritten);
        EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
    }
    {   // t846.dat is a folder: the defaults apply, the transfer file is written, the folder stays.
        FaultRun r;
        fs::remove(r.Dat());
        fs::create_directory(r.Dat());
        r.Ok({});
        EXPECT_TRUE(r.form.Outcome.TempWritten);
        EXPECT_FALSE(r.form.Outcome.DatWritten);
        EXPECT_TRUE(fs::is_directory(r.Dat()));
        EXPECT_EQ(r.view.errors, (std::vector<UnicodeString>{
                                     FailureText(false, r.form.DatFile, Platform::TFileFailure::IsFolder)}));
        EXPECT_EQ(ReadBytes(r.Temp()).rfind("hd\r\n", 0), 0u);
        EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
    }
}

// Another program holds the file open without sharing while the tool writes (Windows; on POSIX an
// open file never stops a rename, so there is nothing to lock).
TEST_F(Faults, FileHeldByAnotherHandleAtWritingTime) {
#ifndef _WIN32
    GTEST_SKIP() << "POSIX has no sharing modes: a file held open does not stop its replacement";
#else
    for (const char* held : {"JWC_TEMP.TXT", "t846.dat"}) {
        SCOPED_TRACE(held);
        FaultRun r;
        r.form.FormShow();                 // read before the other program takes the file
        const std::filesystem::path p = r.dir / held;
        const std::string before = ReadBytes(p);
        HANDLE h = CreateFileW(p.wstring().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        r.form.Button1Click();
        CloseHandle(h);
        const bool transferHeld = std::string(held) == "JWC_TEMP.TXT";
        EXPECT_EQ(r.form.Outcome.TempWritten, !transferHeld);
        EXPECT_EQ(r.form.Outcome.DatWritten, transferHeld);
        EXPECT_EQ(ReadBytes(p), before) << "the held file is neither replaced nor partial";
        ASSERT_EQ(r.view.errors.size(), 1u) << "one box says which file was held";
        const UnicodeString lead = FailureHead(transferHeld) + u"\r\n" + r.dir.File(held) + u"\r\n";
        EXPECT_EQ(r.view.errors[0].rfind(lead, 0), 0u) << testutil::U8(r.view.errors[0]);
        EXPECT_GT(r.view.errors[0].size(), lead.size() + 5) << "and the system's reason";
        EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
    }
#endif
}

namespace {

void MakeReadOnly(const std::filesystem::path& p, bool on = true) {
    namespace fs = std::filesystem;
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    on ? fs::perm_options::remove : fs::perm_options::add);
}

}  // namespace

// A read-only settings file (the read-only attribute on Windows, no write permission on POSIX) is
// the office's way of keeping its tables: the status line says so at start-up, OK converts and
// writes the transfer file, and the settings file stays byte for byte and read-only, without a
// box. The console front end, which never writes the settings, says nothing of it.
TEST_F(Faults, ReadOnlySettingsFileIsKeptAsItIs) {
    FaultRun r;
    MakeReadOnly(r.Dat());
    r.form.FormShow();
    EXPECT_TRUE(r.form.Outcome.DatReadOnly);
    EXPECT_FALSE(r.form.Outcome.DatUnreadable);
    EXPECT_EQ(r.view.problem, U("t846.dat は読み取り専用です（変換表は保存されません）"));
    r.form.CellEdited(1, 1, u"3");
    r.view.left = 333;
    r.form.Button1Click();
    EXPECT_TRUE(r.form.Outcome.TempWritten);
    EXPECT_EQ(ReadBytes(r.Temp()).rfind("hd\r\n", 0), 0u);
    EXPECT_FALSE(r.form.Outcome.DatWritten);
    EXPECT_TRUE(r.form.Outcome.DatWriteError.empty()) << "nothing was tried";
    EXPECT_TRUE(r.view.errors.empty()) << "no box";
    EXPECT_TRUE(ReadBytes(r.Dat()) == r.settings) << "the settings file byte for byte";
    EXPECT_TRUE(Platform::IsReadOnlyFile(r.form.DatFile)) << "and still read-only";
    EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));

    FaultRun c;
    MakeReadOnly(c.Dat());
    std::string out, err;
    EXPECT_EQ(RunConsole({u"--dir", c.dir.Dir()}, c.dir.File("t846.exe"), TConsoleLang::English, out, err), 0);
    EXPECT_EQ(err, "") << "the console front end is unchanged";
    EXPECT_EQ(ReadBytes(c.Temp()).rfind("hd\r\n", 0), 0u);
    EXPECT_TRUE(ReadBytes(c.Dat()) == c.settings);
    for (const auto& p : {r.Dat(), c.Dat()}) MakeReadOnly(p, false);
}

// A read-only transfer file fails as any file that cannot be written: the box names it, the
// host's file stays as it was (and read-only), at once, without waiting; the settings are saved.
TEST_F(Faults, ReadOnlyTransferFileFailsAtOnceWithTheBox) {
    FaultRun r;
    MakeReadOnly(r.Temp());
    r.Ok({});
    EXPECT_FALSE(r.form.Outcome.TempWritten);
    EXPECT_TRUE(r.form.Outcome.DatWritten);
    EXPECT_EQ(r.view.errors, (std::vector<UnicodeString>{
                                 FailureText(true, r.form.TempFile(), Platform::TFileFailure::AccessDenied)}));
    EXPECT_EQ(ReadBytes(r.Temp()), HostTemp);
    EXPECT_TRUE(Platform::IsReadOnlyFile(r.form.TempFile()));
    for (const UnicodeString& s : r.view.statusHistory)
        EXPECT_EQ(s.find(U("待っています")), UnicodeString::npos) << testutil::U8(s);
    EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
    MakeReadOnly(r.Temp(), false);
}

// The start-up clears what killed or stopped runs have left: temporary files of the transfer
// file and of the settings file older than a day. A fresh one and the user's files stay.
TEST_F(Faults, StaleTemporaryFilesAreRemovedAtStartUp) {
    namespace fs = std::filesystem;
    FaultRun r;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(48);
    for (const char* name : {"JWC_TEMP.TXT.~t846-77-0.tmp", "t846.dat.~t846-77-1.tmp",
                             "JWC_TEMP.TXT.~t846-78-0.tmp", "plan.tmp"}) {
        WriteBytes(r.dir / name, "partial");
        if (std::string(name) != "JWC_TEMP.TXT.~t846-78-0.tmp") fs::last_write_time(r.dir / name, old);
    }
    r.form.FormShow();
    EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat", "plan.tmp",
                                                           "JWC_TEMP.TXT.~t846-78-0.tmp"}));
    EXPECT_EQ(r.form.Outcome.TempState, TTempState::Read);
}

// A settings file that exists but cannot be read (held by another program, a sync tool, a virus
// scanner) still holds the user's tables: the problem line says so at once, and OK writes the
// transfer file but never the defaults over the settings file.
TEST_F(Faults, UnreadableSettingsFileIsSaidAndNeverWrittenOver) {
    for (bool transferToo : {false, true}) {
        SCOPED_TRACE(transferToo ? "transfer file unreadable too" : "settings file only");
        FaultRun r;
        std::filesystem::remove(r.Dat());
        UnreadableFile dat(r.Dat(), r.settings);
        std::optional<UnreadableFile> temp;
        if (transferToo) {
            std::filesystem::remove(r.Temp());
            temp.emplace(r.Temp(), HostTemp);
        }
        r.form.FormShow();
        const UnicodeString said = U("t846.dat を読み込めません（変換表は保存されません）");
        EXPECT_EQ(r.view.problem, transferToo ? U("JWC_TEMP.TXT を読み込めません　") + said : said);
        r.form.CellEdited(1, 1, u"3");
        r.form.Button1Click();
        EXPECT_FALSE(r.form.Outcome.DatWritten);
        EXPECT_TRUE(dat.Untouched(r.settings)) << "the settings file as it was";
        EXPECT_EQ(r.form.Outcome.TempWritten, !transferToo);
        if (transferToo) {
            EXPECT_TRUE(temp->Untouched(HostTemp));
        } else {
            EXPECT_EQ(ReadBytes(r.Temp()).rfind("hd\r\n", 0), 0u);
        }
        EXPECT_TRUE(r.view.errors.empty()) << "nothing failed to be written: nothing was tried";
    }
}

// Both writes failing: one box names both files, the transfer file first, each with the
// system's reason; the host's file stays byte for byte, still beginning with "hq".
TEST_F(Faults, FailedWritesAreNamedInOneBoxBeforeTheWindowCloses) {
    FaultRun r;
    r.form.FormShow();
    r.view.form = nullptr;                  // the box must come before the close event ends
    g_FileFaults = {-1, true};
    r.form.Button1Click();
    EXPECT_TRUE(r.view.errors.empty());
    r.form.FormClose();
    g_FileFaults = {};
    const auto why = Platform::TFileFailure::AccessDenied;
    ASSERT_EQ(r.view.errors.size(), 1u);
    EXPECT_EQ(r.view.errors[0], FailureText(true, r.form.TempFile(), why) + u"\r\n\r\n" +
                                    FailureText(false, r.form.DatFile, why));
    EXPECT_EQ(r.view.statusAtErrors[0], u"") << "no progress text beside the box";
    EXPECT_EQ(ReadBytes(r.Temp()), HostTemp);
    EXPECT_TRUE(ReadBytes(r.Dat()) == r.settings);

    // A run whose writes succeed shows no box.
    FaultRun good;
    good.Ok({});
    EXPECT_TRUE(good.view.errors.empty());
}

// A read-only folder: neither file can be replaced; the box names both with the system's
// reason, and both files stay as they were.
TEST_F(Faults, ReadOnlyFolderIsNamedInTheBoxAndBothFilesStay) {
#ifdef _WIN32
    GTEST_SKIP() << "a read-only folder attribute does not stop writing on Windows";
#else
    namespace fs = std::filesystem;
    FaultRun r;
    // An administrator writes anywhere: the run then happens as an ordinary user, for whom the
    // administrator's folder (rwxr-xr-x) is read-only, and sends back what the box said. The
    // files themselves that user may write (else they would count as read-only files).
    const bool root = ::geteuid() == 0;
    if (!root) fs::permissions(r.dir.Path(), fs::perms::owner_write, fs::perm_options::remove);
    if (root)
        for (const auto& p : {r.Temp(), r.Dat()}) fs::permissions(p, fs::perms::others_write, fs::perm_options::add);
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (root && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
        r.Ok({});
        std::string said;
        for (const UnicodeString& e : r.view.errors) said += testutil::U8(e) + '\0';
        const bool wrote = r.form.Outcome.TempWritten || r.form.Outcome.DatWritten;
        const ssize_t n = ::write(pipeFds[1], said.data(), said.size());
        ::_exit(wrote ? 2 : n == static_cast<ssize_t>(said.size()) ? 0 : 3);
    }
    ::close(pipeFds[1]);
    std::string said;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) said.append(buf, n);
    ::close(pipeFds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (!root) fs::permissions(r.dir.Path(), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 99) GTEST_SKIP() << "cannot change to an ordinary user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: a file was written, 3: the answer was cut short";
    const auto why = Platform::TFileFailure::AccessDenied;
    EXPECT_EQ(said, testutil::U8(FailureText(true, r.dir.File("JWC_TEMP.TXT"), why) + u"\r\n\r\n" +
                                 FailureText(false, r.dir.File("t846.dat"), why)) + '\0');
    EXPECT_NE(said.find("Permission denied"), std::string::npos);
    EXPECT_EQ(ReadBytes(r.Temp()), HostTemp);
    EXPECT_TRUE(ReadBytes(r.Dat()) == r.settings);
    EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
#endif
}

// --- Files held for a moment by another program (a virus scanner, an indexer, a sync client) ---

namespace {

// Time stands still but for the retries' sleeps.
struct TFakeClock : TRetryClock {
    double now = 0;
    double NowMs() override { return now; }
    void SleepMs(int ms) override { now += ms; }
};

// Failures as a script gives them, the retries on the test's clock.
TFileFaults Scripted(TFakeClock& clock, std::function<int(TFileStep, const UnicodeString&)> script) {
    TFileFaults faults;
    faults.clock = &clock;
    faults.script = std::move(script);
    return faults;
}

}  // namespace

#ifdef _WIN32
namespace {

// What the status line says while the tool waits for a file.
UnicodeString WaitingText(const char* name) { return U(name) + U(" を他のプログラムが使用中です。待っています…"); }

int CountOf(const std::vector<UnicodeString>& v, const UnicodeString& s) {
    return static_cast<int>(std::count(v.begin(), v.end(), s));
}

// The file a step of the file layer works on belongs to name: the file itself, or one of its
// temporary files.
bool Of(const UnicodeString& path, const char* name) {
    const UnicodeString file = FileNameOf(path), target = U(name);
    return file == target || IsTempFileName(file, target);
}

}  // namespace

// Each step fails a few times with a code of a file held for a moment, then works: the files are
// written (read) as if nothing had happened, without a box; the status line said which file
// the tool waited for. Access denied is waited for when replacing, not when reading.
TEST_F(Faults, MomentaryFailuresOfEveryStepAreWaitedFor) {
    struct Case {
        const char* label;
        TFileStep step;
        const char* file;      // whose step fails
        std::vector<int> codes;
        bool waits;            // false: the step fails at once
    };
    const Case cases[] = {
        {"creating the temporary file, 32", TFileStep::Create, "JWC_TEMP.TXT", {32, 32}, true},
        {"renaming over the host's file, 32 then 5", TFileStep::Rename, "JWC_TEMP.TXT", {32, 5}, true},
        {"renaming over the settings, 33", TFileStep::Rename, "t846.dat", {33, 33, 33}, true},
        {"creating the settings' temporary file, 5", TFileStep::Create, "t846.dat", {5}, true},
        {"reading the host's file, 32", TFileStep::Read, "JWC_TEMP.TXT", {32, 32}, true},
        {"reading the settings, 33", TFileStep::Read, "t846.dat", {33}, true},
        {"reading the settings, access denied: not waited for", TFileStep::Read, "t846.dat", {5}, false},
        {"renaming, not found: not waited for", TFileStep::Rename, "JWC_TEMP.TXT", {3}, false},
    };
    FaultRun good;
    good.Ok({});
    const std::string output = ReadBytes(good.Temp()), newSettings = ReadBytes(good.Dat());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FaultRun r;
        TFakeClock clock;
        size_t failed = 0;
        // From the start: the reads too.
        g_FileFaults = Scripted(clock, [&](TFileStep step, const UnicodeString& path) {
            if (step != c.step || !Of(path, c.file) || failed == c.codes.size()) return 0;
            return c.codes[failed++];
        });
        r.form.FormShow();
        r.view.left = 333;
        r.form.Button1Click();
        g_FileFaults = {};
        EXPECT_EQ(CountOf(r.view.statusHistory, WaitingText(c.file)), c.waits ? 1 : 0);
        if (!c.waits) {
            EXPECT_EQ(clock.now, 0) << "no sleep";
            EXPECT_EQ(failed, 1u) << "one try";
            EXPECT_TRUE(r.form.Outcome.DatUnreadable || !r.form.Outcome.TempWritten) << "and the failure stands";
            continue;
        }
        EXPECT_EQ(failed, c.codes.size());
        EXPECT_GT(clock.now, 0);
        EXPECT_LT(clock.now, 20);
        EXPECT_TRUE(r.form.Outcome.TempWritten);
        EXPECT_TRUE(r.form.Outcome.DatWritten);
        EXPECT_TRUE(r.view.errors.empty()) << "no box";
        EXPECT_EQ(ReadBytes(r.Temp()), output);
        EXPECT_TRUE(ReadBytes(r.Dat()) == newSettings);
        EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
    }
}

// Held for 3 s, each file's creating or rename fails after 2 s with the last error: the box
// names both files with that reason, the host's file and the settings stay as they were, and no
// temporary file is left.
TEST_F(Faults, AFileHeldForThreeSecondsFailsAfterTwoWithTheBox) {
    for (TFileStep held : {TFileStep::Create, TFileStep::Rename}) {
        SCOPED_TRACE(held == TFileStep::Create ? "creating" : "renaming");
        FaultRun r;
        r.form.FormShow();
        TFakeClock clock;
        std::map<bool, std::pair<double, double>> tries;   // per file (transfer?): first, last
        g_FileFaults = Scripted(clock, [&](TFileStep step, const UnicodeString& path) {
            if (step != held) return 0;
            const bool transfer = Of(path, "JWC_TEMP.TXT");
            auto [at, fresh] = tries.try_emplace(transfer, clock.now, clock.now);
            at->second.second = clock.now;
            return clock.now - at->second.first < 3000 ? 32 : 0;
        });
        r.form.Button1Click();
        g_FileFaults = {};
        EXPECT_FALSE(r.form.Outcome.TempWritten);
        EXPECT_FALSE(r.form.Outcome.DatWritten);
        ASSERT_EQ(tries.size(), 2u);
        for (const auto& [transfer, t] : tries) EXPECT_EQ(t.second - t.first, 2000) << transfer;
        const UnicodeString why = Platform::ErrorText(32);
        ASSERT_EQ(r.view.errors.size(), 1u);
        EXPECT_EQ(r.view.errors[0], FailureHead(true) + u"\r\n" + r.form.TempFile() + u"\r\n" + why +
                                        u"\r\n\r\n" + FailureHead(false) + u"\r\n" + r.form.DatFile +
                                        u"\r\n" + why);
        EXPECT_EQ(CountOf(r.view.statusHistory, WaitingText("JWC_TEMP.TXT")), 1);
        EXPECT_EQ(CountOf(r.view.statusHistory, WaitingText("t846.dat")), 1);
        EXPECT_EQ(ReadBytes(r.Temp()), HostTemp);
        EXPECT_TRUE(ReadBytes(r.Dat()) == r.settings);
        EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
    }
}

// After a failed write the temporary file is deleted; held for a moment, the deletion is
// waited for too, and nothing is left in the folder.
TEST_F(Faults, DeletingATemporaryFileAfterAFailureIsWaitedFor) {
    FaultRun r;
    r.form.FormShow();
    TFakeClock clock;
    int held = 0;
    g_FileFaults = Scripted(clock, [&](TFileStep step, const UnicodeString&) {
        return step == TFileStep::Remove && held++ % 3 < 2 ? 32 : 0;
    });
    g_FileFaults.failWriteAfter = 0;              // every write fails: both temporary files go
    r.form.Button1Click();
    g_FileFaults = {};
    EXPECT_EQ(held, 6) << "two tries held and the third free, for each temporary file";
    EXPECT_EQ(r.view.errors.size(), 1u);
    EXPECT_EQ(ReadBytes(r.Temp()), HostTemp);
    EXPECT_TRUE(ReadBytes(r.Dat()) == r.settings);
    EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
}

// Escape pressed while the rename waits does not stop it: the host's file becomes the whole new
// one, and the re-emission's Escape question is not asked once the file is being replaced.
TEST_F(Faults, EscapeDuringTheWaitDoesNotInterruptTheRename) {
    FaultRun good;
    good.Ok({});
    FaultRun r;
    r.form.FormShow();
    bool escape = false;
    int askedAfter = 0;
    r.form.JG->abort = [&] {
        if (escape) ++askedAfter;
        return escape;
    };
    TFakeClock clock;
    int held = 0;
    g_FileFaults = Scripted(clock, [&](TFileStep step, const UnicodeString& path) {
        if (step != TFileStep::Rename || !Of(path, "JWC_TEMP.TXT") || held == 3) return 0;
        escape = true;                            // the user presses Escape while it waits
        ++held;
        return 32;
    });
    r.form.Button1Click();
    g_FileFaults = {};
    EXPECT_EQ(held, 3);
    EXPECT_EQ(askedAfter, 0);
    EXPECT_TRUE(r.form.Outcome.TempWritten);
    EXPECT_EQ(ReadBytes(r.Temp()), ReadBytes(good.Temp()));
}

namespace {

// Another program (t846hold, beside this test program) that holds a file open without sharing
// its deletion for a while, as a virus scanner does with a file just written.
class THolder {
public:
    THolder(const std::filesystem::path& file, int ms) {
        static int counter = 0;
        const std::wstring event = L"t846hold-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                                   std::to_wstring(++counter);
        HANDLE held = CreateEventW(nullptr, TRUE, FALSE, event.c_str());
        const UnicodeString self = Platform::ProgramPath();
        const std::filesystem::path exe =
            std::filesystem::path(self.substr(0, self.find_last_of(u"\\/") + 1)) / "t846hold.exe";
        std::wstring cmd = L"\"" + exe.wstring() + L"\" \"" + file.wstring() + L"\" " +
                           std::to_wstring(ms) + L" " + event;
        STARTUPINFOW si{};
        si.cb = sizeof si;
        if (!held) {
            why_ = "no event: " + std::to_string(GetLastError());
        } else if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                   &si, &pi_)) {
            why_ = "not started: " + std::to_string(GetLastError());
        } else {
            CloseHandle(pi_.hThread);
            const HANDLE both[2] = {held, pi_.hProcess};
            const DWORD got = WaitForMultipleObjects(2, both, FALSE, 30000);
            holds_ = got == WAIT_OBJECT_0;
            DWORD exit = 0;
            if (!holds_) GetExitCodeProcess(pi_.hProcess, &exit);
            if (!holds_) why_ = "wait " + std::to_string(got) + ", exit " + std::to_string(exit);
        }
        if (held) CloseHandle(held);
    }
    ~THolder() { Wait(); }
    bool Holds() const { return holds_; }
    const std::string& Why() const { return why_; }   // why it does not hold the file
    // Until the other program has let the file go and ended.
    void Wait() {
        if (!pi_.hProcess) return;
        WaitForSingleObject(pi_.hProcess, 30000);
        CloseHandle(pi_.hProcess);
        pi_.hProcess = nullptr;
    }

private:
    PROCESS_INFORMATION pi_{};
    bool holds_ = false;
    std::string why_;
};

double NowMs() { return SystemRetryClock().NowMs(); }

}  // namespace

// Another program holds the host's file, the settings file or the fresh temporary file for
// 300 ms while OK replaces it: the replace waits for it and succeeds, without a box.
TEST_F(Faults, AFileHeldByAnotherProgramFor300MsIsReplacedOnceItIsFree) {
    for (const char* held : {"JWC_TEMP.TXT", "t846.dat", "temporary file of JWC_TEMP.TXT"}) {
        SCOPED_TRACE(held);
        FaultRun r;
        r.form.FormShow();
        const bool temporary = std::string(held).starts_with("temporary");
        std::optional<THolder> holder;
        TFileFaults faults;
        if (temporary) {
            // The scanner opens the temporary file when it is complete, just before the rename.
            faults.script = [&](TFileStep step, const UnicodeString& path) {
                if (step == TFileStep::Rename && !holder && Of(path, "JWC_TEMP.TXT"))
                    holder.emplace(std::filesystem::path(path), 300);
                return 0;
            };
        } else {
            holder.emplace(r.dir / held, 300);
        }
        g_FileFaults = faults;
        const double start = NowMs();
        r.form.Button1Click();
        const double took = NowMs() - start;
        g_FileFaults = {};
        ASSERT_TRUE(holder && holder->Holds()) << "the other program could not hold the file: "
                                               << (holder ? holder->Why() : "not started");
        holder->Wait();
        EXPECT_TRUE(r.form.Outcome.TempWritten);
        EXPECT_TRUE(r.form.Outcome.DatWritten);
        EXPECT_TRUE(r.view.errors.empty()) << testutil::U8(r.view.errors.empty() ? u"" : r.view.errors[0]);
        EXPECT_GE(took, 250) << "it waited for the file";
        EXPECT_LT(took, 1500);
        const char* shown = temporary ? "JWC_TEMP.TXT" : held;
        EXPECT_EQ(CountOf(r.view.statusHistory, WaitingText(shown)), 1);
        EXPECT_EQ(ReadBytes(r.Temp()).rfind("hd\r\n", 0), 0u);
        EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
        std::printf("%s held 300 ms: OK took %.0f ms\n", held, took);
    }
}

// Held for 5 s, the host's file cannot be replaced: after 2 s the box names it with the
// system's reason, the host's file stays as it was, no temporary file is left; the settings
// are saved.
TEST_F(Faults, AFileHeldByAnotherProgramFor5SFailsCleanlyWithTheBox) {
    FaultRun r;
    r.form.FormShow();
    THolder holder(r.Temp(), 5000);
    ASSERT_TRUE(holder.Holds()) << "the other program could not hold the file: " << holder.Why();
    const double start = NowMs();
    r.form.Button1Click();
    const double took = NowMs() - start;
    EXPECT_FALSE(r.form.Outcome.TempWritten);
    EXPECT_TRUE(r.form.Outcome.DatWritten);
    EXPECT_GE(took, 1950);
    EXPECT_LT(took, 4000);
    ASSERT_EQ(r.view.errors.size(), 1u);
    const UnicodeString lead = FailureHead(true) + u"\r\n" + r.form.TempFile() + u"\r\n";
    EXPECT_EQ(r.view.errors[0].rfind(lead, 0), 0u) << testutil::U8(r.view.errors[0]);
    EXPECT_GT(r.view.errors[0].size(), lead.size() + 5) << "and the system's reason";
    EXPECT_EQ(CountOf(r.view.statusHistory, WaitingText("JWC_TEMP.TXT")), 1);
    holder.Wait();
    EXPECT_EQ(ReadBytes(r.Temp()), HostTemp);
    EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
    std::printf("JWC_TEMP.TXT held 5 s: the box after %.0f ms\n", took);
}
#else
// POSIX needs no retries: an open file stops neither a read nor a rename, and what fails fails
// at once, as before, whatever its code.
TEST_F(Faults, PosixTriesEveryStepOnce) {
    for (int code : {EBUSY, EACCES, 32, 33}) {
        SCOPED_TRACE(code);
        FaultRun r;
        r.form.FormShow();
        TFakeClock clock;
        int tries = 0;
        g_FileFaults = Scripted(clock, [&](TFileStep step, const UnicodeString&) {
            return step == TFileStep::Rename && ++tries ? code : 0;
        });
        r.form.Button1Click();
        g_FileFaults = {};
        EXPECT_EQ(tries, 2) << "one try for each file";
        EXPECT_EQ(clock.now, 0);
        EXPECT_FALSE(r.form.Outcome.TempWritten);
        EXPECT_EQ(ReadBytes(r.Temp()), HostTemp);
        EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
    }
}
#endif
