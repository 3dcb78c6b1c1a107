// Arbitrary bytes as the settings file (t846.dat): read through TForm1::OpenDatFile over an
// in-memory view. No crash, no sanitizer report, and:
//  - the file is read (it exists); the current table is 1-20; every table value obeys the
//    colour-value rule;
//  - written back (SaveDatFile), the file has exactly 5149 lines after the UTF-8 mark, and reading
//    that file gives the same position, options, current table, comments and values; writing
//    again gives the same bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/FuzzCheck.h"
#include "tests/FakeView.h"

namespace {

// One folder for the whole run; on a memory file system when there is one, since every write
// is flushed to the disk.
const std::filesystem::path& Folder() {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        std::filesystem::path base = std::filesystem::exists("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path(ec);
        std::filesystem::path d = base / ("t846-settings-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d, ec);
        return d;
    }();
    return dir;
}

struct Run {
    FakeView view;
    TForm1 form{view, testutil::TempDir::Str(Folder() / "t846.exe")};
    Run() {
        view.form = &form;
        form.DatFile = testutil::TempDir::Str(Folder() / "t846.dat");
    }
};

bool HasLoneSurrogate(const UnicodeString& s) {
    for (size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::filesystem::path dat = Folder() / "t846.dat";
    testutil::WriteBytes(dat, std::string_view(reinterpret_cast<const char*>(data), size));

    Run a;
    FUZZ_CHECK(a.form.OpenDatFile());
    FUZZ_CHECK(a.form.LayN >= 1 && a.form.LayN <= 20);
    for (int t = 1; t <= 20; ++t)
        for (auto& row : a.form.LayTbl[t].lay)
            for (int v : row) FUZZ_CHECK(ColourRule(v) == v);

    FUZZ_CHECK(a.form.SaveDatFile());
    const std::string first = testutil::ReadBytes(dat);
    FUZZ_CHECK(first.rfind("\xEF\xBB\xBF", 0) == 0);
    // The twenty tables, the preview's place when known, and the lines after the tables kept.
    FUZZ_CHECK(CrLfLines(first).size() ==
               5149 + (a.form.PreviewPlace.known ? 1u : 0u) + a.form.DatExtraLines.size());

    Run b;
    FUZZ_CHECK(b.form.OpenDatFile());
    FUZZ_CHECK(b.form.Fmx == a.form.Fmx && b.form.Fmy == a.form.Fmy && b.form.LayN == a.form.LayN);
    for (int n = 1; n <= 5; ++n) FUZZ_CHECK(b.view.options[n] == a.view.options[n]);
    FUZZ_CHECK(b.form.PreviewPlace.known == a.form.PreviewPlace.known);
    FUZZ_CHECK(b.form.DatExtraLines.size() == a.form.DatExtraLines.size());
    for (int t = 1; t <= 20; ++t) {
        const TLayerTable &x = a.form.LayTbl[t], &y = b.form.LayTbl[t];
        // A comment with a lone surrogate half cannot be written in UTF-8; it reads back with
        // U+FFFD in its place (checked by the second write below).
        if (!HasLoneSurrogate(x.Comment)) FUZZ_CHECK(x.Comment == y.Comment);
        for (int g = 0; g < 16; ++g)
            for (int l = 0; l < 16; ++l) FUZZ_CHECK(x.lay[g][l] == y.lay[g][l]);
    }
    FUZZ_CHECK(b.form.SaveDatFile());
    FUZZ_CHECK(testutil::ReadBytes(dat) == first);
    return 0;
}
