// Failed writes: whatever point a write fails at, the host never finds a partial JWC_TEMP.TXT, the
// previous settings file stays byte for byte and no temporary file is left behind. Failures come
// from the file layer's fault seam (a write that fails after any number of bytes, a rename that
// fails), from a folder standing where a file should be, and from a file another handle holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "tests/FakeView.h"
#include "helpers/TextFile.h"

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

// A read-only transfer file and settings file. Whether the system lets a read-only file be
// replaced differs (Windows refuses, Wine and POSIX allow it); either way each file is the previous
// one or the complete new one, and no temporary file is left.
TEST_F(Faults, ReadOnlyFilesAreReplacedWholeOrNotAtAll) {
    namespace fs = std::filesystem;
    FaultRun good;
    good.Ok({});
    const std::string output = ReadBytes(good.Temp()), newSettings = ReadBytes(good.Dat());

    FaultRun r;
    for (const auto& p : {r.Temp(), r.Dat()})
        fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    r.Ok({});
    for (const auto& p : {r.Temp(), r.Dat()}) fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
    const std::string temp = ReadBytes(r.Temp()), dat = ReadBytes(r.Dat());
    EXPECT_TRUE(r.form.Outcome.TempWritten ? temp == output : temp == HostTemp);
    EXPECT_TRUE(r.form.Outcome.DatWritten ? dat == newSettings : dat == r.settings);
    EXPECT_EQ(Names(r.dir.Path()), (std::set<std::string>{"JWC_TEMP.TXT", "t846.dat"}));
    std::printf("read-only files: transfer file %s, settings file %s\n",
                r.form.Outcome.TempWritten ? "replaced" : "kept", r.form.Outcome.DatWritten ? "replaced" : "kept");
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
        r.view.SetCell(1, 1, u"3");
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
    // administrator's folder (rwxr-xr-x) is read-only, and sends back what the box said.
    const bool root = ::geteuid() == 0;
    if (!root) fs::permissions(r.dir.Path(), fs::perms::owner_write, fs::perm_options::remove);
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
