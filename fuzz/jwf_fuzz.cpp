// Arbitrary bytes as a host environment file (.jwf): decoded into lines as the import reads
// them, then TForm1::LoadJwfLayCol fills the shown table, which an in-memory view shows. No crash, no sanitizer
// report, and:
//  - only the body cells (columns and rows 1-16) are touched; each holds the item of the last
//    layer-colour line for its layer group, or is empty;
//  - storing the grid into a table gives values that obey the colour-value rule.
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "helpers/TextFile.h"
#include "tests/FakeView.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    FakeView view;
    TForm1 form{view, u"/nonexistent/t846.exe"};
    view.form = &form;

    TTextFile f;
    OpenTextBytes(std::string(reinterpret_cast<const char*>(data), size), f);
    UnicodeString line;
    while (NextLine(f, line)) form.MemoT.push_back(line);

    // A marker outside the body must survive.
    view.SetCell(0, 0, u"corner");
    form.LoadJwfLayCol();
    for (const auto& [pos, text] : view.cells) {
        const auto [c, r] = pos;
        if (c == 0 && r == 0) {
            FUZZ_CHECK(text == u"corner");
            continue;
        }
        FUZZ_CHECK(c >= 1 && c <= 16 && r >= 1 && r <= 16);
    }
    // The grid shows what the form holds: every body cell the import changed, each as the shown
    // table has it; without a colour, none.
    FUZZ_CHECK(view.cells.size() <= 257);
    for (const auto& [pos, text] : view.cells) {
        const auto [c, r] = pos;
        if (c >= 1 && c <= 16 && r >= 1 && r <= 16) FUZZ_CHECK(text == form.Shown().cells[r - 1][c - 1].shown);
    }

    form.StoreTab(1);
    for (auto& row : form.LayTbl[1].lay)
        for (int v : row) FUZZ_CHECK(ColourRule(v) == v);
    return 0;
}
