// Arbitrary bytes as the transfer file: read, written back with "hd" and the re-emission of every
// entity, into memory. No crash, no sanitizer report, and:
//  - the output starts with "hd", every line ends in CR LF and no line holds a CR or LF of its own
//    (the host would split it);
//  - the output stays in proportion to the input (a bounded number of bytes per input byte).
#include <cstdint>
#include <cstring>

#include "fuzz/TransferRun.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const TPass p = RunPass(in);
    const auto lines = OutputLines(p.file);
    FUZZ_CHECK(!lines.empty() && lines[0] == "hd");
    for (std::string_view l : lines) FUZZ_CHECK(l.find_first_of("\r\n") == l.npos);
    // One input byte yields a few lines at most; each line is at most a few hundred bytes.
    FUZZ_CHECK(p.file.size() <= 64 * size + 512);
    return 0;
}
