// Text files: encodings by byte-order mark, code page 932, line ends, lenient decoding, and the
// atomic replacement of a file with its fault seam.
#include "helpers/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "helpers/Platform.h"
#include "tests/TestUtil.h"

#ifdef _WIN32
#include <windows.h>
#endif

using testutil::TempDir;
using testutil::U;

namespace {

std::vector<UnicodeString> Lines(std::string bytes) {
    TTextFile f;
    OpenTextBytes(std::move(bytes), f);
    std::vector<UnicodeString> lines;
    UnicodeString line = u"stale";
    while (NextLine(f, line)) lines.push_back(line);
    EXPECT_EQ(line, u"") << "the end leaves the line empty";
    return lines;
}

std::vector<UnicodeString> V(std::initializer_list<std::u16string> l) { return {l.begin(), l.end()}; }

UnicodeString Ansi(std::string_view bytes) {
    UnicodeString s;
    Platform::AnsiDecodeAppend(bytes, s);
    return s;
}

std::string AnsiBytes(std::u16string_view text) {
    std::string s;
    Platform::AnsiEncodeAppend(text, s);
    return s;
}

std::set<std::string> Names(const TempDir& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.insert(e.path().filename().string());
    return names;
}

}  // namespace

TEST(TextFile, SplitsAtCrLfLfAndCr) {
    struct Case { const char* label; std::string bytes; std::vector<UnicodeString> lines; };
    const Case cases[] = {
        {"CR LF",                 "a\r\nb\r\n",     V({u"a", u"b"})},
        {"LF",                    "a\nb\n",         V({u"a", u"b"})},
        {"CR",                    "a\rb\r",         V({u"a", u"b"})},
        {"mixed",                 "a\r\nb\nc\rd",   V({u"a", u"b", u"c", u"d"})},
        {"no final break",        "a\r\nb",         V({u"a", u"b"})},
        {"empty lines",           "\r\n\n\r",       V({u"", u"", u""})},
        {"LF CR is two breaks",   "a\n\rb",         V({u"a", u"", u"b"})},
        {"CR CR LF",              "a\r\r\nb",       V({u"a", u"", u"b"})},
        {"empty file",            "",               V({})},
        {"UTF-8 mark only",       "\xEF\xBB\xBF",   V({})},
        {"NUL bytes stay",        std::string("a\0b\r\n\0", 6), V({std::u16string(u"a\0b", 3), std::u16string(u"\0", 1)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Lines(c.bytes), c.lines);
    }
}

TEST(TextFile, ByteOrderMarkSelectsTheEncodingAndIsNoPartOfTheFirstLine) {
    struct Case {
        const char* label; std::string bytes; TTextEnc enc; bool bom; std::vector<UnicodeString> lines;
    };
    const Case cases[] = {
        {"UTF-8", "\xEF\xBB\xBFhd\r\n\xE8\x89\xB2\xF0\x9F\x98\x80\r\n", TTextEnc::Utf8, true,
         V({u"hd", u"\u8272\U0001F600"})},
        {"UTF-16 LE", std::string("\xFF\xFEh\0d\0\r\0\n\0r\x82\n\0=\xD8\x00\xDE", 18), TTextEnc::Utf16LE, false,
         V({u"hd", u"\u8272", u"\U0001F600"})},
        {"UTF-16 BE", std::string("\xFE\xFF\0h\0d\0\r\x82r\0\r\0\n", 14), TTextEnc::Utf16BE, false,
         V({u"hd", u"\u8272"})},
        {"UTF-16 LE, CR LF inside a unit", std::string("\xFF\xFE\x0A\x0D\r\0", 6), TTextEnc::Utf16LE, false,
         V({u"\u0D0A"})},
        {"UTF-16 LE, odd last byte", std::string("\xFF\xFE" "a\0b", 5), TTextEnc::Utf16LE, false,
         V({u"a\uFFFD"})},
        {"UTF-16 LE, lone surrogate kept", std::string("\xFF\xFE\x3D\xD8" "a\0", 6), TTextEnc::Utf16LE, false,
         V({UnicodeString(1, 0xD83D) + u"a"})},
        {"no mark: ANSI (EF BB is an unassigned pair)", "\xEF\xBB" "a\r\n", TTextEnc::Ansi, false, V({u"\uFFFDa"})},
        {"UTF-8 text without mark is ANSI", "\x83\x5C\r\n", TTextEnc::Ansi, false, V({u"\u30BD"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TTextFile f;
        OpenTextBytes(c.bytes, f);
        EXPECT_EQ(f.enc, c.enc);
        EXPECT_EQ(f.utf8Bom, c.bom);
        EXPECT_EQ(Lines(c.bytes), c.lines);
    }
}

TEST(TextFile, Utf8IsDecodedLenientlyAndTheRestStillRead) {
    EXPECT_EQ(Lines("\xEF\xBB\xBF" "a\xFF" "b\r\n\xE8\x89\r\nc\xC0\xAF\r\nlast"),
              V({u"a\uFFFDb", u"\uFFFD", u"c\uFFFD\uFFFD", u"last"}));
}

TEST(TextFile, Cp932LinesSplitOnlyAtLineEndsAndBadBytesDoNotStopTheReading) {
    // 5C after a lead byte is a trail byte, never a separator; a lead byte before CR LF
    // is invalid alone, and the line end still counts.
    EXPECT_EQ(Lines("\x83\x5C\x95\x5C\xB1\r\n\x83\r\n\x85\x40x\r\nok\r\n"),
              V({u"\u30BD\u8868\uFF71", u"\uFFFD", u"\uFFFDx", u"ok"}));
}

TEST(AnsiCodePage, DecodesCp932WithTrailBytesThatLookLikeAscii) {
    struct Case { const char* label; std::string bytes; std::u16string text; };
    const Case cases[] = {
        {"ASCII, backslash and tilde stay", "a\\~", u"a\\~"},
        {"trail byte 5C",                  "\x83\x5C\x95\x5C", u"\u30BD\u8868"},   // ソ表
        {"trail byte 7E and 40",           "\x83\x7E\x83\x40", u"\u30DF\u30A1"},
        {"kana and kanji",                 "\x82\xA0\x88\x9F", u"\u3042\u4E9C"},
        {"half-width katakana",            "\xB1\xDF\xA1", u"\uFF71\uFF9F\uFF61"},
        {"full-width backslash",           "\x81\x5F", u"\uFF3C"},
        {"NEC and IBM extensions",         "\x87\x40\xFA\x40", u"\u2460\u2170"},
        {"unassigned pair: one mark",      "a\x85\x40z", u"a\uFFFDz"},
        {"lead byte at the end",           "a\x83", u"a\uFFFD"},
        {"lead byte before ASCII",         "\x83\x31z", u"\uFFFD1z"},
        {"lead byte before a control",     "\x83\tz", u"\uFFFD\tz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(Ansi(c.bytes), c.text);
    }
}

// 80, A0 and FD-FF are single bytes, not lead bytes: each gives one character and the byte
// after it keeps its meaning. (Windows versions differ in what character they give.)
TEST(AnsiCodePage, OddSingleBytesNeverSwallowTheNextByte) {
    for (const char* b : {"\x80", "\xA0", "\xFD", "\xFE", "\xFF"}) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(b[0])));
        const UnicodeString s = Ansi(std::string(b) + "\x5C\x83\x5C");
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(s.substr(1), u"\\\u30BD");
    }
    EXPECT_EQ(Ansi("\x80"), u"\u0080");
}

TEST(AnsiCodePage, EncodesCp932WithAQuestionMarkForWhatItCannotHold) {
    struct Case { const char* label; std::u16string text; std::string bytes; };
    const Case cases[] = {
        {"ASCII",                 u"hd lc1 \\~", "hd lc1 \\~"},
        {"trail byte 5C",         u"\u30BD\u8868", "\x83\x5C\x95\x5C"},
        {"half-width katakana",   u"\uFF71\uFF9F", "\xB1\xDF"},
        {"NEC circled digit",     u"\u2460", "\x87\x40"},
        {"preferred code of \u2235", u"\u2235", "\x81\xE6"},    // also in the NEC and IBM rows
        {"not-sign",              u"\uFFE2", "\x81\xCA"},
        {"euro sign",             u"a\u20ACb", "a?b"},
        {"Latin, no look-alike",  u"\u00E9", "?"},
        {"surrogate pair",        u"\U0001F600x", "?x"},
        {"lone surrogate",        UnicodeString(1, 0xDE00), "?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(AnsiBytes(c.text), c.bytes);
    }
}

TEST(AnsiCodePage, EveryDoubleByteCharacterReadsBackToItsCode) {
    // Encoding the decoded text of all pairs and decoding it again gives the same text, though
    // a character with several codes is written with its preferred one.
    std::string all;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead > 0x9F && lead < 0xE0) continue;
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            all.push_back(static_cast<char>(lead));
            all.push_back(static_cast<char>(trail));
        }
    }
    const UnicodeString text = Ansi(all);
    UnicodeString valid;
    for (char16_t c : text)
        if (c != 0xFFFD) valid.push_back(c);
    EXPECT_GT(valid.size(), 7000u);
    EXPECT_EQ(Ansi(AnsiBytes(valid)), valid);
}

// An 8-bit line ends at its CR or LF only, never inside a character (ソ is 83 5C); CR LF is
// one line end, a lone CR or LF one as well.
TEST(TextFile, LineEndsOfEightBitText) {
    const std::string_view b = "hd\r\n\x83\x5C\rlc 1\n\nend";
    EXPECT_EQ(LineEnd8(b, 0), 2u);
    EXPECT_EQ(NextLineStart8(b, 2), 4u);
    EXPECT_EQ(LineEnd8(b, 4), 6u);
    EXPECT_EQ(NextLineStart8(b, 6), 7u);
    EXPECT_EQ(LineEnd8(b, 7), 11u);
    EXPECT_EQ(NextLineStart8(b, 11), 12u);
    EXPECT_EQ(LineEnd8(b, 12), 12u);                   // an empty line
    EXPECT_EQ(LineEnd8(b, 13), b.size());              // no final line end
    EXPECT_EQ(NextLineStart8(b, b.size()), b.size());
}

// Random text from the bytes that matter (line ends, lead and trail bytes, marks, NUL): walking
// the 8-bit line ends gives the lines the decoding walk gives, and the line count follows the
// breaks.
TEST(TextFile, LineEndWalkAndDecodingWalkAgreeOnRandomText) {
    const unsigned char alphabet[] = {0x0D, 0x0A, 0x5C, 0x83, 0x81, 0xFC, 0x40, 0x7F, 0xA0, 0xB1,
                                      0xEF, 0xBB, 0xBF, 0xFF, 0xFE, 0x00, 'a', 0xE8, 0x89, 0x80};
    std::mt19937 rng(932);
    for (int round = 0; round < 3000; ++round) {
        std::string bytes(rng() % 40, '\0');
        for (char& c : bytes) c = static_cast<char>(alphabet[rng() % sizeof alphabet]);
        TTextFile a;
        OpenTextBytes(bytes, a);
        const bool eightBit = a.enc == TTextEnc::Ansi || a.enc == TTextEnc::Utf8;
        size_t pos = a.pos;
        UnicodeString line;
        int lines = 0;
        while (NextLine(a, line)) {
            ++lines;
            if (!eightBit) continue;
            ASSERT_LT(pos, bytes.size()) << bytes;
            const size_t end = LineEnd8(bytes, pos);
            UnicodeString decoded;
            DecodeAppend(decoded, std::string_view(bytes).substr(pos, end - pos), a.enc);
            ASSERT_EQ(decoded, line) << bytes;
            pos = NextLineStart8(bytes, end);
        }
        if (eightBit) {
            EXPECT_EQ(pos, bytes.size()) << bytes;
            const std::string_view body = std::string_view(bytes).substr(a.enc == TTextEnc::Utf8 ? 3 : 0);
            int breaks = 0;
            for (size_t k = 0; k < body.size(); ++k) {
                if (body[k] == '\n' || (body[k] == '\r' && !(k + 1 < body.size() && body[k + 1] == '\n')))
                    ++breaks;
            }
            const bool tail = !body.empty() && body.back() != '\n' && body.back() != '\r';
            EXPECT_EQ(lines, breaks + (tail ? 1 : 0)) << bytes;
        }
    }
}

TEST(TextFile, EncodeAndDecodeAppendToWhatIsThere) {
    std::string out = "x";
    EncodeAppend(out, u"\u30BD", TTextEnc::Ansi);
    EncodeAppend(out, u"\u30BD", TTextEnc::Utf8);
    EXPECT_EQ(out, "x\x83\x5C\xE3\x82\xBD");
    UnicodeString s = u"y";
    DecodeAppend(s, "\x83\x5C", TTextEnc::Ansi);
    DecodeAppend(s, "\xE3\x82\xBD", TTextEnc::Utf8);
    EXPECT_EQ(s, u"y\u30BD\u30BD");
}

TEST(TextFile, LoadsFilesAndRefusesWhatIsNoFile) {
    TempDir dir;
    testutil::WriteBytes(dir / "a.txt", "\xEF\xBB\xBF" "one\r\ntwo\r\n");
    std::filesystem::create_directory(dir / "JWC_TEMP.TXT");

    std::vector<UnicodeString> lines{u"keep"};
    ASSERT_TRUE(LoadTextLines(dir.Dir() + u"a.txt", lines));
    EXPECT_EQ(lines, V({u"one", u"two"}));

    lines = {u"keep"};
    EXPECT_FALSE(LoadTextLines(dir.File("JWC_TEMP.TXT"), lines));   // a folder where the file should be
    EXPECT_FALSE(LoadTextLines(dir.File("missing.txt"), lines));
    EXPECT_FALSE(LoadTextLines(u"", lines));
    EXPECT_EQ(lines, V({u"keep"}));

    testutil::WriteBytes(dir / "empty.txt", "");
    ASSERT_TRUE(LoadTextLines(dir.File("empty.txt"), lines));
    EXPECT_TRUE(lines.empty());

    TTextFile f;
    ASSERT_TRUE(LoadTextFile(dir.File("a.txt"), f));
    EXPECT_TRUE(f.utf8Bom);
    EXPECT_EQ(f.bytes.size(), 13u);
}

// Large files read into memory (when they cannot be mapped): every byte lands in its place, at
// even and odd sizes.
TEST(TextFile, LargeFilesAreReadWholeAndInPlace) {
    TempDir dir;
    std::mt19937_64 rnd(5);
    for (const size_t size : {(size_t(8) << 20) - 1, size_t(8) << 20, (size_t(9) << 20) + 3}) {
        std::string bytes(size, '\0');
        for (char& c : bytes) c = static_cast<char>(rnd());
        testutil::WriteBytes(dir / "big.bin", bytes);
        std::string got;
        ASSERT_TRUE(Platform::ReadWholeFile(dir.File("big.bin"), got)) << size;
        EXPECT_TRUE(got == bytes) << size;
    }
}

// A large text file is mapped in place where the system allows it, a smaller one read: either
// way the same bytes (also once the mapping's first pages went back to the system), the same encoding found by its mark and the same lines, around the size
// from which it is mapped.
TEST(TextFile, LargeTextFilesAreMappedInPlaceAndReadTheSame) {
    TempDir dir;
    const size_t from = size_t(1) << 20;
    struct Case { const char* mark; TTextEnc enc; };
    for (const Case c : {Case{"", TTextEnc::Ansi}, Case{"\xEF\xBB\xBF", TTextEnc::Utf8}, Case{"\xFF\xFE", TTextEnc::Utf16LE}}) {
        for (const size_t size : {from - 1, from, from + 4097}) {
            SCOPED_TRACE(std::string(c.mark).size());
            SCOPED_TRACE(size);
            std::string bytes = c.mark;
            for (int k = 0; bytes.size() < size; ++k) {
                const std::string line = "line " + std::to_string(k) + (k % 3 ? "\r\n" : "\n");
                for (char ch : line) {
                    bytes += ch;
                    if (c.enc == TTextEnc::Utf16LE) bytes += '\0';
                }
            }
            bytes.resize(size);
            testutil::WriteBytes(dir / "big.txt", bytes);
            TTextFile f, g;
            ASSERT_TRUE(LoadTextFile(dir.File("big.txt"), f));
            OpenTextBytes(bytes, g);
            EXPECT_TRUE(f.Bytes() == bytes);
            EXPECT_EQ(f.enc, c.enc);
            EXPECT_EQ(f.pos, g.pos);
            EXPECT_EQ(f.mapped.Bytes().empty(), size < from);
            // Pages handed back come back from the file when read again, unchanged.
            f.mapped.ReleaseRange(0, size / 2);
            f.mapped.ReleaseRange(size / 3, size);
            EXPECT_TRUE(f.Bytes() == bytes);
            UnicodeString a, b;
            int lines = 0;
            while (NextLine(f, a)) {
                ASSERT_TRUE(NextLine(g, b));
                ASSERT_EQ(a, b) << lines;
                ++lines;
            }
            EXPECT_FALSE(NextLine(g, b));
            EXPECT_GT(lines, c.enc == TTextEnc::Utf16LE ? 40000 : 80000);
        }
    }
}

#ifndef _WIN32
#include <sys/stat.h>

TEST(TextFile, ANamedPipeInPlaceOfTheFileIsRefusedWithoutWaiting) {
    TempDir dir;
    ASSERT_EQ(mkfifo((dir / "JWC_TEMP.TXT").c_str(), 0600), 0);
    std::vector<UnicodeString> lines;
    EXPECT_FALSE(LoadTextLines(dir.File("JWC_TEMP.TXT"), lines));
}
#endif

class SaveBytesAtomicTest : public testing::Test {
protected:
    void TearDown() override { g_FileFaults = {}; }
    TempDir dir;
};

TEST_F(SaveBytesAtomicTest, WritesANewFileAndReplacesAnOldOne) {
    const UnicodeString path = dir.File("JWC_TEMP.TXT");
    ASSERT_TRUE(SaveBytesAtomic(path, "\xEF\xBB\xBF", "hd\r\n"));
    EXPECT_EQ(testutil::ReadBytes(dir / "JWC_TEMP.TXT"), "\xEF\xBB\xBFhd\r\n");
    ASSERT_TRUE(SaveBytesAtomic(path, "", "lc2\r\n"));
    EXPECT_EQ(testutil::ReadBytes(dir / "JWC_TEMP.TXT"), "lc2\r\n");
    ASSERT_TRUE(SaveBytesAtomic(dir.Dir() + u"empty.dat", "", ""));
    EXPECT_EQ(testutil::ReadBytes(dir / "empty.dat"), "");
    EXPECT_EQ(Names(dir), (std::set<std::string>{"JWC_TEMP.TXT", "empty.dat"}));
    // A large file goes out in pieces of megabytes: all of it, in order, behind the mark.
    std::string big((size_t(9) << 20) + 3, '\0');
    for (size_t k = 0; k < big.size(); ++k) big[k] = static_cast<char>('a' + k * 7 % 26);
    ASSERT_TRUE(SaveBytesAtomic(path, "\xEF\xBB\xBF", big));
    EXPECT_TRUE(testutil::ReadBytes(dir / "JWC_TEMP.TXT") == "\xEF\xBB\xBF" + big);
}

// The caller hears once when its bytes are with the system, and may then overwrite or free them.
TEST_F(SaveBytesAtomicTest, TheBytesMayGoOnceTheyAreWritten) {
    const UnicodeString path = dir.File("JWC_TEMP.TXT");
    std::string body((size_t(5) << 20) + 1, 'b'), more = "end\r\n";
    const std::string want = "hd\r\n" + body + more;
    const std::string_view parts[] = {"hd\r\n", body, more};
    int calls = 0;
    ASSERT_TRUE(SaveBytesAtomic(path, parts, [&] {
        ++calls;
        std::fill(body.begin(), body.end(), '#');
        more.clear();
    }));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(testutil::ReadBytes(dir / "JWC_TEMP.TXT") == want);
}

TEST_F(SaveBytesAtomicTest, AFailedWriteOrRenameLeavesTheOldFileAndNoTemporaryFile) {
    const std::string old = "hq\r\nlg0\r\n";
    const std::string prefix = "\xEF\xBB\xBF", body = "hd\r\nlc2\r\n";
    testutil::WriteBytes(dir / "JWC_TEMP.TXT", old);
    const UnicodeString path = dir.File("JWC_TEMP.TXT");
    const long long total = static_cast<long long>(prefix.size() + body.size());
    for (long long after : {0LL, 1LL, 3LL, 5LL, total - 1, total}) {
        SCOPED_TRACE(after);
        g_FileFaults = {};
        g_FileFaults.failWriteAfter = after;
        EXPECT_FALSE(SaveBytesAtomic(path, prefix, body));
        EXPECT_EQ(testutil::ReadBytes(dir / "JWC_TEMP.TXT"), old);
        EXPECT_EQ(Names(dir), std::set<std::string>{"JWC_TEMP.TXT"});
    }
    g_FileFaults = {};
    g_FileFaults.failRename = true;
    EXPECT_FALSE(SaveBytesAtomic(path, prefix, body));
    EXPECT_EQ(testutil::ReadBytes(dir / "JWC_TEMP.TXT"), old);
    EXPECT_EQ(Names(dir), std::set<std::string>{"JWC_TEMP.TXT"});

    g_FileFaults = {};
    EXPECT_TRUE(SaveBytesAtomic(path, prefix, body));
    EXPECT_EQ(testutil::ReadBytes(dir / "JWC_TEMP.TXT"), prefix + body);
}

TEST_F(SaveBytesAtomicTest, RefusesAFolderOrAMissingFolder) {
    std::filesystem::create_directory(dir / "t846.dat");
    EXPECT_FALSE(SaveBytesAtomic(dir.File("t846.dat"), "", "x"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "t846.dat"));
    EXPECT_FALSE(SaveBytesAtomic(dir.Dir() + u"missing\\t846.dat", "", "x"));
    EXPECT_FALSE(SaveBytesAtomic(u"", "", "x"));
    EXPECT_EQ(Names(dir), std::set<std::string>{"t846.dat"});
}

// The temporary file lies beside its target, named after it with our mark, so that a left-over
// one shows what it was for and who left it. On Windows it is created with the temporary
// attribute, which the file it becomes no longer has.
TEST_F(SaveBytesAtomicTest, TheTemporaryFileIsNamedAfterItsTargetAndMarkedAsOurs) {
    const UnicodeString path = dir.File("JWC_TEMP.TXT");
    std::set<std::string> during;
    const std::string_view parts[] = {"hd\r\n"};
    [[maybe_unused]] unsigned long attributes = 0;
    ASSERT_TRUE(SaveBytesAtomic(path, parts, [&] {
        during = Names(dir);
#ifdef _WIN32
        for (const std::string& name : during)
            if (name != "JWC_TEMP.TXT") attributes = GetFileAttributesW((dir / name).wstring().c_str());
#endif
    }));
    ASSERT_EQ(during.size(), 1u);
    const std::string name = *during.begin();
    const std::string lead = "JWC_TEMP.TXT.~t846-" + std::to_string(Platform::ProcessId()) + "-";
    EXPECT_EQ(name.rfind(lead, 0), 0u) << name;
    EXPECT_TRUE(name.ends_with(".tmp")) << name;
    EXPECT_TRUE(IsTempFileName(U(name), u"JWC_TEMP.TXT")) << name;
    EXPECT_EQ(Names(dir), std::set<std::string>{"JWC_TEMP.TXT"});
#ifdef _WIN32
    const DWORD after = GetFileAttributesW((dir / "JWC_TEMP.TXT").wstring().c_str());
    EXPECT_EQ(after & FILE_ATTRIBUTE_TEMPORARY, 0u) << "the file it became is an ordinary one";
    const bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (wine) std::printf("Wine does not keep FILE_ATTRIBUTE_TEMPORARY (attributes %lx)\n", attributes);
    else EXPECT_NE(attributes & FILE_ATTRIBUTE_TEMPORARY, 0u) << "the temporary file while written";
#endif
}

TEST(TempFileName, OnlyOurOwnNamesForThatVeryFile) {
    struct Case { const char16_t* name; bool ours; };
    const Case cases[] = {
        {u"JWC_TEMP.TXT.~t846-1234-0.tmp", true},
        {u"JWC_TEMP.TXT.~t846-4294967295-2147483647.tmp", true},
        {u"JWC_TEMP.TXT.~1234-7.tmp", true},                  // as earlier versions named them
        {u"JWC_TEMP.TXT", false},
        {u"JWC_TEMP.TXT.tmp", false},
        {u"JWC_TEMP.TXT.~t846-1234.tmp", false},
        {u"JWC_TEMP.TXT.~t846--0.tmp", false},
        {u"JWC_TEMP.TXT.~t846-12a-0.tmp", false},
        {u"JWC_TEMP.TXT.~t846-12345678901-0.tmp", false},     // more digits than a number has
        {u"JWC_TEMP.TXT.~t846-1-0.tmp.bak", false},
        {u"JWC_TEMP.TXT.~t846-1-0.TMP", false},
        {u"JWC_TEMP.TXT.~t846-1-0.tm", false},
        {u"JWC_TEMP.TXT.~other-1-0.tmp", false},
        {u"XJWC_TEMP.TXT.~t846-1-0.tmp", false},
        {u"jwc_temp.txt.~t846-1-0.tmp", false},
        {u"t846.dat.~t846-1-0.tmp", false},                   // the settings file's, not this one's
        {u"~t846-1-0.tmp", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTempFileName(c.name, u"JWC_TEMP.TXT"), c.ours) << testutil::U8(c.name);
    EXPECT_TRUE(IsTempFileName(u"t846.dat.~t846-1-0.tmp", u"t846.dat"));
    EXPECT_FALSE(IsTempFileName(u".~t846-1-0.tmp", u""));
}

// Left-over temporary files of a file, last written more than a day ago, go at start-up; fresh
// ones (another run may be writing them), those of other files and everything merely like them stay.
TEST(TempFileName, StaleTemporaryFilesOfTheFileAloneAreRemoved) {
    namespace fs = std::filesystem;
    TempDir dir;
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(25);
    const auto recent = fs::file_time_type::clock::now() - std::chrono::hours(23);
    const auto make = [&](const std::string& name, fs::file_time_type when) {
        testutil::WriteBytes(dir / name, "x");
        fs::last_write_time(dir / name, when);
    };
    make("JWC_TEMP.TXT", old);
    make("JWC_TEMP.TXT.~t846-12-0.tmp", old);
    make("JWC_TEMP.TXT.~345-3.tmp", old);
    make("JWC_TEMP.TXT.~t846-12-1.tmp", recent);
    make("t846.dat.~t846-12-2.tmp", old);
    make("JWC_TEMP.TXT.~t846-12-0.tmp.bak", old);
    make("JWC_TEMP.TXT.~t846-x-0.tmp", old);
    make("notes.tmp", old);
    fs::create_directory(dir / "JWC_TEMP.TXT.~t846-12-3.tmp");
    std::error_code ec;   // Windows may refuse to date a folder; it stays all the same
    fs::last_write_time(dir / "JWC_TEMP.TXT.~t846-12-3.tmp", old, ec);
    std::set<std::string> kept = Names(dir);
    kept.erase("JWC_TEMP.TXT.~t846-12-0.tmp");
    kept.erase("JWC_TEMP.TXT.~345-3.tmp");
#ifndef _WIN32
    // A link named like ours is left alone, and so is what it points to.
    make("target.txt", old);
    fs::create_symlink(dir / "target.txt", dir / "JWC_TEMP.TXT.~t846-12-4.tmp");
    kept.insert("target.txt");
    kept.insert("JWC_TEMP.TXT.~t846-12-4.tmp");
#endif
    RemoveStaleTempFiles(dir.File("JWC_TEMP.TXT"));
    EXPECT_EQ(Names(dir), kept);
    RemoveStaleTempFiles(dir.File("t846.dat"));
    kept.erase("t846.dat.~t846-12-2.tmp");
    EXPECT_EQ(Names(dir), kept);
    RemoveStaleTempFiles(dir.Dir() + u"missing\\JWC_TEMP.TXT");   // nothing to list: nothing happens
    RemoveStaleTempFiles(u"");
    EXPECT_EQ(Names(dir), kept);
}

// A read-only file is not replaced: the write fails as access denied before anything is written,
// and the file keeps its bytes and its read-only state.
TEST_F(SaveBytesAtomicTest, RefusesAReadOnlyFile) {
    namespace fs = std::filesystem;
    testutil::WriteBytes(dir / "JWC_TEMP.TXT", "hq\r\n");
    const auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
    fs::permissions(dir / "JWC_TEMP.TXT", writable, fs::perm_options::remove);
    const UnicodeString path = dir.File("JWC_TEMP.TXT");
    EXPECT_TRUE(Platform::IsReadOnlyFile(path));
    Platform::SetLastFileError(0);
    EXPECT_FALSE(SaveBytesAtomic(path, "", "hd\r\n"));
    EXPECT_EQ(Platform::LastFileError(), Platform::FailureCode(Platform::TFileFailure::AccessDenied));
    EXPECT_EQ(testutil::ReadBytes(dir / "JWC_TEMP.TXT"), "hq\r\n");
    EXPECT_TRUE(Platform::IsReadOnlyFile(path));
    EXPECT_EQ(Names(dir), std::set<std::string>{"JWC_TEMP.TXT"});
    fs::permissions(dir / "JWC_TEMP.TXT", fs::perms::owner_write, fs::perm_options::add);
    EXPECT_FALSE(Platform::IsReadOnlyFile(path));
    EXPECT_FALSE(Platform::IsReadOnlyFile(dir.Dir()));           // a folder is no read-only file
    EXPECT_FALSE(Platform::IsReadOnlyFile(dir.File("missing.txt")));
    EXPECT_TRUE(SaveBytesAtomic(path, "", "hd\r\n"));
}
