// Arbitrary bytes as the transfer file: read, written back with "hd" and the re-emission of every
// entity, into memory. No crash, no sanitizer report, and:
//  - the output starts with "hd", every line ends in CR LF and no line holds a CR or LF of its own
//    (the host would split it);
//  - the output stays in proportion to the input (a bounded number of bytes per input byte);
//  - read and written side by side (three threads, chunks down to a line read and two entities
//    written) the output is the same bytes as on one thread.
#include <cstdint>
#include <cstring>

#include "fuzz/TransferRun.h"
#include "helpers/Parallel.h"

namespace {

// One pass on `threads` threads, spread from the smallest input on.
TPass PassOn(std::string_view in, int threads) {
    Parallel::g_ThreadsForTests = threads;
    TJGdata::SpreadBytes = 0;
    TJGdata::SpreadEntities = 0;
    TJGdata::WriteChunk = 2;
    TJGdata::ReadFirstChunk = 1;     // chunks of a line or two, guessed from a line or two back
    TJGdata::ReadChunk = 24;
    TJGdata::ReadLookBack = 16;
    TJGdata::ReadKeywordBack = 48;
    TPass p = RunPass(in);
    Parallel::g_ThreadsForTests = 0;
    return p;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const TPass p = PassOn(in, 1);
    const auto lines = OutputLines(p.file);
    FUZZ_CHECK(!lines.empty() && lines[0] == "hd");
    for (std::string_view l : lines) FUZZ_CHECK(l.find_first_of("\r\n") == l.npos);
    // One input byte yields a few lines at most; each line is at most a few hundred bytes.
    FUZZ_CHECK(p.file.size() <= 64 * size + 512);
    FUZZ_CHECK(PassOn(in, 3).file == p.file);
    return 0;
}
