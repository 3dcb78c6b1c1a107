// The reading phase alone, in a process of its own: wall clock and CPU time (user + system, every
// thread) of reading one transfer file into a store, the process's peak memory once it is read,
// and how the reading went side by side (chunks read, chunks read again from the true state).
//
//   t846readbench FILE [CHUNK_KB [LOOKBACK_KB [KEYWORD_KB [FIRST_KB]]]]
//                      reads in chunks of CHUNK_KB (the first FIRST_KB) with LOOKBACK_KB of
//                      look-back over every line and KEYWORD_KB before it over the state lines,
//                      the reader's own sizes where not given (with CHUNK_KB given, a file of
//                      any size is read side by side); prints "read MS cpu MS peak MB size MB chunks N redone N entities N";
//                      T846_THREADS=1 in the environment gives the one-thread path.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "bench/BenchClock.h"
#include "helpers/MyFunc.h"
#include "transfer/JwwGaibu.h"

namespace {

double CpuMs() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

double PeakMB() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss * 1024.0 / 1e6;       // ru_maxrss is in KiB
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 6) {
        std::fputs("usage: t846readbench FILE [CHUNK_KB [LOOKBACK_KB [KEYWORD_KB [FIRST_KB]]]]\n", stderr);
        return 2;
    }
    const auto kb = [](const char* v) { return static_cast<size_t>(std::atof(v) * 1024); };
    if (argc > 2) {
        TJGdata::ReadChunk = kb(argv[2]);
        TJGdata::SpreadBytes = 0;
    }
    if (argc > 3) TJGdata::ReadLookBack = kb(argv[3]);
    if (argc > 4) TJGdata::ReadKeywordBack = kb(argv[4]);
    if (argc > 5) TJGdata::ReadFirstChunk = kb(argv[5]);
    std::error_code ec;
    const auto size = std::filesystem::file_size(argv[1], ec);
    if (ec) {
        std::fputs("t846readbench: the file cannot be read\n", stderr);
        return 1;
    }
    TJGdata jg;
    const double cpu0 = CpuMs(), wall0 = bench::Now();
    if (jg.ReadTempFile(Utf8ToStr(argv[1])) != TTempState::Read) {
        std::fputs("t846readbench: the file cannot be read\n", stderr);
        return 1;
    }
    const double wall = bench::Now() - wall0, cpu = CpuMs() - cpu0;
    std::printf("read %.1f cpu %.1f peak %.1f size %.1f chunks %d redone %d entities %d\n", wall, cpu,
                PeakMB(), static_cast<double>(size) / 1e6, jg.ChunksRead, jg.ChunksReadAgain, jg.EntN);
    return 0;
}
