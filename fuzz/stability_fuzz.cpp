// Stability: for any transfer file, reading our output and writing it again draws the same, and
// from then on gives the same lines. The later passes keep the host's current settings of the
// first (its next transfer file would carry them in its first lines again; our output's first
// lines are those of the first entity, and the closing layer-group and layer lines, as well as
// empty font names and unknown text types, fall back on the current settings). So a second run
// never changes a drawing further:
//  - first and second output: the same entities with the same attributes in force (HostView); the
//    first may carry attribute lines of entities the writer refused, which the second no longer has;
//  - second and third output: the same lines, the closing ones included.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/TransferRun.h"

namespace {

void Report(const std::vector<std::string_view>& a, const std::vector<std::string_view>& b) {
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    std::fprintf(stderr, "outputs differ at line %zu (of %zu and %zu)\n", i + 1, a.size(), b.size());
    for (size_t k = i > 3 ? i - 3 : 0; k < i + 4; ++k)
        std::fprintf(stderr, "  %-40.*s | %.*s\n", k < a.size() ? static_cast<int>(a[k].size()) : 0,
                     k < a.size() ? a[k].data() : "", k < b.size() ? static_cast<int>(b[k].size()) : 0,
                     k < b.size() ? b[k].data() : "");
}

void Dump(const TPass& x, const TPass& y) {
    if (!std::getenv("T846_FUZZ_DUMP")) return;
    std::fwrite(x.file.data(), 1, x.file.size(), stderr);
    std::fputs("----\n", stderr);
    std::fwrite(y.file.data(), 1, y.file.size(), stderr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const TPass first = RunPass(in);
    const TPass second = RunPass(first.file, &first.cur);
    const TPass third = RunPass(second.file, &first.cur);
    auto a = OutputLines(first.file);
    auto b = OutputLines(second.file);
    auto c = OutputLines(third.file);
    const auto ha = HostView(a), hb = HostView(b);
    if (ha != hb) {
        Report(a, b);
        Dump(first, second);
        FUZZ_CHECK(ha == hb);
    }
    if (b != c) {
        Report(b, c);
        Dump(second, third);
        FUZZ_CHECK(b == c);
    }
    FUZZ_CHECK(first.entities >= second.entities && second.entities == third.entities);
    FUZZ_CHECK(second.blocks == 0);
    return 0;
}
