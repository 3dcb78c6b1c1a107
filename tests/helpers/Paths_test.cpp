// Path rules (Windows rules on every platform) and the file-system tests on real temporary files.
#include "helpers/MyFunc.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "helpers/Platform.h"
#include "tests/TestUtil.h"

#ifdef _WIN32
#include <windows.h>
#endif

using testutil::TempDir;
using testutil::U;

namespace {

// Checks the path functions on plain strings, and the file functions against real files in a
// temporary folder. The string tests hand a function and a table of PathCase pairs to Check, which
// converts both texts with U and compares them. The file tests build a TempDir, put files and a
// subfolder in it, and then call the functions in an order that matters, since a deletion changes
// what the next call finds. The Platform tests look at the codes and texts behind a failure, some
// of which differ between Windows and other systems.
struct PathCase { const char* path; const char* result; };

void Check(UnicodeString (*fn)(const UnicodeString&), std::initializer_list<PathCase> cases) {
    for (const PathCase& c : cases) {
        // Adds the input path to a failure message, as the comparison alone shows only the two
        // results.
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fn(U(c.path)), U(c.result));
    }
}

}  // namespace

TEST(AddPathDelim, AppendsABackslashUnlessOneIsThere) {
    // A closing forward slash counts as a separator too, so "/tmp/x/" stays as it is. The empty
    // path still gets a backslash, and a trailing blank is kept as part of the name.
    Check(AddPathDelim, {
        {"C:\\jww", "C:\\jww\\"}, {"C:\\jww\\", "C:\\jww\\"}, {"/tmp/x/", "/tmp/x/"},
        {"", "\\"}, {"C:", "C:\\"}, {"a b ", "a b \\"},
    });
}

TEST(FileDirOf, GivesTheFolderWithItsSeparator) {
    // 3 characters for the drive, 250 for the folder and 6 for "\a.txt" make 259, the longest path
    // accepted without a prefix. One more letter in the folder name gives 260, which is refused.
    const std::string long259 = "C:\\" + std::string(250, 'd') + "\\a.txt";    // 259 characters
    const std::string long260 = "C:\\" + std::string(251, 'd') + "\\a.txt";    // 260 characters
    ASSERT_EQ(long259.size(), 259u);
    ASSERT_EQ(long260.size(), 260u);
    // The result ends in a backslash even where the input had a forward slash, while separators
    // further left stay as written. Blank paths and those with a forbidden or control character
    // give an empty result.
    Check(FileDirOf, {
        {"C:\\jww\\JWC_TEMP.TXT", "C:\\jww\\"},
        {"C:/jww/sub/t846.exe", "C:/jww/sub\\"},
        {"C:\\jww/mixed\\a.txt", "C:\\jww/mixed\\"},
        {"C:\\a.txt", "C:\\"},                 // the root separator stays
        {"C:a.txt", "C:\\"},                   // a drive name without a separator stays
        {"\\a.txt", "\\"},
        {"/usr/bin/t846", "/usr/bin\\"},
        {"a.txt", "\\"},                       // a bare name: a lone backslash
        {"C:\\jww\\", "C:\\jww\\"},
        {"C:\\*.jwf", "C:\\"},                 // wildcards are allowed
        {"", ""}, {"   ", ""}, {"\xE3\x80\x80\t", ""},
        {"C:\\a|b\\c.txt", ""}, {"C:\\a\"b\\c", ""}, {"C:\\a<b\\c", ""}, {"C:\\a>b\\c", ""},
        {"C:\\a\x01" "b\\c", ""},
        {"C:\\\xE5\x9B\xB3\xE9\x9D\xA2\\a.jww", "C:\\\xE5\x9B\xB3\xE9\x9D\xA2\\"},
    });
    // Cutting 5 characters removes "a.txt" and leaves the separator before it.
    EXPECT_EQ(FileDirOf(U(long259)), U(long259.substr(0, long259.size() - 5)));
    EXPECT_EQ(FileDirOf(U(long260)), u"");
    EXPECT_EQ(FileDirOf(U("\\\\?\\" + long260)), U("\\\\?\\" + long260.substr(0, long260.size() - 5)));
}

TEST(FileNameOf, GivesThePartAfterTheLastSeparatorOrColon) {
    // A path ending in a separator has an empty name. A forbidden or control character also gives
    // an empty one, even when the rest of the path is well formed.
    Check(FileNameOf, {
        {"C:\\jww\\JWC_TEMP.TXT", "JWC_TEMP.TXT"}, {"C:/jww/a.b", "a.b"}, {"C:a.txt", "a.txt"},
        {"a.txt", "a.txt"}, {"C:\\jww\\", ""}, {"C:\\jww/", ""}, {"", ""}, {"  ", ""},
        {"C:\\a|b.txt", ""}, {"C:\\ab\x1F.txt", ""},
    });
}

TEST(FileExtOf, GivesTheLowerCasedExtensionWithItsDot) {
    // Only the last dot after the last separator counts: "a.tar.GZ" gives ".gz", and "a.b\name"
    // gives nothing because its dot belongs to the folder. A name ending in a dot gives just the
    // dot. Lower-casing reaches letters outside ASCII as well.
    Check(FileExtOf, {
        {"C:\\jww\\Layer.JWF", ".jwf"}, {"name.", "."}, {".jwf", ".jwf"}, {"a.b\\name", ""},
        {"a.b/name", ""}, {"a.tar.GZ", ".gz"}, {"noext", ""}, {"", ""},
        {"C:\\jww\\t846.exe", ".exe"}, {"\xE5\x9B\xB3.\xEF\xBC\xAA\xEF\xBC\xB7\xEF\xBC\xA6", ".\xEF\xBD\x8A\xEF\xBD\x97\xEF\xBD\x86"},
        {"C:\\a|b.txt", ""},                   // a forbidden character gives no extension, no error
        {"a\"b.txt", ""},
    });
}

TEST(FileExistsS, IsTrueOnlyForAFile) {
    TempDir dir;
    testutil::WriteBytes(dir / "a.txt", "x");
    std::filesystem::create_directory(dir / "sub");
    EXPECT_TRUE(FileExistsS(dir.File("a.txt")));
    EXPECT_TRUE(FileExistsS(dir.Dir() + u"a.txt"));          // built with a backslash
    EXPECT_FALSE(FileExistsS(dir.File("b.txt")));
    // The folder exists, but that is not enough: the function answers for files only.
    EXPECT_FALSE(FileExistsS(dir.File("sub")));
    EXPECT_FALSE(FileExistsS(u""));
    EXPECT_FALSE(FileExistsS(dir.Dir() + u"a|.txt"));
}

TEST(FileDeleteS, DeletesAFileAndReportsWhatCouldNotBeDeleted) {
    TempDir dir;
    testutil::WriteBytes(dir / "a.txt", "x");
    // The name is made from a code point here and from its UTF-8 bytes in the deletion below, so
    // both spellings must lead to the same file.
    testutil::WriteBytes(dir.Path() / std::filesystem::path(u8"\u56F3.txt"), "x");
    std::filesystem::create_directory(dir / "sub");

    EXPECT_TRUE(FileDeleteS(dir.File("a.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir / "a.txt"));
    EXPECT_TRUE(FileDeleteS(dir.Dir() + U("\xE5\x9B\xB3.txt")));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / std::filesystem::path(u8"\u56F3.txt")));

    EXPECT_FALSE(FileDeleteS(dir.File("a.txt")));                  // gone already
    EXPECT_FALSE(FileDeleteS(dir.Dir() + u"nofolder\\a.txt"));     // folder does not exist
    EXPECT_FALSE(FileDeleteS(dir.File("sub")));                    // a folder is not deleted
    // A false result alone would not prove that the folder was left in place.
    EXPECT_TRUE(std::filesystem::is_directory(dir / "sub"));
    EXPECT_FALSE(FileDeleteS(u""));
    EXPECT_FALSE(FileDeleteS(u"   "));
    EXPECT_FALSE(FileDeleteS(dir.Dir() + u"a|b.txt"));
    EXPECT_FALSE(FileDeleteS(dir.Dir() + u"a:b.txt"));             // a colon not after a drive letter
    // With a folder path of ten characters or more, the 250 letters take the whole path past 259
    // characters.
    EXPECT_FALSE(FileDeleteS(dir.Dir() + UnicodeString(250, u'x')));
}

TEST(Platform, RemoveFileGivesWindowsStyleCodes) {
    TempDir dir;
    testutil::WriteBytes(dir / "a.txt", "x");
    std::filesystem::create_directory(dir / "sub");
    EXPECT_EQ(Platform::RemoveFile(dir.Dir() + u"a.txt"), 0);
    // The call before has removed the file, so the same path now gives "not found". A missing
    // folder has its own code, 3, and these numbers are expected on every platform.
    EXPECT_EQ(Platform::RemoveFile(dir.Dir() + u"a.txt"), 2);               // not found
    EXPECT_EQ(Platform::RemoveFile(dir.Dir() + u"none\\a.txt"), 3);         // folder not found
    EXPECT_EQ(Platform::RemoveFile(dir.Dir() + u"sub"), 5);                 // a folder
}

// The reason shown to the user is the system's own sentence, on one line.
TEST(Platform, FailedWriteOrRenameSaysWhyInTheSystemsWords) {
    TempDir dir;
    // The stored error is cleared first, so a value other than 0 afterwards must come from the
    // failed call.
    Platform::SetLastFileError(0);
    Platform::TNewFile file;
    EXPECT_FALSE(file.Create(dir.Dir() + u"none\\a.txt"));
    // Kept at once, because the rename below replaces the stored error.
    const int missingFolder = Platform::LastFileError();
    EXPECT_NE(missingFolder, 0);
    testutil::WriteBytes(dir / "a.txt", "x");
    Platform::SetLastFileError(0);
    // The target exists and the source does not, so the missing source is what makes this fail.
    EXPECT_FALSE(Platform::RenameOver(dir.File("gone.txt"), dir.File("a.txt")));
    EXPECT_NE(Platform::LastFileError(), 0);

    using Platform::TFileFailure;
    for (int code : {missingFolder, Platform::FailureCode(TFileFailure::DiskFull),
                     Platform::FailureCode(TFileFailure::AccessDenied),
                     Platform::FailureCode(TFileFailure::IsFolder)}) {
        SCOPED_TRACE(code);
        const UnicodeString text = Platform::ErrorText(code);
        // More than five characters rules out an empty text and a short bare number.
        EXPECT_GT(text.size(), 5u) << "a sentence, not a number";
        EXPECT_EQ(text.find_first_of(u"\r\n"), UnicodeString::npos);
        EXPECT_NE(text.back(), u' ');
    }
#ifndef _WIN32
    // Unlike the codes from RemoveFile, the stored error is the system's own: errno values here,
    // Windows error codes in the other branch.
    EXPECT_EQ(missingFolder, ENOENT);
    EXPECT_EQ(Platform::ErrorText(Platform::FailureCode(TFileFailure::AccessDenied)), u"Permission denied");
    EXPECT_EQ(Platform::ErrorText(Platform::FailureCode(TFileFailure::DiskFull)), u"No space left on device");
#else
    EXPECT_EQ(missingFolder, ERROR_PATH_NOT_FOUND);
#endif
}

TEST(Platform, KnowsItsOwnProgramFile) {
    const UnicodeString self = Platform::ProgramPath();
    // The running test program is itself a file that must exist, so no fixed path is needed.
    EXPECT_TRUE(FileExistsS(self)) << testutil::U8(self);
    EXPECT_FALSE(FileNameOf(self).empty());
    EXPECT_GT(Platform::ProcessId(), 0);
    EXPECT_FALSE(EscPressed());
}

#ifdef _WIN32
// Error 32: another process holds the file without sharing its deletion.
TEST(FileDeleteS, IsFalseForAFileHeldOpen) {
    TempDir dir;
    testutil::WriteBytes(dir / "held.txt", "x");
    const UnicodeString path = dir.File("held.txt");
    // Share mode 0 refuses every other opening, including one for deletion. The cast works because
    // wchar_t has 16 bits on Windows, like the characters of the path.
    HANDLE h = CreateFileW(reinterpret_cast<const wchar_t*>(path.c_str()), GENERIC_READ, 0, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Platform::RemoveFile(path), 32);
    EXPECT_FALSE(FileDeleteS(path));
    // Once the handle is closed the same path can be deleted, which shows that the open handle was
    // the only obstacle.
    CloseHandle(h);
    EXPECT_TRUE(FileExistsS(path));
    EXPECT_TRUE(FileDeleteS(path));
}
#endif
